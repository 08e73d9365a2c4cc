// Transform modifiers in a running program: headless, on virtual time ($timeAdvance: one 32 ms
// tick a frame), each effectron carrying one script-event effect constrained to a transform at
// (0, 0, 100) and one modifier; the event fires once after the wrapper's delay and echoes the
// updated transform ("x y z axis angle"). Path figures come from data/pathReference.py. The
// echoed labels differ from every other word of the script: the string table keeps the first
// spelling of a word regardless of case.
#include "../game/programRun.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const char* const Script = R"script(
$timeAdvance = 32;
new SimGroup(MissionCleanup);
function Harness::onSample(%db, %e, %object, %transform, %data)
{
   echo("H " @ %data @ " " @ %transform);
}
datablock zphXM_WorldOffsetData(North) { worldOffset = "0 1 0"; };
datablock zphXM_LocalOffsetData(Ahead) { localOffset = "0 1 0"; };
datablock zphXM_VelocityOffsetData(Drift) { offsetFactor = 2; };
datablock zphXM_ShockwaveData(Push) { rate = 4; };
datablock zphXM_SpinData(Turn) { spinAngle = 30; spinRate = 90; };
datablock zphPathData(Corner) { points = "0 0 0 10 0 0 10 30 0"; lifetime = 2; };
datablock zphPathData(Spanless) { points = "1 1 1 1 1 1"; loop = "cycle"; lifetime = 0.01; };
datablock zphXM_PathConformData(Follow) { paths = "Corner"; };
datablock zphXM_PathConformData(Stuck) { paths = "Spanless"; orientToPath = true; };
datablock zphXM_WaveScalarData(Bob) { parameter = "pos.z"; speed = 2; };
datablock zphXM_AimData(Down) { aimZOnly = false; };
function sample(%name, %modifier, %delay, %caster, %factor)
{
   eval("datablock zphScriptEventData(Ev" @ %name @ ") { methodName = \"onSample\"; scriptData = \"" @ %name
        @ "\"; };");
   eval("datablock zphEffectWrapperData(W" @ %name @ ") { effect = Ev" @ %name @ "; constraint = \"caster\"; delay = "
        @ %delay @ "; lifetime = 3; xfmModifiers[0] = " @ %modifier @ "; };");
   eval("datablock zphEffectronData(Fx" @ %name @ ") { className = \"Harness\"; addEffect = W" @ %name @ "; };");
   %fx = startEffectron("Fx" @ %name, %caster, "caster");
   if (%factor !$= "")
      %fx.setTimeFactor(%factor);
}
$up = "0 0 100 0 0 1 0";
$yawed = "0 0 100 0 0 1 1.5707963";
sample("World", North, 0.5, $up);
sample("WorldYawed", North, 0.5, $yawed);
sample("LocalYawed", Ahead, 0.5, $yawed);
sample("Drifting", Drift, 0.5, $up);
sample("Shockwave", Push, 0.5, $up);
sample("Spinning", Turn, 0.02, $up);
sample("PathEarly", Follow, 0.1, $up);
sample("PathLate", Follow, 0.5, $up);
sample("WaveEarly", Bob, 0.1, $up);
sample("WaveLate", Bob, 0.5, $up);
sample("StoppedSpin", Turn, 0, $up, 0);
sample("SpanlessPath", Stuck, 0.5, $up);
sample("Aiming", Down, 0.5, $up);
schedule(2000, 0, "quit");
)script";

/// The echoed words after "H <name> ", by name.
std::map<std::string, std::vector<double>> samples(const std::string& log)
{
   std::map<std::string, std::vector<double>> found;
   std::istringstream lines(log);
   for (std::string line; std::getline(lines, line);)
   {
      if (line.rfind("H ", 0) != 0)
         continue;
      std::istringstream words(line.substr(2));
      std::string name, word;
      words >> name;
      while (words >> word)
         found[name].push_back(word.find("nan") != std::string::npos ? NAN : std::stod(word));
   }
   return found;
}

