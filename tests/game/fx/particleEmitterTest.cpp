// The particle emitter on a fake clock: emission calls and frame advances of given lengths,
// with no wall clock anywhere. One table times births against periods, carries, zero-length
// calls and the emitter's own lifetime; further tests cover bursts, the average colour, the
// motion against the float32 reference, deletion once empty, particles that die at birth, the
// live cap, and the per-instance copies an emitter owns.
#include "../../console/simTestFixture.h"
#include "../../printedLines.h"
#include "game/fx/particleEmitter.h"
#include "game/gameConnection.h"
#include "game/processList.h"
#include "math/mRandom.h"
#include "particleReference.h"
#include <cmath>
#include <string>
#include <vector>

namespace
{
struct EmissionStep
{
   U32 emitMs;
   U32 advanceMs; ///< frame time after the call; 0 for none
   S32 live;      ///< live particles after the step
   S32 newestAge; ///< the newest particle's age after the call; -1 unchecked
   S32 nextTime;  ///< time to the next particle after the call; -1 unchecked
};

struct EmissionCase
{
   const char* name;
   const char* emitterFields;
   std::vector<EmissionStep> steps;
   F32 newestX = NAN; ///< along the segment from x 0 to 10 after the last step
   F32 oldestX = NAN;
};

void PrintTo(const EmissionCase& c, std::ostream* out)
{
   *out << c.name;
}

std::vector<EmissionStep> thirtyMsCalls()
{
   // Births at 100, 200 and 300 ms of emission time: in the 4th, 7th and 10th call.
   const S32 live[10] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3};
   const S32 age[10] = {-1, -1, -1, 20, 20, 20, 10, 10, 10, 0};
   const S32 next[10] = {70, 40, 10, 80, 50, 20, 90, 60, 30, 0};
   std::vector<EmissionStep> steps;
   for (U32 i = 0; i < 10; i++)
      steps.push_back({30, 0, live[i], age[i], next[i]});
   return steps;
}

std::vector<EmissionStep> lifetimeSteps()
{
   // One particle per 100 ms call while the emitter's 1000 ms last; then none, though the
   // particles already out live on.
   std::vector<EmissionStep> steps;
   for (S32 i = 1; i <= 14; i++)
      steps.push_back({100, 100, i <= 11 ? i : 11, -1, -1});
   return steps;
}

const EmissionCase EmissionCases[] = {
   {"thirtyMsCallsAtPeriod100", "", thirtyMsCalls()},
   {"aFirstCallOf250Ms", "", {{250, 0, 2, 50, 50}}, 8.0f, 4.0f},
   {"aZeroLengthCall", "", {{0, 0, 0, -1, 0}}},
   {"theEmittersLifetime", "lifetimeMS = 1000;", lifetimeSteps()},
};

class ParticleEmitterTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      run("new SimGroup(ClientMissionCleanup);");
      ParticleEmitter::windVelocity.set(0.0f, 0.0f, 0.0f);
   }
   void TearDown() override
   {
      ParticleEmitter::windVelocity.set(0.0f, 0.0f, 0.0f);
      stop();
      SimTest::TearDown();
   }

   /// Declares a particle kind and an emitter of it (still and unspread unless the fields say
   /// otherwise) and prepares the emitter datablock as a client does.
   static ParticleEmitterData* declare(const std::string& particleFields, const std::string& emitterFields)
   {
      run("datablock ParticleData(Kind) { lifetimeMS = 5000; " + particleFields +
          " };"
          "datablock ParticleEmitterData(Fountain) { particles = \"Kind\"; ejectionVelocity = 0; velocityVariance = 0;"
          " thetaMax = 0; phiVariance = 0; " +
          emitterFields + " };");
      ParticleEmitterData* data = dynamic_cast<ParticleEmitterData*>(Sim::findObject("Fountain"));
      char error[256];
      EXPECT_NE(data, nullptr);
      const bool prepared = data && data->preload(false, error);
      EXPECT_TRUE(prepared) << error;
      return data;
   }

   static ParticleEmitter* emitterOf(ParticleEmitterData* data)
   {
      ParticleEmitter* emitter = new ParticleEmitter;
      EXPECT_TRUE(emitter->onNewDataBlock(data));
      EXPECT_TRUE(emitter->registerObject());
      return emitter;
   }

   static std::vector<const Particle*> particles(const ParticleEmitter* emitter)
   {
      std::vector<const Particle*> out;
      for (const Particle* p = emitter->getLiveParticles(); p; p = p->next)
         out.push_back(p);
      return out;
   }
};

