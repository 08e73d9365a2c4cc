// Rigid shapes in a server world with the writer's floor (its top at z 0) as a static shape:
// free fall against the float32 reference (data/rigidShapeReference.py), impulses, rest on the
// floor, freezing and reset, the datablock's fix-ups, trigger entry, and the ghost with its warp.
#include "shapeWorldTest.h"
#include "game/rigidShape.h"
#include "game/staticShape.h"
#include "math/mMathFn.h"
#include "ts/tsShape.h"
#include <cstdio>

namespace
{
class RigidShapeTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("floor.dts");
      copyShape("crate.dts");
      run("datablock StaticShapeData(Floor) { shapeFile = \"" + at("floor.dts") + "\"; };"
          "new StaticShape(TheFloor) { dataBlock = Floor; };");
   }

   /// A crate datablock with extra fields, and a crate of it at the position.
   void crate(const std::string& fields = "", const char* position = "0 0 100")
   {
      run("datablock RigidShapeData(Crate) { shapeFile = \"" + at("crate.dts") + "\"; " + fields + " };"
          "new RigidShape(C) { dataBlock = Crate; position = \"" + position + "\"; };");
   }

   static RigidShape* shape(const char* name = "C") { return dynamic_cast<RigidShape*>(Sim::findObject(name)); }
};

struct FallRow
{
   F32 z;
   F32 vz;
};

// From data/rigidShapeReference.py.
const FallRow FallIntegration1[32] = {
   {100.0f, -0.64000004529953f}, {99.97952270507812f, -1.2656128406524658f},
   {99.93902587890625f, -1.8771618604660034f}, {99.87895965576172f, -2.474963426589966f},
   {99.79975891113281f, -3.059326171875f}, {99.70185852050781f, -3.6305525302886963f},
   {99.58567810058594f, -4.188937664031982f}, {99.45162963867188f, -4.73477029800415f},
   {99.30011749267578f, -5.268332481384277f}, {99.13153076171875f, -5.789900302886963f},
   {98.94625091552734f, -6.299743175506592f}, {98.74465942382812f, -6.79812479019165f},
   {98.5271224975586f, -7.285303115844727f}, {98.29399108886719f, -7.761529445648193f},
   {98.04562377929688f, -8.227049827575684f}, {97.78235626220703f, -8.682106018066406f},
   {97.50453186035156f, -9.126932144165039f}, {97.21247100830078f, -9.561758995056152f},
   {96.906494140625f, -9.986810684204102f}, {96.5869140625f, -10.402307510375977f},
   {96.25404357910156f, -10.808464050292969f}, {95.90817260742188f, -11.205490112304688f},
   {95.54959869384766f, -11.59359073638916f}, {95.17860412597656f, -11.972967147827148f},
   {94.79547119140625f, -12.343814849853516f}, {94.40046691894531f, -12.70632553100586f},
   {93.99386596679688f, -13.060687065124512f}, {93.575927734375f, -13.407082557678223f},
   {93.14690399169922f, -13.745691299438477f}, {92.70703887939453f, -14.076687812805176f},
   {92.25658416748047f, -14.400243759155273f}, {91.7957763671875f, -14.71652603149414f},
};
const FallRow FallIntegration4[32] = {
   {99.99231719970703f, -0.6399808526039124f}, {99.96436309814453f, -1.2603399753570557f},
   {99.91671752929688f, -1.8668705224990845f}, {99.8498306274414f, -2.459880828857422f},
   {99.76412200927734f, -3.0396721363067627f}, {99.66002655029297f, -3.606539487838745f},
   {99.53793334960938f, -4.160770416259766f}, {99.39825439453125f, -4.702646732330322f},
   {99.24138641357422f, -5.2324442863464355f}, {99.06769561767578f, -5.750432014465332f},
   {98.87757110595703f, -6.25687313079834f}, {98.67137908935547f, -6.752025604248047f},
   {98.44947814941406f, -7.23613977432251f}, {98.21221160888672f, -7.709462642669678f},
   {97.95993041992188f, -8.172234535217285f}, {97.69296264648438f, -8.624691009521484f},
   {97.41162872314453f, -9.067061424255371f}, {97.11625671386719f, -9.4995698928833f},
   {96.80716705322266f, -9.92243766784668f}, {96.48467254638672f, -10.3358793258667f},
   {96.1490478515625f, -10.740104675292969f}, {95.80059814453125f, -11.135320663452148f},
   {95.43961334228516f, -11.521726608276367f}, {95.06636810302734f, -11.899518013000488f},
   {94.6811294555664f, -12.268888473510742f}, {94.28417205810547f, -12.630025863647461f},
   {93.87574768066406f, -12.983112335205078f}, {93.45612335205078f, -13.328329086303711f},
   {93.02554321289062f, -13.665848731994629f}, {92.5842514038086f, -13.995845794677734f},
   {92.13249206542969f, -14.318487167358398f}, {91.67050170898438f, -14.633935928344727f},
};
} // namespace

