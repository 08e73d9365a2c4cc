// The interpreter's string stack: one growable byte buffer that holds every string a running
// script is building, the arguments of pending calls and the results of console functions.
// The current string is the text at buffer + start; pushing keeps it and starts the next one
// right behind it, so joins need no copy. Every argument frame reserves 512 bytes before its
// first argument, where a console function can write a result of up to 512 bytes
// (Con::getReturnBuffer) without touching the arguments it was given.
//
// A number formatted onto the stack is remembered beside its text while that text is current,
// and an argument keeps it beside its text, so that a number that goes through a call as text
// is not parsed back: an integer (or a float printed as one) as itself, any other float as a
// double whose "%g" text the text is, which reads back as what that text reads as
// (FloatText::read). A number pushed as an argument by advanceNumber or advanceFloat, or left
// as a script function's result, is not even written: its place keeps the room for its text,
// which is written only when something reads it as text (a console function's argv, a method
// call's object, tracing, a join); a script function binds the number itself.
//
// Every operation leaves the current text ending at its length (a NUL at buffer + start +
// len), which the readers by length (stores into variables and fields, name look-ups) and the
// readers by the NUL (console functions' arguments, a run's result) rely on alike.
//
// The start and frame stacks are bounded. An operation that would overflow one (or grow the
// buffer past its limit) does nothing and raises the overflow flag; the interpreter checks the
// flag and stops the run with a script error. Pops of an empty stack are refused the same way,
// so no operation ever reaches outside the buffers.
#pragma once

#include "console/floatText.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformCopy.h"
#include "platform/types.h"
#include <cmath>
#include <type_traits>

struct StringStack
{
   enum
   {
      StackSize = 1024,        ///< entries of the start and frame stacks
      MaxArgs = 20,            ///< arguments of one call; further ones are dropped
      MaxArgv = MaxArgs + 1,   ///< the name and the arguments
      FrameReserve = 512,      ///< bytes before the first argument of a frame
      NumberRoom = 32,         ///< bytes a formatted number may take
      ShortText = 16,          ///< a text shorter than this is copied as one block of this size
      InitialSize = 10240,
      InitialReturnSize = 4096,
      GrowthSlack = 2048,
   };
   /// mNumberAt when no text is known to be a number.
   static const U32 NoNumber = 0xFFFFFFFFu;
   /// Added to mStart in mNumberAt when the current text is the "%g" text of mFloat.
   static const U32 FloatMark = 0x80000000u;
   /// Added to mStart in mNumberAt when the current text reads as mTextInteger and
   /// mTextFloat: a variable's text whose numbers the variable knew (setTextNumbers).
   static const U32 TextNumbersMark = 0x40000000u;
   /// mStartNumbers of a start whose text is not known to be a number.
   static const S64 NoStartNumber = S64(-0x7FFFFFFFFFFFFFFFLL - 1);
   /// mStartNumbers of a start whose text is the "%g" text of its mStartFloats.
   static const S64 FloatStartNumber = NoStartNumber + 1;
   /// mStartNumbers of a start pushed by push() whose text was marked TextNumbersMark; its
   /// mStartFloats holds the two numbers' bits. Never an argument's.
   static const S64 TextNumbersStartNumber = NoStartNumber + 2;
   /// Added to mStartNumbers of an argument whose text is not written yet; the low 32 bits
   /// stay the number.
   static const S64 UnwrittenNumber = S64(1) << 40;
   /// mStartNumbers of an argument that is the "%g" text of its mStartFloats, not written yet.
   static const S64 UnwrittenFloatNumber = S64(1) << 42;
   /// Bytes an unwritten number's place keeps: "-2147483648" and its NUL.
   static const U32 UnwrittenRoom = 12;
   /// Bytes an unwritten float's place keeps.
   static const U32 UnwrittenFloatRoom = FloatText::Room;
   /// Largest buffer size; a script that needs more is stopped.
   static const U32 MaxBufferSize = 1u << 30;

