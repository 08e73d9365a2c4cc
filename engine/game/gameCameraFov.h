// The game's camera field of view, in degrees: what the 3D view draws with, the target a zoom
// moves it to and the default the view returns to. The game connection sets the field of view
// and its target when the server sends a new one or a camera object is given; script sets the
// target (setFov), the default (setDefaultFov) and the zoom speed (setZoomSpeed); the game's 3D
// view runs one zoom step per frame (GameAdvanceCameraZoom) and hands the result to the object
// the player controls. "cameraFov" shows script the field of view of the last zoom step.
#pragma once

#include "platform/types.h"

/// Sets the field of view and its zoom target.
void GameSetCameraFov(F32 fov);
F32 GameGetCameraFov();
F32 GameGetCameraTargetFov();

/// One zoom step: moves the field of view toward its target at the zoom speed (90 degrees per
/// zoom-speed milliseconds of virtual time since the last step, stopping exactly at the target;
/// a speed of 0, or no time passed, jumps there), gives the result to the innermost object the
/// connection to the server controls, and publishes it in "cameraFov".
void GameAdvanceCameraZoom();

/// Start-up: binds the script global "cameraFov" (F32, initially 90).
bool GameBindCameraFov();
