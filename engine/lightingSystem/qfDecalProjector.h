// qfDecalProjector: a mission object that projects one effect decal onto the terrain or an
// interior along its local +Z axis. The server casts the ray (again only when the projector has
// moved) and ghosts the hit point and normal; every client lays the decal in its effect decal
// manager, turned by the projector's local X axis and scaled by the object's scale.
//
// Beside it the decal functions of script: "_qfCreateDecal" and "_qfDropDecal" place a decal
// directly or dropped onto the ground below, "_qfBloodDecal" and "_qfBloodfxDecal" only onto a
// flat, axis-aligned surface that carries the whole decal (qfDecalFunctions.cpp).
#pragma once

#include "game/gameBase.h"
#include "sim/decalManager.h"

class qfDecalProjector : public GameBase
{
   typedef GameBase Parent;

public:
   enum
   {
      ProjectionMask = 1 << 6, ///< the transform and the hit
      ReachRay = 100,          ///< length of the projection ray
      ProjectionTypes = (1 << 2) | (1 << 3), ///< terrain and interiors
   };

   qfDecalProjector();
   DECLARE_CONOBJECT(qfDecalProjector);

   bool onAdd() override;
   void onRemove() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void setTransform(const MatrixF& transform) override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// Server: casts the projection ray unless the projector stands where it last projected.
   void project();
   bool isProjecting() const { return mProjected; }
   const Point3F& getHitPoint() const { return mHitPoint; }
   const Point3F& getHitNormal() const { return mHitNormal; }

private:
   /// Client: lays the decal of the current hit in the effect decal manager.
   void placeDecal();

   DecalData* mDecalData = nullptr;
   bool mProjectionPending = true;
   bool mProjected = false;
   Point3F mHitPoint = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mHitNormal = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mLastProjectionPosition = Point3F(0.0f, 0.0f, 0.0f);
   bool mHasProjected = false; ///< a projection was made at least once
};
