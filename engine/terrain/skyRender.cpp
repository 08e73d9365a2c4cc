// Sky: drawing on the client. The screen cleared to the fog colour, the box around the camera
// (its sides cut at the lower fog band), the cloud layers clipped to the bands' cone, and the
// bands themselves: a ring strip from opaque fog at the lower band to the upper one, a fan up to
// the zenith, and fans filling the box's corners below the ring.
#include "console/console.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/sky.h"

namespace
{
/// The band rings' points: 16 steps of 22.5 degrees round, the first repeated.
const U32 RingPoints = 17;

/// The lowest band height drawn.
const F32 MinBandHeight = 60.0f;

void glColorBytes(const ColorI& c, U8 alpha)
{
   glColor4ub(c.red, c.green, c.blue, alpha);
}

U8 alphaByte(F32 alpha)
{
   return alpha > 0.0f ? U8(getMin(alpha, 1.0f) * 255.0f) : 0;
}
} // namespace

// ---- Geometry ---------------------------------------------------------------------------------------

void Sky::calcPoints()
{
   const F32 visible = gClientSceneGraph ? gClientSceneGraph->getVisibleDistance() * gVisibleDistanceMod : mVisibleDistance;
   // Remembered so that render() can tell when the distance has changed and the geometry must be
   // rebuilt.
   mLastVisibleDistance = visible;
   mRadius = 0.95f * visible;
   // The half size puts the box's corners, not its sides, at the sky radius: a visible distance of
   // 1000 gives a radius of 950, a half size of about 548.5 and a horizon of about 387.9.
   mBoxHalf = mRadius / mSqrt(3.0f);
   const F32 s = mBoxHalf;
   // The corners run round the box so that side face i spans corner i to corner (i + 1) & 3;
   // renderSideFace() relies on this order.
   const F32 ring[4][2] = {{-s, -s}, {s, -s}, {s, s}, {-s, s}};
   for (U32 i = 0; i < 4; i++)
   {
      mTopRing[i].set(ring[i][0], ring[i][1], s);
      mBottomRing[i].set(ring[i][0], ring[i][1], -s);
   }
   // Texture coordinates inset by half a texel of the first face.
   const F32 size = mFaces[0].isNull() || mFaces[0].getWidth() == 0 ? 512.0f : F32(mFaces[0].getWidth());
   mTexLow = 0.5f / size;
   mTexHigh = (size - 0.5f) / size;
   // The height of (s, 0, s) brought to length s.
   mHorizon = s / mSqrt(2.0f);
}

F32 Sky::getHighestFogTop() const
{
   // Starting from 0 means that no volumes, or only volumes topping out below zero, give 0 and
   // never a negative height.
   F32 top = 0.0f;
   for (U32 i = 0; i < mNumFogVolumes; i++)
      top = getMax(top, mFogVolumes[i].maxHeight);
   return top;
}

