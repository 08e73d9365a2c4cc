// The inspector: the editors' property sheet. GuiInspector, a vertical stack, shows one object
// as collapsible groups (GuiInspectorGroup): "General" for the fields outside every field
// group of the class, one group per field group, and "Dynamic Fields" (GuiInspectorDynamicGroup)
// for the object's dynamic fields. Each group stacks rows (GuiInspectorField): a caption on the
// left 35 % of the row and an edit control that writes the value back through the object's
// field access, between the object's inspector-apply hooks. Dynamic rows
// (GuiInspectorDynamicField) rename and delete their field.
//
// Rows build their controls' commands as script text. Every name or value placed inside a
// quoted literal of such a command goes through scriptLiteral, and a dynamic field whose name
// is not an identifier is reached through setFieldValue, so no field name or value can run
// script. Row kinds for particular console types are in guiInspectorTypes.h.
#pragma once

#include "console/consoleObject.h"
#include "console/simFieldDictionary.h"
#include "core/tickable.h"
#include "gui/containers/guiStackCtrl.h"

#include <string>
#include <vector>

class GuiInspectorGroup;
class GuiInspectorField;
class GuiTextEditCtrl;

/// The text escaped for the inside of a quoted script literal.
std::string scriptLiteral(const char* text);
/// Whether the text is a plain ASCII identifier (letter or underscore, then letters, digits
/// and underscores), so it may stand as a field name in script.
bool isScriptIdentifier(const char* text);
/// Sets a field of a control by name from text (the inspector's commands and settings).
void setFieldText(SimObject* object, const char* name, const std::string& value);
/// The object's id as text, "0" for none (an id in a command).
std::string objectIdText(const SimObject* object);

class GuiInspector : public GuiStackControl
{
   typedef GuiStackControl Parent;

public:
   DECLARE_CONOBJECT(GuiInspector);

   void inspectObject(SimObject* object);
   /// Deletes every group; forgetObject also forgets the object.
   void clearGroups(bool forgetObject);
   SimObject* getInspectObject() const { return mTarget; }
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   const std::vector<SimObjectPtr<GuiInspectorGroup>>& getGroups() const { return mGroups; }

private:
   void addGroup(GuiInspectorGroup* group);

   SimObjectPtr<SimObject> mTarget;
   std::vector<SimObjectPtr<GuiInspectorGroup>> mGroups;
};

class GuiInspectorField : public GuiControl
{
   typedef GuiControl Parent;

public:
   /// The caption's share of the row's width, in percent.
   static constexpr S32 InspectorCaptionPercent = 35;

   GuiInspectorField();
   DECLARE_CONOBJECT(GuiInspectorField);

   bool onAdd() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   virtual void setTarget(SimObject* object) { mTarget = object; }
   virtual void setParent(GuiInspectorGroup* group);
   /// The field edited; with an array index (its text) the caption is the name and the index.
   virtual void setField(const AbstractClassRep::Field* field, const char* arrayIndex);
   virtual GuiControl* constructEditControl();
   virtual void updateValue(const char* value);
   virtual StringTableEntry getFieldName();
   virtual void setData(const char* value);
   virtual const char* getData();

   /// floor(0.35 x width).
   S32 captionWidth() const { return S32(mBounds.extent.x * InspectorCaptionPercent / 100); }
   GuiControl* getEditControl() const { return mEdit; }
   GuiInspectorGroup* getGroup() const { return mGroup; }
   StringTableEntry getCaption() const { return mCaption; }

protected:
   /// A new control of the class, named "IE_<class>_<object id>_Field", with the profile when it
   /// exists, registered; null when it cannot be made.
   GuiControl* makeNamedControl(const char* className, const char* profile);
   /// A text edit that applies its text to this row (the plain edit control).
   GuiControl* makeTextEdit();
   /// Places the edit control beside the caption.
   virtual void placeEditControl();
   /// Draws the caption and value boxes, and the caption text when drawCaption.
   void renderBoxes(Point2I offset, bool drawCaption);
   /// The inspector that shows this row's group, null when none.
   GuiInspector* findInspector() const;
   /// The value set on the object between its inspector-apply hooks (or without them), then shown.
   void storeFieldValue(const char* value, bool withIndex, bool hooks);
   const char* fieldValue(bool withIndex);

