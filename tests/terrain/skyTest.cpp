// The sky without GL: its name and wind, the fog volumes it counts, and what reaches a client
// over two connections in one process: the visible distance capped at 2,000, a storm fog
// running volume by volume to its end, a client that joins during one taking it up where the
// server is, and hostile updates. The cloud layers' storms in and out, the clipping of a cell
// and the band heights are checked on their own.
#include "../printedLines.h"
#include "../sim/netTestPipe.h"
#include "terrainTestFixture.h"

#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "game/fx/particleEmitter.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/cloud.h"
#include "terrain/sky.h"
#include <cmath>
#include <limits>

namespace
{
class SkyTest : public TerrainFixture<NetTest>, protected PrintedLines
{
protected:
   void SetUp() override
   {
      TerrainFixture<NetTest>::SetUp();
      SceneGraphWorld::create();
      TextureManager::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      ResourceManager->registerExtension(".dml", MaterialList::createFromDml);
      std::string names;
      for (U32 face = 0; face < 6; face++)
      {
         const std::string name = "skyFace" + std::to_string(face);
         addFile(name + ".png", readBytes(std::string(VELMAR_TEST_DATA "/") + name + ".png"));
         names += name + "\n";
      }
      mDml = addFile("sky.dml", Bytes(names.begin(), names.end()));
      start();
   }

   void TearDown() override
   {
      stop();
      TerrainFixture<NetTest>::TearDown();
      TextureManager::destroy();
      SceneGraphWorld::destroy();
   }

   /// The server's sky on the six-face material list with more fields.
   Sky* makeSky(const std::string& fields)
   {
      Sky* sky = nullptr;
      Sim::findObject(eval("new Sky() { materialList = \"" + mDml + "\"; " + fields + " }").c_str(), sky);
      return sky;
   }

   /// Connects and waits for the client's copy of the sky.
   Sky* ghostSky()
   {
      connect();
      mServer->activateGhosting();
      Sky* ghost = nullptr;
      runUntil([&] {
         for (SimObject* object : *mClient.getObject())
            if ((ghost = dynamic_cast<Sky*>(object)) != nullptr)
               return true;
         return !mClient->errors.empty();
      });
      return ghost;
   }

   /// One frame in which the client draws its sky: the atmosphere's step after the drawing.
   void frame(Sky* ghost)
   {
      tick();
      ghost->updateAtmosphere();
   }

   std::string mDml;
};

TEST_F(SkyTest, TheSkyIsNamedSkyAndHoldsTheWind)
{
   Sky* sky = makeSky("");
   ASSERT_NE(sky, nullptr);
   EXPECT_STREQ(sky->getName(), "Sky");
   EXPECT_EQ(eval("Sky.getWindVelocity()"), "1 0 0");
   EXPECT_EQ(Sky::getGlobalWind(), Point3F(1, 0, 0));
   SimTest::run("Sky.setWindVelocity(2, 3, 0.5);");
   EXPECT_EQ(eval("Sky.getWindVelocity()"), "2 3 0.5");
   EXPECT_EQ(Sky::getGlobalWind(), Point3F(2, 3, 0.5f));
   EXPECT_EQ(ParticleEmitter::windVelocity, Point3F(2, 3, 0.5f)) << "particles drift in the sky's wind";

   // The client's copy follows; setting it there changes nothing.
   Sky* ghost = ghostSky();
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getWindVelocity(), Point3F(2, 3, 0.5f));
   ghost->setWindVelocityFromScript(Point3F(9, 9, 9));
   EXPECT_EQ(ghost->getWindVelocity(), Point3F(2, 3, 0.5f));
   EXPECT_EQ(Sky::getGlobalWind(), Point3F(2, 3, 0.5f));
}

TEST_F(SkyTest, TheFogVolumesEndAtTheFirstWithoutAVisibleDistance)
{
   const struct
   {
      const char* fields;
      U32 count;
   } cases[] = {
      {"", 0},
      {"fogVolume1 = \"100 0 50\";", 1},
      {"fogVolume1 = \"100 0 50\"; fogVolume2 = \"0 0 80\"; fogVolume3 = \"300 0 90\";", 1},
      {"fogVolume1 = \"100 0 50\"; fogVolume2 = \"-1 0 80\"; fogVolume3 = \"300 0 90\";", 1},
      {"fogVolume1 = \"100 0 50\"; fogVolume2 = \"200 0 80\"; fogVolume3 = \"300 0 90\";", 3},
   };
   for (const auto& c : cases)
   {
      Sky* sky = makeSky(c.fields);
      ASSERT_NE(sky, nullptr) << c.fields;
      EXPECT_EQ(sky->getFogVolumeCount(), c.count) << c.fields;
      EXPECT_EQ(gServerSceneGraph->getFogVolumeCount(), c.count) << c.fields;
      sky->deleteObject();
   }
}

