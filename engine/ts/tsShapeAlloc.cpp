/*
 * Reads and writes the three parallel value streams of a shape and hands out its memory block.
 * Every read goes through pointerInto, which moves a cursor, and every piece of the block through
 * takeRoom, which counts bytes and, given a destination, reserves them. A caller runs setRead and
 * a counting pass, then setDestination and rewind, then makes the same calls again to copy. A
 * failure sticks through rewind until the next setRead. Writing uses separate arrays and guard
 * counters but shares mVersion.
 */
#include "ts/tsShapeAlloc.h"

#include "platform/platform.h"
#include <cstdarg>
#include <cstring>

TSShapeAlloc::~TSShapeAlloc() {}

// Keeps only pointers to the parts, so they must outlive the reading and any in-place pointers
// given out. The destination is cleared before rewind, which copies mDestinationStart back into
// mDestination.
void TSShapeAlloc::setRead(const U32* part32, U32 count32, const S16* part16, U32 count16, const S8* part8,
                           U32 count8, S32 version)
{
   mPart32 = part32;
   mPart16 = part16;
   mPart8 = part8;
   mCount32 = count32;
   mCount16 = count16;
   mCount8 = count8;
   mVersion = version;
   mFailed = false;
   mError[0] = 0;
   mDestinationStart = mDestination = nullptr;
   mDestinationSize = 0;
   rewind();
}

void TSShapeAlloc::rewind()
{
   mAt32 = mAt16 = mAt8 = 0;
   mGuard32 = mGuard16 = mGuard8 = 0;
   mSize = 0;
   mMultiplier = 1;
   mDestination = mDestinationStart;
}

void TSShapeAlloc::setDestination(U8* block, U64 size)
{
   mDestinationStart = mDestination = block;
   mDestinationSize = size;
}

void TSShapeAlloc::fail(const char* format, ...)
{
   if (mFailed)
      return;
   mFailed = true;
   va_list args;
   va_start(args, format);
   Platform::vsprintf(mError, sizeof(mError), format, args);
   va_end(args);
}

// The cursor never passes count, so count - at cannot wrap. A negative n is refused before the
// unsigned comparison, where it would look huge. A refused take leaves the cursor where it was.
template <class T> const T* TSShapeAlloc::pointerInto(const T* part, U32 count, U32& at, S64 n, const char* what)
{
   if (mFailed)
      return nullptr;
   if (n < 0 || U64(n) > U64(count - at))
   {
      fail("take past its part: %s of %lld values at %u of the %u-bit part's %u", what, (long long)n, at,
           U32(sizeof(T) * 8), count);
      return nullptr;
   }
   const T* values = part + at;
   at += U32(n);
   return values;
}

// The size grows in both passes, before the destination is looked at. Ten 16-bit values add 20
// bytes with multiplier 1 and none with multiplier 0, which also yields null.
U8* TSShapeAlloc::takeRoom(U64 bytes)
{
   const U64 counted = bytes * mMultiplier;
   mSize += counted;
   if (!mDestination || !counted)
      return nullptr;
   if (U64(mDestination - mDestinationStart) + counted > mDestinationSize)
   {
      // The copy pass asked for more than the counting pass found: the two passes disagree.
      fail("copy pass beyond the counted block");
      return nullptr;
   }
   U8* room = mDestination;
   mDestination += counted;
   return room;
}

template <class T>
T* TSShapeAlloc::copyPart(const T* part, U32 count, U32& at, S64 n, const char* what, bool filePointer)
{
   const T* values = pointerInto(part, count, at, n, what);
   if (!values)
      return nullptr;
   U8* room = takeRoom(U64(n) * sizeof(T));
   if (room)
   {
      std::memcpy(room, values, size_t(n) * sizeof(T));
      return reinterpret_cast<T*>(room);
   }
   // Without room the caller gets the part's own memory, cast from const, so writing through it
   // would change the input.
   return filePointer ? const_cast<T*>(values) : nullptr;
}

S32 TSShapeAlloc::get32(const char* what)
{
   const U32* v = reinterpret_cast<const U32*>(pointerInto(mPart32, mCount32, mAt32, 1, what));
   return v ? S32(*v) : 0;
}

S16 TSShapeAlloc::get16(const char* what)
{
   const S16* v = pointerInto(mPart16, mCount16, mAt16, 1, what);
   return v ? *v : 0;
}

S8 TSShapeAlloc::get8(const char* what)
{
   const S8* v = pointerInto(mPart8, mCount8, mAt8, 1, what);
   return v ? *v : 0;
}

const S32* TSShapeAlloc::getPointer32(S64 n, const char* what)
{
   return reinterpret_cast<const S32*>(pointerInto(mPart32, mCount32, mAt32, n, what));
}

const S16* TSShapeAlloc::getPointer16(S64 n, const char* what) { return pointerInto(mPart16, mCount16, mAt16, n, what); }

