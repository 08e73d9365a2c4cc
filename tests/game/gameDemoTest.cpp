// The game connection's section of a demo start block, written by one client connection and
// read into a fresh one, field by field: datablocks, first person and camera, the move indices
// and moves, the mission file and the "demo" fields; and the move block's 64-byte form.
#include "../console/simTestFixture.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/shapeBase.h"

namespace
{
class GameDemoTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      NetConnection::clearLastError();
   }

   /// A client connection as a recording or a playback has it.
   static GameConnection* makeClient()
   {
      GameConnection* client = new GameConnection;
      EXPECT_TRUE(client->registerObject());
      client->onConnectionEstablished(true);
      return client;
   }

   static Move makeMove(F32 x, F32 y, F32 yaw, bool trigger)
   {
      Move move;
      move.x = x;
      move.y = y;
      move.yaw = yaw;
      move.trigger[2] = trigger;
      move.clamp();
      return move;
   }

   /// The start block's bytes (one more than written, as a demo file holds them).
   static std::vector<U8> startBlockOf(GameConnection* from)
   {
      ResizeBitStream block(1500);
      from->writeDemoStartBlock(&block);
      EXPECT_TRUE(block.isValid());
      return std::vector<U8>(block.getBuffer(), block.getBuffer() + block.getPosition() + 1);
   }

   /// A fresh client restored from the bytes; null when the read failed.
   static GameConnection* readStartBlock(std::vector<U8> bytes)
   {
      GameConnection* to = makeClient();
      BitStream in(bytes.data(), S32(bytes.size()));
      if (to->readDemoStartBlock(&in))
         return to;
      to->deleteObject();
      return nullptr;
   }

   /// The acknowledgement a server sends, read by the client.
   static void acknowledge(GameConnection* client, U32 ack)
   {
      U8 buffer[8];
      BitStream out(buffer, sizeof(buffer));
      out.write(ack);
      BitStream in(buffer, S32(out.getPosition()));
      client->readMoveAck(&in);
   }
};

TEST_F(GameDemoTest, StartBlockRestoresTheGameState)
{
   ShapeBaseData* data = new ShapeBaseData;
   ASSERT_TRUE(data->registerObject());
   GameConnection* recorder = makeClient();
   recorder->setFirstPerson(false);
   Con::setVariable("$Client::MissionFile", "missions/canyon.mis");
   recorder->setDataField(StringTable->insert("DemoScore"), nullptr, "42");
   recorder->setDataField(StringTable->insert("demoTeam"), nullptr, "blue");
   recorder->setDataField(StringTable->insert("kills"), nullptr, "7");
   for (U32 i = 0; i < 5; i++)
      recorder->pushMove(makeMove(F32(i) / 8.0f, 1.0f, 0.01f * F32(i), i == 3));
   const Vector<Move> moves = recorder->getMoves();
   const F32 cameraPosition = recorder->getCameraPosition();

   const std::vector<U8> block = startBlockOf(recorder);
   Con::setVariable("$Client::MissionFile", "");
   GameConnection* player = readStartBlock(block);
   ASSERT_NE(player, nullptr) << NetConnection::getLastError();
   EXPECT_STREQ(Con::getVariable("$Client::MissionFile"), "missions/canyon.mis");
   EXPECT_EQ(player->isFirstPerson(), recorder->isFirstPerson());
   EXPECT_EQ(player->getCameraPosition(), cameraPosition);
   EXPECT_EQ(player->getLastMoveAck(), recorder->getLastMoveAck());
   EXPECT_EQ(player->getLastClientMove(), recorder->getLastClientMove());
   EXPECT_EQ(player->getFirstMoveIndex(), recorder->getFirstMoveIndex());
   ASSERT_EQ(player->getMoves().size(), moves.size());
   for (U32 i = 0; i < moves.size(); i++)
   {
      SCOPED_TRACE(i);
      const Move& a = moves[i];
      const Move& b = player->getMoves()[i];
      EXPECT_EQ(b.id, a.id);
      EXPECT_EQ(b.px, a.px);
      EXPECT_EQ(b.py, a.py);
      EXPECT_EQ(b.pyaw, a.pyaw);
      EXPECT_EQ(b.trigger[2], a.trigger[2]);
      EXPECT_EQ(b.x, a.x);
   }
   // The "demo" prefix is matched without case and restored in lower case; other fields stay.
   EXPECT_STREQ(player->getDataField(StringTable->insert("demoScore"), nullptr), "42");
   EXPECT_STREQ(player->getDataField(StringTable->insert("demoTeam"), nullptr), "blue");
   EXPECT_STREQ(player->getDataField(StringTable->insert("kills"), nullptr), "");
   player->deleteObject();
   recorder->deleteObject();
   data->deleteObject();
}

