// NetInterface: the connectionless side of the game's UDP port. Every received datagram goes
// to the connection registered for its source address (first bit 1), or by its first byte to
// the connect handshake (26-38) or to the server-query handler (0-22). It runs the four-way
// connect handshake, resends and times out pending outgoing connections, and drives the
// per-frame packet sending and time-outs of every established connection.
//
// The server keeps no state for a challenge: its answer is a digest of the client's address,
// port and handshake sequence under a secret of 12 random words, and a connect request counts
// only when it carries the digest of its own source address. A spoofed source thus gets no
// connection, and a flood of challenge requests costs the server nothing but the answers.
//
// Handshake packets: a U8 type (its lowest bit 0), then U32 values least significant first and
// strings in the bit stream's string coding:
//    26 challenge request   client  sequence
//    30 challenge response  server  sequence, 4 x U32 digest
//    32 connect request     client  sequence, digest, connection class name, the connection's
//                                   connect request data
//    34 connect reject      server  sequence, reason
//    36 connect accept      server  sequence, the connection's connect accept data
//    38 disconnect          either  sequence, reason
#pragma once

#include "console/simObject.h"
#include "core/vector.h"
#include "platform/event.h"
#include "platform/types.h"

class BitStream;
class NetConnection;

class NetInterface
{
public:
   enum PacketType
   {
      MaxInfoPacketType = 22, ///< 0 up to this are server-query packets
      ConnectChallengeRequest = 26,
      ConnectChallengeResponse = 30,
      ConnectRequest = 32,
      ConnectReject = 34,
      ConnectAccept = 36,
      Disconnect = 38,
   };

   enum
   {
      TimeoutCheckInterval = 1500, ///< ms of virtual time between checkTimeouts passes
      ConnectRetryTime = 2500,     ///< ms before a handshake packet is sent again
      MaxConnectSends = 5,         ///< sends of one handshake packet before the attempt ends
      RandomWordCount = 12,        ///< secret words of the challenge digest
      DefaultMaxPendingConnections = 32,
      DefaultMaxPendingConnectionsPerAddress = 8,
   };

   /// $Pref::Net::MaxPendingConnections and $Pref::Net::MaxPendingConnectionsPerAddress: how
   /// many connections made by connect requests may wait for the server's script to take
   /// them into the game (NetConnection::isAccepted), in all and from one IP address. A
   /// request beyond either is refused with "CR_SERVER_BUSY"; what has been accepted does not
   /// count. So a peer that runs handshakes from many ports and then stays silent ties up a
   /// bounded amount of memory until the time-outs free it.
   static S32 smMaxPendingConnections;
   static S32 smMaxPendingConnectionsPerAddress;

   NetInterface();
   virtual ~NetInterface() = default;

   /// Hands the datagram to its connection, the handshake or the info packet handler.
   virtual void processPacketReceiveEvent(const PacketReceiveEvent* event);
   /// A server-query packet (type 0-22); the base does nothing.
   virtual void handleInfoPacket(const NetAddress* address, U8 packetType, BitStream* stream);

   /// Starts the handshake of a registered client connection whose address is set.
   void startConnection(NetConnection* connection);
   /// Starts the handshake of a registered client connection to the address text (the script
   /// method connect). A host name is looked up off the main thread and the handshake starts
   /// once it is found (checkTimeouts watches the look-up); a text that is no address, or a
   /// name not found, prints "NetConnection::connect: invalid address - %s" and ends the
   /// attempt through the connection's handleStartupError("Invalid address").
   void connectTo(NetConnection* connection, const char* addressText);
   /// Tells the connection's peer that the connection ends, with the reason.
   void sendDisconnectPacket(NetConnection* connection, const char* reason);
   /// A connection that is being removed leaves the handshake and the name look-ups.
   void forgetConnection(const NetConnection* connection);

   void setAllowsConnections(bool allow) { mAllowConnections = allow; }
   bool doesAllowConnections() const { return mAllowConnections; }

   /// Lets the established connections to the server (sendToServer) or to clients
   /// (sendToClients) send a packet when their rate allows.
   void sendToServer();
   void sendToClients();
   /// Starts the connections whose host name was found; resends and times out pending
   /// connections and times out silent established ones. Runs every frame; the time-outs act
   /// at most every TimeoutCheckInterval ms.
   void checkTimeouts();

   /// The challenge digest of (address, sequence) under the secret words.
   void computeNetMD5(const NetAddress* address, U32 sequence, U32 digest[4]);

protected:
   // Client side of the handshake.
   void sendConnectChallengeRequest(NetConnection* connection);
   void handleConnectChallengeResponse(const NetAddress* address, BitStream* stream);
   void sendConnectRequest(NetConnection* connection);
   void handleConnectAccept(const NetAddress* address, BitStream* stream);
   void handleConnectReject(const NetAddress* address, BitStream* stream);
   // Server side.
   void handleConnectChallengeRequest(const NetAddress* address, BitStream* stream);
   void handleConnectRequest(const NetAddress* address, BitStream* stream);
   void sendConnectAccept(NetConnection* connection);
   /// Logs the refusal (within the handshake log's rate limit) and tells the peer the reason,
   /// unless it is empty.
   void refuseConnection(const NetAddress* address, U32 sequence, const char* reason);
   /// Whether one more pending connection from that address stays within the limits.
   bool hasRoomForPendingConnection(const NetAddress* address);
   // Either side.
   void handleDisconnect(const NetAddress* address, BitStream* stream);

   /// The pending connection to that address with that handshake sequence, or null.
   NetConnection* findPendingConnection(const NetAddress* address, U32 sequence);
   void addPendingConnection(NetConnection* connection);
   void removePendingConnection(NetConnection* connection);
   /// Sends the packet checkPacketSend would send, for every established connection on that
   /// side that is local or networked.
   void sendPackets(bool toServer);
   /// Draws the secret words on first use.
   void initRandomData();
   /// The connections whose address text waits for its host name.
   void checkAddressLookups();
   void failConnect(NetConnection* connection, const char* addressText);
   bool isLookingUp(const NetConnection* connection) const;

   struct AddressLookup
   {
      SimObjectId connection;
      char address[256];
   };
   Vector<AddressLookup> mAddressLookups;

   /// Ids of the outgoing connections in the handshake; an id whose object is gone is skipped
   /// and dropped.
   Vector<SimObjectId> mPendingConnections;
   U32 mLastTimeoutCheckTime;
   U32 mRandomData[RandomWordCount];
   bool mRandomDataInitialized;
   bool mAllowConnections;
};

/// The game's net interface.
extern NetInterface* GNet;
