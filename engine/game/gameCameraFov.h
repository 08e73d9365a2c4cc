// The game's camera field of view, in degrees: what the 3D view draws with, and the target a
// zoom moves it to. The game connection sets both when the server sends a new field of view
// or a camera object is given.
#pragma once

#include "platform/types.h"

/// Sets the field of view and its zoom target.
void GameSetCameraFov(F32 fov);
F32 GameGetCameraFov();
F32 GameGetCameraTargetFov();
