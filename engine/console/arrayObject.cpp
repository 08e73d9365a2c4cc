/*
 * Keeps a growable list of interned key/value pairs and exposes it to script through thin console
 * methods that parse their text arguments and forward to the class. Incoming text is interned
 * before it is stored or searched for, so lookups, counts, de-duplication and cropping compare
 * pointers, while sorting alone reads the characters. One cursor is shared by the move methods and
 * the searches, so moving it changes which of several equal entries a search finds. The cursor is
 * a position rather than a link to a pair: pops clamp it, but inserting, erasing, cropping and
 * sorting leave the number as it is.
 */
#include "console/arrayObject.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(ArrayObject);

namespace
{
// Searches and counts come through here as well as stores, so a text that is merely looked up is
// also entered in the string table. Comparing pointers works only if both sides came from this
// call.
StringTableEntry intern(const char* text)
{
   return StringTable->insert(text);
}

StringTableEntry fieldOf(const ArrayObject::Element& element, bool byKey)
{
   return byKey ? element.key : element.value;
}

/// Sign of the difference of the two texts read as numbers, taken in single precision; a
/// difference that is not a number (inf - inf, "nan") compares equal.
S32 compareNumeric(const char* a, const char* b)
{
   const F32 difference = F32(Platform::atod(a) - Platform::atod(b));
   if (difference > 0.0f)
      return 1;
   if (difference < 0.0f)
      return -1;
   return 0;
}

// The comparison chosen by the three flags of sort(), handed unchanged through heapSort to
// siftDown.
struct SortOrder
{
   bool byKey;
   bool numeric;
   bool descending;

   /// Positive when a belongs after b.
   S32 compare(const ArrayObject::Element& a, const ArrayObject::Element& b) const
   {
      const char* x = fieldOf(a, byKey);
      const char* y = fieldOf(b, byKey);
      // The flag matters for texts such as "10" and "9": as numbers the difference is 1 and "10"
      // goes after "9", as text '1' sorts before '9' and "10" goes first.
      const S32 order = numeric ? compareNumeric(x, y) : Platform::stricmp(x, y);
      // Negating keeps equal pairs at 0, so descending order reverses only real differences.
      return descending ? -order : order;
   }
};

/// Restores the max-heap below root within the first n elements.
void siftDown(ArrayObject::Element* items, U32 root, U32 n, const SortOrder& order)
{
   for (;;)
   {
      U32 largest = root;
      // The heap is stored in the array itself: the children of node i are 2i + 1 and 2i + 2. Each
      // child index is tested against n before it is read, because a node near the end may have
      // one child or none.
      const U32 left = 2 * root + 1;
      const U32 right = left + 1;
      if (left < n && order.compare(items[left], items[largest]) > 0)
         largest = left;
      // Compared with the larger of root and left child, not with root alone. For root 3 with
      // children 5 and 8, left is picked first and then right replaces it; lifting 5 instead would
      // leave it above 8.
      if (right < n && order.compare(items[right], items[largest]) > 0)
         largest = right;
      if (largest == root)
         return;
      const ArrayObject::Element held = items[root];
      items[root] = items[largest];
      items[largest] = held;
      root = largest;
   }
}

/// Heap sort: unstable, O(n log n), and every index it touches comes from the heap's shape,
/// never from the comparisons, so an inconsistent order (numbers that compare equal to
/// everything) can leave the pairs in any order but never reads or writes outside them.
void heapSort(ArrayObject::Element* items, U32 n, const SortOrder& order)
{
   // Elements from n / 2 on have no children and are already heaps, so building starts just before
   // them and works back to the root. With n = 5 it sifts 1, then 0. For n = 0 or 1 neither loop
   // runs.
   for (U32 i = n / 2; i-- > 0;)
      siftDown(items, i, n, order);
   // The root holds the greatest remaining pair. It is swapped to the end of the heap, which then
   // shrinks by one, so the sorted part grows from the back and siftDown must be given end - 1 to
   // leave it alone.
   for (U32 end = n; end > 1; end--)
   {
      const ArrayObject::Element held = items[0];
      items[0] = items[end - 1];
      items[end - 1] = held;
      siftDown(items, 0, end - 1, order);
   }
}
} // namespace

ArrayObject::ArrayObject() : mCurrentIndex(0)
{
}

// ---------------------------------------------------------------------------------------------
// Searching and counting

