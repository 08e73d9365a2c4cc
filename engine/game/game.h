// The game hooks: what the game answers the rest of the engine and what it offers script about
// the world as the local client sees it. A 3D view asks for the camera of the player's control
// object (GameProcessCameraQuery), has the world drawn (GameDrawWorld) and the full-screen
// tints over it (GameDrawScreenTints: damage flash, white-out, black-out, invincibility, and the
// liquid the camera is in). Every answer goes through the client's connection to its server:
// without one there is no camera, nothing to tint, and the script queries answer "0".
//
// The game's own preferences are bound at start-up (GameBindPreferences); the script functions
// of the hooks live here too: the control object's altitude and speed, the box search of the
// server's objects, scene relighting, the player-name cleaner and the build's version texts.
// Screenshots and panoramas are in gameScreenShot.cpp.
#pragma once

#include "gui/core/guiTSControl.h"

/// The camera of the connection's control object: its camera transform, near plane 0.1, far
/// plane the sky's visible distance (1000 without a sky) and its field of view in radians.
/// False without a connection to the server or a view object.
bool GameProcessCameraQuery(CameraQuery* query);

/// The 3D part of a frame for a view whose projection and camera are set: the client scene
/// graph with depth testing, every object type.
void GameDrawWorld();

/// The full-screen tints over the world, for a camera whose object is a ShapeBase: damage flash
/// (red, at most 0.76), white-out (1, 1, 0.92), black-out (black) and invincibility (blue), each
/// drawn when above 0 and blended by its level; then, when the camera is under a liquid's
/// surface this frame, a water tint (0.2, 0.6, 0.6, 0.3) or the lava overlay (quicksand has
/// none). The camera-submerged flag is cleared afterwards.
void GameDrawScreenTints(const CameraQuery& query);

/// A wire cube of half size h about a centre, each corner in its own colour, culling off.
void GameDrawDebugCube(F32 halfSize, F32 x, F32 y, F32 z);

/// Start-up: the game's preferences and variables, in their order ("movementSpeed", the GL
/// switches, "$pref::TS::autoDetail", "$pref::visibleDistanceMod", "cameraFov",
/// "$pref::Audio::usePlayerCentricListener" and the rest).
bool GameBindPreferences();
/// "$pref::Audio::usePlayerCentricListener": the listener follows the control object.
bool GameUsesPlayerCentricListener();

/// Writes the frame in the back buffer (the canvas's extent, drawn and not yet swapped) to the
/// file: JPEG for the format "JPEG" exactly, PNG otherwise. False, with a console line, when
/// there is no canvas, the name is refused or the file cannot be opened.
bool GameWriteFrame(const char* fileName, const char* format);

/// The speed text of getControlObjectSpeed: whole units, a dot and the tenths, both rounded
/// down ("%g.%g"; 12.37 gives "12.3").
void GameFormatSpeed(F32 speed, char* buffer, U32 size);
/// strToPlayerName into buffer (at most 16 characters and markup removed).
void GameCleanPlayerName(const char* text, char* buffer, U32 size);
