// The telnet debugger's connection, command protocol, breakpoints, stepping and evaluation.
#include "console/telnetDebugger.h"
#include "console/codeBlock.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include "core/vector.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include <cstdarg>

TelnetDebugger* TelDebugger = nullptr;

namespace
{
/// An empty password disables the debugger; otherwise the whole line must equal it.
bool matchesPassword(const char* line, const char* password)
{
   return password[0] && !Platform::strcmp(line, password);
}

bool isLineEnd(char c)
{
   return c == '\r' || c == '\n';
}

/// Appends text to a growing message.
void append(Vector<char>& message, const char* text)
{
   const U32 length = U32(Platform::strlen(text));
   const U32 at = message.size();
   message.increment(length);
   Platform::memcpy(message.address() + at, text, length);
}

/// The frame count of the interpreter's stack.
S32 frameCount()
{
   return S32(gEvalState.stack.size());
}
} // namespace

void TelnetDebugger::create()
{
   if (TelDebugger)
      return;
   TelDebugger = new TelnetDebugger;
   Con::evaluatef("$dbgVersion = %d;", S32(Version));
}

void TelnetDebugger::destroy()
{
   delete TelDebugger;
   TelDebugger = nullptr;
}

TelnetDebugger::TelnetDebugger()
   : mPort(-1), mAcceptSocket(InvalidSocket), mDebugSocket(InvalidSocket), mState(DebuggerDisconnected),
     mCurPos(0), mWaitForClient(false), mBreakpoints(nullptr), mProgramPaused(false), mStepMode(false),
     mStepDepth(-1)
{
   mPassword[0] = 0;
   Con::addConsumer(debugOutputConsumer);
}

TelnetDebugger::~TelnetDebugger()
{
   Con::removeConsumer(debugOutputConsumer);
   closeListener();
   disconnect();
}

void TelnetDebugger::debugOutputConsumer(S32, const char* line)
{
   // The connection belongs to the main thread; lines printed elsewhere are not sent.
   if (TelDebugger && Con::isMainThread())
      TelDebugger->sendf("COUT %s\r\n", line);
}

void TelnetDebugger::send(const char* text)
{
   if (mState != DebuggerStarting && mState != DebuggerConnected)
      return;
   Net::send(mDebugSocket, reinterpret_cast<const U8*>(text), S32(Platform::strlen(text)));
}

void TelnetDebugger::sendf(const char* format, ...)
{
   char buffer[Con::MaxPrintLength + 64];
   va_list args;
   va_start(args, format);
   Platform::vsprintf(buffer, sizeof(buffer), format, args);
   va_end(args);
   send(buffer);
}

//------------------------------------------------------------------------------------------
// Connection

void TelnetDebugger::closeListener()
{
   Net::closeSocket(mAcceptSocket);
   mAcceptSocket = InvalidSocket;
}

void TelnetDebugger::setParameters(S32 port, const char* password, bool waitForClient)
{
   closeListener();
   mPort = port;
   if (port != -1 && port != 0)
   {
      // Falling back to every interface would expose the debugger where it was not wanted.
      if (!Net::isBindAddressUsable())
         Con::errorf("TelnetDebugger::setParameters - bind address is not an IP address; not listening");
      else
      {
         mAcceptSocket = Net::openSocket();
         if (mAcceptSocket == InvalidSocket || Net::bind(mAcceptSocket, U16(port)) != Net::NoError ||
             Net::listen(mAcceptSocket, Net::ListenBacklog) != Net::NoError ||
             Net::setBlocking(mAcceptSocket, false) != Net::NoError)
         {
            Con::errorf("TelnetDebugger::setParameters - unable to listen on port %d", port);
            closeListener();
         }
      }
   }
   Platform::strncpy(mPassword, password, PasswordLength);
   mPassword[PasswordLength] = 0;
   mWaitForClient = waitForClient;

   // Without a listener no client can ever come: waiting would hang the program.
   while (mWaitForClient && mState != DebuggerConnected && (mAcceptSocket != InvalidSocket || mDebugSocket != InvalidSocket))
   {
      Platform::sleep(10);
      process();
   }
}

