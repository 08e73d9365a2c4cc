#include "interior/csgPlane.h"

#include "console/console.h"
#include "sceneGraph/sgUtil.h"

static_assert(CSGPlane::MaxClipPoints == SGUtil::MaxClipPoints, "the clippers share one buffer size");

void CSGPlane::clipWindingToPlaneFront(const PlaneF& plane, Point3F* points, U32& count)
{
   if (count >= MaxClipPoints)
   {
      Con::errorf("CSGPlane::clipWindingToPlaneFront: %d points exceed the clipper's limit of %d", S32(count),
                  S32(MaxClipPoints - 1));
      count = 0;
      return;
   }
   // The scene's clipper walks from the first point in front and replaces each run behind the
   // plane by its exit and entry crossings: the same polygon this clip defines.
   SGUtil::clipToPlane(points, count, plane);
}
