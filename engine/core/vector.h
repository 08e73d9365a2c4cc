// Vector: the engine's growable array. Storage comes from the engine allocator and grows to the
// count rounded up to a multiple of 16 elements (never geometrically); it shrinks only through
// compact() and is freed when the vector dies. Elements are relocated as raw bytes on growth,
// so element types must not hold pointers into themselves.
#pragma once

#include "platform/types.h"
#include <new>
#include <cstring>
#include <utility>

/// The one storage routine of every Vector: resizes to newCount elements of elemSize bytes,
/// capacity rounded up to 16; 0 frees the storage. Always returns true.
bool VectorResize(U32* capacity, U32* count, void** storage, U32 newCount, U32 elemSize);

template <class T> class Vector
{
public:
   typedef T* iterator;
   typedef const T* const_iterator;
   typedef T value_type;

   Vector() {}
   explicit Vector(U32 initialReserve) { reserve(initialReserve); }
   Vector(const Vector& other) { *this = other; }
   Vector(Vector&& other) noexcept { swap(other); }
   ~Vector()
   {
      destroyRange(0, mCount);
      VectorResize(&mCapacity, &mCount, reinterpret_cast<void**>(&mArray), 0, sizeof(T));
   }

   Vector& operator=(const Vector& other)
   {
      if (this == &other)
         return *this;
      clear();
      reserve(other.mCount);
      for (U32 i = 0; i < other.mCount; i++)
         new (&mArray[i]) T(other.mArray[i]);
      mCount = other.mCount;
      return *this;
   }
   Vector& operator=(Vector&& other) noexcept
   {
      swap(other);
      return *this;
   }

   void swap(Vector& other)
   {
      std::swap(mCount, other.mCount);
      std::swap(mCapacity, other.mCapacity);
      std::swap(mArray, other.mArray);
   }

   U32 size() const { return mCount; }
   bool empty() const { return mCount == 0; }
   U32 capacity() const { return mCapacity; }
   T* address() const { return mArray; }

   iterator begin() { return mArray; }
   iterator end() { return mArray + mCount; }
   const_iterator begin() const { return mArray; }
   const_iterator end() const { return mArray + mCount; }

   T& operator[](U32 i) { return mArray[i]; }
   const T& operator[](U32 i) const { return mArray[i]; }
   T& front() { return mArray[0]; }
   T& last() { return mArray[mCount - 1]; }
   const T& last() const { return mArray[mCount - 1]; }
   T& back() { return last(); }

   /// Adds n default-constructed elements at the back.
   void increment(U32 n = 1)
   {
      U32 old = mCount;
      growTo(mCount + n);
      for (U32 i = old; i < mCount; i++)
         new (&mArray[i]) T();
   }
   /// Removes n elements from the back; storage is kept.
   void decrement(U32 n = 1)
   {
      if (n > mCount)
         n = mCount;
      destroyRange(mCount - n, mCount);
      mCount -= n;
   }

   void push_back(const T& x)
   {
      if (mCount + 1 > mCapacity && &x >= mArray && &x < mArray + mCount)
      {
         T copy(x); // x lives in our storage, which is about to move
         push_back(std::move(copy));
         return;
      }
      growTo(mCount + 1);
      new (&mArray[mCount - 1]) T(x);
   }
   void push_back(T&& x)
   {
      growTo(mCount + 1);
      new (&mArray[mCount - 1]) T(std::move(x));
   }
   void push_front(const T& x) { insert(0, x); }
   void pop_back() { decrement(1); }

   /// Removes the first element, moving the rest down one slot; storage is kept.
   void pop_front()
   {
      if (mCount)
         erase(U32(0));
   }

   void insert(U32 index, const T& x)
   {
      T copy(x);
      growTo(mCount + 1);
      std::memmove(static_cast<void*>(&mArray[index + 1]), &mArray[index], (mCount - 1 - index) * sizeof(T));
      new (&mArray[index]) T(std::move(copy));
   }
   void erase(U32 index)
   {
      mArray[index].~T();
      std::memmove(static_cast<void*>(&mArray[index]), &mArray[index + 1], (mCount - 1 - index) * sizeof(T));
      mCount--;
   }
   void erase(iterator it) { erase(U32(it - mArray)); }
   /// Removes an element by moving the last one into its slot (order not kept).
   void erase_fast(U32 index)
   {
      if (index != mCount - 1)
         std::swap(mArray[index], mArray[mCount - 1]);
      decrement(1);
   }

   /// Sets the count; grows the storage when needed, never shrinks it.
   void setSize(U32 n)
   {
      if (n < mCount)
         decrement(mCount - n);
      else
         increment(n - mCount);
   }
   /// Count to 0; the storage stays allocated for reuse.
   void clear() { decrement(mCount); }
   /// Makes room for n elements without changing the count.
   void reserve(U32 n)
   {
      if (mCapacity >= n)
         return;
      U32 keep = mCount;
      VectorResize(&mCapacity, &mCount, reinterpret_cast<void**>(&mArray), n, sizeof(T));
      mCount = keep;
   }
   /// Trims the storage to the count rounded up to 16; frees it at count 0.
   void compact() { VectorResize(&mCapacity, &mCount, reinterpret_cast<void**>(&mArray), mCount, sizeof(T)); }

   bool contains(const T& x) const { return find(x) != end(); }
   const_iterator find(const T& x) const
   {
      for (U32 i = 0; i < mCount; i++)
         if (mArray[i] == x)
            return mArray + i;
      return end();
   }
   S32 indexOf(const T& x) const
   {
      for (U32 i = 0; i < mCount; i++)
         if (mArray[i] == x)
            return S32(i);
      return -1;
   }
   void push_back_unique(const T& x)
   {
      if (!contains(x))
         push_back(x);
   }

private:
   void growTo(U32 n)
   {
      if (n > mCapacity)
         VectorResize(&mCapacity, &mCount, reinterpret_cast<void**>(&mArray), n, sizeof(T));
      mCount = n;
   }
   void destroyRange(U32 from, U32 to)
   {
      for (U32 i = from; i < to; i++)
         mArray[i].~T();
   }

   U32 mCount = 0;    // elements in use
   U32 mCapacity = 0; // elements the storage holds; 0 or a multiple of 16
   T* mArray = nullptr;
};
