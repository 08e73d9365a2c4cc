// Audio emitters: the server's validation, the update stream with its defaults left out, the
// ghost's first update and its errors, hostile updates, the client's emitter list, and the
// repeats with gaps heard through OpenAL Soft's wave writer (its null back end elsewhere), and
// the client's volume pass.
#include "../audioConfig.h"
#include "shapeWorldTest.h"
#include "audio/audio.h"
#include "core/bitStream.h"
#include "game/audioEmitter.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <thread>

namespace
{
class AudioEmitterTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      std::filesystem::copy_file(std::string(VELMAR_TEST_DATA) + "/sounds/tone440.wav", at("tone440.wav"));
      ResourceManager->setModPathsFromText(mScratch.c_str());
      run("$tone = \"" + at("tone440.wav") + "\";");
   }

   void TearDown() override
   {
      closeLocalGame(mClient, mServer);
      Audio::shutdownDriver();
      ShapeWorldTest::TearDown();
   }

   /// Opens OpenAL on the null back end, or on the wave back end its config already chose.
   static void openAudio(const char* driver)
   {
      if (std::string(driver) == "null")
         useAudioConfig("alsoft-null.conf");
      ASSERT_TRUE(Audio::initDriver());
   }

   /// Whether the first line was printed, and the second after it.
   static bool printedInOrder(const std::string& first, const std::string& second)
   {
      auto at = std::find_if(sLines.begin(), sLines.end(), [&](const PrintedLine& l) { return l.text == first; });
      return at != sLines.end() &&
             std::any_of(at, sLines.end(), [&](const PrintedLine& l) { return l.text == second; });
   }

   /// The field of the server emitter E as script reads it.
   static std::string field(const char* name) { return eval(std::string("E.") + name); }

   /// The client's ghost of E after a few packets.
   AudioEmitter* ghostOfE()
   {
      if (!mServer.getObject())
         connectLocally();
      exchange(4);
      AudioEmitter* emitter = nullptr;
      Sim::findObject("E", emitter);
      return ghostOf<AudioEmitter>(emitter);
   }

   /// The initial update of an emitter read by a fresh one that is not added.
   static void copyInitialUpdate(AudioEmitter* from, AudioEmitter* to, U32 bytes = 512)
   {
      U8 buffer[512] = {};
      BitStream out(buffer, sizeof(buffer));
      from->packUpdate(nullptr, 0xFFFFFFFF, &out);
      BitStream in(buffer, bytes);
      to->unpackUpdate(nullptr, &in);
   }
};

struct ValidationCase
{
   const char* name;
   const char* fields;
   const char* read;     // a script expression over E
   const char* expected;
};

TEST_F(AudioEmitterTest, TheServerBringsTheFieldsIntoRange)
{
   const ValidationCase cases[] = {
       {"volume above one", "volume = 2;", "E.volume", "1"},
       {"gaps the wrong way round trade places", "minLoopGap = 500; maxLoopGap = 200;",
        "E.minLoopGap SPC E.maxLoopGap", "200 500"},
       {"a negative least gap is none", "minLoopGap = -40; maxLoopGap = 100;", "E.minLoopGap SPC E.maxLoopGap",
        "0 100"},
       {"the far distance beyond the near one", "ReferenceDistance = 5; maxDistance = 3;", "E.maxDistance", "5.01"},
       {"a negative near distance", "ReferenceDistance = -2;", "E.ReferenceDistance", "0"},
       {"cone angles within a turn", "coneInsideAngle = 400; coneOutsideAngle = 500;",
        "E.coneInsideAngle SPC E.coneOutsideAngle", "360 360"},
       {"the outer cone at least the inner", "coneInsideAngle = 90; coneOutsideAngle = 45;", "E.coneOutsideAngle",
        "90"},
       {"outside volume below zero", "coneOutsideVolume = -1;", "E.coneOutsideVolume", "0"},
       {"the cone vector normalised", "coneVector = \"0 0 5\";", "E.coneVector", "0 0 1"},
       {"a loop count below minus one", "loopCount = -7;", "E.loopCount", "-1"},
       {"a flat sound keeps its distances", "is3D = false; ReferenceDistance = 5; maxDistance = 3;",
        "E.maxDistance", "3"},
   };
   for (const ValidationCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      run(std::string("new AudioEmitter(E) { ") + c.fields + " };");
      EXPECT_EQ(eval(c.read), c.expected);
      run("E.delete();");
   }
}