// Needs at least one fog volume, since the last one is indexed directly, and k above zero, since k
// is a divisor below; render() checks both before calling. Heights are relative to the camera, as
// the box is.
void Sky::calcBans(F32 cameraZ, F32 k, F32& h0, F32& h1, F32& a0, F32& a1) const
{
   const F32 s = mBoxHalf, H = mHorizon, V = mVisibleDistance;
   // A volume's percentage blends from the sky's visible distance to its own: with 1000 and 200, a
   // percentage of 0.5 gives 600.
   const auto effective = [&](const FogVolume& v) { return V + (v.visibleDistance - V) * v.percentage; };
   const F32 start = effective(mFogVolumes[mNumFogVolumes - 1]);
   F32 D = start;
   // The last volume sets the starting distance, and each other volume that is thicker than what
   // remains shortens it by start * m / e, where m is the part of its height still above the
   // camera. With start 600, e 300 and m 50, D drops by 100 to 500.
   for (U32 i = 0; i + 1 < mNumFogVolumes; i++)
   {
      const FogVolume& v = mFogVolumes[i];
      const F32 e = effective(v);
      if (e >= D || e <= 0.0f)
         continue;
      const F32 m = v.maxHeight - getMax(cameraZ, v.minHeight);
      if (m > 0.0f)
         D -= (start / e) * (m / e) * e;
   }
   const F32 top = D > 0.0f ? s * k / (D * 0.2f) : 0.0f;
   h1 = H;
   if (top < h1)
      h1 = top;
   if (h1 < MinBandHeight)
      h1 = MinBandHeight;
   // Sight ends before the top of the fog, so everything is opaque. The test also keeps the square
   // root below positive, because past it D is greater than k, which is greater than zero.
   if (D <= k)
   {
      a0 = a1 = 1.0f;
      h0 = h1 = H;
   }
   else
   {
      // A sight line of length D that climbs k covers t horizontally; the same slope carried out
      // to the box's side gives the lower band. With D 500 and k 60, t is about 496 and, for a
      // half size of 548.5, the band lies at about 66.
      const F32 t = mSqrt(D * D - k * k);
      const F32 low = k * s / t;
      h0 = low < H ? low : H;
      if (h0 == H && h1 == H)
      {
         // Both bands have reached the horizon height, so the fog goes on closing in through the
         // zenith's alpha instead. With D 500, k 300 and a half size of 548.5, low is about 411, f
         // about 31 and a1 about 0.06.
         const F32 f = (t / k) * (low - H);
         a0 = 1.0f;
         a1 = f > s ? 1.0f : f / s;
      }
      else
      {
         a0 = h0 / H;
         a1 = 0.0f;
      }
   }
   // The first volume's percentage scales both bands, so they sink as it thins. Only the upper one
   // is held at the minimum afterwards; the lower one may go down to 0.
   const F32 share = mFogVolumes[0].percentage;
   h0 *= share;
   h1 *= share;
   if (h1 < MinBandHeight)
      h1 = MinBandHeight;
}

void Sky::calcBanPoints(F32 h0, F32 h1)
{
   const F32 s = mBoxHalf;
   const F32 heights[2] = {h0, h1};
   for (U32 ring = 0; ring < 2; ring++)
   {
      // Each ring lies on a sphere of radius s, so it narrows as it rises. The clamp keeps the
      // square root real when a height exceeds s; the ring then shrinks to a point.
      const F32 h = mClampF(heights[ring] / s, -1.0f, 1.0f);
      const F32 q = -mSqrt(1.0f - h * h);
      for (U32 i = 0; i < RingPoints; i++)
      {
         // From (s q, 0) round toward +y.
         const F32 angle = F32(i) * M_PI_F / 8.0f;
         mBanPoints[ring][i].set(s * q * mCos(angle), -s * q * mSin(angle), heights[ring]);
      }
   }
   // This fan covers only the quadrant with x negative and y positive, using ring points 0 to 4,
   // which are its quarter turn. It sits one unit under the lower band, and renderBans() rotates
   // it for the other three.
   mCornerFan[0].set(-s, s, h0 - 1.0f);
   mCornerFan[1].set(-s, 0.0f, h0 - 1.0f);
   for (U32 i = 0; i < 5; i++)
      mCornerFan[2 + i] = mBanPoints[0][i];
   mCornerFan[7].set(0.0f, s, h0 - 1.0f);
}

// ---- Drawing ------------------------------------------------------------------------------------------

bool Sky::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // The sky can be submitted more than once in one traversal; the state and key let only the
   // first call add an image.
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->sortType = SceneRenderImage::SortSky;
   state->insertRenderImage(image);
   return false;
}

void Sky::renderObject(SceneState* state, SceneRenderImage*)
{
   if (Con::getBoolVariable("$pref::OpenGL::force16BitTexture") != mAppliedForce16Bit ||
       Con::getBoolVariable("$pref::OpenGL::forcePalettedTexture") != mAppliedForcePaletted)
      applyFog();

   RectI viewport;
   dglGetViewport(&viewport);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   state->setupObjectProjection(this);

   // The screen starts as fog.
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   // With both matrices at identity the vertices are clip coordinates, so corners at -1 and 1 fill
   // the whole viewport whatever the camera does.
   glLoadIdentity();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   glLoadIdentity();
   glDisable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glBlendFunc(GL_ONE, GL_ZERO);
   glColorBytes(mFogColorBytes, 255);
   glBegin(GL_TRIANGLE_FAN);
   glVertex3f(-1.0f, -1.0f, 1.0f);
   glVertex3f(-1.0f, 1.0f, 1.0f);
   glVertex3f(1.0f, 1.0f, 1.0f);
   glVertex3f(1.0f, -1.0f, 1.0f);
   glEnd();
   glDisable(GL_BLEND);
   glPopMatrix();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();

   // The sky moves with the camera.
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   const Point3F& camera = state->getCameraPosition();
   // Only the position is followed, so the box, built around the origin, stays centred on the
   // viewer and can never be approached.
   glTranslatef(camera.x, camera.y, camera.z);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   // The box is nearer than the farthest scenery, so it must leave no depth behind or it would
   // hide what is drawn after it.
   glDepthMask(GL_FALSE);

   render(state);

   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDepthMask(GL_TRUE);
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   dglSetViewport(viewport);
}

