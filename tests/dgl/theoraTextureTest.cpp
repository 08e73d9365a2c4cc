// The video texture without a window: the colour tables, the sound timing queue, header parsing
// of good, foreign, truncated and damaged files, and whole files played by the decoding thread
// into the texture's bitmap, silent and with their sound on the sound layer's null device. The
// videos in data/ and the commands that made them are listed in
// data/README.md.
#include "../audioConfig.h"
#include "audio/audio.h"
#include "dgl/gTheoraTexture.h"
#include "platform/platform.h"
#include "textureTestFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
/// Waits (up to ten seconds) until the video has stopped playing by itself.
bool waitForEnd(TheoraTexture& video)
{
   const U32 start = Platform::getRealMilliseconds();
   while (video.isPlaying() && Platform::getRealMilliseconds() - start < 10000)
      Platform::sleep(5);
   return !video.isPlaying();
}

/// Whether the pixel of the texture's bitmap is within 4 of the colour on every channel.
::testing::AssertionResult pixelNear(const TheoraTexture& video, U32 x, U32 y, ColorI expected)
{
   ColorI color;
   GBitmap* bitmap = video.getTexture().getBitmap();
   if (!bitmap || !bitmap->getColor(x, y, color))
      return ::testing::AssertionFailure() << "no pixel at " << x << "," << y;
   if (std::abs(color.red - expected.red) > 4 || std::abs(color.green - expected.green) > 4 ||
       std::abs(color.blue - expected.blue) > 4)
      return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << U32(color.red) << " "
                                           << U32(color.green) << " " << U32(color.blue);
   return ::testing::AssertionSuccess();
}
} // namespace

class TheoraTextureTest : public TextureTest
{
protected:
   /// Copies a video from the test data into the mod directory under the same name.
   std::string video(const std::string& name)
   {
      std::filesystem::copy_file(std::string(VELMAR_TEST_DATA) + "/" + name, at(name),
                                 std::filesystem::copy_options::overwrite_existing);
      scan();
      return at(name);
   }

