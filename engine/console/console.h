// The console service: the one gateway between compiled code and the script world. Every
// diagnostic line of the program is printed through Con::printf, Con::warnf or Con::errorf;
// each text reaches the registered consumers whole, and line by line (tabs shown as '^') the
// in-memory log buffer and "console.log" as the log mode says. Every line written to the log
// file is flushed at once, so a killed process loses nothing and a forced exit needs no extra
// step. Script variables, namespaces and calls into script are reached through the Con::
// functions; their stores are VariableDictionary and Namespace.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"
#include <cstdarg>
#include <type_traits>

class Namespace;
class SimObject;
struct EnumTable;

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

/// Log mode bits: the low two bits choose how "console.log" is written.
enum LogMode
{
   LogModeNone = 0,       // no file
   LogModeAppendLine = 1, // open, append and close for every line
   LogModeKeepOpen = 2,   // emptied once, kept open
   LogModeLowBits = 3,
   LogModeDumpBuffer = 4, // write the log buffer into the file with the next header
};

void init();
void shutdown();
bool isActive();
bool isMainThread();
/// Asks the script running now to stop at its next jump, call or object creation with a
/// script error ("interrupted"), which stops the run the engine started as any script error
/// does; the program goes on. True when a script was running. Only stores a flag, so a signal
/// handler may call it.
bool interruptScript();
/// Runs of script the engine started (a file, an eval, console text, a callback) that have
/// ended; what a script may have changed is known by a change of the count.
U32 getScriptRuns();

void printf(const char* format, ...);
void warnf(const char* format, ...);
void warnf(S32 type, const char* format, ...);
void errorf(const char* format, ...);
void errorf(S32 type, const char* format, ...);
void vprintf(S32 level, S32 type, const char* format, va_list args);

void addConsumer(ConsumerCallback cb);
void removeConsumer(ConsumerCallback cb);
/// Hands out the log buffer and locks it: no line is added until unlockLog.
void lockLog(ConsoleLogEntry*& entries, U32& count);
void unlockLog();
/// Empties the log buffer and frees its texts; refused (false) while the buffer is locked.
bool clearLogBuffer();
void setLogMode(S32 mode);
S32 getLogMode();
/// Removes in place every byte 1-7, 11, 12, 14-17 and 128-255.
void stripColorCodes(char* text);

// Script variables. A name without its leading '$' gets one. Getters return "" (or the
// default) for an undefined variable.
void setVariable(const char* name, const char* value);
void setIntVariable(const char* name, S32 value);
void setFloatVariable(const char* name, F32 value);
void setBoolVariable(const char* name, bool value);
/// A global, or, for a name like "obj.field", a field of an object.
const char* getVariable(const char* name);
S32 getIntVariable(const char* name, S32 def = 0);
F32 getFloatVariable(const char* name, F32 def = 0.0f);
bool getBoolVariable(const char* name, bool def = false);
/// Locals live in the innermost call frame; without a frame nothing is set and "" is read.
void setLocalVariable(const char* name, const char* value);
const char* getLocalVariable(const char* name);
/// Binds a native variable of a console type to a global; script reads and writes it as text.
bool addVariable(const char* name, S32 type, void* dataPtr);
/// The name with a leading '$' ('%'), in a scratch buffer shared by both (valid until the next
/// call); a name that already has it is returned as is.
const char* prependDollar(const char* name);
const char* prependPercent(const char* name);

/// Room for a result text of size bytes, valid until the caller has copied it.
char* getReturnBuffer(U32 size);

// Console types (see ConsoleBaseType): data at dptr + index * type size.
void setData(S32 type, void* dptr, S32 index, S32 argc, const char** argv, const EnumTable* table = nullptr,
             U32 flag = 0);
const char* getData(S32 type, void* dptr, S32 index, const EnumTable* table = nullptr, U32 flag = 0);

// Namespaces.
/// The global namespace for null, else the base namespace of that name.
Namespace* lookupNamespace(const char* name);
bool classLinkNamespaces(const char* parent, const char* child);
bool classLinkNamespaces(Namespace* parent, Namespace* child);
bool unlinkNamespaces(const char* parent, const char* child);
/// Whether the name is a function visible in the global namespace.
bool isFunction(const char* name);

/// File name and mod root of the last named code block that started running ($Con::File,
/// $Con::Root). The interpreter sets them when a named block starts and sets them back when it
/// returns into another named block; after a top-level run they keep the last file's name.
extern StringTableEntry gCurrentFile;
extern StringTableEntry gCurrentRoot;

/// Expands "~/name" against the running code block's mod root and "./name" against its
/// directory; other names, and every name while no named block runs, are copied unchanged.
/// False, with an error line and "" in the buffer, when the result does not fit in size bytes
/// or the running file has no directory.
bool expandScriptFilename(char* filename, U32 size, const char* src);

// Evaluation and calls into script: these run compiled code and come with the interpreter.
const char* evaluate(const char* text, bool echo = false, const char* fileName = nullptr);
const char* evaluatef(const char* format, ...);
const char* execute(S32 argc, const char* argv[]);
const char* execute(SimObject* object, S32 argc, const char* argv[]);
const char* executef(S32 argc, ...);
const char* executef(SimObject* object, S32 argc, ...);
/// executef of texts the caller laid out: argv holds count of them, of which argc are the
/// call's (at most count).
const char* executefArgv(S32 argc, const char** argv, S32 count);
const char* executefArgv(SimObject* object, S32 argc, const char** argv, S32 count);
/// executef of texts, the common form (the name and its arguments, each a text): its vector is
/// laid out in place, without the variadic call's spill of every argument register and its
/// walk. Any other argument list takes the variadic form.
template <class... Texts, class = std::enable_if_t<(std::is_convertible_v<Texts, const char*> && ...)>>
inline const char* executef(S32 argc, const char* name, Texts... texts)
{
   const char* argv[] = {name, texts...};
   return executefArgv(argc, argv, S32(1 + sizeof...(texts)));
}
template <class... Texts, class = std::enable_if_t<(std::is_convertible_v<Texts, const char*> && ...)>>
inline const char* executef(SimObject* object, S32 argc, const char* name, Texts... texts)
{
   const char* argv[] = {name, texts...};
   return executefArgv(object, argc, argv, S32(1 + sizeof...(texts)));
}
/// The console function call(name, arguments...): execute of its arguments. The interpreter
/// makes such a call of a script function itself, with the arguments where they lie.
const char* callByName(SimObject*, S32 argc, const char** argv);
S32 tabComplete(char* inputBuffer, U32 cursorPos, U32 maxResultLength, bool forwardTab);
} // namespace Con
