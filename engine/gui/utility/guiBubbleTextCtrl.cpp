#include "gui/utility/guiBubbleTextCtrl.h"

#include "console/console.h"
#include "gui/core/guiCanvas.h"

#include <initializer_list>

IMPLEMENT_CONOBJECT(GuiBubbleTextCtrl);

namespace
{
/// A new control of the class with its fields set by name (pairs of name and value, ending in
/// null); null when the class is missing or not a control.
GuiControl* makeControl(const char* className, std::initializer_list<const char*> fields)
{
   GuiControl* control = dynamic_cast<GuiControl*>(ConsoleObject::create(className));
   if (!control)
      return nullptr;
   for (auto it = fields.begin(); it != fields.end(); it += 2)
      control->setDataField(StringTable->insert(*it), nullptr, *(it + 1));
   return control;
}

/// Registers a code-made control without a name; deletes it when that fails.
GuiControl* registered(GuiControl* control)
{
   if (control && !control->registerObject())
   {
      delete control;
      return nullptr;
   }
   return control;
}
} // namespace

void GuiBubbleTextCtrl::onMouseDown(const GuiEvent& event)
{
   if (mBubbleShown)
   {
      popBubble();
      return;
   }
   GuiCanvas* root = getRoot();
   if (!root)
      return;

   GuiControl* text = registered(makeControl(
      "GuiMLTextCtrl", {"profile", "GuiBubbleTextProfile", "position", "2 2", "extent", "296 51"}));
   if (!text)
   {
      Con::errorf("GuiBubbleTextCtrl::onMouseDown - no marked-up text control to show the bubble in.");
      return;
   }
   Con::executef(text, 2, "setText", getText());
   GuiControl* popup = registered(makeControl("GuiControl", {"profile", "GuiBubblePopupProfile"}));
   GuiControl* dialog = registered(makeControl(
      "GuiControl", {"profile", "GuiModelessDialogProfile", "horizSizing", "width", "vertSizing", "height",
                     "extent", "640 480"}));
   mMLText = text;
   mPopup = popup;
   mDialog = dialog;
   if (!popup || !dialog)
   {
      popBubble();
      return;
   }
   popup->addObject(text);
   dialog->addObject(popup);
   popup->resize(event.mousePoint, Point2I(300, 55));
   root->pushDialog(dialog, 0);
   mouseLock();
   mBubbleShown = true;
}

void GuiBubbleTextCtrl::onSleep()
{
   if (mBubbleShown)
      popBubble();
   Parent::onSleep();
}

void GuiBubbleTextCtrl::popBubble()
{
   mBubbleShown = false;
   mouseUnlock();
   if (GuiCanvas* root = getRoot())
      if (GuiControl* dialog = mDialog)
         root->popDialog(dialog);
   // The text leaves the popup and the popup the dialog before each is deleted.
   for (SimObjectPtr<GuiControl>* control : {&mMLText, &mPopup, &mDialog})
   {
      if (GuiControl* object = *control)
      {
         if (GuiControl* parent = object->getParent())
            parent->removeObject(object);
         object->deleteObject();
      }
      *control = nullptr;
   }
}
