// The connectionless side of the UDP port: datagram dispatch, the connect handshake, and the
// per-frame sending and time-outs of the connections.
#include "sim/netInterface.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/md5.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "math/mRandom.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformNet.h"
#include "sim/netConnection.h"
#include "sim/netObject.h"
#include <cstdarg>

namespace
{
NetInterface sGameNetInterface;

/// Answers to one source address, and handshake log lines in all, are limited per second of
/// virtual time, so a flood of forged requests neither turns the server into an amplifier nor
/// fills the console.
const U32 RateWindow = 1000;     // ms
const U32 MaxRepliesPerAddress = 10;
const U32 MaxLogLinesPerWindow = 20;
const U32 ReplySlotCount = 64;   // addresses tracked at once; a colliding address takes the slot

// Each slot belongs to one pair of address and port. The table is static, so it starts zeroed and
// its memory stays the same however many addresses send requests.
struct ReplySlot
{
   U32 ip;
   U16 port;
   U32 windowStart;
   U32 count;
};
ReplySlot sReplySlots[ReplySlotCount];

U32 readIp(const NetAddress* address)
{
   return (U32(address->netNum[0]) << 24) | (U32(address->netNum[1]) << 16) | (U32(address->netNum[2]) << 8) |
          U32(address->netNum[3]);
}

// The window opens with the first answer to an address instead of on a fixed grid. If the first
// answer goes out at 5000 ms, nine more may follow; an eleventh at 5400 is refused, while one at
// 6000 finds 1000 ms elapsed and opens a new window with a count of 1.
bool allowReply(const NetAddress* address)
{
   const U32 ip = readIp(address);
   const U32 now = Platform::getVirtualMilliseconds();
   // The product wraps at 32 bits, the port is then mixed in by exclusive or, and the remainder by
   // 64 picks the slot. Neighbouring ports of one address therefore land in different slots.
   ReplySlot& slot = sReplySlots[(ip * 2654435761u ^ address->port) % ReplySlotCount];
   // The unsigned difference stays correct when the millisecond counter wraps past zero, so the
   // age must be tested as a difference and not by comparing the two times.
   if (slot.ip != ip || slot.port != address->port || now - slot.windowStart >= RateWindow)
      slot = {ip, address->port, now, 0};
   if (slot.count >= MaxRepliesPerAddress)
      return false;
   slot.count++;
   return true;
}

/// Whether one more handshake log line may be printed in this window.
bool takeLogLine()
{
   // One budget serves the whole process: handshakeLog and the refused-class error in
   // handleConnectRequest both draw on it, whatever address caused the line.
   static U32 windowStart = 0;
   static U32 count = 0;
   const U32 now = Platform::getVirtualMilliseconds();
   if (now - windowStart >= RateWindow)
   {
      windowStart = now;
      count = 0;
   }
   if (count >= MaxLogLinesPerWindow)
      return false;
   count++;
   return true;
}

/// One handshake log line, unless too many were printed in this window.
void handshakeLog(const char* format, ...)
{
   // The budget is taken before formatting, so a suppressed line costs no formatting work.
   if (!takeLogLine())
      return;
   char line[256];
   va_list args;
   va_start(args, format);
   Platform::vsprintf(line, sizeof(line), format, args);
   va_end(args);
   // The finished text goes through "%s" because it may itself hold percent signs, for example
   // from a refusal reason, which must not be read as format directives again.
   Con::printf("%s", line);
}

void sendStream(const NetAddress* address, BitStream* stream)
{
   // The stream position serves as the length, so just the part written so far is sent and not the
   // rest of the buffer.
   Net::sendto(*address, stream->getBuffer(), S32(stream->getPosition()));
}

/// A connectionless packet of the type in the shared packet stream.
BitStream* beginPacket(U8 packetType)
{
   // Since all packets share this stream, one must be completed and sent before the next is begun.
   // The connection hooks that write into it, such as writeConnectRequest, must not begin a packet
   // of their own.
   BitStream* stream = BitStream::getPacketStream();
   stream->write(packetType);
   return stream;
}

NetConnection* findConnection(SimObjectId id)
{
   // The cast passes a null pointer through and also gives null for an object of another class, so
   // callers need just one test for both.
   return dynamic_cast<NetConnection*>(Sim::findObject(id));
}

/// The ids of the established connections: walks that call out (script, local delivery) find
/// each by id again, since any of them may be deleted meanwhile.
void snapshotEstablished(Vector<SimObjectId>& ids)
{
   for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNext())
      ids.push_back(walk->getId());
}
} // namespace

