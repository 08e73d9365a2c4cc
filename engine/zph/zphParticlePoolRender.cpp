// The particle pool's drawing: its render image, the "normal" pass in one depth order over all
// its emitters, and the "two-pass" glow (a base-colour pass, then an additive pass faded by
// radius and depth). A texture is bound only when it differs from the last one bound.
#include "zph/zphParticlePool.h"

#include "dgl/dgl.h"
#include "dgl/dglDrawScope.h"
#include "game/fx/particleEmitter.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"

namespace
{
// Draws the particles of a pool's emitters as one translucent image. submitRenderImage files that
// image once per traversal, and renderObject later sets up the matrices and hands over to the
// normal or the two-pass drawing. Both collect into the shared record list, switch the GL state
// on, let each particle's own emitter draw it and switch the state off again. The corners here
// form a square in the xz plane, which the camera rotation turns towards the viewer.
const Point3F BillboardBase[4] = {Point3F(-1.0f, 0.0f, -1.0f), Point3F(1.0f, 0.0f, -1.0f), Point3F(1.0f, 0.0f, 1.0f),
                                  Point3F(-1.0f, 0.0f, 1.0f)};
/// Degrees per millisecond to radians per millisecond.
const F32 SpinFactor = 0.000017453292f;

/// Binds the particle's texture unless it is the one bound last.
void bindParticleTexture(const Particle& particle, U32& bound)
{
   // The caller owns the remembered name and starts it at 0, which in GL stands for no texture, so
   // the first real texture is bound.
   const U32 name = particle.dataBlock->textures[0].getGLName();
   if (name == bound)
      return;
   glBindTexture(GL_TEXTURE_2D, name);
   bound = name;
}

void beginParticleState(U32 srcFactor, U32 dstFactor)
{
   glEnable(GL_BLEND);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   // Only depth writes are turned off, so particles drawn earlier do not block the ones blended
   // over them later.
   glDepthMask(GL_FALSE);
   glBlendFunc(GLenum(srcFactor), GLenum(dstFactor));
}

// Sets fixed values instead of restoring saved ones, so code drawing afterwards gets REPLACE
// texturing and depth writes whatever was set before.
void endParticleState()
{
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDepthMask(GL_TRUE);
}
} // namespace

bool zphParticlePool::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   // Remembered before the visibility test, so a culled pool is not tested again within the same
   // traversal.
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->isTranslucent = true;
   image->sortType = SceneRenderImage::SortPoint;
   // Gives the renderer the lowest priority among the emitters, for ordering against other images.
   image->tieBreak = mSortPriority;
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   return false;
}

void zphParticlePool::renderObject(SceneState* state, SceneRenderImage*)
{
   // renderTwoPass reads element 0 of the list, so an empty pool has to stop here.
   if (mEmitters.empty())
      return;
   // The object must have a name: an unnamed temporary would be destroyed at the end of this
   // statement, before anything is drawn.
   const DglDrawScope scope;
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);
   dglMultMatrix(getRenderTransform());
   MatrixF modelview;
   // Read back after the multiply so that it includes the pool's own transform.
   dglGetModelview(&modelview);
   MatrixF cameraRotation;
   // The transpose of a rotation is its inverse, so this takes the camera-facing corners back into
   // the pool's space.
   modelview.transposeTo(cameraRotation);
   if (mPoolData && mPoolData->poolType == zphParticlePoolData::TwoPass)
      renderTwoPass(state, cameraRotation);
   else
   {
      Point3F viewDirection;
      // Row 1 gives the view's y axis, the depth direction; its dot product with a particle's
      // position is the sort key.
      modelview.getRow(1, &viewDirection);
      renderNormal(state, cameraRotation, viewDirection);
   }
}