S32 ArrayObject::findFrom(StringTableEntry text, bool byKey) const
{
   const S32 n = S32(mArray.size());
   // After an erase or a crop the cursor can lie past the end, and it is -1 once pops have emptied
   // the array; both cases search from the front.
   const S32 start = inRange(mCurrentIndex) ? mCurrentIndex : 0;
   for (S32 step = 0; step < n; step++)
   {
      // Wraps round so that each pair is visited once: with 4 pairs and the cursor at 2 the order
      // is 2, 3, 0, 1. The pair at the cursor is tested first, so repeating a search without
      // moving the cursor gives the same answer. An empty array never reaches the division.
      const S32 i = (start + step) % n;
      if (fieldOf(mArray[i], byKey) == text)
         return i;
   }
   return -1;
}

S32 ArrayObject::getIndexFromKey(const char* key) const
{
   return findFrom(intern(key), true);
}

S32 ArrayObject::getIndexFromValue(const char* value) const
{
   return findFrom(intern(value), false);
}

U32 ArrayObject::countMatches(const char* text, bool byKey) const
{
   const StringTableEntry interned = intern(text);
   U32 n = 0;
   for (const Element& element : mArray)
      if (fieldOf(element, byKey) == interned)
         n++;
   return n;
}

U32 ArrayObject::countKey(const char* key) const
{
   return countMatches(key, true);
}

U32 ArrayObject::countValue(const char* value) const
{
   return countMatches(value, false);
}

// ---------------------------------------------------------------------------------------------
// Changing the pairs

void ArrayObject::setKey(const char* key, S32 index)
{
   // An index outside the array is ignored; nothing is appended and the caller is not told. The
   // new key is not checked against existing ones, so duplicates are allowed.
   if (inRange(index))
      mArray[index].key = intern(key);
}

void ArrayObject::setValue(const char* value, S32 index)
{
   if (inRange(index))
      mArray[index].value = intern(value);
}

void ArrayObject::push_back(const char* key, const char* value)
{
   mArray.push_back(Element{intern(key), intern(value)});
}

void ArrayObject::push_front(const char* key, const char* value)
{
   mArray.push_front(Element{intern(key), intern(value)});
}

void ArrayObject::insert(const char* key, const char* value, U32 index)
{
   // Signed 64-bit arithmetic holds the full unsigned range and also the -1 that an empty array
   // gives for count - 1, which the second test lifts to 0. With three pairs, index 9 becomes 2,
   // so the new pair takes position 2 and not 3; adding at the end is the work of push_back.
   S64 position = index;
   if (position > S64(mArray.size()) - 1)
      position = S64(mArray.size()) - 1;
   if (position < 0)
      position = 0;
   mArray.insert(U32(position), Element{intern(key), intern(value)});
}

void ArrayObject::clampCurrentAfterPop()
{
   // The cast turns -1 into a huge value, so it is clamped too. With three pairs and the cursor at
   // 2, one pop leaves two pairs and moves the cursor to 1; popping the last pair leaves -1.
   if (U32(mCurrentIndex) >= mArray.size())
      mCurrentIndex = S32(mArray.size()) - 1;
}

void ArrayObject::pop_back()
{
   if (mArray.empty())
      return;
   mArray.pop_back();
   clampCurrentAfterPop();
}

void ArrayObject::pop_front()
{
   if (mArray.empty())
      return;
   mArray.pop_front();
   clampCurrentAfterPop();
}

void ArrayObject::erase(S32 index)
{
   if (inRange(index))
      mArray.erase(U32(index));
}

void ArrayObject::empty()
{
   mArray.clear();
   mCurrentIndex = 0;
}

void ArrayObject::removeLaterDuplicates(bool byKey)
{
   // The first pair of each group stays and the later ones go, along with their other field.
   // Running j downwards means an erase shifts only pairs already checked against i: keys a, b, a,
   // c, a lose positions 4 and 2 and become a, b, c. The size is read again for each i because the
   // array shrinks. The cost is quadratic.
   for (U32 i = 0; i < mArray.size(); i++)
      for (U32 j = mArray.size(); j-- > i + 1;)
         if (fieldOf(mArray[j], byKey) == fieldOf(mArray[i], byKey))
            mArray.erase(j);
}

void ArrayObject::uniqueKey()
{
   removeLaterDuplicates(true);
}

void ArrayObject::uniqueValue()
{
   removeLaterDuplicates(false);
}

void ArrayObject::duplicate(const ArrayObject& other)
{
   // Copying onto itself would change nothing, so the assignment is skipped.
   if (&other == this)
      return;
   mArray = other.mArray;
   mCurrentIndex = other.mCurrentIndex;
}