   StringTableEntry mCaption = nullptr;
   SimObjectPtr<GuiInspectorGroup> mGroup;
   SimObjectPtr<SimObject> mTarget;
   const AbstractClassRep::Field* mField = nullptr;
   StringTableEntry mFieldArrayIndex = nullptr;
   SimObjectPtr<GuiControl> mEdit;
};

class GuiInspectorGroup : public GuiControl, public ITickable
{
   typedef GuiControl Parent;

public:
   static constexpr S32 IndentWidth = 18;
   static constexpr S32 HeaderHeight = 18;

   GuiInspectorGroup();
   DECLARE_CONOBJECT(GuiInspectorGroup);
   static void registerFields();

   bool onAdd() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;

   void interpolateBetweenTicks(F32) override {}
   void processTick() override;
   void advanceTime(F32) override {}

   virtual S32 getExpandedHeight();
   virtual GuiInspectorField* constructField(S32 consoleType);
   virtual GuiInspectorField* findField(const char* name);
   virtual bool inspectGroup();

   void setup(StringTableEntry name, SimObject* target, GuiInspector* inspector);
   StringTableEntry getGroupName() const { return mGroupName; }
   SimObject* getTarget() const { return mTarget; }
   GuiInspector* getInspector() const { return mInspector; }
   GuiStackControl* getStack() const { return mStack; }
   const std::vector<SimObjectPtr<GuiInspectorField>>& getRows() const { return mRows; }
   bool isExpanded() const { return mExpanded; }
   bool isAnimating() const { return mAnimating; }
   void animateTo(S32 height);

protected:
   /// Registers the row, appends it to the rows and stacks it; false (the row deleted) when it
   /// refuses registration.
   bool addRow(GuiInspectorField* row);
   void deleteRows();
   /// A new expanded height after rows changed, as an expanded group takes it.
   void fitToRows();
   /// The row of one field (element), made when missing; whether one was made.
   bool showField(const AbstractClassRep::Field& field, const char* rowName, const char* arrayIndex);

   StringTableEntry mCaption = nullptr;
   StringTableEntry mGroupName = nullptr;
   SimObjectPtr<SimObject> mTarget;
   SimObjectPtr<GuiInspector> mInspector;
   std::vector<SimObjectPtr<GuiInspectorField>> mRows;
   SimObjectPtr<GuiStackControl> mStack;
   bool mExpanded = true;
   bool mAnimating = false;
   bool mClosing = false;
   S32 mTargetHeight = 0;
   S32 mStep = 0;
};

class GuiInspectorDynamicField : public GuiInspectorField
{
   typedef GuiInspectorField Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorDynamicField);

   bool onAdd() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   StringTableEntry getFieldName() override;
   void setData(const char* value) override;
   const char* getData() override;

   void setEntryName(StringTableEntry name) { mEntryName = name; }
   void renameField(const char* newName);
   GuiControl* getRenameControl() const { return mRename; }
   GuiControl* getDeleteButton() const { return mDelete; }

private:
   void constructRenameControl();
   void placeRenameControl();
   /// The script that sets the field to a value text, for commands (the text is script).
   std::string assignmentOf(const char* valueScript) const;

   /// The dictionary entry is found again by name at every use: entries move and are recycled.
   StringTableEntry mEntryName = nullptr;
   SimObjectPtr<GuiControl> mRename;
   SimObjectPtr<GuiControl> mDelete;
};

class GuiInspectorDynamicGroup : public GuiInspectorGroup
{
   typedef GuiInspectorGroup Parent;

public:
   DECLARE_CONOBJECT(GuiInspectorDynamicGroup);

   S32 getExpandedHeight() override;
   bool inspectGroup() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;

   virtual const SimFieldDictionary::Entry* findDynamicFieldData(const char* name);
   virtual GuiInspectorDynamicField* findDynamicField(const char* name);
   void addDynamicField();
};
