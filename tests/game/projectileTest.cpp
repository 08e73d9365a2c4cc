// Projectiles over a floor (the writer's floor.dts as a static shape, its top at z 0): the tick
// fields in ticks, the lifetime, the straight and ballistic flight against a float32 reference
// (data/motionReference.py), the armed hit with its callbacks and the 500 ms delete, the pass
// through before arming, the bounce, the source left out for 7 ticks, a script deleting the
// projectile in its own callback, the datablock's field and shape errors, its wire form and
// the launch state of the ghost.
#include "shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/processList.h"
#include "game/projectile.h"
#include "game/fx/particleEmitter.h"
#include "sim/container.h"
#include "game/staticShape.h"
#include "ts/tsShape.h"
#include <cstdio>

namespace
{
class ProjectileTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("floor.dts");
      run("datablock StaticShapeData(FloorData) { shapeFile = \"" + at("floor.dts") + "\"; };"
          "new StaticShape(Floor) { dataBlock = FloorData; };"
          "datablock ProjectileData(Shot) { armingDelay = 0; };"
          "function Shot::onCollision(%db, %p, %col, %fade, %pos, %n)"
          "{ echo(\"onCollision\" SPC (%p == Proj.getId()) SPC (%col == Floor.getId()) SPC %fade SPC"
          "  (VectorLen(%pos) < 0.000001) SPC %n); }"
          "function Shot::onExplode(%db, %p, %pos, %fade)"
          "{ echo(\"onExplode\" SPC (%p == Proj.getId()) SPC %pos SPC %fade); }");
   }

   /// A projectile named Proj of the datablock, at the position with the velocity.
   void fire(const char* dataBlock, const char* position, const char* velocity, const char* more = "")
   {
      run(std::string("new Projectile(Proj) { dataBlock = ") + dataBlock + "; initialPosition = \"" + position +
          "\"; initialVelocity = \"" + velocity + "\"; " + more + " };");
      ASSERT_NE(projectile(), nullptr);
   }

   static Projectile* projectile() { return dynamic_cast<Projectile*>(Sim::findObject("Proj")); }
   static F32 z() { return projectile()->getCurrPosition().z; }
};
} // namespace

TEST_F(ProjectileTest, TickFieldsAreSetInMillisecondsAndReadBackInTicks)
{
   run("datablock ProjectileData(Short) { lifetime = 100; armingDelay = 500; fadeDelay = 1000000; };");
   EXPECT_EQ(eval("Short.lifetime"), "3");
   EXPECT_EQ(eval("Short.armingDelay"), "15");
   EXPECT_EQ(eval("Short.fadeDelay"), "4095");
   EXPECT_EQ(eval("Shot.lifetime"), "625");

   fire("Short", "0 0 50", "0 0 1");
   tick(2);
   EXPECT_EQ(eval("isObject(Proj)"), "1");
   tick(1);
   EXPECT_EQ(eval("isObject(Proj)"), "0");

   run("Short.lifetime = -64;");
   EXPECT_EQ(eval("Short.lifetime"), "0");
}

TEST_F(ProjectileTest, AnArmedShotFallsOntoTheFloorCallsBothCallbacksAndGoesHalfASecondLater)
{
   fire("Shot", "0 0 10", "0 0 -50");
   // z = 10 - 1.6k, summed in float32 as the flight sums it.
   F32 expected = 10.0f;
   for (int k = 1; k <= 6; k++)
   {
      expected += -50.0f * 0.032f;
      EXPECT_EQ(tick(), "") << k;
      EXPECT_EQ(z(), expected) << k;
   }
   // The hit point is the floor's top, to the float rounding of the ray's fraction.
   EXPECT_EQ(tick(), "onCollision 1 1 1 1 0 0 1\nonExplode 1 0 0 0.01 1\n");
   EXPECT_TRUE(projectile()->isHidden());
   // Nothing more happens once it has exploded.
   EXPECT_EQ(tick(15), "");
   EXPECT_EQ(eval("isObject(Proj)"), "1");
   tick(1);
   EXPECT_EQ(eval("isObject(Proj)"), "0");
}

