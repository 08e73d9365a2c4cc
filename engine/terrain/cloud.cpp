// Cloud: a cloud layer's grid, its drift, its storm and its clipped drawing.
#include "terrain/cloud.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"

bool Cloud::smStormActive = false;
S32 Cloud::smStormDirection = 0;
S32 Cloud::smStormLayer = 3;
// The axis whose offset decides when a sliding layer has arrived or gone; startStorm picks the one
// with the larger wind speed.
char Cloud::smStormAxis = 'x';
U32 Cloud::smLayerCount = 0;
F32 Cloud::smFadeSpeed = 0.0f;
bool Cloud::smFadingIn = false;
bool Cloud::smFadingOut = false;
F32 Cloud::smRadius = 1.0f;

namespace
{
/// Points closer to a plane than this count as on it.
const F32 PlaneEpsilon = 0.005f;
} // namespace

// Since this resets state that all layers share, construct every layer before calling setPoints or
// setStormState on any of them.
Cloud::Cloud()
{
   smStormActive = false;
   smStormDirection = 0;
   smFadeSpeed = 0.0f;
   smStormLayer = 3;
   smRadius = 1.0f;
   for (U32 i = 0; i < PointCount; i++)
   {
      mPoints[i].set(0.0f, 0.0f, 0.0f);
      mAlphas[i] = 0.0f;
      mCoords[i].set(0.0f, 0.0f);
      // Full storm alpha leaves the edge fade alone to decide how a layer looks while no storm has
      // touched it.
      mStormAlphas[i] = 1.0f;
      mMinStormAlphas[i] = 0.0f;
   }
}

// Only stores the fractions; the grid takes them up at the next setPoints.
void Cloud::setHeights(F32 centre, F32 inner, F32 outer)
{
   mCentreHeight = centre;
   mInnerHeight = inner;
   mOuterHeight = outer;
}

F32 Cloud::calcAlpha(const Point3F& point, F32 radius)
{
   // Opaque up to about half the radius, then falling, and cut to nothing beyond 0.9 of it: at 0.7
   // of the radius the alpha is 0.6, at the full radius 0.3 becomes 0. Height plays no part.
   const F32 alpha = radius > 0.0f ? 1.3f - mSqrt(point.x * point.x + point.y * point.y) / radius : 0.0f;
   if (alpha < 0.4f)
      return 0.0f;
   return alpha > 0.8f ? 1.0f : alpha;
}

void Cloud::setPoints(F32 radius)
{
   smRadius = radius;
   for (U32 i = 0; i < PointsPerSide; i++)
      for (U32 j = 0; j < PointsPerSide; j++)
      {
         const bool border = i == 0 || j == 0 || i == PointsPerSide - 1 || j == PointsPerSide - 1;
         const bool centre = i == 2 && j == 2;
         const F32 height = centre ? mCentreHeight : (border ? mOuterHeight : mInnerHeight);
         // Row 0 lies at +y and column 0 at -x: for a radius of 1000 the columns stand at x =
         // -1000, -500, 0, 500 and 1000.
         mPoints[i * PointsPerSide + j].set(-radius + F32(j) * radius / 2.0f, radius - F32(i) * radius / 2.0f,
                                            height * radius);
      }
   // Each corner continues the slope of the two border points beside it past the inner point.
   const struct
   {
      U32 corner, edgeA, edgeB, inner;
   } corners[4] = {{0, 1, 5, 6}, {4, 3, 9, 8}, {20, 15, 21, 16}, {24, 19, 23, 18}};
   for (const auto& c : corners)
   {
      const Point3F middle = (mPoints[c.edgeA] + mPoints[c.edgeB]) * 0.5f;
      // Equals edgeA + edgeB - inner, which keeps the corner's x and y and changes only its
      // height: with the default heights, 0.4 + 0.4 - 0.45 puts it at 0.35 of the radius.
      mPoints[c.corner] = middle * 2.0f - mPoints[c.inner];
   }
   for (U32 i = 0; i < PointCount; i++)
      mAlphas[i] = calcAlpha(mPoints[i], radius);
}

// ---- Drift ------------------------------------------------------------------------------------------

void Cloud::updateCoord()
{
   mOffset.x += mTicks * mSpeed.x;
   mOffset.y += mTicks * mSpeed.y;
   // Dropping whole texture units keeps the offset small without a visible jump, as the picture
   // repeats. The remainder keeps the sign of the speed: 1.25 becomes 0.25 for a positive speed,
   // -1.25 becomes -0.25 for a negative one.
   mOffset.x -= mSpeed.x < 0.0f ? mCeil(mOffset.x) : mFloor(mOffset.x);
   mOffset.y -= mSpeed.y < 0.0f ? mCeil(mOffset.y) : mFloor(mOffset.y);
   for (U32 i = 0; i < PointsPerSide; i++)
      for (U32 j = 0; j < PointsPerSide; j++)
         mCoords[i * PointsPerSide + j].set(F32(j) * mScale.x + mOffset.x, F32(i) * mScale.y - mOffset.y);
}

