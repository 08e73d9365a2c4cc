/*
 * Applies a full-screen bloom and brightness adaptation to the drawn frame. render() saves the GL
 * state and runs process(), which copies the screen, extracts and blurs its bright parts as the
 * quality asks, composes the result into a texture and draws that back to the window. The composed
 * image is also shrunk step by step, and its smallest level updates a one-pixel intensity texture
 * that the next frame's bloom and composition read. Two such textures take turns, so one can be
 * read while the other is written. Settings come from preferences and from the console functions
 * at the end, which act on the single global instance.
 */
#include "Lumenforge/drlPass.h"

#include "Lumenforge/material.h"
#include "Lumenforge/materialManager.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/shaderManager.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"

// Null before create() and after destroy(), so the console functions test it before use.
DRLPass* gDRLPass = nullptr;

namespace
{
/// One quad of (x, y, s, t), clockwise from the bottom-left corner.
struct Quad
{
   F32 corners[4][4];
};

// s and t are the texture coordinates of the far corner, so a quad can sample just the used part
// of a larger texture. A 1280 x 720 image in a 2048 x 1024 texture takes s = 0.625 and t =
// 0.703125.
Quad makeQuad(F32 s, F32 t)
{
   return Quad{{{-1, -1, 0, 0}, {-1, 1, 0, t}, {1, 1, s, t}, {1, -1, s, 0}}};
}

void drawQuad(const Quad& quad)
{
   // The stride is four floats of 4 bytes, with the texture coordinates 8 bytes in. The pointers
   // refer to client memory, so no array buffer may be bound here; render() sees to that.
   glVertexPointer(2, GL_FLOAT, 16, &quad.corners[0][0]);
   glTexCoordPointer(2, GL_FLOAT, 16, &quad.corners[0][2]);
   glDrawArrays(GL_QUADS, 0, 4);
}

RenderTexture* makeTarget(U32 width, U32 height, bool mipmap)
{
   RenderTextureFormat requested;
   requested.colorBits = 32;
   requested.depthBits = 0;
   requested.mipmap = mipmap ? 1 : 0;
   RenderTextureFormat format;
   gRenderTextureManager->chooseFormat(requested, format);
   return gRenderTextureManager->createTexture(S32(width), S32(height), format);
}

// Takes the pointer by reference and clears it, so a second release starts from null. Without a
// manager only the pointer is dropped.
void release(RenderTexture*& texture)
{
   if (gRenderTextureManager)
      gRenderTextureManager->releaseTexture(texture);
   texture = nullptr;
}

/// The named material bound; null when it is missing or does not bind.
Material* bindMaterial(const char* name)
{
   Material* material = gMaterialManager ? gMaterialManager->findByName(name) : nullptr;
   return material && material->bind() ? material : nullptr;
}

// A null texture leaves the unit's binding as it was. Unit 0 is made active again in either case,
// as the code that follows expects.
void bindUnit(U32 unit, RenderTexture* texture)
{
   if (texture)
      texture->bind(unit);
   glActiveTextureARB(GL_TEXTURE0_ARB);
}

/// The window's client size and its powers of two.
struct Sizes
{
   U32 width, height, textureWidth, textureHeight;
};

Sizes windowSizes()
{
   const Point2I window = Platform::getWindowSize();
   // At least 1 each way, so that a window of size 0 does not lead to empty targets or a division
   // by zero in the quad's ratios.
   const U32 width = U32(getMax(window.x, 1));
   const U32 height = U32(getMax(window.y, 1));
   return {width, height, RenderTextureManager::textureSide(S32(width)),
           RenderTextureManager::textureSide(S32(height))};
}
} // namespace

void DRLPass::create()
{
   if (gDRLPass)
      return;
   gDRLPass = new DRLPass;
}

void DRLPass::destroy()
{
   if (!gDRLPass)
      return;
   // The settings are written back while the object still exists.
   gDRLPass->savePrefs();
   delete gDRLPass;
   gDRLPass = nullptr;
}

DRLPass::DRLPass()
{
   // Read now, not at the first render: the frame's texture combine follows the flag from the
   // first frame on.
   mEnabled = Con::getBoolVariable("$pref::DRL::enable", false);
   mBloomQuality = U32(Con::getIntVariable("$pref::DRL::bloomQuality", 0));
   // The unsigned conversion folds negative values into this test: -1 becomes 4294967295 and ends
   // as 3, not 0. setBloomQuality() treats its argument the same way.
   if (mBloomQuality > 3)
      mBloomQuality = 3;
}

