// ConnectionStringTable: a connection's cache of the tagged strings it has sent to its peer, so
// that a recurring text (a command name, a message format) travels as a 5-bit slot number.
// Each of the 32 slots holds one string; a string not in the table takes the least recently
// used slot and is announced to the peer with a guaranteed-ordered NetStringEvent, which is
// therefore processed before any later event that names the slot. The table also keeps the 32
// strings the peer announced for its own slots.
//
// NetConnection's string operations (checking, validating and packing strings and handles) are
// implemented beside it, in connectionStringTable.cpp.
#pragma once

#include "sim/netEvent.h"
#include "sim/netStringTable.h"

class BitStream;
class NetConnection;

class ConnectionStringTable
{
public:
   enum
   {
      EntryCount = 32,
      EntryBitSize = 5,
   };

   explicit ConnectionStringTable(NetConnection* owner);
   ConnectionStringTable(const ConnectionStringTable&) = delete;
   ConnectionStringTable& operator=(const ConnectionStringTable&) = delete;

   /// The slot of the string, made the most recently used. A string not yet in the table
   /// takes the least recently used slot and is announced to the peer. received tells
   /// whether the peer has confirmed the slot's current string.
   U32 checkString(const NetStringHandle& string, bool* received = nullptr);
   /// The slot holding the string, 0 when it is not in the table.
   U32 getNetSendId(const NetStringHandle& string) const;
   /// Marks the slot confirmed when it still holds that string.
   void confirmDelivered(U32 slot, const NetStringHandle& string);

   void mapString(U32 slot, const NetStringHandle& string) { mRemoteStrings[slot & (EntryCount - 1)] = string; }
   const NetStringHandle& lookupString(U32 slot) const { return mRemoteStrings[slot & (EntryCount - 1)]; }

private:
   struct Entry
   {
      NetStringHandle string;
      U32 index = 0;              // the fixed slot
      Entry* nextHash = nullptr;
      Entry* nextLink = nullptr;  // recency list, least recent first
      Entry* prevLink = nullptr;
      bool receiveConfirmed = false;
   };

   void unlinkFromRecency(Entry* entry);
   void pushMostRecent(Entry* entry);
   void unlinkFromHash(Entry* entry);

   Entry mEntries[EntryCount];
   Entry* mHashTable[EntryCount] = {};
   Entry mLRUHead; // sentinel of the recency list
   NetStringHandle mRemoteStrings[EntryCount];
   NetConnection* mOwner;
};

/// Announces one slot's string to the peer: the slot (5 bits) and the text (at most 255).
class NetStringEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   NetStringEvent(U32 slot = 0, const NetStringHandle& string = NetStringHandle());
   DECLARE_CONOBJECT(NetStringEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;
   void notifyDelivered(NetConnection* connection, bool madeIt) override;

private:
   U32 mSlot;
   NetStringHandle mString;
};
