/*
 * Builds the property sheet for one object and writes edits back to it. inspectObject sets up the
 * groups and registers them; registering a group runs its onAdd, which calls inspectGroup to make
 * the rows, and registering a row in turn makes its edit control. Setup therefore has to come
 * before registration at both levels. An edit travels back as a script command to apply, then
 * through setData to storeFieldValue. Hooks and field writes may delete objects along the way, so
 * the code holds SimObjectPtr references and tests them again after such calls.
 */
#include "gui/editor/guiInspector.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/stringEscape.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstdlib>

IMPLEMENT_CONOBJECT(GuiInspector);
IMPLEMENT_CONOBJECT(GuiInspectorField);
IMPLEMENT_CONOBJECT(GuiInspectorGroup);

// The buffer allows four output characters for each input character plus the terminator, so "ab"
// gets 9 bytes. The final resize cuts the string back to the text actually written.
std::string scriptLiteral(const char* text)
{
   std::string escaped(Platform::strlen(text) * 4 + 1, '\0');
   expandEscape(&escaped[0], text);
   escaped.resize(Platform::strlen(escaped.c_str()));
   return escaped;
}

// Null and empty text fail on the first test, since the terminator is no letter. "_a1" passes,
// while "1a" and "a b" do not.
bool isScriptIdentifier(const char* text)
{
   auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
   if (!text || !letter(text[0]))
      return false;
   for (const char* at = text + 1; *at; at++)
      if (!letter(*at) && !(*at >= '0' && *at <= '9'))
         return false;
   return true;
}

void setFieldText(SimObject* object, const char* name, const std::string& value)
{
   object->setDataField(StringTable->insert(name), nullptr, value.c_str());
}

std::string objectIdText(const SimObject* object) { return std::to_string(object ? S32(object->getId()) : 0); }

