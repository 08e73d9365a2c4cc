/*
 * Paces, builds, sends and receives the packets of a connection and follows each sent packet to
 * its delivery or loss. checkPacketSend goes from the rate and window tests through header, rate
 * blocks and writePacket to dispatchPacket, and queues one PacketNotify that handleNotify later
 * takes off in sending order. Received data runs through processRawPacket and handlePacket, whose
 * readers report failure in one error buffer shared by all connections. Established connections
 * form a global list, and networked ones also an address table, so the address must be set before
 * setEstablished.
 */
#include "sim/netConnection.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/crc.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformNet.h"
#include "platform/platformWindow.h"
#include "sim/connectionStringTable.h"
#include "sim/netEvent.h"
#include "sim/netInterface.h"
#include "sim/netObject.h"
#include "sim/pathManager.h"
#include <algorithm>
#include <cstdarg>

IMPLEMENT_CONOBJECT(NetConnection);

NetConnection* NetConnection::smConnectionList = nullptr;
NetConnection* NetConnection::smHashTable[AddressTableSize] = {};
SimObjectPtr<NetConnection> NetConnection::smLocalClientConnection;
char NetConnection::smErrorBuffer[ErrorBufferSize] = {};
// Equals 1024 / 32, the delay checkMaxRate computes from the default rate to the server.
U32 NetConnection::smServerUpdateDelay = 32;

S32 NetStats::bitsSent = 0;
S32 NetStats::ghostUpdates = 0;

namespace
{
// The rate preferences, clamped by checkMaxRate.
S32 sPacketRateToServer = 32; // packets per second, 8..32
S32 sPacketRateToClient = 10; // packets per second, 1..32
S32 sPacketSize = 200;        // bytes, 100..450
// What one remote peer may add to the string table (names it sends are interned for good); a
// real mission stays far below either.
S32 sMaxPeerStrings = 65536;
// 4 MiB, so both limits are reached together at an average of 64 bytes a string.
S32 sMaxPeerStringBytes = 4 << 20;

/// A copy of a finished packet sent after the simulated latency.
class NetDelayEvent : public SimEvent
{
public:
   // Takes its own copy because the source is the shared packet buffer, which the next packet
   // overwrites before the delay has passed.
   explicit NetDelayEvent(BitStream* source) : mStream(mBuffer, 0)
   {
      const U32 size = source->getPosition();
      Platform::memcpy(mBuffer, source->getBuffer(), size);
      mStream.setBuffer(mBuffer, S32(size));
   }

   void process(SimObject* object) override
   {
      // sendPacket takes the length from the stream's position, so the position must stand at the
      // end: for a 50-byte packet, at bit 400. At 0 nothing would be sent.
      mStream.setBitPosition(S32(mStream.getStreamSize() * 8));
      static_cast<NetConnection*>(object)->sendPacket(&mStream);
   }

private:
   U8 mBuffer[BitStream::MaxPacketSize];
   BitStream mStream;
};

/// The address table's key: the four address bytes as a little-endian U32, modulo the size.
U32 addressHash(const NetAddress* address)
{
   // The port is not part of the key, so peers behind one address share a chain and lookup has to
   // compare every entry. As 256 leaves 2 modulo 127, the bytes 1, 2, 3, 4 give slot 1 + 4 + 12 +
   // 32 = 49.
   const U32 key = U32(address->netNum[0]) | U32(address->netNum[1]) << 8 | U32(address->netNum[2]) << 16 |
                   U32(address->netNum[3]) << 24;
   return key % NetConnection::AddressTableSize;
}

/// The checksum of a class group: the CRC of every networked class's type, id and name, in
/// (type, id) order, so two builds agree exactly when their networked classes do.
U32 classGroupChecksum(U32 group)
{
   Vector<AbstractClassRep*> reps;
   for (AbstractClassRep* walk = AbstractClassRep::getClassList(); walk; walk = walk->getNextClass())
      if (walk->getClassType() >= 0 && walk->getClassId(group) >= 0)
         reps.push_back(walk);
   // Sorting makes the result independent of the order in which the classes stand in the class
   // list.
   std::sort(reps.begin(), reps.end(), [group](const AbstractClassRep* a, const AbstractClassRep* b) {
      if (a->getClassType() != b->getClassType())
         return a->getClassType() < b->getClassType();
      return a->getClassId(group) < b->getClassId(group);
   });
   U32 crc = InitialCRC;
   for (const AbstractClassRep* rep : reps)
   {
      const U8 key[2] = {U8(rep->getClassType()), U8(rep->getClassId(group))};
      // Each call continues from the checksum so far, so a change to any one class changes what
      // follows from it.
      crc = calculateCRC(key, sizeof(key), crc);
      crc = calculateCRC(rep->getClassName(), U32(Platform::strlen(rep->getClassName())), crc);
   }
   return crc;
}

/// Copies a packet's bytes to the receiving end of a local connection; a copy, so that script
/// run by the receiver may build packets of its own in the shared packet buffer.
void deliverLocally(NetConnection* receiver, BitStream* sent)
{
   U8 buffer[BitStream::MaxPacketSize];
   const U32 size = sent->getPosition();
   Platform::memcpy(buffer, sent->getBuffer(), size);
   BitStream stream(buffer, S32(size));
   receiver->processRawPacket(&stream);
}
} // namespace

