// What the two camera fuzz targets share: a locally connected pair whose server controls a
// free camera and ghosts it and a shape to the client, and the read of one input into a
// client's camera. Bit 0 of the first byte picks the ghost update (set) or the control packet;
// the other bytes are the data. A read that the camera refuses must leave it where it was; an
// accepted one must pass the target's own check of the values it read.
#pragma once

#include "../game/testShapeData.h"
#include "fuzzConnectionPacket.h"
#include "fuzzScratch.h"
#include "game/camera.h"
#include "game/gameConnection.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

inline bool isFiniteFuzzPoint(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

/// Starts the pair: the server's camera (datablock "FuzzObserver") and a test shape, ghosted
/// to the client over eight rounds of packets. `addToWorld` runs first, after the camera's
/// datablock is declared, for what the target adds.
template <class AddToWorld>
void startFuzzCameraPair(SimObjectPtr<GameConnection>& client, SimObjectPtr<GameConnection>& server,
                         AddToWorld addToWorld)
{
   fuzzSimSetup();
   startFuzzNet();
   Camera::bindVariables();
   Con::evaluate("datablock CameraData(FuzzObserver) { category = \"fuzz\"; };");
   addToWorld();
   connectFuzzPair(client, server);
   Camera* camera = new Camera;
   camera->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("FuzzObserver")));
   camera->registerObject();
   TestShape* shape = newTestShape();
   shape->registerObject();
   server->setControlObject(camera);
   server->activateGhosting();
   for (int i = 0; i < 8; i++)
   {
      NetObject::collectDirtyMasks();
      server->checkPacketSend(true);
      client->checkPacketSend(true);
   }
}

/// Reads one input into the camera and checks it; `accepted` says whether the values read are
/// sound. Aborts on a refused read that moved the camera or an accepted one that is not sound.
template <class CameraClass, class Check>
void readFuzzCameraInput(CameraClass* camera, GameConnection* client, const uint8_t* data, size_t size,
                         Check accepted)
{
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data + 1, size - 1);
   BitStream stream(bytes, S32(size - 1));
   const Point3F before = camera->getPosition();
   NetConnection::clearLastError();
   if (data[0] & 1)
      camera->unpackUpdate(client, &stream);
   else
      camera->readPacketData(client, &stream);
   if (NetConnection::hasLastError())
   {
      if (!(camera->getPosition() == before))
         std::abort();
   }
   else if (!accepted(*camera))
      std::abort();
   NetConnection::clearLastError();
}
