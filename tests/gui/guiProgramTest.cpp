// The program without a display: hasDisplay says so, and a canvas the script makes itself is a
// windowless root that its controls wake under.
#include "../game/programRun.h"
#include <gtest/gtest.h>

TEST(GuiProgram, WithoutADisplayAScriptCanvasIsARoot)
{
   const ProgramRun run = runProgram(
      {{"QMV/main.cs", "echo(\"display \" @ hasDisplay());\n"
                       "new GuiControlProfile(GuiDefaultProfile);\n"
                       "new GuiCanvas(ScriptCanvas);\n"
                       "new GuiControl(Screen) { new GuiControl(Kid); };\n"
                       "ScriptCanvas.setContent(Screen);\n"
                       "echo(\"kid awake \" @ Kid.isAwake());\n"
                       "quit();\n"}},
      {}, "", "", "env -u DISPLAY -u WAYLAND_DISPLAY timeout 60");
   EXPECT_EQ(run.status, 0);
   EXPECT_TRUE(containsInOrder(run.log, {"display 0", "kid awake 1"})) << run.log;
}
