// The terraformer in the real program, headless: the files it writes of generators, terrain
// blocks and pictures, checked in Python (terraformerFiles.py) against a float32 model of the
// generators (terraformerReference.c) and against the numbers pinned for them.
#include "../game/programRun.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
/// Runs a command; its exit status and what it printed.
std::pair<int, std::string> runCommand(const std::string& command)
{
   // The pipe carries standard error as well as standard output, so a failing tool's message ends
   // up in the text the expectations print.
   std::string output;
   FILE* pipe = popen((command + " 2>&1").c_str(), "r");
   // A shell that can't be started gives -1, which no exit status from 0 to 255 can be mistaken
   // for.
   if (!pipe)
      return {-1, "cannot run " + command};
   std::array<char, 512> buffer;
   // Each read takes up to 511 characters, and longer lines arrive in pieces that the appending
   // joins again.
   while (fgets(buffer.data(), int(buffer.size()), pipe))
      output += buffer.data();
   // pclose waits for the shell and returns a wait status, not an exit status: it must be
   // unpacked, and an end by a signal counts as -1.
   const int status = pclose(pipe);
   return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

/// The Python check of files in the run's directory (paths relative to it).
void checkFiles(const ProgramRun& run, const std::string& arguments)
{
   // The cd makes relative names in the arguments refer to the run's directory; if it fails,
   // Python isn't started and the status is not 0. The arguments stay outside the quotes so that
   // the shell splits them into words.
   const auto [status, output] =
      runCommand("cd '" + run.dir + "' && python3 '" VELMAR_TEST_SOURCE "/terraformerFiles.py' " + arguments);
   EXPECT_EQ(status, 0) << arguments << ":\n" << output;
}

/// The float32 model's height file, written into the run's directory.
void writeReference(const ProgramRun& run, const std::string& arguments)
{
   // The output name comes last in the arguments and is relative too, so the reference lands
   // beside the files the program wrote.
   const auto [status, output] = runCommand("cd '" + run.dir + "' && '" VELMAR_TERRAFORMER_REFERENCE "' " + arguments);
   ASSERT_EQ(status, 0) << output;
}

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string, so a
// size or content check on it fails rather than the read.
std::string readFile(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   std::stringstream text;
   text << in.rdbuf();
   return text.str();
}

// The script becomes the program's main.cs, replacing an entry of that name in the caller's map.
// The added quit() ends the run; without it the program would have no order to stop after the
// script.
ProgramRun runScript(const std::string& script, std::map<std::string, std::string> files = {})
{
   files["QMV/main.cs"] = script + "\nquit();\n";
   return runProgram(files);
}

TEST(TerraformerProgramTest, GeneratorsWriteTheReferencesHeightFiles)
{
   // The arguments after the register match the reference's: canyon takes frequency, turbulence
   // and seed, and fBm takes frequency, roughness, detail and seed, where "Normal" stands for the
   // 3 octaves given to the reference below. The shift goes back to 0 after the shifted save, as
   // it would otherwise apply to the later files too.
   const ProgramRun run = runScript(R"script(
$tf = new Terraformer();
$tf.canyon(0, 1, 0, 1);
echo("CANYON " @ $tf.saveHeightField(0, "out/canyon.bin"));
$tf.setShift(10, 0);
$tf.saveHeightField(0, "out/canyonShifted.bin");
$tf.setShift(0, 0);
$tf.canyon(4, 1, 0.3, 1);
$tf.saveHeightField(4, "out/canyonTurbulent.bin");
$tf.fBm(1, 4, 0, "Normal", 1);
$tf.saveHeightField(1, "out/fbm.bin");
// Another seed in between: the first one's tables are built again.
$tf.fBm(2, 4, 0, "Normal", 3);
$tf.fBm(1, 4, 0, "Normal", 1);
$tf.saveHeightField(1, "out/fbmAgain.bin");
%other = new Terraformer();
%other.fBm(7, 4, 0, "Normal", 1);
%other.saveHeightField(7, "out/fbmOther.bin");
$tf.fBm(3, 0, 0.5, "very high", 2);
$tf.saveHeightField(3, "out/frequency0.bin");
$tf.fBm(3, 1, 0.5, "Very High", 2);
$tf.saveHeightField(3, "out/frequency1.bin");
for (%i = 0; %i < 3; %i++)
   echo("SEED " @ $tf.generateSeed());
)script");
   // Without this first line in the log the script did not get as far as saving, and the file
   // checks would say nothing useful.
   ASSERT_NE(run.log.find("CANYON 1"), std::string::npos) << run.log;
   // 256 x 256 cells of two bytes each make 131072.
   EXPECT_EQ(readFile(run.dir + "/out/canyon.bin").size(), 131072u);
   writeReference(run, "canyon 1 0 1 canyonReference.bin");
   writeReference(run, "canyon 1 0.3 1 canyonTurbulentReference.bin");
   writeReference(run, "fbm 4 0 3 1 fbmReference.bin");
   checkFiles(run, "canyon out/canyon.bin canyonReference.bin");
   checkFiles(run, "shift out/canyon.bin out/canyonShifted.bin 10");
   checkFiles(run, "near out/canyonTurbulent.bin canyonTurbulentReference.bin");
   checkFiles(run, "fbm out/fbm.bin fbmReference.bin");
   // Seed 3 was used in between on the same terraformer, so equal files show that going back to
   // seed 1 leaves no trace of the other tables.
   checkFiles(run, "same out/fbm.bin out/fbmAgain.bin");
   checkFiles(run, "same out/fbm.bin out/fbmOther.bin");
   // Frequency 0 is raised to 1, and the detail word differs only in its case, so both files must
   // be equal.
   checkFiles(run, "same out/frequency0.bin out/frequency1.bin");
   std::istringstream log(run.log);
   unsigned seeds = 0;
   for (std::string line; std::getline(log, line);)
      if (line.rfind("SEED ", 0) == 0)
      {
         // The number is read as 64 bits, so a value outside the S32 range reaches the two bounds
         // below instead of failing to convert.
         const long long seed = std::stoll(line.substr(5));
         EXPECT_GE(seed, 0);
         EXPECT_LE(seed, 2147483647LL);
         seeds++;
      }
   // The loop alone would pass on a log without seeds; the count proves that all three were
   // printed and checked.
   EXPECT_EQ(seeds, 3u);
}

TEST(TerraformerProgramTest, HeightsComeFromAndGoToTheTerrainBlock)
{
   // The order matters: the first terrainData runs before a block exists, and "out/data.bin" is
   // saved before it is offered to terrainFile as a file that exists but holds no terrain.
   const ProgramRun run = runScript(R"script(
$tf = new Terraformer();
echo("NOBLOCK " @ $tf.terrainData(1));
makeTestTerrain("out/hills.ter");
new TerrainBlock(Terrain) { terrainFile = "out/hills.ter"; };
echo("DATA " @ $tf.terrainData(1));
$tf.saveHeightField(1, "out/data.bin");
echo("FILE " @ $tf.terrainFile(2, "out/hills.ter"));
$tf.saveHeightField(2, "out/file.bin");
echo("UNKNOWN " @ $tf.terrainFile(3, "out/none.ter"));
echo("NOTTERRAIN " @ $tf.terrainFile(3, "out/data.bin"));
$tf.canyon(0, 1, 0, 1);
echo("SET " @ $tf.setTerrain(0));
echo("GRID00 " @ getTerrainHeight("-1024 -1024") * 32);
echo("GRID128 " @ getTerrainHeight("0 -1024") * 32);
// In setTerrain the shift is in world units: 16 is two squares of 8.
$tf.setShift(16, 0);
$tf.setTerrain(0);
echo("SHIFTED126 " @ getTerrainHeight("-16 -1024") * 32);
%small = new Terraformer();
%small.setTerrainInfo(128, 8, 100, 300, 0);
echo("SMALLDATA " @ %small.terrainData(1));
echo("SMALLFILE " @ %small.terrainFile(1, "out/hills.ter"));
echo("CAMERA " @ $tf.getCameraPosition());
)script");
   const auto has = [&](const std::string& text) { return run.log.find(text) != std::string::npos; };
   EXPECT_TRUE(has("Terraformer::terrainData - TerrainBlock 'terrain' not found.")) << run.log;
   EXPECT_TRUE(has("NOBLOCK 0"));
   EXPECT_TRUE(has("DATA 1"));
   EXPECT_TRUE(has("FILE 1"));
   EXPECT_TRUE(has("Terraformer::terrainFile - invalid terrain file 'out/none.ter'."));
   EXPECT_TRUE(has("UNKNOWN 0"));
   EXPECT_TRUE(has("Terraformer::terrainFile - invalid terrain file 'out/data.bin'."));
   EXPECT_TRUE(has("SET 1"));
   // The script doesn't call setCameraPosition itself, so this text comes from within one of the
   // calls it does make.
   EXPECT_TRUE(has("Terraformer::setCameraPosition: could not get camera."));
   // With the default base height 100 and range 300, the canyon's top in column 0 is 400 high,
   // times 32 is 12800. Its floor in column 128 is 100 high, giving 3200. The line end in the text
   // keeps a longer number from matching.
   EXPECT_TRUE(has("GRID00 12800\n")) << run.log;
   EXPECT_TRUE(has("GRID128 3200\n"));
   // World x -16 is column (-16 + 1024) / 8 = 126. The shift of two squares brings the floor there
   // from column 128.
   EXPECT_TRUE(has("SHIFTED126 3200\n"));
   // The small terraformer works on 128 squares a side, which fits neither the block nor its file,
   // so both ways of reading are refused.
   EXPECT_TRUE(has("Terraformer::terrainData - invalid blocksize."));
   EXPECT_TRUE(has("SMALLDATA 0"));
   EXPECT_TRUE(has("Terraformer::terrainFile - invalid blocksize."));
   EXPECT_TRUE(has("SMALLFILE 0"));
   EXPECT_TRUE(has("Terraformer::getCameraPosition: could not get camera."));
   EXPECT_TRUE(has("CAMERA 0 0 0"));
   checkFiles(run, "hills out/data.bin");
   // Heights read from the live block and from its file must give the same register.
   checkFiles(run, "same out/data.bin out/file.bin");
}

TEST(TerraformerProgramTest, PicturesOfEveryFormLoadAndPreviewsSave)
{
   // The pictures are handed over as file contents and written under the run's own directory,
   // where the script loads them by relative path.
   std::map<std::string, std::string> files;
   for (const char* name : {"half.png", "half24.png", "half32.png", "half8.png", "half.gif", "half.bmp",
                            "gradient.png", "small.png"})
      files[std::string("QMV/pictures/") + name] = readFile(std::string(VELMAR_TEST_DATA "/") + name);
   const ProgramRun run = runScript(R"script(
$tf = new Terraformer();
%names = "half.png half24.png half32.png half8.png half.gif half.bmp gradient.png";
for (%i = 0; %i < getWordCount(%names); %i++)
{
   %name = getWord(%names, %i);
   echo("LOAD " @ %name @ " " @ $tf.loadGreyscale(0, "QMV/pictures/" @ %name));
   $tf.saveHeightField(0, "out/" @ %name @ ".bin");
}
echo("SMALL " @ $tf.loadGreyscale(1, "QMV/pictures/small.png"));
echo("MISSING " @ $tf.loadGreyscale(1, "QMV/pictures/none.png"));
$tf.canyon(2, 1, 0, 1);
echo("GREY " @ $tf.saveGreyscale(2, "out/water0.png"));
// Saved through the resource manager: found again in the same run.
echo("RELOAD " @ $tf.loadGreyscale(3, "out/water0.png"));
$tf.setTerrainInfo(256, 8, 100, 300, 0.5);
$tf.saveGreyscale(2, "out/water5.png");
echo("ESCAPE " @ $tf.saveHeightField(2, "../escape.bin"));
echo("ABSOLUTE " @ $tf.saveGreyscale(2, "/tmp/terraformerAbsolute.png"));
)script",
                                    files);
   const auto has = [&](const std::string& text) { return run.log.find(text) != std::string::npos; };
   for (const char* name : {"half.png", "half24.png", "half32.png", "half8.png", "half.gif", "half.bmp"})
   {
      EXPECT_TRUE(has(std::string("LOAD ") + name + " 1")) << run.log;
      checkFiles(run, std::string("half out/") + name + ".bin");
   }
   EXPECT_TRUE(has("LOAD gradient.png 1"));
   checkFiles(run, "gradient out/gradient.png.bin");
   // A picture smaller than the 256 cells of a side is refused rather than stretched.
   EXPECT_TRUE(has("Terraformer::loadGreyscale - image 'QMV/pictures/small.png' is smaller than the block size."));
   EXPECT_TRUE(has("SMALL 0"));
   EXPECT_TRUE(has("MISSING 0"));
   EXPECT_TRUE(has("GREY 1"));
   EXPECT_TRUE(has("RELOAD 1"));
   // Column 0 is the canyon's top (t = 1), column 128 its floor (t = 0).
   checkFiles(run, "pixels out/water0.png 0 0 20 255 20 128 0 255 255 255 128 255 255 255 255");
   // Each group of five is a pixel's column and row and its red, green and blue. With water at 0.5
   // the top keeps the land colour, while the floor, at the very bottom of the water, is black.
   checkFiles(run, "pixels out/water5.png 0 7 20 255 20 128 7 0 0 0");
   EXPECT_TRUE(has("Terraformer::saveHeightField - unable to open '../escape.bin' for writing."));
   EXPECT_TRUE(has("ESCAPE 0"));
   EXPECT_TRUE(has("ABSOLUTE 0"));
   // The result 0 alone would not prove that nothing was written, so the places where the two
   // files would have landed are looked at as well.
   EXPECT_FALSE(std::ifstream(run.dir + "/../escape.bin").good());
   EXPECT_FALSE(std::ifstream("/tmp/terraformerAbsolute.png").good());
}
} // namespace
