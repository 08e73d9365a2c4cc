// Sockets on POSIX: the plain socket operations, queued sends, the UDP port and the journal
// hooks. The watched TCP sockets and name look-ups are in linuxNetTcp.cpp, the address texts in
// linuxNetAddress.cpp.
#include "platformLinux/linuxNet.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// InvalidSocket while no UDP port is open; process, pollFds and sendto test for that.
NetSocket sUdpSocket = InvalidSocket;
/// No IPX socket is ever opened; IPX exists only as an address type.
NetSocket sIpxSocket = InvalidSocket;
U16 sOwnPort = 0;
/// This machine's IPv4 addresses (network byte order), read when the UDP port opens: our own
/// broadcasts come back from an interface address.
Vector<U32> sLocalAddresses;
// One event is reused for each datagram, so its contents last only until the next one arrives.
PacketReceiveEvent sPacketEvent;

void readLocalAddresses()
{
   // Cleared before the query, so a failed getifaddrs leaves an empty list and isOwnDatagram then
   // recognises loopback only.
   sLocalAddresses.clear();
   ifaddrs* list = nullptr;
   if (getifaddrs(&list) != 0)
      return;
   // An interface without an address has a null ifa_addr, and other families such as IPv6 are
   // listed too.
   for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
      if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET)
         sLocalAddresses.push_back(reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr);
   freeifaddrs(list);
}

/// A datagram this port sent itself: our port, from loopback or one of our interfaces.
bool isOwnDatagram(const sockaddr_in& from)
{
   if (ntohs(from.sin_port) != sOwnPort)
      return false;
   const U32 address = from.sin_addr.s_addr;
   if ((ntohl(address) >> 24) == 127)
      return true;
   for (U32 local : sLocalAddresses)
      if (local == address)
         return true;
   return false;
}

// Must wrap the system call directly, because lastError reads errno and another call in between
// could overwrite it.
Net::Error check(int result)
{
   return result < 0 ? LinuxNet::lastError() : Net::NoError;
}

// Empties the socket's queue in one pass and stops when recvfrom fails, normally because nothing
// is left. The socket has to be non-blocking, as openPort makes it, or the last recvfrom would
// stall the main loop.
void receiveDatagrams()
{
   for (;;)
   {
      sockaddr_in from = {};
      socklen_t fromSize = sizeof(from);
      // MSG_TRUNC answers the datagram's real length, so a datagram larger than an event holds
      // is dropped instead of being posted cut.
      const ssize_t length = recvfrom(sUdpSocket, sPacketEvent.data, MaxPacketDataSize, MSG_TRUNC,
                                      reinterpret_cast<sockaddr*>(&from), &fromSize);
      if (length < 0)
         return;
      if (from.sin_family != AF_INET || length == 0 || length > ssize_t(MaxPacketDataSize) || isOwnDatagram(from))
         continue;
      LinuxNet::fromSockAddr(from, sPacketEvent.sourceAddress);
      sPacketEvent.size = U16(PacketReceiveEvent::BaseSize + length);
      if (Game)
         Game->postEvent(&sPacketEvent);
   }
}

// Owns its records, which are allocated one by one: a record pointer survives growth of the vector
// and is valid until dropRecord deletes it.
Vector<LinuxNet::SocketRecord*> sRecords;
} // namespace

