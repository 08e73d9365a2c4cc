// The server adapters that put engine objects into the world, in a headless program
// (adapterHarness.h): a physical zone with the datablock's settings for the effect's life, a
// static shape in "MissionCleanup" that goes at the end or spawns and stays, machine guns whose
// shots carry the effectron's id, and a gun so fast that most of its shots are skipped.
#include "adapterHarness.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// One program run and what it must print. Rows share no state, because each script runs in a
// program of its own.
struct ScriptCase
{
   // Becomes part of the gtest name, so it must be unique in the table and hold only letters,
   // digits and underscores.
   const char* name;
   // Runs after the harness and countInCleanup in the same main.cs, so it can call what they
   // define. Scheduled times are in milliseconds while datablock lifetimes are in seconds: with
   // lifetime = 1, a look at 500 falls within the effect's life and one at 1600 after it.
   const char* script;
   // Compared whole, blanks included. "R after 0 " ends in a space because SPC still adds one
   // before an empty %line, and "R landed 0 1" ends in 1 because with no projectiles left both
   // counts are 0 and so equal.
   std::vector<std::string> lines; ///< the lines beginning "T ", "R " or "ConsoleMessage" in order
};

/// Counts the objects of the class in MissionCleanup: "R <what> <count>".
const char* const CountInCleanup = R"script(
function countInCleanup(%what, %class)
{
   %n = 0;
   for (%i = 0; %i < MissionCleanup.getCount(); %i++)
      if (MissionCleanup.getObject(%i).getClassName() $= %class)
         %n++;
   echo("R " @ %what SPC %n);
}
)script";

