// Feeds arbitrary text to the network address parser, in the forms it answers without a
// name look-up: "ipx:" addresses, and hosts that are "broadcast" or made of digits and dots.
// Every address it parses must print as a text that parses back to the same address.
#include "platform/platformNet.h"
#include "../consoleStart.h"
#include <cstring>
#include <string>
#include <strings.h>

namespace
{
/// True when parsing the text could ask the name service.
bool needsLookup(const std::string& text)
{
   if (!strncasecmp(text.c_str(), "ipx:", 4))
      return false;
   std::string host = !strncasecmp(text.c_str(), "ip:", 3) ? text.substr(3) : text;
   host = host.substr(0, host.find(':'));
   return strcasecmp(host.c_str(), "broadcast") && host.find_first_not_of("0123456789.") != std::string::npos;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   std::string text(reinterpret_cast<const char*>(data), size);
   text = text.c_str(); // up to the first terminator, as the parser sees it
   if (needsLookup(text))
      return 0;
   NetAddress address;
   if (!Net::stringToAddress(text.c_str(), &address))
      return 0;

   char printed[256];
   Net::addressToString(&address, printed);
   NetAddress again;
   if (!Net::stringToAddress(printed, &again) || !Net::compareAddresses(&address, &again))
      __builtin_trap();
   return 0;
}