void zphParticlePool::renderNormal(SceneState* state, const MatrixF& cameraRotation, const Point3F& viewDirection)
{
   Vector<zphPoolRecord>& records = sharedRecords();
   collectByDepth(mEmitters, viewDirection, records);
   bool anyLit = false;
   // A single lit particle is enough to request lighting from every emitter, since their particles
   // are drawn interleaved.
   for (const zphPoolRecord& record : records)
      anyLit |= record.particle->dataBlock->allowLighting;

   beginParticleState(mSrcBlendFactor, mDstBlendFactor);
   for (ParticleEmitter* emitter : mEmitters)
      emitter->setupParticleLighting(anyLit);
   U32 bound = 0;
   for (const zphPoolRecord& record : records)
   {
      // Records hold const pointers, but the emitter's drawing methods are not const.
      ParticleEmitter* emitter = const_cast<ParticleEmitter*>(record.emitter);
      bindParticleTexture(*record.particle, bound);
      if (emitter->getEmitterData()->orientParticles)
         emitter->renderOrientedParticle(*record.particle, state->getCameraPosition());
      else
         emitter->renderBillboardParticle(*record.particle, BillboardBase, cameraRotation, SpinFactor);
   }
   // Pairs with the setup loop above: each emitter that set up lighting also resets it.
   for (ParticleEmitter* emitter : mEmitters)
      emitter->resetLightingState();
   endParticleState();
}

void zphParticlePool::renderTwoPass(SceneState* state, const MatrixF& cameraRotation)
{
   Vector<zphPoolRecord>& records = sharedRecords();
   const Point3F camera = state->getCameraPosition();
   const F32 range = collectForTwoPass(mEmitters, camera, records);
   const Box3F& box = getWorldBox();
   // The centre is the middle of the box in x and y but at the camera's height: a box of 0 to 10
   // by 0 to 4 with the camera at z 3 gives (5, 2, 3).
   const Point3F radialCentre((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f, camera.z);

   // The first emitter's fading applies to all when every emitter agrees with it on both parts.
   const ParticleEmitterData* first = mEmitters[0]->getEmitterData();
   // Stays true only if both fade flags match the first emitter's everywhere. The second pass then
   // reads the first datablock, which gives the same flags as looking up each record's own.
   bool agree = true;
   for (const ParticleEmitter* emitter : mEmitters)
   {
      const ParticleEmitterData* data = emitter->getEmitterData();
      agree &= data->poolRadialFade == first->poolRadialFade && data->poolDepthFade == first->poolDepthFade;
   }

   const ColorF base = mPoolData->baseColor;
   const F32 weight = mPoolData->blendWeight;
   // The first pass uses ordinary alpha blending, not the factors taken from the first emitter.
   // Records are drawn in collection order, as collectForTwoPass does not sort them.
   beginParticleState(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   U32 bound = 0;
   for (const zphPoolRecord& record : records)
   {
      // A copy, so the recolouring leaves the live particle alone and the second pass still finds
      // its own colour.
      Particle drawn = *record.particle;
      // The base colour replaces the particle's, but the alphas multiply: 0.5 with a base alpha of
      // 0.8 gives 0.4.
      drawn.color.set(base.red, base.green, base.blue, drawn.color.alpha * base.alpha);
      bindParticleTexture(drawn, bound);
      const_cast<ParticleEmitter*>(record.emitter)->renderBillboardParticle(drawn, BillboardBase, cameraRotation,
                                                                             SpinFactor);
   }
   // Only the blend function changes between the passes; from here on colour is added to what the
   // first pass left.
   glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   for (const zphPoolRecord& record : records)
   {
      const ParticleEmitterData* data = agree ? first : record.emitter->getEmitterData();
      Particle drawn = *record.particle;
      const F32 f = secondPassFactor(data->poolRadialFade, data->poolDepthFade,
                                     (drawn.position - radialCentre).len(), record.key, range, weight);
      // Alpha is scaled as well as colour, and the source-alpha blend multiplies the two, so a
      // factor of 0.5 leaves a quarter of the glow.
      drawn.color.set(drawn.color.red * f, drawn.color.green * f, drawn.color.blue * f, drawn.color.alpha * f);
      bindParticleTexture(drawn, bound);
      const_cast<ParticleEmitter*>(record.emitter)->renderBillboardParticle(drawn, BillboardBase, cameraRotation,
                                                                             SpinFactor);
   }
   endParticleState();
}