// Returns the bytes of a shape file from the directory the build names in VELMAR_SHAPES_DIR. A
// file that can't be opened gives an empty string rather than an error here, so a wrong path shows
// only in the cases that use the shape.
std::string readShape(const char* name)
{
   // Binary mode keeps the bytes as they are; text mode would translate line ends on Windows and
   // spoil the shape.
   std::ifstream in(std::string(VELMAR_SHAPES_DIR) + "/" + name, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs one script in a fresh program with the harness in front of it. The order of the joined text
// matters: a script starts its effect at the top level, so the harness's setup must have run by
// then.
ProgramRun runWorldCase(const std::string& script)
{
   // The second entry's path is the one the scripts give as shapeFile, so the two must change
   // together. It is supplied to each run, including those of the gun cases that use no shape.
   return runProgram({{"QMV/main.cs", std::string(AdapterHarness) + CountInCleanup + script},
                      {"QMV/art/rune.dts", readShape("rune.dts")}});
}

class WorldAdapterScriptTest : public testing::TestWithParam<ScriptCase>
{
};

// A single body serves the whole table, so a new case needs only a row in sCases.
TEST_P(WorldAdapterScriptTest, PrintsItsLinesInOrder)
{
   const ProgramRun run = runWorldCase(GetParam().script);
   // Equality of the whole vectors checks order and also fails on an extra line, such as an
   // unexpected console message. The full log is printed on failure, since the picked lines alone
   // rarely show why.
   EXPECT_EQ(adapterReportedLines(run.log), GetParam().lines) << run.log;
}

// Times are chosen to fall clear of the effect's end. The deleted zone is looked for at 700 ms,
// still within its one second, so a zone made again would be counted. At 300 rounds a minute a
// shot is due every 60000 / 300 = 200 ms, about five in a second; four is accepted too, as the
// last may fall on the end. Zero rounds must give the same count. In the statement case "R flying"
// comes before "R spawned", because the look at 600 ms precedes the spawn at the effect's end.
const ScriptCase sCases[] = {
   {"APhysicalZoneHasTheSettingsForTheEffectsLife",
    "datablock zphPhysicalZoneData(Lift) { velocityMod = 0.5; gravityMod = 2; appliedForce = \"0 0 10\";"
    " polyhedron = \"-0.5 0.5 -0.5 1 0 0 0 -1 0 0 0 1\"; };\n"
    "datablock zphEffectWrapperData(W) { effect = Lift; constraint = \"caster\"; lifetime = 1; };\n"
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = WM; addEffect = W; };\n"
    "function zones(%what) {\n"
    "  initContainerRadiusSearch(\"0 0 100\", 20, $TypeMasks::PhysicalZoneObjectType);\n"
    "  %n = 0; %line = \"\";\n"
    "  while ((%z = containerSearchNext()) != 0) { %n++;"
    " %line = %z.velocityMod SPC %z.gravityMod SPC %z.appliedForce SPC %z.getPosition(); }\n"
    "  echo(\"R \" @ %what SPC %n SPC %line); }\n"
    "startEffectron(Fx, Caster, \"caster\");\n"
    "schedule(500, 0, zones, \"during\");\n"
    "schedule(1400, 0, zones, \"after\");\n",
    {"R during 1 0.5 2 0 0 10 0 0 100", "R after 0 "}},
   {"APhysicalZoneDeletedByScriptIsNotMadeAgain",
    "datablock zphPhysicalZoneData(Lift) { appliedForce = \"0 0 10\";"
    " polyhedron = \"-0.5 0.5 -0.5 1 0 0 0 -1 0 0 0 1\"; };\n"
    "datablock zphEffectWrapperData(W) { effect = Lift; constraint = \"caster\"; lifetime = 1; };\n"
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = WM; addEffect = W; };\n"
    "function zones(%what) {\n"
    "  initContainerRadiusSearch(\"0 0 100\", 20, $TypeMasks::PhysicalZoneObjectType);\n"
    "  %n = 0;\n"
    "  while ((%z = containerSearchNext()) != 0) { %n++; $zone = %z; }\n"
    "  echo(\"R \" @ %what SPC %n); }\n"
    "function removeZone() { $zone.delete(); }\n"
    "startEffectron(Fx, Caster, \"caster\");\n"
    "schedule(300, 0, zones, \"made\");\n"
    "schedule(350, 0, removeZone);\n"
    "schedule(700, 0, zones, \"later\");\n",
    {"R made 1", "R later 0"}},
   {"AStaticShapeIsInMissionCleanupForTheEffectsLife",
    "datablock zphStaticShapeData(Stone) { shapeFile = \"QMV/art/rune.dts\"; };\n"
    "datablock zphEffectWrapperData(W) { effect = Stone; constraint = \"caster\"; lifetime = 1; };\n"
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = W; };\n"
    "startEffectron(Fx, Caster, \"caster\");\n"
    "schedule(500, 0, countInCleanup, \"during\", zphStaticShape);\n"
    "schedule(1600, 0, countInCleanup, \"after\", zphStaticShape);\n",
    {"R during 1", "R after 0"}},
   {"APlainStaticShapeDatablockServesToo",
    "datablock StaticShapeData(PlainStone) { shapeFile = \"QMV/art/rune.dts\"; };\n"
    "datablock zphEffectWrapperData(W) { effect = PlainStone; constraint = \"caster\"; lifetime = 1; };\n"
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = W; };\n"
    "startEffectron(Fx, Caster, \"caster\");\n"
    "schedule(500, 0, countInCleanup, \"during\", zphStaticShape);\n"
    "schedule(1600, 0, countInCleanup, \"after\", zphStaticShape);\n",
    {"R during 1", "R after 0"}},
   {"ASpawningStaticShapeRunsOnSpawnAndStays",
    "datablock zphStaticShapeData(Stone) { shapeFile = \"QMV/art/rune.dts\"; doSpawn = true; };\n"
    "datablock zphEffectWrapperData(W) { effect = Stone; constraint = \"caster\"; lifetime = 1;"
    " fadeOutTime = 0.5; effectName = \"Quarry\"; };\n"
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = W; };\n"
    "function Stone::onSpawn(%db, %shape, %name)\n"
    "{ $spawned = %shape; echo(\"R spawned \" @ %shape.getClassName() SPC %name); }\n"
    "function stays() { echo(\"R stays \" @ isObject($spawned)); }\n"
    "startEffectron(Fx, Caster, \"caster\");\n"
    "schedule(2500, 0, stays);\n"
    "schedule(2500, 0, countInCleanup, \"after\", zphStaticShape);\n",
    {"R spawned zphStaticShape Quarry", "R stays 1", "R after 1"}},
   {"AMachineGunAtThreeHundredRoundsFiresEveryFifthOfASecond",
    "datablock ProjectileData(Slug) { muzzleVelocity = 10; };\n"
    "datablock zphMachineGunData(Gun) { projectile = Slug; roundsPerMinute = 300; };\n"
    "datablock zphEffectWrapperData(W) { effect = Gun; constraint = \"caster\"; lifetime = 1; };\n"
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = W; };\n"
    "function shots() {\n"
    "  %n = 0; %owned = 0;\n"
    "  for (%i = 0; %i < MissionCleanup.getCount(); %i++) {\n"
    "    %o = MissionCleanup.getObject(%i);\n"
    "    if (%o.getClassName() $= \"zphProjectile\") { %n++; if (%o.zphOwner == $fx) %owned++; } }\n"
    "  echo(\"R shots \" @ (%n >= 4 && %n <= 5) SPC (%owned == %n)); }\n"
    "$fx = startEffectron(Fx, Caster, \"caster\");\n"
    "schedule(1500, 0, shots);\n",
    {"R shots 1 1"}},
   {"RoundsPerMinuteZeroFiresEveryFifthOfASecond",
    "datablock ProjectileData(Slug) { muzzleVelocity = 10; };\n"
    "datablock zphMachineGunData(Gun) { projectile = Slug; roundsPerMinute = 0; };\n"
    "datablock zphEffectWrapperData(W) { effect = Gun; constraint = \"caster\"; lifetime = 1; };\n"
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = W; };\n"
    "function shots() {\n"
    "  %n = 0;\n"
    "  for (%i = 0; %i < MissionCleanup.getCount(); %i++)\n"
    "    if (MissionCleanup.getObject(%i).getClassName() $= \"zphProjectile\") %n++;\n"
    "  echo(\"R shots \" @ (%n >= 4 && %n <= 5)); }\n"
    "startEffectron(Fx, Caster, \"caster\");\n"
    "schedule(1500, 0, shots);\n",
    {"R shots 1"}},
   {"AMachineGunWithoutAProjectileFailsItsStart",
    "datablock zphMachineGunData(Gun) { roundsPerMinute = 300; };\n"
    "datablock zphEffectWrapperData(W) { effect = Gun; constraint = \"caster\"; lifetime = 1; };\n"
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = W; };\n"
    "startEffectron(Fx, Caster, \"caster\");\n"
    "schedule(1500, 0, countInCleanup, \"after\", zphProjectile);\n",
    {"R after 0"}},
   // Each shot and the projectile effect's projectile own a copy, deleted when they end; the
   // spawned shape owns its copy for good. The sanitizer build checks each goes exactly once.
   {"ServerObjectsWithAStatementRunToTheirEnds",
    "datablock zphStaticShapeData(StmtSlab) { shapeFile = \"QMV/art/rune.dts\"; doSpawn = true;"
    " dynamicType = \"$$ 0\"; };\n"
    "datablock zphProjectileData(StmtSlug) { networking = 1; muzzleVelocity = \"$$ 12\"; lifetime = 640; };\n"
    "datablock zphMachineGunData(StmtGun) { projectile = StmtSlug; roundsPerMinute = 600; };\n"
    "datablock zphEffectWrapperData(WS) { effect = StmtSlab; constraint = \"caster\"; lifetime = 1; };\n"
    "datablock zphEffectWrapperData(WG) { effect = StmtGun; constraint = \"caster\"; lifetime = 1; };\n"
    "datablock zphEffectWrapperData(WP) { effect = StmtSlug; constraint = \"caster\"; lifetime = 1; };\n"
    "datablock zphEffectronData(Fx) { duration = 1; addEffect = WS; addEffect = WG; addEffect = WP; };\n"
    "function StmtSlab::onSpawn(%db, %shape, %name) { echo(\"R spawned \" @ %shape.getClassName()); }\n"
    "function slugs(%what) {\n"
    "  %n = 0; %fast = 0;\n"
    "  for (%i = 0; %i < MissionCleanup.getCount(); %i++) {\n"
    "    %o = MissionCleanup.getObject(%i);\n"
    "    if (%o.getClassName() $= \"zphProjectile\") { %n++; if (mAbs(VectorLen(%o.initialVelocity) - 12) < 0.01) %fast++; } }\n"
    "  echo(\"R \" @ %what SPC (%n > 0) SPC (%fast == %n)); }\n"
    "startEffectron(Fx, Caster, \"caster\");\n"
    "schedule(600, 0, slugs, \"flying\");\n"
    "schedule(3500, 0, slugs, \"landed\");\n",
    {"R flying 1 1", "R spawned zphStaticShape", "R landed 0 1"}},
};