TEST_F(SkyTest, AVisibleDistanceBeyond2000IsCappedWhenSent)
{
   Sky* sky = makeSky("visibleDistance = 5000;");
   ASSERT_NE(sky, nullptr);
   Sky* ghost = ghostSky();
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(printed("Error: visibleDistance is capped at 2000.", ConsoleLogEntry::Error));
   EXPECT_EQ(eval("Sky.visibleDistance"), "2000");
   EXPECT_EQ(ghost->getVisibleDistance(), 2000.0f);
   EXPECT_EQ(gClientSceneGraph->getVisibleDistance(), 2000.0f);
}

TEST_F(SkyTest, AStormFogRisesTickByTickAndEndsWhenItsVolumeArrives)
{
   Sky* sky = makeSky("fogVolume1 = \"100 0 50\"; fogStorm1 = 1;");
   ASSERT_NE(sky, nullptr);
   Sky* ghost = ghostSky();
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(ghost->getFogVolume(0).percentage, 0.0f);
   SimTest::run("Sky.stormFog(1, 2);");
   ASSERT_TRUE(runUntil([&] { return ghost->isStormFogOn(); }));
   U32 frames = 0;
   while (!printed("FOG IS DONE") && frames < 200)
   {
      frame(ghost);
      frames++;
   }
   // Two seconds of 32 ms ticks, one tick a frame.
   EXPECT_EQ(frames, 64u);
   EXPECT_TRUE(printed("OFFSET: 1"));
   EXPECT_FALSE(ghost->isStormFogOn());
   EXPECT_EQ(ghost->getFogVolume(0).percentage, 1.0f);
   EXPECT_EQ(gClientSceneGraph->getFogVolumes()[0].percentage, 1.0f);
}

TEST_F(SkyTest, AClientJoiningDuringAStormFogTakesItUpWhereTheServerIs)
{
   Sky* sky = makeSky("fogVolume1 = \"100 0 50\"; fogStorm1 = 1;");
   ASSERT_NE(sky, nullptr);
   SimTest::run("Sky.stormFog(1, 2);");
   // A second of the storm passes before anyone joins.
   for (U32 i = 0; i < 32; i++)
      tick();
   Sky* ghost = ghostSky();
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(printedPrefix("WRITE OFFSET: "));
   EXPECT_TRUE(printedPrefix("Server Storm Time: "));
   EXPECT_TRUE(printedPrefix("Get Current Time: "));
   EXPECT_TRUE(printedPrefix("READ OFFSET: "));
   ASSERT_TRUE(ghost->isStormFogOn());
   // The first step catches up on the time the server has spent; the rest follows tick by tick,
   // ending about when the server's two seconds are up.
   frame(ghost);
   EXPECT_GT(ghost->getFogVolume(0).percentage, 0.5f);
   EXPECT_LT(ghost->getFogVolume(0).percentage, 0.7f);
   U32 frames = 1;
   while (ghost->isStormFogOn() && frames < 200)
   {
      frame(ghost);
      frames++;
   }
   EXPECT_GE(frames, 20u);
   EXPECT_LE(frames, 32u);
   EXPECT_EQ(ghost->getFogVolume(0).percentage, 1.0f);
}

TEST_F(SkyTest, StormFogThatChangesAgainStartsFromTheFirstChangesTarget)
{
   Sky* sky = makeSky("fogVolume1 = \"100 0 50\"; fogStorm1 = 1;");
   ASSERT_NE(sky, nullptr);
   Sky* ghost = ghostSky();
   ASSERT_NE(ghost, nullptr);
   SimTest::run("Sky.stormFog(0.8, 1);");
   ASSERT_TRUE(runUntil([&] { return ghost->isStormFogOn(); }));
   // Before the first change is done, the second begins from its target, falling.
   frame(ghost);
   SimTest::run("Sky.stormFog(0.2, 1);");
   ASSERT_TRUE(runUntil([&] { return ghost->getStormFogVolume(0).state == Sky::FogFalling; }));
   EXPECT_FLOAT_EQ(ghost->getFogVolume(0).percentage, 0.8f);
   while (ghost->isStormFogOn())
      frame(ghost);
   EXPECT_FLOAT_EQ(ghost->getFogVolume(0).percentage, 0.2f);
}