// ---- Free fall and the substeps ---------------------------------------------------------------------------------

TEST_F(RigidShapeTest, FallsFreelyAsTheReferenceInOneAndFourSubsteps)
{
   const struct
   {
      const char* fields;
      const FallRow* rows;
   } cases[] = {{"", FallIntegration1}, {"integration = 4;", FallIntegration4}};
   for (const auto& fall : cases)
   {
      SCOPED_TRACE(fall.fields);
      run("if (isObject(C)) C.delete(); if (isObject(Crate)) Crate.delete();");
      crate(fall.fields);
      RigidShape* c = shape();
      ASSERT_NE(c, nullptr);
      for (U32 t = 0; t < 32; t++)
      {
         tick();
         SCOPED_TRACE("tick " + std::to_string(t + 1));
         EXPECT_EQ(fall.rows[t].z, c->getRigid().position.z);
         EXPECT_EQ(fall.rows[t].vz, c->getRigid().linearVelocity.z);
         EXPECT_EQ(fall.rows[t].z, c->getPosition().z);
      }
      EXPECT_EQ(0.0f, c->getRigid().position.x);
   }
}

TEST_F(RigidShapeTest, AnImpulseOffTheCentrePushesAndTurns)
{
   crate();
   // One unit along y from the centre, pushed along x: the sphere inertia of mass 1 is 0.4, so
   // the body turns at 25 rad/s about -z.
   run("C.applyImpulse(VectorAdd(C.getPosition(), \"0 1 0\"), \"10 0 0\");");
   EXPECT_EQ(eval("C.getVelocity()"), "10 0 0");
   tick();
   RigidShape* c = shape();
   EXPECT_EQ(c->getRigid().position.x, 10.0f * 0.032f);
   // Turned clockwise seen from above: +x towards -y.
   const Point3F x = c->getTransform().getColumn(0);
   EXPECT_NEAR(mCos(0.8f), x.x, 1e-5f);
   EXPECT_NEAR(-mSin(0.8f), x.y, 1e-5f);
   EXPECT_NEAR(0.0f, x.z, 1e-5f);
}

TEST_F(RigidShapeTest, ComesToRestOnTheFloor)
{
   // Four substeps keep each one's travel within the contact tolerance (0.1) at the speeds of
   // this drop; in one 32 ms step the crate would pass the floor's top between two tests.
   crate("bodyRestitution = 0.2; bodyFriction = 0.5; integration = 4;", "0 0 1.5");
   RigidShape* c = shape();
   tick(60);
   EXPECT_TRUE(c->getRigid().atRest);
   EXPECT_GT(c->getRestCount(), 10);
   EXPECT_EQ(eval("C.getVelocity()"), "0 0 0");
   // It rests on the floor's top, within the contact band.
   EXPECT_NEAR(0.5f, c->getPosition().z, 0.11f);
   const F32 z = c->getPosition().z;
   tick(10);
   EXPECT_EQ(z, c->getPosition().z);
   EXPECT_EQ(eval("C.getVelocity()"), "0 0 0");

   // An impulse wakes it, and it comes down again.
   run("C.applyImpulse(C.getPosition(), \"0 0 5\");");
   tick();
   EXPECT_FALSE(c->getRigid().atRest);
   EXPECT_GT(c->getPosition().z, z);
   tick(80);
   EXPECT_TRUE(c->getRigid().atRest);
   EXPECT_NEAR(0.5f, c->getPosition().z, 0.11f);
}

