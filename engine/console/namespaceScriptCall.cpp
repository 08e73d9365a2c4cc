// The script branch of running a namespace entry. Script functions run in the interpreter;
// a build without it reports the call as an error and yields "", the result of any failed call.
#include "console/console.h"
#include "console/namespace.h"

const char* Namespace::Entry::executeScript(S32 argc, const char** argv)
{
   Con::errorf(ConsoleLogEntry::Script, "Namespace::Entry::executeScript - %s: no interpreter to run it.",
               mFunctionName);
   return "";
}
