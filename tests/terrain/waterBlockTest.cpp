// The water block without GL: its placement snapped onto the square grid through the fluid, the
// wire-frame switch, submersion and ray casts over liquid (with the terrain's heights, its wet
// edges removed, tiling and far-out points), the terrain found by class and not by type bit, the
// liquid classes, the client-wide submerge textures, the depth alphas, and the whole state on
// the wire (hostile values clamped or refused).
#include "../printedLines.h"
#include "terrainTestFixture.h"
#include "waterUpdate.h"

#include "audio/audioEnvironment.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "terrain/waterBlock.h"
#include <cmath>
#include <limits>

namespace
{
// Joins the simulation of TerrainTest with the captured console lines of PrintedLines. No terrain
// is made here, so a test that wants one calls makeBlock before makeWater, and the others see the
// block's behaviour without a terrain: squares of 8 and an offset of 1024.
class WaterBlockTest : public TerrainTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      // The base goes first because the scene graphs and the line capture are set up on top of the
      // running simulation.
      TerrainTest::SetUp();
      SceneGraphWorld::create();
      start();
   }

   void TearDown() override
   {
      // The last network error and the camera's submerged state are static, so they would carry
      // over into the next test if they were not cleared here. Several tests leave their blocks
      // registered, which is why the simulation is torn down before the scene graphs are
      // destroyed.
      stop();
      NetConnection::clearLastError();
      WaterBlock::clearCameraSubmerged();
      TerrainTest::TearDown();
      SceneGraphWorld::destroy();
   }

   // The fields are pasted into the script's object body, so each setting must end with its own
   // semicolon. The new expression evaluates to the object's id, which findObject turns into a
   // typed pointer; when no such water block exists the answer stays null, so callers assert on it
   // first.
   static WaterBlock* makeWater(const std::string& fields)
   {
      WaterBlock* block = nullptr;
      Sim::findObject(eval("new WaterBlock() { " + fields + " }").c_str(), block);
      return block;
   }

   /// containerRayCast's answer for the water type alone.
   static std::string rayCast(const char* start, const char* end)
   {
      // The mask 16 is the single bit 1 << 4, which keeps a terrain in the same container from
      // answering the ray. A miss comes back as "0", a hit as the object's id, the point and the
      // surface normal, separated by spaces.
      return eval(std::string("containerRayCast(\"") + start + "\", \"" + end + "\", 16)");
   }

   /// What one update of the source writes, read into a fresh block.
   static void transfer(WaterBlock& source, WaterBlock& target)
   {
      // Both directions pass a null connection, and the mask has every bit set, so the update is a
      // full one. The buffer must hold all of it, texture names included.
      U8 buffer[2048];
      BitStream out(buffer, sizeof(buffer));
      source.packUpdate(nullptr, 0xFFFFFFFF, &out);
      BitStream in(buffer, sizeof(buffer));
      target.unpackUpdate(nullptr, &in);
   }
};

// One row of the placement table: the script fields that make the block, and the position expected
// back, written exactly as getPosition prints it.
struct PlacementCase
{
   // Also becomes part of the test's name, and googletest accepts only letters, digits and
   // underscores there, hence no spaces.
   const char* name;
   const char* fields;
   const char* position;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PlacementCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const PlacementCase& c, std::ostream* out)
{
   *out << c.name;
}

class WaterPlacementTest : public WaterBlockTest, public testing::WithParamInterface<PlacementCase>
{
};

