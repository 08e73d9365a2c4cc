// The game's camera field of view and its zoom target.
#include "game/gameCameraFov.h"

namespace
{
F32 sCameraFov = 90.0f;
F32 sTargetCameraFov = 90.0f;
} // namespace

void GameSetCameraFov(F32 fov)
{
   sCameraFov = fov;
   sTargetCameraFov = fov;
}

F32 GameGetCameraFov()
{
   return sCameraFov;
}

F32 GameGetCameraTargetFov()
{
   return sTargetCameraFov;
}
