// The effects kit's particle pool as its emitters use it: an emitter given a pool joins it when
// it is added and leaves it when removed; the first emitter gives the pool its blend factors;
// the pool's box grows to hold the boxes of its emitters' particles; the pool keeps the smallest
// sort priority, compared as signed bytes; a pool left empty deletes itself 500 ms later, and a
// pool that goes first leaves its emitters without one.
#include "../console/simTestFixture.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include "zph/zphParticlePool.h"
#include <vector>

namespace
{
class ParticlePoolTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      // Zero ejection velocity and variance keep the particles where they are emitted, which lets
      // boxes and depths be compared exactly. Additive names no blend style and so uses the
      // default, while Blended asks for NORMAL.
      run("new SimGroup(ClientMissionCleanup);"
          "datablock ParticleData(Mote) { lifetimeMS = 5000; };"
          "datablock ParticleEmitterData(Additive) { particles = \"Mote\"; ejectionVelocity = 0; velocityVariance = 0; };"
          "datablock ParticleEmitterData(Blended) { particles = \"Mote\"; blendStyle = NORMAL; ejectionVelocity = 0;"
          " velocityVariance = 0; };"
          "datablock zphParticlePoolData(Pool) { poolType = \"two-pass\"; };");
   }

   static zphParticlePool* newPool()
   {
      // The pool gets its datablock before it is registered. The caller receives a plain pointer,
      // which dangles once the pool has deleted itself, so a test that waits for this holds it in
      // a SimObjectPtr.
      zphParticlePool* pool = new zphParticlePool;
      EXPECT_TRUE(pool->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("Pool"))));
      EXPECT_TRUE(pool->registerObject());
      return pool;
   }

   static ParticleEmitter* pooledEmitter(zphParticlePool* pool, const char* dataBlock)
   {
      ParticleEmitter* emitter = new ParticleEmitter;
      EXPECT_TRUE(emitter->onNewDataBlock(dynamic_cast<ParticleEmitterData*>(Sim::findObject(dataBlock))));
      // The pool is set before registering because an emitter joins its pool at the moment it is
      // added.
      emitter->setParticlePool(pool);
      EXPECT_TRUE(emitter->registerObject());
      return emitter;
   }
};
} // namespace

TEST_F(ParticlePoolTest, EmittersJoinTheirPoolAndGrowItsBox)
{
   // A SimObjectPtr turns null when its object is deleted, which is how the end of the test sees
   // the pool go.
   SimObjectPtr<zphParticlePool> pool = newPool();
   ParticleEmitter* first = pooledEmitter(pool, "Additive");
   ParticleEmitter* second = pooledEmitter(pool, "Blended");
   ASSERT_EQ(pool->getEmitters().size(), 2u);
   EXPECT_EQ(pool->getEmitters()[0], first);
   // The first emitter's factors: additive (source alpha, one).
   EXPECT_EQ(pool->getSrcBlendFactor(), 0x0302u);
   // The second emitter's NORMAL style leaves both factors as the first emitter set them.
   EXPECT_EQ(pool->getDstBlendFactor(), 1u);

   // The segment starts and ends at the same point, so all of this emitter's particles lie there
   // and its box is known.
   first->emitParticlesAlong(Point3F(1, 2, 3), Point3F(1, 2, 3), Point3F(0, 0, 1), Point3F(0, 0, 0), 100);
   second->emitParticlesAlong(Point3F(-4, 5, 6), Point3F(-4, 5, 6), Point3F(0, 0, 1), Point3F(0, 0, 0), 100);
   // The box is taken per component over both emitters: the minimum of (1, 2, 3) and (-4, 5, 6) is
   // (-4, 2, 3), and the maximum is (1, 5, 6).
   EXPECT_EQ(pool->getObjBox().min, Point3F(-4, 2, 3));
   EXPECT_EQ(pool->getObjBox().max, Point3F(1, 5, 6));

   // 127 is the largest signed byte, so any lower priority set on an emitter replaces it.
   EXPECT_EQ(pool->getSortPriority(), 127u);
   first->setSortPriority(5);
   EXPECT_EQ(pool->getSortPriority(), 5u);
   // 60 is above the 5 already held, so the pool's value stays.
   second->setSortPriority(60);
   EXPECT_EQ(pool->getSortPriority(), 5u);
   // 200 is -56 as a signed byte: below 5.
   second->setSortPriority(200);
   EXPECT_EQ(pool->getSortPriority(), 200u);

   // The pool deletes itself 500 ms after its last emitter has left.
   first->deleteObject();
   // One emitter remains, so the countdown has not begun.
   EXPECT_EQ(pool->getEmitters().size(), 1u);
   second->deleteObject();
   EXPECT_TRUE(pool->getEmitters().empty());
   // The wait is split into 499 ms and 1 ms to pin the moment: still there just before, gone
   // exactly at 500.
   Sim::advanceTime(499);
   ASSERT_FALSE(pool.isNull());
   Sim::advanceTime(1);
   EXPECT_TRUE(pool.isNull());
}

