// Watched TCP sockets: listening, connecting and connected sockets polled once per pass, whose
// results become connected events, and host-name look-ups that run on threads of their own.
//
// A look-up's thread writes only its own record; the main thread reads the record once the
// thread has ended. A cancelled look-up stays listed until its thread ends, but no longer
// names its socket, whose number the system may already have handed out again.
#include "platformLinux/linuxNet.h"
#include "console/console.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformThread.h"
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
using namespace LinuxNet;

struct HostLookup
{
   char host[256];
   NetSocket socket;  ///< InvalidSocket once cancelled
   U16 port;          ///< host byte order
   bool found;        ///< written by the look-up thread
   U32 address;       ///< the first IPv4 address found, network byte order
   Thread* thread;
   HostLookup* next;
};

/// Pending look-ups, newest first.
HostLookup* sLookups = nullptr;

ConnectedAcceptEvent sAcceptEvent;
ConnectedReceiveEvent sReceiveEvent;
ConnectedNotifyEvent sNotifyEvent;

void post(const PlatformEvent& event)
{
   if (Game)
      Game->postEvent(&event);
}

void postNotify(NetSocket socket, ConnectedNotifyState state)
{
   sNotifyEvent.tag = U32(socket);
   sNotifyEvent.state = state;
   post(sNotifyEvent);
}

void lookUpHost(void* arg)
{
   HostLookup* lookup = static_cast<HostLookup*>(arg);
   addrinfo hints = {};
   hints.ai_family = AF_INET;
   hints.ai_socktype = SOCK_STREAM;
   addrinfo* found = nullptr;
   if (getaddrinfo(lookup->host, nullptr, &hints, &found) == 0 && found)
   {
      lookup->address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
      lookup->found = true;
   }
   if (found)
      freeaddrinfo(found);
}

/// Starts the connect; false (with "Connect error") when it failed at once.
bool startConnect(NetSocket socket, U32 address, U16 port)
{
   sockaddr_in to = {};
   to.sin_family = AF_INET;
   to.sin_port = htons(port);
   to.sin_addr.s_addr = address;
   if (::connect(socket, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) < 0 && lastError() != Net::WouldBlock)
   {
      Con::printf("Connect error: %d", errno);
      return false;
   }
   findRecord(socket, true)->watch = WatchConnecting;
   return true;
}

/// A finished look-up connects its socket. On failure the socket stays open (its owner holds
/// the handle and closes it) but is no longer watched.
void finishLookup(const HostLookup& lookup)
{
   if (lookup.socket == InvalidSocket)
      return;
   if (!lookup.found)
   {
      findRecord(lookup.socket, true)->watch = WatchEnded;
      postNotify(lookup.socket, DNSFailed);
   }
   else if (startConnect(lookup.socket, lookup.address, lookup.port))
      postNotify(lookup.socket, DNSResolved);
   else
   {
      findRecord(lookup.socket, true)->watch = WatchEnded;
      postNotify(lookup.socket, ConnectFailed);
   }
}

void processLookups()
{
   for (HostLookup** link = &sLookups; *link;)
   {
      HostLookup* lookup = *link;
      if (lookup->thread->isAlive())
      {
         link = &lookup->next;
         continue;
      }
      delete lookup->thread;
      *link = lookup->next;
      finishLookup(*lookup);
      Memory::free(lookup);
   }
}

void acceptConnections(NetSocket listenSocket)
{
   for (;;)
   {
      const NetSocket socket = Net::accept(listenSocket, &sAcceptEvent.address);
      if (socket == InvalidSocket)
         return;
      Net::setBlocking(socket, false);
      findRecord(socket, true)->watch = WatchConnected;
      sAcceptEvent.portTag = U32(listenSocket);
      sAcceptEvent.connectionTag = U32(socket);
      post(sAcceptEvent);
   }
}

void finishConnect(SocketRecord& record)
{
   int error = 0;
   socklen_t size = sizeof(error);
   if (getsockopt(record.socket, SOL_SOCKET, SO_ERROR, &error, &size) < 0)
      error = errno;
   record.watch = error ? WatchEnded : WatchConnected;
   postNotify(record.socket, error ? ConnectFailed : Connected);
}

/// Posts everything waiting on the socket; an orderly close or a failure ends it with
/// Disconnected after the data that came before.
void drainConnection(SocketRecord& record)
{
   for (;;)
   {
      S32 count = 0;
      const Net::Error error = Net::recv(record.socket, sReceiveEvent.data, MaxPacketDataSize, &count);
      if (error == Net::WouldBlock)
         return;
      if (error != Net::NoError || count == 0)
      {
         record.watch = WatchEnded;
         record.pending.clear();
         record.pendingStart = 0;
         postNotify(record.socket, Disconnected);
         return;
      }
      sReceiveEvent.tag = U32(record.socket);
      sReceiveEvent.size = U16(ConnectedReceiveEvent::BaseSize + count);
      post(sReceiveEvent);
   }
}