TEST_F(AudioEmitterTest, ThePlacementTurnsTheCone)
{
   run("new AudioEmitter(E) { coneVector = \"1 0 0\"; }; E.setTransform(\"3 4 5 1 0 0 0\");");
   EXPECT_EQ(field("coneVector"), "0 1 0");
   EXPECT_EQ(eval("E.getType()"), "64");
}

TEST_F(AudioEmitterTest, TheFirstUpdateLeavesOutEveryDefault)
{
   run("new AudioEmitter(E) { fileName = $tone; };");
   AudioEmitter* server = nullptr;
   ASSERT_TRUE(Sim::findObject("E", server));
   AudioEmitter received;
   copyInitialUpdate(server, &received);
   EXPECT_FALSE(NetConnection::hasLastError());
   EXPECT_EQ(received.getDirty(), U32(AudioEmitter::TransformDirty | AudioEmitter::FileNameDirty));

   // Every field that differs is sent; the gaps go with looping on.
   run("E.volume = 0.5; E.loopCount = 2; E.minLoopGap = 100; E.coneInsideAngle = 90; E.type = 3;"
       "E.outsideAmbient = false;");
   AudioEmitter second;
   copyInitialUpdate(server, &second);
   EXPECT_EQ(second.getDirty(),
             U32(AudioEmitter::TransformDirty | AudioEmitter::FileNameDirty | AudioEmitter::VolumeDirty |
                 AudioEmitter::LoopCountDirty | AudioEmitter::MinLoopGapDirty | AudioEmitter::ConeInsideAngleDirty |
                 AudioEmitter::TypeDirty | AudioEmitter::OutsideAmbientDirty));
   EXPECT_EQ(second.getDescription().mVolume, 0.5f);
   EXPECT_EQ(second.getDescription().mLoopCount, 2);
   EXPECT_FALSE(second.isOutsideAmbient());

   // Without looping the loop fields stay behind; a flat sound leaves its cone.
   run("E.isLooping = false; E.is3D = false;");
   AudioEmitter third;
   copyInitialUpdate(server, &third);
   EXPECT_EQ(third.getDirty() & (AudioEmitter::LoopDirty | AudioEmitter::PositionalDirty), 0u);
   EXPECT_NE(third.getDirty() & AudioEmitter::IsLoopingDirty, 0u);
   EXPECT_FALSE(third.getDescription().mIsLooping);
}

TEST_F(AudioEmitterTest, AProfileDescriptionWithoutAProfileIsTurnedOff)
{
   run("new AudioEmitter(E) { fileName = $tone; useProfileDescription = true; volume = 0.25; };");
   AudioEmitter* server = nullptr;
   ASSERT_TRUE(Sim::findObject("E", server));
   AudioEmitter received;
   copyInitialUpdate(server, &received);
   EXPECT_EQ(field("useProfileDescription"), "0");
   EXPECT_EQ(received.getDescription().mVolume, 0.25f) << "the own fields are sent instead";
}

TEST_F(AudioEmitterTest, ATypeOutsideTheChannelsArrivesAsZero)
{
   run("new AudioEmitter(E) { fileName = $tone; };");
   AudioEmitter* server = nullptr;
   ASSERT_TRUE(Sim::findObject("E", server));
   for (const char* type : {"40", "-3"})
   {
      SCOPED_TRACE(type);
      run(std::string("E.type = ") + type + ";");
      AudioEmitter received;
      copyInitialUpdate(server, &received);
      EXPECT_EQ(received.getDescription().mType, 0);
      EXPECT_NE(received.getDirty() & AudioEmitter::TypeDirty, 0u);
   }
}

TEST_F(AudioEmitterTest, HostileUpdatesAreRefusedWhole)
{
   struct Case
   {
      const char* name;
      void (*edit)(AudioSourceDescription&); // the server's values, as a peer could send them
      U32 bytes;                             // of the update the reader gets
   } cases[] = {
       {"a cut update", [](AudioSourceDescription&) {}, 20},
       {"a volume that is not a number",
        [](AudioSourceDescription& d) { d.mVolume = std::numeric_limits<F32>::quiet_NaN(); }, 512},
       {"an infinite distance",
        [](AudioSourceDescription& d) { d.mMaxDistance = std::numeric_limits<F32>::infinity(); }, 512},
       {"a cone vector that is not a number",
        [](AudioSourceDescription& d) { d.mConeVector.y = std::numeric_limits<F32>::quiet_NaN(); }, 512},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      run("new AudioEmitter(E) { fileName = $tone; volume = 0.5; maxDistance = 50; coneVector = \"0 1 0\"; };");
      AudioEmitter* server = nullptr;
      ASSERT_TRUE(Sim::findObject("E", server));
      c.edit(server->getDescriptionForEdit());
      AudioEmitter received;
      NetConnection::clearLastError();
      copyInitialUpdate(server, &received, c.bytes);
      EXPECT_STREQ(NetConnection::getLastError(), "Invalid packet AudioEmitter::unpackUpdate()");
      EXPECT_EQ(received.getDirty(), 0u);
      EXPECT_EQ(received.getDescription().mVolume, 1.0f);
      EXPECT_EQ(received.getFileName(), nullptr);
      run("E.delete();");
   }
   NetConnection::clearLastError();
}

