// The world editor's overlays in a hidden window: a frame of the editor's handles and texts
// ("$id$: $name$") over 2,000 objects in view, beside a frame of the same 2,000 texts and 2,000
// handle blits drawn directly. Both end with glFinish, so the software rasteriser's work counts
// on both sides. Needs a display (run under tools/onDisplay.sh); it says why it skipped
// otherwise.
// Target: the overlays within a few times the direct draws (per object they add a container
// walk, a projection, the text's expansion and its width).
#include "../tests/editor/fixedCameraEditor.h"
#include "benchWindow.h"
#include "benchFonts.h"
#include "console/consoleObject.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "platform/platformWindow.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const S32 Width = 800, Height = 600;
const U32 Objects = 2000;

/// The window, the editor with its font and a 4 x 4 handle, and 2,000 boxes in a wall of 50 by
/// 40 thirty units ahead; null without a display.
WorldEditor* world()
{
   static WorldEditor* editor = [] () -> WorldEditor* {
      startBenchFonts();
      startSim();
      if (!openBenchWindow(Width, Height))
         return nullptr;
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(Width, Height);
      EditorTestBox::sHalfSide = 0.5f; // boxes of side 1
      static TextureHandle handle("benchHandle", new GBitmap(4, 4, false, GBitmap::RGBA), TexBitmap);
      Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
                    "new GuiCursor(EditorHandCursor); new GuiCursor(EditorRotateCursor); new GuiCursor(EditorMoveCursor);"
                    "new GuiCursor(EditorArrowCursor); new GuiCursor(DefaultCursor);"
                    "new FixedCameraWorldEditor(BenchEditor) { profile = GuiDefaultProfile; extent = \"800 600\";"
                    "  renderMissionArea = false; selectHandle = benchHandle; defaultHandle = benchHandle;"
                    "  lockedHandle = benchHandle; };"
                    "function makeBoxes() { for (%i = 0; %i < 2000; %i++)"
                    "  new EditorTestBox() { position = (%i % 50 - 25) * 1.2 SPC 30 SPC mFloor(%i / 50) - 10; }; }"
                    "makeBoxes();");
      WorldEditor* made = nullptr;
      if (!Sim::findObject("BenchEditor", made))
         return nullptr;
      made->getControlProfile()->incRefCount(); // loads its font, as waking the control would
      return made;
   }();
   return editor;
}

void EditorOverlays(benchmark::State& state)
{
   WorldEditor* editor = world();
   if (!editor)
   {
      state.SkipWithError("no display");
      return;
   }
   const RectI whole(0, 0, Width, Height);
   editor->onRender(Point2I(0, 0), whole); // glyphs loaded and uploaded
   glFinish();
   for (auto _ : state)
   {
      editor->onRender(Point2I(0, 0), whole);
      glFinish();
   }
   state.SetItemsProcessed(state.iterations() * Objects);
}
BENCHMARK(EditorOverlays)->Unit(benchmark::kMillisecond);

void TextsAndBlits(benchmark::State& state)
{
   WorldEditor* editor = world();
   if (!editor)
   {
      state.SkipWithError("no display");
      return;
   }
   GFont* font = editor->getControlProfile()->mFont;
   TextureHandle handle("benchHandle", TexBitmap);
   TextureObject* texture = handle;
   std::vector<std::string> texts;
   std::vector<Point2I> points;
   for (U32 i = 0; i < Objects; i++)
   {
      char text[32];
      std::snprintf(text, sizeof text, "%u: ", 4000u + i);
      texts.push_back(text);
      points.push_back(Point2I(S32(i % 50) * 16, S32(i / 50) * 15));
   }
   dglSetClipRect(RectI(0, 0, Width, Height));
   for (auto _ : state)
   {
      for (U32 i = 0; i < Objects; i++)
      {
         dglClearBitmapModulation();
         dglDrawBitmap(texture, Point2I(points[i].x - 2, points[i].y - 2));
         dglSetBitmapModulation(ColorF(1, 1, 1, 1));
         dglDrawText(font, Point2I(points[i].x - S32(font->getStrWidth(texts[i].c_str())) / 2, points[i].y + 3),
                     texts[i].c_str());
      }
      dglClearBitmapModulation();
      glFinish();
   }
   state.SetItemsProcessed(state.iterations() * Objects);
}
BENCHMARK(TextsAndBlits)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
