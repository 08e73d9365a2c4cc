// The audio fuzz targets' common start: Sim and the resource manager in a scratch directory, and
// the audio driver on OpenAL Soft's null back end (the project's config beside the audio tests'
// sounds), once per process.
#pragma once

#include "audio/audio.h"
#include "fuzzScratch.h"

inline void fuzzAudioSetup()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   setenv("ALSOFT_CONF", VELMAR_FUZZ_SEEDS "/../../audio/data/alsoft-null.conf", 1);
   fuzzSimSetup();
   std::filesystem::create_directories("fuzzSounds");
   Audio::initDriver();
}
