// A hostile server's choreographer updates, live and from a demo: a client records its local
// connection while the server's choreographer (a test class that reads its explicit constraints
// in its own update, as the kit's performances do) sends a crafted block. The live client fails
// that packet and drops the connection; the recording, played back on a fresh connection, fails
// at the same packet with the same error and ends. Deleting what is left touches nothing freed
// (the tests run under ASan too).
#include "kitTest.h"
#include <functional>

namespace
{
/// A choreographer whose update carries, under its own bit, a block that the test writes and
/// that its ghost reads as explicit constraints; it may also send the first-update block again.
class HostileChoreographer : public zphChoreographer
{
   typedef zphChoreographer Parent;

public:
   DECLARE_CONOBJECT(HostileChoreographer);
   enum
   {
      CraftedMask = NextFreeMask,
   };

   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override
   {
      const U32 retMask = Parent::packUpdate(connection, sInitialAgain ? mask | InitialUpdateMask : mask, stream);
      if (stream->writeFlag((mask & CraftedMask) && sCrafted))
         sCrafted(*stream);
      return retMask;
   }

   /// As a connection's scope object it is its own scope: ghosted in the packets themselves,
   /// which a recording of a local connection holds (ghost-always objects reach a local client
   /// without them).
   void scopeForCamera(NetConnection* connection, CameraScopeQuery*) override { connection->objectInScope(this); }

   void unpackUpdate(NetConnection* connection, BitStream* stream) override
   {
      Parent::unpackUpdate(connection, stream);
      if (!NetConnection::hasLastError() && stream->readFlag())
         unpackConstraints(connection, stream);
   }

   static inline std::function<void(BitStream&)> sCrafted;
   static inline bool sInitialAgain = false;
};
IMPLEMENT_CO_NETOBJECT(HostileChoreographer);

class ChoreographerDemoTest : public KitTest
{
protected:
   void TearDown() override
   {
      HostileChoreographer::sCrafted = nullptr;
      HostileChoreographer::sInitialAgain = false;
      KitTest::TearDown();
   }

   std::string demoName() const { return mScratch + "/demos/hostile.rec"; }

   /// Packets both ways, count times, the client's sent when due as a recording notes them (a
   /// playback sends where the recording did: its send checks number its packets).
   void exchangeRecorded(U32 count)
   {
      for (U32 i = 0; i < count; i++)
      {
         Platform::advanceTime(NetConnection::getServerUpdateDelay());
         NetObject::collectDirtyMasks();
         if (GameConnection* server = mServer)
            server->checkPacketSend(true);
         if (GameConnection* client = mClient)
            client->checkPacketSend(false);
      }
   }
};

/// Words of 32 bits after the crafted fields, so that a reader that ran on would find data.
void pad(BitStream& out)
{
   for (U32 i = 0; i < 64; i++)
      out.writeInt(0xFFFFFFFFu, 32);
}
} // namespace

TEST_F(ChoreographerDemoTest, ACraftedUpdateFailsItsPacketLiveAndWhenItsDemoPlays)
{
   const char* const badConstraints = "Connection error: Invalid packet zphChoreographer::unpackConstraints().";
   const char* const badUpdate = "Connection error: Invalid packet zphChoreographer::unpackUpdate().";
   const struct
   {
      const char* name;
      std::function<void(BitStream&)> crafted; ///< null: the first-update block comes again
      const char* error;
   } rows[] = {
      {"explicit count 0xFFFFFFFF",
       [](BitStream& out) {
          out.writeInt(0xFFFFFFFFu, 32);
          pad(out);
       },
       badConstraints},
      {"record kind 7",
       [](BitStream& out) {
          out.writeInt(1, 32);
          out.writeString("odd", 255);
          out.writeInt(7, 8);
          pad(out);
       },
       badConstraints},
      {"name count 0xFFFFFFFF",
       [](BitStream& out) {
          out.writeInt(0, 32);
          out.writeFlag(true);
          out.writeInt(0xFFFFFFFFu, 32);
          pad(out);
       },
       badConstraints},
      {"the first-update block twice", nullptr, badUpdate},
   };
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.name);
      sLines.clear();
      connectLocalGame(mClient, mServer);
      ASSERT_NE(mServer.getObject(), nullptr);
      mServer->transmitDataBlocks(0);
      exchange(4);
      ASSERT_TRUE(mClient->startRecording(demoName().c_str()));
      HostileChoreographer* server = serverChoreographer<HostileChoreographer>();
      mServer->setScopeObject(server);
      mServer->activateGhosting();
      exchangeRecorded(16);
      ASSERT_EQ(Zephrane::getClientChoreographers().size(), 1u) << "the ghost arrived whole";

      HostileChoreographer::sCrafted = row.crafted;
      HostileChoreographer::sInitialAgain = !row.crafted;
      server->setMaskBits(row.crafted ? U32(HostileChoreographer::CraftedMask) : U32(zphChoreographer::TriggerMask));
      exchangeRecorded(4);
      EXPECT_TRUE(mClient.isNull()) << "the live client dropped the connection";
      EXPECT_EQ(countPrinted(row.error), 1u);
      HostileChoreographer::sCrafted = nullptr;
      HostileChoreographer::sInitialAgain = false;
      closeLocalGame(mClient, mServer);
      server->deleteObject();
      EXPECT_TRUE(Zephrane::getClientChoreographers().empty());

      GameConnection* player = new GameConnection;
      ASSERT_TRUE(player->registerObject());
      SimObjectPtr<GameConnection> playing = player;
      ASSERT_TRUE(player->playDemo(demoName().c_str()));
      for (U32 blocks = 0; playing && blocks < 1000 && playing->processNextBlock(); blocks++)
         ;
      EXPECT_TRUE(playing.isNull()) << "the playback ended at the bad packet";
      EXPECT_EQ(countPrinted(row.error), 2u);
      EXPECT_TRUE(Zephrane::getClientChoreographers().empty());
   }
}
