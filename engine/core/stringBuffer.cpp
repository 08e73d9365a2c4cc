/*
 * Edits UTF-16 text held in one vector whose size also gives the length, so each edit has to leave
 * the terminator as the last unit. The append overloads and the other insert overloads all reduce
 * to the insert that takes units and a count, which opens a gap and fills it. UTF-8 input is
 * converted on the way in. Edits only mark the UTF-8 copy stale; the conversion back waits until
 * getPtr8 asks for it.
 */
#include "core/stringBuffer.h"
#include "core/unicode.h"
#include "core/frameAllocator.h"
#include "platform/platform.h"

StringBuffer::StringBuffer() : mDirty8(true)
{
   setEmpty();
}

StringBuffer::StringBuffer(const StringBuffer& other) : mDirty8(true)
{
   set(other);
}

StringBuffer::StringBuffer(const UTF8* text) : mDirty8(true)
{
   set(text);
}

StringBuffer::~StringBuffer()
{
}

StringBuffer& StringBuffer::operator=(const StringBuffer& other)
{
   if (this != &other)
      set(other);
   return *this;
}

void StringBuffer::setEmpty()
{
   mBuffer.setSize(1);
   mBuffer[0] = 0;
   changed();
}

void StringBuffer::set(const StringBuffer& other)
{
   if (this == &other)
      return;
   mBuffer = other.mBuffer;
   changed();
}

void StringBuffer::set(const UTF16* units)
{
   const U32 n = units ? utf16StrLen(units) : 0;
   mBuffer.setSize(n + 1);
   if (n)
      Platform::memcpy(mBuffer.address(), units, n * sizeof(UTF16));
   mBuffer[n] = 0;
   mBuffer.compact();
   changed();
}

void StringBuffer::set(const UTF8* text)
{
   if (!text || !*text)
   {
      setEmpty();
      mBuffer.compact();
      return;
   }
   // Convert through scratch first so the vector gets exactly the needed size.
   const U32 room = U32(Platform::strlen(text)) + 1;
   // Valid UTF-8 never has fewer bytes than its UTF-16 form has units, so strlen + 1 units hold
   // the result and its terminator.
   FrameScratch scratch(room * sizeof(UTF16));
   UTF16* temp = static_cast<UTF16*>(scratch.get());
   const U32 units = convertUTF8toUTF16(text, temp, room);
   mBuffer.setSize(units + 1);
   Platform::memcpy(mBuffer.address(), temp, (units + 1) * sizeof(UTF16));
   mBuffer.compact();
   changed();
}

void StringBuffer::append(const UTF16* units, U32 count)
{
   insert(length(), units, count);
}

void StringBuffer::append(const StringBuffer& other)
{
   // Copied first: other may be this buffer.
   const StringBuffer copy(other);
   append(copy.getPtr(), copy.length());
}

void StringBuffer::append(const UTF16* units)
{
   append(units, utf16StrLen(units));
}

void StringBuffer::append(const UTF8* text)
{
   const StringBuffer converted(text);
   append(converted.getPtr(), converted.length());
}

void StringBuffer::insert(U32 position, const UTF16* units, U32 count)
{
   if (count == 0)
      return;
   const U32 oldLength = length();
   if (position > oldLength)
      position = oldLength;
   // The units from the position on, terminator included, move up by count.
   mBuffer.setSize(oldLength + 1 + count);
   // Taken after setSize, which may move the storage.
   UTF16* base = mBuffer.address();
   // The ranges can overlap, hence memmove: inserting 2 units at 1 in "abcd" moves 4 units, "bcd"
   // and the terminator, from index 1 to 3.
   Platform::memmove(base + position + count, base + position, (oldLength + 1 - position) * sizeof(UTF16));
   Platform::memcpy(base + position, units, count * sizeof(UTF16));
   changed();
}

void StringBuffer::insert(U32 position, const StringBuffer& other)
{
   // Without the copy, inserting a buffer into itself would read units that the resize and the
   // move have already disturbed.
   const StringBuffer copy(other);
   insert(position, copy.getPtr(), copy.length());
}

void StringBuffer::insert(U32 position, const UTF16* units)
{
   insert(position, units, utf16StrLen(units));
}

void StringBuffer::insert(U32 position, const UTF8* text)
{
   const StringBuffer converted(text);
   insert(position, converted.getPtr(), converted.length());
}

void StringBuffer::cut(U32 position, U32 count)
{
   const U32 len = length();
   if (position >= len || count == 0)
      return;
   // Compared by subtraction, so a huge count cannot overflow as position + count would.
   if (count > len - position)
      count = len - position;
   UTF16* base = mBuffer.address();
   // The terminator moves with the tail: cutting 2 units at 1 from "hello" moves 3 units, "lo" and
   // the 0, and gives "hlo".
   Platform::memmove(base + position, base + position + count, (len + 1 - position - count) * sizeof(UTF16));
   mBuffer.setSize(len + 1 - count);
   mBuffer.compact();
   changed();
}

StringBuffer StringBuffer::substring(U32 position, U32 count) const
{
   StringBuffer result;
   const U32 len = length();
   if (position >= len || count == 0)
      return result;
   // A range that takes in the terminator gives the text up to it, never an inner 0 unit.
   if (count > len - position)
      count = len - position;
   // Writing to result.mBuffer directly needs no changed(), as the constructor already marked the
   // UTF-8 copy stale.
   result.mBuffer.setSize(count + 1);
   Platform::memcpy(result.mBuffer.address(), mBuffer.address() + position, count * sizeof(UTF16));
   result.mBuffer[count] = 0;
   return result;
}

UTF8* StringBuffer::createSubstring8(U32 position, U32 count) const
{
   return substring(position, count).createCopy8();
}

void StringBuffer::getCopy(UTF16* dst, U32 n) const
{
   if (n == 0)
      return;
   // size() counts the terminator: for "abc" it is 4, so n = 10 copies three units and puts the 0
   // at dst[3], while n = 2 copies only "a".
   if (n > mBuffer.size())
      n = mBuffer.size();
   Platform::memcpy(dst, mBuffer.address(), (n - 1) * sizeof(UTF16));
   dst[n - 1] = 0;
}

void StringBuffer::getCopy8(UTF8* dst, U32 size) const
{
   convertUTF16toUTF8(mBuffer.address(), dst, size);
}

UTF8* StringBuffer::createCopy8() const
{
   return createUTF8string(mBuffer.address());
}

const UTF8* StringBuffer::getPtr8()
{
   if (mDirty8)
   {
      // One unit needs at most 3 UTF-8 bytes (a surrogate pair takes 4 for its two units), so two
      // units get 7 bytes, terminator included.
      const U32 room = length() * 3 + 1;
      mBuffer8.setSize(room);
      const U32 bytes = convertUTF16toUTF8(mBuffer.address(), mBuffer8.address(), room);
      mBuffer8.setSize(bytes + 1);
      mBuffer8.compact();
      mDirty8 = false;
   }
   return mBuffer8.address();
}