// A crate at rest on the floor falls asleep; whatever touches it or comes near wakes it, and it
// moves or is seen as it would have been. A missed wake-up leaves the crate where it slept,
// unseen by the trigger made around it.
TEST_F(RigidShapeTest, ASleepingCrateWakesWhenTouchedOrApproached)
{
   run("datablock TriggerData(Zone) { tickPeriodMS = 32; };"
       "function Zone::onEnterTrigger(%db, %trigger, %obj) { if (%obj.getId() == C.getId()) echo(\"enter crate\"); }");
   enum Outcome
   {
      Rises,
      FallsBack, ///< from the height of 3 it was put at
      Entered,   ///< the trigger says the crate entered
   };
   const struct
   {
      const char* name;
      const char* statement;
      Outcome outcome;
   } cases[] = {
      {"impulse", "C.applyImpulse(C.getPosition(), \"0 0 5\");", Rises},
      {"velocity", "C.setVelocity(\"0 0 4\");", Rises},
      {"transform", "C.setTransform(\"0 0 3 1 0 0 0\");", FallsBack},
      {"trigger made around it",
       "new Trigger(Around) { dataBlock = Zone; polyhedron = \"-3 3 0 6 0 0 0 -6 0 0 0 4\"; };", Entered},
   };
   for (const auto& wake : cases)
   {
      SCOPED_TRACE(wake.name);
      run("if (isObject(C)) C.delete(); if (isObject(Around)) Around.delete(); if (isObject(Crate)) Crate.delete();");
      crate("bodyRestitution = 0.2; bodyFriction = 0.5; integration = 4;", "0 0 1.5");
      RigidShape* c = shape();
      ASSERT_NE(c, nullptr);
      U32 ticks = 0;
      while (!c->isAsleep() && ticks < 200)
      {
         tick();
         ticks++;
      }
      ASSERT_TRUE(c->isAsleep());
      const F32 rest = c->getPosition().z;
      const S32 restCount = c->getRestCount();
      tick(5);
      EXPECT_TRUE(c->isAsleep());
      EXPECT_EQ(rest, c->getPosition().z);
      EXPECT_EQ(restCount, c->getRestCount()); // no substep ran
      EXPECT_EQ(eval("C.getVelocity()"), "0 0 0");

      run(wake.statement);
      F32 top = c->getPosition().z;
      F32 lowest = top;
      std::string out;
      for (U32 t = 0; t < 10; t++)
      {
         out += tick();
         top = getMax(top, c->getPosition().z);
         lowest = getMin(lowest, c->getPosition().z);
      }
      if (wake.outcome == Rises)
         EXPECT_GT(top, rest + 0.1f);
      else if (wake.outcome == FallsBack)
         EXPECT_LT(lowest, 3.0f - 0.1f);
      else
         EXPECT_NE(out.find("enter crate"), std::string::npos);
   }
}

// A crate dropped beside a sleeping one wakes it while it falls within its reach (the sleeper's
// substeps run again); once both rest they sleep side by side: two sleepers do not keep each
// other awake.
TEST_F(RigidShapeTest, ACrateComingNearWakesASleeperAndBothSleepAgain)
{
   crate("bodyRestitution = 0.2; bodyFriction = 0.5; integration = 4;", "0 0 0.6");
   RigidShape* c = shape();
   tick(100);
   ASSERT_TRUE(c->isAsleep());
   const S32 restCount = c->getRestCount();
   tick(5);
   ASSERT_EQ(restCount, c->getRestCount());
   run("new RigidShape(Faller) { dataBlock = Crate; position = \"1.3 0 3\"; };");
   RigidShape* faller = shape("Faller");
   ASSERT_NE(faller, nullptr);
   for (U32 t = 0; t < 300 && !(c->isAsleep() && faller->isAsleep()); t++)
      tick();
   EXPECT_GT(c->getRestCount(), restCount);
   EXPECT_NEAR(0.5f, faller->getPosition().z, 0.11f);
   const S32 bothAsleep = c->getRestCount();
   tick(5);
   EXPECT_TRUE(c->isAsleep());
   EXPECT_TRUE(faller->isAsleep());
   EXPECT_EQ(bothAsleep, c->getRestCount());
}