const S8* TSShapeAlloc::getPointer8(S64 n, const char* what) { return pointerInto(mPart8, mCount8, mAt8, n, what); }

S32* TSShapeAlloc::copyToShape32(S64 n, const char* what, bool returnFilePointer)
{
   return reinterpret_cast<S32*>(copyPart(mPart32, mCount32, mAt32, n, what, returnFilePointer));
}

S16* TSShapeAlloc::copyToShape16(S64 n, const char* what, bool returnFilePointer)
{
   return copyPart(mPart16, mCount16, mAt16, n, what, returnFilePointer);
}

// Moves no read cursor, since the source lies outside the parts.
S32* TSShapeAlloc::copyFromToShape32(const S32* source, S64 n)
{
   if (mFailed || n < 0)
      return nullptr;
   U8* room = takeRoom(U64(n) * 4);
   if (!room)
      return const_cast<S32*>(source);
   if (n)
      std::memcpy(room, source, size_t(n) * 4);
   return reinterpret_cast<S32*>(room);
}

// The room is not cleared; the caller must fill it.
S32* TSShapeAlloc::allocShape32(S64 n)
{
   return mFailed || n < 0 ? nullptr : reinterpret_cast<S32*>(takeRoom(U64(n) * 4));
}

S16* TSShapeAlloc::allocShape16(S64 n)
{
   return mFailed || n < 0 ? nullptr : reinterpret_cast<S16*>(takeRoom(U64(n) * 2));
}

S8* TSShapeAlloc::allocShape8(S64 n) { return mFailed || n < 0 ? nullptr : reinterpret_cast<S8*>(takeRoom(U64(n))); }

void TSShapeAlloc::align32()
{
   // A size of 6 gives a pad of 2; the outer mask turns the 4 that a size of 8 would give into 0.
   const U64 pad = (4 - (mSize & 3)) & 3;
   mSize += pad;
   if (mDestination && pad && U64(mDestination - mDestinationStart) + pad <= mDestinationSize)
   {
      std::memset(mDestination, 0, size_t(pad));
      mDestination += pad;
   }
}

bool TSShapeAlloc::checkGuard()
{
   const S32 value32 = get32("guard");
   const S16 value16 = get16("guard");
   const S8 value8 = get8("guard");
   // Must come before the comparison: failed takes give zeros, which would match the first guard's
   // counters of 0.
   if (mFailed)
      return false;
   // The counters are narrowed just as setGuard narrows them, so guard 128 is compared as -128 in
   // the 8-bit part.
   if (value32 != mGuard32 || value16 != S16(mGuard16) || value8 != S8(mGuard8))
   {
      fail("guard mismatch: found %d, %d, %d where %d was due", value32, value16, value8, mGuard32);
      return false;
   }
   mGuard32++;
   mGuard16++;
   mGuard8++;
   return true;
}

void TSShapeAlloc::setWrite(S32 version)
{
   mVersion = version;
   mWrite32.clear();
   mWrite16.clear();
   mWrite8.clear();
   mWriteGuard32 = mWriteGuard16 = mWriteGuard8 = 0;
}

template <class T> void TSShapeAlloc::append(Vector<T>& array, const T* values, U32 n)
{
   // The new capacity always exceeds n plus the old one: one more value on a full 1024 gives 2048.
   if (array.size() + n > array.capacity())
      array.reserve(grownCapacity(n, array.capacity()));
   const U32 at = array.size();
   array.setSize(at + n);
   if (n)
      std::memcpy(array.address() + at, values, size_t(n) * sizeof(T));
}

void TSShapeAlloc::set32(S32 value) { append(mWrite32, &value, 1); }

void TSShapeAlloc::setF32(F32 value)
{
   S32 bits;
   // Stores the bit pattern, not a converted number: 1.0f is written as 0x3F800000.
   std::memcpy(&bits, &value, sizeof(bits));
   append(mWrite32, &bits, 1);
}

void TSShapeAlloc::set16(S16 value) { append(mWrite16, &value, 1); }

void TSShapeAlloc::set8(S8 value) { append(mWrite8, &value, 1); }

void TSShapeAlloc::copyToBuffer32(const void* values, U32 n) { append(mWrite32, static_cast<const S32*>(values), n); }

void TSShapeAlloc::copyToBuffer16(const S16* values, U32 n) { append(mWrite16, values, n); }


void TSShapeAlloc::setGuard()
{
   set32(mWriteGuard32++);
   set16(S16(mWriteGuard16++));
   set8(S8(mWriteGuard8++));
}

// The next setGuard writes exactly these values, then counts on from them.
void TSShapeAlloc::setWriteGuards(S32 guard32, S32 guard16, S32 guard8)
{
   mWriteGuard32 = guard32;
   mWriteGuard16 = guard16;
   mWriteGuard8 = guard8;
}