void ArrayObject::crop(const ArrayObject& other)
{
   // Removes the pairs whose key occurs in other, whatever their values. Going backwards keeps the
   // indices still to be visited valid after an erase.
   for (U32 i = mArray.size(); i-- > 0;)
      for (const Element& element : other.mArray)
         if (element.key == mArray[i].key)
         {
            mArray.erase(i);
            // Needed once the pair is gone: mArray[i] would now be a different pair or past the
            // end, and when other is this same array the loop's own range has just changed.
            // Cropping an array by itself empties it.
            break;
         }
}

void ArrayObject::append(const ArrayObject& other)
{
   // Counted first, so appending an array to itself doubles it once.
   const U32 n = other.mArray.size();
   for (U32 i = 0; i < n; i++)
      mArray.push_back(other.mArray[i]);
}

void ArrayObject::sort(bool byKey, bool numeric, bool descending)
{
   heapSort(mArray.address(), mArray.size(), SortOrder{byKey, numeric, descending});
}

// ---------------------------------------------------------------------------------------------
// The cursor

S32 ArrayObject::moveFirst()
{
   mCurrentIndex = 0;
   return mCurrentIndex;
}

S32 ArrayObject::moveLast()
{
   // Gives -1 for an empty array, which moveNext recognises as having nowhere to go.
   mCurrentIndex = S32(mArray.size()) - 1;
   return mCurrentIndex;
}

S32 ArrayObject::moveNext()
{
   // At the last pair the cursor stays put and only the return value is -1, so getCurrent still
   // names that pair. The cast makes count - 1 equal to -1 for an empty array instead of wrapping
   // to a large unsigned number.
   if (mCurrentIndex == -1 || mCurrentIndex >= S32(mArray.size()) - 1)
      return -1;
   return ++mCurrentIndex;
}

S32 ArrayObject::movePrev()
{
   if (mCurrentIndex == 0)
      return -1;
   return --mCurrentIndex;
}

void ArrayObject::echo() const
{
   Con::printf("Array Listing:");
   Con::printf("Index   Key       Value");
   for (U32 i = 0; i < mArray.size(); i++)
      Con::printf("%d    [%s]    =>    %s", S32(i), mArray[i].key, mArray[i].value);
}

// ---------------------------------------------------------------------------------------------
// Script methods

namespace
{
// Shared by getKey and getValue. at() does no range check of its own, so the index is tested
// first, and a bad one yields an empty text. The result is the interned pointer itself, with no
// copy or length limit.
const char* textAt(const ArrayObject& array, const char* indexText, bool key)
{
   const S32 index = Platform::atoi(indexText);
   if (!array.inRange(index))
      return "";
   return key ? array.at(index).key : array.at(index).value;
}

ArrayObject* findArray(const char* name)
{
   // Starts as null because the callers take null to mean that no array was found.
   ArrayObject* other = nullptr;
   Sim::findObject(name, other);
   return other;
}
} // namespace

// The two numbers are the least and greatest argc accepted. They include two leading entries, so
// the first script argument is argv[2] and a method without arguments has 2, 2.
ConsoleMethod(ArrayObject, getIndexFromValue, S32, 3, 3)
{
   return object->getIndexFromValue(argv[2]);
}

ConsoleMethod(ArrayObject, getIndexFromKey, S32, 3, 3)
{
   return object->getIndexFromKey(argv[2]);
}

ConsoleMethod(ArrayObject, getValue, const char*, 3, 3)
{
   return textAt(*object, argv[2], false);
}

ConsoleMethod(ArrayObject, getKey, const char*, 3, 3)
{
   return textAt(*object, argv[2], true);
}

ConsoleMethod(ArrayObject, setKey, void, 4, 4)
{
   object->setKey(argv[2], Platform::atoi(argv[3]));
}

ConsoleMethod(ArrayObject, setValue, void, 4, 4)
{
   object->setValue(argv[2], Platform::atoi(argv[3]));
}

ConsoleMethod(ArrayObject, count, S32, 2, 2)
{
   return S32(object->count());
}

ConsoleMethod(ArrayObject, countValue, S32, 3, 3)
{
   return S32(object->countValue(argv[2]));
}

ConsoleMethod(ArrayObject, countKey, S32, 3, 3)
{
   return S32(object->countKey(argv[2]));
}

