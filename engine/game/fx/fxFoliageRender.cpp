// fxFoliageReplicator drawing: the frustum the quad tree is culled against, the billboards of
// the visible leaves with their fades, sway and pulse, the debug boxes and the editor's band.
//
// A billboard's quad is drawn in a model-view whose first two axes are the camera's and whose
// third is the world's up as the camera sees it: it faces the viewer and stands upright. The
// model-view is read from GL once per frame and each billboard's is made from it here.
#include "game/fx/fxFoliageReplicator.h"

#include "Lumenforge/shaderKitRenderState.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneState.h"
#include "sim/missionEditor.h"
#include <cmath>

namespace
{
/// A phase (table steps) brought into 0..TableSize, NaN and infinities to 0.
F32 wrapPhase(F32 phase)
{
   const F32 size = F32(fxFoliageReplicator::TableSize);
   // Written as a negated comparison so that NaN, which fails every comparison, is caught along
   // with negative phases.
   if (!(phase >= 0.0f) || !std::isfinite(phase))
      return 0.0f;
   return phase < size ? phase : std::fmod(phase, size);
}

/// The table entry of a phase, clamped to the table.
U32 tableIndex(F32 phase)
{
   const F32 wrapped = wrapPhase(phase);
   const U32 index = U32(wrapped);
   return index < fxFoliageReplicator::TableSize ? index : fxFoliageReplicator::TableSize - 1;
}
} // namespace

// ---- The frustum -----------------------------------------------------------------------------------------

void FoliageCullFrustum::setup(const SceneState& state, F32 far)
{
   // Builds a pyramid with its tip at the camera and its base at the far distance, in world space.
   // There is no near plane, so a box just in front of the camera is kept.
   cameraPosition = state.getCameraPosition();
   const ZoneState& zone = const_cast<SceneState&>(state).getBaseZoneState();
   // The zone's window is given at the near plane and grows in proportion to distance: with near
   // 0.1 and far 100, k is 1000 and an edge at -0.05 moves to -50.
   const F32 k = far / F32(state.getNearPlane());
   const F32 left = F32(zone.frustum[0]) * k, right = F32(zone.frustum[1]) * k;
   const F32 bottom = F32(zone.frustum[2]) * k, top = F32(zone.frustum[3]) * k;
   MatrixF cameraToWorld = state.getWorldToCamera();
   cameraToWorld.inverse();
   const Point3F corners[4] = {Point3F(left, far, top), Point3F(left, far, bottom), Point3F(right, far, top),
                               Point3F(right, far, bottom)};
   // The bounds hold the tip and the four far corners, which gives isBoxVisible a cheap first
   // test.
   bounds.min = bounds.max = cameraPosition;
   for (U32 i = 0; i < 4; i++)
   {
      cameraToWorld.mulP(corners[i], &farCorners[i]);
      bounds.min.setMin(farCorners[i]);
      bounds.max.setMax(farCorners[i]);
   }
   // The planes are left, top, right, bottom and far. The order of the three points decides which
   // side is Back, and isBoxVisible takes Back as outside, so swapping two points would turn a
   // plane round and cull what is in view.
   planes[0].set(cameraPosition, farCorners[0], farCorners[1]);
   planes[1].set(cameraPosition, farCorners[2], farCorners[0]);
   planes[2].set(cameraPosition, farCorners[3], farCorners[2]);
   planes[3].set(cameraPosition, farCorners[1], farCorners[3]);
   planes[4].set(farCorners[0], farCorners[2], farCorners[3]);
}

