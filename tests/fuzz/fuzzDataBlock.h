// The datablock fuzz targets' common steps: the input read as a datablock's network form into
// the caller's datablock (made after fuzzSimSetup), and that followed by a client's preload,
// whose result the caller checks.
#pragma once

#include "core/bitStream.h"
#include "fuzzScratch.h"
#include <cstdint>
#include <vector>

template <class T> void unpackFuzzedDataBlock(T& dataBlock, const uint8_t* data, size_t size)
{
   std::vector<uint8_t> bytes(data, data + size);
   if (bytes.empty())
      bytes.push_back(0);
   BitStream stream(bytes.data(), S32(bytes.size()));
   dataBlock.unpackData(&stream);
}

template <class T> bool unpackAndPreloadFuzzed(T& dataBlock, const uint8_t* data, size_t size)
{
   unpackFuzzedDataBlock(dataBlock, data, size);
   char error[256] = "";
   return dataBlock.preload(false, error);
}
