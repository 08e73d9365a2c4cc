/*
 * Maps a page and slot to one index into two parallel arrays, and sends the RPG array to clients
 * as ids that preload turns back into pointers. The slot lookups all go through
 * zphSpellBookData::getPageSlotIndex, whose -1 becomes null, 0 or the not-found text further out.
 * The cooldown starts as a mask bit on the server: packUpdate sends it as a flag, unpackUpdate
 * zeroes the ghost's factor, and advanceTime raises it to 1 again. On a client unpackData has to
 * come before preload, which rejects a bad packet and resolves the pending ids.
 */
#include "zph/zphSpellBook.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "zph/zphRPGMagicSpellData.h"

#include <cstdio>

IMPLEMENT_CO_DATABLOCK(zphSpellBookData);
IMPLEMENT_CO_NETOBJECT(zphSpellBook);
ConsoleDatablockType(zphSpellBookData)

namespace
{
/// Datablock ids run from 3; the wire carries id - 3 in 13 bits.
constexpr U32 kIdBase = 3;
constexpr S32 kIdBits = 13;
// Carries its own layout markup, so it can be shown wherever a formatted description is expected.
const char* const kNotFound = "\n<just:center><font:Arial:20><color:FF0000>** Spell data not found **\n\n\n\n";
} // namespace

// The arrays have no initializers in the class, and the lookups and packData test their entries
// against null or 0.
zphSpellBookData::zphSpellBookData()
{
   for (U32 i = 0; i < MaxSpells; i++)
   {
      spells[i] = nullptr;
      rpgSpells[i] = nullptr;
      mRpgIds[i] = 0;
   }
}

void zphSpellBookData::registerFields()
{
   Parent::registerFields();
   addField("spellsPerPage", TypeS8, Offset(spellsPerPage, zphSpellBookData));
   addField("pagesPerBook", TypeS8, Offset(pagesPerBook, zphSpellBookData));
   addField("spells", TypeGameBaseDataPtr, Offset(spells, zphSpellBookData), MaxSpells);
   addField("rpgSpells", TypeGameBaseDataPtr, Offset(rpgSpells, zphSpellBookData), MaxSpells);
}

bool zphSpellBookData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Each size is a U8, so the product can reach 255 * 255 = 65025, far beyond the 64 array
   // entries.
   if (getCapacity() > MaxSpells)
   {
      Con::errorf("zphSpellBookData(%s) capacity %d is above 64, invalid datablock", getName() ? getName() : "",
                  getCapacity());
      return false;
   }
   return true;
}

void zphSpellBookData::readPageSlot(const char* text, S32* page, S32* slot)
{
   *page = -1;
   *slot = -1;
   // sscanf leaves a number it cannot read untouched, so the text "3" gives page 3 and slot -1,
   // which getPageSlotIndex then turns into -1.
   if (text)
      Platform::sscanf(text, "%d %d", page, slot);
}

S32 zphSpellBookData::getPageSlotIndex(S32 page, S32 slot) const
{
   // Both parts are checked separately because a slot that is too large would otherwise land on a
   // later page: with 12 slots per page, page 0 slot 15 would alias page 1 slot 3.
   if (page < 0 || page >= S32(pagesPerBook) || slot < 0 || slot >= S32(spellsPerPage))
      return -1;
   // With 12 slots per page, page 2 slot 3 gives 3 + 2 * 12 = 27.
   const S32 index = slot + page * S32(spellsPerPage);
   // Bounds the result by the arrays themselves, whatever the two page sizes say.
   return index < MaxSpells ? index : -1;
}

void zphSpellBookData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(spellsPerPage);
   stream->write(pagesPerBook);
   const S32 capacity = getCapacity() < MaxSpells ? getCapacity() : MaxSpells;
   for (S32 i = 0; i < capacity; i++)
   {
      // While ids are pending, unpackData has already cleared rpgSpells, so the ids are the only
      // record of the slots. Otherwise they come from the pointers. An empty slot has id 0, fails
      // the test below and costs a single false flag.
      const SimObjectId id = mIdsPending ? mRpgIds[i] : (rpgSpells[i] ? rpgSpells[i]->getId() : 0);
      if (stream->writeFlag(id >= kIdBase))
         stream->writeInt(id - kIdBase, kIdBits);
   }
}

void zphSpellBookData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&spellsPerPage);
   stream->read(&pagesPerBook);
   // Judged from the two sizes just read, before they are used as a loop bound over mRpgIds.
   mBadPacket = getCapacity() > MaxSpells;
   // The magic spells never travel: a client's copy has none from its construction, and a
   // listen server's own datablock, run through its network form in place for its local
   // client, keeps the ones it casts.
   for (U32 i = 0; i < MaxSpells; i++)
   {
      rpgSpells[i] = nullptr;
      mRpgIds[i] = 0;
   }
   // Reads one flag per slot, as packData writes them: 10 slots on 2 pages make 20 flags, with 13
   // more bits after each true one. A wire value of 0 stands for id 3.
   if (!mBadPacket)
      for (S32 i = 0; i < getCapacity(); i++)
         if (stream->readFlag())
            mRpgIds[i] = stream->readInt(kIdBits) + kIdBase;
   if (!stream->isValid())
      mBadPacket = true;
   mIdsPending = true;
}

