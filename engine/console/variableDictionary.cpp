#include "console/variableDictionary.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/floatText.h"
#include "console/stringStack.h"
#include "console/tabCompletion.h"
#include "core/findMatch.h"
#include "platform/platform.h"
#include "platform/platformCopy.h"

#include <cmath>
#include <cstdint>
#include <cstring>

ScriptEvalState gEvalState;
bool gWarnUndefinedScriptVariables = false;

namespace
{
/// The text of every entry without a buffer of its own; never written.
char gEmptyText[1] = {0};

/// Interned names hash by address: the low two bits of an interned text's address carry nothing.
U32 bucketOf(StringTableEntry name, S32 bucketCount)
{
   return U32((uintptr_t(name) >> 2) % uintptr_t(bucketCount));
}

/// Storage of deleted entries, linked through their first bytes. The interpreter runs on one
/// thread, as the evaluation state it belongs to. Zero-initialised, so usable before any
/// constructor runs.
struct FreeEntry
{
   FreeEntry* next;
};
FreeEntry* gFreeEntries = nullptr;

/// New entries are carved from blocks of their own, back to back, where freed storage is kept
/// (KeepsFreed): the variables made one after another, such as an array's elements, lie
/// together instead of among the other blocks of the heap with a block header each, so a loop
/// over them touches fewer cache lines. The rest of the current block runs from the cursor to
/// its end.
enum
{
   EntriesPerBlock = 256,
   CacheLine = 64,
};
char* gEntryCursor = nullptr;
char* gEntryBlockEnd = nullptr;

/// Float to integer cut toward zero, with a defined result for NaN (0) and for values outside
/// the S32 range (the nearer limit).
S32 floatToS32(F32 value)
{
   if (value != value)
      return 0;
   if (value >= 2147483648.0f)
      return S32_MAX;
   if (value <= -2147483648.0f)
      return S32_MIN;
   return S32(value);
}

VariableDictionary::HashTable* newHashTable(VariableDictionary* owner)
{
   VariableDictionary::HashTable* table = new VariableDictionary::HashTable;
   table->size = VariableDictionary::InitialBuckets;
   table->count = 0;
   table->owner = owner;
   table->usedBuckets = 0;
   table->pendingCount = 0;
   table->keptCount = 0;
   for (VariableDictionary::Entry*& spare : table->pending)
      spare = nullptr;
   table->data = static_cast<VariableDictionary::Entry**>(
      Memory::malloc(sizeof(VariableDictionary::Entry*) * VariableDictionary::InitialBuckets));
   Platform::memset(table->data, 0, sizeof(VariableDictionary::Entry*) * VariableDictionary::InitialBuckets);
   return table;
}
} // namespace

// ---- Entry ----

VariableDictionary::Entry::Entry(StringTableEntry entryName) : sval(gEmptyText), name(entryName)
{
}

VariableDictionary::Entry::~Entry()
{
   freeBuffer();
}

void* VariableDictionary::Entry::operator new(size_t size)
{
   if (!KeepsFreed || size != sizeof(Entry))
      return Memory::malloc(size);
   if (FreeEntry* const storage = gFreeEntries)
   {
      gFreeEntries = storage->next;
      return storage;
   }
   if (gEntryCursor == gEntryBlockEnd)
   {
      // A block from a cache line's start, its entries back to back; never given back.
      const uintptr_t block = uintptr_t(Memory::malloc(sizeof(Entry) * EntriesPerBlock + CacheLine - 1));
      gEntryCursor = reinterpret_cast<char*>((block + CacheLine - 1) & ~uintptr_t(CacheLine - 1));
      gEntryBlockEnd = gEntryCursor + sizeof(Entry) * EntriesPerBlock;
   }
   void* const storage = gEntryCursor;
   gEntryCursor += sizeof(Entry);
   return storage;
}

void VariableDictionary::Entry::operator delete(void* storage)
{
   if (!storage)
      return;
   if (!KeepsFreed)
   {
      Memory::free(storage);
      return;
   }
   FreeEntry* freed = static_cast<FreeEntry*>(storage);
   freed->next = gFreeEntries;
   gFreeEntries = freed;
}

