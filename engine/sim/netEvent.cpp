/*
 * Queues, sends, receives and acknowledges the events of a connection, and saves the ones still
 * waiting into a demo. postNetEvent wraps an event in a note; eventWritePacket moves notes from
 * the send queues into the packet's record, and eventPacketReceived or eventPacketDropped later
 * settles that record, releasing or requeueing each note. On the other side eventReadPacket
 * rebuilds the events, runs unordered ones at once and holds ordered ones until every earlier one
 * has run. Each note owns one reference to its event. Errors travel through the connection's last
 * error, which must be clear before an event is read.
 */
#include "sim/netEvent.h"

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"
#include "sim/netRecordPool.h"

IMPLEMENT_CONOBJECT(NetEvent);
// The direction given here is what readEvent enforces. Control messages pass both ways at this
// level because handleConnectionMessage checks the direction of each message itself.
IMPLEMENT_CO_NETEVENT(ConnectionMessageEvent, NetEvent::DirAny);
IMPLEMENT_CO_NETEVENT(GhostAlwaysObjectEvent, NetEvent::DirServerToClient);

namespace
{
// One pool serves the notes of all connections in the process.
NetRecordPool<NetEventNote> sNotePool;

// The note takes its own reference, so a freshly created event goes from 0 to 1 here. A sequence
// of -1 marks a note outside the ordered stream.
NetEventNote* allocNote(NetEvent* event, S32 sequence)
{
   NetEventNote* note = sNotePool.alloc();
   note->event = event;
   note->seqCount = sequence;
   event->incRef();
   return note;
}

/// Drops the note's reference to its event and returns the note to the pool.
void releaseNote(NetEventNote* note)
{
   // The event is read out before the note goes back to the pool, and decRef comes last because it
   // may delete the event.
   NetEvent* event = note->event;
   sNotePool.free(note);
   event->decRef();
}

/// Tells every event of the list it was delivered and releases it.
void releaseNoteList(NetConnection* connection, NetEventNote*& head)
{
   while (NetEventNote* note = head)
   {
      // The head moves on before the callback runs, so the list never starts with a note that is
      // being released. Tail pointers are the caller's to reset.
      head = note->nextEvent;
      note->event->notifyDelivered(connection, true);
      releaseNote(note);
   }
}

/// The class of an event about to be read, checked before anything is built: a network event
/// class of the connection's group.
AbstractClassRep* findEventClass(U32 group, S32 classId)
{
   // Tested before the cast: -1 would otherwise become 4294967295 as a class id.
   if (classId < 0)
      return nullptr;
   AbstractClassRep* rep = AbstractClassRep::findClassRep(group, AbstractClassRep::ClassTypeEvent, U32(classId));
   // readEvent casts the created object to NetEvent without a further check, so this test is what
   // makes that cast valid.
   if (!rep || !rep->isClass(NetEvent::getStaticClassRep()))
      return nullptr;
   return rep;
}

// The id is written against the number of event classes in the group, and readEvent reads it
// against its own count, so both ends must have the same event classes registered.
void writeEventClassId(NetConnection* connection, BitStream* stream, NetEvent* event)
{
   const U32 group = connection->getNetClassGroup();
   stream->writeClassId(U32(event->getClassRep()->getClassId(group)),
                        AbstractClassRep::getClassCount(group, AbstractClassRep::ClassTypeEvent));
}

/// The class id and the event itself; null (with the last error set) when the class is not
/// an event class allowed to travel this way.
NetEvent* readEvent(NetConnection* connection, BitStream* stream)
{
   const U32 group = connection->getNetClassGroup();
   const S32 classId = stream->readClassId(AbstractClassRep::getClassCount(group, AbstractClassRep::ClassTypeEvent));
   AbstractClassRep* rep = stream->isValid() ? findEventClass(group, classId) : nullptr;
   if (!rep)
   {
      NetConnection::setLastError("Invalid packet.");
      return nullptr;
   }
   // Rejected before anything is created: a GhostAlwaysObjectEvent, for example, is refused on a
   // connection that does not lead to a server.
   const S32 direction = rep->getEventDirection();
   if ((direction == NetEvent::DirServerToClient && !connection->isConnectionToServer()) ||
       (direction == NetEvent::DirClientToServer && connection->isConnectionToServer()))
   {
      NetConnection::setLastError("Invalid Packet.");
      return nullptr;
   }
   NetEvent* event = static_cast<NetEvent*>(rep->create());
   event->setSourceId(connection->getId());
   event->unpack(connection, stream);
   // An error set by unpack is more specific and is kept; the general one only covers a stream
   // that ran out.
   if (!NetConnection::hasLastError() && !stream->isValid())
      NetConnection::setLastError("Invalid packet.");
   if (NetConnection::hasLastError())
   {
      // The new event still has a count of 0, so raising and dropping it once deletes it.
      event->incRef();
      event->decRef();
      return nullptr;
   }
   return event;
}

/// Processes the event and drops the reader's hold on it.
void processEvent(NetConnection* connection, NetEvent* event)
{
   // Holds the event while it runs. The final decRef deletes it unless process stored a reference
   // of its own.
   event->incRef();
   event->process(connection);
   event->decRef();
}
} // namespace

