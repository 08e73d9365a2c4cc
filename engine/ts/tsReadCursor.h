// A checked cursor over a byte span: how every shape-side reader (shape, sequence, frame-list
// and the old plain stream) takes its values. Files arrive from servers and are read whole, so
// a cursor never trusts a length: every take is checked against the bytes left in 64-bit
// arithmetic, and the first failure is kept (with the text naming the check) while later takes
// return zeros. Callers test ok() before they act on what they read (a count before a loop, an
// index before use). Values are little-endian.
#pragma once

#include "platform/types.h"
#include <cstring>

class TSReadCursor
{
public:
   /// The longest failure text kept.
   static constexpr U32 MaxErrorLength = 255;

   TSReadCursor() {}
   TSReadCursor(const U8* data, U64 size) : mData(data), mSize(size) {}

   bool ok() const { return !mFailed; }
   /// The first failure's text ("" while ok).
   const char* getError() const { return mError; }
   U64 getPosition() const { return mPosition; }
   U64 getSize() const { return mSize; }
   U64 getRemaining() const { return mSize - mPosition; }
   const U8* getData() const { return mData; }
   bool atEnd() const { return mPosition == mSize; }

   /// Copies n bytes out, or zero-fills dst and fails (naming what) when they are not there.
   bool take(void* dst, U64 n, const char* what = "value")
   {
      const U8* from = skip(n, what);
      if (!from)
      {
         if (n)
            std::memset(dst, 0, size_t(n));
         return false;
      }
      if (n)
         std::memcpy(dst, from, size_t(n));
      return true;
   }
   /// The next n bytes in place, and the cursor past them; null (and a failure) when short.
   const U8* skip(U64 n, const char* what = "bytes")
   {
      if (mFailed)
         return nullptr;
      if (n > getRemaining())
      {
         fail("%s of %llu bytes past the end at byte %llu of %llu", what, (unsigned long long)n,
              (unsigned long long)mPosition, (unsigned long long)mSize);
         return nullptr;
      }
      const U8* at = mData + mPosition;
      mPosition += n;
      return at;
   }
   template <class T> T read(const char* what = "value")
   {
      T value{};
      take(&value, sizeof(T), what);
      return value;
   }
   /// Whether count elements of elementSize bytes each can still follow (a count read from the
   /// data is tested this way before anything is sized by it); fails naming what when not.
   bool canHold(S64 count, U64 elementSize, const char* what)
   {
      if (mFailed)
         return false;
      if (count < 0 || (elementSize && U64(count) > getRemaining() / elementSize))
      {
         fail("%s count %lld beyond the %llu bytes left", what, (long long)count,
              (unsigned long long)getRemaining());
         return false;
      }
      return true;
   }

   /// Keeps the first failure: the text names the check that failed.
   void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
   const U8* mData = nullptr;
   U64 mSize = 0;
   U64 mPosition = 0;
   bool mFailed = false;
   char mError[MaxErrorLength + 1] = "";
};
