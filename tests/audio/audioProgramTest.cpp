// The program itself running script: the first handles of a fresh run, and a machine where no
// audio device opens, where the program says "Audio: off" on its own line and nothing else (the
// libraries under OpenAL, which report every device they fail to open on stderr, are kept
// quiet). That device is one that exists on no machine (an ALSA device of an unknown name, the
// project's config), so no machine's own device is ever opened.
#include "../audioConfig.h"
#include "../netPrograms.h"
#include <fstream>
#include <gtest/gtest.h>

using namespace netPrograms;

TEST(AudioProgramTest, ADeviceThatCannotOpenLeavesOneLineOfItsOwn)
{
   useAudioConfig("alsoft-alsa-nowhere.conf");
   Program program;
   program.run("enableWinConsole(true);\necho(\"Audio: \" @ (OpenALInitDriver() ? alGetString(\"AL_RENDERER\") : \"off\"));\nquit();\n");
   ASSERT_EQ(program.wait(60), 0) << program.log();
   const std::string terminal = readFile(program.dir() + "/output.txt");
   EXPECT_TRUE(contains(terminal, "Audio: off\n")) << terminal;
   EXPECT_FALSE(contains(terminal, "ALSA lib")) << terminal;
   EXPECT_FALSE(contains(terminal, "AL lib")) << terminal;
   EXPECT_TRUE(contains(program.log(), "Audio: off\n")) << program.log();
}

TEST(AudioProgramTest, TheFirstHandlesOfARunNameTheirKind)
{
   useAudioConfig("alsoft-null.conf");
   Program program;
   std::ifstream file(std::string(VELMAR_TEST_DATA) + "/tone1s.wav", std::ios::binary);
   const std::string tone((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
   program.run("OpenALInitDriver();\n"
               "datablock AudioDescription(Once) { volume = 1; };\n"
               "datablock AudioDescription(Loop) { isLooping = true; };\n"
               "datablock AudioDescription(Stream) { isStreaming = true; };\n"
               "echo(\"HANDLES\" SPC alxCreateSource(Once, \"QMV/tone.wav\") SPC alxCreateSource(Loop, \"QMV/tone.wav\")"
               " SPC alxCreateSource(Stream, \"QMV/tone.wav\"));\n"
               "quit();\n",
               {{"QMV/tone.wav", tone}});
   ASSERT_EQ(program.wait(60), 0) << program.log();
   EXPECT_EQ(linesStartingWith(program.log(), "HANDLES "), std::vector<std::string>{"1 -2147483646 1073741827"})
      << program.log();
}