NetConnection::NetConnection()
{
   // Both clocks start now: the first unforced send waits a whole update delay, and the first ping
   // a whole PingTimeout.
   mLastUpdateTime = Platform::getVirtualMilliseconds();
   mLastPingSendTime = mLastUpdateTime;
   // With the default preferences this gives 1024 / 10 = 102 ms and 200 bytes, the initial values
   // of mMaxRate, so nothing is marked as changed and no rate block goes out.
   checkMaxRate();
}

NetConnection::~NetConnection()
{
   // Anything left after removal (a connection never registered, or a packet processed while
   // it was being deleted) is released here.
   unlinkEstablished();
   // Calls the base handlers directly, since overrides of packetReceived in a derived class are
   // out of reach in a destructor. Counting the packets as delivered keeps anything from being
   // queued again.
   while (mNotifyQueueHead)
   {
      PacketNotify* note = mNotifyQueueHead;
      mNotifyQueueHead = note->nextPacket;
      ghostPacketReceived(note);
      eventPacketReceived(note);
      delete note;
   }
   mNotifyQueueTail = nullptr;
   releaseEvents();
   // The ghost references of the queued packets point at ghost records, so the queue had to be
   // emptied before the records are cleared and their tables freed.
   clearGhostState();
   clearClientGhosts();
   freeGhostTables();
   delete[] mLocalGhosts;
   delete mStringTable;
   clearMissingFileList();
   freeFileBuffer();
   closeSentFile();
   stopDemoRecord();
   closeDemoPlayback();
}

void NetConnection::registerFields()
{
   Parent::registerFields();
   // A changed preference takes effect only when checkMaxRate next runs, in a new connection's
   // constructor or when script calls it.
   Con::addVariable("$pref::Net::PacketRateToServer", TypeS32, &sPacketRateToServer);
   Con::addVariable("$pref::Net::PacketRateToClient", TypeS32, &sPacketRateToClient);
   Con::addVariable("$pref::Net::PacketSize", TypeS32, &sPacketSize);
   Con::addVariable("$Pref::Net::MaxPeerStrings", TypeS32, &sMaxPeerStrings);
   Con::addVariable("$Pref::Net::MaxPeerStringBytes", TypeS32, &sMaxPeerStringBytes);
   Con::addVariable("$Stats::netBitsSent", TypeS32, &NetStats::bitsSent);
   Con::addVariable("$Stats::netBitsReceived", TypeS32, &ConnectionProtocol::smNetBitsReceived);
   Con::addVariable("$Stats::netGhostUpdates", TypeS32, &NetStats::ghostUpdates);
   // The net interface's limits on connections that wait for the server's script.
   Con::addVariable("$Pref::Net::MaxPendingConnections", TypeS32, &NetInterface::smMaxPendingConnections);
   Con::addVariable("$Pref::Net::MaxPendingConnectionsPerAddress", TypeS32,
                    &NetInterface::smMaxPendingConnectionsPerAddress);
}