NetInterface* GNet = &sGameNetInterface;
// Both limits are read afresh for each new connect request: a changed value applies from the next
// request on and does not end connections that already wait. Zero or less refuses every new
// connection.
S32 NetInterface::smMaxPendingConnections = DefaultMaxPendingConnections;
S32 NetInterface::smMaxPendingConnectionsPerAddress = DefaultMaxPendingConnectionsPerAddress;

NetInterface::NetInterface()
   : mLastTimeoutCheckTime(0), mRandomDataInitialized(false), mAllowConnections(true)
{
   // These zeros are never used for a digest, because computeNetMD5 calls initRandomData before it
   // reads the words.
   for (U32& word : mRandomData)
      word = 0;
}

void NetInterface::processPacketReceiveEvent(const PacketReceiveEvent* event)
{
   // The event size includes its header. A datagram without payload is dropped here, which lets
   // the code below read the first byte, and the upper bound keeps the copy within the fixed
   // buffer.
   if (event->size <= PacketReceiveEvent::BaseSize || event->size > PacketReceiveEvent::BaseSize + MaxPacketDataSize)
      return;
   const U32 size = event->size - PacketReceiveEvent::BaseSize;
   // The handlers read from this copy on the stack, so neither the stream nor a pointer into it
   // may be kept after the call returns.
   U8 buffer[MaxPacketDataSize];
   Platform::memcpy(buffer, event->data, size);
   BitStream stream(buffer, S32(size));
   const NetAddress* address = &event->sourceAddress;

   // The bit is only looked at, not consumed, so the connection reads its packet from the very
   // first bit. New handshake types must be even: 26 is 11010 in binary and passes on to the
   // switch, while 27 would be taken for connection data.
   if (buffer[0] & 1)
   {
      // A connection packet goes to its connection; without one it is dropped.
      if (NetConnection* connection = NetConnection::lookup(address))
      {
         SimObjectUse use(connection);
         connection->processRawPacket(&stream);
      }
      return;
   }

   U8 packetType = 0;
   stream.read(&packetType);
   // Odd values have already left through the branch above, so the info handler sees even types
   // only.
   if (packetType <= MaxInfoPacketType)
   {
      handleInfoPacket(address, packetType, &stream);
      return;
   }
   // Types without a case, such as 24, 28 or 40, are dropped without an answer or a log line.
   switch (packetType)
   {
   case ConnectChallengeRequest:
      handleConnectChallengeRequest(address, &stream);
      break;
   case ConnectChallengeResponse:
      handleConnectChallengeResponse(address, &stream);
      break;
   case ConnectRequest:
      handleConnectRequest(address, &stream);
      break;
   case ConnectReject:
      handleConnectReject(address, &stream);
      break;
   case ConnectAccept:
      handleConnectAccept(address, &stream);
      break;
   case Disconnect:
      handleDisconnect(address, &stream);
      break;
   default:
      break;
   }
}

void NetInterface::handleInfoPacket(const NetAddress*, U8, BitStream*) {}

//------------------------------------------------------------------------------------------------
// Pending connections

void NetInterface::addPendingConnection(NetConnection* connection)
{
   Con::printf("Adding a pending connection");
   // There is no test for duplicates here; startConnection has already turned away an id that is
   // in the list.
   mPendingConnections.push_back(connection->getId());
}

void NetInterface::removePendingConnection(NetConnection* connection)
{
   // Stopping at the first match is enough because startConnection enters an id once at most. An
   // id that is not listed leaves the list unchanged.
   for (U32 i = 0; i < mPendingConnections.size(); i++)
      if (mPendingConnections[i] == connection->getId())
      {
         mPendingConnections.erase(i);
         return;
      }
}

void NetInterface::forgetConnection(const NetConnection* connection)
{
   // The index moves on only when nothing was erased, since after an erase another entry stands at
   // the same index.
   for (U32 i = 0; i < mPendingConnections.size();)
      if (mPendingConnections[i] == connection->getId())
         mPendingConnections.erase(i);
      else
         i++;
   for (U32 i = 0; i < mAddressLookups.size();)
      if (mAddressLookups[i].connection == connection->getId())
         mAddressLookups.erase(i);
      else
         i++;
}

