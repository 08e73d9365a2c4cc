// The fireball atmosphere without a window: what its datablock and object do on the server, and
// on a local connection the client's launches (their rate, one a frame at most, where they
// start and where they come down), none without a camera, and the settings' update refusing
// values that are not finite.
#include "effectWorld.h"
#include "core/bitStream.h"
#include "game/fx/fireballAtmosphere.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstring>

namespace
{
class FireballAtmosphereTest : public EffectWorldTest
{
protected:
   void SetUp() override
   {
      EffectWorldTest::SetUp();
      run("datablock DebrisData(FB) { lifetime = 100; };"
          "datablock FireballAtmosphereData(Atmo) { fireball = FB; };"
          "datablock StaticShapeData(CrateData) { shapeFile = \"" +
          at("crate.dts") + "\"; };");
   }

   /// The atmosphere's ghost and a control object for the client at (100, 200, 30).
   FireballAtmosphere* clientAtmosphere(const std::string& fields, bool withCamera = true)
   {
      run("new FireballAtmosphere(F) { dataBlock = Atmo; " + fields +
          " }; F.setScopeAlways();"
          "new StaticShape(Eye) { dataBlock = CrateData; position = \"100 200 30\"; }; Eye.setScopeAlways();");
      connect();
      FireballAtmosphere* ghost = ghostOf<FireballAtmosphere>(dynamic_cast<NetObject*>(Sim::findObject("F")));
      EXPECT_NE(ghost, nullptr);
      if (withCamera)
      {
         mServer->setControlObject(dynamic_cast<ShapeBase*>(Sim::findObject("Eye")));
         exchange(2);
         EXPECT_NE(mClient->getControlObject(), nullptr);
      }
      return ghost;
   }

   /// Client frames of a client that controls an object: the server ticks and the two sides
   /// exchange packets too, so the client never waits for its moves to be taken.
   void liveFrames(U32 count)
   {
      for (U32 i = 0; i < count; i++)
      {
         tick();
         frame();
         exchange(1);
      }
   }
};
} // namespace

TEST_F(FireballAtmosphereTest, TheServersObjectSetsItsFireballsSpeedAndNormalisesItsDirection)
{
   run("new FireballAtmosphere(F) { dataBlock = Atmo; startVelocity = 33; };");
   EXPECT_EQ(eval("FB.terminalVelocity"), "33");
   EXPECT_EQ(eval("F.dropDir"), "0.57735 0.57735 -0.57735");
   run("datablock ExplosionData(NotDebris) { lifetimeMS = 100; };"
       "datablock FireballAtmosphereData(Wrong) { fireball = NotDebris; };");
   EXPECT_TRUE(printed("Object 'NotDebris' is not a member of the 'DebrisData' data block class"));
   EXPECT_EQ(eval("Wrong.fireball"), "");
   run("new FireballAtmosphere(Z) { dataBlock = Atmo; dropDir = \"0 0 0\"; };");
   EXPECT_EQ(eval("Z.dropDir"), "0 0 0");
}

TEST_F(FireballAtmosphereTest, AClientLaunchesOnePieceAPeriodFromItsDropHeightAroundTheCamera)
{
   FireballAtmosphere* atmosphere =
      clientAtmosphere("dropsPerMinute = 600; dropRadius = 50; maxDropAngle = 0; dropHeight = 400; startVelocity = 20;");
   ASSERT_NE(atmosphere, nullptr);
   EXPECT_NEAR(atmosphere->getDropDir().x, 0.57735f, 1e-5f);
   liveFrames(50);
   const std::vector<Debris*> pieces = inConnection<Debris>();
   EXPECT_GE(pieces.size(), 15u);
   EXPECT_LE(pieces.size(), 16u);
   for (Debris* piece : pieces)
      EXPECT_EQ(piece->getDebrisData()->terminalVelocity, 20.0f) << "the start speed caps the fall";
   // A piece just launched flies along the drop direction at the start speed (no spread) from
   // the drop height, so its straight path comes down within the ring round the camera.
   Debris* newest = atmosphere->launchFireball();
   ASSERT_NE(newest, nullptr);
   EXPECT_NEAR(newest->getVelocity().len(), 20.0f, 1e-4f);
   EXPECT_NEAR(newest->getVelocity().x / 20.0f, 0.57735f, 1e-5f);
   const Point3F start = newest->getPosition();
   EXPECT_NEAR(start.z, 400.0f, 1e-2f);
   const F32 t = -start.z / newest->getVelocity().z;
   const Point3F ground = start + newest->getVelocity() * t;
   const F32 distance = Point2F(ground.x - 100.0f, ground.y - 200.0f).len();
   EXPECT_GE(distance, 5.0f - 1e-2f);
   EXPECT_LE(distance, 50.0f + 1e-2f);
}

