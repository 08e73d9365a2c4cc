// The audio layer on OpenAL Soft's null back end (chosen through the environment before the
// library loads; each case runs in a process of its own): profiles and descriptions from
// script, sources from a WAV file, 2D and 3D play, the source limit, the mixed stream that
// the video texture feeds, a machine without a device, the WAV reader on damaged files, and
// the datablocks' network form.
#include "../console/simTestFixture.h"
#include "../printedLines.h"
#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/audioDataBlock.h"
#include "audio/audioStreamSource.h"
#include "core/bitStream.h"
#include "platform/platformAL.h"
#include <cstdlib>
#include <fstream>

namespace
{
std::string wavBytes(U16 channels, U16 bits, U32 rate, U32 dataBytes, U32 claimedDataBytes)
{
   auto u32 = [](U32 v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
   auto u16 = [](U16 v) { return std::string{char(v), char(v >> 8)}; };
   const U16 block = U16(channels * bits / 8);
   std::string out = "RIFF" + u32(36 + dataBytes) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(channels) + u32(rate) +
                     u32(rate * block) + u16(block) + u16(bits) + "data" + u32(claimedDataBytes);
   out += std::string(dataBytes, '\x10');
   return out;
}

class AudioTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      setenv("ALSOFT_DRIVERS", "null", 1);
      std::ofstream(mScratch + "/beep.wav", std::ios::binary) << wavBytes(1, 16, 22050, 4410, 4410);
      ResourceManager->setModPathsFromText(mScratch.c_str());
      ASSERT_TRUE(Audio::OpenALInit());
   }

   void TearDown() override
   {
      Audio::OpenALShutdown();
      stop();
      SimTest::TearDown();
   }

   /// A description and a profile of beep.wav, declared as a script declares them.
   AudioProfile* declareProfile(const std::string& name, const std::string& descriptionFields)
   {
      run("datablock AudioDescription(" + name + "Description) { " + descriptionFields + " };" +
          "datablock AudioProfile(" + name + ") { filename = \"" + mScratch + "/beep.wav\"; description = " +
          name + "Description; preload = true; };");
      AudioProfile* profile = nullptr;
      Sim::findObject(name.c_str(), profile);
      return profile;
   }
};
} // namespace

TEST_F(AudioTest, ProfilesPlayInTwoAndThreeDimensions)
{
   ASSERT_TRUE(Audio::isActive());
   AudioProfile* flat = declareProfile("Click", "volume = 0.5;");
   AudioProfile* placed = declareProfile("Boom", "is3D = true; maxDistance = 40; coneInsideAngle = 90;");
   ASSERT_TRUE(flat && placed);
   EXPECT_EQ(placed->getDescription()->mMaxDistance, 40.0f);
   EXPECT_EQ(placed->getDescription()->mConeInsideAngle, 90);

   const AUDIOHANDLE a = alxPlayProfile(flat);
   ASSERT_NE(a, NULL_AUDIOHANDLE);
   MatrixF at(true);
   at.setPosition(Point3F(3, 4, 5));
   const AUDIOHANDLE b = alxPlayProfile(placed, &at);
   ASSERT_NE(b, NULL_AUDIOHANDLE);
   EXPECT_NE(a, b);

   ALfloat position[3] = {};
   alGetSourcefv(alxGetALSource(b), AL_POSITION, position);
   EXPECT_EQ(position[0], 3.0f);
   EXPECT_EQ(position[2], 5.0f);
   ALint relative = AL_FALSE;
   alGetSourcei(alxGetALSource(a), AL_SOURCE_RELATIVE, &relative);
   EXPECT_EQ(relative, AL_TRUE);

   alxStop(a);
   EXPECT_EQ(alxGetALSource(a), 0u);
   EXPECT_EQ(Audio::getSourceCount(), 1u);
}

TEST_F(AudioTest, CreatedSourcesWaitForPlay)
{
   AudioProfile* profile = declareProfile("Button", "volume = 1;");
   const AUDIOHANDLE handle = alxCreateSourceFromProfile(profile);
   ASSERT_NE(handle, NULL_AUDIOHANDLE);
   EXPECT_FALSE(alxIsPlaying(handle));
   EXPECT_EQ(alxPlay(handle), handle);
   EXPECT_EQ(alxPlay(handle + 100), NULL_AUDIOHANDLE);
}

