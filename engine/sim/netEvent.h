// Net events: small message objects that a connection carries to its peer inside its data
// packets. Each event class is registered as an event class of a class group, so it travels as
// a class id followed by whatever its pack writes; the receiving connection builds a fresh
// object of that class, unpacks it and processes it.
//
// Delivery: guaranteed-ordered events are numbered per connection and processed by the peer
// strictly in that order, exactly once; guaranteed events are resent until delivered but may
// overtake each other; unguaranteed events go out once and may be lost. An event is reference
// counted: every queue note and every holder adds one, and the event deletes itself when the
// last one is dropped, so one event object may be posted on many connections at once.
//
// ConnectionMessageEvent is the connection's own control message (the ghosting handshake);
// GhostAlwaysObjectEvent carries one scope-always object, whole, to a client.
#pragma once

#include "console/consoleObject.h"
#include "console/simObject.h"
#include "platform/types.h"

class BitStream;
class NetConnection;
class NetObject;

class NetEvent : public ConsoleObject
{
   typedef ConsoleObject Parent;

public:
   enum GuaranteeType
   {
      GuaranteedOrdered = 0,
      Guaranteed = 1,
      Unguaranteed = 2,
   };

   /// The way an event class may travel; checked by the receiver before the event is built.
   enum Direction
   {
      DirAny = 0,
      DirServerToClient = 1,
      DirClientToServer = 2,
   };

   NetEvent() = default;
   ~NetEvent() override = default;
   NetEvent(const NetEvent&) = delete;
   NetEvent& operator=(const NetEvent&) = delete;

   DECLARE_CONOBJECT(NetEvent);

   void incRef() { mRefCount++; }
   /// Drops one reference; the last one deletes the event.
   void decRef();
   S32 getRefCount() const { return mRefCount; }

   GuaranteeType getGuaranteeType() const { return mGuaranteeType; }
   /// On the receiving side: the id of the connection that received the event.
   SimObjectId getSourceId() const { return mSourceId; }
   void setSourceId(SimObjectId id) { mSourceId = id; }

   /// The event as a demo records it; most events write what pack writes.
   virtual void write(NetConnection* connection, BitStream* stream);
   virtual void pack(NetConnection* connection, BitStream* stream);
   /// Reads what pack wrote. A reader that finds bad data sets the connection's last error.
   virtual void unpack(NetConnection* connection, BitStream* stream);
   virtual void process(NetConnection* connection);
   /// The event went out in a packet.
   virtual void notifySent(NetConnection*) {}
   /// The packet that carried the event arrived (or, for unguaranteed events, was lost).
   virtual void notifyDelivered(NetConnection*, bool) {}

protected:
   S32 mRefCount = 0;
   GuaranteeType mGuaranteeType = GuaranteedOrdered;
   SimObjectId mSourceId = 0;
};

/// The connection's control message: the ghosting handshake (and the file download's).
class ConnectionMessageEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   ConnectionMessageEvent(U32 message = 0, U32 sequence = 0, U32 ghostCount = 0);
   DECLARE_CONOBJECT(ConnectionMessageEvent);

   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

private:
   U32 mSequence;
   U32 mMessage;    // 3 bits on the wire
   U32 mGhostCount; // 13 bits on the wire
};

/// One scope-always object sent whole to a client before normal ghosting starts. The client
/// side holds the new, not yet registered object until it is processed.
class GhostAlwaysObjectEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   GhostAlwaysObjectEvent(NetObject* object = nullptr, U32 ghostIndex = 0);
   ~GhostAlwaysObjectEvent() override;
   DECLARE_CONOBJECT(GhostAlwaysObjectEvent);

   void write(NetConnection* connection, BitStream* stream) override;
   void pack(NetConnection* connection, BitStream* stream) override;
   void unpack(NetConnection* connection, BitStream* stream) override;
   void process(NetConnection* connection) override;

private:
   /// The ghost index, a flag and, when set, the object's class id; whether the object's whole
   /// state follows.
   bool packHeader(NetConnection* connection, BitStream* stream, NetObject* object);

   SimObjectId mObjectId;  // server side: the object to send, found again when packed
   U32 mGhostIndex;
   NetObject* mObject;     // client side: the new object, owned until processed
   bool mValidObject;
};
