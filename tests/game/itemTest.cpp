// Items: the fall against a float32 reference (data/motionReference.py), no fall without
// useGravity, the impulse that replaces the velocity, the bounce off the writer's floor.dts as
// a static shape, rest and the wake 65 ticks later, the collision timeout, a zone's gravity
// modifier, an item mounted on an object that is deleted, the datablock's wire form with its
// clamps, and the ghost: interpolation within a tick and the warp of a correction.
#include "shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/item.h"
#include "game/processList.h"
#include "game/staticShape.h"
#include "interior/interiorResource.h"
#include "ts/tsShape.h"
#include <filesystem>

namespace
{
class ItemTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      run("datablock ItemData(Ammo) { useGravity = true; mass = 2; };");
   }

   void addFloor()
   {
      copyShape("floor.dts");
      run("datablock StaticShapeData(FloorData) { shapeFile = \"" + at("floor.dts") + "\"; };"
          "new StaticShape(Floor) { dataBlock = FloorData; };");
   }

   /// An item named I of the datablock at the position.
   static Item* drop(const char* dataBlock, const char* position)
   {
      run(std::string("new Item(I) { dataBlock = ") + dataBlock + "; position = \"" + position + "\"; };");
      return item();
   }

   static Item* item() { return dynamic_cast<Item*>(Sim::findObject("I")); }

   /// The interior tests' slab ([-4, 4] x [-2, 2] x [-1, 0]) at x 10: its -x face, at x 6, is a
   /// wall facing the origin.
   void addWall()
   {
      ResourceManager->registerExtension(".dif", InteriorResource::create);
      std::filesystem::copy_file(std::string(VELMAR_DIF_DIR) + "/slab.dif", at("slab.dif"),
                                 std::filesystem::copy_options::overwrite_existing);
      ResourceManager->setModPathsFromText(mScratch.c_str());
      run("new InteriorInstance(Wall) { interiorFile = \"" + at("slab.dif") + "\"; position = \"10 0 0\"; };");
      ASSERT_NE(Sim::findObject("Wall"), nullptr);
   }
};
} // namespace

TEST_F(ItemTest, AnItemFallsAsTheReferenceGives)
{
   Item* falling = drop("Ammo", "0 0 0");
   ASSERT_NE(falling, nullptr);
   // Printed by data/motionReference.py ("itemFall").
   const struct
   {
      U32 tick;
      F32 z;
      F32 vz;
   } expected[] = {{1, -0.0204800032f, -0.640000045f}, {10, -1.0598911f, -5.87184334f},
                   {32, -9.08235931f, -15.8753929f}};
   U32 ticked = 0;
   for (const auto& row : expected)
   {
      tick(row.tick - ticked);
      ticked = row.tick;
      EXPECT_EQ(falling->getPosition().z, row.z) << row.tick;
      EXPECT_EQ(falling->getVelocity().z, row.vz) << row.tick;
   }
}

TEST_F(ItemTest, WithoutGravityAnItemStaysWhereItIs)
{
   run("datablock ItemData(Floating) { category = \"tests\"; };");
   Item* floating = drop("Floating", "0 0 5");
   tick(20);
   EXPECT_EQ(floating->getPosition(), Point3F(0, 0, 5));
}

TEST_F(ItemTest, AboveItsSpeedLimitAnItemLosesATenthOfTheExcessPerTick)
{
   run("datablock ItemData(Capped) { useGravity = true; gravityMod = 0; drag = 0; maxVelocity = 10; };");
   Item* capped = drop("Capped", "0 0 50");
   capped->setVelocity(Point3F(20, 0, 0));
   tick();
   EXPECT_EQ(capped->getVelocity().x, 19.0f);
   // Up to 5% above the limit is left alone.
   capped->setVelocity(Point3F(10.5f, 0, 0));
   tick();
   EXPECT_EQ(capped->getVelocity().x, 10.5f);
}

TEST_F(ItemTest, AnItemKeepsOnlyItsTurnAboutZAndARotatingOneNone)
{
   drop("Ammo", "1 2 3");
   // A quarter turn about z, then tipped about x: only the quarter turn stays.
   MatrixF turned(Point3F(0.5f, 0, 1.5707963f));
   turned.setPosition(Point3F(4, 5, 6));
   item()->setTransform(turned);
   const MatrixF& kept = item()->getTransform();
   MatrixF expected(Point3F(0, 0, 1.5707963f));
   for (S32 i : {0, 1, 4, 5, 10})
      EXPECT_NEAR(kept[i], expected[i], 1e-5f) << i;
   EXPECT_EQ(kept.getPosition(), Point3F(4, 5, 6));

   run("I.delete(); new Item(I) { dataBlock = Ammo; rotate = true; };");
   item()->setTransform(turned);
   EXPECT_EQ(item()->getTransform()[1], 0.0f);
   EXPECT_EQ(item()->getTransform()[0], 1.0f);
}