class EmissionTimingTest : public ParticleEmitterTest, public ::testing::WithParamInterface<EmissionCase>
{
};

std::string emissionCaseName(const ::testing::TestParamInfo<EmissionCase>& info)
{
   return info.param.name;
}
} // namespace

TEST_P(EmissionTimingTest, BirthsFollowThePeriodAcrossCalls)
{
   const EmissionCase& c = GetParam();
   ParticleEmitter* emitter = emitterOf(declare("", c.emitterFields));
   const Point3F start(0, 0, 0), end(10, 0, 0);
   for (U32 i = 0; i < c.steps.size(); i++)
   {
      const EmissionStep& step = c.steps[i];
      SCOPED_TRACE("call " + std::to_string(i + 1));
      emitter->emitParticlesAlong(start, end, Point3F(0, 0, 1), Point3F(0, 0, 0), step.emitMs);
      if (step.newestAge >= 0)
      {
         ASSERT_NE(emitter->getLiveParticles(), nullptr);
         EXPECT_EQ(emitter->getLiveParticles()->age, U32(step.newestAge));
      }
      if (step.nextTime >= 0)
      {
         EXPECT_EQ(emitter->getTimeToNextParticle(), U32(step.nextTime));
      }
      if (step.advanceMs)
         emitter->advanceTime(F32(step.advanceMs) / 1000.0f);
      EXPECT_EQ(emitter->getLiveCount(), step.live);
      EXPECT_TRUE(emitter->hasLastPosition());
      EXPECT_EQ(emitter->getLastPosition(), end);
   }
   const std::vector<const Particle*> live = particles(emitter);
   if (!std::isnan(c.newestX))
   {
      EXPECT_EQ(live.front()->position, Point3F(c.newestX, 0, 0));
      EXPECT_EQ(live.back()->position, Point3F(c.oldestX, 0, 0));
   }
}

INSTANTIATE_TEST_SUITE_P(Calls, EmissionTimingTest, ::testing::ValuesIn(EmissionCases), emissionCaseName);

TEST_F(ParticleEmitterTest, ABurstFillsTheBoxAroundThePoint)
{
   ParticleEmitter* emitter = emitterOf(declare("", "ejectionVelocity = 1;"));
   const Point3F point(10, 0, 0);
   emitter->emitParticleBurst(point, Point3F(1, 0, 0), 2.0f, Point3F(0, 0, 0), 10);
   ASSERT_EQ(emitter->getLiveCount(), 10);
   for (const Particle* particle : particles(emitter))
   {
      // Across the normal within 2 either way, 0 to 2 along it, ejected away from the point.
      const Point3F offset = particle->position - point;
      EXPECT_GE(offset.x, 0.0f);
      EXPECT_LE(offset.x, 2.0f);
      EXPECT_LE(std::fabs(offset.y), 2.0f);
      EXPECT_LE(std::fabs(offset.z), 2.0f);
      Point3F away = offset;
      away.normalize();
      EXPECT_NEAR((particle->velocity - away).len(), 0.0f, 1e-5f);
   }
   EXPECT_EQ(emitter->getWorldBox().min, Point3F(8, -2, -2));
   EXPECT_EQ(emitter->getWorldBox().max, Point3F(12, 2, 2));
   EXPECT_FALSE(emitter->hasLastPosition());
   EXPECT_NE(emitter->getContainer(), nullptr) << "a live particle brings it into the scene";

   emitter->emitParticleBurst(point, Point3F(0, 0, 1), 1.0f, Point3F(0, 0, 0), 0x7FFFFFFF);
   EXPECT_EQ(emitter->getLiveCount(), 10 + 4096);
   EXPECT_TRUE(printed("ParticleEmitter(Fountain) burst limited to 4096"));
}

