// Shared fixture of the effects kit's tests: the simulation with the kit started (and cleared at
// the end, before the simulation goes, as the game does), the network string table, the printed
// lines, and helpers for choreographers: a datablock, a server choreographer, a ghost built from
// a server object's update, and a local client.
#pragma once

#include "../console/simTestFixture.h"
#include "../game/localGame.h"
#include "../game/testShapeData.h"
#include "../printedLines.h"
#include "core/bitStream.h"
#include "game/moveManager.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"
#include "zph/zephrane.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectron.h"
#include <vector>

class KitTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      NetStringTable::create();
      MoveManager::init();
      NetConnection::clearLastError();
      initEffectsKit();
   }

   void TearDown() override
   {
      closeLocalGame(mClient, mServer);
      Zephrane::clearLists();
      NetConnection::clearLastError();
      deleteGrouplessObjects();
      NetStringTable::destroy();
      stop();
      SimTest::TearDown();
   }

   /// A choreographer datablock named so (declared once per test).
   static zphChoreographerData* dataBlock(const char* name = "Chor")
   {
      if (zphChoreographerData* data = dynamic_cast<zphChoreographerData*>(Sim::findObject(name)))
         return data;
      run(std::string("datablock zphChoreographerData(") + name + ") { category = \"kit\"; };");
      return dynamic_cast<zphChoreographerData*>(Sim::findObject(name));
   }

   /// A registered server choreographer of that class.
   template <class T = zphChoreographer> static T* serverChoreographer(const char* data = "Chor")
   {
      T* choreographer = new T;
      choreographer->setDataBlock(dataBlock(data));
      EXPECT_TRUE(choreographer->registerObject());
      return choreographer;
   }

   /// The server object's update of the mask, as the bytes of the stream.
   static std::vector<U8> updateOf(NetObject* object, U32 mask, NetConnection* connection = nullptr)
   {
      std::vector<U8> bytes(8192);
      BitStream out(bytes.data(), S32(bytes.size()));
      object->packUpdate(connection, mask, &out);
      EXPECT_TRUE(out.isValid());
      bytes.resize(out.getPosition() + 1);
      return bytes;
   }

   /// A ghost of that class that read the bytes (not registered).
   template <class T = zphChoreographer> static T* ghostOf(std::vector<U8> bytes, NetConnection* connection = nullptr)
   {
      T* ghost = new T;
      ghost->setNetFlags(NetObject::IsGhost);
      BitStream in(bytes.data(), S32(bytes.size()));
      ghost->unpackUpdate(connection, &in);
      return ghost;
   }

   /// A local client and server with ghosting on.
   void connectLocally()
   {
      connectLocalGame(mClient, mServer);
      ASSERT_NE(mServer.getObject(), nullptr);
      mServer->activateGhosting();
   }

   void exchange(U32 count) { exchangeGamePackets(mServer, mClient, count); }

   /// Connects a zoned-in local client, starts the effectron on the server (kept in started)
   /// and returns its ghost on the client; null (the test failed) when either is missing.
   zphEffectron* startOnLocalClient(const char* effectron, SimObjectPtr<zphEffectron>& started)
   {
      if (!mServer)
      {
         connectLocally();
         exchange(4);
         Zephrane::notifyNewClient(mServer);
      }
      const std::string id = eval(std::string("startEffectron(") + effectron + ")");
      started = dynamic_cast<zphEffectron*>(Sim::findObject(id.c_str()));
      EXPECT_NE(started.getObject(), nullptr);
      if (!started)
         return nullptr;
      Sim::advanceTime(0);
      started->processTick(nullptr);
      exchange(4);
      const S32 index = mServer->getGhostIndex(started);
      return index < 0 ? nullptr : dynamic_cast<zphEffectron*>(mClient->resolveGhost(index));
   }

   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
};
