// Reads a control's accelerator text ("ctrl a", "shift-alt f4", "tab") into the key code and
// the normalised modifier bits the canvas matches key presses against.
#pragma once

#include "platform/types.h"

/// False when the key names no keyboard key.
bool parseAcceleratorKey(const char* text, U32& keyCode, U32& modifiers);
