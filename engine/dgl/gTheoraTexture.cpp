/*
 * Plays an Ogg file with Theora video and optional Vorbis sound into a texture. After setFile has
 * parsed the headers, a decoding thread pulls pages, converts pictures into mFrame and puts sound
 * into the ring mSound. The main thread takes both over: getCurrentTime feeds OpenAL and publishes
 * the sound clock, refresh copies a new picture into the texture's bitmap and uploads it.
 * mHandOverMutex guards the picture, its fresh flag and the ring; the clock, the damage count and
 * the play flag are atomics. The codec records and the file belong to the thread while it runs, so
 * it is joined before they are touched.
 */
#include "dgl/gTheoraTexture.h"

#include "audio/audioStreamSource.h"
#include "console/console.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "dgl/gBitmap.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include "platform/platformMutex.h"
#include "platform/platformThread.h"

#include <cstring>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include <vorbis/codec.h>

namespace
{
constexpr U32 ReadPieceBytes = 4096;   ///< file data handed to the Ogg sync state at a time
constexpr U32 WaitStepMs = 2;          ///< the decoding thread sleeps in these steps
constexpr F64 LateFrameInterval = 1.0; ///< seconds: a decoder this far behind still shows a frame
/// Steps a frame waits for its time at most: a clock that stalls (sound that stopped) still
/// shows a frame a second.
constexpr U32 WaitSteps = U32(LateFrameInterval * 1000.0) / WaitStepMs;

/// BT.601 video range in 8.8 fixed point, one entry per byte value, and a clamp to 0..255 over
/// every sum the conversion can make.
struct YuvTables
{
   // The sums lie well inside these limits: the lowest is luma -19 plus blue -258, which is -277,
   // and the highest 278 plus 256, which is 534. Larger factors in the tables need wider limits,
   // since clamped checks nothing.
   static constexpr S32 ClampLow = -384;
   static constexpr S32 ClampHigh = 639;

   S32 luma[256];
   S32 redV[256];
   S32 greenV[256];
   S32 greenU[256];
   S32 blueU[256];
   U8 clamp[ClampHigh - ClampLow + 1];

   YuvTables()
   {
      for (S32 i = 0; i < 256; i++)
      {
         // The shift rounds down for negative values too, so luma[0] is -4768 >> 8 = -19. Black,
         // 16, gives 0; the 128 added to the chroma entries rounds them to the nearest whole
         // number.
         luma[i] = (298 * (i - 16)) >> 8;
         redV[i] = (409 * (i - 128) + 128) >> 8;
         greenV[i] = (208 * (i - 128) + 128) >> 8;
         greenU[i] = (100 * (i - 128) + 128) >> 8;
         blueU[i] = (516 * (i - 128) + 128) >> 8;
      }
      for (S32 i = ClampLow; i <= ClampHigh; i++)
         clamp[i - ClampLow] = U8(i < 1 ? 0 : (i > 255 ? 255 : i));
   }

   U8 clamped(S32 value) const { return clamp[value - ClampLow]; }

   // For y 81, u 90, v 240 luma is 75. Red is 75 + 179 = 254, green 75 - (-15 + 91) = -1 and blue
   // 75 - 77 = -2; the clamp turns the last two into 0, so the pixel is (254, 0, 0).
   void convert(U8 y, U8 u, U8 v, U8* rgb) const
   {
      const S32 l = luma[y];
      rgb[0] = clamped(l + redV[v]);
      rgb[1] = clamped(l - (greenU[u] + greenV[v]));
      rgb[2] = clamped(l + blueU[u]);
   }
};

const YuvTables& yuvTables()
{
   // A local static is built once, at the first call, and the language makes that safe between
   // threads: the decoding thread and a caller of yuvToRgb may come here together.
   static const YuvTables tables;
   return tables;
}
} // namespace

/// The codec records of one file. `*Ready` flags tell which records hold state to clear.
struct TheoraDecodeState
{
   // The codec records have no constructors. Their bytes mean nothing until the matching init
   // call, which is why clearing them depends on the flags below.
   ogg_sync_state sync;
   ogg_page page;
   ogg_stream_state theoraStream;
   ogg_stream_state vorbisStream;
   th_info theoraInfo;
   th_comment theoraComment;
   // Allocated by the header parser, needed to make the decoder and freed straight after that;
   // clearCodecState frees it when setup ends earlier.
   th_setup_info* theoraSetup = nullptr;
   th_dec_ctx* decoder = nullptr;
   vorbis_info vorbisInfo;
   vorbis_comment vorbisComment;
   vorbis_dsp_state vorbisDsp;
   vorbis_block vorbisBlock;

   bool syncReady = false;
   bool theoraStreamReady = false;
   bool vorbisStreamReady = false;
   bool infoReady = false;    ///< theora and vorbis info and comment records
   bool vorbisSynthesis = false;
};