void NetConnection::visitDataBlocks(DataBlockVisit visit, void* context)
{
   Parent::visitDataBlocks(visit, context);
   // The entry that marks the end of the ghost-always objects has a null object and is passed
   // over.
   for (const GhostSave& save : mGhostAlwaysSaveList)
      if (save.object)
         save.object->visitDataBlocks(visit, context);
}

void NetConnection::onRemove()
{
   if (GNet)
      GNet->forgetConnection(this);
   clearClientGhosts();
   unlinkEstablished();
   // Done here, while the object is still whole, so that overrides of packetDropped see their
   // notes. A loss can put ghost bits back among those to send, so ghost state and events are
   // released only afterwards.
   while (mNotifyQueueHead)
      handleNotify(false);
   clearGhostState();
   releaseEvents();
   Parent::onRemove();
}

// Can be called repeatedly: onRemove and the destructor both do, and each part is guarded by its
// own flag, because a local connection is in the list but not in the address table.
void NetConnection::unlinkEstablished()
{
   if (mEstablished)
   {
      if (mPrevConnection)
         mPrevConnection->mNextConnection = mNextConnection;
      else
         smConnectionList = mNextConnection;
      if (mNextConnection)
         mNextConnection->mPrevConnection = mPrevConnection;
      mPrevConnection = mNextConnection = nullptr;
      mEstablished = false;
   }
   if (mInAddressTable)
   {
      // The chain is found from the current address, which must therefore be the one
      // setEstablished used. Walking the links themselves lets the head and a later entry be cut
      // out the same way.
      for (NetConnection** walk = &smHashTable[addressHash(&mNetAddress)]; *walk; walk = &(*walk)->mNextTableHash)
      {
         if (*walk == this)
         {
            *walk = mNextTableHash;
            break;
         }
      }
      mNextTableHash = nullptr;
      mInAddressTable = false;
   }
}

// ---- Hooks with nothing to do in the base ----

bool NetConnection::canRemoteCreate()
{
   // A plain NetConnection therefore cannot be joined by connectLocal either; a derived class has
   // to allow it.
   return false;
}

void NetConnection::onTimedOut() {}
void NetConnection::onConnectTimedOut() {}
void NetConnection::onDisconnect(const char*) {}
void NetConnection::onConnectionRejected(const char*) {}
void NetConnection::onConnectionEstablished(bool) {}
void NetConnection::handleStartupError(const char*) {}
// Here a bad packet leaves nothing but the last-error text; ending the connection is up to an
// override.
void NetConnection::connectionError(const char*) {}
void NetConnection::handleConnectionEstablished() {}

void NetConnection::writeConnectRequest(BitStream* stream)
{
   stream->write(mNetClassGroup);
   stream->write(classGroupChecksum(mNetClassGroup));
}

bool NetConnection::readConnectRequest(BitStream* stream, const char** errorString)
{
   U32 classGroup = 0;
   U32 checksum = 0;
   stream->read(&classGroup);
   stream->read(&checksum);
   // Both ends must have been given the same class group before the handshake. A request that is
   // cut short fails the stream test, whatever values were read from it.
   if (!stream->isValid() || classGroup != mNetClassGroup || checksum != classGroupChecksum(mNetClassGroup))
   {
      *errorString = "CHR_INVALID";
      return false;
   }
   return true;
}

void NetConnection::writeConnectAccept(BitStream*) {}

bool NetConnection::readConnectAccept(BitStream*, const char**)
{
   return true;
}

void NetConnection::setEstablished()
{
   // A second call would link the connection to itself in the list.
   if (mEstablished)
      return;
   mEstablished = true;
   mPrevConnection = nullptr;
   mNextConnection = smConnectionList;
   if (smConnectionList)
      smConnectionList->mPrevConnection = this;
   smConnectionList = this;
   if (isNetworkConnection() && !mInAddressTable)
   {
      // A reference to the table's slot, so that assigning head below changes the table itself.
      NetConnection*& head = smHashTable[addressHash(&mNetAddress)];
      mNextTableHash = head;
      head = this;
      mInAddressTable = true;
   }
}

void NetConnection::setNetworkConnection(bool on)
{
   // Must be set before setEstablished, which reads the flag once to decide on the address table;
   // changing it later moves nothing in or out.
   if (on)
      mTypeFlags |= NetworkConnection;
   else
      mTypeFlags &= ~U32(NetworkConnection);
}

