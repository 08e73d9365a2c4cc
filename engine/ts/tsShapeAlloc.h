// TSShapeAlloc: the three-part block of a shape file and the shape's memory block.
//
// Reading: a shape file keeps almost everything in one block of 32-bit words cut into a part of
// 32-bit values, one of 16-bit values and one of 8-bit values. Three cursors walk the parts in
// parallel; every take is checked against its part and the first failure (with the text of the
// check) is kept while later takes give zeros. The shape is assembled twice: a counting pass
// with no destination that only adds up the bytes the copies need (pointers asked for then point
// into the file's own parts, so that mesh skipping can read records before the block exists),
// and a copy pass that copies into the shape's memory block. A multiplier of 0 stands for a
// skipped mesh, whose arrays stay in the file's parts and cost the block nothing.
//
// Writing (the meshes' writers only): three growing arrays, each growing to
// ((n + capacity) / 1024 + 1) * 1024 elements when a request of n does not fit, and guards
// written from three counters.
//
// Guards are checked: at each guard point one value is taken from every part and compared with
// that part's own counter (0, 1, 2, ...); a mismatch refuses the file.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class TSShapeAlloc
{
public:
   static constexpr U32 MaxErrorLength = 255;

   TSShapeAlloc() {}
   ~TSShapeAlloc();
   TSShapeAlloc(const TSShapeAlloc&) = delete;
   TSShapeAlloc& operator=(const TSShapeAlloc&) = delete;

   // ---- reading ----
   /// Points the cursors at the three parts (counts in elements) of a file of the version.
   void setRead(const U32* part32, U32 count32, const S16* part16, U32 count16, const S8* part8, U32 count8,
                S32 version);
   /// Back to the start of every part, guard counters at 0, running size 0 (the destination
   /// stays).
   void rewind();
   /// The block the copy pass copies into (null for the counting pass).
   void setDestination(U8* block, U64 size);
   /// Bytes the copies needed so far.
   U64 getSize() const { return mSize; }
   /// 1, or 0 while a skipped mesh is read.
   void setMultiplier(U32 multiplier) { mMultiplier = multiplier; }
   bool isCounting() const { return mDestination == nullptr; }
   S32 getVersion() const { return mVersion; }

   bool ok() const { return !mFailed; }
   const char* getError() const { return mError; }
   /// Keeps the first failure; the text names the check.
   void fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

   S32 get32(const char* what = "value");
   S16 get16(const char* what = "value");
   S8 get8(const char* what = "value");
   /// n values of a part in place (no copy); null (and a failure) when they are not there.
   const S32* getPointer32(S64 n, const char* what);
   const S16* getPointer16(S64 n, const char* what);
   const S8* getPointer8(S64 n, const char* what);
   /// Takes n values and copies them into the block when there is one, adding n * size *
   /// multiplier to the running size. Gives the copy; while counting (or skipping), with
   /// returnFilePointer, the values in place; else null.
   S32* copyToShape32(S64 n, const char* what, bool returnFilePointer = false);
   S16* copyToShape16(S64 n, const char* what, bool returnFilePointer = false);
   /// Copies n values from elsewhere into the block (a parent's arrays that must outlive the
   /// file); gives the copy, or source itself while counting.
   S32* copyFromToShape32(const S32* source, S64 n);
   /// Room for n values in the block, not read from the file; null while counting.
   S32* allocShape32(S64 n);
   S16* allocShape16(S64 n);
   S8* allocShape8(S64 n);
   /// Pads the running size (and the destination) to a multiple of 4 bytes.
   void align32();
   /// Takes one value from each part and compares each with its counter; false on a mismatch.
   bool checkGuard();

   /// Values left in the 32-bit and the 8-bit part: a count read from the block is held to them
   /// before anything is sized by it.
   U32 getRemaining32() const { return mCount32 - mAt32; }
   U32 getRemaining8() const { return mCount8 - mAt8; }

   // ---- writing ----
   /// Empties the write arrays and counters; the writers write the form of the version.
   void setWrite(S32 version);
   void set32(S32 value);
   void setF32(F32 value);
   void set16(S16 value);
   void set8(S8 value);
   void copyToBuffer32(const void* values, U32 n);
   void copyToBuffer16(const S16* values, U32 n);
   /// Writes one guard into each part from its counter.
   void setGuard();
   /// The write guard counters (all three move together).
   void setWriteGuards(S32 guard32, S32 guard16, S32 guard8);
   const Vector<S32>& getBuffer32() const { return mWrite32; }
   const Vector<S16>& getBuffer16() const { return mWrite16; }
   const Vector<S8>& getBuffer8() const { return mWrite8; }
   /// Capacity of a write array after a request of n more elements that did not fit.
   static U32 grownCapacity(U32 n, U32 capacity) { return ((n + capacity) / 1024 + 1) * 1024; }

private:
   /// Checks that n more bytes fit in the destination and reserves them; null while counting.
   U8* takeRoom(U64 bytes);
   template <class T> T* copyPart(const T* part, U32 count, U32& at, S64 n, const char* what, bool filePointer);
   template <class T> const T* pointerInto(const T* part, U32 count, U32& at, S64 n, const char* what);
   template <class T> void append(Vector<T>& array, const T* values, U32 n);

   const U32* mPart32 = nullptr;
   const S16* mPart16 = nullptr;
   const S8* mPart8 = nullptr;
   U32 mCount32 = 0, mCount16 = 0, mCount8 = 0;
   U32 mAt32 = 0, mAt16 = 0, mAt8 = 0;
   S32 mGuard32 = 0, mGuard16 = 0, mGuard8 = 0;
   S32 mVersion = 0;

   U8* mDestinationStart = nullptr;
   U8* mDestination = nullptr;
   U64 mDestinationSize = 0;
   U64 mSize = 0;
   U32 mMultiplier = 1;

   bool mFailed = false;
   char mError[MaxErrorLength + 1] = "";

   Vector<S32> mWrite32;
   Vector<S16> mWrite16;
   Vector<S8> mWrite8;
   S32 mWriteGuard32 = 0, mWriteGuard16 = 0, mWriteGuard8 = 0;
};
