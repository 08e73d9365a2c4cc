// Effect sequences under load.
// - Wrapper update: 10,000 running wrappers with an adapter that does nothing (the base's
//   answers) updated by one 32 ms step, each fading in along its ease curve, placed without a
//   constraint. Target: under 2 ms the step (100-200 ns a wrapper), against the 32 ms tick.
// - Phrase start: a phrase of 20 script-event effects (no method: they fire nothing) made and
//   started for a choreographer, with plain datablocks and with datablocks whose data and delay
//   are "$$" statements
//   (each statement compiled and run for the copy). Target: a statement in a few microseconds.
// - Join bytes: the first ghost update of 500 running effectrons with one parameter field each,
//   as a client that zones in receives them; reported as bytes.
#include "../tests/consoleStart.h"
#include "core/bitStream.h"
#include "zph/zephrane.h"
#include "zph/zphEffectVector.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphEffectron.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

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
   Con::evaluate("datablock zphConsoleMessageData(BenchMsg) { message = \"bench\"; };"
                 "datablock zphScriptEventData(BenchEvent) { scriptData = \"plain\"; };"
                 "datablock zphScriptEventData(BenchSubEvent) { scriptData = \"$$ \\\"bench \\\" @ ##\"; };"
                 "datablock zphEffectWrapperData(BenchWrap) { effect = BenchMsg; lifetime = 100000; "
                 "fadeInTime = 10000; fadeInEase = \"0.2 0.8\"; };"
                 "datablock zphEffectWrapperData(BenchPlain) { effect = BenchEvent; lifetime = 5; };"
                 "datablock zphEffectWrapperData(BenchSub) { effect = BenchSubEvent; lifetime = 5; "
                 "delay = \"$$ 0.01 * ##\"; };"
                 "datablock zphEffectronData(BenchFx) { duration = -1; addEffect = BenchPlain; };");
}

void BM_WrapperUpdate(benchmark::State& state)
{
   startKit();
   zphEffectWrapperData* data = dynamic_cast<zphEffectWrapperData*>(Sim::findObject("BenchWrap"));
   std::vector<zphEffectWrapper*> wrappers;
   for (int i = 0; i < 10000; i++)
   {
      zphEffectWrapper* wrapper = new zphEffectWrapper;
      wrapper->init(nullptr, data, nullptr, 1.0f, data->getTiming());
      wrapper->prepareTiming();
      wrapper->start(0.0f);
      wrappers.push_back(wrapper);
   }
   for (auto _ : state)
      for (zphEffectWrapper* wrapper : wrappers)
         benchmark::DoNotOptimize(wrapper->update(0.032f));
   state.counters["ns_per_wrapper"] =
      benchmark::Counter(10000, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
   for (zphEffectWrapper* wrapper : wrappers)
      delete wrapper;
}
BENCHMARK(BM_WrapperUpdate)->Unit(benchmark::kMicrosecond);

void BM_PhraseStart(benchmark::State& state)
{
   startKit();
   zphEffectBaseData* effect =
      dynamic_cast<zphEffectBaseData*>(Sim::findObject(state.range(0) ? "BenchSub" : "BenchPlain"));
   Vector<zphEffectBaseData*> effects;
   for (int i = 0; i < 20; i++)
      effects.push_back(effect);
   zphChoreographer* choreographer = new zphChoreographer;
   choreographer->setDataBlock(dynamic_cast<zphEffectronData*>(Sim::findObject("BenchFx")));
   choreographer->registerObject();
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
BENCHMARK(BM_PhraseStart)->Arg(0)->Arg(1)->ArgNames({"statements"})->Unit(benchmark::kMicrosecond);

void BM_JoinBytes(benchmark::State& state)
{
   startKit();
   zphEffectronData* data = dynamic_cast<zphEffectronData*>(Sim::findObject("BenchFx"));
   std::vector<zphEffectron*> effectrons;
   for (int i = 0; i < 500; i++)
   {
      zphEffectron* effectron = new zphEffectron(false);
      effectron->setDataBlock(data);
      effectron->registerObject();
      effectron->setDataField(StringTable->insert("_caster"), nullptr, "Player1234");
      effectron->request(zphEffectron::ActivateRequest);
      effectrons.push_back(effectron);
   }
   std::vector<U8> bytes(8192);
   S64 total = 0;
   for (auto _ : state)
   {
      total = 0;
      for (zphEffectron* effectron : effectrons)
      {
         BitStream out(bytes.data(), S32(bytes.size()));
         effectron->packUpdate(nullptr, 0xFFFFFFFF, &out);
         total += out.getPosition();
      }
   }
   state.counters["bytes"] = double(total);
   for (zphEffectron* effectron : effectrons)
      effectron->deleteObject();
}
BENCHMARK(BM_JoinBytes)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