namespace
{
// Text is built in a fixed buffer of 4096 bytes, terminator included, and returned as a string
// copy, so the result outlives the buffer.
std::string formatted(const char* format, ...)
{
   char text[4096];
   va_list args;
   va_start(args, format);
   Platform::vsprintf(text, sizeof(text), format, args);
   va_end(args);
   return text;
}

GuiControlProfile* findProfile(const char* name)
{
   GuiControlProfile* profile = nullptr;
   Sim::findObject(name, profile);
   return profile;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// GuiInspector

void GuiInspector::clearGroups(bool forgetObject)
{
   // The list is copied and emptied before the first deletion, so code that runs during a deletion
   // finds no half-deleted groups in mGroups. A group that has already gone reads as null in the
   // copy and is skipped.
   const std::vector<SimObjectPtr<GuiInspectorGroup>> groups = mGroups;
   mGroups.clear();
   for (const SimObjectPtr<GuiInspectorGroup>& group : groups)
      if (group)
         group->deleteObject();
   if (forgetObject)
      mTarget = nullptr;
}

// Takes ownership of the group, which must already be set up because registration builds its rows.
// A group that refuses registration is deleted and never listed.
void GuiInspector::addGroup(GuiInspectorGroup* group)
{
   if (!group->registerObject())
   {
      delete group;
      return;
   }
   mGroups.emplace_back(group);
   addObject(group);
}

// The object must not be null. The same object with groups on show gets its hooks and a refresh of
// the existing rows; otherwise the groups are rebuilt from the class's field list.
void GuiInspector::inspectObject(SimObject* object)
{
   GuiCanvas* canvas = getRoot();
   // The focused control is remembered because building or refreshing rows can move the focus; it
   // gets the focus back at the end if it still exists.
   const SimObjectPtr<GuiControl> focus(canvas ? canvas->getFirstResponder() : nullptr);
   SimObjectPtr<SimObject> target(object);
   SimObjectUse use(this);

   // A sheet emptied by a failed look-up is filled again, not refreshed.
   if (object == mTarget && !mGroups.empty())
   {
      object->beforeInspectorApply();
      if (target)
         target->afterInspectorApply();
      // The loop runs over a copy, so a change to mGroups during a refresh cannot invalidate it.
      for (const SimObjectPtr<GuiInspectorGroup>& group : std::vector<SimObjectPtr<GuiInspectorGroup>>(mGroups))
         if (group && target)
            group->inspectGroup();
   }
   else
   {
      clearGroups(false);
      mTarget = object;
      // "General" comes first, and names are compared without case, so a field group of that name
      // adds no second one. Field groups Misc, Media and misc give General, Misc, Media.
      std::vector<StringTableEntry> names{StringTable->insert("General")};
      for (const AbstractClassRep::Field& field : object->getFieldList())
      {
         if (field.type != AbstractClassRep::StartGroupFieldType || !field.groupName)
            continue;
         bool present = false;
         for (StringTableEntry name : names)
            present = present || Platform::stricmp(name, field.groupName) == 0;
         if (!present)
            names.push_back(field.groupName);
      }
      for (StringTableEntry name : names)
      {
         GuiInspectorGroup* group = new GuiInspectorGroup;
         group->setup(name, object, this);
         addGroup(group);
         // Registering a group reads the object's fields and may run other code, so building stops
         // if the inspector or the object has gone.
         if (!isRegistered() || !target)
            return;
      }
      GuiInspectorDynamicGroup* dynamic = new GuiInspectorDynamicGroup;
      dynamic->setup(StringTable->insert("Dynamic Fields"), object, this);
      addGroup(dynamic);
      // Whether "General" has rows is known only after it has been built, so an empty one is
      // removed afterwards and the stack is laid out again to close the gap.
      if (!mGroups.empty() && mGroups[0] && mGroups[0]->getRows().empty())
      {
         GuiInspectorGroup* general = mGroups[0];
         mGroups.erase(mGroups.begin());
         general->deleteObject();
         updateStack();
      }
   }
   if (focus && isRegistered())
      focus->setFirstResponder();
}

void GuiInspector::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
   {
      // Inside a scroll control the sheet follows the view's width, leaving room for the bar: a
      // width of 300 with a bar of 16 gives 280. The height stays as it is, since the stacked
      // groups decide it.
      resize(mBounds.point, Point2I(newParentExtent.x - scroll->getBarThickness() - 4, mBounds.extent.y));
      return;
   }
   Parent::parentResized(oldParentExtent, newParentExtent);
}

ConsoleMethod(GuiInspector, inspect, void, 3, 3)
{
   SimObject* target = Sim::findObject(argv[2]);
   if (!target)
   {
      // Only a positive number that finds no object is worth a warning. An empty string, 0 or an
      // unknown name clears the sheet silently.
      if (Platform::atoi(argv[2]) > 0)
         Con::warnf("%s::inspect(): invalid object: %s", object->getClassName(), argv[2]);
      // The target is kept here, and inspectObject rebuilds when it is given the same object again
      // because the group list is empty.
      object->clearGroups(false);
      return;
   }
   object->inspectObject(target);
}

ConsoleMethod(GuiInspector, uninspect, void, 2, 2) { object->clearGroups(true); }

ConsoleMethod(GuiInspector, getInspectObject, const char*, 2, 2)
{
   SimObject* target = object->getInspectObject();
   if (!target)
      return "";
   // The text has to outlive this call, so it goes into a console return buffer. Sixteen bytes
   // hold the longest 32-bit number, 11 characters, and its terminator.
   char* text = Con::getReturnBuffer(16);
   Platform::sprintf(text, 16, "%d", S32(target->getId()));
   return text;
}

ConsoleMethod(GuiInspector, setName, void, 3, 3)
{
   if (SimObject* target = object->getInspectObject())
      target->assignName(StringTable->insert(argv[2]));
}

// ---------------------------------------------------------------------------------------------
// GuiInspectorField

GuiInspectorField::GuiInspectorField()
{
   mBounds.extent.set(100, 20);
   mCaption = StringTable->insert("");
}

void GuiInspectorField::setParent(GuiInspectorGroup* group) { mGroup = group; }

// Only the pointer to the field is kept, so the field description must outlive the row. The index
// is stored before the caption, because getFieldName reads both.
void GuiInspectorField::setField(const AbstractClassRep::Field* field, const char* arrayIndex)
{
   mField = field;
   mFieldArrayIndex = arrayIndex ? StringTable->insert(arrayIndex) : nullptr;
   mCaption = getFieldName();
}

StringTableEntry GuiInspectorField::getFieldName()
{
   if (!mField)
      return StringTable->insert("");
   if (!mFieldArrayIndex)
      return mField->name;
   // Element 2 of a field named "skin" gets the name "skin2", which is also what findField
   // compares.
   return StringTable->insert(formatted("%s%s", mField->name, mFieldArrayIndex).c_str(), true);
}

const char* GuiInspectorField::fieldValue(bool withIndex)
{
   if (!mTarget || !mField)
      return "";
   return mTarget->getDataField(mField->name, withIndex ? mFieldArrayIndex : nullptr);
}

const char* GuiInspectorField::getData() { return fieldValue(true); }

// The order matters: hook, write, display, hook. The first hook or the write may delete the object
// or this row, so each is tested before it is used again.
void GuiInspectorField::storeFieldValue(const char* value, bool withIndex, bool hooks)
{
   if (!mTarget || !mField)
      return;
   // The value may sit in a buffer that the hooks or the write reuse, so an interned copy is used
   // from here on. The second argument keeps text that differs only in case apart.
   const StringTableEntry kept = StringTable->insert(value, true);
   SimObjectPtr<SimObject> target(mTarget);
   SimObjectUse use(this);
   if (hooks)
      target->beforeInspectorApply();
   if (!target)
      return;
   target->setDataField(mField->name, withIndex ? mFieldArrayIndex : nullptr, kept);
   if (isRegistered())
      updateValue(kept);
   if (hooks && target)
      target->afterInspectorApply();
}

void GuiInspectorField::setData(const char* value) { storeFieldValue(value, true, true); }

// Only a text edit is updated here; a row with another kind of control has to override this to
// show its value.
void GuiInspectorField::updateValue(const char* value)
{
   if (GuiTextEditCtrl* edit = dynamic_cast<GuiTextEditCtrl*>(mEdit.getObject()))
      edit->setText(value);
}

GuiControl* GuiInspectorField::makeNamedControl(const char* className, const char* profile)
{
   GuiControl* control = dynamic_cast<GuiControl*>(ConsoleObject::create(className));
   if (!control)
      return nullptr;
   if (GuiControlProfile* found = findProfile(profile))
      control->setProfile(found);
   // Rows on the same object with the same control class get the same name, so commands should
   // address controls by id.
   const std::string name = formatted("IE_%s_%d_Field", className, mTarget ? S32(mTarget->getId()) : 0);
   if (!control->registerObject(name.c_str()))
   {
      delete control;
      return nullptr;
   }
   return control;
}

// Row 1501 with edit 1502 gets the command "1501.apply(1502.getText());". The value is fetched
// when the command runs and is never part of the script text. The row needs its id by now, so this
// is called from onAdd.
GuiControl* GuiInspectorField::makeTextEdit()
{
   GuiControl* edit = makeNamedControl("GuiTextEditCtrl", "GuiInspectorTextEditProfile");
   if (!edit)
      return nullptr;
   const std::string command = formatted("%d.apply(%d.getText());", S32(getId()), S32(edit->getId()));
   setFieldText(edit, "AltCommand", command);
   setFieldText(edit, "Validate", command);
   return edit;
}

GuiControl* GuiInspectorField::constructEditControl() { return makeTextEdit(); }

// In a row 200 wide the caption takes 70, and the edit starts at 71 and is 125 wide. A resize
// before onAdd finds no edit control and does nothing.
void GuiInspectorField::placeEditControl()
{
   if (GuiControl* edit = mEdit)
   {
      const S32 c = captionWidth();
      edit->resize(Point2I(c + 1, 0), Point2I(mBounds.extent.x - c - 5, mBounds.extent.y));
   }
}

// A row without a target or an edit control refuses registration, and addRow then deletes it. The
// value is shown last, because updateValue works on mEdit.
bool GuiInspectorField::onAdd()
{
   if (!Parent::onAdd() || !mTarget)
      return false;
   GuiControl* edit = constructEditControl();
   if (!edit)
      return false;
   mEdit = edit;
   addObject(edit);
   placeEditControl();
   if (GuiControlProfile* profile = findProfile("GuiInspectorFieldProfile"))
      setProfile(profile);
   updateValue(getData());
   return true;
}

void GuiInspectorField::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // The base class goes first because the placement reads the new mBounds.
   Parent::resize(newPosition, newExtent);
   placeEditControl();
}

