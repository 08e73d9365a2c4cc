// The effects kit's emitters and pools. One 32 ms frame of 100 cone emitters ejecting every
// 10 ms particles that live 2 s (about 20,000 live in the steady state), emission from a
// turned transform plus the particles' update, against 100 engine emitters under the same load
// in the same run. A pool's collection and depth sort of 10,000 particles in 4 emitters, against
// std::sort of the same 24-byte records alone.
// Targets: the kit's frame within 1.2x of the engine's; the pool's collection and sort under
// 1 ms.
#include "particleWorld.h"
#include "console/simSet.h"
#include "game/fx/particleEmitter.h"
#include "math/mQuat.h"
#include "math/mRandom.h"
#include "zph/ce/zphParticleEmitter.h"
#include "zph/zphParticlePool.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
const U32 EmitterCount = 100;
const U32 FrameMs = 32;
const U32 PoolParticles = 10000;
const U32 PoolEmitters = 4;

/// One particle kind of 2 s with two keys, and the two emitter datablocks of the same load: the
/// kit's cone about +z (spread 0 to 30 degrees) and the engine's within 15 degrees of its axis.
struct Load
{
   ParticleWorldStarted started;
   ParticleData particle;
   zphParticleEmitterConeData cone;
   ParticleEmitterData engine;

   Load()
   {
      particle.lifetimeMS = 2000;
      particle.dragCoefficient = 0.3f;
      particle.gravityCoefficient = 0.1f;
      particle.validateFields();
      for (ParticleEmitterData* data : {static_cast<ParticleEmitterData*>(&cone), &engine})
      {
         data->particleDataBlocks.push_back(&particle);
         data->ejectionPeriodMS = 10;
         data->periodVarianceMS = 0;
         data->ejectionVelocity = 2.0f;
         data->velocityVariance = 0.5f;
      }
      cone.vector.set(0, 0, 1);
      cone.spreadMin = 0.0f;
      cone.spreadMax = 30.0f;
      engine.thetaMax = 15.0f;
   }
};

/// Registered emitters of type T with the datablock.
template <class T> std::vector<ParticleEmitter*> newEmitters(ParticleEmitterData& data)
{
   MRandom::setScriptSeed(1);
   std::vector<ParticleEmitter*> emitters;
   for (U32 i = 0; i < EmitterCount; i++)
   {
      T* emitter = new T;
      emitter->onNewDataBlock(&data);
      if (!emitter->registerObject())
         std::abort();
      emitters.push_back(emitter);
   }
   return emitters;
}

/// One frame: every emitter emits for the frame at its place, then its particles advance.
void frame(const std::vector<ParticleEmitter*>& emitters, const MatrixF& turn)
{
   for (U32 i = 0; i < emitters.size(); i++)
   {
      MatrixF transform = turn;
      const Point3F place(F32(i % 10) * 3.0f, 20.0f, F32(i / 10) * 3.0f);
      transform.setPosition(place);
      emitters[i]->emitParticlesWithTransform(transform, place, Point3F(0, 0, 0), FrameMs);
      emitters[i]->advanceTime(FrameMs / 1000.0f);
   }
}

template <class T> void runFrames(benchmark::State& state, ParticleEmitterData& data)
{
   MatrixF turn;
   AngAxisF(Point3F(0.3f, -0.5f, 0.8f), 0.9f).setMatrix(&turn);
   std::vector<ParticleEmitter*> emitters = newEmitters<T>(data);
   // 2.5 s of frames first, so that births and deaths balance.
   for (U32 warm = 0; warm < 2500 / FrameMs; warm++)
      frame(emitters, turn);
   S64 live = 0;
   for (auto _ : state)
      frame(emitters, turn);
   for (ParticleEmitter* emitter : emitters)
   {
      live += emitter->getLiveCount();
      emitter->deleteObject();
   }
   state.counters["live"] = double(live);
}

void BM_KitConeFrame(benchmark::State& state)
{
   Load load;
   runFrames<zphParticleEmitterCone>(state, load.cone);
}

void BM_EngineEmitterFrame(benchmark::State& state)
{
   Load load;
   runFrames<ParticleEmitter>(state, load.engine);
}

/// Four emitters holding 10,000 still particles between them, scattered in depth.
std::vector<ParticleEmitter*> pooledParticles(Load& load)
{
   MRandom::setScriptSeed(2);
   std::vector<ParticleEmitter*> emitters;
   load.engine.ejectionVelocity = 0.0f;
   load.engine.velocityVariance = 0.0f;
   for (U32 e = 0; e < PoolEmitters; e++)
   {
      ParticleEmitter* emitter = new ParticleEmitter;
      emitter->onNewDataBlock(&load.engine);
      if (!emitter->registerObject())
         std::abort();
      for (U32 made = 0; made < PoolParticles / PoolEmitters; made += 500)
         emitter->emitParticleBurst(Point3F(F32(e), 5.0f + F32(made % 2000) * 0.01f, 0), Point3F(0, 1, 0), 4.0f,
                                    Point3F(0, 0, 0), 500);
      emitters.push_back(emitter);
   }
   return emitters;
}

void BM_PoolCollectAndSort(benchmark::State& state)
{
   Load load;
   std::vector<ParticleEmitter*> emitters = pooledParticles(load);
   Vector<ParticleEmitter*> list;
   for (ParticleEmitter* emitter : emitters)
      list.push_back(emitter);
   Vector<zphPoolRecord>& records = zphParticlePool::sharedRecords();
   const Point3F view(0.2f, 0.97f, -0.1f);
   for (auto _ : state)
   {
      zphParticlePool::collectByDepth(list, view, records);
      benchmark::DoNotOptimize(records.address());
   }
   state.counters["records"] = double(records.size());
   for (ParticleEmitter* emitter : emitters)
      emitter->deleteObject();
}

void BM_StdSortOfTheSameRecords(benchmark::State& state)
{
   Load load;
   std::vector<ParticleEmitter*> emitters = pooledParticles(load);
   Vector<ParticleEmitter*> list;
   for (ParticleEmitter* emitter : emitters)
      list.push_back(emitter);
   // The records as the pool collects them, emitter by emitter in list order, keyed by depth.
   const Point3F view(0.2f, 0.97f, -0.1f);
   std::vector<zphPoolRecord> unsorted;
   for (const ParticleEmitter* emitter : emitters)
      for (const Particle* p = emitter->getLiveParticles(); p; p = p->next)
         unsorted.push_back({p, mDot(p->position, view), emitter});
   std::vector<zphPoolRecord> records;
   for (auto _ : state)
   {
      records = unsorted;
      std::sort(records.begin(), records.end(),
                [](const zphPoolRecord& a, const zphPoolRecord& b) { return a.key > b.key; });
      benchmark::DoNotOptimize(records.data());
   }
   state.counters["records"] = double(records.size());
   for (ParticleEmitter* emitter : emitters)
      emitter->deleteObject();
}
} // namespace

BENCHMARK(BM_KitConeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EngineEmitterFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PoolCollectAndSort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdSortOfTheSameRecords)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
