// Effect lists on the wire. The choreographer datablocks, effect groups and phrase effects hold
// lists of effect datablocks; they reach clients as ids, in the form: the entry count in 10 bits
// (so at most 1023 entries), then per entry a flag set for a non-null entry followed by the id
// minus 3 in 13 bits. A received list keeps its ids beside the (empty) pointers until the owner's
// preload resolves them, when every datablock has arrived; ids never sit in pointer slots.
#pragma once

#include "console/simDictionary.h"
#include "core/vector.h"

class BitStream;
class SimDataBlock;
class zphEffectBaseData;

struct zphEffectDataList
{
   enum
   {
      MaxEntries = 1023,
      CountBits = 10,
      IdBits = 13,
   };

   Vector<zphEffectBaseData*> effects; ///< resolved entries; null for none
   Vector<SimObjectId> ids;            ///< received ids (0 for a null entry) until the owner resolves them
};

/// Writes the list; packed: the owner was received and not preloaded, so its received ids go
/// out unchanged. Entries beyond 1023 are not sent; a datablock outside the 13-bit id range
/// goes as none with a warning naming the owner and the list.
void packEffectDataList(BitStream* stream, const zphEffectDataList& list, bool packed, const SimDataBlock* owner,
                        const char* listName);
/// Empties the list and reads the ids into it; false when the count is more than the bits left
/// can hold (the stream is left as the count left it).
bool unpackEffectDataList(BitStream* stream, zphEffectDataList& list);