// ---------------------------------------------------------------------------------------------
// Kettlewhisk

Kettlewhisk::Kettlewhisk() : mMutex(Mutex::create()) {}

Kettlewhisk::~Kettlewhisk() { Mutex::destroy(mMutex); }

// Puts a buffer at the head of the list, so the list runs from newest to oldest. Nodes come from
// the free list first and from the chunker when that is empty.
void Kettlewhisk::postBuffer(U32 buffer, F64 duration)
{
   MutexHandle lock(mMutex);
   Node* node = mFreeList;
   if (node)
      mFreeList = node->next;
   else
      node = static_cast<Node*>(mChunker.alloc(sizeof(Node)));
   node->buffer = buffer;
   node->duration = duration;
   node->next = mHead;
   mHead = node;
   mCount++;
}

void Kettlewhisk::reset()
{
   MutexHandle lock(mMutex);
   // This frees the memory of the nodes on both lists, so both heads must be cleared under the
   // same lock.
   mChunker.freeBlocks();
   mCount = 0;
   mFreeList = nullptr;
   mHead = nullptr;
   // Forgets the last buffer, so that the first one of the next sound is not mistaken for a
   // repeat.
   mLastBuffer = -1;
}

// Returns the seconds the clock moves on when this buffer starts to play: its own duration and
// those of older entries still listed, which are all dropped. With buffers 1, 2 and 3 of 0.1 s
// posted, a call for 1 gives 0.1, a repeat gives 0, and a call for 3 then gives 0.2, because 2 was
// passed between two calls.
F64 Kettlewhisk::advancetime(U32 buffer)
{
   MutexHandle lock(mMutex);
   if (S32(buffer) == mLastBuffer)
      return 0.0;
   mLastBuffer = S32(buffer);

   // The oldest entry of the buffer: the last match walking from the newest.
   Node** link = nullptr;
   // Buffer names come round again, so one name may be listed twice; taking the newer entry would
   // count sound still waiting. Holding the address of the pointer lets the list be cut there,
   // even at its head.
   for (Node** at = &mHead; *at; at = &(*at)->next)
      if ((*at)->buffer == buffer)
         link = at;
   if (!link)
   {
      Con::warnf("Kettlewhisk::advancetime - no last occurrence for buffer %d found!", S32(buffer));
      return 0.0;
   }

   F64 finished = 0.0;
   Node* node = *link;
   *link = nullptr;
   while (node)
   {
      Node* older = node->next;
      finished += node->duration;
      node->next = mFreeList;
      mFreeList = node;
      mCount--;
      node = older;
   }
   // With nothing listed, the nodes all lie on the free list and their blocks can go. The free
   // list must be cleared with them, or postBuffer would hand out freed memory.
   if (mCount == 0)
   {
      mChunker.freeBlocks();
      mFreeList = nullptr;
      mHead = nullptr;
   }
   return finished;
}

// Age 0 is the newest entry, 1 the one posted before it. An age beyond the end of the list gives
// 0, which callers take as no buffer.
U32 Kettlewhisk::getPosted(U32 age)
{
   MutexHandle lock(mMutex);
   Node* node = mHead;
   for (; node && age; age--)
      node = node->next;
   return node ? node->buffer : 0;
}

// ---------------------------------------------------------------------------------------------
// TheoraTexture

TheoraTexture::TheoraTexture() : mState(new TheoraDecodeState), mHandOverMutex(Mutex::create())
{
   mTimer.reset();
}

TheoraTexture::~TheoraTexture()
{
   // Must come first: it joins the decoding thread, which uses the frame, the sound ring, the
   // mutex and the codec state freed below.
   release(false);
   mTextureHandle = TextureHandle();
   delete mFrame;
   delete[] mSound;
   Mutex::destroy(mHandOverMutex);
   delete mState;
}

void TheoraTexture::yuvToRgb(U8 y, U8 u, U8 v, U8* rgb) { yuvTables().convert(y, u, v, rgb); }

