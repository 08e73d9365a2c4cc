// Feeds arbitrary bytes to the telnet debugger as one client's command stream, over a loopback
// connection (the debugger reads its client only through a socket): the password line, then
// breakpoint, stepping, file list and break list commands against one loaded script, split
// and joined at any byte. Inputs with an EVAL command are skipped: it runs the expression as
// script, which is the compiler's and the interpreter's targets' business, and arbitrary script
// could act on the fuzzer's process.
#include "../consoleStart.h"
#include "fuzzLoopback.h"
#include "console/telnetDebugger.h"
#include "platform/platformNet.h"
#include <algorithm>
#include <cstring>
#include <string>

namespace
{
const char* const Script = "function fuzzAdd(%a, %b)\n{\n   %c = %a + %b;\n   return %c;\n}\n";
int gPort = 0;

void startDebugger()
{
   if (gPort)
      return;
   startConsole();
   Con::setVariable("Pref::Net::BindAddress", "");
   Net::init();
   TelnetDebugger::create();
   Con::evaluate(Script, false, "fuzz/debug.cs"); // the function keeps the block loaded
   gPort = listenOnFreePort([](int port) { TelDebugger->setParameters(port, "secret", false); });
}

/// True when a line of the text (lines end at CR, LF or a zero byte) starts with EVAL.
bool hasEval(const std::string& text)
{
   for (size_t at = 0; (at = text.find("EVAL", at)) != std::string::npos; at++)
      if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r' || text[at - 1] == '\0')
         return true;
   return false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startDebugger();
   const std::string text(reinterpret_cast<const char*>(data), size);
   if (hasEval(text))
      return 0;
   const int fd = connectLoopback(gPort);
   if (fd < 0)
      __builtin_trap(); // the listener is gone
   TelDebugger->process(); // accepts

   // Pieces of different sizes, so commands are split across reads.
   size_t sent = 0;
   bool open = true;
   for (size_t piece = 1; sent < size && open; piece = piece * 3 % 1500 + 1)
   {
      const size_t n = std::min(size - sent, piece);
      if (::send(fd, data + sent, n, MSG_NOSIGNAL) != ssize_t(n))
         break;
      sent += n;
      TelDebugger->process();
      open = dropReplies(fd);
   }
   closeByReset(fd);
   TelDebugger->process(); // sees the close, disconnects and clears the breakpoints
   return 0;
}