bool VariableDictionary::Entry::ownsHeapBuffer() const
{
   return sval != gEmptyText && sval != inlineText;
}

void VariableDictionary::Entry::freeBuffer()
{
   if (ownsHeapBuffer())
      Memory::free(sval);
   sval = gEmptyText;
   bufferLen = 0;
   textLen = 0;
}

F32 VariableDictionary::Entry::floatOfText(const char* text, S32* integer)
{
   S32 value;
   if (StringStack::readShortInteger(text, &value))
   {
      if (integer)
         *integer = value;
      return value == 0 && text[0] == '-' ? -0.0f : F32(value);
   }
   if (integer)
      *integer = Platform::atoi(text);
   return FloatText::textFloat(FloatText::parse(text));
}

void VariableDictionary::Entry::parseNumbers()
{
   S32 integer;
   fval = floatOfText(sval, &integer);
   ival = U32(integer);
   numbersStale = false;
}

void VariableDictionary::Entry::setFloatTextRead(F64 value, bool asText)
{
   // The text and its reading from one rounding, the text written only when it is kept.
   FloatText::Reading reading;
   char text[FloatText::Room];
   U32 len;
   FloatText::Decimal decimal;
   if (FloatText::toDecimal(value, &decimal))
   {
      reading = FloatText::readingOf(decimal);
      if (reading.plain && !asText && !isBound())
      {
         setFloatValue(F32(reading.value));
         return;
      }
      len = FloatText::write(decimal, text);
   }
   else
      len = FloatText::formatRead(value, text, &reading);
   setStringValue(text, len);
   if (type == TypeInternalString)
   {
      ival = U32(reading.integer);
      fval = FloatText::textFloat(reading.value);
      numbersStale = false;
      textIsNumber = false;
   }
}

U32 VariableDictionary::Entry::getIntValueSlow()
{
   switch (type)
   {
   case TypeInternalInt:
      return ival;
   case TypeInternalFloat:
      return U32(floatToS32(fval));
   case TypeInternalString:
      if (numbersStale)
         parseNumbers();
      return ival;
   default:
      return U32(Platform::atoi(Con::getData(type, dataPtr, 0)));
   }
}

F32 VariableDictionary::Entry::getFloatValueSlow()
{
   switch (type)
   {
   case TypeInternalInt:
      return F32(ival); // read as unsigned: the integer -1 gives 4294967295
   case TypeInternalFloat:
      return fval;
   case TypeInternalString:
      if (numbersStale)
         parseNumbers();
      return fval;
   default:
      return Platform::atof(Con::getData(type, dataPtr, 0));
   }
}

const char* VariableDictionary::Entry::getStringValue()
{
   switch (type)
   {
   case TypeInternalInt:
   {
      char* text = Con::getReturnBuffer(StringStack::NumberRoom);
      StringStack::formatInt(text, S32(ival));
      return text;
   }
   case TypeInternalFloat:
   {
      char* text = Con::getReturnBuffer(StringStack::NumberRoom);
      StringStack::formatFloat(text, F64(fval));
      return text;
   }
   case TypeInternalString:
      return sval;
   default:
      return Con::getData(type, dataPtr, 0);
   }
}

void VariableDictionary::Entry::setIntValueSlow(U32 value)
{
   if (isBound())
   {
      char text[32];
      Platform::sprintf(text, sizeof(text), "%d", S32(value));
      const char* argv[1] = {text};
      Con::setData(type, dataPtr, 0, 1, argv);
      return;
   }
   ival = value;
   freeBuffer();
   type = TypeInternalInt;
}

void VariableDictionary::Entry::setFloatValueSlow(F32 value)
{
   if (isBound())
   {
      char text[FloatText::Room];
      FloatText::format(F64(value), text);
      const char* argv[1] = {text};
      Con::setData(type, dataPtr, 0, 1, argv);
      return;
   }
   fval = value;
   freeBuffer();
   type = TypeInternalFloat;
}

void VariableDictionary::Entry::setStringValue(const char* value)
{
   // Measured first and then copied as a block: a byte loop that measured while it copied
   // took several times the instructions on the short texts (numbers, names) that arguments
   // from the engine bring. A bound entry's text goes to its type whatever its length.
   setStringValue(value, U32(std::strlen(value)));
}

