// Zodiacs and zodiac planes as the client scene draws them, in a real window under a virtual X
// server (a 90 degree view of 800 x 600: at depth d a unit spans 400 / d pixels). The worlds are
// the terrain tests' flat ground (its top at z 0, in a grey material) and the interior tests'
// slab ([-4, 4] x [-2, 2] x [-1, 0] about its placement), each a client copy made from its
// server object's update. Each test lists its zodiacs for one frame and reads the back buffer: a
// red disc (a red circle on a clear texture) of radius r about its point on the ground and none
// beyond r, nor beyond its camera distance; on the slab the floor takes it and, with the default
// gradient range, the wall does not, and a slab that ignores zodiacs takes none; a subtractive
// zodiac takes the red out of the ground and a subtractive plane over a white clear leaves cyan;
// a plane of radius 2 facing up 10 units below the camera is a 160-pixel red square about the
// view's centre, and one-sided it is culled from below. A terrain block that ignores zodiacs,
// drawn before or after one that takes them, shows none of the other's polygons; a zodiac residue
// stays at full strength for its residue time and then fades out linearly, read on screen at
// times of the residue manager's own clock (virtual milliseconds, stepped by the test).
#include "../gui/canvasPixels.h"
#include "../terrain/terrainDisplayFixture.h"
#include "interior/interiorInstance.h"
#include "interior/interiorResource.h"
#include "zph/ce/zphZodiac.h"
#include "zph/ce/zphZodiacMgr.h"
#include "zph/ce/zphZodiacPlane.h"
#include "zph/zephrane.h"
#include "zph/zphResidueMgr.h"

namespace
{
U32 sResidueNow = 0;
U32 residueClock() { return sResidueNow; }

class ZodiacDisplayTest : public TerrainDisplayTest
{
protected:
   static void SetUpTestSuite()
   {
      TerrainDisplayTest::SetUpTestSuite();
      ResourceManager->registerExtension(".dif", InteriorResource::create);
   }

   void SetUp() override
   {
      TerrainDisplayTest::SetUp();
      for (const char* name : {"z.png", "red.png"})
         addFile(name, std::string(VELMAR_TEST_DATA) + "/zodiac/" + name);
      addFile("slab.png", std::string(VELMAR_TEST_DATA) + "/zodiac/grey100.png");
      addFile("slab.dif", std::string(VELMAR_DIF_DIR) + "/slab.dif");
      const std::string z = mDirectory + "/z", red = mDirectory + "/red";
      Con::evaluate(("datablock zphZodiacData(GroundRune) { texture = \"" + z + "\"; radius = 2; };"
                     "datablock zphZodiacData(NearRune) { texture = \"" + z + "\"; radius = 2; distanceMax = 8;"
                     " distanceFalloff = 4; };"
                     "datablock zphZodiacData(FloorRune) { texture = \"" + z + "\"; radius = 1.5;"
                     " useGradientRange = true; };"
                     "datablock zphZodiacData(EveryFaceRune) { texture = \"" + z + "\"; radius = 1.5; };"
                     "datablock zphZodiacData(DarkRune) { texture = \"" + red + "\"; radius = 2;"
                     " blend = subtractive; };"
                     "datablock zphZodiacPlaneData(TwoSidedGlyph) { texture = \"" + red + "\"; radius = 2; };"
                     "datablock zphZodiacPlaneData(OneSidedGlyph) { texture = \"" + red + "\"; radius = 2;"
                     " doubleSided = false; };"
                     "datablock zphZodiacPlaneData(DarkGlyph) { texture = \"" + red + "\"; radius = 2;"
                     " blend = subtractive; };")
                       .c_str(),
                    false, nullptr);
      for (const char* name : {"GroundRune", "NearRune", "FloorRune", "EveryFaceRune", "DarkRune", "TwoSidedGlyph",
                               "OneSidedGlyph", "DarkGlyph"})
      {
         SimDataBlock* data = dynamic_cast<SimDataBlock*>(Sim::findObject(name));
         ASSERT_NE(data, nullptr) << name;
         mObjects.push_back(data->getId());
         char error[256] = "";
         ASSERT_TRUE(data->preload(false, error)) << name << ": " << error;
      }
      zphZodiacMgr::clear();
   }