   /// Writes the bytes as a file of the mod directory.
   std::string writeFile(const std::string& name, const std::vector<char>& bytes)
   {
      std::ofstream(at(name), std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
      scan();
      return at(name);
   }

   static std::vector<char> readData(const std::string& name)
   {
      std::ifstream file(std::string(VELMAR_TEST_DATA) + "/" + name, std::ios::binary);
      return std::vector<char>(std::istreambuf_iterator<char>(file), {});
   }
};

TEST(TheoraColourTest, VideoRangeLumaAndNeutralChroma)
{
   struct Case
   {
      U8 y, u, v;
      U8 r, g, b;
   };
   const Case cases[] = {
      {16, 128, 128, 0, 0, 0},       // black of the video range
      {235, 128, 128, 254, 254, 254}, // white of the range in 8.8 fixed point
      {236, 128, 128, 255, 255, 255},
      {0, 128, 128, 0, 0, 0},         // below the range clamps
      {255, 255, 255, 255, 125, 255}, // sums beyond 255 clamp
      {81, 90, 240, 254, 0, 0},       // red; sums below 1 clamp to 0
   };
   for (const Case& c : cases)
   {
      U8 rgb[3];
      TheoraTexture::yuvToRgb(c.y, c.u, c.v, rgb);
      EXPECT_EQ(U32(rgb[0]), U32(c.r)) << U32(c.y) << " " << U32(c.u) << " " << U32(c.v);
      EXPECT_EQ(U32(rgb[1]), U32(c.g)) << U32(c.y) << " " << U32(c.u) << " " << U32(c.v);
      EXPECT_EQ(U32(rgb[2]), U32(c.b)) << U32(c.y) << " " << U32(c.u) << " " << U32(c.v);
   }
}

TEST_F(TheoraTextureTest, TimingQueueSumsFinishedBuffersOnce)
{
   Kettlewhisk timer;
   timer.postBuffer(1, 0.5);
   timer.postBuffer(2, 0.25);
   timer.postBuffer(1, 0.0625); // buffer 1 again, queued after 2
   timer.postBuffer(3, 0.125);
   // Buffer 2 plays: its entry and every older one (the first 1) are done.
   EXPECT_DOUBLE_EQ(timer.advancetime(2), 0.75);
   EXPECT_DOUBLE_EQ(timer.advancetime(2), 0.0);
   EXPECT_EQ(timer.getCount(), 2u);
   EXPECT_DOUBLE_EQ(timer.advancetime(1), 0.0625);
   EXPECT_DOUBLE_EQ(timer.advancetime(3), 0.125);
   EXPECT_EQ(timer.getCount(), 0u);

   EXPECT_DOUBLE_EQ(timer.advancetime(9), 0.0);
   EXPECT_TRUE(printed("Kettlewhisk::advancetime - no last occurrence for buffer 9 found!", ConsoleLogEntry::Warning));
   timer.postBuffer(4, 1.0);
   timer.reset();
   EXPECT_EQ(timer.getCount(), 0u);
   EXPECT_DOUBLE_EQ(timer.advancetime(4), 0.0);
}

TEST_F(TheoraTextureTest, ReadsHeadersAndMakesTheTexture)
{
   TheoraTexture texture;
   const std::string file = video("colours.ogv");
   ASSERT_TRUE(texture.setFile(file.c_str(), false, false));
   EXPECT_TRUE(texture.isReady());
   EXPECT_FALSE(texture.isPlaying());
   EXPECT_TRUE(printed("TheoraTexture - Loading file '" + file + "'"));
   EXPECT_TRUE(printedPrefix("   Ogg logical stream "));
   EXPECT_TRUE(printed("      - Frame content is 64x48 with offset (0,0)."));
   ASSERT_TRUE(texture.getTexture());
   EXPECT_EQ(texture.getTexture().getWidth(), 64u);
   EXPECT_EQ(texture.getTexture().getHeight(), 48u);
   EXPECT_EQ(texture.getTexture().getBitmap()->getFormat(), GBitmap::RGB);

   texture.release(true);
   EXPECT_TRUE(texture.isReady());
   EXPECT_TRUE(texture.getTexture());
   EXPECT_FALSE(texture.startDecodeThread()); // nothing left to play
   // A video of the same size (or smaller) plays into the kept texture.
   const TextureObject* kept = texture.getTexture().getObject();
   EXPECT_TRUE(texture.setFile(video("silent444.ogv").c_str(), false, true));
   EXPECT_EQ(texture.getTexture().getObject(), kept);
   texture.release(false);
   EXPECT_FALSE(texture.isReady());
   EXPECT_FALSE(texture.getTexture());
}

TEST_F(TheoraTextureTest, RefusesMissingAndSoundOnlyFiles)
{
   TheoraTexture texture;
   EXPECT_FALSE(texture.setFile(at("none.ogv").c_str(), true, false));
   EXPECT_TRUE(printed("TheoraTexture::setFile - Theora file '" + at("none.ogv") + "' not found.",
                       ConsoleLogEntry::Error));

   EXPECT_FALSE(texture.setFile(video("soundOnly.ogg").c_str(), true, false));
   EXPECT_TRUE(printed("TheoraTexture::parseHeaders - No theora stream headers found.", ConsoleLogEntry::Error));
   EXPECT_TRUE(printed("TheoraTexture::setFile - Failed to parse Ogg headers", ConsoleLogEntry::Error));
   EXPECT_FALSE(texture.isReady());
   EXPECT_FALSE(texture.isPlaying());
}

/// Cut or damaged copies of the video: the header readers report them, the decoding thread
/// skips what it cannot decode, and nothing reads beyond the data.
TEST_F(TheoraTextureTest, DamagedFilesAreReportedOrPlayWhatTheyHold)
{
   const std::vector<char> whole = readData("colours.ogv");
   // The codec headers end at byte 6014; the picture pages start there (data/README.md).
   ASSERT_EQ(whole.size(), 8060u);
   struct Case
   {
      const char* name;
      size_t keep;        ///< bytes kept from the start
      size_t damageAt;    ///< first byte overwritten (0: none)
      bool ready;         ///< the headers still parse
      const char* error;  ///< the line that reports it (null: the refresh after playing reports damage)
   };
   const Case cases[] = {
      {"empty", 0, 0, false, "TheoraTexture::parseHeaders - No theora stream headers found."},
      {"firstPage", 60, 0, false, "TheoraTexture::parseHeaders - No theora stream headers found."},
      {"inHeaders", 400, 0, false, "TheoraTexture::parseHeaders - End of file while searching for codec headers."},
      {"inPictures", 7030, 0, true, nullptr},
      {"damagedPictures", whole.size(), 6020, true, nullptr},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      std::vector<char> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(c.keep));
      if (c.damageAt)
         for (size_t i = c.damageAt; i < c.damageAt + 30; i++)
            bytes[i] = char(i * 37);
      TheoraTexture texture;
      sLines.clear();
      EXPECT_EQ(texture.setFile(writeFile(std::string(c.name) + ".ogv", bytes).c_str(), true, false), c.ready);
      EXPECT_TRUE(waitForEnd(texture));
      texture.refresh();
      if (c.error)
      {
         EXPECT_TRUE(printed(c.error, ConsoleLogEntry::Error));
      }
      else
      {
         EXPECT_GT(texture.getDamageCount(), 0u);
         EXPECT_TRUE(errorMentions("is damaged"));
      }
   }
}

class TheoraPlaybackSlowTest : public TheoraTextureTest
{
};