// The intensity pair is released separately because it does not depend on the window size.
// releaseSizedTargets() leaves it alone, so a resize keeps the adapted brightness.
DRLPass::~DRLPass()
{
   releaseSizedTargets();
   release(mIntensity[0]);
   release(mIntensity[1]);
}

void DRLPass::savePrefs() const
{
   Con::setBoolVariable("$pref::DRL::enable", mEnabled);
   Con::setIntVariable("$pref::DRL::bloomQuality", S32(mBloomQuality));
}

// The lighting global has to change together with the flag: 1 while the pass is on, 2 while it is
// off. The preference is stored at once, not only at destroy().
void DRLPass::setEnabled(bool enabled)
{
   mEnabled = enabled;
   if (gShaderManager)
      gShaderManager->setGlobal1f("krx_LightingOverbright", enabled ? 1.0f : 2.0f, true);
   Con::setBoolVariable("$pref::DRL::enable", enabled);
}

void DRLPass::setGoalIntensity(F32 goal)
{
   mGoalIntensity = mClampF(goal, 0.0f, 1.0f);
}

void DRLPass::setBloomQuality(S32 quality)
{
   mBloomQuality = U32(quality) > 3 ? 3 : U32(quality);
   Con::setIntVariable("$pref::DRL::bloomQuality", S32(mBloomQuality));
}

// ---- Targets --------------------------------------------------------------------------------

void DRLPass::makeSizedTargets(U32 width, U32 height, bool mipmappedChain)
{
   mFull = makeTarget(width, height, false);
   mHalf[0] = makeTarget(width / 2, height / 2, false);
   mHalf[1] = makeTarget(width / 2, height / 2, false);
   // Each level is a quarter of the one before on each side, and sides of 3 or less become 1
   // because the division would give 0. From 1024 x 512 the levels are 256 x 128, 64 x 32, 16 x 8,
   // 4 x 2 and 1 x 1, if MaxChainLength allows that many. The loop stops once either side is 1, so
   // 2048 x 256 ends at 8 x 1.
   for (U32 w = width, h = height; w > 1 && h > 1 && mChain.size() < MaxChainLength;)
   {
      w = w <= 3 ? 1 : w / 4;
      h = h <= 3 ? 1 : h / 4;
      mChain.push_back(makeTarget(w, h, mipmappedChain));
   }
}

void DRLPass::releaseSizedTargets()
{
   release(mFull);
   release(mHalf[0]);
   release(mHalf[1]);
   for (RenderTexture*& target : mChain)
      release(target);
   // Emptied as well as released, since makeSizedTargets() appends and takes the current length as
   // its limit.
   mChain.clear();
}

void DRLPass::setupTargets()
{
   const Sizes sizes = windowSizes();
   makeSizedTargets(sizes.textureWidth, sizes.textureHeight, false);
   // The intensity starts at 0: the first frame's passes read a defined value.
   GLfloat clear[4];
   // Saved by hand because this runs before render() pushes the attributes.
   glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
   glClearColor(0, 0, 0, 0);
   for (RenderTexture*& target : mIntensity)
   {
      target = makeTarget(1, 1, false);
      gRenderTextureManager->setRenderTarget(target);
      glClear(GL_COLOR_BUFFER_BIT);
   }
   gRenderTextureManager->setRenderTarget(nullptr);
   glClearColor(clear[0], clear[1], clear[2], clear[3]);
   // The preferences were read at creation; the global follows the flag without writing it.
   if (gShaderManager)
      gShaderManager->setGlobal1f("krx_LightingOverbright", mEnabled ? 1.0f : 2.0f, true);
   mTargetsMade = true;
}

// ---- The pass -------------------------------------------------------------------------------

