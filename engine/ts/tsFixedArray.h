// TSFixedArray: a view of count elements that some other owner keeps: the shape's fixed
// arrays point into its memory block (or, while a file is parsed, into the file's own bytes),
// and meshes that share a parent's arrays point at the parent's. The view never frees.
#pragma once

#include "platform/types.h"

template <class T> class TSFixedArray
{
public:
   TSFixedArray() {}
   TSFixedArray(T* data, U32 count) : mData(data), mCount(data ? count : 0) {}

   void set(T* data, U32 count)
   {
      mData = data;
      mCount = data ? count : 0;
   }
   U32 size() const { return mCount; }
   bool empty() const { return mCount == 0; }
   T* address() const { return mData; }
   T& operator[](U32 i) const { return mData[i]; }
   T* begin() const { return mData; }
   T* end() const { return mData + mCount; }

private:
   T* mData = nullptr;
   U32 mCount = 0;
};
