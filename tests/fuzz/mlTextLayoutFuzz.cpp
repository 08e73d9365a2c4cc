// Feeds arbitrary text to the marked-up text layout, as a peer's or a file's text would arrive:
// the first two bytes choose the control's width, the rest is the text (with its tags). Two
// bitmaps exist ("b" fits, "w" is wider than most controls). The layout must end, keep every
// atom inside the text and its lines in order, and the hit tests must answer inside the text.
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "fuzzScratch.h"
#include "gui/controls/guiMLTextCtrl.h"
#include <string>

/// The font library's configuration lives for the whole process; the allocations it makes
/// inside that library while loading are not the layout's to free.
extern "C" const char* __lsan_default_suppressions()
{
   return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static GuiMLTextCtrl* sControl = [] {
      fuzzSimSetup();
      TextureManager::create();
      static TextureHandle fits("b", new GBitmap(40, 30, false, GBitmap::RGBA), TexBitmap, true);
      static TextureHandle wide("w", new GBitmap(500, 10, false, GBitmap::RGBA), TexBitmap, true);
      Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
                    "new GuiMLTextCtrl(FuzzText) { profile = GuiDefaultProfile; extent = \"300 20\"; };");
      GuiMLTextCtrl* control = nullptr;
      Sim::findObject("FuzzText", control);
      return control;
   }();
   if (size < 2 || !sControl)
      return 0;
   const S32 width = S32(data[0] | (data[1] << 8)) % 2048;
   // Each input starts from no fonts or bitmaps, as a control that has just woken does; the
   // fonts the last input made leave the resource cache too, or a run's memory would grow
   // with every new face name.
   sControl->freeResources();
   ResourceManager->purge();
   sControl->resize(Point2I(0, 0), Point2I(width, 20));
   sControl->setText(reinterpret_cast<const char*>(data + 2), U32(size - 2));
   sControl->reflow();

   const U32 length = sControl->getTextLength();
   S32 lastY = -1;
   for (const GuiMLTextCtrl::Line* line = sControl->getLineList(); line; line = line->next)
   {
      if (line->y < lastY || line->height < 1)
         __builtin_trap();
      lastY = line->y;
      for (const GuiMLTextCtrl::Atom* atom = line->atomList; atom; atom = atom->next)
         if (atom->textStart + atom->len > length)
            __builtin_trap();
   }
   for (S32 y = -5; y < lastY + 40; y += 7)
      for (S32 x = -5; x < width + 5; x += 23)
      {
         const S32 position = sControl->getTextPosition(Point2I(x, y));
         if (position < -1 || position > S32(length))
            __builtin_trap();
         sControl->findHitAtom(Point2I(x, y));
      }
   for (S32 cursor = 0; cursor <= S32(length); cursor += 13)
   {
      sControl->setCursorPosition(cursor);
      Point2I top, bottom;
      ColorI color;
      sControl->getCursorPositionAndColor(top, bottom, color);
   }
   return 0;
}
