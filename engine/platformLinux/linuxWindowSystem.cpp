// The window's connection to its window system, apart from the engine's headers: the system's
// own headers name types the engine names too.
#include "platformLinux/linuxWindow.h"
#include "platformLinux/linuxSDL.h"
#include <SDL_syswm.h>

namespace LinuxWindowSystem
{
int connectionFd(SDL_Window* window)
{
   if (!window)
      return -1;
   SDL_SysWMinfo info;
   SDL_VERSION(&info.version);
   if (!sdl().GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
      return -1;
   return ConnectionNumber(info.info.x11.display);
}
} // namespace LinuxWindowSystem
