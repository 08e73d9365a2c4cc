/*
 * Maps text to slot numbers through chained hashing over a growable entry array, while two holder
 * counts decide how long a slot lives. addString finds or claims a slot and leaves the free list
 * non-empty for the next call; removeString hands a slot that lost its last holder to unlink. A
 * slot's next field serves its hash chain while in use and the free list afterwards, so a slot
 * must leave one before it joins the other. The handle class at the end reaches the table through
 * the global pointer and tests it for null first.
 */
#include "sim/netStringTable.h"
#include "console/console.h"
#include "core/dataChunker.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"

NetStringTable* gNetStringTable = nullptr;

NetStringTable::NetStringTable()
   : mSize(InitialSize), mFirstFree(1), mFirstValid(0), mStorage(new DataChunker(StorageBlockSize))
{
   mTable = static_cast<Entry*>(Memory::malloc(sizeof(Entry) * mSize));
   // Chains slot 0 to 1, 1 to 2 and so on; as mFirstFree starts at 1, slots 1 to 15 are ready to
   // hand out.
   for (U32 i = 0; i < mSize; i++)
   {
      mTable[i] = Entry{nullptr, 0, 0, S32(i + 1), 0, 0};
   }
   mTable[0].next = -1; // entry 0 is never handed out
   mTable[mSize - 1].next = -1;
   for (U32& head : mHashTable)
      head = 0;
}

NetStringTable::~NetStringTable()
{
   Memory::free(mTable);
   delete mStorage;
}

void NetStringTable::create()
{
   if (!gNetStringTable)
      gNetStringTable = new NetStringTable;
}

void NetStringTable::destroy()
{
   delete gNetStringTable;
   gNetStringTable = nullptr;
}

bool NetStringTable::isUsed(U32 id) const
{
   return id != 0 && id < mSize && (mTable[id].refCount != 0 || mTable[id].scriptRefCount != 0);
}

// Must run only when the last free slot has just been taken: mFirstFree is overwritten, so slots
// still on the free list would be lost. From 16 slots the table goes to 32, and 16 to 31 form the
// new list.
void NetStringTable::grow()
{
   const U32 oldSize = mSize;
   mSize *= 2;
   mTable = static_cast<Entry*>(Memory::realloc(mTable, sizeof(Entry) * mSize));
   for (U32 i = oldSize; i < mSize; i++)
      mTable[i] = Entry{nullptr, 0, 0, S32(i + 1), 0, 0};
   mTable[mSize - 1].next = -1;
   mFirstFree = S32(oldSize);
}

U32 NetStringTable::addString(const char* text)
{
   const U32 bucket = StringTableImpl::hashString(text) % HashTableSize;
   for (U32 id = mHashTable[bucket]; id; id = U32(mTable[id].next))
   {
      if (Platform::strcmp(mTable[id].string, text) == 0)
      {
         // A slot held by scripts alone matches too; its code count then goes from 0 to 1.
         mTable[id].refCount++;
         return id;
      }
   }

   // Needs no check for an empty list, because grow runs below as soon as the list ends: on a
   // fresh table the fifteenth distinct text takes slot 15, reads -1 and doubles the array.
   const U32 id = U32(mFirstFree);
   Entry& taken = mTable[id];
   mFirstFree = taken.next;
   if (mFirstFree == -1)
      grow();

   Entry& entry = mTable[id]; // grow may have moved the table
   const U32 len = U32(Platform::strlen(text)) + 1;
   char* copy = static_cast<char*>(mStorage->alloc(S32(len)));
   Platform::memcpy(copy, text, len);
   entry.string = copy;
   entry.refCount = 1;
   entry.scriptRefCount = 0;
   entry.next = S32(mHashTable[bucket]);
   mHashTable[bucket] = id;
   entry.prevValid = 0;
   entry.nextValid = mFirstValid;
   if (mFirstValid)
      mTable[mFirstValid].prevValid = id;
   mFirstValid = id;
   return id;
}

const char* NetStringTable::lookupString(U32 id) const
{
   return isUsed(id) ? mTable[id].string : nullptr;
}

void NetStringTable::incStringRef(U32 id)
{
   // A freed slot has no text, so a late reference must not bring it back to life.
   if (isUsed(id))
      mTable[id].refCount++;
}

void NetStringTable::incScriptRef(U32 id)
{
   if (isUsed(id))
      mTable[id].scriptRefCount++;
}

