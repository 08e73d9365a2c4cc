// Effect adapters under load.
// - Starts with statements: 1,000 damage effects made and started in one phrase, their
//   datablock's label, flavor and amount "$$" statements received from a peer (so each runs in
//   the restricted mode into a per-effect copy), against the same with a plain datablock.
//   Target: under 20 us more an effect.
// - Area damage: 100 area-damage effects, each hitting 5,000 shapes (a script "damage" method
//   on each) within its radius, against the container's radius query over the same shapes
//   alone, and against that query with the one "damage" call per shape that any area damage
//   with a script method makes. Target: within 1.2x the query, no allocation per shape (the
//   counters give the blocks allocated per hit, by the effects and by the bare calls).
// - Phrase toggling: 100 phrase effects whose trigger bit flips every tick, each start a phrase
//   of 5 console-message effects, against effects_init of those lists alone. Target: under
//   1 ms a tick.
#include "../tests/consoleStart.h"
#include "core/bitStream.h"
#include "game/shapeBase.h"
#include "platform/memoryManager.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "zph/ea/zphEA_PhraseEffect.h"
#include "zph/zephrane.h"
#include "zph/zphEffectVector.h"
#include "zph/zphEffectron.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

/// A shape with no model: a box in the scene that area damage finds.
class BenchTarget : public ShapeBase
{
   typedef ShapeBase Parent;

public:
   DECLARE_CONOBJECT(BenchTarget);
   bool onAdd() override
   {
      if (!Parent::onAdd())
         return false;
      addToScene();
      return true;
   }
   void onRemove() override
   {
      removeFromScene();
      Parent::onRemove();
   }
};
IMPLEMENT_CO_NETOBJECT(BenchTarget);

namespace
{
void startKit()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   startSim();
   initEffectsKit();
   Con::evaluate(R"X(
datablock zphDamageData(BenchHit) { label = "hit"; flavor = "fire"; directDamage = 1; };
datablock zphDamageData(BenchSubHit) { label = "$$ \"hit\" @ ##"; flavor = "$$ %%.getName() @ \"fire\"";
   directDamage = "$$ 0.5 * ## + 1"; };
datablock zphEffectWrapperData(BenchPlain) { effect = BenchHit; lifetime = 5; };
datablock zphEffectWrapperData(BenchSub) { effect = BenchSubHit; lifetime = 5; };
datablock zphEffectronData(BenchFx) { duration = -1; addEffect = BenchPlain; };
datablock ShapeBaseData(BenchTargetData) { category = "bench"; };
function BenchTarget::damage(%this, %source, %position, %amount, %flavor) { %this.hits++; }
datablock zphAreaDamageData(BenchArea) { damage = 10; radius = 60; flavor = "fire"; };
datablock zphEffectWrapperData(BenchAreaWrap) { effect = BenchArea; lifetime = 1; posConstraint = "caster"; };
datablock zphConsoleMessageData(BenchQuiet) { message = ""; };
datablock zphEffectWrapperData(BenchQuietWrap) { effect = BenchQuiet; lifetime = 0.5; };
datablock zphPhraseEffectData(BenchPhrase) { triggerMask = 1; matchState = "both";
   addEffect = BenchQuietWrap; addEffect = BenchQuietWrap; addEffect = BenchQuietWrap;
   addEffect = BenchQuietWrap; addEffect = BenchQuietWrap; };
datablock zphEffectWrapperData(BenchPhraseWrap) { effect = BenchPhrase; lifetime = 1000; };
)X");
   // The statements as a client holds them: read from the network form, so from a peer.
   SimDataBlock* sub = dynamic_cast<SimDataBlock*>(Sim::findObject("BenchSubHit"));
   std::vector<U8> bytes(4096);
   BitStream out(bytes.data(), S32(bytes.size()));
   sub->packData(&out);
   BitStream in(bytes.data(), S32(bytes.size()));
   sub->unpackData(&in);
}

zphChoreographer* newChoreographer()
{
   zphChoreographer* choreographer = new zphChoreographer;
   choreographer->setDataBlock(dynamic_cast<zphEffectronData*>(Sim::findObject("BenchFx")));
   choreographer->registerObject("BenchChoreographer");
   return choreographer;
}

void BM_StartsWithStatements(benchmark::State& state)
{
   startKit();
   zphEffectBaseData* effect =
      dynamic_cast<zphEffectBaseData*>(Sim::findObject(state.range(0) ? "BenchSub" : "BenchPlain"));
   Vector<zphEffectBaseData*> effects;
   for (int i = 0; i < 1000; i++)
      effects.push_back(effect);
   zphChoreographer* choreographer = newChoreographer();
   for (auto _ : state)
   {
      zphPhrase phrase(true, true);
      phrase.init(&effects, 1.0f, choreographer, 1.0f, 1, 0, 0.0f);
      phrase.start(0.0f, 0.0f);
      benchmark::DoNotOptimize(phrase.getCurrentEffects()->count());
      phrase.interrupt(0.0f);
   }
   choreographer->deleteObject();
}
BENCHMARK(BM_StartsWithStatements)->Arg(0)->Arg(1)->ArgNames({"statements"})->Unit(benchmark::kMillisecond);

