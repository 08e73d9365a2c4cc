// A float of a datablock's network form that is sent only when it differs from its default:
// a flag, then the 32-bit float. (Datablock references are in shapeBase.h.)
#pragma once

#include "core/bitStream.h"
#include "platform/types.h"

inline void writeUnlessDefault(BitStream* stream, F32 value, F32 defaultValue)
{
   if (stream->writeFlag(value != defaultValue))
      stream->write(value);
}

inline F32 readUnlessDefault(BitStream* stream, F32 defaultValue)
{
   F32 value = defaultValue;
   if (stream->readFlag())
      stream->read(&value);
   return value;
}
