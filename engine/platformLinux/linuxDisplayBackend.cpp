// The display back end on SDL: the window, the GL context (through the binding table's
// window-system entries once the libraries are loaded), the display modes and the gamma ramp.
// A full-screen display mode asked for before the window exists is applied when it is made.
#include "platform/displayBackend.h"

#include "console/console.h"
#include "platform/glBinding.h"
#include <SDL.h>

namespace
{
const U32 AlphaBits = 8;
const U32 DepthBits = 24;
const U32 StencilBits = 8;

bool startVideo()
{
   if (SDL_WasInit(SDL_INIT_VIDEO))
      return true;
   if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
   {
      Con::errorf("DisplayBackend::startVideo - the window system could not start: %s", SDL_GetError());
      return false;
   }
   return true;
}

U32 depthOf(U32 format) { return U32(SDL_BYTESPERPIXEL(format)) * 8; }

/// The GL attributes of the window's pixel format: colour of the depth, alpha, depth and stencil.
void setPixelFormat(U32 bpp)
{
   const int channel = bpp == 16 ? 5 : 8;
   SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
   SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, bpp == 16 ? 6 : 8);
   SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
   SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, bpp == 16 ? 0 : int(AlphaBits));
   SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, int(DepthBits));
   SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, int(StencilBits));
   SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
   SDL_GL_SetAttribute(SDL_GL_STEREO, 0);
}

class SDLDisplayBackend : public DisplayBackend
{
public:
   VideoMode getDesktopMode() override
   {
      SDL_DisplayMode mode;
      if (!startVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0)
         return VideoMode();
      return VideoMode(U32(mode.w), U32(mode.h), depthOf(mode.format));
   }

   bool enumerateMode(U32 index, VideoMode& out) override
   {
      SDL_DisplayMode mode;
      if (!startVideo() || S32(index) >= SDL_GetNumDisplayModes(0) || SDL_GetDisplayMode(0, int(index), &mode) != 0)
         return false;
      out = VideoMode(U32(mode.w), U32(mode.h), depthOf(mode.format));
      return true;
   }

   bool probeAcceleration() override
   {
      if (!startVideo())
         return false;
      setPixelFormat(16);
      SDL_Window* window = SDL_CreateWindow("", 0, 0, 800, 600, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      if (!window)
         return false;
      SDL_GLContext context = SDL_GL_CreateContext(window);
      if (context)
         SDL_GL_DeleteContext(context);
      SDL_DestroyWindow(window);
      return context != nullptr;
   }

   bool loadGL() override
   {
      return GLBinding::loadLibraries(GLBinding::GLLibraryName, GLBinding::GLULibraryName);
   }

   void unloadGL() override { GLBinding::unloadLibraries(); }

   bool hasWindow() override { return mWindow != nullptr; }

   bool createWindow(U32 width, U32 height, U32 bpp, bool fullScreen) override
   {
      if (!startVideo())
         return false;
      setPixelFormat(bpp);
      mWindow = SDL_CreateWindow(mTitle, 0, 0, int(width), int(height), SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
      if (!mWindow)
      {
         Con::errorf("DisplayBackend::createWindow - %s", SDL_GetError());
         return false;
      }
      return !fullScreen || applyFullScreen();
   }

   void destroyWindow() override
   {
      if (mWindow)
         SDL_DestroyWindow(mWindow);
      mWindow = nullptr;
   }

   bool setWindowStyle(bool fullScreen) override
   {
      if (!mWindow)
         return false;
      return fullScreen ? applyFullScreen() : SDL_SetWindowFullscreen(mWindow, 0) == 0;
   }

   bool moveWindow(S32 x, S32 y, U32 width, U32 height) override
   {
      if (!mWindow)
         return false;
      SDL_SetWindowSize(mWindow, int(width), int(height));
      SDL_SetWindowPosition(mWindow, x, y);
      return true;
   }

   void showWindow() override
   {
      if (!mWindow)
         return;
      SDL_ShowWindow(mWindow);
      SDL_RaiseWindow(mWindow);
   }

   void minimizeWindow() override
   {
      if (mWindow)
         SDL_MinimizeWindow(mWindow);
   }

   bool changeDisplayMode(U32 width, U32 height, U32 bpp) override
   {
      SDL_DisplayMode wanted = {};
      wanted.w = int(width);
      wanted.h = int(height);
      wanted.format = bpp == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
      if (!startVideo() || !SDL_GetClosestDisplayMode(0, &wanted, &mFullScreenMode))
         return false;
      mFullScreenPending = true;
      return !mWindow || applyFullScreen();
   }

   void restoreDesktopMode() override
   {
      mFullScreenPending = false;
      if (mWindow)
         SDL_SetWindowFullscreen(mWindow, 0);
   }

   bool hasContext() override { return mContext != nullptr; }

   bool createContext() override
   {
      if (!mWindow)
         return false;
      mContext = GL_CALL(wglCreateContext)(mWindow);
      return mContext != nullptr;
   }

   bool makeCurrent(bool current) override
   {
      if (!current)
         return GL_CALL(wglMakeCurrent)(mWindow, nullptr) != GL_FALSE;
      return mContext && GL_CALL(wglMakeCurrent)(mWindow, mContext) != GL_FALSE;
   }

   bool releaseContext(bool deleteIt) override
   {
      bool ok = true;
      if (mContext && deleteIt)
         ok = GL_CALL(wglDeleteContext)(mContext) != GL_FALSE;
      mContext = nullptr;
      return ok;
   }

   const char* getGLString(U32 name) override
   {
      if (!mContext)
         return nullptr;
      return reinterpret_cast<const char*>(GL_CALL(glGetString)(GLenum(name)));
   }

   void detectExtensions() override { GLBinding::detectExtensions(); }

   void setUnpackAlignment() override
   {
      GL_CALL(glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
      GL_CALL(glPixelStorei)(GL_PACK_ALIGNMENT, 1);
   }

   bool hasSwapControl() override { return mContext && GLBinding::hasSwapControl(); }
   bool setSwapInterval(S32 interval) override { return GL_CALL(wglSwapIntervalEXT)(interval) != GL_FALSE; }

   void swapBuffers() override
   {
      if (mWindow)
         GL_CALL(wglSwapBuffers)(mWindow);
   }

   bool getGammaRamp(U16* ramp) override
   {
      return mWindow && SDL_GetWindowGammaRamp(mWindow, ramp, ramp + 256, ramp + 512) == 0;
   }

   bool setGammaRamp(const U16* ramp) override
   {
      return mWindow && SDL_SetWindowGammaRamp(mWindow, ramp, ramp + 256, ramp + 512) == 0;
   }

private:
   bool applyFullScreen()
   {
      if (!mFullScreenPending)
         return true;
      return SDL_SetWindowDisplayMode(mWindow, &mFullScreenMode) == 0 &&
             SDL_SetWindowFullscreen(mWindow, SDL_WINDOW_FULLSCREEN) == 0;
   }

   SDL_Window* mWindow = nullptr;
   SDL_GLContext mContext = nullptr;
   SDL_DisplayMode mFullScreenMode = {};
   bool mFullScreenPending = false;
   const char* mTitle = "Velmar";
};

DisplayBackend* sInstalled = nullptr;
} // namespace

DisplayBackend& DisplayBackend::platformBackend()
{
   static SDLDisplayBackend backend;
   return backend;
}

DisplayBackend& DisplayBackend::get() { return sInstalled ? *sInstalled : platformBackend(); }
void DisplayBackend::install(DisplayBackend* backend) { sInstalled = backend; }
