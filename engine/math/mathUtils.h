// Orientation helpers: yaw and pitch from a direction and back, a matrix oriented along a
// direction, random directions around an axis, the box around a transformed box, and the
// cosine band of a gradient range. Yaw is measured from +y toward +x in [0, 2pi); pitch is the
// elevation toward +z.
#pragma once

#include "math/mBox.h"
#include "math/mMatrix.h"

namespace MathUtils
{
/// yaw = atan2(x, y) made non-negative, pitch = atan2(z, horizontal length); both 0 when every
/// component squared is at most 0.0001.
void getAnglesFromVector(const Point3F& v, F32& yaw, F32& pitch);
/// (sin yaw cos pitch, cos yaw cos pitch, sin pitch).
void getVectorFromAngles(Point3F& v, F32 yaw, F32 pitch);
/// The box around the eight corners of box, each scaled by scale and carried by the matrix.
void transformBoundingBox(const Box3F& box, const MatrixF& mat, const Point3F& scale, Box3F& out);
/// A matrix whose column 1 is the direction (as given), column 0 the side direction x up
/// normalised, column 2 side x direction.
MatrixF createOrientFromDir(const Point3F& direction);
/// A direction near axis: tilted away from it by minTilt..maxTilt degrees, then spun about it
/// by minSpin..maxSpin degrees, from the direction generator. Keeps the length of axis.
Point3F randomDir(const Point3F& axis, F32 minTilt, F32 maxTilt, F32 minSpin = 0.0f, F32 maxSpin = 360.0f);
/// The cosines of a range of two angles in degrees from straight up, the smaller first: the
/// band of surface-normal z that a gradient range admits (zodiacs and interiors alike).
void gradientRangeToCos(Point2F& cosines, const Point2F& degrees);
} // namespace MathUtils