void VariableDictionary::Entry::setStringValueSlow(const char* value, U32 len)
{
   if (isBound())
   {
      const char* argv[1] = {value};
      Con::setData(type, dataPtr, 0, 1, argv);
      return;
   }
   if (len <= MaxNumericTextLength)
      numbersStale = true;
   else
   {
      fval = 0.0f;
      ival = 0;
      numbersStale = false;
   }
   type = TypeInternalString;
   textIsNumber = false;

   // Heap buffers grow in 16-byte steps and are reused for shorter texts; a short text without
   // one goes inside the entry. A text of the entry's own is never longer than its buffer, so
   // it is not moved before it is copied.
   const U32 size = (len + 1 + 15) & ~15u;
   if (ownsHeapBuffer())
   {
      if (bufferLen < size)
         sval = static_cast<char*>(Memory::realloc(sval, size));
   }
   else if (size <= InlineSize)
      sval = inlineText;
   else
   {
      sval = static_cast<char*>(Memory::malloc(size));
      VariableDictionary::smHeapTextsMade++;
   }
   bufferLen = size;
   textLen = len;
   Platform::moveBlock(sval, value, len);
   sval[len] = 0;
}

// ---- VariableDictionary ----

U32 VariableDictionary::smHeapTextsMade = 0;
U32 VariableDictionary::smArgumentNamesForgotten = 0;

VariableDictionary::VariableDictionary(ScriptEvalState* state) : hashTable(newHashTable(this)), exprState(state)
{
}

VariableDictionary::VariableDictionary(ScriptEvalState* state, VariableDictionary* shareTableOf)
   : hashTable(shareTableOf->hashTable), exprState(state)
{
}

VariableDictionary::~VariableDictionary()
{
   if (hashTable->owner == this)
   {
      reset();
      for (Entry* spare : hashTable->pending)
         delete spare;
      Memory::free(hashTable->data);
      delete hashTable;
   }
   Memory::free(mSlots ? mSlots - 1 : nullptr);
}

VariableDictionary::Entry* VariableDictionary::lookup(StringTableEntry name)
{
   insertPending();
   for (Entry* walk = hashTable->data[bucketOf(name, hashTable->size)]; walk; walk = walk->nextEntry)
      if (walk->name == name)
         return walk;
   return nullptr;
}

VariableDictionary::Entry* VariableDictionary::add(StringTableEntry name)
{
   if (Entry* found = lookup(name))
      return found;
   Entry* entry = new Entry(name);
   link(entry);
   return entry;
}

void VariableDictionary::link(Entry* entry)
{
   hashTable->count++;
   if (hashTable->count > hashTable->size * 2)
      growTable();
   const U32 bucket = bucketOf(entry->name, hashTable->size);
   if (bucket < 32)
      hashTable->usedBuckets |= 1u << bucket;
   Entry*& head = hashTable->data[bucket];
   entry->nextEntry = head;
   head = entry;
}

VariableDictionary::Entry* VariableDictionary::findPending(StringTableEntry name) const
{
   const HashTable& table = *hashTable;
   for (U32 i = 0; i < table.pendingCount; i++)
      if (table.pending[i]->name == name)
         return table.pending[i];
   return nullptr;
}

VariableDictionary::Entry* VariableDictionary::addPending(StringTableEntry name)
{
   HashTable& table = *hashTable;
   const U32 index = table.pendingCount++;
   if (index == table.keptCount)
      table.keptCount = index + 1;
   Entry*& entry = table.pending[index];
   if (!entry)
      entry = new Entry(name);
   else
   {
      // A kept entry lost its heap text when its frame was reset (should the count of heap
      // texts made have come round to the frame's mark, it is freed here): it holds an unbound
      // text in line or none, and only needs the empty value of a new entry.
      entry->name = name;
      entry->type = Entry::TypeInternalString;
      entry->freeBuffer();
      entry->ival = 0;
      entry->fval = 0.0f;
      entry->numbersStale = false;
      entry->textIsNumber = false;
   }
   return entry;
}

