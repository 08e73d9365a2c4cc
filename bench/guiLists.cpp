// The GUI's lists at scale. A chat view (a message vector view in a scroll control, awake under
// a windowless canvas) takes 10,000 lines of 100 characters: each line is wrapped, searched for
// addresses and cut into elements once, so the cost per line stays flat however long the log
// is; the per-line figure is reported for a short and a long log. Target: under 0.1 ms per line.
// A list box of 10,000 items selects the whole range in one call. Target: under 10 ms.
#include "../tests/consoleStart.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "gui/controls/guiListBoxCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/utility/guiMessageVectorCtrl.h"
#include <benchmark/benchmark.h>
#include <string>

namespace
{
void startGui()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   startSim();
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".uft", GFont::createFromStream);
   TextureManager::create();
   Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
                 "new GuiCanvas(BenchCanvas); new GuiControl(BenchScreen) { extent = \"800 600\";"
                 "  new GuiScrollCtrl(ChatScroll) { extent = \"420 300\"; hScrollBar = \"alwaysOff\";"
                 "    new GuiMessageVectorCtrl(ChatView) { extent = \"400 20\"; allowedMatches[0] = \"http\"; }; };"
                 "  new GuiListBoxCtrl(BenchBox); };"
                 "BenchCanvas.setContent(BenchScreen); new MessageVector(ChatLog); ChatView.attach(ChatLog);");
}

template <class T> T* named(const char* name)
{
   T* object = nullptr;
   Sim::findObject(name, object);
   return object;
}

/// A 100-character chat line: words, a colour code and an address.
std::string chatLine(int n)
{
   std::string line = "\x02player" + std::to_string(n % 100) + ": see http://example.org/page" + std::to_string(n) + " ";
   while (line.size() < 100)
      line += "word ";
   line.resize(100);
   return line;
}
} // namespace

static void BM_MessageViewAppend(benchmark::State& state)
{
   startGui();
   MessageVector* log = named<MessageVector>("ChatLog");
   const int lines = int(state.range(0));
   std::string text[16];
   for (int i = 0; i < 16; i++)
      text[i] = chatLine(i);
   for (auto _ : state)
   {
      for (int i = 0; i < lines; i++)
         log->insertLine(log->getNumLines(), text[i % 16].c_str(), 0);
      state.PauseTiming();
      log->clear();
      state.ResumeTiming();
   }
   state.SetItemsProcessed(state.iterations() * lines);
   // Seconds per appended line.
   state.counters["per_line"] = benchmark::Counter(
      double(lines), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MessageViewAppend)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_ListBoxRangeSelection(benchmark::State& state)
{
   startGui();
   GuiListBoxCtrl* box = named<GuiListBoxCtrl>("BenchBox");
   const int items = int(state.range(0));
   box->clearItems();
   for (int i = 0; i < items; i++)
      box->addItem(("file" + std::to_string(i) + ".png").c_str());
   for (auto _ : state)
   {
      box->setCurSelRange(0, items - 1);
      state.PauseTiming();
      box->clearSelection();
      state.ResumeTiming();
   }
   state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(BM_ListBoxRangeSelection)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
