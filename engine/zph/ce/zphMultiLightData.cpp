// The multi-light datablock: its slots and their network form.
#include "zph/ce/zphMultiLightData.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"

#include <cstdio>

// Holds a fixed set of light datablock slots and carries them to clients as ids instead of
// pointers. Packing turns pointers into ids and unpacking stores the ids with the pointers
// cleared. Client preload then looks the ids up, so the lights are usable only after it.
IMPLEMENT_CO_DATABLOCK(zphMultiLightData);
ConsoleDatablockType(zphMultiLightData)

zphMultiLightData::zphMultiLightData(const zphMultiLightData& source, bool clone)
   : GameBaseData(source, clone), mIdsToResolve(source.mIdsToResolve)
{
   for (U32 i = 0; i < MaxLights; i++)
   {
      lights[i] = source.lights[i];
      mLightIds[i] = source.mLightIds[i];
   }
}

void zphMultiLightData::registerFields()
{
   Parent::registerFields();
   addField("lights", TypeGameBaseDataPtr, Offset(lights, zphMultiLightData), MaxLights);
   onlyKeepClearSubstitutions("lights");
}

void zphMultiLightData::packData(BitStream* stream)
{
   Parent::packData(stream);
   const bool packed = isPacked() && mIdsToResolve;
   SimObjectId ids[MaxLights] = {};
   U32 count = 0;
   for (U32 i = 0; i < MaxLights; i++)
   {
      // Between unpackData and preload the pointers are null, so a datablock packed in that state
      // must take its ids from mLightIds.
      ids[i] = packed ? mLightIds[i] : (lights[i] ? lights[i]->getId() : 0);
      const bool networked = ids[i] >= DataBlockObjectIdFirst && ids[i] <= DataBlockObjectIdLast;
      if (ids[i] && !networked)
      {
         Con::warnf("%s(%s): %s is not a networked datablock; sent as none.", getClassName(),
                    getName() ? getName() : "", "lights");
         ids[i] = 0;
      }
      // Counting after the range check means a dropped id at the end also shortens the list.
      // Lights in slots 0 and 2 give a count of 3 and the flags 1, 0, 1.
      if (ids[i])
         count = i + 1;
   }
   // The slots up to the last light set; an empty slot before it rides on its flag.
   stream->writeInt(count, CountBits);
   for (U32 i = 0; i < count; i++)
      if (stream->writeFlag(ids[i] != 0))
         stream->writeInt(ids[i] - DataBlockObjectIdFirst, IdBits);
}

void zphMultiLightData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   for (U32 i = 0; i < MaxLights; i++)
   {
      lights[i] = nullptr;
      mLightIds[i] = 0;
   }
   const U32 count = stream->readInt(CountBits);
   // Three bits can carry 0 to 7, but there are four slots, so 5 to 7 are refused before the loop
   // could write past mLightIds.
   if (count > MaxLights)
   {
      mBadPacket = true;
      return;
   }
   for (U32 i = 0; i < count; i++)
      mLightIds[i] = stream->readFlag() ? stream->readInt(IdBits) + DataBlockObjectIdFirst : 0;
   mIdsToResolve = true;
   if (!stream->isValid())
      mBadPacket = true;
}

bool zphMultiLightData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (!server && mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphMultiLightData::unpackData()");
      return false;
   }
   if (!server && mIdsToResolve)
   {
      for (U32 i = 0; i < MaxLights; i++)
      {
         lights[i] = nullptr;
         // An id that finds no object of the right type is only logged; preload still succeeds, so
         // users of lights must accept null slots.
         if (mLightIds[i] && !Sim::findObject(mLightIds[i], lights[i]))
            Con::errorf("zphMultiLightData::preload() -- bad datablockId: 0x%x (lights[%d])", mLightIds[i], S32(i));
      }
      // From here on the pointers are authoritative, and packData reads them again.
      mIdsToResolve = false;
   }
   return true;
}