TEST_F(FireballAtmosphereTest, TheRateDecidesHowOftenAndAtMostOnceAFrame)
{
   struct Case
   {
      const char* rate;
      U32 frames;
      U32 pieces;
   };
   // A rate of next to nothing below 0 gives an interval near -1e38: the timer stays finite.
   for (const Case& c : {Case{"0", 30, 0}, Case{"-5", 10, 10}, Case{"-6e-37", 10, 10}, Case{"60000", 10, 10}})
   {
      FireballAtmosphere* atmosphere = clientAtmosphere(std::string("dropsPerMinute = ") + c.rate + ";");
      ASSERT_NE(atmosphere, nullptr);
      liveFrames(c.frames);
      EXPECT_EQ(inConnection<Debris>().size(), c.pieces) << c.rate;
      EXPECT_TRUE(std::isfinite(atmosphere->getTimer())) << c.rate;
      closeLocalGame(mClient, mServer);
      run("F.delete(); Eye.delete();");
   }
}

TEST_F(FireballAtmosphereTest, WithoutACameraNothingIsLaunched)
{
   FireballAtmosphere* atmosphere = clientAtmosphere("dropsPerMinute = 6000;", false);
   ASSERT_NE(atmosphere, nullptr);
   liveFrames(20);
   EXPECT_TRUE(inConnection<Debris>().empty());
   // Each period is used up all the same, one a frame.
   EXPECT_NEAR(atmosphere->getTimer(), 20 * (0.032f - 0.01f), 1e-4f);
}

// The server's fields refuse a value that is not finite, so no writer sends one: the client's
// refusal is shown on an update whose drop height is made infinite in the packet's bits.
TEST_F(FireballAtmosphereTest, SettingsThatAreNotFiniteRefuseTheUpdate)
{
   run("new FireballAtmosphere(F) { dataBlock = Atmo; dropHeight = 123.5; };");
   FireballAtmosphere* server = dynamic_cast<FireballAtmosphere*>(Sim::findObject("F"));
   ASSERT_NE(server, nullptr);
   U8 bytes[512] = {};
   BitStream out(bytes, sizeof(bytes));
   server->packUpdate(nullptr, 0xFFFFFFFF, &out);
   const U32 packedBits = U32(out.getPosition()) * 8;

   // Bits are stored lowest first within each byte.
   const auto bitAt = [&](U32 bit) { return (bytes[bit >> 3] >> (bit & 7)) & 1u; };
   const auto wordAt = [&](U32 start) {
      U32 word = 0;
      for (U32 i = 0; i < 32; i++)
         word |= bitAt(start + i) << i;
      return word;
   };
   U32 heightBits;
   const F32 height = 123.5f;
   std::memcpy(&heightBits, &height, sizeof(heightBits));
   U32 at = 0;
   while (at + 32 <= packedBits && wordAt(at) != heightBits)
      at++;
   ASSERT_LE(at + 32, packedBits) << "the drop height is not in the packet";
   const U32 infinity = 0x7F800000u;
   for (U32 i = 0; i < 32; i++)
   {
      const U8 mask = U8(1u << ((at + i) & 7));
      bytes[(at + i) >> 3] = U8(((infinity >> i) & 1u) ? (bytes[(at + i) >> 3] | mask) : (bytes[(at + i) >> 3] & ~mask));
   }

   BitStream in(bytes, sizeof(bytes));
   FireballAtmosphere ghost;
   ghost.setNetFlags(NetObject::IsGhost);
   NetConnection::clearLastError();
   ghost.unpackUpdate(nullptr, &in);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet FireballAtmosphere::unpackUpdate()");
}