TEST_F(GameDemoTest, EmptyMoveListRestoresTheIndicesOnly)
{
   GameConnection* recorder = makeClient();
   for (U32 i = 0; i < 3; i++)
      recorder->pushMove(makeMove(0, 1, 0, false));
   recorder->clearMoves(3);
   acknowledge(recorder, 3);
   ASSERT_TRUE(recorder->getMoves().empty());
   ASSERT_EQ(recorder->getFirstMoveIndex(), 3u);
   GameConnection* player = readStartBlock(startBlockOf(recorder));
   ASSERT_NE(player, nullptr);
   EXPECT_TRUE(player->getMoves().empty());
   EXPECT_EQ(player->getFirstMoveIndex(), recorder->getFirstMoveIndex());
   EXPECT_EQ(player->getLastClientMove(), recorder->getLastClientMove());
   EXPECT_EQ(player->getLastMoveAck(), 3u);
   player->deleteObject();
   recorder->deleteObject();
}

// A start block cut anywhere in the game section is refused, never half taken.
TEST_F(GameDemoTest, CutStartBlocksAreRefused)
{
   GameConnection* recorder = makeClient();
   recorder->setDataField(StringTable->insert("demoScore"), nullptr, "42");
   recorder->pushMove(makeMove(0, 1, 0, false));
   const std::vector<U8> block = startBlockOf(recorder);
   // Every length short of the written bytes misses at least one bit.
   for (size_t length = 0; length + 1 < block.size(); length += 3)
   {
      SCOPED_TRACE(length);
      NetConnection::clearLastError();
      EXPECT_EQ(readStartBlock(std::vector<U8>(block.begin(), block.begin() + S64(length))), nullptr);
   }
   recorder->deleteObject();
}
// A recording to a path outside the game's tree, or to a file name without a folder, is
// refused with a console error; the connection records nothing.
TEST_F(GameDemoTest, RecordingToABadPathIsRefusedWithAnError)
{
   GameConnection* recorder = makeClient();
   for (const char* path : {"/tmp/outside.rec", "../up.rec", "bare.rec"})
   {
      Con::evaluate(("$r = " + std::to_string(recorder->getId()) + "; $r.startRecording(\"" + path + "\");").c_str(),
                    false, nullptr);
      EXPECT_FALSE(recorder->isDemoRecording()) << path;
      EXPECT_TRUE(logContains(std::string("NetConnection::startDemoRecord - cannot record to '") + path + "'")) << path;
   }
   recorder->deleteObject();
}

TEST_F(GameDemoTest, PlayingAMissingDemoFailsAndDeletesTheConnection)
{
   GameConnection* player = new GameConnection;
   ASSERT_TRUE(player->registerObject());
   SimObjectPtr<GameConnection> alive = player;
   EXPECT_FALSE(player->playDemo((mScratch + "/none.rec").c_str()));
   EXPECT_TRUE(logContains("Unable to open demo file " + mScratch + "/none.rec."));
   EXPECT_FALSE(alive);
}
} // namespace
