// The effects kit's process-wide state. The game framework starts the kit (initEffectsKit:
// preferences, "$ZPH::" constants, the residue manager, the counters), runs its hook once per
// client frame (effectsKitFrameUpdate: the client's zone-in announcement, the frame's zodiac
// lists emptied, the residue manager's fades) and clears it at shutdown (Zephrane::clearLists).
//
// The kit keeps four registries: the server's choreographers (which hand out choreographer ids
// from 1), the client's ghost choreographers (found by those ids), the selectron datablocks a
// client preloaded, and the client-side game objects that arrived carrying a scope id (found by
// it; the last one added wins). The lists hold plain pointers and own nothing: every object
// leaves its list when it goes away. Removal copies the last entry into the hole, so list order
// is not kept. Scope ids run 1 to 16383 and then start at 1 again; 0 means none.
//
// The zone-in handshake: a client posts one ClientZoneInEvent on its connection to the server
// once that connection has a view object; the server then tells every server choreographer
// (zphChoreographer::notifyNewClient), which resends what a late client needs.
//
// Main thread only. A program that is server and client at once has both lists.
#pragma once

#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "math/mPoint.h"
#include "platform/types.h"
#include "sim/netEvent.h"

class GameBase;
class GameConnection;
class zphChoreographer;
class zphResidueMgr;
class zphSelectronData;

/// A pair of bytes, low then high: the data of the console types TypeByteRange and
/// TypeByteRange2 ("%u %u").
struct ByteRange
{
   U8 low = 0;
   U8 high = 255;
};
static_assert(sizeof(ByteRange) == 2, "a byte range is two bytes");

/// Set from "low high" or "low": a missing high is 255.
DefineConsoleType(TypeByteRange)
/// Set from "low high" or "low": a missing high equals low.
DefineConsoleType(TypeByteRange2)

/// The kit's start-up; a second call begins clean.
void initEffectsKit();
/// The kit's work of one client frame, run before the GUI tickables and the client's ticks.
void effectsKitFrameUpdate();

namespace Zephrane
{
/// The preferences script sees ("$pref::ZPH::..." and the server's parameter field prefix).
struct Preferences
{
   S32 targetSelectionMask = 0;
   S32 freeTargetSelectionMask = 0;
   F32 targetSelectionRange = 200.0f;
   S32 targetSelectionTimeoutMS = 500;
   S32 missileCollisionMask = 0;
   bool clickToTargetSelf = false;
   StringTableEntry parameterFieldPrefix = nullptr; ///< interned; "" turns parameter copying off
   F32 interiorZodiacZBias = -0.00002f;
   F32 interiorZodiacZBiasRange = 45.0f;
   F32 polysoupZodiacZBias = -0.00002f;
   F32 polysoupZodiacZBiasRange = 45.0f;
};
const Preferences& getPreferences();
/// The parameter field prefix as interned text ("" when unset).
StringTableEntry getParameterFieldPrefix();

// ---- Server choreographers ----
/// Appends it and hands out the next choreographer id (0 for null).
U32 registerChoreographer(zphChoreographer* choreographer);
void unregisterChoreographer(zphChoreographer* choreographer);
const Vector<zphChoreographer*>& getServerChoreographers();

// ---- Client choreographers ----
/// Appends a ghost with a non-zero id that is not listed yet.
void registerClientChoreographer(zphChoreographer* choreographer);
/// Removes it when its id is not 0.
void unregisterClientChoreographer(zphChoreographer* choreographer);
/// The first listed client choreographer with that id, or null.
zphChoreographer* findClientChoreographer(U32 id);
const Vector<zphChoreographer*>& getClientChoreographers();

// ---- Selectron datablocks ----
void registerSelectronData(zphSelectronData* dataBlock);
void unregisterSelectronData(zphSelectronData* dataBlock);
/// The first listed datablock of that style whose type mask shares a bit with the object's, or
/// whose mask is 0 when the object's is 0 (no object).
zphSelectronData* findSelectronData(U32 objectTypeMask, U8 style);

// ---- Ghosts that carry a scope id ----
/// Appends a ghost with a scope id and flags it as listed; every client choreographer gives
/// it to the constraints that wait for its scope id and is ordered after its sources again.
void addScopedObject(GameBase* object);
/// Takes it out again (searching from the end) and clears its flag; nothing when absent.
void removeScopedObject(GameBase* object);
/// The last listed object with that scope id, or null.
GameBase* findScopedObject(U16 scopeId);

/// The point the last free-target ray cast hit, into position; false (position unchanged)
/// when that cast hit nothing or none has run.
bool getFreeTargetPosition(Point3F* position);
/// The audio listener's position ((0, 0, 0) without the audio layer).
Point3F getListenerPosition();

/// The lighting kit's long lighting-model name for one of the six short ones (compared by
/// interned identity); any other name comes back unchanged.
StringTableEntry mapLightingModeName(StringTableEntry name);

/// The zone-in notification: the connection (when given) is marked zoned in, then every server
/// choreographer is told, first to last.
void notifyNewClient(GameConnection* connection);
/// Between missions: the client registries are emptied and the residue manager forgets
/// everything it keeps.
void endMission();
/// At shutdown: the client registries are emptied and the residue manager is deleted; the kit
/// counts as shut down until the next start-up.
void clearLists();
/// True before start-up and after clearLists: effects must not touch other objects then.
bool isShutDown();
/// The kit's residue manager; null before start-up and after clearLists.
zphResidueMgr* getResidueMgr();
} // namespace Zephrane

/// Sent once by a client to its server when its connection first has a view object. It carries
/// nothing; it travels client to server only, guaranteed but not ordered. On the server it
/// marks the connection zoned in and notifies the choreographers, once per connection.
class ClientZoneInEvent : public NetEvent
{
   typedef NetEvent Parent;

public:
   ClientZoneInEvent();
   DECLARE_CONOBJECT(ClientZoneInEvent);

   /// Writes and reads nothing (the base's forms); processing does the work.
   void process(NetConnection* connection) override;
};
