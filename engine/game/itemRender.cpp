// Item drawing: a destroyed item is not drawn at all, and a rotating item turns about z at its
// render position, one turn every 3 seconds of simulation time, before the shape base draws it.
#include "game/item.h"

#include "console/simManager.h"
#include "math/mMathFn.h"

namespace
{
const U32 SpinPeriodMs = 3000;
}

bool Item::submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState)
{
   if (mDamageState == Destroyed)
      return false;
   return Parent::submitRenderImage(state, traversalKey, startZone, modifyBaseZoneState);
}

void Item::renderImage(SceneState* state, SceneRenderImage* image)
{
   if (mRotate)
   {
      // The angle from the time within the current turn, so that late in a long game the
      // float still resolves it.
      const F32 angle = F32(Sim::getCurrentTime() % SpinPeriodMs) / F32(SpinPeriodMs) * M_2PI_F;
      const MatrixF spin(Point3F(0.0f, 0.0f, angle), getRenderPosition());
      setRenderTransform(spin);
   }
   Parent::renderImage(state, image);
}