// The liquid callbacks get the crate, the coverage and the liquid's type (lava, 4) going in, the
// type coming out, each once.
TEST_F(RigidShapeTest, EnteringAndLeavingWaterCallTheDatablockWithTheirTexts)
{
   run("new WaterBlock(Pool) { position = \"-50 -50 0\"; scale = \"100 100 2\"; liquidType = \"Lava\"; };"
       "function Crate::onEnterLiquid(%db, %obj, %coverage, %type)"
       "{ echo(\"enter\" SPC (%obj == C.getId()) SPC (%coverage > 0 && %coverage <= 1) SPC (%type $= 4)); }"
       "function Crate::onLeaveLiquid(%db, %obj, %type) { echo(\"leave\" SPC (%obj == C.getId()) SPC (%type $= 4)); }");
   crate("", "0 0 3");
   std::string out = tick(20);
   EXPECT_EQ(out, "enter 1 1 1\n");
   run("C.setTransform(\"0 0 50 1 0 0 0\");");
   out = tick(2);
   EXPECT_EQ(out, "leave 1 1\n");
   run("Pool.delete();");
}

TEST_F(RigidShapeTest, FreezeStopsItInTheAirAndResetTakesItsMotion)
{
   crate();
   RigidShape* c = shape();
   tick(5);
   run("C.freezeSim(true);");
   const Point3F held = c->getPosition();
   tick(5);
   EXPECT_EQ(held, c->getPosition());
   EXPECT_TRUE(c->isFrozen());
   run("C.freezeSim(false);");
   tick();
   EXPECT_LT(c->getPosition().z, held.z);

   run("C.reset();");
   EXPECT_TRUE(c->getRigid().atRest);
   EXPECT_EQ(eval("C.getVelocity()"), "0 0 0");
   // Rest is only a flag to the shape: in the air it falls again from standing.
   const F32 z = c->getPosition().z;
   tick();
   EXPECT_EQ(z, c->getPosition().z);
   EXPECT_FLOAT_EQ(-0.64f, c->getRigid().linearVelocity.z);
}

TEST_F(RigidShapeTest, TheDatablocksFixUpsSayWhatTheyChange)
{
   crate("vertFactor = 1.5; integration = 2147483647; mass = -3;");
   EXPECT_TRUE(printed("RigidShapeData::preload: dragForce must be at least 0.01"));
   EXPECT_TRUE(printed("RigidShapeData::preload: vert factor must be [0, 1]"));
   EXPECT_TRUE(printed("RigidShapeData::preload: integration must be [0, 32]"));
   EXPECT_TRUE(printed("RigidShapeData(Crate)::preload: mass must be above 0; using 1"));
   RigidShapeData* data = shape()->getRigidData();
   EXPECT_EQ(data->dragForce, 0.01f);
   EXPECT_EQ(data->vertFactor, 1.0f);
   EXPECT_EQ(data->integration, 32);
   EXPECT_EQ(data->mass, 1.0f);
   EXPECT_EQ(shape()->getRigid().invMass, 1.0f);
   // The defaults the class changes.
   EXPECT_EQ(data->drag, 0.7f);
   EXPECT_EQ(data->density, 4.0f);
   tick();
   EXPECT_TRUE(std::isfinite(shape()->getPosition().z));
}

TEST_F(RigidShapeTest, AnImpulseBeyondTheNumbersIsHeldAtRest)
{
   crate();
   tick();
   const Point3F before = shape()->getPosition();
   run("C.applyImpulse(C.getPosition(), \"3e38 0 0\"); C.applyImpulse(C.getPosition(), \"3e38 0 0\");");
   tick();
   EXPECT_TRUE(printed("RigidShape::processTick: Crate left finite numbers; held at rest where the tick began"));
   EXPECT_EQ(before, shape()->getPosition());
   EXPECT_EQ(eval("C.getVelocity()"), "0 0 0");
}

TEST_F(RigidShapeTest, NoSubstepsLeaveItWhereItIsYetPublishIt)
{
   crate("integration = 0;");
   RigidShape* c = shape();
   tick(3);
   EXPECT_EQ(Point3F(0, 0, 100), c->getPosition());
   EXPECT_EQ(eval("C.getVelocity()"), "0 0 0");
}

