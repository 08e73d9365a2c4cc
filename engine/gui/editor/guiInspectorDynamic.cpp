// The inspector's dynamic fields: a group of the object's dynamic fields in dictionary order,
// rows that rename and delete their field, and the group's "Add Field" column.
#include "gui/editor/guiInspector.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/stringEscape.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiInspectorDynamicField);
IMPLEMENT_CONOBJECT(GuiInspectorDynamicGroup);

namespace
{
// Bounds the stack buffer in setData. A 1500 character value is cut to its first 1023.
constexpr U32 DynamicValueBytes = 1024; ///< the longest stored value, with its NUL
// Pasted into script after a dot in addDynamicField, so it must stay a plain script identifier.
// The same constant drives the lookup that follows.
const char* const NewFieldName = "NewDynamicField";

} // namespace

// ---------------------------------------------------------------------------------------------
// GuiInspectorDynamicField

StringTableEntry GuiInspectorDynamicField::getFieldName()
{
   // A row without a name yields an interned empty string, not null, so callers such as
   // findDynamicField can compare the result directly.
   return mEntryName ? mEntryName : StringTable->insert("");
}

const char* GuiInspectorDynamicField::getData()
{
   if (!mTarget || !mEntryName || !mTarget->getFieldDictionary())
      return "";
   const char* value = mTarget->getFieldDictionary()->getFieldValue(mEntryName);
   return value ? value : "";
}

void GuiInspectorDynamicField::setData(const char* value)
{
   if (!mTarget || !mEntryName || !mTarget->getFieldDictionary())
      return;
   char buffer[DynamicValueBytes];
   // The cut comes before the escapes are collapsed, so the limit counts text as typed: a
   // backslash and its letter take two places. The last byte is set by hand because a full-length
   // strncpy writes no terminator.
   Platform::strncpy(buffer, value, sizeof(buffer) - 1);
   buffer[sizeof(buffer) - 1] = 0;
   collapseEscape(buffer);
   mTarget->getFieldDictionary()->setFieldValue(mEntryName, buffer);
   // The edit is refreshed from the dictionary, not from the argument, so it shows what was really
   // stored after cutting and collapsing.
   updateValue(getData());
}

std::string GuiInspectorDynamicField::assignmentOf(const char* valueScript) const
{
   // A name that is not an identifier would be script text: it is passed as a literal.
   if (isScriptIdentifier(mEntryName))
      return objectIdText(mTarget) + "." + mEntryName + " = " + valueScript + ";";
   // With object 1234 and valueScript 5, the name health gives 1234.health = 5; while the name "my
   // field" gives 1234.setFieldValue("my field", 5); instead. valueScript is pasted in as script
   // in both forms, so the caller must pass a complete expression, with quotes if it is a literal.
   return objectIdText(mTarget) + ".setFieldValue(\"" + scriptLiteral(mEntryName) + "\", " + valueScript + ");";
}

void GuiInspectorDynamicField::constructRenameControl()
{
   GuiControl* rename = dynamic_cast<GuiControl*>(ConsoleObject::create("GuiTextEditCtrl"));
   GuiControlProfile* profile = nullptr;
   if (Sim::findObject("GuiInspectorTextEditProfile", profile))
      rename->setProfile(profile);
   // Uses mEntryName, so the name must be set before the row is registered; the group calls
   // setEntryName ahead of addRow for this reason.
   const std::string name = "IE_GuiTextEditCtrl_" + objectIdText(mTarget) + "_" + mEntryName + "_Rename";
   // A field name that cannot be an object name still gets its control, unnamed.
   if (!rename->registerObject(name.c_str()) && !rename->registerObject())
   {
      delete rename;
      return;
   }
   mRename = rename;
   static_cast<GuiTextEditCtrl*>(rename)->setText(mEntryName);
   // The control's id goes into the script text, so this has to follow registration. For edit 2001
   // in row 2000 the script reads: if( 2001.getText() !$= "" ) 2000.renameField(2001.getText());
   const std::string renameId = objectIdText(rename);
   const std::string command =
      "if( " + renameId + ".getText() !$= \"\" ) " + objectIdText(this) + ".renameField(" + renameId + ".getText());";
   setFieldText(rename, "AltCommand", command);
   // Both hooks carry the same script. If both run for one edit, the second call finds the name
   // already in place and renameField returns early.
   setFieldText(rename, "Validate", command);
   addObject(rename);

   GuiControl* button = dynamic_cast<GuiControl*>(ConsoleObject::create("GuiBitmapButtonCtrl"));
   if (!button->registerObject())
   {
      // Only the button is dropped here; the rename edit is already a child and stays usable,
      // since placeRenameControl tests each control separately.
      delete button;
      return;
   }
   mDelete = button;
   setFieldText(button, "Bitmap", "creator/ui/inspector_delete");
   setFieldText(button, "Text", "X");
   // Two statements run in turn: an empty value is assigned, which is how a dynamic field is
   // removed here, and then the inspector inspects the target again.
   setFieldText(button, "Command", assignmentOf("\"\"") + objectIdText(findInspector()) + ".inspect(" + objectIdText(mTarget) + ");");
   addObject(button);
   placeRenameControl();
}

