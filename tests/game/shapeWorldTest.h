// The fixture of the shape-based object, trigger and zone tests: a started simulation with the
// network string table, moves and the shape variables, server ticks that move the simulation
// time and the server's process list together, and a local client for the ghost tests.
#pragma once

#include "../console/simTestFixture.h"
#include "../printedLines.h"
#include "localGame.h"
#include "core/resManager.h"
#include "game/moveManager.h"
#include "game/processList.h"
#include "game/shapeBase.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"
#include <filesystem>
#include <string>

class ShapeWorldTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      NetStringTable::create();
      MoveManager::init();
      NetConnection::clearLastError();
      ShapeBase::bindVariables();
   }

   void TearDown() override
   {
      closeLocalGame(mClient, mServer);
      NetConnection::clearLastError();
      NetStringTable::destroy();
      stop();
      SimTest::TearDown();
   }

   /// The path of a file in the test's scratch folder.
   std::string at(const std::string& name) const { return mScratch + "/" + name; }

   /// One of the writer's shape files copied into the scratch folder, which becomes the mod path.
   void copyShape(const std::string& name)
   {
      std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/" + name, at(name),
                                 std::filesystem::copy_options::overwrite_existing);
      ResourceManager->setModPathsFromText(mScratch.c_str());
   }

   /// The id of a named object as script prints it; "" when there is none.
   static std::string id(const char* name)
   {
      SimObject* object = Sim::findObject(name);
      return object ? object->getIdString() : "";
   }

   /// Server ticks; what the script echoed meanwhile.
   static std::string tick(U32 count = 1)
   {
      sOut.clear();
      for (U32 i = 0; i < count; i++)
      {
         Sim::advanceTime(ProcessList::TickMs);
         gServerProcessList.advanceServerTime(ProcessList::TickMs);
      }
      return sOut;
   }

   /// A local client whose server side ghosts.
   void connectLocally()
   {
      connectLocalGame(mClient, mServer);
      ASSERT_NE(mServer.getObject(), nullptr);
      mServer->activateGhosting();
   }

   void exchange(U32 count) { exchangeGamePackets(mServer, mClient, count); }

   /// The client's ghost of a server object, or null.
   template <class T> T* ghostOf(NetObject* object)
   {
      const S32 index = object ? mServer->getGhostIndex(object) : -1;
      return index < 0 ? nullptr : dynamic_cast<T*>(mClient->resolveGhost(index));
   }

   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
};