TEST_F(ItemTest, AnImpulseReplacesTheVelocity)
{
   drop("Ammo", "0 0 5");
   run("I.setVelocity(\"0 3 -7\");");
   EXPECT_EQ(eval("I.applyImpulse(\"0 0 0\", \"10 0 0\")"), "1");
   EXPECT_EQ(eval("I.getVelocity()"), "5 0 0");
}

TEST_F(ItemTest, ABounceOffTheFloorKeepsTheElasticityAndTheSmallRebound)
{
   addFloor();
   run("datablock ItemData(Ball) { elasticity = 0.5; };");
   Item* ball = drop("Ball", "0 0 0.2");
   ball->setVelocity(Point3F(0, 0, -10));
   tick();
   EXPECT_FLOAT_EQ(ball->getVelocity().z, 5.002f);
   EXPECT_FALSE(ball->isAtRest());
}

TEST_F(ItemTest, ALandedItemRestsAndIsWokenSixtyFiveTicksLater)
{
   addFloor();
   Item* landed = drop("Ammo", "0 0 0.5");
   U32 ticks = 0;
   while (!landed->isAtRest() && ticks < 100)
   {
      tick();
      ticks++;
   }
   ASSERT_TRUE(landed->isAtRest());
   EXPECT_EQ(landed->getVelocity(), Point3F(0, 0, 0));
   // Default friction and elasticity: no bounce, and it stays above the floor.
   EXPECT_GE(landed->getPosition().z, 0.0f);
   tick(64);
   EXPECT_TRUE(landed->isAtRest());
   tick();
   EXPECT_FALSE(landed->isAtRest());
   // The floor is still there: it falls the little way left and rests again.
   const F32 before = landed->getPosition().z;
   for (ticks = 0; !landed->isAtRest() && ticks < 20; ticks++)
      tick();
   EXPECT_TRUE(landed->isAtRest());
   EXPECT_LE(landed->getPosition().z, before);
   EXPECT_GE(landed->getPosition().z, 0.0f);
}

TEST_F(ItemTest, AStickyItemStopsAtAWallAndTellsTheScriptOnce)
{
   addWall();
   run("datablock ItemData(Gum) { sticky = true; };"
       "function Gum::onStickyCollision(%db, %item) { echo(\"onStickyCollision\" SPC (%item == I.getId())); }");
   Item* gum = drop("Gum", "0 0 -0.5");
   gum->setVelocity(Point3F(20, 0, 0));
   std::string out;
   for (int k = 0; k < 20; k++)
      out += tick();
   EXPECT_EQ(out, "onStickyCollision 1\n");
   EXPECT_TRUE(gum->isAtRest());
   EXPECT_EQ(gum->getVelocity(), Point3F(0, 0, 0));
   EXPECT_LT(gum->getPosition().x, 6.0f);
   EXPECT_EQ(eval("I.getLastStickyNormal()"), "-1 0 0");
   EXPECT_EQ(eval("getWord(I.getLastStickyPos(), 0)"), "6");
}

TEST_F(ItemTest, AnItemThatIsNotStickyBouncesOffTheWall)
{
   addWall();
   run("datablock ItemData(Rubber) { elasticity = 1; };");
   Item* ball = drop("Rubber", "0 0 -0.5");
   ball->setVelocity(Point3F(20, 0, 0));
   tick(20);
   EXPECT_LT(ball->getVelocity().x, -19.9f);
   EXPECT_LT(ball->getPosition().x, 6.0f);
}

TEST_F(ItemTest, TheSweptBoxFindsTheWallThatTheCentreRayMisses)
{
   addWall();
   copyShape("boxbig.dts");
   // A box of 2 units whose centre passes 0.5 beside the wall's end: only its side meets it.
   run("datablock ItemData(Crate) { shapeFile = \"" + at("boxbig.dts") + "\"; elasticity = 1; };");
   Item* crate = drop("Crate", "0 2.5 -0.5");
   crate->setVelocity(Point3F(20, 0, 0));
   tick(20);
   EXPECT_LT(crate->getVelocity().x, -19.9f);
   EXPECT_LE(crate->getPosition().x, 5.0f);
}

TEST_F(ItemTest, TheCollisionTimeoutTakesOnlyShapesAndEndsAfterFifteenTicksOrADeletion)
{
   run("datablock ShapeBaseData(Thrower) { category = \"tests\"; };"
       "new ShapeBase(T) { dataBlock = Thrower; };"
       "new ScriptObject(NotAShape);");
   drop("Ammo", "0 0 50");
   EXPECT_EQ(eval("I.setCollisionTimeout(NotAShape)"), "0");
   EXPECT_EQ(eval("I.setCollisionTimeout(999999)"), "0");
   EXPECT_EQ(item()->getCollisionObject(), nullptr);
   EXPECT_EQ(eval("I.setCollisionTimeout(T)"), "1");
   EXPECT_EQ(item()->getCollisionObject(), Sim::findObject("T"));
   tick(14);
   EXPECT_NE(item()->getCollisionObject(), nullptr);
   tick();
   EXPECT_EQ(item()->getCollisionObject(), nullptr);

   EXPECT_EQ(eval("I.setCollisionTimeout(T)"), "1");
   run("T.delete();");
   EXPECT_EQ(item()->getCollisionObject(), nullptr);
   tick(20);
}

