// MirrorSubObject: a group of an interior's surfaces that reflects the world: a transform
// portal through which the scene renders the view mirrored in the plane of its first surface,
// its own surfaces blended over the reflection at its alpha level. A mirror knows its surfaces
// (a run of the interior's surfaces), its local zone, its centroid and, once computed, the
// reflection matrix in world space, which a move of the instance makes stale.
//
// Stream form after the key: detail level, zone, alpha level (F32), surface count, surface
// start (U32 each), centroid (three F32).
//
// Drawing needs the stencil buffer: the mirror's area is marked in it, the reflected view draws
// only there, and the mirror's surfaces are blended over it. A context without one prints a
// line once and shows mirrors without reflections.
#pragma once

#include "interior/interiorSubObject.h"

class MirrorSubObject : public InteriorSubObject
{
   typedef InteriorSubObject Parent;

public:
   MirrorSubObject();
   DECLARE_CONOBJECT(MirrorSubObject);

   using Parent::write;

   U32 getStreamKey() const override { return MirrorSubObjectKey; }
   bool read(Stream& stream) override;
   bool write(Stream& stream) const override;
   bool isDetailDependent() const override { return true; }
   U32 getZone() const override { return mZone; }
   /// The reflection is recomputed when next needed.
   void transformChanged() override { mReflectionValid = false; }
   InteriorSubObject* clone(InteriorInstance* instance) const override;
   /// At least one surface, all inside the record, and the zone one of its zones (or 0).
   const char* validate(const Interior& interior) const override;
   /// The detail level one of the resource's, and the surfaces inside its interior: the mirror
   /// draws and clips with that interior's surfaces.
   const char* validateDetails(const Vector<Interior*>& details) const override;

   /// A render request and a transform portal when the camera (object space, unscaled) is in
   /// front of the mirror's plane and the context has a stencil buffer; else null.
   SubObjectRenderImage* getRenderImage(SceneState* state, const Point3F& camera) override;
   void renderObject(SceneState*, SceneRenderImage*) override {}

   // The transform portal (mirrorSubObjectRender.cpp).
   void transformModelview(U32 portalIndex, const MatrixF& oldMV, MatrixF* newMV) override;
   void transformPosition(U32 portalIndex, Point3F& point) override;
   /// The frustum through the mirror's surfaces, which are gathered as one polygon each.
   bool computeNewFrustum(U32 portalIndex, const F64* oldFrustum, F64 nearPlane, F64 farPlane,
                          const RectI& oldViewport, F64* newFrustum, RectI& newViewport, bool flippedMatrix) override;
   /// Marks the mirror's area in the stencil buffer, fills it with the fog colour and resets
   /// its depth to the far value; the reflected view then draws only there.
   void openPortal(U32 portalIndex, SceneState* currState, SceneState* parentState) override;
   /// Blends the mirror's own surfaces over the reflection and clears its stencil area.
   void closePortal(U32 portalIndex, SceneState* currState, SceneState* parentState) override;
   /// The mirror's plane in world space.
   void getPortalPlane(U32 portalIndex, PlaneF* plane) override;

   /// The plane of the mirror's first surface in the interior's object space.
   PlaneF getMirrorPlane() const;
   const MatrixF& getReflection() const { return mReflectionMatrix; }
   /// The reflection in the world plane, normalised, so that it holds at any instance scale.
   void computeReflection();

   U32 getDetailLevel() const { return mDetailLevel; }
   F32 getAlphaLevel() const { return mAlphaLevel; }
   const Point3F& getCentroid() const { return mCentroid; }
   U32 getSurfaceCount() const { return mSurfaceCount; }
   U32 getSurfaceStart() const { return mSurfaceStart; }
   bool isReflectionValid() const { return mReflectionValid; }

private:
   /// Whether the mirror's surfaces (at least one) lie inside the interior's.
   bool surfacesFit(const Interior& interior) const;
   /// The scene zone the portal is seen in: the mirror's inside zone, or the instance's first
   /// zone for local zone 0.
   S32 portalZone() const;
   /// The instance's transform and scale on top of the view of the given state.
   void pushInstanceModelview(const SceneState* state) const;

   U32 mDetailLevel = 0;
   U32 mZone = 0;
   F32 mAlphaLevel = 1.0f;
   Point3F mCentroid = Point3F(0, 0, 0);
   U32 mSurfaceCount = 0;
   U32 mSurfaceStart = 0;
   bool mReflectionValid = false;
   MatrixF mReflectionMatrix = MatrixF(true);
   MatrixF mPortalModelview = MatrixF(true); ///< the view of the pass that queued the portal
};