// ---- NetEvent ----

void NetEvent::decRef()
{
   if (--mRefCount <= 0)
      delete this;
}

void NetEvent::write(NetConnection* connection, BitStream* stream)
{
   pack(connection, stream);
}

void NetEvent::pack(NetConnection*, BitStream*) {}
void NetEvent::unpack(NetConnection*, BitStream*) {}
void NetEvent::process(NetConnection*) {}

// ---- ConnectionMessageEvent ----

ConnectionMessageEvent::ConnectionMessageEvent(U32 message, U32 sequence, U32 ghostCount)
   : mSequence(sequence), mMessage(message), mGhostCount(ghostCount)
{
}

void ConnectionMessageEvent::pack(NetConnection*, BitStream* stream)
{
   // unpack must read the fields in this order and with these widths: the message can be 0 to 7,
   // the ghost count 0 to 8191.
   stream->write(mSequence);
   stream->writeInt(mMessage, 3);
   stream->writeInt(mGhostCount, 13);
}

void ConnectionMessageEvent::unpack(NetConnection*, BitStream* stream)
{
   stream->read(&mSequence);
   mMessage = stream->readInt(3);
   mGhostCount = stream->readInt(13);
}

void ConnectionMessageEvent::process(NetConnection* connection)
{
   // The sequence is the ghosting cycle for handshake messages, but a file size for the download
   // message. A message that is not allowed sets the last error, which eventReadPacket checks
   // after processing.
   connection->handleConnectionMessage(mMessage, mSequence, mGhostCount);
}

void NetConnection::sendConnectionMessage(U32 message, U32 sequence, U32 ghostCount)
{
   // The event keeps the default guaranteed-ordered type. The handshake depends on it: the
   // starting message, the ghost-always objects and the done message are processed in the order
   // they were posted.
   postNetEvent(new ConnectionMessageEvent(message, sequence, ghostCount));
}

// ---- GhostAlwaysObjectEvent ----

GhostAlwaysObjectEvent::GhostAlwaysObjectEvent(NetObject* object, U32 ghostIndex)
   : mObjectId(object ? object->getId() : 0), mGhostIndex(ghostIndex), mObject(nullptr), mValidObject(false)
{
}

GhostAlwaysObjectEvent::~GhostAlwaysObjectEvent()
{
   // Non-null only when process never handed the object on. It was never registered, so a plain
   // delete is enough.
   delete mObject;
}