TEST_F(ItemTest, AZonesGravityModifierScalesOnlyTheLiftInLiquid)
{
   // Out of water the buoyancy is 0, so a zone's gravity modifier leaves the fall as it is.
   run("new PhysicalZone(Z) { position = \"-10 -10 -100\"; polyhedron = \"0 0 0 20 0 0 0 20 0 0 0 200\";"
       "gravityMod = 0; };");
   Item* falling = drop("Ammo", "0 0 0");
   tick(10);
   EXPECT_EQ(falling->getPosition().z, -1.0598911f);
}

TEST_F(ItemTest, AnItemMountedOnADeletedObjectIsLetGo)
{
   run("datablock ShapeBaseData(Carrier) { category = \"tests\"; };"
       "new ShapeBase(C) { dataBlock = Carrier; };");
   drop("Ammo", "0 0 5");
   run("C.mountObject(I, 0);");
   ASSERT_TRUE(item()->isMounted());
   run("C.delete();");
   EXPECT_FALSE(item()->isMounted());
   tick(10);
   EXPECT_EQ(eval("isObject(I)"), "1");
}

TEST_F(ItemTest, TheDatablockTravelsWithItsClamps)
{
   run("datablock ItemData(Lamp) { friction = 2; elasticity = 0.25; sticky = true; gravityMod = -3;"
       "maxVelocity = 12; lightType = PulsingLight; lightColor = \"1 0.5 0 1\"; lightTime = 250;"
       "lightRadius = 4; lightOnlyStatic = true; };");
   ItemData* sent = dynamic_cast<ItemData*>(Sim::findObject("Lamp"));
   ASSERT_NE(sent, nullptr);
   EXPECT_EQ(sent->lightType, ItemData::PulsingLight);
   U8 bytes[1024] = {};
   BitStream out(bytes, sizeof(bytes));
   sent->packData(&out);
   BitStream in(bytes, sizeof(bytes));
   ItemData got;
   got.unpackData(&in);
   EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
   EXPECT_EQ(got.friction, 1.0f);
   EXPECT_NEAR(got.elasticity, 0.25f, 1.0f / 1023.0f);
   EXPECT_TRUE(got.sticky);
   EXPECT_EQ(got.gravityMod, -1.0f);
   EXPECT_EQ(got.maxVelocity, 12.0f);
   EXPECT_EQ(got.lightType, ItemData::PulsingLight);
   EXPECT_NEAR(got.lightColor.green, 0.5f, 1.0f / 127.0f);
   EXPECT_EQ(got.lightTime, 250);
   EXPECT_EQ(got.lightRadius, 4.0f);
   EXPECT_TRUE(got.lightOnlyStatic);

   // Absent parts read back as their defaults.
   ItemData plain;
   U8 plainBytes[1024] = {};
   BitStream plainOut(plainBytes, sizeof(plainBytes));
   plain.packData(&plainOut);
   BitStream plainIn(plainBytes, sizeof(plainBytes));
   got.unpackData(&plainIn);
   EXPECT_EQ(got.gravityMod, 1.0f);
   EXPECT_EQ(got.maxVelocity, -1.0f);
   EXPECT_EQ(got.lightType, ItemData::NoLight);
}

TEST_F(ItemTest, APulseOfNoLengthShinesConstantly)
{
   run("datablock ItemData(Lamp) { lightType = PulsingLight; lightTime = 0; };");
   Item* lamp = drop("Lamp", "0 0 5");
   EXPECT_EQ(lamp->getLightIntensity(), 1.0f);
}

TEST_F(ItemTest, TheGhostInterpolatesWithinTheTickAndWarpsACorrection)
{
   run("datablock ItemData(Slider) { category = \"tests\"; };");
   Item* server = drop("Slider", "0 0 5");
   run("I.setScopeAlways(); I.setVelocity(\"10 0 0\");");
   connectLocally();
   exchange(3);
   Item* ghost = ghostOf<Item>(server);
   ASSERT_NE(ghost, nullptr);
   for (int k = 0; k < 3; k++)
   {
      tick();
      gClientProcessList.advanceClientTime(ProcessList::TickMs);
   }
   // Drawn between the start and the end of its last tick.
   const Point3F end = ghost->getPosition();
   ghost->interpolateBetweenTicks(0.5f);
   EXPECT_FLOAT_EQ(ghost->getRenderTransform().getPosition().x, end.x - 0.16f);

   // One unit ahead at ten per second (0.32 a tick) is spread over the three warp ticks.
   MatrixF ahead = server->getTransform();
   ahead.setPosition(ghost->getPosition() + Point3F(1, 0, 0));
   server->SceneObject::setTransform(ahead);
   server->setMaskBits(Item::PositionMask);
   exchange(1);
   EXPECT_EQ(ghost->getWarpTicks(), 3);
}