namespace LinuxNet
{
Vector<SocketRecord*>& records()
{
   return sRecords;
}

SocketRecord* findRecord(NetSocket socket, bool create)
{
   for (SocketRecord* record : sRecords)
      if (record->socket == socket)
         return record;
   if (!create)
      return nullptr;
   SocketRecord* record = new SocketRecord;
   record->socket = socket;
   record->watch = WatchNone;
   record->pendingStart = 0;
   sRecords.push_back(record);
   return record;
}

U32 pollFds(pollfd* fds, U32 room)
{
   U32 count = 0;
   if (sUdpSocket != InvalidSocket && count < room)
      fds[count++] = {int(sUdpSocket), POLLIN, 0};
   for (const SocketRecord* record : sRecords)
   {
      if (count == room)
         break;
      // POLLOUT is asked for only with unsent bytes or a connect under way. An idle connected
      // socket is nearly always writable and would end every wait at once.
      short events = record->pending.size() > record->pendingStart ? POLLOUT : 0;
      if (record->watch == WatchConnecting)
         events |= POLLOUT;
      else if (record->watch == WatchListen || record->watch == WatchConnected)
         events |= POLLIN;
      // WatchEnded sockets with nothing queued are left out. A socket closed by its peer stays
      // readable and would keep waking the wait until its owner closes it.
      if (events)
         fds[count++] = {int(record->socket), events, 0};
   }
   return count;
}

// Frees the record only; the descriptor stays open, and closeSocket closes it afterwards.
void dropRecord(NetSocket socket)
{
   for (U32 i = 0; i < sRecords.size(); i++)
      if (sRecords[i]->socket == socket)
      {
         delete sRecords[i];
         sRecords.erase(i);
         return;
      }
}

Net::Error lastError()
{
   // EINPROGRESS is how a non-blocking connect reports that it has started, so startConnect can
   // treat it as pending and not as a failure.
   return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS ? Net::WouldBlock : Net::UnknownError;
}

// True covers both an emptied queue and a system buffer that is full for now. On a real error the
// queue is discarded, since those bytes can no longer be delivered.
bool flushPending(SocketRecord& record)
{
   while (record.pendingStart < record.pending.size())
   {
      // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE,
      // which ends the process by default.
      const ssize_t sent = ::send(record.socket, record.pending.address() + record.pendingStart,
                                  record.pending.size() - record.pendingStart, MSG_NOSIGNAL);
      if (sent < 0)
      {
         if (lastError() == Net::WouldBlock)
            return true;
         record.pending.clear();
         record.pendingStart = 0;
         return false;
      }
      // A partial send only moves the start: with 1000 bytes queued and 600 taken, pendingStart
      // becomes 600 and the next round offers the other 400. The vector is cleared once all is
      // sent, so the unsent amount is size minus pendingStart.
      record.pendingStart += U32(sent);
   }
   record.pending.clear();
   record.pendingStart = 0;
   return true;
}

void toSockAddr(const NetAddress& address, sockaddr_in& out)
{
   out = {};
   out.sin_family = AF_INET;
   out.sin_port = htons(address.port);
   // netNum already holds the address in network byte order, so it is copied as is; only the port
   // is converted.
   Platform::memcpy(&out.sin_addr.s_addr, address.netNum, 4);
}

void fromSockAddr(const sockaddr_in& in, NetAddress& out)
{
   out = {};
   out.type = 0;
   Platform::memcpy(out.netNum, &in.sin_addr.s_addr, 4);
   out.port = ntohs(in.sin_port);
}

bool journalPlaying()
{
   return Game && Game->journalMode == GameInterface::JournalPlay;
}

// The journal's U32 items are written and read here through the game object's journal stream,
// little-endian, in the order the values arise.
bool readJournalValue(S32& value)
{
   if (!journalPlaying())
      return false;
   // At the journal's end the socket value reads as an invalid handle.
   U32 bits = 0;
   value = Game->readJournalU32(bits) ? S32(bits) : -1;
   return true;
}

// Callers try readJournalValue first and, when it returns false, do the real work and record its
// result here. Each read needs exactly one matching write in the same order, or later values shift
// during replay. A value of -1 is stored as 0xFFFFFFFF and reads back as -1.
void recordJournalValue(S32 value)
{
   if (Game && Game->journalMode == GameInterface::JournalRecord)
      Game->writeJournalU32(U32(value));
}
} // namespace LinuxNet