   char* mBuffer;
   U32 mBufferSize;
   U32 mStart;
   U32 mLen;
   U32 mStartStack[StackSize];
   S64 mStartNumbers[StackSize]; ///< per start: the number its text was pushed as, or NoStartNumber
   F64 mStartFloats[StackSize];  ///< per start marked FloatStartNumber or UnwrittenFloatNumber: its float
   U32 mStartStackSize;
   U32 mFrameStack[StackSize];
   U32 mFrameStackSize;
   const char* mArgv[MaxArgv];
   char* mReturnBuffer;
   U32 mReturnBufferSize;
   U32 mArgumentOffset;
   U32 mArgumentsTop; ///< start-stack index past the last argument of the frame taken last
   U32 mArgumentsEnd; ///< buffer offset past the NUL of that frame's last argument
   U32 mNumberAt;     ///< the start whose text is the decimal form of mNumber (or, marked, the "%g" of mFloat), or NoNumber
   U32 mUnwrittenAt;  ///< the start where setUnwrittenNumber or setUnwrittenFloat left the text unwritten, or NoNumber
   S32 mNumber;
   S32 mTextInteger; ///< while TextNumbersMark: what the current text reads as as an integer
   F32 mTextFloat;   ///< and as a variable's float
   F64 mFloat;
   /// The last float setFloatText wrote, and what its text reads as: readNumber of the text
   /// just written needs no second rounding.
   F64 mWrittenFloat;
   F64 mWrittenFloatReads;
   /// The flags that stop running code at its next checkpoint (a jump, a call, an object
   /// creation): a bound of this stack was hit (cleared by whoever reports it), the
   /// interpreter raised a script error (cleared by the run that stops the script), or the
   /// user interrupted the script (Con::interruptScript; cleared by the run that meets it,
   /// or when the outermost run ends). They sit side by side, so that each checkpoint reads them all at once.
   struct Stops
   {
      bool overflow;
      bool scriptError;
      U16 interrupted; ///< 1 when asked; a signal handler stores it, so it is a whole word

      bool any() const
      {
         U32 all;
         Platform::memcpy(&all, this, sizeof(all));
         return all != 0;
      }
   };
   static_assert(sizeof(Stops) == sizeof(U32), "the stop flags are read as one word");
   Stops mStops;

   StringStack();
   ~StringStack();
   StringStack(const StringStack&) = delete;
   StringStack& operator=(const StringStack&) = delete;

   /// Room for size bytes at buffer + start; false (and the overflow flag) past the limit.
   bool validateBufferSize(U32 size);
   bool validateArgBufferSize(U32 size);

   const char* getStringValue() const { return mBuffer + mStart; }
   char* getCurrent() { return mBuffer + mStart; }
   /// Records that the current text, written, is the decimal form of value: a number left
   /// unwritten at this start before is so no longer.
   void setNumber(S32 value)
   {
      mNumberAt = mStart;
      mNumber = value;
      mUnwrittenAt = NoNumber;
   }
   /// Records that the current text, copied from a variable, reads as integer and real, as
   /// the variable found.
   void setTextNumbers(S32 integer, F32 real)
   {
      mNumberAt = mStart | TextNumbersMark;
      mTextInteger = integer;
      mTextFloat = real;
   }
   /// True, with them, while the current text is the one setTextNumbers marked.
   bool getTextNumbers(S32* integer, F32* real) const
   {
      if (mNumberAt != (mStart | TextNumbersMark))
         return false;
      *integer = mTextInteger;
      *real = mTextFloat;
      return true;
   }
   /// True, with the number, when the current text was set as that number.
   bool getNumber(S32* value) const
   {
      if (mNumberAt != mStart)
         return false;
      *value = mNumber;
      return true;
   }
   /// True, with a double whose "%g" text the current text is (an integer's own value), when
   /// the current text was set as a number. Its text reads back as FloatText::read gives.
   bool getFloat(F64* value) const
   {
      if (mNumberAt == mStart)
      {
         *value = F64(mNumber);
         return true;
      }
      if (mNumberAt != (mStart | FloatMark))
         return false;
      *value = mFloat;
      return true;
   }
   /// True, with what it reads as, when the current text is known as a number (written or not).
   bool readNumber(F64* value) const
   {
      if (mNumberAt == mStart)
      {
         *value = F64(mNumber);
         return true;
      }
      if (mNumberAt != (mStart | FloatMark))
         return false;
      U64 bits, writtenBits;
      Platform::memcpy(&bits, &mFloat, sizeof(bits));
      Platform::memcpy(&writtenBits, &mWrittenFloat, sizeof(writtenBits));
      *value = bits == writtenBits ? mWrittenFloatReads : FloatText::read(mFloat).value;
      return true;
   }