NetConnection* NetInterface::findPendingConnection(const NetAddress* address, U32 sequence)
{
   // Ids whose object no longer exists are dropped on the way to the match. Address and sequence
   // must both agree, so a late answer to an earlier attempt from the same port finds nothing.
   for (U32 i = 0; i < mPendingConnections.size();)
   {
      NetConnection* connection = findConnection(mPendingConnections[i]);
      if (!connection)
      {
         mPendingConnections.erase(i);
         continue;
      }
      if (Net::compareAddresses(address, connection->getNetAddress()) &&
          connection->getHandshakeSequence() == sequence)
         return connection;
      i++;
   }
   return nullptr;
}

//------------------------------------------------------------------------------------------------
// Client side of the handshake

void NetInterface::startConnection(NetConnection* connection)
{
   bool pending = false;
   for (SimObjectId id : mPendingConnections)
      pending = pending || id == connection->getId();
   // Registration is required because the pending list holds ids, and every later step finds the
   // connection again through its id.
   if (!connection->isRegistered())
   {
      Con::errorf("NetInterface::startConnection - the connection is not registered");
      return;
   }
   if (pending || connection->isEstablished() || isLookingUp(connection))
   {
      Con::errorf("NetInterface::startConnection - connection %d is already connected or connecting", connection->getId());
      return;
   }
   addPendingConnection(connection);
   // The attempt is told apart from earlier ones from the same port by its start time, which
   // the server copies, so a reconnect replaces a stale connection instead of joining it.
   const U32 now = Platform::getVirtualMilliseconds();
   connection->setConnectSequence(now);
   // Resends read this stored value instead of drawing a new one, so an answer to any copy of the
   // packet still matches the attempt.
   connection->setHandshakeSequence(now);
   connection->setConnectSendCount(0);
   connection->setConnectionState(NetConnection::AwaitingChallengeResponse);
   connection->setIsConnectionToServer();
   sendConnectChallengeRequest(connection);
}

void NetInterface::connectTo(NetConnection* connection, const char* addressText)
{
   // This has to be tested before the look-up as well as in startConnection: a second call while
   // the name is still being resolved would otherwise add a second entry for the same connection.
   if (isLookingUp(connection))
   {
      Con::errorf("NetInterface::startConnection - connection %d is already connected or connecting", connection->getId());
      return;
   }
   NetAddress address;
   switch (Net::lookUpAddress(addressText, &address))
   {
   case Net::LookupDone:
      connection->setNetAddress(&address);
      startConnection(connection);
      break;
   case Net::LookupPending:
      // The empty braces zero the address array and the copy below writes at most 255 of its 256
      // bytes, so the stored text always ends in a zero. Longer text is cut.
      mAddressLookups.push_back(AddressLookup{connection->getId(), {}});
      Platform::strncpy(mAddressLookups.last().address, addressText, sizeof(mAddressLookups.last().address) - 1);
      break;
   default:
      failConnect(connection, addressText);
      break;
   }
}

bool NetInterface::isLookingUp(const NetConnection* connection) const
{
   for (const AddressLookup& lookup : mAddressLookups)
      if (lookup.connection == connection->getId())
         return true;
   return false;
}

void NetInterface::failConnect(NetConnection* connection, const char* addressText)
{
   Con::errorf("NetConnection::connect: invalid address - %s", addressText);
   SimObjectUse use(connection);
   // Nothing here deletes the connection; what becomes of it is left to handleStartupError.
   connection->handleStartupError("Invalid address");
}

void NetInterface::checkAddressLookups()
{
   for (U32 i = 0; i < mAddressLookups.size();)
   {
      NetConnection* connection = findConnection(mAddressLookups[i].connection);
      NetAddress address;
      // The same text is looked up again on each call until the result is no longer pending. A
      // connection that has vanished counts as failed, so no look-up is made for it.
      const Net::LookupResult result =
         connection ? Net::lookUpAddress(mAddressLookups[i].address, &address) : Net::LookupFailed;
      if (connection && result == Net::LookupPending)
      {
         i++;
         continue;
      }
      // The entry goes first: the connection's hooks may start other look-ups.
      const AddressLookup lookup = mAddressLookups[i];
      // startConnection refuses a connection that isLookingUp still finds, so with the entry left
      // in place a resolved name could never start its handshake. The copy above keeps the text
      // for failConnect.
      mAddressLookups.erase(i);
      if (!connection)
         continue;
      if (result == Net::LookupDone)
      {
         connection->setNetAddress(&address);
         startConnection(connection);
      }
      else
         failConnect(connection, lookup.address);
   }
}