bool GhostAlwaysObjectEvent::packHeader(NetConnection* connection, BitStream* stream, NetObject* object)
{
   stream->writeInt(mGhostIndex, NetConnection::GhostIdBitSize);
   if (!stream->writeFlag(object != nullptr))
      return false;
   const U32 group = connection->getNetClassGroup();
   stream->writeClassId(U32(object->getClassRep()->getClassId(group)),
                        AbstractClassRep::getClassCount(group, AbstractClassRep::ClassTypeObject));
   return true;
}

void GhostAlwaysObjectEvent::pack(NetConnection* connection, BitStream* stream)
{
   // Looked up at each packing, since the object may have been deleted after posting. It then
   // stays null and only the index and a false flag are sent. A resend packs the state of that
   // later moment.
   NetObject* object = nullptr;
   Sim::findObject(mObjectId, object);
   if (packHeader(connection, stream, object))
      connection->packGhostAlwaysObject(object, mGhostIndex, stream);
}

void GhostAlwaysObjectEvent::write(NetConnection* connection, BitStream* stream)
{
   // A received event has no object id, so the held object is written instead; a placeholder is
   // written as a missing object, which unpack turns into a placeholder again.
   NetObject* object = mValidObject ? mObject : nullptr;
   if (packHeader(connection, stream, object))
      object->packUpdate(connection, 0xFFFFFFFF, stream);
}

void GhostAlwaysObjectEvent::unpack(NetConnection* connection, BitStream* stream)
{
   mGhostIndex = stream->readInt(NetConnection::GhostIdBitSize);
   if (stream->readFlag())
   {
      // On failure createGhost returns null with the last error set, and readEvent then discards
      // this event.
      mObject = connection->createGhost(stream, S32(mGhostIndex));
      mValidObject = mObject != nullptr;
   }
   else
   {
      // The server no longer has the object: a placeholder keeps the index order.
      mObject = new NetObject;
      mObject->setNetFlags(NetObject::IsGhost);
      mObject->setNetIndex(S32(mGhostIndex));
      mValidObject = false;
   }
}

void GhostAlwaysObjectEvent::process(NetConnection* connection)
{
   if (!mObject)
      return;
   NetConnection::callScriptCallback("onGhostAlwaysObjectReceived");
   NetObject* object = mObject;
   // Cleared before the hand-over because setGhostAlwaysObject takes ownership and may delete the
   // object at once; the destructor would delete it a second time.
   mObject = nullptr;
   connection->setGhostAlwaysObject(object, mGhostIndex);
}

// ---- The connection's event queues ----

bool NetConnection::postNetEvent(NetEvent* event)
{
   // A connection already removed (deleted while its own packet runs) sends nothing more.
   if (!mSendingEvents || isRemoved())
   {
      // An event nobody references is deleted here, so a caller must not touch a fresh event after
      // false is returned. One held elsewhere is left to its holders.
      if (event->getRefCount() == 0)
         delete event;
      return false;
   }
   if (event->getGuaranteeType() == NetEvent::GuaranteedOrdered)
   {
      // Numbers follow the order of posting and stay with the event through every resend.
      NetEventNote* note = allocNote(event, mNextSendEventSeq++);
      if (mSendEventQueueTail)
         mSendEventQueueTail->nextEvent = note;
      else
         mSendEventQueueHead = note;
      mSendEventQueueTail = note;
   }
   else
   {
      NetEventNote* note = allocNote(event, -1);
      if (mUnorderedSendEventQueueTail)
         mUnorderedSendEventQueueTail->nextEvent = note;
      else
         mUnorderedSendEventQueueHead = note;
      mUnorderedSendEventQueueTail = note;
   }
   return true;
}

bool NetConnection::hasUnackedSentEvents() const
{
   // The notify list holds ordered events whose packet arrived while an earlier event is still
   // outstanding, so they count as unacknowledged too.
   if (mSendEventQueueHead || mUnorderedSendEventQueueHead || mNotifyEventList)
      return true;
   for (PacketNotify* walk = mNotifyQueueHead; walk; walk = walk->nextPacket)
      if (walk->eventList)
         return true;
   return false;
}