TEST_F(ParticleEmitterTest, TheAverageColourIsTheMeanOfTheLiveParticles)
{
   ParticleEmitter* emitter = emitterOf(declare("colors[0] = \"1 0 0 0.2\"; colors[1] = \"1 0 0 0.2\";", ""));
   EXPECT_EQ(emitter->getAverageParticleColor(), ColorF(0, 0, 0, 1));
   emitter->emitParticleBurst(Point3F(0, 0, 0), Point3F(0, 0, 1), 0.0f, Point3F(0, 0, 0), 1);
   run("Kind.colors[0] = \"0 1 0 0.6\"; Kind.colors[1] = \"0 1 0 0.6\";");
   emitter->emitParticleBurst(Point3F(0, 0, 0), Point3F(0, 0, 1), 0.0f, Point3F(0, 0, 0), 1);
   const ColorF average = emitter->getAverageParticleColor();
   EXPECT_FLOAT_EQ(average.red, 0.5f);
   EXPECT_FLOAT_EQ(average.green, 0.5f);
   EXPECT_FLOAT_EQ(average.alpha, 0.4f);
}

TEST_F(ParticleEmitterTest, MotionEqualsTheFloat32ReferenceBitForBit)
{
   ParticleEmitterData* data = declare("dragCoefficient = 0.5; windCoefficient = 0.7; gravityCoefficient = 0.2;"
                                       " constantAcceleration = 0.25; inheritedVelFactor = 0.5; lifetimeMS = 10000;",
                                       "ejectionVelocity = 3; velocityVariance = 1;");
   ParticleEmitter::windVelocity.set(1.5f, -0.5f, 0.25f);
   ParticleEmitter* emitter = emitterOf(data);
   const particleReference::Motion motion = {3.0f, 1.0f, 0.5f, 0.7f, 0.2f, 0.25f, 0.5f, {1.5f, -0.5f, 0.25f},
                                              {0.0f, 2.0f, 0.0f}};
   MRandom::setScriptSeed(12345);
   particleReference::Generator random = {12345};
   std::vector<particleReference::Body> bodies; // newest first, as the live list
   const Point3F point(1, 2, 3);
   // Frames of 32 ms: a call, then the frame's advance. With calls shorter than the period
   // every birth is the pending one of a call, born where it was left.
   U32 untilBirth = 100;
   for (U32 frame = 0; frame < 40; frame++)
   {
      emitter->emitParticlesAlong(point, point, Point3F(0, 0, 1), Point3F(0, 2, 0), 32);
      if (untilBirth <= 32)
      {
         bodies.insert(bodies.begin(), particleReference::birth(random, motion, {1.0f, 2.0f, 3.0f}));
         untilBirth += 100;
      }
      untilBirth -= 32;
      emitter->advanceTime(0.032f);
      for (particleReference::Body& body : bodies)
         particleReference::step(body, motion, 0.032f);
   }
   const std::vector<const Particle*> live = particles(emitter);
   ASSERT_EQ(live.size(), bodies.size());
   ASSERT_EQ(live.size(), 12u) << "births at 100, 200 ... 1200 ms";
   for (size_t i = 0; i < live.size(); i++)
   {
      SCOPED_TRACE("particle " + std::to_string(i));
      EXPECT_EQ(live[i]->position, Point3F(bodies[i].position.x, bodies[i].position.y, bodies[i].position.z));
      EXPECT_EQ(live[i]->velocity, Point3F(bodies[i].velocity.x, bodies[i].velocity.y, bodies[i].velocity.z));
   }
   EXPECT_EQ(MRandom::scriptGenerator().getState(), random.state) << "six draws per particle";
}

TEST_F(ParticleEmitterTest, LetGoItGoesOneTickAfterItsLastParticle)
{
   ParticleEmitterData* data = declare("lifetimeMS = 100;", "");
   SimObjectPtr<ParticleEmitter> emitter = emitterOf(data);
   emitter->emitParticleBurst(Point3F(0, 0, 0), Point3F(0, 0, 1), 1.0f, Point3F(0, 0, 0), 3);
   emitter->setDeleteWhenEmpty();
   gClientProcessList.advanceObjects();
   emitter->advanceTime(0.064f);
   gClientProcessList.advanceObjects();
   ASSERT_FALSE(emitter.isNull()) << "its particles are 64 ms old";
   emitter->advanceTime(0.064f);
   EXPECT_EQ(emitter->getLiveCount(), 0);
   ASSERT_FALSE(emitter.isNull()) << "it goes at the tick, not in the frame";
   gClientProcessList.advanceObjects();
   EXPECT_TRUE(emitter.isNull());

   // One that never had a particle is never ticked: it stays with the mission cleanup.
   SimObjectPtr<ParticleEmitter> idle = emitterOf(data);
   idle->setDeleteWhenEmpty();
   gClientProcessList.advanceObjects();
   ASSERT_FALSE(idle.isNull());
   run("ClientMissionCleanup.delete();");
   EXPECT_TRUE(idle.isNull());
}

