// Loopback ports for the socket tests and the network benchmark. A test's own peer socket binds
// port 0 and reads back the port the system gave it. The engine's listeners take the port they
// are told, so listenOnSomePort hands them one port after another until one is free: a port
// taken by a test running beside this one makes its bind fail, and the next port is tried. No
// port is ever bound, closed and handed on, so no other process can take it in between.
#pragma once

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

/// Binds fd to a port the system picks on loopback; the port number, or 0 when the bind failed.
inline int bindLoopback(int fd)
{
   sockaddr_in address = {};
   address.sin_family = AF_INET;
   address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
      return 0;
   socklen_t size = sizeof(address);
   if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return 0;
   return ntohs(address.sin_port);
}

/// Calls listen(port) with ports drawn from 20000-32767 (below the kernel's ephemeral range, so
/// no outgoing connection holds one) until it returns true; that port, or 0 when 200 ports in a
/// row were taken.
inline int listenOnSomePort(const std::function<bool(int port)>& listen)
{
   std::minstd_rand pick(unsigned(getpid()) * 7919u + unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
   std::uniform_int_distribution<int> range(20000, 32767);
   for (int attempt = 0; attempt < 200; attempt++)
   {
      const int port = range(pick);
      if (listen(port))
         return port;
   }
   return 0;
}
