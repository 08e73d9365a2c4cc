// The inspector without a window: groups by the class's field groups, rows per array element
// that apply to their element only, dynamic fields added, renamed and deleted, rows by console
// type (check box, enumeration, file name, datablock pop-ups sorted Z to A, a refused row class),
// commands that carry hostile names and values without running them, and the group animation.
#include "guiControlsFixture.h"
#include "console/consoleTypes.h"
#include "game/fx/particle.h"
#include "gui/controls/guiCheckBoxCtrl.h"
#include "gui/controls/guiPopUpMenuCtrl.h"
#include "gui/controls/guiTextEditCtrl.h"
#include "gui/editor/guiInspector.h"
#include "gui/editor/guiInspectorTypes.h"
#include "math/mathTypes.h"
#include "math/mPoint.h"

ConsoleDatablockType(ParticleData)

namespace
{
/// A datablock class derived from ParticleData, whose datablocks a ParticleData pop-up lists.
class InspectorTestParticleData : public ParticleData
{
   typedef ParticleData Parent;

public:
   DECLARE_CONOBJECT(InspectorTestParticleData);
};

/// An object with a loose field, an array, and one field of each row kind in a group.
class InspectorTestObject : public SimObject
{
   typedef SimObject Parent;

public:
   DECLARE_CONOBJECT(InspectorTestObject);
   // Where a field is added decides its place in the inspector: "loose" is added outside any group
   // and shows under "General", while those between addGroup and endGroup show under "Looks".
   static void registerFields()
   {
      Parent::registerFields();
      addField("loose", TypeS32, Offset(mLoose, InspectorTestObject));
      addGroup("Looks");
      // The count must match the size of mNames. The inspector turns the array into rows "names0"
      // to "names3", while script reaches the same elements as names[0] to names[3].
      addField("names", TypeString, Offset(mNames, InspectorTestObject), 4);
      addField("shown", TypeBool, Offset(mShown, InspectorTestObject));
      addField("picture", TypeFilename, Offset(mPicture, InspectorTestObject));
      addField("mode", TypeEnum, Offset(mMode, InspectorTestObject), 1, &sModes);
      addField("particle", TypeParticleDataPtr, Offset(mParticle, InspectorTestObject));
      addField("corner", TypePoint2F, Offset(mCorner, InspectorTestObject));
      endGroup("Looks");
   }
   // Both hooks append to one string, so a single comparison shows which ran, in what order and
   // how often.
   void beforeInspectorApply() override { sHooks += "before;"; }
   void afterInspectorApply() override { sHooks += "after;"; }

   S32 mLoose = 0;
   StringTableEntry mNames[4] = {};
   bool mShown = false;
   StringTableEntry mPicture = nullptr;
   S32 mMode = 0;
   ParticleData* mParticle = nullptr;
   Point2F mCorner;
   // Shared by all instances and kept between tests, so SetUp has to clear it.
   static inline std::string sHooks;
   static inline const EnumTable::Enums sModeLabels[] = {{0, "Calm"}, {1, "Wild"}};
   // The count must match the entries in sModeLabels, which has to be declared first because this
   // initializer names it.
   static inline const EnumTable sModes{2, sModeLabels};
};
} // namespace

IMPLEMENT_CO_DATABLOCK(InspectorTestParticleData);
IMPLEMENT_CONOBJECT(InspectorTestObject);

