// The ghost-update fuzz targets' common steps: the world once (the simulation and the
// datablocks a script declares), then a new ghost of the class reading the input as an update
// from a hostile server, without a connection (string handles and ghost references are then
// refused). The caller checks what an accepted read left and deletes the ghost.
#pragma once

#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "sim/netConnection.h"
#include <cstdint>
#include <cmath>
#include <cstring>

inline void startFuzzWorld(const char* script)
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   fuzzSimSetup();
   Con::evaluate(script);
}

/// Null for an input longer than a packet.
template <class T> T* readFuzzedGhost(const uint8_t* data, size_t size)
{
   if (size > BitStream::MaxPacketSize)
      return nullptr;
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data, size);
   BitStream stream(bytes, S32(size));
   T* ghost = new T;
   ghost->setNetFlags(NetObject::IsGhost);
   NetConnection::clearLastError();
   ghost->unpackUpdate(nullptr, &stream);
   return ghost;
}

/// Every element of the matrix is finite.
inline bool isFiniteMatrix(const MatrixF& transform)
{
   for (S32 i = 0; i < 16; i++)
      if (!std::isfinite(transform[i]))
         return false;
   return true;
}
