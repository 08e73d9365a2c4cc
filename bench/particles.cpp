// Particles. One 32 ms frame of 100,000 live particles (two emitters of 50,000, the cap being
// 65,536 an emitter): aging, motion with drag, wind and gravity, and four colour and size keys,
// against a plain float32 array loop doing the same arithmetic and against one pass reading
// every byte of the same records (the memory's own speed); allocations in the steady state are
// counted. Drawing 10,000 billboards at 800 x 600 (on llvmpipe) against one glDrawArrays of the
// same quads. One restricted evaluation of a 20-character statement beside the unrestricted
// evaluation of the same text.
// Targets: the frame within 1.5x of the plain loop with no allocation; the drawing's ratio to
// the single draw call reported; the restricted evaluation beside the unrestricted one.
#include "benchWindow.h"
#include "particleWorld.h"
#include "console/restrictedEval.h"
#include "console/simSet.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/fx/particleEmitter.h"
#include "game/main.h"
#include "math/mRandom.h"
#include "platform/glApi.h"
#include "platform/memoryManager.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneState.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
const U32 LiveParticles = 100000;
const U32 EmitterCount = 2;
const U32 FrameMs = 32;
const F32 Gravity = 9.81f;

/// A particle kind with four keys that moves by drag, wind and gravity, and an emitter datablock
/// of it; neither registered.
struct Kinds
{
   ParticleWorldStarted started;
   ParticleData particle;
   ParticleEmitterData emitter;

   Kinds()
   {
      particle.dragCoefficient = 0.5f;
      particle.windCoefficient = 0.7f;
      particle.gravityCoefficient = 0.2f;
      particle.lifetimeMS = 10000000;
      const F32 times[4] = {0.0f, 0.3f, 0.7f, 1.0f};
      for (U32 i = 0; i < ParticleData::KeyCount; i++)
      {
         particle.times[i] = times[getMin(i, 3u)];
         particle.colors[i].set(F32(i) / 8.0f, 1.0f - F32(i) / 8.0f, 0.5f, 1.0f - F32(i) / 10.0f);
         particle.sizes[i] = 1.0f + F32(i);
      }
      particle.validateFields();
      emitter.particleDataBlocks.push_back(&particle);
      emitter.ejectionVelocity = 3.0f;
      emitter.velocityVariance = 1.0f;
      emitter.thetaMax = 60.0f;
      emitter.srcBlendFactor = GL_SRC_ALPHA;
      emitter.dstBlendFactor = GL_ONE;
      emitter.blendStyle = ParticleEmitterData::BlendAdditive;
   }
};


/// Emitters holding count particles in all around a point, their ages spread over the first
/// nine tenths of their life so that every key is in use and none dies during a run.
std::vector<ParticleEmitter*> liveEmitters(Kinds& kinds, U32 count, F32 spread)
{
   startParticleWorld();
   ParticleEmitter::windVelocity.set(1.0f, 0.5f, 0.0f);
   MRandom::setScriptSeed(1);
   std::vector<ParticleEmitter*> emitters;
   for (U32 e = 0; e < EmitterCount; e++)
   {
      ParticleEmitter* emitter = new ParticleEmitter;
      emitter->onNewDataBlock(&kinds.emitter);
      if (!emitter->registerObject())
         std::abort();
      for (U32 made = 0; made < count / EmitterCount; made += ParticleEmitter::MaxBurst)
         emitter->emitParticleBurst(Point3F(0, 10, 0), Point3F(0, -1, 0), spread, Point3F(0, 0, 0),
                                    S32(getMin<U32>(ParticleEmitter::MaxBurst, count / EmitterCount - made)));
      U32 i = 0;
      for (const Particle* p = emitter->getLiveParticles(); p; p = p->next, i++)
         const_cast<Particle*>(p)->age = U32(U64(i * 7919u % 1000u) * kinds.particle.lifetimeMS * 9 / 10000);
      emitters.push_back(emitter);
   }
   return emitters;
}

void reportAllocations(benchmark::State& state, U64 before)
{
   state.counters["allocations"] = double(MemoryManager::engine().getBlocksAllocated() - before);
}

void BM_EmitterFrame(benchmark::State& state)
{
   Kinds kinds;
   std::vector<ParticleEmitter*> emitters = liveEmitters(kinds, LiveParticles, 2.0f);
   for (ParticleEmitter* emitter : emitters)
      emitter->advanceTime(FrameMs / 1000.0f);
   const U64 before = MemoryManager::engine().getBlocksAllocated();
   for (auto _ : state)
      for (ParticleEmitter* emitter : emitters)
         emitter->advanceTime(FrameMs / 1000.0f);
   reportAllocations(state, before);
   S32 live = 0;
   for (ParticleEmitter* emitter : emitters)
   {
      live += emitter->getLiveCount();
      emitter->deleteObject();
   }
   state.counters["live"] = live;
   state.SetItemsProcessed(S64(state.iterations()) * live);
}
BENCHMARK(BM_EmitterFrame)->Unit(benchmark::kMillisecond);

