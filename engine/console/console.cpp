// The console service's start and stop, printing, consumers, the log buffer and the log file.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include "core/dataChunker.h"
#include "core/fileStream.h"
#include "core/vector.h"
#include "platform/platform.h"
#include "platform/platformThread.h"

namespace
{
/// Opened without following a symbolic link: a link planted under this name must not send
/// the log into a file elsewhere.
const char* const LogFileName = "console.log";

/// The service's state. Made on first use and never destroyed, so that printing works before
/// Con::init, after Con::shutdown and from static constructors and destructors alike.
struct ConsoleState
{
   bool active = false;
   S32 logMode = Con::LogModeNone;
   bool newLogFile = true;   // the next line written to the file is preceded by the header
   bool logBufferLocked = false;
   bool logBufferEnabled = true; // $Con::logBufferEnabled
   FileStream logFile;
   Vector<ConsumerCallback> consumers;
   Vector<ConsoleLogEntry> logBuffer;
   DataChunker logTextArena{DataChunker::ChunkSize}; // texts of the log buffer; freed only whole
};

ConsoleState& state()
{
   static ConsoleState* sState = new ConsoleState;
   return *sState;
}

/// The thread that ran Con::init, the one script runs on; none before. Asked on every call
/// from the engine into script, so it is a plain word, read without the state's first-use
/// guard.
U32 gMainThreadId = U32_MAX;

void writeText(FileStream& file, const char* text)
{
   file.write(U32(Platform::strlen(text)), text);
}

/// The header line that opens every run of the log file.
void writeLogHeader(FileStream& file)
{
   LocalTime lt;
   Platform::getLocalTime(lt);
   char header[128];
   Platform::sprintf(header, sizeof(header), "//-------------------------- %d/%d/%d -- %02d:%02d:%02d -----\r\n",
                     lt.month + 1, lt.monthday, lt.year + 1900, lt.hour, lt.min, lt.sec);
   writeText(file, header);
}

/// Writes one line to "console.log" as the log mode says, preceded by the header (and, with
/// the dump bit, by the whole log buffer) when it is the first line since logging started.
void writeLogLine(const char* line)
{
   ConsoleState& con = state();
   const S32 lowBits = con.logMode & Con::LogModeLowBits;
   if (lowBits == Con::LogModeNone)
      return;
   if (lowBits == Con::LogModeAppendLine)
      con.logFile.open(LogFileName, FileStream::ReadWrite, false);

   const StreamStatus status = con.logFile.getStatus();
   if (status == StreamOk || status == StreamEOS)
   {
      con.logFile.setPosition(con.logFile.getStreamSize());
      if (con.newLogFile)
      {
         writeLogHeader(con.logFile);
         con.newLogFile = false;
         if (con.logMode & Con::LogModeDumpBuffer)
         {
            con.logMode -= Con::LogModeDumpBuffer;
            // Locked while the entries are written; a caller that holds the buffer keeps it locked.
            const bool wasLocked = con.logBufferLocked;
            con.logBufferLocked = true;
            for (const ConsoleLogEntry& entry : con.logBuffer)
            {
               writeText(con.logFile, entry.text);
               writeText(con.logFile, "\r\n");
            }
            con.logBufferLocked = wasLocked;
         }
      }
      writeText(con.logFile, line);
      writeText(con.logFile, "\r\n");
      con.logFile.flush();
   }

   if (lowBits == Con::LogModeAppendLine)
      con.logFile.close();
}

void addLogBufferLine(S32 level, S32 type, const char* line, U32 length)
{
   ConsoleState& con = state();
   char* copy = static_cast<char*>(con.logTextArena.alloc(S32(length + 1)));
   Platform::memcpy(copy, line, length);
   copy[length] = 0;
   ConsoleLogEntry entry;
   entry.level = level;
   entry.type = type;
   entry.text = copy;
   con.logBuffer.push_back(entry);
}

/// Spaces for every call frame while tracing; at most the buffer less its terminator.
U32 traceIndent(char* buffer, U32 size)
{
   if (!gEvalState.traceOn)
      return 0;
   U32 indent = 3 * gEvalState.stack.size();
   if (indent > size - 1)
      indent = size - 1;
   Platform::memset(buffer, ' ', indent);
   buffer[indent] = 0;
   return indent;
}
} // namespace

