#include "gui/utility/guiBubbleTextCtrl.h"

#include "gui/controls/guiMLTextCtrl.h"
#include "gui/core/guiCanvas.h"
#include "platform/platform.h"

#include <initializer_list>

IMPLEMENT_CONOBJECT(GuiBubbleTextCtrl);

namespace
{
/// Sets the control's fields by name (pairs of name and value) and registers it without a name;
/// null, the control deleted, when registration fails.
GuiControl* registered(GuiControl* control, std::initializer_list<const char*> fields)
{
   for (auto it = fields.begin(); it != fields.end(); it += 2)
      control->setDataField(StringTable->insert(*it), nullptr, *(it + 1));
   if (control->registerObject())
      return control;
   delete control;
   return nullptr;
}
} // namespace

void GuiBubbleTextCtrl::onMouseDown(const GuiEvent& event)
{
   if (mBubbleShown)
   {
      popBubble();
      return;
   }
   if (!getRoot())
      return;
   // Script run by the new controls (their add and wake callbacks) may delete this control: it
   // stays allocated to the end, and because the bubble counts as shown from the start, its sleep
   // closes whatever part of the bubble is already built.
   SimObjectUse use(this);
   mBubbleShown = true;
   GuiMLTextCtrl* text = new GuiMLTextCtrl;
   text->setText(getText(), U32(Platform::strlen(getText())));
   mMLText = registered(text, {"profile", "GuiBubbleTextProfile", "position", "2 2", "extent", "296 51"});
   mPopup = registered(new GuiControl, {"profile", "GuiBubblePopupProfile"});
   mDialog = registered(new GuiControl, {"profile", "GuiModelessDialogProfile", "horizSizing", "width",
                                         "vertSizing", "height", "extent", "640 480"});
   if (!mBubbleShown || !mMLText || !mPopup || !mDialog)
   {
      popBubble();
      return;
   }
   mPopup->addObject(mMLText);
   mDialog->addObject(mPopup);
   // The dialog covers the canvas from its origin, so the canvas point is the popup's position.
   mPopup->resize(event.mousePoint, Point2I(300, 55));
   // The canvas is read again: the callbacks may have deleted the first one (which put this
   // control to sleep and closed the bubble above); a control still showing it has a canvas.
   getRoot()->pushDialog(mDialog, 0);
   if (mBubbleShown)
      mouseLock();
}

void GuiBubbleTextCtrl::onSleep()
{
   if (mBubbleShown)
      popBubble();
   Parent::onSleep();
}

void GuiBubbleTextCtrl::popBubble()
{
   // Script run by the closing (the bubble's sleep and removal callbacks) may delete this
   // control: it stays allocated to the end, and the bubble's controls are taken from it first,
   // so a close nested in these callbacks finds nothing left to do.
   SimObjectUse use(this);
   mBubbleShown = false;
   mouseUnlock();
   SimObjectPtr<GuiControl> text = mMLText;
   SimObjectPtr<GuiControl> popup = mPopup;
   SimObjectPtr<GuiControl> dialog = mDialog;
   mMLText = mPopup = mDialog = nullptr;
   if (dialog)
      if (GuiCanvas* root = dialog->getRoot())
         root->popDialog(dialog);
   // The text leaves the popup and the popup the dialog before each is deleted.
   for (SimObjectPtr<GuiControl>* control : {&text, &popup, &dialog})
   {
      if (GuiControl* object = *control)
      {
         if (GuiControl* parent = object->getParent())
            parent->removeObject(object);
      }
      if (GuiControl* object = *control)
         object->deleteObject();
   }
}
