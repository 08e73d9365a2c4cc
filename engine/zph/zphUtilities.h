// The kit's target selection rays, cast against the client's world: the rollover cast marks the
// object under the cursor (the connection's rollover object; the control object itself only
// with $pref::ZPH::clickToTargetSelf), the free-target cast keeps the point it hits for
// getFreeTargetPosition.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

/// The id of the object the segment hits first, or -1.
S32 rolloverRayCast(const Point3F& start, const Point3F& end, U32 mask);
/// True on a hit, whose point becomes the free target; false makes the free target invalid.
bool freeTargetingRayCast(const Point3F& start, const Point3F& end, U32 mask);
