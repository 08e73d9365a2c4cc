// The Sim manager: the global side of the simulation. Sim::init makes the root group and the
// named sets and groups that other subsystems fill; Sim::findObject finds objects by id, by
// name or by path ("/" from the root group, a leading digit reads an id, then member names
// after each "/"); the event queue runs SimEvents in time order as the game advances the
// simulation clock. Ids: datablocks from 3, every other object from 8195 in registration
// order, never reused; the root group is 0xFFFFFFFF.
#pragma once

#include "console/simEvents.h"
#include "console/simDictionary.h"
#include "core/stringTable.h"
#include "platform/types.h"

class SimDataBlockGroup;
class SimGroup;
class SimObject;
class SimSet;

enum SimObjectIds : U32
{
   DataBlockObjectIdFirst = 3,
   DataBlockObjectIdLast = 8194,
   DynamicObjectIdFirst = 8195,
   RootGroupId = 0xFFFFFFFF,
};

/// The named sets and groups of Sim::init, in the order that gives them their ids.
#define SIM_NAMED_OBJECTS(X)                                                                          \
   X(SimSet, ActiveActionMapSet)                                                                      \
   X(SimSet, GhostAlwaysSet)                                                                          \
   X(SimSet, LightSet)                                                                                \
   X(SimSet, WayPointSet)                                                                             \
   X(SimSet, fxReplicatorSet)                                                                         \
   X(SimSet, fxFoliageSet)                                                                            \
   X(SimGroup, ActionMapGroup)                                                                        \
   X(SimGroup, ClientGroup)                                                                           \
   X(SimGroup, GuiGroup)                                                                              \
   X(SimGroup, ScriptClassGroup)                                                                      \
   X(SimGroup, GuiDataGroup)                                                                          \
   X(SimGroup, TCPGroup)                                                                              \
   X(SimGroup, ClientConnectionGroup)                                                                 \
   X(SimGroup, ChunkFileGroup)                                                                        \
   X(SimGroup, VLFMaterialGroup)                                                                      \
   X(SimDataBlockGroup, DataBlockGroup)                                                               \
   X(SimSet, qfMissionLightingFilterSet)

namespace Sim
{
void init();
void shutdown();
bool isInitialized();

SimGroup* getRootGroup();
#define SIM_DECLARE_ACCESSOR(type, name) type* get##name();
SIM_NAMED_OBJECTS(SIM_DECLARE_ACCESSOR)
#undef SIM_DECLARE_ACCESSOR

SimIdDictionary* getIdDictionary();
SimNameDictionary* getNameDictionary();
/// The next dynamic id, advanced by the caller that takes it.
SimObjectId takeNextObjectId();
SimObjectId peekNextObjectId();
/// Datablock numbering (3 upward) and the datablock modified-key counter.
SimObjectId takeNextDataBlockId();
void resetDataBlockIds();
S32& dataBlockModifiedKey();

SimObject* findObject(SimObjectId id);
/// By id text, name or path; null for null text or when nothing matches.
SimObject* findObject(const char* path);
template <class T> bool findObject(const char* path, T*& object)
{
   object = dynamic_cast<T*>(findObject(path));
   return object != nullptr;
}
template <class T> bool findObject(SimObjectId id, T*& object)
{
   object = dynamic_cast<T*>(findObject(id));
   return object != nullptr;
}

// Event queue.
/// Queues the event for the object at that time; the event id, or 0 (event deleted) without
/// an object.
U32 postEvent(SimObject* object, SimEvent* event, SimTime time);
inline U32 postCurrentEvent(SimObject* object, SimEvent* event);
void cancelEvent(U32 eventId);
void cancelPendingEvents(SimObject* object);
bool isEventPending(U32 eventId);
S32 getEventTimeLeft(U32 eventId);
S32 getScheduleDuration(U32 eventId);
S32 getTimeSinceStart(U32 eventId);
U32 getPendingEventCount();
/// The time the earliest pending event falls due at; false when none is pending.
bool getNextEventTime(SimTime* time);

SimTime getCurrentTime();
SimTime getTargetTime();
void advanceToTime(SimTime target);
void advanceTime(SimTime delta);

/// A script's delay text in milliseconds: read as a float and truncated toward zero; NaN is 0
/// and values beyond the S32 range saturate.
SimTime parseScriptDelay(const char* text);

/// The function form of Con::execute for a thread other than the main thread: the call runs
/// at the main thread's next advance while this thread waits; its result text stays valid on
/// this thread until its next such call.
const char* executeOnMainThread(S32 argc, const char** argv);

inline U32 postCurrentEvent(SimObject* object, SimEvent* event)
{
   return postEvent(object, event, getCurrentTime());
}
} // namespace Sim
