// A world object for tests and benchmarks: a box that files itself in its side's container when
// added, answers ray casts with its object box and emits it as polygons.
#pragma once

#include "collision/abstractPolyList.h"
#include "sceneGraph/sceneState.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

class TestBox : public SceneObject
{
public:
   explicit TestBox(const Box3F& box = Box3F(-1, -1, -1, 1, 1, 1), U32 type = 1)
   {
      mObjectBox = box;
      mTypeMask = type;
   }

   bool onAdd() override
   {
      if (!SceneObject::onAdd())
         return false;
      addToScene();
      return true;
   }
   void onRemove() override
   {
      removeFromScene();
      SceneObject::onRemove();
   }
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override
   {
      F32 t;
      Point3F normal;
      if (!mObjectBox.collideLine(start, end, &t, &normal))
         return false;
      info->t = t;
      info->normal = normal;
      return true;
   }
   bool buildPolyList(AbstractPolyList* list, const Box3F&, const SphereF&) override
   {
      list->setTransform(&mObjectToWorld, mObjectScale);
      list->setCurrentObject(this);
      list->addBox(mObjectBox);
      return true;
   }

   /// True the first time the traversal key reaches the box in the state, when the state draws
   /// it; marks the box as visited either way.
   bool firstRenderedVisit(SceneState* state, U32 key)
   {
      if (mLastRenderState == state && mLastTraversalKey == key)
         return false;
      mLastRenderState = state;
      mLastTraversalKey = key;
      return state->isObjectRendered(this);
   }

   void setObjectBox(const Box3F& box) { mObjectBox = box; }
   void setTypeMask(U32 mask) { mTypeMask = mask; }
   void makeGhost() { mNetFlags |= IsGhost; }
   const S32* binExtent() const { return mBinExtent; }
};
