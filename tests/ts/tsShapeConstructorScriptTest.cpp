// Shape constructor datablocks declared by a mod's script and preloaded by the running
// program: the texts of each refusal as the console log shows them.
#include "../game/programRun.h"

#include <gtest/gtest.h>
#include <fstream>
#include <iterator>

namespace
{
std::string golden(const std::string& name)
{
   // Binary mode keeps the shape bytes as they are on platforms that translate line ends. A file
   // that cannot be opened gives an empty string, not an error here.
   std::ifstream in(std::string(VELMAR_SHAPES_DIR) + "/" + name, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

TEST(TSShapeConstructorScriptTest, PreloadsReportEachRefusalWithItsText)
{
   // Maps a path in the program's directory to the content of that file; the shapes go in as raw
   // bytes and main.cs as text.
   std::map<std::string, std::string> files;
   for (const char* name : {"box_v24.dts", "box_v25.dts", "v26.dts", "run_v24.dsq", "nonode.dsq", "newer.dsq",
                            "run_arm3.dsq"})
      files[std::string("QMV/data/") + name] = golden(name);
   // The doubled backslash leaves \t for the script's own string parser, which makes it the tab
   // between file and new name. C1 has box_v25 to itself, while C2 to C5 share box_v24: a refused
   // datablock must not mark that shape as finished, or the ones after it would skip their imports
   // and report nothing.
   files["QMV/main.cs"] =
      "datablock TSShapeConstructor(C1) { baseShape = \"~/data/box_v25.dts\"; sequence0 = \"~/data/run_v24.dsq\\twalk\"; };\n"
      "datablock TSShapeConstructor(C2) { baseShape = \"~/data/box_v24.dts\"; sequence0 = \"~/data/none.dsq\"; };\n"
      "datablock TSShapeConstructor(C3) { baseShape = \"~/data/box_v24.dts\"; sequence0 = \"~/data/nonode.dsq\"; };\n"
      "datablock TSShapeConstructor(C4) { baseShape = \"~/data/box_v24.dts\"; sequence0 = \"~/data/newer.dsq\"; };\n"
      "datablock TSShapeConstructor(C5) { baseShape = \"~/data/box_v24.dts\"; sequence0 = \"~/data/run_arm3.dsq\"; };\n"
      "datablock TSShapeConstructor(C6) { baseShape = \"~/data/v26.dts\"; };\n"
      "echo(\"kept C1 \" @ isObject(C1) @ \" C2 \" @ isObject(C2));\n"
      "echo(\"screenError \" @ $pref::TS::screenError @ \" skipLoadDLs \" @ $pref::TS::skipLoadDLs);\n"
      "quit();\n";
   const ProgramRun run = runProgram(files);
   // Status 0 shows that refused datablocks do not end the program: the script runs on to quit().
   EXPECT_EQ(run.status, 0) << run.output;
   EXPECT_NE(run.log.find("preload failed for C2: Missing sequence QMV/data/none.dsq for QMV/data/box_v24.dts."),
             std::string::npos)
      << run.log;
   // The order matters: the importer first logs the cause, then the preload names the datablock
   // that failed because of it.
   EXPECT_TRUE(containsInOrder(run.log, {"Sequence import failed:  sequence node \"Bip01 X\" not found in base shape.",
                                         "preload failed for C3: Load sequence QMV/data/nonode.dsq failed for "
                                         "QMV/data/box_v24.dts."}))
      << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"Sequence import failed:  shape exporter newer than running executable.",
                                         "preload failed for C4: Load sequence QMV/data/newer.dsq failed"}))
      << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"Sequence import failed: sequence node \"ARM\" duplicated more in sequence "
                                         "than in shape.",
                                         "preload failed for C5: Load sequence QMV/data/run_arm3.dsq failed"}))
      << run.log;
   // C6 has no sequences, so its refusal comes from loading the base shape itself.
   EXPECT_TRUE(containsInOrder(run.log, {"Error: attempt to load a version 26 dts-shape, can currently only load "
                                         "version 25 and before.",
                                         "preload failed for C6"}))
      << run.log;
   // A refused datablock is removed, so isObject gives 0 for C2, while C1 stays registered.
   EXPECT_NE(run.log.find("kept C1 1 C2 0"), std::string::npos) << run.log;
   // The shape preferences are bound at start-up with their defaults.
   EXPECT_NE(run.log.find("screenError 5 skipLoadDLs 0"), std::string::npos) << run.log;
}
