// InteriorInstance: a building placed in the world, as the scene sees it. Its surfaces are
// triangle strips with a plane, per detail level, with optional per-vertex lighting colours;
// its ray test reports the surface hit in the ray record's face (-1 for none). Interiors that
// hold rooms are zone managers; they override the zone operations of the scene object. The
// ambient light of an interior is white.
#pragma once

#include "core/color.h"
#include "math/mPlane.h"
#include "sim/sceneObject.h"

class InteriorInstance : public SceneObject
{
   typedef SceneObject Parent;

public:
   /// One surface: a triangle strip in object space and its plane.
   struct Surface
   {
      Vector<Point3F> strip;
      Vector<ColorI> vertexColors; ///< lighting per strip vertex; empty for white
      PlaneF plane;
   };

   InteriorInstance();

   /// Surfaces of a detail level; the level is created when missing.
   Vector<Surface>& getSurfaces(U32 detail);
   U32 getNumDetails() const { return mDetails.size(); }
   /// Object box from the surfaces of detail 0.
   void resetObjectBox();

   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   bool getLightingAmbientColor(ColorF* color) override;

   /// The colour of a point of a surface of detail 0 (object space), interpolated from its
   /// vertex colours over the first strip triangle that holds it; false when none holds it.
   bool sampleSurface(S32 surface, const Point3F& point, ColorF* color) const;

private:
   Vector<Vector<Surface>> mDetails;
};
