// WaterBlock: the client's depth maps, the surface's render image and its drawing.
#include "Lumenforge/shaderKitRenderState.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sceneGraph/sgUtil.h"
#include "terrain/terrData.h"
#include "terrain/waterBlock.h"

namespace
{
/// An alpha as a texel byte: 0-1 times 255, truncated; NaN as 0.
U8 alphaByte(F32 alpha)
{
   // The upper clamp keeps the cast within a byte, since an alpha above 1 would not fit; 0.75
   // gives 191.
   return alpha > 0.0f ? U8(getMin(alpha, 1.0f) * 255.0f) : 0;
}

/// The fraction of the way through the band, clamped to 0-1 and bent by the gradient.
F32 depthCurve(F32 depth, F32 band, F32 gradient)
{
   // The exponent is the reciprocal of the gradient, so a gradient above 1 makes shallow water
   // opaque sooner: a quarter of the way through the band, gradient 2 gives 0.5 where gradient 1
   // gives 0.25.
   return mPow(mClampF(depth / band, 0.0f, 1.0f), 1.0f / gradient);
}
} // namespace

U8 WaterBlock::depthAlpha(F32 depth, bool fade) const
{
   if (depth <= 0.0f)
      return alphaByte(mMinAlpha);
   // With the default fields a depth of 10 is halfway through the band of 20: 0.03 + 0.97 * 0.5 =
   // 0.515, stored as 131.
   if (depth < mShoreDepth)
      return alphaByte(mMinAlpha + (mMaxAlpha - mMinAlpha) * depthCurve(depth, mShoreDepth, mDepthGradient));
   // Beyond the shore depth the two maps part: at depth 30 with the default fields the shore map
   // holds 255, the fade map 123.
   if (!fade)
      return alphaByte(mMaxAlpha);
   // Falls from MaxAlpha - MinAlpha at the shore depth to 0 at twice that.
   return alphaByte(mMaxAlpha -
                    (mMinAlpha + (mMaxAlpha - mMinAlpha) * depthCurve(depth - mShoreDepth, mShoreDepth, mDepthGradient)));
}

void WaterBlock::buildDepthMaps()
{
   buildDepthMap(0);
   buildDepthMap(1);
}

void WaterBlock::buildDepthMap(U32 which)
{
   TerrainBlock* terrain = mTerrain.getObject();
   GBitmap* map = mDepthMap[which];
   if (!terrain || !map)
      return;
   const Point3F position = getPosition();
   const F32 offset = F32(mTerrainOffset);
   // Samples sit at the low corner of each texel, so a block 1024 wide is read every 2 units and
   // the last sample lies 2 units short of the far edge.
   const F32 stepX = mObjectScale.x / F32(DepthMapSize);
   const F32 stepY = mObjectScale.y / F32(DepthMapSize);
   const bool fade = which == 1;
   for (U32 j = 0; j < DepthMapSize; j++)
   {
      U8* texel = map->getAddress(0, S32(j));
      const F32 y = position.y + offset + F32(j) * stepY;
      for (U32 i = 0; i < DepthMapSize; i++, texel += 4)
      {
         F32 height = 0.0f;
         texel[0] = texel[1] = texel[2] = 255;
         // An empty square shows no water.
         if (!terrain->getHeight(Point2F(position.x + offset + F32(i) * stepX, y), &height))
            texel[3] = 0;
         else
            texel[3] = depthAlpha(mSurfaceHeight - height, fade);
      }
   }
   // The texture keeps a mip chain of the map: made again from the new picture.
   if (map->getNumMipLevels() > 1)
      map->extrudeMipLevels();
   // Comes last, so that the upload carries both the new texels and the mip levels made from them.
   mDepthTexture[which].refresh();
}

// ---- Rendering --------------------------------------------------------------------------------------