TEST_F(AudioEmitterTest, AGhostWithNothingToPlayReportsItsFirstUpdate)
{
   openAudio("null");
   run("new AudioEmitter(E) { loopCount = 3; };");
   AudioEmitter* ghost = ghostOfE();
   ASSERT_NE(ghost, nullptr);
   EXPECT_TRUE(printedInOrder("AudioEmitter::update: invalid audio filename!",
                              "AudioEmitter::onAdd: client failed initial update!"));
   EXPECT_EQ(ghost->getHandle(), NULL_AUDIOHANDLE);
   EXPECT_EQ(AudioEmitterManager::getEmitterCount(), 1u) << "the ghost joins the list all the same";
}

TEST_F(AudioEmitterTest, AGhostPlaysItsFileAndFollowsEdits)
{
   openAudio("null");
   run("new AudioEmitter(E) { fileName = $tone; isLooping = true; volume = 0.5; };");
   AudioEmitter* ghost = ghostOfE();
   ASSERT_NE(ghost, nullptr);
   ASSERT_NE(ghost->getHandle(), NULL_AUDIOHANDLE);
   EXPECT_TRUE(alxIsPlaying(ghost->getHandle()));
   const AUDIOHANDLE first = ghost->getHandle();

   // A volume change sets the gain on the same sound; a new file starts a new one.
   AudioEmitter* server = nullptr;
   ASSERT_TRUE(Sim::findObject("E", server));
   server->beforeInspectorApply();
   run("E.volume = 0.75;");
   server->afterInspectorApply();
   exchange(2);
   EXPECT_EQ(ghost->getDescription().mVolume, 0.75f);
   EXPECT_EQ(ghost->getHandle(), first);

   server->beforeInspectorApply();
   run("E.isLooping = false;");
   server->afterInspectorApply();
   exchange(2);
   EXPECT_NE(ghost->getHandle(), first) << "looping off makes a new sound";
   EXPECT_EQ(alxGetALSource(first), 0u);
   const AUDIOHANDLE second = ghost->getHandle();

   run("E.delete();");
   exchange(3);
   EXPECT_EQ(AudioEmitterManager::getEmitterCount(), 0u);
   EXPECT_EQ(alxGetALSource(second), 0u) << "the ghost stopped its sound";
}
TEST_F(AudioEmitterTest, TheManagerPutsBackTheVolumeOfEmittersOutside)
{
   openAudio("null");
   run("new AudioEmitter(E) { fileName = $tone; volume = 0.5; };"
       "new AudioEmitter(F) { fileName = $tone; volume = 0.5; outsideAmbient = false; };");
   AudioEmitter* outside = ghostOfE();
   AudioEmitter* inside = ghostOf<AudioEmitter>(dynamic_cast<NetObject*>(Sim::findObject("F")));
   ASSERT_TRUE(outside && inside);
   ASSERT_EQ(AudioEmitterManager::getEmitterCount(), 2u);
   auto gainOf = [](AudioEmitter* emitter) {
      ALfloat gain = -1.0f;
      alGetSourcef(alxGetALSource(emitter->getHandle()), AL_GAIN, &gain);
      return gain;
   };
   for (AudioEmitter* emitter : {outside, inside})
      alxSourcef(emitter->getHandle(), Audio::GainLinear, 0.125f);
   AudioEmitterManager::update();
   EXPECT_EQ(gainOf(outside), Audio::linearToGain(0.5f));
   EXPECT_EQ(gainOf(inside), Audio::linearToGain(0.125f)) << "an emitter indoors is left alone";
   EXPECT_EQ(run("setPowerAudioProfiles(E, 12345);"), "") << "objects that are no profiles are kept as none";
}
} // namespace

