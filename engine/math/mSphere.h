// SphereF: a centre and a radius. World objects carry one around their world box, and the
// polygon and collision queries hand one beside their box so that an emitter can reject whole
// parts of itself with one distance test.
#pragma once

#include "math/mPoint.h"

class SphereF
{
public:
   Point3F center;
   F32 radius;

   SphereF() : radius(0) {}
   SphereF(const Point3F& aCenter, F32 aRadius) : center(aCenter), radius(aRadius) {}

   /// True when p lies inside or on the sphere.
   bool isContained(const Point3F& p) const { return (p - center).lenSquared() <= radius * radius; }
   /// True when the two spheres overlap or touch.
   bool isIntersecting(const SphereF& s) const
   {
      const F32 reach = radius + s.radius;
      return (s.center - center).lenSquared() <= reach * reach;
   }
};
static_assert(sizeof(SphereF) == 16, "SphereF is four F32");
