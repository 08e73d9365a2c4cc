#include "console/scriptObjectSystem.h"
#include "console/console.h"

namespace
{
/// The answers of a program without objects.
class NoObjects final : public ScriptObjectSystem
{
public:
   SimObject* findObject(const char*) override { return nullptr; }
   Namespace* getNamespace(SimObject*) override { return nullptr; }
   U32 getId(SimObject*) override { return 0; }
   const char* getName(SimObject*) override { return ""; }
   const char* getDataField(SimObject*, StringTableEntry, const char*) override { return ""; }
   void setDataField(SimObject*, StringTableEntry, const char*, const char*) override {}
   SimObject* createObject(const char* at, U32 argc, const char** argv, StringTableEntry, bool) override
   {
      Con::errorf(ConsoleLogEntry::General, "%s: Unable to instantiate non-conobject class %s.", at,
                  argc > 1 ? argv[1] : "");
      return nullptr;
   }
   U32 registerObject(const char*, SimObject*, bool, U32) override { return 0; }
};

NoObjects gNoObjects;
} // namespace

ScriptObjectSystem* ScriptObjectSystem::smCurrent = &gNoObjects;

void ScriptObjectSystem::install(ScriptObjectSystem* system)
{
   smCurrent = system ? system : &gNoObjects;
}
