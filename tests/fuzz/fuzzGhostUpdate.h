// The ghost-update fuzz targets' common step: a new ghost of the class reads the input as an
// update from a hostile server, without a connection (string handles and ghost references
// are then refused). The caller checks what an accepted read left and deletes the ghost.
#pragma once

#include "core/bitStream.h"
#include "sim/netConnection.h"
#include <cstdint>
#include <cstring>

template <class T> T* readFuzzedGhost(const uint8_t* data, size_t size)
{
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data, size);
   BitStream stream(bytes, S32(size));
   T* ghost = new T;
   ghost->setNetFlags(NetObject::IsGhost);
   NetConnection::clearLastError();
   ghost->unpackUpdate(nullptr, &stream);
   return ghost;
}
