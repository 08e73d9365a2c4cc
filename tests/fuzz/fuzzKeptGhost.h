// What the fuzz targets of the interior ghosts share: each reads one input twice, first as the
// initial update of a ghost being made, then as a later update of a ghost that lives from input
// to input, so that later updates are read against a ghost that holds real state. The kept
// ghost is made from a good initial update and registered, and made again whenever an input
// deleted it.
#pragma once

#include "console/simObject.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include <cstdint>
#include <vector>

/// Reads the input into a new ghost of the class that is never added, then into the kept ghost
/// (made from initial when there is none); returns the kept ghost with the read's error state,
/// which the caller clears after any steps of its own. Null for an input longer than a packet.
template <class T> T* readIntoFreshAndKeptGhost(const uint8_t* data, size_t size, const std::vector<U8>& initial)
{
   if (size > BitStream::MaxPacketSize)
      return nullptr;
   std::vector<U8> bytes(data, data + size);
   {
      T fresh;
      fresh.setNetFlags(fresh.getNetFlags() | NetObject::IsGhost);
      BitStream first(bytes.data(), S32(bytes.size()));
      fresh.unpackUpdate(nullptr, &first);
      NetConnection::clearLastError();
   }

   static SimObjectPtr<T> kept;
   if (!kept)
   {
      T* made = new T;
      made->setNetFlags(made->getNetFlags() | NetObject::IsGhost);
      std::vector<U8> good(initial);
      BitStream in(good.data(), S32(good.size()));
      made->unpackUpdate(nullptr, &in);
      if (NetConnection::hasLastError() || !made->registerObject())
      {
         delete made;
         __builtin_trap();
      }
      kept = made;
   }
   BitStream later(bytes.data(), S32(bytes.size()));
   kept->unpackUpdate(nullptr, &later);
   return kept;
}