// Once the connection is in the address table its address must stay: lookup and unlinkEstablished
// search the chain of the address they are given, and would miss an entry filed under another.
void NetConnection::setNetAddress(const NetAddress* address)
{
   mNetAddress = *address;
}

// Finds established network connections only; one still in its handshake, or a local one, is not
// in the table.
NetConnection* NetConnection::lookup(const NetAddress* address)
{
   for (NetConnection* walk = smHashTable[addressHash(address)]; walk; walk = walk->mNextTableHash)
      if (Net::compareAddresses(&walk->mNetAddress, address))
         return walk;
   return nullptr;
}

void NetConnection::setAddressDigest(const U32 digest[4])
{
   for (U32 i = 0; i < 4; i++)
      mAddressDigest[i] = digest[i];
}

void NetConnection::getAddressDigest(U32 digest[4]) const
{
   for (U32 i = 0; i < 4; i++)
      digest[i] = mAddressDigest[i];
}

// Applies from the next packet built; one already waiting in a NetDelayEvent keeps its time.
void NetConnection::setSimulatedNetParams(F32 packetLoss, U32 latency)
{
   mSimulatedPacketLoss = packetLoss;
   mSimulatedPing = latency;
}

void NetConnection::setLastError(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   // A text that comes out empty counts as no error, since hasLastError looks at the first
   // character.
   Platform::vsprintf(smErrorBuffer, sizeof(smErrorBuffer), format, args);
   va_end(args);
}

// ---- Rate control and sending ----

void NetConnection::checkMaxRate()
{
   // The clamped values are written back to the preferences themselves. The lower bounds also keep
   // the divisions below from dividing by zero.
   sPacketRateToServer = std::clamp(sPacketRateToServer, 8, 32);
   sPacketRateToClient = std::clamp(sPacketRateToClient, 1, 32);
   sPacketSize = std::clamp(sPacketSize, S32(MinPacketSize), S32(MaxPacketSize));
   // One delay for all connections to a server: 32 packets a second give 32 ms, 8 give 128 ms.
   smServerUpdateDelay = 1024 / U32(sPacketRateToServer);

   const U32 updateDelay = 1024 / U32(sPacketRateToClient);
   const U32 packetSize = U32(sPacketSize);
   // Marked only on a real difference, so repeated calls do not send the same block again.
   if (updateDelay != mMaxRate.updateDelay || packetSize != mMaxRate.packetSize)
   {
      mMaxRate.updateDelay = updateDelay;
      mMaxRate.packetSize = packetSize;
      mMaxRate.changed = true;
   }
}

bool NetConnection::isStreamFull(BitStream* stream) const
{
   // 200 bytes are full at bit 1600. This is the agreed packet size, not the end of the buffer,
   // which shows as an invalid stream.
   return stream->getBitPosition() >= S32(mCurRate.packetSize * 8);
}

