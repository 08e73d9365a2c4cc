// The placed interior from script on a headless server (the program itself, its QMV/main.cs
// creating InteriorInstance objects): which files load and the messages of those that do not,
// the world box at every record version, exact ray casts and box tests against the slab in
// several placements, relight notices for moves, and isPointInside's parameter check.
#include "interiorTestFixture.h"

#include "../game/programRun.h"

using namespace interiorTest;

namespace
{
/// The program run over the given script with the fixtures in QMV/data.
ProgramRun runWithInteriors(const std::string& script, const std::vector<std::string>& fixtures)
{
   // The script becomes QMV/main.cs itself, with quit() appended so the run ends after its last
   // statement. The cases therefore need no quit() of their own.
   std::map<std::string, std::string> files = {{"QMV/main.cs", script + "\nquit();\n"}};
   // Only the fixtures named by the caller are added, so a script that places any other fixture
   // needs its name in this list too.
   for (const std::string& name : fixtures)
      files["QMV/data/" + name + ".dif"] = difBytes(name);
   // Added on every run under another name than on disk: a file that exists but is no interior,
   // which the "picture" case below places.
   files["QMV/data/red.png"] = readBytes(std::string(VELMAR_TEST_DATA) + "/lmRed.png");
   return runProgram(files);
}

/// The lines of the log that start with the prefix, without it.
std::vector<std::string> linesAfter(const std::string& log, const std::string& prefix)
{
   // Matches only at the start of a line, and a line shorter than the prefix never matches.
   // Prefixes should end in a space so that one name cannot match a longer one: "BOX 9 " turns
   // "BOX 9 -32 -1 -32 32 1 32" into "-32 -1 -32 32 1 32".
   std::vector<std::string> out;
   std::istringstream lines(log);
   for (std::string line; std::getline(lines, line);)
      if (line.compare(0, prefix.size(), prefix) == 0)
         out.push_back(line.substr(prefix.size()));
   return out;
}

/// Script that places the file and echoes "NAME <id or 0> <detail levels>".
std::string placeAndReport(const std::string& name, const std::string& file)
{
   // What gets echoed is the name and the number of detail levels, or "none" when no object came
   // into being. The isObject check keeps a file that loads with 0 levels apart from one that is
   // refused, and avoids calling a method on nothing.
   return "%i = new InteriorInstance() { interiorFile = \"" + file + "\"; };\n"
          "echo(\"" + name + " \" @ (isObject(%i) ? %i.getNumDetailLevels() : \"none\"));\n";
}
} // namespace

// All cases share one program run, so a refused file must also leave the script able to place the
// next one. Each case echoes CASE before and RESULT after its placement, and the load messages are
// looked for between those two markers.
TEST(InteriorScriptTest, FilesLoadOrAreRefusedWithTheirMessages)
{
   struct Case
   {
      const char* name;
      const char* file;
      const char* result;
      std::vector<std::string> lines;
   };
   // Where a refusal passes through several readers, the innermost message is listed first: for
   // "detail2" the interior's version error, then the level that failed, then the file.
   const std::vector<Case> cases = {
      {"minimal", "QMV/data/minimal.dif", "0", {}},
      {"preview", "QMV/data/minimalPreview.dif", "0", {}},
      {"marker", "QMV/data/minimalEntityMarker.dif", "0", {}},
      {"room", "QMV/data/room.dif", "1", {}},
      {"lod", "QMV/data/lod.dif", "3", {}},
      {"v43", "QMV/data/bad_version43.dif", "none",
       {"InteriorResource::read: incompatible file version found.", "Unable to load interior: QMV/data/bad_version43.dif"}},
      {"v45", "QMV/data/bad_version45.dif", "none",
       {"InteriorResource::read: incompatible file version found.", "Unable to load interior: QMV/data/bad_version45.dif"}},
      {"detail2", "QMV/data/bad_detail2Version15.dif", "none",
       {"Interior::read: incompatible file version found.", "Unable to read detail level 2 in interior resource",
        "Unable to load interior: QMV/data/bad_detail2Version15.dif"}},
      {"field", "QMV/data/bad_forceFieldVersion1.dif", "none",
       {"ForceField::read: incompatible file version found.", "Unable to read field 0 in interior resource"}},
      {"missing", "QMV/data/none.dif", "none", {"Unable to load interior: QMV/data/none.dif"}},
      {"picture", "QMV/data/red.png", "none", {"Unable to load interior: QMV/data/red.png"}},
      {"terrain", "QMV/data/land.ter", "none", {"Unable to load interior: QMV/data/land.ter"}},
   };
   std::string script;
   for (const Case& c : cases)
      script += "echo(\"CASE " + std::string(c.name) + "\");\n" + placeAndReport(std::string("RESULT ") + c.name, c.file);
   const ProgramRun run = runWithInteriors(script, {"minimal", "minimalPreview", "minimalEntityMarker", "room", "lod",
                                                    "bad_version43", "bad_version45", "bad_detail2Version15",
                                                    "bad_forceFieldVersion1"});
   ASSERT_EQ(run.status, 0) << run.log;
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      const size_t start = run.log.find("CASE " + std::string(c.name) + "\n");
      // The search begins at the case's own marker. If that was not found, start is npos and this
      // search yields npos too, so both can be checked afterwards; the checks must precede substr,
      // which throws on such a position.
      const size_t end = run.log.find("RESULT " + std::string(c.name) + " ", start);
      ASSERT_NE(start, std::string::npos);
      ASSERT_NE(end, std::string::npos);
      const std::string between = run.log.substr(start, end - start);
      EXPECT_TRUE(containsInOrder(between, c.lines)) << between;
      // Comparing the whole list also fails when the result was echoed twice or not at all.
      EXPECT_EQ(linesAfter(run.log, "RESULT " + std::string(c.name) + " "), std::vector<std::string>{c.result});
   }
}