GuiInspector* GuiInspectorField::findInspector() const
{
   return mGroup ? mGroup->getInspector() : nullptr;
}

void GuiInspectorField::renderBoxes(Point2I offset, bool drawCaption)
{
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   const S32 c = captionWidth();
   const RectI caption(offset, Point2I(c, mBounds.extent.y));
   // The box has the same left edge and width as the control that placeEditControl puts on it, so
   // the two formulas must change together.
   const RectI value(offset.x + c + 1, offset.y, mBounds.extent.x - c - 5, mBounds.extent.y);
   renderFilledBorder(caption, profile->mBorderColor, profile->mFillColor);
   renderFilledBorder(value, profile->mBorderColor, profile->mFillColor);
   RectI visible = caption;
   if (!drawCaption || !profile->mFont || !visible.intersect(dglGetClipRect()))
      return;
   // The clip rectangle is narrowed to the caption so long names do not run into the value, then
   // restored for whatever is drawn next.
   const RectI clip = dglGetClipRect();
   dglSetClipRect(visible);
   const S32 y = (mBounds.extent.y - S32(profile->mFont->getHeight())) / 2;
   dglSetBitmapModulation(profile->mFontColor.toColorF());
   dglDrawText(profile->mFont, Point2I(offset.x + 6, offset.y + y), mCaption);
   dglClearBitmapModulation();
   dglSetClipRect(clip);
}

