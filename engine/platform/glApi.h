// What a renderer includes to call GL: every OpenGL, GLU, window-system and extension name of
// the binding table (glBinding.h) becomes a call through its entry's active pointer, so
// glClear(GL_COLOR_BUFFER_BIT) costs one indirect call and reaches the driver or the entry's
// stub. The GL constants and types are the system headers'. Include this after any header that
// declares GL functions itself.
#pragma once

#include "platform/glBinding.h"
#include "platform/glCapabilities.h"
#include "platform/glCallMacros.h"