void GuiInspectorDynamicField::placeRenameControl()
{
   // Splits the caption column between the two controls. With a caption width of 120 and a row 20
   // high, the button gets x 0 to 16 and y 2 to 18, and the edit gets x 16 to 120 at full height.
   const S32 c = captionWidth();
   if (GuiControl* rename = mRename)
      rename->resize(Point2I(16, 0), Point2I(c - 16, mBounds.extent.y));
   if (GuiControl* button = mDelete)
      button->resize(Point2I(0, 2), Point2I(16, mBounds.extent.y - 4));
}

bool GuiInspectorDynamicField::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Runs after the parent's onAdd has succeeded, because the rename script contains this row's
   // own id.
   constructRenameControl();
   return true;
}

void GuiInspectorDynamicField::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // The parent goes first: the placement below reads mBounds, which must already hold the new
   // size. This can run before the controls exist, hence the null tests in placeRenameControl.
   Parent::resize(newPosition, newExtent);
   placeRenameControl();
}

void GuiInspectorDynamicField::onRender(Point2I offset, const RectI& updateRect)
{
   renderBoxes(offset, false);
   renderChildren(offset, updateRect);
}

// Renames by writing the value under the new name, checking that it arrived, and only then
// clearing the old name. A failure at any earlier step leaves the old field and the row's name as
// they were.
void GuiInspectorDynamicField::renameField(const char* newName)
{
   SimFieldDictionary* fields = mTarget ? mTarget->getFieldDictionary() : nullptr;
   if (!mTarget || !fields || !mEntryName || !fields->findEntry(mEntryName) || !getParent() || !mEdit)
   {
      Con::warnf("GuiInspectorDynamicField::renameField - No target object or dynamic field data found!");
      return;
   }
   if (!newName || !*newName || !isScriptIdentifier(newName))
   {
      Con::warnf("GuiInspectorDynamicField::renameField - Invalid field name specified!");
      return;
   }
   // Names that differ only in case count as equal, as in the group's lookups, so renaming Health
   // to health changes nothing.
   if (Platform::stricmp(newName, mEntryName) == 0)
      return;
   if (!dynamic_cast<GuiInspectorDynamicGroup*>(mGroup.getObject()))
   {
      Con::warnf("GuiInspectorDynamicField::renameField - Unable to locate GuiInspectorDynamicGroup parent!");
      return;
   }
   const StringTableEntry renamed = StringTable->insert(newName);
   // Held in a local string, so the value does not depend on dictionary storage while the entries
   // change.
   const std::string value = getData();
   mTarget->setDataField(renamed, nullptr, value.c_str());
   if (!fields->findEntry(renamed))
   {
      Con::warnf("GuiInspectorDynamicField::renameField - Unable to find new field!");
      return;
   }
   mTarget->setDataField(mEntryName, nullptr, "");
   mEntryName = renamed;
   mCaption = renamed;
   // The value edit's scripts contain the field name as text, so they are rebuilt for the new one.
   // The dotted form is enough because newName has passed isScriptIdentifier.
   const std::string command = objectIdText(mTarget) + "." + renamed + " = " + objectIdText(mEdit) + ".getText();";
   setFieldText(mEdit, "AltCommand", command);
   setFieldText(mEdit, "Validate", command);
}

// Exactly three arguments means one from the caller: argv[2] is the new name, after the method
// name and the object. The rename edit's script enters here.
ConsoleMethod(GuiInspectorDynamicField, renameField, void, 3, 3) { object->renameField(argv[2]); }

// ---------------------------------------------------------------------------------------------
// GuiInspectorDynamicGroup

S32 GuiInspectorDynamicGroup::getExpandedHeight()
{
   if (mStack && mStack->size() > 0)
      return Parent::getExpandedHeight();
   // With no rows the group still opens 60 units below its header, which leaves space for the
   // upright "Add Field" label.
   return HeaderHeight + 60;
}

