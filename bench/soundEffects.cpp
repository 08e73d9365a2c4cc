// The effects kit's sounds on OpenAL Soft's null back end: an audio bank of 32 two-second
// 44.1 kHz mono Ogg Vorbis files declared by script with "preload" set, which decodes every file
// into its OpenAL buffer when it is added (target: under 0.5 s), beside the system's command-line
// Vorbis decoder writing the same 32 files to nowhere (one process a file, started by one shell).
#include "../tests/consoleStart.h"
#include "audio/audio.h"
#include "core/resManager.h"
#include "zph/ce/zphAudioBank.h"
#include "zph/zephrane.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr int BankFiles = 32;

/// The console, the resource manager over "bank" (32 copies of the two-second tone, each its
/// own file) and the driver on the null back end; once. Whether audio is on.
bool startAudio()
{
   static bool sStarted = false;
   static bool sActive = false;
   if (sStarted)
      return sActive;
   sStarted = true;
   setenv("ALSOFT_CONF", VELMAR_AUDIO_DATA "/alsoft-null.conf", 1);
   const std::string scratch = (std::filesystem::temp_directory_path() / "velmarSoundEffectsBench").string();
   std::filesystem::create_directories(scratch + "/bank");
   std::filesystem::current_path(scratch);
   for (int i = 0; i < BankFiles; i++)
      std::filesystem::copy_file(VELMAR_ZPH_SOUNDS "/tone2s.ogg", "bank/tone" + std::to_string(i) + ".ogg",
                                 std::filesystem::copy_options::overwrite_existing);
   startSim();
   ResourceManagerImpl::create();
   ResourceManager->setModPathsFromText("bank");
   initEffectsKit();
   sActive = Audio::initDriver();
   return sActive;
}

/// The script that declares the bank of the 32 files with preload set.
std::string bankDeclaration()
{
   std::string script = "$bank = new zphAudioBank() { path = \"bank\"; preload = true; ";
   for (int i = 0; i < BankFiles; i++)
      script += "filenames[" + std::to_string(i) + "] = \"tone" + std::to_string(i) + ".ogg\"; ";
   return script + "};";
}

void BM_PreloadABankOf32TwoSecondOggFiles(benchmark::State& state)
{
   if (!startAudio())
   {
      state.SkipWithError("no OpenAL null device");
      return;
   }
   const std::string declare = bankDeclaration();
   for (auto _ : state)
   {
      Con::evaluate(declare.c_str(), false, nullptr);
      state.PauseTiming();
      zphAudioBank* bank = dynamic_cast<zphAudioBank*>(Sim::findObject(Con::getVariable("$bank")));
      if (!bank || bank->getBuffer(BankFiles - 1).isNull())
      {
         state.SkipWithError("the bank did not load its files");
         break;
      }
      // Its buffers go with it, so the next declaration decodes every file again.
      bank->deleteObject();
      state.ResumeTiming();
   }
   state.counters["files"] = BankFiles;
}
BENCHMARK(BM_PreloadABankOf32TwoSecondOggFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_CommandLineDecoderOnTheSameFiles(benchmark::State& state)
{
   startAudio();
   std::string command;
   for (int i = 0; i < BankFiles; i++)
      command += "oggdec -Q -o /dev/null bank/tone" + std::to_string(i) + ".ogg && ";
   command += "true";
   for (auto _ : state)
      if (std::system(command.c_str()) != 0)
      {
         state.SkipWithError("oggdec failed");
         break;
      }
   state.counters["files"] = BankFiles;
}
BENCHMARK(BM_CommandLineDecoderOnTheSameFiles)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace

BENCHMARK_MAIN();