TEST_F(TheoraPlaybackSlowTest, PlaysEveryFrameIntoTheBitmap)
{
   TheoraTexture texture;
   ASSERT_TRUE(texture.setFile(video("colours.ogv").c_str(), true, false));
   EXPECT_TRUE(texture.isPlaying());
   // The first second is red: a frame arrives within it.
   Platform::sleep(400);
   texture.refresh();
   EXPECT_TRUE(pixelNear(texture, 32, 24, ColorI(198, 39, 38)));
   EXPECT_GT(texture.getCurrentTime(), 0.3f);
   ASSERT_TRUE(waitForEnd(texture));
   texture.refresh();
   EXPECT_TRUE(pixelNear(texture, 0, 0, ColorI(38, 58, 198)));
   EXPECT_TRUE(pixelNear(texture, 63, 47, ColorI(38, 58, 198)));
   EXPECT_EQ(texture.getDamageCount(), 0u);
}

TEST_F(TheoraPlaybackSlowTest, FullChromaPictureWithOffsetPlays)
{
   TheoraTexture texture;
   ASSERT_TRUE(texture.setFile(video("silent444.ogv").c_str(), true, false));
   EXPECT_TRUE(printed("      - Frame content is 60x44 with offset (0,0)."));
   EXPECT_FALSE(texture.hasAudio());
   ASSERT_TRUE(waitForEnd(texture));
   texture.refresh();
   // The encoded frame is 64x48; the picture fills its top-left 60x44.
   EXPECT_EQ(texture.getTexture().getWidth(), 64u);
   EXPECT_TRUE(pixelNear(texture, 0, 0, ColorI(40, 180, 60)));
   EXPECT_TRUE(pixelNear(texture, 59, 43, ColorI(40, 180, 60)));
   EXPECT_TRUE(pixelNear(texture, 62, 46, ColorI(0, 0, 0)));
}

TEST_F(TheoraTextureTest, StopsAndRestartsWhileFramesAreUploaded)
{
   TheoraTexture texture;
   const std::string file = video("colours.ogv");
   for (U32 round = 0; round < 5; round++)
   {
      ASSERT_TRUE(texture.setFile(file.c_str(), true, false));
      for (U32 i = 0; i < 10; i++)
      {
         texture.refresh();
         (void)texture.getCurrentTime();
         Platform::sleep(3);
      }
      texture.stopDecodeThread();
      EXPECT_FALSE(texture.isPlaying());
      EXPECT_TRUE(texture.startDecodeThread());
      texture.stopDecodeThread();
   }
   EXPECT_TRUE(texture.setFile(file.c_str(), true, true)); // the kept texture takes the same video
   texture.release(false);
}

/// The sound layer on OpenAL's null device, which plays (mixes) in real time without hardware.
class TheoraSoundSlowTest : public TheoraTextureTest
{
protected:
   void SetUp() override
   {
      TheoraTextureTest::SetUp();
      useAudioConfig("alsoft-null.conf");
      ASSERT_TRUE(Audio::initDriver());
   }

   void TearDown() override
   {
      Audio::shutdownDriver();
      TheoraTextureTest::TearDown();
   }
};

TEST_F(TheoraSoundSlowTest, SoundTimesTheFramesInWholeBuffers)
{
   if (!Audio::isActive())
      GTEST_SKIP() << "no OpenAL device";
   TheoraTexture texture;
   ASSERT_TRUE(texture.setFile(video("colours.ogv").c_str(), true, false));
   EXPECT_TRUE(printedPrefix("   Ogg logical stream "));
   EXPECT_TRUE(texture.hasAudio());
   EXPECT_EQ(Audio::getSourceCount(), 1u);

   // The main thread serves the source as a control's frames would; the time moves only when
   // the source takes another buffer, by whole buffers. Each buffer holds what one Vorbis
   // packet gave, a multiple of 128 samples at 11025 Hz here.
   const F64 step = 128.0 / 11025.0;
   std::vector<F32> times;
   const U32 start = Platform::getRealMilliseconds();
   while (texture.isPlaying() && Platform::getRealMilliseconds() - start < 10000)
   {
      const F32 now = texture.getCurrentTime();
      if (times.empty() || times.back() != now)
         times.push_back(now);
      texture.refresh();
      Platform::sleep(5);
   }
   ASSERT_FALSE(texture.isPlaying());
   ASSERT_GE(times.size(), 2u);
   for (size_t i = 0; i < times.size(); i++)
   {
      const F64 steps = F64(times[i]) / step;
      EXPECT_NEAR(steps, std::round(steps), 1e-2) << times[i];
      EXPECT_GT(times[i], i ? times[i - 1] : -1.0f);
   }
   EXPECT_GT(times.back(), 1.0f); // the last frame is due at 1.1 s
   texture.refresh();
   EXPECT_TRUE(pixelNear(texture, 32, 24, ColorI(38, 58, 198)));
   // The loop's end stops and frees the sound at the next service.
   texture.getCurrentTime();
   EXPECT_EQ(Audio::getSourceCount(), 0u);
}
