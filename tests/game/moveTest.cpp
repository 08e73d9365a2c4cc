// Moves: quantisation, the bit form, building a move from the script variables, the client's
// queue and move packet, the server's reading, credit and acknowledgement, and the client's
// check of the acknowledgement a server sends.
#include "../console/simTestFixture.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include <cmath>
#include <limits>

namespace
{
class MoveTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      MoveManager::init();
      MoveManager::stopAll();
      for (U32 i = 0; i < Move::MaxTriggerKeys; i++)
         MoveManager::smTriggerCount[i] = MoveManager::smPrevTriggerCount[i] = 0;
      mClient.setIsConnectionToServer();
      NetConnection::clearLastError();
   }

   /// A quantised move with the given axes and rotations.
   static Move makeMove(F32 x, F32 y, F32 z, F32 yaw = 0, F32 pitch = 0, F32 roll = 0)
   {
      Move move;
      move.x = x;
      move.y = y;
      move.z = z;
      move.yaw = yaw;
      move.pitch = pitch;
      move.roll = roll;
      move.clamp();
      return move;
   }

   /// Queues count moves on the client, each moving forward a step more than the last.
   void queueMoves(U32 count)
   {
      for (U32 i = 0; i < count; i++)
         mClient.pushMove(makeMove(0, F32(i % 8) / 8.0f, 0));
   }

   /// Writes the client's move packet and reads it into the server; the stream's bits used.
   S32 sendMoves()
   {
      U8 buffer[BitStream::MaxPacketSize];
      BitStream out(buffer, sizeof(buffer));
      mClient.writeMovePacket(&out);
      const S32 bits = out.getBitPosition();
      BitStream in(buffer, S32(out.getPosition()));
      mServer.readMovePacket(&in);
      EXPECT_TRUE(in.isValid());
      return bits;
   }

   /// The server's acknowledgement read by the client.
   void acknowledge()
   {
      U8 buffer[64];
      BitStream out(buffer, sizeof(buffer));
      mServer.writeMoveAck(&out);
      BitStream in(buffer, S32(out.getPosition()));
      mClient.readMoveAck(&in);
   }

   /// The ack a hostile server might send, read by the client.
   void readAck(U32 ack)
   {
      U8 buffer[8];
      BitStream out(buffer, sizeof(buffer));
      out.write(ack);
      BitStream in(buffer, S32(out.getPosition()));
      mClient.readMoveAck(&in);
   }

   GameConnection mClient;
   GameConnection mServer;
};

struct AxisCase
{
   const char* name;
   F32 value;
   S32 steps;
   F32 back;
};

void PrintTo(const AxisCase& row, std::ostream* out)
{
   *out << row.name;
}

class MoveAxisTest : public ::testing::TestWithParam<AxisCase>
{
};
} // namespace

TEST_P(MoveAxisTest, QuantisesToTheNearestStep)
{
   const AxisCase& row = GetParam();
   Move move;
   move.x = move.y = move.z = row.value;
   move.clamp();
   EXPECT_EQ(move.px, row.steps);
   EXPECT_EQ(move.py, row.steps);
   EXPECT_EQ(move.pz, row.steps);
   EXPECT_EQ(move.x, row.back);
}