// Writes the unordered events, a false flag, the ordered events and another false flag, with a
// true flag ahead of each event. All notes written are chained in that order on the packet's
// record.
void NetConnection::eventWritePacket(BitStream* stream, PacketNotify* note)
{
   NetEventNote* packHead = nullptr;
   NetEventNote** packTail = &packHead;

   while (mUnorderedSendEventQueueHead && !isStreamFull(stream))
   {
      NetEventNote* ev = mUnorderedSendEventQueueHead;
      mUnorderedSendEventQueueHead = ev->nextEvent;
      // The tail must be cleared with the last note, or postNetEvent would append to a note that
      // now belongs to a packet.
      if (!mUnorderedSendEventQueueHead)
         mUnorderedSendEventQueueTail = nullptr;
      stream->writeFlag(true);
      writeEventClassId(this, stream, ev->event);
      ev->event->pack(this, stream);
      ev->nextEvent = nullptr;
      *packTail = ev;
      packTail = &ev->nextEvent;
   }
   stream->writeFlag(false);

   // With -2 the first comparison is against -1, which no ordered event carries, so the first one
   // writes its 7 bits in full.
   S32 previousSeq = -2;
   // The reader can place a 7-bit number only within the 128 sequences from the next one it
   // expects, so the window past the last acknowledged event must not exceed that.
   while (mSendEventQueueHead && !isStreamFull(stream) &&
          mSendEventQueueHead->seqCount <= mLastAckedEventSeq + MaxOrderedEventsInFlight)
   {
      NetEventNote* ev = mSendEventQueueHead;
      mSendEventQueueHead = ev->nextEvent;
      if (!mSendEventQueueHead)
         mSendEventQueueTail = nullptr;
      stream->writeFlag(true);
      ev->nextEvent = nullptr;
      *packTail = ev;
      packTail = &ev->nextEvent;
      // A direct successor costs one bit. Events 5, 6 and 9 are written as 7 bits, a flag alone,
      // and 7 bits again; 130 would go out as 2.
      if (!stream->writeFlag(ev->seqCount == previousSeq + 1))
         stream->writeInt(U32(ev->seqCount) & 0x7F, 7);
      previousSeq = ev->seqCount;
      writeEventClassId(this, stream, ev->event);
      ev->event->pack(this, stream);
   }

   for (NetEventNote* ev = packHead; ev; ev = ev->nextEvent)
      ev->event->notifySent(this);
   // The packet's record now owns the notes until the packet is reported received or dropped.
   note->eventList = packHead;
   stream->writeFlag(false);
}