void DRLPass::render()
{
   if (!gRenderTextureManager || !gShaderManager)
      return;
   // Comes before the tests below, so the lighting global is set on the first call even if the
   // pass is off or cannot run.
   if (!mTargetsMade)
      setupTargets();
   if (gShaderManager->getPixelShaderVersion() < 1.9f || !gGLCaps.framebufferObjects || !mEnabled ||
       ShaderKitRenderState::isReflectionActive())
      return;

   // Covers server state only. The matrices, the array buffer binding and the client arrays are
   // not part of it and are handled separately below.
   glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TEXTURE_BIT);
   glDisable(GL_CULL_FACE);
   glDisable(GL_DEPTH_TEST);
   glDisable(GL_BLEND);
   glDisable(GL_ALPHA_TEST);
   glDisable(GL_FOG);
   glDisable(GL_LIGHTING);
   GLint arrayBuffer = 0;
   if (gGLCaps.vertexBufferObjects)
   {
      glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &arrayBuffer);
      // With a buffer bound, the pointers given in drawQuad() would be taken as offsets into it.
      glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
   }
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   // With both matrices at identity, the quad's corners from -1 to 1 fill the viewport exactly.
   glLoadIdentity();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   glLoadIdentity();
   glActiveTextureARB(GL_TEXTURE0_ARB);
   glClientActiveTextureARB(GL_TEXTURE0_ARB);
   glEnable(GL_TEXTURE_2D);
   // The plain copies take the texture as it is.
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glColor4f(1, 1, 1, 1);
   glDepthMask(GL_FALSE);
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);

   process();

   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   glBlendFunc(GL_ONE, GL_ZERO);
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   glDisable(GL_TEXTURE_2D);
   glDepthMask(GL_TRUE);
   if (gGLCaps.vertexBufferObjects)
      glBindBufferARB(GL_ARRAY_BUFFER_ARB, GLuint(arrayBuffer));
   // Comes last, so the saved enables, viewport, blend function, depth mask and texture state
   // replace the values set above.
   glPopAttrib();
}

// Quality 0 and 1 skip the half-size targets and go straight to composition, 2 adds the bright
// parts, and 3 also blurs them.
void DRLPass::process()
{
   const Sizes sizes = windowSizes();
   const U32 W = sizes.width, H = sizes.height, PW = sizes.textureWidth, PH = sizes.textureHeight;
   // Targets follow the power-of-two size, so a window resize that keeps that size reuses them.
   // Only the used fraction in the quad below changes then.
   if (!mFull || mFull->getWidth() != PW || mFull->getHeight() != PH)
   {
      releaseSizedTargets();
      makeSizedTargets(PW, PH, true);
   }
   const Quad screen = makeQuad(F32(W) / F32(PW), F32(H) / F32(PH));

   ShaderKitRenderState::copyScreen();
   ShaderKitRenderState::bindScreenCopy(0);
   glActiveTextureARB(GL_TEXTURE0_ARB);

   if (mBloomQuality >= 2)
   {
      // The bright parts at half size.
      setupBloomGen();
      bindIntensity(1);
      gRenderTextureManager->setRenderTarget(mHalf[0]);
      glViewport(0, 0, GLsizei(W / 2), GLsizei(H / 2));
      drawQuad(screen);
   }
   if (mBloomQuality >= 3)
   {
      // A texture cannot be read while it is drawn into, so the horizontal blur goes from the
      // first half target to the second and the vertical one back again. The result ends in
      // mHalf[0], where composition expects it at quality 2 as well.
      gRenderTextureManager->setRenderTarget(mHalf[1]);
      bindUnit(0, mHalf[0]);
      setupBlur(true, W / 2, H / 2, PW / 2, PH / 2);
      glViewport(0, 0, GLsizei(W / 2), GLsizei(H / 2));
      drawQuad(screen);
      gRenderTextureManager->setRenderTarget(mHalf[0]);
      bindUnit(0, mHalf[1]);
      setupBlur(false, W / 2, H / 2, PW / 2, PH / 2);
      glViewport(0, 0, GLsizei(W / 2), GLsizei(H / 2));
      drawQuad(screen);
   }

   // The composition into the full target.
   gRenderTextureManager->setRenderTarget(mFull);
   ShaderKitRenderState::bindScreenCopy(0);
   if (mBloomQuality >= 2)
   {
      bindUnit(1, mHalf[0]);
      bindIntensity(2);
   }
   glActiveTextureARB(GL_TEXTURE0_ARB);
   setupComposition();
   glViewport(0, 0, GLsizei(W), GLsizei(H));
   drawQuad(screen);

   for (U32 unit : {1u, 2u})
   {
      glActiveTextureARB(GL_TEXTURE0_ARB + unit);
      glBindTexture(GL_TEXTURE_2D, 0);
   }
   glActiveTextureARB(GL_TEXTURE0_ARB);
   // The copies that follow are meant to go through fixed-function texturing, with the replace
   // mode set in render().
   gShaderManager->unbindShader();

   if (!mChain.empty())
   {
      gRenderTextureManager->setRenderTarget(mChain[0]);
      bindUnit(0, mFull);
      glViewport(0, 0, GLsizei(PW / 4), GLsizei(PH / 4));
      // The screen quad stretches the used W x H part over the entire first level. The unused
      // border of the full texture is thereby left out, and later levels can sample their source
      // whole.
      drawQuad(screen);
   }
   computeIntensity();

   // The window is drawn last, from the composed texture, after the shrinking and intensity steps
   // have used their own targets.
   gRenderTextureManager->setRenderTarget(nullptr);
   bindUnit(0, mFull);
   glViewport(0, 0, GLsizei(W), GLsizei(H));
   drawQuad(screen);
}

