// The world editor's own work, with every GL entry pointed at a function that does nothing:
// the "onEditorRender" pass over 2,000 objects of "MissionGroup" beside a script loop of 2,000
// empty method calls (the pass is that many script calls and little more); selecting and
// clearing 10,000 objects beside as many adds and removes of a std::set; addUndoState and undo
// over a selection of 10,000 objects.
// Targets: the pass within twice the loop; select and clear about 100 ms; undo a few ms.
#include "../tests/consoleStart.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "editor/editTSCtrl.h"
#include "editor/worldEditor.h"
#include "platform/glBinding.h"
#include "platform/platformWindow.h"
#include "sim/sceneObject.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <set>
#include <string>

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

/// The world once: a view, 2,000 decorated objects in "MissionGroup", an editor and 10,000
/// scene objects outside it.
void makeWorld()
{
   static bool made = false;
   if (made)
      return;
   made = true;
   startSim();
   TextureManager::create();
   silenceGL();
   Platform::setWindowSize(800, 600);
   Con::evaluate("new GuiControlProfile(GuiDefaultProfile);"
                 "new EditTSCtrl(BenchView) { extent = \"800 600\"; renderMissionArea = false; };"
                 "function Decorated::onEditorRender(%this, %view, %selected, %expanded) {}"
                 "function Decorated::empty(%this) {}"
                 "function makeDecorated() { new SimGroup(MissionGroup);"
                 "  for (%i = 0; %i < 2000; %i++) MissionGroup.add(new ScriptObject() { class = Decorated; }); }"
                 "makeDecorated(); $bench::object = MissionGroup.getObject(0);"
                 "function emptyCalls() { for (%i = 0; %i < 2000; %i++) $bench::object.empty(); }"
                 "new GuiCursor(EditorHandCursor); new GuiCursor(EditorRotateCursor); new GuiCursor(EditorMoveCursor);"
                 "new GuiCursor(EditorArrowCursor); new GuiCursor(DefaultCursor);"
                 "function makeObjects() { new SimSet(BenchObjects);"
                 "  for (%i = 0; %i < 10000; %i++) BenchObjects.add(new SceneObject() { position = %i SPC \"0 0\"; }); }"
                 "makeObjects();");
}

/// An editor: its handle pictures are textures registered here without files.
WorldEditor* makeEditor()
{
   static WorldEditor* editor = nullptr;
   if (editor)
      return editor;
   makeWorld();
   static TextureHandle handle("benchHandle", new GBitmap(4, 4, false, GBitmap::RGBA), TexBitmap);
   Con::evaluate("new WorldEditor(BenchEditor) { selectHandle = benchHandle; defaultHandle = benchHandle;"
                 " lockedHandle = benchHandle; };");
   if (!Sim::findObject("BenchEditor", editor))
      std::abort(); // the world editor refused to start
   return editor;
}

void EditorRenderPass(benchmark::State& state)
{
   makeWorld();
   EditTSCtrl* view = nullptr;
   Sim::findObject("BenchView", view);
   const RectI rect(0, 0, 800, 600);
   for (auto _ : state)
      view->renderWorld(rect);
   state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(EditorRenderPass)->Unit(benchmark::kMicrosecond);

void ScriptEmptyMethodCalls(benchmark::State& state)
{
   makeWorld();
   for (auto _ : state)
      Con::executef(1, "emptyCalls");
   state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(ScriptEmptyMethodCalls)->Unit(benchmark::kMicrosecond);

void SelectAndClear10000(benchmark::State& state)
{
   WorldEditor* editor = makeEditor();
   SimSet* objects = nullptr;
   Sim::findObject("BenchObjects", objects);
   for (auto _ : state)
   {
      for (SimObject* object : *objects)
         editor->selection().addObject(static_cast<SceneObject*>(object));
      editor->selection().clear();
   }
   state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(SelectAndClear10000)->Unit(benchmark::kMillisecond);

void SetAddAndRemove10000(benchmark::State& state)
{
   makeWorld();
   SimSet* objects = nullptr;
   Sim::findObject("BenchObjects", objects);
   for (auto _ : state)
   {
      std::set<SimObject*> set;
      for (SimObject* object : *objects)
         set.insert(object);
      for (SimObject* object : *objects)
         set.erase(object);
      benchmark::DoNotOptimize(set);
   }
   state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(SetAddAndRemove10000)->Unit(benchmark::kMillisecond);

void UndoStateOf10000(benchmark::State& state)
{
   WorldEditor* editor = makeEditor();
   SimSet* objects = nullptr;
   Sim::findObject("BenchObjects", objects);
   for (SimObject* object : *objects)
      editor->selection().addObject(static_cast<SceneObject*>(object));
   for (auto _ : state)
   {
      editor->addUndoState();
      editor->undo();
   }
   editor->selection().clear();
   state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(UndoStateOf10000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
