// The water block: which points are under its surface, the three liquid classes, and its
// network state (every update whole; values a server cannot send refused or read as water).
#include "../console/simTestFixture.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "terrain/waterBlock.h"
#include <cmath>
#include <limits>

namespace
{
class WaterBlockTest : public SimTest
{
protected:
   void TearDown() override
   {
      NetConnection::clearLastError();
      WaterBlock::clearCameraSubmerged();
      SimTest::TearDown();
   }

   /// A block of 10 x 20 x 4 at (100, 200, -4): its surface lies at height 0.
   static void place(WaterBlock& block)
   {
      block.setScale(Point3F(10, 20, 4));
      block.setPosition(Point3F(100, 200, -4));
   }

   /// What one update of the source writes, read into a fresh block.
   static void transfer(WaterBlock& source, WaterBlock& target)
   {
      U8 buffer[512];
      BitStream out(buffer, sizeof(buffer));
      source.packUpdate(nullptr, 0xFFFFFFFF, &out);
      BitStream in(buffer, sizeof(buffer));
      target.unpackUpdate(nullptr, &in);
   }
};

struct PointCase
{
   const char* name;
   Point3F point;
   bool submerged;
};
} // namespace

TEST_F(WaterBlockTest, APointIsSubmergedUpToTheSurfaceWithinTheBlocksArea)
{
   WaterBlock block;
   place(block);
   EXPECT_EQ(block.getSurfaceHeight(), 0.0f);
   const PointCase cases[] = {
      {"at the surface", Point3F(105, 210, 0), true},
      {"just above it", Point3F(105, 210, 0.001f), false},
      {"deep down", Point3F(105, 210, -3.5f), true},
      {"on the far corner", Point3F(110, 220, -1), true},
      {"beside the block", Point3F(99.9f, 210, -1), false},
      {"beyond its far side", Point3F(105, 220.1f, -1), false},
   };
   for (const PointCase& c : cases)
      EXPECT_EQ(block.isPointSubmerged(c.point), c.submerged) << c.name;
}

TEST_F(WaterBlockTest, LiquidTypesFallIntoWaterLavaAndQuicksand)
{
   for (S32 type = -1; type <= 8; type++)
   {
      EXPECT_EQ(WaterBlock::isWaterType(type), type >= 0 && type <= 3) << type;
      EXPECT_EQ(WaterBlock::isLavaType(type), type >= 4 && type <= 6) << type;
      EXPECT_EQ(WaterBlock::isQuicksandType(type), type == 7) << type;
   }
}

TEST_F(WaterBlockTest, TheScriptNamesTheLiquidAndAnUpdateCarriesTheWholeState)
{
   run("new WaterBlock(Pond) { liquidType = \"HotLava\"; density = 2.5; viscosity = 3; ReflectionSize = 256; "
       "Refract = true; scale = \"10 20 4\"; position = \"100 200 -4\"; };");
   WaterBlock* pond = dynamic_cast<WaterBlock*>(Sim::findObject("Pond"));
   ASSERT_NE(pond, nullptr);
   EXPECT_EQ(pond->getLiquidType(), WaterBlock::HotLava);
   EXPECT_EQ(pond->getSurfaceHeight(), 0.0f);

   WaterBlock ghost;
   transfer(*pond, ghost);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(ghost.getLiquidType(), WaterBlock::HotLava);
   EXPECT_EQ(ghost.getDensity(), 2.5f);
   EXPECT_EQ(ghost.getViscosity(), 3.0f);
   EXPECT_EQ(ghost.getReflectionSize(), 256);
   EXPECT_TRUE(ghost.getRefract());
   EXPECT_EQ(ghost.getSurfaceHeight(), 0.0f);
   EXPECT_TRUE(ghost.isPointSubmerged(Point3F(109, 219, -2)));
}

TEST_F(WaterBlockTest, AnUnknownLiquidReadsAsWaterAndAnUnusableScaleFailsThePacket)
{
   // Updates as a damaged or hostile server could write them, field by field.
   const auto update = [](const Point3F& scale, S32 liquidType, WaterBlock& target) {
      U8 buffer[512];
      BitStream out(buffer, sizeof(buffer));
      out.writeAffineTransform(MatrixF(true));
      out.write(scale.x);
      out.write(scale.y);
      out.write(scale.z);
      out.write(S32(0));
      out.writeFlag(false);
      out.writeString("");
      out.writeString("");
      out.write(liquidType);
      out.write(1.0f);
      out.write(15.0f);
      BitStream in(buffer, sizeof(buffer));
      target.unpackUpdate(nullptr, &in);
   };
   WaterBlock ghost;
   update(Point3F(1, 1, 1), 12, ghost);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(ghost.getLiquidType(), WaterBlock::Water);

   for (const F32 bad : {0.0f, std::numeric_limits<F32>::quiet_NaN(), std::numeric_limits<F32>::infinity()})
   {
      NetConnection::clearLastError();
      WaterBlock target;
      update(Point3F(10, bad, 4), WaterBlock::Lava, target);
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet WaterBlock::unpackUpdate()") << bad;
      EXPECT_EQ(target.getLiquidType(), WaterBlock::OceanWater);
   }
}
