// GuiProgressCtrl: a text control over a bar filled to a fraction (0 .. 1) of its width. Script
// sets the fraction as the control's value or through the global named by its variable field,
// which is read every frame.
#pragma once

#include "gui/controls/guiTextCtrl.h"

class GuiProgressCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiProgressCtrl);

   const char* getScriptValue() override;
   void setScriptValue(const char* value) override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   F32 getProgress() const { return mProgress; }

private:
   F32 mProgress = 0.0f;
};