void NetInterface::sendConnectChallengeRequest(NetConnection* connection)
{
   handshakeLog("Sending Connect challenge Request");
   BitStream* stream = beginPacket(ConnectChallengeRequest);
   stream->write(connection->getHandshakeSequence());
   sendStream(connection->getNetAddress(), stream);
   // The first send counts too, so the limit in checkTimeouts is on sends and not on repeats.
   connection->setConnectSendCount(connection->getConnectSendCount() + 1);
   connection->setConnectLastSendTime(Platform::getVirtualMilliseconds());
}

// The client cannot verify the digest, as it does not know the secret words. It stores the four
// words and returns them unchanged in the connect request.
void NetInterface::handleConnectChallengeResponse(const NetAddress* address, BitStream* stream)
{
   handshakeLog("Got Connect challenge Response");
   U32 sequence = 0;
   stream->read(&sequence);
   U32 digest[4];
   for (U32& word : digest)
      stream->read(&word);
   NetConnection* connection = findPendingConnection(address, sequence);
   // Validity is tested once after all reads, which covers a packet cut short anywhere. The state
   // test ignores a second response, caused by a resent challenge request, which would otherwise
   // restart the send count.
   if (!stream->isValid() || !connection ||
       connection->getConnectionState() != NetConnection::AwaitingChallengeResponse)
      return;
   connection->setAddressDigest(digest);
   connection->setConnectionState(NetConnection::AwaitingConnectResponse);
   // The limit applies to each handshake packet separately: up to five challenge requests, then up
   // to five connect requests.
   connection->setConnectSendCount(0);
   handshakeLog("Sending Connect Request");
   sendConnectRequest(connection);
}

void NetInterface::sendConnectRequest(NetConnection* connection)
{
   BitStream* stream = beginPacket(ConnectRequest);
   // The order of these fields must match the reads in handleConnectRequest. The connection's own
   // data comes last because the server can read it only after building an object of the named
   // class.
   stream->write(connection->getHandshakeSequence());
   U32 digest[4];
   connection->getAddressDigest(digest);
   for (U32 word : digest)
      stream->write(word);
   stream->writeString(connection->getClassName());
   connection->writeConnectRequest(stream);
   sendStream(connection->getNetAddress(), stream);
   connection->setConnectSendCount(connection->getConnectSendCount() + 1);
   connection->setConnectLastSendTime(Platform::getVirtualMilliseconds());
}

void NetInterface::handleConnectAccept(const NetAddress* address, BitStream* stream)
{
   U32 sequence = 0;
   stream->read(&sequence);
   NetConnection* connection = findPendingConnection(address, sequence);
   if (!stream->isValid() || !connection ||
       connection->getConnectionState() != NetConnection::AwaitingConnectResponse)
      return;
   SimObjectUse use(connection);
   const char* error = "";
   // Taking the connection off the list first means that a second copy of the accept finds no
   // pending connection and is dropped.
   removePendingConnection(connection);
   if (!connection->readConnectAccept(stream, &error))
   {
      connection->handleStartupError(error ? error : "");
      // The hook may already have removed the connection, so it is deleted only while still
      // registered. This test reads the object after the hook and must stay within the scope of
      // the use above.
      if (connection->isRegistered())
         connection->deleteObject();
      return;
   }
   connection->setNetworkConnection(true);
   connection->onConnectionEstablished(true);
   // Script run by the hook may have deleted the connection, in which case it must not be marked
   // as established.
   if (!connection->isRegistered())
      return;
   connection->setEstablished();
   connection->setConnectSequence(sequence);
}

void NetInterface::handleConnectReject(const NetAddress* address, BitStream* stream)
{
   U32 sequence = 0;
   stream->read(&sequence);
   NetConnection* connection = findPendingConnection(address, sequence);
   if (!stream->isValid() || !connection)
      return;
   const U32 state = connection->getConnectionState();
   // A rejection counts in either waiting state, whether or not the challenge has been answered
   // yet.
   if (state != NetConnection::AwaitingChallengeResponse && state != NetConnection::AwaitingConnectResponse)
      return;
   SimObjectUse use(connection);
   removePendingConnection(connection);
   char reason[BitStream::StringBufferSize];
   stream->readString(reason);
   // A reason that cannot be read does not cancel the rejection; the hook then gets an empty text.
   if (!stream->isValid())
      reason[0] = 0;
   connection->onConnectionRejected(reason);
   if (connection->isRegistered())
      connection->deleteObject();
}