void GuiInspectorField::onRender(Point2I offset, const RectI& updateRect)
{
   renderBoxes(offset, true);
   renderChildren(offset, updateRect);
}

ConsoleMethod(GuiInspectorField, apply, void, 3, 3) { object->setData(argv[2]); }

// ---------------------------------------------------------------------------------------------
// GuiInspectorGroup

GuiInspectorGroup::GuiInspectorGroup()
{
   mBounds.extent.set(200, 20);
   mCaption = StringTable->insert("");
   mGroupName = StringTable->insert("General");
}

void GuiInspectorGroup::registerFields()
{
   Parent::registerFields();
   addField("Caption", TypeString, Offset(mCaption, GuiInspectorGroup));
}

// Must run before registerObject, since onAdd fills the group from the target and the group name.
void GuiInspectorGroup::setup(StringTableEntry name, SimObject* target, GuiInspector* inspector)
{
   mGroupName = name;
   mCaption = name;
   mTarget = target;
   mInspector = inspector;
}

bool GuiInspectorGroup::onAdd()
{
   if (!Parent::onAdd())
      return false;
   GuiStackControl* stack = new GuiStackControl;
   stack->setDataField(StringTable->insert("padding"), nullptr, "1.0");
   if (!stack->registerObject())
   {
      delete stack;
      return false;
   }
   mStack = stack;
   addObject(stack);
   // The stack sits 19 pixels in from the left and top: a new group of 200 by 20 gives it 181 by
   // 1. It has to exist before inspectGroup, which puts the rows into it.
   stack->resize(Point2I(19, 19), Point2I(mBounds.extent.x - 19, mBounds.extent.y - 19));
   inspectGroup();
   return true;
}

