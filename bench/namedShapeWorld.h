// The world of the name-label benchmarks: a local game in a hidden 800 x 600 window whose
// client controls a shape at the origin looking along +y and holds the ghosts of many named
// shapes ("Shape <i>"), placed by the benchmark.
#pragma once

#include "../tests/consoleStart.h"
#include "../tests/game/testShape.h"
#include "../tests/game/testShapeData.h"
#include "benchWindow.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include <string>

/// One round of packets each way between the pair.
inline void exchangeNamedShapeWorld(GameConnection* server, GameConnection* client, S32 count)
{
   for (S32 i = 0; i < count; i++)
   {
      NetObject::collectDirtyMasks();
      server->checkPacketSend(true);
      client->checkPacketSend(true);
   }
}

/// Starts the world: `beforeConnecting` runs once the engine is up, then the pair connects, the
/// server's client controls a shape at the origin, and `count` shapes named "Shape <i>" stand at
/// `place(i)`, ghosted until the client holds them all (or 400 rounds pass). False without a
/// display.
template <class BeforeConnecting, class Place>
bool startNamedShapeWorld(GameConnection*& client, GameConnection*& server, S32 count,
                          BeforeConnecting beforeConnecting, Place place)
{
   startNetSim();
   if (!openBenchWindow(800, 600))
      return false;
   Platform::setWindowSize(800, 600);
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".uft", GFont::createFromStream);
   TextureManager::create();
   MoveManager::init();
   SceneGraphWorld::create();
   GameBindCameraFov();
   beforeConnecting();

   client = new GameConnection;
   client->registerObject();
   client->connectLocal();
   server = static_cast<GameConnection*>(client->getRemoteConnection());
   const auto addShape = [](const Point3F& position) {
      TestShape* shape = newTestShape();
      shape->setPosition(position);
      shape->registerObject();
      Sim::getRootGroup()->addObject(shape);
      return shape;
   };
   TestShape* eye = addShape(Point3F(0.0f, 0.0f, 0.0f));
   for (S32 i = 0; i < count; i++)
      addShape(place(i))->setShapeName(("Shape " + std::to_string(i)).c_str());
   server->setControlObject(eye);
   server->activateGhosting();
   for (S32 round = 0; round < 400 && S32(client->size()) < count + 1; round++)
      exchangeNamedShapeWorld(server, client, 1);
   return true;
}
