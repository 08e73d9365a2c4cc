// The particle emitter adapter in a local game: the emitter it runs during the effect and
// after it until its last particle dies, the pools emitters of one performance share by their
// pool datablock and index, a pool that empties and a later effect that needs a new one, and
// the per-effect copies that leave the shared datablocks as they were.
#include "kitTest.h"

#include "game/fx/particle.h"
#include "game/fx/particleEmitter.h"
#include "game/processList.h"
#include "zph/ea/zphEA_ParticleEmitter.h"
#include "zph/zphParticlePool.h"

#include <map>
#include <set>

namespace
{
class EmitterAdapterTest : public KitTest
{
protected:
   void TearDown() override
   {
      if (mStarted)
         mStarted->deleteObject();
      KitTest::TearDown();
   }

   /// The client's particle emitters (its mission cleanup group owns them).
   static std::vector<ParticleEmitter*> clientEmitters()
   {
      std::vector<ParticleEmitter*> emitters;
      if (SimSet* cleanup = dynamic_cast<SimSet*>(Sim::findObject("ClientMissionCleanup")))
         for (SimObject* object : *cleanup)
            if (ParticleEmitter* emitter = dynamic_cast<ParticleEmitter*>(object))
               emitters.push_back(emitter);
      return emitters;
   }

   /// Frames of 32 ms on the client: simulation time, the client's ticks and advance, a packet
   /// each way.
   void play(U32 frames)
   {
      for (U32 frame = 0; frame < frames; frame++)
      {
         Sim::advanceTime(32);
         gClientProcessList.advanceClientTime(32);
         exchange(1);
      }
   }

   SimObjectPtr<zphEffectron> mStarted;
};

const char* const Sparks = R"(
datablock ParticleData(SparkMote) { lifetimeMS = 300; };
datablock ParticleEmitterData(SparkJet) { particles = "SparkMote"; ejectionPeriodMS = 10; };
)";

TEST_F(EmitterAdapterTest, OneEmitterRunsDuringTheEffectAndGoesAfterItsLastParticle)
{
   run(std::string(Sparks) + R"(
datablock zphEffectWrapperData(WJet) { posConstraint = "spot"; effect = SparkJet; lifetime = 0.5; };
datablock zphEffectronData(JetFx) { duration = 0.5; addEffect = WJet; };
)");
   ASSERT_NE(startOnLocalClient("JetFx, \"0 0 100\", \"spot\"", mStarted), nullptr);
   play(5);
   std::vector<ParticleEmitter*> emitters = clientEmitters();
   ASSERT_EQ(emitters.size(), 1u);
   EXPECT_GT(emitters[0]->getLiveCount(), 5);
   // 0.5 s of effect, then 300 ms of particles dying out.
   play(30);
   EXPECT_TRUE(clientEmitters().empty());
}

TEST_F(EmitterAdapterTest, EmittersOfOnePairShareAPoolAndAnotherIndexMakesASecond)
{
   run(std::string(Sparks) + R"(
datablock zphParticlePoolData(DustPool) { poolType = "normal"; };
datablock ParticleEmitterData(PoolJetA : SparkJet) { poolData = DustPool; poolIndex = 0; };
datablock ParticleEmitterData(PoolJetB : SparkJet) { poolData = DustPool; poolIndex = 1; };
datablock zphEffectWrapperData(WFirst) { posConstraint = "spot"; effect = PoolJetA; lifetime = 0.5; };
datablock zphEffectWrapperData(WSecond) { posConstraint = "spot"; effect = PoolJetA; lifetime = 0.5; };
datablock zphEffectWrapperData(WThird) { posConstraint = "spot"; effect = PoolJetB; lifetime = 0.5; };
datablock zphEffectronData(PoolFx) { duration = 0.5; addEffect = WFirst; addEffect = WSecond; addEffect = WThird; };
)");
   ASSERT_NE(startOnLocalClient("PoolFx, \"0 0 100\", \"spot\"", mStarted), nullptr);
   play(3);
   std::vector<ParticleEmitter*> emitters = clientEmitters();
   ASSERT_EQ(emitters.size(), 3u);
   std::set<zphParticlePool*> pools;
   std::map<S32, zphParticlePool*> byIndex;
   for (ParticleEmitter* emitter : emitters)
   {
      ASSERT_NE(emitter->getParticlePool(), nullptr);
      pools.insert(emitter->getParticlePool());
      byIndex[emitter->getEmitterData()->poolIndex] = emitter->getParticlePool();
   }
   EXPECT_EQ(pools.size(), 2u);
   EXPECT_EQ(byIndex[0]->getEmitters().size(), 2u);
   EXPECT_EQ(byIndex[1]->getEmitters().size(), 1u);
   EXPECT_EQ(byIndex[0]->getPoolIndex(), 0);
   EXPECT_EQ(byIndex[0]->getKeyData(), Sim::findObject("DustPool"));
}

