/*
 * Keeps each object's named text values in hash chains, taking entries from one free list and
 * giving each value its own heap buffer. Writes go through setFieldValue, which reuses the buffer
 * when the value fits; reads go through Entry::text, which calls writePendingText when a number's
 * text is still due. The free list, the block allocator and the layout sequence are shared by all
 * dictionaries without a lock, so two threads must not change dictionaries at once.
 */
#include "console/simFieldDictionary.h"

#include "console/floatText.h"
#include "console/stringStack.h"
#include "core/dataChunker.h"
#include "platform/platform.h"
#include "platform/platformCopy.h"
#include "platform/platformMemory.h"

namespace
{
// Entries of every dictionary, recycled through the free list; blocks are never released.
SimFieldDictionary::Entry* gFreeEntries = nullptr;

DataChunker& entryChunker()
{
   // Never deleted, so dictionaries destroyed during program exit can still hand back entries that
   // lie in its blocks.
   static DataChunker* chunker = new DataChunker(DataChunker::ChunkSize);
   return *chunker;
}

/// A buffer for text of len characters and its terminator, its room stored in room. The copy
/// ends at len whatever byte stands there in text.
char* copyText(const char* text, size_t len, U32& room)
{
   // Rounds len + 1 up to a multiple of 16: 15 characters take 16 bytes, 16 take 32.
   room = U32(len + SimFieldDictionary::RoomStep) & ~U32(SimFieldDictionary::RoomStep - 1);
   char* copy = static_cast<char*>(Memory::malloc(room));
   Platform::moveBlock(copy, text, len);
   copy[len] = 0;
   return copy;
}
} // namespace

U64 SimFieldDictionary::smLayoutSequence = 0;

// The entry's contents are old or unset. The caller fills in all but number and the pending
// values, which numberKnown and pending guard.
SimFieldDictionary::Entry* SimFieldDictionary::allocEntry()
{
   if (Entry* entry = gFreeEntries)
   {
      gFreeEntries = entry->next;
      return entry;
   }
   return static_cast<Entry*>(entryChunker().alloc(S32(sizeof(Entry))));
}

void SimFieldDictionary::freeEntry(Entry* entry)
{
   Memory::free(entry->rawValue);
   entry->rawValue = nullptr;
   entry->slotName = nullptr;
   entry->next = gFreeEntries;
   gFreeEntries = entry;
}

SimFieldDictionary::~SimFieldDictionary()
{
   noteLayoutChange();
   for (Entry*& head : mHashTable)
   {
      while (Entry* entry = head)
      {
         head = entry->next;
         freeEntry(entry);
      }
   }
}

void SimFieldDictionary::setFieldValue(StringTableEntry slotName, const char* value)
{
   setFieldValue(slotName, value, value ? U32(Platform::strlen(value)) : 0);
}

void SimFieldDictionary::setFieldValue(StringTableEntry slotName, const char* value, U32 len)
{
   // link addresses the pointer that leads to the entry, or the null at the chain's tail, so
   // removing and appending need no special case for the bucket head.
   Entry** link = &mHashTable[bucketOf(slotName)];
   while (*link && (*link)->slotName != slotName)
      link = &(*link)->next;

   if (!len)
   {
      if (Entry* entry = *link)
      {
         *link = entry->next;
         freeEntry(entry);
         mCount--;
         mVersion++;
         noteLayoutChange();
      }
      return;
   }
   if (Entry* entry = *link)
   {
      // A value that fits the buffer is written over the old one (it may be part of it).
      if (overwrite(*entry, value, len))
         return;
      // Reached when len is at least room: 20 characters for a 16-byte buffer get a new one of 32.
      // The entry keeps its address, so the layout sequence stands.
      char* old = entry->rawValue;
      entry->rawValue = copyText(value, len, entry->room);
      entry->rawLen = len;
      entry->numberKnown = false;
      entry->pending = PendingNone;
      Memory::free(old);
      return;
   }
   Entry* entry = allocEntry();
   entry->slotName = slotName;
   entry->rawValue = copyText(value, len, entry->room);
   entry->rawLen = len;
   entry->next = nullptr;
   entry->numberKnown = false;
   entry->pending = PendingNone;
   *link = entry;
   mCount++;
   mVersion++;
   noteLayoutChange();
}

// Can run on a const entry, since the value stays the same and only its form changes; number and
// numberKnown still hold and are left alone.
void SimFieldDictionary::writePendingText(const Entry& entry)
{
   // A number's text takes at most NumberTextRoom bytes with its NUL (FloatText::Room, or
   // "-2147483648"), and every room holds that many.
   char text[StringStack::NumberRoom];
   U32 len;
   if (entry.pending == PendingInteger)
      len = StringStack::formatInt(text, entry.pendingInteger);
   else if (StringStack::printsAsInteger(entry.pendingFloat))
      len = StringStack::formatInt(text, S32(entry.pendingFloat));
   else
      len = FloatText::format(entry.pendingFloat, text);
   Platform::memcpy(entry.rawValue, text, len + 1);
   entry.rawLen = len;
   entry.pending = PendingNone;
}

const char* SimFieldDictionary::getFieldValue(StringTableEntry slotName) const
{
   const Entry* entry = findEntry(slotName);
   return entry ? entry->text() : nullptr;
}

// Merges: fields the other dictionary lacks stay. mVersion advances even when nothing is copied.
void SimFieldDictionary::assignFrom(const SimFieldDictionary& other)
{
   mVersion++;
   for (Iterator it(other); *it; ++it)
      setFieldValue(it->slotName, it->text());
}

const SimFieldDictionary::Entry* SimFieldDictionary::getEntry(U32 index) const
{
   for (Iterator it(*this); *it; ++it)
      if (index-- == 0)
         return *it;
   return nullptr;
}

SimFieldDictionary::Iterator::Iterator(const SimFieldDictionary& dictionary)
   : mDictionary(dictionary), mBucket(0), mEntry(dictionary.mHashTable[0])
{
   skipEmptyBuckets();
}

SimFieldDictionary::Iterator& SimFieldDictionary::Iterator::operator++()
{
   // The current entry must still be linked here: freeEntry points next into the free list, and
   // the walk would follow it.
   if (mEntry)
      mEntry = mEntry->next;
   skipEmptyBuckets();
   return *this;
}

void SimFieldDictionary::Iterator::skipEmptyBuckets()
{
   // Stops at bucket 18 with mEntry null, which marks the end; a further step stays there.
   while (!mEntry && mBucket < HashTableSize - 1)
      mEntry = mDictionary.mHashTable[++mBucket];
}
