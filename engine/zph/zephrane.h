// The effects kit's process-wide state: what the game framework calls to start the kit
// (initEffectsKit: its preferences and "$ZPH::" constants), once per client frame
// (effectsKitFrameUpdate) and at shutdown (Zephrane::clearLists), and the kit's list of the
// client-side game objects that arrived carrying a scope id, through which the kit's effects
// find the objects their server counterparts name. Main thread only.
//
// The lists hold plain pointers and own nothing: a game object leaves the scoped-object list
// when it is removed or destroyed.
#pragma once

#include "platform/types.h"

class GameBase;

/// Binds the kit's preferences and sets its constants.
void initEffectsKit();
/// The kit's work of one client frame, run before the GUI tickables and the client's ticks.
void effectsKitFrameUpdate();

namespace Zephrane
{
/// Appends a ghost with a scope id and flags it as in the list.
void addScopedObject(GameBase* object);
/// Takes it out again (searching from the end) and clears its flag; nothing when absent.
void removeScopedObject(GameBase* object);
/// The last object of the list with that scope id, or null.
GameBase* findScopedObject(U16 scopeId);
/// Empties the kit's lists at shutdown; the kit counts as shut down afterwards.
void clearLists();
/// True before start-up and after clearLists: effects must not touch other objects then.
bool isShutDown();
} // namespace Zephrane
