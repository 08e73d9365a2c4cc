/*
 * Builds the edit control for each kind of inspector row and the script that carries a user's
 * choice back to the object. Class registration stores a row class name on a console type, and
 * constructField later reads that name to create the row. The row's constructEditControl then
 * fills a control from getData and gives it a command. Enumeration and datablock pop-ups assign
 * the field in script and inspect the object again, while the other rows here call back into their
 * own apply. Commands contain object ids, so a control must be registered before its command is
 * written.
 */
#include "gui/editor/guiInspectorTypes.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simDatablock.h"
#include "console/simManager.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/core/guiTypes.h"
#include "platform/platform.h"

#include <algorithm>

IMPLEMENT_CONOBJECT(GuiInspectorTypeEnum);
IMPLEMENT_CONOBJECT(GuiInspectorTypeGuiProfile);
IMPLEMENT_CONOBJECT(GuiInspectorTypeCheckBox);
IMPLEMENT_CONOBJECT(GuiInspectorTypeFileName);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColor);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColorI);
IMPLEMENT_CONOBJECT(GuiInspectorTypeColorF);
IMPLEMENT_CONOBJECT(GuiInspectorDatablockField);

namespace
{
void nameRowClass(S32 consoleType, const char* rowClass)
{
   // A type id without a record is passed over silently.
   if (ConsoleBaseType* type = ConsoleBaseType::getType(consoleType))
      type->setInspectorClassName(rowClass);
}


/// The names sorted without regard to case, Z before A, added as entries numbered from 0.
void addSortedDescending(GuiPopUpMenuCtrl* popUp, std::vector<const char*> names)
{
   // Entries equal but for case keep their incoming order. The test is strict, as the sort
   // requires: equal names must compare false. For example apple, Zed, Mango become Zed 0, Mango
   // 1, apple 2.
   std::stable_sort(names.begin(), names.end(),
                    [](const char* a, const char* b) { return Platform::stricmp(a, b) > 0; });
   for (size_t i = 0; i < names.size(); i++)
      popUp->addEntry(names[i], S32(i));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The row a console type asks for

GuiInspectorField* GuiInspectorGroup::constructField(S32 consoleType)
{
   ConsoleBaseType* type = ConsoleBaseType::getType(consoleType);
   if (!type)
      return nullptr;
   // Tested before the class name, so a datablock type never needs one on its record. The class
   // must be set before the row builds its control, which filters by it.
   if (type->isDatablock())
   {
      GuiInspectorDatablockField* row = new GuiInspectorDatablockField;
      row->setClassName(type->getTypeClassName());
      return row;
   }
   const char* rowClass = type->getInspectorClassName();
   if (!rowClass)
      return nullptr;
   ConsoleObject* made = ConsoleObject::create(rowClass);
   GuiInspectorField* row = dynamic_cast<GuiInspectorField*>(made);
   // A name that creates some other kind of object is a failure: the object is deleted and the
   // caller gets null. The delete also copes with create having returned null. A returned row is
   // not yet registered, and the caller takes it over.
   if (!row)
      delete made;
   return row;
}

// ---------------------------------------------------------------------------------------------
// Enumerations and profiles

void GuiInspectorTypeEnum::registerFields()
{
   Parent::registerFields();
   nameRowClass(TypeEnum, "GuiInspectorTypeEnum");
}

GuiControl* GuiInspectorTypeEnum::makePopUp(const std::string& command)
{
   // The static casts on this control rely on the class name given here; keep them in step.
   GuiControl* popUp = makeNamedControl("GuiPopUpMenuCtrl", "InspectorTypeEnumProfile");
   if (!popUp)
      return nullptr;
   static_cast<GuiPopUpMenuCtrl*>(popUp)->setText(getData());
   // An empty command selects the default one, which needs the pop-up's id and so cannot be
   // composed before the pop-up exists.
   setFieldText(popUp, "Command", command.empty() ? setAndInspectCommand(popUp) : command);
   return popUp;
}

std::string GuiInspectorTypeEnum::setAndInspectCommand(const GuiControl* popUp) const
{
   // For object 1200, field align, pop-up 1300 and inspector 1100 the result is 1200.align =
   // 1300.getText();1100.inspect(1200);
   const std::string object = objectIdText(mTarget);
   return object + "." + (mField ? mField->name : "") + " = " + objectIdText(popUp) + ".getText();" +
          objectIdText(findInspector()) + ".inspect(" + object + ");";
}

GuiControl* GuiInspectorTypeEnum::constructEditControl()
{
   GuiControl* popUp = makePopUp("");
   // Without an enumeration table the pop-up is still returned, showing just the current value.
   if (!popUp || !mField || !mField->table)
      return popUp;
   for (S32 i = 0; i < mField->table->size; i++)
      static_cast<GuiPopUpMenuCtrl*>(popUp)->addEntry(mField->table->table[i].label, mField->table->table[i].index);
   return popUp;
}

void GuiInspectorTypeEnum::updateValue(const char* value)
{
   // The cast yields null both for a missing control and for one of another class, so the update
   // is then skipped.
   if (GuiPopUpMenuCtrl* popUp = dynamic_cast<GuiPopUpMenuCtrl*>(mEdit.getObject()))
      popUp->setText(value);
}

void GuiInspectorTypeEnum::setData(const char* value) { storeFieldValue(value, false, false); }

const char* GuiInspectorTypeEnum::getData() { return fieldValue(false); }

void GuiInspectorTypeGuiProfile::registerFields()
{
   // The parent call names the enumeration row on TypeEnum once more with the same text; the next
   // line then claims the profile type.
   Parent::registerFields();
   nameRowClass(TypeGuiProfile, "GuiInspectorTypeGuiProfile");
}

GuiControl* GuiInspectorTypeGuiProfile::constructEditControl()
{
   GuiControl* popUp = makeNamedControl("GuiPopUpMenuCtrl", "InspectorTypeEnumProfile");
   if (!popUp)
      return nullptr;
   static_cast<GuiPopUpMenuCtrl*>(popUp)->setText(getData());
   // The choice goes through this row's apply, unlike the enumeration row, whose script assigns
   // the field directly.
   setFieldText(popUp, "Command", objectIdText(this) + ".apply(" + objectIdText(popUp) + ".getText());");
   std::vector<const char*> names;
   if (SimGroup* profiles = Sim::getGuiDataGroup())
      for (U32 i = 0; i < profiles->size(); i++)
         if (GuiControlProfile* profile = dynamic_cast<GuiControlProfile*>(profiles->at(i)))
            if (profile->getName())
               names.push_back(profile->getName());
   addSortedDescending(static_cast<GuiPopUpMenuCtrl*>(popUp), names);
   return popUp;
}

// ---------------------------------------------------------------------------------------------
// Check boxes

void GuiInspectorTypeCheckBox::registerFields()
{
   Parent::registerFields();
   nameRowClass(TypeBool, "GuiInspectorTypeCheckBox");
}

GuiControl* GuiInspectorTypeCheckBox::constructEditControl()
{
   GuiControl* box = makeNamedControl("GuiCheckBoxCtrl", "InspectorTypeCheckboxProfile");
   if (!box)
      return nullptr;
   setFieldText(box, "text", "");
   box->setScriptValue(getData());
   // For box 1301 in row 1300 this gives 1300.apply(1301.getValue());
   setFieldText(box, "Command", objectIdText(this) + ".apply(" + objectIdText(box) + ".getValue());");
   return box;
}

void GuiInspectorTypeCheckBox::updateValue(const char* value)
{
   if (GuiControl* box = mEdit)
      box->setScriptValue(value);
}

// ---------------------------------------------------------------------------------------------
// File names and colours

GuiControl* GuiInspectorButtonField::constructEditControl()
{
   GuiControl* edit = makeTextEdit();
   if (!edit)
      return nullptr;
   GuiControl* button = dynamic_cast<GuiControl*>(ConsoleObject::create("GuiButtonCtrl"));
   // The button is optional: if it cannot be made or registered it is deleted and the row still
   // works through its text edit. The button is added as a child here, while the edit is handed
   // back to the caller.
   if (button && button->registerObject())
   {
      setFieldText(button, "Command", buttonCommand(getData()));
      setFieldText(button, "text", "...");
      setFieldText(button, "Profile", "GuiInspectorTypeFileNameProfile");
      mButton = button;
      addObject(button);
   }
   else
      delete button;
   return edit;
}

void GuiInspectorButtonField::placeEditControl()
{
   const S32 c = captionWidth() - 2;
   if (GuiControl* edit = mEdit)
      edit->resize(Point2I(c + 1, 0), Point2I(mBounds.extent.x - c - 25, mBounds.extent.y));
   // Measured from the right edge, so the caption width does not move it. In a row 300 wide and 20
   // high it covers x 274 to 294 and y 2 to 18.
   if (GuiControl* button = mButton)
      button->resize(Point2I(mBounds.extent.x - 26, 2), Point2I(20, mBounds.extent.y - 4));
}

void GuiInspectorTypeFileName::registerFields()
{
   Parent::registerFields();
   nameRowClass(TypeFilename, "GuiInspectorTypeFileName");
}

std::string GuiInspectorTypeFileName::buttonCommand(const char* value)
{
   // The callback is passed as text. Row 1500 with the value art/a.png gives
   // getLoadFilename("*.*", "1500.apply", "art/a.png");
   return "getLoadFilename(\"*.*\", \"" + objectIdText(this) + ".apply\", \"" + scriptLiteral(value) + "\");";
}

std::string GuiInspectorTypeColor::buttonCommand(const char* value)
{
   // Here the value comes first and the callback second, the reverse of the file dialog's order.
   // The subclass constructors choose the function.
   return std::string(mPickerFunction) + "(\"" + scriptLiteral(value) + "\", \"" + objectIdText(this) + ".apply\");";
}

void GuiInspectorTypeColorI::registerFields()
{
   Parent::registerFields();
   // The shared colour row claims no console type itself; each of its two subclasses claims its
   // own.
   nameRowClass(TypeColorI, "GuiInspectorTypeColorI");
}

void GuiInspectorTypeColorF::registerFields()
{
   Parent::registerFields();
   nameRowClass(TypeColorF, "GuiInspectorTypeColorF");
}

// ---------------------------------------------------------------------------------------------
// Datablocks

void GuiInspectorDatablockField::setClassName(const char* className)
{
   // Cleared first, so a failed search leaves no class behind from an earlier call, and the pop-up
   // then lists nothing.
   mDesiredClass = nullptr;
   for (AbstractClassRep* rep = AbstractClassRep::getClassList(); rep; rep = rep->getNextClass())
      if (Platform::stricmp(rep->getClassName(), className) == 0)
      {
         mDesiredClass = rep;
         return;
      }
   Con::warnf("GuiInspectorDatablockField::setClassName - no class '%s' found!", className);
}

GuiControl* GuiInspectorDatablockField::constructEditControl()
{
   GuiControl* popUp = makePopUp("");
   if (!popUp)
      return nullptr;
   std::vector<const char*> names;
   if (SimDataBlockGroup* datablocks = Sim::getDataBlockGroup())
      for (U32 i = 0; i < datablocks->size(); i++)
      {
         SimObject* datablock = datablocks->at(i);
         // Only named datablocks can be picked. A null class is tested first, so isClass is never
         // asked about it.
         if (mDesiredClass && datablock->getName() && datablock->getClassRep()->isClass(mDesiredClass))
            names.push_back(datablock->getName());
      }
   addSortedDescending(static_cast<GuiPopUpMenuCtrl*>(popUp), names);
   return popUp;
}