void NetConnection::checkPacketSend(bool force)
{
   // Local delivery runs the receiver's script inside this call, and that script may delete this
   // connection; the guard keeps the object until the function returns.
   SimObjectUse use(this);
   const U32 now = Platform::getVirtualMilliseconds();
   // Towards a server the preference decides the pace and the negotiated delay is ignored; the
   // negotiated packet size still applies.
   const U32 delay = isConnectionToServer() ? smServerUpdateDelay : mCurRate.updateDelay;

   if (!force)
   {
      // A connection playing a demo sends exactly when the recording did: at its send checks.
      if (isPlayingBack())
         return;
      // Times wrap: compare by signed difference.
      const S32 lateness = S32(now - (mLastUpdateTime + delay - mSendDelayCredit));
      if (lateness < 0)
         return;
      // Lateness is taken off the next wait, so the average rate holds. With a delay of 102, a
      // last send at 1000 and a check at 1110, the packet is 8 ms late and the next is due at 1110
      // + 102 - 8 = 1204, two delays after 1000. The cap bounds the catching up after a long
      // stall.
      mSendDelayCredit = std::min(U32(lateness), U32(MaxSendDelayCredit));
      // Recorded before the window test: playback repeats the check with force and comes to its
      // own window decision from the restored state.
      recordBlock(DemoBlockSendCheck, 0, nullptr);
   }
   // Leaves before a header is built, so no sequence number is spent, and mLastUpdateTime stays,
   // so the next check is due again.
   if (windowFull())
      return;

   BitStream* stream = BitStream::getPacketStream(mCurRate.packetSize);
   buildSendPacketHeader(stream, DataPacket);
   mLastUpdateTime = now;

   // Each data packet header needs exactly one note, appended in sending order, because
   // handleNotify matches notices to notes by position alone. No return may come between the
   // header and this queueing.
   PacketNotify* note = allocNotify();
   if (mNotifyQueueTail)
      mNotifyQueueTail->nextPacket = note;
   else
      mNotifyQueueHead = note;
   mNotifyQueueTail = note;
   note->sendTime = now;

   // Whatever the packet carries goes to a peer: no float in it is left non-finite.
   const BitStream::WriterScope writer(stream, getClassName(), "writePacket");
   // The peer's handlePacket reads the rate blocks before the rest, so they must come first.
   writeRateBlocks(stream, note);
   writePacket(stream, note);
   if (!stream->isValid())
      Con::errorf("NetConnection::checkPacketSend - packet body overflowed the %d-byte packet buffer",
                  S32(BitStream::MaxPacketSize));

   // A simulated loss still uses the sequence number and queues the notify.
   if (mSimulatedPacketLoss > 0 && Platform::getRandom() < mSimulatedPacketLoss)
      return;
   dispatchPacket(stream);
}

void NetConnection::dispatchPacket(BitStream* stream)
{
   if (mSimulatedPing)
      Sim::postEvent(this, new NetDelayEvent(stream), Sim::getCurrentTime() + mSimulatedPing);
   else
      sendPacket(stream);
}

void NetConnection::writeRateBlocks(BitStream* stream, PacketNotify* note)
{
   // Noted before the flags are cleared below; handleNotify needs them to send a lost block again.
   note->rateChanged = mCurRate.changed;
   note->maxRateChanged = mMaxRate.changed;
   if (stream->writeFlag(mCurRate.changed))
   {
      // 12 bits hold up to 4095, enough for the largest delay of 1024 and the largest size of 450.
      stream->writeInt(mCurRate.updateDelay, 12);
      stream->writeInt(mCurRate.packetSize, 12);
      mCurRate.changed = false;
   }
   if (stream->writeFlag(mMaxRate.changed))
   {
      stream->writeInt(mMaxRate.updateDelay, 12);
      stream->writeInt(mMaxRate.packetSize, 12);
      mMaxRate.changed = false;
   }
}

void NetConnection::readRateBlocks(BitStream* stream)
{
   // The peer configures our sending: its values are held to the preferences' ranges.
   if (stream->readFlag())
   {
      const U32 updateDelay = stream->readInt(12);
      const U32 packetSize = stream->readInt(12);
      // The peer's current rate is adopted without setting changed, so it is not echoed back and
      // the exchange ends here. The 12-bit field can carry anything from 0 to 4095: a delay of 0
      // becomes 32, and 4095 becomes 1024.
      mCurRate.updateDelay = std::clamp(updateDelay, U32(MinUpdateDelay), U32(MaxUpdateDelay));
      mCurRate.packetSize = std::clamp(packetSize, U32(MinPacketSize), U32(MaxPacketSize));
   }
   if (stream->readFlag())
   {
      U32 maxDelay = std::clamp(stream->readInt(12), U32(MinUpdateDelay), U32(MaxUpdateDelay));
      U32 maxSize = std::clamp(stream->readInt(12), U32(MinPacketSize), U32(MaxPacketSize));
      // The slower delay and the smaller size of the two sides win. If the peer allows 128 ms and
      // 150 bytes and this side 102 and 200, the result is 128 and 150; it differs from the
      // current 102 and 200, so it is marked and told to the peer in the next packet.
      maxDelay = std::max(maxDelay, mMaxRate.updateDelay);
      maxSize = std::min(maxSize, mMaxRate.packetSize);
      if (maxDelay != mCurRate.updateDelay || maxSize != mCurRate.packetSize)
      {
         mCurRate.updateDelay = maxDelay;
         mCurRate.packetSize = maxSize;
         mCurRate.changed = true;
      }
   }
}

