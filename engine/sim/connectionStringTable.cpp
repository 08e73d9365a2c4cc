/*
 * Lets recurring strings travel over a connection as small slot numbers, and packs script strings
 * and handles into bit streams. On the sending side checkString finds or assigns a slot and posts
 * a NetStringEvent for a new one; on the peer the event's process stores the text, and
 * lookupRemoteString finds it there. The delivery notice returns through confirmDelivered, after
 * which packStringHandle sends the slot in place of the text. Each entry is in the recency list
 * and, once it holds a string, in one hash chain too, so reusing a slot means relinking it in
 * both.
 */
#include "sim/connectionStringTable.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_NETEVENT(NetStringEvent, NetEvent::DirAny);

ConnectionStringTable::ConnectionStringTable(NetConnection* owner) : mOwner(owner)
{
   // The sentinel closes the list into a ring, so linking and unlinking need no null tests. Slots
   // are pushed from 0 up, which makes slot 0 the first one handed out.
   mLRUHead.nextLink = mLRUHead.prevLink = &mLRUHead;
   for (U32 i = 0; i < EntryCount; i++)
   {
      mEntries[i].index = i;
      pushMostRecent(&mEntries[i]);
   }
}

void ConnectionStringTable::unlinkFromRecency(Entry* entry)
{
   // The entry's own links are left stale, so each caller follows with pushMostRecent.
   entry->prevLink->nextLink = entry->nextLink;
   entry->nextLink->prevLink = entry->prevLink;
}

void ConnectionStringTable::pushMostRecent(Entry* entry)
{
   entry->nextLink = &mLRUHead;
   entry->prevLink = mLRUHead.prevLink;
   mLRUHead.prevLink->nextLink = entry;
   mLRUHead.prevLink = entry;
}

void ConnectionStringTable::unlinkFromHash(Entry* entry)
{
   // An entry without a string was never put in a chain. The chain is found from the string held
   // now, so this must run before the string is replaced.
   if (entry->string.isNull())
      return;
   // The walk holds the address of the link that leads to the entry, so the first entry of a chain
   // is removed the same way as one further on.
   for (Entry** walk = &mHashTable[entry->string.getIndex() & (EntryCount - 1)]; *walk; walk = &(*walk)->nextHash)
      if (*walk == entry)
      {
         *walk = entry->nextHash;
         break;
      }
   entry->nextHash = nullptr;
}

U32 ConnectionStringTable::checkString(const NetStringHandle& string, bool* received)
{
   // The low 5 bits of the string's index choose the chain; indexes 5 and 37 share chain 5.
   const U32 chain = string.getIndex() & (EntryCount - 1);
   for (Entry* walk = mHashTable[chain]; walk; walk = walk->nextHash)
      if (walk->string == string)
      {
         unlinkFromRecency(walk);
         pushMostRecent(walk);
         if (received)
            *received = walk->receiveConfirmed;
         return walk->index;
      }

   // The entry after the sentinel is the least recently used. All 32 entries stay in the ring, so
   // there is always one to take.
   Entry* entry = mLRUHead.nextLink;
   unlinkFromRecency(entry);
   pushMostRecent(entry);
   unlinkFromHash(entry);
   entry->string = string;
   entry->receiveConfirmed = false;
   entry->nextHash = mHashTable[chain];
   mHashTable[chain] = entry;
   // The event carries the string itself, not just the slot, so it still announces the right text
   // if the slot is reused before it is sent.
   mOwner->postNetEvent(new NetStringEvent(entry->index, string));
   if (received)
      *received = false;
   return entry->index;
}

U32 ConnectionStringTable::getNetSendId(const NetStringHandle& string) const
{
   for (const Entry* walk = mHashTable[string.getIndex() & (EntryCount - 1)]; walk; walk = walk->nextHash)
      if (walk->string == string)
         return walk->index;
   // Slot 0 is also a real slot, so the result alone does not tell a miss from a hit there.
   return 0;
}

void ConnectionStringTable::confirmDelivered(U32 slot, const NetStringHandle& string)
{
   Entry& entry = mEntries[slot & (EntryCount - 1)];
   // The slot may have been given to another string while the notice was on its way. A late notice
   // for the old string must not confirm the new one.
   if (entry.string == string)
      entry.receiveConfirmed = true;
}

// ---- NetStringEvent ----

NetStringEvent::NetStringEvent(U32 slot, const NetStringHandle& string) : mSlot(slot), mString(string)
{
   mGuaranteeType = GuaranteedOrdered;
}

void NetStringEvent::pack(NetConnection*, BitStream* stream)
{
   stream->writeInt(mSlot, ConnectionStringTable::EntryBitSize);
   stream->writeString(mString.getString());
}

void NetStringEvent::unpack(NetConnection*, BitStream* stream)
{
   char text[BitStream::StringBufferSize];
   mSlot = stream->readInt(ConnectionStringTable::EntryBitSize);
   stream->readString(text);
   // An empty text maps the slot to the null handle instead of making a handle for an empty
   // string.
   mString = text[0] ? NetStringHandle(text) : NetStringHandle();
}

void NetStringEvent::process(NetConnection* connection)
{
   Con::printf("Mapping string: %s to index: %d", mString.getString(), S32(mSlot));
   connection->mapString(mSlot, mString);
}

void NetStringEvent::notifyDelivered(NetConnection* connection, bool madeIt)
{
   // A notice can arrive while the connection is being taken down, so its state is tested before
   // the table is touched. A lost event leaves the slot unconfirmed.
   if (madeIt && !connection->isDeleted() && !connection->isRemoved() && connection->mStringTable)
      connection->mStringTable->confirmDelivered(mSlot, mString);
}