/// The same frame's arithmetic over plain float32 arrays: age, motion, keys.
struct Plain
{
   F32 px, py, pz, vx, vy, vz, ax, ay, az;
   U32 age, lifetime;
   F32 r, g, b, a, size;
};

void BM_PlainFloatLoop(benchmark::State& state)
{
   Kinds kinds;
   const ParticleData& d = kinds.particle;
   std::vector<Plain> plain(LiveParticles);
   for (U32 i = 0; i < LiveParticles; i++)
   {
      Plain& p = plain[i];
      p = Plain{F32(i % 100), 10, F32(i / 100) * 0.01f, 1, 2, 3, 0.1f, 0.2f, 0.3f, 0, U32(d.lifetimeMS), 0, 0, 0, 0, 0};
      p.age = U32(U64(i * 7919u % 1000u) * d.lifetimeMS * 9 / 10000);
   }
   const F32 wx = 1.0f, wy = 0.5f, wz = 0.0f;
   const F32 t = F32(FrameMs) / 1000.0f;
   for (auto _ : state)
   {
      for (Plain& p : plain)
      {
         p.age += FrameMs;
         const F32 ax = p.ax - p.vx * d.dragCoefficient - wx * d.windCoefficient;
         const F32 ay = p.ay - p.vy * d.dragCoefficient - wy * d.windCoefficient;
         F32 az = p.az - p.vz * d.dragCoefficient - wz * d.windCoefficient;
         az -= Gravity * d.gravityCoefficient;
         p.vx += ax * t;
         p.vy += ay * t;
         p.vz += az * t;
         p.px += p.vx * t;
         p.py += p.vy * t;
         p.pz += p.vz * t;
         const F32 u = F32(getMin(p.age, p.lifetime)) / F32(p.lifetime);
         U32 k = 1;
         while (k < ParticleData::KeyCount && d.times[k] < u)
            k++;
         if (k == ParticleData::KeyCount)
            continue;
         const F32 span = d.times[k] - d.times[k - 1];
         const F32 f = span > 0.0f ? (u - d.times[k - 1]) / span : 1.0f;
         const F32 g = 1.0f - f;
         p.r = d.colors[k - 1].red * g + d.colors[k].red * f;
         p.g = d.colors[k - 1].green * g + d.colors[k].green * f;
         p.b = d.colors[k - 1].blue * g + d.colors[k].blue * f;
         p.a = d.colors[k - 1].alpha * g + d.colors[k].alpha * f;
         p.size = (d.sizes[k - 1] * g + d.sizes[k] * f) * d.sizeBias;
      }
      benchmark::DoNotOptimize(plain.data());
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(S64(state.iterations()) * LiveParticles);
}
BENCHMARK(BM_PlainFloatLoop)->Unit(benchmark::kMillisecond);

/// One pass reading every 8-byte word of as many particle records as the frame walks.
void BM_OnePassOverTheRecords(benchmark::State& state)
{
   std::vector<Particle> records(LiveParticles);
   const U64* words = reinterpret_cast<const U64*>(records.data());
   const size_t count = records.size() * sizeof(Particle) / sizeof(U64);
   for (auto _ : state)
   {
      U64 sum = 0;
      for (size_t i = 0; i < count; i++)
         sum += words[i];
      benchmark::DoNotOptimize(sum);
   }
   state.SetBytesProcessed(S64(state.iterations()) * S64(records.size() * sizeof(Particle)));
   state.SetItemsProcessed(S64(state.iterations()) * LiveParticles);
   state.counters["recordBytes"] = sizeof(Particle);
}
BENCHMARK(BM_OnePassOverTheRecords)->Unit(benchmark::kMillisecond);

// ---- Drawing -----------------------------------------------------------------------------------------

const S32 WindowWidth = 800, WindowHeight = 600;
const U32 Billboards = 10000;

bool haveContext()
{
   static bool sReady = [] {
      startParticleWorld();
      if (!openBenchWindow(WindowWidth, WindowHeight))
         return false;
      ResourceManagerImpl::create();
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(WindowWidth, WindowHeight);
      Con::setBoolVariable("$pref::LightManager::qfDynamicParticleSystemLighting", false);
      return true;
   }();
   return sReady;
}

/// An 8 x 8 white texture.
TextureHandle whiteTexture()
{
   GBitmap* bitmap = new GBitmap(8, 8);
   for (U32 i = 0; i < 8 * 8 * 3; i++)
      bitmap->getWritableBits()[i] = 255;
   return TextureHandle("benchParticleWhite", bitmap, TexRegistered);
}

/// A camera at the origin looking along +y with a 90 degree frustum over the whole window.
std::unique_ptr<SceneState> cameraState()
{
   MatrixF worldToCamera(true);
   glMatrixMode(GL_MODELVIEW);
   dglLoadMatrix(worldToCamera);
   return std::make_unique<SceneState>(nullptr, 1, -0.1, 0.1, -0.075, 0.075, 0.1, 1000.0,
                                       RectI(0, 0, WindowWidth, WindowHeight), Point3F(0, 0, 0), worldToCamera, 900,
                                       1000, ColorF(0, 0, 0, 1), 0, nullptr, TextureHandle(), 1.0f);
}

void BM_DrawBillboards(benchmark::State& state)
{
   if (!haveContext())
   {
      state.SkipWithError("no display");
      return;
   }
   Kinds kinds;
   kinds.particle.textures[0] = whiteTexture();
   for (F32& size : kinds.particle.sizes)
      size = 0.2f;
   std::vector<ParticleEmitter*> emitters = liveEmitters(kinds, Billboards, 4.0f);
   std::unique_ptr<SceneState> scene = cameraState();
   for (auto _ : state)
   {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      for (ParticleEmitter* emitter : emitters)
         emitter->renderObject(scene.get(), nullptr);
      glFinish();
   }
   for (ParticleEmitter* emitter : emitters)
      emitter->deleteObject();
   state.SetItemsProcessed(S64(state.iterations()) * Billboards);
}
BENCHMARK(BM_DrawBillboards)->Unit(benchmark::kMillisecond);

/// The same number of camera-facing quads of the same size and spread, from arrays in one call.
void BM_DrawArraysOfTheSameQuads(benchmark::State& state)
{
   if (!haveContext())
   {
      state.SkipWithError("no display");
      return;
   }
   const TextureHandle white = whiteTexture();
   std::vector<F32> vertices, texCoords, colours;
   MRandomLCG random(1);
   for (U32 i = 0; i < Billboards; i++)
   {
      const F32 x = random.randFRange(-4, 4), y = 10 + random.randFRange(0, 4), z = random.randFRange(-4, 4);
      const F32 corners[4][2] = {{-0.1f, -0.1f}, {0.1f, -0.1f}, {0.1f, 0.1f}, {-0.1f, 0.1f}};
      for (const auto& c : corners)
      {
         vertices.insert(vertices.end(), {x + c[0], y, z + c[1]});
         texCoords.insert(texCoords.end(), {c[0] > 0 ? 1.0f : 0.0f, c[1] > 0 ? 1.0f : 0.0f});
         colours.insert(colours.end(), {0.5f, 0.5f, 0.5f, 0.8f});
      }
   }
   std::unique_ptr<SceneState> scene = cameraState();
   for (auto _ : state)
   {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glPushMatrix();
      scene->setupObjectProjection(nullptr);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, white.getGLName());
      glDepthMask(GL_FALSE);
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      glVertexPointer(3, GL_FLOAT, 0, vertices.data());
      glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
      glColorPointer(4, GL_FLOAT, 0, colours.data());
      glDrawArrays(GL_QUADS, 0, GLsizei(Billboards * 4));
      glDisableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisableClientState(GL_VERTEX_ARRAY);
      glDepthMask(GL_TRUE);
      glDisable(GL_TEXTURE_2D);
      glDisable(GL_BLEND);
      glPopMatrix();
      glFinish();
   }
   state.SetItemsProcessed(S64(state.iterations()) * Billboards);
}
BENCHMARK(BM_DrawArraysOfTheSameQuads)->Unit(benchmark::kMillisecond);

