// Feeds arbitrary bytes, as a hostile server could send them, to a client's free camera: bit 0
// of the first byte picks the control packet (read through a game connection whose ghost table
// holds a camera and a shape) or the ghost update; the other bytes are the data. A read the
// camera accepts leaves a finite place and view, a known mode and an orbit object that is a
// game object other than the camera; a refused one leaves the camera where it was.
#include "fuzzCameraRead.h"

namespace
{
SimObjectPtr<GameConnection> gClient;
SimObjectPtr<GameConnection> gServer;
SimObjectPtr<Camera> gCamera;

/// The pair, and the client's copy of the server's camera.
void startWorld()
{
   if (!gCamera.isNull())
      return;
   startFuzzCameraPair(gClient, gServer, [] {});
   gCamera = dynamic_cast<Camera*>(gClient->getControlObject());
   if (gCamera.isNull())
      __builtin_trap(); // the camera never reached the client
}

bool isSound(const Camera& camera)
{
   const S32 mode = camera.getMode();
   return isFiniteFuzzPoint(camera.getPosition()) && isFiniteFuzzPoint(camera.getRotation()) &&
          isFiniteFuzzPoint(camera.getOrbitPosition()) && mode >= Camera::FlyMode &&
          mode <= Camera::OrbitPointMode && camera.getOrbitObject() != &camera;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > BitStream::MaxPacketSize)
      return 0;
   startWorld();
   readFuzzCameraInput(static_cast<Camera*>(gCamera), gClient, data, size, isSound);
   return 0;
}