void TelnetDebugger::acceptClient()
{
   NetAddress address;
   const NetSocket socket = Net::accept(mAcceptSocket, &address);
   if (socket == InvalidSocket)
      return;
   if (mDebugSocket != InvalidSocket)
   {
      Net::closeSocket(socket);
      return;
   }
   Con::printf("Debugger connection from %i.%i.%i.%i", address.netNum[0], address.netNum[1], address.netNum[2],
               address.netNum[3]);
   mDebugSocket = socket;
   Net::setBlocking(socket, false);
   mCurPos = 0;
   mState = DebuggerAwaitingPassword;
}

void TelnetDebugger::process()
{
   if (mAcceptSocket != InvalidSocket)
      acceptClient();
   if (mDebugSocket != InvalidSocket)
      readCommands();
}

void TelnetDebugger::disconnect()
{
   Net::closeSocket(mDebugSocket);
   mDebugSocket = InvalidSocket;
   clearAllBreakpoints();
   if (mStepMode)
      setStepMode(false);
   mStepDepth = -1;
   mState = DebuggerDisconnected;
   mProgramPaused = false;
}

void TelnetDebugger::readCommands()
{
   while (mDebugSocket != InvalidSocket)
   {
      S32 skip = 0;
      while (skip < mCurPos && (mLineBuffer[skip] == 0 || isLineEnd(mLineBuffer[skip])))
         skip++;
      if (skip)
      {
         Platform::memmove(mLineBuffer, mLineBuffer + skip, U32(mCurPos - skip));
         mCurPos -= skip;
      }

      S32 end = 0;
      while (end < mCurPos && !isLineEnd(mLineBuffer[end]))
      {
         if (mLineBuffer[end] == 0)
            mLineBuffer[end] = '_';
         end++;
      }
      if (end < mCurPos)
      {
         // The command leaves the buffer before it runs: a command can run script that stops
         // at a breakpoint and reads further commands from here.
         char command[LineBufferSize + 1];
         const S32 length = end + 1;
         Platform::memcpy(command, mLineBuffer, U32(length));
         command[end] = '\n';
         command[length] = 0;
         Platform::memmove(mLineBuffer, mLineBuffer + length, U32(mCurPos - length));
         mCurPos -= length;
         handleCommand(command, length);
         continue;
      }

      if (mCurPos == LineBufferSize)
      {
         disconnect();
         return;
      }
      S32 count = 0;
      const Net::Error error =
         Net::recv(mDebugSocket, reinterpret_cast<U8*>(mLineBuffer + mCurPos), LineBufferSize - mCurPos, &count);
      if (error == Net::WouldBlock)
         return;
      if (error != Net::NoError || count == 0)
      {
         disconnect();
         return;
      }
      mCurPos += count;
   }
}

void TelnetDebugger::checkPassword(const char* line)
{
   const char* reply = "PASS WrongPassword.\r\n";
   const bool accepted = matchesPassword(line, mPassword);
   if (accepted)
      reply = "PASS Connected.\r\n";
   Net::send(mDebugSocket, reinterpret_cast<const U8*>(reply), S32(Platform::strlen(reply)));
   if (accepted)
      mState = mWaitForClient ? DebuggerStarting : DebuggerConnected;
   else
      disconnect();
}