TEST_F(ParticlePoolTest, APoolThatGoesFirstLeavesItsEmittersWithoutOne)
{
   zphParticlePool* pool = newPool();
   SimObjectPtr<ParticleEmitter> emitter = pooledEmitter(pool, "Additive");
   // Makes sure the link existed, so that the null found later comes from the pool's removal.
   ASSERT_EQ(emitter->getParticlePool(), pool);
   pool->deleteObject();
   ASSERT_FALSE(emitter.isNull());
   EXPECT_EQ(emitter->getParticlePool(), nullptr);
   // Deleting the emitter now must also work, with no pool left to leave.
   emitter->deleteObject();
}

namespace
{
/// An emitter of still particles laid along the segment, one each 20 ms of 100 (not pooled).
ParticleEmitter* stillEmitter(const char* dataBlock, const Point3F& from, const Point3F& to)
{
   ParticleEmitter* emitter = new ParticleEmitter;
   EXPECT_TRUE(emitter->onNewDataBlock(dynamic_cast<ParticleEmitterData*>(Sim::findObject(dataBlock))));
   EXPECT_TRUE(emitter->registerObject());
   // Particles are spread by the time of their ejection, the last at the far end. A 20 ms period
   // puts five at each fifth of the segment; a 50 ms period puts two, halfway and at the end.
   emitter->emitParticlesAlong(from, to, Point3F(0, 0, 1), Point3F(0, 0, 0), 100);
   return emitter;
}
} // namespace

