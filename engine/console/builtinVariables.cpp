// Console functions on variables, functions and packages, calls by name, script-relative file
// names and random keys.
#include "console/consoleFunctions.h"
#include "console/console.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include "math/mRandom.h"
#include "platform/platform.h"
#include "platform/platformFile.h"

ConsoleFunction(getVariable, const char*, 2, 2)
{
   return Con::getVariable(argv[1]);
}

ConsoleFunction(isFunction, bool, 2, 2)
{
   return Con::isFunction(argv[1]);
}

ConsoleFunction(deleteVariables, void, 2, 2)
{
   gEvalState.globalVars.deleteVariables(argv[1]);
}

ConsoleFunction(isPackage, bool, 2, 2)
{
   return Namespace::isPackage(StringTable->lookup(argv[1]));
}

ConsoleFunction(activatePackage, void, 2, 2)
{
   Namespace::activatePackage(StringTable->insert(argv[1]));
}

ConsoleFunction(deactivatePackage, void, 2, 2)
{
   Namespace::deactivatePackage(StringTable->insert(argv[1]));
}

const char* Con::callByName(SimObject*, S32 argc, const char** argv)
{
   return execute(argc - 1, argv + 1);
}

namespace
{
ConsoleFunctionRegistration gCallByName(nullptr, "call", &Con::callByName, "", 2, 0);
} // namespace

ConsoleFunction(expandFilename, const char*, 2, 2)
{
   char* name = Con::getReturnBuffer(Platform::MaxPathLength);
   Con::expandScriptFilename(name, Platform::MaxPathLength, argv[1]);
   return name;
}

// One random character: a class first (digit, lower-case, upper-case letter), each equally
// likely, then a character of that class.
ConsoleFunction(generateKey, const char*, 1, 1)
{
   char* key = Con::getReturnBuffer(2);
   switch (mRandI(0, 2))
   {
   case 0:
      key[0] = char('0' + mRandI(0, 9));
      break;
   case 1:
      key[0] = char('a' + mRandI(0, 25));
      break;
   default:
      key[0] = char('A' + mRandI(0, 25));
      break;
   }
   key[1] = 0;
   return key;
}
