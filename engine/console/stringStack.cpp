#include "console/stringStack.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include <cmath>
#include <cstring>

StringStack gStringStack;

StringStack::StringStack()
   : mBufferSize(InitialSize), mStart(0), mLen(0), mStartStackSize(0), mFrameStackSize(0),
     mReturnBufferSize(InitialReturnSize), mArgumentOffset(0), mArgumentsTop(0), mArgumentsEnd(0),
     mNumberAt(NoNumber), mUnwrittenAt(NoNumber), mNumber(0), mTextInteger(0), mTextFloat(0), mFloat(0), mWrittenFloat(0), mWrittenFloatReads(0),
     mStops{false, false, 0}
{
   mBuffer = static_cast<char*>(Memory::malloc(mBufferSize));
   mBuffer[0] = 0;
   mReturnBuffer = static_cast<char*>(Memory::malloc(mReturnBufferSize));
   for (const char*& arg : mArgv)
      arg = nullptr;
}

StringStack::~StringStack()
{
   Memory::free(mBuffer);
   Memory::free(mReturnBuffer);
}

bool StringStack::validateBufferSize(U32 size)
{
   if (size <= mBufferSize)
      return true;
   if (size > MaxBufferSize - GrowthSlack)
   {
      raiseOverflow();
      return false;
   }
   mBufferSize = size + GrowthSlack;
   mBuffer = static_cast<char*>(Memory::realloc(mBuffer, mBufferSize));
   return true;
}

bool StringStack::validateArgBufferSize(U32 size)
{
   return validateBufferSize(size);
}

bool StringStack::pushStart(U32 start)
{
   if (mStartStackSize == StackSize)
   {
      raiseOverflow();
      return false;
   }
   mStartNumbers[mStartStackSize] = NoStartNumber;
   mStartStack[mStartStackSize++] = start;
   return true;
}

bool StringStack::popStart(U32* start)
{
   if (mStartStackSize == 0)
   {
      raiseOverflow();
      return false;
   }
   *start = mStartStack[--mStartStackSize];
   return true;
}

namespace
{
/// The nine or ten digits of magnitude into digits, two a step from a table of the hundred
/// pairs, from the end; the digit count.
__attribute__((noinline)) U32 formatLongMagnitude(char* digits, U32 magnitude)
{
   static const char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";
   const U32 digitCount = magnitude < 1000000000 ? 9 : 10;
   digits[digitCount] = 0;
   U32 at = digitCount;
   while (magnitude >= 100)
   {
      const U32 rest = magnitude / 100;
      at -= 2;
      std::memcpy(digits + at, pairs + (magnitude - rest * 100) * 2, 2);
      magnitude = rest;
   }
   std::memcpy(digits, pairs + magnitude * 2 + (magnitude < 10 ? 1 : 0), at);
   return digitCount;
}
} // namespace

U32 StringStack::formatInt(char* out, S32 value)
{
   static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's lowest byte is written first");
   const U32 magnitude = value < 0 ? 0u - U32(value) : U32(value);
   out[0] = '-';
   char* const digits = out + (value < 0 ? 1 : 0);
   if (magnitude >= 100000000)
      return formatLongMagnitude(digits, magnitude) + U32(digits - out);
   // One digit (a loop's index, a count, a flag) goes at once.
   if (magnitude < 10)
   {
      digits[0] = char('0' + magnitude);
      digits[1] = 0;
      return 1 + U32(digits - out);
   }
   // Eight digits worked out side by side in one word, the most significant in its lowest
   // byte: split into two halves of four digits, each half into two pairs, each pair into two
   // digits, by multiplications that divide exactly in that range (x * 10486 >> 20 is x / 100
   // below 10^4, x * 103 >> 10 is x / 10 below 100). The leading zero digits are then the
   // word's low zero bytes, shifted out.
   const U32 high = magnitude / 10000;
   U64 lanes = U64(high) | U64(magnitude - high * 10000) << 32;
   const U64 hundreds = (lanes * 10486 >> 20) & 0x0000007F0000007Full;
   lanes = hundreds | (lanes - hundreds * 100) << 16;
   const U64 tens = (lanes * 103 >> 10) & 0x000F000F000F000Full;
   lanes = tens | (lanes - tens * 10) << 8;
   const U32 leadingZeros = lanes ? U32(__builtin_ctzll(lanes)) / 8 : 7;
   const U64 word = (lanes + 0x3030303030303030ull) >> (8 * leadingZeros);
   std::memcpy(digits, &word, 8);
   const U32 digitCount = 8 - leadingZeros;
   digits[digitCount] = 0;
   return digitCount + U32(digits - out);
}

U32 StringStack::formatFloat(char* out, F64 value)
{
   if (printsAsInteger(value))
      return formatInt(out, S32(value));
   return FloatText::format(value, out);
}

S32 StringStack::textToInt(const char* text)
{
   S32 value;
   return readShortInteger(text, &value) ? value : Platform::atoi(text);
}

F64 StringStack::textToFloat(const char* text)
{
   S32 value;
   if (!readShortInteger(text, &value))
      return FloatText::parse(text);
   return value == 0 && text[0] == '-' ? -0.0 : F64(value);
}

void StringStack::setFloatText(F64 value)
{
   if (!validateBufferSize(mStart + NumberRoom))
      return;
   mLen = FloatText::formatReading(value, mBuffer + mStart, &mWrittenFloatReads);
   mWrittenFloat = value;
   mNumberAt = mStart | FloatMark;
   mFloat = value;
}