TEST_F(ParticlePoolTest, InterleavedDepthsDrawStrictlyByKeyInEitherOrder)
{
   // With no velocity, no spread and no ageing, the particles stay on the segment and their keys
   // come out as whole numbers.
   run("datablock ParticleEmitterData(Still) { particles = \"Mote\"; ejectionVelocity = 0; velocityVariance = 0;"
       " thetaMax = 0; phiVariance = 0; ejectionPeriodMS = 20; overrideAdvance = true; };");
   // Five steps over ten units put these at y = 2, 4, 6, 8 and 10; the next emitter, shifted by
   // one, has 3, 5, 7, 9 and 11.
   ParticleEmitter* even = stillEmitter("Still", Point3F(0, 0, 0), Point3F(0, 10, 0));
   ParticleEmitter* odd = stillEmitter("Still", Point3F(0, 1, 0), Point3F(0, 11, 0));
   ASSERT_EQ(even->getLiveCount(), 5);
   ASSERT_EQ(odd->getLiveCount(), 5);
   std::vector<std::vector<const Particle*>> orders;
   // The same emitters are collected in both list orders; the sorted result must not depend on
   // which comes first.
   for (const bool evenFirst : {true, false})
   {
      Vector<ParticleEmitter*> emitters;
      emitters.push_back(evenFirst ? even : odd);
      emitters.push_back(evenFirst ? odd : even);
      Vector<zphPoolRecord> records;
      zphParticlePool::collectByDepth(emitters, Point3F(0, 1, 0), records);
      ASSERT_EQ(records.size(), 10u);
      std::vector<const Particle*> order;
      for (U32 i = 0; i < records.size(); i++)
      {
         // The key is the position along the given axis, here y, and the farthest comes first: 11,
         // 10, down to 2. The odd and even emitters therefore take turns, beginning with odd.
         EXPECT_EQ(records[i].key, F32(11 - i)) << i;
         EXPECT_EQ(records[i].emitter, i % 2 ? even : odd) << i;
         order.push_back(records[i].particle);
      }
      orders.push_back(order);
   }
   // Compares the particle pointers themselves, so the two runs must agree on each record and not
   // merely on the keys.
   EXPECT_EQ(orders[0], orders[1]);

   // Equal keys keep the collection order: emitter order, then each list's.
   Vector<ParticleEmitter*> emitters;
   emitters.push_back(odd);
   emitters.push_back(even);
   Vector<zphPoolRecord> records;
   // The x axis is perpendicular to both segments, so all ten keys are 0 and the order depends on
   // the sort being stable.
   zphParticlePool::collectByDepth(emitters, Point3F(1, 0, 0), records);
   ASSERT_EQ(records.size(), 10u);
   const Particle* expected = odd->getLiveParticles();
   for (U32 i = 0; i < 5; i++, expected = expected->next)
      EXPECT_EQ(records[i].particle, expected) << i;
   EXPECT_EQ(records[5].particle, even->getLiveParticles());
}

// The expected factor is the weight times a radial part and a depth part, each of which counts
// only when its switch is on.
struct SecondPassCase
{
   const char* label;
   bool radial;
   bool depth;
   F32 radialDistance;
   F32 key;
   F32 factor; ///< with a weight of 0.8 and a range of 10 (half range 5)
};

TEST_F(ParticlePoolTest, TheSecondPassFadesByRadiusAndDepth)
{
   // With h = 5, half the range, the radial part is (distance / h) squared, held at 1 beyond h:
   // 2.5 gives 0.25. The depth part is 1 up to h and then falls linearly to 0 at the full range: a
   // key of 9 gives (10 - 9) / 5 = 0.2.
   const SecondPassCase rows[] = {
      {"radial at the centre", true, false, 0.0f, 0.0f, 0.0f},
      {"radial half way", true, false, 2.5f, 0.0f, 0.25f * 0.8f},
      {"radial at h", true, false, 5.0f, 0.0f, 0.8f},
      {"radial beyond h", true, false, 9.0f, 0.0f, 0.8f},
      {"depth before the middle", false, true, 0.0f, 4.0f, 0.8f},
      {"depth at 7.5", false, true, 0.0f, 7.5f, 0.5f * 0.8f},
      {"depth at 9", false, true, 0.0f, 9.0f, 0.2f * 0.8f},
      {"both", true, true, 2.5f, 9.0f, 0.25f * 0.2f * 0.8f},
      {"neither", false, false, 1.0f, 9.0f, 0.8f},
   };
   for (const SecondPassCase& row : rows)
      EXPECT_NEAR(zphParticlePool::secondPassFactor(row.radial, row.depth, row.radialDistance, row.key, 10.0f, 0.8f),
                  row.factor, 1e-6f)
         << row.label;
   // No range: neither part applies.
   EXPECT_EQ(zphParticlePool::secondPassFactor(true, true, 0.0f, 0.0f, 0.0f, 0.8f), 0.8f);
}