void NetConnection::sendPacket(BitStream* stream)
{
   // Packets are still built during playback, to keep sequence numbers and notes in step, but they
   // end here.
   if (isPlayingBack())
      return;
   NetStats::bitsSent = S32(stream->getStreamSize());
   // A joined connection takes precedence over the network. With neither a remote end nor the
   // network flag the packet is dropped silently.
   if (NetConnection* remote = mRemoteConnection)
      deliverLocally(remote, stream);
   else if (isNetworkConnection())
      Net::sendto(mNetAddress, stream->getBuffer(), S32(stream->getPosition()));
}

void NetConnection::processRawPacket(BitStream* stream)
{
   // A connection that script deleted still takes nothing more.
   if (!isRegistered())
      return;
   SimObjectUse use(this);
   // Recorded whole and before it is processed, so that send checks which follow from it come
   // later in the file and playback can feed it through this same function.
   recordBlock(DemoBlockPacket, stream->getStreamSize(), stream->getBuffer());
   ConnectionProtocol::processRawPacket(stream);
}

void NetConnection::handlePacket(BitStream* stream)
{
   // The buffer is shared, so text left by another connection would pass for a failure of this
   // packet.
   clearLastError();
   // Everything interned between here and the second reading is charged to the peer, including
   // names added by script that the packet runs.
   const U32 strings = StringTable->getItemCount();
   const U64 bytes = StringTable->getByteCount();
   readRateBlocks(stream);
   if (stream->isValid())
      readPacket(stream);
   // Only fills in when a reader has given no reason of its own.
   if (!hasLastError() && !stream->isValid())
      setLastError("Invalid packet.");
   // Must run before the report below, since going over the limit sets the last error itself.
   countPeerStrings(StringTable->getItemCount() - strings, StringTable->getByteCount() - bytes);
   // Script run by the packet may already have deleted the connection, which then gets no report.
   if (hasLastError() && isRegistered())
      connectionError(getLastError());
}

void NetConnection::countPeerStrings(U32 strings, U64 bytes)
{
   if (isLocalConnection())
      return;
   // The totals run over the connection's whole life, so many small packets count like one large
   // one.
   mPeerStrings += strings;
   mPeerStringBytes += bytes;
   // An earlier error keeps its text. Reaching a limit exactly still passes: with the default,
   // 65536 strings are accepted and the next one fails. A negative preference counts as 0.
   if (hasLastError() || (mPeerStrings <= U64(getMax(sMaxPeerStrings, 0)) &&
                          mPeerStringBytes <= U64(getMax(sMaxPeerStringBytes, 0))))
      return;
   char address[256];
   Net::addressToString(&mNetAddress, address);
   Con::errorf("NetConnection: %s added %llu strings (%llu bytes) to the string table, past the limit of %d strings "
               "or %d bytes ($Pref::Net::MaxPeerStrings, $Pref::Net::MaxPeerStringBytes)",
               address, (unsigned long long)mPeerStrings, (unsigned long long)mPeerStringBytes, sMaxPeerStrings,
               sMaxPeerStringBytes);
   setLastError("The peer sent too many new names.");
}

void NetConnection::keepAlive()
{
   // Serves as the time of the last sign of life as well as of the last ping; checkTimeout
   // measures silence from it.
   mLastPingSendTime = Platform::getVirtualMilliseconds();
   mPingSendCount = 0;
}

void NetConnection::handleNotify(bool delivered)
{
   // Notices arrive in sending order, so the head is the packet meant.
   PacketNotify* note = mNotifyQueueHead;
   if (!note)
      return;
   // Unlinked before the hooks run, so that a packet sent from inside them finds a sound queue.
   mNotifyQueueHead = note->nextPacket;
   if (!mNotifyQueueHead)
      mNotifyQueueTail = nullptr;

   if (!delivered)
   {
      // A lost rate block goes out again.
      if (note->rateChanged)
         mCurRate.changed = true;
      if (note->maxRateChanged)
         mMaxRate.changed = true;
      packetDropped(note);
   }
   else
   {
      // The newest sample weighs half: an average of 100 and a sample of 200 give 150. Starting
      // from 0, a first sample of 200 gives only 100.
      mRoundTripTime = (mRoundTripTime + F32(Platform::getVirtualMilliseconds() - note->sendTime)) * 0.5f;
      packetReceived(note);
   }
   // The note ends here, so the hooks must not keep a pointer to it.
   delete note;
}

