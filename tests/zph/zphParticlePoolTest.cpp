// The effects kit's particle pool as its emitters use it: an emitter given a pool joins it when
// it is added and leaves it when removed; the first emitter gives the pool its blend factors;
// the pool's box grows to hold the boxes of its emitters' particles; the pool keeps the smallest
// sort priority, compared as signed bytes; a pool left empty deletes itself 500 ms later, and a
// pool that goes first leaves its emitters without one.
#include "../console/simTestFixture.h"
#include "game/fx/particleEmitter.h"
#include "zph/zphParticlePool.h"

namespace
{
class ParticlePoolTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      run("new SimGroup(ClientMissionCleanup);"
          "datablock ParticleData(Mote) { lifetimeMS = 5000; };"
          "datablock ParticleEmitterData(Additive) { particles = \"Mote\"; ejectionVelocity = 0; velocityVariance = 0; };"
          "datablock ParticleEmitterData(Blended) { particles = \"Mote\"; blendStyle = NORMAL; ejectionVelocity = 0;"
          " velocityVariance = 0; };"
          "datablock zphParticlePoolData(Pool) { poolType = \"two-pass\"; };");
   }

   static zphParticlePool* newPool()
   {
      zphParticlePool* pool = new zphParticlePool;
      EXPECT_TRUE(pool->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject("Pool"))));
      EXPECT_TRUE(pool->registerObject());
      return pool;
   }

   static ParticleEmitter* pooledEmitter(zphParticlePool* pool, const char* dataBlock)
   {
      ParticleEmitter* emitter = new ParticleEmitter;
      EXPECT_TRUE(emitter->onNewDataBlock(dynamic_cast<ParticleEmitterData*>(Sim::findObject(dataBlock))));
      emitter->setParticlePool(pool);
      EXPECT_TRUE(emitter->registerObject());
      return emitter;
   }
};
} // namespace

TEST_F(ParticlePoolTest, EmittersJoinTheirPoolAndGrowItsBox)
{
   SimObjectPtr<zphParticlePool> pool = newPool();
   ParticleEmitter* first = pooledEmitter(pool, "Additive");
   ParticleEmitter* second = pooledEmitter(pool, "Blended");
   ASSERT_EQ(pool->getEmitters().size(), 2u);
   EXPECT_EQ(pool->getEmitters()[0], first);
   // The first emitter's factors: additive (source alpha, one).
   EXPECT_EQ(pool->getSrcBlendFactor(), 0x0302u);
   EXPECT_EQ(pool->getDstBlendFactor(), 1u);

   first->emitParticlesAlong(Point3F(1, 2, 3), Point3F(1, 2, 3), Point3F(0, 0, 1), Point3F(0, 0, 0), 100);
   second->emitParticlesAlong(Point3F(-4, 5, 6), Point3F(-4, 5, 6), Point3F(0, 0, 1), Point3F(0, 0, 0), 100);
   EXPECT_EQ(pool->getObjBox().min, Point3F(-4, 2, 3));
   EXPECT_EQ(pool->getObjBox().max, Point3F(1, 5, 6));

   EXPECT_EQ(pool->getSortPriority(), 127u);
   first->setSortPriority(5);
   EXPECT_EQ(pool->getSortPriority(), 5u);
   second->setSortPriority(60);
   EXPECT_EQ(pool->getSortPriority(), 5u);
   // 200 is -56 as a signed byte: below 5.
   second->setSortPriority(200);
   EXPECT_EQ(pool->getSortPriority(), 200u);

   // The pool deletes itself 500 ms after its last emitter has left.
   first->deleteObject();
   EXPECT_EQ(pool->getEmitters().size(), 1u);
   second->deleteObject();
   EXPECT_TRUE(pool->getEmitters().empty());
   Sim::advanceTime(499);
   ASSERT_FALSE(pool.isNull());
   Sim::advanceTime(1);
   EXPECT_TRUE(pool.isNull());
}

TEST_F(ParticlePoolTest, APoolThatGoesFirstLeavesItsEmittersWithoutOne)
{
   zphParticlePool* pool = newPool();
   SimObjectPtr<ParticleEmitter> emitter = pooledEmitter(pool, "Additive");
   ASSERT_EQ(emitter->getParticlePool(), pool);
   pool->deleteObject();
   ASSERT_FALSE(emitter.isNull());
   EXPECT_EQ(emitter->getParticlePool(), nullptr);
   emitter->deleteObject();
}
