// A small button of the GUI tests' own: it acts on release as buttons do (press over it,
// release over it, and its command runs) and remembers the click count of the last press.
#pragma once

#include "gui/core/guiControl.h"

class GuiTestButton : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiTestButton() { mActive = true; }
   DECLARE_CONOBJECT(GuiTestButton);
   void onMouseDown(const GuiEvent& event) override
   {
      mClickCount = event.mouseClickCount;
      mDepressed = true;
      mouseLock();
   }
   void onMouseUp(const GuiEvent& event) override
   {
      mouseUnlock();
      const bool over = mDepressed && pointInControl(globalToLocalCoord(event.mousePoint) + mBounds.point);
      mDepressed = false;
      if (over)
         onAction();
   }
   void onRightMouseDown(const GuiEvent& event) override { mClickCount = event.mouseClickCount; }
   void onMiddleMouseDown(const GuiEvent& event) override { mClickCount = event.mouseClickCount; }
   bool mDepressed = false;
   U8 mClickCount = 0; ///< of the last press of any button
};
