// The audio layer on OpenAL Soft's null back end. The update with 16 playing sources and 1,000
// looping sounds waiting without one (target: under 0.1 ms), beside a plain loop that scores the
// same records; a minute of 44.1 kHz stereo Ogg Vorbis decoded whole through the engine's
// streams, beside the decoder alone on the same bytes in memory (target: within 1.1x) and from a
// deflated zip member (the ratio is reported); and one one-shot made, played and stopped.
#include "../tests/consoleStart.h"
#include "audio/audio.h"
#include "audio/audioBuffer.h"
#include "audio/vorbisFile.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/zipVolumeWriter.h"
#include "platform/platformAL.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace
{
const std::string sSounds = VELMAR_AUDIO_SOUNDS;
const std::string sTone = VELMAR_AUDIO_DATA "/tone1s.wav";

std::vector<U8> readAll(const std::string& path)
{
   std::ifstream file(path, std::ios::binary);
   return std::vector<U8>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

/// The console, the resource manager over a scratch folder ("sounds") holding the tone and the
/// minute (as a file and as a deflated zip member), and the driver on the null back end; once.
bool startAudio()
{
   static bool sStarted = false;
   static bool sActive = false;
   if (sStarted)
      return sActive;
   sStarted = true;
   setenv("ALSOFT_CONF", VELMAR_AUDIO_DATA "/alsoft-null.conf", 1);
   const std::string scratch = (std::filesystem::temp_directory_path() / "velmarAudioBench").string();
   std::filesystem::create_directories(scratch);
   std::filesystem::current_path(scratch);
   std::filesystem::create_directories("sounds");
   std::filesystem::copy_file(sTone, "sounds/tone1s.wav", std::filesystem::copy_options::overwrite_existing);
   std::filesystem::copy_file(sSounds + "/minute.ogg", "sounds/minute.ogg",
                              std::filesystem::copy_options::overwrite_existing);
   const std::vector<U8> minute = readAll(sSounds + "/minute.ogg");
   ZipVolumeWriter writer;
   if (writer.open("sounds/pack.zip"))
   {
      writer.addMember("minute.ogg", minute.data(), U32(minute.size()), Zip::Deflated);
      writer.close();
   }
   startSim();
   ResourceManagerImpl::create();
   ResourceManager->setModPathsFromText("sounds");
   sActive = Audio::initDriver();
   return sActive;
}

AudioSourceDescription loopOf(F32 volume, bool placed)
{
   AudioSourceDescription d;
   d.mVolume = volume;
   d.mIsLooping = true;
   d.mIs3D = placed;
   d.mReferenceDistance = 5.0f;
   d.mMaxDistance = 200.0f;
   return d;
}

/// 16 loud loops on the sources, 1,000 quieter placed loops waiting for one.
struct Crowd
{
   Crowd()
   {
      const AudioSourceDescription loud = loopOf(1.0f, false);
      for (U32 i = 0; i < Audio::MaxSources; i++)
         alxPlay(alxCreateSource(loud, "sounds/tone1s.wav"));
      const AudioSourceDescription quiet = loopOf(0.5f, true);
      for (U32 i = 0; i < 1000; i++)
      {
         MatrixF at(true);
         at.setPosition(Point3F(F32(i % 40), F32(i / 40), 0.0f));
         handles.push_back(alxPlay(alxCreateSource(quiet, "sounds/tone1s.wav", &at)));
      }
   }
   ~Crowd() { alxStopAll(); }
   std::vector<AUDIOHANDLE> handles;
};

void BM_UpdateWithSixteenSourcesAndAThousandWaitingLoops(benchmark::State& state)
{
   if (!startAudio())
   {
      state.SkipWithError("no OpenAL null device");
      return;
   }
   Crowd crowd;
   for (auto _ : state)
      Audio::update();
   state.counters["sources"] = Audio::getSourceCount();
   state.counters["waiting"] = F64(crowd.handles.size());
}
BENCHMARK(BM_UpdateWithSixteenSourcesAndAThousandWaitingLoops)->Unit(benchmark::kMicrosecond);

/// The peer of the update: the scores of the same 1,000 records in a plain loop (distance from
/// the listener, the distance rule, the channel volume), nothing else.
void BM_PlainLoopScoringAThousandRecords(benchmark::State& state)
{
   struct Record
   {
      Point3F position;
      F32 volume, reference, maximum, channel, score;
   };
   std::vector<Record> records;
   for (U32 i = 0; i < 1000; i++)
      records.push_back({Point3F(F32(i % 40), F32(i / 40), 0.0f), 0.5f, 5.0f, 200.0f, 1.0f, 0.0f});
   const Point3F listener(3.0f, 4.0f, 0.0f);
   for (auto _ : state)
   {
      for (Record& r : records)
      {
         const F32 d = (r.position - listener).len();
         F32 factor = d >= r.maximum ? 0.0f : (d > r.reference ? (r.maximum - d) / (r.maximum - r.reference) : 1.0f);
         r.score = r.volume * factor * r.channel;
      }
      benchmark::DoNotOptimize(records.data());
   }
}
BENCHMARK(BM_PlainLoopScoringAThousandRecords)->Unit(benchmark::kMicrosecond);

/// The decoder alone over memory: the peer of the decode through the engine's streams.
struct MemoryFile
{
   const std::vector<U8>* bytes;
   size_t at;
};

size_t readMemory(void* out, size_t size, size_t count, void* source)
{
   MemoryFile& m = *static_cast<MemoryFile*>(source);
   const size_t n = std::min(size * count, m.bytes->size() - m.at);
   std::memcpy(out, m.bytes->data() + m.at, n);
   m.at += n;
   return size ? n / size : 0;
}

int seekMemory(void* source, ogg_int64_t offset, int whence)
{
   MemoryFile& m = *static_cast<MemoryFile*>(source);
   const S64 base = whence == SEEK_SET ? 0 : (whence == SEEK_CUR ? S64(m.at) : S64(m.bytes->size()));
   const S64 target = base + offset;
   if (target < 0 || target > S64(m.bytes->size()))
      return -1;
   m.at = size_t(target);
   return 0;
}

long tellMemory(void* source)
{
   return long(static_cast<MemoryFile*>(source)->at);
}

/// Decodes the whole file into pcm as the sound buffer does (reads of 4096 bytes); the bytes.
U64 decodeWhole(OggVorbis_File& file, std::vector<U8>& pcm)
{
   const ogg_int64_t frames = ov_pcm_total(&file, -1);
   pcm.resize(size_t(frames) * 2 * size_t(ov_info(&file, -1)->channels));
   return VorbisFile::decode(file, pcm.data(), U32(pcm.size()), false);
}

void BM_DecodeAMinuteWithTheDecoderAloneInMemory(benchmark::State& state)
{
   const std::vector<U8> bytes = readAll(sSounds + "/minute.ogg");
   std::vector<U8> pcm;
   const ov_callbacks callbacks = {readMemory, seekMemory, nullptr, tellMemory};
   for (auto _ : state)
   {
      MemoryFile memory = {&bytes, 0};
      OggVorbis_File file;
      if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0)
      {
         state.SkipWithError("not a Vorbis file");
         return;
      }
      const ogg_int64_t frames = ov_pcm_total(&file, -1);
      pcm.resize(size_t(frames) * 4);
      size_t done = 0;
      int section = 0;
      for (long got; done < pcm.size(); done += size_t(got))
      {
         got = ov_read(&file, reinterpret_cast<char*>(pcm.data() + done), int(std::min<size_t>(4096, pcm.size() - done)),
                       0, 2, 1, &section);
         if (got <= 0)
            break;
      }
      ov_clear(&file);
      benchmark::DoNotOptimize(done);
   }
}
BENCHMARK(BM_DecodeAMinuteWithTheDecoderAloneInMemory)->Unit(benchmark::kMillisecond);

void BM_DecodeAMinuteThroughTheEnginesMemoryStream(benchmark::State& state)
{
   std::vector<U8> bytes = readAll(sSounds + "/minute.ogg");
   std::vector<U8> pcm;
   for (auto _ : state)
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      OggVorbis_File file;
      if (!VorbisFile::open(stream, file))
      {
         state.SkipWithError("not a Vorbis file");
         return;
      }
      benchmark::DoNotOptimize(decodeWhole(file, pcm));
      ov_clear(&file);
   }
}
BENCHMARK(BM_DecodeAMinuteThroughTheEnginesMemoryStream)->Unit(benchmark::kMillisecond);

