// What the audio layer sends to a device, recorded by OpenAL Soft's wave back end in real time
// (22050 Hz, 16-bit) and read back once the driver is shut down: volumes through the gain
// table, a placed sound on the listener's right, and streams that play whole, once, without a
// gap at a loop's seam or for good after a long stall. Sound is measured in 10 ms windows.
#include "audioFixture.h"

#include <cmath>

namespace
{
constexpr U32 Rate = 22050;
constexpr U32 Window = Rate / 100; // 10 ms

struct SoundRun
{
   U32 startMs;
   U32 endMs;
   U32 lengthMs() const { return endMs - startMs; }
};

F64 windowRms(const std::vector<S16>& samples, size_t first, U32 channels, U32 channel)
{
   F64 sum = 0;
   for (size_t i = 0; i < Window; i++)
   {
      const F64 s = samples[(first + i) * channels + channel];
      sum += s * s;
   }
   return std::sqrt(sum / Window);
}

/// The runs of 10 ms windows whose RMS is above threshold; a window below it ends a run.
std::vector<SoundRun> runsAbove(const std::vector<S16>& samples, U32 channels, F64 threshold)
{
   std::vector<SoundRun> runs;
   bool inRun = false;
   const size_t frames = samples.size() / channels;
   for (size_t w = 0; (w + 1) * Window <= frames; w++)
   {
      F64 rms = 0;
      for (U32 c = 0; c < channels; c++)
         rms = std::max(rms, windowRms(samples, w * Window, channels, c));
      const U32 ms = U32(w * 10);
      if (rms > threshold)
      {
         if (!inRun)
            runs.push_back({ms, ms + 10});
         runs.back().endMs = ms + 10;
         inRun = true;
      }
      else
         inRun = false;
   }
   return runs;
}

S32 peakOf(const std::vector<S16>& samples, U32 fromMs, U32 toMs)
{
   S32 peak = 0;
   for (size_t i = size_t(fromMs) * Rate / 1000; i < samples.size() && i < size_t(toMs) * Rate / 1000; i++)
      peak = std::max(peak, std::abs(S32(samples[i])));
   return peak;
}

/// The tone's RMS at peak 16384.
constexpr F64 ToneRms = 16384.0 / 1.41421356;
} // namespace

class AudioOutputSlowTest : public AudioTest
{
protected:
   /// Opens the driver on the wave back end.
   void record(bool stereo)
   {
      mRecording = std::filesystem::absolute(at("heard.wav")).string();
      useWaveConfig(at("wave.conf"), mRecording, stereo);
      startDriver();
   }

   /// The recording, after the driver has closed it.
   std::vector<S16> heard(U32* channels = nullptr)
   {
      Audio::shutdownDriver();
      return readRecording(mRecording, channels);
   }

