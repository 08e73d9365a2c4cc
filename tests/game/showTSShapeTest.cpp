// The shape viewer without a window: loading shapes, its thread and sequence lists, thread
// scales and positions, the detail slider and texts, sequence loading that runs no script, and
// the camera.
#include "../console/simTestFixture.h"
#include "../printedLines.h"

#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "game/showTSShape.h"
#include "gui/controls/guiTextCtrl.h"
#include "gui/controls/guiTextListCtrl.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

#include <filesystem>

namespace
{
// Fixture that drives the viewer through its script functions, as its panel would. SetUp puts the
// shape files in the scratch folder and builds controls under the names the tests look up. Tests
// then act through `load` and `run`, move time on with `ShowTSShape::advanceTime`, and read
// results back from the controls with `rows` and `text`.
class ShowTSShapeTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      PrintedLines::start();
      TextureManager::create();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      // `copy_file` without options throws when the target exists, so each test needs a scratch
      // folder that doesn't hold these files yet.
      for (const char* file : {"anim.dts", "box_v24.dts", "viewbox.dts", "viewquad.dts", "run_v24.dsq"})
         std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/" + file, at(file));
      // Setting the mod path makes the resource manager read the folder, so this comes after the
      // copies; a file copied later would not be in its listing.
      ResourceManager->setModPathsFromText(mScratch.c_str());
      ShowTSShape::init();
      // The viewer's controls, awake on a canvas without a window.
      run("new GuiControlProfile(GuiDefaultProfile);"
          "new GuiCanvas(ViewerCanvas);"
          "new GuiControl(ViewerPanel) { profile = GuiDefaultProfile; extent = \"800 600\";"
          "  new GuiTextListCtrl(threadList) { profile = GuiDefaultProfile; };"
          "  new GuiTextListCtrl(sequenceList) { profile = GuiDefaultProfile; };"
          "  new GuiTextCtrl(showScaleValue) { profile = GuiDefaultProfile; };"
          "  new GuiTextCtrl(transitionSignal) { profile = GuiDefaultProfile; };"
          "  new GuiSliderCtrl(showDetailSlider) { profile = GuiDefaultProfile; };"
          "  new GuiTextCtrl(showDetailInfoText1) { profile = GuiDefaultProfile; };"
          "  new GuiTextCtrl(showDetailInfoText2) { profile = GuiDefaultProfile; };"
          "};"
          "ViewerCanvas.setContent(ViewerPanel);");
   }
   void TearDown() override
   {
      // Deleting an object takes it out of the set, so index 0 is the next one until the count
      // reaches zero. The `isObject` test covers a case that ends with no set made. This runs
      // while the texture manager and the console still exist.
      run("if (isObject(showSet)) while (showSet.getCount()) showSet.getObject(0).delete();");
      TextureManager::destroy();
      PrintedLines::stop();
      SimTest::TearDown();
   }

   // The error lines printed so far, one per line, to explain a failed expectation.
   static std::string errors()
   {
      std::string all;
      for (const std::string& line : texts(ConsoleLogEntry::Error))
         all += line + "\n";
      return all;
   }

   // Loads by full path through the script function. The path is pasted into a script string, so
   // it must hold no quotes or backslashes.
   std::string load(const std::string& file) { return run("showShapeLoad(\"" + at(file) + "\");"); }

   // The list's row texts from top to bottom. A missing control gives an empty vector, just as an
   // empty list does.
   static std::vector<std::string> rows(const char* list)
   {
      std::vector<std::string> out;
      GuiTextListCtrl* control = dynamic_cast<GuiTextListCtrl*>(Sim::findObject(list));
      for (U32 i = 0; control && i < control->rowCount(); i++)
         out.push_back(control->entry(i).text);
      return out;
   }

   // The control's text, or a marker that matches none of the expected texts, so a missing control
   // fails the comparison.
   static std::string text(const char* name)
   {
      GuiTextCtrl* control = dynamic_cast<GuiTextCtrl*>(Sim::findObject(name));
      return control ? control->getText() : "(no control)";
   }
};
} // namespace

TEST_F(ShowTSShapeTest, AMissingShapeLeavesTheSetAsItWas)
{
   load("nothere.dts");
   // The set may not exist before the first successful load, hence the fallback to 0.
   EXPECT_EQ(eval("isObject(showSet) ? showSet.getCount() : 0"), "0");
   load("anim.dts");
   load("nothere.dts");
   EXPECT_EQ(eval("showSet.getCount()"), "1");
   // The failed load neither adds to the set nor changes which shape is current.
   EXPECT_EQ(ShowTSShape::getCurrent()->getShapeName(), at("anim.dts"));
}