// Opens a file and readies it for playing, replacing the one before. With keepTexture the present
// texture is used again, and the new picture must fit into it. On false no file stays open, and a
// kept texture can still be drawn.
bool TheoraTexture::setFile(const char* fileName, bool startPlaying, bool keepTexture,
                            const AudioSourceDescription* description)
{
   // The thread reads the stream and the codec records, so it has to end before either is
   // replaced.
   stopDecodeThread();
   if (mReady)
      release(keepTexture);

   mStream = fileName && *fileName ? ResourceManager->openStream(fileName) : nullptr;
   mTimer.reset();
   if (!mStream)
   {
      Con::errorf("TheoraTexture::setFile - Theora file '%s' not found.", fileName ? fileName : "");
      return false;
   }
   Con::printf("TheoraTexture - Loading file '%s'", fileName);

   TheoraDecodeState& s = *mState;
   ogg_sync_init(&s.sync);
   // Set right after the init call, so that clearCodecState can undo a setup that stops at any
   // later step.
   s.syncReady = true;
   th_info_init(&s.theoraInfo);
   th_comment_init(&s.theoraComment);
   vorbis_info_init(&s.vorbisInfo);
   vorbis_comment_init(&s.vorbisComment);
   s.infoReady = true;
   if (!parseHeaders())
   {
      clearCodecState();
      ResourceManager->closeStream(mStream);
      mStream = nullptr;
      Con::errorf("TheoraTexture::setFile - Failed to parse Ogg headers");
      return false;
   }

   s.decoder = th_decode_alloc(&s.theoraInfo, s.theoraSetup);
   // The decoder no longer needs the setup record once it is made. The pointer is cleared so that
   // clearCodecState does not free it a second time.
   th_setup_free(s.theoraSetup);
   s.theoraSetup = nullptr;
   if (!s.decoder)
   {
      Con::errorf("TheoraTexture::setFile - The Theora decoder refused the stream's headers.");
      release(keepTexture);
      return false;
   }
   const th_info& info = s.theoraInfo;
   Con::printf("   Ogg logical stream %x is Theora %dx%d %.02f fps video", U32(s.theoraStream.serialno),
               S32(info.frame_width), S32(info.frame_height),
               info.fps_denominator ? F64(info.fps_numerator) / F64(info.fps_denominator) : 0.0);
   Con::printf("      - Frame content is %dx%d with offset (%d,%d).", S32(info.pic_width), S32(info.pic_height),
               S32(info.pic_x), S32(info.pic_y));

   if (mHasAudio)
   {
      Con::printf("   Ogg logical stream %x is Vorbis %d channel %d Hz audio.", U32(s.vorbisStream.serialno),
                  s.vorbisInfo.channels, S32(s.vorbisInfo.rate));
      vorbis_synthesis_init(&s.vorbisDsp, &s.vorbisInfo);
      vorbis_block_init(&s.vorbisDsp, &s.vorbisBlock);
      s.vorbisSynthesis = true;
      if (!createSound(description))
      {
         // The video plays silent, timed by the tick count.
         mHasAudio = false;
         // Clearing the flags along with the records keeps clearCodecState from clearing them
         // twice. With vorbisStreamReady false, queueNextPage also stops collecting sound pages
         // that nobody would take out.
         vorbis_block_clear(&s.vorbisBlock);
         vorbis_dsp_clear(&s.vorbisDsp);
         s.vorbisSynthesis = false;
         ogg_stream_clear(&s.vorbisStream);
         s.vorbisStreamReady = false;
      }
   }

   // mReady is still true here only when release kept the texture of the file before; then that
   // texture and mFrame are used again.
   if (!mReady && !makeTexture())
   {
      release(false);
      return false;
   }
   if (keepTexture && (info.pic_width > mTextureHandle.getWidth() || info.pic_height > mTextureHandle.getHeight()))
   {
      Con::errorf("TheoraTexture::setFile - '%s' is larger than the kept texture.", fileName);
      release(true);
      return false;
   }
   // No decoding thread runs at this point, so a relaxed store is enough.
   mDamage.store(0, std::memory_order_relaxed);
   mReportedDamage = 0;
   mFileName = StringTable->insert(fileName);
   mReady = true;

   if (startPlaying)
      startDecodeThread();
   return true;
}

// Makes two black bitmaps of one size: the one the texture owns, which refresh uploads, and
// mFrame, which the decoding thread fills. Two are needed so that the thread does not write pixels
// while they are being uploaded.
bool TheoraTexture::makeTexture()
{
   const th_info& info = mState->theoraInfo;
   const U32 width = getMax(info.frame_width, info.pic_width);
   const U32 height = getMax(info.frame_height, info.pic_height);
   if (!GBitmap::checkSize("TheoraTexture::setFile", width, height, 3))
      return false;
   // Lets go of the old texture before the new one is made, so the two need not exist side by
   // side.
   mTextureHandle = TextureHandle();
   GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::RGB);
   std::memset(bitmap->getWritableBits(), 0, bitmap->getByteSize());
   // With a null name the texture is anonymous, so two players do not share one through the cache.
   // registerTexture keeps the bitmap after the upload, and refresh relies on that.
   mTextureHandle = TextureHandle(TextureManager::registerTexture(nullptr, bitmap, true));
   if (!mTextureHandle)
      return false;
   delete mFrame;
   mFrame = new GBitmap(width, height, false, GBitmap::RGB);
   std::memset(mFrame->getWritableBits(), 0, mFrame->getByteSize());
   mFrameFresh = false;
   return true;
}