// Names each test after its row instead of its index, so a failure points at the case and one case
// can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, WorldAdapterScriptTest, testing::ValuesIn(sCases),
                         [](const testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

// 6,000,000 rounds a minute make about 3,200 shots due every 32 ms update: each update fires
// 64, the line is printed once, and the program goes on to answer.
TEST(WorldAdapterScriptFastGunTest, AtMostSixtyFourShotsAnUpdateWithOneLine)
{
   // The 0.2 s life spans six or seven updates of 32 ms, so 6 * 64 = 384 or 7 * 64 = 448 shots are
   // expected. The script checks this loosely: more than 64 shows that more than one update fired,
   // a multiple of 64 that each fired its full share, and 64 * 8 = 512 is the ceiling. The shots
   // are counted at 1000 ms, so they must still exist long after the gun has ended.
   const ProgramRun run = runWorldCase(
      "datablock ProjectileData(Slug) { muzzleVelocity = 10; };\n"
      "datablock zphMachineGunData(Gun) { projectile = Slug; roundsPerMinute = 6000000; };\n"
      "datablock zphEffectWrapperData(W) { effect = Gun; constraint = \"caster\"; lifetime = 0.2; };\n"
      "datablock zphEffectronData(Fx) { duration = 0.2; addEffect = W; };\n"
      "function shots() {\n"
      "  %n = 0;\n"
      "  for (%i = 0; %i < MissionCleanup.getCount(); %i++)\n"
      "    if (MissionCleanup.getObject(%i).getClassName() $= \"zphProjectile\") %n++;\n"
      "  echo(\"R shots \" @ (%n > 64) SPC (%n % 64 == 0) SPC (%n <= 64 * 8)); }\n"
      "startEffectron(Fx, Caster, \"caster\");\n"
      "schedule(1000, 0, shots);\n"
      "schedule(1100, 0, echo, \"R answers\");\n");
   // The second line is echoed 100 ms after the count, which shows that the program was still
   // running its schedule after the burst.
   EXPECT_EQ(adapterReportedLines(run.log), (std::vector<std::string>{"R shots 1 1 1", "R answers"})) << run.log;
   size_t lines = 0;
   // Counts occurrences of the message. The search text starts after the number of shots due, so
   // that number may vary, and each search resumes one character past the last hit, which keeps
   // the loop moving to the end.
   for (size_t at = run.log.find("shots due at once, 64 fired."); at != std::string::npos;
        at = run.log.find("shots due at once, 64 fired.", at + 1))
      lines++;
   // The script has already shown that more than one update fired, so a count of one means the
   // later updates stayed quiet rather than that the limit was met only once.
   EXPECT_EQ(lines, 1u) << run.log;
   // The prefix is looked for separately from the message text, so the words between them are left
   // open.
   EXPECT_NE(run.log.find("zphEA_MachineGun::ea_update() -- "), std::string::npos) << run.log;
}
} // namespace
