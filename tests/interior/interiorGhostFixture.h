// The placed interior on both sides in one process: the fixtures and their textures in the
// test's scratch directory (a mod path), both scene graphs, and a local game connection whose
// server ghosts the instances a test places to its client.
#pragma once

#include "interiorTestFixture.h"
#include "../game/localGame.h"

#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "interior/interiorInstance.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"

#include <fstream>

class InteriorGhostTest : public InteriorTest
{
protected:
   /// The fixtures every ghost test can place, besides those a test adds with useFixture.
   static constexpr const char* DefaultFixtures[] = {"room", "slab", "floor", "minimal"};

   void SetUp() override
   {
      InteriorTest::SetUp();
      NetStringTable::create();
      MoveManager::init();
      SceneGraphWorld::create();
      NetConnection::clearLastError();
      Con::setVariable("$Pref::Server::Password", "");
      for (const char* name : DefaultFixtures)
         writeFile(std::string(name) + ".dif", interiorTest::difBytes(name));
      for (const auto& [file, picture] : interiorTest::fixtureTextures())
         writeFile(file, interiorTest::pictureBytes(picture));
      const char* mods[] = {mScratch.c_str()};
      ResourceManager->setModPaths(1, mods);
   }

   void TearDown() override
   {
      closeLocalGame(mClient, mServer);
      for (SimObjectPtr<SceneObject>& object : mObjects)
         if (object)
            object->deleteObject();
      SceneGraphWorld::destroy();
      NetStringTable::destroy();
      InteriorTest::TearDown();
   }

   /// Writes a file into the scratch directory and makes it known to the resource manager.
   void writeFile(const std::string& name, const std::string& bytes)
   {
      std::ofstream(mScratch + "/" + name, std::ios::binary) << bytes;
      if (ResourceManager)
         ResourceManager->addCreatedPath((mScratch + "/" + name).c_str());
   }

   /// Another fixture of the writer beside the default ones.
   void useFixture(const char* name) { writeFile(std::string(name) + ".dif", interiorTest::difBytes(name)); }

   std::string file(const char* name) const { return mScratch + "/" + name + ".dif"; }

   /// A registered server instance of the file at the position.
   InteriorInstance* place(const char* name, const Point3F& position = Point3F(0, 0, 0))
   {
      InteriorInstance* interior = new InteriorInstance;
      interior->setDataField(StringTable->insert("interiorFile"), nullptr, file(name).c_str());
      MatrixF placement(true);
      placement.setPosition(position);
      interior->setTransform(placement);
      EXPECT_TRUE(interior->registerObject());
      Sim::getRootGroup()->addObject(interior);
      mObjects.push_back(interior);
      return interior;
   }

   void connectLocally()
   {
      connectLocalGame(mClient, mServer);
      if (GameConnection* server = mServer)
         server->activateGhosting();
   }

   void exchange(U32 count) { exchangeGamePackets(mServer, mClient, count); }

   InteriorInstance* ghostOf(InteriorInstance* object)
   {
      if (!mClient || !mServer)
         return nullptr;
      return dynamic_cast<InteriorInstance*>(mClient->resolveGhost(mServer->getGhostIndex(object)));
   }

   /// Places the file on the server, connects when not yet connected, and answers the ghost.
   InteriorInstance* placeGhost(const char* name, const Point3F& position = Point3F(0, 0, 0))
   {
      InteriorInstance* server = place(name, position);
      if (!mClient)
         connectLocally();
      exchange(6);
      return ghostOf(server);
   }

   /// The initial update of the object, as a ghost would receive it.
   static std::vector<U8> initialUpdate(NetObject* object)
   {
      std::vector<U8> buffer(1500);
      BitStream stream(buffer.data(), S32(buffer.size()));
      object->packUpdate(nullptr, 0xFFFFFFFF, &stream);
      buffer.resize(stream.getPosition());
      return buffer;
   }

   /// Whether one of the lines is the text.
   static bool logHas(const std::vector<std::string>& lines, const std::string& text)
   {
      for (const std::string& line : lines)
         if (line == text)
            return true;
      return false;
   }

   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
   std::vector<SimObjectPtr<SceneObject>> mObjects;
};