TEST_F(ParticleEmitterTest, WithoutTheClientMissionCleanupTheEmitterIsRefused)
{
   ParticleEmitterData* data = declare("", "");
   run("ClientMissionCleanup.delete();");
   ParticleEmitter* emitter = new ParticleEmitter;
   ASSERT_TRUE(emitter->onNewDataBlock(data));
   EXPECT_FALSE(emitter->registerObject());
   delete emitter;
}

TEST_F(ParticleEmitterTest, AParticleDeadAtBirthLeavesTheLiveList)
{
   // Lifetime 1 ms: born 9 ms before the end of its call, it is returned at once.
   ParticleEmitter* emitter = emitterOf(declare("lifetimeMS = 1;", "ejectionPeriodMS = 1;"));
   emitter->emitParticlesAlong(Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(0, 0, 1), Point3F(0, 0, 0), 10);
   // Births at 1, 2, ... 10 ms: those aged 2 ms or more die; aged 1 and 0 ms remain.
   EXPECT_EQ(emitter->getLiveCount(), 2);
   EXPECT_EQ(S32(particles(emitter).size()), 2);
}

TEST_F(ParticleEmitterTest, AnEmitterHoldsAtMost65536LiveParticles)
{
   ParticleEmitter* emitter = emitterOf(declare("lifetimeMS = 100000;", "ejectionPeriodMS = 1;"));
   const S32 seed = MRandom::scriptGenerator().getState();
   emitter->emitParticlesAlong(Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(0, 0, 1), Point3F(0, 0, 0), 65536);
   EXPECT_EQ(emitter->getLiveCount(), 65536);
   const S32 atCap = MRandom::scriptGenerator().getState();
   EXPECT_NE(seed, atCap);
   emitter->emitParticlesAlong(Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(0, 0, 1), Point3F(0, 0, 0), 10);
   EXPECT_EQ(emitter->getLiveCount(), 65536);
   EXPECT_EQ(MRandom::scriptGenerator().getState(), atCap) << "at the cap nothing is drawn";
   EXPECT_EQ(countPrinted("ParticleEmitter(Fountain) live particles limited to 65536"), 1u);
}

TEST_F(ParticleEmitterTest, ItGrowsInBlocksOf16PastItsInitialRecords)
{
   // 5000 ms at a period of 100: 50 + 18 records at registration.
   ParticleEmitter* emitter = emitterOf(declare("", ""));
   EXPECT_EQ(emitter->getAllocatedCount(), 68);
   emitter->emitParticleBurst(Point3F(0, 0, 0), Point3F(0, 0, 1), 1.0f, Point3F(0, 0, 0), 69);
   EXPECT_EQ(emitter->getAllocatedCount(), 84);
}

TEST_F(ParticleEmitterTest, AConstrainedParticleFollowsTheLatestEmissionPoint)
{
   ParticleEmitter* emitter = emitterOf(declare("constrainPos = true;", "ejectionPeriodMS = 10;"));
   emitter->emitParticles(Point3F(5, 0, 0), false, Point3F(0, 0, 1), Point3F(0, 0, 0), 10);
   emitter->emitParticles(Point3F(7, 0, 0), false, Point3F(0, 0, 1), Point3F(0, 0, 0), 0);
   emitter->advanceTime(0.016f);
   EXPECT_EQ(emitter->getLiveParticles()->position, Point3F(7, 0, 0));
}