TEST_F(SkyTest, RealFogSwingsBetweenItsLimitsOnceAFrame)
{
   Sky* sky = makeSky("fogVolume1 = \"100 0 50\";");
   ASSERT_NE(sky, nullptr);
   Sky* ghost = ghostSky();
   ASSERT_NE(ghost, nullptr);
   SimTest::run("Sky.stormFogShow(1); Sky.realFog(1, 0.9, 0.5, 0.25);");
   ASSERT_TRUE(runUntil([&] { return ghost->getStormFogVolume(0).speed != 0.0f; }));
   // Falling by 0.25 a frame from 1 toward 0.5, then rising toward 0.9, whatever the time.
   const F32 expected[] = {0.75f, 0.5f, 0.75f, 0.9f, 0.65f};
   for (const F32 percentage : expected)
   {
      ghost->updateAtmosphere();
      EXPECT_FLOAT_EQ(ghost->getFogVolume(0).percentage, percentage);
   }
}

// ---- Hostile updates ------------------------------------------------------------------------------

/// An initial update as the wire layout gives it, with the values a test spoils.
struct SkyInitial
{
   S32 volumeCount = 1;
   F32 fogRed = 0.5f;
   F32 visibleDistance[3] = {100, -1, -1};
   F32 cloudHeight = 0.5f;
   S32 stormVolume = -1;
   bool inProgress = false;
   S32 direction = 1;
   F32 duration = 2;

   void write(BitStream& out, const std::string& dml) const
   {
      out.writeFlag(true);
      out.writeString(dml.c_str());
      for (const F32 c : {fogRed, 0.5f, 0.5f})
         out.write(c);
      out.write(volumeCount);
      out.write(true);
      out.write(false);
      for (const F32 c : {0.0f, 1.0f, 0.0f})
         out.write(c);
      out.write(false);
      out.writeFlag(false);
      for (U32 i = 0; i < 3; i++)
      {
         for (const F32 v : {visibleDistance[i], 0.0f, 50.0f, 0.5f, 0.5f, 0.5f})
            out.write(v);
         out.writeFlag(i == 0);
      }
      for (U32 layer = 0; layer < 3; layer++)
      {
         out.writeString("");
         out.write(cloudHeight);
         out.write(0.0001f);
      }
      for (const F32 w : {1.0f, 0.0f, 0.0f})
         out.write(w);
      out.write(stormVolume);
      if (out.writeFlag(inProgress))
      {
         out.write(0.0f);
         out.write(duration);
         out.write(direction);
         out.write(U32(500));
         out.write(1.0f);
      }
      for (U32 bit = 0; bit < 6; bit++)
         out.writeFlag(false);
   }
};

TEST_F(SkyTest, HostileInitialUpdatesAreClampedOrRefused)
{
   const auto receive = [&](const SkyInitial& update, Sky& target) {
      U8 buffer[2048];
      BitStream out(buffer, sizeof(buffer));
      update.write(out, mDml);
      BitStream in(buffer, S32(out.getPosition()));
      target.unpackUpdate(nullptr, &in);
   };
   // More than three volumes reads as three, a fog colour above 1 as 1.
   SkyInitial many;
   many.volumeCount = 7;
   many.fogRed = 3;
   many.visibleDistance[1] = many.visibleDistance[2] = 200;
   Sky clamped;
   clamped.setNetFlags(NetObject::IsGhost);
   receive(many, clamped);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(clamped.getFogVolumeCount(), 3u);
   EXPECT_EQ(clamped.getFogColor().red, 1.0f);

   // A storm without volumes is no storm.
   SkyInitial none;
   none.volumeCount = 0;
   none.inProgress = true;
   Sky still;
   still.setNetFlags(NetObject::IsGhost);
   receive(none, still);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_FALSE(still.isStormFogOn());

   const struct
   {
      const char* name;
      void (*spoil)(SkyInitial&);
   } cases[] = {
      {"a storm volume beyond the volumes", [](SkyInitial& u) { u.stormVolume = 1; }},
      {"a storm volume below -1", [](SkyInitial& u) { u.stormVolume = -2; }},
      {"an unknown storm direction", [](SkyInitial& u) { u.inProgress = true; u.direction = 3; }},
      {"a NaN cloud height", [](SkyInitial& u) { u.cloudHeight = std::numeric_limits<F32>::quiet_NaN(); }},
      {"an infinite fog volume", [](SkyInitial& u) { u.visibleDistance[2] = std::numeric_limits<F32>::infinity(); }},
   };
   for (const auto& c : cases)
   {
      NetConnection::clearLastError();
      SkyInitial bad;
      c.spoil(bad);
      Sky target;
      target.setNetFlags(NetObject::IsGhost);
      receive(bad, target);
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet Sky::unpackUpdate()") << c.name;
   }
}

