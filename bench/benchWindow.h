// The window of the benchmarks that draw: a hidden SDL window with a 24-bit depth buffer, the GL
// binding table loaded and a context current on it. Each benchmark starts what else it needs
// (console, resources, textures) around it.
#pragma once

#include "platform/types.h"
#include "platform/glApi.h"
#include "platform/glBinding.h"
#include <SDL.h>

/// Opens the window and makes its context current; with `extensions` the extension check runs
/// too (it publishes its findings as console variables, so the console must be started first).
/// False when there is no display or no GL.
inline bool openBenchWindow(S32 width, S32 height, bool extensions = true)
{
   if (SDL_Init(SDL_INIT_VIDEO) != 0)
      return false;
   SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
   SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8); // as the program's window: mirrors mark their area in it
   SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
   SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
   if (!window || !GLBinding::loadLibraries(GLBinding::GLLibraryName, GLBinding::GLULibraryName))
      return false;
   GLContextHandle context = wglCreateContext(window);
   if (!context || !wglMakeCurrent(window, context))
      return false;
   return !extensions || GLBinding::detectExtensions();
}
