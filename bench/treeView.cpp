// The tree view over an inspected group of 5,000 objects: rebuilding the visible list of the
// expanded group (every member matched to its item), and opening the group from nothing (every
// item made). Target: a rebuild under 2 ms.
#include "../tests/consoleStart.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "gui/controls/guiTreeViewCtrl.h"
#include "gui/core/guiCanvas.h"
#include <benchmark/benchmark.h>

namespace
{
constexpr int Members = 5000;

/// A windowless canvas showing a tree over a group of Members script objects.
GuiTreeViewCtrl* makeTree()
{
   startSim();
   TextureManager::create();
   // The tree's pieces: one 16 x 16 piece between separator rows and a separator column.
   GBitmap* pieces = new GBitmap(17, 18, false, GBitmap::RGBA);
   for (U32 y = 0; y < 18; y++)
      for (U32 x = 0; x < 17; x++)
      {
         U8* p = pieces->getAddress(S32(x), S32(y));
         const bool separator = y == 0 || y == 17 || x == 16;
         p[0] = separator ? 255 : 0;
         p[1] = p[2] = 0;
         p[3] = 255;
      }
   static TextureHandle piecesHandle("benchTreePieces", pieces, TexBitmapKeep);
   Con::evaluate("new GuiControlProfile(GuiDefaultProfile) {};"
                 "new GuiControlProfile(BenchTreeProfile) { bitmap = \"benchTreePieces\"; };"
                 "new SimGroup(BenchGroup);"
                 "for ($i = 0; $i < 5000; $i++) BenchGroup.add(new ScriptObject());"
                 "new GuiCanvas(BenchCanvas); new GuiControl(BenchScreen) { extent = \"800 600\";"
                 "  new GuiTreeViewCtrl(BenchTree) { profile = BenchTreeProfile; }; };"
                 "BenchCanvas.setContent(BenchScreen);"
                 "BenchTree.open(BenchGroup); BenchTree.expandItem(1); BenchTree.buildVisibleTree(false);");
   GuiTreeViewCtrl* tree = nullptr;
   Sim::findObject("BenchTree", tree);
   return tree;
}

GuiTreeViewCtrl* sharedTree()
{
   static GuiTreeViewCtrl* tree = makeTree();
   return tree;
}
} // namespace

static void BM_TreeRebuildInspected5000(benchmark::State& state)
{
   GuiTreeViewCtrl* tree = sharedTree();
   if (!tree || tree->getVisibleItems().size() != Members + 1)
   {
      state.SkipWithError("the tree did not show the group");
      return;
   }
   for (auto _ : state)
      tree->buildVisibleTree(false);
   state.SetItemsProcessed(state.iterations() * Members);
}
BENCHMARK(BM_TreeRebuildInspected5000)->Unit(benchmark::kMicrosecond);

static void BM_TreeOpenInspected5000(benchmark::State& state)
{
   GuiTreeViewCtrl* tree = sharedTree();
   for (auto _ : state)
   {
      Con::evaluate("BenchTree.open(BenchGroup); BenchTree.buildVisibleTree(false);");
      benchmark::DoNotOptimize(tree->getVisibleItems().size());
   }
   state.SetItemsProcessed(state.iterations() * Members);
}
BENCHMARK(BM_TreeOpenInspected5000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