bool GuiInspectorDynamicGroup::inspectGroup()
{
   // Old rows go even when there is no target, so a group that lost its object does not keep
   // showing its fields.
   deleteRows();
   if (!mTarget)
      return false;
   // The names are collected before any row is built, so no dictionary iterator is live while
   // addRow registers objects. A target without a dictionary gives an empty list and still counts
   // as success.
   std::vector<StringTableEntry> names;
   if (SimFieldDictionary* fields = mTarget->getFieldDictionary())
      for (SimFieldDictionary::Iterator it(*fields); *it; ++it)
         names.push_back(it->slotName);
   for (StringTableEntry name : names)
   {
      GuiInspectorDynamicField* row = new GuiInspectorDynamicField;
      row->setTarget(mTarget);
      row->setParent(this);
      row->setEntryName(name);
      addRow(row);
   }
   if (mExpanded)
      resize(mBounds.point, Point2I(mBounds.extent.x, getExpandedHeight()));
   return true;
}

const SimFieldDictionary::Entry* GuiInspectorDynamicGroup::findDynamicFieldData(const char* name)
{
   SimFieldDictionary* fields = mTarget ? mTarget->getFieldDictionary() : nullptr;
   if (!fields)
      return nullptr;
   // A linear search without regard to case. The result points at the dictionary's own entry, so
   // use it before the dictionary changes again.
   for (SimFieldDictionary::Iterator it(*fields); *it; ++it)
      if (Platform::stricmp(it->slotName, name) == 0)
         return *it;
   return nullptr;
}

GuiInspectorDynamicField* GuiInspectorDynamicGroup::findDynamicField(const char* name)
{
   for (const SimObjectPtr<GuiInspectorField>& row : mRows)
      if (row && Platform::stricmp(row->getFieldName(), name) == 0)
         if (GuiInspectorDynamicField* dynamic = dynamic_cast<GuiInspectorDynamicField*>(row.getObject()))
            return dynamic;
   return nullptr;
}

void GuiInspectorDynamicGroup::addDynamicField()
{
   if (!mTarget || !mStack)
   {
      Con::warnf("GuiInspectorDynamicGroup::addDynamicField - no target SimObject to add a dynamic field to.");
      return;
   }
   // The script below can delete this group or its target. The guard spans that call, and both are
   // tested again before any further work.
   SimObjectUse use(this);
   Con::evaluatef("%d.%s = \"Default Value\";", S32(mTarget->getId()), NewFieldName);
   if (!isRegistered() || !mTarget)
      return;
   // The dictionary, not the script's result, decides whether the field was made. The entry's
   // slotName then names the row.
   const SimFieldDictionary::Entry* entry = findDynamicFieldData(NewFieldName);
   if (!entry)
   {
      Con::warnf("GuiInspectorDynamicGroup::addDynamicField - Unable to locate new dynamic field");
      return;
   }
   // A second click finds the row from the first one and stops here, so one field never gets two
   // rows from this method.
   if (findDynamicField(entry->slotName))
   {
      Con::warnf("GuiInspectorDynamicGroup::addDynamicField - Dynamic Field already exists with name (%s)",
                 entry->slotName);
      return;
   }
   GuiInspectorDynamicField* row = new GuiInspectorDynamicField;
   row->setTarget(mTarget);
   row->setParent(this);
   row->setEntryName(entry->slotName);
   addRow(row);
   animateTo(getExpandedHeight());
}

void GuiInspectorDynamicGroup::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   GuiControlProfile* profile = mProfile;
   if (!mExpanded || !profile || !profile->mFont)
      return;
   const S32 fontHeight = S32(profile->mFont->getHeight());
   dglSetBitmapModulation(profile->mFontColor.toColorF());
   // The turned text runs upwards from its start point, so it starts one string width further
   // down. A label 50 wide starts 54 below the header and ends 4 below it.
   dglDrawText(profile->mFont, Point2I(offset.x + (IndentWidth - fontHeight) / 2, offset.y + HeaderHeight + 4 +
                                                                                      S32(profile->mFont->getStrWidth("Add Field"))),
               "Add Field", nullptr, 9, -90.0f);
   // Clears the font colour so that it does not tint bitmaps drawn later.
   dglClearBitmapModulation();
}

void GuiInspectorDynamicGroup::onMouseDown(const GuiEvent& event)
{
   SimObjectUse use(this);
   Parent::onMouseDown(event);
   // The parent's handling may remove this group, so its members are read only if it is still
   // registered.
   if (!isRegistered())
      return;
   GuiControlProfile* profile = mProfile;
   const S32 fontHeight = profile && profile->mFont ? S32(profile->mFont->getHeight()) : 0;
   const Point2I local = globalToLocalCoord(event.mousePoint);
   // The same left edge as the label in onRender; change the two together. Without a font the
   // height counts as 0.
   const S32 left = (IndentWidth - fontHeight) / 2;
   if (local.x >= left && local.x < left + IndentWidth && local.y >= HeaderHeight + 4 &&
       local.y <= HeaderHeight + 4 + mBounds.extent.y)
      addDynamicField();
}

ConsoleMethod(GuiInspectorDynamicGroup, addDynamicField, void, 2, 2) { object->addDynamicField(); }
