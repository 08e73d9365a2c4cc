// GuiConsoleTextCtrl: shows the current value of a script expression, evaluated again every
// frame (as "$temp = expression;"), on white, in the profile's font and justification; it may
// size itself to the result as the profile's autosize flags ask.
#pragma once

#include "dgl/gFont.h"
#include "gui/core/guiControl.h"

class GuiConsoleTextCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiConsoleTextCtrl();
   DECLARE_CONOBJECT(GuiConsoleTextCtrl);
   static void registerFields();

   /// Replaces the expression (null for none), takes the profile's font and redraws.
   void setText(const char* text);
   const char* getResult() const { return mResult; }

   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   const char* getScriptValue() override { return mConsoleExpression; }
   void setScriptValue(const char* value) override { setText(value); }

private:
   StringTableEntry mConsoleExpression = nullptr;
   /// The last evaluation's result; null before the first.
   StringTableEntry mResult = nullptr;
   ResourceHandle<GFont> mFont;
};