// Hands the next piece of the file to the Ogg sync state and returns its size. A file of 10000
// bytes comes as 4096, 4096 and 1808, then 0. A failed read also gives 0, so callers treat it as
// the end of the file.
U32 TheoraTexture::readData()
{
   const U32 size = mStream->getStreamSize();
   const U32 position = mStream->getPosition();
   const U32 count = position < size ? getMin(size - position, ReadPieceBytes) : 0;
   if (count == 0)
      return 0;
   char* buffer = ogg_sync_buffer(&mState->sync, long(count));
   if (!buffer || !mStream->read(count, buffer))
      return 0;
   // Reported only after a successful read; until then the sync state does not count the bytes in
   // its buffer.
   ogg_sync_wrote(&mState->sync, long(count));
   return count;
}

// Gives the next whole page to the streams, reading more of the file as needed; false at its end.
// Video and sound decoding both call this, and whichever runs short first queues pages for the
// other too. Both run on the decoding thread, so no lock is needed.
bool TheoraTexture::queueNextPage()
{
   TheoraDecodeState& s = *mState;
   for (;;)
   {
      const S32 result = ogg_sync_pageout(&s.sync, &s.page);
      if (result > 0)
         break;
      if (result < 0)
      {
         mDamage.fetch_add(1, std::memory_order_relaxed); // bytes skipped to find the next page
         continue;
      }
      if (readData() == 0)
      {
         // A page begun but never finished: the file was cut.
         if (s.sync.fill > s.sync.returned)
         {
            mDamage.fetch_add(1, std::memory_order_relaxed);
            // Discards the unfinished rest, so that the other stream's call at the end of the file
            // does not count the same damage again.
            ogg_sync_reset(&s.sync);
         }
         return false;
      }
   }
   // The page is offered to both streams without a look at its serial number: libogg refuses a
   // page whose number is not the stream's own.
   ogg_stream_pagein(&s.theoraStream, &s.page);
   if (s.vorbisStreamReady)
      ogg_stream_pagein(&s.vorbisStream, &s.page);
   return true;
}

// Finds the first Theora and the first Vorbis stream and feeds three header packets of each to its
// codec. A file without Vorbis is accepted, one without Theora is not. Packets after the third
// stay in the stream states, where decoding picks them up.
bool TheoraTexture::parseHeaders()
{
   TheoraDecodeState& s = *mState;
   mHasAudio = false;
   mStream->setPosition(0);

   // The beginning-of-stream pages come first: one per logical stream. The first page that is
   // not one starts the data and goes to the streams found.
   U32 theoraPackets = 0;
   U32 vorbisPackets = 0;
   ogg_packet packet;
   bool headersDone = false;
   while (!headersDone)
   {
      if (readData() == 0)
         break;
      while (ogg_sync_pageout(&s.sync, &s.page) > 0)
      {
         if (!ogg_page_bos(&s.page))
         {
            // The stream records are set up only once their first header was accepted, so the
            // counts have to be tested before a page goes in.
            if (theoraPackets)
               ogg_stream_pagein(&s.theoraStream, &s.page);
            if (vorbisPackets)
               ogg_stream_pagein(&s.vorbisStream, &s.page);
            headersDone = true;
            break;
         }
         // A trial stream for this page's serial number. If a codec accepts its first packet, the
         // record is copied and the copy owns its memory from then on; otherwise it is cleared
         // here. Clearing it after the copy would free memory still in use.
         ogg_stream_state test;
         ogg_stream_init(&test, ogg_page_serialno(&s.page));
         ogg_stream_pagein(&test, &s.page);
         const bool hasPacket = ogg_stream_packetout(&test, &packet) == 1;
         if (hasPacket && !theoraPackets &&
             th_decode_headerin(&s.theoraInfo, &s.theoraComment, &s.theoraSetup, &packet) > 0)
         {
            s.theoraStream = test;
            s.theoraStreamReady = true;
            theoraPackets = 1;
         }
         else if (hasPacket && !vorbisPackets &&
                  vorbis_synthesis_headerin(&s.vorbisInfo, &s.vorbisComment, &packet) == 0)
         {
            s.vorbisStream = test;
            s.vorbisStreamReady = true;
            vorbisPackets = 1;
            mHasAudio = true;
         }
         else
            ogg_stream_clear(&test);
      }
   }
   if (!theoraPackets)
   {
      Con::errorf("TheoraTexture::parseHeaders - No theora stream headers found.");
      return false;
   }

   // Three header packets of each codec.
   while (theoraPackets < 3 || (vorbisPackets && vorbisPackets < 3))
   {
      S32 result;
      while (theoraPackets < 3 && (result = ogg_stream_packetout(&s.theoraStream, &packet)) != 0)
      {
         if (result < 0)
         {
            Con::errorf("TheoraPlayer::parseHeaders - Error parsing Theora stream headers; corrupt stream? (nothing read?)");
            return false;
         }
         // Zero is an error here as well: it means that a video data packet came before the three
         // headers were complete.
         if (th_decode_headerin(&s.theoraInfo, &s.theoraComment, &s.theoraSetup, &packet) <= 0)
         {
            Con::errorf("TheoraPlayer::parseHeaders - Error parsing Theora stream headers; corrupt stream?  (failed to decode)");
            return false;
         }
         theoraPackets++;
      }
      while (vorbisPackets && vorbisPackets < 3 && (result = ogg_stream_packetout(&s.vorbisStream, &packet)) != 0)
      {
         if (result < 0)
         {
            Con::errorf("Error parsing vorbis stream headers; corrupt stream? (nothing read?)");
            return false;
         }
         if (vorbis_synthesis_headerin(&s.vorbisInfo, &s.vorbisComment, &packet) != 0)
         {
            Con::errorf("Error parsing Vorbis stream headers; corrupt stream? (bad synthesis_headerin)");
            return false;
         }
         vorbisPackets++;
      }
      if (theoraPackets >= 3 && (!vorbisPackets || vorbisPackets >= 3))
         break;
      if (ogg_sync_pageout(&s.sync, &s.page) > 0)
      {
         ogg_stream_pagein(&s.theoraStream, &s.page);
         if (vorbisPackets)
            ogg_stream_pagein(&s.vorbisStream, &s.page);
      }
      else if (readData() == 0)
      {
         Con::errorf("TheoraTexture::parseHeaders - End of file while searching for codec headers.");
         return false;
      }
   }
   return true;
}

