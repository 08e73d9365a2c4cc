// InteriorMap from script on a headless server (the program itself running QMV/main.cs): the
// hand-written cube in both face forms found by containerRayCast with its type bit, the
// geometry scale applied once however many objects share the file, the world box, files that
// do not load, and a map whose brushes all fail.
#include "interiorTestFixture.h"

#include "../game/programRun.h"

using namespace interiorTest;

namespace
{
// The script becomes the program's main.cs with a quit behind it, so the run ends once the script
// is through. Each run gets all the maps, and room.dif as a file of the wrong kind.
ProgramRun runWithMaps(const std::string& script)
{
   std::map<std::string, std::string> files = {{"QMV/main.cs", script + "\nquit();\n"}};
   for (const char* name : {"cube", "cubeShift", "cubeScaled", "primitives", "badPoints"})
      files[std::string("QMV/data/") + name + ".map"] = readBytes(std::string(VELMAR_TEST_DATA) + "/" + name + ".map");
   files["QMV/data/room.dif"] = difBytes("room");
   return runProgram(files);
}

/// The answers "Q <name> <text>" of the log, the object ids replaced by "ID".
std::map<std::string, std::string> answers(const std::string& log)
{
   // For "Q front ID 0 -32 0" the name is what lies between column 2 and the next space, "front",
   // and the rest is the answer. A name asked twice keeps its last answer.
   std::map<std::string, std::string> out;
   std::istringstream lines(log);
   for (std::string line; std::getline(lines, line);)
      if (line.compare(0, 2, "Q ") == 0)
      {
         // A line that ends after the name has no second space and gives an empty answer.
         const size_t space = line.find(' ', 2);
         out[line.substr(2, space - 2)] = space == std::string::npos ? "" : line.substr(space + 1);
      }
   return out;
}

// Object ids differ from run to run, so a given id followed by a space is replaced: "1234 0 -32 0"
// becomes "ID 0 -32 0". A miss, "0", stays as it is. The last line sets $m, which the scripts
// behind this text use as their ray mask.
const char* const AskFunction =
   "function ask(%name, %result, %id)\n"
   "{\n"
   "   if (%id !$= \"\")\n"
   "      %result = strreplace(%result, %id @ \" \", \"ID \");\n"
   "   echo(\"Q \" @ %name @ \" \" @ %result);\n"
   "}\n"
   "$m = $TypeMasks::InteriorMapObjectType;\n";
} // namespace