VariableDictionary::Entry* VariableDictionary::findLocal(U32 slot, StringTableEntry name, bool create)
{
   HashTable& table = *hashTable;
   Entry* entry;
   if (table.count == 0)
   {
      // A name given twice binds one variable, as add would.
      entry = findPending(name);
      if (!entry && create)
         entry = table.pendingCount < MaxPendingLocals ? addPending(name) : add(name);
   }
   else
      entry = create ? add(name) : lookup(name);
   if (entry)
      setSlot(slot, entry);
   return entry;
}

void VariableDictionary::insertPendingSlow()
{
   // The chains own the entries from now on; the kept ones beyond stay for reuse.
   HashTable& table = *hashTable;
   const U32 count = table.pendingCount;
   table.pendingCount = 0;
   if (count)
      table.keptCount = 0;
   for (U32 i = 0; i < count; i++)
   {
      link(table.pending[i]);
      table.pending[i] = nullptr;
   }
}

void VariableDictionary::growTable()
{
   // Take every entry out bucket by bucket, keeping chain order, then put each back at the head
   // of its new bucket in that order.
   Vector<Entry*> entries(U32(hashTable->count));
   for (S32 i = 0; i < hashTable->size; i++)
      for (Entry* walk = hashTable->data[i]; walk; walk = walk->nextEntry)
         entries.push_back(walk);

   const S32 newSize = hashTable->size * 4 - 1;
   Memory::free(hashTable->data);
   hashTable->data = static_cast<Entry**>(Memory::malloc(sizeof(Entry*) * U32(newSize)));
   Platform::memset(hashTable->data, 0, sizeof(Entry*) * U32(newSize));
   hashTable->size = newSize;
   hashTable->usedBuckets = 0;
   for (Entry* entry : entries)
   {
      const U32 bucket = bucketOf(entry->name, newSize);
      if (bucket < 32)
         hashTable->usedBuckets |= 1u << bucket;
      Entry*& head = hashTable->data[bucket];
      entry->nextEntry = head;
      head = entry;
   }
}

void VariableDictionary::growSlots(U32 slot)
{
   U32 capacity = mSlotCapacity ? mSlotCapacity : U32(MinSlotCapacity);
   while (capacity <= slot)
      capacity *= 2;
   // The storage holds the null place before the first slot, then the slots.
   Entry** const storage =
      static_cast<Entry**>(Memory::realloc(mSlots ? mSlots - 1 : nullptr, sizeof(Entry*) * (capacity + 1)));
   storage[0] = nullptr;
   mSlots = storage + 1;
   Platform::memset(mSlots + mSlotCapacity, 0, sizeof(Entry*) * (capacity - mSlotCapacity));
   mSlotCapacity = capacity;
}

void VariableDictionary::forgetSlot(Entry* entry)
{
   for (U32 i = 0; i < mSlotsUsed; i++)
      if (mSlots[i] == entry)
         mSlots[i] = nullptr;
}

void VariableDictionary::remove(Entry* entry)
{
   insertPending();
   for (Entry** walk = &hashTable->data[bucketOf(entry->name, hashTable->size)]; *walk; walk = &(*walk)->nextEntry)
   {
      if (*walk != entry)
         continue;
      *walk = entry->nextEntry;
      // Frames that share this table may hold the entry in their slot caches.
      forgetSlot(entry);
      if (exprState)
         for (VariableDictionary* frame : exprState->stack)
            frame->forgetSlot(entry);
      mRemovals++;
      delete entry;
      hashTable->count--;
      return;
   }
}

void VariableDictionary::freePendingBuffers(U32 first, U32 count)
{
   for (U32 i = first; i < count; i++)
   {
      Entry* const entry = hashTable->pending[i];
      if (entry->holdsHeapText())
         entry->freeBuffer();
   }
}

void VariableDictionary::deletePending(U32 count)
{
   for (U32 i = 0; i < count; i++)
   {
      delete hashTable->pending[i];
      hashTable->pending[i] = nullptr;
   }
   if (count)
      hashTable->keptCount = 0;
}

