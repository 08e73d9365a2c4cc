// ArrayObject: an ordered list of key/value pairs that scripts fill, search, de-duplicate and
// sort, with a current index that acts as a cursor for the move methods and for searches.
//
// Keys and values are interned without regard to case, so texts differing only in case are
// one entry and every comparison between keys or values is a pointer comparison; the text kept
// is the spelling the string table saw first. The pairs live only in memory: they are not
// written when the object is saved as script.
#pragma once

#include "console/simObject.h"
#include "core/vector.h"

class ArrayObject : public SimObject
{
   typedef SimObject Parent;

public:
   struct Element
   {
      StringTableEntry key;
      StringTableEntry value;
   };

   ArrayObject();
   DECLARE_CONOBJECT(ArrayObject);

   U32 count() const { return mArray.size(); }
   S32 getCurrent() const { return mCurrentIndex; }
   bool inRange(S32 index) const { return index >= 0 && index < S32(mArray.size()); }
   const Element& at(S32 index) const { return mArray[index]; }

   /// Position of the first pair whose key (value) is the text, searching from the current
   /// index to the end and then from the start; -1 when none.
   S32 getIndexFromKey(const char* key) const;
   S32 getIndexFromValue(const char* value) const;
   U32 countKey(const char* key) const;
   U32 countValue(const char* value) const;

   void setKey(const char* key, S32 index);
   void setValue(const char* value, S32 index);
   void push_back(const char* key, const char* value);
   void push_front(const char* key, const char* value);
   /// index read as unsigned, limited to count - 1 and then to at least 0.
   void insert(const char* key, const char* value, U32 index);
   void pop_back();
   void pop_front();
   void erase(S32 index);
   void empty();
   void uniqueKey();
   void uniqueValue();
   void duplicate(const ArrayObject& other);
   void crop(const ArrayObject& other);
   void append(const ArrayObject& other);

   /// byKey: sort keys, else values; numeric: compare as numbers, else as text without case.
   void sort(bool byKey, bool numeric, bool descending);

   S32 moveFirst();
   S32 moveLast();
   S32 moveNext();
   S32 movePrev();
   void echo() const;

private:
   S32 findFrom(StringTableEntry text, bool byKey) const;
   U32 countMatches(const char* text, bool byKey) const;
   void removeLaterDuplicates(bool byKey);
   /// After a pop: a current index no longer below the count (as unsigned) becomes count - 1.
   void clampCurrentAfterPop();

   S32 mCurrentIndex;
   Vector<Element> mArray;
};