TEST_F(ParticlePoolTest, TwoPassCollectsFadingEmittersFirstByDistance)
{
   // The two datablocks differ in poolDepthFade alone, so that flag decides the order of
   // collection.
   run("datablock ParticleEmitterData(Still) { particles = \"Mote\"; ejectionVelocity = 0; velocityVariance = 0;"
       " thetaMax = 0; phiVariance = 0; ejectionPeriodMS = 50; overrideAdvance = true; };"
       "datablock ParticleEmitterData(Fading) { particles = \"Mote\"; ejectionVelocity = 0; velocityVariance = 0;"
       " thetaMax = 0; phiVariance = 0; ejectionPeriodMS = 50; overrideAdvance = true; poolDepthFade = true; };");
   ParticleEmitter* plain = stillEmitter("Still", Point3F(0, 0, 0), Point3F(0, 20, 0));
   ParticleEmitter* fading = stillEmitter("Fading", Point3F(0, 0, 0), Point3F(0, 8, 0));
   Vector<ParticleEmitter*> emitters;
   // The plain emitter is listed first, so finding the fading one first in the records cannot come
   // from the list order.
   emitters.push_back(plain);
   emitters.push_back(fading);
   Vector<zphPoolRecord> records;
   EXPECT_FLOAT_EQ(zphParticlePool::collectForTwoPass(emitters, Point3F(0, -2, 0), records), 10.0f);
   ASSERT_EQ(records.size(), 4u);
   EXPECT_EQ(records[0].emitter, fading);
   EXPECT_EQ(records[1].emitter, fading);
   EXPECT_EQ(records[2].emitter, plain);
   // An emitter that does not fade gets key 0 instead of a depth; its particles lie at y = 10 and
   // 20, neither of which has depth 0 on this axis.
   EXPECT_EQ(records[2].key, 0.0f);
}

TEST_F(ParticlePoolTest, ThePoolDatablockTravelsAndRefusesUnknownKinds)
{
   run("datablock zphParticlePoolData(Glow) { poolType = \"two-pass\"; baseColor = \"0 1 1 0\"; blendWeight = 0.4; };");
   zphParticlePoolData* glow = dynamic_cast<zphParticlePoolData*>(Sim::findObject("Glow"));
   ASSERT_NE(glow, nullptr);
   std::vector<U8> bytes(256);
   BitStream out(bytes.data(), S32(bytes.size()));
   glow->packData(&out);
   // The kind, then the colour in four bytes and the weight.
   const S32 kindAt = out.getBitPosition() - 32 * 3;
   // 1 is the two-pass kind, 2 is an unknown one above it, and -1 is refused too, which a test
   // against the upper bound alone would miss.
   for (const S32 kind : {1, 2, -1})
   {
      // Each kind is patched into a fresh copy of the packet, leaving the original bytes intact.
      std::vector<U8> crafted = bytes;
      BitStream patch(crafted.data(), S32(crafted.size()));
      patch.setBitPosition(kindAt);
      patch.write(kind);
      zphParticlePoolData arrived;
      BitStream in(crafted.data(), S32(crafted.size()));
      // Unpacking returns nothing, so a bad kind is reported by the preload that follows.
      arrived.unpackData(&in);
      char error[256] = "";
      const bool loaded = arrived.preload(false, error);
      EXPECT_EQ(loaded, kind == 1) << kind;
      if (loaded)
      {
         EXPECT_EQ(arrived.poolType, zphParticlePoolData::TwoPass);
         // Zero and one survive the trip through a byte exactly, so the colour can be compared
         // without a tolerance. The weight travels as a full float and is exact as well.
         EXPECT_EQ(arrived.baseColor, ColorF(0.0f, 1.0f, 1.0f, 0.0f));
         EXPECT_EQ(arrived.blendWeight, 0.4f);
      }
      else
      {
         EXPECT_STREQ(error, "Invalid packet zphParticlePoolData::unpackData()") << kind;
      }
   }
   zphParticlePoolData copy(*glow, true);
   EXPECT_EQ(copy.blendWeight, 0.4f);
   EXPECT_EQ(copy.baseColor, glow->baseColor);
}
