// The telnet debugger: one remote debugger program controls script execution over TCP with a
// line protocol. It sets breakpoints with conditions and pass counts, is told the call stack
// when one is hit, steps in, over and out, evaluates expressions in any frame of the stopped
// stack, runs script text and lists the loaded files and their breakable lines.
//
// Breakpoints are break instructions planted in the compiled code (CodeBlock), so they cost
// nothing where none is set; stepping plants one in every breakable line of every loaded block.
// While stopped, the main thread stays inside the interpreter (pauseAndServe), sleeping 10 ms
// between reads of the debugger socket, and nothing else of the program runs.
//
// One instance (TelDebugger) is made at start-up and destroyed at shutdown; the main loop calls
// TelDebugger->process() once per pass; the interpreter calls the hooks below.
#pragma once

#include "core/stringTable.h"
#include "platform/event.h"
#include "platform/platformNet.h"

class CodeBlock;

class TelnetDebugger
{
public:
   enum
   {
      PasswordLength = 32,
      LineBufferSize = 2048, ///< a command longer than this without a line end disconnects
      Version = 2,           ///< published as $dbgVersion
   };

   enum State
   {
      DebuggerDisconnected = 0,
      DebuggerAwaitingPassword,
      DebuggerStarting,  ///< password given while waitForClient was set; waits for CONTINUE or STEPIN
      DebuggerConnected,
   };

   static void create();
   static void destroy();

   /// Opens the listener on the port (none for -1 or 0). With waitForClient the call returns
   /// only once a client has connected and started execution, and at once when no listener
   /// could be opened.
   void setParameters(S32 port, const char* password, bool waitForClient);
   /// Accepts a waiting connection and serves the client's commands.
   void process();
   /// Closes the client connection and clears every breakpoint.
   void disconnect();
   bool isConnected() const { return mState == DebuggerConnected; }

   // Hooks for the interpreter and the code blocks.
   /// A break instruction of the line ran; the interpreter then runs the instruction it replaced.
   virtual void onBreakInstruction(CodeBlock* code, U32 lineNumber);
   /// A run pushed a new frame (called only while connected).
   void onFrameEntered();
   /// A run is about to pop its frame (called only while connected).
   void onFrameLeft();
   void onCodeBlockLoaded(CodeBlock* code);
   void onCodeBlockUnloaded(CodeBlock* code);

   virtual ~TelnetDebugger();

protected:
   /// Made by create(); a test may derive its own to watch the hooks.
   TelnetDebugger();

private:
   struct Breakpoint
   {
      StringTableEntry fileName;
      CodeBlock* code;      ///< null while the file is not loaded
      U32 lineNumber;
      S32 passCount;
      S32 curCount;         ///< hits since the last stop
      char* testExpression; ///< the condition, a heap copy
      bool clearOnHit;
      Breakpoint* next;
   };

   static void debugOutputConsumer(S32 level, const char* line);

   void closeListener();
   void acceptClient();
   void readCommands();
   void handleCommand(char* command, S32 length);
   void checkPassword(const char* line);
   /// Sends to a client that gave the password.
   void send(const char* text);
   void sendf(const char* format, ...);

   void setStepMode(bool on);
   void setBreakpoint(const char* fileName, U32 line, bool clear, S32 passCount, const char* condition);
   /// The breakable line a breakpoint on line takes in code; false (with "BRKCLR") when there
   /// is none or another breakpoint already holds it.
   bool resolveLine(CodeBlock* code, StringTableEntry fileName, U32 line, U32& resolved);
   Breakpoint** findBreakpoint(StringTableEntry fileName, U32 line);
   void removeBreakpoint(Breakpoint** link);
   void clearBreakpoint(const char* fileName, U32 line);
   void clearAllBreakpoints();

   void pauseAndServe();
   void sendCallStack();
   void resume();
   void stepIn();
   void stepOver();
   void stepOut();
   void evaluate(const char* tag, S32 frame, const char* expression);
   void sendFileList();
   void sendBreakList(const char* fileName);

   S32 mPort;
   NetSocket mAcceptSocket;
   NetSocket mDebugSocket;
   char mPassword[PasswordLength + 1];
   S32 mState;
   char mLineBuffer[LineBufferSize];
   S32 mCurPos;
   bool mWaitForClient;
   Breakpoint* mBreakpoints;
   bool mProgramPaused;
   bool mStepMode;
   S32 mStepDepth; ///< the frame count that steps over and out watch; -1 when none
   ConsoleEvent mPostEvent;
};

/// The telnet debugger; null before create and after destroy.
extern TelnetDebugger* TelDebugger;
