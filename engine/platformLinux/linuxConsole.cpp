// The system console on standard input and output. A terminal is put into raw mode (signals
// stay on, so Ctrl-C still quits) and read key by key; a pipe or file is read line by line.
// Neither ever blocks the main loop: each pass reads only what is waiting.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/systemConsole.h"
#include <cerrno>
#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

WinConsole* gWinConsole = nullptr;

namespace
{
/// Bytes read from the input per pass.
const U32 ReadChunk = 256;
const char* const Erase = "\b \b";

termios sSavedTerminal;
bool sTerminalSaved = false;

void restoreTerminal()
{
   if (sTerminalSaved)
   {
      tcsetattr(STDIN_FILENO, TCSANOW, &sSavedTerminal);
      sTerminalSaved = false;
   }
}

/// Key by key, without echo; output processing and signal keys stay as they were.
bool enterRawMode(S32 fd)
{
   if (tcgetattr(fd, &sSavedTerminal) != 0)
      return false;
   termios raw = sSavedTerminal;
   raw.c_lflag &= ~tcflag_t(ICANON | ECHO | IEXTEN);
   raw.c_iflag &= ~tcflag_t(IXON | ICRNL);
   raw.c_cc[VMIN] = 0;
   raw.c_cc[VTIME] = 0;
   if (tcsetattr(fd, TCSANOW, &raw) != 0)
      return false;
   sTerminalSaved = true;
   atexit(restoreTerminal); // a forced exit leaves the terminal usable too
   return true;
}

bool inputWaiting(S32 fd)
{
   pollfd p = {fd, POLLIN, 0};
   return poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

void consoleConsumer(S32, const char* text)
{
   if (gWinConsole)
      gWinConsole->processConsoleLine(text);
}

/// A printed line as the terminal shows it: tabs as '^', the console's colour codes removed,
/// and every other control character (line breaks and escape sequences among them, which a
/// peer's chat line or name may carry) as a visible \xHH, so no text can move the cursor,
/// clear the screen or forge a line of its own. Line breaks that end the text are dropped: the
/// printed line ends there anyway. out holds 4 x MaxPrintLength bytes.
void makeVisible(const char* line, char* out)
{
   char plain[Con::MaxPrintLength];
   Platform::strncpy(plain, line, sizeof(plain) - 1);
   plain[sizeof(plain) - 1] = 0;
   Con::stripColorCodes(plain);
   for (S32 end = S32(Platform::strlen(plain)) - 1; end >= 0 && (plain[end] == '\n' || plain[end] == '\r'); end--)
      plain[end] = 0;
   char* to = out;
   for (const char* from = plain; *from; from++)
   {
      const U8 c = U8(*from);
      if (c == '\t')
         *to++ = '^';
      else if (c < 0x20 || c == 0x7F)
         to += Platform::sprintf(to, 5, "\\x%02X", U32(c));
      else
         *to++ = char(c);
   }
   *to = 0;
}
} // namespace

WinConsole::WinConsole(S32 inputFd, S32 outputFd)
   : mInputFd(inputFd), mOutputFd(outputFd), mEnabled(false), mTerminal(false), mInputClosed(false),
     mInputLength(0), mHistoryIndex(0), mPendingLength(0), mEscape(0)
{
   mInput[0] = 0;
   Platform::memset(mHistory, 0, sizeof(mHistory));
}

WinConsole::~WinConsole()
{
   if (mTerminal)
      restoreTerminal();
}

void WinConsole::create()
{
   if (gWinConsole)
      return;
   gWinConsole = new WinConsole(STDIN_FILENO, STDOUT_FILENO);
   Con::addConsumer(consoleConsumer);
}

void WinConsole::destroy()
{
   if (!gWinConsole)
      return;
   Con::removeConsumer(consoleConsumer);
   delete gWinConsole;
   gWinConsole = nullptr;
}

bool WinConsole::isEnabled() { return gWinConsole && gWinConsole->mEnabled; }

void WinConsole::enable(bool enabled)
{
   if (!gWinConsole)
      return;
   WinConsole& console = *gWinConsole;
   console.mEnabled = enabled;
   if (!enabled || console.mTerminal)
      return;
   console.mTerminal = isatty(console.mInputFd) && isatty(console.mOutputFd) && enterRawMode(console.mInputFd);
   if (!console.mTerminal)
      return;
   const char* title = Con::getVariable("$Con::WindowTitle");
   if (*title)
      console.write(Platform::formatTemp("\033]0;%.511s\007", title));
   console.printPrompt();
}

void WinConsole::processInput()
{
   if (!isEnabled() || gWinConsole->mInputClosed || !inputWaiting(gWinConsole->mInputFd))
      return;
   if (gWinConsole->mTerminal)
      gWinConsole->readTerminal();
   else
      gWinConsole->readPipe();
}

S32 WinConsole::getInputFd()
{
   return isEnabled() && !gWinConsole->mInputClosed ? gWinConsole->mInputFd : -1;
}

void WinConsole::write(const char* text)
{
   char buffer[Con::MaxPrintLength];
   Platform::strncpy(buffer, text, sizeof(buffer) - 1);
   buffer[sizeof(buffer) - 1] = 0;
   for (char* p = buffer; *p; p++)
      if (*p == '\t')
         *p = '^';
   // Keep the terminal's own escape and line characters, drop the console colour codes.
   const bool escapeSequence = buffer[0] == '\033';
   if (!escapeSequence)
      Con::stripColorCodes(buffer);
   writeRaw(buffer);
}

void WinConsole::writeRaw(const char* text)
{
   size_t left = Platform::strlen(text);
   const char* p = text;
   while (left > 0)
   {
      const ssize_t n = ::write(mOutputFd, p, left);
      if (n < 0 && errno == EINTR)
         continue;
      if (n <= 0)
         break;
      p += n;
      left -= size_t(n);
   }
}

void WinConsole::printPrompt()
{
   if (mTerminal)
      write(Con::getVariable("$Con::Prompt"));
}

void WinConsole::processConsoleLine(const char* line)
{
   if (!mEnabled)
      return;
   char shown[4 * Con::MaxPrintLength];
   makeVisible(line, shown);
   if (!mTerminal)
   {
      writeRaw(shown);
      writeRaw("\n");
      return;
   }
   // The printed line stands above the line being typed, which is drawn again below it.
   writeRaw("\r");
   writeRaw(shown);
   writeRaw("\n");
   printPrompt();
   write(mInput);
}

void WinConsole::eraseInput()
{
   for (S32 i = 0; i < mInputLength; i++)
      if ((U8(mInput[i]) & 0xC0) != 0x80)
         write(Erase);
}

void WinConsole::replaceInput(const char* text)
{
   eraseInput();
   Platform::strncpy(mInput, text, MaxLineLength);
   mInput[MaxLineLength] = 0;
   mInputLength = S32(Platform::strlen(mInput));
   write(mInput);
}

void WinConsole::completeInput(bool forward)
{
   // Room for the completed line: 512 less three times the typed length, but never less than
   // what is typed (a long line would otherwise be cut) nor more than the input buffer holds.
   S32 room = S32(MaxConsoleLineSize) - 3 * mInputLength;
   if (room < mInputLength)
      room = mInputLength;
   if (room > S32(MaxLineLength))
      room = S32(MaxLineLength);
   eraseInput();
   mInputLength = Con::tabComplete(mInput, U32(mInputLength), U32(room), forward);
   write(mInput);
}

void WinConsole::submitLine()
{
   mInput[mInputLength] = 0;
   Platform::strcpy(mEvent.data, mInput);
   mEvent.size = U16(ConsoleEvent::BaseSize + mInputLength);
   if (Game)
      Game->postEvent(&mEvent);
   mHistoryIndex %= HistorySize;
   Platform::strcpy(mHistory[mHistoryIndex], mInput);
   mHistoryIndex++;
   mInputLength = 0;
   mInput[0] = 0;
}

void WinConsole::handleKey(U32 key)
{
   switch (key)
   {
   case KeyUp:
   {
      mHistoryIndex = (mHistoryIndex + HistorySize - 1) % HistorySize;
      if (mHistory[mHistoryIndex][0])
         replaceInput(mHistory[mHistoryIndex]);
      else
         mHistoryIndex = (mHistoryIndex + 1) % HistorySize;
      break;
   }
   case KeyDown:
      if (mHistory[mHistoryIndex % HistorySize][0])
         mHistoryIndex = (mHistoryIndex + 1) % HistorySize;
      replaceInput(mHistory[mHistoryIndex % HistorySize]);
      break;
   case '\b':
   case 127:
      if (mInputLength > 0)
      {
         // One character: the lead byte and its continuation bytes.
         do
            mInputLength--;
         while (mInputLength > 0 && (U8(mInput[mInputLength]) & 0xC0) == 0x80);
         mInput[mInputLength] = 0;
         write(Erase);
      }
      break;
   case '\t':
      completeInput(true);
      break;
   case KeyShiftTab:
      completeInput(false);
      break;
   case '\r':
   case '\n':
      write("\n");
      submitLine();
      printPrompt();
      break;
   default:
      if (key >= 32 && key < 256 && mInputLength < S32(MaxLineLength))
      {
         mInput[mInputLength++] = char(key);
         mInput[mInputLength] = 0;
         const char shown[2] = {char(key), 0};
         write(shown);
      }
      break;
   }
}

void WinConsole::readTerminal()
{
   U8 bytes[ReadChunk];
   const ssize_t n = ::read(mInputFd, bytes, sizeof(bytes));
   for (ssize_t i = 0; i < n; i++)
   {
      const U8 byte = bytes[i];
      // Escape sequences: ESC [ A up, ESC [ B down, ESC [ Z shift-tab; others are skipped.
      if (mEscape == 0 && byte == 0x1B)
      {
         mEscape = 1;
         continue;
      }
      if (mEscape == 1)
      {
         mEscape = byte == '[' || byte == 'O' ? 2 : 0;
         continue;
      }
      if (mEscape == 2)
      {
         if (byte >= 0x40 && byte <= 0x7E)
         {
            mEscape = 0;
            if (byte == 'A')
               handleKey(KeyUp);
            else if (byte == 'B')
               handleKey(KeyDown);
            else if (byte == 'Z')
               handleKey(KeyShiftTab);
         }
         continue;
      }
      handleKey(byte);
   }
}

void WinConsole::readPipe()
{
   char bytes[ReadChunk];
   const ssize_t n = ::read(mInputFd, bytes, sizeof(bytes));
   if (n == 0)
   {
      mInputClosed = true;
      if (mPendingLength > 0)
      {
         mInputLength = S32(mPendingLength);
         Platform::memcpy(mInput, mPending, mPendingLength);
         submitLine();
         mPendingLength = 0;
      }
      return;
   }
   for (ssize_t i = 0; i < n; i++)
   {
      const char c = bytes[i];
      if (c == '\n')
      {
         // A line ended by CR LF loses its CR.
         if (mPendingLength > 0 && mPending[mPendingLength - 1] == '\r')
            mPendingLength--;
         mInputLength = S32(mPendingLength);
         Platform::memcpy(mInput, mPending, mPendingLength);
         submitLine();
         mPendingLength = 0;
      }
      else if (mPendingLength < MaxLineLength)
         mPending[mPendingLength++] = c;
   }
}

ConsoleFunction(enableWinConsole, void, 2, 2)
{
   WinConsole::enable(Platform::atob(argv[1]));
}