void pollWatched()
{
   Vector<pollfd> fds;
   for (SocketRecord* record : records())
   {
      if (record->watch == WatchNone || record->watch == WatchEnded)
         continue;
      pollfd fd = {record->socket, S16(record->watch == WatchConnecting ? POLLOUT : POLLIN), 0};
      fds.push_back(fd);
   }
   if (fds.empty() || ::poll(fds.address(), fds.size(), 0) <= 0)
      return;
   for (const pollfd& fd : fds)
   {
      // Records may come and go while events are handled; look each one up again.
      SocketRecord* record = fd.revents ? findRecord(fd.fd, false) : nullptr;
      if (!record)
         continue;
      if (record->watch == WatchListen)
         acceptConnections(record->socket);
      else if (record->watch == WatchConnecting)
         finishConnect(*record);
      else if (record->watch == WatchConnected)
         drainConnection(*record);
   }
}

void flushAllPending()
{
   for (SocketRecord* record : records())
      if (!record->pending.empty())
         flushPending(*record);
}

/// Splits "host[:port]" after an optional "ip:" prefix; false for "ipx:" texts, texts of 256
/// characters or more and the broadcast host.
bool splitConnectAddress(const char* text, char host[256], U16& port)
{
   if (!Platform::strnicmp(text, "ipx:", 4))
      return false;
   if (!Platform::strnicmp(text, "ip:", 3))
      text += 3;
   if (Platform::strlen(text) > 255)
      return false;
   Platform::strcpy(host, text);
   port = Net::DefaultPort;
   if (char* colon = Platform::strchr(host, ':'))
   {
      *colon = 0;
      port = U16(Platform::atoi(colon + 1));
   }
   return Platform::stricmp(host, "broadcast") != 0;
}

NetSocket connectTo(const char* host, U16 port)
{
   const NetSocket socket = Net::openSocket();
   if (socket == InvalidSocket)
      return InvalidSocket;
   Net::setBlocking(socket, false);
   in_addr dotted;
   if (inet_pton(AF_INET, host, &dotted) == 1)
   {
      if (startConnect(socket, dotted.s_addr, port))
         return socket;
      Net::closeSocket(socket);
      return InvalidSocket;
   }
   HostLookup* lookup = static_cast<HostLookup*>(Memory::malloc(sizeof(HostLookup)));
   Platform::strcpy(lookup->host, host);
   lookup->socket = socket;
   lookup->port = port;
   lookup->found = false;
   lookup->address = 0;
   lookup->next = sLookups;
   sLookups = lookup;
   lookup->thread = new Thread(lookUpHost, lookup);
   return socket;
}
} // namespace

namespace LinuxNet
{
void processTcp()
{
   processLookups();
   pollWatched();
   flushAllPending();
}

void shutdownTcp()
{
   while (HostLookup* lookup = sLookups)
   {
      sLookups = lookup->next;
      delete lookup->thread;
      if (lookup->socket != InvalidSocket)
         Net::closeSocket(lookup->socket);
      Memory::free(lookup);
   }
}
} // namespace LinuxNet

namespace Net
{
NetSocket openListenPort(U16 port)
{
   S32 value;
   if (readJournalValue(value))
      return value;
   NetSocket socket = openSocket();
   if (socket != InvalidSocket)
   {
      const bool listening =
         bind(socket, port) == NoError && listen(socket, ListenBacklog) == NoError && setBlocking(socket, false) == NoError;
      if (listening)
         findRecord(socket, true)->watch = WatchListen;
      else
      {
         Con::errorf("Net::openListenPort - unable to listen on port %d", S32(port));
         closeSocket(socket);
         socket = InvalidSocket;
      }
   }
   recordJournalValue(socket);
   return socket;
}

NetSocket openConnectTo(const char* addressString)
{
   char host[256];
   U16 port;
   if (!splitConnectAddress(addressString, host, port))
      return InvalidSocket;
   S32 value;
   if (readJournalValue(value))
      return value;
   const NetSocket socket = connectTo(host, port);
   recordJournalValue(socket);
   return socket;
}

void closeConnectTo(NetSocket socket)
{
   if (journalPlaying() || socket == InvalidSocket)
      return;
   for (HostLookup* lookup = sLookups; lookup; lookup = lookup->next)
      if (lookup->socket == socket)
         lookup->socket = InvalidSocket;
   closeSocket(socket);
}

Error sendtoSocket(NetSocket socket, const U8* buffer, S32 size)
{
   S32 value;
   if (readJournalValue(value))
      return Error(value);
   const Error error = send(socket, buffer, size);
   recordJournalValue(error);
   return error;
}
} // namespace Net