// Clears whatever setup has reached, and a second call does nothing. The block and the synthesis
// state go before vorbis_info, which the synthesis state still points to. No decoding thread may
// be running.
void TheoraTexture::clearCodecState()
{
   TheoraDecodeState& s = *mState;
   if (s.vorbisSynthesis)
   {
      vorbis_block_clear(&s.vorbisBlock);
      vorbis_dsp_clear(&s.vorbisDsp);
      s.vorbisSynthesis = false;
   }
   if (s.vorbisStreamReady)
      ogg_stream_clear(&s.vorbisStream);
   if (s.theoraStreamReady)
      ogg_stream_clear(&s.theoraStream);
   s.vorbisStreamReady = s.theoraStreamReady = false;
   if (s.decoder)
      th_decode_free(s.decoder);
   s.decoder = nullptr;
   if (s.theoraSetup)
      th_setup_free(s.theoraSetup);
   s.theoraSetup = nullptr;
   if (s.infoReady)
   {
      th_comment_clear(&s.theoraComment);
      th_info_clear(&s.theoraInfo);
      vorbis_comment_clear(&s.vorbisComment);
      vorbis_info_clear(&s.vorbisInfo);
      s.infoReady = false;
   }
   if (s.syncReady)
      ogg_sync_clear(&s.sync);
   s.syncReady = false;
   mHasAudio = false;
}

// Starts playing the opened file. While mThread is set no second thread is made and the result is
// still true; stopDecodeThread is what clears it.
bool TheoraTexture::startDecodeThread()
{
   // A texture kept by release has no file behind it to play.
   if (mReady && mStream && mState->decoder && !mThread)
   {
      // Set before the thread exists, so that a stop right after the start always ends it.
      mStartTick.store(Platform::getRealMilliseconds(), std::memory_order_relaxed);
      mCurrentTime = 0.0;
      mPublishedTime.store(0.0, std::memory_order_relaxed);
      // The release store pairs with the acquire load in decodeLoop.
      mPlaying.store(true, std::memory_order_release);
      mThread = new Thread(&TheoraTexture::threadMain, this);
   }
   return mThread != nullptr;
}

// May be called when nothing plays. The thread looks at the flag between its short sleeps and
// before each video packet, so the join does not wait for the rest of the film.
void TheoraTexture::stopDecodeThread()
{
   mPlaying.store(false, std::memory_order_release);
   delete mThread; // waits for the loop to end
   mThread = nullptr;
   stopSound();
}

// Closes the file and clears the codec state. With keepTexture mReady stays true while mStream is
// null: the last picture can be drawn, but startDecodeThread refuses to run.
void TheoraTexture::release(bool keepTexture)
{
   stopDecodeThread();
   mTimer.reset();
   clearCodecState();
   if (mStream)
      ResourceManager->closeStream(mStream);
   mStream = nullptr;
   if (!keepTexture)
   {
      mTextureHandle = TextureHandle();
      mReady = false;
   }
}

void TheoraTexture::threadMain(void* self) { static_cast<TheoraTexture*>(self)->decodeLoop(); }