bool Cloud::advance(F32 timeMs, U32 layer, U32 layerCount)
{
   smLayerCount = layerCount;
   // A tick is 32 ms, so 64 ms since the last call gives 2 ticks.
   mTicks = mRendered ? (timeMs - mLastTime) * 0.03125f : 1.0f;
   mRendered = true;
   // Stored before the early return, so a layer that was hidden does not leap ahead by the whole
   // hidden time when it is drawn again.
   mLastTime = timeMs;
   if (mTexture.isNull() || (smStormActive && S32(layer) > smStormLayer))
      return false;
   updateCoord();
   if (smStormActive && S32(layer) == smStormLayer)
      updateStorm();
   return true;
}

// ---- Storm clouds -------------------------------------------------------------------------------------

void Cloud::setStormState(StormDirection direction, U32 layerCount)
{
   // Call this before startStorm, which reads the direction. With three layers, a storm going out
   // begins at layer 2 and fading; one coming in begins at layer 0 and sliding.
   smStormActive = true;
   smStormDirection = direction;
   smLayerCount = layerCount;
   smFadingIn = false;
   smFadingOut = direction == StormOut;
   smStormLayer = direction == StormOut ? S32(layerCount) - 1 : 0;
}

// Needs setPoints first, for the shared radius and the points that the alpha floor is computed
// from.
void Cloud::startStorm(F32 movement, F32 fadeSpeed)
{
   const F32 r2 = 2.0f * smRadius;
   const F32 c = mSpeed.x != 0.0f ? mSpeed.y / mSpeed.x : 0.0f;
   if (mFabs(mSpeed.y) <= mFabs(mSpeed.x))
   {
      // For a speed of (1, 0.5), a radius of 1000 and a movement of 10, the offset starts at
      // (2000, 1000) and moves by (-10, -5) per tick, reaching the centre after 200 ticks.
      mStormOffset.x = mSpeed.x < 0.0f ? -r2 : r2;
      mStormOffset.y = mStormOffset.x * c;
      mStormMove.x = mStormOffset.x > 0.0f ? -movement : movement;
      mStormMove.y = mStormOffset.x * c > 0.0f ? -c * movement : c * movement;
      smStormAxis = 'x';
   }
   else
   {
      mStormOffset.y = mSpeed.y < 0.0f ? r2 : -r2;
      mStormOffset.x = c * mStormOffset.y;
      mStormMove.y = mStormOffset.y > 0.0f ? -movement : movement;
      // A wind straight along y has no x part to move by.
      const F32 across = c != 0.0f ? movement / c : 0.0f;
      mStormMove.x = c * mStormOffset.y > 0.0f ? -across : across;
      smStormAxis = 'y';
   }
   smFadeSpeed = fadeSpeed;
   // This floor is the same falloff that updateStormAlpha computes at offset zero, so a layer that
   // has finished fading out starts to slide without a jump in brightness.
   for (U32 i = 0; i < PointCount; i++)
      mMinStormAlphas[i] = smRadius > 0.0f ? mClampF(1.0f - mPoints[i].len() / smRadius, 0.0f, 1.0f) : 0.0f;
   // Done last, because the signs of mStormMove are derived from the offset above; an outgoing
   // layer keeps that movement but starts at the centre.
   if (smStormDirection == StormOut)
      mStormOffset.set(0.0f, 0.0f);
}

void Cloud::updateStorm()
{
   // A layer either slides or fades; the offset stands still during a fade.
   if (!smFadingIn && !smFadingOut)
   {
      mStormOffset.x += mTicks * mStormMove.x;
      mStormOffset.y += mTicks * mStormMove.y;
      const F32 move = smStormAxis == 'x' ? mStormMove.x : mStormMove.y;
      const F32 offset = smStormAxis == 'x' ? mStormOffset.x : mStormOffset.y;
      const F32 r2 = 2.0f * smRadius;
      if (smStormDirection == StormOut)
      {
         // Slid away: the next layer down fades out.
         if ((move > 0.0f && offset > r2) || (move < 0.0f && offset < -r2))
         {
            smStormLayer--;
            smStormActive = smStormLayer >= 0;
            smFadingOut = true;
         }
      }
      else if ((move > 0.0f && offset > 0.0f) || (move < 0.0f && offset < 0.0f))
         smFadingIn = true; // past the centre
   }
   updateStormAlpha();
}

