// The display back end: what the OpenGL display device needs of the window system, in one
// interface. The program uses the window system's own (created on first use); unit tests
// install a fake, since a virtual X display has one mode and cannot change depth or gamma.
//
// The device decides what happens and prints every step; the back end only does it and says
// whether it worked. Colour depth is bytes per pixel times 8 (a 24-bit visual counts as 32).
#pragma once

#include "platform/platformVideo.h"

class DisplayBackend
{
public:
   virtual ~DisplayBackend() {}

   /// The desktop mode; zeros when the window system cannot start.
   virtual VideoMode getDesktopMode() = 0;
   /// The display's mode of that enumeration index; false past the last one.
   virtual bool enumerateMode(U32 index, VideoMode& mode) = 0;
   /// Whether a GL context can be made here (a test window and context, then released).
   virtual bool probeAcceleration() = 0;

   /// The GL library pair, bound through the GL binding table.
   virtual bool loadGL() = 0;
   virtual void unloadGL() = 0;

   virtual bool hasWindow() = 0;
   /// A window of that client size with the GL pixel format (colour of the depth, 24 depth and 8
   /// stencil bits), shown at (0, 0).
   virtual bool createWindow(U32 width, U32 height, U32 bpp, bool fullScreen) = 0;
   virtual void destroyWindow() = 0;
   /// Full-screen or windowed style for a kept window.
   virtual bool setWindowStyle(bool fullScreen) = 0;
   /// Moves and sizes the window (client area).
   virtual bool moveWindow(S32 x, S32 y, U32 width, U32 height) = 0;
   /// Shows, raises and focuses the window.
   virtual void showWindow() = 0;
   virtual void minimizeWindow() = 0;

   /// Switches the display to the mode for full screen; restoreDesktopMode goes back.
   virtual bool changeDisplayMode(U32 width, U32 height, U32 bpp) = 0;
   virtual void restoreDesktopMode() = 0;

   virtual bool hasContext() = 0;
   virtual bool createContext() = 0;
   /// Makes the context current on the window, or (false) no context current.
   virtual bool makeCurrent(bool current) = 0;
   /// Forgets the context, deleting it when asked.
   virtual bool releaseContext(bool deleteIt) = 0;

   /// GL_VENDOR, GL_RENDERER, GL_VERSION or GL_EXTENSIONS of the current context, or null.
   virtual const char* getGLString(U32 name) = 0;
   /// Fills the GL capabilities from the current context and binds the extensions.
   virtual void detectExtensions() = 0;
   virtual void setUnpackAlignment() = 0;
   virtual bool hasSwapControl() = 0;
   virtual bool setSwapInterval(S32 interval) = 0;
   virtual void swapBuffers() = 0;

   /// Gamma ramps: red, green and blue tables of 256 entries.
   virtual bool getGammaRamp(U16* ramp) = 0;
   virtual bool setGammaRamp(const U16* ramp) = 0;

   /// The back end in use: the one installed, or the window system's own.
   static DisplayBackend& get();
   /// Installs a back end (tests); null returns to the window system's own. Not owned.
   static void install(DisplayBackend* backend);
   /// The window system's own back end.
   static DisplayBackend& platformBackend();
};
