// The control base: sizing under each rule, the resize clamp, hit tests through non-modal
// controls, the profile chosen at wake, waking and preparing next to controls that go away,
// a deleted profile's controls, trees built from script and from a .gui file, saving, the
// script methods' texts and actions of inactive controls.
#include "guiTestFixture.h"
#include "guiFrameProbe.h"
#include "core/fileStream.h"

#include <algorithm>

// The class registrations belong in one source file; putting them in the headers would define them
// again in each file that includes those.
IMPLEMENT_CONOBJECT(GuiTestButton);
IMPLEMENT_CONOBJECT(GuiFrameProbe);

namespace
{
// The start and expected rectangles are in the parent's coordinates. The parent sizes are those
// before and after its resize.
struct SizingCase
{
   const char* name;
   const char* horiz;
   const char* vert;
   bool aspect;
   RectI start;
   Point2I oldParent;
   Point2I newParent;
   RectI expected;
   bool aspectAfter;
};

void PrintTo(const SizingCase& c, std::ostream* os) { *os << c.name; }

// A parent growing from 400 x 300 to 500 x 350 adds 100 and 50: "width"/"height" turn 100 x 50
// into 200 x 100, while "left"/"top" move 10 10 to 110 60. Centring rounds down, (801 - 100) / 2 =
// 350. With the aspect kept, the smaller ratio scales both sides: 800 / 400 = 2 and 450 / 300 =
// 1.5 give 150 x 75.
const SizingCase sSizingCases[] = {
   {"RightKeepsLeftDistance", "right", "bottom", false, {10, 10, 100, 50}, {400, 300}, {800, 600}, {10, 10, 100, 50}, false},
   {"WidthGrows", "width", "height", false, {10, 10, 100, 50}, {400, 300}, {500, 350}, {10, 10, 200, 100}, false},
   {"LeftKeepsRightDistance", "left", "top", false, {10, 10, 100, 50}, {400, 300}, {500, 350}, {110, 60, 100, 50}, false},
   {"CenterOddWidth", "center", "center", false, {0, 0, 100, 50}, {400, 300}, {801, 601}, {350, 275, 100, 50}, false},
   {"RelativeDoubles", "relative", "relative", false, {100, 50, 100, 50}, {400, 300}, {800, 600}, {200, 100, 200, 100}, false},
   {"RelativeFromZeroParentStays", "relative", "relative", false, {100, 50, 100, 50}, {0, 0}, {800, 600}, {100, 50, 100, 50}, false},
   {"AspectScalesBySmallerRatio", "width", "height", true, {10, 10, 100, 50}, {400, 300}, {800, 450}, {10, 10, 150, 75}, true},
   {"AspectRelative", "relative", "relative", true, {100, 60, 100, 50}, {400, 300}, {800, 450}, {200, 90, 150, 75}, true},
   {"AspectCenterByWidth", "center", "center", true, {100, 60, 100, 50}, {400, 300}, {600, 600}, {150, 262, 150, 75}, true},
   {"AspectOtherPairDropsFlag", "width", "top", true, {10, 10, 100, 50}, {400, 300}, {500, 350}, {10, 60, 200, 50}, false},
   {"AspectZeroOldParentStays", "width", "height", true, {10, 10, 100, 50}, {0, 300}, {500, 350}, {10, 10, 100, 50}, true},
};

// More on the aspect cases: "relative" still moves each axis by its own ratio, 100 * 2 = 200 and
// 60 * 1.5 = 90. "center" scales x, 100 * 1.5 = 150, but centres y, (600 - 75) / 2 = 262. A pair
// of rules that can't keep the aspect, such as "width" with "top", sizes as usual and turns the
// flag off. An old parent of zero width changes nothing.
class GuiSizing : public GuiTest, public ::testing::WithParamInterface<SizingCase>
{
};
} // namespace

TEST_P(GuiSizing, ChildIsReplacedByItsRule)
{
   const SizingCase& c = GetParam();
   // The outer minimum of "0 0" is needed for the case with an empty parent, since the default
   // minimum of 8 x 2 would enlarge it. The inner "1 1" keeps that clamp out of the results.
   const std::string script = std::string("new GuiControl(Outer) { extent = \"") + std::to_string(c.oldParent.x) +
                              " " + std::to_string(c.oldParent.y) + "\"; minExtent = \"0 0\";" +
                              " new GuiControl(Inner) { horizSizing = \"" + c.horiz + "\"; vertSizing = \"" + c.vert +
                              "\"; aspectRatio = " + (c.aspect ? "1" : "0") + "; position = \"" +
                              std::to_string(c.start.point.x) + " " + std::to_string(c.start.point.y) +
                              "\"; extent = \"" + std::to_string(c.start.extent.x) + " " +
                              std::to_string(c.start.extent.y) + "\"; minExtent = \"1 1\"; }; };";
   run(script);
   GuiControl* inner = find("Inner");
   ASSERT_NE(inner, nullptr);
   // Called directly, so the rule sees exactly the sizes of the case and Outer itself isn't
   // resized.
   inner->parentResized(c.oldParent, c.newParent);
   EXPECT_EQ(inner->getPosition(), c.expected.point);
   EXPECT_EQ(inner->getExtent(), c.expected.extent);
   EXPECT_EQ(eval("Inner.aspectRatio") == "1", c.aspectAfter);
}