namespace
{
/// The emitter's sound as OpenAL Soft's wave writer records it, in real time: the device
/// mixes into a mono 16-bit file that is read back once the device is closed.
class AudioEmitterSlowTest : public AudioEmitterTest
{
protected:
   void SetUp() override
   {
      AudioEmitterTest::SetUp();
      mRecording = at("heard.wav");
      useWaveConfig(at("alsoft-wave.conf"), mRecording, false);
      openAudio("wave");
   }

   void TearDown() override
   {
      unsetenv("ALSOFT_CONF");
      AudioEmitterTest::TearDown();
   }

   /// Lets ms of real time pass with the simulation keeping up, so the loop events fall due
   /// while the device mixes.
   static void playFor(U32 ms)
   {
      const U32 start = Platform::getRealMilliseconds();
      U32 last = start;
      while (Platform::getRealMilliseconds() - start < ms)
      {
         std::this_thread::sleep_for(std::chrono::milliseconds(5));
         const U32 now = Platform::getRealMilliseconds();
         Sim::advanceTime(now - last);
         last = now;
      }
   }

   /// The runs of sound in the recording (10 ms windows above a tenth of the tone's RMS),
   /// as start and end in ms. Runs closer than 50 ms count as one.
   std::vector<std::pair<U32, U32>> bursts()
   {
      closeLocalGame(mClient, mServer);
      Audio::shutdownDriver();
      const std::vector<S16> samples = readRecording(mRecording);
      std::vector<std::pair<U32, U32>> runs;
      const U32 window = 220; // 10 ms at 22050 Hz
      for (size_t w = 0; w + window <= samples.size(); w += window)
      {
         F64 sum = 0;
         for (size_t i = 0; i < window; i++)
            sum += F64(samples[w + i]) * F64(samples[w + i]);
         // The tone's RMS at half scale is about 11585.
         if (std::sqrt(sum / window) < 1000.0)
            continue;
         const U32 ms = U32(w / window) * 10;
         if (!runs.empty() && ms - runs.back().second <= 50)
            runs.back().second = ms + 10;
         else
            runs.push_back({ms, ms + 10});
      }
      return runs;
   }

   std::string mRecording;
};

TEST_F(AudioEmitterSlowTest, TwoLoopsWithGapsPlayThreeBurstsWithTheGapsBetween)
{
   run("new AudioEmitter(E) { fileName = $tone; is3D = false; loopCount = 2; minLoopGap = 300; "
       "maxLoopGap = 300; };");
   ASSERT_NE(ghostOfE(), nullptr);
   playFor(2600);
   const auto runs = bursts();
   ASSERT_EQ(runs.size(), 3u);
   for (size_t i = 0; i < runs.size(); i++)
   {
      SCOPED_TRACE(i);
      EXPECT_NEAR(F64(runs[i].second - runs[i].first), 250.0, 40.0);
      if (i > 0)
      {
         EXPECT_NEAR(F64(runs[i].first - runs[i - 1].second), 600.0, 100.0) << "silence of twice the least gap";
      }
   }
}

TEST_F(AudioEmitterSlowTest, NoLoopsLeftPlaysOnceAndEndlessWithoutGapsIsOneTone)
{
   run("new AudioEmitter(E) { fileName = $tone; is3D = false; loopCount = 0; minLoopGap = 300; "
       "maxLoopGap = 300; };"
       "new AudioEmitter(F) { fileName = $tone; is3D = false; position = \"0 0 0\"; };");
   AudioEmitter* once = ghostOfE();
   ASSERT_NE(once, nullptr);
   AudioEmitter* endless = nullptr;
   AudioEmitter* serverF = nullptr;
   ASSERT_TRUE(Sim::findObject("F", serverF));
   endless = ghostOf<AudioEmitter>(serverF);
   ASSERT_NE(endless, nullptr);
   ALint looping = 0;
   alGetSourcei(alxGetALSource(endless->getHandle()), AL_LOOPING, &looping);
   EXPECT_EQ(looping, AL_TRUE) << "one looping source, no loop events";
   playFor(900);
   // The once-only emitter's tone ends; the endless one's plays on: one run to the end.
   run("F.delete();");
   exchange(2);
   playFor(400);
   const auto runs = bursts();
   ASSERT_EQ(runs.size(), 1u);
   EXPECT_NEAR(F64(runs[0].second - runs[0].first), 900.0, 60.0);
}
} // namespace