TEST_F(ShowTSShapeTest, ALoadedShapeListsItsThreadAndItsSequencesInFileOrder)
{
   load("anim.dts");
   EXPECT_EQ(eval("showSet.getCount()"), "1");
   EXPECT_EQ(rows("threadList"), std::vector<std::string>{"0"});
   // Shape names share the case-insensitive string table, so "path" reads back spelled as the
   // class name "Path" entered it first.
   EXPECT_EQ(rows("sequenceList"),
             (std::vector<std::string>{"slide", "spin", "fade", "pose", "blend", "scaleUniform", "scaleAligned",
                                       "scaleArbitrary", "Path"}));
   run("showNewThread();");
   EXPECT_EQ(rows("threadList"), (std::vector<std::string>{"0", "1"}));
   // There are only threads 0 and 1, so index 5 must remove nothing.
   run("showDeleteThread(5);");
   EXPECT_EQ(rows("threadList"), (std::vector<std::string>{"0", "1"}));
   run("showDeleteThread(1);");
   EXPECT_EQ(rows("threadList"), std::vector<std::string>{"0"});
}

TEST_F(ShowTSShapeTest, TheScaleTextFollowsTheSelectedThreadsScale)
{
   load("anim.dts");
   EXPECT_EQ(text("showScaleValue"), "scale = 1.00");
   run("showSetScale(0, 2.5);");
   EXPECT_EQ(text("showScaleValue"), "scale = 2.50");
   // No thread 7 exists: the call is ignored and the text keeps thread 0's scale.
   run("showSetScale(7, 4);");
   EXPECT_EQ(text("showScaleValue"), "scale = 2.50");
}

TEST_F(ShowTSShapeTest, TheDetailSliderSpansEveryDetail)
{
   load("viewbox.dts");
   // The upper end stays just under 3, so the whole part of any slider value is 0, 1 or 2, one for
   // each of the three ticks.
   EXPECT_EQ(eval("showDetailSlider.range"), "0 2.99");
   EXPECT_EQ(eval("showDetailSlider.ticks"), "3");
   EXPECT_EQ(eval("showDetailSlider.value"), "0");
}

TEST_F(ShowTSShapeTest, SelectingASequenceSetsItOnTheSelectedThread)
{
   load("anim.dts");
   run("sequenceList.setSelectedRow(1); showSelectSequence();");
   ShowTSShape* shape = ShowTSShape::getCurrent();
   // List rows and sequence indices agree: row 1 is "spin", sequence 1.
   EXPECT_EQ(shape->getThread(0)->getSequenceIndex(), 1);
   // With transitions on, the switch is smooth.
   run("$showTransition = true; sequenceList.setSelectedRow(0); showSelectSequence();");
   EXPECT_TRUE(shape->getThread(0)->isInTransition());
   ShowTSShape::advanceTime(32);
   EXPECT_EQ(text("transitionSignal"), "T");
   // Eight more ticks make 288 ms since the switch, by which time the transition is over and the
   // signal is blank.
   for (U32 i = 0; i < 8; i++)
      ShowTSShape::advanceTime(32);
   EXPECT_EQ(text("transitionSignal"), " ");
   run("$showTransition = false;");
   // Out of range indices are refused.
   run("sequenceList.setSelectedRow(40); showSelectSequence();");
   // Row 40 is past the nine sequences, so the thread keeps sequence 0 from the switch above.
   EXPECT_EQ(shape->getThread(0)->getSequenceIndex(), 0);
}