void TelnetDebugger::handleCommand(char* command, S32 length)
{
   if (mState == DebuggerAwaitingPassword)
   {
      command[length - 1] = 0;
      checkPassword(command);
      return;
   }

   // Every field fits in the command's own length.
   char word[LineBufferSize + 1], word2[LineBufferSize + 1], rest[LineBufferSize + 1];
   S32 number = 0, number2 = 0;
   if (Platform::sscanf(command, "CEVAL %[^\n]", rest) == 1)
   {
      const U32 textLength = U32(Platform::strlen(rest));
      const U32 kept = textLength < MaxConsoleLineSize - 1 ? textLength : MaxConsoleLineSize - 1;
      Platform::memcpy(mPostEvent.data, rest, kept);
      mPostEvent.data[kept] = 0;
      mPostEvent.size = U16(ConsoleEvent::BaseSize + kept);
      if (Game)
         Game->postEvent(&mPostEvent);
   }
   else if (Platform::sscanf(command, "BRKVARSET %s %d %[^\n]", word, &number, rest) == 3)
      send("addVariableBreakpoint\r\n");
   else if (Platform::sscanf(command, "BRKVARCLR %s", word) == 1)
      send("removeVariableBreakpoint\r\n");
   else if (Platform::sscanf(command, "BRKSET %s %d %s %d %[^\n]", word, &number, word2, &number2, rest) == 5)
      setBreakpoint(word, U32(number), Platform::atob(word2), number2, rest);
   else if (Platform::sscanf(command, "BRKCLR %s %d", word, &number) == 2)
      clearBreakpoint(word, U32(number));
   else if (!Platform::strcmp(command, "BRKCLRALL\n"))
      clearAllBreakpoints();
   else if (!Platform::strcmp(command, "BRKNEXT\n"))
   {
      if (mState == DebuggerConnected && !mProgramPaused)
         setStepMode(true);
   }
   else if (!Platform::strcmp(command, "CONTINUE\n"))
      resume();
   else if (!Platform::strcmp(command, "STEPIN\n"))
      stepIn();
   else if (!Platform::strcmp(command, "STEPOVER\n"))
      stepOver();
   else if (!Platform::strcmp(command, "STEPOUT\n"))
      stepOut();
   else if (Platform::sscanf(command, "EVAL %s %d %[^\n]", word, &number, rest) == 3)
      evaluate(word, number, rest);
   else if (!Platform::strcmp(command, "FILELIST\n"))
      sendFileList();
   else if (Platform::sscanf(command, "BREAKLIST %s", word) == 1)
      sendBreakList(word);
   else
      send("DBGERR Invalid command!\r\n");
}

//------------------------------------------------------------------------------------------
// Breakpoints

void TelnetDebugger::setStepMode(bool on)
{
   for (CodeBlock* code = CodeBlock::getCodeBlockList(); code; code = code->nextFile)
      if (on)
         code->setAllBreaks();
      else
         code->clearAllBreaks();
   if (!on)
      for (Breakpoint* bp = mBreakpoints; bp; bp = bp->next)
         if (bp->code)
            bp->code->setBreakpoint(bp->lineNumber);
   mStepMode = on;
}

TelnetDebugger::Breakpoint** TelnetDebugger::findBreakpoint(StringTableEntry fileName, U32 line)
{
   for (Breakpoint** link = &mBreakpoints; *link; link = &(*link)->next)
      if ((*link)->fileName == fileName && (*link)->lineNumber == line)
         return link;
   return nullptr;
}

bool TelnetDebugger::resolveLine(CodeBlock* code, StringTableEntry fileName, U32 line, U32& resolved)
{
   resolved = code->findFirstBreakLine(line);
   if (resolved == 0 || (resolved != line && findBreakpoint(fileName, resolved)))
   {
      sendf("BRKCLR %s %d\r\n", fileName, S32(line));
      return false;
   }
   if (resolved != line)
      sendf("BRKMOV %s %d %d\r\n", fileName, S32(line), S32(resolved));
   return true;
}

void TelnetDebugger::setBreakpoint(const char* fileName, U32 line, bool clear, S32 passCount, const char* condition)
{
   const StringTableEntry name = StringTable->insert(fileName);
   if (Breakpoint** existing = findBreakpoint(name, line))
   {
      Breakpoint* bp = *existing;
      Memory::free(bp->testExpression);
      bp->testExpression = Platform::strdup(condition);
      bp->passCount = passCount;
      bp->clearOnHit = clear;
      bp->curCount = 0;
      return;
   }
   CodeBlock* code = CodeBlock::find(name);
   if (code)
   {
      if (!resolveLine(code, name, line, line))
         return;
      code->setBreakpoint(line);
   }
   Breakpoint* bp = new Breakpoint;
   bp->fileName = name;
   bp->code = code;
   bp->lineNumber = line;
   bp->passCount = passCount;
   bp->curCount = 0;
   bp->testExpression = Platform::strdup(condition);
   bp->clearOnHit = clear;
   bp->next = mBreakpoints;
   mBreakpoints = bp;
}

