// Loopback ports for the socket tests and the network benchmark: binding a socket to a port
// the system picks, and finding a port that was free a moment ago.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

/// Binds fd to a free loopback port; the port number.
inline int bindLoopback(int fd)
{
   sockaddr_in address = {};
   address.sin_family = AF_INET;
   address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
   ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
   socklen_t size = sizeof(address);
   getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
   return ntohs(address.sin_port);
}

/// A port that was free a moment ago on loopback, of the given socket type.
inline int freePort(int type = SOCK_STREAM)
{
   const int fd = ::socket(AF_INET, type, 0);
   const int port = bindLoopback(fd);
   ::close(fd);
   return port;
}
