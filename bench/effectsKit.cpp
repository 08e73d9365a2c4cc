// The effects kit's foundation under load.
// - Ghost arrivals: 4,096 ghosts with scope ids arrive on a client that holds 200 choreographers
//   (each with a shape and a point source; every tenth waits for a ghost by scope id that never
//   comes), each arrival offered to every choreographer; beside a map that keeps the newest
//   object per scope id. Target: under 1 us per ghost.
// - Building constraints: 40 definitions (sources, nodes, histories, effects, merged duplicates)
//   into a new manager. Target: at least 1,000 builds a second.
// - History sampling: one frame of 10,000 history constraints, each sampled and read once at a
//   lag. Target: under 1 ms a frame.
// - The residue update with 256 records (half zodiacs, half models). Target: under 20 us.
#include "../tests/consoleStart.h"
#include "game/gameBase.h"
#include "zph/ce/zphZodiac.h"
#include "zph/zephrane.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphResidueMgr.h"
#include <benchmark/benchmark.h>
#include <unordered_map>
#include <vector>

namespace
{
const U32 GhostCount = 4096;
const U32 ChoreographerCount = 200;

/// A ghost that carries a scope id, as ghosts of the kit's sources do.
class Arrival : public GameBase
{
public:
   void giveScopeId(U16 id) { mScopeId = id; }
};

/// A model the residue manager fades.
class FadingModel : public GameBase, public zphResidueObject
{
public:
   void setResidueFade(F32 value) override { fade = value; }
   F32 fade = 1.0f;
};

void startKit()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   startSim();
   initEffectsKit();
}

StringTableEntry name(const char* text)
{
   return StringTable->insert(text);
}

Vector<zphConstraintDef> definitionsOf(const std::vector<std::string>& specs, bool onServer)
{
   Vector<zphConstraintDef> definitions;
   for (const std::string& spec : specs)
   {
      definitions.increment();
      definitions.last().parseSpec(spec.c_str(), onServer, !onServer);
   }
   return definitions;
}

/// 200 client choreographers with their sources set; every tenth waits for scope id 16000.
struct ClientWorld
{
   std::vector<zphChoreographer*> choreographers;
   Arrival* caster;
   ClientWorld()
   {
      startKit();
      caster = new Arrival;
      const Vector<zphConstraintDef> definitions = definitionsOf({"caster", "spot", "target"}, false);
      for (U32 i = 0; i < ChoreographerCount; i++)
      {
         zphChoreographer* choreographer = new zphChoreographer;
         choreographer->setNetFlags(NetObject::IsGhost);
         choreographer->setChoreographerId(i + 1);
         Zephrane::registerClientChoreographer(choreographer);
         zphConstraintMgr* manager = choreographer->getConstraintMgr();
         manager->addPredefinedName(zphConstraintMgr::ObjectSource, name("caster"));
         manager->addPredefinedName(zphConstraintMgr::PointSource, name("spot"));
         manager->addPredefinedName(zphConstraintMgr::ObjectSource, name("target"));
         manager->buildConstraints(definitions, false);
         manager->setReferenceObject(name("caster"), caster);
         manager->setReferencePoint(name("spot"), Point3F(1, 2, 3), Point3F(0, 0, 1));
         if (i % 10 == 0)
            manager->setReferenceObjectByScopeId(name("target"), 16000, true);
         manager->processAfterSources(choreographer);
         choreographers.push_back(choreographer);
      }
   }
};