void VariableDictionary::resetChains()
{
   mBoundArguments = 0;
   clearSlots();
   HashTable& table = *hashTable;
   if (table.count || table.pendingCount)
      mRemovals++;
   releasePending(true);
   if (table.count == 0 && table.size == InitialBuckets)
   {
      table.usedBuckets = 0;
      return;
   }
   S32 remaining = hashTable->count;
   auto freeChain = [&remaining](Entry*& head) {
      for (Entry* walk = head; walk;)
      {
         Entry* next = walk->nextEntry;
         delete walk;
         walk = next;
         remaining--;
      }
      head = nullptr;
   };
   // A small table says which buckets were used; in a larger one every entry sits in one of
   // the first size buckets, and once count entries are gone the rest are empty already.
   if (hashTable->size <= 32)
   {
      for (U32 used = hashTable->usedBuckets; used && remaining > 0; used &= used - 1)
         freeChain(hashTable->data[__builtin_ctz(used)]);
   }
   else
   {
      for (S32 i = 0; remaining > 0 && i < hashTable->size; i++)
         freeChain(hashTable->data[i]);
   }
   hashTable->size = InitialBuckets;
   hashTable->count = 0;
   hashTable->usedBuckets = 0;
}

const char* VariableDictionary::getVariable(StringTableEntry name, bool* found)
{
   if (Entry* entry = lookup(name))
   {
      if (found)
         *found = true;
      return entry->getStringValue();
   }
   if (found)
      *found = false;
   if (gWarnUndefinedScriptVariables)
      Con::warnf(" *** Accessed undefined variable '%s'", name);
   return "";
}

void VariableDictionary::setVariable(StringTableEntry name, const char* value)
{
   add(name)->setStringValue(value ? value : "");
}

void VariableDictionary::addVariable(const char* name, S32 type, void* dataPtr)
{
   Entry* entry = add(StringTable->insert(Con::prependDollar(name)));
   entry->type = type;
   entry->freeBuffer();
   entry->dataPtr = dataPtr;
}

void VariableDictionary::deleteVariables(const char* pattern)
{
   Vector<Entry*> doomed;
   forEach([&doomed, pattern](Entry* entry) {
      if (FindMatch::isMatch(pattern, entry->name))
         doomed.push_back(entry);
   });
   for (Entry* entry : doomed)
      remove(entry);
}

const char* VariableDictionary::tabComplete(const char* prevText, S32 baseLen, bool fForward)
{
   TabCompletion completion(prevText, baseLen, fForward);
   forEach([&completion](Entry* entry) { completion.offer(entry->name); });
   return completion.best();
}

// ---- ScriptEvalState ----

ScriptEvalState::ScriptEvalState() : globalVars(this)
{
}

ScriptEvalState::~ScriptEvalState()
{
   while (stack.size())
      popFrame();
   for (U32 i = 0; i < stack.mCapacity; i++)
      delete stack.mFrames[i];
   Memory::free(stack.mFrames);
}

VariableDictionary*& ScriptEvalState::freePlace()
{
   if (stack.mCount >= stack.mCapacity)
   {
      const U32 capacity = stack.mCapacity ? stack.mCapacity * 2 : 16;
      stack.mFrames = static_cast<VariableDictionary**>(
         Memory::realloc(stack.mFrames, sizeof(VariableDictionary*) * capacity));
      for (U32 i = stack.mCapacity; i < capacity; i++)
         stack.mFrames[i] = nullptr;
      stack.mCapacity = capacity;
   }
   VariableDictionary*& place = stack.mFrames[stack.mCount];
   delete place;
   place = nullptr;
   return place;
}

VariableDictionary* ScriptEvalState::newFrame()
{
   VariableDictionary*& place = freePlace();
   place = new VariableDictionary(this);
   return place;
}

void ScriptEvalState::pushFrameRef(S32 stackIndex)
{
   if (stackIndex < 0 || U32(stackIndex) >= stack.size())
   {
      Con::errorf("ScriptEvalState::pushFrameRef - no frame %d; a new frame is used", stackIndex);
      pushFrame(nullptr, nullptr);
      return;
   }
   VariableDictionary* const shared = stack[U32(stackIndex)];
   freePlace() = new VariableDictionary(this, shared);
   stack.mCount++;
}
