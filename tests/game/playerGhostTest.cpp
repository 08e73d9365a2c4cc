// The player on the wire through a local client: the ghost's position and velocity (300 u/s
// travels as 8191 / 32), a server setTransform that the ghost takes without a warp, a dead
// player's ghost as a corpse; warps by the size of the correction; the control packet both
// ways with a refused non-finite value; control objects refusing a cycle and letting go of a
// deleted one; the client's prediction replayed on the server's state.
#include "shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/player.h"
#include "platform/platform.h"
#include "ts/tsShape.h"
#include <cmath>
#include <map>

namespace
{
class PlayerGhostTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      Player::bindVariables();
      copyShape("player.dts");
      run("datablock PlayerData(Walker) { shapeFile = \"" + at("player.dts") + "\"; };");
   }

   static Player* addPlayer(const char* name, const char* position)
   {
      run(std::string("new Player(") + name + ") { dataBlock = Walker; position = \"" + position + "\"; };");
      return dynamic_cast<Player*>(Sim::findObject(name));
   }
};

/// Reaches the warp computation of a received position.
class WarpProbe : public Player
{
public:
   S32 warpFor(F32 correction, F32 speed)
   {
      mDelta.pos.set(0.0f, 0.0f, 0.0f);
      mDelta.rot.set(0.0f, 0.0f, 0.0f);
      mDelta.dt = 0.5f;
      mDelta.warpTicks = 0;
      mVelocity.set(speed, 0.0f, 0.0f);
      startWarp(Point3F(correction, 0.0f, 0.0f), Point3F(0.0f, 0.0f, 0.0f), Point3F(speed, 0.0f, 0.0f));
      return mDelta.warpTicks;
   }
   const Point3F& posVec() const { return mDelta.posVec; }
};

struct WarpCase
{
   const char* name;
   F32 correction;
   F32 speed;
   S32 ticks;
};

void PrintTo(const WarpCase& c, std::ostream* out)
{
   *out << c.name;
}

class PlayerWarpTest : public PlayerGhostTest, public testing::WithParamInterface<WarpCase>
{
};

// d = correction / (speed x 0.032); a warp of round(d) ticks when d > 0.5, at most 3.
const WarpCase sWarpCases[] = {
   {"ShortAtSpeedTen", 0.2f, 10.0f, 1},
   {"ShortAtSpeedTwo", 0.2f, 2.0f, 3},
   {"ShortAtSpeedOneIsLimited", 0.2f, 1.0f, 3},
   {"TinyReaimsInstead", 0.01f, 10.0f, 0},
   {"AtRest", 0.2f, 0.0f, 3},
};
} // namespace

TEST_P(PlayerWarpTest, ACorrectionIsSpreadByItsSize)
{
   WarpProbe probe;
   EXPECT_EQ(probe.warpFor(GetParam().correction, GetParam().speed), GetParam().ticks);
   if (GetParam().ticks == 0)
   {
      // The interpolation is re-aimed from where it is drawn to the new end.
      EXPECT_NEAR(probe.posVec().x, -GetParam().correction / 0.5f, 1e-5f);
      EXPECT_EQ(probe.getPosition().x, GetParam().correction);
   }
}

INSTANTIATE_TEST_SUITE_P(Warps, PlayerWarpTest, testing::ValuesIn(sWarpCases),
                         [](const testing::TestParamInfo<WarpCase>& info) { return info.param.name; });

TEST_F(PlayerGhostTest, TheGhostTakesPositionAndASpeedCappedAt8191)
{
   Player* player = addPlayer("P", "1 2 100");
   ASSERT_NE(player, nullptr);
   run("P.setScopeAlways();");
   connectLocally();
   exchange(3);
   Player* ghost = ghostOf<Player>(player);
   ASSERT_NE(ghost, nullptr);
   EXPECT_NEAR(ghost->getPosition().x, 1.0f, 0.01f);
   EXPECT_NEAR(ghost->getPosition().y, 2.0f, 0.01f);
   EXPECT_EQ(Platform::stricmp(ghost->getPlayerData()->getName(), "Walker"), 0);

   player->setVelocity(Point3F(0.0f, 300.0f, 0.0f));
   exchange(1);
   EXPECT_NEAR(ghost->getVelocity().len(), 8191.0f / 32.0f, 1e-2f);
   EXPECT_NEAR(ghost->getVelocity().y, 8191.0f / 32.0f, 0.5f);
}

