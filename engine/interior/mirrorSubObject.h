// MirrorSubObject: a group of an interior's surfaces that reflects the world: a transform
// portal through which the scene renders the view mirrored in the plane of its first surface,
// its own surfaces blended over the reflection at its alpha level. A mirror knows its surfaces
// (a run of the interior's surfaces), its local zone, its centroid and, once computed, the
// reflection matrix in world space, which a move of the instance makes stale.
//
// Stream form after the key: detail level, zone, alpha level (F32), surface count, surface
// start (U32 each), centroid (three F32).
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

   U32 getDetailLevel() const { return mDetailLevel; }
   F32 getAlphaLevel() const { return mAlphaLevel; }
   const Point3F& getCentroid() const { return mCentroid; }
   U32 getSurfaceCount() const { return mSurfaceCount; }
   U32 getSurfaceStart() const { return mSurfaceStart; }
   bool isReflectionValid() const { return mReflectionValid; }

private:
   U32 mDetailLevel = 0;
   U32 mZone = 0;
   F32 mAlphaLevel = 1.0f;
   Point3F mCentroid = Point3F(0, 0, 0);
   U32 mSurfaceCount = 0;
   U32 mSurfaceStart = 0;
   bool mReflectionValid = false;
   MatrixF mReflectionMatrix = MatrixF(true);
};