namespace Net
{
bool init()
{
   return true;
}

void shutdown()
{
   // Look-ups go first, because shutdownTcp closes the sockets that are still waiting for a name.
   // The loop below then closes the sockets that have records.
   LinuxNet::shutdownTcp();
   LinuxNet::shutdownNameLookups();
   closePort();
   // closeSocket drops the record, which is what shrinks the list and ends the loop.
   while (!sRecords.empty())
      closeSocket(sRecords.last()->socket);
}

U16 getOwnPort()
{
   return sOwnPort;
}

bool openPort(S32 port)
{
   if (port < 0 || port > 65535)
   {
      Con::errorf("Net::openPort - port %d is not a UDP port (0-65535)", port);
      return false;
   }
   // Opening replaces a port that is already open.
   closePort();
   sOwnPort = U16(port);
   sUdpSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
   if (sUdpSocket == InvalidSocket)
   {
      Con::printf("Unable to initialize UDP - error %d", S32(LinuxNet::lastError()));
      return false;
   }
   // Each step runs only if the ones before it succeeded, so error keeps the first failure and a
   // single branch cleans up.
   Error error = bind(sUdpSocket, U16(port));
   if (error == NoError)
      error = setBufferSize(sUdpSocket, UdpBufferSize);
   if (error == NoError)
      error = setBroadcast(sUdpSocket, true);
   if (error == NoError)
      error = setBlocking(sUdpSocket, false);
   if (error != NoError)
   {
      ::close(sUdpSocket);
      sUdpSocket = InvalidSocket;
      Con::printf("Unable to initialize UDP - error %d", S32(error));
      return false;
   }
   readLocalAddresses();
   // Port 0 lets the system pick one: the port actually bound is the one that counts as ours.
   sockaddr_in bound = {};
   socklen_t boundSize = sizeof(bound);
   // With openPort(0), sOwnPort is 0 up to here and becomes, say, 40123. isOwnDatagram needs that
   // real number.
   if (getsockname(sUdpSocket, reinterpret_cast<sockaddr*>(&bound), &boundSize) == 0)
      sOwnPort = ntohs(bound.sin_port);
   Con::printf("UDP initialized on port %d", S32(sOwnPort));
   return true;
}

void closePort()
{
   if (sIpxSocket != InvalidSocket)
      ::close(sIpxSocket);
   if (sUdpSocket != InvalidSocket)
      ::close(sUdpSocket);
   // Resetting both handles makes a second call harmless; otherwise it could close a descriptor
   // number the system has since given to something else.
   sIpxSocket = InvalidSocket;
   sUdpSocket = InvalidSocket;
}

void process()
{
   if (sUdpSocket != InvalidSocket)
      receiveDatagrams();
   LinuxNet::processTcp();
   LinuxNet::processNameLookups();
}

Error sendto(const NetAddress& address, const U8* buffer, S32 size)
{
   if (LinuxNet::journalPlaying())
      return NoError;
   // An IPX address selects sIpxSocket, which is never opened, so the send ends in UnknownError.
   const NetSocket socket = address.type == 0 ? sUdpSocket : sIpxSocket;
   if (socket == InvalidSocket || size < 0)
      return UnknownError;
   sockaddr_in to;
   LinuxNet::toSockAddr(address, to);
   return check(int(::sendto(socket, buffer, size_t(size), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                             sizeof(to))));
}

NetSocket openSocket()
{
   // The socket starts out blocking; callers that poll it switch it with setBlocking. SOCK_CLOEXEC
   // keeps it from being inherited by programs this process starts.
   const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
   if (fd < 0)
      return InvalidSocket;
   // A listener reopened on its port must not wait for the old connections' TIME_WAIT to end;
   // a port that another socket listens on stays refused.
   const int on = 1;
   setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
   return fd;
}

Error closeSocket(NetSocket socket)
{
   if (socket == InvalidSocket)
      return NotASocket;
   if (LinuxNet::SocketRecord* record = LinuxNet::findRecord(socket, false))
   {
      // One last attempt to send what is queued. Whatever the system does not take now is lost
      // with the record.
      LinuxNet::flushPending(*record);
      // Dropped before the close because the system may reuse the number for the next socket,
      // which would then inherit the old watch state and queued bytes.
      LinuxNet::dropRecord(socket);
   }
   return check(::close(socket));
}

NetSocket accept(NetSocket acceptSocket, NetAddress* remoteAddress)
{
   sockaddr_in from = {};
   socklen_t fromSize = sizeof(from);
   // The new socket does not inherit the listener's non-blocking mode on Linux, so
   // acceptConnections sets it. With a non-blocking listener, InvalidSocket also means that no
   // connection is waiting.
   const int fd = ::accept4(acceptSocket, reinterpret_cast<sockaddr*>(&from), &fromSize, SOCK_CLOEXEC);
   if (fd < 0)
      return InvalidSocket;
   if (remoteAddress)
      LinuxNet::fromSockAddr(from, *remoteAddress);
   return fd;
}

bool isBindAddressUsable()
{
   const char* text = Con::getVariable("Pref::Net::BindAddress");
   in_addr parsed;
   // An empty setting counts as usable, since bind then takes the default address. For a text that
   // does not parse, bind warns and falls back to all interfaces, so this is how to detect it
   // beforehand.
   return !text[0] || inet_aton(text, &parsed) != 0;
}

Error bind(NetSocket socket, U16 port)
{
   sockaddr_in address = {};
   address.sin_family = AF_INET;
   address.sin_port = htons(port);
   address.sin_addr.s_addr = INADDR_ANY;
   const char* text = Con::getVariable("Pref::Net::BindAddress");
   if (!text[0])
      Con::printf("Binding server port to default IP");
   else if (inet_aton(text, &address.sin_addr))
      Con::printf("Binding server port to %s", text);
   else
   {
      Con::warnf("inet_addr() failed for %s while binding!", text);
      address.sin_addr.s_addr = INADDR_ANY;
   }
   return check(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
}

Error listen(NetSocket socket, S32 maxConcurrentListens)
{
   return check(::listen(socket, maxConcurrentListens));
}

// Sets the receive buffer first and leaves the send buffer alone if that fails.
Error setBufferSize(NetSocket socket, S32 bufferSize)
{
   Error error = check(setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bufferSize, sizeof(bufferSize)));
   if (error == NoError)
      error = check(setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &bufferSize, sizeof(bufferSize)));
   return error;
}

