// GuiEffectCanvas: a canvas that can copy its finished frame into a texture and draw that copy
// back over the following frames through a warped grid (a VectorField), for a screen-feedback
// effect. The effect starts with the frame after requestCapture and ends by itself after 101
// ticks of 32 ms; while it runs each tick asks for the frame to be copied again. Script makes
// it with createEffectCanvas in place of createCanvas.
#pragma once

#include "core/color.h"
#include "core/tickable.h"
#include "dgl/gDynamicTexture.h"
#include "dgl/gVectorField.h"
#include "gui/core/guiCanvas.h"

class GuiEffectCanvas : public GuiCanvas, public ITickable
{
   typedef GuiCanvas Parent;

public:
   /// Ticks the effect runs before it ends.
   static constexpr S32 EffectTicks = 101;

   GuiEffectCanvas();
   DECLARE_CONOBJECT(GuiEffectCanvas);

   /// Points the screen texture at the canvas bounds and spreads the grid over the part of the
   /// texture the copy fills.
   virtual void onWindowResize();

   void renderFrame(bool preRenderOnly, bool bufferSwap = true, bool onlyChanged = false) override;
   void setContent(GuiControl* control) override;

   void processTick() override;
   void interpolateBetweenTicks(F32) override {}
   void advanceTime(F32) override {}

   /// Starts the effect with the next drawn frame.
   void requestCapture() { mCaptureRequested = true; }
   void setVisualize(bool on) { mVisualize = on; }
   bool isEffectActive() const { return mActive; }
   S32 getTickCounter() const { return mTickCounter; }
   bool isRecaptureRequested() const { return mRecapture; }

private:
   bool mActive = false;
   bool mVisualize = false;
   bool mRecapture = false;
   bool mCaptureRequested = false;
   S32 mTickCounter = 0;
   VectorField mVectorField;
   DynamicTexture mScreenTexture;
   ColorF mBlendColor = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
   Point2I mLastWindowSize;
};
