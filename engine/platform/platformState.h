// The platform's state record: one global instance that the platform layer shares between its
// parts (the window and display code add their handles here). Zeroed at program start.
#pragma once

#include "platform/types.h"

struct PlatformState
{
   U32 virtualMilliseconds; ///< the game's virtual clock; moved only by Platform::advanceTime
   void* window;            ///< the main window of the window system; null until created
   U32 processId;           ///< recorded when the video layer starts
   S32 desktopBitsPerPixel; ///< the desktop mode, read when the video layer starts
   S32 desktopWidth;
   S32 desktopHeight;
};

extern PlatformState gPlatformState;
