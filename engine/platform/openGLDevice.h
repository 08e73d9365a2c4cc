// The OpenGL display device: detects at start-up whether a GL context can be made, lists the
// display modes it may use, builds and rebuilds the window and the GL context for every mode
// change, switches the display between full screen and the desktop, keeps and restores the
// desktop gamma ramp, and on the first activation on a new video card runs the card-profile
// scripts that set the rendering preferences for that card and machine.
//
// Card profiling runs once per card: $pref::Video::profiledVendor/Renderer mark the card whose
// fixed settings were applied, $pref::Video::defaultsVendor/Renderer the card whose settings
// script ran; with the preferences exported, a later run on the same card profiles nothing.
#pragma once

#include "platform/platformVideo.h"

class DisplayBackend;

class OpenGLDevice : public DisplayDevice
{
public:
   explicit OpenGLDevice(DisplayBackend& backend);

   /// Detection: a device when a GL context can be made, else null.
   static OpenGLDevice* create(DisplayBackend& backend);

   void initDevice() override;
   bool activate(U32 width, U32 height, U32 bpp, bool fullScreen) override;
   void shutdown() override;
   bool setScreenMode(U32 width, U32 height, U32 bpp, bool fullScreen, bool forceIt, bool repaint) override;
   void swapBuffers() override;
   const char* getDriverInfo() override;
   bool getGammaCorrection(F32& gamma) override;
   bool setGammaCorrection(F32 gamma) override;
   bool setVerticalSync(bool enable) override;

   /// Runs the card-profile scripts for the GL vendor and renderer and sets the preferences.
   static void profileCard(const char* vendor, const char* renderer);
   /// Evaluates the whole file (relative to the working directory); a missing file does nothing.
   static void execProfileScript(const char* fileName);


private:
   /// Tears down the context (with the texture-manager messages) before a window rebuild.
   bool releaseRenderingContext(bool& resurrect);
   void releaseWindow();

   DisplayBackend& mBackend;
   bool mRestoreGamma = false;
   U16 mOriginalRamp[256 * 3] = {};
   F32 mOriginalGamma = 1.0f; ///< the exponent of the ramp read at activation
   bool mHasDeviceContext = false; ///< the window's drawing surface has been acquired
};
