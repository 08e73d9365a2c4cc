// The game's camera field of view, its zoom and their script functions.
#include "game/gameCameraFov.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "game/gameConnection.h"
#include "platform/platform.h"

namespace
{
/// Field-of-view limits of the script controls, in degrees.
const F32 MinFov = 1.0f;
const F32 MaxFov = 179.0f;
/// The zoom speed is the time in ms to sweep this many degrees.
const F32 ZoomSweepDegrees = 90.0f;
const S32 MaxZoomSpeed = 2000;

F32 sCameraFov = 90.0f;
F32 sTargetCameraFov = 90.0f;
F32 sDefaultCameraFov = 90.0f;
S32 sZoomSpeedMs = 500;       // 0 jumps at once
U32 sLastZoomTime = 0;        // virtual ms of the last zoom step
F32 sCameraFovVariable = 90.0f; // "cameraFov"

/// A script's degrees within 1..179; anything not above 1, NaN included, is 1.
F32 clampScriptFov(F32 degrees)
{
   if (!(degrees > MinFov))
      return MinFov;
   return degrees > MaxFov ? MaxFov : degrees;
}

/// Hands the field of view to the object the player controls; an object that refuses it
/// clamps it to its own limits, and the zoom settles on what the object kept.
void applyToControlObject()
{
   GameConnection* connection = GameConnection::getServerConnection();
   if (!connection)
      return;
   if (connection->isValidControlCameraFov(sCameraFov))
   {
      connection->setControlCameraFov(sCameraFov);
      return;
   }
   F32 applied = 0.0f;
   if (connection->setControlCameraFov(sCameraFov) && connection->getControlCameraFov(&applied))
      sCameraFov = sTargetCameraFov = applied;
}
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

void GameAdvanceCameraZoom()
{
   // In integer milliseconds: a clock that has run for hours keeps every millisecond, and
   // the difference survives its wrap.
   const U32 now = Platform::getVirtualMilliseconds();
   if (sCameraFov != sTargetCameraFov)
   {
      const S32 elapsed = S32(now - sLastZoomTime);
      if (sZoomSpeedMs == 0 || elapsed <= 0)
         sCameraFov = sTargetCameraFov;
      else
      {
         const F32 step = F32(elapsed) / F32(sZoomSpeedMs) * ZoomSweepDegrees;
         if (sCameraFov < sTargetCameraFov)
            sCameraFov = sCameraFov + step >= sTargetCameraFov ? sTargetCameraFov : sCameraFov + step;
         else
            sCameraFov = sCameraFov - step <= sTargetCameraFov ? sTargetCameraFov : sCameraFov - step;
      }
   }
   applyToControlObject();
   sCameraFovVariable = sCameraFov;
   sLastZoomTime = now;
}

bool GameBindCameraFov()
{
   Con::addVariable("cameraFov", TypeF32, &sCameraFovVariable);
   return true;
}

ConsoleFunction(setDefaultFov, void, 2, 2)
{
   sDefaultCameraFov = clampScriptFov(Platform::atof(argv[1]));
   // Without a zoom under way the view returns to the new default.
   if (sCameraFov == sTargetCameraFov)
      sTargetCameraFov = sDefaultCameraFov;
}

ConsoleFunction(setFov, void, 2, 2)
{
   sTargetCameraFov = clampScriptFov(Platform::atof(argv[1]));
}

ConsoleFunction(setZoomSpeed, void, 2, 2)
{
   const S32 speed = Platform::atoi(argv[1]);
   sZoomSpeedMs = speed < 0 ? 0 : (speed > MaxZoomSpeed ? MaxZoomSpeed : speed);
}