void NetStringTable::removeString(U32 id, bool script)
{
   if (!isUsed(id))
      return;
   Entry& entry = mTable[id];
   if (script)
   {
      if (entry.scriptRefCount == 0)
      {
         if (entry.refCount != 0)
            Con::errorf("removeTaggedString failed!  Ref count is already 0 for string: %s", entry.string);
         return;
      }
      entry.scriptRefCount--;
   }
   else
   {
      if (entry.refCount == 0)
         return;
      entry.refCount--;
   }
   if (entry.refCount == 0 && entry.scriptRefCount == 0)
      unlink(id);
}

void NetStringTable::unlink(U32 id)
{
   Entry& entry = mTable[id];
   if (entry.prevValid)
      mTable[entry.prevValid].nextValid = entry.nextValid;
   else
      mFirstValid = entry.nextValid;
   if (entry.nextValid)
      mTable[entry.nextValid].prevValid = entry.prevValid;

   // The bucket is derived from the text, so this has to come before string is cleared. The walk
   // below stops only at id and relies on a used slot being in its bucket's chain.
   const U32 bucket = StringTableImpl::hashString(entry.string) % HashTableSize;
   U32 previous = 0;
   for (U32 walk = mHashTable[bucket]; walk != id; walk = U32(mTable[walk].next))
      previous = walk;
   if (previous)
      mTable[previous].next = entry.next;
   else
      mHashTable[bucket] = U32(entry.next);

   entry.string = nullptr;
   // The freed slot becomes the head of the free list, so the next new text gets this same id: an
   // id kept without a reference may come to name another text.
   entry.next = mFirstFree;
   mFirstFree = S32(id);
}

void NetStringTable::expandString(U32 id, char* buffer, U32 size, U32 argc, const char** argv) const
{
   if (size == 0)
      return;
   S32 written = Platform::sprintf(buffer, size, "%c%d ", StringTagPrefixByte, S32(id));
   U32 pos = written < 0 ? size - 1 : U32(written);
   const char* text = lookupString(id);
   if (!text)
      text = "<NULL>";
   const auto put = [&](const char* from) {
      while (*from && pos + 1 < size)
         buffer[pos++] = *from++;
   };
   // With id 12, text "Hi %1" and argument "Bob", the output is the tag byte followed by "12 Hi
   // Bob".
   while (*text && pos + 1 < size)
   {
      if (text[0] != '%')
      {
         buffer[pos++] = *text++;
         continue;
      }
      const char next = text[1];
      // "%0" is no reference and prints 0, and "%%" prints one percent sign. A percent sign that
      // ends the text advances by one only, as a step of two would jump over the terminator.
      if (next >= '1' && next <= '9')
      {
         const U32 index = U32(next - '1');
         if (index < argc)
         {
            const char* argument = argv[index];
            if (argument[0] == StringTagPrefixByte)
            {
               // A tagged argument without a space carries no text and adds nothing.
               const char* space = Platform::strchr(argument, ' ');
               argument = space ? space + 1 : "";
            }
            put(argument);
         }
         text += 2;
      }
      else if (next)
      {
         buffer[pos++] = next;
         text += 2;
      }
      else
         text++;
   }
   buffer[pos] = 0;
}

NetStringHandle::NetStringHandle(const char* text) : mIndex(gNetStringTable ? gNetStringTable->addString(text) : 0)
{
}

NetStringHandle NetStringHandle::fromId(U32 id)
{
   NetStringHandle handle;
   // Checked first so that the handle never records an id for which incStringRef would have
   // counted nothing.
   if (gNetStringTable && gNetStringTable->lookupString(id))
   {
      gNetStringTable->incStringRef(id);
      handle.mIndex = id;
   }
   return handle;
}

NetStringHandle::NetStringHandle(const NetStringHandle& other) : mIndex(other.mIndex)
{
   if (mIndex && gNetStringTable)
      gNetStringTable->incStringRef(mIndex);
}

NetStringHandle& NetStringHandle::operator=(const NetStringHandle& other)
{
   if (other.mIndex && gNetStringTable)
      gNetStringTable->incStringRef(other.mIndex);
   release();
   mIndex = other.mIndex;
   return *this;
}

NetStringHandle::~NetStringHandle()
{
   release();
}

void NetStringHandle::release()
{
   if (mIndex && gNetStringTable)
      gNetStringTable->removeString(mIndex);
   // Makes a second release do nothing, so one reference is not dropped twice.
   mIndex = 0;
}

const char* NetStringHandle::getString() const
{
   const char* text = mIndex && gNetStringTable ? gNetStringTable->lookupString(mIndex) : nullptr;
   return text ? text : "";
}