void Cloud::updateStormAlpha()
{
   if (smFadingIn)
   {
      bool done = true;
      for (F32& alpha : mStormAlphas)
      {
         alpha = getMin(alpha + mTicks * smFadeSpeed, 1.0f);
         done = done && alpha >= 1.0f;
      }
      if (done)
      {
         // Reached only when every point is at full alpha. The next layer up then takes its turn,
         // and the storm ends after the last: with three layers, when this becomes 3.
         smStormLayer++;
         smStormActive = smStormLayer < S32(smLayerCount);
         smFadingIn = false;
      }
      // Without this return the distance falloff below would overwrite the faded values.
      return;
   }
   if (smFadingOut)
   {
      bool done = true;
      for (U32 i = 0; i < PointCount; i++)
      {
         mStormAlphas[i] = getMax(mStormAlphas[i] - mTicks * smFadeSpeed, mMinStormAlphas[i]);
         done = done && mStormAlphas[i] <= mMinStormAlphas[i];
      }
      if (done)
         smFadingOut = false;
      return;
   }
   for (U32 i = 0; i < PointCount; i++)
   {
      // Alpha falls linearly with the distance from the storm offset, height included: a centre
      // point at half the radius in height gets only 0.5 at offset zero, and the fade-in brings it
      // to 1.
      const Point3F& p = mPoints[i];
      const F32 dx = p.x - mStormOffset.x, dy = p.y - mStormOffset.y;
      const F32 distance = mSqrt(dx * dx + dy * dy + p.z * p.z);
      mStormAlphas[i] = smRadius > 0.0f ? mClampF(1.0f - distance / smRadius, 0.0f, 1.0f) : 0.0f;
   }
}

// ---- Drawing ------------------------------------------------------------------------------------------

bool Cloud::clipToPlane(Winding& winding, const PlaneF& plane)
{
   // Built apart from the input, because the last edge still reads point 0 after output has been
   // written.
   Winding out;
   const U32 count = winding.count;
   for (U32 i = 0; i < count; i++)
   {
      const U32 next = (i + 1) % count;
      const F32 da = plane.distToPlane(winding.points[i]);
      const F32 db = plane.distToPlane(winding.points[next]);
      // A point within the epsilon is neither in nor out: it is kept, and an edge ending on it
      // adds no crossing.
      const bool aOut = da < -PlaneEpsilon, bOut = db < -PlaneEpsilon;
      const bool aIn = da > PlaneEpsilon, bIn = db > PlaneEpsilon;
      // Each edge adds at most two points: the first end and a crossing.
      if (out.count + 2 > MaxClipPoints)
      {
         winding.count = 0;
         return false;
      }
      if (!aOut)
      {
         out.points[out.count] = winding.points[i];
         out.coords[out.count] = winding.coords[i];
         out.alphas[out.count] = winding.alphas[i];
         out.stormAlphas[out.count] = winding.stormAlphas[i];
         out.count++;
      }
      if ((aIn && bOut) || (aOut && bIn))
      {
         // The ends lie on opposite sides, each beyond the epsilon, so the divisor cannot be zero.
         // Distances 3 and -1 give t = 0.75, and every attribute uses that t so that texture and
         // fades stay in place on the cut edge.
         const F32 t = da / (da - db);
         out.points[out.count] = winding.points[i] + (winding.points[next] - winding.points[i]) * t;
         out.coords[out.count] = winding.coords[i] + (winding.coords[next] - winding.coords[i]) * t;
         out.alphas[out.count] = winding.alphas[i] + (winding.alphas[next] - winding.alphas[i]) * t;
         out.stormAlphas[out.count] =
            winding.stormAlphas[i] + (winding.stormAlphas[next] - winding.stormAlphas[i]) * t;
         out.count++;
      }
   }
   winding = out;
   return winding.count > 0;
}

void Cloud::drawCell(U32 row, U32 column, const PlaneF planes[4]) const
{
   Winding winding;
   // The corners run round the cell, 0, 1, 6, 5 for the first one; clipping keeps that order,
   // which the triangle fan relies on.
   const U32 corners[4] = {row * PointsPerSide + column, row * PointsPerSide + column + 1,
                           (row + 1) * PointsPerSide + column + 1, (row + 1) * PointsPerSide + column};
   for (const U32 index : corners)
   {
      winding.points[winding.count] = mPoints[index];
      winding.coords[winding.count] = mCoords[index];
      winding.alphas[winding.count] = mAlphas[index];
      winding.stormAlphas[winding.count] = mStormAlphas[index];
      winding.count++;
   }
   // A cell clipped away, or one that would need more points than the clipper holds, is not
   // drawn; the other cells are.
   for (U32 p = 0; p < 4; p++)
      if (!clipToPlane(winding, planes[p]))
         return;
   glBegin(GL_TRIANGLE_FAN);
   for (U32 i = 0; i < winding.count; i++)
   {
      // The edge fade and the storm fade multiply, so either one at zero hides the point.
      glColor4f(1.0f, 1.0f, 1.0f, winding.alphas[i] * winding.stormAlphas[i]);
      glTexCoord2f(winding.coords[i].x, winding.coords[i].y);
      glVertex3f(winding.points[i].x, winding.points[i].y, winding.points[i].z);
   }
   glEnd();
}

void Cloud::render(F32 timeMs, U32 layer, U32 layerCount, const PlaneF planes[4])
{
   if (!advance(timeMs, layer, layerCount))
      return;
   glBindTexture(GL_TEXTURE_2D, mTexture.getGLName());
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   for (U32 row = 0; row < PointsPerSide - 1; row++)
      for (U32 column = 0; column < PointsPerSide - 1; column++)
         drawCell(row, column, planes);
   glDisable(GL_BLEND);
}