bool NetConnection::checkTimeout(U32 time)
{
   if (!isNetworkConnection())
      return false;
   if (S32(time - mLastPingSendTime) > S32(PingTimeout))
   {
      // With the default 15 tries, pings go out after about 4.5 s, 9 s and so on to 67.5 s of
      // silence, and the connection times out at about 72 s.
      if (mPingSendCount >= mPingRetryCount)
         return true;
      mLastPingSendTime = time;
      mPingSendCount++;
      sendPingPacket();
   }
   return false;
}

namespace
{
/// Freed base-size packet records, linked through their first bytes.
struct FreeNotify
{
   FreeNotify* next;
};
// One list for all connections. Records are not returned to the allocator, so it holds as many as
// were once in use together.
FreeNotify* sFreeNotifies = nullptr;
} // namespace

void* PacketNotify::operator new(size_t size)
{
   // Larger, derived records must not take one of these blocks. The constructor runs on a reused
   // block as on a new one and resets its fields.
   if (size == sizeof(PacketNotify) && sFreeNotifies)
   {
      FreeNotify* record = sFreeNotifies;
      sFreeNotifies = record->next;
      return record;
   }
   return ::operator new(size);
}

void PacketNotify::operator delete(void* record, size_t size)
{
   // The virtual destructor makes delete through a base pointer pass the real object's size, so a
   // derived record is told apart here.
   if (size != sizeof(PacketNotify))
   {
      ::operator delete(record);
      return;
   }
   FreeNotify* freed = static_cast<FreeNotify*>(record);
   // The record's destructor has already run, so its first bytes are free to hold the link.
   freed->next = sFreeNotifies;
   sFreeNotifies = freed;
}

PacketNotify* NetConnection::allocNotify()
{
   // An override may return a derived record; packetReceived and packetDropped then get that same
   // record back.
   return new PacketNotify;
}

void NetConnection::readPacket(BitStream* stream)
{
   eventReadPacket(stream);
   // An event may have failed, leaving the stream at an unknown place, or its script may have
   // deleted the connection; the ghost part is skipped in both cases.
   if (hasLastError() || !isRegistered())
      return;
   ghostReadPacket(stream);
}

void NetConnection::writePacket(BitStream* stream, PacketNotify* note)
{
   // The order is fixed by readPacket on the other side, and gives events the first share of the
   // packet's room.
   eventWritePacket(stream, note);
   ghostWritePacket(stream, note);
}

void NetConnection::packetReceived(PacketNotify* note)
{
   eventPacketReceived(note);
   ghostPacketReceived(note);
}

void NetConnection::packetDropped(PacketNotify* note)
{
   eventPacketDropped(note);
   ghostPacketDropped(note);
}

// Send checks are forced because an unforced one returns at once during playback; the recording
// has already settled the timing. Other block types are ignored here.
void NetConnection::handleRecordedBlock(U32 type, U32 size, void* data)
{
   if (type == DemoBlockPacket)
   {
      BitStream stream(data, S32(size));
      processRawPacket(&stream);
   }
   else if (type == DemoBlockSendCheck)
      checkPacketSend(true);
}

// ---- Local connections ----