namespace
{
class GuiInspectorTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      PrintedLines::start();
      InspectorTestObject::sHooks.clear();
      // The profiles the editor scripts give the rows' controls.
      run("new GuiControlProfile(GuiInspectorFieldProfile);"
          "new GuiControlProfile(GuiInspectorTextEditProfile);"
          "new GuiControlProfile(InspectorTypeEnumProfile);"
          "new GuiControlProfile(InspectorTypeCheckboxProfile);"
          "new GuiControlProfile(GuiInspectorTypeFileNameProfile);");
      run("new GuiInspector(I) { extent = \"300 400\"; };");
      mInspector = find<GuiInspector>("I");
   }

   void TearDown() override
   {
      PrintedLines::stop();
      GuiControlsTest::TearDown();
   }

   // Matches the name without regard to case and returns null if there is no such group. Entries
   // whose group has been deleted read as null and are skipped.
   GuiInspectorGroup* group(const char* name)
   {
      for (const SimObjectPtr<GuiInspectorGroup>& group : mInspector->getGroups())
         if (group && Platform::stricmp(group->getGroupName(), name) == 0)
            return group;
      return nullptr;
   }

   // Joins the names in sheet order, so one comparison checks both which groups exist and how they
   // are ordered.
   std::string groupNames()
   {
      std::string names;
      for (const SimObjectPtr<GuiInspectorGroup>& group : mInspector->getGroups())
         names += std::string(group->getGroupName()) + ";";
      return names;
   }

   // Returns null for a missing group as well as for a missing row. An array element is looked up
   // with its index appended, such as "names2".
   GuiInspectorField* row(const char* groupName, const char* fieldName)
   {
      GuiInspectorGroup* g = group(groupName);
      return g ? g->findField(fieldName) : nullptr;
   }

   static std::string textOf(GuiControl* control)
   {
      return control ? eval(std::to_string(control->getId()) + ".getText()") : "<none>";
   }

   // The field name goes through the string table because getDataField is given a table entry, not
   // plain text. The null is the array index, unused for these fields.
   static std::string fieldOf(GuiControl* control, const char* field)
   {
      return control ? control->getDataField(StringTable->insert(field), nullptr) : "<none>";
   }

   GuiInspector* mInspector = nullptr;
};
} // namespace

TEST_F(GuiInspectorTest, AScriptObjectShowsItsDynamicFieldWithARenameEdit)
{
   run("new ScriptObject(O) { foo = \"bar\"; }; I.inspect(O);");
   const std::string id = eval("O.getId()");
   EXPECT_EQ(eval("I.getInspectObject()"), id);
   // Its class's fields all sit in groups, so there is no "General" group.
   EXPECT_EQ(groupNames(), "Classes;Dynamic Fields;");
   // The rename edit has a name of its own, built from the object's id and the field name, which
   // is how it can be found here.
   GuiControl* rename = find(("IE_GuiTextEditCtrl_" + id + "_foo_Rename").c_str());
   ASSERT_NE(rename, nullptr);
   EXPECT_EQ(textOf(rename), "foo");
   // The command skips empty text and otherwise calls renameField on the edit's parent with the
   // edit's current text.
   EXPECT_EQ(fieldOf(rename, "AltCommand"), "if( " + std::to_string(rename->getId()) + ".getText() !$= \"\" ) " +
                                                std::to_string(rename->getParent()->getId()) + ".renameField(" +
                                                std::to_string(rename->getId()) + ".getText());");

   GuiInspectorDynamicField* foo = dynamic_cast<GuiInspectorDynamicField*>(row("Dynamic Fields", "foo"));
   ASSERT_NE(foo, nullptr);
   EXPECT_EQ(textOf(foo->getEditControl()), "bar");
   const std::string rowId = std::to_string(foo->getId());
   // A rename moves the value to the new name and empties the old one. The caption and the edit's
   // Validate command must follow, or the next edit would write to "foo" again.
   run(rowId + ".renameField(\"baz\");");
   EXPECT_EQ(eval("O.baz"), "bar");
   EXPECT_EQ(eval("O.foo"), "");
   EXPECT_EQ(std::string(foo->getCaption()), "baz");
   const std::string editId = std::to_string(foo->getEditControl()->getId());
   EXPECT_EQ(fieldOf(foo->getEditControl(), "Validate"), id + ".baz = " + editId + ".getText();");

   run(rowId + ".renameField(\"\");");
   EXPECT_TRUE(PrintedLines::printed("GuiInspectorDynamicField::renameField - Invalid field name specified!",
                                     ConsoleLogEntry::Warning));
   // Field names ignore case, so "BAZ" is the same field as "baz". Copying the value to the new
   // name and then clearing the old one would lose it; the value and the old spelling both stay.
   run(rowId + ".renameField(\"BAZ\");");
   EXPECT_EQ(eval("O.baz"), "bar");
   EXPECT_EQ(std::string(foo->getFieldName()), "baz");
   // A name that is not an identifier is refused: it would be script in the commands.
   run(rowId + ".renameField(\"x;echo(1)\");");
   EXPECT_EQ(eval("O.baz"), "bar");
   // Two warnings: one for the empty name and one for this name. The rename that differed only in
   // case printed none.
   EXPECT_EQ(PrintedLines::countPrinted("GuiInspectorDynamicField::renameField - Invalid field name specified!"), 2u);

   // Applying a value collapses its escapes and runs no hooks.
   run(rowId + ".apply(\"a\\\\tb\");");
   // The script receives "a\\tb", which its parser reads as a backslash followed by t. apply()
   // then collapses that pair into one tab character.
   EXPECT_EQ(eval("O.baz"), "a\tb");
}

