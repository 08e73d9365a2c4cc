// Particle drawing: one translucent image per view; the live particles sorted when asked (one
// list shared by every emitter and kept between frames), blended by the datablock's factors
// or per particle in the mixed path, and drawn as camera-facing quads turned by their spin or
// as quads stretched along a direction. With the particle lighting on, a white texture on the
// first unit carries the particle's colour as the constant colour and a second unit multiplies
// in the light reaching the particle (the primary colour).
#include "game/fx/particleEmitter.h"

#include "dgl/dgl.h"
#include "dgl/dglDrawScope.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include <algorithm>

namespace
{
/// One particle of the sort list; order is its place in the live list, the tie-break that
/// keeps equal keys in live-list order.
struct SortEntry
{
   // Points into the emitter's live list, so an entry is valid only during the renderObject call
   // that filled it.
   const Particle* particle;
   F32 key;
   U32 order;
};

/// The sort list every emitter's drawing reuses; it only grows.
Vector<SortEntry>& sortList()
{
   // One list for all emitters means a drawing must clear it first and be done with it before
   // another emitter draws.
   static Vector<SortEntry> sList;
   return sList;
}

// Corners in the x-z plane, going round from lower left. y is 0 because it is the depth axis of
// the view; the ±1 extents are scaled later by half the particle's size.
const Point3F BillboardBase[4] = {Point3F(-1.0f, 0.0f, -1.0f), Point3F(1.0f, 0.0f, -1.0f), Point3F(1.0f, 0.0f, 1.0f),
                                  Point3F(-1.0f, 0.0f, 1.0f)};
/// Degrees per second times milliseconds to radians.
const F32 SpinFactor = M_PI_F / 180000.0f;
const char* const LightingTextureName = "QMV/data/lighting/whiteNoAlpha";

bool multitextureUsable()
{
   // Setup and reset of the second texture unit both ask this, so the unit is restored exactly
   // when it was changed.
   return gGLCaps.multitexture && !gGLCaps.disableARBMultitexture;
}

void setColor(const ColorF& color)
{
   glColor4f(color.red, color.green, color.blue, color.alpha);
}

/// The frame of a particle's animation at its age: (rate x age) modulo count.
U32 frameAt(F32 framesPerSec, U32 age, U32 count)
{
   // A count of 0 gives frame 0 instead of a division by zero. At 10 frames per second an age of
   // 350 ms gives 3.5, cut to 3; with 3 frames that wraps to frame 0.
   return count ? U32(framesPerSec * F32(age) * 0.001f) % count : 0;
}
} // namespace

bool ParticleEmitter::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (mParticlePool)
      return false;
   // The scene may reach the same emitter more than once in a traversal. State and key are
   // recorded before the visibility test, so a repeat is dropped whether or not an image was
   // inserted.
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
   image->tieBreak = mSortPriority;
   state->setImageRefPoint(this, image);
   state->insertRenderImage(image);
   // The result is false even after an image was inserted; the image goes out through
   // insertRenderImage, not through the return value.
   return false;
}

void ParticleEmitter::renderObject(SceneState* state, SceneRenderImage*)
{
   if (mParticlePool || !mEmitterData)
      return;
   const ParticleEmitterData& data = *mEmitterData;
   const DglDrawScope scope;
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);
   // From here on particle positions are taken in the emitter's own space, and the modelview read
   // back below includes its transform.
   dglMultMatrix(getTransform());
   MatrixF modelview;
   dglGetModelview(&modelview);
   Point3F viewDir;
   // Row 1 is the depth axis of the view, expressed in the emitter's space.
   modelview.getRow(1, &viewDir);
   MatrixF cameraRotation;
   // The transpose of a rotation is its inverse, so this turns offsets along the view's axes into
   // the emitter's space, which makes the quads face the camera.
   modelview.transposeTo(cameraRotation);

   Vector<SortEntry>& list = sortList();
   list.clear();
   bool anyLit = false;
   U32 order = 0;
   for (const Particle* particle = mLiveList; particle; particle = particle->next)
   {
      // The key is the depth without the view's translation. That part is the same for all
      // particles of the emitter and cannot change their order.
      list.push_back({particle, mDot(particle->position, viewDir), order++});
      anyLit |= particle->dataBlock->allowLighting;
   }
   if (data.sortParticles)
      std::sort(list.begin(), list.end(), [](const SortEntry& a, const SortEntry& b) {
         // Larger depth first, so far particles are drawn before near ones and blend correctly.
         // std::sort alone promises no order for equal keys, and without the second test they
         // could swap between frames and flicker.
         return a.key > b.key || (a.key == b.key && a.order < b.order);
      });

   glEnable(GL_BLEND);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   // Particles are still tested against the depth buffer but do not write to it, or a near quad's
   // transparent parts would hide what is drawn behind it later.
   glDepthMask(GL_FALSE);
   glBlendFunc(GLenum(data.srcBlendFactor), GLenum(data.dstBlendFactor));
   // Has to come after the plain texture state above, because with lighting on it replaces
   // GL_MODULATE with its own combine mode.
   setupParticleLighting(anyLit);

   const bool perParticle = data.mixedInvAlpha || data.hasOldStyleParticles;
   // Starts at 0 to match the emitter's blend factors that were just set; setupParticleTexture
   // changes the blending only when a particle differs from this.
   U8 invAlpha = 0;
   const U32 count = list.size();
   for (U32 n = 0; n < count; n++)
   {
      // Reversing needs no second sort: with 3 entries, n = 0 reads entry 2 and n = 2 reads entry
      // 0.
      const Particle& particle = *list[data.reverseOrder ? count - 1 - n : n].particle;
      if (perParticle)
         setupParticleTexture(particle, invAlpha, U32(data.srcBlendFactor), U32(data.dstBlendFactor));
      else
         glBindTexture(GL_TEXTURE_2D, particle.dataBlock->textures[0].getGLName());
      if (data.orientParticles)
         renderOrientedParticle(particle, state->getCameraPosition());
      else
         renderBillboardParticle(particle, BillboardBase, cameraRotation, SpinFactor);
   }

   // The lighting is undone first, while its second unit can still be restored, then the blending,
   // texture and depth state set above.
   resetLightingState();
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDepthMask(GL_TRUE);
}

