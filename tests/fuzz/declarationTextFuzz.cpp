// Feeds arbitrary text to the declarations-only evaluation, as a paste or a clipboard file
// would. A canary function defined here must never run, whatever the text declares; objects
// the text makes are deleted after each input.
#include "console/declarationEval.h"
#include "console/namespace.h"
#include "console/simSet.h"
#include "../consoleStart.h"
#include <string>

namespace
{
void canary(SimObject*, S32, const char**) { __builtin_trap(); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool defined = false;
   startSim();
   if (!defined)
   {
      defined = true;
      Namespace::global()->addCommand(StringTable->insert("fuzzCanary"), canary, "", 1, 0);
   }
   const std::string text(reinterpret_cast<const char*>(data), size);
   const SimObjectId firstNew = Sim::peekNextObjectId();
   const char* result = nullptr;
   DeclarationEval::evaluate(text.c_str(), "fuzz", result);
   for (SimObjectId id = firstNew; id < Sim::peekNextObjectId(); id++)
      if (SimObject* made = Sim::findObject(id))
         made->deleteObject();
   return 0;
}