TEST(InteriorMapScriptTest, RaysFindTheCubeInBothFormsAndAtGeometryScale)
{
   // Each of the first three objects is deleted before the next one takes its place at the origin,
   // so a ray can only meet the one it asks about. $d loads the scaled file a second time, away
   // from the origin, to show that the scale is not applied again.
   const std::string script = std::string(AskFunction) + R"(
ask("mask", $m);
$a = new InteriorMap() { File = "QMV/data/cube.map"; };
ask("front", containerRayCast("0 -64 0", "0 0 0", $m), $a);
ask("above", containerRayCast("0 0 64", "0 0 0", $m), $a);
ask("otherMask", containerRayCast("0 -64 0", "0 0 0", $TypeMasks::InteriorObjectType), $a);
ask("box", $a.getWorldBox());
ask("class", $a.getClassName() SPC $a.File);
$a.delete();
$b = new InteriorMap() { File = "QMV/data/cubeShift.map"; };
ask("shiftFront", containerRayCast("0 -64 0", "0 0 0", $m), $b);
ask("shiftAbove", containerRayCast("0 0 64", "0 0 0", $m), $b);
$b.delete();
$c = new InteriorMap() { File = "QMV/data/cubeScaled.map"; };
ask("scaled", containerRayCast("0 -64 0", "0 0 0", $m), $c);
ask("scaledBox", $c.getWorldBox());
$c.delete();
$d = new InteriorMap() { File = "QMV/data/cubeScaled.map"; position = "100 0 0"; };
ask("scaledAgain", containerRayCast("100 -64 0", "100 0 0", $m), $d);
$e = new InteriorMap() { File = "QMV/data/cube.map"; position = "0 200 0"; scale = "2 2 2"; };
ask("objectScale", containerRayCast("0 100 0", "0 200 0", $m), $e);
)";
   const ProgramRun run = runWithMaps(script);
   ASSERT_EQ(run.status, 0) << run.log;
   const std::map<std::string, std::string> got = answers(run.log);
   // A ray's answer is the object, the point and the normal, or "0" for a miss. Half of 32 gives
   // 16 for the scaled file. The object scale of 2 doubles 32 to 64 instead, so the face of the
   // cube at y 200 lies at 200 - 64 = 136.
   const std::map<std::string, std::string> expected = {
      {"mask", "256"},
      {"front", "ID 0 -32 0 0 -1 0"},
      {"above", "ID 0 0 32 0 0 1"},
      {"otherMask", "0"},
      {"box", "-32 -32 -32 32 32 32"},
      {"class", "InteriorMap QMV/data/cube.map"},
      {"shiftFront", "ID 0 -32 0 0 -1 0"},
      {"shiftAbove", "ID 0 0 32 0 0 1"},
      {"scaled", "ID 0 -16 0 0 -1 0"},
      {"scaledBox", "-16 -16 -16 16 16 16"},
      {"scaledAgain", "ID 100 -16 0 0 -1 0"},
      {"objectScale", "ID 0 136 0 0 -1 0"},
   };
   for (const auto& [name, answer] : expected)
   {
      SCOPED_TRACE(name);
      // A missing answer stops the test with the log shown, before at() would throw for the
      // unknown name.
      ASSERT_TRUE(got.count(name)) << run.log;
      EXPECT_EQ(got.at(name), answer);
   }
}

TEST(InteriorMapScriptTest, FilesThatDoNotLoadMakeNoObject)
{
   // The first three files give no resource, so registration fails and no object is left.
   // badPoints.map does load, only without a usable brush: its object exists but has an empty box
   // and stops no ray.
   const std::string script = std::string(AskFunction) + R"(
$p = new InteriorMap() { File = "QMV/data/primitives.map"; };
ask("primitives", isObject($p));
$n = new InteriorMap() { File = "QMV/data/none.map"; };
ask("none", isObject($n));
$r = new InteriorMap() { File = "QMV/data/room.dif"; };
ask("dif", isObject($r));
$bad = new InteriorMap() { File = "QMV/data/badPoints.map"; };
ask("badPoints", isObject($bad));
ask("badRay", containerRayCast("0 -64 0", "0 0 0", $m), $bad);
ask("badBox", $bad.getWorldBox());
ask("badEmpty", containerBoxEmpty($m, "0 0 0", 40));
)";
   const ProgramRun run = runWithMaps(script);
   ASSERT_EQ(run.status, 0) << run.log;
   const std::map<std::string, std::string> got = answers(run.log);
   EXPECT_EQ(got.at("primitives"), "0");
   EXPECT_EQ(got.at("none"), "0");
   EXPECT_EQ(got.at("dif"), "0");
   // The object is there, yet the ray misses it, its box is a point at the origin, and the box
   // query of radius 40 finds the place empty.
   EXPECT_EQ(got.at("badPoints"), "1");
   EXPECT_EQ(got.at("badRay"), "0");
   EXPECT_EQ(got.at("badBox"), "0 0 0 0 0 0");
   EXPECT_EQ(got.at("badEmpty"), "1");
   // The lines are looked for anywhere in the log, in no fixed order.
   for (const char* line :
        {"The latest Quake 3 format is incompatible with this version of Kelbrand. Please use an older format.",
         "Unable to load interior: QMV/data/primitives.map", "Unable to load interior: QMV/data/none.map",
         "Unable to load interior: QMV/data/room.dif"})
      EXPECT_NE(run.log.find(line), std::string::npos) << line << "\n" << run.log;
}