// Each quad is deleted before the next is placed, and all four versions must report the same box,
// minimum corner first: 64 wide in x and z, 2 in y.
TEST(InteriorScriptTest, TheQuadHasOneWorldBoxAtEveryRecordVersion)
{
   std::string script;
   for (const char* version : {"9", "12", "13", "14"})
      script += std::string("%i = new InteriorInstance() { interiorFile = \"QMV/data/quad") + version +
                ".dif\"; };\necho(\"BOX " + version + " \" @ %i.getWorldBox());\n%i.delete();\n";
   const ProgramRun run = runWithInteriors(script, {"quad9", "quad12", "quad13", "quad14"});
   ASSERT_EQ(run.status, 0) << run.log;
   for (const char* version : {"9", "12", "13", "14"})
      EXPECT_EQ(linesAfter(run.log, std::string("BOX ") + version + " "), std::vector<std::string>{"-32 -1 -32 32 1 32"})
         << version;
}

// The slab spans x from -4 to 4 and has its top at z = 0. A ray 0.006 below the top hits, one
// 0.004 below misses. A ray starting in the solid reports its own start, with the normal against
// its direction. Box tests take a centre and half size: at z 0.5 with 0.4 the bottom is 0.1, clear
// of the slab; at 0.3 it is -0.1 and cuts the top. A box wholly within the solid, touching no
// surface, counts as empty. Each slab is deleted before the next is placed, so it cannot answer
// for it.
TEST(InteriorScriptTest, RaysAndBoxesMeetTheSlabExactly)
{
   // Each query echoes "Q name result" with the interior's id written as ID.
   const std::string script = R"(
function ask(%name, %result, %id) { echo("Q " @ %name @ " " @ strreplace(%result, %id @ " ", "ID ")); }
$m = $TypeMasks::InteriorObjectType;
$s = new InteriorInstance() { interiorFile = "QMV/data/slab.dif"; };
ask("top", containerRayCast("1 1 5", "1 1 -5", $m), $s);
ask("side", containerRayCast("10 0 -0.5", "0 0 -0.5", $m), $s);
ask("inside", containerRayCast("0 0 -0.5", "0 0 5", $m), $s);
ask("belowTolerance", containerRayCast("-10 0 -0.006", "10 0 -0.006", $m), $s);
ask("withinTolerance", containerRayCast("-10 0 -0.004", "10 0 -0.004", $m), $s);
ask("inTop", containerRayCast("-10 0 0", "10 0 0", $m), $s);
ask("beside", containerRayCast("10 10 5", "10 10 -5", $m), $s);
ask("above", containerBoxEmpty($m, "0 0 0.5", 0.4), $s);
ask("touching", containerBoxEmpty($m, "0 0 0.3", 0.4), $s);
ask("inSolid", containerBoxEmpty($m, "0 0 -0.5", 0.2), $s);
$s.delete();
$big = new InteriorInstance() { interiorFile = "QMV/data/slab.dif"; position = "100 0 10"; scale = "2 2 2"; };
ask("scaled", containerRayCast("102 2 20", "102 2 0", $m), $big);
$big.delete();
$turned = new InteriorInstance() { interiorFile = "QMV/data/slab.dif"; rotation = "0 0 1 90"; };
ask("turned", containerRayCast("10 0 -0.5", "0 0 -0.5", $m), $turned);
$turned.delete();
$sign = new InteriorInstance() { interiorFile = "QMV/data/sign.dif"; };
ask("sign", containerBoxEmpty($m, "0 0 1", 0.5), $sign);
)";
   const ProgramRun run = runWithInteriors(script, {"slab", "sign"});
   ASSERT_EQ(run.status, 0) << run.log;
   // Results are compared as text. "turned" is left out because its rotated coordinates may carry
   // rounding; it is parsed and compared with a tolerance further down.
   const std::map<std::string, std::string> expected = {
      {"top", "ID 1 1 0 0 0 1"},
      {"side", "ID 4 0 -0.5 1 0 0"},
      {"inside", "ID 0 0 -0.5 0 0 -1"},
      {"belowTolerance", "ID -4 0 -0.006 -1 0 0"},
      {"withinTolerance", "0"},
      {"inTop", "0"},
      {"beside", "0"},
      {"above", "1"},
      {"touching", "0"},
      {"inSolid", "1"},
      {"scaled", "ID 102 2 10 0 0 1"},
      {"sign", "0"},
   };
   std::map<std::string, std::string> answers;
   // Splits at the first space: "top ID 1 1 0 0 0 1" is stored under "top" as "ID 1 1 0 0 0 1". A
   // query that never echoed reads back as an empty string and fails its comparison.
   for (const std::string& line : linesAfter(run.log, "Q "))
      answers[line.substr(0, line.find(' '))] = line.substr(line.find(' ') + 1);
   for (const auto& [name, result] : expected)
      EXPECT_EQ(answers[name], result) << name;
   // Turned a quarter about z the slab spans [-2, 2] in x: the side is met at x = 2.
   Point3F point, normal;
   // A miss would be "0", which does not match the literal ID, so the count of 3 also proves that
   // the ray hit.
   ASSERT_EQ(std::sscanf(answers["turned"].c_str(), "ID %f %f %f", &point.x, &point.y, &point.z), 3)
      << answers["turned"];
   EXPECT_NEAR(point.x, 2.0f, 1e-5f);
   EXPECT_NEAR(point.y, 0.0f, 1e-5f);
   EXPECT_NEAR(point.z, -0.5f, 1e-5f);
}