// ---- Clouds and bands ---------------------------------------------------------------------------------

/// Three layers with textures of their own, their wind along x, as a sky of radius 1000 sets
/// them up.
struct CloudLayers
{
   Cloud layers[3];
   F32 time = 0.0f;

   CloudLayers()
   {
      for (Cloud& cloud : layers)
      {
         cloud.setTexture(TextureHandle(nullptr, new GBitmap(4, 4, false, GBitmap::RGBA), TexRegistered));
         cloud.setSpeed(Point2F(0.0001f, 0.0f));
         cloud.setPoints(1000.0f);
      }
   }

   /// One frame; the layers drawn.
   U32 frame()
   {
      time += 32.0f;
      U32 drawn = 0;
      for (U32 i = 0; i < 3; i++)
         drawn += layers[i].advance(time, i, 3);
      return drawn;
   }

   /// The count of drawn layers each time it changes, until the storm ends.
   std::vector<U32> run()
   {
      std::vector<U32> seen;
      for (U32 i = 0; i < 2000 && Cloud::isStormActive(); i++)
      {
         const U32 drawn = frame();
         if (seen.empty() || seen.back() != drawn)
            seen.push_back(drawn);
      }
      return seen;
   }
};

class CloudTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      TextureManager::create();
   }
   void TearDown() override
   {
      SimTest::TearDown();
      TextureManager::destroy();
   }
};

TEST_F(CloudTest, StormCloudsComeInFromTheFirstLayerAndGoOutFromTheTop)
{
   // Ten seconds over three layers, as the sky works the speeds out.
   const F32 movement = 1000.0f * 2.0f * 4.0f / (10.0f * 32.0f);
   const F32 fade = 1.0f / (10.0f * 32.0f / 4.0f / 3.0f);
   {
      CloudLayers clouds;
      Cloud::setStormState(Cloud::StormIn, 3);
      for (Cloud& cloud : clouds.layers)
         cloud.startStorm(movement, fade);
      EXPECT_EQ(clouds.run(), (std::vector<U32>{1, 2, 3}));
      EXPECT_FALSE(Cloud::isStormActive());
      for (const F32 alpha : std::vector<F32>(clouds.layers[2].getStormAlphas(), clouds.layers[2].getStormAlphas() + 25))
         EXPECT_EQ(alpha, 1.0f);
   }
   {
      CloudLayers clouds;
      Cloud::setStormState(Cloud::StormOut, 3);
      for (Cloud& cloud : clouds.layers)
         cloud.startStorm(movement, fade);
      // The top layer goes first; once the last has slid away the storm is over, and every
      // layer is there again, faded to its thinnest.
      EXPECT_EQ(clouds.run(), (std::vector<U32>{3, 2, 1, 3}));
      EXPECT_FALSE(Cloud::isStormActive());
      for (const Cloud& cloud : clouds.layers)
         for (U32 i = 0; i < 25; i++)
            EXPECT_LE(cloud.getStormAlphas()[i], 0.5f) << i;
   }
}

TEST_F(CloudTest, AWindAlongYAloneMovesTheStormAlongY)
{
   CloudLayers clouds;
   for (Cloud& cloud : clouds.layers)
      cloud.setSpeed(Point2F(0.0f, 0.0001f));
   Cloud::setStormState(Cloud::StormIn, 3);
   for (Cloud& cloud : clouds.layers)
      cloud.startStorm(25.0f, 0.05f);
   clouds.frame();
   const Point2F& offset = clouds.layers[0].getStormOffset();
   EXPECT_EQ(offset.x, 0.0f);
   EXPECT_TRUE(std::isfinite(offset.y));
   EXPECT_EQ(offset.y, -2000.0f + 25.0f);
}

