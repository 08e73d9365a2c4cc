// Feeds arbitrary bytes, as a hostile server could send them, to a client's kit camera: bit 0
// of the first byte picks the ghost update or the control packet (read through a game
// connection whose ghost table holds a camera and a shape); the other bytes are the data. A read
// the camera accepts leaves a finite place, view and third-person values and a mode of 1-4; a
// refused one leaves the camera where it was.
#include "fuzzCameraRead.h"
#include "zph/zephrane.h"
#include "zph/zphCamera.h"

namespace
{
SimObjectPtr<GameConnection> gClient;
SimObjectPtr<GameConnection> gServer;
SimObjectPtr<zphCamera> gCamera;

/// The pair, and a kit camera on the client marked as a ghost.
void startWorld()
{
   if (!gCamera.isNull())
      return;
   startFuzzCameraPair(gClient, gServer, [] {
      initEffectsKit();
      Con::evaluate("datablock zphCameraData(FuzzKitCamera) { category = \"fuzz\"; };"
                    "new zphCamera(FuzzClientCam) { dataBlock = FuzzKitCamera; };");
   });
   gCamera = dynamic_cast<zphCamera*>(Sim::findObject("FuzzClientCam"));
   if (gCamera.isNull())
      __builtin_trap();
   gCamera->setNetFlags(NetObject::IsGhost);
}

bool isSound(const zphCamera& camera)
{
   const S32 mode = camera.getMode();
   return isFiniteFuzzPoint(camera.getPosition()) && isFiniteFuzzPoint(camera.getRotation()) &&
          isFiniteFuzzPoint(camera.getThirdPersonOffset()) && isFiniteFuzzPoint(camera.getCoiOffset()) &&
          std::isfinite(camera.getThirdPersonDistance()) && std::isfinite(camera.getThirdPersonAngle()) &&
          mode >= zphCamera::ThirdPersonMode && mode <= zphCamera::OrbitPointMode;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > BitStream::MaxPacketSize)
      return 0;
   startWorld();
   readFuzzCameraInput(static_cast<zphCamera*>(gCamera), gClient, data, size, isSound);
   return 0;
}