TEST_F(RigidShapeTest, EntersATriggerOnTheServer)
{
   run("datablock TriggerData(Zone) { tickPeriodMS = 32; };"
       "function Zone::onEnterTrigger(%db, %trigger, %obj) { if (%obj.getId() == C.getId()) echo(\"enter crate\"); }"
       "new Trigger(T) { dataBlock = Zone; position = \"-5 5 90\"; scale = \"10 10 5\";"
       " polyhedron = \"0 0 0 1 0 0 0 -1 0 0 0 1\"; };");
   crate();
   std::string out;
   U32 ticks = 0;
   while (out.find("enter crate") == std::string::npos && ticks < 40)
   {
      out += tick();
      ticks++;
   }
   EXPECT_NE(out.find("enter crate"), std::string::npos);
   // The crate's bottom (0.5 below its centre) reached the trigger's top at 95.
   EXPECT_LT(shape()->getPosition().z - 0.5f, 95.0f + 0.5f);
   EXPECT_GT(ticks, 10u);
}

TEST_F(RigidShapeTest, ACrateInASlotBarelyWiderFinishesItsTicks)
{
   // Two walls of scaled crates with 1.05 between their faces; the crate bounces between them
   // with contacts on both sides in every substep, and every tick still ends.
   run("datablock StaticShapeData(Wall) { shapeFile = \"" + at("crate.dts") + "\"; };"
       "new StaticShape(Left) { dataBlock = Wall; position = \"-1.025 0 5\"; scale = \"1 10 10\"; };"
       "new StaticShape(Right) { dataBlock = Wall; position = \"1.025 0 5\"; scale = \"1 10 10\"; };");
   crate("bodyRestitution = 0.5; bodyFriction = 0.3; integration = 4;", "0 0 6");
   run("C.applyImpulse(VectorAdd(C.getPosition(), \"0 0 0.3\"), \"2 0 0\");");
   RigidShape* c = shape();
   for (U32 i = 0; i < 60; i++)
   {
      tick();
      const Point3F p = c->getPosition();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
      // Never through a wall, whose faces stand 0.525 from the middle.
      EXPECT_LT(mFabs(p.x), 0.525f) << "tick " << i;
   }
   EXPECT_LT(c->getPosition().z, 1.0f);
}

// ---- The ghost ---------------------------------------------------------------------------------------------------

TEST_F(RigidShapeTest, TheGhostFollowsAndWarpsToAServerTransform)
{
   crate("", "0 0 0.5");
   run("C.setScopeAlways();");
   connectLocally();
   exchange(3);
   RigidShape* ghost = ghostOf<RigidShape>(shape());
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(shape()->getPosition(), ghost->getPosition());

   // Moved on the server, the ghost walks to the new place over a few ticks instead of jumping.
   MatrixF moved(true);
   moved.setPosition(Point3F(3, 0, 0.5f));
   shape()->setTransform(moved);
   shape()->reset();
   tick();
   ghost->interpolateBetweenTicks(0.5f);
   exchange(1);
   EXPECT_GT(ghost->getWarpTicks(), 0);
   EXPECT_LT(ghost->getPosition().x, 3.0f);
   F32 last = ghost->getPosition().x;
   for (S32 i = 0; i < ghost->getWarpTicks(); i++)
   {
      ghost->processTick(nullptr);
      EXPECT_GT(ghost->getPosition().x, last);
      last = ghost->getPosition().x;
   }
   // The tick after the warp simulates from the server's state again.
   ghost->processTick(nullptr);
   EXPECT_NEAR(3.0f, ghost->getPosition().x, 1e-4f);
   EXPECT_EQ(ghost->getMoveTicks(), S32(RigidShape::MoveTicks) - 1);
}

TEST_F(RigidShapeTest, FreezingReachesTheGhost)
{
   crate();
   run("C.setScopeAlways();");
   connectLocally();
   exchange(2);
   RigidShape* ghost = ghostOf<RigidShape>(shape());
   ASSERT_NE(ghost, nullptr);
   run("C.freezeSim(true);");
   exchange(1);
   EXPECT_TRUE(ghost->isFrozen());
}
