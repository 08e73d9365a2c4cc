// The scene lighting of a placed interior on its client: the writer's closed room (one black light
// map, a border of one lexel, one lexel per unit) lit by a lamp inside and by a sun, its floor
// against the Python reference of the light-map rules, the same bytes for every worker count, and
// the cache chunk it stores and restores, crafted chunks included, each of which must leave the
// instance as it was.
#include "../commandOutput.h"
#include "interiorGhostFixture.h"

#include "dgl/gBitmap.h"
#include "interior/interiorLMManager.h"
#include "lightingSystem/interiorProxy.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/persistInfo.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/sceneLighting.h"
#include "math/mMathFn.h"
#include "sim/missionEditor.h"
#include "terrain/sun.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

namespace
{
constexpr U32 MapSize = 64;
constexpr U32 FloorSurface = 10;
constexpr U32 RoofOutside = 5;

/// The corner of surface k's cell in the room's light map.
Point2I cellOf(U32 surface)
{
   return Point2I(S32(16 * (surface % 4)), S32(16 * (surface / 4)));
}

LightRecord lamp()
{
   LightRecord light;
   light.type = LightRecord::StaticPoint;
   light.position = Point3F(0, 0, 3);
   light.colour = ColorF(1, 1, 1, 1);
   light.radius = 20.0f;
   light.castsShadows = true;
   light.lightingModelName = "Original Advanced";
   return light;
}

LightRecord sun()
{
   LightRecord light;
   light.type = LightRecord::Vector;
   light.direction = Point3F(0, 0, -1);
   light.colour = ColorF(0.8f, 0.8f, 0.8f, 1);
   light.castsShadows = true;
   return light;
}

class InteriorSceneLightingTest : public InteriorGhostTest
{
protected:
   void SetUp() override
   {
      InteriorGhostTest::SetUp();
      qfLightingModelManager::registerModels();
      for (const char* name : {"lampRoom", "lampRoomGrey", "lampRoomCrate", "lampRoomBelowBorder", "lampRoomCrateHuge",
                               "lampRoomCrateFlat", "lampRoomCrateSlanted"})
         useFixture(name);
   }

   void TearDown() override
   {
      InteriorInstance::smVertexLighting = false;
      Con::setVariable("$pref::sceneLighting::workerThreads", "0");
      InteriorGhostTest::TearDown();
   }

   /// Lights the ghost as the pass does with the lights in order; the proxy stays for the chunk.
   std::unique_ptr<SceneLighting::InteriorProxy> light(InteriorInstance* ghost, const std::vector<LightRecord>& lights)
   {
      std::unique_ptr<SceneLighting::InteriorProxy> proxy(new SceneLighting::InteriorProxy(ghost));
      EXPECT_TRUE(proxy->validate());
      EXPECT_TRUE(proxy->acquireResources());
      for (const LightRecord& record : lights)
         EXPECT_TRUE(proxy->acceptsLight(record));
      for (const LightRecord& record : lights)
         proxy->applyLight(record);
      proxy->endLight(true);
      return proxy;
   }

   static const Interior& detail(InteriorInstance* ghost) { return *ghost->getDetailInterior(0); }

   static std::vector<U8> ownBytes(InteriorInstance* ghost)
   {
      const GBitmap* own = SceneLighting::InteriorProxy::ownCopy(detail(ghost), *ghost, 0);
      if (!own)
         return {};
      return std::vector<U8>(own->getBits(), own->getBits() + own->getWidth() * own->getHeight() * 3);
   }

   /// The largest byte of a surface's cell (its grid with the border) in the bytes of the map.
   static U32 brightestInCell(const std::vector<U8>& bytes, U32 surface)
   {
      const Point2I cell = cellOf(surface);
      U32 brightest = 0;
      for (S32 y = cell.y; y < cell.y + 16; ++y)
         for (S32 x = cell.x; x < cell.x + 16; ++x)
            for (U32 c = 0; c < 3; ++c)
               brightest = getMax<U32>(brightest, bytes[(U32(y) * MapSize + U32(x)) * 3 + c]);
      return brightest;
   }
};
} // namespace

