#include "gui/editor/guiEditCtrl.h"

#include "console/console.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiEditCtrl);

SimObjectPtr<GuiEditCtrl> GuiEditCtrl::smActiveEditor;

bool GuiEditCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   smActiveEditor = this;
   return true;
}

void GuiEditCtrl::onSleep()
{
   if (smActiveEditor == this)
      smActiveEditor = nullptr;
   Parent::onSleep();
}

void GuiEditCtrl::setContentControl(GuiControl* content)
{
   mContentControl = content;
   mCurrentAddSet = content;
}

void GuiEditCtrl::onMouseDown(const GuiEvent& event)
{
   GuiControl* content = mContentControl;
   if (!content || !content->isAwake())
      return;
   GuiControl* hit = content->findHitControl(content->globalToLocalCoord(event.mousePoint));
   if (hit)
      hit->onMouseDownEditor(event, hit->localToGlobalCoord(Point2I(0, 0)));
}

void GuiEditCtrl::select(GuiControl* control)
{
   if (!control)
      return;
   if (control == mContentControl)
   {
      mCurrentAddSet = control;
      return;
   }
   SimObjectUse use(this);
   Con::executef(this, 1, "onClearSelected");
   if (!isRegistered())
      return;
   char id[16];
   Platform::sprintf(id, sizeof(id), "%d", S32(control->getId()));
   Con::executef(this, 2, "onAddSelected", id);
}