TEST_F(ProjectileTest, BeforeArmingAStraightShotPassesThroughTheFloor)
{
   run("Shot.armingDelay = 500;");
   fire("Shot", "0 0 10", "0 0 -50");
   EXPECT_EQ(tick(10), "");
   EXPECT_FLOAT_EQ(z(), 10.0f - 16.0f);
}

TEST_F(ProjectileTest, ABallisticShotFallsAsTheReferenceGives)
{
   run("datablock ProjectileData(Lob) { isBallistic = true; };");
   fire("Lob", "0 0 0", "0 0 0");
   tick(1);
   // Printed by data/motionReference.py ("ballistic").
   EXPECT_EQ(z(), -0.0100454409f);
   EXPECT_EQ(projectile()->getVelocity().z, -0.313920021f);
   tick(9);
   EXPECT_EQ(z(), -0.552499235f);
   EXPECT_EQ(projectile()->getVelocity().z, -3.13920021f);
}

TEST_F(ProjectileTest, AnUnarmedBallisticShotBouncesOffTheFloor)
{
   run("datablock ProjectileData(Lob) { isBallistic = true; armingDelay = 3200; bounceElasticity = 0.5;"
       "bounceFriction = 0.5; gravityMod = 0; };");
   // Down at 50 and sideways at 10: the hit lies inside the segment, so no time is left after it.
   fire("Lob", "0 0 1", "10 0 -50");
   EXPECT_EQ(tick(), "");
   const Point3F v = projectile()->getVelocity();
   EXPECT_FLOAT_EQ(v.x, 10.0f * 0.5f * 0.5f);
   EXPECT_FLOAT_EQ(v.z, 50.0f * 0.5f);
   EXPECT_FLOAT_EQ(z(), 0.05f);
   tick();
   EXPECT_GT(z(), 0.05f);
}

TEST_F(ProjectileTest, TheSourceIsLeftOutOfTheRayForSevenTicks)
{
   // From z 10 the floor is reached in tick 7, while it is still left out: the shot goes on.
   fire("Shot", "0 0 10", "0 0 -50", "sourceObject = Floor.getId();");
   EXPECT_EQ(projectile()->getSourceObject(), Sim::findObject("Floor"));
   EXPECT_EQ(tick(7), "");
   EXPECT_NE(projectile()->getSourceObject(), nullptr);
   EXPECT_EQ(tick(), "");
   EXPECT_EQ(projectile()->getSourceObject(), nullptr);
   run("Proj.delete();");
   // From z 12 it is reached in tick 8, when the floor counts again.
   fire("Shot", "0 0 12", "0 0 -50", "sourceObject = Floor.getId();");
   EXPECT_EQ(tick(7), "");
   EXPECT_NE(tick(), "");
   EXPECT_TRUE(projectile()->isHidden());
}

TEST_F(ProjectileTest, AnUnknownSourceIsReportedAndCleared)
{
   fire("Shot", "0 0 10", "0 0 -50", "sourceObject = 999999;");
   EXPECT_TRUE(printed("Projectile::onAdd: mSourceObjectId is invalid"));
   EXPECT_EQ(projectile()->getSourceObject(), nullptr);
}

TEST_F(ProjectileTest, AScriptDeletingTheShotInsideOnCollisionStopsTheTick)
{
   run("function Shot::onCollision(%db, %p) { %p.delete(); echo(\"deleted\"); }");
   fire("Shot", "0 0 10", "0 0 -50");
   // No "onExplode": the tick ends with the projectile.
   EXPECT_EQ(tick(7), "deleted\n");
   EXPECT_EQ(eval("isObject(Proj)"), "0");
   EXPECT_EQ(tick(20), "");
}