TEST_F(InteriorSceneLightingTest, TheLampLightsTheFloorAsTheReferenceAndNoOutwardFace)
{
   InteriorInstance* ghost = placeGhost("lampRoom");
   ASSERT_NE(ghost, nullptr);
   ASSERT_EQ(detail(ghost).mSurfaces.size(), 12u);
   std::unique_ptr<SceneLighting::InteriorProxy> proxy = light(ghost, {lamp()});
   EXPECT_EQ(proxy->getLightCount(), 1u);
   EXPECT_EQ(proxy->getRecordCount(), 12u);
   const std::vector<U8> bytes = ownBytes(ghost);
   ASSERT_EQ(bytes.size(), MapSize * MapSize * 3);

   // Lexels whose 3 x 3 neighbourhood lies wholly inside the floor, against the reference, and
   // border lexels under the -x wall: their rays meet the wall, which shares an edge with the
   // floor and so shades none of them.
   std::istringstream reference(runCommand("python3 " VELMAR_TEST_ROOT "/lightingSystem/data/planarReference.py room"));
   std::string kind;
   U32 column, row, checked = 0;
   F64 value;
   const Point2I floor = cellOf(FloorSurface);
   while (reference >> kind >> column >> row >> value)
   {
      if (kind != "byte" || (column != 0 && (column < 3 || column > 7)) || row < 3 || row > 7)
         continue;
      const U8* pixel = &bytes[((U32(floor.y) + row) * MapSize + U32(floor.x) + column) * 3];
      for (U32 channel = 0; channel < 3; ++channel)
         EXPECT_NEAR(pixel[channel], value, 1.0) << column << "," << row;
      checked++;
   }
   EXPECT_EQ(checked, 30u) << "the reference printed no bytes";

   // The lamp lies behind every outward face and their normals: none of them takes its light.
   for (U32 surface = 0; surface < 6; ++surface)
      EXPECT_EQ(brightestInCell(bytes, surface), 0u) << "surface " << surface;
   for (U32 surface = 6; surface < 12; ++surface)
      EXPECT_GT(brightestInCell(bytes, surface), 20u) << "surface " << surface;

   // The vertex colours come from the lit map: the floor's corners are no longer white.
   const Interior::Surface& surface = detail(ghost).mSurfaces[FloorSurface];
   const ColorI& corner = ghost->getVertexColors(0)[surface.windingStart];
   EXPECT_LT(corner.red, 255);
   EXPECT_GT(corner.red, 0);
}

TEST_F(InteriorSceneLightingTest, TheSunLightsOnlyTheFacesSeenFromOutside)
{
   InteriorInstance* ghost = placeGhost("lampRoom");
   ASSERT_NE(ghost, nullptr);
   light(ghost, {sun()});
   const std::vector<U8> bytes = ownBytes(ghost);
   ASSERT_EQ(bytes.size(), MapSize * MapSize * 3);
   EXPECT_GT(brightestInCell(bytes, RoofOutside), 150u);
   for (U32 surface = 6; surface < 12; ++surface)
      EXPECT_EQ(brightestInCell(bytes, surface), 0u) << "surface " << surface;
}

TEST_F(InteriorSceneLightingTest, EveryWorkerCountGivesTheSameBytes)
{
   InteriorInstance* ghost = placeGhost("lampRoom");
   ASSERT_NE(ghost, nullptr);
   std::vector<U8> first;
   for (const char* workers : {"1", "2", "4", "0"})
   {
      Con::setVariable("$pref::sceneLighting::workerThreads", workers);
      light(ghost, {lamp(), sun()});
      const std::vector<U8> bytes = ownBytes(ghost);
      ASSERT_FALSE(bytes.empty()) << workers;
      if (first.empty())
         first = bytes;
      else
         EXPECT_TRUE(bytes == first) << workers << " workers";
   }
}

TEST_F(InteriorSceneLightingTest, ALightThatReachesNothingLeavesTheBaseMaps)
{
   InteriorInstance* ghost = placeGhost("lampRoomGrey");
   ASSERT_NE(ghost, nullptr);
   LightRecord far = lamp();
   far.position = Point3F(500, 0, 3);
   std::unique_ptr<SceneLighting::InteriorProxy> proxy = light(ghost, {far});
   EXPECT_EQ(proxy->getLightCount(), 0u);
   EXPECT_EQ(proxy->getRecordCount(), 0u);
   EXPECT_TRUE(ownBytes(ghost).empty());
   EXPECT_EQ(ghost->getVertexColors(0)[0].red, 40);
}