void TelnetDebugger::removeBreakpoint(Breakpoint** link)
{
   Breakpoint* bp = *link;
   *link = bp->next;
   if (bp->code)
      bp->code->clearBreakpoint(bp->lineNumber);
   Memory::free(bp->testExpression);
   delete bp;
}

void TelnetDebugger::clearBreakpoint(const char* fileName, U32 line)
{
   if (Breakpoint** link = findBreakpoint(StringTable->insert(fileName), line))
      removeBreakpoint(link);
}

void TelnetDebugger::clearAllBreakpoints()
{
   while (mBreakpoints)
      removeBreakpoint(&mBreakpoints);
}

void TelnetDebugger::onCodeBlockLoaded(CodeBlock* code)
{
   sendf("LOAD %s\r\n", code->name);
   for (Breakpoint** link = &mBreakpoints; *link;)
   {
      Breakpoint* bp = *link;
      if (bp->fileName != code->name)
      {
         link = &bp->next;
         continue;
      }
      bp->code = nullptr;
      U32 line;
      if (!resolveLine(code, bp->fileName, bp->lineNumber, line))
      {
         removeBreakpoint(link);
         continue;
      }
      bp->code = code;
      bp->lineNumber = line;
      code->setBreakpoint(line);
      link = &bp->next;
   }
   if (mStepMode)
      code->setAllBreaks();
}

void TelnetDebugger::onCodeBlockUnloaded(CodeBlock* code)
{
   for (Breakpoint* bp = mBreakpoints; bp; bp = bp->next)
      if (bp->code == code)
         bp->code = nullptr;
}

//------------------------------------------------------------------------------------------
// Stopping, stepping and evaluation

void TelnetDebugger::onBreakInstruction(CodeBlock* code, U32 lineNumber)
{
   if (mProgramPaused)
      return;
   if (mStepMode)
   {
      setStepMode(false);
      pauseAndServe();
      return;
   }
   Breakpoint** link = findBreakpoint(code->name, lineNumber);
   if (!link)
      return;
   Breakpoint* bp = *link;
   mProgramPaused = true;
   // A condition that does not compile must not leave an earlier result standing.
   Con::setVariable("$Debug::result", "0");
   Con::evaluatef("$Debug::result = %s;", bp->testExpression);
   if (Con::getBoolVariable("$Debug::result"))
   {
      // A pass count of n stops on every n-th hit; 0 and 1 stop on every hit.
      if (++bp->curCount >= bp->passCount)
      {
         bp->curCount = 0;
         if (bp->clearOnHit)
            removeBreakpoint(link);
         pauseAndServe();
      }
   }
   mProgramPaused = false;
}

void TelnetDebugger::onFrameEntered()
{
   if (mStepMode && mStepDepth >= 0 && frameCount() > mStepDepth)
      setStepMode(false);
}

void TelnetDebugger::onFrameLeft()
{
   if (mStepDepth >= 0 && frameCount() - 1 <= mStepDepth)
      setStepMode(true);
}

void TelnetDebugger::pauseAndServe()
{
   if (mDebugSocket == InvalidSocket)
      return;
   sendCallStack();
   mProgramPaused = true;
   while (mProgramPaused)
   {
      Platform::sleep(10);
      readCommands();
      if (mDebugSocket == InvalidSocket)
      {
         mProgramPaused = false;
         resume();
      }
   }
}

