// The ghost-update fuzz targets' common steps: the world once (the simulation and the
// datablocks a script declares), then a new ghost of the class reading the input as an update
// from a hostile server, without a connection (string handles and ghost references are then
// refused). The caller checks what an accepted read left and deletes the ghost.
#pragma once

#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "math/mMatrix.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdint>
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

/// The targets of a class that can be a control object: the first byte picks the reader. Even:
/// the ghost update; an accepted one is checked, the ghost takes a step and is checked again.
/// Odd: the packet data without a connection, then the check.
template <class T, class Check, class Step>
void fuzzGhostOrPacketData(const uint8_t* data, size_t size, Check check, Step step)
{
   if (size < 1)
      return;
   if (data[0] % 2 == 0)
   {
      T* ghost = readFuzzedGhost<T>(data + 1, size - 1);
      if (!ghost)
         return;
      if (!NetConnection::hasLastError())
      {
         check(*ghost);
         step(*ghost);
         check(*ghost);
      }
      delete ghost;
      NetConnection::clearLastError();
      return;
   }
   if (size - 1 > BitStream::MaxPacketSize)
      return;
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data + 1, size - 1);
   BitStream stream(bytes, S32(size - 1));
   T object;
   NetConnection::clearLastError();
   object.readPacketData(nullptr, &stream);
   check(object);
   NetConnection::clearLastError();
}