TEST_F(PlayerGhostTest, AServerSetTransformSnapsTheGhost)
{
   Player* player = addPlayer("P", "0 0 100");
   run("P.setScopeAlways();");
   connectLocally();
   exchange(3);
   Player* ghost = ghostOf<Player>(player);
   ASSERT_NE(ghost, nullptr);
   run("P.setTransform(\"5 6 100 0 0 1 1.5\");");
   exchange(1);
   EXPECT_EQ(ghost->getWarpTicks(), 0);
   EXPECT_NEAR(ghost->getPosition().x, 5.0f, 0.01f);
   EXPECT_NEAR(ghost->getPosition().y, 6.0f, 0.01f);
   EXPECT_NEAR(ghost->getRotation().z, player->getRotation().z, 0.06f);
}

TEST_F(PlayerGhostTest, ADeadPlayersGhostIsACorpse)
{
   Player* player = addPlayer("P", "0 0 100");
   run("P.setScopeAlways();");
   connectLocally();
   exchange(3);
   Player* ghost = ghostOf<Player>(player);
   ASSERT_NE(ghost, nullptr);
   run("P.applyDamage(1);");
   exchange(1);
   EXPECT_EQ(ghost->getDamageState(), ShapeBase::Disabled);
   EXPECT_TRUE(ghost->getType() & CorpseObjectType);
   EXPECT_FALSE(ghost->getType() & PlayerObjectType);
}

TEST_F(PlayerGhostTest, ThePacketDataCarriesTheMovementAndRefusesANonFiniteValue)
{
   Player* from = addPlayer("From", "1 2 3");
   Player* to = addPlayer("To", "0 0 0");
   ASSERT_TRUE(from && to);
   from->setVelocity(Point3F(0.5f, -4.0f, 7.25f));
   U8 buffer[512] = {};
   BitStream out(buffer, sizeof(buffer));
   from->writePacketData(nullptr, &out);
   BitStream in(buffer, sizeof(buffer));
   to->readPacketData(nullptr, &in);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(to->getPosition(), Point3F(1.0f, 2.0f, 3.0f));
   EXPECT_EQ(to->getVelocity(), Point3F(0.5f, -4.0f, 7.25f));

   from->setVelocity(Point3F(0.0f, 0.0f, 0.0f));
   U8 bad[512] = {};
   BitStream badOut(bad, sizeof(bad));
   from->writePacketData(nullptr, &badOut);
   // The velocity's x follows the energy, the fov, the state bits and the flags: find it by
   // writing again with a marker value.
   from->setVelocity(Point3F(1234.5f, 0.0f, 0.0f));
   U8 marked[512] = {};
   BitStream markedOut(marked, sizeof(marked));
   from->writePacketData(nullptr, &markedOut);
   S32 differs = -1;
   for (S32 i = 0; i < 512 && differs < 0; i++)
      if (bad[i] != marked[i])
         differs = i;
   ASSERT_GE(differs, 0);
   // Turn the velocity's x into a NaN: every exponent bit set.
   for (S32 i = differs; i < differs + 5 && i < 512; i++)
      marked[i] = 0xff;
   BitStream badIn(marked, sizeof(marked));
   const Point3F before = to->getPosition();
   to->readPacketData(nullptr, &badIn);
   EXPECT_TRUE(printed("Invalid packet Player::readPacketData()"));
   EXPECT_EQ(to->getPosition(), before);
   NetConnection::clearLastError();
}

// The action state travels in 3 bits but has only three values: the other five are refused.
TEST_F(PlayerGhostTest, ThePacketDataRefusesAStateBeyondTheLast)
{
   Player* from = addPlayer("From", "1 2 3");
   Player* to = addPlayer("To", "0 0 0");
   ASSERT_TRUE(from && to);
   U8 base[512] = {};
   BitStream parentPart(base, sizeof(base));
   from->ShapeBase::writePacketData(nullptr, &parentPart);
   const S32 stateBit = parentPart.getBitPosition();
   for (U32 state = 0; state < 8; state++)
   {
      SCOPED_TRACE(state);
      U8 buffer[512] = {};
      BitStream out(buffer, sizeof(buffer));
      from->writePacketData(nullptr, &out);
      out.setBitPosition(stateBit);
      out.writeInt(state, 3);
      sLines.clear();
      NetConnection::clearLastError();
      BitStream in(buffer, sizeof(buffer));
      to->readPacketData(nullptr, &in);
      EXPECT_EQ(NetConnection::hasLastError(), state >= 3);
      EXPECT_EQ(printed("Invalid packet Player::readPacketData()"), state >= 3);
   }
   NetConnection::clearLastError();
}

