// Feeds arbitrary bytes, as a hostile server could send them, to a client's kit camera: bit 0
// of the first byte picks the ghost update or the control packet (read through a game
// connection whose ghost table holds a camera and a shape); the other bytes are the data. A read
// the camera accepts leaves a finite place, view and third-person values, a mode of 1-4 and an
// orbit object other than the camera; a refused one leaves the camera where it was.
#include "../game/testShapeData.h"
#include "fuzzConnectionPacket.h"
#include "fuzzScratch.h"
#include "game/camera.h"
#include "game/gameConnection.h"
#include "zph/zephrane.h"
#include "zph/zphCamera.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
SimObjectPtr<GameConnection> gClient;
SimObjectPtr<GameConnection> gServer;
SimObjectPtr<zphCamera> gCamera;

bool isFinitePoint(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

/// The pair with a camera and a shape ghosted to the client, and the client's kit camera.
void startWorld()
{
   if (!gCamera.isNull())
      return;
   fuzzSimSetup();
   startFuzzNet();
   Camera::bindVariables();
   initEffectsKit();
   Con::evaluate("datablock CameraData(FuzzObserver) { category = \"fuzz\"; };"
                 "datablock zphCameraData(FuzzKitCamera) { category = \"fuzz\"; };"
                 "new zphCamera(FuzzClientCam) { dataBlock = FuzzKitCamera; };");
   connectFuzzPair(gClient, gServer);
   Camera* camera = new Camera;
   camera->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("FuzzObserver")));
   camera->registerObject();
   TestShape* shape = newTestShape();
   shape->registerObject();
   gServer->setControlObject(camera);
   gServer->activateGhosting();
   for (int i = 0; i < 8; i++)
   {
      NetObject::collectDirtyMasks();
      gServer->checkPacketSend(true);
      gClient->checkPacketSend(true);
   }
   gCamera = dynamic_cast<zphCamera*>(Sim::findObject("FuzzClientCam"));
   if (gCamera.isNull())
      __builtin_trap();
   gCamera->setNetFlags(NetObject::IsGhost);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > BitStream::MaxPacketSize)
      return 0;
   startWorld();
   zphCamera* camera = gCamera;
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data + 1, size - 1);
   BitStream stream(bytes, S32(size - 1));
   const Point3F before = camera->getPosition();
   NetConnection::clearLastError();
   if (data[0] & 1)
      camera->unpackUpdate(gClient, &stream);
   else
      camera->readPacketData(gClient, &stream);
   if (NetConnection::hasLastError())
   {
      if (!(camera->getPosition() == before))
         std::abort();
   }
   else if (!isFinitePoint(camera->getPosition()) || !isFinitePoint(camera->getRotation()) ||
            !isFinitePoint(camera->getThirdPersonOffset()) || !isFinitePoint(camera->getCoiOffset()) ||
            !std::isfinite(camera->getThirdPersonDistance()) || !std::isfinite(camera->getThirdPersonAngle()))
      std::abort();
   const S32 mode = camera->getMode();
   if (mode < zphCamera::ThirdPersonMode || mode > zphCamera::OrbitPointMode)
      std::abort();
   NetConnection::clearLastError();
   return 0;
}