   void TearDown() override
   {
      // Residues hold the test's datablocks, and a test may have put the manager on its clock.
      if (zphResidueMgr* residues = Zephrane::getResidueMgr())
      {
         residues->clear();
         residues->setClock(Platform::getVirtualMilliseconds);
      }
      zphZodiacMgr::clear();
      TerrainDisplayTest::TearDown();
   }

   template <class T> static T* data(const char* name)
   {
      T* found = nullptr;
      Sim::findObject(name, found);
      return found;
   }

   /// The slab placed at the position on the server, and its client copy.
   InteriorInstance* addSlab(const Point3F& position, bool ignoreZodiacs = false)
   {
      InteriorInstance* server = new InteriorInstance;
      server->setDataField(StringTable->insert("interiorFile"), nullptr, (mDirectory + "/slab.dif").c_str());
      server->setDataField(StringTable->insert("ignoreZodiacs"), nullptr, ignoreZodiacs ? "1" : "0");
      MatrixF placement(true);
      placement.setPosition(position);
      server->setTransform(placement);
      EXPECT_TRUE(server->registerObject());
      mObjects.push_back(server->getId());
      std::vector<U8> buffer(1 << 12);
      BitStream out(buffer.data(), S32(buffer.size()));
      server->packUpdate(nullptr, InteriorInstance::InitialMask | InteriorInstance::PlacementMask, &out);
      BitStream in(buffer.data(), S32(buffer.size()));
      InteriorInstance* ghost = new InteriorInstance;
      ghost->setNetFlags(NetObject::IsGhost);
      ghost->unpackUpdate(nullptr, &in);
      if (!ghost->registerObject())
      {
         delete ghost;
         ADD_FAILURE() << "the slab's client copy";
         return nullptr;
      }
      mObjects.push_back(ghost->getId());
      return ghost;
   }

   /// A client plane of the datablock at the position.
   zphZodiacPlane* addPlane(const char* dataName, const Point3F& position)
   {
      zphZodiacPlane* plane = new zphZodiacPlane;
      plane->setDataBlock(data<zphZodiacPlaneData>(dataName));
      plane->currentRadius = 2;
      MatrixF placement(true);
      placement.setPosition(position);
      plane->setTransform(placement);
      if (!plane->registerObject())
      {
         delete plane;
         ADD_FAILURE() << dataName;
         return nullptr;
      }
      mObjects.push_back(plane->getId());
      return plane;
   }

   /// A camera at the world position looking straight up (screen up is world +y).
   static MatrixF lookingUp(const Point3F& position)
   {
      MatrixF camera(true);
      camera[0] = -1, camera[1] = 0, camera[2] = 0;
      camera[4] = 0, camera[5] = 0, camera[6] = 1;
      camera[8] = 0, camera[9] = 1, camera[10] = 0;
      camera.setPosition(position);
      return camera;
   }

   /// The pixel of a world point seen from a camera looking straight down from the position.
   static ColorI below(const Point3F& camera, F32 x, F32 y, F32 z = 0)
   {
      const F32 depth = camera.z - z;
      return pixelAt(400 + S32(400.0f * (x - camera.x) / depth), 300 - S32(400.0f * (y - camera.y) / depth));
   }

