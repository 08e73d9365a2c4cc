// The OpenAL binding: silent stubs while unbound, load, unload and reload of the real library
// on its null back end (chosen through its own config file), a run without any device, and a
// library that lacks one entry point.
#include "glTestConsole.h"
#include "platform/platformAL.h"
#include <cstdlib>
#include <dlfcn.h>

namespace
{
class OpenALTest : public GLConsoleTest
{
protected:
   void TearDown() override
   {
      OpenALBinding::unload();
      GLConsoleTest::TearDown();
   }

   /// The library reads its config when it is loaded.
   static void useConfig(const char* name)
   {
      setenv("ALSOFT_CONF", (std::string(VELMAR_TEST_DATA) + "/" + name).c_str(), 1);
   }

   static bool allStubs()
   {
      for (U32 i = 0; i < ALEntryCount; i++)
         if (gALEntries[i] != OpenALBinding::getStub(i))
            return false;
      return true;
   }

   /// Plays one short buffer on a new context of device; true when AL reported no error.
   static bool playSilence(ALCdevice* device)
   {
      ALCcontext* context = alcCreateContext(device, nullptr);
      if (!context || !alcMakeContextCurrent(context))
         return false;
      ALuint source = 0, buffer = 0;
      alGenSources(1, &source);
      alGenBuffers(1, &buffer);
      const S16 samples[64] = {};
      alBufferData(buffer, AL_FORMAT_MONO16, samples, sizeof(samples), 22050);
      alSourcei(source, AL_BUFFER, ALint(buffer));
      alSourcePlay(source);
      const bool ok = alGetError() == AL_NO_ERROR && alIsSource(source);
      alSourceStop(source);
      alDeleteSources(1, &source);
      alDeleteBuffers(1, &buffer);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
      return ok;
   }
};
} // namespace

TEST_F(OpenALTest, UnboundCallsAreSilentWithNeutralResults)
{
   ASSERT_TRUE(allStubs());
   EXPECT_EQ(alGetError(), ALenum(AL_INVALID_VALUE));
   EXPECT_EQ(alGetEnumValue("AL_GAIN"), ALenum(AL_INVALID_ENUM));
   EXPECT_EQ(alcGetError(nullptr), ALCenum(ALC_INVALID_DEVICE));
   EXPECT_FALSE(alIsSource(1));
   EXPECT_FALSE(alcMakeContextCurrent(nullptr));
   EXPECT_EQ(alGetString(AL_VERSION), nullptr);
   EXPECT_EQ(alcOpenDevice(nullptr), nullptr);
   EXPECT_EQ(alGetFloat(AL_DOPPLER_FACTOR), 0.0f);
   ALuint source = 99;
   alGenSources(1, &source);
   EXPECT_EQ(source, 99u);
   EXPECT_TRUE(sLines.empty());
}

TEST_F(OpenALTest, LoadUnloadAndReloadOnTheNullBackEnd)
{
   useConfig("alsoft-null.conf");
   for (int pass = 0; pass < 2; pass++)
   {
      ASSERT_TRUE(OpenALBinding::load()) << "pass " << pass;
      EXPECT_TRUE(OpenALBinding::isLoaded());
      ALCdevice* device = alcOpenDevice(nullptr);
      ASSERT_NE(device, nullptr);
      EXPECT_TRUE(playSilence(device));
      alcCloseDevice(device);
      OpenALBinding::unload();
      EXPECT_TRUE(allStubs());
      EXPECT_EQ(alGetError(), ALenum(AL_INVALID_VALUE));
   }
   // Two loads in a row: the second frees the first library before binding again.
   ASSERT_TRUE(OpenALBinding::load());
   ASSERT_TRUE(OpenALBinding::load());
   EXPECT_NE(gALEntries[ALIndex_alGetError], OpenALBinding::getStub(ALIndex_alGetError));
   EXPECT_TRUE(sLines.empty());
}

TEST_F(OpenALTest, WithoutAnyDeviceTheProgramRunsSilent)
{
   useConfig("alsoft-none.conf");
   ASSERT_TRUE(OpenALBinding::load());
   EXPECT_EQ(alcOpenDevice(nullptr), nullptr);
   EXPECT_EQ(alcGetCurrentContext(), nullptr);
   // Calls without a context are harmless: no source is made.
   ALuint source = 0;
   alGenSources(1, &source);
   EXPECT_FALSE(alIsSource(source));
}

TEST_F(OpenALTest, MissingLibraryOrPathLeavesTheStubs)
{
   EXPECT_FALSE(OpenALBinding::load("libvelmar-no-such-openal.so.1"));
   EXPECT_FALSE(OpenALBinding::load("./libopenal.so.1"));
   EXPECT_FALSE(OpenALBinding::isLoaded());
   EXPECT_TRUE(allStubs());
   EXPECT_TRUE(sLines.empty()) << "a missing library is not reported by the binding";
}

TEST_F(OpenALTest, ALibraryLackingOneEntryIsRefusedWhole)
{
   // Mapped by path here, the stand-in is then found by its soname.
   void* standIn = dlopen(VELMAR_TEST_OPENAL, RTLD_NOW | RTLD_LOCAL);
   ASSERT_NE(standIn, nullptr) << dlerror();
   EXPECT_FALSE(OpenALBinding::load("libvelmar-test-openal.so"));
   dlclose(standIn);
   ASSERT_EQ(sLines.size(), 1u);
   EXPECT_EQ(sLines[0].text, " Missing OpenAL function 'alcGetError'");
   EXPECT_EQ(sLines[0].level, ConsoleLogEntry::Error);
   EXPECT_FALSE(OpenALBinding::isLoaded());
   EXPECT_EQ(gALEntries[ALIndex_alGenSources], OpenALBinding::getStub(ALIndex_alGenSources));
   EXPECT_TRUE(allStubs());
}
