// What the weather objects (precipitation, lightning, weather lightning) share: the one
// translucent render image each queues per pass, drawn after every other image of the pass;
// the sound references of their datablocks; the server's strike timer; and the finite-value
// rule of their writers.
#pragma once

#include "audio/audioDataBlock.h"
#include "core/bitStream.h"
#include "game/ghostPoint.h"
#include "sceneGraph/sceneState.h"
#include "sim/sceneObject.h"

class NetConnection;
class NetEvent;

/// Queues the object's image once per state and traversal key, when the object is in view.
void submitWeatherImage(SceneObject* object, SceneState* state, U32 traversalKey, SceneState*& lastState,
                        U32& lastKey);

/// The value, or the fallback when it is not finite: what writers send.
inline F32 finiteOr(F32 value, F32 fallback)
{
   return std::isfinite(value) ? value : fallback;
}

/// A profile reference: a flag and, when set, the id minus 3 in 13 bits.
void writeProfileRef(BitStream* stream, const AudioProfile* profile);
/// The id a reference names; -1 for none.
S32 readProfileRef(BitStream* stream);
/// Resolves a received id when the entry has no profile yet; false when the id names no profile.
bool resolveProfileRef(AudioProfile*& profile, S32 id);
/// Moves the set entries to the front in the order they were declared; the count of set ones.
U32 packThunders(AudioProfile** profiles, U32 count);

/// The milliseconds between timed strikes at a rate per minute above 0.
U32 strikeInterval(S32 strikesPerMinute);
/// Advances a strike timer by one tick; true when a strike is due (at most one a tick). A rate
/// of 0 or below makes no timed strikes.
bool tickStrikeTimer(U32& timer, S32 strikesPerMinute);

/// Posts an event that makeEvent builds to every connection of the client group.
template <class MakeEvent> void postToClients(MakeEvent makeEvent);

/// The fraction of a 2^-31-scaled 31-bit value: [0, 1).
inline F32 unitFromRandI(S32 value)
{
   return F32(F64(U32(value)) * (1.0 / 2147483648.0));
}

/// How the caps' warnings name an object: its name, or "(null)" (ghosts have none, nor an id
/// while they are being added).
inline const char* weatherLabel(const SimObject* object)
{
   return object->getName() ? object->getName() : "(null)";
}

/// A texture of a weather datablock: loaded as a mesh texture that repeats, or none for an
/// empty name.
void loadWeatherTexture(TextureHandle& handle, StringTableEntry name);

#include "console/simManager.h"
#include "console/simSet.h"
#include "sim/netConnection.h"

template <class MakeEvent> void postToClients(MakeEvent makeEvent)
{
   SimGroup* clients = Sim::getClientGroup();
   if (!clients)
      return;
   for (SimObject* member : *clients)
      if (NetConnection* connection = dynamic_cast<NetConnection*>(member))
         connection->postNetEvent(makeEvent());
}
