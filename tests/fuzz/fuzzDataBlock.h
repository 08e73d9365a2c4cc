// The datablock fuzz targets' common step: the input, as the network form of a datablock, read
// by the datablock's unpack. The caller starts the simulation (fuzzSimSetup) before it makes
// the datablock, checks what the read left, then runs its preload.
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