void StringStack::setStringValue(const char* text)
{
   if (!text)
      text = "";
   setStringValue(text, U32(std::strlen(text)));
}

void StringStack::setStringValueGrowing(const char* text, U32 len)
{
   // The text may sit in this buffer, above the current position: keep its offset across a
   // reallocation.
   const bool inside = text >= mBuffer && text < mBuffer + mBufferSize;
   const size_t offset = inside ? size_t(text - mBuffer) : 0;
   if (!validateBufferSize(mStart + len + 1))
   {
      mLen = 0;
      if (mStart < mBufferSize)
         mBuffer[mStart] = 0;
      return;
   }
   if (inside)
      text = mBuffer + offset;
   Platform::moveBlock(mBuffer + mStart, text, len + 1);
   mLen = len;
   mNumberAt = NoNumber;
}

void StringStack::advanceCharGrowing(char c)
{
   const bool isFloat = mNumberAt == (mStart | FloatMark);
   const S64 number = mNumberAt == mStart ? S64(mNumber) : isFloat ? FloatStartNumber : NoStartNumber;
   mNumberAt = NoNumber;
   if (!validateBufferSize(mStart + mLen + 2) || !pushStart(mStart))
      return;
   mStartNumbers[mStartStackSize - 1] = number;
   mStartFloats[mStartStackSize - 1] = mFloat;
   mStart += mLen;
   mBuffer[mStart++] = c;
   mBuffer[mStart] = 0;
   mLen = 0;
}

U32 StringStack::measureFrom(U32 start) const
{
   return U32(std::strlen(mBuffer + start));
}

U32 StringStack::compare()
{
   mNumberAt = NoNumber;
   U32 previous;
   if (!popStart(&previous))
      return 0;
   const U32 equal = Platform::stricmp(mBuffer + previous, mBuffer + mStart) == 0;
   mStart = previous;
   mLen = 0;
   mBuffer[mStart] = 0;
   return equal;
}

void StringStack::pushFrameGrowing()
{
   mNumberAt = NoNumber;
   if (mFrameStackSize == StackSize || !validateBufferSize(mStart + FrameReserve + 1))
   {
      raiseOverflow();
      return;
   }
   if (!pushStart(mStart))
      return;
   mFrameStack[mFrameStackSize++] = mStartStackSize - 1;
   mStart += FrameReserve;
   mBuffer[mStart] = 0;
   mLen = 0;
}

void StringStack::pushFrameUnderCurrent()
{
   const U32 at = mStart;
   const U32 len = mLen;
   const U32 numberAt = mNumberAt;
   const bool unwritten = mUnwrittenAt == at;
   // The text goes where the new frame's start will be before the frame is pushed (which
   // writes an empty text there); the buffer grows first, as growing may move it.
   if (!validateBufferSize(at + FrameReserve + len + 1))
      return;
   std::memmove(mBuffer + at + FrameReserve, mBuffer + at, len + 1);
   const char first = mBuffer[at + FrameReserve];
   pushFrame();
   if (mStops.overflow)
      return;
   mBuffer[mStart] = first;
   mLen = len;
   const U32 marks = FloatMark | TextNumbersMark;
   mNumberAt = numberAt != NoNumber && (numberAt & ~marks) == at ? mStart | (numberAt & marks) : NoNumber;
   mUnwrittenAt = unwritten ? mStart : NoNumber;
}

void StringStack::getArgcArgv(StringTableEntry name, U32* argc, const char*** argv)
{
   U32 count;
   const U32 first = takeArguments(&count);
   mArgv[0] = name;
   for (U32 i = 0; i < count; i++)
   {
      U32 len;
      mArgv[i + 1] = isUnwritten(first, i) ? writeArgument(first + i, &len) : getArgument(first, i);
   }
   *argc = count + 1;
   *argv = mArgv;
}

U32 StringStack::takeNoArguments(U32* count)
{
   // Code that popped more texts than its frame pushed (only a damaged compiled file does):
   // the frame is gone, so the call gets no arguments and the run ends as an overflow.
   *count = 0;
   mNumberAt = NoNumber;
   if (mFrameStackSize)
      mFrameStackSize--;
   raiseOverflow();
   return 0;
}

char* StringStack::getReturnBuffer(U32 size)
{
   // Whoever writes here replaces the current text.
   mNumberAt = NoNumber;
   if (size <= FrameReserve && validateBufferSize(mStart + FrameReserve))
      return mBuffer + mStart;
   if (mReturnBufferSize < size)
   {
      mReturnBufferSize = size + GrowthSlack;
      mReturnBuffer = static_cast<char*>(Memory::realloc(mReturnBuffer, mReturnBufferSize));
   }
   return mReturnBuffer;
}

char* StringStack::getArgBuffer(U32 size)
{
   mNumberAt = NoNumber;
   if (!validateArgBufferSize(mStart + mArgumentOffset + size))
      return getReturnBuffer(size > FrameReserve ? size : FrameReserve + 1);
   char* room = mBuffer + mStart + mArgumentOffset;
   mArgumentOffset += size;
   return room;
}

namespace Con
{
char* getArgBuffer(U32 size)
{
   return gStringStack.getArgBuffer(size);
}

char* getIntArg(S32 value)
{
   char* room = getArgBuffer(StringStack::NumberRoom);
   StringStack::formatInt(room, value);
   return room;
}

char* getFloatArg(F64 value)
{
   char* room = getArgBuffer(StringStack::NumberRoom);
   StringStack::formatFloat(room, value);
   return room;
}
} // namespace Con