TEST_F(InteriorSceneLightingTest, TheCrateTakesTheLampsLightAndShadowsTheFloorUnderIt)
{
   InteriorInstance* ghost = placeGhost("lampRoomCrate");
   ASSERT_NE(ghost, nullptr);
   std::unique_ptr<SceneLighting::InteriorProxy> proxy = light(ghost, {lamp()});
   ASSERT_EQ(proxy->getRecordCount(), 13u);
   EXPECT_EQ(proxy->getRecord(12).surface, -2);
   EXPECT_TRUE(proxy->getRecord(12).sun);
   const std::vector<U8> bytes = ownBytes(ghost);
   ASSERT_EQ(bytes.size(), MapSize * MapSize * 3);
   // The crate's face: 4 x 4 lexels at (48, 48), facing the lamp 2 below it.
   for (U32 y = 48; y < 52; ++y)
      for (U32 x = 48; x < 52; ++x)
         EXPECT_GT(bytes[(y * MapSize + x) * 3], 150u) << x << "," << y;
   // The floor under the crate (lexel (5, 5) at the centre, its neighbours within a unit) takes
   // no light from the lamp above the crate; the floor beyond its shadow still does.
   const Point2I floor = cellOf(FloorSurface);
   EXPECT_EQ(bytes[((U32(floor.y) + 5) * MapSize + U32(floor.x) + 5) * 3], 0u);
   EXPECT_GT(bytes[((U32(floor.y) + 5) * MapSize + U32(floor.x) + 8) * 3], 100u);
}

namespace
{
struct CraftedRoom
{
   const char* fixture;
   const char* warning; ///< a console line the lighting prints, or null
};

const CraftedRoom CraftedRooms[] = {
   {"lampRoomBelowBorder", nullptr},
   {"lampRoomCrateHuge", nullptr},
   {"lampRoomCrateFlat", "a static-mesh face of"},
   {"lampRoomCrateSlanted", "a static-mesh face of"},
};
} // namespace

TEST_F(InteriorSceneLightingTest, CraftedRoomsLightWithinTheirMaps)
{
   for (const CraftedRoom& room : CraftedRooms)
   {
      InteriorInstance* ghost = placeGhost(room.fixture, Point3F(0, 0, 0));
      ASSERT_NE(ghost, nullptr) << room.fixture;
      light(ghost, {lamp(), sun()});
      // Whatever the crafted part, the rest of the room is lit into its map.
      const std::vector<U8> bytes = ownBytes(ghost);
      ASSERT_EQ(bytes.size(), MapSize * MapSize * 3) << room.fixture;
      EXPECT_GT(brightestInCell(bytes, RoofOutside), 150u) << room.fixture;
      if (room.warning)
      {
         EXPECT_TRUE(logContains(room.warning)) << room.fixture;
      }
      mObjects.back()->deleteObject();
      exchange(4);
   }
}

namespace
{
struct ChunkCase
{
   const char* name;
   std::function<void(PersistInfo::InteriorChunk&)> change;
};

void replaceMap(PersistInfo::InteriorChunk& chunk, GBitmap* bitmap)
{
   delete chunk.mLightMaps[0];
   chunk.mLightMaps[0] = bitmap;
}

const ChunkCase ChunkCases[] = {
   {"LightMapDetailCount", [](PersistInfo::InteriorChunk& c) { c.mDetailLightMapCount.push_back(0); }},
   {"StoredCountPastTheBaseMaps", [](PersistInfo::InteriorChunk& c) { c.mDetailLightMapCount[0] = 2; }},
   {"IndexAtTheCount", [](PersistInfo::InteriorChunk& c) { c.mDetailLightMapIndices[0] = 1; }},
   {"WrongSize", [](PersistInfo::InteriorChunk& c) { replaceMap(c, new GBitmap(32, 64, false, GBitmap::RGB)); }},
   {"FourChannels", [](PersistInfo::InteriorChunk& c) { replaceMap(c, new GBitmap(64, 64, false, GBitmap::RGBA)); }},
   {"Grey", [](PersistInfo::InteriorChunk& c) { replaceMap(c, new GBitmap(64, 64, false, GBitmap::Alpha)); }},
   {"VertexCountOneShort", [](PersistInfo::InteriorChunk& c) { c.mDetailVertexCount[0]--; }},
   {"VertexDetailCount", [](PersistInfo::InteriorChunk& c) { c.mDetailVertexCount.push_back(0); }},
   {"ColoursMissing", [](PersistInfo::InteriorChunk& c) { c.mVertexColorsNormal.pop_back(); }},
};
} // namespace