void ParticleEmitter::setupParticleTexture(const Particle& particle, U8& state, U32 srcFactor, U32 dstFactor) const
{
   const ParticleData& data = *particle.dataBlock;
   // The blend function is switched only where the kind of particle changes, so a run of equal
   // particles costs one call. The state variable belongs to the caller and has to survive from
   // one particle to the next.
   if (data.useInvAlpha != (state != 0))
   {
      if (data.useInvAlpha)
         glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      else
         glBlendFunc(GLenum(srcFactor), GLenum(dstFactor));
      state = data.useInvAlpha ? 1 : 0;
   }
   U32 index = 0;
   // Cycling animation uses one texture per frame. A negative numFrames counts as 0 and gives
   // texture 0, and the clamp keeps a large one inside the texture array.
   if (data.animateTexture && data.animateCycling)
      index = mClamp(frameAt(F32(data.framesPerSec), particle.age, U32(getMax(data.numFrames, 0))), 0u,
                     U32(ParticleData::MaxTextures - 1));
   glBindTexture(GL_TEXTURE_2D, data.textures[index].getGLName());
}

void ParticleEmitter::setupParticleColor(const Particle& particle)
{
   // Unlit drawing takes the colour from glColor. With lighting on, the primary colour is the
   // light, so the particle's colour goes into the texture environment constant instead.
   if (!mLightingActive)
   {
      setColor(particle.color);
      return;
   }
   const GLfloat color[4] = {particle.color.red, particle.color.green, particle.color.blue, particle.color.alpha};
   glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, color);
   const bool lit = particle.dataBlock->allowLighting;
   // GL_LIGHTING is toggled only between lit and unlit particles. mCurrentLighting starts as true
   // when the lighting is active, so a leading run of lit particles changes nothing.
   if (lit == mCurrentLighting)
      return;
   if (lit)
      glEnable(GL_LIGHTING);
   else
   {
      glDisable(GL_LIGHTING);
      // With GL_LIGHTING off the primary colour comes from glColor, so a fixed grey stands in for
      // the light on unlit particles.
      glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
   }
   mCurrentLighting = lit;
}

void ParticleEmitter::getParticleTexCoords(const Particle& particle, Point2F corners[4]) const
{
   const ParticleData& data = *particle.dataBlock;
   if (data.animateTexture && !data.animateCycling && !data.animTexFrames.empty())
   {
      const U32 index = frameAt(F32(data.framesPerSec), particle.age, data.animTexFrames.size());
      // A listed frame may exceed the tiling, so it is limited to the last tile: 4 by 2 gives 8
      // tiles, and an entry of 9 draws tile 7. Without usable tiling there is one tile, number 0.
      const U32 tiles = data.hasUsableTiling() ? U32(data.animTexTiling.x * data.animTexTiling.y) : 1u;
      data.getTileCorners(getMin<U32>(data.animTexFrames[index], tiles - 1), corners);
      return;
   }
   // The datablock's coordinates are shifted by one place to match the corner order in which both
   // kinds of quad are built.
   corners[0] = data.textureCoords[1];
   corners[1] = data.textureCoords[2];
   corners[2] = data.textureCoords[3];
   corners[3] = data.textureCoords[0];
}

