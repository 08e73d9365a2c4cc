// Feeds arbitrary bytes to the telnet console as one client's keystrokes, over a loopback
// connection (the console reads its clients only through sockets): password lines, backspaces,
// line ends and over-long lines, with remote echo on. Typed script lines are not run: no game
// takes the posted events.
#include "../consoleStart.h"
#include "fuzzLoopback.h"
#include "console/telnetConsole.h"
#include "platform/platformNet.h"
#include <algorithm>

namespace
{
int gPort = 0;

void startTelnet()
{
   if (gPort)
      return;
   startConsole();
   Con::setVariable("Pref::Net::BindAddress", "");
   Con::setVariable("Con::Prompt", "% ");
   Net::init();
   TelnetConsole::create();
   gPort = listenOnFreePort([](int port) { TelConsole->setTelnetParameters(port, "secret", "listen", true); });
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startTelnet();
   const int fd = connectLoopback(gPort);
   if (fd < 0)
      __builtin_trap(); // the listener is gone
   TelConsole->process(); // accepts

   // The console reads at most ReadSize bytes of a client per pass.
   size_t sent = 0;
   bool open = true;
   while (sent < size && open)
   {
      const size_t n = std::min<size_t>(size - sent, TelnetConsole::ReadSize);
      if (::send(fd, data + sent, n, MSG_NOSIGNAL) != ssize_t(n))
         break;
      sent += n;
      TelConsole->process();
      Con::printf("a console line for the listening clients");
      open = dropReplies(fd);
   }
   closeByReset(fd);
   TelConsole->process(); // sees the close and frees the client
   return 0;
}
