// Input map files in the program: a map saved under the mod ("~/"), executed back, saves as the
// same file; the executed map answers the same queries.
#include "../game/programRun.h"
#include <gtest/gtest.h>

namespace
{
// Streams the whole file in binary, so line endings arrive as they were written. A file that
// cannot be opened gives an empty string instead of an error, which then shows up as a mismatch
// with the expected text.
std::string readFile(const std::string& path)
{
   std::stringstream text;
   text << std::ifstream(path, std::ios::binary).rdbuf();
   return text.str();
}
} // namespace

TEST(ActionMapFile, AnExecutedInputMapSavesAsTheSameFile)
{
   // The map is deleted between the first save and exec, so everything queried afterwards comes
   // from the file. Bindings are made in mixed device order on purpose: the save groups them by
   // device in order of first use, which moves "escape" and "opt numpadadd" ahead of the mouse
   // lines.
   const char main[] = R"(
new ActionMap(PlayerKeys);
PlayerKeys.bind(keyboard, "w", moveForward);
PlayerKeys.bind(keyboard, "shift-ctrl enter", RI, jump);
PlayerKeys.bind(mouse0, "xaxis", S, 0.01, yaw);
PlayerKeys.bind(joystick0, "rzaxis", DSI, "-0.05 0.05", 1.5, turn);
PlayerKeys.bindCmd(keyboard, "escape", "quitGame(\"now\");", "");
PlayerKeys.bindCmd(mouse0, "button1", "fire(1);", "fire(0);");
PlayerKeys.bind(keyboard, "opt numpadadd", zoomIn);
PlayerKeys.save("~/prefs/keys.cs");
PlayerKeys.delete();
exec("~/prefs/keys.cs");
PlayerKeys.save("~/prefs/again.cs");
echo("binding " @ PlayerKeys.getBinding(turn));
echo("deadzone " @ PlayerKeys.getDeadZone(joystick0, rzaxis));
echo("command " @ PlayerKeys.getCommand(mouse0, button1));
quit();
)";
   const ProgramRun run = runProgram({{"QMV/main.cs", main}});
   ASSERT_EQ(run.status, 0) << run.output;
   const std::string saved = readFile(run.dir + "/QMV/prefs/keys.cs");
   // Two spellings change on the way out: "enter" becomes "return", and the flags DSI become SDI.
   EXPECT_EQ(saved, "// Velmar Input Map File\n"
                    "if (isObject(PlayerKeys)) PlayerKeys.delete();\n"
                    "new ActionMap(PlayerKeys);\n"
                    "PlayerKeys.bind(keyboard, \"w\", moveForward);\n"
                    "PlayerKeys.bind(keyboard, \"shift-ctrl return\", RI, jump);\n"
                    "PlayerKeys.bindCmd(keyboard, \"escape\", \"quitGame(\\\"now\\\");\", \"\");\n"
                    "PlayerKeys.bind(keyboard, \"opt numpadadd\", zoomIn);\n"
                    "PlayerKeys.bind(mouse0, \"xaxis\", S, 0.01, yaw);\n"
                    "PlayerKeys.bindCmd(mouse0, \"button1\", \"fire(1);\", \"fire(0);\");\n"
                    "PlayerKeys.bind(joystick0, \"rzaxis\", SDI, \"-0.05 0.05\", 1.5, turn);\n");
   // The second save starts from the already normalised text, so it has to match byte for byte.
   EXPECT_EQ(readFile(run.dir + "/QMV/prefs/again.cs"), saved);
   // The queries separate their parts with a tab, which the log shows as "^".
   EXPECT_TRUE(containsInOrder(run.log, {"binding joystick0^rzaxis\n", "deadzone -0.05 0.05\n",
                                         "command fire(1);^fire(0);\n"}))
      << run.log;
}