void ParticleEmitter::renderBillboardParticle(const Particle& particle, const Point3F basePoints[4],
                                              const MatrixF& cameraRotation, F32 spinFactor)
{
   // Has to run before glBegin, since texture environment and enable calls are not allowed between
   // glBegin and glEnd.
   setupParticleColor(particle);
   Point2F texCoords[4];
   getParticleTexCoords(particle, texCoords);
   const F32 w = particle.size * 0.5f;
   // For billboards orientation.x is the starting angle in radians. A spin of 90 degrees per
   // second at an age of 2000 ms adds pi, half a turn.
   const F32 angle = particle.orientation.x + spinFactor * particle.spinSpeed * F32(particle.age);
   F32 s, c;
   mSinCos(angle, s, c);
   glBegin(GL_QUADS);
   for (U32 i = 0; i < 4; i++)
   {
      const Point3F& b = basePoints[i];
      // Turns the corner within the view plane before it is rotated to face the camera: at a
      // quarter turn (1, 0, 1) becomes (-1, 0, 1).
      Point3F v(c * b.x - s * b.z, b.y, c * b.z + s * b.x);
      cameraRotation.mulV(v);
      const Point3F corner = particle.position + v * w;
      glTexCoord2f(texCoords[i].x, texCoords[i].y);
      glVertex3f(corner.x, corner.y, corner.z);
   }
   glEnd();
}

void ParticleEmitter::renderOrientedParticle(const Particle& particle, const Point3F& cameraPosition)
{
   // In this path orientation is a direction, not the spin angle that renderBillboardParticle
   // reads from it.
   Point3F dir = particle.orientation;
   if (mEmitterData->orientOnVelocity)
   {
      // A particle at rest has no direction to stretch along.
      if (particle.velocity.isZero())
         return;
      dir = particle.velocity;
   }
   // The side is at right angles to both the line of sight and the direction, so the quad turns
   // about its long axis towards the camera. dir may have any length here, as both vectors are
   // normalized next.
   Point3F side = mCross(particle.position - cameraPosition, dir);
   side.normalize();
   dir.normalize();
   setupParticleColor(particle);
   Point2F texCoords[4];
   getParticleTexCoords(particle, texCoords);
   const F32 w = particle.size * 0.5f;
   const Point3F start = particle.position - dir * w;
   const Point3F end = particle.position + dir * w;
   // The corners go round the outline; swapping the last two would make the quad cross itself.
   // Length and width both equal the size: with size 2, w is 1 and each side is 2 long.
   const Point3F corners[4] = {start + side * w, start - side * w, end - side * w, end + side * w};
   glBegin(GL_QUADS);
   for (U32 i = 0; i < 4; i++)
   {
      glTexCoord2f(texCoords[i].x, texCoords[i].y);
      glVertex3f(corners[i].x, corners[i].y, corners[i].z);
   }
   glEnd();
}

void ParticleEmitter::setupParticleLighting(bool anyLit)
{
   const bool active = LightManager::useDynamicParticleLighting() && anyLit && gClientSceneGraph;
   // Both flags are set on every call, so nothing carries over from the last drawing. The colour
   // setup and resetLightingState depend on them.
   mLightingActive = mCurrentLighting = active;
   if (!active)
      return;
   // Loaded at the first lit drawing and kept in the emitter afterwards.
   if (!mLightingTexture)
      mLightingTexture = TextureHandle(LightingTextureName, TexMesh, false);
   gClientSceneGraph->getLightManager().setupObjectLights(this);
   // No normal is given per vertex, so all quads are lit with this one.
   glNormal3f(0.0f, 0.0f, 1.0f);

   glEnable(GL_TEXTURE_2D);
   // The drawing loop binds each particle's own texture on this unit, so the combine below
   // multiplies that texture by the constant colour, in both RGB and alpha.
   glBindTexture(GL_TEXTURE_2D, mLightingTexture.getGLName());
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_TEXTURE);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_CONSTANT);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_MODULATE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_TEXTURE);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA, GL_CONSTANT);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
   // With a single unit the setup ends here, and the light is not multiplied into the result.
   if (!multitextureUsable())
      return;

   glActiveTextureARB(GL_TEXTURE1_ARB);
   glEnable(GL_TEXTURE_2D);
   // The combine on this unit never reads the texture, but a unit takes part only while a complete
   // texture is enabled on it.
   glBindTexture(GL_TEXTURE_2D, mLightingTexture.getGLName());
   LightManager::setupTextureCombine();
   // Set after setupTextureCombine, so these values win wherever both set the same thing.
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_PRIMARY_COLOR);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
   // Alpha is passed through from the first unit, so light changes a particle's brightness but not
   // its opacity.
   glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
   glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
   glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
   // Back to the first unit, where the drawing loop binds its textures.
   glActiveTextureARB(GL_TEXTURE0_ARB);
}

void ParticleEmitter::resetLightingState()
{
   // When setupParticleLighting ended early there is nothing to undo, and the scene graph's lights
   // are not touched.
   if (!mLightingActive)
      return;
   if (gClientSceneGraph)
      gClientSceneGraph->getLightManager().resetLightingState();
   if (multitextureUsable())
   {
      glActiveTextureARB(GL_TEXTURE1_ARB);
      LightManager::resetTextureCombine();
      glDisable(GL_TEXTURE_2D);
      glActiveTextureARB(GL_TEXTURE0_ARB);
   }
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}
