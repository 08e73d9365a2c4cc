// DRLPass: the bloom and exposure pass that runs after the 3D scene of a frame (the scene graph
// calls render once per frame, never during a reflection). It copies the window into a texture,
// extracts its bright parts at half size ("DRLBloomGen", quality 2 and up), blurs them across
// and down ("DRLBlur", quality 3), composes them with the scene ("DRLComposition", or
// "DRLFakeBloom" below quality 2), measures the result's brightness through a chain of smaller
// targets and lets a 1 x 1 intensity follow it over time ("DRLInfoCalc", two targets written in
// turn), which the next frame's bright pass and composition read. The materials are script data
// found by name; the pass supplies the targets, the quads, the parameters and the order.
//
// The pass is one of the kit's singletons (gDRLPass, null while the kit is down). Its enabled
// flag and bloom quality come from "$pref::DRL::enable" and "$pref::DRL::bloomQuality" when it is
// made and go back there when it is destroyed; "krx_LightingOverbright" (exported) is 1 while
// the pass is enabled and 2 otherwise, as the light manager's texture combine scales then.
// Every quad is clockwise and drawn with identity matrices; culling, depth test, blending, alpha
// test, fog and lighting are off and array buffer 0 bound around the pass, all restored after.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class RenderTexture;

class DRLPass
{
public:
   /// Most chain targets.
   static constexpr U32 MaxChainLength = 10;

   static void create();
   /// Saves the two preferences, then frees the targets.
   static void destroy();

   /// The pass over the window's image, when enabled and the driver runs it.
   void render();
   bool isEnabled() const { return mEnabled; }
   /// The flag, "krx_LightingOverbright" and "$pref::DRL::enable".
   void setEnabled(bool enabled);
   void savePrefs() const;

   void setGoalIntensity(F32 goal);
   void setChangeRates(F32 a, F32 b) { mChangeRates[0] = a, mChangeRates[1] = b; }
   void setChangeTolerance(F32 tolerance) { mChangeTolerance = tolerance; }
   void setScaleLimits(F32 a, F32 b) { mScaleLimits[0] = a, mScaleLimits[1] = b; }
   void setBiasLimits(F32 a, F32 b) { mBiasLimits[0] = a, mBiasLimits[1] = b; }
   void setBloomColorOffset(F32 offset) { mBloomColorOffset = offset; }
   void setBloomMultiplier(F32 multiplier) { mBloomMultiplier = multiplier; }
   void setBloomRadius(F32 radius) { mBloomRadius = radius; }
   /// Any value above 3 (negative ones compared unsigned) is 3; also the preference.
   void setBloomQuality(S32 quality);
   U32 getBloomQuality() const { return mBloomQuality; }

   /// The targets, for tests: the chain's sizes and the full target.
   U32 getChainLength() const { return mChain.size(); }
   RenderTexture* getChainTarget(U32 index) const { return mChain[index]; }
   RenderTexture* getFullTarget() const { return mFull; }
   RenderTexture* getHalfTarget(U32 index) const { return mHalf[index]; }

private:
   DRLPass();
   ~DRLPass();
   DRLPass(const DRLPass&) = delete;
   DRLPass& operator=(const DRLPass&) = delete;

   void setupTargets();
   /// The full, half and chain targets for the window's powers of two (chain with mipmaps when
   /// remade).
   void makeSizedTargets(U32 width, U32 height, bool mipmappedChain);
   void releaseSizedTargets();
   void process();
   void setupBloomGen();
   void setupBlur(bool horizontal, U32 halfWidth, U32 halfHeight, U32 halfTextureWidth, U32 halfTextureHeight);
   void setupComposition();
   void downsampleChain();
   void computeIntensity();
   void bindIntensity(U32 unit) const;

   bool mTargetsMade = false;
   bool mEnabled = true;
   U32 mBloomQuality = 3;
   F32 mGoalIntensity = 0.5f;
   F32 mChangeRates[2] = {1.8f, 0.36f};
   F32 mChangeTolerance = 0.03f;
   F32 mScaleLimits[2] = {1.0f, 4.0f};
   F32 mBiasLimits[2] = {-0.2f, 0.0f};
   F32 mBloomColorOffset = 0.0f;
   F32 mBloomMultiplier = 1.0f;
   F32 mBloomRadius = 1.0f;
   bool mIntensitySelector = false;

   RenderTexture* mFull = nullptr;
   RenderTexture* mHalf[2] = {nullptr, nullptr};
   RenderTexture* mIntensity[2] = {nullptr, nullptr};
   Vector<RenderTexture*> mChain;
};

extern DRLPass* gDRLPass;