TEST_F(GuiInspectorTest, AnObjectThatIsNotFoundEmptiesTheSheet)
{
   run("new ScriptObject(O) { foo = \"bar\"; }; I.inspect(O); I.inspect(99999);");
   EXPECT_TRUE(PrintedLines::printed("GuiInspector::inspect(): invalid object: 99999", ConsoleLogEntry::Warning));
   EXPECT_TRUE(mInspector->getGroups().empty());
   EXPECT_EQ(mInspector->size(), 0u);
   // The failed lookup clears the rows but not the recorded object, which is still O.
   EXPECT_EQ(eval("I.getInspectObject()"), eval("O.getId()"));
   // A name that is not found warns of nothing but still empties the sheet; the object
   // recorded before is shown in full again.
   run("I.inspect(NoSuchObject);");
   EXPECT_FALSE(PrintedLines::printedPrefix("GuiInspector::inspect(): invalid object: NoSuchObject"));
   // O is still the recorded object but has no rows left, so merely refreshing existing rows would
   // leave the sheet empty.
   run("I.inspect(O);");
   EXPECT_NE(row("Dynamic Fields", "foo"), nullptr);
   run("I.uninspect();");
   EXPECT_EQ(eval("I.getInspectObject()"), "");
}

TEST_F(GuiInspectorTest, AddingADynamicFieldTwiceWarns)
{
   run("new ScriptObject(O); I.inspect(O);");
   GuiInspectorDynamicGroup* dynamic = dynamic_cast<GuiInspectorDynamicGroup*>(group("Dynamic Fields"));
   ASSERT_NE(dynamic, nullptr);
   // With no dynamic fields yet, the group still takes 60 pixels below its header.
   EXPECT_EQ(dynamic->getExtent().y, GuiInspectorGroup::HeaderHeight + 60);
   const std::string groupId = std::to_string(dynamic->getId());
   run(groupId + ".addDynamicField();");
   // The field is created on the inspected object itself, with a fixed name and value, and one row
   // is added for it.
   EXPECT_EQ(eval("O.NewDynamicField"), "Default Value");
   EXPECT_EQ(dynamic->getRows().size(), 1u);
   run(groupId + ".addDynamicField();");
   EXPECT_TRUE(PrintedLines::printed(
      "GuiInspectorDynamicGroup::addDynamicField - Dynamic Field already exists with name (NewDynamicField)",
      ConsoleLogEntry::Warning));
   EXPECT_EQ(dynamic->getRows().size(), 1u);
}