bool FoliageCullFrustum::isBoxVisible(const Box3F& box, const MatrixF& transform) const
{
   if (!bounds.isOverlapped(box))
      return false;
   // The box arrives in world space. Its corners are taken into the object's frame to get a centre
   // and three half axes, which then go back to world space; mulV turns the axes without moving
   // them.
   MatrixF toObject = transform;
   toObject.inverse();
   Point3F a, b;
   toObject.mulP(box.min, &a);
   toObject.mulP(box.max, &b);
   Point3F centre = (a + b) * 0.5f;
   Point3F axes[3] = {Point3F((b.x - a.x) / 2.0f, 0.0f, 0.0f), Point3F(0.0f, (b.y - a.y) / 2.0f, 0.0f),
                      Point3F(0.0f, 0.0f, (b.z - a.z) / 2.0f)};
   transform.mulP(centre);
   for (Point3F& axis : axes)
      transform.mulV(axis);
   // A box is dropped only when it lies wholly behind one plane. One that is outside near an edge
   // but behind no single plane still passes, which costs some drawing but loses no visible leaf.
   for (const PlaneF& plane : planes)
      if (plane.whichSideBox(centre, axes[0], axes[1], axes[2]) == PlaneF::Back)
         return false;
   return true;
}

void FoliageCullFrustum::collectVisible(const FoliageCullNode& node, const MatrixF& transform, bool debug)
{
   if (!isBoxVisible(node.box, transform))
   {
      if (debug)
         drawDebugBox(node.box, ColorF(0.0f, 0.1f, 8.0f, 0.2f));
      return;
   }
   if (debug)
      drawDebugBox(node.box, ColorF(0.0f, 0.8f, 0.1f, 0.2f));
   // Level 0 marks a leaf of the tree, and only leaves hand over billboards. A node that fails the
   // test above ends its whole branch.
   if (node.level != 0)
   {
      for (const FoliageCullNode* child : node.children)
         if (child)
            collectVisible(*child, transform, debug);
      return;
   }
   for (FoliageBillboard* billboard : node.billboards)
      renderList.push_back(billboard);
}

void FoliageCullFrustum::drawDebugBox(const Box3F& box, const ColorF& colour) const
{
   glColor4f(colour.red, colour.green, colour.blue, colour.alpha);
   Point3F corners[8];
   // The bits of the index choose the corner: 4 for x, 2 for y, 1 for z. The top is blended
   // between the box's ends: for z from 0 to 10 and debugBoxHeight 0.2 it is drawn at 2.
   for (U32 i = 0; i < 8; i++)
      corners[i].set(i & 4 ? box.max.x : box.min.x, i & 2 ? box.max.y : box.min.y,
                     i & 1 ? box.max.z * debugBoxHeight + box.min.z * (1.0f - debugBoxHeight) : box.min.z);
   static const U8 loops[6][4] = {{0, 2, 3, 1}, {7, 6, 4, 5}, {0, 1, 5, 4}, {3, 2, 6, 7}, {0, 4, 6, 2}, {3, 7, 5, 1}};
   for (const auto& loop : loops)
   {
      glBegin(GL_LINE_LOOP);
      for (const U8 corner : loop)
         glVertex3f(corners[corner].x, corners[corner].y, corners[corner].z);
      glEnd();
   }
}

// ---- Submission and drawing ------------------------------------------------------------------------------

bool fxFoliageReplicator::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (ShaderKitRenderState::isReflectionActive())
      return false;
   // The scene may offer the object more than once in one traversal; the stored pair lets only the
   // first offer queue an image, so the foliage is not blended twice.
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   image->poly[0] = getPosition();
   state->insertRenderImage(image);
   return false;
}

void fxFoliageReplicator::billboardAlphas(F32 distance, F32 fogAlpha, F32* top, F32* bottom) const
{
   *top = *bottom = -1.0f;
   // The -1 set above means do not draw, and drawBillboards skips on a negative top. The fade
   // bands lie outside the view range: below mViewClosest and beyond mViewDistance.
   if (fogAlpha < 0.0001f || distance < mViewClosest - mFadeOutRegion || distance > mViewDistance + mFadeInRegion)
      return;
   F32 alpha = 1.0f;
   // With mViewClosest 10 and an inverse of 0.2, a billboard at distance 8 gets 1 - 2 * 0.2 = 0.6.
   if (distance < mViewClosest)
      alpha = 1.0f - (mViewClosest - distance) * mFadeOutRegionInverse;
   else if (distance > mViewDistance)
      alpha = 1.0f - (distance - mViewDistance) * mFadeInRegionInverse;
   // Fade and fog are not multiplied: the stronger of the two decides alone. The ground alpha then
   // limits only the lower edge, so a leaf can fade towards its foot.
   alpha = getMin(alpha, fogAlpha);
   *top = alpha;
   *bottom = mGroundAlpha < 1.0f ? getMin(alpha, mGroundAlpha) : alpha;
}

