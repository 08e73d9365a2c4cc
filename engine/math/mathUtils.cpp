/*
 * Works on directions whose vertical axis is z. The angle functions use atan2 one way and sine and
 * cosine the other, while randomDir builds on createOrientFromDir for the axis it tilts about. No
 * function keeps state of its own, but randomDir advances the shared direction generator.
 */
#include "math/mathUtils.h"
#include "math/mQuat.h"
#include "math/mRandom.h"

namespace MathUtils
{
void getAnglesFromVector(const Point3F& v, F32& yaw, F32& pitch)
{
   // The test is per component, so a vector counts as zero when none exceeds 0.01 in size.
   if (v.x * v.x <= 0.0001f && v.y * v.y <= 0.0001f && v.z * v.z <= 0.0001f)
   {
      yaw = 0.0f;
      pitch = 0.0f;
      return;
   }
   const F32 horizontal = mSqrt(v.x * v.x + v.y * v.y);
   yaw = (horizontal > 0.0f) ? mAtan(v.x, v.y) : 0.0f;
   // For (-1, 0, 0) the arctangent gives -pi/2, which becomes 3pi/2.
   if (yaw < 0.0f)
      yaw += M_2PI_F;
   pitch = mAtan(v.z, horizontal);
}

void getVectorFromAngles(Point3F& v, F32 yaw, F32 pitch)
{
   const F32 cp = mCos(pitch);
   v.set(mSin(yaw) * cp, mCos(yaw) * cp, mSin(pitch));
}

void transformBoundingBox(const Box3F& box, const MatrixF& mat, const Point3F& scale, Box3F& out)
{
   for (U32 i = 0; i < 8; i++)
   {
      // Bits 0, 1 and 2 of i pick max over min for x, y and z: i = 5 is (max.x, min.y, max.z). out
      // must not be the same object as box, because the first corner overwrites it while later
      // corners still read box.
      Point3F corner((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                     (i & 4) ? box.max.z : box.min.z);
      corner.convolve(scale);
      mat.mulP(corner);
      if (i == 0)
         out.set(corner, corner);
      else
         out.extend(corner);
   }
}

MatrixF createOrientFromDir(const Point3F& direction)
{
   Point3F side(direction.y, -direction.x, 0.0f);
   // A nearly vertical direction has almost no horizontal part to build a side from, so a fixed
   // one stands in.
   if (side.x * side.x <= 0.0001f && side.y * side.y <= 0.0001f && side.z * side.z <= 0.0001f)
      side.set(0.0f, -1.0f, 0.0f);
   if (side.len() > 0.0001f)
      side.normalize();
   MatrixF m(true);
   m.setColumn(0, side);
   m.setColumn(1, direction);
   m.setColumn(2, mCross(side, direction));
   return m;
}

Point3F randomDir(const Point3F& axis, F32 minTilt, F32 maxTilt, F32 minSpin, F32 maxSpin)
{
   const F32 DegreesToRadians = 0.017453292f;
   const MatrixF orient = createOrientFromDir(axis);
   MRandomLCG& generator = MRandom::directionGenerator();
   // Tilt is drawn before spin; swapping the draws would change the results for a given generator
   // state.
   const F32 tilt = minTilt + (maxTilt - minTilt) * generator.randF();
   const F32 spin = minSpin + (maxSpin - minSpin) * generator.randF();

   Point3F r = axis;
   MatrixF rotation;
   // Tilting comes first because spinning the untilted axis about itself would leave it unchanged.
   AngAxisF(orient.getColumn(0), tilt * DegreesToRadians).setMatrix(&rotation);
   rotation.mulV(r);
   // The spin turns about the axis direction; a longer axis would make its quaternion non-unit
   // and stretch the result.
   Point3F spinAxis = axis;
   spinAxis.normalize();
   AngAxisF(spinAxis, spin * DegreesToRadians).setMatrix(&rotation);
   rotation.mulV(r);
   return r;
}

void gradientRangeToCos(Point2F& cosines, const Point2F& degrees)
{
   const F32 a = mCos(mDegToRad(degrees.x)), b = mCos(mDegToRad(degrees.y));
   // Cosine falls as the angle grows, so 0 to 60 degrees gives (0.5, 1).
   cosines.set(a < b ? a : b, a < b ? b : a);
}
} // namespace MathUtils