TEST_F(GuiInspectorTest, GroupsFollowTheClassAndArrayRowsApplyToTheirElement)
{
   run("new InspectorTestObject(T); I.inspect(T);");
   // The group for ungrouped fields comes first, and "Dynamic Fields" closes the sheet even though
   // T has no dynamic fields.
   EXPECT_EQ(groupNames(), "General;SimBase;Looks;Dynamic Fields;");
   EXPECT_NE(row("General", "loose"), nullptr);
   // A field that belongs to a group must not show up under "General" as well.
   EXPECT_EQ(row("General", "names0"), nullptr);
   for (const char* name : {"names0", "names1", "names2", "names3"})
      EXPECT_NE(row("Looks", name), nullptr) << name;
   EXPECT_EQ(row("Looks", "names4"), nullptr);
   run(std::to_string(row("Looks", "names2")->getId()) + ".apply(\"secondName\");");
   EXPECT_EQ(eval("T.names[2]"), "secondName");
   // Joining the other three elements gives an empty string only if none of them was touched.
   EXPECT_EQ(eval("T.names[0] @ T.names[1] @ T.names[3]"), "");
   // One apply() runs each hook exactly once, around the change.
   EXPECT_EQ(InspectorTestObject::sHooks, "before;after;");
   EXPECT_EQ(textOf(row("Looks", "names2")->getEditControl()), "secondName");
}

TEST_F(GuiInspectorTest, InspectingAgainRefreshesTheRowsAndAnotherObjectRebuilds)
{
   run("new InspectorTestObject(T) { loose = 3; }; new InspectorTestObject(U); I.inspect(T);");
   GuiInspectorField* loose = row("General", "loose");
   ASSERT_NE(loose, nullptr);
   EXPECT_EQ(textOf(loose->getEditControl()), "3");
   // The row is remembered by id because inspecting U deletes it, after which the pointer would
   // dangle.
   const SimObjectId looseId = loose->getId();
   run("T.loose = 7; I.inspect(T);");
   // The same id means the row object was kept and only its text was refreshed.
   EXPECT_EQ(row("General", "loose")->getId(), looseId);
   EXPECT_EQ(textOf(row("General", "loose")->getEditControl()), "7");
   // No apply() was called here: setting the field and inspecting the same object again runs the
   // pair of hooks once.
   EXPECT_EQ(InspectorTestObject::sHooks, "before;after;");
   run("I.inspect(U);");
   EXPECT_EQ(Sim::findObject(looseId), nullptr);
   EXPECT_EQ(textOf(row("General", "loose")->getEditControl()), "0");
}