   static ColorI pixelAt(S32 x, S32 y)
   {
      U8 rgba[4] = {};
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(x, Height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
      return ColorI(rgba[0], rgba[1], rgba[2], 255);
   }

   static bool isRed(const ColorI& c) { return c.red > 200 && c.green < 40 && c.blue < 40; }

   /// The first and last red pixel along the row or column through the view's centre.
   static std::pair<S32, S32> redSpan(bool row)
   {
      S32 first = -1, last = -1;
      for (S32 i = 0; i < (row ? Width : Height); i++)
         if (isRed(row ? pixelAt(i, 300) : pixelAt(400, i)))
         {
            first = first < 0 ? i : first;
            last = i;
         }
      return {first, last};
   }
};

TEST_F(ZodiacDisplayTest, ARedDiscOfItsRadiusLiesOnTheGround)
{
   ASSERT_TRUE(addBlock("flat", {{"grass", "zodiac/grey100.png"}}));
   const Point3F eye(0, 0, 10);
   settleFrom(lookingDown(eye));
   const ColorI ground = below(eye, 0, 0);
   ASSERT_FALSE(isRed(ground)) << "the bare ground is not red";
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 2, ColorF(1, 1, 1, 1), 0, data<zphZodiacData>("GroundRune"));
   renderFrom(lookingDown(eye));
   EXPECT_TRUE(isRed(below(eye, 0, 0)));
   EXPECT_TRUE(isRed(below(eye, 1.5f, 0))) << "within the radius";
   EXPECT_TRUE(isRed(below(eye, 0, -1.5f)));
   // Beyond the radius the clamped edge shows: clear off the circle's four touching points.
   EXPECT_TRUE(nearColour(below(eye, 2.4f, 1.2f), ground, 3)) << "the ground beyond the radius";
   EXPECT_TRUE(nearColour(below(eye, 1.8f, 1.8f), ground, 3)) << "a disc, not its square";

   zphZodiacMgr::clear();
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 2, ColorF(1, 1, 1, 1), 0, data<zphZodiacData>("NearRune"));
   renderFrom(lookingDown(eye));
   EXPECT_TRUE(nearColour(below(eye, 0, 0), ground, 3)) << "10 units away, beyond its distance of 8";
}

TEST_F(ZodiacDisplayTest, ASubtractiveZodiacTakesTheRedOutOfTheGround)
{
   ASSERT_TRUE(addBlock("flat", {{"grass", "zodiac/grey100.png"}}));
   const Point3F eye(0, 0, 10);
   settleFrom(lookingDown(eye));
   const ColorI ground = below(eye, 0, 0);
   ASSERT_GT(ground.red, 20) << "something to take out";
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 2, ColorF(1, 1, 1, 1), 0, data<zphZodiacData>("DarkRune"));
   renderFrom(lookingDown(eye));
   const ColorI under = below(eye, 0, 0);
   EXPECT_LE(under.red, 2);
   EXPECT_NEAR(under.green, ground.green, 3) << "green and blue stay";
   EXPECT_NEAR(under.blue, ground.blue, 3);
}

TEST_F(ZodiacDisplayTest, OnTheSlabTheFloorTakesItAndTheWallOnlyWithoutTheGradientRange)
{
   // The slab's top at z 1 over [16, 24] x [18, 22]; its front wall faces -y at y = 18.
   ASSERT_TRUE(addSlab(Point3F(20, 20, 1)));
   const Point3F above(20, 19, 11);
   const MatrixF facingTheWall = lookingNorth(Point3F(20, 10, 0.5f), 0);
   settleFrom(lookingDown(above));
   ASSERT_FALSE(isRed(below(above, 20, 19, 1)));
   renderFrom(facingTheWall);
   const ColorI bareWall = pixelAt(400, 300);
   ASSERT_FALSE(isRed(bareWall));

   const Point3F centre(20, 18.5f, 1);
   for (const char* name : {"FloorRune", "EveryFaceRune"})
   {
      zphZodiacData* rune = data<zphZodiacData>(name);
      zphZodiacMgr::clear();
      zphZodiacMgr::addInteriorZodiac(centre, rune->radius, rune->verticalRange, ColorF(1, 1, 1, 1), 0, rune);
      renderFrom(lookingDown(above));
      EXPECT_TRUE(isRed(below(above, 20, 19, 1))) << name << ": the floor";
      renderFrom(facingTheWall);
      if (rune->useGradientRange)
         EXPECT_TRUE(nearColour(pixelAt(400, 300), bareWall, 3)) << "a wall is outside the default gradient range";
      else
         EXPECT_TRUE(isRed(pixelAt(400, 300))) << "without the range every face in reach takes it";
   }
}