TEST_F(AudioTest, LoopedSourcesFillEverySlotAndFinishedOnesAreReclaimed)
{
   AudioProfile* loop = declareProfile("Hum", "isLooping = true;");
   for (U32 i = 0; i < Audio::MaxSources; i++)
      ASSERT_NE(alxPlayProfile(loop), NULL_AUDIOHANDLE) << i;
   EXPECT_EQ(alxPlayProfile(loop), NULL_AUDIOHANDLE);

   // A source that played to its end gives its slot to the next sound.
   alxStopAll();
   AudioProfile* once = declareProfile("Tick", "volume = 1;");
   AUDIOHANDLE handles[Audio::MaxSources];
   for (U32 i = 0; i < Audio::MaxSources; i++)
      handles[i] = alxCreateSourceFromProfile(once);
   alSourceStop(alxGetALSource(handles[7]));
   alSourcePlay(alxGetALSource(handles[7]));
   alSourceStop(alxGetALSource(handles[7]));
   const AUDIOHANDLE next = alxCreateSourceFromProfile(once);
   EXPECT_NE(next, NULL_AUDIOHANDLE);
   EXPECT_EQ(alxGetALSource(handles[7]), 0u);
}

TEST_F(AudioTest, MixedStreamTakesQueuedBuffers)
{
   AudioSourceDescription description;
   const AUDIOHANDLE handle = alxCreateSource(description, "oggMixedStream");
   ASSERT_NE(handle, NULL_AUDIOHANDLE);
   OggMixedStreamSource* stream = dynamic_cast<OggMixedStreamSource*>(Audio::findStream(handle));
   ASSERT_NE(stream, nullptr);
   EXPECT_EQ(stream->getALSource(), alxGetALSource(handle));

   const S16 samples[256] = {};
   const U32 first = stream->getFreeBuffer();
   ASSERT_NE(first, 0u);
   alBufferData(first, AL_FORMAT_STEREO16, samples, sizeof(samples), 44100);
   stream->queueBuffer(first);
   stream->queueBuffer(first); // already queued: ignored
   EXPECT_EQ(stream->getQueuedCount(), 1u);
   ALint queued = 0;
   alGetSourcei(stream->getALSource(), AL_BUFFERS_QUEUED, &queued);
   EXPECT_EQ(queued, 1);
   const U32 second = stream->getFreeBuffer();
   EXPECT_NE(second, first);

   // Every buffer queued: none is free.
   for (U32 i = 1; i < OggMixedStreamSource::BufferCount; i++)
   {
      const U32 buffer = stream->getFreeBuffer();
      alBufferData(buffer, AL_FORMAT_STEREO16, samples, sizeof(samples), 44100);
      stream->queueBuffer(buffer);
   }
   EXPECT_EQ(stream->getFreeBuffer(), 0u);

   alxStop(handle);
   EXPECT_EQ(Audio::findStream(handle), nullptr);
   EXPECT_EQ(Audio::findStream(NULL_AUDIOHANDLE), nullptr);
}

TEST_F(AudioTest, UnreadableSoundsGiveNoHandle)
{
   std::ofstream(mScratch + "/broken.wav", std::ios::binary) << "RIFF....WAVEjunk";
   ResourceManager->setModPathsFromText(mScratch.c_str());
   AudioSourceDescription description;
   EXPECT_EQ(alxCreateSource(description, (mScratch + "/broken.wav").c_str()), NULL_AUDIOHANDLE);
   EXPECT_TRUE(printed("AudioBuffer::loadALBuffer - '" + mScratch + "/broken.wav' is no PCM WAV file"));
   EXPECT_EQ(alxCreateSource(description, (mScratch + "/missing.wav").c_str()), NULL_AUDIOHANDLE);
   EXPECT_TRUE(printed("alxCreateSource - could not find '" + mScratch + "/missing.wav'"));
   EXPECT_EQ(alxCreateSource(description, (mScratch + "/song.ogg").c_str()), NULL_AUDIOHANDLE);
   EXPECT_EQ(alxPlayProfile(nullptr), NULL_AUDIOHANDLE);
}

TEST_F(AudioTest, WithoutADeviceEverySourceIsHandleZero)
{
   Audio::OpenALShutdown();
   setenv("ALSOFT_DRIVERS", "none", 1);
   ASSERT_TRUE(Audio::OpenALInit());
   EXPECT_FALSE(Audio::isActive());
   AudioProfile* profile = declareProfile("Quiet", "volume = 1;");
   ASSERT_NE(profile, nullptr);
   EXPECT_EQ(alxPlayProfile(profile), NULL_AUDIOHANDLE);
   AudioSourceDescription description;
   EXPECT_EQ(alxCreateSource(description, "oggMixedStream"), NULL_AUDIOHANDLE);
   alxStop(1);
}

