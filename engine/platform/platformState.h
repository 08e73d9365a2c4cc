// The platform's state record: one global instance that the platform layer shares between its
// parts (the window and display code add their handles here). Zeroed at program start.
#pragma once

#include "platform/types.h"

struct PlatformState
{
   U32 virtualMilliseconds; ///< the game's virtual clock; moved only by Platform::advanceTime
};

extern PlatformState gPlatformState;
