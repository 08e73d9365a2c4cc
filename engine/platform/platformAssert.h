// Assertions: the program's own consistency checks. Every check reports through the one
// installed PlatformAssert handler, which logs the report to the console and, unless it is a
// warning, tells the user and ends the process with exit code 1 (a Retry on a "Fatal" report
// breaks into the debugger instead). The macros are compiled into every build type.
#pragma once

#include "platform/platform.h"

class PlatformAssert
{
public:
   enum Type
   {
      Unknown = 0,
      FatalISV = 1, ///< a broken internal invariant or an impossible argument
      Fatal = 2,    ///< the user may choose to break into the debugger
      Warning = 3,  ///< logged only; the caller goes on
   };

   PlatformAssert();
   /// Shows the report; true when the user chose Retry (only offered when retry is set).
   virtual bool displayMessageBox(const char* title, const char* message, bool retry);
   /// Reports one assertion; true asks the caller to break into the debugger. Does not return
   /// for a non-warning kind unless the user chose Retry.
   virtual bool process(Type kind, const char* file, U32 line, const char* message);
   virtual ~PlatformAssert();

   /// Installs the handler (a new PlatformAssert when null) unless one is installed already;
   /// the installed handler is owned here from then on.
   static void create(PlatformAssert* handler = nullptr);
   static void destroy();
   /// The entry of every assertion; true asks the caller to break into the debugger.
   static bool processAssert(Type kind, const char* file, U32 line, const char* message);
   /// True while an assertion is being reported (no platform event is dispatched then).
   static bool isProcessing();

   static const char* typeName(Type kind);

protected:
   bool mProcessing;
};

#define VELMAR_ASSERT(kind, condition, message)                                                  \
   do                                                                                            \
   {                                                                                             \
      if (!(condition) && PlatformAssert::processAssert(kind, __FILE__, __LINE__, message))      \
         Platform::debugBreak();                                                                 \
   } while (0)

/// Every fatal check of this program is of the Fatal-ISV kind: report, then exit 1.
#define AssertFatal(condition, message) VELMAR_ASSERT(PlatformAssert::FatalISV, condition, message)
#define AssertISV(condition, message) VELMAR_ASSERT(PlatformAssert::FatalISV, condition, message)
#define AssertWarn(condition, message) VELMAR_ASSERT(PlatformAssert::Warning, condition, message)