void GuiInspectorGroup::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Parent::resize(newPosition, newExtent);
   // While the group is collapsed or moving the stack keeps its full size, so getExpandedHeight
   // can still tell how far to open.
   if (!mAnimating && mExpanded && mStack)
      mStack->resize(mStack->getPosition(), Point2I(mBounds.extent.x - 19, mBounds.extent.y - 19));
}

// A stack 63 high gives 18 + 63 + 1 = 82, and resize takes the same 19 off again, so fitting a
// group twice does not make it grow.
S32 GuiInspectorGroup::getExpandedHeight()
{
   if (mStack && mStack->size() > 0)
      return HeaderHeight + mStack->getExtent().y + 1;
   return HeaderHeight;
}

GuiInspectorField* GuiInspectorGroup::findField(const char* name)
{
   for (const SimObjectPtr<GuiInspectorField>& row : mRows)
      if (row && Platform::stricmp(row->getFieldName(), name) == 0)
         return row;
   return nullptr;
}

bool GuiInspectorGroup::addRow(GuiInspectorField* row)
{
   if (!row->registerObject())
   {
      delete row;
      return false;
   }
   mRows.emplace_back(row);
   if (mStack)
      mStack->addObject(row);
   return true;
}

void GuiInspectorGroup::deleteRows()
{
   const std::vector<SimObjectPtr<GuiInspectorField>> rows = mRows;
   mRows.clear();
   for (const SimObjectPtr<GuiInspectorField>& row : rows)
      if (row)
         row->deleteObject();
}

// A group without rows shrinks to its header even when expanded. A collapsed group with rows keeps
// its height and takes the new one when it is opened.
void GuiInspectorGroup::fitToRows()
{
   if (mRows.empty())
   {
      resize(mBounds.point, Point2I(mBounds.extent.x, HeaderHeight));
      return;
   }
   const S32 height = getExpandedHeight();
   if (mExpanded && mBounds.extent.y != height)
      resize(mBounds.point, Point2I(mBounds.extent.x, height));
}

bool GuiInspectorGroup::showField(const AbstractClassRep::Field& field, const char* rowName, const char* arrayIndex)
{
   if (GuiInspectorField* row = findField(rowName))
   {
      row->updateValue(row->getData());
      return false;
   }
   // A type without a row kind of its own gets the plain text row. Target, parent and field are
   // set before addRow, because registration already reads them.
   GuiInspectorField* row = constructField(field.type);
   if (!row)
      row = new GuiInspectorField;
   row->setTarget(mTarget);
   row->setParent(this);
   row->setField(&field, arrayIndex);
   return addRow(row);
}

// Walks the class's fields in order and tracks whether the current one lies inside a group. With
// a, start Misc, b, end Misc, c, the "General" group shows a and c, and "Misc" shows b.
bool GuiInspectorGroup::inspectGroup()
{
   if (!mTarget)
      return false;
   SimObjectPtr<SimObject> target(mTarget);
   const bool general = Platform::stricmp(mGroupName, "General") == 0;
   bool inside = false, made = false;
   for (const AbstractClassRep::Field& field : target->getFieldList())
   {
      if (field.type == AbstractClassRep::StartGroupFieldType || field.type == AbstractClassRep::EndGroupFieldType)
      {
         if (general || (field.groupName && Platform::stricmp(field.groupName, mGroupName) == 0))
            inside = field.type == AbstractClassRep::StartGroupFieldType;
         continue;
      }
      // "General" wants the fields outside groups and the others want those inside, so a field is
      // skipped when the two flags are equal.
      if (field.type == AbstractClassRep::DeprecatedFieldType || inside == general)
         continue;
      if (field.elementCount <= 1)
         made |= showField(field, field.name, nullptr);
      else
         for (S32 i = 0; i < field.elementCount; i++)
         {
            // A field of three elements named "skin" makes the rows skin0, skin1 and skin2, each
            // with its index as text.
            const std::string index = formatted("%d", i);
            made |= showField(field, formatted("%s%d", field.name, i).c_str(), index.c_str());
         }
      if (!target)
         return false;
   }
   // A pure refresh makes no rows and leaves the height alone.
   if (made || mRows.empty())
      fitToRows();
   return true;
}