F32 WaterBlock::getFluidHaze(F32 distance, F32 heightDifference)
{
   // The state is set only while renderObject runs the fluid, so a call at any other time gets no
   // haze.
   return smFluidRenderState ? smFluidRenderState->getHazeAndFog(distance, heightDifference) : 0.0f;
}

bool WaterBlock::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // Tried again on each traversal until a terrain is found.
   if (mTerrain.isNull())
      findTerrain();
   // The water is never drawn into its own reflection.
   if (ShaderKitRenderState::isReflectionActive())
      return false;
   // Reached only outside the reflection pass, so that pass never marks the block as visited and
   // cannot suppress its image in the main view.
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;

   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPlane;
   // The plane holds the points where z - mSurfaceHeight = 0, with its normal pointing up.
   image->plane = PlaneF(0.0f, 0.0f, 1.0f, -mSurfaceHeight);
   const Point3F top[4] = {Point3F(mObjectBox.min.x, mObjectBox.min.y, 1.0f), Point3F(mObjectBox.min.x, mObjectBox.max.y, 1.0f),
                           Point3F(mObjectBox.max.x, mObjectBox.max.y, 1.0f), Point3F(mObjectBox.max.x, mObjectBox.min.y, 1.0f)};
   for (U32 i = 0; i < 4; i++)
   {
      Point3F corner(top[i].x * mObjectScale.x, top[i].y * mObjectScale.y, top[i].z * mObjectScale.z);
      mObjectToWorld.mulP(corner, &image->poly[i]);
   }
   // Half the cross product of the diagonals is the area of the quad: 100 by 50 gives 10000 / 2 =
   // 5000. It relies on the corners being in order around the face.
   image->polyArea = mCross(image->poly[2] - image->poly[0], image->poly[3] - image->poly[1]).len() * 0.5f;
   state->insertRenderImage(image);
   return false;
}

void WaterBlock::renderObject(SceneState* state, SceneRenderImage*)
{
   // Done before drawing, so the fluid does not render with the heights of a terrain that has
   // gone.
   forgetLostTerrain();
   RectI viewport;
   dglGetViewport(&viewport);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   state->setupObjectProjection(this);

   // The fluid works in terrain coordinates.
   const F32 offset = F32(mTerrainOffset);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   // Cancels the offset contained in the fluid's coordinates, so its vertices land at their world
   // positions.
   glTranslatef(-offset, -offset, 0.0f);
   mFluid.setEyePosition(state->getCameraPosition() + Point3F(offset, offset, 0.0f));

   // Read after the translation, so the inverse leads from camera space to terrain coordinates,
   // the space in which the fluid expects its planes and eye.
   MatrixF modelview;
   dglGetModelview(&modelview);
   MatrixF cameraToTerrain = modelview;
   cameraToTerrain.inverse();
   F64 frustum[6];
   dglGetFrustum(&frustum[0], &frustum[1], &frustum[2], &frustum[3], &frustum[4], &frustum[5]);
   PlaneF planes[6];
   const Point3F eye = cameraToTerrain.getPosition();
   SGUtil::buildFrustumPlanes(frustum, cameraToTerrain, eye, planes[1], planes[2], planes[3], planes[4], planes[5]);
   // The near plane, (0, 1, 0, -near) in the camera's space.
   const Point3F forward = cameraToTerrain.getColumn(1);
   planes[0].set(eye + forward * F32(frustum[4]), forward);
   mFluid.setFrustumPlanes(planes);

   // getFluidHaze is static and takes no state, so the state is lent to it through this pointer
   // for the length of the render call.
   smFluidRenderState = state;
   mFluid.setFog(state->getFogColor(), state->getFogDistance());
   bool submerged = false;
   mFluid.render(submerged, mUseShader);
   smFluidRenderState = nullptr;

   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   dglSetViewport(viewport);

   // The flag is only raised here, never lowered, so a block drawn later with the camera outside
   // it does not undo another's result.
   if (submerged)
      setCameraSubmerged(mLiquidType);
   dglSetCanonicalState();
}