void Sky::render(SceneState* state)
{
   const F32 visible = gClientSceneGraph ? gClientSceneGraph->getVisibleDistance() * gVisibleDistanceMod : mVisibleDistance;
   if (visible != mLastVisibleDistance)
   {
      calcPoints();
      for (Cloud& cloud : mClouds)
         cloud.setPoints(mRadius);
   }

   const F32 cameraZ = state->getCameraPosition().z;
   const F32 k = getHighestFogTop() - cameraZ;
   // These defaults hold when there is no fog volume or the camera is above them all: a band from
   // eye level, fading to nothing at the minimum height.
   F32 h0 = 0.0f, h1 = MinBandHeight, a0 = 0.0f, a1 = 0.0f;
   if (mNumFogVolumes > 0 && k > 0.0f)
      calcBans(cameraZ, k, h0, h1, a0, a1);
   // Sets h0 to exactly mHorizon, which renderSkyBox() compares for equality to leave out the
   // sides.
   if (mHorizon <= h0)
      h0 = h1 = mHorizon;

   // An alpha of 1 at the zenith means solid fog overhead; the screen is already filled with the
   // fog colour, so box, clouds and bands can be left out.
   if (a1 < 1.0f || mNumFogVolumes == 0)
      renderSkyBox(h0, a1);
   if (a1 < 1.0f || k < 0.0f)
   {
      if (smCloudsOn && mStormCloudsOn && smSkyOn)
         renderClouds(h0);
      if (!mNoRenderBans)
      {
         calcBanPoints(h0, h1);
         glDisable(GL_TEXTURE_2D);
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
         renderBans(a0, a1, h0, h1);
      }
      glDisable(GL_BLEND);
      glEnable(GL_TEXTURE_2D);
   }
   // Runs even when the sky was hidden, so storms keep advancing, and after drawing, so one frame
   // uses the same volumes throughout.
   updateAtmosphere();
}

void Sky::renderClouds(F32 h0)
{
   // The band cone through the camera: nothing of a layer shows below the lower band.
   const F32 angle = mAtan(h0, mBoxHalf);
   const F32 sine = mSin(angle), cosine = mCos(angle);
   // Each plane passes through the camera and meets one side of the box at height h0: for the
   // first, x = -s gives z = h0. With h0 at 0 all four become the level plane z = 0.
   const PlaneF planes[4] = {PlaneF(sine, 0.0f, cosine, 0.0f), PlaneF(-sine, 0.0f, cosine, 0.0f),
                             PlaneF(0.0f, sine, cosine, 0.0f), PlaneF(0.0f, -sine, cosine, 0.0f)};
   // The preference is raised to 0 before the unsigned conversion; a negative value would
   // otherwise turn into a huge count and let every layer through.
   const U32 layers = getMin(mNumCloudLayers, U32(getMax(smNumCloudLayers, 0)));
   const F32 now = F32(Platform::getVirtualMilliseconds());
   for (U32 layer = 0; layer < layers; layer++)
      mClouds[layer].render(now, layer, layers, planes);
}