bool zphSpellBookData::preload(bool server, char errorBuffer[256])
{
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphSpellBookData::unpackData()");
      return false;
   }
   if (!Parent::preload(server, errorBuffer))
      return false;
   // Ids are resolved only on the client side and only once after each unpackData; a further
   // preload keeps the pointers it has.
   if (server || !mIdsPending)
      return true;
   for (U32 i = 0; i < MaxSpells; i++)
   {
      if (mRpgIds[i] == 0)
         continue;
      // An id that is unknown, or that names another kind of datablock, leaves the slot null and
      // logs an error, but the preload still succeeds.
      rpgSpells[i] = dynamic_cast<zphRPGMagicSpellData*>(Sim::findObject(mRpgIds[i]));
      if (!rpgSpells[i])
         Con::errorf("zphSpellBookData::preload() -- bad datablockId: 0x%x (zphRPGMagicSpellData)", mRpgIds[i]);
   }
   mIdsPending = false;
   return true;
}

zphSpellBook::zphSpellBook()
{
   mNetFlags |= Ghostable;
}

bool zphSpellBook::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (isServerObject())
      setScopeAlways();
   return true;
}

bool zphSpellBook::onNewDataBlock(GameBaseData* dataBlock)
{
   zphSpellBookData* data = dynamic_cast<zphSpellBookData*>(dataBlock);
   // mBookData changes only after both the type check and the parent have accepted the datablock,
   // so a refusal leaves the previous one in place.
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mBookData = data;
   scriptOnNewDataBlock();
   return true;
}

U32 zphSpellBook::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   const bool initial = (mask & InitialUpdateMask) != 0;
   // unpackUpdate drops this flag, yet it must still read it to reach the cooldown flag behind it.
   stream->writeFlag(initial);
   // A ghost's first update carries every bit; a new client's book starts ready.
   stream->writeFlag(!initial && (mask & CooldownRestartMask) != 0);
   return retMask;
}

void zphSpellBook::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   stream->readFlag();
   if (stream->readFlag())
      mAllSpellCooldown = 0.0f;
}

void zphSpellBook::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   // At 0.5 per second a restart from 0 takes two seconds to reach 1, which means ready. getMin
   // stops a long frame from overshooting.
   if (mAllSpellCooldown < 1.0f && seconds > 0.0f)
      mAllSpellCooldown = getMin(mAllSpellCooldown + seconds * CooldownRate, 1.0f);
}

S32 zphSpellBook::getPageSlotIndex(S32 page, S32 slot) const
{
   return mBookData ? mBookData->getPageSlotIndex(page, slot) : -1;
}

GameBaseData* zphSpellBook::getSpellDataAt(S32 page, S32 slot) const
{
   const S32 index = getPageSlotIndex(page, slot);
   // The index is -1 when there is no datablock, so mBookData is not null past this test.
   return index < 0 ? nullptr : mBookData->spells[index];
}

zphRPGMagicSpellData* zphSpellBook::getSpellRPGDataAt(S32 page, S32 slot) const
{
   const S32 index = getPageSlotIndex(page, slot);
   // The rpgSpells field accepts any GameBaseData, so the type is checked at each lookup and a
   // wrong one counts as an empty slot.
   return index < 0 ? nullptr : dynamic_cast<zphRPGMagicSpellData*>(mBookData->rpgSpells[index]);
}

const char* zphSpellBook::getSpellIcon(S32 page, S32 slot) const
{
   const zphRPGMagicSpellData* rpg = getSpellRPGDataAt(page, slot);
   // Callers rely on the difference between null and "": the spell button hides itself on null but
   // shows the unknown-spell bitmap on "".
   return rpg ? (rpg->iconBitmap ? rpg->iconBitmap : "") : nullptr;
}

bool zphSpellBook::isPlaceholder(S32 page, S32 slot) const
{
   const zphRPGMagicSpellData* rpg = getSpellRPGDataAt(page, slot);
   return rpg && rpg->isPlaceholder;
}

char* zphSpellBook::formatDescription(S32 page, S32 slot, char* buffer, U32 size) const
{
   if (const zphRPGMagicSpellData* rpg = getSpellRPGDataAt(page, slot))
      return rpg->formatDescription(buffer, size);
   std::snprintf(buffer, size, "%s", kNotFound);
   return buffer;
}

// ---- Script ------------------------------------------------------------------------------------------------

ConsoleMethod(zphSpellBookData, getPageSlotIndex, S32, 3, 3)
{
   S32 page, slot;
   zphSpellBookData::readPageSlot(argv[2], &page, &slot);
   return object->getPageSlotIndex(page, slot);
}

ConsoleMethod(zphSpellBookData, getCapacity, S32, 2, 2) { return object->getCapacity(); }

ConsoleMethod(zphSpellBook, getPageSlotIndex, S32, 3, 3)
{
   S32 page, slot;
   zphSpellBookData::readPageSlot(argv[2], &page, &slot);
   return object->getPageSlotIndex(page, slot);
}

ConsoleMethod(zphSpellBook, getSpellData, S32, 3, 3)
{
   S32 page, slot;
   zphSpellBookData::readPageSlot(argv[2], &page, &slot);
   GameBaseData* data = object->getSpellDataAt(page, slot);
   // Gives 0 for a bad slot, an empty one, or a client's received copy, whose spells array is
   // never filled.
   return data ? S32(data->getId()) : 0;
}

ConsoleMethod(zphSpellBook, getSpellRPGData, S32, 3, 3)
{
   S32 page, slot;
   zphSpellBookData::readPageSlot(argv[2], &page, &slot);
   zphRPGMagicSpellData* data = object->getSpellRPGDataAt(page, slot);
   return data ? S32(data->getId()) : 0;
}

// Only raises the mask bit. The factor on the object it is called on does not move; ghosts zero
// theirs when the update arrives.
ConsoleMethod(zphSpellBook, startAllSpellCooldown, void, 2, 2) { object->startAllSpellCooldown(); }
