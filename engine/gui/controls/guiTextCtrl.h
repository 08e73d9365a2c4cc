// GuiTextCtrl: a static single-line label. Its text is a literal, a language-table string (the
// id held in the global variable named by "textID") or the value of the watched script variable,
// which is read again every frame. It draws in the profile's font and justification and may size
// itself to the text. Controls that carry one line of text derive from it.
#pragma once

#include "gui/core/guiControl.h"

class GFont;

class GuiTextCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   /// Longest text kept, in bytes, without the terminating zero.
   static const S32 MaxTextBytes = 1024;

   GuiTextCtrl();
   DECLARE_CONOBJECT(GuiTextCtrl);
   static void registerFields();

   /// Copies the text (cut at MaxTextBytes) and resizes; null keeps the text. Nothing at all
   /// happens without a profile.
   virtual void setText(const char* text);
   /// Reads the global of that name as a string id; -1 or a missing global changes nothing.
   virtual void setTextID(const char* variableName);
   virtual void setTextID(S32 id);

   bool onAdd() override;
   void afterInspectorApply() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   const char* getScriptValue() override { return mTextBuffer; }
   void setScriptValue(const char* value) override { setText(value); }

   const char* getText() const { return mTextBuffer; }

protected:
   /// What the "text" field reads (and saving writes): the label.
   virtual const char* getFieldText() { return mTextBuffer; }
   /// Sizes the control to the text as the profile's autosize flags ask.
   void autoSize();
   /// Copies into the buffer, at most `limit` bytes.
   void storeText(const char* text, S32 limit = MaxTextBytes);

   StringTableEntry mInitialText;
   StringTableEntry mTextID;
   char mTextBuffer[MaxTextBytes + 1];
   S32 mMaxLength = MaxTextBytes;
   ResourceHandle<GFont> mFont;

private:
   static bool setTextField(ConsoleObject* object, const char* data);
   static const char* getTextField(ConsoleObject* object, const char* data);
};
