// The platform state record and the virtual clock kept in it.
#include "platform/platformState.h"
#include "platform/platform.h"

PlatformState gPlatformState = {};

namespace Platform
{
U32 getVirtualMilliseconds() { return gPlatformState.virtualMilliseconds; }
void advanceTime(U32 ms) { gPlatformState.virtualMilliseconds += ms; }
} // namespace Platform
