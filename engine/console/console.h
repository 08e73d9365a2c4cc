// The console service: the one gateway between compiled code and the script world. Every
// diagnostic line of the program is printed through Con::printf, Con::warnf or Con::errorf;
// each line reaches the registered consumers, the in-memory log buffer and "console.log".
// Script variables, evaluation and calls into script are reached through the Con:: functions.
#pragma once

#include "platform/types.h"
#include <cstdarg>

/// One line of the in-memory log buffer.
struct ConsoleLogEntry
{
   enum Level
   {
      Normal = 0,
      Warning,
      Error,
   };
   enum Type
   {
      General = 0,
      Assert,  // assertion reports only
      Script,  // compiling, loading and calling script
   };
   S32 level;
   S32 type;
   const char* text; // without its line break
};

/// A console output consumer: receives every printed text whole (tabs and line breaks kept).
typedef void (*ConsumerCallback)(S32 level, const char* text);

namespace Con
{
/// Longest printed text, terminator included.
const U32 MaxPrintLength = 4096;

void init();
void shutdown();
bool isActive();
bool isMainThread();

void printf(const char* format, ...);
void warnf(const char* format, ...);
void warnf(S32 type, const char* format, ...);
void errorf(const char* format, ...);
void errorf(S32 type, const char* format, ...);
void vprintf(S32 level, S32 type, const char* format, va_list args);

void addConsumer(ConsumerCallback cb);
void removeConsumer(ConsumerCallback cb);
void lockLog(ConsoleLogEntry*& entries, U32& count);
void unlockLog();
void setLogMode(S32 mode);
void stripColorCodes(char* text);

// Script variables (global when the name starts with '$' or has none; see the variable
// dictionaries). Getters return "" (or 0) for an undefined variable.
void setVariable(const char* name, const char* value);
void setIntVariable(const char* name, S32 value);
void setFloatVariable(const char* name, F32 value);
void setBoolVariable(const char* name, bool value);
const char* getVariable(const char* name);
S32 getIntVariable(const char* name, S32 def = 0);
F32 getFloatVariable(const char* name, F32 def = 0.0f);
bool getBoolVariable(const char* name, bool def = false);
void setLocalVariable(const char* name, const char* value);
const char* getLocalVariable(const char* name);

// Evaluation and calls into script.
const char* evaluate(const char* text, bool echo = false, const char* fileName = nullptr);
const char* evaluatef(const char* format, ...);
const char* execute(S32 argc, const char* argv[]);
const char* executef(S32 argc, ...);
} // namespace Con