void TelnetDebugger::sendCallStack()
{
   Vector<char> message;
   append(message, "BREAK");
   for (S32 i = frameCount() - 1; i >= 0; i--)
   {
      const VariableDictionary* frame = gEvalState.stack[U32(i)];
      const CodeBlock* code = frame->code;
      U32 line = 0, instruction = 0;
      if (code)
         code->findBreakLine(frame->ip, line, instruction);
      append(message, " ");
      append(message, code && code->name && code->name[0] ? code->name : "<none>");
      append(message, " ");
      append(message, Platform::formatTemp("%d", S32(line)));
      append(message, " ");
      if (const Namespace* ns = frame->scopeNamespace)
      {
         if (ns->mParent && ns->mParent->mPackage && ns->mParent->mPackage[0])
         {
            append(message, ns->mParent->mPackage);
            append(message, "::");
         }
         if (ns->mName && ns->mName[0])
         {
            append(message, ns->mName);
            append(message, "::");
         }
      }
      append(message, frame->scopeName && frame->scopeName[0] ? frame->scopeName : "<none>");
   }
   append(message, "\r\n");
   message.push_back(0);
   send(message.address());
}

void TelnetDebugger::resume()
{
   if (mState == DebuggerStarting)
   {
      mState = DebuggerConnected;
      return;
   }
   setStepMode(false);
   mStepDepth = -1;
   mProgramPaused = false;
   send("RUNNING\r\n");
}

void TelnetDebugger::stepIn()
{
   setStepMode(true);
   mStepDepth = -1;
   mProgramPaused = false;
   if (mState == DebuggerStarting)
      mState = DebuggerConnected;
   else
      send("RUNNING\r\n");
}

void TelnetDebugger::stepOver()
{
   if (mState != DebuggerConnected)
      return;
   setStepMode(true);
   mStepDepth = frameCount();
   mProgramPaused = false;
   send("RUNNING\r\n");
}

void TelnetDebugger::stepOut()
{
   if (mState != DebuggerConnected)
      return;
   setStepMode(false);
   mStepDepth = frameCount() > 1 ? frameCount() - 1 : -1;
   mProgramPaused = false;
   send("RUNNING\r\n");
}

void TelnetDebugger::evaluate(const char* tag, S32 frame, const char* expression)
{
   const S32 frames = frameCount();
   if (frame >= frames)
      frame = frames - 1;
   if (frame < 0)
      frame = 0;
   char text[LineBufferSize + 16];
   Platform::sprintf(text, sizeof(text), "return %s;", expression);
   CodeBlock* block = new CodeBlock;
   const char* result = block->compileExec(nullptr, text, false, frames ? frame : -1);
   // The result lives on the string stack; the reply is formatted before anything runs again.
   sendf("EVALOUT %s %s\r\n", tag, result[0] ? result : "\"\"");
}

void TelnetDebugger::sendFileList()
{
   Vector<char> message;
   append(message, "FILELISTOUT ");
   bool first = true;
   for (const CodeBlock* code = CodeBlock::getCodeBlockList(); code; code = code->nextFile)
   {
      if (!first)
         append(message, " ");
      append(message, code->name);
      first = false;
   }
   append(message, "\r\n");
   message.push_back(0);
   send(message.address());
}

void TelnetDebugger::sendBreakList(const char* fileName)
{
   const CodeBlock* code = CodeBlock::find(StringTable->insert(fileName));
   if (!code)
   {
      send("DBGERR No such file!\r\n");
      return;
   }
   Vector<char> message;
   const U32 pairs = code->breakListSize / 2;
   append(message, Platform::formatTemp("BREAKLISTOUT %s %d", fileName, S32(pairs)));
   for (U32 i = 0; i < pairs; i++)
      append(message, Platform::formatTemp(" %d %d", S32(code->breakList[i * 2]), S32(code->breakList[i * 2 + 1])));
   append(message, "\r\n");
   message.push_back(0);
   send(message.address());
}

ConsoleFunction(dbgSetParameters, void, 3, 4)
{
   if (TelDebugger)
      TelDebugger->setParameters(Platform::atoi(argv[1]), argv[2], argc == 4 && Platform::atob(argv[3]));
}

ConsoleFunction(dbgIsConnected, bool, 1, 1)
{
   return TelDebugger && TelDebugger->isConnected();
}

ConsoleFunction(dbgDisconnect, void, 1, 1)
{
   if (TelDebugger)
      TelDebugger->disconnect();
}
