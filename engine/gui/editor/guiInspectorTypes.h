// Inspector rows by console type: a pop-up of an enumeration's labels, a check box for
// booleans, a pop-up of GUI profiles, a file name with a browse button, a colour with a picker
// button, and a pop-up of the datablocks of a class. Each row class names itself on its console
// type's record when its class registers; GuiInspectorGroup::constructField makes the row the
// type names (every datablock type takes GuiInspectorDatablockField).
//
// The browse and picker buttons hand the current value to an editor script function inside a
// quoted literal: the value is escaped first, so a value never runs as script.
#pragma once

#include "gui/editor/guiInspector.h"

class GuiInspectorTypeEnum : public GuiInspectorField
{
   typedef GuiInspectorField Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorTypeEnum);
   static void registerFields();

   GuiControl* constructEditControl() override;
   void updateValue(const char* value) override;
   /// An enumeration (and a profile) row reads and sets its field by the field's name alone,
   /// without the element index and without the inspector-apply hooks.
   void setData(const char* value) override;
   const char* getData() override;

protected:
   /// A pop-up with the current value as its text and the command; entries are added by the caller.
   GuiControl* makePopUp(const std::string& command);
   /// "<object>.<field> = <pop-up>.getText();<inspector>.inspect(<object>);"
   std::string setAndInspectCommand(const GuiControl* popUp) const;
};

class GuiInspectorTypeGuiProfile : public GuiInspectorTypeEnum
{
   typedef GuiInspectorTypeEnum Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorTypeGuiProfile);
   static void registerFields();
   GuiControl* constructEditControl() override;
};

class GuiInspectorTypeCheckBox : public GuiInspectorField
{
   typedef GuiInspectorField Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorTypeCheckBox);
   static void registerFields();
   GuiControl* constructEditControl() override;
   void updateValue(const char* value) override;
};

/// A text edit with a button beside it that runs a script function on the current value.
class GuiInspectorButtonField : public GuiInspectorField
{
   typedef GuiInspectorField Parent;

public:
   GuiControl* constructEditControl() override;
   GuiControl* getButton() const { return mButton; }

protected:
   /// The button's command for the current value.
   virtual std::string buttonCommand(const char* value) = 0;
   void placeEditControl() override;

   SimObjectPtr<GuiControl> mButton;
};

class GuiInspectorTypeFileName : public GuiInspectorButtonField
{
   typedef GuiInspectorButtonField Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorTypeFileName);
   static void registerFields();

protected:
   std::string buttonCommand(const char* value) override;
};

class GuiInspectorTypeColor : public GuiInspectorButtonField
{
   typedef GuiInspectorButtonField Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorTypeColor);

protected:
   std::string buttonCommand(const char* value) override;
   const char* mPickerFunction = "";
};

class GuiInspectorTypeColorI : public GuiInspectorTypeColor
{
   typedef GuiInspectorTypeColor Parent;

public:
   GuiInspectorTypeColorI() { mPickerFunction = "getColorI"; }
   DECLARE_CONOBJECT(GuiInspectorTypeColorI);
   static void registerFields();
};

class GuiInspectorTypeColorF : public GuiInspectorTypeColor
{
   typedef GuiInspectorTypeColor Parent;

public:
   GuiInspectorTypeColorF() { mPickerFunction = "getColorF"; }
   DECLARE_CONOBJECT(GuiInspectorTypeColorF);
   static void registerFields();
};

class GuiInspectorDatablockField : public GuiInspectorTypeEnum
{
   typedef GuiInspectorTypeEnum Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorDatablockField);

   /// The class whose datablocks (its own and its subclasses') the pop-up lists; a warning
   /// when no class has that name.
   void setClassName(const char* className);
   GuiControl* constructEditControl() override;
   // The datablock row sets its field as a plain row would (through the pop-up's command).
   void setData(const char* value) override { GuiInspectorField::setData(value); }
   const char* getData() override { return GuiInspectorField::getData(); }

private:
   AbstractClassRep* mDesiredClass = nullptr;
};