TEST_F(PlayerGhostTest, ControlRefusesACycleAndLetsADeletedObjectGo)
{
   Player* a = addPlayer("A", "0 0 0");
   Player* b = addPlayer("B", "5 0 0");
   a->setControlObject(b);
   EXPECT_EQ(a->getControlObject(), b);
   b->setControlObject(a);
   EXPECT_EQ(b->getControlObject(), nullptr);
   a->setControlObject(a);
   EXPECT_EQ(a->getControlObject(), nullptr);
   a->setControlObject(b);
   run("B.delete();");
   EXPECT_EQ(a->getControlObject(), nullptr);
   tick(2);
}

// The client runs its control object's moves as it builds them and runs again, on top of each
// state the server sends, the moves the server has not run yet. Here the server pushes the
// player sideways behind the client's back while the client, hearing nothing for five ticks,
// runs ahead: once the server's state arrives, every move the client replays on it ends where
// the same move ended on the server.
TEST_F(PlayerGhostTest, TheClientsReplayedMovesEndWhereTheServersMovesEnd)
{
   copyShape("floor.dts");
   run("datablock StaticShapeData(FloorData) { shapeFile = \"" + at("floor.dts") + "\"; };"
       "new StaticShape(Floor) { dataBlock = FloorData; }; Floor.setScopeAlways();");
   Player* player = addPlayer("P", "0 0 0");
   ASSERT_NE(player, nullptr);
   connectLocally();
   mServer->setControlObject(player);
   exchange(3);
   Player* ghost = dynamic_cast<Player*>(mClient->getControlObject());
   ASSERT_NE(ghost, nullptr);
   ASSERT_NE(ghost, player);

   struct State
   {
      Point3F position;
      Point3F velocity;
   };
   std::map<U32, State> onServer, onClient; // by the number of moves run
   const auto step = [&](bool serverSends) {
      tick();
      onServer[mServer->getLastMoveAck() - mServer->getMoves().size()] = {player->getPosition(), player->getVelocity()};
      gClientProcessList.advanceClientTime(ProcessList::TickMs);
      onClient[mClient->getLastClientMove()] = {ghost->getPosition(), ghost->getVelocity()};
      NetObject::collectDirtyMasks();
      if (serverSends)
         mServer->checkPacketSend(true);
      mClient->checkPacketSend(true);
   };
   run("$mvForwardAction = 1;");
   for (U32 i = 0; i < 10; i++)
      step(true);
   const U32 pushed = mClient->getLastClientMove();
   run("P.applyImpulse(\"0 0 0\", \"45 0 0\");");
   for (U32 i = 0; i < 5; i++)
      step(false);
   const U32 heard = mClient->getLastClientMove();
   for (U32 i = 0; i < 20; i++)
      step(true);
   run("$mvForwardAction = 0;");
   for (U32 i = 0; i < 20; i++)
      step(true);

   // Unaware of the push, the client's own moves went astray...
   ASSERT_TRUE(onClient.count(heard) && onServer.count(heard));
   EXPECT_GT(std::fabs(onServer[heard].position.x - onClient[heard].position.x), 0.1f);
   // ...and from the first state it heard on, each of its moves ends where the server's did.
   U32 compared = 0;
   for (const auto& [moves, client] : onClient)
   {
      if (moves <= heard + 1 || !onServer.count(moves))
         continue;
      const State& server = onServer[moves];
      const F32 clientValues[6] = {client.position.x, client.position.y, client.position.z,
                                   client.velocity.x, client.velocity.y, client.velocity.z};
      const F32 serverValues[6] = {server.position.x, server.position.y, server.position.z,
                                   server.velocity.x, server.velocity.y, server.velocity.z};
      for (U32 i = 0; i < 6; i++)
         EXPECT_NEAR(clientValues[i], serverValues[i], 1e-4f) << "move " << moves << (i < 3 ? " position " : " velocity ")
                                                              << "xyz"[i % 3];
      compared++;
   }
   EXPECT_GE(compared, 30u);
   EXPECT_GT(player->getPosition().x, 0.1f) << "the push moved the player on the server";
   EXPECT_GT(pushed, 5u);
}
