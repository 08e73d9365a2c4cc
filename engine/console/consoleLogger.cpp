/*
 * Copies console output into the files of the attached loggers. All loggers share one list and one
 * console consumer: a printed line reaches logCallback, which walks the list and has each logger
 * whose level admits the line write it to its own stream. Construction from script runs through
 * processArguments, which stores the name and mode, registers the consumer and attaches. Detaching
 * closes the stream and leaves the list, and destruction does the same.
 */
#include "console/consoleLogger.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

IMPLEMENT_CONOBJECT(ConsoleLogger);

namespace
{
/// Loggers that receive output, in attach order.
Vector<ConsoleLogger*>& attachedLoggers()
{
   // Built on the first call, so the list exists whichever caller comes first.
   static Vector<ConsoleLogger*> loggers;
   return loggers;
}

bool gConsumerRegistered = false;

const EnumTable::Enums sLevelEnums[] = {
   {ConsoleLogEntry::Normal, "normal"},
   {ConsoleLogEntry::Warning, "warning"},
   {ConsoleLogEntry::Error, "error"},
};
const EnumTable sLevelTable(3, sLevelEnums);
} // namespace

ConsoleLogger::ConsoleLogger()
   : mAttached(false), mAppend(false), mFileName(nullptr), mLevel(ConsoleLogEntry::Normal)
{
}

ConsoleLogger::~ConsoleLogger()
{
   // The shared list holds plain pointers, so a logger must leave it before its memory goes.
   detach();
}

void ConsoleLogger::registerFields()
{
   Parent::registerFields();
   addGroup("Logging");
   addField("level", TypeEnum, Offset(mLevel, ConsoleLogger), 1, &sLevelTable);
   endGroup("Logging");
}

bool ConsoleLogger::processArguments(S32 argc, const char** argv)
{
   if (argc == 0)
      return false;
   // Name and mode must be stored before attach, which reads both to open the file.
   mAppend = argc == 2 ? Platform::atob(argv[1]) : false;
   mFileName = StringTable->insert(argv[0]);
   init();
   attach();
   return true;
}

void ConsoleLogger::init()
{
   if (gConsumerRegistered)
      return;
   Con::addConsumer(logCallback);
   gConsumerRegistered = true;
}

bool ConsoleLogger::attach()
{
   if (!mFileName || !*mFileName)
   {
      Con::errorf("ConsoleLogger failed to attach: no filename supplied.");
      return false;
   }
   if (mAttached)
      return false;
   // Checked before the stream opens, so a refused path neither creates nor empties a file.
   if (const char* reason = Platform::unsafePathReason(mFileName))
   {
      Con::errorf("ConsoleLogger::attach - refused the path '%s': %s.", mFileName, reason);
      return false;
   }

   // Append mode keeps the old bytes but starts at 0: new lines go after them.
   if (mAppend)
   {
      if (mStream.open(mFileName, FileStream::WriteAppend))
         mStream.setPosition(mStream.getStreamSize());
   }
   else
      mStream.open(mFileName, FileStream::Write);

   attachedLoggers().push_back(this);
   mAttached = true;
   return true;
}

bool ConsoleLogger::detach()
{
   if (!mAttached)
      return false;
   mStream.close();
   Vector<ConsoleLogger*>& loggers = attachedLoggers();
   const S32 index = loggers.indexOf(this);
   if (index >= 0)
      loggers.erase(U32(index));
   mAttached = false;
   return true;
}

void ConsoleLogger::logCallback(S32 level, const char* text)
{
   // Levels rise with severity: a logger at 1 takes warnings (1) and errors (2) but skips normal
   // lines (0).
   const Vector<ConsoleLogger*>& loggers = attachedLoggers();
   for (U32 i = 0; i < loggers.size(); i++)
      if (loggers[i]->mLevel <= level)
         loggers[i]->log(text);
}

void ConsoleLogger::log(const char* text)
{
   // Flushed per line, as the console log is, so a killed run loses nothing.
   mStream.writeLine(reinterpret_cast<const U8*>(text));
   mStream.flush();
}

// The counts of 2 cover the method name and the object id, so script passes no arguments.
ConsoleMethod(ConsoleLogger, attach, bool, 2, 2)
{
   return object->attach();
}

ConsoleMethod(ConsoleLogger, detach, bool, 2, 2)
{
   return object->detach();
}