   void setIntValue(S32 value)
   {
      if (mStart + NumberRoom > mBufferSize && !validateBufferSize(mStart + NumberRoom))
         return;
      mLen = formatInt(mBuffer + mStart, value);
      setNumber(value);
   }
   /// setIntValue that leaves the text unwritten: a script function's result, which the code
   /// that called it mostly converts to a number at once. The text reads "" until
   /// writeUnwrittenText writes it, which whoever may read the text calls first.
   void setUnwrittenNumber(S32 value)
   {
      if (mStart + NumberRoom > mBufferSize)
      {
         setIntValue(value);
         return;
      }
      mBuffer[mStart] = 0;
      mLen = 0;
      mNumberAt = mStart;
      mNumber = value;
      mUnwrittenAt = mStart;
   }
   /// setUnwrittenNumber of a float that does not print as an integer: the current text is
   /// the "%g" text of value once written.
   void setUnwrittenFloat(F64 value)
   {
      if (mStart + NumberRoom > mBufferSize)
      {
         setFloatValue(value);
         return;
      }
      mBuffer[mStart] = 0;
      mLen = 0;
      mNumberAt = mStart | FloatMark;
      mFloat = value;
      mUnwrittenAt = mStart;
   }
   /// Pushes the current text as an argument (advance) while setUnwrittenNumber or
   /// setUnwrittenFloat leaves it unwritten, as advanceNumber or advanceFloat push it; false,
   /// with nothing done, otherwise.
   bool pushUnwrittenResult()
   {
      if (mUnwrittenAt != mStart)
         return false;
      mUnwrittenAt = NoNumber;
      if (mNumberAt == mStart)
         advanceNumber(mNumber);
      else if (mNumberAt == (mStart | FloatMark))
         advanceFloat(mFloat);
      else
         return false;
      return true;
   }
   /// True while the current text is a number setUnwrittenNumber or setUnwrittenFloat left
   /// unwritten (a text set at the same start since then clears or replaces the number).
   bool hasUnwrittenResult() const { return mUnwrittenAt == mStart && (mNumberAt & ~FloatMark) == mStart; }
   /// True, with the number, while the current text is one setUnwrittenNumber left unwritten.
   bool getUnwrittenNumber(S32* value) const
   {
      if (mUnwrittenAt != mStart || mNumberAt != mStart)
         return false;
      *value = mNumber;
      return true;
   }
   /// True, with the float, while the current text is one setUnwrittenFloat left unwritten.
   bool getUnwrittenFloat(F64* value) const
   {
      if (mUnwrittenAt != mStart || mNumberAt != (mStart | FloatMark))
         return false;
      *value = mFloat;
      return true;
   }
   /// Writes the current text when setUnwrittenNumber or setUnwrittenFloat left it unwritten.
   /// Any text set at the same start since then either cleared the number (mNumberAt) or is
   /// the text of the number it set, which this writes again unchanged.
   void writeUnwrittenText()
   {
      if (mUnwrittenAt != mStart)
         return;
      if (mNumberAt == mStart)
         mLen = formatInt(mBuffer + mStart, mNumber);
      else if (mNumberAt == (mStart | FloatMark))
         mLen = FloatText::format(mFloat, mBuffer + mStart);
      else
         return;
      mUnwrittenAt = NoNumber;
   }
   void setFloatValue(F64 value)
   {
      if (printsAsInteger(value))
         setIntValue(S32(value));
      else
         setFloatText(value);
   }
   /// "%g" prints an integral value below 10^6 as its plain digits. -0 keeps its sign through
   /// printf, so it is not one of them: the value's bits are compared with its whole part's,
   /// which are +0's for -0 (and never a NaN's, which the range test refuses first anyway). A
   /// float variable's value is tested as it is, without widening: 10^6 and every integer
   /// below it are exact floats, so the answer is the one for its double.
   template <class Float> static bool printsAsInteger(Float value)
   {
      static_assert(std::is_same_v<Float, F32> || std::is_same_v<Float, F64>, "a float or a double");
      using Bits = std::conditional_t<std::is_same_v<Float, F32>, U32, U64>;
      if (!(std::fabs(value) < Float(1e6)))
         return false;
      const Float whole = Float(S32(value));
      Bits wholeBits, valueBits;
      Platform::memcpy(&wholeBits, &whole, sizeof(wholeBits));
      Platform::memcpy(&valueBits, &value, sizeof(valueBits));
      return wholeBits == valueBits;
   }
   /// Copies text (null gives "") to the current position; text may lie in this buffer.
   void setStringValue(const char* text);
   /// The same for a text whose length is known.
   void setStringValue(const char* text, U32 len)
   {
      if (mStart + len + 1 > mBufferSize)
      {
         setStringValueGrowing(text, len);
         return;
      }
      Platform::moveBlock(mBuffer + mStart, text, len + 1);
      mLen = len;
      mNumberAt = NoNumber;
   }
   /// setStringValue of a text shorter than ShortText whose storage holds ShortText bytes
   /// from text: copied as one block when the buffer has the room.
   void setShortText(const char* text, U32 len)
   {
      if (mStart + ShortText > mBufferSize)
      {
         setStringValue(text, len);
         return;
      }
      Platform::memmove(mBuffer + mStart, text, ShortText);
      mLen = len;
      mNumberAt = NoNumber;
   }
   /// True when the buffer holds bytes readable bytes from text, a position inside it.
   bool holds(const char* text, U32 bytes) const { return text + bytes <= mBuffer + mBufferSize; }
   /// Makes the current string empty.
   void setEmpty()
   {
      mBuffer[mStart] = 0;
      mLen = 0;
      mNumberAt = NoNumber;
   }
   /// Takes len bytes already written at the current position as the current string.
   void setLength(U32 len)
   {
      mLen = len;
      mNumberAt = NoNumber;
   }