TEST_F(GuiInspectorTest, RowsByConsoleType)
{
   // The datablocks cover three cases for the pop-up: two of the field's own class, one of a
   // derived class, and Zbolt of an unrelated class, which must not be listed.
   run("datablock ParticleData(Mist) { dragCoefficient = 0; }; datablock InspectorTestParticleData(bubble) { dragCoefficient = 0; };"
       "datablock ParticleData(Ash) { dragCoefficient = 0; }; datablock ProjectileData(Zbolt) { lifetime = 1; };"
       "new InspectorTestObject(T) { mode = \"Wild\"; shown = true; }; I.inspect(T);");
   // A boolean: a check box that applies its value through the row.
   GuiInspectorField* shown = row("Looks", "shown");
   ASSERT_NE(shown, nullptr);
   ASSERT_NE(dynamic_cast<GuiInspectorTypeCheckBox*>(shown), nullptr);
   GuiCheckBoxCtrl* box = dynamic_cast<GuiCheckBoxCtrl*>(shown->getEditControl());
   ASSERT_NE(box, nullptr);
   EXPECT_EQ(fieldOf(box, "Command"),
             std::to_string(shown->getId()) + ".apply(" + std::to_string(box->getId()) + ".getValue());");
   EXPECT_EQ(std::string(box->getScriptValue()), "1");
   // No mouse is involved: the box is given its new state and its command is then run by hand, as
   // a click would do.
   box->setScriptValue("0");
   run(fieldOf(box, "Command"));
   EXPECT_EQ(eval("T.shown"), "0");
   EXPECT_EQ(InspectorTestObject::sHooks, "before;after;");

   // An enumeration: its labels in table order; the command sets the field and inspects again.
   GuiInspectorField* mode = row("Looks", "mode");
   ASSERT_NE(dynamic_cast<GuiInspectorTypeEnum*>(mode), nullptr);
   GuiPopUpMenuCtrl* modes = dynamic_cast<GuiPopUpMenuCtrl*>(mode->getEditControl());
   ASSERT_NE(modes, nullptr);
   EXPECT_EQ(textOf(modes), "Wild");
   EXPECT_EQ(modes->size(), 2u);
   const std::string t = eval("T.getId()");
   EXPECT_EQ(fieldOf(modes, "Command"), t + ".mode = " + std::to_string(modes->getId()) + ".getText();" +
                                           std::to_string(mInspector->getId()) + ".inspect(" + t + ");");

   // A datablock: the class's datablocks and its subclasses', Z to A without case.
   GuiInspectorField* particle = row("Looks", "particle");
   ASSERT_NE(dynamic_cast<GuiInspectorDatablockField*>(particle), nullptr);
   GuiPopUpMenuCtrl* particles = dynamic_cast<GuiPopUpMenuCtrl*>(particle->getEditControl());
   ASSERT_NE(particles, nullptr);
   std::string listed;
   for (U32 i = 0; i < particles->size(); i++)
      listed += std::string(particles->entry(i).buf) + ";";
   // Ignoring case, Z to A gives Mist, bubble, Ash. By character code the lower-case "bubble"
   // would come before "Mist".
   EXPECT_EQ(listed, "Mist;bubble;Ash;");

   // A plain type: a text edit.
   GuiInspectorField* corner = row("Looks", "corner");
   ASSERT_NE(corner, nullptr);
   // The class name is compared exactly, since a cast to GuiInspectorField would also succeed for
   // the specialised rows.
   EXPECT_EQ(std::string(corner->getClassName()), "GuiInspectorField");
   EXPECT_NE(dynamic_cast<GuiTextEditCtrl*>(corner->getEditControl()), nullptr);
}

TEST_F(GuiInspectorTest, ATypeWhoseRowClassIsNoRowGetsAPlainRow)
{
   ConsoleBaseType* type = ConsoleBaseType::getType(TypePoint2F);
   const char* before = type->getInspectorClassName();
   // ScriptObject is a real console class, so this covers a name that exists but does not belong
   // to an inspector row.
   type->setInspectorClassName("ScriptObject");
   run("new InspectorTestObject(T); I.inspect(T);");
   // The console type is shared with the other tests, so its row class is restored straight after
   // the inspection, before an ASSERT can leave the test early.
   type->setInspectorClassName(before);
   GuiInspectorField* corner = row("Looks", "corner");
   ASSERT_NE(corner, nullptr);
   EXPECT_EQ(std::string(corner->getClassName()), "GuiInspectorField");
   EXPECT_EQ(eval("isObject(ScriptObject)"), "0");
}