//------------------------------------------------------------------------------------------------
// Server side of the handshake

void NetInterface::initRandomData()
{
   // The words must stay the same once drawn: a digest handed out in a challenge response is
   // recomputed when the connect request arrives, and new words in between would make it fail.
   if (mRandomDataInitialized)
      return;
   const bool journaled = Game && Game->journalMode != GameInterface::JournalOff;
   bool secure = Platform::getSecureRandom(mRandomData, sizeof(mRandomData));
   if (!secure)
   {
      // No system random source: the engine's generator, seeded with the tick count.
      Con::errorf("NetInterface::initRandomData - no system random source, using the tick count");
      MRandomLCG generator{S32(Platform::getRealMilliseconds())};
      for (U32& word : mRandomData)
         word = U32(generator.randI());
   }
   // A recorded run keeps the words, so its playback answers with the same digests.
   if (journaled)
      for (U32& word : mRandomData)
         word = Game->journalU32(word);
   mRandomDataInitialized = true;
}

void NetInterface::computeNetMD5(const NetAddress* address, U32 sequence, U32 digest[4])
{
   initRandomData();
   U32 words[16] = {U32(address->type), readIp(address), address->port, sequence};
   // Four words from the request and twelve secret ones make sixteen, or 64 bytes, exactly one MD5
   // block. A change of RandomWordCount must keep that sum.
   for (U32 i = 0; i < RandomWordCount; i++)
      words[4 + i] = mRandomData[i];
   U8 block[64];
   // Shifting the bytes out fixes their order as least significant first on any machine:
   // 0x11223344 becomes 44 33 22 11.
   for (U32 i = 0; i < 16; i++)
      for (U32 b = 0; b < 4; b++)
         block[i * 4 + b] = U8(words[i] >> (8 * b));
   // One compression of the single block from the standard initial state, without padding.
   MD5Context context;
   md5Init(context);
   // A full block is compressed at once, so the state can be read without a final step. The result
   // differs from the ordinary MD5 of these 64 bytes, which would add a padding block.
   md5Update(context, block, sizeof(block));
   for (U32 i = 0; i < 4; i++)
      digest[i] = context.state[i];
}

void NetInterface::handleConnectChallengeRequest(const NetAddress* address, BitStream* stream)
{
   char addressText[256];
   Net::addressToString(address, addressText);
   handshakeLog("Got Connect challenge Request from %s", addressText);
   if (!mAllowConnections)
      return;
   U32 sequence = 0;
   stream->read(&sequence);
   // The reply limit is tested last, so a malformed packet does not use up an answer of its
   // address.
   if (!stream->isValid() || !allowReply(address))
      return;
   U32 digest[4];
   computeNetMD5(address, sequence, digest);
   BitStream* out = beginPacket(ConnectChallengeResponse);
   // The sequence is echoed because the client finds its pending connection by it.
   out->write(sequence);
   for (U32 word : digest)
      out->write(word);
   sendStream(address, out);
}

