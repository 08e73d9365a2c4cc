// Console functions that control the process.
#include "console/consoleFunctions.h"
#include "platform/platformAssert.h"

namespace
{
// Where a script's fatal report claims to come from.
const char* const QuitReportFile = "consoleFunctions";
const U32 QuitReportLine = 766;
} // namespace

// Reports the text as a fatal assertion, which ends the process unless the user asks to break.
ConsoleFunction(quitWithErrorMessage, void, 2, 2)
{
   if (PlatformAssert::processAssert(PlatformAssert::FatalISV, QuitReportFile, QuitReportLine, argv[1]))
      Platform::debugBreak();
}
