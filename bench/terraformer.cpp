// The terraformer's heavy work as an editor script asks for it, through its console methods:
// fractal noise of five octaves over 256 and 2,048 squares (with the time per noise call, beside
// a plain loop of as many bilinear samples of a table), both erosions over 256 squares for 100
// iterations, and the painting of eight masks onto the local client's copy of a terrain block.
#include "../tests/consoleStart.h"
#include "console/console.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "editor/terraformer.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "platform/platform.h"
#include "sim/netObject.h"
#include "terrain/terrData.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
/// The simulation with a terraformer named Tf, made once.
Terraformer& terraformer()
{
   static Terraformer* sTerraformer = nullptr;
   if (sTerraformer)
      return *sTerraformer;
   startNetSim();
   ResourceManagerImpl::create();
   TextureManager::create();
   MoveManager::init();
   Con::evaluate("new Terraformer(Tf);");
   if (!Sim::findObject("Tf", sTerraformer))
      std::abort();
   return *sTerraformer;
}

void run(const std::string& script) { Con::evaluate(script.c_str()); }

void BM_FractalNoise(benchmark::State& state)
{
   Terraformer& tf = terraformer();
   const S32 side = S32(state.range(0));
   run("Tf.setTerrainInfo(" + std::to_string(side) + ", 8, 100, 300, 0);");
   for (auto _ : state)
      run("Tf.fBm(0, 4, 0.5, \"Very High\", 1);");
   benchmark::DoNotOptimize(tf.getRegister(0)->values()[7]);
   const F64 calls = 5.0 * F64(side) * F64(side);
   state.counters["noise_calls"] = calls;
   state.counters["per_noise_call"] =
      benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FractalNoise)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

/// As many bilinear samples of a 256 x 256 table, at the same coordinates as five octaves of the
/// noise take: the floor a per-cell lookup costs.
void BM_BilinearSamples(benchmark::State& state)
{
   const U32 side = U32(state.range(0));
   std::vector<F32> table(256 * 256);
   for (U32 i = 0; i < table.size(); i++)
      table[i] = F32(i % 977) * 0.001f;
   std::vector<F32> out(side * side);
   for (auto _ : state)
   {
      F32 f = 4.0f / F32(side);
      for (U32 octave = 0; octave < 5; octave++, f *= 2.0f)
         for (U32 y = 0; y < side; y++)
            for (U32 x = 0; x < side; x++)
            {
               const F32 u = F32(x) * f, v = F32(y) * f;
               const S32 iu = S32(u), iv = S32(v);
               const F32 fu = u - F32(iu), fv = v - F32(iv);
               const F32* row0 = &table[U32(iv & 255) << 8];
               const F32* row1 = &table[U32((iv + 1) & 255) << 8];
               const F32 a = row0[iu & 255] + (row0[(iu + 1) & 255] - row0[iu & 255]) * fu;
               const F32 b = row1[iu & 255] + (row1[(iu + 1) & 255] - row1[iu & 255]) * fu;
               out[x + y * side] += a + (b - a) * fv;
            }
      benchmark::DoNotOptimize(out.data());
   }
   const F64 calls = 5.0 * F64(side) * F64(side);
   state.counters["per_sample"] =
      benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BilinearSamples)->Arg(256)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_ErodeThermal(benchmark::State& state)
{
   terraformer();
   run("Tf.setTerrainInfo(256, 8, 100, 300, 0); Tf.fBm(0, 4, 0.5, \"High\", 3);");
   for (auto _ : state)
      run("Tf.erodeThermal(0, 1, 30, 50, 100);");
}
BENCHMARK(BM_ErodeThermal)->Unit(benchmark::kMillisecond);

void BM_ErodeHydraulic(benchmark::State& state)
{
   terraformer();
   run("Tf.setTerrainInfo(256, 8, 100, 300, 0); Tf.fBm(0, 4, 0.5, \"High\", 3);");
   for (auto _ : state)
      run("Tf.erodeHydraulic(0, 1, 100, \"0 1\");");
}
BENCHMARK(BM_ErodeHydraulic)->Unit(benchmark::kMillisecond);

/// A terrain block named Terrain whose ghost a local client holds, made once.
void connectTerrain()
{
   static bool sConnected = false;
   if (sConnected)
      return;
   sConnected = true;
   terraformer();
   TerrainFile* file = new TerrainFile;
   file->buildGridMap();
   ResourceManager->addNewResource("bench/flat.ter", file, true);
   run("new TerrainBlock(Terrain) { terrainFile = \"bench/flat.ter\"; };");
   GameConnection* client = new GameConnection;
   if (!client->registerObject() || *client->connectLocal())
      std::abort();
   GameConnection* server = static_cast<GameConnection*>(client->getRemoteConnection());
   server->activateGhosting();
   for (U32 i = 0; i < 20; i++)
   {
      NetObject::collectDirtyMasks();
      server->checkPacketSend(true);
      client->checkPacketSend(true);
   }
}

void BM_SetMaterials(benchmark::State& state)
{
   connectTerrain();
   run("Tf.setTerrainInfo(256, 8, 100, 300, 0.2);"
       "Tf.fBm(0, 4, 0.5, \"High\", 3);"
       "for ($i = 0; $i < 8; $i++) Tf.maskFBm($i + 1, 2 + $i, 0.5, $i, \"0 0.5 1\", false, 0);");
   for (auto _ : state)
      if (!Platform::atob(Con::evaluate("return Tf.setMaterials(\"1 2 3 4 5 6 7 8\", \"a b c d e f g h\");")))
         state.SkipWithError("setMaterials refused the masks");
}
BENCHMARK(BM_SetMaterials)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