TEST_F(ZodiacDisplayTest, ASlabThatIgnoresZodiacsShowsNone)
{
   ASSERT_TRUE(addSlab(Point3F(20, 20, 1), true));
   const Point3F above(20, 19, 11);
   settleFrom(lookingDown(above));
   const ColorI bare = below(above, 20, 19, 1);
   zphZodiacData* rune = data<zphZodiacData>("EveryFaceRune");
   zphZodiacMgr::addInteriorZodiac(Point3F(20, 19, 1), rune->radius, rune->verticalRange, ColorF(1, 1, 1, 1), 0, rune);
   renderFrom(lookingDown(above));
   EXPECT_TRUE(nearColour(below(above, 20, 19, 1), bare, 2));
}

TEST_F(ZodiacDisplayTest, APlaneFacingUpIsA160PixelSquareSeenFromBothSides)
{
   const Point3F at(0, 0, 100);
   ASSERT_TRUE(addPlane("TwoSidedGlyph", at));
   renderFrom(lookingDown(at + Point3F(0, 0, 10)));
   const auto [left, right] = redSpan(true);
   const auto [top, bottom] = redSpan(false);
   EXPECT_NEAR(right - left + 1, 160, 2);
   EXPECT_NEAR((left + right) / 2.0, 399.5, 2);
   EXPECT_NEAR(bottom - top + 1, 160, 2);
   EXPECT_NEAR((top + bottom) / 2.0, 299.5, 2);
   renderFrom(lookingUp(at - Point3F(0, 0, 10)));
   EXPECT_TRUE(isRed(pixelAt(400, 300))) << "two-sided: seen from below too";
}

TEST_F(ZodiacDisplayTest, AOneSidedPlaneIsCulledFromBelow)
{
   const Point3F at(0, 0, 100);
   ASSERT_TRUE(addPlane("OneSidedGlyph", at));
   renderFrom(lookingDown(at + Point3F(0, 0, 10)));
   EXPECT_TRUE(isRed(pixelAt(400, 300))) << "the side it faces";
   renderFrom(lookingUp(at - Point3F(0, 0, 10)));
   EXPECT_TRUE(nearColour(pixelAt(400, 300), ColorI(0, 0, 0), 2)) << "from below: the clear colour only";
}

TEST_F(ZodiacDisplayTest, ASubtractivePlaneOverWhiteLeavesCyan)
{
   const Point3F at(0, 0, 100);
   ASSERT_TRUE(addPlane("DarkGlyph", at));
   renderFrom(lookingDown(at + Point3F(0, 0, 10)), ColorI(255, 255, 255));
   EXPECT_TRUE(nearColour(pixelAt(400, 300), ColorI(0, 255, 255), 2));
   EXPECT_TRUE(nearColour(pixelAt(400, 100), ColorI(255, 255, 255), 2)) << "white beside it";
}