const char* NetConnection::connectLocal()
{
   clearLastError();
   ConsoleObject* created = ConsoleObject::create(getClassName());
   NetConnection* server = dynamic_cast<NetConnection*>(created);
   // The class must permit remote creation, as for a request from the network. Every failure in
   // this function also deletes this connection, so the caller must not use it afterwards.
   if (!server || !server->canRemoteCreate())
   {
      // Deletes created, not server, which is null when the object is of another class. It was not
      // registered, so plain delete is right.
      delete created;
      deleteObject();
      return "Unknown Error";
   }
   if (!server->registerObject())
   {
      delete server;
      deleteObject();
      return "Unknown Error";
   }

   // This side started the connection: it is the connection to the server, so events that
   // travel only from server to client are accepted on it.
   setIsConnectionToServer();
   server->setIsLocalServerSide();
   // No challenge is exchanged in memory, so both ends simply agree on 0.
   server->setHandshakeSequence(0);
   setHandshakeSequence(0);
   server->setRemoteConnectionObject(this);
   setRemoteConnectionObject(server);

   const char* error = nullptr;
   BitStream* stream = BitStream::getPacketStream();
   writeConnectRequest(stream);
   // Writer and reader share one buffer: it is rewound to be read, and the request must be read in
   // full before the accept message overwrites it.
   stream->setBitPosition(0);
   if (server->readConnectRequest(stream, &error))
   {
      stream = BitStream::getPacketStream();
      server->writeConnectAccept(stream);
      stream->setBitPosition(0);
      if (readConnectAccept(stream, &error))
      {
         // Both hooks run before either side is in the established list, so isEstablished is still
         // false inside them.
         onConnectionEstablished(true);
         server->onConnectionEstablished(false);
         setEstablished();
         server->setEstablished();
         setConnectSequence(0);
         server->setConnectSequence(0);
         smLocalClientConnection = server;
         server->assignName("LocalClientConnection");
         return "";
      }
   }

   // The reason is copied to the static buffer before the objects go, as its text might belong to
   // one of them. The fallback keeps the result from being empty, which would mean success.
   if (error && *error)
      setLastError("%s", error);
   else
      setLastError("Unknown Error");
   server->deleteObject();
   deleteObject();
   return getLastError();
}

// ---- Console methods ----

ConsoleMethod(NetConnection, transmitPaths, void, 2, 2)
{
   if (gServerPathManager)
      gServerPathManager->transmitPaths(object);
   // Set even when there is no path manager and so nothing to send.
   object->setMissionPathsSent(true);
}

ConsoleMethod(NetConnection, clearPaths, void, 2, 2)
{
   object->setMissionPathsSent(false);
}

ConsoleMethod(NetConnection, getAddress, const char*, 2, 2)
{
   if (object->getRemoteConnection())
      return "local";
   char* buffer = Con::getReturnBuffer(256);
   Net::addressToString(object->getNetAddress(), buffer);
   return buffer;
}

ConsoleMethod(NetConnection, setSimulatedNetParams, void, 4, 4)
{
   object->setSimulatedNetParams(Platform::atof(argv[2]), U32(Platform::atoi(argv[3])));
}

ConsoleMethod(NetConnection, getPing, S32, 2, 2)
{
   return S32(object->getRoundTripTime());
}

ConsoleMethod(NetConnection, getPacketLoss, S32, 2, 2)
{
   // A fraction turned into whole percent, cut and not rounded: 0.257 gives 25.
   return S32(object->getPacketLoss() * 100);
}

ConsoleMethod(NetConnection, checkMaxRate, void, 2, 2)
{
   object->checkMaxRate();
}

ConsoleMethod(NetConnection, resolveGhostID, S32, 3, 3)
{
   const S32 index = Platform::atoi(argv[2]);
   NetObject* ghost = object->resolveGhost(index);
   // 0 stands for no such ghost, whereas getGhostID answers -1, because 0 is a valid ghost index.
   return ghost ? S32(ghost->getId()) : 0;
}

ConsoleMethod(NetConnection, resolveObjectFromGhostIndex, S32, 3, 3)
{
   const S32 index = Platform::atoi(argv[2]);
   NetObject* serverObject = object->resolveObjectFromGhostIndex(index);
   return serverObject ? S32(serverObject->getId()) : 0;
}

ConsoleMethod(NetConnection, getGhostID, S32, 3, 3)
{
   NetObject* target = nullptr;
   if (!Sim::findObject(argv[2], target))
   {
      Con::printf("NetConnection::serverToGhostID - could not find specified object");
      return -1;
   }
   return object->getGhostIndex(target);
}

ConsoleMethod(NetConnection, connectLocal, const char*, 2, 2)
{
   const char* result = object->connectLocal();
   // The text may lie in the shared error buffer, which the next packet clears, so script gets a
   // copy.
   return Con::getReturnCopy(result, U32(Platform::strlen(result)));
}

ConsoleMethod(NetConnection, getGhostsActive, S32, 2, 2)
{
   return object->getGhostsActive();
}