TEST_F(ParticleEmitterTest, AnOwnersCopyGoesWithItsEmitterAndItsParticleCopies)
{
   run("new ScriptObject(Owner) { size = 3; };"
       "datablock ParticleData(Mote) { lifetimeMS = \"$$ 100 * ##\"; };"
       "datablock ParticleEmitterData(Spout) { particles = \"Mote\"; ejectionVelocity = \"$$ %%.size\"; };");
   ParticleEmitterData* spout = dynamic_cast<ParticleEmitterData*>(Sim::findObject("Spout"));
   ASSERT_NE(spout, nullptr);
   ParticleEmitterData* copy = spout->cloneWithSubstitutions(Sim::findObject("Owner"), 4);
   ASSERT_NE(copy, spout);
   EXPECT_TRUE(copy->isTempClone());
   EXPECT_EQ(copy->ejectionVelocity, 3.0f);
   ASSERT_EQ(copy->particleDataBlocks.size(), 1u);
   ParticleData* mote = copy->particleDataBlocks[0];
   EXPECT_NE(static_cast<SimObject*>(mote), Sim::findObject("Mote"));
   EXPECT_TRUE(mote->isTempClone());
   EXPECT_EQ(mote->lifetimeMS, 400);
   EXPECT_EQ(spout->cloneWithSubstitutions(nullptr, 4), spout);

   // The emitter owns the copy, and the copy its particle copy: both go with it.
   SimObjectPtr<ParticleEmitter> emitter = new ParticleEmitter;
   ASSERT_TRUE(emitter->onNewDataBlock(copy));
   EXPECT_TRUE(emitter->ownsDataBlock());
   ASSERT_TRUE(emitter->registerObject());
   emitter->emitParticleBurst(Point3F(0, 0, 0), Point3F(0, 0, 1), 1.0f, Point3F(0, 0, 0), 2);
   EXPECT_EQ(emitter->getLiveParticles()->lifetime, 400u);
   emitter->deleteObject();
}

// A client's datablocks arrive as members of its connection to the server and go with it; the
// emitters made from them live in the mission cleanup group and go first, never left holding
// freed datablocks.
TEST_F(ParticleEmitterTest, EmittersOfAServersDatablocksGoWithTheConnection)
{
   run("datablock ParticleData(LocalKind) { lifetimeMS = 5000; };"
       "datablock ParticleEmitterData(LocalFountain) { particles = \"LocalKind\"; };");
   ParticleEmitterData* local = dynamic_cast<ParticleEmitterData*>(Sim::findObject("LocalFountain"));
   char error[256];
   ASSERT_TRUE(local && local->preload(false, error)) << error;
   SimObjectPtr<ParticleEmitter> unrelated = emitterOf(local);

   ParticleEmitterData* received = declare("", "");
   GameConnection* connection = new GameConnection;
   connection->setIsConnectionToServer();
   ASSERT_TRUE(connection->registerObject());
   connection->addObject(received);
   connection->addObject(Sim::findObject("Kind"));
   SimObjectPtr<ParticleEmitter> emitter = emitterOf(received);
   emitter->emitParticleBurst(Point3F(0, 0, 0), Point3F(0, 0, 1), 1.0f, Point3F(0, 0, 0), 4);
   connection->deleteObject();
   EXPECT_EQ(emitter.getObject(), nullptr);
   EXPECT_EQ(Sim::findObject("Fountain"), nullptr);
   EXPECT_NE(unrelated.getObject(), nullptr);
}

// An emitter's own copy of its datablock is no registered datablock: the particle datablocks
// the copy shares with the original are the emitter's, and are not deleted under it.
TEST_F(ParticleEmitterTest, TheParticlesOfAnOwnedCopyAreNotDeletedWhileItsEmitterLives)
{
   run("new ScriptObject(Owner) { size = 3; };"
       "datablock ParticleData(Mote) { lifetimeMS = 100; };"
       "datablock ParticleEmitterData(Spout) { particles = \"Mote\"; ejectionVelocity = \"$$ %%.size\"; };");
   ParticleEmitterData* spout = dynamic_cast<ParticleEmitterData*>(Sim::findObject("Spout"));
   ASSERT_NE(spout, nullptr);
   ParticleEmitterData* copy = spout->cloneWithSubstitutions(Sim::findObject("Owner"), 0);
   ASSERT_TRUE(copy->isTempClone());
   SimObjectPtr<ParticleEmitter> emitter = new ParticleEmitter;
   ASSERT_TRUE(emitter->onNewDataBlock(copy));
   ASSERT_TRUE(emitter->registerObject("Spray"));
   run("Spout.delete(); Mote.delete();");
   ASSERT_EQ(eval("isObject(Spout) SPC isObject(Mote)"), "0 1");
   EXPECT_TRUE(printedPrefix("SimDataBlock::delete - ParticleData Mote(" + eval("Mote.getId()") +
                             ") is still used by ParticleEmitter Spray("));
   emitter->emitParticleBurst(Point3F(0, 0, 0), Point3F(0, 0, 1), 1.0f, Point3F(0, 0, 0), 2);
   EXPECT_EQ(emitter->getLiveParticles()->lifetime, 100u);
   emitter->deleteObject();
   run("Mote.delete();");
   EXPECT_EQ(eval("isObject(Mote)"), "0");
}