// ---- Restricted evaluation -----------------------------------------------------------------------------

/// A statement of 20 characters once "%%" and "##" are expanded: a listed function, arithmetic
/// and a field of the owner.
const char* const Statement = "mSqrt(16)+2*3-%%.size";

std::string expandedStatement(SimObject* owner)
{
   std::string text = Statement;
   text.replace(text.find("%%"), 2, owner->getIdString());
   return text;
}

SimObject* owner()
{
   static SimObject* sOwner = [] {
      startParticleWorld();
      Con::evaluate("new ScriptObject(BenchOwner) { size = 2; };");
      return Sim::findObject("BenchOwner");
   }();
   return sOwner;
}

void BM_RestrictedEvaluation(benchmark::State& state)
{
   const std::string text = expandedStatement(owner());
   state.counters["characters"] = F64(text.size());
   for (auto _ : state)
   {
      const char* result = nullptr;
      if (RestrictedEval::evaluate(text.c_str(), owner(), result) != RestrictedEval::Evaluated)
         std::abort();
      benchmark::DoNotOptimize(result);
   }
}
BENCHMARK(BM_RestrictedEvaluation)->Unit(benchmark::kMicrosecond);

void BM_UnrestrictedEvaluation(benchmark::State& state)
{
   const std::string text = expandedStatement(owner());
   for (auto _ : state)
      benchmark::DoNotOptimize(Con::evaluatef("return %s;", text.c_str()));
}
BENCHMARK(BM_UnrestrictedEvaluation)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
