// The engine's door to the network: one non-blocking UDP port for the game protocol, and TCP
// sockets for the telnet console, the telnet debugger and the script TCP objects.
//
// Everything the network delivers becomes a platform event, posted by Net::process once per
// main-loop pass: PacketReceiveEvent for every waiting datagram, and for the TCP sockets made
// by openListenPort and openConnectTo (and the connections they accept) ConnectedAcceptEvent,
// ConnectedReceiveEvent and ConnectedNotifyEvent. Their order on one socket is always: name
// look-up result (host names only), connect result, data, Disconnected; data a peer sent
// before closing is posted before the Disconnected.
//
// Sockets are non-blocking. A send the system cannot take whole keeps the rest queued and
// Net::process pushes it out later, so nothing accepted is lost. Socket handles and TCP send
// results go through the journal, so a recorded run replays without a network.
#pragma once

#include "platform/event.h"
#include "platform/types.h"

/// A system socket handle; it is also the tag the connected events carry.
typedef S32 NetSocket;
const NetSocket InvalidSocket = -1;

namespace Net
{
enum Error
{
   NoError = 0,
   WouldBlock = 3,   ///< the system's last error was would-block (or a connect in progress)
   NotASocket = 4,   ///< the handle was -1
   UnknownError = 5, ///< any other failure
};

enum
{
   DefaultPort = 28000,
   UdpBufferSize = 32768,
   ListenBacklog = 4,
   /// Bytes a socket may hold queued for sending; a send beyond it fails with WouldBlock.
   MaxPendingSendBytes = 1 << 20,
};

bool init();
void shutdown();

/// The port the UDP socket was last opened on (the one the system picked when asked for 0);
/// datagrams from this machine with it as their source port are our own and are not posted.
U16 getOwnPort();

// The UDP port.
/// Opens the UDP port (bound per $Pref::Net::BindAddress, 32768-byte buffers, broadcast,
/// non-blocking); true when a datagram socket is open.
bool openPort(S32 port);
void closePort();
/// Posts the waiting datagrams and the TCP results of the watched sockets; pushes queued sends.
void process();
Error sendto(const NetAddress& address, const U8* buffer, S32 size);

// Watched TCP sockets: their results arrive as connected events.
/// A listening socket whose connections are accepted by Net::process; -1 on failure.
NetSocket openListenPort(U16 port);
/// A socket with a connect (or a host-name look-up) under way; -1 on failure.
NetSocket openConnectTo(const char* addressString);
void closeConnectTo(NetSocket socket);
Error sendtoSocket(NetSocket socket, const U8* buffer, S32 size);

// Plain socket operations.
NetSocket openSocket();
Error closeSocket(NetSocket socket);
/// The new connection with the peer's address filled in; -1 when none is waiting or it failed.
NetSocket accept(NetSocket acceptSocket, NetAddress* remoteAddress);
/// Binds to the port on $Pref::Net::BindAddress, or on any address when that is empty or not
/// a dotted address (with a warning).
Error bind(NetSocket socket, U16 port);
/// Whether $Pref::Net::BindAddress is empty or a dotted address: services that must not fall
/// back to every interface open no listener otherwise.
bool isBindAddressUsable();
Error listen(NetSocket socket, S32 maxConcurrentListens);
Error setBufferSize(NetSocket socket, S32 bufferSize);
Error setBroadcast(NetSocket socket, bool broadcastEnable);
Error setBlocking(NetSocket socket, bool blockingIO);
/// NoError once the bytes are sent or queued; an error when the peer is gone or the queue is
/// full.
Error send(NetSocket socket, const U8* buffer, S32 bufferSize);
/// NoError with the count (0: the peer closed), else WouldBlock or another error.
Error recv(NetSocket socket, U8* buffer, S32 bufferSize, S32* bytesRead);

// Addresses.
enum LookupResult
{
   LookupDone,    ///< the address is filled in
   LookupPending, ///< a host name is being looked up: ask again later
   LookupFailed,  ///< the text is no address, or its host name was not found
};
/// Parses "ip:host:port", "host:port", "broadcast:port", "ipx:..." (any case) without ever
/// waiting: a host name is looked up on a thread of its own, and the answer is LookupPending
/// until that ends (the same text asked again later then answers). Names found are kept for
/// a while, so later texts with them answer at once.
LookupResult lookUpAddress(const char* addressString, NetAddress* address);
/// lookUpAddress answered LookupDone: true for every text without a host name, and for a
/// host name already found.
bool stringToAddress(const char* addressString, NetAddress* address);
/// The function the look-up threads call to find a host name's IPv4 address (network byte
/// order); null for the system's name service. Tests give one that answers late.
typedef bool (*HostResolver)(const char* host, U32* address);
void setHostResolver(HostResolver resolver);
/// Forgets the host names found or not found, except those being looked up now.
void forgetHostNames();
/// "IP:a.b.c.d:port", "IP:Broadcast:port" or "IPX:net:node:port"; outString holds 256 bytes.
void addressToString(const NetAddress* address, char outString[256]);
/// Equal type, net number and port, and for a non-IP address also node number.
bool compareAddresses(const NetAddress* a1, const NetAddress* a2);
} // namespace Net