/// 5,000 targets on a grid within 50 units of the origin.
std::vector<BenchTarget*> makeTargets()
{
   std::vector<BenchTarget*> targets;
   ShapeBaseData* data = dynamic_cast<ShapeBaseData*>(Sim::findObject("BenchTargetData"));
   for (int i = 0; i < 5000; i++)
   {
      BenchTarget* target = new BenchTarget;
      target->setDataBlock(data);
      MatrixF at(true);
      at.setPosition(Point3F(F32(i % 50) - 25.0f, F32((i / 50) % 50) - 25.0f, F32(i / 2500)));
      target->setTransform(at);
      target->registerObject();
      targets.push_back(target);
   }
   return targets;
}

void BM_AreaDamage(benchmark::State& state)
{
   startKit();
   std::vector<BenchTarget*> targets = makeTargets();
   zphEffectBaseData* wrap = dynamic_cast<zphEffectBaseData*>(Sim::findObject("BenchAreaWrap"));
   Vector<zphEffectBaseData*> effects;
   for (int i = 0; i < 100; i++)
      effects.push_back(wrap);
   zphChoreographer* choreographer = newChoreographer();
   choreographer->addPointConstraint(Point3F(0, 0, 0), StringTable->insert("caster"));
   choreographer->applyExplicitConstraints();
   const U64 before = MemoryManager::engine().getBlocksAllocated();
   for (auto _ : state)
   {
      zphPhrase phrase(true, true);
      phrase.init(&effects, 1.0f, choreographer, 1.0f, 1, 0, 0.0f);
      phrase.start(0.0f, 0.0f);
      phrase.update(0.032f, 0.032f);
      phrase.interrupt(0.032f);
   }
   const U64 blocks = MemoryManager::engine().getBlocksAllocated() - before;
   state.counters["blocks_per_hit"] = double(blocks) / (double(state.iterations()) * 100.0 * double(targets.size()));
   choreographer->deleteObject();
   for (BenchTarget* target : targets)
      target->deleteObject();
}
BENCHMARK(BM_AreaDamage)->Unit(benchmark::kMillisecond);

/// The peer's floor: the same query, then the "damage" call on each shape found with the
/// texts an area damage passes.
void BM_AreaQueryAndCalls(benchmark::State& state)
{
   startKit();
   std::vector<BenchTarget*> targets = makeTargets();
   const U64 before = MemoryManager::engine().getBlocksAllocated();
   for (auto _ : state)
      for (int effect = 0; effect < 100; effect++)
      {
         gServerContainer.initRadiusSearch(Point3F(0, 0, 0), 60.0f, ShapeBaseObjectType);
         Vector<SimObjectId> found;
         for (U32 id = gServerContainer.searchNext(); id; id = gServerContainer.searchNext())
            found.push_back(id);
         for (SimObjectId id : found)
            if (ShapeBase* shape = dynamic_cast<ShapeBase*>(Sim::findObject(id)))
               Con::executef(shape, 5, "damage", "1234", "0.000000 0.000000 0.000000", "10", "fire");
      }
   const U64 blocks = MemoryManager::engine().getBlocksAllocated() - before;
   state.counters["blocks_per_hit"] = double(blocks) / (double(state.iterations()) * 100.0 * double(targets.size()));
   for (BenchTarget* target : targets)
      target->deleteObject();
}
BENCHMARK(BM_AreaQueryAndCalls)->Unit(benchmark::kMillisecond);

void BM_AreaQueryAlone(benchmark::State& state)
{
   startKit();
   std::vector<BenchTarget*> targets = makeTargets();
   for (auto _ : state)
      for (int effect = 0; effect < 100; effect++)
      {
         gServerContainer.initRadiusSearch(Point3F(0, 0, 0), 60.0f, ShapeBaseObjectType);
         U32 found = 0;
         while (gServerContainer.searchNext())
            found++;
         benchmark::DoNotOptimize(found);
      }
   for (BenchTarget* target : targets)
      target->deleteObject();
}
BENCHMARK(BM_AreaQueryAlone)->Unit(benchmark::kMillisecond);

void BM_PhraseToggling(benchmark::State& state)
{
   startKit();
   zphEffectBaseData* wrap = dynamic_cast<zphEffectBaseData*>(Sim::findObject("BenchPhraseWrap"));
   Vector<zphEffectBaseData*> effects;
   for (int i = 0; i < 100; i++)
      effects.push_back(wrap);
   zphChoreographer* choreographer = newChoreographer();
   zphPhrase phrase(true, true);
   phrase.init(&effects, -1.0f, choreographer, 1.0f, 1, 0, 0.0f);
   phrase.start(0.0f, 0.0f);
   F32 now = 0.0f;
   U32 tick = 0;
   for (auto _ : state)
   {
      choreographer->setTriggerBits(++tick & 1);
      now += 0.032f;
      phrase.update(0.032f, now);
   }
   phrase.interrupt(now);
   choreographer->deleteObject();
}
BENCHMARK(BM_PhraseToggling)->Unit(benchmark::kMicrosecond);

void BM_PhraseListsInitAlone(benchmark::State& state)
{
   startKit();
   zphPhraseEffectData* phraseData = dynamic_cast<zphPhraseEffectData*>(Sim::findObject("BenchPhrase"));
   zphChoreographer* choreographer = newChoreographer();
   for (auto _ : state)
      for (int effect = 0; effect < 100; effect++)
      {
         zphEffectVector vector;
         vector.effects_init(choreographer, &phraseData->getEffects(), true, false, 1.0f, 1000.0f, 0);
         benchmark::DoNotOptimize(vector.count());
      }
   choreographer->deleteObject();
}
BENCHMARK(BM_PhraseListsInitAlone)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
