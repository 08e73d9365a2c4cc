// Network address texts: parsing "ip:", "ipx:" and plain forms (host names through the look-ups
// of linuxNetLookup.cpp), printing, comparing. IPX is an address type only: parsed, printed and
// compared, never sent.
#include "platformLinux/linuxNet.h"
#include "platform/platform.h"
#include <arpa/inet.h>
#include <netinet/in.h>

namespace
{
bool parseIpxAddress(const char* text, NetAddress& address)
{
   address.type = 1;
   Platform::memset(address.netNum, 0, sizeof(address.netNum));
   Platform::memset(address.nodeNum, 0xFF, sizeof(address.nodeNum));
   if (!Platform::stricmp(text, "broadcast"))
   {
      address.port = Net::DefaultPort;
      return true;
   }
   S32 port;
   if (Platform::sscanf(text, "broadcast:%d", &port) == 1)
   {
      address.port = U16(port);
      return true;
   }
   U32 net[4], node[6];
   port = Net::DefaultPort;
   const S32 fields = Platform::sscanf(text, "%2x%2x%2x%2x:%2x%2x%2x%2x%2x%2x:%d", &net[0], &net[1], &net[2], &net[3],
                                       &node[0], &node[1], &node[2], &node[3], &node[4], &node[5], &port);
   if (fields != 10 && fields != 11)
      return false;
   for (U32 i = 0; i < 4; i++)
      address.netNum[i] = U8(net[i]);
   for (U32 i = 0; i < 6; i++)
      address.nodeNum[i] = U8(node[i]);
   address.port = U16(port);
   return true;
}

/// Whether the text can be a host name: letters, digits, '-', '_' and '.', not empty.
bool isHostName(const char* host)
{
   if (!*host)
      return false;
   for (const char* c = host; *c; c++)
      if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-' ||
            *c == '_' || *c == '.'))
         return false;
   return true;
}

/// Whether the text is made of digits and dots only.
bool isNumeric(const char* host)
{
   for (const char* c = host; *c; c++)
      if (!((*c >= '0' && *c <= '9') || *c == '.'))
         return false;
   return true;
}

/// The host as an IPv4 address in network byte order: "broadcast", a dotted address, or a
/// name, looked up off the main thread.
Net::LookupResult resolveHost(const char* host, U32& address)
{
   if (!Platform::stricmp(host, "broadcast"))
   {
      address = INADDR_BROADCAST;
      return Net::LookupDone;
   }
   in_addr dotted;
   if (inet_pton(AF_INET, host, &dotted) == 1)
   {
      address = dotted.s_addr;
      return Net::LookupDone;
   }
   // Digits and dots are an address in one of the shorter forms ("10.1" is 10.0.0.1) or none:
   // never a name to ask the name service about.
   if (isNumeric(host))
   {
      if (inet_aton(host, &dotted) == 0)
         return Net::LookupFailed;
      address = dotted.s_addr;
      return Net::LookupDone;
   }
   if (!isHostName(host))
      return Net::LookupFailed;
   return LinuxNet::lookUpHostName(host, &address);
}
} // namespace

namespace Net
{
LookupResult lookUpAddress(const char* addressString, NetAddress* address)
{
   *address = {};
   if (!Platform::strnicmp(addressString, "ipx:", 4))
      return parseIpxAddress(addressString + 4, *address) ? LookupDone : LookupFailed;

   if (!Platform::strnicmp(addressString, "ip:", 3))
      addressString += 3;
   if (Platform::strlen(addressString) > 255)
      return LookupFailed;
   char host[256];
   Platform::strcpy(host, addressString);
   U16 port = DefaultPort;
   if (char* colon = Platform::strchr(host, ':'))
   {
      *colon = 0;
      port = U16(Platform::atoi(colon + 1));
   }
   U32 ip = 0;
   const LookupResult result = resolveHost(host, ip);
   if (result != LookupDone)
      return result;
   address->type = 0;
   Platform::memcpy(address->netNum, &ip, 4);
   address->port = port;
   return LookupDone;
}

bool stringToAddress(const char* addressString, NetAddress* address)
{
   return lookUpAddress(addressString, address) == LookupDone;
}

void addressToString(const NetAddress* address, char outString[256])
{
   const U8* net = address->netNum;
   const U8* node = address->nodeNum;
   if (address->type == 0)
   {
      if (net[0] == 255 && net[1] == 255 && net[2] == 255 && net[3] == 255)
         Platform::sprintf(outString, 256, "IP:Broadcast:%d", S32(address->port));
      else
         Platform::sprintf(outString, 256, "IP:%d.%d.%d.%d:%d", net[0], net[1], net[2], net[3], S32(address->port));
   }
   else
      Platform::sprintf(outString, 256, "IPX:%.2X%.2X%.2X%.2X:%.2X%.2X%.2X%.2X%.2X%.2X:%d", net[0], net[1], net[2],
                        net[3], node[0], node[1], node[2], node[3], node[4], node[5], S32(address->port));
}

bool compareAddresses(const NetAddress* a1, const NetAddress* a2)
{
   if (a1->type != a2->type || Platform::memcmp(a1->netNum, a2->netNum, sizeof(a1->netNum)) ||
       a1->port != a2->port)
      return false;
   return a1->type == 0 || !Platform::memcmp(a1->nodeNum, a2->nodeNum, sizeof(a1->nodeNum));
}
} // namespace Net