void DRLPass::setupBloomGen()
{
   if (bindMaterial("DRLBloomGen"))
      gShaderManager->setParameter1f("SubtractiveTerm", mBloomColorOffset + mGoalIntensity);
}

// Blurs along one axis per call; the offsets of the other axis are all zero.
void DRLPass::setupBlur(bool horizontal, U32 halfWidth, U32 halfHeight, U32 halfTextureWidth, U32 halfTextureHeight)
{
   if (!bindMaterial("DRLBlur"))
      return;
   const F32 side = F32(horizontal ? halfTextureWidth : halfTextureHeight);
   F32 offsets[4];
   // Offsets fall half a texel past whole steps, scaled by the radius: with radius 1 and a side of
   // 512 they are 0.5, 1.5, 2.5 and 3.5 divided by 512.
   for (U32 i = 0; i < 4; i++)
      offsets[i] = mBloomRadius * (F32(i) + 0.5f) / side;
   const F32 zeros[4] = {0, 0, 0, 0};
   const F32* x = horizontal ? offsets : zeros;
   const F32* y = horizontal ? zeros : offsets;
   gShaderManager->setParameter4f("xOffsets", x[0], x[1], x[2], x[3]);
   gShaderManager->setParameter4f("yOffsets", y[0], y[1], y[2], y[3]);
   // The far edge of the used area less one texel: 640 used of 1024 gives 0.625 - 1/1024, about
   // 0.624.
   gShaderManager->setParameter2f("MaxExtents",
                                  F32(halfWidth) / F32(halfTextureWidth) - 1.0f / F32(halfTextureWidth),
                                  F32(halfHeight) / F32(halfTextureHeight) - 1.0f / F32(halfTextureHeight));
}

void DRLPass::setupComposition()
{
   if (!bindMaterial(mBloomQuality < 2 ? "DRLFakeBloom" : "DRLComposition"))
      return;
   gShaderManager->setParameter1f("BloomMultiplier", mBloomMultiplier);
   gShaderManager->setParameter1f("SubtractiveTerm", mBloomColorOffset + mGoalIntensity);
}

void DRLPass::downsampleChain()
{
   const Quad whole = makeQuad(1, 1);
   // Starts at 1 because process() has already filled level 0. Order matters, as each level is
   // drawn from the one before it.
   for (U32 i = 1; i < mChain.size(); i++)
   {
      glViewport(0, 0, GLsizei(mChain[i]->getWidth()), GLsizei(mChain[i]->getHeight()));
      gRenderTextureManager->setRenderTarget(mChain[i]);
      bindUnit(0, mChain[i - 1]);
      drawQuad(whole);
   }
}

void DRLPass::computeIntensity()
{
   downsampleChain();
   Material* material = gMaterialManager ? gMaterialManager->findByName("DRLInfoCalc") : nullptr;
   if (!material)
   {
      // Without the material no new intensity is computed and the selector stays, so later frames
      // go on reading the last value.
      gRenderTextureManager->setRenderTarget(nullptr);
      return;
   }
   if (!material->bind())
      return;
   // Writes the texture that bindIntensity() does not currently choose. With the selector false,
   // [0] is read and [1] written; the flip at the end then makes bindIntensity() pick [1], the new
   // value.
   RenderTexture* next = mIntensitySelector ? mIntensity[0] : mIntensity[1];
   RenderTexture* previous = mIntensitySelector ? mIntensity[1] : mIntensity[0];
   gRenderTextureManager->setRenderTarget(next);
   bindUnit(0, previous);
   // The smallest level stands for the whole frame's brightness, while unit 0 supplies the
   // previous intensity to adapt from.
   bindUnit(1, mChain.empty() ? nullptr : mChain.last());
   gShaderManager->setParameter1f("GoalIntensity", mGoalIntensity);
   gShaderManager->setParameter2f("ChangeRates", mChangeRates[0], mChangeRates[1]);
   gShaderManager->setParameter2f("ScaleLimits", mScaleLimits[0], mScaleLimits[1]);
   gShaderManager->setParameter2f("BiasLimits", mBiasLimits[0], mBiasLimits[1]);
   gShaderManager->setParameter1f("ChangeTolerance", mChangeTolerance);
   glViewport(0, 0, 1, 1);
   drawQuad(makeQuad(1, 1));
   gRenderTextureManager->setRenderTarget(nullptr);
   gShaderManager->unbindShader();
   glActiveTextureARB(GL_TEXTURE1_ARB);
   glBindTexture(GL_TEXTURE_2D, 0);
   glActiveTextureARB(GL_TEXTURE0_ARB);
   // Flipped only after the draw, so an early return above never exposes a texture that was not
   // written.
   mIntensitySelector = !mIntensitySelector;
}

