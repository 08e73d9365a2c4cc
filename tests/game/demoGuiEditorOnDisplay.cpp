// The GUI editor over the demo's start screen in the real program, driven by real X input:
// F10 opens it, a click selects the title label and a drag moves it, "Save GUI" writes the
// panel's controls, and a second start of the program places the title where it was saved.
#include "demoWindow.h"

#include <regex>

namespace
{
const char* const ReportTitle = R"script(
function reportTitle() { echo("TITLE AT " @ DemoTitle.position); }
schedule(1500, 0, "reportTitle");
)script";

class DemoGuiEditorTest : public DemoWindowTest
{
protected:
   std::string extraScript() const override { return mExtra; }
   std::string mExtra = ReportTitle;
};
} // namespace

TEST_F(DemoGuiEditorTest, ADraggedTitleIsSavedAndPlacedAgain)
{
   ASSERT_TRUE(waitForLog({"Start screen shown", "TITLE AT 20 24"})) << log();
   xdo("key F10");
   ASSERT_TRUE(waitForLog({"GUI editor open."})) << log();
   // The panel is centred in the 800 x 600 window: its title (20, 24 inside it) is at 270, 174.
   xdo("mousemove --window %1 300 186 sleep 0.3 click 1");
   ASSERT_TRUE(waitForLog({"GUI editor: DemoTitle at 20 24 size 260 24."})) << log();
   xdo("mousemove --window %1 300 186 sleep 0.3 mousedown 1 mousemove --window %1 310 191 sleep 0.05 "
       "mousemove --window %1 330 201 sleep 0.05 mousemove --window %1 340 206 sleep 0.3 mouseup 1");
   ASSERT_TRUE(waitForLog({"GUI editor: DemoTitle at 60 44 size 260 24."})) << log();
   // "Save GUI" is the last button of the editor's bar.
   xdo("mousemove --window %1 676 33 sleep 0.3 click 1");
   ASSERT_TRUE(waitForLog({"GUI saved to QMV/client/startScreen.gui."})) << log();
   const std::string saved = readText(mDir + "/QMV/client/startScreen.gui");
   EXPECT_EQ(saved.rfind("new SimSet(guiClipboard) {\r\n", 0), 0u) << saved;
   EXPECT_NE(saved.find("new GuiTextCtrl(DemoTitle)"), std::string::npos) << saved;
   xdo("key F10");
   ASSERT_TRUE(waitForLog({"GUI editor closed."})) << log();
   quitWith("Escape Escape");

   std::map<std::string, std::string> files = demoMod::files(ReportTitle);
   files["QMV/client/startScreen.gui"] = saved;
   char pattern[] = "/tmp/velmarDemoGuiXXXXXX";
   const std::string second = mkdtemp(pattern);
   std::thread program([&] { runProgram(files, {}, "", second, "timeout 60"); });
   bool placed = false;
   for (int i = 0; i < 300 && !placed; i++)
   {
      placed = containsInOrder(readText(second + "/console.log"), {"Start screen: ", "TITLE AT 60 44"});
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
   }
   EXPECT_TRUE(placed) << readText(second + "/console.log");
   std::system((std::string(Window) + " windowfocus --sync key Escape Escape > /dev/null 2>&1").c_str());
   program.join();
   std::system(("rm -rf '" + second + "'").c_str());
}