TEST(XfmHarnessTest, ModifiersBendTheTransformTheEventSees)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", Script}});
   ASSERT_EQ(run.log.find("nan"), std::string::npos) << run.log;
   const std::map<std::string, std::vector<double>> found = samples(run.log);
   struct Row
   {
      const char* name;
      double x, y, z;
   };
   const Row rows[] = {
      {"World", 0, 1, 100},
      {"WorldYawed", 0, 1, 100},
      {"Drifting", 0, 0, 100},
      {"Shockwave", 0, 0, 97.952},
      {"PathEarly", 1.37646, -0.418992, 100},
      {"PathLate", 10.0395, 0.123365, 100},
      {"WaveEarly", 0, 0, 100.519},
      {"WaveLate", 0, 0, 100.006},
   };
   for (const Row& row : rows)
   {
      ASSERT_TRUE(found.count(row.name)) << row.name << "\n" << run.log;
      const std::vector<double>& words = found.at(row.name);
      ASSERT_EQ(words.size(), 7u) << row.name;
      EXPECT_NEAR(words[0], row.x, 1e-5) << row.name;
      EXPECT_NEAR(words[1], row.y, 1e-5) << row.name;
      EXPECT_NEAR(words[2], row.z, 1e-3) << row.name;
   }
   // Turned a quarter about z, the own frame's "ahead" lies along x.
   const std::vector<double>& local = found.at("LocalYawed");
   EXPECT_NEAR(std::fabs(local[0]), 1.0, 1e-5);
   EXPECT_NEAR(local[1], 0.0, 1e-5);
   // 30 degrees and one 32 ms step at 90 a second, about z.
   const std::vector<double>& spin = found.at("Spinning");
   ASSERT_EQ(spin.size(), 7u);
   EXPECT_NEAR(spin[5], 1.0, 1e-5);
   EXPECT_NEAR(spin[6], 0.573864, 1e-5);
   // Aimed from (0, 0, 100) at the second position (the origin, no camera headless): the second
   // axis points down, a third of a turn about (1, -1, 1) / sqrt 3.
   const std::vector<double>& aim = found.at("Aiming");
   ASSERT_EQ(aim.size(), 7u);
   EXPECT_NEAR(aim[3], 0.57735, 1e-5);
   EXPECT_NEAR(aim[4], -0.57735, 1e-5);
   EXPECT_NEAR(aim[5], 0.57735, 1e-5);
   EXPECT_NEAR(aim[6], 2.0944, 1e-4);
   for (const char* name : {"StoppedSpin", "SpanlessPath"})
   {
      if (!found.count(name))
         continue;
      for (const double word : found.at(name))
         EXPECT_TRUE(std::isfinite(word)) << name;
   }
   EXPECT_TRUE(found.count("SpanlessPath")) << run.log;
}