INSTANTIATE_TEST_SUITE_P(Axes, MoveAxisTest,
                         ::testing::Values(AxisCase{"MinusOne", -1.0f, 0, -1.0f}, AxisCase{"Zero", 0.0f, 16, 0.0f},
                                           AxisCase{"One", 1.0f, 32, 1.0f},
                                           AxisCase{"AlmostOneRoundsUp", 0.99f, 32, 1.0f},
                                           AxisCase{"BelowTheRange", -1.5f, 0, -1.0f},
                                           AxisCase{"AboveTheRange", 2.0f, 32, 1.0f},
                                           AxisCase{"HalfStepRoundsUp", 0.03125f, 17, 0.0625f},
                                           AxisCase{"Quarter", -0.25f, 12, -0.25f},
                                           AxisCase{"NotANumber", std::numeric_limits<F32>::quiet_NaN(), 16, 0.0f}),
                         [](const ::testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

TEST(Move, RotationsQuantiseToSixteenBitsOfATurn)
{
   Move move;
   move.yaw = 3.14159265f;
   move.pitch = -0.5f;
   move.roll = 1.0e30f; // out of every range: a defined result, no trap
   move.clamp();
   EXPECT_EQ(move.pyaw, 32768u);
   EXPECT_FLOAT_EQ(move.yaw, -3.14159265f); // half a turn reads back as -pi
   EXPECT_EQ(move.ppitch, U32(-5215) & 0xFFFF);
   EXPECT_NEAR(move.pitch, -0.5f, 1.0e-4f);
   EXPECT_LE(move.proll, 0xFFFFu);
}

TEST(Move, ZeroRotationsCostOneBitAndOthersSeventeen)
{
   U8 buffer[64];
   BitStream still(buffer, sizeof(buffer));
   Move none;
   none.clamp();
   none.pack(&still);
   // 3 rotation flags, 3 axes of 6 bits, free look and 6 triggers.
   EXPECT_EQ(still.getBitPosition(), 3 + 18 + 1 + 6);

   BitStream turning(buffer, sizeof(buffer));
   Move turn;
   turn.yaw = 0.25f;
   turn.clamp();
   turn.pack(&turning);
   EXPECT_EQ(turning.getBitPosition(), 17 + 2 + 18 + 1 + 6);
}

TEST(Move, PackAndUnpackKeepEveryQuantisedField)
{
   Move move;
   move.x = -0.5f;
   move.y = 0.75f;
   move.z = 1.0f;
   move.yaw = 0.1f;
   move.pitch = -0.2f;
   move.roll = 0.3f;
   move.freeLook = true;
   move.trigger[0] = true;
   move.trigger[5] = true;
   move.id = 99;
   move.clamp();
   U8 buffer[64];
   BitStream out(buffer, sizeof(buffer));
   move.pack(&out);
   BitStream in(buffer, S32(out.getPosition()));
   Move read;
   read.unpack(&in);
   EXPECT_TRUE(in.isValid());
   EXPECT_EQ(read.px, move.px);
   EXPECT_EQ(read.py, move.py);
   EXPECT_EQ(read.pz, move.pz);
   EXPECT_EQ(read.pyaw, move.pyaw);
   EXPECT_EQ(read.ppitch, move.ppitch);
   EXPECT_EQ(read.proll, move.proll);
   EXPECT_EQ(read.x, move.x);
   EXPECT_EQ(read.yaw, move.yaw);
   EXPECT_EQ(read.pitch, move.pitch);
   EXPECT_EQ(read.roll, move.roll);
   EXPECT_TRUE(read.freeLook);
   EXPECT_TRUE(read.trigger[0]);
   EXPECT_FALSE(read.trigger[1]);
   EXPECT_TRUE(read.trigger[5]);
   EXPECT_EQ(read.id, 0u); // ids do not travel
}

TEST(Move, AnAxisAPeerSendsOutOfRangeIsHeldToIt)
{
   U8 buffer[16] = {};
   BitStream out(buffer, sizeof(buffer));
   out.writeFlag(false);
   out.writeFlag(false);
   out.writeFlag(false);
   out.writeInt(63, 6);
   out.writeInt(0, 6);
   out.writeInt(40, 6);
   BitStream in(buffer, sizeof(buffer));
   Move read;
   read.unpack(&in);
   EXPECT_EQ(read.px, 32);
   EXPECT_EQ(read.x, 1.0f);
   EXPECT_EQ(read.pz, 32);
}

TEST_F(MoveTest, AMoveIsBuiltFromTheScriptVariables)
{
   Con::evaluate("$mvForwardAction = 1; $mvBackwardAction = 0.25; $mvRightAction = 0.5; $mvUpAction = 1;"
                 "$mvDownAction = 1; $mvYaw = 0.1; $mvYawLeftSpeed = 0.2; $mvPitchUpSpeed = 0.3; $mvPitch = 0.05;"
                 "$mvRollRightSpeed = 0.01; $mvFreeLook = true;",
                 false, nullptr);
   Move move;
   ASSERT_TRUE(mClient.getNextMove(move));
   EXPECT_EQ(move.py, 28); // 0.75
   EXPECT_EQ(move.px, 24); // 0.5
   EXPECT_EQ(move.pz, 16);
   EXPECT_NEAR(move.yaw, 0.3f, 1.0e-3f);
   EXPECT_NEAR(move.pitch, 0.35f, 1.0e-3f);
   EXPECT_NEAR(move.roll, 0.01f, 1.0e-3f);
   EXPECT_TRUE(move.freeLook);
   // The one-tick rotations are spent; the speeds stay.
   EXPECT_EQ(Con::getVariable("$mvYaw"), std::string("0"));
   EXPECT_EQ(Con::getVariable("$mvPitch"), std::string("0"));
   ASSERT_TRUE(mClient.getNextMove(move));
   EXPECT_NEAR(move.yaw, 0.2f, 1.0e-3f);

   // stopAll clears every action, rotation and speed and free look.
   Con::evaluate("$mvTriggerCount0 = 1; $c = new GameConnection(); $c.stopAll(); $c.delete();", false, nullptr);
   EXPECT_EQ(Con::getVariable("$mvForwardAction"), std::string("0"));
   EXPECT_EQ(Con::getVariable("$mvYawLeftSpeed"), std::string("0"));
   EXPECT_EQ(Con::getVariable("$mvFreeLook"), std::string("0"));
   EXPECT_EQ(Con::getVariable("$mvTriggerCount0"), std::string("1"));
}

TEST_F(MoveTest, ATriggerPressedAndReleasedWithinATickCountsOnce)
{
   Move move;
   Con::setIntVariable("$mvTriggerCount2", 2);
   ASSERT_TRUE(mClient.getNextMove(move));
   EXPECT_TRUE(move.trigger[2]);
   ASSERT_TRUE(mClient.getNextMove(move));
   EXPECT_FALSE(move.trigger[2]);

   Con::setIntVariable("$mvTriggerCount2", 3); // held down
   ASSERT_TRUE(mClient.getNextMove(move));
   EXPECT_TRUE(move.trigger[2]);
   ASSERT_TRUE(mClient.getNextMove(move));
   EXPECT_TRUE(move.trigger[2]);
   Con::setIntVariable("$mvTriggerCount2", 4); // released
   ASSERT_TRUE(mClient.getNextMove(move));
   EXPECT_FALSE(move.trigger[2]);
}

TEST_F(MoveTest, TheClientQueuesAtMostFortySixMoves)
{
   queueMoves(45);
   Move move;
   EXPECT_TRUE(mClient.getNextMove(move));
   mClient.pushMove(move);
   EXPECT_FALSE(mClient.getNextMove(move));
   mClient.collectMove();
   EXPECT_EQ(mClient.getMoves().size(), 46u);
   EXPECT_EQ(mClient.getMoves().last().id, 45u);
}

TEST_F(MoveTest, APacketCarriesAtMostThirtyMovesAndSkipsThoseSentFourTimes)
{
   queueMoves(31);
   sendMoves();
   EXPECT_EQ(mServer.getMoves().size(), 30u);
   EXPECT_EQ(mServer.getLastMoveAck(), 30u);
   EXPECT_EQ(mClient.getMoves()[29].sendCount, 1u);
   EXPECT_EQ(mClient.getMoves()[30].sendCount, 0u);

   // Three more packets of the same 30; then they have gone out four times and are skipped.
   sendMoves();
   sendMoves();
   sendMoves();
   EXPECT_EQ(mClient.getMoves()[0].sendCount, 4u);
   EXPECT_EQ(mClient.getMoves()[30].sendCount, 0u);
   sendMoves();
   EXPECT_EQ(mClient.getMoves()[0].sendCount, 4u);
   EXPECT_EQ(mClient.getMoves()[30].sendCount, 1u);
   EXPECT_EQ(mServer.getMoves().size(), 30u); // the 31st is beyond any tick's credit
   EXPECT_EQ(mServer.getLastMoveAck(), 31u);
   sendMoves();
   sendMoves();
   sendMoves();

   // Every move sent four times: only the newest goes again.
   U8 buffer[BitStream::MaxPacketSize];
   BitStream out(buffer, sizeof(buffer));
   mClient.writeMovePacket(&out);
   BitStream in(buffer, S32(out.getPosition()));
   U32 start = 0;
   in.read(&start);
   EXPECT_EQ(start, 30u);
   EXPECT_EQ(in.readInt(GameConnection::MoveCountBits), 1u);
   EXPECT_EQ(mClient.getMoves()[30].sendCount, 5u);
}

TEST_F(MoveTest, TheServerTakesEachMoveOnceWhateverPacketsRepeat)
{
   queueMoves(5);
   sendMoves();
   queueMoves(3);
   sendMoves(); // moves 0-4 again, then 5-7
   sendMoves(); // all again
   ASSERT_EQ(mServer.getMoves().size(), 8u);
   for (U32 i = 0; i < 8; i++)
      EXPECT_EQ(mServer.getMoves()[i].id, i);
   EXPECT_EQ(mServer.getLastMoveAck(), 8u);
}

TEST_F(MoveTest, MovesLostForGoodLeaveAGapThatIsNeverFilled)
{
   queueMoves(4);
   for (U32 i = 0; i < 4; i++)
   {
      U8 buffer[BitStream::MaxPacketSize];
      BitStream lost(buffer, sizeof(buffer));
      mClient.writeMovePacket(&lost); // never arrives
   }
   queueMoves(2);
   sendMoves();
   ASSERT_EQ(mServer.getMoves().size(), 2u);
   EXPECT_EQ(mServer.getMoves()[0].id, 4u);
   EXPECT_EQ(mServer.getMoves()[1].id, 5u);
   EXPECT_EQ(mServer.getLastMoveAck(), 6u);
}

TEST_F(MoveTest, TheServerRunsNoMoreThanItsCreditAndDropsTheRest)
{
   mServer.incMoveCredit(1); // no control object: the queue empties, the credit stays at 30
   EXPECT_EQ(mServer.getMoveCredit(), 30u);

   queueMoves(5);
   sendMoves();
   Move* moves = nullptr;
   U32 count = 0;
   // Spend all but two of the credit.
   mServer.getMoveList(&moves, &count);
   EXPECT_EQ(count, 5u);
   mServer.clearMoves(count);
   EXPECT_EQ(mServer.getMoveCredit(), 25u);
   for (U32 i = 0; i < 23; i++)
   {
      queueMoves(1);
      sendMoves();
   }
   mServer.getMoveList(&moves, &count);
   mServer.clearMoves(count);
   EXPECT_EQ(mServer.getMoveCredit(), 2u);

   queueMoves(5);
   sendMoves();
   EXPECT_TRUE(mServer.areMovesPending());
   mServer.getMoveList(&moves, &count);
   ASSERT_EQ(count, 2u);
   EXPECT_EQ(moves[0].id, 28u);
   EXPECT_EQ(moves[1].id, 29u);
   mServer.clearMoves(count);
   EXPECT_FALSE(mServer.areMovesPending()); // the other three were dropped
   EXPECT_EQ(mServer.getMoveCredit(), 0u);
   EXPECT_EQ(mServer.getLastMoveAck(), 33u);
}

TEST_F(MoveTest, TheAcknowledgementRemovesTheMovesTheServerRan)
{
   queueMoves(6);
   sendMoves();
   Move* moves = nullptr;
   U32 count = 0;
   mServer.getMoveList(&moves, &count);
   mServer.clearMoves(4); // four ran, two still queued
   acknowledge();
   EXPECT_EQ(mClient.getLastMoveAck(), 4u);
   EXPECT_EQ(mClient.getFirstMoveIndex(), 4u);
   EXPECT_EQ(mClient.getMoves().size(), 2u);
   EXPECT_EQ(mClient.getMoves()[0].id, 4u);
   // The client's own object had not run those yet: it starts from the acknowledged one.
   EXPECT_EQ(mClient.getLastClientMove(), 4u);
   EXPECT_TRUE(mClient.areMovesPending());

   // The next packet starts after the acknowledged moves.
   sendMoves();
   EXPECT_EQ(mServer.getMoves().size(), 2u);
}

TEST_F(MoveTest, TheClientRunsItsQueueAndReportsABacklog)
{
   queueMoves(30);
   Move* moves = nullptr;
   U32 count = 0;
   mClient.getMoveList(&moves, &count);
   EXPECT_EQ(count, 30u);
   EXPECT_FALSE(mClient.isBacklogged());
   mClient.clearMoves(30);
   EXPECT_FALSE(mClient.areMovesPending());
   EXPECT_TRUE(mClient.isBacklogged()); // all run here, none acknowledged
   mClient.getMoveList(&moves, &count);
   EXPECT_EQ(count, 0u);
}

// The acknowledgement comes from the peer: one for moves never sent is refused, one from the
// past is raised to what the client already knows.
TEST_F(MoveTest, AnAcknowledgementOfMovesNeverSentIsRefused)
{
   queueMoves(3);
   readAck(4);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet.");
   EXPECT_EQ(mClient.getMoves().size(), 3u);
   EXPECT_EQ(mClient.getFirstMoveIndex(), 0u);

   NetConnection::clearLastError();
   readAck(0xFFFFFFFFu);
   EXPECT_FALSE(NetConnection::hasLastError()); // far behind: raised, nothing removed
   EXPECT_EQ(mClient.getMoves().size(), 3u);
   EXPECT_EQ(mClient.getLastMoveAck(), 0u);

   readAck(3);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_TRUE(mClient.getMoves().empty());
   EXPECT_EQ(mClient.getFirstMoveIndex(), 3u);
   readAck(2); // older than what is known
   EXPECT_EQ(mClient.getFirstMoveIndex(), 3u);
   EXPECT_EQ(mClient.getLastMoveAck(), 3u);
}

TEST_F(MoveTest, ACutMovePacketAddsNothing)
{
   queueMoves(3);
   U8 buffer[BitStream::MaxPacketSize];
   BitStream out(buffer, sizeof(buffer));
   mClient.writeMovePacket(&out);
   BitStream in(buffer, 6); // the header and part of the first move
   mServer.readMovePacket(&in);
   EXPECT_FALSE(in.isValid());
   EXPECT_TRUE(mServer.getMoves().empty());
}
