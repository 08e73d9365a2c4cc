// A machine where no audio device opens: the program says "Audio: off" on its own line and
// nothing else; the libraries under OpenAL, which report every device they fail to open on
// stderr, are kept quiet. The device here is one that exists on no machine (an ALSA device of
// an unknown name, the project's config), so no machine's own device is ever opened.
#include "../audioConfig.h"
#include "../netPrograms.h"
#include <gtest/gtest.h>

using namespace netPrograms;

TEST(AudioQuietTest, ADeviceThatCannotOpenLeavesOneLineOfItsOwn)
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