   /// Keeps the current string and starts the next one behind its NUL.
   void advance() { advanceChar(0); }
   /// The mStartNumbers of the current text, which a start pushed at mStartStackSize keeps
   /// (a float's in mStartFloats there).
   __attribute__((always_inline)) S64 currentStartNumber()
   {
      if (mNumberAt == mStart)
         return S64(mNumber);
      if (__builtin_expect(mNumberAt != (mStart | FloatMark), true))
         return NoStartNumber;
      mStartFloats[mStartStackSize] = mFloat;
      return FloatStartNumber;
   }
   /// The same, with c written in place of the NUL (joining the two strings by c).
   __attribute__((always_inline)) void advanceChar(char c)
   {
      if (mStart + mLen + 2 > mBufferSize || mStartStackSize == StackSize)
      {
         advanceCharGrowing(c);
         return;
      }
      mStartNumbers[mStartStackSize] = currentStartNumber();
      mStartStack[mStartStackSize++] = mStart;
      mStart += mLen;
      mBuffer[mStart++] = c;
      mBuffer[mStart] = 0;
      mLen = 0;
      mNumberAt = NoNumber;
   }
   /// Pushes value as the next argument of the open frame, as advance would after
   /// setIntValue(value), but leaves its text unwritten until it is read (writeArgument).
   __attribute__((always_inline)) void advanceNumber(S32 value)
   {
      if (mStart + UnwrittenRoom + 1 > mBufferSize || mStartStackSize == StackSize)
      {
         setIntValue(value);
         advance();
         return;
      }
      // The members are read before the buffer's bytes are written, which could alias them.
      const U32 start = mStart;
      const U32 top = mStartStackSize;
      char* const buffer = mBuffer;
      mStartNumbers[top] = S64(value) + UnwrittenNumber;
      mStartStack[top] = start;
      mStartStackSize = top + 1;
      mStart = start + UnwrittenRoom;
      mLen = 0;
      mNumberAt = NoNumber;
      // An empty text until written, for code that reads the place anyway (only hand-made
      // code joins an argument).
      buffer[start] = 0;
      buffer[start + UnwrittenRoom] = 0;
   }
   /// advanceNumber of a float that does not print as an integer, whose "%g" text the
   /// argument is.
   __attribute__((always_inline)) void advanceFloat(F64 value)
   {
      if (mStart + UnwrittenFloatRoom + 1 > mBufferSize || mStartStackSize == StackSize)
      {
         setFloatValue(value);
         advance();
         return;
      }
      const U32 start = mStart;
      const U32 top = mStartStackSize;
      char* const buffer = mBuffer;
      mStartNumbers[top] = UnwrittenFloatNumber;
      mStartFloats[top] = value;
      mStartStack[top] = start;
      mStartStackSize = top + 1;
      mStart = start + UnwrittenFloatRoom;
      mLen = 0;
      mNumberAt = NoNumber;
      buffer[start] = 0;
      buffer[start + UnwrittenFloatRoom] = 0;
   }
   /// Starts the next string right behind the current one (no separator). The current
   /// text's numbers are kept with its start, for rewindTerminate.
   void push()
   {
      if (mStartStackSize == StackSize)
      {
         raiseOverflow();
         return;
      }
      if (__builtin_expect(mNumberAt == (mStart | TextNumbersMark), false))
      {
         mStartNumbers[mStartStackSize] = TextNumbersStartNumber;
         U64 bits;
         U32 realBits;
         Platform::memcpy(&realBits, &mTextFloat, sizeof(realBits));
         bits = U64(U32(mTextInteger)) | U64(realBits) << 32;
         Platform::memcpy(&mStartFloats[mStartStackSize], &bits, sizeof(bits));
      }
      else
         mStartNumbers[mStartStackSize] = currentStartNumber();
      mStartStack[mStartStackSize++] = mStart;
      mStart += mLen;
      mLen = 0;
      mNumberAt = NoNumber;
   }
   /// Back to the previous start: the strings pushed since are joined to it.
   __attribute__((always_inline)) void rewind()
   {
      mNumberAt = NoNumber;
      if (mStartStackSize == 0)
      {
         raiseOverflow();
         return;
      }
      const U32 start = mStartStack[--mStartStackSize];
      // Each text below the current one was pushed at its full length, so the joined text
      // ends where the current one does. A NUL separator (pushed for a comparison, never
      // joined by compiled code) ends it early: that case is measured.
      if (start > mStart || (start < mStart && mBuffer[mStart - 1] == 0))
         mLen = measureFrom(start);
      else
         mLen += mStart - start;
      mStart = start;
   }
   /// Back to the previous start, which the caller knows is there, with an empty current
   /// text: the strings pushed since are dropped.
   void rewindToEmpty()
   {
      mStart = mStartStack[--mStartStackSize];
      mBuffer[mStart] = 0;
      mLen = 0;
      mNumberAt = NoNumber;
   }
   /// Drops the string pushed last. The text before it is as it was pushed, so it is known as
   /// the number it was known as then (a text of no characters, one left unwritten then, as
   /// none).
   void rewindTerminate()
   {
      mBuffer[mStart] = 0;
      mLen = 0;
      const bool popped = mStartStackSize != 0;
      rewind();
      if (!popped || mLen == 0)
         return;
      const S64 number = mStartNumbers[mStartStackSize];
      if (number == NoStartNumber || number >= UnwrittenNumber / 2)
         return;
      if (number == FloatStartNumber)
      {
         mNumberAt = mStart | FloatMark;
         mFloat = mStartFloats[mStartStackSize];
      }
      else if (number == TextNumbersStartNumber)
      {
         U64 bits;
         Platform::memcpy(&bits, &mStartFloats[mStartStackSize], sizeof(bits));
         const U32 realBits = U32(bits >> 32);
         mTextInteger = S32(U32(bits));
         Platform::memcpy(&mTextFloat, &realBits, sizeof(realBits));
         mNumberAt = mStart | TextNumbersMark;
      }
      else
      {
         mNumberAt = mStart;
         mNumber = S32(number);
      }
   }
   /// Compares the previous string with the current one without case; 1 when equal.
   U32 compare();
   /// Opens an argument frame.
   void pushFrame()
   {
      if (mStart + FrameReserve + 1 > mBufferSize || mStartStackSize == StackSize || mFrameStackSize == StackSize)
      {
         pushFrameGrowing();
         return;
      }
      mStartNumbers[mStartStackSize] = NoStartNumber;
      mStartStack[mStartStackSize++] = mStart;
      mFrameStack[mFrameStackSize++] = mStartStackSize - 1;
      mStart += FrameReserve;
      mBuffer[mStart] = 0;
      mLen = 0;
      mNumberAt = NoNumber;
   }
   /// pushFrame as if it had been pushed before the current text was set: the text, its
   /// number and whether it is left unwritten move to the start of the new frame, as if set
   /// there. Out of line: a call made without opening its argument frame first does this only
   /// where it cannot go on without one.
   void pushFrameUnderCurrent();
   /// Closes the top argument frame: argv[0] = name, then its arguments (at most 20).
   void getArgcArgv(StringTableEntry name, U32* argc, const char*** argv);
   /// Closes the top argument frame for a call that binds the arguments where they lie: the
   /// start-stack index of the first one, and their count (at most 20) in count. The texts
   /// stay readable through getArgument until the string stack is next written. The current
   /// text is then empty: the frame's start still holds the text that was current when the
   /// frame was opened, which a call that sets no text of its own would otherwise return
   /// with the length 0, read by its length as "" and by its end as that old text.
   U32 takeArguments(U32* count)
   {
      if (mFrameStackSize == 0 || mStartStackSize <= mFrameStack[mFrameStackSize - 1])
         return takeNoArguments(count);
      const U32 frame = mFrameStack[--mFrameStackSize];
      const U32 pushed = mStartStackSize - frame - 1;
      *count = pushed > U32(MaxArgs) ? U32(MaxArgs) : pushed;
      mArgumentsTop = mStartStackSize;
      mArgumentsEnd = mStart;
      mStart = mStartStack[frame];
      mStartStackSize = frame;
      mBuffer[mStart] = 0;
      mLen = 0;
      mNumberAt = NoNumber;
      return frame + 1;
   }
   const char* getArgument(U32 first, U32 i) const { return mBuffer + mStartStack[first + i]; }
   /// True when the argument is a number whose text is not written yet.
   bool isUnwritten(U32 first, U32 i) const
   {
      const S64 number = mStartNumbers[first + i];
      return number != NoStartNumber && number >= UnwrittenNumber / 2;
   }
   /// True, with the float, when the argument is the "%g" text of a float (written or not),
   /// which reads back as FloatText::read gives.
   bool getArgumentFloat(U32 first, U32 i, F64* value) const
   {
      const S64 number = mStartNumbers[first + i];
      if (number != UnwrittenFloatNumber && number != FloatStartNumber)
         return false;
      *value = mStartFloats[first + i];
      return true;
   }
   /// The argument's text, written first when it is an unwritten number; its length in len.
   const char* writeArgument(U32 index, U32* len)
   {
      char* const text = mBuffer + mStartStack[index];
      if (!isUnwritten(index, 0))
      {
         *len = U32(Platform::strlen(text));
         return text;
      }
      if (mStartNumbers[index] == UnwrittenFloatNumber)
      {
         mStartNumbers[index] = FloatStartNumber;
         *len = FloatText::format(mStartFloats[index], text);
         return text;
      }
      const S32 value = S32(U32(U64(mStartNumbers[index])));
      mStartNumbers[index] = S64(value);
      *len = formatInt(text, value);
      return text;
   }
   /// The first argument of the top argument frame while it is still open, and its length as
   /// its place says; null when the frame has none. An unwritten number is written.
   const char* peekFirstArgument(U32* len)
   {
      if (mFrameStackSize == 0)
         return nullptr;
      const U32 at = mFrameStack[mFrameStackSize - 1] + 1;
      if (at >= mStartStackSize)
         return nullptr;
      if (isUnwritten(at, 0))
         return writeArgument(at, len);
      const U32 start = mStartStack[at];
      const U32 end = at + 1 < mStartStackSize ? mStartStack[at + 1] : mStart;
      *len = end > start ? end - start - 1 : 0;
      return mBuffer + start;
   }
   /// The texts pushed into the top argument frame, still open.
   U32 getOpenArgumentCount() const
   {
      if (mFrameStackSize == 0 || mStartStackSize <= mFrameStack[mFrameStackSize - 1])
         return 0;
      return mStartStackSize - mFrameStack[mFrameStackSize - 1] - 1;
   }
   /// The open frame's argument i (below getOpenArgumentCount) as an integer: the number it
   /// was pushed as, else its text (written first when unwritten) read as atoi reads it.
   S32 getOpenArgumentInteger(U32 i)
   {
      const U32 at = mFrameStack[mFrameStackSize - 1] + 1 + i;
      S32 value;
      if (getArgumentNumber(at, 0, &value))
         return value;
      U32 len;
      return Platform::atoi(writeArgument(at, &len));
   }
   /// True, with the number, when the top argument frame, still open, has a first argument
   /// pushed as an integer (its text written or not).
   bool getFirstArgumentNumber(S32* value) const
   {
      if (mFrameStackSize == 0)
         return false;
      const U32 at = mFrameStack[mFrameStackSize - 1] + 1;
      return at < mStartStackSize && getArgumentNumber(at, 0, value);
   }
   /// True, with the number, when the argument's text was pushed as that integer.
   bool getArgumentNumber(U32 first, U32 i, S32* value) const
   {
      const S64 number = mStartNumbers[first + i];
      if (number == NoStartNumber || number == FloatStartNumber || number == UnwrittenFloatNumber ||
          number == TextNumbersStartNumber)
         return false;
      *value = S32(U32(U64(number)));
      return true;
   }
   /// The argument's length as its place says; hand-made code may leave a text whose NUL is
   /// elsewhere, which the reader checks for.
   U32 getArgumentLength(U32 first, U32 i) const
   {
      const U32 start = mStartStack[first + i];
      const U32 end = first + i + 1 < mArgumentsTop ? mStartStack[first + i + 1] : mArgumentsEnd;
      return end > start ? end - start - 1 : 0;
   }