void DRLPass::bindIntensity(U32 unit) const
{
   // The texture written last. Bloom and composition run before computeIntensity(), so they use
   // the value from the previous frame.
   bindUnit(unit, mIntensitySelector ? mIntensity[1] : mIntensity[0]);
}

// ---- Console functions ------------------------------------------------------------------------

namespace
{
F32 number(const char* text)
{
   return F32(Platform::atof(text));
}

// Like the other console handlers here, does nothing while no pass exists. argv[1] holds the first
// argument.
void drlEnable(SimObject*, S32, const char** argv)
{
   if (gDRLPass)
      gDRLPass->setEnabled(Platform::atob(argv[1]));
}
void drlSetGoalIntensity(SimObject*, S32, const char** argv)
{
   if (gDRLPass)
      gDRLPass->setGoalIntensity(number(argv[1]));
}
void drlSetChangeRates(SimObject*, S32, const char** argv)
{
   if (gDRLPass)
      gDRLPass->setChangeRates(number(argv[1]), number(argv[2]));
}
void drlSetChangeTolerance(SimObject*, S32, const char** argv)
{
   if (gDRLPass)
      gDRLPass->setChangeTolerance(number(argv[1]));
}
void drlSetScaleLimits(SimObject*, S32, const char** argv)
{
   if (gDRLPass)
      gDRLPass->setScaleLimits(number(argv[1]), number(argv[2]));
}
void drlSetBiasLimits(SimObject*, S32, const char** argv)
{
   if (gDRLPass)
      gDRLPass->setBiasLimits(number(argv[1]), number(argv[2]));
}
void drlSetBloomColorOffset(SimObject*, S32, const char** argv)
{
   if (gDRLPass)
      gDRLPass->setBloomColorOffset(number(argv[1]));
}
void drlSetBloomMultiplier(SimObject*, S32, const char** argv)
{
   if (gDRLPass)
      gDRLPass->setBloomMultiplier(number(argv[1]));
}
void drlSetBloomQuality(SimObject*, S32, const char** argv)
{
   if (gDRLPass)
      gDRLPass->setBloomQuality(Platform::atoi(argv[1]));
}
void drlSetBloomRadius(SimObject*, S32, const char** argv)
{
   if (gDRLPass)
      gDRLPass->setBloomRadius(number(argv[1]));
}

// The last two numbers are the least and greatest argument counts, with argv[0] included: 2 for
// one value, 3 for a pair. The handlers index argv without a check of their own and depend on
// these.
ConsoleFunctionRegistration gDRLEnable("DRL", "enable", drlEnable, "", 2, 2);
ConsoleFunctionRegistration gDRLSetGoalIntensity("DRL", "setGoalIntensity", drlSetGoalIntensity, "", 2, 2);
ConsoleFunctionRegistration gDRLSetChangeRates("DRL", "setChangeRates", drlSetChangeRates, "", 3, 3);
ConsoleFunctionRegistration gDRLSetChangeTolerance("DRL", "setChangeTolerance", drlSetChangeTolerance, "", 2, 2);
ConsoleFunctionRegistration gDRLSetScaleLimits("DRL", "setScaleLimits", drlSetScaleLimits, "", 3, 3);
ConsoleFunctionRegistration gDRLSetBiasLimits("DRL", "setBiasLimits", drlSetBiasLimits, "", 3, 3);
ConsoleFunctionRegistration gDRLSetBloomColorOffset("DRL", "setBloomColorOffset", drlSetBloomColorOffset, "", 2, 2);
ConsoleFunctionRegistration gDRLSetBloomMultiplier("DRL", "setBloomMultiplier", drlSetBloomMultiplier, "", 2, 2);
ConsoleFunctionRegistration gDRLSetBloomQuality("DRL", "setBloomQuality", drlSetBloomQuality, "", 2, 2);
ConsoleFunctionRegistration gDRLSetBloomRadius("DRL", "setBloomRadius", drlSetBloomRadius, "", 2, 2);
} // namespace
