// The terrain editor's own work on a 256 x 256 block of square size 8, with every GL entry
// pointed at a function that does nothing: undoing a mirror (32,768 hashed points read, written
// and recorded for redo, the block's grid rebuilt); one "raiseHeight" call on a 40 x 40 brush
// (its undo set included) beside the same reads and writes in a plain loop; a soft selection
// grown around a 100 x 100 selection; one frame of a 65,536-point selection, its vertex array
// filled once per frame.
// Targets: the mirror's undo under 50 ms; the brush call under 1 ms.
#include "../tests/consoleStart.h"
#include "core/resManager.h"
#include "editor/terrainActions.h"
#include "editor/terrainEditor.h"
#include "platform/glBinding.h"
#include "platform/platformWindow.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{
template <class F> struct SilentGL;
template <class R, class... A> struct SilentGL<R (*)(A...)>
{
   static R call(A...) { return R(); }
};

void silenceGL()
{
#define GL_ENTRY(name, group, bit, type)                                                                              \
   gGLEntries[GLIndex_##name].active = gGLEntries[GLIndex_##name].loaded =                                            \
      reinterpret_cast<GLProc>(&SilentGL<GLFn_##name>::call);
#include "platform/glFunctions.h"
#undef GL_ENTRY
}

/// A block of rolling heights named "Terrain" and an editor attached to it.
TerrainEditor* editor()
{
   static TerrainEditor* made = nullptr;
   if (made)
      return made;
   startSim();
   silenceGL();
   Platform::setWindowSize(800, 600);
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".ter", constructTerrainFile);
   TerrainFile* file = new TerrainFile;
   for (U32 y = 0; y < 256; y++)
      for (U32 x = 0; x < 256; x++)
         file->mHeightMap[TerrainFile::squareIndex(S32(x), S32(y))] = U16((x * 37 + y * 91) % 20000);
   file->buildGridMap();
   ResourceManager->addNewResource("bench/rolling.ter", file, true);
   Con::evaluate("new GuiControlProfile(GuiDefaultProfile); new GuiCursor(EditorArrowCursor);"
                 "new TerrainBlock(Terrain) { terrainFile = \"bench/rolling.ter\"; squareSize = 8; };"
                 "new TerrainEditor(TE) { extent = \"800 600\"; }; TE.attachTerrain(Terrain);");
   if (!Sim::findObject("TE", made) || !made->getTerrainBlock())
      std::abort(); // the editor or its block refused to start
   return made;
}

void MirrorUndo(benchmark::State& state)
{
   TerrainEditor* te = editor();
   for (auto _ : state)
   {
      state.PauseTiming();
      te->mirrorTerrain(0);
      state.ResumeTiming();
      te->undo();
   }
   state.SetItemsProcessed(state.iterations() * 32768);
}
BENCHMARK(MirrorUndo)->Unit(benchmark::kMillisecond);

void RaiseOn40x40Brush(benchmark::State& state)
{
   TerrainEditor* te = editor();
   Con::evaluate("TE.processUsesBrush = true; TE.setBrushType(box); TE.setBrushSize(40, 40);"
                 "TE.setBrushPos(100, 100); TE.setHeightVal = 100; TE.processAction(setHeight);");
   TerrainAction* raise = te->findAction("raiseHeight");
   for (auto _ : state)
   {
      // The brush reads the terrain again as a mouse move would; then one call.
      te->getBrush().setGridPosition(Point2I(100, 100));
      te->processAction(raise);
   }
   state.SetItemsProcessed(state.iterations() * 1600);
}
BENCHMARK(RaiseOn40x40Brush)->Unit(benchmark::kMicrosecond);

void PlainLoopOn40x40(benchmark::State& state)
{
   TerrainEditor* te = editor();
   TerrainBlock* block = te->getTerrainBlock();
   TerrainFile* file = block->getTerrainFile();
   for (auto _ : state)
   {
      for (S32 x = 81; x < 121; x++)
         for (S32 y = 81; y < 121; y++)
         {
            const F32 h = F32(file->getHeight(x, y)) * 0.03125f + 1.0f / 3.0f;
            block->setHeight(Point2I(x, y), h);
         }
      block->updateGrid(Point2I(81, 81), Point2I(120, 120));
   }
   state.SetItemsProcessed(state.iterations() * 1600);
}
BENCHMARK(PlainLoopOn40x40)->Unit(benchmark::kMicrosecond);

/// The editor's selection filled with the square of side points at (20, 20).
void selectSquare(TerrainEditor* te, S32 side)
{
   Selection& selection = te->getSelection();
   selection.clear();
   for (S32 x = 0; x < side; x++)
      for (S32 y = 0; y < side; y++)
      {
         GridInfo info;
         te->readGridInfo(Point2I(20 + x, 20 + y), info);
         selection.insert(info);
      }
}

void SoftSelect100x100(benchmark::State& state)
{
   TerrainEditor* te = editor();
   Con::evaluate("TE.processUsesBrush = false; TE.softSelectRadius = 50;");
   TerrainAction* soft = te->findAction("softSelect");
   for (auto _ : state)
   {
      state.PauseTiming();
      selectSquare(te, 100);
      state.ResumeTiming();
      te->processAction(soft);
   }
   state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(SoftSelect100x100)->Unit(benchmark::kMillisecond);

void FrameOf65536Points(benchmark::State& state)
{
   TerrainEditor* te = editor();
   Con::evaluate("TE.setBrushType(selection); TE.renderBorder = false;");
   Selection& selection = te->getSelection();
   selection.clear();
   for (S32 x = 0; x < 256; x++)
      for (S32 y = 0; y < 256; y++)
      {
         GridInfo info;
         te->readGridInfo(Point2I(x, y), info);
         selection.insert(info);
      }
   const RectI rect(0, 0, 800, 600);
   for (auto _ : state)
      te->renderScene(rect);
   state.SetItemsProcessed(state.iterations() * 65536);
}
BENCHMARK(FrameOf65536Points)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
