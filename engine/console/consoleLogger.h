// ConsoleLogger: a simulation object that copies console output into a file of its own,
// keeping only lines at or above its level (normal, warning, error); a dedicated server may
// keep its errors apart, for example. Every logger shares one console consumer, registered the
// first time a logger needs it; the consumer hands each printed text, whole, to every attached
// logger in attach order.
//
// Script creates a logger with (file name, [append]): it attaches at once. The file name is
// used as given (not expanded) and must pass the path check for written files.
#pragma once

#include "console/simObject.h"
#include "core/fileStream.h"

class ConsoleLogger : public SimObject
{
   typedef SimObject Parent;

public:
   ConsoleLogger();
   ~ConsoleLogger() override;
   DECLARE_CONOBJECT(ConsoleLogger);
   static void registerFields();

   bool processArguments(S32 argc, const char** argv) override;

   /// Opens the file (emptied, or appended to) and joins the attached list. False without a
   /// file name, when already attached or when the path is refused.
   bool attach();
   /// Closes the file and leaves the list; false when not attached.
   bool detach();

   /// Registers the shared consumer once.
   static void init();

private:
   static void logCallback(S32 level, const char* text);
   void log(const char* text);

   bool mAttached;
   FileStream mStream;
   bool mAppend;
   StringTableEntry mFileName;
   S32 mLevel; ///< lowest level copied: 0 normal, 1 warning, 2 error
};
