// The window system library (SDL), loaded when the Linux layer first needs it (a window, the
// joystick, GL, the clipboard): a headless run never maps it, nor the forty libraries it
// brings (the X and Wayland clients, sound servers and their codecs). Its functions are
// called through one table of its entries, sdl().Name for SDL_Name, bound by name once; a
// library that cannot be loaded leaves every entry a silent stub, which a caller that starts a
// subsystem tells apart with LinuxSDL::load().
#pragma once

#include <SDL.h>

struct SDL_SysWMinfo;

namespace LinuxSDL
{
struct Api
{
#define X(name) decltype(&::SDL_##name) name;
#include "platformLinux/sdlFunctions.h"
#undef X
   /// Of SDL_syswm.h, whose X11 headers name types the engine names too.
   SDL_bool (*GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info);
};

/// Loads the library and binds its entries the first time (one console error when it cannot);
/// true when they are the library's.
bool load();
/// Whether the library has been loaded (a subsystem of it may have started).
bool loaded();
/// The entries: the library's once load() succeeded; stubs before, and after a failure.
const Api& api();
} // namespace LinuxSDL

/// The SDL entries, loading the library on first use.
inline const LinuxSDL::Api& sdl()
{
   return LinuxSDL::api();
}
