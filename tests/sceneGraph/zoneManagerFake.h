// A zone manager of the tests' own: a box-shaped room that owns a number of zones, holds what
// its box overlaps, opens the zone the camera is in, and, when given a portal,
// queues it while it opens its zone. The portal is a window onto another place: it carries the
// camera by an offset, keeps the frustum and viewport as they are (or refuses, when closed),
// and may mirror the view. Portal calls are logged in the draw log.
#pragma once

#include "sceneTestShape.h"

class FakeRoom : public TestBox
{
public:
   FakeRoom(const Box3F& box, U32 numZones) : TestBox(box, 1), mNumZones(numZones) {}

   U32 mNumZones;
   bool mMayLieFurtherOut = true;  ///< objects in the room may also lie in zones further out
   bool mHasPortal = false;
   bool mPortalOpen = true;
   bool mPortalMirrors = false;
   Point3F mPortalOffset = Point3F(0, 0, 0); ///< where the portal carries the camera
   S32 mOverlapCount = -1;                   ///< zones claimed for any object; -1: mNumZones
   U32 mPointZoneOffset = 0;                 ///< which of its zones holds points inside it

   bool onSceneAdd(SceneGraph* graph) override
   {
      if (!TestBox::onSceneAdd(graph))
         return false;
      graph->registerZones(this, mNumZones);
      return true;
   }
   void onSceneRemove() override
   {
      mSceneGraph->unregisterZones(this);
      TestBox::onSceneRemove();
   }

   bool getOverlappingZones(SceneObject* object, U32* zones, U32* numZones) override
   {
      *numZones = 0;
      if (!getWorldBox().isOverlapped(object->getWorldBox()))
         return true;
      const U32 count = mOverlapCount < 0 ? mNumZones : U32(mOverlapCount);
      for (U32 i = 0; i < count && i < SceneObject::MaxObjectZones; i++)
         zones[(*numZones)++] = U32(mFirstZone) + i % mNumZones;
      return mMayLieFurtherOut;
   }
   U32 getPointZone(const Point3F& p) override
   {
      return getWorldBox().isContained(p) ? U32(mFirstZone) + mPointZoneOffset : 0;
   }
   bool scopeObject(const Point3F& camera, F32, bool* zoneMarks) override
   {
      if (getWorldBox().isContained(camera))
         zoneMarks[mFirstZone] = true;
      return true;
   }

   bool submitRenderImage(SceneState* state, U32 key, U32 startZone, bool) override
   {
      if (startZone < U32(mFirstZone) || startZone >= U32(mFirstZone) + mNumZones)
         return false;
      mLastRenderState = state;
      mLastTraversalKey = key;
      ZoneState& zone = state->getZoneState(startZone);
      const ZoneState& base = state->getBaseZoneState();
      for (U32 i = 0; i < 4; i++)
         zone.frustum[i] = base.frustum[i];
      zone.viewport = base.viewport;
      zone.render = true;
      if (mHasPortal)
         state->insertTransformPortal(this, 0, startZone, state->getCameraPosition() + mPortalOffset, mPortalMirrors);
      return true;
   }

   void transformPosition(U32, Point3F& point) override { point += mPortalOffset; }
   void transformModelview(U32, const MatrixF& oldMV, MatrixF* newMV) override
   {
      MatrixF shift(true);
      shift.setPosition(-mPortalOffset);
      *newMV = oldMV * shift;
   }
   bool computeNewFrustum(U32, const F64* oldFrustum, F64, F64, const RectI& oldViewport, F64* newFrustum,
                          RectI& newViewport, bool) override
   {
      for (U32 i = 0; i < 4; i++)
         newFrustum[i] = oldFrustum[i];
      newViewport = oldViewport;
      return mPortalOpen;
   }
   void openPortal(U32, SceneState*, SceneState*) override { drawLog().push_back("open portal"); }
   void closePortal(U32, SceneState*, SceneState*) override { drawLog().push_back("close portal"); }
   void getPortalPlane(U32, PlaneF* plane) override { *plane = PlaneF(0, 1, 0, 0); }
};
