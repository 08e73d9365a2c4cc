// The system console: the process's own standard input and output as a script console. Once
// script enables it (enableWinConsole), every printed console line is echoed to standard
// output, and every line read from standard input becomes a ConsoleEvent that the game runs
// as script. On a terminal the input is read key by key in raw mode, with a prompt
// ($Con::Prompt), a ten-line history on the arrow keys and name completion on tab and
// shift-tab; from a pipe or a file it is read line by line. The message pump reads it once per
// pass, never blocking.
#pragma once

#include "platform/event.h"
#include "platform/types.h"

class WinConsole
{
public:
   enum
   {
      HistorySize = 10,
      MaxLineLength = MaxConsoleLineSize - 1, ///< longer input is cut here
   };

   /// Makes the global instance and adds its console consumer (platform start-up).
   static void create();
   /// Removes the consumer, restores the terminal and deletes the instance.
   static void destroy();
   static bool isEnabled();
   /// Enabling puts a terminal into raw mode and prints the prompt; disabling only stops
   /// echoing and reading.
   static void enable(bool enabled);
   /// Reads what waits on standard input; called by the message pump.
   static void processInput();
   /// The descriptor whose input processInput would read, for the pump's wait; -1 while the
   /// console reads none (disabled, or its piped input ended).
   static S32 getInputFd();

   /// One key or byte of input (the terminal reader and tests feed it).
   enum Key
   {
      KeyUp = 0x100,
      KeyDown,
      KeyShiftTab, ///< completes backwards; a plain tab is '\t'
   };
   void handleKey(U32 key);
   /// Echoes one printed line above the line being typed: tabs as '^', colour codes removed
   /// and every other control character as a visible \xHH (console.log keeps the bytes).
   void processConsoleLine(const char* line);

   const char* getInputLine() const { return mInput; }
   const char* getHistory(U32 index) const { return mHistory[index % HistorySize]; }

   WinConsole(S32 inputFd, S32 outputFd);
   ~WinConsole();

private:
   /// Writes text to the output, tabs shown as '^' and colour codes removed.
   void write(const char* text);
   /// Writes the bytes as they are.
   void writeRaw(const char* text);
   void printPrompt();
   void eraseInput();
   void replaceInput(const char* text);
   void completeInput(bool forward);
   void submitLine();
   void readTerminal();
   void readPipe();

   S32 mInputFd;
   S32 mOutputFd;
   bool mEnabled;
   bool mTerminal;    ///< the input is a terminal in raw mode
   bool mInputClosed; ///< end of a piped input reached
   ConsoleEvent mEvent;
   char mInput[MaxConsoleLineSize];
   S32 mInputLength;
   char mHistory[HistorySize][MaxConsoleLineSize];
   S32 mHistoryIndex;
   char mPending[MaxConsoleLineSize]; ///< bytes of a piped line not yet ended
   U32 mPendingLength;
   U32 mEscape;                       ///< bytes of a terminal escape sequence seen so far
};

/// The global system console; null outside create/destroy.
extern WinConsole* gWinConsole;
