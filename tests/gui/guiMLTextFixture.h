// Fixture of the marked-up text tests: a windowless canvas showing one GuiMLTextCtrl (or its
// editor) in the pinned 14-pixel test face, and a readable dump of the layout (one row per
// line: its y, height, div id and text range, then each atom's text, x, y and width).
#pragma once

#include "guiControlsFixture.h"
#include "gui/controls/guiMLTextCtrl.h"
#include "gui/controls/guiMLTextEditCtrl.h"

#include <sstream>

class GuiMLTextTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      run("new GuiControlProfile(MLProfile) { fontType = \"DejaVu Sans\"; fontSize = 14;"
          " fontColor = \"0 0 0 255\"; fontColorLink = \"0 0 255 255\"; fontColorLinkHL = \"255 0 0 255\";"
          " fillColorHL = \"200 200 0 255\"; cursorColor = \"9 9 9 255\"; canKeyFocus = true; };");
   }

   /// Shows a control of the class, width pixels wide, named ML, inside a 640 x 480 screen.
   GuiMLTextCtrl* makeControl(S32 width, const char* className = "GuiMLTextCtrl", const std::string& fields = "")
   {
      mCanvas = show("new GuiControl(Screen) { extent = \"640 480\"; new " + std::string(className) +
                     "(ML) { profile = MLProfile; extent = \"" + std::to_string(width) + " 10\"; " + fields + " }; };");
      return find<GuiMLTextCtrl>("ML");
   }

   /// Lays the text out in the control (made when there is none yet), width pixels wide, and
   /// returns the layout dump.
   std::string layout(const std::string& text, S32 width = 300)
   {
      GuiMLTextCtrl* control = find<GuiMLTextCtrl>("ML");
      if (!control)
         control = makeControl(width);
      control->resize(control->getPosition(), Point2I(width, 10));
      control->setText(text.c_str(), U32(text.size()));
      control->reflow();
      return dump(control);
   }

   static std::string atomText(const GuiMLTextCtrl* control, const GuiMLTextCtrl::Atom* atom)
   {
      const UTF16* units = control->getTextBuffer().getPtr() + atom->textStart;
      return std::string(units, units + atom->len);
   }

   static std::string dump(const GuiMLTextCtrl* control)
   {
      std::ostringstream out;
      for (const GuiMLTextCtrl::Line* line = control->getLineList(); line; line = line->next)
      {
         out << "y" << line->y << " h" << line->height;
         if (line->divStyle)
            out << " div" << line->divStyle;
         out << " [" << line->textStart << "+" << line->len << "]";
         for (const GuiMLTextCtrl::Atom* atom = line->atomList; atom; atom = atom->next)
         {
            out << " '" << atomText(control, atom) << "'@" << atom->xStart << "," << atom->yStart << " w"
                << atom->width;
            if (atom->isClipped)
               out << "...";
            if (atom->url)
               out << " link";
         }
         out << "\n";
      }
      for (const GuiMLTextCtrl::BitmapRef* ref = control->getBitmapRefList(); ref; ref = ref->next)
         out << "bitmap " << ref->x << "," << ref->y << " " << ref->width << "x" << ref->height << "\n";
      return out.str();
   }

   /// The width of the text in the test face.
   U32 widthOf(const char* text)
   {
      if (!find("ML"))
         makeControl(300);
      GFont* font = fontOf(find("ML"));
      const StringBuffer units(reinterpret_cast<const UTF8*>(text));
      return font->getStrNWidthPrecise(units.getPtr(), units.length());
   }

   GuiCanvas* mCanvas = nullptr;
};
