// The GUI editor over the demo's start screen in the real program, driven by crafted journals
// on a virtual X server, frames advancing by $timeAdvance: F10 opens it, a click selects the
// title label and a drag moves it, "Save GUI" writes the panel's controls, and a second start of
// the program places the title where it was saved.
#include "demoWindow.h"
#include "journalSteps.h"
#include "platform/event.h"
#include "platform/platformInput.h"

namespace
{
const char* const ReportTitle = R"script(
$timeAdvance = 16;
function reportTitle() { echo("TITLE AT " @ DemoTitle.position); }
schedule(1500, 0, "reportTitle");
)script";

class DemoGuiEditorTest : public DemoWindowTest
{
protected:
   std::string extraScript() const override { return std::string(ReportTitle) + JournalStepsScript; }

   static JournalWriter keys(std::initializer_list<U16> codes)
   {
      JournalWriter journal;
      for (U16 code : codes)
         journal.key(code, MakeAction).key(code, BreakAction);
      return journal;
   }

   static JournalWriter click(int x, int y)
   {
      JournalWriter journal;
      journal.mouseTo(x, y).button(0, MakeAction).button(0, BreakAction);
      return journal;
   }
};
} // namespace

TEST_F(DemoGuiEditorTest, ADraggedTitleIsSavedAndPlacedAgain)
{
   JournalSteps steps(mDir);
   ASSERT_TRUE(waitForLog({"Start screen shown", "TITLE AT 20 24"})) << log();
   ASSERT_TRUE(waitForLog({steps.play(keys({KEY_F10})), "GUI editor open."})) << log();
   // The panel is centred in the 800 x 600 window: its title (20, 24 inside it) is at 270, 174.
   ASSERT_TRUE(waitForLog({steps.play(click(300, 186)), "GUI editor: DemoTitle at 20 24 size 260 24."})) << log();
   JournalWriter drag;
   drag.mouseTo(300, 186).button(0, MakeAction).mouseTo(310, 191).mouseTo(330, 201).mouseTo(340, 206);
   drag.button(0, BreakAction);
   ASSERT_TRUE(waitForLog({steps.play(drag), "GUI editor: DemoTitle at 60 44 size 260 24."})) << log();
   // "Save GUI" is the last button of the editor's bar.
   ASSERT_TRUE(waitForLog({steps.play(click(676, 33)), "GUI saved to QMV/client/startScreen.gui."})) << log();
   const std::string saved = readText(mDir + "/QMV/client/startScreen.gui");
   EXPECT_EQ(saved.rfind("new SimSet(guiClipboard) {\r\n", 0), 0u) << saved;
   EXPECT_NE(saved.find("new GuiTextCtrl(DemoTitle)"), std::string::npos) << saved;
   ASSERT_TRUE(waitForLog({steps.play(keys({KEY_F10})), "GUI editor closed."})) << log();
   steps.play(keys({KEY_ESCAPE, KEY_ESCAPE}));
   mProgram.join();
   EXPECT_EQ(mRun.status, 0) << mRun.log;

   std::map<std::string, std::string> files = demoMod::files(extraScript());
   files["QMV/client/startScreen.gui"] = saved;
   char pattern[] = "/tmp/velmarDemoGuiXXXXXX";
   const std::string second = mkdtemp(pattern);
   ProgramRun secondRun;
   std::thread program([&] { secondRun = runProgram(files, {}, "", second, "timeout 60"); });
   bool placed = false;
   for (int i = 0; i < 300 && !placed; i++)
   {
      placed = containsInOrder(readText(second + "/console.log"), {"Start screen: ", "TITLE AT 60 44"});
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
   }
   EXPECT_TRUE(placed) << readText(second + "/console.log");
   JournalSteps(second).play(keys({KEY_ESCAPE, KEY_ESCAPE}));
   program.join();
   EXPECT_EQ(secondRun.status, 0) << secondRun.log;
   std::system(("rm -rf '" + second + "'").c_str());
}