void NetConnection::eventReadPacket(BitStream* stream)
{
   S32 previousSeq = -2;
   bool unordered = true;

   for (;;)
   {
      bool more = stream->readFlag();
      // The first false flag ends the unordered part, and the flag right after it already belongs
      // to the ordered part. A second false flag ends the loop.
      if (unordered && !more)
      {
         unordered = false;
         more = stream->readFlag();
      }
      if (!stream->isValid())
      {
         setLastError("Invalid packet.");
         return;
      }
      if (!more)
         break;

      S32 sequence = -1;
      if (!unordered)
      {
         // The successor wraps within 7 bits: after 127 comes 0.
         sequence = stream->readFlag() ? (previousSeq + 1) & 0x7F : S32(stream->readInt(7));
         previousSeq = sequence;
      }

      NetEvent* event = readEvent(this, stream);
      if (!event)
         return;

      if (unordered)
      {
         processEvent(this, event);
         // Processing may fail or remove this connection, so the rest of the packet is abandoned.
         if (hasLastError() || !isRegistered())
            return;
         continue;
      }

      // Widen the 7-bit sequence against the next one expected.
      sequence |= mNextRecvEventSeq & ~0x7F;
      // With 130 expected, a received 5 becomes 133, while a received 1 becomes 129, lies behind,
      // and is moved up to 257.
      if (sequence < mNextRecvEventSeq)
         sequence += 128;

      // Sorted insertion. The queue holds at most 128 sequences; an honest peer never sends
      // one twice.
      NetEventNote** waitInsert = &mWaitSeqEvents;
      while (*waitInsert && (*waitInsert)->seqCount < sequence)
         waitInsert = &(*waitInsert)->nextEvent;
      if (*waitInsert && (*waitInsert)->seqCount == sequence)
      {
         event->incRef();
         event->decRef();
         setLastError("Invalid packet.");
         return;
      }
      NetEventNote* note = allocNote(event, sequence);
      note->nextEvent = *waitInsert;
      *waitInsert = note;
   }

   // Runs only the unbroken run at the front: with 5 expected and 5, 6 and 8 waiting, 5 and 6 are
   // processed and 8 stays.
   while (mWaitSeqEvents && mWaitSeqEvents->seqCount == mNextRecvEventSeq)
   {
      // The counter and the queue are updated before the event runs, so a demo started from its
      // process records a state that no longer includes it.
      mNextRecvEventSeq++;
      NetEventNote* note = mWaitSeqEvents;
      mWaitSeqEvents = note->nextEvent;
      NetEvent* event = note->event;
      // Releasing the note drops its reference, so a separate one keeps the event alive through
      // process.
      event->incRef();
      releaseNote(note);
      event->process(this);
      event->decRef();
      if (hasLastError() || !isRegistered())
         return;
   }
}

void NetConnection::eventPacketReceived(PacketNotify* note)
{
   NetEventNote* walk = note->eventList;
   note->eventList = nullptr;
   // The insertion point is carried from one note to the next, because a packet's ordered notes
   // ascend and the search can usually continue. It restarts at the head when the next note there
   // has a higher number.
   NetEventNote** insertList = &mNotifyEventList;
   while (walk)
   {
      NetEventNote* next = walk->nextEvent;
      if (walk->event->getGuaranteeType() != NetEvent::GuaranteedOrdered)
      {
         walk->event->notifyDelivered(this, true);
         releaseNote(walk);
      }
      else
      {
         if (*insertList && (*insertList)->seqCount > walk->seqCount)
            insertList = &mNotifyEventList;
         while (*insertList && (*insertList)->seqCount < walk->seqCount)
            insertList = &(*insertList)->nextEvent;
         walk->nextEvent = *insertList;
         *insertList = walk;
         insertList = &walk->nextEvent;
      }
      walk = next;
   }
   // Delivery is reported strictly in order. If 4 was the last acknowledged and 6 arrives first, 6
   // waits; once 5 arrives both are reported. Advancing the counter also opens the window in
   // eventWritePacket.
   while (mNotifyEventList && mNotifyEventList->seqCount == mLastAckedEventSeq + 1)
   {
      mLastAckedEventSeq++;
      NetEventNote* done = mNotifyEventList;
      mNotifyEventList = done->nextEvent;
      done->event->notifyDelivered(this, true);
      releaseNote(done);
   }
}

