// fxLight drawing: one translucent image per view, drawn after the sorted translucency: the
// flare (or, in the editor without a flare, the icon) as a square facing the viewer at the
// light position, over everything. The flare fades in while the line of sight from the
// control camera to the light is clear and out while it is not.
#include "game/fx/fxLight.h"

#include "collision/rayInfo.h"
#include "console/console.h"
#include "dgl/dgl.h"
#include "game/fx/fxFlare.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sim/container.h"
#include "sim/missionEditor.h"
#include <cmath>

namespace
{
/// What hides the flare from the camera.
constexpr U32 FlareBlockMask = StaticObjectType | TerrainObjectType | InteriorObjectType | ShapeBaseObjectType |
                               PlayerObjectType | StaticTSObjectType;
} // namespace

bool fxLight::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (!mLightData || !(mLightData->flareOn || gMissionEditorActive))
      return false;
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (state->isObjectRendered(this))
      fxFlare::queueImage(state, this, SceneRenderImage::SortLast);
   return false;
}

bool fxLight::isFlareVisible()
{
   SceneObject* ignored = getAttachedObject();
   if (!ignored && !mLightData->constraintObjectBlocksFlares)
      ignored = mConstraintObject;
   return fxFlare::isInSight(mAnimationPosition, mLightData->flareTP, FlareBlockMask, ignored);
}

F32 fxLight::flareSize(const Point3F& cameraPosition)
{
   const fxLightData& data = *mLightData;
   if (data.constantSizeOn)
      return data.constantSize;
   const F32 distance = (mAnimationPosition - cameraPosition).len();
   if (distance <= data.nearDistance)
      return data.nearSize;
   if (distance >= data.farDistance)
      return data.farSize;
   return data.nearSize +
          (data.farSize - data.nearSize) * (distance - data.nearDistance) / (data.farDistance - data.nearDistance);
}

void fxLight::renderObject(SceneState* state, SceneRenderImage*)
{
   if (!mLightData || !mEnable || !mLightData->lightOn)
      return;
   const fxLightData& data = *mLightData;
   const TextureHandle& texture = data.flareOn ? mFlareTexture : mIconTexture;
   if (!texture)
      return;

   const U32 now = getTickCount();
   const F32 dt = F32(now - mLastRenderTime) / 1000.0f;
   mLastRenderTime = now;

   const fxFlare::Placement placement(state, mAnimationPosition);
   glEnable(GL_BLEND);
   glEnable(GL_TEXTURE_2D);
   glDisable(GL_DEPTH_TEST);
   if (!fxFlare::setBlendFunction(data.blendMode))
      Con::errorf("fxLight: Invalid Blend Mode Selected!");

   F32 size = 0.0f;
   if (data.flareOn)
   {
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      if (placement.projects())
         size = flareSize(state->getCameraPosition());
      mFlareFade = fxFlare::stepFade(mFlareFade, isFlareVisible(), dt, data.fadeTime) * mFadeFactor;
      size *= mFlareFade;
      if (data.linkFlareSize)
         size *= fxFlare::luminance(mAnimationColour);
      const ColorF& tint = data.linkFlare ? mAnimationColour : data.flareColour;
      glColor3f(tint.red, tint.green, tint.blue);
   }
   else
   {
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
      size = mIconSize * 0.5f;
   }
   glBindTexture(GL_TEXTURE_2D, texture.getGLName());
   // A size past the float range (from extreme settings) is no size.
   if (size > 0.0f && std::isfinite(size))
      fxFlare::drawQuad(size, mAnimationRotation);

   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glEnable(GL_DEPTH_TEST);
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
}