void GuiInspectorGroup::animateTo(S32 height)
{
   if (mAnimating || height == mBounds.extent.y)
      return;
   mTargetHeight = height;
   mClosing = height < mBounds.extent.y;
   // Half the distance per tick: from 18 to 82 the step is 32, giving 50 and then 82. An odd
   // distance needs a third, shorter tick, and a distance of 1 gives step 0, which processTick
   // raises to 1.
   mStep = std::abs(mBounds.extent.y - height) / 2;
   mAnimating = true;
}

void GuiInspectorGroup::processTick()
{
   if (!mAnimating)
      return;
   if (mStep == 0)
      mStep = 1;
   S32 height = mBounds.extent.y;
   // A step that would reach or pass the target lands exactly on it.
   if (mClosing ? height - mStep <= mTargetHeight : height + mStep >= mTargetHeight)
      height = mTargetHeight;
   else
      height += mClosing ? -mStep : mStep;
   // The flags change before the final resize, so that resize also sizes the stack when the group
   // has opened.
   if (height == mTargetHeight)
   {
      mAnimating = false;
      mExpanded = !mClosing;
   }
   resize(mBounds.point, Point2I(mBounds.extent.x, height));
}

void GuiInspectorGroup::onMouseDown(const GuiEvent& event)
{
   const Point2I local = globalToLocalCoord(event.mousePoint);
   const bool inHeader = local.x >= IndentWidth && local.x <= IndentWidth + mBounds.extent.x - 4 && local.y >= 0 &&
                         local.y <= HeaderHeight;
   if (!inHeader || mAnimating)
      return;
   // Only the animation starts here; mExpanded flips when it reaches its target, and clicks until
   // then are ignored.
   animateTo(mExpanded ? HeaderHeight : getExpandedHeight());
}

void GuiInspectorGroup::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (!profile || !profile->mFont)
   {
      renderChildren(offset, updateRect);
      return;
   }
   const RectI bounds(offset, mBounds.extent);
   renderBorder(bounds, profile);
   // mExpanded is still false while the group opens, so that case is tested separately to draw the
   // background from the first tick.
   if (mExpanded || (mAnimating && !mClosing))
      dglDrawRectFill(RectI(offset.x + IndentWidth, offset.y + HeaderHeight, mBounds.extent.x - IndentWidth,
                            mBounds.extent.y - HeaderHeight),
                      ColorI(255, 255, 255, 255));
   const S32 fontHeight = S32(profile->mFont->getHeight());
   dglSetBitmapModulation(profile->mFontColor.toColorF());
   dglDrawText(profile->mFont, Point2I(offset.x + IndentWidth, offset.y + (HeaderHeight - fontHeight) / 2), mCaption);
   dglClearBitmapModulation();
   // With a font 14 high the inset is 3 and the box 12 by 12. The two colours swap to tell a
   // collapsed group from an expanded one.
   const S32 inset = 1 + (HeaderHeight - fontHeight) / 2;
   const RectI box(offset.x + inset, offset.y + inset, HeaderHeight - 2 * inset, HeaderHeight - 2 * inset);
   if (mExpanded)
      renderFilledBorder(box, profile->mBorderColor, profile->mFillColor);
   else
      renderFilledBorder(box, profile->mFillColor, profile->mBorderColor);
   renderChildren(offset, updateRect);
}