INSTANTIATE_TEST_SUITE_P(Rules, GuiSizing, ::testing::ValuesIn(sSizingCases),
                         [](const ::testing::TestParamInfo<SizingCase>& info) { return info.param.name; });

namespace
{
/// Counts the notifications a resize sends up and down.
class ResizeWatcher : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(ResizeWatcher);
   // Only counts and doesn't pass the call on to the base class.
   void childResized(GuiControl*) override { childResizes++; }
   // Counts and then lets the base class apply the sizing rule, so the tree below still behaves
   // normally.
   void parentResized(const Point2I& oldExtent, const Point2I& newExtent) override
   {
      parentResizes++;
      GuiControl::parentResized(oldExtent, newExtent);
   }
   int childResizes = 0;
   int parentResizes = 0;
};
} // namespace
IMPLEMENT_CONOBJECT(ResizeWatcher);

TEST_F(GuiTest, ResizeClampsToMinExtentAndAPositionOnlyMoveNotifiesNobody)
{
   // Kid is in the middle, so its resize can be watched both upwards in Parent and downwards in
   // Grandkid.
   run("new ResizeWatcher(Parent) { new ResizeWatcher(Kid) { new ResizeWatcher(Grandkid); }; };");
   ResizeWatcher* parent = find<ResizeWatcher>("Parent");
   ResizeWatcher* kid = find<ResizeWatcher>("Kid");
   ResizeWatcher* grandkid = find<ResizeWatcher>("Grandkid");

   // The extent is the current one, so only the position changes and neither neighbour hears of
   // it.
   kid->resize(Point2I(5, 6), kid->getExtent());
   EXPECT_EQ(kid->getPosition(), Point2I(5, 6));
   EXPECT_EQ(parent->childResizes, 0);
   EXPECT_EQ(grandkid->parentResizes, 0);

   // 4 x 1 is below the default minimum in both directions and becomes 8 x 2. That changes the
   // extent, so parent and child are each told once.
   kid->resize(Point2I(5, 6), Point2I(4, 1));
   EXPECT_EQ(kid->getExtent(), Point2I(8, 2));
   EXPECT_EQ(parent->childResizes, 1);
   EXPECT_EQ(grandkid->parentResizes, 1);
}

TEST_F(GuiTest, ClicksFallThroughNonModalControlsToWhatIsBehind)
{
   // Container lies over Behind and reaches beyond it, 300 against 200, and holds Button at
   // 10..29. The three points below hit one area each.
   run("new GuiControlProfile(Glass) { modal = false; };"
       "new GuiControl(Root) { extent = \"400 400\";"
       "  new GuiControl(Behind) { profile = GuiDefaultProfile; position = \"0 0\"; extent = \"200 200\"; };"
       "  new GuiControl(Container) { profile = Glass; position = \"0 0\"; extent = \"300 300\";"
       "    new GuiControl(Button) { profile = GuiDefaultProfile; position = \"10 10\"; extent = \"20 20\"; }; }; };");
   GuiControl* root = find("Root");
   // A non-modal control still lets its own children be hit.
   EXPECT_EQ(root->findHitControl(Point2I(15, 15)), find("Button"));
   EXPECT_EQ(root->findHitControl(Point2I(100, 100)), find("Behind"));
   // Only Container covers this point; as it can't be hit itself, the search ends at the root it
   // started from.
   EXPECT_EQ(root->findHitControl(Point2I(250, 250)), root);
   run("Button.visible = false;");
   EXPECT_EQ(root->findHitControl(Point2I(15, 15)), find("Behind"));
}