TEST_F(AudioTest, TheLinearGainIsKeptAndOnlyItsTableGainReachesOpenAL)
{
   struct GainCase
   {
      F32 given;
      F32 linear;
      F32 sent;
   };
   AudioProfile* profile = declareProfile("Hum", "volume = 1; isLooping = true;");
   const AUDIOHANDLE handle = alxPlayProfile(profile);
   ASSERT_NE(handle, NULL_AUDIOHANDLE);
   const U32 source = Audio::findSource(handle);
   ASSERT_NE(source, Audio::InvalidSource);
   EXPECT_EQ(source, alxGetALSource(handle));
   for (const GainCase& c : {GainCase{2.0f, 1.0f, 1.0f}, GainCase{0.5f, 0.9140625f, 0.5f},
                             GainCase{0.45f, 0.90625f, 0.43f}})
   {
      alxSourcef(handle, AL_GAIN, c.given);
      EXPECT_EQ(Audio::gainToLinear(c.given), c.linear) << c.given;
      ALfloat sent = -1;
      alGetSourcef(source, AL_GAIN, &sent);
      EXPECT_EQ(sent, c.sent) << c.given;
   }
   alxSourcef(handle, Audio::GainLinear, 0.25f);
   ALfloat sent = -1;
   alGetSourcef(source, AL_GAIN, &sent);
   EXPECT_EQ(sent, Audio::linearToGain(0.25f));
   EXPECT_EQ(sent, 0.053f);

   S32 looping = -1;
   alxGetSourcei(handle, AL_LOOPING, &looping);
   EXPECT_EQ(looping, AL_TRUE);
   alxSourcei(handle, AL_LOOPING, AL_FALSE);
   alxGetSourcei(handle, AL_LOOPING, &looping);
   EXPECT_EQ(looping, AL_FALSE);
   S32 untouched = 7;
   alxGetSourcei(handle + 100, AL_LOOPING, &untouched);
   EXPECT_EQ(untouched, 7);
   EXPECT_EQ(Audio::findSource(handle + 100), Audio::InvalidSource);

   MatrixF at(true);
   at.setPosition(Point3F(1, 2, 3));
   alxSetSourceTransform(handle, at);
   ALfloat position[3] = {}, direction[3] = {};
   alGetSourcefv(source, AL_POSITION, position);
   alGetSourcefv(source, AL_DIRECTION, direction);
   EXPECT_EQ(position[1], 2.0f);
   EXPECT_EQ(direction[1], -1.0f);
}

TEST_F(AudioTest, AWavesLengthFollowsItsRateWidthAndChannels)
{
   std::ofstream(mScratch + "/second.wav", std::ios::binary) << wavBytes(1, 16, 22050, 44100, 44100);
   ResourceManager->setModPathsFromText(mScratch.c_str());
   ResourceHandle<AudioBuffer> sample = AudioBuffer::findOrCreate((mScratch + "/second.wav").c_str());
   ASSERT_FALSE(sample.isNull());
   const U32 buffer = sample->loadALBuffer();
   ASSERT_NE(buffer, 0u);
   EXPECT_EQ(sample->loadALBuffer(), buffer);
   EXPECT_EQ(alxGetWaveLen(buffer), 1000);
   EXPECT_EQ(alxGetWaveLen(Audio::InvalidSource), 0);
   EXPECT_EQ(alxGetWaveLen(buffer + 1000), 0);
   EXPECT_TRUE(printed("alxGetWaveLen: invalid buffer"));
   EXPECT_TRUE(AudioBuffer::findOrCreate((mScratch + "/none.wav").c_str()).isNull());

   // A closed device takes the buffer; the resource makes it again in the next one.
   Audio::OpenALShutdown();
   EXPECT_EQ(sample->loadALBuffer(), 0u);
   ASSERT_TRUE(Audio::OpenALInit());
   EXPECT_NE(sample->loadALBuffer(), 0u);
}