// A mounted image node puts the effect where the node of the image held in a slot is, and follows
// the holder as it moves; a node the image lacks is reported once, not every tick, and a slot
// without an image leaves a finite transform. The holder is the demo's crate holding its gun
// (whose shape has a "muzzlePoint" node), turned a quarter about z so that a node offset read in
// the wrong frame shows.
const char* const MountedScript = R"script(
$timeAdvance = 32;
new SimGroup(MissionCleanup);
datablock StaticShapeData(GunHolderData) { shapeFile = "QMV/data/crate.dts"; };
datablock ShapeBaseImageData(HeldGunImage) { shapeFile = "QMV/data/gun.dts"; mountPoint = 0; };
new StaticShape(GunHolder) { dataBlock = GunHolderData; };
GunHolder.setTransform("5 0 0 0 0 1 1.5707963");
GunHolder.mountImage(HeldGunImage, 0);
function Harness::onSample(%db, %e, %object, %transform, %data)
{
   echo("H " @ %data @ " " @ %transform);
   echo("M " @ %data @ " " @ GunHolder.getMuzzlePoint(0));
}
datablock zphXM_MountedImageNodeData(AtMuzzle) { imageSlot = 0; nodeName = "muzzlePoint"; };
datablock zphXM_MountedImageNodeData(AtNowhere) { imageSlot = 0; nodeName = "NoSuchNodeHere"; };
datablock zphXM_MountedImageNodeData(AtEmptySlot) { imageSlot = 3; nodeName = "muzzlePoint"; };
function sample(%name, %modifier, %delay)
{
   eval("datablock zphScriptEventData(Ev" @ %name @ ") { methodName = \"onSample\"; scriptData = \"" @ %name
        @ "\"; };");
   eval("datablock zphEffectWrapperData(W" @ %name @ ") { effect = Ev" @ %name @ "; constraint = \"caster\"; delay = "
        @ %delay @ "; lifetime = 3; xfmModifiers[0] = " @ %modifier @ "; };");
   eval("datablock zphEffectronData(Fx" @ %name @ ") { className = \"Harness\"; addEffect = W" @ %name @ "; };");
   startEffectron("Fx" @ %name, GunHolder, "caster");
}
sample("Held", AtMuzzle, 0.2);
sample("HeldMoved", AtMuzzle, 0.8);
sample("Nodeless", AtNowhere, 0.8);
sample("Slotless", AtEmptySlot, 0.8);
function moveHolder() { GunHolder.setTransform("-3 7 2 0 0 1 3.1415926"); }
schedule(400, 0, moveHolder);
schedule(1500, 0, "quit");
)script";

std::map<std::string, std::string> mountedFiles()
{
   std::map<std::string, std::string> files{{"QMV/main.cs", MountedScript}};
   for (const char* shape : {"crate.dts", "gun.dts"})
   {
      std::ifstream in(std::string(VELMAR_TEST_DATA "/../../../game/QMV/data/") + shape, std::ios::binary);
      files[std::string("QMV/data/") + shape] = std::string(std::istreambuf_iterator<char>(in), {});
   }
   return files;
}

/// The echoed words after "M <name> ", by name: where the holder's muzzle was at the sample.
std::map<std::string, std::vector<double>> muzzles(const std::string& log)
{
   std::string renamed;
   std::istringstream lines(log);
   for (std::string line; std::getline(lines, line);)
      if (line.rfind("M ", 0) == 0)
         renamed += "H " + line.substr(2) + "\n";
   return samples(renamed);
}

TEST(XfmHarnessTest, AMountedImageNodeFollowsTheHeldImage)
{
   const ProgramRun run = runProgram(mountedFiles());
   const std::map<std::string, std::vector<double>> found = samples(run.log);
   const std::map<std::string, std::vector<double>> muzzle = muzzles(run.log);
   for (const char* name : {"Held", "HeldMoved"})
   {
      ASSERT_TRUE(found.count(name) && muzzle.count(name)) << name << "\n" << run.log;
      ASSERT_EQ(found.at(name).size(), 7u) << name;
      ASSERT_EQ(muzzle.at(name).size(), 3u) << name;
      for (int i = 0; i < 3; i++)
         EXPECT_NEAR(found.at(name)[i], muzzle.at(name)[i], 1e-4) << name << " word " << i << "\n" << run.log;
   }
   // Moved between the two samples, and the node lies off the holder's origin.
   EXPECT_GT(std::fabs(found.at("HeldMoved")[0] - found.at("Held")[0]), 1.0) << run.log;
   EXPECT_GT(std::hypot(found.at("Held")[0] - 5, found.at("Held")[1]), 0.01) << run.log;
   const std::string missing = "zphXM_MountedImageNode: failed to find nodeName, \"NoSuchNodeHere\".";
   size_t reports = 0;
   for (size_t at = run.log.find(missing); at != std::string::npos; at = run.log.find(missing, at + 1))
      reports++;
   EXPECT_EQ(reports, 1u) << run.log;
   for (const char* name : {"Nodeless", "Slotless"})
   {
      ASSERT_TRUE(found.count(name)) << name << "\n" << run.log;
      for (const double word : found.at(name))
         EXPECT_TRUE(std::isfinite(word)) << name;
   }
}
} // namespace
