// Debris drawing: one translucent image per view, sorted by its point, for a piece that has a
// shape or a part to show. The shape or part is lit by the frame's lights, fogged, and faded
// over the last second of the piece's life; with render2D a small camera-facing square is
// drawn at the piece as well.
#include "game/fx/debris.h"

#include "dgl/dgl.h"
#include "lightingSystem/lightManager.h"
#include "platform/glApi.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsMeshRender.h"
#include "ts/tsPartInstance.h"
#include "ts/tsShapeInstance.h"

namespace
{
const F32 SquareSize = 0.1f;      // world units across
const F32 LastVisibleLife = 0.05f; // seconds; a fading piece with less is not drawn
} // namespace

bool Debris::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!mData || (mData->fade && mLifetime < LastVisibleLife) || !state->isObjectRendered(this))
      return false;
   if (!mShapeInstance && !mPart)
      return false;

   const F32 distance = (getPosition() - state->getCameraPosition()).len();
   const Point3F& scale = getScale();
   const F32 largest = getMax(scale.x, getMax(scale.y, scale.z));
   const F32 inverseScale = largest > 0.0f ? 1.0f / largest : 1.0f;
   if (mShapeInstance)
   {
      selectShapeDetailLevel(mShapeInstance, distance, inverseScale);
      if (mShapeInstance->getCurrentDetail() < 0)
         return false;
   }
   else
      selectPartDetailLevel(mPart, distance, inverseScale);

   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   return false;
}

void Debris::renderObject(SceneState* state, SceneRenderImage*)
{
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   RectI viewport;
   dglGetViewport(&viewport);
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);

   const F32 alpha = getFadeAlpha();
   // Without a detail manager (a view of its own) the choice made at submission stands.
   const bool shapeConfirmed =
      mShapeInstance && (gDetailManager ? gDetailManager->selectCurrentDetail(mShapeInstance)
                                        : mShapeInstance->getCurrentDetail() >= 0);
   const bool partConfirmed = !shapeConfirmed && mPart &&
                              (gDetailManager ? gDetailManager->selectCurrentDetail(mPart) : mPart->getCurrentDetail() >= 0);
   if (shapeConfirmed || partConfirmed)
   {
      glPushMatrix();
      dglMultMatrix(getTransform());
      const Point3F& scale = getScale();
      glScalef(scale.x, scale.y, scale.z);
      // The object transform catches up with the drawn one; moving it also marks the ambient
      // colour below the piece for sampling again.
      setTransform(getRenderTransform());
      LightManager* lights = gClientSceneGraph ? &gClientSceneGraph->getLightManager() : nullptr;
      if (lights)
         lights->setupObjectLights(this);

      const Point3F position = getPosition();
      const Point3F camera = state->getCameraPosition();
      const F32 fog = state->getHazeAndFog((position - camera).len(), position.z - camera.z);
      if (shapeConfirmed)
      {
         TSMeshRender::setFade(alpha);
         TSShapeInstance::setupFog(fog, state->getFogColor());
         mShapeInstance->render();
      }
      else if (mPart->getCurrentDetail() != -1)
      {
         TSShapeInstance::setupFog(fog, state->getFogColor());
         TSMeshRender::setFade(alpha);
         mPart->render(mPart->getCurrentDetail(), &scale);
      }
      TSMeshRender::setFade(1.0f);
      if (lights)
         lights->resetLightingState();
      glPopMatrix();
   }

   if (mData->render2D)
   {
      glBindTexture(GL_TEXTURE_2D, mData->getTexture().getGLName());
      glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
      glDisable(GL_CULL_FACE);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glEnable(GL_TEXTURE_2D);
      dglDrawBillboard(getPosition(), SquareSize, 0.0f);
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_BLEND);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   }

   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
   dglSetCanonicalState();
}
