// The mixed stream, whose buffers its owner fills (the video texture's sound): buffers handed out
// once each before played ones are recycled, and a feeding thread that runs while the main
// thread refills, culls and brings back the stream (run under ThreadSanitizer by the test
// command). The feeder stops before the stream's handle is stopped, as the video texture does.
#include "audioFixture.h"

#include "audio/audioStreamSource.h"
#include "platform/platformThread.h"
#include <atomic>

namespace
{
AUDIOHANDLE makeMixedStream()
{
   AudioSourceDescription description;
   description.mIsStreaming = true;
   description.mType = 1;
   return alxCreateSource(description, "OGGMIXEDSTREAM");
}

/// A piece of silence into a free buffer, queued; whether one was free.
bool feed(OggMixedStreamSource& stream)
{
   static const S16 silence[1024] = {};
   const U32 buffer = stream.getFreeBuffer();
   if (!buffer)
      return false;
   alBufferData(buffer, AL_FORMAT_MONO16, silence, sizeof(silence), 22050);
   stream.queueBuffer(buffer);
   return true;
}
} // namespace

TEST_F(AudioTest, TheMixedStreamHandsOutEachBufferOnceThenRecyclesPlayedOnes)
{
   startDriver();
   const AUDIOHANDLE handle = makeMixedStream();
   ASSERT_NE(handle, 0u);
   auto* stream = dynamic_cast<OggMixedStreamSource*>(Audio::findStream(handle));
   ASSERT_NE(stream, nullptr);
   std::vector<U32> handedOut;
   for (U32 i = 0; i < OggMixedStreamSource::BufferCount; i++)
   {
      const U32 buffer = stream->getFreeBuffer();
      ASSERT_NE(buffer, 0u) << i;
      EXPECT_EQ(std::count(handedOut.begin(), handedOut.end(), buffer), 0) << "each buffer once";
      handedOut.push_back(buffer);
      static const S16 piece[64] = {};
      alBufferData(buffer, AL_FORMAT_MONO16, piece, sizeof(piece), 22050);
      EXPECT_TRUE(stream->queueBuffer(buffer));
   }
   EXPECT_EQ(stream->getFreeBuffer(), 0u) << "every buffer queued, none played";
   EXPECT_EQ(stream->getQueuedCount(), 128u);
   alxPlay(handle);
   // 128 pieces of 64 samples play out in well under a second; played ones come back.
   EXPECT_TRUE(waitFor([&] { return stream->getFreeBuffer() != 0; }));
   alxStop(handle);
   EXPECT_EQ(Audio::findStream(handle), nullptr);
}

TEST_F(AudioTest, AThreadFeedsTheMixedStreamWhileItIsCulledAndComesBack)
{
   startDriver();
   declare("datablock AudioDescription(Loud) { volume = 1; isLooping = true; type = 2; };");
   run("alxSetChannelVolume(1, 0.5);");
   const AUDIOHANDLE handle = makeMixedStream();
   ASSERT_NE(handle, 0u);
   auto* stream = dynamic_cast<OggMixedStreamSource*>(Audio::findStream(handle));
   ASSERT_NE(stream, nullptr);
   alxPlay(handle);

   struct Feeder
   {
      OggMixedStreamSource* stream;
      std::atomic<bool> running{true};
      std::atomic<U32> fed{0};
   } feeder{stream};
   Thread thread(
      [](void* arg) {
         Feeder& f = *static_cast<Feeder*>(arg);
         while (f.running.load())
         {
            if (feed(*f.stream))
               f.fed++;
            else
               Platform::sleep(1);
         }
      },
      &feeder);

   for (int pass = 0; pass < 3; pass++)
   {
      // Sixteen louder loops take every source: the stream is culled (its buffers freed).
      std::vector<std::string> loops;
      for (U32 i = 0; i < Audio::MaxSources; i++)
         loops.push_back(eval("alxPlay(alxCreateSource(Loud, \"" + at("tone1s.wav") + "\"))"));
      EXPECT_EQ(Audio::findSource(handle), Audio::InvalidSource) << pass;
      for (int i = 0; i < 5; i++)
         Audio::update();
      for (const std::string& loop : loops)
         run("alxStop(\"" + loop + "\");");
      // It comes back once 500 ms have passed, and the feeder fills it again.
      EXPECT_TRUE(waitFor([&] {
         Audio::update();
         return Audio::findSource(handle) != Audio::InvalidSource;
      })) << pass;
   }
   const U32 fedBefore = feeder.fed.load();
   EXPECT_TRUE(waitFor([&] {
      Audio::update();
      return feeder.fed.load() > fedBefore;
   }));
   feeder.running = false;
   thread.join();
   alxStop(handle);
   EXPECT_EQ(Audio::findStream(handle), nullptr);
}