void NetInterface::handleConnectRequest(const NetAddress* address, BitStream* stream)
{
   if (!mAllowConnections)
      return;
   handshakeLog("Got Connect Request");
   U32 sequence = 0;
   stream->read(&sequence);
   if (!stream->isValid())
      return;

   // The accept was lost: send it again, without a new connection.
   NetConnection* existing = NetConnection::lookup(address);
   if (existing && existing->getHandshakeSequence() == sequence)
   {
      // Repeated accepts share the allowance with challenge responses. The first accept, at the
      // end of this method, does not draw on it.
      if (allowReply(address))
         sendConnectAccept(existing);
      return;
   }

   U32 digest[4], expected[4];
   for (U32& word : digest)
      stream->read(&word);
   // The digest is recomputed from the source address of this datagram, so one obtained under
   // another address or port, or for another sequence, does not match. A mismatch is dropped
   // without an answer.
   computeNetMD5(address, sequence, expected);
   if (!stream->isValid() || Platform::memcmp(digest, expected, sizeof(digest)) != 0)
      return;

   // A newer attempt from the same address replaces the connection; an older one is stale.
   if (existing)
   {
      // The signed difference orders the attempts even across a wrap of the counter. With 20000
      // existing, a request with 12000 gives 8000 and is dropped, while 25000 gives -5000 and
      // replaces it. An existing 4294967290 against a new 10 gives -16, so the new one wins. Equal
      // sequences were handled above.
      if (S32(existing->getHandshakeSequence() - sequence) > 0)
         return;
      existing->deleteObject();
   }

   // Connections that wait for the server's script are limited before anything is built.
   if (!hasRoomForPendingConnection(address))
   {
      refuseConnection(address, sequence, "CR_SERVER_BUSY");
      return;
   }

   // Only a connection class that peers may create is built.
   char className[BitStream::StringBufferSize];
   stream->readString(className);
   AbstractClassRep* rep = stream->isValid() ? AbstractClassRep::findClassRep(className) : nullptr;
   // The class test comes before create, so no object of an unrelated class is constructed, and it
   // is also what makes the static cast valid.
   NetConnection* connection = rep && rep->isClass(NetConnection::getStaticClassRep())
                                  ? static_cast<NetConnection*>(rep->create())
                                  : nullptr;
   if (!connection || !connection->canRemoteCreate())
   {
      if (takeLogLine())
         Con::errorf("NetInterface::handleConnectRequest - refused connection class '%s'", className);
      // An object that was never registered is freed with plain delete, which does nothing for
      // null. Once registerObject has succeeded, deleteObject is used instead.
      delete connection;
      return;
   }
   if (!connection->registerObject())
   {
      delete connection;
      return;
   }
   SimObjectUse use(connection);
   connection->setNetAddress(address);
   connection->setNetworkConnection(true);
   // The sequence must be set before sendConnectAccept, which writes it into the packet. It is
   // also how a repeated request for this connection is recognised.
   connection->setHandshakeSequence(sequence);

   const char* error = "";
   if (!connection->readConnectRequest(stream, &error))
   {
      refuseConnection(address, sequence, error ? error : "");
      if (connection->isRegistered())
         connection->deleteObject();
      return;
   }
   connection->onConnectionEstablished(false);
   if (!connection->isRegistered())
      return;
   connection->setEstablished();
   connection->setConnectSequence(sequence);
   // If this packet is lost, the client sends its connect request again and the check for an
   // existing connection near the top repeats the accept.
   sendConnectAccept(connection);
}

void NetInterface::sendConnectAccept(NetConnection* connection)
{
   BitStream* stream = beginPacket(ConnectAccept);
   stream->write(connection->getHandshakeSequence());
   connection->writeConnectAccept(stream);
   sendStream(connection->getNetAddress(), stream);
}

void NetInterface::refuseConnection(const NetAddress* address, U32 sequence, const char* reason)
{
   char addressText[256];
   Net::addressToString(address, addressText);
   handshakeLog("Refused the connection of %s: %s", addressText, reason[0] ? reason : "(no reason given)");
   // Without a reason the peer is told nothing, so its attempt goes on until its own sends run
   // out.
   if (!reason[0])
      return;
   BitStream* stream = beginPacket(ConnectReject);
   stream->write(sequence);
   stream->writeString(reason);
   sendStream(address, stream);
}

bool NetInterface::hasRoomForPendingConnection(const NetAddress* address)
{
   S32 total = 0;
   S32 fromAddress = 0;
   for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNext())
   {
      // Only connections made by remote clients that are not yet accepted count; those to a server
      // and those not over the network are passed over.
      if (walk->isConnectionToServer() || !walk->isNetworkConnection() || walk->isAccepted())
         continue;
      total++;
      // Only the IP address is compared, not the port, so many ports of one host share a single
      // limit.
      if (Platform::memcmp(walk->getNetAddress()->netNum, address->netNum, sizeof(address->netNum)) == 0)
         fromAddress++;
   }
   // The new connection is not in the counts yet, hence the strict comparison: with a limit of 8,
   // seven waiting from one address leave room for one more, and eight do not.
   return total < smMaxPendingConnections && fromAddress < smMaxPendingConnectionsPerAddress;
}

//------------------------------------------------------------------------------------------------
// Either side