TEST_F(ProjectileTest, AFieldOfProjectileDataTakesOnlyOneProjectileData)
{
   run("datablock ShapeBaseData(SomeItemData) { category = \"tests\"; };");
   ProjectileData* target = nullptr;
   const char* item[] = {"SomeItemData"};
   Con::setData(TypeProjectileDataPtr, &target, 0, 1, item);
   EXPECT_TRUE(printed("Object 'SomeItemData' is not a member of the 'ProjectileData' data block class"));
   EXPECT_EQ(target, nullptr);
   const char* two[] = {"Shot", "Shot"};
   Con::setData(TypeProjectileDataPtr, &target, 0, 2, two);
   EXPECT_TRUE(printed("Cannot set multiple args to a single pointer."));
   const char* shot[] = {"Shot"};
   Con::setData(TypeProjectileDataPtr, &target, 0, 1, shot);
   EXPECT_EQ(target, Sim::findObject("Shot"));
}

TEST_F(ProjectileTest, AMissingShapeFailsThePreload)
{
   run("datablock ProjectileData(NoShot) { projectileShapeName = \"nosuch.dts\"; };");
   EXPECT_TRUE(errorMentions("preload failed for NoShot: ProjectileData::load: Couldn't load shape \"nosuch.dts\""));
   EXPECT_EQ(eval("isObject(NoShot)"), "0");
}

TEST_F(ProjectileTest, TheDatablockTravelsWhole)
{
   run("datablock ProjectileData(Full) { projectileShapeName = \"" + at("floor.dts") +
       "\"; scale = \"1 2 3\"; hasLight = true; lightRadius = 10; lightColor = \"1 0.5 2 1\"; hasWaterLight = true;"
       "waterLightColor = \"0 0 1 1\"; lifetime = 320; armingDelay = 64; fadeDelay = 160; isBallistic = true;"
       "gravityMod = 0.5; bounceElasticity = 0.25; bounceFriction = 0.75; velInheritFactor = 0.5; };");
   ProjectileData* sent = dynamic_cast<ProjectileData*>(Sim::findObject("Full"));
   ASSERT_NE(sent, nullptr);
   EXPECT_EQ(sent->lightColor.blue, 1.0f); // clamped in onAdd
   U8 bytes[1024] = {};
   BitStream out(bytes, sizeof(bytes));
   sent->packData(&out);
   BitStream in(bytes, sizeof(bytes));
   ProjectileData got;
   got.unpackData(&in);
   EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
   EXPECT_STREQ(got.projectileShapeName, sent->projectileShapeName);
   EXPECT_EQ(got.scale, Point3F(1, 2, 3));
   EXPECT_TRUE(got.hasLight);
   EXPECT_NEAR(got.lightRadius, 10.0f, 20.0f / 255.0f);
   EXPECT_NEAR(got.lightColor.green, 0.5f, 1.0f / 127.0f);
   EXPECT_EQ(got.waterLightColor.blue, 1.0f);
   EXPECT_EQ(got.lifetime, 10);
   EXPECT_EQ(got.armingDelay, 2);
   EXPECT_EQ(got.fadeDelay, 5);
   EXPECT_TRUE(got.isBallistic);
   EXPECT_EQ(got.gravityMod, 0.5f);
   EXPECT_EQ(got.bounceElasticity, 0.25f);
   EXPECT_EQ(got.bounceFriction, 0.75f);
   EXPECT_EQ(got.velInheritFactor, 1.0f); // not sent
   char error[256] = "";
   EXPECT_TRUE(got.preload(false, error)) << error;
   EXPECT_NE(got.getShape(), nullptr);
   EXPECT_EQ(got.activateSeq, -1);
}

TEST_F(ProjectileTest, TheGhostFliesTheServersPathFromItsLaunchState)
{
   fire("Shot", "0 0 60", "30 0 -50");
   run("Proj.setScopeAlways();");
   connectLocally();
   exchange(3);
   Projectile* ghost = ghostOf<Projectile>(projectile());
   ASSERT_NE(ghost, nullptr);
   for (int k = 0; k < 20; k++)
   {
      tick();
      gClientProcessList.advanceClientTime(ProcessList::TickMs);
   }
   // Launch position to 1/100 and speed to 1/32: the paths stay within that of each other.
   const Point3F server = projectile()->getCurrPosition();
   const Point3F client = ghost->getCurrPosition();
   EXPECT_NEAR(client.x, server.x, 0.05f);
   EXPECT_NEAR(client.z, server.z, 0.05f);
   EXPECT_FALSE(ghost->isHidden());

   // The explosion reaches the ghost, which hides once.
   // The floor is reached in tick 38, two ticks before this.
   tick(20);
   gClientProcessList.advanceClientTime(ProcessList::TickMs * 20);
   exchange(2);
   ASSERT_NE(projectile(), nullptr);
   EXPECT_TRUE(projectile()->isHidden());
   Projectile* stillThere = ghostOf<Projectile>(projectile());
   ASSERT_NE(stillThere, nullptr);
   EXPECT_TRUE(stillThere->isHidden());
}

