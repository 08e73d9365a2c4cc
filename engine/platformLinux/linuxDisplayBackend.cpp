// The display back end on SDL: the window, the GL context (through the binding table's
// window-system entries once the libraries are loaded), the display modes and the gamma ramp.
// A full-screen display mode asked for before the window exists is applied when it is made.
#include "platform/displayBackend.h"

#include "console/console.h"
#include "platform/glBinding.h"
#include "platform/platformState.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxSDL.h"

namespace
{
const U32 AlphaBits = 8;
const U32 DepthBits = 24;
const U32 StencilBits = 8;

// The check keeps repeated calls from starting the subsystem again: SDL counts each InitSubSystem,
// and nothing here gives one back. Every method that may run before a window exists calls this
// first.
bool startVideo()
{
   if (sdl().WasInit(SDL_INIT_VIDEO))
      return true;
   if (sdl().InitSubSystem(SDL_INIT_VIDEO) != 0)
   {
      Con::errorf("DisplayBackend::startVideo - the window system could not start: %s", sdl().GetError());
      return false;
   }
   return true;
}

// Counts the bytes a pixel takes in memory, not its colour bits: RGB565 gives 2 * 8 = 16, and
// RGB888, which SDL stores in 4 bytes, gives 32.
U32 depthOf(U32 format) { return U32(SDL_BYTESPERPIXEL(format)) * 8; }

/// The GL attributes of the window's pixel format: colour of the depth, alpha, depth and stencil.
void setPixelFormat(U32 bpp)
{
   // At 16 bits the channels are 5, 6 and 5 with no alpha; any other depth gets 8 each and 8 of
   // alpha. SDL reads these attributes when a window is created, so they must be set before that
   // and do not alter an existing window.
   const int channel = bpp == 16 ? 5 : 8;
   sdl().GL_SetAttribute(SDL_GL_RED_SIZE, channel);
   sdl().GL_SetAttribute(SDL_GL_GREEN_SIZE, bpp == 16 ? 6 : 8);
   sdl().GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
   sdl().GL_SetAttribute(SDL_GL_ALPHA_SIZE, bpp == 16 ? 0 : int(AlphaBits));
   sdl().GL_SetAttribute(SDL_GL_DEPTH_SIZE, int(DepthBits));
   sdl().GL_SetAttribute(SDL_GL_STENCIL_SIZE, int(StencilBits));
   sdl().GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
   sdl().GL_SetAttribute(SDL_GL_STEREO, 0);
}

// Keeps the GL context and the full-screen mode asked for, but not the window, which it looks up
// on each use. The usual order is loadGL, createWindow, createContext, makeCurrent; the GL calls
// go through the binding table and need its libraries loaded.
class SDLDisplayBackend : public DisplayBackend
{
public:
   VideoMode getDesktopMode() override
   {
      SDL_DisplayMode mode;
      if (!startVideo() || sdl().GetDesktopDisplayMode(0, &mode) != 0)
         return VideoMode();
      return VideoMode(U32(mode.w), U32(mode.h), depthOf(mode.format));
   }

   bool enumerateMode(U32 index, VideoMode& out) override
   {
      SDL_DisplayMode mode;
      // Past the last mode the result is false and out is left alone, so a caller can count up
      // from 0 until it fails.
      if (!startVideo() || S32(index) >= sdl().GetNumDisplayModes(0) || sdl().GetDisplayMode(0, int(index), &mode) != 0)
         return false;
      out = VideoMode(U32(mode.w), U32(mode.h), depthOf(mode.format));
      return true;
   }

