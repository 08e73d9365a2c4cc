/*
 * Holds the simulation's global state: the id and name dictionaries, the root group, the id
 * counters and a pointer to each named object. init builds it and shutdown takes it down, putting
 * the counters back to their first values. findObject resolves a text through a per-thread memo,
 * the root group, an id or a name, and leaves the rest of a path to the object it found.
 */
#include "console/simManager.h"

#include "console/simDatablock.h"
#include "console/simObject.h"
#include "console/simSet.h"
#include "platform/platform.h"

namespace Sim
{
void initEventQueue();
void shutdownEventQueue();
void installScriptObjects(bool install);
} // namespace Sim

namespace
{
struct SimManagerState
{
   SimIdDictionary* idDictionary = nullptr;
   SimNameDictionary* nameDictionary = nullptr;
   SimGroup* rootGroup = nullptr;
   SimObjectId nextObjectId = DynamicObjectIdFirst;
   SimObjectId nextDataBlockId = DataBlockObjectIdFirst;
   S32 dataBlockModifiedKey = 0;
// The same list makes the fields, the objects, their clearing and the accessors, so an entry added
// to it gets all four.
#define SIM_NAMED_OBJECT_FIELD(type, name) type* name = nullptr;
   SIM_NAMED_OBJECTS(SIM_NAMED_OBJECT_FIELD)
#undef SIM_NAMED_OBJECT_FIELD
};

SimManagerState gSim;

/// The last text that found an object by a plain name or id on this thread, with the
/// dictionary change count of the lookup: scripts find one object by the same text again and
/// again (a method's %this), and while no object entered or left a dictionary the same text
/// finds the same object.
struct FoundByText
{
   U64 changes = 0;
   SimObject* object = nullptr;
   char text[256] = {};
};

thread_local FoundByText tFoundByText;

SimObject* rememberFound(const char* text, size_t len, SimObject* object, U64 changes)
{
   // Misses are not kept, nor are texts of 256 characters or more. len must be the whole text's
   // length, since the copy takes the NUL at text[len].
   if (object && len < sizeof(tFoundByText.text))
   {
      Platform::memcpy(tFoundByText.text, text, len + 1);
      tFoundByText.object = object;
      tFoundByText.changes = changes;
   }
   return object;
}

/// Makes, registers under its name and adds to the root group one named object of Sim::init.
template <class T> T* makeNamedObject(const char* name)
{
   T* object = new T;
   object->registerObject(name);
   gSim.rootGroup->addObject(object);
   return object;
}
} // namespace

namespace Sim
{
void init()
{
   initEventQueue();
   gSim.idDictionary = new SimIdDictionary;
   gSim.nameDictionary = new SimNameDictionary(true);

   gSim.rootGroup = new SimGroup;
   gSim.rootGroup->setId(RootGroupId);
   gSim.rootGroup->assignName("RootGroup");
   gSim.rootGroup->registerObject();
   // Ids handed out from here on start at DynamicObjectIdFirst, whatever registering the root
   // group took.
   gSim.nextObjectId = DynamicObjectIdFirst;

#define SIM_MAKE_NAMED_OBJECT(type, name) gSim.name = makeNamedObject<type>(#name);
   SIM_NAMED_OBJECTS(SIM_MAKE_NAMED_OBJECT)
#undef SIM_MAKE_NAMED_OBJECT
   installScriptObjects(true);
}

void shutdown()
{
   if (!gSim.rootGroup)
      return;
   installScriptObjects(false);
   // The dictionaries, the event queue and the named pointers outlast this deletion, so code that
   // it runs can still look objects up.
   gSim.rootGroup->deleteObject();
   gSim.rootGroup = nullptr;
#define SIM_CLEAR_NAMED_OBJECT(type, name) gSim.name = nullptr;
   SIM_NAMED_OBJECTS(SIM_CLEAR_NAMED_OBJECT)
#undef SIM_CLEAR_NAMED_OBJECT
   delete gSim.nameDictionary;
   gSim.nameDictionary = nullptr;
   delete gSim.idDictionary;
   gSim.idDictionary = nullptr;
   shutdownEventQueue();
   gSim.nextObjectId = DynamicObjectIdFirst;
   gSim.nextDataBlockId = DataBlockObjectIdFirst;
   gSim.dataBlockModifiedKey = 0;
}

bool isInitialized()
{
   return gSim.rootGroup != nullptr;
}

SimGroup* getRootGroup()
{
   return gSim.rootGroup;
}

#define SIM_DEFINE_ACCESSOR(type, name)                                                               \
   type* get##name() { return gSim.name; }
SIM_NAMED_OBJECTS(SIM_DEFINE_ACCESSOR)
#undef SIM_DEFINE_ACCESSOR

SimIdDictionary* getIdDictionary()
{
   return gSim.idDictionary;
}

SimNameDictionary* getNameDictionary()
{
   return gSim.nameDictionary;
}

SimObjectId takeNextObjectId()
{
   return gSim.nextObjectId++;
}

SimObjectId peekNextObjectId()
{
   return gSim.nextObjectId;
}

SimObjectId takeNextDataBlockId()
{
   return gSim.nextDataBlockId++;
}

// Meant for when no datablock is left, since the ids handed out next repeat earlier ones.
void resetDataBlockIds()
{
   gSim.nextDataBlockId = DataBlockObjectIdFirst;
   gSim.dataBlockModifiedKey = 0;
}

S32& dataBlockModifiedKey()
{
   return gSim.dataBlockModifiedKey;
}

SimObject* findObject(SimObjectId id)
{
   return gSim.idDictionary ? gSim.idDictionary->find(id) : nullptr;
}

SimObject* findObject(const char* path)
{
   // Tested before the memo, which outlives shutdown and may still point to a deleted object.
   if (!path || !gSim.idDictionary)
      return nullptr;
   // Read before the lookup: if another thread changes a dictionary meanwhile, the memo is stored
   // with an outdated count and is not used again.
   const U64 changes = gSimDictionaryChanges.load(std::memory_order_acquire);
   if (tFoundByText.object && tFoundByText.changes == changes && Platform::strcmp(tFoundByText.text, path) == 0)
      return tFoundByText.object;
   if (path[0] == '/')
      return gSim.rootGroup->findObject(path + 1);
   // "1234/door" finds id 1234, then asks that object for "door". A text that starts with a digit
   // is never tried as a name.
   if (Platform::isdigit(U8(path[0])))
   {
      const char* slash = Platform::strchr(path + 1, '/');
      SimObject* object = findObject(SimObjectId(Platform::atoi(path)));
      if (!slash)
         return rememberFound(path, Platform::strlen(path), object, changes);
      return object ? object->findObject(slash + 1) : nullptr;
   }
   const char* slash = Platform::strchr(path, '/');
   const size_t len = slash ? size_t(slash - path) : Platform::strlen(path);
   // The limit is on the first part alone; what follows a slash may be longer.
   if (len > 255)
      return nullptr;
   StringTableEntry name = StringTable->lookupn(path, S32(len));
   if (!name)
      return nullptr;
   SimObject* object = gSim.nameDictionary->find(name);
   // Without a slash len covers the whole path, as rememberFound needs.
   if (!slash)
      return rememberFound(path, len, object, changes);
   return object ? object->findObject(slash + 1) : nullptr;
}
} // namespace Sim