TEST_F(ZodiacDisplayTest, ABlockThatIgnoresZodiacsShowsNoneOfTheOtherBlocksPolygons)
{
   // The block that ignores zodiacs lies 1 above the other and hides it from above, so whatever
   // red shows is drawn on its own surface. Both orders of adding, so that it is drawn after the
   // other in one of them.
   for (const bool ignoringFirst : {false, true})
   {
      SCOPED_TRACE(ignoringFirst ? "the ignoring block added first" : "the ignoring block added second");
      TerrainBlock* ignoring = nullptr;
      TerrainBlock* taking = nullptr;
      for (const bool second : {false, true})
      {
         const bool makeIgnoring = second != ignoringFirst;
         TerrainBlock* block =
           addBlock("flat", {{"grass", "zodiac/grey100.png"}}, makeIgnoring ? "ignoreZodiacs = true;" : "");
         ASSERT_NE(block, nullptr);
         (makeIgnoring ? ignoring : taking) = block;
      }
      ASSERT_TRUE(ignoring->ignoresZodiacs());
      ASSERT_FALSE(taking->ignoresZodiacs());
      MatrixF raised = ignoring->getTransform();
      raised.setPosition(raised.getPosition() + Point3F(0, 0, 1));
      ignoring->setTransform(raised);

      const Point3F eye(0, 0, 10);
      settleFrom(lookingDown(eye));
      const ColorI bare = below(eye, 0, 0, 1);
      ASSERT_FALSE(isRed(bare));
      for (U32 frame = 0; frame < 2; frame++)
      {
         zphZodiacMgr::clear();
         zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 2, ColorF(1, 1, 1, 1), 0, data<zphZodiacData>("GroundRune"));
         renderFrom(lookingDown(eye));
         EXPECT_TRUE(nearColour(below(eye, 0, 0, 1), bare, 3)) << "frame " << frame;
         EXPECT_TRUE(nearColour(below(eye, 1.5f, 0, 1), bare, 3)) << "frame " << frame;
      }

      // Lowered under the other, the ignoring block hides nothing: the disc is drawn.
      raised.setPosition(raised.getPosition() - Point3F(0, 0, 2));
      ignoring->setTransform(raised);
      renderFrom(lookingDown(eye));
      EXPECT_TRUE(isRed(below(eye, 0, 0))) << "the block that takes zodiacs still draws its own";

      zphZodiacMgr::clear();
      for (SimObjectId id : mObjects)
         if (SimObject* object = Sim::findObject(id))
            if (dynamic_cast<TerrainBlock*>(object))
               object->deleteObject();
   }
}

TEST_F(ZodiacDisplayTest, AResidueStaysItsTimeThenFadesOutOnTheGround)
{
   ASSERT_TRUE(addBlock("flat", {{"grass", "zodiac/grey100.png"}}));
   const Point3F eye(0, 0, 10);
   settleFrom(lookingDown(eye));
   const ColorI ground = below(eye, 0, 0);
   ASSERT_LT(ground.green, 200) << "room to see the red come and go";
   initEffectsKit();
   zphResidueMgr* residues = Zephrane::getResidueMgr();
   ASSERT_NE(residues, nullptr);
   residues->setClock(residueClock);
   sResidueNow = 5000;
   // 2 s at full strength, then 1 s of fading, opaque white over the red disc.
   ASSERT_TRUE(zphResidueMgr::addZodiac(2.0f, 1.0f, data<zphZodiacData>("GroundRune"), Point3F(0, 0, 0), 2,
                                        ColorF(1, 1, 1, 1), 0));
   struct Moment
   {
      U32 after; ///< ms after the residue was added
      F32 strength;
   };
   for (const Moment& moment : {Moment{0, 1}, Moment{1900, 1}, Moment{2250, 0.75f}, Moment{2500, 0.5f},
                                Moment{2750, 0.25f}, Moment{3100, 0}})
   {
      sResidueNow = 5000 + moment.after;
      effectsKitFrameUpdate();
      renderFrom(lookingDown(eye));
      const ColorI seen = below(eye, 0, 0);
      // The red disc blended over the ground by the residue's alpha.
      const F32 a = moment.strength;
      EXPECT_NEAR(seen.red, ground.red + (255 - ground.red) * a, 4) << moment.after << " ms";
      EXPECT_NEAR(seen.green, ground.green * (1 - a), 4) << moment.after << " ms";
      EXPECT_NEAR(seen.blue, ground.blue * (1 - a), 4) << moment.after << " ms";
   }
   EXPECT_EQ(residues->getLiveCount(), 0u) << "released at its end";
}
} // namespace
