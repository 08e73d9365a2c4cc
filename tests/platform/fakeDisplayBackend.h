// A display back end without a window system: a desktop and a mode list chosen by the test,
// a window and a context that are only flags, a gamma ramp in memory, and a log of what the
// device asked for.
#pragma once

#include "platform/displayBackend.h"
#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// State is public so that a test can set up the desktop, modes and strings beforehand and read
// flags, counters and the log afterwards. No operation here fails by itself: creating a window or
// context just raises its flag.
class FakeDisplayBackend : public DisplayBackend
{
public:
   VideoMode desktop{1280, 1024, 32};
   // Empty unless the test fills it, in which case enumerateMode already refuses index 0.
   std::vector<VideoMode> modes;
   bool accelerated = true;
   bool window = false;
   bool context = false;
   bool displayChanged = false;
   bool swapControl = true;
   // Stays -1 until setSwapInterval stores a value, which tells an untouched interval from one set
   // to 0.
   S32 swapInterval = -1;
   // Counts creations only; destroying the window or releasing the context does not lower these
   // totals.
   U32 windowsCreated = 0;
   U32 contextsCreated = 0;
   U16 ramp[768];
   std::string vendor = "Velmar Test Vendor";
   std::string renderer = "Fake Renderer 1.0";
   // Holds window creation, style, move, minimize, display mode and swap requests in call order.
   // Destroying the window, restoring the desktop mode and context or gamma calls leave no entry.
   std::vector<std::string> calls;

   FakeDisplayBackend() { setRampGamma(1.0); }

   /// A power-law ramp of that exponent in all three channels.
   void setRampGamma(double gamma)
   {
      // Dividing by 256 keeps the last entry below full scale: with gamma 1.0, entry 128 is 32767
      // and entry 255 is 65279, both truncated.
      for (int i = 0; i < 256; i++)
         ramp[i] = ramp[256 + i] = ramp[512 + i] = U16(std::pow(i / 256.0, gamma) * 65535.0);
   }

   VideoMode getDesktopMode() override { return desktop; }
   bool enumerateMode(U32 index, VideoMode& mode) override
   {
      if (index >= modes.size())
         return false;
      mode = modes[index];
      return true;
   }
   bool probeAcceleration() override { return accelerated; }
   bool loadGL() override { return true; }
   void unloadGL() override {}
   bool hasWindow() override { return window; }
   // The unnamed depth argument is ignored and missing from the log, so an entry reads like
   // "createWindow 800x600 w".
   bool createWindow(U32 width, U32 height, U32, bool fullScreen) override
   {
      calls.push_back("createWindow " + std::to_string(width) + "x" + std::to_string(height) +
                      (fullScreen ? " fs" : " w"));
      windowsCreated++;
      return window = true;
   }
   void destroyWindow() override { window = false; }
   bool setWindowStyle(bool fullScreen) override
   {
      calls.push_back(fullScreen ? "style fs" : "style w");
      return true;
   }
   bool moveWindow(S32 x, S32 y, U32 width, U32 height) override
   {
      calls.push_back("move " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                      std::to_string(height));
      return true;
   }
   void showWindow() override {}
   void minimizeWindow() override { calls.push_back("minimize"); }
   bool changeDisplayMode(U32 width, U32 height, U32 bpp) override
   {
      calls.push_back("display " + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bpp));
      // Only the flag changes; getDesktopMode goes on returning the test's desktop, whatever mode
      // was asked for.
      return displayChanged = true;
   }
   void restoreDesktopMode() override { displayChanged = false; }
   bool hasContext() override { return context; }
   bool createContext() override
   {
      contextsCreated++;
      return context = true;
   }
   bool makeCurrent(bool) override { return true; }
   bool releaseContext(bool) override
   {
      context = false;
      return true;
   }
   const char* getGLString(U32 name) override
   {
      // Strings exist only while the context flag is up. The vendor and renderer pointers refer to
      // the members' own storage, so assigning a new string can invalidate one handed out earlier.
      if (!context)
         return nullptr;
      switch (name)
      {
      case GL_VENDOR:
         return vendor.c_str();
      case GL_RENDERER:
         return renderer.c_str();
      case GL_VERSION:
         return "1.1 Fake";
      default:
         return "";
      }
   }
   void detectExtensions() override {}
   void setUnpackAlignment() override {}
   bool hasSwapControl() override { return swapControl; }
   bool setSwapInterval(S32 interval) override
   {
      // Recorded even when swapControl is false, so a test can notice a request made without that
      // support.
      swapInterval = interval;
      return true;
   }
   void swapBuffers() override { calls.push_back("swap"); }
   bool getGammaRamp(U16* out) override
   {
      // The caller's buffer must have room for all 768 entries, 256 for each channel.
      std::copy(ramp, ramp + 768, out);
      return true;
   }
   bool setGammaRamp(const U16* in) override
   {
      std::copy(in, in + 768, ramp);
      return true;
   }
};