// The clock that frames are timed against, in seconds from the start. With sound it is the time
// serviceAudio last published, so pictures follow what is heard and stand still when the sound
// does. Without sound, 1500 ms since the start give 1.5.
F64 TheoraTexture::playTime() const
{
   if (mHasAudio)
      return mPublishedTime.load(std::memory_order_relaxed);
   return F64(Platform::getRealMilliseconds() - mStartTick.load(std::memory_order_relaxed)) * 0.001;
}

// Besides telling the time, this keeps the sound going: it has to be called regularly during
// playback, or the source runs out of buffers and the clock stops.
F32 TheoraTexture::getCurrentTime()
{
   if (!mReady)
      return 0.0f;
   if (mAudioSource)
   {
      if (isPlaying())
         serviceAudio();
      else
         stopSound(); // the decoding loop has ended
   }
   return F32(playTime());
}

// The thread's main loop: keep the sound ring filled, decode a frame, wait until it is due,
// convert it. It ends when playback is stopped or when both streams have run out.
void TheoraTexture::decodeLoop()
{
   bool audioRunning = mHasAudio;
   bool videoRunning = true;
   F64 previousFrameMark = 0.0;
   while (mPlaying.load(std::memory_order_acquire))
   {
      if (audioRunning)
         audioRunning = decodeAudio();
      F64 frameTime = 0.0;
      const bool haveFrame = videoRunning && readNextFrame(previousFrameMark, &frameTime);
      videoRunning = haveFrame;
      if (!videoRunning && !audioRunning)
         break;
      if (!haveFrame)
      {
         Platform::sleep(WaitStepMs); // only sound left to decode, as the source takes it
         continue;
      }
      // Sleeps until the frame is due, ending early when playback is stopped.
      for (U32 step = 0; step < WaitSteps && frameTime > playTime() && mPlaying.load(std::memory_order_acquire); step++)
      {
         Platform::sleep(WaitStepMs);
         // Sound is topped up during the wait too. The main thread may empty the ring meanwhile,
         // and with it the clock this loop waits for would stop. The wait ends after 500 steps of
         // 2 ms in any case.
         if (audioRunning)
            audioRunning = decodeAudio();
      }
      convertFrame();
      // Marks when the picture was shown, not when it was due; readNextFrame measures from here
      // how long the screen has stood still.
      previousFrameMark = playTime();
   }
   // Tells getCurrentTime that the film ended by itself, so that it stops the sound source.
   mPlaying.store(false, std::memory_order_release);
}

// Decodes up to the next frame worth showing. Late frames are still decoded, because later ones
// are built on them, but are passed over unless nothing was shown for a second. At time 5.0 a
// frame due at 4.8 is skipped if the last was shown at 4.5, and returned if it was shown at 4.0.
bool TheoraTexture::readNextFrame(F64 previousFrameMark, F64* frameTime)
{
   TheoraDecodeState& s = *mState;
   ogg_packet packet;
   bool dropped = false; // a late frame was decoded and passed over
   for (;;)
   {
      if (!mPlaying.load(std::memory_order_acquire))
         return false;
      const S32 result = ogg_stream_packetout(&s.theoraStream, &packet);
      if (result == 0)
      {
         // The video's last frame is shown even when late, so that it ends on its last picture.
         if (!queueNextPage())
            return dropped;
         continue;
      }
      if (result < 0)
      {
         mDamage.fetch_add(1, std::memory_order_relaxed); // a gap: the next whole packet follows
         continue;
      }
      ogg_int64_t granule = 0;
      const S32 decoded = th_decode_packetin(s.decoder, &packet, &granule);
      // A duplicate frame is no error: the picture stays as it was and only the time moves on.
      if (decoded != 0 && decoded != TH_DUPFRAME)
      {
         mDamage.fetch_add(1, std::memory_order_relaxed);
         continue;
      }
      *frameTime = th_granule_time(s.decoder, granule);
      const F64 now = playTime();
      if (*frameTime >= now || now - previousFrameMark >= LateFrameInterval)
         return true;
      dropped = true;
   }
}