void BM_GhostArrivals(benchmark::State& state)
{
   static const ClientWorld world;
   std::vector<Arrival> ghosts(GhostCount);
   for (U32 i = 0; i < GhostCount; i++)
      ghosts[i].giveScopeId(U16(1 + i));
   for (auto _ : state)
   {
      for (Arrival& ghost : ghosts)
         Zephrane::addScopedObject(&ghost);
      state.PauseTiming();
      for (U32 i = GhostCount; i-- > 0;)
         Zephrane::removeScopedObject(&ghosts[i]);
      state.ResumeTiming();
   }
   state.SetItemsProcessed(S64(state.iterations()) * GhostCount);
   state.counters["ns_per_ghost"] =
      benchmark::Counter(F64(state.iterations()) * GhostCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GhostArrivals)->Unit(benchmark::kMicrosecond);

void BM_ScopeIdMap(benchmark::State& state)
{
   startKit();
   std::vector<Arrival> ghosts(GhostCount);
   std::unordered_map<U16, GameBase*> newest;
   for (U32 i = 0; i < GhostCount; i++)
      ghosts[i].giveScopeId(U16(1 + i));
   for (auto _ : state)
   {
      for (Arrival& ghost : ghosts)
         newest[ghost.getScopeId()] = &ghost;
      state.PauseTiming();
      newest.clear();
      state.ResumeTiming();
   }
   state.SetItemsProcessed(S64(state.iterations()) * GhostCount);
}
BENCHMARK(BM_ScopeIdMap)->Unit(benchmark::kMicrosecond);

void BM_BuildConstraints(benchmark::State& state)
{
   startKit();
   std::vector<std::string> specs;
   for (const char* source : {"caster", "target", "missile", "impactedObject", "camera"})
      for (const char* variant : {"", ".Head", ".Hand.#history(0.5/30)", ".#history(1.0/60)"})
         specs.push_back(std::string(source) + variant);
   for (const char* spec : {"impactPoint", "listener", "#effect.Shield", "#effect.Shield.Mount0", "#effect.Orb",
                            "#ghost.Mooring1", "#ghost.Mooring1.Top", "caster.#center", "target.Head", "caster.Head",
                            "#effect.Orb.#history(0.5)", "spot", "spot.#history(0.25/10)", "frame", "frame.#center",
                            "#ghost.Mooring2", "missile", "camera", "listener.#center", "target.#center"})
      specs.push_back(spec);
   const Vector<zphConstraintDef> definitions = definitionsOf(specs, false);
   for (auto _ : state)
   {
      zphConstraintMgr manager;
      for (const char* source : {"caster", "target", "missile", "impactedObject"})
         manager.addPredefinedName(zphConstraintMgr::ObjectSource, name(source));
      manager.addPredefinedName(zphConstraintMgr::CameraSource, name("camera"));
      manager.addPredefinedName(zphConstraintMgr::PointSource, name("impactPoint"));
      manager.addPredefinedName(zphConstraintMgr::PointSource, name("listener"));
      manager.addPredefinedName(zphConstraintMgr::PointSource, name("spot"));
      manager.addPredefinedName(zphConstraintMgr::TransformSource, name("frame"));
      manager.buildConstraints(definitions, false, 1000.0f);
      benchmark::DoNotOptimize(manager.getListCount());
   }
   state.counters["definitions"] = F64(definitions.size());
}
BENCHMARK(BM_BuildConstraints)->Unit(benchmark::kMicrosecond);

void BM_HistorySampling(benchmark::State& state)
{
   startKit();
   const U32 count = 10000;
   std::vector<SceneObject> sources(100);
   for (U32 i = 0; i < sources.size(); i++)
   {
      MatrixF transform(Point3F(0, 0, F32(i) * 0.01f), Point3F(F32(i), 2, 3));
      sources[i].setRenderTransform(transform);
   }
   zphConstraintMgr manager;
   std::vector<std::string> specs;
   for (U32 i = 0; i < count; i++)
   {
      const std::string source = "s" + std::to_string(i);
      manager.addPredefinedName(zphConstraintMgr::ObjectSource, name(source.c_str()));
      specs.push_back(source + ".#history(0.5/30)");
   }
   manager.buildConstraints(definitionsOf(specs, false), false, 1000.0f);
   std::vector<zphConstraint*> constraints;
   for (U32 i = 0; i < count; i++)
   {
      const zphConstraintId id =
         manager.setReferenceObject(name(specs[i].substr(0, specs[i].find('.')).c_str()), &sources[i % 100]);
      constraints.push_back(manager.getConstraint(id));
   }
   U32 now = 0;
   const Point3F camera(0, 0, 0);
   F32 sum = 0;
   for (auto _ : state)
   {
      now += 16;
      manager.sample(0.016f, now, &camera);
      for (zphConstraint* constraint : constraints)
      {
         Point3F position;
         constraint->getPosition(position, 0.25f);
         sum += position.x;
      }
   }
   benchmark::DoNotOptimize(sum);
   state.SetItemsProcessed(S64(state.iterations()) * count);
}
BENCHMARK(BM_HistorySampling)->Unit(benchmark::kMicrosecond);

void BM_ResidueUpdate(benchmark::State& state)
{
   startKit();
   static U32 sNow = 1000;
   zphResidueMgr* manager = Zephrane::getResidueMgr();
   manager->setClock([] { return sNow; });
   zphZodiacData glow, shade;
   shade.blend = zphZodiacData::BlendSubtractive;
   std::vector<FadingModel> models(128);
   for (U32 i = 0; i < 128; i++)
   {
      zphResidueMgr::addObject(1000.0f, 1000.0f + F32(i), &models[i]);
      zphResidueMgr::addZodiac(1000.0f, 1000.0f, i % 2 ? &glow : &shade, Point3F(F32(i), 0, 0), 2.0f,
                               ColorF(0.5f, 0.5f, 0.5f, 1.0f), F32(i));
   }
   // The residues fade all the while: the clock stands between their fade start and end.
   sNow = 1000 + 1000500;
   for (auto _ : state)
      effectsKitFrameUpdate();
   state.counters["live"] = F64(manager->getLiveCount());
   manager->clear();
}
BENCHMARK(BM_ResidueUpdate)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