TEST_F(EmitterAdapterTest, AnEmptiedPoolIsUnlistedAtOnceSoTheNextEffectMakesANewOne)
{
   run(std::string(Sparks) + R"(
datablock zphParticlePoolData(DustPool) { poolType = "normal"; };
datablock ParticleData(BriefMote) { lifetimeMS = 64; };
datablock ParticleEmitterData(BriefJet) { particles = "BriefMote"; ejectionPeriodMS = 10; poolData = DustPool; };
datablock zphEffectWrapperData(WBrief) { posConstraint = "spot"; effect = BriefJet; lifetime = 0.1; };
datablock zphEffectronData(BriefFx) { duration = 0.5; numLoops = 2; addEffect = WBrief; };
)");
   zphEffectron* ghost = startOnLocalClient("BriefFx, \"0 0 100\", \"spot\"", mStarted);
   ASSERT_NE(ghost, nullptr);
   play(2);
   ASSERT_EQ(clientEmitters().size(), 1u);
   SimObjectPtr<zphParticlePool> early = clientEmitters()[0]->getParticlePool();
   ASSERT_NE(early.getObject(), nullptr);
   const zphParticlePoolData* key = dynamic_cast<zphParticlePoolData*>(Sim::findObject("DustPool"));
   EXPECT_EQ(ghost->findParticlePool(key, 0), early.getObject());
   // The first emitter is gone by 0.25 s: its pool leaves the list at once and stands empty
   // until 500 ms later.
   play(6);
   EXPECT_TRUE(clientEmitters().empty());
   ASSERT_NE(early.getObject(), nullptr);
   EXPECT_EQ(ghost->findParticlePool(key, 0), nullptr);
   // The second round starts at 0.5 s: its emitter gets a pool of its own.
   play(10);
   std::vector<ParticleEmitter*> emitters = clientEmitters();
   ASSERT_EQ(emitters.size(), 1u);
   ASSERT_NE(early.getObject(), nullptr);
   EXPECT_TRUE(early->getEmitters().empty());
   ASSERT_NE(emitters[0]->getParticlePool(), nullptr);
   EXPECT_NE(emitters[0]->getParticlePool(), early.getObject());
   play(10);
   EXPECT_EQ(early.getObject(), nullptr);
}

TEST_F(EmitterAdapterTest, ParticleStatementsAreEvaluatedInCopiesTheSharedDatablocksNeverSee)
{
   run(R"(
datablock ParticleData(PlainMote) { lifetimeMS = 300; };
datablock ParticleData(RuledMote) { lifetimeMS = "$$ 200 + 50"; };
datablock ParticleEmitterData(RuledJet) { particles = "PlainMote RuledMote"; ejectionPeriodMS = 10; };
datablock zphEffectWrapperData(WRuled) { posConstraint = "spot"; effect = RuledJet; lifetime = 0.5; };
datablock zphEffectronData(RuledFx) { duration = 0.5; addEffect = WRuled; };
)");
   ParticleEmitterData* shared = dynamic_cast<ParticleEmitterData*>(Sim::findObject("RuledJet"));
   ASSERT_NE(shared, nullptr);
   const std::string before = eval("RuledJet.particles");
   ASSERT_NE(startOnLocalClient("RuledFx, \"0 0 100\", \"spot\"", mStarted), nullptr);
   play(3);
   std::vector<ParticleEmitter*> emitters = clientEmitters();
   ASSERT_EQ(emitters.size(), 1u);
   ParticleEmitterData* used = emitters[0]->getEmitterData();
   ASSERT_NE(used, shared);
   EXPECT_TRUE(used->isTempClone());
   ASSERT_EQ(used->particleDataBlocks.size(), 2u);
   EXPECT_EQ(used->particleDataBlocks[0], Sim::findObject("PlainMote"));
   EXPECT_TRUE(used->particleDataBlocks[1]->isTempClone());
   EXPECT_EQ(used->particleDataBlocks[1]->lifetimeMS, 250);
   // The shared emitter datablock keeps both its list and its text.
   EXPECT_EQ(shared->particleDataBlocks[1], Sim::findObject("RuledMote"));
   EXPECT_EQ(eval("RuledJet.particles"), before);
   play(30);
   EXPECT_TRUE(clientEmitters().empty());
}

TEST_F(EmitterAdapterTest, AForcedBoxIsPlacedAroundTheFirstPositionAndKept)
{
   run(std::string(Sparks) + R"(
datablock zphEffectWrapperData(WBoxed) { effect = SparkJet; lifetime = 0.5; forcedBBox = "-1 -2 -3 1 2 3";
   posConstraint = "spot"; };
datablock zphEffectronData(BoxFx) { duration = 0.5; addEffect = WBoxed; };
)");
   ASSERT_NE(startOnLocalClient("BoxFx, \"0 0 100\", \"spot\"", mStarted), nullptr);
   play(3);
   std::vector<ParticleEmitter*> emitters = clientEmitters();
   ASSERT_EQ(emitters.size(), 1u);
   // The particles' own box would follow them out of it.
   play(6);
   EXPECT_EQ(emitters[0]->getObjBox().min, Point3F(-1, -2, 97));
   EXPECT_EQ(emitters[0]->getObjBox().max, Point3F(1, 2, 103));
}
} // namespace
