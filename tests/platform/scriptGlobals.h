// The script globals one test made, forgotten when it ends: the names defined at the start are
// recorded, and every unbound global defined since is removed, so that the next test finds the
// preferences and flags undefined. Variables bound to engine storage stay defined; a fixture
// sets the ones it depends on.
#pragma once

#include "console/variableDictionary.h"
#include <set>
#include <vector>

class ScriptGlobals
{
public:
   void record()
   {
      mAtStart.clear();
      gEvalState.globalVars.forEach([this](VariableDictionary::Entry* entry) { mAtStart.insert(entry->name); });
   }

   void forget()
   {
      std::vector<VariableDictionary::Entry*> made;
      gEvalState.globalVars.forEach([&](VariableDictionary::Entry* entry) {
         if (!entry->isBound() && !mAtStart.count(entry->name))
            made.push_back(entry);
      });
      for (VariableDictionary::Entry* entry : made)
         gEvalState.globalVars.remove(entry);
   }

private:
   std::set<StringTableEntry> mAtStart;
};
