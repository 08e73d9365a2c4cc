// The network form shared by datablocks: a reference to another datablock (a flag, and when
// set the id minus the first datablock id in 13 bits; read back as the id, 0 for none), and a
// float sent only when it differs from its default (a flag, then the float).
#pragma once

#include "console/simDatablock.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/gameBase.h"

inline void writeDataBlockRef(BitStream* stream, const SimObject* dataBlock)
{
   if (stream->writeFlag(dataBlock != nullptr))
      stream->writeInt(dataBlock->getId() - DataBlockObjectIdFirst, GameBase::DataBlockIdBits);
}

inline S32 readDataBlockRef(BitStream* stream)
{
   return stream->readFlag() ? S32(stream->readInt(GameBase::DataBlockIdBits) + DataBlockObjectIdFirst) : 0;
}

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