TEST_F(GuiInspectorTest, HostileNamesAndValuesNeverRunAsScript)
{
   // After the C++ and script escapes, the field name is a";echo("RAN");// and the picture is
   // a");echo("RAN");(". Pasted unescaped into a quoted command, each would close the string and
   // run echo. The getLoadFilename defined here stands in for a file dialog and only records its
   // third argument.
   run("new InspectorTestObject(T); T.setFieldValue(\"a\\\";echo(\\\"RAN\\\");//\", \"v\");"
       "T.picture = \"a\\\");echo(\\\"RAN\\\");(\\\"\"; I.inspect(T);"
       "function getLoadFilename(%filter, %apply, %current) { $browsed = %current; }");
   const std::string hostile = "a\";echo(\"RAN\");//";
   // Proves that the field exists under this exact name, so finding it empty after the delete
   // command means something.
   ASSERT_EQ(eval("T.getFieldValue(\"a\\\";echo(\\\"RAN\\\");//\")"), "v");

   GuiInspectorDynamicField* field = dynamic_cast<GuiInspectorDynamicField*>(row("Dynamic Fields", hostile.c_str()));
   ASSERT_NE(field, nullptr);
   ASSERT_NE(field->getDeleteButton(), nullptr);
   EXPECT_EQ(run(fieldOf(field->getDeleteButton(), "Command")), "");
   // The command has to work as well as print nothing: clearing this very field shows that the
   // whole name reached it as data.
   EXPECT_EQ(eval("T.getFieldValue(\"a\\\";echo(\\\"RAN\\\");//\")"), "");

   GuiInspectorTypeFileName* picture = dynamic_cast<GuiInspectorTypeFileName*>(row("Looks", "picture"));
   ASSERT_NE(picture, nullptr);
   ASSERT_NE(picture->getButton(), nullptr);
   EXPECT_EQ(run(fieldOf(picture->getButton(), "Command")), "");
   // The row's current value arrives as the third argument, character for character.
   EXPECT_EQ(eval("$browsed"), eval("T.picture"));

   // Ordinary names and values give the plain command texts.
   run("T.ordinaryName = 1; T.picture = \"art/x.png\"; I.uninspect(); I.inspect(T);");
   // Both rows are looked up again because uninspect() and inspect() have built a new sheet, and
   // the earlier pointers belong to the old one.
   field = dynamic_cast<GuiInspectorDynamicField*>(row("Dynamic Fields", "ordinaryName"));
   ASSERT_NE(field, nullptr);
   const std::string t = eval("T.getId()");
   EXPECT_EQ(fieldOf(field->getDeleteButton(), "Command"),
             t + ".ordinaryName = \"\";" + std::to_string(mInspector->getId()) + ".inspect(" + t + ");");
   picture = dynamic_cast<GuiInspectorTypeFileName*>(row("Looks", "picture"));
   // The path is read back from the object, so the check does not depend on how the file name type
   // stores what was assigned.
   EXPECT_EQ(fieldOf(picture->getButton(), "Command"),
             "getLoadFilename(\"*.*\", \"" + std::to_string(picture->getId()) + ".apply\", \"" + eval("T.picture") + "\");");
}

TEST_F(GuiInspectorTest, AGroupOpensAndClosesInTwoOrThreeTicks)
{
   run("new InspectorTestObject(T); I.inspect(T);");
   GuiInspectorGroup* looks = group("Looks");
   ASSERT_NE(looks, nullptr);
   const S32 open = looks->getExtent().y;
   EXPECT_EQ(open, looks->getExpandedHeight());
   GuiEvent press;
   // Events carry screen coordinates, so a point 5 pixels down in the group's header is converted
   // first.
   press.mousePoint = looks->localToGlobalCoord(Point2I(30, 5));
   looks->onMouseDown(press);
   ASSERT_TRUE(looks->isAnimating());
   // A click while it animates does not turn it round.
   looks->onMouseDown(press);
   S32 ticks = 0;
   // The limit of 10 makes an animation that never ends fail the checks below instead of hanging
   // the test.
   while (looks->isAnimating() && ticks < 10)
   {
      looks->processTick();
      ticks++;
   }
   EXPECT_GE(ticks, 2);
   EXPECT_LE(ticks, 3);
   // Had the second press counted, the group would have turned back and finished at its open
   // height.
   EXPECT_EQ(looks->getExtent().y, GuiInspectorGroup::HeaderHeight);
   EXPECT_FALSE(looks->isExpanded());
   // The same press works again now that the animation is over, and this time it opens the group.
   looks->onMouseDown(press);
   for (ticks = 0; looks->isAnimating() && ticks < 10; ticks++)
      looks->processTick();
   EXPECT_EQ(looks->getExtent().y, open);
   EXPECT_TRUE(looks->isExpanded());
   // A press below the header does nothing.
   press.mousePoint = looks->localToGlobalCoord(Point2I(30, 40));
   looks->onMouseDown(press);
   EXPECT_FALSE(looks->isAnimating());
}