/// The arguments' file through the resource manager: 0 a plain file, 1 a deflated zip member.
void BM_DecodeAMinuteFromTheResourceManager(benchmark::State& state)
{
   startAudio();
   const char* file = state.range(0) ? "sounds/pack/minute.ogg" : "sounds/minute.ogg";
   std::vector<U8> pcm;
   for (auto _ : state)
   {
      Stream* stream = ResourceManager->openStream(file);
      OggVorbis_File vorbis;
      if (!stream || !VorbisFile::open(*stream, vorbis))
      {
         state.SkipWithError("cannot open the minute");
         return;
      }
      benchmark::DoNotOptimize(decodeWhole(vorbis, pcm));
      ov_clear(&vorbis);
      ResourceManager->closeStream(stream);
   }
   state.SetLabel(state.range(0) ? "deflated zip member" : "plain file");
}
BENCHMARK(BM_DecodeAMinuteFromTheResourceManager)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_OneShotMadePlayedAndStopped(benchmark::State& state)
{
   if (!startAudio())
   {
      state.SkipWithError("no OpenAL null device");
      return;
   }
   AudioSourceDescription once;
   for (auto _ : state)
   {
      const AUDIOHANDLE handle = alxPlay(alxCreateSource(once, "sounds/tone1s.wav"));
      alxStop(handle);
      benchmark::DoNotOptimize(handle);
   }
}
BENCHMARK(BM_OneShotMadePlayedAndStopped)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
