// Demo recordings as fuzz input: the input becomes the file "demos/input.rec" of the scratch
// directory, and a fresh connection opens it and plays every block to the end. Cut and corrupt
// recordings end with a console error, which may delete the connection on the way.
#pragma once

#include "fuzzScratch.h"
#include "console/simObject.h"
#include "sim/netStringTable.h"

/// Writes the input as the recording (Sim and the net string table started once); its path.
inline const char* writeFuzzDemo(const uint8_t* data, size_t size)
{
   static const char* const path = "demos/input.rec";
   static const bool started = [] {
      fuzzSimSetup();
      NetStringTable::create();
      std::filesystem::create_directories("demos");
      return true;
   }();
   (void)started;
   fuzzWriteFile(path, data, size);
   ResourceManager->addCreatedPath(path);
   return path;
}

/// Opens the recording with open(player) and plays it block by block until it ends or the
/// connection is gone; then deletes the connection if it still stands.
template <class T, class Open> void playFuzzDemo(T* player, Open open)
{
   SimObjectPtr<T> alive = player;
   if (open(player))
      while (alive && alive->processNextBlock())
         ;
   if (alive)
      alive->deleteObject();
}