TEST_F(ProjectileTest, TheLaunchSpeedIsCappedAt255Point97OnTheWire)
{
   fire("Shot", "0 0 60", "1000 0 0");
   U8 bytes[256] = {};
   BitStream out(bytes, sizeof(bytes));
   projectile()->packUpdate(nullptr, GameBase::InitialUpdateMask, &out);
   BitStream in(bytes, sizeof(bytes));
   Projectile ghost;
   ghost.setNetFlags(NetObject::IsGhost);
   ghost.unpackUpdate(nullptr, &in);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_NEAR(ghost.getVelocity().x, 8191.0f / 32.0f, 0.01f);
}

TEST_F(ProjectileTest, TheGhostMakesItsTrailEmittersAndShowsTheServersExplosionOnce)
{
   run("datablock ExplosionData(Boom) { category = \"tests\"; };"
       "datablock ParticleData(SmokeKind) { lifetimeMS = 64; };"
       "datablock ParticleEmitterData(Smoke) { particles = \"SmokeKind\"; };"
       "datablock ProjectileData(Rocket) { explosion = Boom; particleEmitter = Smoke; };");
   fire("Rocket", "0 0 10", "0 0 -50");
   run("Proj.setScopeAlways();");
   connectLocally();
   exchange(3);
   Projectile* ghost = ghostOf<Projectile>(projectile());
   ASSERT_NE(ghost, nullptr);
   ASSERT_NE(ghost->getEmitter(0), nullptr);
   EXPECT_EQ(ghost->getEmitter(1), nullptr);
   // In flight the ghost trails smoke: one particle per 100 ms of its frames.
   for (U32 frame = 0; frame < 4; frame++)
      ghost->advanceTime(0.032f);
   EXPECT_EQ(ghost->getEmitter(0)->getLiveCount(), 1);

   // The client has no floor: only the server's explosion block hides it, at the server's point.
   tick(7);
   ASSERT_TRUE(projectile()->isHidden());
   exchange(2);
   EXPECT_TRUE(ghost->isHidden());
   U32 explosions = 0;
   gClientContainer.findObjectsInBox(Box3F(-1, -1, -1, 1, 1, 1), ExplosionObjectType,
                                     [](SceneObject*, void* key) { ++*static_cast<U32*>(key); }, &explosions);
   EXPECT_EQ(explosions, 1u);
   // Exploding again (its own flight, a repeated block) shows nothing more.
   ghost->explode(Point3F(0, 0, 0), Point3F(0, 0, 1), 0);
   explosions = 0;
   gClientContainer.findObjectsInBox(Box3F(-1, -1, -1, 1, 1, 1), ExplosionObjectType,
                                     [](SceneObject*, void* key) { ++*static_cast<U32*>(key); }, &explosions);
   EXPECT_EQ(explosions, 1u);

   // Removing the projectile lets its emitter go a tick after its last particle has died.
   SimObjectPtr<ParticleEmitter> emitter = ghost->getEmitter(0);
   tick(16);
   exchange(3);
   EXPECT_EQ(eval("isObject(Proj)"), "0");
   EXPECT_EQ(ghostOf<Projectile>(projectile()), nullptr);
   ASSERT_NE(emitter.getObject(), nullptr);
   EXPECT_TRUE(emitter->getDeleteWhenEmpty());
   for (U32 frame = 0; frame < 6 && emitter.getObject(); frame++)
      gClientProcessList.advanceClientTime(ProcessList::TickMs);
   EXPECT_EQ(emitter.getObject(), nullptr);
}