TEST_F(GuiTest, WakeChoosesTheProfileNamedAfterTheClass)
{
   GuiCanvas* canvas = makeCanvas();
   run("new GuiControl(Content) { new GuiTestButton(Plain); };");
   canvas->setContent(find("Content"));
   // No profile is named after the class yet, so the control falls back to the default one.
   EXPECT_EQ(eval("Plain.profile"), "GuiDefaultProfile");
   canvas->setContent(nullptr);
   run("new GuiControlProfile(GuiTestButtonProfile); new GuiTestButton(Named);"
       "Content.add(Named);");
   EXPECT_EQ(eval("Named.profile"), "GuiTestButtonProfile");
   // Named wakes just by being added, without another setContent(), and its class's profile exists
   // by then.
   EXPECT_EQ(eval("Named.isAwake()"), "1");
}

TEST_F(GuiTest, AControlWithoutAnyProfileRefusesToWakeAndIsDeleted)
{
   // The default profile must go before the controls are made, or waking would fall back to it.
   run("GuiDefaultProfile.delete(); new GuiControl(Content) { new GuiControl(Orphan); };");
   GuiCanvas* canvas = makeCanvas();
   canvas->setContent(find("Content"));
   EXPECT_TRUE(logContains("GuiControl::awaken: failed onWake for obj: Orphan"));
   EXPECT_EQ(eval("isObject(Orphan)"), "0");
}

TEST_F(GuiTest, ASiblingOfAControlThatFailedToWakeStillWakes)
{
   // A window without its skin cannot wake and is deleted; the labels after it wake.
   run("new GuiControl(Content) { new GuiWindowCtrl(Broken); new GuiTextCtrl(First); new GuiTextCtrl(Second); };");
   // Broken is removed from the list of children while that list is being woken. Two labels follow
   // it because a loop that stepped on after the removal would skip First and still reach Second.
   makeCanvas()->setContent(find("Content"));
   EXPECT_TRUE(logContains("GuiControl::awaken: failed onWake for obj: Broken"));
   EXPECT_EQ(eval("isObject(Broken)"), "0");
   EXPECT_EQ(eval("First.isAwake() SPC Second.isAwake()"), "1 1");
}

TEST_F(GuiTest, AControlDeletingItselfWhileItIsPreparedSkipsNoSibling)
{
   // Each probe adds its name and a blank to $preRendered, hence the blank at the end of the
   // expected text. Quitter leaves the list while it is being walked, and Next must still get its
   // turn.
   run("$preRendered = \"\"; new GuiControl(Content) {"
       "  new GuiFrameProbe(Quitter) { deleteIn = \"preRender\"; }; new GuiFrameProbe(Next); };");
   GuiCanvas* canvas = makeCanvas();
   canvas->setContent(find("Content"));
   canvas->preRender();
   EXPECT_EQ(eval("$preRendered"), "Quitter Next ");
   EXPECT_EQ(eval("isObject(Quitter)"), "0");
}

TEST_F(GuiTest, ControlsOfADeletedProfileGoOnWithTheProfileTheyWouldWakeWith)
{
   GuiCanvas* canvas = makeCanvas();
   // Two awake controls of different classes and one asleep share the profile, so both replacement
   // rules and the later wake can be checked.
   run("new GuiControlProfile(Doomed) { modal = true; }; new GuiControlProfile(GuiTestButtonProfile) { modal = true; };"
       "new GuiControl(Content) { extent = \"400 400\";"
       "  new GuiControl(Plain) { profile = Doomed; extent = \"100 100\"; };"
       "  new GuiTestButton(Button) { profile = Doomed; position = \"200 200\"; extent = \"50 50\"; }; };"
       "new GuiControl(Asleep) { profile = Doomed; };");
   canvas->setContent(find("Content"));
   run("Doomed.delete();");
   // Each control gets what waking would have chosen: the profile named after its class if there
   // is one, otherwise the default.
   EXPECT_EQ(eval("Plain.profile SPC Button.profile"), "GuiDefaultProfile GuiTestButtonProfile");
   // Still drawn and hit: neither vanished.
   EXPECT_EQ(eval("Plain.isAwake() SPC Button.isAwake()"), "1 1");
   EXPECT_EQ(canvas->findHitControl(Point2I(50, 50)), find("Plain"));
   EXPECT_EQ(canvas->findHitControl(Point2I(210, 210)), find("Button"));
   const std::vector<std::string> lines = logBufferTexts();
   // The deletion is reported once, not once for each control that used the profile.
   EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.find("Doomed was deleted") != std::string::npos; }),
             1);
   // A control asleep meanwhile wakes later as one without a profile does.
   run("Content.add(Asleep);");
   // Asleep has lost its profile by now, so adding it to the awake Content takes the usual path
   // for a control without one.
   EXPECT_EQ(eval("Asleep.profile SPC Asleep.isAwake()"), "GuiDefaultProfile 1");
}

