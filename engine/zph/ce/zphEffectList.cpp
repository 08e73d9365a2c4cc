// The effect-list wire form.
#include "zph/ce/zphEffectList.h"

#include "console/console.h"
#include "console/simDatablock.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphWire.h"

namespace
{
/// The id the entry goes out as, 0 for none.
SimObjectId idOf(const zphEffectDataList& list, U32 index, bool packed)
{
   // A received list has only null pointers in effects, so its ids are the sole source until they
   // are resolved.
   if (packed)
      return index < list.ids.size() ? list.ids[index] : 0;
   const zphEffectBaseData* effect = list.effects[index];
   return effect ? effect->getId() : 0;
}
} // namespace

void packEffectDataList(BitStream* stream, const zphEffectDataList& list, bool packed, const SimDataBlock* owner,
                        const char* listName)
{
   const U32 size = packed ? list.ids.size() : list.effects.size();
   // 1023 is the largest value that 10 bits hold, so the clamp keeps the written count equal to
   // the entries that follow.
   const U32 count = size < U32(zphEffectDataList::MaxEntries) ? size : U32(zphEffectDataList::MaxEntries);
   stream->writeInt(count, zphEffectDataList::CountBits);
   for (U32 i = 0; i < count; i++)
   {
      const SimObjectId id = idOf(list, i, packed);
      const bool networked = id >= DataBlockObjectIdFirst && id <= DataBlockObjectIdLast;
      if (id && !networked)
         Con::warnf("%s(%s): %s is not a networked datablock; sent as none.", owner ? owner->getClassName() : "",
                    owner && owner->getName() ? owner->getName() : "", listName);
      // With a first id of 3, id 10 goes out as a set flag and 7; none costs the flag bit alone.
      if (stream->writeFlag(networked))
         stream->writeInt(id - DataBlockObjectIdFirst, zphEffectDataList::IdBits);
   }
}

bool unpackEffectDataList(BitStream* stream, zphEffectDataList& list)
{
   list.effects.clear();
   list.ids.clear();
   const U32 count = stream->readInt(zphEffectDataList::CountBits);
   // Each entry takes at least its flag bit, so a count above the bits left cannot be genuine and
   // is refused before the loop grows the vectors.
   if (!stream->isValid() || count > zphBitsLeft(stream))
      return false;
   for (U32 i = 0; i < count; i++)
   {
      // The null placeholder keeps effects and ids the same length, so one index serves both.
      list.effects.push_back(nullptr);
      list.ids.push_back(stream->readFlag() ? stream->readInt(zphEffectDataList::IdBits) + DataBlockObjectIdFirst : 0);
   }
   return stream->isValid();
}