TEST_F(ShowTSShapeTest, PlayingThreadsAdvanceEachTickAndStoppedOnesStay)
{
   load("viewquad.dts");
   ShowTSShape* shape = ShowTSShape::getCurrent();
   TSThread* thread = shape->getThread(0);
   ASSERT_NE(thread, nullptr);
   run("sequenceList.setSelectedRow(1); showSelectSequence();");
   // The positions below depend on this sequence's length, so the test stops here if row 1 is
   // another one.
   ASSERT_EQ(std::string(shape->getShapeInstance()->getShape()->getName(thread->getSequence().nameIndex)), "slide");
   ShowTSShape::advanceTime(32); // "slide" lasts 1.024 s: 1/32 a tick
   // The thread plays from loading, without `showPlay`. Exact comparison works because 32 / 1024 =
   // 0.03125 is a binary fraction, as is 0.53125 below.
   EXPECT_EQ(thread->getPos(), 1.0f / 32.0f);
   run("showStop();");
   ShowTSShape::advanceTime(32);
   EXPECT_EQ(thread->getPos(), 1.0f / 32.0f);
   // Thread 3 doesn't exist and is ignored; playing thread 0 again resumes from the position set,
   // not from the start.
   run("showSetPos(0, 0.5); showPlay(3); showPlay(0);");
   EXPECT_EQ(thread->getPos(), 0.5f);
   ShowTSShape::advanceTime(32);
   EXPECT_EQ(thread->getPos(), 0.5f + 1.0f / 32.0f);
}

TEST_F(ShowTSShapeTest, ASequenceNameIsNeverRunAsScript)
{
   load("anim.dts");
   const U32 sequences = ShowTSShape::getCurrent()->getShapeInstance()->getShape()->sequences.size();
   // Replaces `quit` with a function that leaves a mark, so a run of the name would show up
   // instead of ending the test process.
   run("function quit() { $quitRan = 1; }");
   // After unescaping, the name is `";quit();"`: pasted into script text, it would close the
   // string and call `quit`.
   run("showSequenceLoad(\"" + at("missing.dsq") + "\", \"\\\";quit();\\\"\");");
   EXPECT_EQ(eval("$quitRan"), "");
   EXPECT_EQ(ShowTSShape::getCurrent()->getShapeInstance()->getShape()->sequences.size(), sequences);
   // A file that fits the shape loads under the name given.
   load("box_v24.dts");
   // Counted again because the box is now the current shape, not the one from `anim.dts`.
   const U32 boxSequences = ShowTSShape::getCurrent()->getShapeInstance()->getShape()->sequences.size();
   run("showSequenceLoad(\"" + at("run_v24.dsq") + "\", \"jog\");");
   EXPECT_EQ(ShowTSShape::getCurrent()->getShapeInstance()->getShape()->sequences.size(), boxSequences + 1) << errors();
   EXPECT_EQ(rows("sequenceList").back(), "jog");
}

TEST_F(ShowTSShapeTest, TheCameraOrbitsTheCurrentShapeAtNoLessThanItsRadius)
{
   load("viewquad.dts");
   run("showSetCamera(\"t\");");
   const Point3F centre = ShowTSShape::getCurrent()->getCentre();
   run("$showForwardAction = 1; $showMovementSpeed = 100;");
   ShowTSShape::advanceTime(32);
   const F32 radius = ShowTSShape::getCurrent()->getShapeInstance()->getShape()->radius;
   // At speed 100 a single tick forward would bring the camera closer than the radius, so the
   // distance stops there.
   EXPECT_NEAR((ShowTSShape::getCameraPosition() - centre).len(), radius, 1e-4f);
   // A pitch input of any size turns at most asin(0.2) a tick.
   run("$showForwardAction = 0; $showUpAction = 1; $showPitch = 0;");
   ShowTSShape::advanceTime(32);
   // The speed is still 100, so the input is far over the limit. Starting from 0, the pitch after
   // one tick is the whole turn, about 0.2014 radians.
   EXPECT_NEAR(Con::getFloatVariable("$showPitch"), std::asin(0.2f), 1e-6f);
   // These settings belong to the viewer, not to the shape, so they are put back by hand.
   run("$showUpAction = 0; $showMovementSpeed = 1; showSetCamera(\"free\");");
}

TEST_F(ShowTSShapeTest, RemovingTheCurrentShapeClearsTheListsAndTheOrbit)
{
   load("anim.dts");
   run("showSetCamera(\"T\");");
   run("showSet.getObject(0).delete();");
   EXPECT_EQ(ShowTSShape::getCurrent(), nullptr);
   EXPECT_TRUE(rows("threadList").empty());
   EXPECT_TRUE(rows("sequenceList").empty());
   // Ticks and functions without a shape do nothing.
   ShowTSShape::advanceTime(32);
   // There is nothing to compare: the test passes if the calls return without touching the deleted
   // shape.
   run("showNewThread(); showPlay(); showSetCamera(\"t\"); showSelectSequence();");
}
