// The editors' GUI tools at the sizes users reach: a creator tree filled with 5,000 items in
// two groups through its script methods (each add marks the rows stale; they are rebuilt once
// at the first row query) beside building the same rows once from a filled tree; the debugger
// view opening a 20,000-line script and walking every match of a word with findString, beside
// a plain case-insensitive scan of the same bytes; inspecting an object of 200 dynamic fields.
// Targets: the fill linear in the items (the 5,000 adds within a few times the one rebuild plus
// the script calls); open under 50 ms; the search walk within a few times the plain scan.
#include "../tests/consoleStart.h"
#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "editor/creatorTree.h"
#include "gui/editor/dbgFileView.h"
#include "gui/editor/guiInspector.h"
#include <benchmark/benchmark.h>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
const char* const ScriptFile = "benchEditorGuiTools/long.cs";

void start()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   startSim();
   ResourceManagerImpl::create();
   TextureManager::create();
   std::filesystem::create_directories("benchEditorGuiTools");
   std::ofstream out(ScriptFile, std::ios::binary);
   for (int i = 0; i < 20000; i++)
      out << "\tfunction line" << i << "(%a) { return %a @ \"" << (i % 7 == 0 ? "Warranty" : "text") << "\"; }\r\n";
   out.close();
   ResourceManager->addCreatedPath(ScriptFile);
   Con::evaluate("new GuiControlProfile(GuiDefaultProfile);"
                 "function fillTree(%tree) { %a = %tree.addGroup(0, \"Shapes\"); %b = %tree.addGroup(0, \"Classes\");"
                 "  for (%i = 0; %i < 2500; %i++) { %tree.addItem(%a, \"shape\" @ %i, \"s\" @ %i @ \".dts\");"
                 "    %tree.addItem(%b, \"class\" @ %i, \"Class\" @ %i); } }"
                 "new ScriptObject(Wide); for ($i = 0; $i < 200; $i++) Wide.setFieldValue(\"field\" @ $i, $i);"
                 "new GuiInspector(BenchInspector) { extent = \"300 20\"; };",
                 false, nullptr);
}

CreatorTree* makeTree()
{
   CreatorTree* tree = new CreatorTree;
   tree->registerObject();
   return tree;
}

void BM_CreatorTreeFill5000(benchmark::State& state)
{
   start();
   for (auto _ : state)
   {
      CreatorTree* tree = makeTree();
      Con::executef(2, "fillTree", std::to_string(tree->getId()).c_str());
      tree->expandNode(tree->findNode(1));
      tree->expandNode(tree->findNode(2));
      benchmark::DoNotOptimize(tree->rows().size());
      tree->deleteObject();
   }
   state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_CreatorTreeFill5000)->Unit(benchmark::kMillisecond);

void BM_CreatorTreeRowsOnce(benchmark::State& state)
{
   start();
   CreatorTree* tree = makeTree();
   Con::executef(2, "fillTree", std::to_string(tree->getId()).c_str());
   tree->expandNode(tree->findNode(1));
   tree->expandNode(tree->findNode(2));
   for (auto _ : state)
   {
      tree->expandNode(tree->findNode(0)); // marks the rows stale
      benchmark::DoNotOptimize(tree->rows().size());
   }
   tree->deleteObject();
}
BENCHMARK(BM_CreatorTreeRowsOnce)->Unit(benchmark::kMillisecond);

void BM_DbgFileViewOpen20000Lines(benchmark::State& state)
{
   start();
   for (auto _ : state)
   {
      DbgFileView* view = new DbgFileView;
      view->registerObject();
      benchmark::DoNotOptimize(view->open(ScriptFile));
      view->deleteObject();
   }
}
BENCHMARK(BM_DbgFileViewOpen20000Lines)->Unit(benchmark::kMillisecond);

void BM_DbgFileViewFindEveryMatch(benchmark::State& state)
{
   start();
   DbgFileView* view = new DbgFileView;
   view->registerObject();
   view->open(ScriptFile);
   S64 matches = 0;
   for (auto _ : state)
      while (view->findString("warranty"))
         matches++;
   state.counters["matches"] = benchmark::Counter(double(matches), benchmark::Counter::kAvgIterations);
   view->deleteObject();
}
BENCHMARK(BM_DbgFileViewFindEveryMatch)->Unit(benchmark::kMillisecond);

void BM_PlainScanEveryMatch(benchmark::State& state)
{
   start();
   std::ifstream in(ScriptFile, std::ios::binary);
   const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   const std::string word = "warranty";
   for (auto _ : state)
   {
      S64 matches = 0;
      for (size_t i = 0; i + word.size() <= text.size(); i++)
      {
         size_t k = 0;
         while (k < word.size() && std::tolower(U8(text[i + k])) == word[k])
            k++;
         matches += k == word.size();
      }
      benchmark::DoNotOptimize(matches);
   }
}
BENCHMARK(BM_PlainScanEveryMatch)->Unit(benchmark::kMillisecond);

void BM_Inspect200Fields(benchmark::State& state)
{
   start();
   GuiInspector* inspector = nullptr;
   Sim::findObject("BenchInspector", inspector);
   SimObject* wide = Sim::findObject("Wide");
   for (auto _ : state)
   {
      inspector->inspectObject(wide);
      inspector->clearGroups(true);
   }
}
BENCHMARK(BM_Inspect200Fields)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