void NetInterface::sendDisconnectPacket(NetConnection* connection, const char* reason)
{
   handshakeLog("Issuing Disconnect packet.");
   BitStream* stream = beginPacket(Disconnect);
   // The sequence lets the receiver tell which connection is meant. The packet is sent once and
   // not acknowledged, so a peer that misses it is left to its own time-out.
   stream->write(connection->getHandshakeSequence());
   stream->writeString(reason);
   sendStream(connection->getNetAddress(), stream);
}

void NetInterface::handleDisconnect(const NetAddress* address, BitStream* stream)
{
   NetConnection* connection = NetConnection::lookup(address);
   if (!connection)
      return;
   U32 sequence = 0;
   stream->read(&sequence);
   char reason[BitStream::StringBufferSize];
   stream->readString(reason);
   // A delayed disconnect for an earlier connection from the same address and port carries another
   // sequence and must not end the current one.
   if (!stream->isValid() || sequence != connection->getHandshakeSequence())
      return;
   SimObjectUse use(connection);
   connection->onDisconnect(reason);
   if (connection->isRegistered())
      connection->deleteObject();
}

//------------------------------------------------------------------------------------------------
// Per frame

void NetInterface::sendPackets(bool toServer)
{
   NetObject::collectDirtyMasks();
   Vector<SimObjectId> ids;
   snapshotEstablished(ids);
   for (SimObjectId id : ids)
   {
      NetConnection* connection = findConnection(id);
      // Everything is tested again for each id, because sending on one connection may have deleted
      // or changed another since the ids were collected.
      if (connection && connection->isEstablished() && connection->isConnectionToServer() == toServer &&
          (connection->isLocalConnection() || connection->isNetworkConnection()))
      {
         SimObjectUse use(connection);
         connection->checkPacketSend(false);
      }
   }
}

void NetInterface::sendToServer()
{
   sendPackets(true);
}

void NetInterface::sendToClients()
{
   sendPackets(false);
}

void NetInterface::checkTimeouts()
{
   // The look-ups are checked on every call, ahead of the interval test, so a resolved name starts
   // its handshake without waiting for the next pass.
   if (!mAddressLookups.empty())
      checkAddressLookups();
   const U32 time = Platform::getVirtualMilliseconds();
   if (time - mLastTimeoutCheckTime <= TimeoutCheckInterval)
      return;

   // Pending connections: the hooks may run script that starts or ends others, so the walk
   // is over a copy of the list.
   Vector<SimObjectId> pending = mPendingConnections;
   for (SimObjectId id : pending)
   {
      NetConnection* connection = findConnection(id);
      if (!connection)
         continue;
      const U32 state = connection->getConnectionState();
      if (state != NetConnection::AwaitingChallengeResponse && state != NetConnection::AwaitingConnectResponse)
         continue;
      // Resends happen only during a pass, so the real gap is longer than the retry time. For a
      // packet sent at 10000 with passes at 11501 and 13002, the first sees 1501 ms and waits, the
      // second sees 3002 ms and sends again.
      if (time - connection->getConnectLastSendTime() <= ConnectRetryTime)
         continue;
      // The fifth send also gets its full retry time for an answer before the attempt is given up.
      if (connection->getConnectSendCount() >= MaxConnectSends)
      {
         SimObjectUse use(connection);
         removePendingConnection(connection);
         connection->onConnectTimedOut();
         if (connection->isRegistered())
            connection->deleteObject();
      }
      else if (state == NetConnection::AwaitingChallengeResponse)
         sendConnectChallengeRequest(connection);
      else
         sendConnectRequest(connection);
   }
   mLastTimeoutCheckTime = time;

   Vector<SimObjectId> established;
   snapshotEstablished(established);
   for (SimObjectId id : established)
   {
      NetConnection* connection = findConnection(id);
      // The connection itself decides whether it has been silent for too long; every one is judged
      // against the time taken at the start of the pass.
      if (!connection || !connection->checkTimeout(time))
         continue;
      SimObjectUse use(connection);
      connection->onTimedOut();
      if (connection->isRegistered())
         connection->deleteObject();
   }
}

ConsoleFunction(allowConnections, void, 2, 2)
{
   // Switching this off leaves established connections alone. Challenge and connect requests then
   // go unanswered, including a repeated connect request whose accept was lost.
   GNet->setAllowsConnections(Platform::atob(argv[1]));
}

ConsoleMethod(NetConnection, connect, void, 3, 3)
{
   // For a console method the first two arguments are the method name and the object, so the
   // address text is the third.
   GNet->connectTo(object, argv[2]);
}
