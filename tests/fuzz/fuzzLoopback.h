// The client end of the socket fuzz targets: a listener port that no concurrent connection can
// take, a connect that survives the fuzzer's timer signal, reading replies without waiting,
// and closing by reset.
#pragma once

#include "platform/types.h"
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

/// A free port below the ephemeral range: the other socket targets, running at the same time,
/// connect from ephemeral ports by the thousand and could take one between this check and the
/// listener's bind.
inline int freeListenPort()
{
   for (int port = 20000 + ::getpid() % 5000;; port++)
   {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address = {};
      address.sin_family = AF_INET;
      address.sin_port = htons(U16(port));
      const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
      ::close(fd);
      if (free)
         return port;
   }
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
