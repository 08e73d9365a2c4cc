// The client end of the socket fuzz targets: a listener port that no concurrent target can
// take, a connect that survives the fuzzer's timer signal, reading replies without waiting,
// and closing by reset.
#pragma once

#include "../platform/loopbackPort.h"
#include "console/console.h"
#include "platform/types.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

/// Whether the last listener opened through listenOnFreePort failed to bind its port.
inline bool& listenRefused()
{
   static bool refused = false;
   return refused;
}

inline void watchListenErrors(S32 level, const char* line)
{
   if (std::strstr(line, "unable to listen on port"))
      listenRefused() = true;
}

/// Calls listen(port) (a console or debugger listener that prints "unable to listen on port"
/// when its bind fails) with one port after another until it listens; the port, or 0. A taken
/// port fails its bind and the next is tried, so the other socket targets running at the same
/// time never take it between a check and the bind.
inline int listenOnFreePort(const std::function<void(int port)>& listen)
{
   static bool watching = false;
   if (!watching)
   {
      Con::addConsumer(watchListenErrors);
      watching = true;
   }
   return listenOnSomePort([&](int port) {
      listenRefused() = false;
      listen(port);
      return !listenRefused();
   });
}

/// A socket connected to the loopback port, or -1. A connect interrupted by the fuzzer's timer
/// signal goes on in the background; its end is waited for.
inline int connectLoopback(int port)
{
   const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
   sockaddr_in to = {};
   to.sin_family = AF_INET;
   to.sin_port = htons(U16(port));
   to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) == 0)
      return fd;
   if (errno == EINTR)
   {
      pollfd p = {fd, POLLOUT, 0};
      int error = 0;
      socklen_t size = sizeof(error);
      while (::poll(&p, 1, -1) < 0 && errno == EINTR)
         ;
      if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
         return fd;
   }
   ::close(fd);
   return -1;
}

/// Reads and drops whatever arrived; false once the other end closed the connection.
inline bool dropReplies(int fd)
{
   char buffer[4096];
   pollfd p = {fd, POLLIN, 0};
   while (::poll(&p, 1, 0) > 0)
      if (::recv(fd, buffer, sizeof(buffer), 0) <= 0)
         return false;
   return true;
}

/// Closes with a reset, not an orderly close: thousands of connections a second would
/// otherwise leave the loopback ports in TIME_WAIT until none is left to connect from.
inline void closeByReset(int fd)
{
   const linger reset = {1, 0};
   ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
   ::close(fd);
}