void NetConnection::eventPacketDropped(PacketNotify* note)
{
   NetEventNote* walk = note->eventList;
   note->eventList = nullptr;
   NetEventNote** insertList = &mSendEventQueueHead;
   while (walk)
   {
      NetEventNote* next = walk->nextEvent;
      switch (walk->event->getGuaranteeType())
      {
      case NetEvent::GuaranteedOrdered:
         // Back into the ordered queue at its place, ahead of every later event.
         if (*insertList && (*insertList)->seqCount > walk->seqCount)
            insertList = &mSendEventQueueHead;
         // Dropped events 5 and 6 merged into a queue of 8 and 9 give 5, 6, 8, 9, so the gap the
         // peer is waiting on is filled first.
         while (*insertList && (*insertList)->seqCount < walk->seqCount)
            insertList = &(*insertList)->nextEvent;
         walk->nextEvent = *insertList;
         // A note placed at the end becomes the tail; a stale tail would lose the next event
         // posted.
         if (!walk->nextEvent)
            mSendEventQueueTail = walk;
         *insertList = walk;
         insertList = &walk->nextEvent;
         break;
      case NetEvent::Guaranteed:
         // Put at the front to be resent soon. Two from the same packet come back in reverse
         // order, which this guarantee type allows.
         walk->nextEvent = mUnorderedSendEventQueueHead;
         mUnorderedSendEventQueueHead = walk;
         if (!walk->nextEvent)
            mUnorderedSendEventQueueTail = walk;
         break;
      default:
         // An unguaranteed event ends here, told that it was lost.
         walk->event->notifyDelivered(this, false);
         releaseNote(walk);
         break;
      }
      walk = next;
   }
}

void NetConnection::releaseEvents()
{
   releaseNoteList(this, mNotifyEventList);
   // Events never sent are also told true, so that value does not prove the peer received them.
   // Events in packets still in flight are not touched by this method.
   releaseNoteList(this, mUnorderedSendEventQueueHead);
   mUnorderedSendEventQueueTail = nullptr;
   releaseNoteList(this, mSendEventQueueHead);
   mSendEventQueueTail = nullptr;
   while (NetEventNote* note = mWaitSeqEvents)
   {
      // Received events still waiting for an earlier one are dropped without being processed;
      // notifyDelivered is for the sending side only.
      mWaitSeqEvents = note->nextEvent;
      releaseNote(note);
   }
}

// ---- The events in a demo's start block ----

void NetConnection::eventWriteDemoStartBlock(ResizeBitStream* stream)
{
   stream->write(mNextRecvEventSeq);
   for (NetEventNote* note = mWaitSeqEvents; note; note = note->nextEvent)
   {
      stream->writeFlag(true);
      writeEventClassId(this, stream, note->event);
      // The demo form: a received event holds its state, not the sender's object ids.
      note->event->write(this, stream);
      // Restores the free space of the growing stream before the next event is written.
      stream->validate();
   }
   stream->writeFlag(false);
}

bool NetConnection::eventReadDemoStartBlock(BitStream* stream)
{
   stream->read(&mNextRecvEventSeq);
   // Checked at once because the sequences below, and the widening in eventReadPacket, are
   // computed from this value.
   if (mNextRecvEventSeq < 0 || mNextRecvEventSeq > MaxDemoEventSequence)
   {
      setLastError("Invalid packet.");
      return false;
   }
   // The block keeps no sequence numbers: the waiting events take the ones right after the
   // next expected, in their order. At most the 7-bit sequence's range can be waiting.
   NetEventNote** tail = &mWaitSeqEvents;
   while (*tail)
      tail = &(*tail)->nextEvent;
   // The next expected event itself cannot be waiting, as it would have been processed on arrival.
   // With 10 expected, three waiting events get 11, 12 and 13.
   S32 sequence = mNextRecvEventSeq + 1;
   while (stream->readFlag())
   {
      // With 10 expected, 11 to 138 are accepted and a further event is refused.
      if (sequence - mNextRecvEventSeq > 128)
      {
         setLastError("Invalid packet.");
         return false;
      }
      // On failure the notes already queued stay in the waiting list, where releaseEvents drops
      // them.
      NetEvent* event = readEvent(this, stream);
      if (!event)
         return false;
      *tail = allocNote(event, sequence++);
      tail = &(*tail)->nextEvent;
   }
   // The loop also ends when the flag read from an exhausted stream is false, so a cut-off block
   // is told apart from a finished list here.
   if (!stream->isValid())
      setLastError("Invalid packet.");
   return !hasLastError();
}
