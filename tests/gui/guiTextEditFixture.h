// Fixture of the headless text edit tests: a windowless canvas showing one focused editor
// (named "Edit") in a font-bearing profile, and keystrokes written as a short text:
// tokens separated by spaces, "<name>" a special key (home end left right up down bs del ins
// ret tab esc pgup pgdn space), a "S-" or "C-" prefix for Shift or Ctrl, anything else typed
// character by character (UTF-8).
#pragma once

#include "guiControlsFixture.h"
#include "core/unicode.h"
#include "gui/controls/guiTextEditCtrl.h"

#include <map>
#include <sstream>

class GuiTextEditTest : public GuiControlsPrintTest
{
protected:
   static inline const char* const EditProfile =
      "new GuiControlProfile(EditProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; canKeyFocus = true;"
      " tab = true; };";

   /// Shows an editor with these extra fields and gives it the focus.
   GuiTextEditCtrl* showEdit(const std::string& fields, const std::string& className = "GuiTextEditCtrl")
   {
      mCanvas = show(std::string(EditProfile) + "new GuiControl(Screen) { extent = \"640 480\"; new " + className +
                     "(Edit) { profile = EditProfile; extent = \"200 20\"; " + fields +
                     " }; new GuiTextEditCtrl(Other) { profile = EditProfile; position = \"0 40\"; }; };");
      GuiTextEditCtrl* edit = find<GuiTextEditCtrl>("Edit");
      if (edit)
         edit->setFirstResponder();
      return edit;
   }

   static U16 specialKey(const std::string& name)
   {
      static const std::map<std::string, U16> keys = {
         {"home", KEY_HOME},  {"end", KEY_END},     {"left", KEY_LEFT},      {"right", KEY_RIGHT},
         {"up", KEY_UP},      {"down", KEY_DOWN},   {"bs", KEY_BACKSPACE},   {"del", KEY_DELETE},
         {"ins", KEY_INSERT}, {"ret", KEY_RETURN},  {"tab", KEY_TAB},        {"esc", KEY_ESCAPE},
         {"pgup", KEY_PAGE_UP}, {"pgdn", KEY_PAGE_DOWN}, {"space", KEY_SPACE},
      };
      const auto it = keys.find(name);
      return it == keys.end() ? U16(KEY_NULL) : it->second;
   }

   /// Letters pressed with Ctrl carry their key code; typed characters carry the character.
   static U16 letterKey(UTF16 c)
   {
      if (c >= 'a' && c <= 'z')
         return U16(KEY_A + (c - 'a'));
      return KEY_NULL;
   }

   void press(U16 key, U8 modifiers, U16 character)
   {
      const InputEvent down = keyEvent(key, MakeAction, modifiers, character);
      const InputEvent up = keyEvent(key, BreakAction, modifiers, character);
      mCanvas->processInputEvent(&down);
      mCanvas->processInputEvent(&up);
   }

   void keys(const std::string& script)
   {
      std::istringstream words(script);
      std::string word;
      while (words >> word)
      {
         U8 modifiers = 0;
         if (word.size() > 2 && word[1] == '-' && (word[0] == 'S' || word[0] == 'C'))
         {
            modifiers = word[0] == 'S' ? LShiftModifier : LCtrlModifier;
            word = word.substr(2);
         }
         if (word.size() > 2 && word.front() == '<' && word.back() == '>')
         {
            const U16 key = specialKey(word.substr(1, word.size() - 2));
            press(key, modifiers, key == KEY_SPACE ? U16(' ') : U16(0));
            continue;
         }
         UTF16 units[256];
         const U32 count = convertUTF8toUTF16(reinterpret_cast<const UTF8*>(word.c_str()), units, 256);
         for (U32 i = 0; i < count; i++)
            press(letterKey(units[i]), modifiers, modifiers & LCtrlModifier ? U16(0) : units[i]);
      }
   }

   GuiCanvas* mCanvas = nullptr;
};