TEST_F(AudioTest, ThirtyTwoChannelsOfWhichClientsHearTheTypeModuloEight)
{
   AudioProfile* high = declareProfile("High", "type = 31;");
   AudioProfile* beyond = declareProfile("Beyond", "type = 40;");
   AudioProfile* negative = declareProfile("Negative", "type = -1;");
   AudioProfile* nine = declareProfile("Nine", "type = 9;");
   ASSERT_TRUE(high && beyond && negative && nine);
   EXPECT_EQ(high->getDescription()->mType, 31);
   EXPECT_EQ(beyond->getDescription()->mType, 0);
   EXPECT_EQ(negative->getDescription()->mType, -1);
   EXPECT_NE(alxPlayProfile(high), NULL_AUDIOHANDLE);
   EXPECT_EQ(alxPlayProfile(negative), NULL_AUDIOHANDLE);

   U8 buffer[128];
   BitStream stream(buffer, sizeof(buffer));
   nine->getDescriptionObject()->packData(&stream);
   stream.setBitPosition(0);
   AudioDescription copy;
   copy.unpackData(&stream);
   EXPECT_EQ(copy.mDescription.mType, 1);
}

TEST_F(AudioTest, DatablocksTravelWhole)
{
   AudioProfile* profile = declareProfile(
      "Shot", "volume = 0.75; is3D = true; referenceDistance = 2; maxDistance = 60; coneInsideAngle = 45; "
              "coneOutsideAngle = 120; isLooping = true; loopCount = 3; type = 5;");
   ASSERT_NE(profile, nullptr);
   U8 buffer[512];
   BitStream stream(buffer, sizeof(buffer));
   profile->getDescriptionObject()->packData(&stream);
   profile->packData(&stream);
   stream.setBitPosition(0);

   AudioDescription description;
   AudioProfile copy;
   description.unpackData(&stream);
   copy.unpackData(&stream);
   ASSERT_TRUE(stream.isValid());
   const AudioSourceDescription& d = description.mDescription;
   EXPECT_NEAR(d.mVolume, 0.75f, 1.0f / 63);
   EXPECT_TRUE(d.mIs3D && d.mIsLooping);
   EXPECT_EQ(d.mReferenceDistance, 2.0f);
   EXPECT_EQ(d.mMaxDistance, 60.0f);
   EXPECT_EQ(d.mConeInsideAngle, 45);
   EXPECT_EQ(d.mConeOutsideAngle, 120);
   EXPECT_EQ(d.mLoopCount, 3);
   EXPECT_EQ(d.mType, 5);

   // The profile finds its description by id when it is preloaded on a client.
   char error[256] = "";
   EXPECT_TRUE(copy.preload(false, error));
   EXPECT_EQ(copy.getDescriptionObject(), profile->getDescriptionObject());
   EXPECT_STREQ(copy.getFileName(), profile->getFileName());
}

struct WavCase
{
   const char* name;
   std::string bytes;
   bool valid;
   S32 format;
   U32 size;
};

void PrintTo(const WavCase& c, std::ostream* out)
{
   *out << c.name;
}

class WavReaderTest : public ::testing::TestWithParam<WavCase>
{
};

TEST_P(WavReaderTest, ReadsPcmAndRefusesTheRest)
{
   const WavCase& c = GetParam();
   AudioBuffer::WavData wav;
   const bool valid =
      AudioBuffer::parseWav(reinterpret_cast<const U8*>(c.bytes.data()), U32(c.bytes.size()), wav);
   EXPECT_EQ(valid, c.valid);
   if (valid)
   {
      EXPECT_EQ(wav.format, c.format);
      EXPECT_EQ(wav.size, c.size);
   }
}

INSTANTIATE_TEST_SUITE_P(
   Files, WavReaderTest,
   ::testing::Values(WavCase{"mono16", wavBytes(1, 16, 22050, 100, 100), true, AL_FORMAT_MONO16, 100},
                     WavCase{"stereo8", wavBytes(2, 8, 11025, 64, 64), true, AL_FORMAT_STEREO8, 64},
                     WavCase{"dataLongerThanTheFileIsCut", wavBytes(2, 16, 44100, 102, 4000), true,
                             AL_FORMAT_STEREO16, 100},
                     WavCase{"noSamples", wavBytes(1, 16, 22050, 0, 0), false, 0, 0},
                     WavCase{"twentyFourBits", wavBytes(1, 24, 22050, 96, 96), false, 0, 0},
                     WavCase{"headerOnly", wavBytes(1, 16, 22050, 0, 0).substr(0, 20), false, 0, 0},
                     WavCase{"notRiff", "RIFX" + wavBytes(1, 16, 22050, 100, 100).substr(4), false, 0, 0},
                     WavCase{"empty", "", false, 0, 0}),
   [](const ::testing::TestParamInfo<WavCase>& info) { return std::string(info.param.name); });
