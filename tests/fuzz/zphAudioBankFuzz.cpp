// Feeds arbitrary bytes, as a hostile server could send them, as the network form of an audio
// bank, then registers it (onAdd) and preloads it as a client with audio (or as the server,
// when the first byte is odd), in a world with a networked description and one sound file,
// "fuzzSounds/a.ogg". A bank that registers is played by the audio-bank adapter for one update,
// with its "$$" statements performed in the restricted mode on a copy. Whatever arrives: a
// playIndex of -1 to 31, every filename set, and a packed form within the transfer's stream.
#include "fuzzAudio.h"
#include "fuzzDataBlock.h"
#include "zph/ce/zphAudioBank.h"
#include "zph/ea/zphEA_Sound.h"
#include "console/simManager.h"
#include "zph/zephrane.h"
#include <cstdlib>

namespace
{
void startWorld()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   fuzzAudioSetup();
   // Stopped looping sounds keep their records for reuse until the driver shuts down.
   std::atexit(Audio::shutdownDriver);
   initEffectsKit();
   std::filesystem::copy_file(VELMAR_FUZZ_SEEDS "/../../zph/data/sounds/a.ogg", "fuzzSounds/a.ogg",
                              std::filesystem::copy_options::overwrite_existing);
   ResourceManager->setModPathsFromText("fuzzSounds");
   Con::evaluate("datablock AudioDescription(FuzzBankTone) { isLooping = true; };"
                 "new SimObject(FuzzBankOwner);");
}

void checkBank(zphAudioBank& bank)
{
   if (bank.mPlayIndex < -1 || bank.mPlayIndex >= S32(zphAudioBank::MaxFiles) || !bank.mPath)
      __builtin_trap();
   for (StringTableEntry name : bank.mFilenames)
      if (!name)
         __builtin_trap();
}

/// One update of the bank's adapter, as a client plays the effect.
void play(zphAudioBank* bank)
{
   SimObject* owner = Sim::findObject("FuzzBankOwner");
   zphAudioBank* played = bank->makeSubstitutedCopy(owner, 0);
   checkBank(*played);
   if (played != bank)
      delete played;
   zphEA_AudioBank adapter;
   adapter.ea_set_datablock(bank);
   if (adapter.ea_start())
   {
      adapter.ea_update(0.032f);
      adapter.ea_finish(false);
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startWorld();
   if (size == 0)
      return 0;
   const bool server = data[0] & 1;
   zphAudioBank* bank = new zphAudioBank;
   unpackFuzzedDataBlock(*bank, data + 1, size - 1);
   checkBank(*bank);
   // Under a datablock id, as a client registers what its server sent.
   if (!bank->registerObject(SimObjectId(DataBlockObjectIdLast)))
   {
      delete bank;
      return 0;
   }
   InfiniteBitStream packed;
   bank->packData(&packed);
   if (packed.getPosition() > U32(zphAudioBank::MaxPackedBytes))
      __builtin_trap();
   char error[256] = "";
   if (bank->preload(server, error))
      play(bank);
   bank->deleteObject();
   return 0;
}
