// GuiControlListPopUp: the GUI editor's drop-down of the control classes that can be created:
// every script-visible class derived from GuiControl except the canvas and input controls
// (and their subclasses), sorted by name, filled once when the pop-up registers. The classes
// are told apart by their class representations' parent chains; no instance is made.
#pragma once

#include "gui/controls/guiPopUpMenuCtrl.h"

class GuiControlListPopUp : public GuiPopUpMenuCtrl
{
   typedef GuiPopUpMenuCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiControlListPopUp);
   bool onAdd() override;

   /// Whether the class belongs in the list.
   static bool isListedClass(const AbstractClassRep* rep);
};