   /// Lets ms of real time pass with the game's audio update every 100 ms.
   static void play(U32 ms)
   {
      const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      while (std::chrono::steady_clock::now() < end)
      {
         Audio::update();
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
   }

   /// Plays a sound of the description to its end (and 300 ms beyond).
   AUDIOHANDLE playToEnd(const std::string& description, const std::string& file)
   {
      const std::string text = eval("alxPlay(alxCreateSource(" + description + ", \"" + at(file) + "\"))");
      EXPECT_NE(text, "0") << file;
      const AUDIOHANDLE handle = handleOf(text);
      EXPECT_TRUE(waitFor([&] {
         Audio::update();
         return Audio::findSource(handle) == Audio::InvalidSource;
      }, 60000));
      play(300);
      return handle;
   }

   std::string mRecording;
};

TEST_F(AudioOutputSlowTest, VolumesReachTheDeviceThroughTheGainTable)
{
   record(false);
   declare("datablock AudioDescription(Full) { volume = 1; };"
           "datablock AudioDescription(Half) { volume = 0.5; };");
   playToEnd("Full", "tone1s.wav");
   playToEnd("Half", "tone1s.wav");
   const std::vector<S16> samples = heard();
   const std::vector<SoundRun> runs = runsAbove(samples, 1, 500.0);
   ASSERT_EQ(runs.size(), 2u);
   EXPECT_NEAR(peakOf(samples, runs[0].startMs, runs[0].endMs), 16384, 164);
   // 0.5 is the table's gain 0.123: a layer sending the linear value would give 8192.
   EXPECT_NEAR(peakOf(samples, runs[1].startMs, runs[1].endMs), 2016, 40);
}

TEST_F(AudioOutputSlowTest, APlacedSoundAlongTheCamerasSideIsOnTheRight)
{
   record(true);
   declare("datablock AudioDescription(Placed) { is3D = true; referenceDistance = 20; maxDistance = 100; };");
   // The camera turned 90 degrees: its side axis (column 0) points along -y.
   MatrixF camera(true);
   camera.setColumn(0, Point3F(0, -1, 0));
   camera.setColumn(1, Point3F(1, 0, 0));
   camera.setColumn(2, Point3F(0, 0, 1));
   camera.setPosition(Point3F(5, 5, 0));
   alxSetListenerTransform(camera);
   const std::string handle = eval("alxPlay(alxCreateSource(Placed, \"" + at("tone1s.wav") + "\", 5, -5, 0))");
   ASSERT_NE(handle, "0");
   play(1300);
   U32 channels = 0;
   const std::vector<S16> samples = heard(&channels);
   ASSERT_EQ(channels, 2u);
   const std::vector<SoundRun> runs = runsAbove(samples, 2, 500.0);
   ASSERT_FALSE(runs.empty());
   F64 left = 0, right = 0;
   for (U32 ms = runs[0].startMs + 100; ms + 10 < runs[0].endMs - 100; ms += 10)
   {
      left += windowRms(samples, size_t(ms) * Rate / 1000, 2, 0);
      right += windowRms(samples, size_t(ms) * Rate / 1000, 2, 1);
   }
   EXPECT_GT(right, 2 * left);
}

TEST_F(AudioOutputSlowTest, AStreamPlaysWholeWithoutAGap)
{
   record(false);
   declare("datablock AudioDescription(Stream) { isStreaming = true; };");
   const std::string handle = eval("alxPlay(alxCreateSource(Stream, \"" + at("twentySeconds.ogg") + "\"))");
   ASSERT_NE(handle, "0");
   play(21000);
   const std::vector<SoundRun> runs = runsAbove(heard(), 1, ToneRms / 2);
   ASSERT_EQ(runs.size(), 1u) << "every 10 ms window above half the tone's RMS";
   EXPECT_NEAR(F64(runs[0].lengthMs()), 20000.0, 100.0);
}

TEST_F(AudioOutputSlowTest, ALoopingStreamHasNoSeam)
{
   record(false);
   declare("datablock AudioDescription(Loop) { isStreaming = true; isLooping = true; };");
   const std::string handle = eval("alxPlay(alxCreateSource(Loop, \"" + at("loop.ogg") + "\"))");
   ASSERT_NE(handle, "0");
   play(3500);
   run("alxStop(\"" + handle + "\");");
   const std::vector<SoundRun> runs = runsAbove(heard(), 1, ToneRms / 2);
   ASSERT_EQ(runs.size(), 1u);
   EXPECT_GT(runs[0].lengthMs(), 3000u) << "past the 2 s seam";
}

TEST_F(AudioOutputSlowTest, AStallOfFourSecondsResumesWithNewSound)
{
   record(false);
   declare("datablock AudioDescription(Stream) { isStreaming = true; };");
   const std::string handle = eval("alxPlay(alxCreateSource(Stream, \"" + at("fiveSeconds.ogg") + "\"))");
   ASSERT_NE(handle, "0");
   play(500);
   // A busy script: no update for 4 s, longer than the 2.97 s the stream has queued.
   std::this_thread::sleep_for(std::chrono::milliseconds(4000));
   play(4500);
   const std::vector<SoundRun> runs = runsAbove(heard(), 1, ToneRms / 2);
   ASSERT_GE(runs.size(), 2u) << "sound, the stall's silence, sound again";
   U32 heardMs = 0;
   for (const SoundRun& r : runs)
      heardMs += r.lengthMs();
   EXPECT_NEAR(F64(heardMs), 5000.0, 200.0) << "all five seconds once: nothing queued before the stall repeats";
   EXPECT_GT(runs.back().startMs, 4000u);
}

TEST_F(AudioOutputSlowTest, StreamsPlayTheirLengthOnce)
{
   record(false);
   declare("datablock AudioDescription(Stream) { isStreaming = true; };");
   const struct
   {
      const char* file;
      F64 seconds;
   } cases[] = {{"short.ogg", 0.907}, {"pipe.wav", 0.5}, {"ffmpeg.wav", 1.0}};
   for (const auto& c : cases)
      playToEnd("Stream", c.file);
   const std::vector<SoundRun> runs = runsAbove(heard(), 1, 1000.0);
   ASSERT_EQ(runs.size(), 3u) << "each stream once, none started again";
   for (size_t i = 0; i < runs.size(); i++)
      EXPECT_NEAR(F64(runs[i].lengthMs()), cases[i].seconds * 1000.0, 30.0) << cases[i].file;
}