TEST_F(CloudTest, TheLayerDriftsAndWrapsItsTextureOffset)
{
   Cloud cloud;
   cloud.setTexture(TextureHandle(nullptr, new GBitmap(4, 4, false, GBitmap::RGBA), TexRegistered));
   cloud.setSpeed(Point2F(0.25f, -0.25f));
   ASSERT_TRUE(cloud.advance(0.0f, 0, 1)); // the first frame counts one tick
   EXPECT_EQ(cloud.getTextureOffset(), Point2F(0.25f, -0.25f));
   ASSERT_TRUE(cloud.advance(128.0f, 0, 1)); // four ticks more: 1.25 and -1.25, wrapped
   EXPECT_EQ(cloud.getTextureOffset(), Point2F(0.25f, -0.25f));
   Cloud bare;
   EXPECT_FALSE(bare.advance(0.0f, 0, 1));
}

TEST(CloudClipTest, ACellWhollyBelowThePlaneIsGoneAndOneAcrossItIsCut)
{
   const PlaneF up(0, 0, 1, -10); // z above 10 stays
   Cloud::Winding cell;
   const Point3F corners[4] = {Point3F(0, 0, 0), Point3F(10, 0, 0), Point3F(10, 10, 20), Point3F(0, 10, 20)};
   for (const Point3F& p : corners)
   {
      cell.points[cell.count] = p;
      cell.coords[cell.count] = Point2F(p.x / 10, p.y / 10);
      cell.alphas[cell.count] = p.z / 20;
      cell.stormAlphas[cell.count] = 1;
      cell.count++;
   }
   Cloud::Winding below = cell;
   for (U32 i = 0; i < 4; i++)
      below.points[i].z -= 25;
   EXPECT_FALSE(Cloud::clipToPlane(below, up));
   EXPECT_EQ(below.count, 0u);

   ASSERT_TRUE(Cloud::clipToPlane(cell, up));
   ASSERT_EQ(cell.count, 4u);
   for (U32 i = 0; i < 4; i++)
      EXPECT_GE(cell.points[i].z, 10.0f);
   // The new points halfway up carry halfway values.
   EXPECT_EQ(cell.points[0], Point3F(10, 5, 10));
   EXPECT_EQ(cell.coords[0], Point2F(1, 0.5f));
   EXPECT_EQ(cell.alphas[0], 0.5f);
}

TEST_F(SkyTest, TheBandsRiseWithTheFogVolumeAboveTheCamera)
{
   Sky* sky = makeSky("fogVolume1 = \"100 0 50\";");
   ASSERT_NE(sky, nullptr);
   Sky* ghost = ghostSky();
   ASSERT_NE(ghost, nullptr);
   // Visible distance 250: radius 237.5, box half-size 137.12, horizon height 96.96.
   const F32 s = 237.5f / std::sqrt(3.0f), H = s / std::sqrt(2.0f);
   EXPECT_NEAR(ghost->getBoxHalfSize(), s, 1e-3f);
   EXPECT_NEAR(ghost->getHorizonHeight(), H, 1e-3f);
   // The camera at 0 under the volume's top at 50: the fog reaches 100, so the lower band lies
   // where that distance meets the top, and the upper band at the horizon.
   F32 h0 = 0, h1 = 0, a0 = 0, a1 = 0;
   ghost->calcBans(0.0f, 50.0f, h0, h1, a0, a1);
   const F32 t = std::sqrt(100.0f * 100.0f - 50.0f * 50.0f);
   EXPECT_NEAR(h0, 50.0f * s / t, 1e-3f);
   EXPECT_NEAR(h1, H, 1e-3f);
   EXPECT_NEAR(a0, h0 / H, 1e-4f);
   EXPECT_EQ(a1, 0.0f);
   // Deeper in than the fog reaches: everything is fog.
   ghost->calcBans(-100.0f, 150.0f, h0, h1, a0, a1);
   EXPECT_EQ(a0, 1.0f);
   EXPECT_EQ(a1, 1.0f);
   EXPECT_NEAR(h0, H, 1e-3f);
   EXPECT_NEAR(h1, H, 1e-3f);
}
} // namespace