   bool probeAcceleration() override
   {
      if (!startVideo())
         return false;
      // Tries the least demanding colour format on a hidden window. The attributes stay set
      // afterwards, which is harmless because createWindow sets its own.
      setPixelFormat(16);
      SDL_Window* window = sdl().CreateWindow("", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      if (!window)
         return false;
      SDL_GLContext context = sdl().GL_CreateContext(window);
      if (context)
         sdl().GL_DeleteContext(context);
      sdl().DestroyWindow(window);
      // The context is already deleted here; only whether one was made is looked at.
      return context != nullptr;
   }

   bool loadGL() override
   {
      return GLBinding::loadLibraries(GLBinding::GLLibraryName, GLBinding::GLULibraryName);
   }

   void unloadGL() override { GLBinding::unloadLibraries(); }

   bool hasWindow() override { return window() != nullptr; }

   // The main window itself is the process shell's: made and destroyed through it, so that its
   // message pump, mouse lock and title follow the window this device draws into.
   bool createWindow(U32 width, U32 height, U32 bpp, bool fullScreen) override
   {
      setPixelFormat(bpp);
      if (!Platform::createWindow(S32(width), S32(height), false))
         return false;
      // When the mode switch fails the result is false although the window has been made, so
      // hasWindow is what tells whether one exists.
      return !fullScreen || applyFullScreen();
   }

   void destroyWindow() override { Platform::destroyWindow(); }

   bool setWindowStyle(bool fullScreen) override
   {
      if (!window())
         return false;
      // Going back to a window keeps the stored mode, so a later switch to full screen uses it
      // again.
      return fullScreen ? applyFullScreen() : sdl().SetWindowFullscreen(window(), 0) == 0;
   }

   bool moveWindow(S32 x, S32 y, U32 width, U32 height) override
   {
      if (!window())
         return false;
      sdl().SetWindowSize(window(), int(width), int(height));
      sdl().SetWindowPosition(window(), x, y);
      return true;
   }

   void showWindow() override
   {
      if (!window())
         return;
      sdl().ShowWindow(window());
      sdl().RaiseWindow(window());
   }

   void minimizeWindow() override
   {
      if (window())
         sdl().MinimizeWindow(window());
   }

   bool changeDisplayMode(U32 width, U32 height, U32 bpp) override
   {
      SDL_DisplayMode wanted = {};
      wanted.w = int(width);
      wanted.h = int(height);
      wanted.format = bpp == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
      if (!startVideo() || !sdl().GetClosestDisplayMode(0, &wanted, &mFullScreenMode))
         return false;
      // The mode is stored before it is applied. Without a window the call succeeds with nothing
      // changed on screen yet, and createWindow applies the mode later. If no close mode is found,
      // the pending flag stays as it was.
      mFullScreenPending = true;
      return !window() || applyFullScreen();
   }

   void restoreDesktopMode() override
   {
      // Forgets the request, so full screen has no mode to apply until changeDisplayMode is called
      // again.
      mFullScreenPending = false;
      if (window())
         sdl().SetWindowFullscreen(window(), 0);
   }

   bool hasContext() override { return mContext != nullptr; }

   bool createContext() override
   {
      if (!window())
         return false;
      mContext = GL_CALL(wglCreateContext)(window());
      return mContext != nullptr;
   }

   bool makeCurrent(bool current) override
   {
      // Releasing passes a null context and so works even when none is held.
      if (!current)
         return GL_CALL(wglMakeCurrent)(window(), nullptr) != GL_FALSE;
      return mContext && GL_CALL(wglMakeCurrent)(window(), mContext) != GL_FALSE;
   }

   bool releaseContext(bool deleteIt) override
   {
      bool ok = true;
      if (mContext && deleteIt)
         ok = GL_CALL(wglDeleteContext)(mContext) != GL_FALSE;
      // The handle is dropped whether or not it was deleted, and even if deletion failed;
      // hasContext is false from here on. With no context held the result is true.
      mContext = nullptr;
      return ok;
   }

   const char* getGLString(U32 name) override
   {
      if (!mContext)
         return nullptr;
      // glGetString answers for the current context, so makeCurrent(true) must have succeeded
      // first.
      return reinterpret_cast<const char*>(GL_CALL(glGetString)(GLenum(name)));
   }

   void detectExtensions() override { GLBinding::detectExtensions(); }

   void setUnpackAlignment() override
   {
      // Rows are taken as tightly packed. A row of 3 RGB pixels is 9 bytes; with GL's default
      // alignment of 4 it would be read as 12 and the image would shear.
      GL_CALL(glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
      GL_CALL(glPixelStorei)(GL_PACK_ALIGNMENT, 1);
   }

   bool hasSwapControl() override { return mContext && GLBinding::hasSwapControl(); }
   bool setSwapInterval(S32 interval) override { return GL_CALL(wglSwapIntervalEXT)(interval) != GL_FALSE; }

   void swapBuffers() override
   {
      if (window())
         GL_CALL(wglSwapBuffers)(window());
   }

   // ramp holds 768 entries: 256 for red, then 256 for green, then 256 for blue.
   bool getGammaRamp(U16* ramp) override
   {
      return window() && sdl().GetWindowGammaRamp(window(), ramp, ramp + 256, ramp + 512) == 0;
   }

   bool setGammaRamp(const U16* ramp) override
   {
      return window() && sdl().SetWindowGammaRamp(window(), ramp, ramp + 256, ramp + 512) == 0;
   }

private:
   // Read afresh from the shared platform state each time, so a window destroyed or remade
   // elsewhere leaves no stale pointer here.
   static SDL_Window* window() { return static_cast<SDL_Window*>(gPlatformState.window); }

   bool applyFullScreen()
   {
      // With no mode asked for this counts as success and the window stays as it is.
      if (!mFullScreenPending)
         return true;
      // The mode is set first because SDL uses the window's stored mode on entering full screen.
      // The request stays pending, so a window made later gets it too.
      return sdl().SetWindowDisplayMode(window(), &mFullScreenMode) == 0 &&
             sdl().SetWindowFullscreen(window(), SDL_WINDOW_FULLSCREEN) == 0;
   }

   SDL_GLContext mContext = nullptr;
   SDL_DisplayMode mFullScreenMode = {};
   bool mFullScreenPending = false;
};

DisplayBackend* sInstalled = nullptr;
} // namespace

DisplayBackend& DisplayBackend::platformBackend()
{
   static SDLDisplayBackend backend;
   return backend;
}

DisplayBackend& DisplayBackend::get() { return sInstalled ? *sInstalled : platformBackend(); }
// Only the pointer is kept: the caller still owns the back end and must keep it alive while
// installed. Null brings the platform's own back.
void DisplayBackend::install(DisplayBackend* backend) { sInstalled = backend; }
