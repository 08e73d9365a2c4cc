#include "gui/controls/guiTextCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiTextCtrl);

GuiTextCtrl::GuiTextCtrl() : mInitialText(StringTable->insert("")), mTextID(StringTable->insert(""))
{
   mTextBuffer[0] = 0;
}

bool GuiTextCtrl::setTextField(ConsoleObject* object, const char* data)
{
   static_cast<GuiTextCtrl*>(object)->setText(data);
   return true;
}

const char* GuiTextCtrl::getTextField(ConsoleObject* object, const char*)
{
   return static_cast<GuiTextCtrl*>(object)->getFieldText();
}

void GuiTextCtrl::registerFields()
{
   Parent::registerFields();
   addProtectedField("text", TypeCaseString, Offset(mInitialText, GuiTextCtrl), &setTextField, &getTextField);
   addField("textID", TypeString, Offset(mTextID, GuiTextCtrl));
   addField("maxLength", TypeS32, Offset(mMaxLength, GuiTextCtrl));
}

void GuiTextCtrl::storeText(const char* text, S32 limit)
{
   limit = mClamp(limit, 0, MaxTextBytes);
   // Setting the text from the buffer itself (an editor taking its label) only cuts it.
   if (text != mTextBuffer)
      Platform::strncpy(mTextBuffer, text, size_t(limit));
   mTextBuffer[limit] = 0;
}

bool GuiTextCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   storeText(mInitialText);
   return true;
}

void GuiTextCtrl::afterInspectorApply()
{
   Parent::afterInspectorApply();
   if (*mTextID)
      setTextID(mTextID);
   else
      setText(mInitialText);
}

void GuiTextCtrl::setText(const char* text)
{
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   if (text)
      storeText(text);
   profile->incRefCount();
   mFont = profile->mFont;
   autoSize();
   setVariable(mTextBuffer);
   setUpdate();
   profile->decRefCount();
}

void GuiTextCtrl::setTextID(const char* variableName)
{
   const S32 id = Con::getIntVariable(variableName, -1);
   if (id == -1)
      return;
   mTextID = StringTable->insert(variableName);
   setTextID(id);
}

void GuiTextCtrl::setTextID(S32 id)
{
   if (const char* text = getLocalizedText(id))
      setText(text);
}

void GuiTextCtrl::autoSize()
{
   GuiControlProfile* profile = mProfile;
   if (!profile || mFont.isNull() || (!profile->mAutoSizeWidth && !profile->mAutoSizeHeight))
      return;
   const S32 lineHeight = S32(mFont->getHeight()) + 4;
   Point2I extent = mBounds.extent;
   if (profile->mAutoSizeWidth)
      extent.x = S32(mFont->getStrWidth(reinterpret_cast<const UTF8*>(mTextBuffer)));
   if (profile->mAutoSizeHeight)
      extent.y = lineHeight;
   resize(mBounds.point, extent);
}

bool GuiTextCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!isRegistered() || !mProfile)
      return true; // the wake callback deleted the control or its profile
   mFont = mProfile->mFont;
   if (*mTextID)
      setTextID(mTextID);
   const char* value = getVariable();
   if (value && *value)
   {
      // The first reading of the variable honours maxLength; later changes are cut only at the
      // buffer's size.
      char cut[MaxTextBytes + 1];
      const S32 limit = mClamp(mMaxLength, 0, MaxTextBytes);
      Platform::strncpy(cut, value, size_t(limit));
      cut[limit] = 0;
      setScriptValue(cut);
   }
   autoSize();
   return true;
}

void GuiTextCtrl::onSleep()
{
   Parent::onSleep();
   mFont.purge();
}

void GuiTextCtrl::onPreRender()
{
   const char* value = getVariable();
   if (value && *value && Platform::stricmp(value, mTextBuffer) != 0)
      setText(value);
}

void GuiTextCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (GuiControlProfile* profile = mProfile)
      dglSetBitmapModulation(profile->mFontColor.toColorF());
   renderJustifiedText(offset, mBounds.extent, mTextBuffer);
   renderChildren(offset, updateRect);
}

ConsoleMethod(GuiTextCtrl, setText, void, 3, 3) { object->setText(argv[2]); }
ConsoleMethod(GuiTextCtrl, setTextID, void, 3, 3) { object->setTextID(argv[2]); }