// With several equal keys the cursor decides which value is returned, as the search starts there.
// An absent key gives an empty text.
ConsoleMethod(ArrayObject, getValueFromKey, const char*, 3, 3)
{
   const S32 index = object->getIndexFromKey(argv[2]);
   if (index < 0)
      return "";
   const U32 BufferSize = 512;
   char* result = Con::getReturnBuffer(BufferSize);
   // At most 511 bytes of the value are returned. The terminator is written separately because
   // strncpy adds none when the source fills the limit.
   Platform::strncpy(result, object->at(index).value, BufferSize - 1);
   result[BufferSize - 1] = 0;
   return result;
}

ConsoleMethod(ArrayObject, add, void, 4, 4)
{
   object->push_back(argv[2], argv[3]);
}

ConsoleMethod(ArrayObject, push_back, void, 4, 4)
{
   object->push_back(argv[2], argv[3]);
}

ConsoleMethod(ArrayObject, push_front, void, 4, 4)
{
   object->push_front(argv[2], argv[3]);
}

ConsoleMethod(ArrayObject, insert, void, 5, 5)
{
   // A negative script index becomes a very large unsigned one, so -1 is limited to count - 1 just
   // like an index that is too high.
   object->insert(argv[2], argv[3], U32(Platform::atoi(argv[4])));
}

ConsoleMethod(ArrayObject, pop_back, void, 2, 2)
{
   object->pop_back();
}

ConsoleMethod(ArrayObject, pop_front, void, 2, 2)
{
   object->pop_front();
}

ConsoleMethod(ArrayObject, erase, void, 3, 3)
{
   object->erase(Platform::atoi(argv[2]));
}

ConsoleMethod(ArrayObject, empty, void, 2, 2)
{
   object->empty();
}

ConsoleMethod(ArrayObject, uniqueValue, void, 2, 2)
{
   object->uniqueValue();
}

ConsoleMethod(ArrayObject, uniqueKey, void, 2, 2)
{
   object->uniqueKey();
}

// Returns false, leaving the object unchanged, when the name leads to no array; crop and append
// report the same way.
ConsoleMethod(ArrayObject, duplicate, bool, 3, 3)
{
   ArrayObject* other = findArray(argv[2]);
   if (other)
      object->duplicate(*other);
   return other != nullptr;
}

ConsoleMethod(ArrayObject, crop, bool, 3, 3)
{
   ArrayObject* other = findArray(argv[2]);
   if (other)
      object->crop(*other);
   return other != nullptr;
}

ConsoleMethod(ArrayObject, append, bool, 3, 3)
{
   ArrayObject* other = findArray(argv[2]);
   if (other)
      object->append(*other);
   return other != nullptr;
}

// The sort family: by value or key, alphabetic or numeric; the plain forms take an optional
// descending flag, the a and d forms fix the direction.
#define ARRAY_SORT_METHODS(base, byKey, numeric)                                                     \
   ConsoleMethod(ArrayObject, base, void, 2, 3)                                                      \
   {                                                                                                 \
      object->sort(byKey, numeric, argc == 3 && Platform::atob(argv[2]));                           \
   }                                                                                                 \
   ConsoleMethod(ArrayObject, base##a, void, 2, 2)                                                   \
   {                                                                                                 \
      object->sort(byKey, numeric, false);                                                           \
   }                                                                                                 \
   ConsoleMethod(ArrayObject, base##d, void, 2, 2)                                                   \
   {                                                                                                 \
      object->sort(byKey, numeric, true);                                                            \
   }

// Each line makes three script methods, this one sort, sorta and sortd; the last gives sortnk,
// sortnka and sortnkd.
ARRAY_SORT_METHODS(sort, false, false)
ARRAY_SORT_METHODS(sortk, true, false)
ARRAY_SORT_METHODS(sortn, false, true)
ARRAY_SORT_METHODS(sortnk, true, true)

ConsoleMethod(ArrayObject, moveFirst, S32, 2, 2)
{
   return object->moveFirst();
}

ConsoleMethod(ArrayObject, moveLast, S32, 2, 2)
{
   return object->moveLast();
}

ConsoleMethod(ArrayObject, moveNext, S32, 2, 2)
{
   return object->moveNext();
}

ConsoleMethod(ArrayObject, movePrev, S32, 2, 2)
{
   return object->movePrev();
}

ConsoleMethod(ArrayObject, getCurrent, S32, 2, 2)
{
   return object->getCurrent();
}

ConsoleMethod(ArrayObject, echo, void, 2, 2)
{
   object->echo();
}