void fxFoliageReplicator::renderObject(SceneState* state, SceneRenderImage*)
{
   // Leaving before the clock is read keeps a reflection pass from using up the time that the main
   // pass needs for its sway and pulse.
   if (ShaderKitRenderState::isReflectionActive())
      return;
   const U32 now = Platform::getVirtualMilliseconds();
   const F32 dt = F32(now - mLastRenderTime) * 0.001f;
   mLastRenderTime = now;

   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   RectI viewport;
   dglGetViewport(&viewport);
   state->setupBaseProjection();

   if (gMissionEditorActive && mShowPlacementArea)
   {
      fxPlacement::drawPlacementArea(getTransform(), area(), U32(mPlacementAreaHeight), mPlacementColour,
                                     mBandAngle);
      // The band turns about one degree per millisecond. The sum is made in 64 bits so that it
      // cannot overflow before the remainder is taken.
      mBandAngle = U32((U64(mBandAngle) + U64(dt * 1000.0f)) % 360);
   }
   if (!mHideFoliage && !mBillboards.empty())
      drawBillboards(state, dt);

   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
}

void fxFoliageReplicator::drawBillboards(SceneState* state, F32 dt)
{
   const F32* const cosTable = getCosTable();
   const F32* const sinTable = getSinTable();
   // Halves first, so that extreme luminances do not overflow.
   const F32 middle = mMinLuminance / 2.0f + mMaxLuminance / 2.0f;
   // The cosine table swings the light about the middle: a range of 0.6 to 1.0 gives middle 0.8
   // and amplitude 0.2.
   const F32 amplitude = mMaxLuminance - middle;
   F32 luminance = 1.0f;
   F32 sx = 0.0f, sy = 0.0f;

   // Each swaying or pulsing clock: its table entry now, then advanced by the frame's time.
   const auto sway = [&](F32& phase, F32 rate) {
      const U32 i = tableIndex(phase);
      // Cosine to the side and sine to the front move the leaf's top round an ellipse. With sway
      // off both offsets stay 0.
      sx = cosTable[i] * mSwayMagSide;
      sy = sinTable[i] * mSwayMagFront;
      phase = wrapPhase(phase + rate * dt);
   };
   const auto pulse = [&](F32& phase, F32 rate) {
      luminance = cosTable[tableIndex(phase)] * amplitude + middle;
      phase = wrapPhase(phase + rate * dt);
   };
   // Shared clocks advance once a frame, before the early return below, so they run on while no
   // leaf is in view. A billboard's own clocks advance only in the loop, and stand still while it
   // is culled.
   if (mSwayOn && mSwaySync)
      sway(mSyncSwayPhase, mSyncSwayRate);
   if (mLightOn && mLightSync)
      pulse(mSyncLightPhase, mSyncLightRate);

   mFrustum.renderList.clear();
   if (mUseCulling)
   {
      // Beyond the view distance and its fade band billboardAlphas draws nothing, so the frustum
      // need not reach further.
      mFrustum.setup(*state, getMin(F32(state->getFarPlane()), mViewDistance + mFadeInRegion));
      if (mUseDebugInfo)
      {
         glEnable(GL_BLEND);
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      }
      if (!mCullNodes.empty())
         mFrustum.collectVisible(*mCullNodes[0], getRenderTransform(), mUseDebugInfo);
      if (mUseDebugInfo)
         glDisable(GL_BLEND);
   }
   else
      for (FoliageBillboard& billboard : mBillboards)
         mFrustum.renderList.push_back(&billboard);
   // Raised before the loop, as a billboard whose lastFrame equals mFrame counts as already
   // handled. One listed by several leaves is thus drawn once and its clocks advance once.
   mFrame++;
   // Returns before the texture and blend state below is touched, so there is nothing to restore.
   if (mFrustum.renderList.empty())
      return;

   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, mFoliageTexture.getGLName());
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glEnable(GL_ALPHA_TEST);
   glAlphaFunc(GL_GREATER, mAlphaCutoff);
   glEnable(GL_CULL_FACE);
   glCullFace(GL_BACK);
   // The quads wind clockwise as the viewer sees them, as the shape renderer's faces do.
   glFrontFace(GL_CW);

   MatrixF view;
   dglGetModelview(&view);
   glPushMatrix();
   const Point3F camera = state->getCameraPosition();
   const F32 visibleDistance = state->getVisibleDistance();
   for (FoliageBillboard* billboard : mFrustum.renderList)
   {
      if (billboard->lastFrame == mFrame)
         continue;
      billboard->lastFrame = mFrame;
      if (mSwayOn && !mSwaySync)
         sway(billboard->swayPhase, billboard->swayRate);
      if (mLightOn && !mLightSync)
         pulse(billboard->lightPhase, billboard->lightRate);

      const Point3F base = billboard->transform.getPosition();
      const F32 distance = (base - camera).len();
      if (distance > visibleDistance)
         continue;
      F32 top = 0.0f, bottom = 0.0f;
      // Turns the haze at this distance and height difference from the camera into the share of
      // the leaf that still shows.
      billboardAlphas(distance, 1.0f - state->getHazeAndFog(distance, base.z - camera.z), &top, &bottom);
      if (top < 0.0f)
         continue;

      // The view times the billboard's placement, its first two axes the camera's own.
      MatrixF facing = view;
      Point3F placed;
      view.mulP(base, &placed);
      // Only the first two columns and the position are replaced. The third stays as the view has
      // it, which keeps the leaf upright when the camera tilts.
      facing.setColumn(0, Point3F(1.0f, 0.0f, 0.0f));
      facing.setColumn(1, Point3F(0.0f, 1.0f, 0.0f));
      facing.setPosition(placed);
      // setColumn writes three elements of a column; these are the fourth ones, in the bottom row,
      // which must be 0 for a plain placement.
      facing[12] = facing[13] = 0.0f;
      dglLoadMatrix(facing);

      const F32 halfWidth = billboard->width / 2.0f;
      const F32 height = billboard->height;
      const F32 flip = billboard->flipped ? 1.0f : 0.0f;
      glBegin(GL_QUADS);
      // Colour is set once for each edge, and GL blends the two alphas down the quad.
      glColor4f(luminance, luminance, luminance, top);
      glTexCoord2f(flip, 0.0f);
      // The sway moves only the two upper corners; the lower ones stay on the base point, so the
      // leaf bends from its foot. A flipped leaf swaps u 0 and 1 and keeps its winding, so
      // back-face culling still accepts it.
      glVertex3f(sx - halfWidth, sy, height);
      glTexCoord2f(1.0f - flip, 0.0f);
      glVertex3f(sx + halfWidth, sy, height);
      glColor4f(luminance, luminance, luminance, bottom);
      glTexCoord2f(1.0f - flip, 1.0f);
      glVertex3f(halfWidth, 0.0f, 0.0f);
      glTexCoord2f(flip, 1.0f);
      glVertex3f(-halfWidth, 0.0f, 0.0f);
      glEnd();
   }
   glPopMatrix();

   // These are fixed values, not saved ones: later drawing finds counter-clockwise fronts and the
   // replace texture mode whatever was set before.
   glFrontFace(GL_CCW);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDisable(GL_CULL_FACE);
   glDisable(GL_ALPHA_TEST);
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
}
