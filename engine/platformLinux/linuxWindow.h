// What the Linux window, input, timer and lock files share among themselves.
#pragma once

#include "platform/types.h"

union SDL_Event;
struct SDL_Window;

namespace Platform
{
/// Closes the single-instance lock when this process holds it (shut-down).
void releaseSingleInstance();
/// $pref::timeManagerProcessInterval, in ms.
U32 getTimeManagerProcessInterval();
} // namespace Platform

namespace LinuxInput
{
/// Turns one keyboard, text or mouse event of the window system into platform events; a key
/// press takes the text event that follows it as its character.
void processEvent(const SDL_Event& event, bool mouseLocked);
/// Refills the key map from the window system's keyboard layout.
void buildLayoutKeyMap();
} // namespace LinuxInput

namespace LinuxWindowSystem
{
/// The descriptor of the window's connection to its X server, which turns readable when window
/// input comes; -1 without a window or on another window system.
int connectionFd(SDL_Window* window);
} // namespace LinuxWindowSystem
