// The sun: its direction from held (not wrapped) angles, its clamped light on the wire, its
// place as the light manager's special light 0 or as a shadow-casting light while the scene is
// relit, and what a flat terrain relit by it shows at two elevations.
#include "terrainTestFixture.h"

#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "terrain/sun.h"
#include <cmath>
#include <limits>

namespace
{
// No connection is opened here: a server's update is packed into a buffer, or written by hand, and
// unpacked into a second Sun that plays the client.
class SunTest : public TerrainTest
{
protected:
   void TearDown() override
   {
      // The last error is static, so the one a refused update leaves would still be set when a
      // later test checks hasLastError.
      NetConnection::clearLastError();
      TerrainTest::TearDown();
   }

   static Sun* makeSun(const std::string& fields)
   {
      Sun* sun = nullptr;
      // The script's result names the new object for the lookup; sun starts null so that callers
      // can assert on it.
      Sim::findObject(eval("new Sun() { " + fields + " }").c_str(), sun);
      return sun;
   }

   /// The light the client's copy holds after the server's first update.
   static LightRecord received(Sun& server)
   {
      U8 buffer[256];
      BitStream out(buffer, sizeof(buffer));
      // The mask has every bit set, so the whole state is asked for, as in a first update.
      server.packUpdate(nullptr, 0xFFFFFFFF, &out);
      BitStream in(buffer, sizeof(buffer));
      Sun client;
      client.unpackUpdate(nullptr, &in);
      return client.getLight();
   }
};

// The vector runs from the sun toward the ground: x is -sin(azimuth) * cos(elevation), y is
// -cos(azimuth) * cos(elevation), z is -sin(elevation). Azimuth stops at 359 but elevation at 360.
// Wrapped, an azimuth of 360 would give x = 0 where 359 gives about 0.0175, far outside the 1e-5
// tolerance; an elevation of 500 would become 140 and point y the other way.
TEST(SunDirectionTest, TheAnglesAreHeldAtTheirEndsNotWrapped)
{
   const F32 c35 = std::cos(35.0f * M_PI_F / 180.0f), s35 = std::sin(35.0f * M_PI_F / 180.0f);
   const F32 c359 = std::cos(359.0f * M_PI_F / 180.0f), s359 = std::sin(359.0f * M_PI_F / 180.0f);
   const struct
   {
      const char* name;
      F32 azimuth, elevation;
      Point3F direction;
   } cases[] = {
      {"the default: north, 35 up", 0, 35, Point3F(0, -c35, -s35)},
      {"east on the horizon", 90, 0, Point3F(-1, 0, 0)},
      {"straight down", 123, 90, Point3F(0, 0, -1)},
      {"360 is held at 359", 360, 0, Point3F(-s359, -c359, 0)},
      {"400 is held at 359", 400, 0, Point3F(-s359, -c359, 0)},
      {"a negative azimuth is 0", -30, 0, Point3F(0, -1, 0)},
      {"a NaN elevation is 0", 0, std::numeric_limits<F32>::quiet_NaN(), Point3F(0, -1, 0)},
      {"beyond 360 up is held at 360", 0, 500, Point3F(0, -1, 0)},
   };
   for (const auto& c : cases)
   {
      const Point3F d = Sun::directionFrom(c.azimuth, c.elevation);
      EXPECT_NEAR(d.x, c.direction.x, 1e-5f) << c.name;
      EXPECT_NEAR(d.y, c.direction.y, 1e-5f) << c.name;
      EXPECT_NEAR(d.z, c.direction.z, 1e-5f) << c.name;
   }
}

TEST_F(SunTest, TheFieldsReadBackAsSetAndTheLightGoesOutClamped)
{
   Sun* sun = makeSun("azimuth = 400; elevation = 90; color = \"2 -1 0.5 1\"; ambient = \"0.2 0.3 0.4 1\";"
                      " castsShadows = false;");
   ASSERT_NE(sun, nullptr);
   // The field keeps the 400 it was given; holding and clamping touch only what is worked out from
   // the fields. In the light, red 2 arrives as 1 and green -1 as 0.
   EXPECT_EQ(eval(std::to_string(sun->getId()) + ".azimuth"), "400");
   const LightRecord light = received(*sun);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(light.type, S32(LightRecord::Vector));
   EXPECT_NEAR(light.direction.z, -1.0f, 1e-6f);
   EXPECT_EQ(light.colour, ColorF(1, 0, 0.5f, 1));
   EXPECT_EQ(light.ambient, ColorF(0.2f, 0.3f, 0.4f, 1));
   EXPECT_FALSE(light.castsShadows);
}

TEST_F(SunTest, AHostileUpdateIsHeldOrRefused)
{
   // Writes the update in wire order: a flag, eleven floats (direction, colour, ambient) and a
   // closing flag. The order must match what unpackUpdate reads.
   const auto receive = [](const Point3F& direction, const ColorF& color, Sun& client) {
      U8 buffer[256];
      BitStream out(buffer, sizeof(buffer));
      out.writeFlag(true);
      for (const F32 v : {direction.x, direction.y, direction.z, color.red, color.green, color.blue, color.alpha,
                          0.1f, 0.1f, 0.1f, 1.0f})
         out.write(v);
      out.writeFlag(true);
      BitStream in(buffer, S32(out.getPosition()));
      client.unpackUpdate(nullptr, &in);
   };
   Sun held;
   // A bad colour is repaired, not refused: 7 becomes 1, NaN and -2 become 0, and no error is set.
   receive(Point3F(0, 0, -1), ColorF(7, std::numeric_limits<F32>::quiet_NaN(), -2, 1), held);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(held.getLight().colour, ColorF(1, 0, 0, 1));
   Sun refused;
   // An infinite direction has no usable nearest value, so the whole update is refused. The check
   // above found no error, so the one read here comes from this call.
   receive(Point3F(0, std::numeric_limits<F32>::infinity(), -1), ColorF(1, 1, 1, 1), refused);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet Sun::unpackUpdate()");
}

TEST_F(SunTest, TheClientsSunIsSpecialLight0AndCastsShadowsWhileTheSceneIsRelit)
{
   // With shadows off in the field, the true expected after relighting can only come from
   // registerLights.
   Sun* server = makeSun("castsShadows = false;");
   ASSERT_NE(server, nullptr);
   U8 buffer[256];
   BitStream out(buffer, sizeof(buffer));
   server->packUpdate(nullptr, 0xFFFFFFFF, &out);
   Sun* client = new Sun;
   client->setNetFlags(NetObject::IsGhost);
   BitStream in(buffer, sizeof(buffer));
   client->unpackUpdate(nullptr, &in);
   ASSERT_TRUE(client->registerObject());
   ASSERT_TRUE(Sim::getLightSet()->isMember(client));

   LightManager lights;
   lights.registerLights(false);
   ASSERT_TRUE(lights.hasSpecialLight(0));
   // The manager holds the address of the client's own record, not a copy, so the client must
   // outlive these checks.
   EXPECT_EQ(lights.getSpecialLight(0), &client->getRegisteredLight());
   EXPECT_TRUE(lights.getLights().empty());
   EXPECT_FALSE(lights.getSpecialLight(0)->castsShadows);

   // Registering again on the same manager must empty slot 0 as well as fill the list, or the sun
   // would count twice.
   lights.registerLights(true);
   EXPECT_FALSE(lights.hasSpecialLight(0));
   ASSERT_EQ(lights.getLights().size(), 1u);
   EXPECT_TRUE(lights.getLights()[0]->castsShadows);
   client->deleteObject();
}

/// The red channel (0-31) of a light-map pixel.
U32 red(const GBitmap& map, S32 x, S32 y)
{
   const U8* at = map.getAddress(x, y);
   // Joins two bytes, low byte first, drops bit 0 and keeps the next five: bytes 0x3E 0x00 give
   // 62, shifted to 31.
   return (U32(at[0] | (at[1] << 8)) >> 1) & 31;
}

TEST_F(SunTest, AFlatTerrainRelitByAHighSunIsBrighterThanByALowOne)
{
   TerrainBlock* terrain = makeBlock(useFixture("flat"));
   ASSERT_NE(terrain, nullptr) << lastLogLines(3);
   // The map must exist before the loop, which dereferences it after each relight.
   terrain->createLightMap();
   U32 brightness[2] = {};
   const F32 elevations[2] = {90, 10};
   for (U32 i = 0; i < 2; i++)
   {
      // Black ambient leaves the sun as the only source of brightness, so the two readings differ
      // by elevation alone.
      Sun* sun = makeSun("elevation = " + std::to_string(elevations[i]) + "; ambient = \"0 0 0 1\";");
      ASSERT_NE(sun, nullptr);
      const LightRecord light = received(*sun);
      terrain->relight(light.colour, light.ambient, light.direction);
      brightness[i] = red(*terrain->getLightMap(), 256, 256);
      sun->deleteObject();
   }
   EXPECT_GT(brightness[0], brightness[1]);
   // Guards against the low sun passing the comparison merely by leaving the ground black.
   EXPECT_GT(brightness[1], 0u);
}
} // namespace