// ---- NetConnection's string operations ----

namespace
{
/// Kinds of a packed string (2 bits).
enum StringKind
{
   NullString = 0,
   CString = 1,
   TagString = 2,
   Integer = 3,
};

/// Whether text is a decimal integer that prints back the same; S32 minimum is left out, as
/// its magnitude does not fit the 31 value bits.
bool readsAsInteger(const char* text, S32* value)
{
   if (!(text[0] == '-' || Platform::isdigit(U8(text[0]))))
      return false;
   *value = Platform::atoi(text);
   if (*value == S32(0x80000000))
      return false;
   char printed[16];
   Platform::sprintf(printed, sizeof(printed), "%d", *value);
   // Printing the value back rejects texts that would change on the way: "007" prints as "7" and a
   // lone "-" as "0", so both travel as text.
   return Platform::strcmp(printed, text) == 0;
}
} // namespace

void NetConnection::setTranslatesStrings(bool translate)
{
   // Repeated calls keep the existing table, and passing false does not remove it.
   if (translate && !mStringTable)
      mStringTable = new ConnectionStringTable(this);
}

U32 NetConnection::checkString(const NetStringHandle& string, bool* received)
{
   if (received)
      *received = false;
   return mStringTable ? mStringTable->checkString(string, received) : 0;
}

U32 NetConnection::getNetSendId(const NetStringHandle& string) const
{
   return mStringTable ? mStringTable->getNetSendId(string) : 0;
}

void NetConnection::mapString(U32 slot, const NetStringHandle& string)
{
   if (mStringTable)
      mStringTable->mapString(slot, string);
}

NetStringHandle NetConnection::lookupRemoteString(U32 slot) const
{
   return mStringTable ? mStringTable->lookupString(slot) : NetStringHandle();
}

void NetConnection::validateSendString(const char* text)
{
   // Here the number after the prefix is a string id. Looking it up posts the announcement when
   // the string has no slot yet.
   if (mStringTable && text[0] == StringTagPrefixByte)
      mStringTable->checkString(NetStringHandle::fromId(U32(Platform::atoi(text + 1))));
}

void NetConnection::packString(BitStream* stream, const char* text)
{
   S32 number = 0;
   if (!text[0])
      stream->writeInt(NullString, 2);
   else if (text[0] == StringTagPrefixByte)
   {
      stream->writeInt(TagString, 2);
      // Here the number after the prefix goes out in 5 bits, as a slot, while validateSendString
      // reads it as a string id. The caller must have put the slot in the text beforehand.
      stream->writeInt(U32(Platform::atoi(text + 1)), ConnectionStringTable::EntryBitSize);
   }
   else if (readsAsInteger(text, &number))
   {
      stream->writeInt(Integer, 2);
      // Small values take fewer bits. With kind, sign and size flags included, 100 takes 11 bits,
      // 300 takes 20 and 40000 takes 36. The negation cannot overflow, because readsAsInteger
      // refuses the S32 minimum.
      const U32 magnitude = number < 0 ? U32(-number) : U32(number);
      stream->writeFlag(number < 0);
      if (stream->writeFlag(magnitude < 128))
         stream->writeInt(magnitude, 7);
      else if (stream->writeFlag(magnitude < 32768))
         stream->writeInt(magnitude, 15);
      else
         stream->writeInt(magnitude, 31);
   }
   else
   {
      stream->writeInt(CString, 2);
      stream->writeString(text);
   }
}

void NetConnection::unpackString(BitStream* stream, char buffer[StringArgumentSize])
{
   buffer[0] = 0;
   switch (stream->readInt(2))
   {
   case CString:
      static_assert(S32(StringArgumentSize) >= S32(BitStream::StringBufferSize), "a packed text fits the buffer");
      stream->readString(buffer);
      break;
   case TagString:
      // The result names one of the sender's slots, to be resolved with lookupRemoteString; it is
      // not a string id on this side.
      Platform::sprintf(buffer, StringArgumentSize, "%c%u", StringTagPrefixByte,
                        stream->readInt(ConnectionStringTable::EntryBitSize));
      break;
   case Integer:
   {
      const bool negative = stream->readFlag();
      U32 magnitude;
      if (stream->readFlag())
         magnitude = stream->readInt(7);
      else if (stream->readFlag())
         magnitude = stream->readInt(15);
      else
         magnitude = stream->readInt(31);
      Platform::sprintf(buffer, StringArgumentSize, "%d", negative ? -S32(magnitude) : S32(magnitude));
      break;
   }
   default:
      break;
   }
}

void NetConnection::packStringHandle(BitStream* stream, const NetStringHandle& handle)
{
   // Without a string table the handle cannot be announced; it travels as empty.
   if (!stream->writeFlag(!handle.isNull() && mStringTable))
      return;
   bool received = false;
   // The first use assigns a slot and posts its announcement, yet received stays false. The full
   // text is sent until the peer has confirmed the slot, since a bare slot number would mean
   // nothing to it before then.
   const U32 slot = mStringTable->checkString(handle, &received);
   if (stream->writeFlag(received))
      stream->writeInt(slot, ConnectionStringTable::EntryBitSize);
   else
      stream->writeString(handle.getString());
}

NetStringHandle NetConnection::unpackStringHandle(BitStream* stream)
{
   if (!stream->readFlag())
      return NetStringHandle();
   if (stream->readFlag())
      return lookupRemoteString(stream->readInt(ConnectionStringTable::EntryBitSize));
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   return NetStringHandle(text);
}