TEST_F(GuiTest, ATreeFromAGuiFileWakesAndSavesWithoutTheUnsavableBranch)
{
   writeTextFile(at("screen.gui"),
                 "new GuiControl(Screen) {\n   extent = \"640 480\";\n"
                 "   new GuiControl(Kept) { position = \"10 20\"; extent = \"30 40\"; command = \"echo(1);\"; };\n"
                 "   new GuiControl(Skipped) { canSave = false; };\n};\n");
   const char* mods[] = {mScratch.c_str()};
   // The resource manager has to know the scratch directory before the script there is run.
   ResourceManager->setModPaths(1, mods);
   run("exec(\"" + at("screen.gui") + "\");");
   GuiCanvas* canvas = makeCanvas();
   canvas->setContent(find("Screen"));
   EXPECT_EQ(eval("Kept.isAwake()"), "1");
   run("Screen.save(\"" + at("saved.gui") + "\");");
   std::stringstream saved;
   saved << std::ifstream(at("saved.gui")).rdbuf();
   // Field names keep the spelling the process saw first: compare without case.
   const std::string text = lowerCase(saved.str());
   EXPECT_NE(text.find("new guicontrol(screen)"), std::string::npos) << text;
   EXPECT_NE(text.find("new guicontrol(kept)"), std::string::npos) << text;
   EXPECT_NE(text.find("position = \"10 20\";"), std::string::npos) << text;
   EXPECT_NE(text.find("command = \"echo(1);\";"), std::string::npos) << text;
   // The source file doesn't set this field, so its presence shows that default values are written
   // too.
   EXPECT_NE(text.find("horizsizing = \"right\";"), std::string::npos) << text;
   // canSave = false leaves out the whole object, not just its fields.
   EXPECT_EQ(text.find("skipped"), std::string::npos) << text;
}

TEST_F(GuiTest, ScriptMethodsAnswerInTheirTextForms)
{
   run("new GuiControl(Outer) { position = \"100 50\"; new GuiControl(Box) { position = \"10 10\"; extent = \"10 6\"; }; };");
   // Half the extent is added to the position: 10 + 10 / 2 = 15 and 10 + 6 / 2 = 13.
   EXPECT_EQ(eval("Box.getCenter()"), "15 13");
   EXPECT_EQ(eval("Box.getGlobalPosition()"), "110 60");
   EXPECT_EQ(eval("Box.getMinExtent()"), "8 2");
   EXPECT_EQ(eval("Box.getParent()"), eval("Outer.getId()"));
   // Outer's 100 50 is taken off the global point, leaving 50 20 as the local position.
   run("Box.setPositionGlobal(150, 70);");
   EXPECT_EQ(eval("Box.getPosition()"), "50 20");
   // The reverse of getCenter(): 20 - 10 / 2 = 15 and 20 - 6 / 2 = 17.
   run("Box.setCenter(20, 20);");
   EXPECT_EQ(eval("Box.getPosition()"), "15 17");
   // The point is in the parent's coordinates. The left and top edges belong to the control, while
   // x = 15 + 10 = 25 is already outside.
   EXPECT_EQ(eval("Box.pointInControl(15, 17)"), "1");
   EXPECT_EQ(eval("Box.pointInControl(25, 17)"), "0");
   // An unknown name leaves the profile empty through the method, while writing the field falls
   // back to the default profile.
   run("Box.setProfile(NoSuchProfile);");
   EXPECT_EQ(eval("Box.profile"), "");
   run("Box.profile = NoSuchProfile;");
   EXPECT_EQ(eval("Box.profile"), "GuiDefaultProfile");
}

TEST_F(GuiTest, OnlyActiveControlsRunTheirCommandWithThisControlSet)
{
   // Quiet was not woken and so starts inactive; the first action must leave $ran unset. Once
   // active, the command sees the control's own id in $ThisControl.
   run("new GuiControl(Quiet) { command = \"$ran = $ThisControl;\"; };");
   GuiControl* quiet = find("Quiet");
   quiet->onAction();
   EXPECT_EQ(eval("$ran"), "");
   quiet->setActive(true);
   quiet->onAction();
   EXPECT_EQ(eval("$ran"), eval("Quiet.getId()"));
}

TEST_F(GuiTest, WheelOverAnInvisibleControlIsSwallowed)
{
   run("new GuiControl(Hidden) { visible = false; };");
   // True reports the event as handled, so it isn't offered to a control further up.
   EXPECT_TRUE(find("Hidden")->onMouseWheelUp(GuiEvent()));
   EXPECT_TRUE(find("Hidden")->onMouseWheelDown(GuiEvent()));
}