// Worked on squares of 8 with offset 1024: x = 5 gives 1029 / 8 + 0.5 = 129.125, truncated to 129,
// and 129 x 8 - 1024 = 8. x = -3000 lies before square 0 and is held there, giving -1024. x = -4
// gives exactly 128 and so 0, while 3.9 gives 128.99, which also truncates to 128. The height is
// never snapped.
const PlacementCase sPlacements[] = {
   {"RotatedAndOffTheGrid", "position = \"5 -3 2\"; rotation = \"0 0 1 45\"; scale = \"100 60 10\";", "8 0 2"},
   {"BeforeTheTerrainsFirstSquare", "position = \"-3000 0 0\";", "-1024 0 0"},
   {"HalfSquaresRoundUp", "position = \"-4 3.9 -7\";", "0 0 -7"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WaterPlacementTest, testing::ValuesIn(sPlacements),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST_P(WaterPlacementTest, TheBlockStandsUnrotatedOnTheSquareGrid)
{
   WaterBlock* block = makeWater(GetParam().fields);
   ASSERT_NE(block, nullptr);
   EXPECT_EQ(eval(std::to_string(block->getId()) + ".getPosition()"), GetParam().position);
   // The identity columns show that the 45 degree rotation of the first case is dropped and that
   // the scale stays out of the matrix.
   const MatrixF& placement = block->getTransform();
   EXPECT_EQ(placement.getColumn(0), Point3F(1, 0, 0));
   EXPECT_EQ(placement.getColumn(1), Point3F(0, 1, 0));
   EXPECT_EQ(placement.getColumn(2), Point3F(0, 0, 1));
   // A later move snaps again.
   block->setTransform(MatrixF(Point3F(0, 0, 1), Point3F(13, 13, 0)));
   // 1037 / 8 + 0.5 = 130.125, so square 130 and 130 x 8 - 1024 = 16. The rotation handed in with
   // the move is dropped as well.
   EXPECT_EQ(block->getPosition(), Point3F(16, 16, 0));
   EXPECT_EQ(block->getTransform().getColumn(0), Point3F(1, 0, 0));
}

TEST_F(WaterBlockTest, ToggleWireFrameSaysWhichItNowIs)
{
   WaterBlock* block = makeWater("");
   ASSERT_NE(block, nullptr);
   const std::string id = std::to_string(block->getId());
   // The switch is checked twice over, in the printed line and in the fluid surface itself, so
   // that the message cannot drift from the state. The second call shows that it toggles back and
   // does not merely enable.
   run(id + ".toggleWireFrame();");
   EXPECT_TRUE(printed("WaterBlock wire frame ENABLED"));
   EXPECT_TRUE(block->getFluidSurface().isWireFrame());
   run(id + ".toggleWireFrame();");
   EXPECT_TRUE(printed("WaterBlock wire frame DISABLED"));
   EXPECT_FALSE(block->getFluidSurface().isWireFrame());
}

TEST_F(WaterBlockTest, RaysHitTheSurfaceFromAboveAndBelow)
{
   WaterBlock* block = makeWater("position = \"0 0 2\"; scale = \"100 60 10\";");
   ASSERT_NE(block, nullptr);
   // The surface lies at the top of the block's box: 2 + 10 = 12. The normal points up for both
   // directions of the ray, so a ray from below gets the same answer.
   const std::string hit = std::to_string(block->getId()) + " 50 30 12 0 0 1";
   EXPECT_EQ(rayCast("50 30 50", "50 30 -50"), hit);
   EXPECT_EQ(rayCast("50 30 -50", "50 30 50"), hit);
   // Wholly above, wholly below, and along the surface: no hit.
   EXPECT_EQ(rayCast("50 30 50", "50 30 13"), "0");
   // This ray starts at 11, inside the liquid, and goes down: being in the water is not a hit,
   // only crossing the surface is.
   EXPECT_EQ(rayCast("50 30 11", "50 30 -50"), "0");
   EXPECT_EQ(rayCast("10 30 12", "90 30 12"), "0");
}

TEST_F(WaterBlockTest, BeyondTheTerrainTileTheSurfaceIsThereOnlyWhileTiling)
{
   // Without a terrain the tile runs from -1024 to 1024. The block is 4000 long, so x = 3000 is
   // within its scale but beyond the tile, while x = 1000 is inside the tile and wet in both
   // passes.
   for (const bool tile : {true, false})
   {
      WaterBlock* block = makeWater(std::string("scale = \"4000 100 10\"; tile = ") + (tile ? "1" : "0") + ";");
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(rayCast("3000 50 20", "3000 50 0"), tile ? std::to_string(block->getId()) + " 3000 50 10 0 0 1" : "0")
         << tile;
      EXPECT_EQ(block->isPointSubmerged(Point3F(3000, 50, 5)), tile);
      EXPECT_TRUE(block->isPointSubmerged(Point3F(1000, 50, 5)));
      // The block has to go before the next pass, or the tiling one would still answer the ray
      // that the block without tiling must miss.
      block->deleteObject();
   }
}

TEST_F(WaterBlockTest, APointIsSubmergedUpToTheSurfaceAndNeverFarOutside)
{
   WaterBlock* block = makeWater("position = \"96 200 -4\"; scale = \"32 32 4\";");
   ASSERT_NE(block, nullptr);
   // The block spans x 96 to 128 and y 200 to 232, with its surface at -4 + 4 = 0. Both corners
   // are already on the square grid, so snapping does not move them.
   EXPECT_EQ(block->getSurfaceHeight(), 0.0f);
   // The copies repeat every 2048 units. The far negative point, moved by whole tiles, lands at
   // (-904, -856), outside the block, whereas (105 - 2048, 210 + 4096) lands back on (105, 210),
   // inside it. There is no lower limit: -300 is far below the block's bottom and still counts as
   // submerged.
   const struct
   {
      const char* name;
      Point3F point;
      bool submerged;
   } cases[] = {
      {"at the surface", Point3F(105, 210, 0), true},
      {"just above it", Point3F(105, 210, 0.001f), false},
      {"deep down", Point3F(105, 210, -300), true},
      {"beside the block", Point3F(95, 210, -1), false},
      {"far out on the negative side", Point3F(-5000, -7000, -1), false},
      {"far out in a copy of the tile", Point3F(105 - 2048, 210 + 4096, -1), true},
   };
   for (const auto& c : cases)
      EXPECT_EQ(block->isPointSubmerged(c.point), c.submerged) << c.name;
   // In terrain coordinates the offset is the caller's.
   EXPECT_TRUE(block->isPointSubmerged(Point3F(105 + 1024, 210 + 1024, -1), false));
   EXPECT_TRUE(block->isUnderwater(Point3F(105, 210, -1)));
}

TEST_F(WaterBlockTest, LiquidTypesFallIntoWaterLavaAndQuicksand)
{
   // The range runs one past each end, so -1 and 8 show that an unknown type belongs to none of
   // the three classes.
   for (S32 type = -1; type <= 8; type++)
   {
      EXPECT_EQ(WaterBlock::isWaterType(type), type >= 0 && type <= 3) << type;
      EXPECT_EQ(WaterBlock::isLavaType(type), type >= 4 && type <= 6) << type;
      EXPECT_EQ(WaterBlock::isQuicksandType(type), type == 7) << type;
   }
}

// ---- With a terrain -----------------------------------------------------------------------------

// basin.ter: ground at 100, a round basin down to 20 at the middle, and a channel 60 deep from
// the block's border at x = 0 along y = 40..44. Water over the whole tile at 60.
TEST_F(WaterBlockTest, RemovingWetEdgesDrainsTheChannelThatReachesTheBorderAndKeepsTheBasin)
{
   // The terrain must exist before the water, which is expected to have found it as soon as it is
   // made. It stays in place for both passes.
   ASSERT_NE(makeBlock(useFixture("basin")), nullptr) << lastLogLines(3);
   // The point is over grid column 30 and row 42: -1024 + 30 x 8 = -784 and -1024 + 42 x 8 = -688,
   // the middle of the channel and well away from the border. A miss there means the draining
   // followed the channel inward and did not stop at the border squares.
   const char* channelTop = "-784 -688 100";
   const char* channelBottom = "-784 -688 0";
   for (const bool remove : {true, false})
   {
      WaterBlock* block = makeWater(std::string("position = \"-1024 -1024 0\"; scale = \"2048 2048 60\"; "
                                                "removeWetEdges = ") +
                                    (remove ? "1" : "0") + ";");
      ASSERT_NE(block, nullptr);
      ASSERT_NE(block->getTerrain(), nullptr);
      const std::string id = std::to_string(block->getId());
      // The basin does not touch the border, so its water must answer in both passes, with and
      // without removal.
      EXPECT_EQ(rayCast("0 0 100", "0 0 0"), id + " 0 0 60 0 0 1") << remove;
      EXPECT_EQ(rayCast("0 0 0", "0 0 100"), id + " 0 0 60 0 0 1") << remove;
      EXPECT_EQ(rayCast(channelTop, channelBottom), remove ? "0" : id + " -784 -688 60 0 0 1") << remove;
      EXPECT_EQ(rayCast(channelBottom, channelTop), remove ? "0" : id + " -784 -688 60 0 0 1") << remove;
      // Dry ground beside the basin holds no water.
      EXPECT_FALSE(block->isPointSubmerged(Point3F(400, 400, 50)));
      // Otherwise the drained block would still be in the container when the second one is cast
      // against.
      block->deleteObject();
   }
}

TEST_F(WaterBlockTest, TheTerrainsSquaresSetTheGridAndItsOffset)
{
   ASSERT_NE(makeBlock(useFixture("flat"), "squareSize = 4;"), nullptr) << lastLogLines(3);
   WaterBlock* block = makeWater("position = \"5 -3 2\"; scale = \"10 10 10\";");
   ASSERT_NE(block, nullptr);
   // The offset is half the tile's width: 256 squares x 4 / 2 = 512.
   EXPECT_EQ(block->getTerrainOffset(), 512u);
   // On squares of 4: 517 / 4 + 0.5 and 509 / 4 + 0.5, truncated, then back by 512.
   EXPECT_EQ(block->getPosition(), Point3F(4, -4, 2));
}

/// A world object that carries the terrain's type bit without being a terrain.
class TerrainImpostor : public SceneObject
{
public:
   TerrainImpostor()
   {
      // Only the bit is set and the class stays a plain SceneObject, so a search that trusts the
      // mask would take it for a terrain.
      mTypeMask |= 1 << 2;
      // The box is so large that a search around the water block is bound to meet the impostor.
      mObjectBox.set(Point3F(-1e6f, -1e6f, -1e6f), Point3F(1e6f, 1e6f, 1e6f));
   }
};

TEST_F(WaterBlockTest, AnObjectWithTheTerrainBitIsNoTerrain)
{
   TerrainImpostor impostor;
   impostor.setTransform(MatrixF(true));
   // The impostor is put straight into the server container, the one that blocks made by script
   // belong to.
   gServerContainer.addObject(&impostor);
   WaterBlock* block = makeWater("position = \"5 -3 2\"; scale = \"10 10 10\";");
   ASSERT_NE(block, nullptr);
   EXPECT_EQ(block->getTerrain(), nullptr);
   // With no terrain accepted the block falls back to squares of 8, so 5 -3 snaps to 8 0, as it
   // does without an impostor.
   EXPECT_EQ(block->getTerrainOffset(), 1024u);
   EXPECT_EQ(block->getPosition(), Point3F(8, 0, 2));
   // The impostor lives on the stack, so it leaves the container before it goes out of scope.
   gServerContainer.removeObject(&impostor);
}

TEST_F(WaterBlockTest, DepthAlphasRiseToTheShoreDepthAndTheFadeFallsToTwiceIt)
{
   WaterBlock* block = makeWater("ShoreDepth = 20; MinAlpha = 0.2; MaxAlpha = 0.8; DepthGradient = 2;");
   ASSERT_NE(block, nullptr);
   // Alphas become bytes by truncation: 0.5 x 255 = 127.5 gives 127 and 0.3 x 255 = 76.5 gives 76.
   // Both curves agree until the shore depth; at exactly 20 the fade has already switched to its
   // falling branch and drops from near 0.8 to 0.6, or 153.
   const struct
   {
      F32 depth;
      U8 shore, fade;
   } cases[] = {
      {-5, 51, 51},   // dry ground: MinAlpha
      {0, 51, 51},
      {5, 127, 127},  // 0.2 + 0.6 x sqrt(0.25)
      {20, 204, 153}, // the shore map at MaxAlpha; the fade at MaxAlpha - MinAlpha
      {25, 204, 76},  // 0.8 - (0.2 + 0.6 x sqrt(0.25))
      {40, 204, 0},
      {400, 204, 0},
   };
   for (const auto& c : cases)
   {
      EXPECT_EQ(block->depthAlpha(c.depth, false), c.shore) << c.depth;
      EXPECT_EQ(block->depthAlpha(c.depth, true), c.fade) << c.depth;
   }
   // Values beyond 0-1 from script give bytes within 0-255, never a wrapped one.
   WaterBlock* wild = makeWater("MinAlpha = -3; MaxAlpha = 7;");
   // Scaled to a byte these alphas would be -3 x 255 = -765 and 7 x 255 = 1785, neither of which
   // fits, so they must be limited before the conversion.
   EXPECT_EQ(wild->depthAlpha(-1, false), 0);
   EXPECT_EQ(wild->depthAlpha(100, false), 255);
}

// ---- Client-wide submerge textures ------------------------------------------------------------------

class WaterTextureTest : public WaterBlockTest
{
protected:
   void SetUp() override
   {
      WaterBlockTest::SetUp();
      // The texture manager and the PNG loader have to be ready before a client block registers,
      // since that is when it loads its textures.
      TextureManager::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      addFile("lavaA.png", readBytes(VELMAR_TEST_DATA "/grass.png"));
      addFile("lavaB.png", readBytes(VELMAR_TEST_DATA "/rock.png"));
   }

   void TearDown() override
   {
      // The reverse of SetUp: the texture manager outlives the base teardown, so whatever that
      // still releases finds it there.
      WaterBlockTest::TearDown();
      TextureManager::destroy();
   }

   /// A client block made as a ghost with the submerge texture; null when refused.
   WaterBlock* clientBlock(const std::string& submerge)
   {
      WaterBlock* block = new WaterBlock;
      // The flag must be set before registerObject, because registration is where the block
      // decides between its server and client side.
      block->setNetFlags(NetObject::IsGhost);
      block->setDataField(StringTable->insert("submergeTexture"), "0", submerge.c_str());
      if (!block->registerObject())
      {
         // A block that failed to register is not owned by the simulation, so it is deleted here
         // and not with deleteObject.
         delete block;
         return nullptr;
      }
      return block;
   }
};

// The submerge textures are static and shared by all blocks, with the latest one to register
// winning. A block that leaves may therefore clear a slot only while it still holds its own
// texture.
TEST_F(WaterTextureTest, ABlockLeavingTakesOnlyItsOwnSubmergeTexturesWithIt)
{
   WaterBlock* first = clientBlock(at("lavaA.png"));
   ASSERT_NE(first, nullptr);
   const TextureHandle firstTexture = WaterBlock::getSubmergeTexture(0);
   WaterBlock* second = clientBlock(at("lavaB.png"));
   ASSERT_NE(second, nullptr);
   EXPECT_NE(WaterBlock::getSubmergeTexture(0).getObject(), firstTexture.getObject());
   const TextureHandle secondTexture = WaterBlock::getSubmergeTexture(0);
   ASSERT_FALSE(secondTexture.isNull());
   first->deleteObject();
   // The first block goes while the second one's texture is in the slot, so the slot must be left
   // untouched.
   EXPECT_EQ(WaterBlock::getSubmergeTexture(0).getObject(), secondTexture.getObject());
   second->deleteObject();
   EXPECT_TRUE(WaterBlock::getSubmergeTexture(0).isNull());
   EXPECT_TRUE(WaterBlock::getSubmergeTexture(2).isNull());
}

TEST_F(WaterTextureTest, AMissingSubmergeTextureRefusesTheGhostOfARemoteServer)
{
   // SetUp adds only lavaA.png and lavaB.png, so this load fails, registration is refused and
   // clientBlock answers null.
   EXPECT_EQ(clientBlock(at("missing.png")), nullptr);
   WaterBlock* unnamed = clientBlock("");
   ASSERT_NE(unnamed, nullptr);
   // Zero-filled depth maps until a terrain fills them.
   ASSERT_NE(unnamed->getShoreMap(), nullptr);
   EXPECT_EQ(unnamed->getShoreMap()->getWidth(), 512u);
   EXPECT_EQ(unnamed->getShoreMap()->getAddress(300, 300)[3], 0);
}

// ---- The wire ---------------------------------------------------------------------------------------

TEST_F(WaterBlockTest, AnUpdateCarriesTheWholeStateAndNamesTheDefaultNormalMap)
{
   // The datablock comes before the pond, whose audioEnvironment field names it.
   run("datablock AudioEnvironment(Cave) { note = \"a cave\"; };");
   AudioEnvironment* environment = dynamic_cast<AudioEnvironment*>(Sim::findObject("Cave"));
   ASSERT_NE(environment, nullptr);
   WaterBlock* pond = makeWater(
      "liquidType = \"HotLava\"; density = 2.5; viscosity = 3; ReflectionSize = 256; Refract = true; "
      "scale = \"16 24 4\"; position = \"96 200 -4\"; surfaceTexture = \"a.png\"; ShoreTexture = \"b.png\"; "
      "envMapOverTexture = \"c.png\"; envMapUnderTexture = \"d.png\"; specularMaskTex = \"e.png\"; "
      "submergeTexture[0] = \"f.png\"; submergeTexture[1] = \"g.png\"; UseShader = false; UseDepthMask = false; "
      "waveMagnitude = 2; surfaceOpacity = 0.5; envMapIntensity = 0.25; TessSurface = 7; TessShore = 8; "
      "SurfaceParallax = 0.75; FlowAngle = 30; FlowRate = 2; DistortGridScale = 0.2; DistortMag = 0.3; "
      "DistortTime = 4; ShoreDepth = 12; DepthGradient = 3; MinAlpha = 0.1; MaxAlpha = 0.9; tile = false; "
      "removeWetEdges = true; specularColor = \"1 0.5 0 1\"; specularPower = 9; audioEnvironment = Cave;");
   ASSERT_NE(pond, nullptr);
   WaterBlock ghost;
   // The ghost is never registered, so what it shows afterwards comes from unpackUpdate alone.
   transfer(*pond, ghost);
   EXPECT_FALSE(NetConnection::hasLastError());
   // These fields must survive as identical text. specularColor is left out because it loses
   // precision on the way, and NormalMapTexture because the script never sets it; both are checked
   // on their own below.
   const char* const fields[] = {"liquidType", "density", "viscosity", "ReflectionSize", "Refract", "scale",
                                 "position", "surfaceTexture", "ShoreTexture", "envMapOverTexture",
                                 "envMapUnderTexture", "specularMaskTex", "UseShader", "UseDepthMask",
                                 "waveMagnitude", "surfaceOpacity", "envMapIntensity", "TessSurface", "TessShore",
                                 "SurfaceParallax", "FlowAngle", "FlowRate", "DistortGridScale", "DistortMag",
                                 "DistortTime", "ShoreDepth", "DepthGradient", "MinAlpha", "MaxAlpha", "tile",
                                 "removeWetEdges", "specularPower", "audioEnvironment"};
   for (const char* field : fields)
      EXPECT_STREQ(ghost.getDataField(StringTable->insert(field), nullptr),
                   pond->getDataField(StringTable->insert(field), nullptr))
         << field;
   for (const char* index : {"0", "1"})
      EXPECT_STREQ(ghost.getDataField(StringTable->insert("submergeTexture"), index),
                   pond->getDataField(StringTable->insert("submergeTexture"), index));
   // The colour travels as bytes.
   EXPECT_STREQ(ghost.getDataField(StringTable->insert("specularColor"), nullptr), "1 0.501961 0 1");
   EXPECT_STREQ(pond->getDataField(StringTable->insert("NormalMapTexture"), nullptr), WaterBlock::DefaultNormalMap);
   EXPECT_STREQ(ghost.getDataField(StringTable->insert("NormalMapTexture"), nullptr), WaterBlock::DefaultNormalMap);
   EXPECT_EQ(ghost.getAudioEnvironment(), environment);
   // The placement arrived too, not just the field values: the block covers x 96 to 112 and y 200
   // to 224 with its surface at 0.
   EXPECT_TRUE(ghost.isPointSubmerged(Point3F(100, 210, -2)));
}

TEST_F(WaterBlockTest, HostileUpdatesAreClampedOrRefused)
{
   const auto receive = [](const WaterUpdate& update, WaterBlock& target) {
      U8 buffer[2048];
      BitStream out(buffer, sizeof(buffer));
      update.write(out);
      // The reading stream ends where the writing one stopped, so an update that asks for more
      // than was sent runs out of data.
      BitStream in(buffer, S32(out.getPosition()));
      target.unpackUpdate(nullptr, &in);
   };

   // A liquid beyond the known ones is water, depth alphas outside 0-1 (NaN among them) are
   // clamped, and an audio environment id naming something else is none.
   run("datablock SimDataBlock(NotAnEnvironment) { note = \"no cave\"; };");
   // A datablock of the wrong class: its id resolves to a real object, so the receiver has to
   // check the type and not merely that the object exists.
   SimObject* notAnEnvironment = Sim::findObject("NotAnEnvironment");
   ASSERT_NE(notAnEnvironment, nullptr);
   WaterUpdate update;
   update.liquidType = 12;
   update.minAlpha = std::numeric_limits<F32>::quiet_NaN();
   update.maxAlpha = 3;
   update.audioEnvironmentId = S32(notAnEnvironment->getId());
   WaterBlock ghost;
   receive(update, ghost);
   // Clamping is silent; only a refused update leaves an error.
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(ghost.getLiquidType(), WaterBlock::Water);
   EXPECT_STREQ(ghost.getDataField(StringTable->insert("MinAlpha"), nullptr), "0");
   EXPECT_STREQ(ghost.getDataField(StringTable->insert("MaxAlpha"), nullptr), "1");
   EXPECT_EQ(ghost.getAudioEnvironment(), nullptr);

   // No scale component may be 0, and nothing that reaches the placement, a divisor or a GL call
   // may be NaN or infinite.
   const F32 nan = std::numeric_limits<F32>::quiet_NaN(), inf = std::numeric_limits<F32>::infinity();
   const struct
   {
      const char* name;
      // The value is passed as an argument because only a lambda without captures converts to a
      // plain function pointer.
      void (*spoil)(WaterUpdate&, F32);
      F32 value;
   } cases[] = {
      {"scale 0", [](WaterUpdate& u, F32 v) { u.scale.y = v; }, 0.0f},
      {"scale NaN", [](WaterUpdate& u, F32 v) { u.scale.x = v; }, nan},
      {"position infinite", [](WaterUpdate& u, F32 v) { u.position.z = v; }, inf},
      {"shore depth NaN", [](WaterUpdate& u, F32 v) { u.shoreDepth = v; }, nan},
      {"distortion time infinite", [](WaterUpdate& u, F32 v) { u.distortTime = v; }, inf},
      {"wave magnitude NaN", [](WaterUpdate& u, F32 v) { u.waveMagnitude = v; }, nan},
   };
   for (const auto& c : cases)
   {
      // Cleared for each case, or the error of the one before would satisfy the check.
      NetConnection::clearLastError();
      WaterUpdate bad;
      // Lava differs from the OceanWater a new block starts with, so a refused update that had
      // been partly applied would show in the liquid type.
      bad.liquidType = WaterBlock::Lava;
      c.spoil(bad, c.value);
      WaterBlock target;
      receive(bad, target);
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet WaterBlock::unpackUpdate()") << c.name;
      EXPECT_EQ(target.getLiquidType(), WaterBlock::OceanWater) << c.name;
   }

   // A truncated update is refused too.
   NetConnection::clearLastError();
   U8 buffer[2048];
   BitStream out(buffer, sizeof(buffer));
   WaterUpdate().write(out);
   // Half of the bytes of an otherwise valid update, so running out of data is the only reason to
   // refuse it.
   BitStream in(buffer, S32(out.getPosition()) / 2);
   WaterBlock target;
   target.unpackUpdate(nullptr, &in);
   EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet WaterBlock::unpackUpdate()");
}
} // namespace