// Converts the decoder's present picture, cut to the visible area, into mFrame from its top left
// corner.
void TheoraTexture::convertFrame()
{
   th_ycbcr_buffer planes;
   if (th_decode_ycbcr_out(mState->decoder, planes) != 0)
      return;
   const th_info& info = mState->theoraInfo;
   // Chroma planes are halved across for 4:2:0 and 4:2:2, down for 4:2:0.
   const U32 xShift = (info.pixel_fmt & 1) ? 0 : 1;
   // Format 0 (4:2:0) gives shifts 1 and 1, 2 (4:2:2) gives 1 across and 0 down, 3 (4:4:4) gives 0
   // and 0.
   const U32 yShift = (info.pixel_fmt & 2) ? 0 : 1;
   const YuvTables& tables = yuvTables();
   const U32 width = getMin(U32(info.pic_width), U32(planes[0].width) - info.pic_x);
   const U32 height = getMin(U32(info.pic_height), U32(planes[0].height) - info.pic_y);

   // Held for the whole conversion, so that refresh cannot copy a half-written picture.
   MutexHandle lock(mHandOverMutex);
   const U32 rows = getMin(height, mFrame->getHeight());
   const U32 columns = getMin(width, mFrame->getWidth());
   for (U32 y = 0; y < rows; y++)
   {
      const U32 sourceRow = info.pic_y + y;
      // The cast makes the product signed and wide; a U32 row times an int stride would be worked
      // out unsigned.
      const U8* lumaRow = planes[0].data + ptrdiff_t(sourceRow) * planes[0].stride + info.pic_x;
      const U8* uRow = planes[1].data + ptrdiff_t(sourceRow >> yShift) * planes[1].stride;
      const U8* vRow = planes[2].data + ptrdiff_t(sourceRow >> yShift) * planes[2].stride;
      U8* out = mFrame->getAddress(0, S32(y));
      for (U32 x = 0; x < columns; x++, out += 3)
      {
         // The offset is added before halving: with pic_x 8, pixel 3 lies in luma column 11 and
         // uses chroma column 5.
         const U32 chroma = (info.pic_x + x) >> xShift;
         tables.convert(lumaRow[x], uRow[chroma], vRow[chroma], out);
      }
   }
   mFrameFresh = true;
}

// Makes the streaming source and empties the ring. On failure no handle is left behind, and
// setFile goes on without sound.
bool TheoraTexture::createSound(const AudioSourceDescription* description)
{
   AudioSourceDescription plain;
   plain.mIsStreaming = true;
   plain.mType = 1;
   mAudioHandle = alxCreateSource(description ? *description : plain, Audio::OggMixedStreamName);
   if (!mAudioHandle)
   {
      Con::errorf("Could not alxCreateSource for oggMixedStream.\n");
      return false;
   }
   mAudioSource = dynamic_cast<OggMixedStreamSource*>(Audio::findStream(mAudioHandle));
   if (!mAudioSource)
   {
      Con::errorf("Could not find oggMixedStreamSource ptr.");
      alxStop(mAudioHandle);
      mAudioHandle = NULL_AUDIOHANDLE;
      return false;
   }
   // The ring is allocated with the first sound and used again for later files; the destructor
   // frees it.
   if (!mSound)
      mSound = new SoundPiece[SoundQueueSize];
   MutexHandle lock(mHandOverMutex);
   mSoundFirst = 0;
   mSoundCount = 0;
   return true;
}

// Decodes sound until the ring is full (true) or the stream has ended (false).
bool TheoraTexture::decodeAudio()
{
   TheoraDecodeState& s = *mState;
   const U32 channels = U32(s.vorbisInfo.channels);
   // Mono stays mono; everything else is played as its first two channels.
   const U32 played = channels == 1 ? 1 : 2;
   for (;;)
   {
      {
         // The lock is not held while decoding. The free place found here stays free, because this
         // thread alone adds pieces and the main thread only takes them away.
         MutexHandle lock(mHandOverMutex);
         if (mSoundCount == SoundQueueSize)
            return true;
      }
      float** pcm = nullptr;
      const S32 available = vorbis_synthesis_pcmout(&s.vorbisDsp, &pcm);
      if (available > 0)
      {
         // A sample for two channels takes two places, so a stereo piece holds half as many frames
         // as a mono one.
         const U32 frames = getMin(U32(available), U32(SoundPiece::MaxSamples) / played);
         MutexHandle lock(mHandOverMutex);
         SoundPiece& piece = mSound[(mSoundFirst + mSoundCount) % SoundQueueSize];
         S16* out = piece.samples;
         for (U32 i = 0; i < frames; i++)
            for (U32 c = 0; c < played; c++)
            {
               // A level of 0.5 becomes 16383. Vorbis output can go beyond 1.0: 1.2 gives 39320,
               // which is clamped to 32767 instead of wrapping to a negative value.
               const S32 value = S32(pcm[c][i] * 32767.0f);
               *out++ = S16(value > 32767 ? 32767 : (value < -32768 ? -32768 : value));
            }
         piece.frames = frames;
         mSoundCount++;
         // Tells the codec how many frames were taken; the rest comes back from the next
         // vorbis_synthesis_pcmout.
         vorbis_synthesis_read(&s.vorbisDsp, S32(frames));
         continue;
      }
      ogg_packet packet;
      const S32 result = ogg_stream_packetout(&s.vorbisStream, &packet);
      if (result > 0)
      {
         if (vorbis_synthesis(&s.vorbisBlock, &packet) == 0)
            vorbis_synthesis_blockin(&s.vorbisDsp, &s.vorbisBlock);
         else
            mDamage.fetch_add(1, std::memory_order_relaxed);
      }
      else if (result < 0)
         mDamage.fetch_add(1, std::memory_order_relaxed);
      else if (!queueNextPage())
         return false;
   }
}

