// What the game answers a 3D view: the camera of the player's control object
// (GameProcessCameraQuery), the world (GameDrawWorld) and the full-screen tints of damage,
// white-out and black-out over it (GameDrawScreenTints). Every answer goes through the client's
// connection to its server: without one there is no camera and nothing to tint.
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
/// (red, at most 0.76), white-out (1, 1, 0.92) and black-out (black), each drawn when above 0
/// and blended by its level.
void GameDrawScreenTints(const CameraQuery& query);
