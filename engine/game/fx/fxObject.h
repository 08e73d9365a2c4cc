// FxObject: what the client-side effect objects share (explosions, debris, splashes, particle
// emitters). Each lives only on a client: it is made there by the code that wants the effect,
// never sent over the network, and counts as a ghost, so that it joins the client's process
// list, container and scene graph. Each takes only its own kind of datablock. Until an effect
// has something of its own to show it is over at once: it deletes itself in its first tick.
#pragma once

#include "game/gameBase.h"

class FxObject : public GameBase
{
   typedef GameBase Parent;

public:
   FxObject();

   bool onAdd() override;
   void onRemove() override;
   void processTick(const Move* move) override;

protected:
   /// True when the effect still has something to show; the base has nothing.
   virtual bool isAlive() const { return false; }
};
