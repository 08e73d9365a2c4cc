// Feeds arbitrary text, as a server could send it in a datablock's "$$" statement, to the
// restricted evaluation on an owner object. Whatever the text, nothing outside the restricted
// mode runs: a canary function, script functions, a method defined in script and a package's
// script version of a listed function all end the process if they are ever called. "%%" in
// the text stands for the owner's id, as in a statement.
#include "console/consoleFunctions.h"
#include "console/restrictedEval.h"
#include "console/simObject.h"
#include "fuzzScratch.h"
#include <string>

ConsoleFunction(fuzzCanary, void, 1, 0)
{
   __builtin_trap();
}

namespace
{
SimObject* owner()
{
   static SimObject* sOwner = nullptr;
   if (sOwner)
      return sOwner;
   fuzzSimSetup();
   Con::evaluate("new ScriptObject(FuzzOwner) { class = \"FuzzOwnerClass\"; fieldX = 3; list[1] = \"a b\"; };"
                 "function FuzzOwnerClass::getScripted(%this) { fuzzCanary(); }"
                 "function FuzzOwnerClass::scriptMethod(%this) { fuzzCanary(); }"
                 "function fuzzScript() { fuzzCanary(); }"
                 "package FuzzPackage { function trim(%s) { fuzzCanary(); } };"
                 "activatePackage(FuzzPackage);"
                 "$fuzzValue = 12;",
                 false, "fuzz/owner.cs"); // a named block stays listed: its functions keep it loaded
   sOwner = Sim::findObject("FuzzOwner");
   return sOwner;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   SimObject* self = owner();
   if (size > 1000)
      return 0;
   const std::string text(reinterpret_cast<const char*>(data), size);
   std::string expanded;
   for (size_t i = 0; i < text.size(); i++)
   {
      if (text[i] == 0)
         break;
      if (i + 1 < text.size() && text[i] == '%' && text[i + 1] == '%')
      {
         expanded += self->getIdString();
         i++;
      }
      else
         expanded += text[i];
   }
   const char* result = nullptr;
   RestrictedEval::evaluate(expanded.c_str(), self, result);
   if (!result || !Sim::findObject("FuzzOwner"))
      __builtin_trap();
   return 0;
}
