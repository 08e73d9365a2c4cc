// GuiEditCtrl: the GUI editor's selection, as far as the controls need it. While an editor is
// awake it is the process-wide active editor; a press on the editor goes to the edited control
// under it (onMouseDownEditor), and controls that take part in editing (tab pages, tab books)
// ask the editor to select a control: the editor's script callback "onClearSelected", then
// "onAddSelected" with the control's id, or, for the edited content itself, it becomes the
// current container that new controls go into.
#pragma once

#include "gui/core/guiControl.h"

class GuiEditCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiEditCtrl);

   /// The awake editor, null when no editor is active.
   static GuiEditCtrl* getActive() { return smActiveEditor; }

   bool onWake() override;
   void onSleep() override;
   void onMouseDown(const GuiEvent& event) override;

   /// The control being edited; it becomes the current container.
   void setContentControl(GuiControl* content);
   GuiControl* getContentControl() const { return mContentControl; }
   void setCurrentAddSet(GuiControl* container) { mCurrentAddSet = container; }
   GuiControl* getCurrentAddSet() const { return mCurrentAddSet; }
   /// Makes the control the selection, or the content the current container.
   void select(GuiControl* control);

private:
   static SimObjectPtr<GuiEditCtrl> smActiveEditor;

   SimObjectPtr<GuiControl> mContentControl;
   SimObjectPtr<GuiControl> mCurrentAddSet;
};
