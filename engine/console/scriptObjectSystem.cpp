#include "console/scriptObjectSystem.h"
#include "console/console.h"
#include "platform/platform.h"
#include <cstring>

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

SimObject* ScriptObjectSystem::findObjectById(U32 id)
{
   char text[16];
   Platform::sprintf(text, sizeof(text), "%u", id);
   return findObject(text);
}

void ScriptObjectSystem::install(ScriptObjectSystem* system)
{
   smCurrent = system ? system : &gNoObjects;
   // Another system may reach the same object's fields another way: kept entries go.
   SimFieldDictionary::noteLayoutChange();
}

SimObject* ScriptObjectSystem::findAndRemember(const char* text, U32 len, bool named, const FoundKey& key)
{
   // The sequence is read before the search, so a change during it leaves the answer stale.
   const U64 sequence = mFindSequence->load(std::memory_order_acquire);
   SimObject* object = named ? findNamedObject(text) : findObject(text);
   // A path's answer depends on group membership as well; such texts are not kept.
   if (object && !std::memchr(text, '/', len))
   {
      FoundSlot& slot = mFound[key.slot];
      slot.key[0] = key.words[0];
      slot.key[1] = key.words[1];
      slot.len = len;
      slot.object = object;
      slot.sequence = sequence;
   }
   return object;
}

SimFieldDictionary::Entry* ScriptObjectSystem::findFieldEntryAndRemember(FieldSlot& slot, SimObject* object,
                                                                         StringTableEntry field)
{
   slot.entry = findFieldEntry(object, field);
   slot.object = object;
   slot.field = field;
   slot.sequence = SimFieldDictionary::getLayoutSequence();
   return slot.entry;
}

SimObject* ScriptObjectSystem::findByIdAndRemember(U32 id)
{
   // The sequence is read before the search, so a change during it leaves the answer stale.
   const U64 sequence = mFindSequence->load(std::memory_order_acquire);
   SimObject* const object = findObjectById(id);
   if (object)
   {
      IdSlot& slot = mIds[id & (IdSlots - 1)];
      slot.id = id;
      slot.object = object;
      slot.sequence = sequence;
   }
   return object;
}