namespace Con
{
StringTableEntry gCurrentFile = nullptr;
StringTableEntry gCurrentRoot = nullptr;

void init()
{
   ConsoleState& con = state();
   con.active = true;
   con.newLogFile = true;
   gWarnUndefinedScriptVariables = false;
   gMainThreadId = Thread::getCurrentThreadId();
   Namespace::init();
   setVariable("Con::prompt", "% ");
   addVariable("Con::logBufferEnabled", TypeBool, &con.logBufferEnabled);
   addVariable("Con::warnUndefinedVariables", TypeBool, &gWarnUndefinedScriptVariables);
   addVariable("Con::File", TypeString, &gCurrentFile);
   addVariable("Con::Root", TypeString, &gCurrentRoot);
   ConsoleBaseType::initialize();
   ConsoleFunctionRegistration::registerAll();
   AbstractClassRep::initialize();
}

void shutdown()
{
   ConsoleState& con = state();
   con.active = false;
   con.logFile.close();
   Namespace::shutdown();
}

bool isActive()
{
   return state().active;
}

bool isMainThread()
{
   return Thread::getCurrentThreadId() == gMainThreadId;
}

void vprintf(S32 level, S32 type, const char* format, va_list args)
{
   ConsoleState& con = state();
   char buffer[MaxPrintLength];
   const U32 indent = traceIndent(buffer, sizeof(buffer));
   Platform::vsprintf(buffer + indent, sizeof(buffer) - indent, format, args);

   for (U32 i = 0; i < con.consumers.size(); i++)
      con.consumers[i](level, buffer);

   if (!con.logBufferEnabled && con.logMode == LogModeNone)
      return;

   for (char* walk = buffer; *walk; walk++)
      if (*walk == '\t')
         *walk = '^';

   // One log line per piece between line breaks, an empty last piece after a final break too.
   char* line = buffer;
   for (;;)
   {
      char* lineEnd = line;
      while (*lineEnd && *lineEnd != '\n')
         lineEnd++;
      const bool last = *lineEnd == 0;
      *lineEnd = 0;
      writeLogLine(line);
      if (con.logBufferEnabled && !con.logBufferLocked)
         addLogBufferLine(level, type, line, U32(lineEnd - line));
      if (last)
         break;
      line = lineEnd + 1;
   }
}

void printf(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   vprintf(ConsoleLogEntry::Normal, ConsoleLogEntry::General, format, args);
   va_end(args);
}

void warnf(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   vprintf(ConsoleLogEntry::Warning, ConsoleLogEntry::General, format, args);
   va_end(args);
}

void warnf(S32 type, const char* format, ...)
{
   va_list args;
   va_start(args, format);
   vprintf(ConsoleLogEntry::Warning, type, format, args);
   va_end(args);
}

void errorf(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   vprintf(ConsoleLogEntry::Error, ConsoleLogEntry::General, format, args);
   va_end(args);
}

void errorf(S32 type, const char* format, ...)
{
   va_list args;
   va_start(args, format);
   vprintf(ConsoleLogEntry::Error, type, format, args);
   va_end(args);
}

void addConsumer(ConsumerCallback cb)
{
   state().consumers.push_back(cb);
}

void removeConsumer(ConsumerCallback cb)
{
   Vector<ConsumerCallback>& consumers = state().consumers;
   const S32 index = consumers.indexOf(cb);
   if (index >= 0)
      consumers.erase(U32(index));
}

void lockLog(ConsoleLogEntry*& entries, U32& count)
{
   ConsoleState& con = state();
   entries = con.logBuffer.address();
   count = con.logBuffer.size();
   con.logBufferLocked = true;
}

void unlockLog()
{
   state().logBufferLocked = false;
}

bool clearLogBuffer()
{
   ConsoleState& con = state();
   if (con.logBufferLocked)
      return false;
   con.logTextArena.freeBlocks();
   con.logBuffer.clear();
   return true;
}

void setLogMode(S32 mode)
{
   ConsoleState& con = state();
   // Only a change of the low bits counts: the dump bit alone is not even stored.
   if ((mode & LogModeLowBits) == (con.logMode & LogModeLowBits))
      return;
   if (mode != LogModeNone && con.logMode == LogModeNone)
      con.newLogFile = true;
   if ((con.logMode & LogModeLowBits) == LogModeKeepOpen)
      con.logFile.close();
   else if ((mode & LogModeLowBits) == LogModeKeepOpen)
      con.logFile.open(LogFileName, FileStream::Write, false);
   con.logMode = mode;
}

S32 getLogMode()
{
   return state().logMode;
}

void stripColorCodes(char* text)
{
   char* out = text;
   for (const char* in = text; *in; in++)
   {
      const U8 c = U8(*in);
      const bool colorCode = (c >= 1 && c <= 7) || c == 11 || c == 12 || (c >= 14 && c <= 17) || c >= 128;
      if (!colorCode)
         *out++ = *in;
   }
   *out = 0;
}
} // namespace Con
