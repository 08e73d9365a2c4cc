// StringBuffer: editable UTF-16 text (the edit controls' buffer) with a UTF-8 copy made on
// demand. The unit vector always ends with a terminating 0 unit (an empty buffer holds only
// the terminator); every change marks the UTF-8 copy stale, and getPtr8 rebuilds it.
// Positions and counts are in UTF-16 units, without the terminator.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class StringBuffer
{
public:
   StringBuffer();
   StringBuffer(const StringBuffer& other);
   explicit StringBuffer(const UTF8* text);
   ~StringBuffer();
   StringBuffer& operator=(const StringBuffer& other);

   void set(const StringBuffer& other);
   void set(const UTF16* units);
   /// An empty or unconvertible text gives the empty buffer.
   void set(const UTF8* text);

   void append(const UTF16* units, U32 count);
   void append(const StringBuffer& other);
   void append(const UTF16* units);
   void append(const UTF8* text);

   /// A position at or past the end appends.
   void insert(U32 position, const UTF16* units, U32 count);
   void insert(U32 position, const StringBuffer& other);
   void insert(U32 position, const UTF16* units);
   void insert(U32 position, const UTF8* text);

   /// Removes count units at the position (clamped to the text).
   void cut(U32 position, U32 count);
   /// count units from the position (a range reaching past the text stops at its end);
   /// empty when the position is not before the end or count is 0.
   StringBuffer substring(U32 position, U32 count) const;
   /// The same range as new UTF-8 text (delete[]).
   UTF8* createSubstring8(U32 position, U32 count) const;

   U32 length() const { return mBuffer.size() - 1; }
   UTF16 getChar(U32 index) const { return index < mBuffer.size() ? mBuffer[index] : 0; }
   const UTF16* getPtr() const { return mBuffer.address(); }
   /// The first n - 1 units and a terminator (n at most length + 1).
   void getCopy(UTF16* dst, U32 n) const;
   /// convertUTF16toUTF8 into the caller's buffer of size bytes.
   void getCopy8(UTF8* dst, U32 size) const;
   /// New UTF-8 text (delete[]).
   UTF8* createCopy8() const;
   /// The UTF-8 copy, rebuilt when stale; valid until the next change.
   const UTF8* getPtr8();

private:
   void setEmpty();
   void changed() { mDirty8 = true; }

   Vector<UTF16> mBuffer;
   Vector<UTF8> mBuffer8;
   bool mDirty8;
};