void Sky::renderSkyBox(F32 h0, F32 a1)
{
   const bool textured = mUseSkyTextures && smSkyOn;
   if (!textured)
   {
      glDisable(GL_TEXTURE_2D);
      glColorBytes(mSolidFillBytes, mSolidFillBytes.alpha);
   }
   const bool sidesShow = h0 != mHorizon;
   for (U32 face = 0; face < 4; face++)
      if (sidesShow && !mFaces[face].isNull())
         renderSideFace(face, h0);

   const F32 lo = mTexLow, hi = mTexHigh;
   const auto quad = [&](U32 face, const Point3F* corners) {
      glBindTexture(GL_TEXTURE_2D, mFaces[face].getGLName());
      const F32 coords[4][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
      glBegin(GL_QUADS);
      for (U32 i = 0; i < 4; i++)
      {
         glTexCoord2f(coords[i][0], coords[i][1]);
         glVertex3f(corners[i].x, corners[i].y, corners[i].z);
      }
      glEnd();
   };
   const F32 s = mBoxHalf;
   if ((sidesShow || a1 < 1.0f) && !mFaces[4].isNull())
   {
      const Point3F top[4] = {Point3F(-s, s, s), Point3F(s, s, s), Point3F(s, -s, s), Point3F(-s, -s, s)};
      quad(4, top);
   }
   if (mRenderBoxBottom && sidesShow && !mFaces[5].isNull())
   {
      const Point3F bottom[4] = {Point3F(-s, -s, -s), Point3F(s, -s, -s), Point3F(s, s, -s), Point3F(-s, s, -s)};
      quad(5, bottom);
   }
   if (!textured)
      glEnable(GL_TEXTURE_2D);
}

void Sky::renderSideFace(U32 face, F32 h0)
{
   const U32 next = (face + 1) & 3;
   const F32 s = mBoxHalf;
   F32 bottom = -s;
   // The part above the lower band stays; a face wholly below it is not drawn.
   if (!mNoRenderBans)
   {
      if (h0 >= s)
         return;
      bottom = getMax(bottom, h0);
   }
   const F32 span = F32(S32(2.0f * s));
   // The texture is cut, not squeezed, so the picture stays in place as the band rises: with s 500
   // and the bottom at 100, the face shows the top 400 / 1000 = 0.4 of it.
   const F32 lowV = span > 0.0f ? (s - bottom) / span : 1.0f;
   const Point3F& from = mTopRing[face];
   const Point3F& to = mTopRing[next];
   glBindTexture(GL_TEXTURE_2D, mFaces[face].getGLName());
   glBegin(GL_QUADS);
   glTexCoord2f(mTexLow, mTexLow);
   glVertex3f(from.x, from.y, s);
   glTexCoord2f(mTexHigh, mTexLow);
   glVertex3f(to.x, to.y, s);
   glTexCoord2f(mTexHigh, lowV);
   glVertex3f(to.x, to.y, bottom);
   glTexCoord2f(mTexLow, lowV);
   glVertex3f(from.x, from.y, bottom);
   glEnd();
}

void Sky::renderBans(F32 a0, F32 a1, F32 h0, F32)
{
   const U8 lowerAlpha = alphaByte(a0);
   // With the lower band at the horizon the two rings coincide, so the strip between them would
   // have no height.
   if (mHorizon > h0)
   {
      glBegin(GL_TRIANGLE_STRIP);
      for (U32 i = 0; i < RingPoints; i++)
      {
         glColorBytes(mFogColorBytes, 255);
         glVertex3f(mBanPoints[0][i].x, mBanPoints[0][i].y, mBanPoints[0][i].z);
         glColorBytes(mFogColorBytes, lowerAlpha);
         glVertex3f(mBanPoints[1][i].x, mBanPoints[1][i].y, mBanPoints[1][i].z);
      }
      glEnd();
   }
   glBegin(GL_TRIANGLE_FAN);
   glColorBytes(mFogColorBytes, alphaByte(a1));
   glVertex3f(0.0f, 0.0f, mBoxHalf);
   // The fan's rim has the same alpha as the strip's upper edge, so the two meet without a visible
   // step.
   glColorBytes(mFogColorBytes, lowerAlpha);
   for (U32 i = 0; i < RingPoints; i++)
      glVertex3f(mBanPoints[1][i].x, mBanPoints[1][i].y, mBanPoints[1][i].z);
   glEnd();

   // The corners of the box below the ring, one quadrant after another.
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   glColorBytes(mFogColorBytes, 255);
   for (U32 quadrant = 0; quadrant < 4; quadrant++)
   {
      glBegin(GL_TRIANGLE_FAN);
      for (const Point3F& p : mCornerFan)
         glVertex3f(p.x, p.y, p.z);
      glEnd();
      // The rotation accumulates, carrying the one stored quadrant to the next on each pass; the
      // surrounding push and pop discard it afterwards.
      glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
   }
   glPopMatrix();
}
