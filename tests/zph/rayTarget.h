// A client object for the kit's ray casts: a cube of the given half size about the origin in the
// client container, which every ray through it hits at the given fraction of the way along.
#pragma once

#include "collision/rayInfo.h"
#include "sim/sceneObject.h"

class RayTarget : public SceneObject
{
public:
   explicit RayTarget(F32 halfSize = 1.0f, F32 hitAt = 0.5f) : mHitAt(hitAt)
   {
      mNetFlags |= IsGhost;
      mTypeMask = StaticObjectType;
      mObjectBox = Box3F(Point3F(-halfSize, -halfSize, -halfSize), Point3F(halfSize, halfSize, halfSize));
   }
   bool onAdd() override
   {
      if (!SceneObject::onAdd())
         return false;
      resetWorldBox();
      addToScene();
      return true;
   }
   void onRemove() override
   {
      removeFromScene();
      SceneObject::onRemove();
   }
   bool castRay(const Point3F&, const Point3F&, RayInfo* info) override
   {
      info->t = mHitAt;
      info->object = this;
      return true;
   }

private:
   F32 mHitAt;
};
