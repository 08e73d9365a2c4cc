// Feeds arbitrary bytes as a ".wav" file streamed by the audio layer on the null back end: the
// stream's open, a few refills and its stop. Whatever the header claims, the stream reads
// within the file, and a stream that is made always has a hardware source until stopped.
#include "fuzzAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzAudioSetup();
   fuzzWriteFile("fuzzSounds/stream.wav", data, size);
   ResourceManager->setModPathsFromText("fuzzSounds");
   AudioSourceDescription description;
   description.mIsStreaming = true;
   description.mIsLooping = size % 2 == 1;
   const AUDIOHANDLE handle = alxCreateSource(description, "fuzzSounds/stream.wav");
   if (handle)
   {
      if (Audio::findSource(handle) == Audio::InvalidSource || !Audio::findStream(handle))
         __builtin_trap();
      alxPlay(handle);
      for (int i = 0; i < 3; i++)
         Audio::update();
   }
   alxStopAll();
   if (Audio::getSourceCount() != 0)
      __builtin_trap();
   return 0;
}