// Moves decoded pieces from the ring into free OpenAL buffers, keeps the source playing and
// publishes the clock.
void TheoraTexture::serviceAudio()
{
   if (!mAudioSource)
      return;
   const U32 source = mAudioSource->getALSource();
   const U32 rate = U32(mState->vorbisInfo.rate);
   // Has to agree with decodeAudio, which writes one channel for mono and two for every other
   // count.
   const bool stereo = mState->vorbisInfo.channels != 1;
   bool queued = false;
   for (U32 buffer = mAudioSource->getFreeBuffer(); buffer; buffer = mAudioSource->getFreeBuffer())
   {
      MutexHandle lock(mHandOverMutex);
      if (mSoundCount == 0)
         break;
      const SoundPiece& piece = mSound[mSoundFirst];
      // Two bytes for each 16-bit sample: 1024 stereo frames make 4096 bytes, and at 44100 Hz they
      // last about 0.023 s.
      const U32 bytes = piece.frames * (stereo ? 4 : 2);
      alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, piece.samples, ALsizei(bytes), ALsizei(rate));
      mTimer.postBuffer(buffer, F64(piece.frames) / F64(rate ? rate : 1));
      mAudioSource->queueBuffer(buffer);
      mSoundFirst = (mSoundFirst + 1) % SoundQueueSize;
      mSoundCount--;
      queued = true;
   }
   // The first sound queued starts the source (alxPlay); a source that ran dry later is started
   // again by the sound queued after that.
   ALint state = 0;
   alGetSourcei(source, AL_SOURCE_STATE, &state);
   if (queued && state != AL_PLAYING)
   {
      alxPlay(mAudioHandle);
      alGetSourcei(source, AL_SOURCE_STATE, &state);
      if (state != AL_PLAYING)
         alSourcePlay(source);
   }

   // The clock moves in steps of whole buffers, when a new one starts to play. Without a known
   // playing buffer it keeps its value.
   if (const U32 playing = playingBuffer())
      mCurrentTime += mTimer.advancetime(playing);
   mPublishedTime.store(mCurrentTime, std::memory_order_relaxed);
}

U32 TheoraTexture::playingBuffer()
{
   ALint attached = 0;
   alGetSourcei(mAudioSource->getALSource(), AL_BUFFER, &attached);
   if (attached > 0)
      return U32(attached);
   // Some OpenAL versions name the attached buffer of static sources only. The playing buffer of
   // a stream is the oldest one not yet played: with q of them, the q-th most recently posted.
   const U32 queued = mAudioSource->getQueuedCount();
   // With three queued buffers the playing one has age 2. Once advancetime has dropped its entry,
   // the list can be too short for that age, and the 0 leaves the clock alone until the next
   // buffer starts.
   return queued ? mTimer.getPosted(queued - 1) : 0;
}

// Ends the source and forgets its buffers, so that their names cannot be counted for the next
// sound. The published time stays, and getCurrentTime goes on returning it.
void TheoraTexture::stopSound()
{
   if (mAudioHandle)
      alxStop(mAudioHandle);
   mAudioHandle = NULL_AUDIOHANDLE;
   mAudioSource = nullptr;
   mTimer.reset();
}

// Brings the newest picture into the texture; without a new one nothing is uploaded. Damage
// counted by the decoding thread is reported here, once for each change of the count.
void TheoraTexture::refresh()
{
   const U32 damage = mDamage.load(std::memory_order_relaxed);
   if (damage != mReportedDamage)
   {
      Con::errorf("TheoraTexture::refresh - '%s' is damaged: %u pieces of video skipped.", mFileName, damage);
      mReportedDamage = damage;
   }
   GBitmap* target = mTextureHandle.getBitmap();
   if (!target || !mFrame)
      return;
   {
      MutexHandle lock(mHandOverMutex);
      if (!mFrameFresh)
         return;
      // Both bitmaps were made the same size by makeTexture; the smaller byte count bounds the
      // copy in any case.
      std::memcpy(target->getWritableBits(), mFrame->getBits(), getMin(target->getByteSize(), mFrame->getByteSize()));
      mFrameFresh = false;
   }
   // Outside the lock, so the decoding thread can convert the next picture during the upload.
   mTextureHandle.refresh();
}

bool TheoraTexture::hasFreshFrame()
{
   MutexHandle lock(mHandOverMutex);
   return mFrameFresh;
}

// Uploads a waiting picture before handing out the name, so drawing with it shows the newest
// frame. It makes GL calls and belongs on the main thread.
U32 TheoraTexture::getFrameGLName()
{
   refresh();
   return mTextureHandle.getGLName();
}