TEST_F(InteriorSceneLightingTest, TheChunkHoldsTheDifferenceFromTheBaseAndRestoresIt)
{
   InteriorInstance* ghost = placeGhost("lampRoomGrey");
   ASSERT_NE(ghost, nullptr);
   std::unique_ptr<SceneLighting::InteriorProxy> proxy = light(ghost, {lamp()});
   const std::vector<U8> lit = ownBytes(ghost);
   ASSERT_FALSE(lit.empty());
   const Vector<ColorI> colours = ghost->getVertexColors(0);

   PersistInfo::InteriorChunk chunk;
   ASSERT_TRUE(proxy->storeToChunk(chunk));
   EXPECT_EQ(chunk.mChunkCRC, ghost->getCRC());
   ASSERT_EQ(chunk.mDetailLightMapCount.size(), 1u);
   ASSERT_EQ(chunk.mDetailLightMapCount[0], 1u);
   ASSERT_EQ(chunk.mLightMaps.size(), 1u);
   EXPECT_EQ(chunk.mDetailVertexCount[0], detail(ghost).mWindings.size());
   EXPECT_FALSE(chunk.mHasAlarmState);
   const U8* stored = chunk.mLightMaps[0]->getBits();
   for (U32 i = 0; i < lit.size(); ++i)
      ASSERT_EQ(stored[i], U8(lit[i] - 40)) << i;

   // Back to the base maps and white, then the chunk brings the lighting back.
   gInteriorLMManager.clearInstanceLightMaps(detail(ghost).mLightMapHandle, ghost->getLightMapHandle());
   ghost->getVertexColors(0).setSize(0);
   ASSERT_TRUE(proxy->restoreFromChunk(chunk));
   EXPECT_TRUE(ownBytes(ghost) == lit);
   ASSERT_EQ(ghost->getVertexColors(0).size(), colours.size());
   for (U32 i = 0; i < colours.size(); ++i)
      EXPECT_EQ(ghost->getVertexColors(0)[i], colours[i]) << i;

   // Each crafted chunk is refused whole and leaves the lit maps and colours as they were.
   for (const ChunkCase& test : ChunkCases)
   {
      PersistInfo::InteriorChunk crafted;
      ASSERT_TRUE(proxy->storeToChunk(crafted));
      test.change(crafted);
      ghost->getVertexColors(0)[0] = ColorI(1, 2, 3, 255);
      EXPECT_FALSE(proxy->restoreFromChunk(crafted)) << test.name;
      EXPECT_TRUE(ownBytes(ghost) == lit) << test.name;
      EXPECT_EQ(ghost->getVertexColors(0)[0], ColorI(1, 2, 3, 255)) << test.name;
      ghost->getVertexColors(0)[0] = colours[0];
   }

   // A cache written before vertex lighting was switched is refused.
   InteriorInstance::smVertexLighting = true;
   EXPECT_FALSE(proxy->restoreFromChunk(chunk));
}

namespace
{
/// The whole pass over two of the grey rooms under a sun, the second turned a quarter round so
/// that the sun lights other faces of it, on the local client, with its cache file.
class InteriorScenePassTest : public InteriorSceneLightingTest
{
protected:
   void SetUp() override
   {
      InteriorSceneLightingTest::SetUp();
      Con::evaluate("new Sun(PassSun) { azimuth = 30; elevation = 40; color = \"0.7 0.7 0.7 1\";"
                    " ambient = \"0.2 0.2 0.2 1\"; };");
      mFirst = placeGhost("lampRoomGrey", Point3F(0, 0, 0));
      mFirstServer = mObjects.back();
      mSecondServer = placeTurned();
      exchange(6);
      mSecond = ghostOf(mSecondServer);
      mClient->storeMissionCRC(1000);
      Con::setVariable("$Client::MissionFile", (mScratch + "/pass.mis").c_str());
   }

   /// The second room: at 40 on x, turned a quarter round.
   InteriorInstance* placeTurned()
   {
      InteriorInstance* room = place("lampRoomGrey", Point3F(40, 0, 0));
      room->setTransform(MatrixF(Point3F(0, 0, M_PI_F / 2), Point3F(40, 0, 0)));
      return room;
   }

   static void runPass()
   {
      for (U32 i = 0; i < 2000 && SceneLighting::isLighting(); i++)
         Sim::advanceTime(1);
   }

   /// The cache files the pass wrote beside the mission.
   std::vector<std::string> cacheFiles() const
   {
      std::vector<std::string> out;
      for (const auto& entry : std::filesystem::directory_iterator(mScratch))
         if (entry.path().extension() == ".ml")
            out.push_back(entry.path().string());
      return out;
   }