Error setBroadcast(NetSocket socket, bool broadcastEnable)
{
   const int on = broadcastEnable ? 1 : 0;
   // Without SO_BROADCAST the system refuses datagrams sent to a broadcast address.
   return check(setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)));
}

Error setBlocking(NetSocket socket, bool blockingIO)
{
   // The current flags are read first so that only O_NONBLOCK changes.
   const int flags = fcntl(socket, F_GETFL);
   if (flags < 0)
      return LinuxNet::lastError();
   return check(fcntl(socket, F_SETFL, blockingIO ? flags & ~O_NONBLOCK : flags | O_NONBLOCK));
}

// NoError means the bytes were taken by the system or queued here, not that they arrived. After
// WouldBlock nothing of the buffer was kept, so the caller may offer all of it again.
Error send(NetSocket socket, const U8* buffer, S32 bufferSize)
{
   if (socket == InvalidSocket)
      return NotASocket;
   if (bufferSize <= 0)
      return NoError;
   LinuxNet::SocketRecord* record = LinuxNet::findRecord(socket, false);
   // Older bytes go first to keep the stream in order.
   if (record && !LinuxNet::flushPending(*record))
      return UnknownError;
   U32 sent = 0;
   // Bytes go straight out only when nothing is queued before them.
   if (!record || record->pending.empty())
   {
      const ssize_t result = ::send(socket, buffer, size_t(bufferSize), MSG_NOSIGNAL);
      if (result < 0 && LinuxNet::lastError() != WouldBlock)
         return UnknownError;
      sent = result < 0 ? 0 : U32(result);
      if (sent == U32(bufferSize))
         return NoError;
      // Nothing was queued, but bytes are left over, so the socket now needs a record to hold
      // them.
      record = LinuxNet::findRecord(socket, true);
   }
   // The rest of a partly sent buffer is always kept; a new buffer only while the queue has room.
   const U32 rest = U32(bufferSize) - sent;
   // If 600 of 1000 bytes went out, the other 400 are queued even past the limit: refusing them
   // would make the caller resend the 600.
   if (sent == 0 && record->pending.size() - record->pendingStart + rest > MaxPendingSendBytes)
      return WouldBlock;
   const U32 at = record->pending.size();
   record->pending.increment(rest);
   // The address is taken after increment, which may have moved the storage.
   Platform::memcpy(record->pending.address() + at, buffer + sent, rest);
   return NoError;
}

// NoError with zero bytes read means the peer closed the connection in order; drainConnection
// relies on this. On an error bytesRead is left untouched.
Error recv(NetSocket socket, U8* buffer, S32 bufferSize, S32* bytesRead)
{
   const ssize_t result = ::recv(socket, buffer, size_t(bufferSize), 0);
   if (result < 0)
      return LinuxNet::lastError();
   *bytesRead = S32(result);
   return NoError;
}
} // namespace Net