// The position and scale assignments must each call onNeedRelight once, before the next echo; with
// useGLLighting on, neither setting it nor moving may call it. Calls made while the interior is
// created fall before MOVE and are not counted.
TEST(InteriorScriptTest, MovesAskForARelightUnlessLitByGL)
{
   const std::string script = R"(
function onNeedRelight() { echo("RELIGHT"); }
$r = new InteriorInstance() { interiorFile = "QMV/data/room.dif"; };
echo("MOVE");
$r.position = "1 2 3";
$r.scale = "2 2 2";
echo("GL");
$r.useGLLighting = true;
$r.position = "4 5 6";
echo("DONE");
echo("INSIDE " @ isPointInside("1 2"));
)";
   const ProgramRun run = runWithInteriors(script, {"room"});
   ASSERT_EQ(run.status, 0) << run.log;
   const size_t move = run.log.find("MOVE\n"), gl = run.log.find("GL\n"), done = run.log.find("DONE\n");
   ASSERT_TRUE(move != std::string::npos && gl != std::string::npos && done != std::string::npos) << run.log;
   // An exact comparison of the stretch between markers, so an extra notice fails as well as a
   // missing one.
   EXPECT_EQ(run.log.substr(move, gl - move), "MOVE\nRELIGHT\nRELIGHT\n");
   EXPECT_EQ(run.log.substr(gl, done - gl), "GL\n");
   // "1 2" has two numbers where a point needs three: the call logs its complaint and still
   // returns 0.
   EXPECT_TRUE(containsInOrder(run.log, {"cIsPointInside: invalid parameters\n", "INSIDE 0\n"})) << run.log;
}

// A script that does not relight defines no onNeedRelight: moving an interior is no error then.
TEST(InteriorScriptTest, AMoveWithoutARelightFunctionSaysNothing)
{
   const ProgramRun run = runWithInteriors("$r = new InteriorInstance() { interiorFile = \"QMV/data/room.dif\"; "
                                           "position = \"1 2 3\"; };\n$r.scale = \"2 2 2\";\necho(\"DONE\");\n",
                                           {"room"});
   ASSERT_EQ(run.status, 0) << run.log;
   // Reaching DONE shows the script ran past the scale change, so the absence checked next is not
   // due to an early end.
   EXPECT_NE(run.log.find("DONE\n"), std::string::npos) << run.log;
   EXPECT_EQ(run.log.find("onNeedRelight"), std::string::npos) << run.log;
}

// Scaled by 30 and placed at x = 100, the slab runs from -20 to 220. The zoned interior is placed
// first, so that filing the slab is what raises both messages between PLACE and DONE.
TEST(InteriorScriptTest, AnObjectReachingTooManyZonesIsFiledInTheFirst128)
{
   // The slab stretched 30 times along x reaches all 199 inside zones of zones.dif and the
   // outside: the interior keeps 128 and says so, and the scene graph reports the overflow.
   const std::string script = R"(
$z = new InteriorInstance() { interiorFile = "QMV/data/zones.dif"; };
echo("PLACE");
$s = new InteriorInstance() { interiorFile = "QMV/data/slab.dif"; position = "100 0 0"; scale = "30 1 1"; };
echo("DONE");
)";
   const ProgramRun run = runWithInteriors(script, {"zones", "slab"});
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"PLACE\n",
                                         "Too many zones returned for query on QMV/data/zones.dif.  Returning first 128\n",
                                         "Zone Overflow!  Object will NOT render correctly.  Copying out as many as possible\n",
                                         "DONE\n"}))
      << run.log;
}