   InteriorInstance* mFirst = nullptr;
   InteriorInstance* mSecond = nullptr;
   SimObjectPtr<SceneObject> mFirstServer;
   SimObjectPtr<InteriorInstance> mSecondServer;
};
} // namespace

TEST_F(InteriorScenePassTest, ThePassWritesEachRoomsChunkAndAReloadGivesEachItsOwnLighting)
{
   ASSERT_NE(mFirst, nullptr);
   ASSERT_NE(mSecond, nullptr);
   SceneLighting::lightScene(StringTable->insert(""), SceneLighting::Normal);
   runPass();
   ASSERT_FALSE(SceneLighting::isLighting());
   const std::vector<U8> first = ownBytes(mFirst), second = ownBytes(mSecond);
   ASSERT_FALSE(first.empty());
   ASSERT_FALSE(second.empty());
   EXPECT_FALSE(first == second) << "the turned room should be lit on other faces";
   const Vector<ColorI> firstColours = mFirst->getVertexColors(0);

   // The file as its Python twin reads it: the mission chunk and one interior chunk per room,
   // whose light-map block holds one 64 x 64 image and whose colours inflate to the layout.
   const std::vector<std::string> files = cacheFiles();
   ASSERT_EQ(files.size(), 1u);
   const std::string dump = runCommand("python3 " VELMAR_TEST_ROOT "/lightingSystem/data/lightingCache.py dump " +
                                       files[0] + " stored=0,37,37 stored=0,20,5");
   const U32 windings = detail(mFirst).mWindings.size();
   const std::string chunk = "chunk 1 crc " + std::to_string(mFirst->getCRC()) + " lightmaps ";
   const std::string colours = " colours " + std::to_string(8 + 4 + windings * 4) + " stored ";
   size_t at = dump.find(chunk);
   ASSERT_NE(at, std::string::npos) << dump;
   EXPECT_NE(dump.find(colours, at), std::string::npos) << dump;
   EXPECT_NE(dump.find(chunk, at + 1), std::string::npos) << dump;
   EXPECT_EQ(dump.rfind("version 17 chunks 3", 0), 0u) << dump;
   // Each stored image is its room's own map less the file's (grey 40), byte by byte, as the
   // Python twin decodes it: the floor's middle (which the sun does not reach) and the roof's
   // outside; the chunks in the pass's order, the room nearer the origin first.
   const auto stored = [&](const std::vector<U8>& own) {
      return " stored 0:64x64 (0:37,37)=" + std::to_string(U8(own[(37 * MapSize + 37) * 3] - 40)) +
             " (0:20,5)=" + std::to_string(U8(own[(5 * MapSize + 20) * 3] - 40)) + "\n";
   };
   const size_t firstAt = dump.find(stored(first));
   ASSERT_NE(firstAt, std::string::npos) << stored(first) << "\n" << dump;
   EXPECT_NE(dump.find(stored(second), firstAt + 1), std::string::npos) << stored(second) << "\n" << dump;

   // Back to the base maps; the next start loads the file and each room gets its own maps.
   for (InteriorInstance* room : {mFirst, mSecond})
   {
      gInteriorLMManager.clearInstanceLightMaps(detail(room).mLightMapHandle, room->getLightMapHandle());
      room->buildVertexColorSets();
   }
   EXPECT_FALSE(SceneLighting::lightScene(StringTable->insert(""), SceneLighting::Normal));
   EXPECT_TRUE(ownBytes(mFirst) == first);
   EXPECT_TRUE(ownBytes(mSecond) == second);

   // With vertex lighting on, the load skips the light maps and restores the same colours.
   gInteriorLMManager.clearInstanceLightMaps(detail(mFirst).mLightMapHandle, mFirst->getLightMapHandle());
   mFirst->buildVertexColorSets();
   InteriorInstance::smVertexLighting = true;
   EXPECT_FALSE(SceneLighting::lightScene(StringTable->insert(""), SceneLighting::Normal));
   EXPECT_TRUE(ownBytes(mFirst).empty());
   ASSERT_EQ(mFirst->getVertexColors(0).size(), firstColours.size());
   for (U32 i = 0; i < firstColours.size(); ++i)
      EXPECT_EQ(mFirst->getVertexColors(0)[i], firstColours[i]) << i;
}

