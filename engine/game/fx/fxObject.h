// FxObject: what the one-shot client-side effect objects share (explosions, debris, splashes).
// Each lives only on a client: it is made there by the code that wants the effect, never sent
// over the network, and counts as a ghost, so that it ticks in the client's process list. It
// can be registered only while the client has a connection to a server, and once registered
// it joins the client container and scene graph, moves to the end of the client process list
// and becomes a member of that connection, so it goes when the connection goes.
//
// The effects may chain (an explosion throws debris, a piece of debris explodes, an explosion
// starts sub-explosions): each object carries the depth of its chain, and no effect is started
// beyond MaxChainDepth.
#pragma once

#include "game/gameBase.h"

class GameConnection;

class FxObject : public GameBase
{
   typedef GameBase Parent;

public:
   enum
   {
      MaxChainDepth = 16, ///< effects started by effects, counted from the first
   };

   FxObject();

   void onRemove() override;

   /// The object that evaluates the datablocks' "$$" statements for this effect's per-instance
   /// copies (and those of what it starts), with its index; set before registration.
   void setSubstitutionSource(SimObject* source, S32 index = 0);
   SimObject* getSubstitutionSource() const { return mSubstitutionSource; }
   S32 getSubstitutionIndex() const { return mSubstitutionIndex; }

   /// How many effects started this one (0 for one made by anything else).
   void setChainDepth(U32 depth) { mChainDepth = depth; }
   U32 getChainDepth() const { return mChainDepth; }
   /// Whether this effect may start effects of its own.
   bool canStartEffects() const { return mChainDepth < MaxChainDepth; }

   /// The client's connection to its server, or null.
   static GameConnection* getServerConnection();

protected:
   /// The client container, scene graph, the end of the client process list and the
   /// connection's group.
   void joinClientWorld();

   SimObjectPtr<SimObject> mSubstitutionSource;
   S32 mSubstitutionIndex = 0;
   U32 mChainDepth = 0;
};
