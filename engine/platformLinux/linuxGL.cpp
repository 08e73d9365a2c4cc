// The GL binding on Linux: core GL and GLU functions by dlsym on the libraries loaded by soname,
// the window-system group over SDL's GL functions, extension functions through
// SDL_GL_GetProcAddress. The GL library is never unloaded (drivers do not survive it); GLU is.
#include "platform/glBinding.h"
#include "platform/glCapabilities.h"
#include "console/console.h"
#include "platform/platform.h"
#include "platformLinux/linuxSDL.h"
#include <dlfcn.h>

namespace
{
void* sGLLibrary = nullptr;
void* sGLULibrary = nullptr;

/// Only sonames: a name with a directory could load a library from the working directory.
void* openLibrary(const char* name)
{
   if (!name || Platform::strchr(name, '/'))
      return nullptr;
   return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

// The window-system group over SDL: the window handle is an SDL_Window, the context an
// SDL_GLContext.
GLContextHandle createContext(GLWindowHandle window)
{
   return sdl().GL_CreateContext(static_cast<SDL_Window*>(window));
}

GLboolean deleteContext(GLContextHandle context)
{
   sdl().GL_DeleteContext(context);
   return GL_TRUE;
}

GLContextHandle getCurrentContext()
{
   return sdl().GL_GetCurrentContext();
}

GLWindowHandle getCurrentWindow()
{
   return sdl().GL_GetCurrentWindow();
}

/// The window-system functions of an extension carry "glX" in place of "wgl" here.
void* getProcAddress(const char* name)
{
   if (Platform::strncmp(name, "wgl", 3) == 0)
   {
      char glxName[200];
      Platform::sprintf(glxName, sizeof(glxName), "glX%s", name + 3);
      return sdl().GL_GetProcAddress(glxName);
   }
   return sdl().GL_GetProcAddress(name);
}

GLboolean makeCurrent(GLWindowHandle window, GLContextHandle context)
{
   return sdl().GL_MakeCurrent(static_cast<SDL_Window*>(window), context) == 0;
}

GLboolean swapBuffers(GLWindowHandle window)
{
   sdl().GL_SwapWindow(static_cast<SDL_Window*>(window));
   return GL_TRUE;
}

GLboolean setSwapInterval(int interval)
{
   return sdl().GL_SetSwapInterval(interval) == 0;
}

int getSwapInterval()
{
   return sdl().GL_GetSwapInterval();
}

struct WindowFunction
{
   const char* name;
   GLProc proc;
};

const WindowFunction sWindowFunctions[] = {
   {"wglCreateContext", reinterpret_cast<GLProc>(&createContext)},
   {"wglDeleteContext", reinterpret_cast<GLProc>(&deleteContext)},
   {"wglGetCurrentContext", reinterpret_cast<GLProc>(&getCurrentContext)},
   {"wglGetCurrentDC", reinterpret_cast<GLProc>(&getCurrentWindow)},
   {"wglGetProcAddress", reinterpret_cast<GLProc>(&getProcAddress)},
   {"wglMakeCurrent", reinterpret_cast<GLProc>(&makeCurrent)},
   {"wglSwapBuffers", reinterpret_cast<GLProc>(&swapBuffers)},
   {"wglSwapIntervalEXT", reinterpret_cast<GLProc>(&setSwapInterval)},
   {"wglGetSwapIntervalEXT", reinterpret_cast<GLProc>(&getSwapInterval)},
};
} // namespace

namespace GLBinding
{
GLProc lookupGL(const char* name)
{
   return sGLLibrary ? reinterpret_cast<GLProc>(dlsym(sGLLibrary, name)) : nullptr;
}

GLProc lookupGLU(const char* name)
{
   return sGLULibrary ? reinterpret_cast<GLProc>(dlsym(sGLULibrary, name)) : nullptr;
}

GLProc lookupWindow(const char* name)
{
   for (const WindowFunction& function : sWindowFunctions)
      if (Platform::strcmp(function.name, name) == 0)
         return function.proc;
   return nullptr;
}

bool hasSwapControl()
{
   // Setting the interval it already has tells whether the driver takes one at all.
   return sdl().GL_GetCurrentContext() && sdl().GL_SetSwapInterval(sdl().GL_GetSwapInterval()) == 0;
}

bool loadLibraries(const char* glName, const char* gluName)
{
   if (sGLLibrary && sGLULibrary)
      return true;
   if (!sGLLibrary && !(sGLLibrary = openLibrary(glName)))
      return false;
   if (!sGLULibrary && !(sGLULibrary = openLibrary(gluName)))
      return false;

   if (!bindCore())
      Con::errorf("You are missing some OpenGL functions.  That's bad.");
   if (!bindGLU())
      Con::errorf("You are missing some GLU functions.  That's bad.");
   if (!bindWGL("wgl"))
      Con::errorf("You are missing some WGL Functions.  That's REALLY bad.");
   return true;
}

void unloadLibraries()
{
   sGLLibrary = nullptr;
   if (sGLULibrary)
      dlclose(sGLULibrary);
   sGLULibrary = nullptr;
   unbindGL();
   unbindWGL();
   unbindWGLExtensions();
   gGLCaps.swapInterval = false;
}
} // namespace GLBinding