// The same two rooms declared the other way round on the next start: their ghosts arrive in the
// other order, and the cache still gives each room its own lighting (the chunks follow the
// rooms' places, never the order the ghosts came in).
TEST_F(InteriorScenePassTest, RoomsDeclaredInTheOtherOrderKeepTheirOwnLightingFromTheCache)
{
   ASSERT_NE(mFirst, nullptr);
   ASSERT_NE(mSecond, nullptr);
   SceneLighting::lightScene(StringTable->insert(""), SceneLighting::Normal);
   runPass();
   ASSERT_FALSE(SceneLighting::isLighting());
   const std::vector<U8> plain = ownBytes(mFirst), turned = ownBytes(mSecond);
   ASSERT_FALSE(plain == turned);
   ASSERT_EQ(cacheFiles().size(), 1u);

   mFirstServer->deleteObject();
   mSecondServer->deleteObject();
   exchange(6);
   InteriorInstance* turnedServer = placeTurned();
   InteriorInstance* plainServer = place("lampRoomGrey", Point3F(0, 0, 0));
   exchange(6);
   InteriorInstance* turnedGhost = ghostOf(turnedServer);
   InteriorInstance* plainGhost = ghostOf(plainServer);
   ASSERT_NE(turnedGhost, nullptr);
   ASSERT_NE(plainGhost, nullptr);
   ASSERT_LT(turnedGhost->getId(), plainGhost->getId()) << "the turned room's ghost should come first";
   EXPECT_TRUE(ownBytes(plainGhost).empty());

   EXPECT_FALSE(SceneLighting::lightScene(StringTable->insert(""), SceneLighting::Normal));
   EXPECT_TRUE(ownBytes(plainGhost) == plain);
   EXPECT_TRUE(ownBytes(turnedGhost) == turned);
   EXPECT_EQ(cacheFiles().size(), 1u);
}

// With the relight filter on, a relight after the sun changed lights only the room within the
// cube round the editor camera; the other keeps its earlier lighting, and the file the relight
// wrote gives both rooms back as they were after it.
TEST_F(InteriorScenePassTest, TheRelightFilterRelightsOnlyTheRoomNearTheEditorCamera)
{
   ASSERT_NE(mFirst, nullptr);
   ASSERT_NE(mSecond, nullptr);
   SceneLighting::lightScene(StringTable->insert(""), SceneLighting::Normal);
   runPass();
   const std::vector<U8> first = ownBytes(mFirst), second = ownBytes(mSecond);
   ASSERT_FALSE(first.empty());
   ASSERT_FALSE(second.empty());

   SimObject* sun = Sim::findObject("PassSun");
   ASSERT_NE(sun, nullptr);
   Sun* clientSun = dynamic_cast<Sun*>(mClient->resolveGhost(mServer->getGhostIndex(static_cast<NetObject*>(sun))));
   ASSERT_NE(clientSun, nullptr);
   clientSun->setDataField(StringTable->insert("color"), nullptr, "1 0.4 0.2 1");
   const EditorCameraState saved = gEditorCamera;
   gEditorCamera.position.set(0.0f, 0.0f, 2.0f);
   LightManager::initPrefs();
   Con::evaluate("$SceneLighting::qfFilterRelight = 1; $SceneLighting::qfFilterRelightByDistanceRadius = 10;");
   SceneLighting::lightScene(StringTable->insert(""), SceneLighting::ForceWritable);
   runPass();
   Con::evaluate("$SceneLighting::qfFilterRelight = 0; $SceneLighting::qfFilterRelightByDistanceRadius = 60;");
   gEditorCamera = saved;
   ASSERT_FALSE(SceneLighting::isLighting());
   const std::vector<U8> relit = ownBytes(mFirst);
   EXPECT_FALSE(relit == first) << "the room by the camera should take the sun's new colour";
   EXPECT_TRUE(ownBytes(mSecond) == second);

   ASSERT_EQ(cacheFiles().size(), 1u);
   for (InteriorInstance* room : {mFirst, mSecond})
   {
      gInteriorLMManager.clearInstanceLightMaps(detail(room).mLightMapHandle, room->getLightMapHandle());
      room->buildVertexColorSets();
   }
   EXPECT_FALSE(SceneLighting::lightScene(StringTable->insert(""), SceneLighting::Normal));
   EXPECT_TRUE(ownBytes(mFirst) == relit);
   EXPECT_TRUE(ownBytes(mSecond) == second);
}
