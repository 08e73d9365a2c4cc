/*
 * Adds a feedback effect on top of the normal canvas drawing. requestCapture sets a flag that the
 * next drawn frame turns into a first copy of the screen and an active effect; from then on
 * processTick asks for new copies and renderFrame draws the latest one through the warped grid.
 * Ticks only set flags, and the GL work stays in renderFrame. The order there matters: parent
 * frame, first copy, warped copy, new copy, swap.
 */
#include "gui/core/guiEffectCanvas.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "game/main.h"
#include "platform/glApi.h"
#include "platform/glCapabilities.h"
#include "platform/platform.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"

IMPLEMENT_CONOBJECT(GuiEffectCanvas);

namespace
{
/// Grid of the warp: 16 by 12 cells.
const Point2I FieldResolution(17, 13);

/// Shifts every grid vector by a hundredth of the texture, which makes the copy drift.
void driftField(S32, S32, const VectorField*, F32, F32, Point2F* vector)
{
   vector->x += 0.01f;
   vector->y += 0.01f;
}
} // namespace

GuiEffectCanvas::GuiEffectCanvas()
   : mVectorField(FieldResolution, 1.0f, 1.0f, VectorField::FlipNone, nullptr), mLastWindowSize(mBounds.extent)
{
}

void GuiEffectCanvas::onWindowResize()
{
   mScreenTexture.setUpdateRect(mBounds);
   const TextureHandle texture = mScreenTexture.getTextureHandle();
   // The share of the texture the canvas covers: bounds 800 wide in a texture 1024 wide give
   // 0.78125. Without a texture the grid spans all of it.
   const F32 width = texture ? F32(mBounds.extent.x) / F32(texture.getTexWidth()) : 1.0f;
   const F32 height = texture ? F32(mBounds.extent.y) / F32(texture.getTexHeight()) : 1.0f;
   mVectorField.initVectorField(width, height, VectorField::FlipNone, driftField);
}

void GuiEffectCanvas::setContent(GuiControl* control)
{
   Parent::setContent(control);
   mTickCounter = 0;
}

void GuiEffectCanvas::processTick()
{
   if (!mActive)
      return;
   // The test uses the count before the increment, so counts 0 to 100 ask for a copy and the next
   // tick ends the effect.
   if (mTickCounter++ < EffectTicks)
      mRecapture = true;
   else
      mActive = false;
}

void GuiEffectCanvas::renderFrame(bool preRenderOnly, bool bufferSwap, bool onlyChanged)
{
   // The warped copy covers the whole canvas, so a partial redraw beneath it is not enough.
   if (mActive || mCaptureRequested)
      resetUpdateRegions();
   // The swap is held back, since the effect still has to be drawn into this frame; it happens at
   // the end if the caller wanted it.
   Parent::renderFrame(preRenderOnly, false, onlyChanged);
   // Without a window (a script canvas), in a preparing pass or with nothing new nothing is
   // drawn.
   const Point2I size = Platform::getWindowSize();
   if (preRenderOnly || size.x <= 0 || size.y <= 0 || !isRegistered() || !lastFrameDrawn())
      return;

   if (size != mLastWindowSize)
   {
      onWindowResize();
      mLastWindowSize = size;
   }
   if (mCaptureRequested)
   {
      mCaptureRequested = false;
      mScreenTexture.update();
      mActive = true;
   }
   if (mActive)
   {
      glDisable(GL_LIGHTING);
      glEnable(GL_TEXTURE_2D);
      glEnable(GL_BLEND);
      const TextureHandle texture = mScreenTexture.getTextureHandle();
      glBindTexture(GL_TEXTURE_2D, texture.getGLName());
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      // Passes four floats from the address of red, so the components of the colour must lie next
      // to each other in memory. The blend colour query below relies on the same layout.
      glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, &mBlendColor.red);
      // Only the red channel of the copy survives the constant-colour blend.
      if (gGLCaps.blendColor)
      {
         glBlendColorEXT(mBlendColor.red, mBlendColor.green, mBlendColor.blue, mBlendColor.alpha);
         glBlendFunc(GL_CONSTANT_COLOR, GL_ZERO);
         glGetFloatv(GL_BLEND_COLOR, &mBlendColor.red);
      }
      mVectorField.renderField(true);
      glDisable(GL_TEXTURE_2D);
   }
   // Copied after the warped grid has been drawn, so each copy contains the previous one and the
   // drift builds up.
   if (mRecapture)
   {
      mScreenTexture.update();
      mRecapture = false;
   }
   // Comes after the copy, so the grid display does not feed back into the effect.
   if (mVisualize)
      mVectorField.visualizeField(1.0f);
   if (bufferSwap)
      swapBuffers();
}

ConsoleFunction(createEffectCanvas, bool, 2, 2)
{
   if (Canvas)
   {
      Con::errorf("createEffectCanvas: canvas has already been instantiated");
      // An existing canvas counts as success, although the message is logged.
      return true;
   }
   if (!Platform::checkSingleInstance("VelmarTest"))
      return false;
   Platform::initVideo(Point2I(800, 600), argv[1]);
   GuiEffectCanvas* canvas = new GuiEffectCanvas;
   if (!canvas->registerObject("Canvas"))
   {
      // An object that failed to register is still owned here.
      delete canvas;
      return false;
   }
   Canvas = canvas;
   GameInitShaderKit();
   return true;
}
