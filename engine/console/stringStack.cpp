#include "console/stringStack.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include <cmath>
#include <cstdio>
#include <cstring>

StringStack gStringStack;

StringStack::StringStack()
   : mBufferSize(InitialSize), mStart(0), mLen(0), mStartStackSize(0), mFrameStackSize(0),
     mReturnBufferSize(InitialReturnSize), mArgumentOffset(0), mArgumentsTop(0), mArgumentsEnd(0),
     mNumberAt(NoNumber), mUnwrittenAt(NoNumber), mNumber(0), mOverflow(false)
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

U32 StringStack::formatInt(char* out, S32 value)
{
   // Two digits a step, from a table of the hundred pairs. Up to eight digits are put together
   // in one word, most significant pair in its lowest bytes, and the leading zeros shifted
   // out; longer numbers are written pair by pair from their end.
   static const char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";
   static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a word's lowest byte is written first");
   U32 magnitude = value < 0 ? 0u - U32(value) : U32(value);
   // The digit count from the bit length (bits * 1233 / 4096 is floor(log10) or one below it,
   // which one compare settles). 0 is counted as 1, which has as many digits.
   static const U32 powersOf10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
   const U32 counted = magnitude | 1;
   const U32 estimate = U32(32 - __builtin_clz(counted)) * 1233 >> 12;
   const U32 digitCount = estimate + (counted >= powersOf10[estimate] ? 1 : 0);
   const U32 len = digitCount + (value < 0 ? 1 : 0);
   out[0] = '-';
   out[len] = 0;
   char* const digits = out + len - digitCount;
   const auto pair = [](U32 twoDigits) {
      U16 word;
      std::memcpy(&word, pairs + twoDigits * 2, 2);
      return U64(word);
   };
   if (digitCount <= 8)
   {
      const U32 high = magnitude / 10000;
      const U32 low = magnitude - high * 10000;
      const U32 highPair = high / 100;
      const U32 lowPair = low / 100;
      U64 word = pair(highPair) | pair(high - highPair * 100) << 16 | pair(lowPair) << 32 |
                 pair(low - lowPair * 100) << 48;
      word >>= 8 * (8 - digitCount);
      // The zeros shifted in end a shorter number; eight digits end at the NUL written above.
      std::memcpy(digits, &word, 8);
      return len;
   }
   U32 at = digitCount;
   while (magnitude >= 100)
   {
      const U32 rest = magnitude / 100;
      at -= 2;
      std::memcpy(digits + at, pairs + (magnitude - rest * 100) * 2, 2);
      magnitude = rest;
   }
   std::memcpy(digits, pairs + magnitude * 2 + (magnitude < 10 ? 1 : 0), at);
   return len;
}

U32 StringStack::formatFloat(char* out, F64 value)
{
   // The integers, the common case, are made without the C library's float formatting.
   if (printsAsInteger(value))
      return formatInt(out, S32(value));
   return U32(std::snprintf(out, NumberRoom, "%g", value));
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
      return Platform::atod(text);
   return value == 0 && text[0] == '-' ? -0.0 : F64(value);
}

void StringStack::setFloatText(F64 value)
{
   if (!validateBufferSize(mStart + NumberRoom))
      return;
   mLen = U32(std::snprintf(mBuffer + mStart, NumberRoom, "%g", value));
   mNumberAt = NoNumber;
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
   std::memmove(mBuffer + mStart, text, len + 1);
   mLen = len;
   mNumberAt = NoNumber;
}

void StringStack::advanceCharGrowing(char c)
{
   const S64 number = mNumberAt == mStart ? S64(mNumber) : NoStartNumber;
   mNumberAt = NoNumber;
   if (!validateBufferSize(mStart + mLen + 2) || !pushStart(mStart))
      return;
   mStartNumbers[mStartStackSize - 1] = number;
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
