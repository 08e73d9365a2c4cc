// fxSunLight drawing: the remote flare (sorted first among the translucent images, depth-tested,
// and the pass that advances the animation) and the local flare (sorted last, over everything,
// fading with the line of sight), each a square facing the viewer at the flare position, sized
// by its distance from the control object's eye so that it covers the same part of the view
// at any visible distance.
#include "game/fx/fxSunLight.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "game/fx/fxFlare.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "math/mMathFn.h"
#include "math/mathUtils.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include <cmath>

namespace
{
/// What hides the local flare from the camera.
constexpr U32 SunBlockMask = StaticObjectType | TerrainObjectType | InteriorObjectType | ShapeBaseObjectType |
                             PlayerObjectType | ItemObjectType | StaticTSObjectType;
} // namespace

bool fxSunLight::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (!mEnable)
      return false;
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (state->isObjectRendered(this))
   {
      fxFlare::queueImage(state, this, SceneRenderImage::SortFirst);
      fxFlare::queueImage(state, this, SceneRenderImage::SortLast);
   }
   if (mLockToRealSun)
      lockToRealSun();
   return false;
}

void fxSunLight::lockToRealSun()
{
   if (!gClientSceneGraph || !gClientSceneGraph->getLightManager().hasSpecialLight(0))
      return;
   const Point3F towardsSun = -gClientSceneGraph->getLightManager().getSpecialLight(0)->direction;
   F32 yaw = 0.0f, pitch = 0.0f;
   MathUtils::getAnglesFromVector(towardsSun, yaw, pitch);
   mSunElevation = mRadToDeg(pitch);
   mSunAzimuth = mRadToDeg(yaw);
   markChanged();
}

bool fxSunLight::isLocalFlareVisible() const
{
   return fxFlare::isInSight(mFlarePosition, mFlareTP, SunBlockMask, nullptr);
}

void fxSunLight::renderObject(SceneState* state, SceneRenderImage* image)
{
   const bool local = image->sortType == SceneRenderImage::SortLast;
   if (!local)
   {
      const U32 now = Platform::getVirtualMilliseconds();
      mLastDt = F32(now - mLastAnimateTime) / 1000.0f;
      mLastAnimateTime = now;
      animate(mLastDt);
   }
   const TextureHandle& texture = local ? mLocalFlareTexture : mRemoteFlareTexture;
   if (!texture)
      return;

   const fxFlare::Placement placement(state, mFlarePosition);
   glEnable(GL_BLEND);
   glEnable(GL_TEXTURE_2D);
   glDepthMask(GL_FALSE);
   if (local)
      glDisable(GL_DEPTH_TEST);
   else
      glEnable(GL_DEPTH_TEST);
   if (!fxFlare::setBlendFunction(mBlendMode))
      Con::errorf("fxSunLight: Invalid Blend Mode Selected!");
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

   F32 size = 0.0f;
   GameConnection* connection = GameConnection::getServerConnection();
   ShapeBase* control = connection ? connection->getControlObject() : nullptr;
   const F32 pixelScale = dglGetPixelScale();
   if (placement.projects() && control && pixelScale > 0.0f)
   {
      MatrixF eye;
      control->getEyeTransform(&eye);
      size = (mFlarePosition - eye.getPosition()).len() / pixelScale * 0.5f * mAnimSize;
   }
   if (local)
   {
      mLocalFade = fxFlare::stepFade(mLocalFade, isLocalFlareVisible(), mLastDt, mFadeTime);
      size *= mLocalFade;
   }
   if (mLinkFlareSize)
      size *= fxFlare::luminance(mAnimColour);
   // A size past the float range (from extreme settings) is no size.
   if (size > 0.0f && std::isfinite(size))
   {
      glBindTexture(GL_TEXTURE_2D, texture.getGLName());
      glColor3f(mAnimColour.red, mAnimColour.green, mAnimColour.blue);
      fxFlare::drawQuad(size, mAnimRotation);
   }

   glDepthMask(GL_TRUE);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glEnable(GL_DEPTH_TEST);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
}