   /// "%d" of value into out (NumberRoom bytes); the length.
   static U32 formatInt(char* out, S32 value);
   /// "%g" of value into out (NumberRoom bytes); the length.
   static U32 formatFloat(char* out, F64 value);

   /// Reads a text that is only an optional '-' and 1 to 9 digits, the usual form of a number
   /// passed as text, whose integer and float conversions are then exact; false for any other
   /// text, which goes to the general conversions.
   static bool readShortInteger(const char* text, S32* value)
   {
      const char* digits = text + (text[0] == '-');
      S32 magnitude = 0;
      U32 count = 0;
      for (; digits[count] >= '0' && digits[count] <= '9'; count++)
      {
         if (count == 9)
            return false;
         magnitude = magnitude * 10 + (digits[count] - '0');
      }
      if (count == 0 || digits[count] != 0)
         return false;
      *value = text[0] == '-' ? -magnitude : magnitude;
      return true;
   }
   /// readShortInteger of a text of len characters with eight readable bytes from text, when
   /// it is one to eight digits: read as one word. False for any other text.
   static bool readDigitWord(const char* text, U32 len, S32* value)
   {
      if (len - 1 >= 8)
         return false;
      U64 word;
      Platform::memcpy(&word, text, sizeof(word));
      // The text's bytes move to the top of the word (the first character, the most
      // significant digit, lowest of them); the low bytes left empty read as leading zeros.
      const U32 shift = (8 - len) * 8;
      const U64 high = ~U64(0) << shift;
      word <<= shift;
      // Every character a digit: its high nibble 3, and still 3 after adding 6.
      if ((word & 0xF0F0F0F0F0F0F0F0ull & high) != (0x3030303030303030ull & high) ||
          ((word + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull & high) != (0x3030303030303030ull & high))
         return false;
      word &= 0x0F0F0F0F0F0F0F0Full & high;
      word = (word * 2561) >> 8;                                    // pairs of digits
      word = ((word & 0x00FF00FF00FF00FFull) * 6553601) >> 16;       // fours
      *value = S32(((word & 0x0000FFFF0000FFFFull) * 42949672960001ull) >> 32); // all eight
      return true;
   }
   /// The integer a constant's text of len characters reads as, when it is one to eight
   /// digits without a leading zero (or the one digit 0). The text's storage holds eight bytes.
   static bool readIntegerConstant(const char* text, U32 len, S32* value)
   {
      const U32 first = U32(U8(text[0])) - '0';
      *value = S32(first);
      // One digit (most constants) is read at once, longer texts as one word.
      return first <= 9 && (len == 1 || (first != 0 && readDigitWord(text, len, value)));
   }
   /// The C library's integer (atoi) and float (atod) conversions of a text.
   static S32 textToInt(const char* text);
   static F64 textToFloat(const char* text);

   /// Room for a result: the current position up to 512 bytes, else the return buffer.
   char* getReturnBuffer(U32 size);
   char* getArgBuffer(U32 size);

private:
   /// setStringValue where the buffer must grow first.
   void setStringValueGrowing(const char* text, U32 len);
   /// The length of the text at start, by its NUL.
   U32 measureFrom(U32 start) const;
   /// takeArguments where no frame is open or its texts are gone.
   U32 takeNoArguments(U32* count);
   /// setFloatValue of a value that does not print as an integer.
   void setFloatText(F64 value);
   /// advanceChar and pushFrame where the buffer must grow first or a stack is full.
   void advanceCharGrowing(char c);
   void pushFrameGrowing();
   bool pushStart(U32 start);
   bool popStart(U32* start);
   void raiseOverflow() { mStops.overflow = true; }
};

extern StringStack gStringStack;

namespace Con
{
/// Room for an argument text of size bytes in the string stack (valid for the current run).
char* getArgBuffer(U32 size);
/// 32-byte argument texts of a number ("%d", "%g").
char* getIntArg(S32 value);
char* getFloatArg(F64 value);
} // namespace Con
