// The spell book: zphSpellBookData names, for each slot of its pages, the magic spell a server
// casts and the RPG data a player sees; zphSpellBook is the book object every client has as a
// ghost (scoped always), with one shared cooldown the server restarts on all clients.
//
// Clients receive only the RPG half of the datablock, as ids held apart until their preload
// resolves them; the magic spells stay on the server. A capacity (slots per page times pages)
// above the 64 slots of the arrays is refused when the datablock is added, and fails a received
// datablock at its preload. Page-and-slot texts ("page slot") read a missing number as -1; the
// page is range-checked before the index is formed.
#pragma once

#include "console/consoleTypes.h"
#include "game/gameBase.h"

class zphRPGMagicSpellData;

class zphSpellBookDefs
{
public:
   enum
   {
      MaxSpells = 64,
   };
};

class zphSpellBookData : public GameBaseData, public zphSpellBookDefs
{
   typedef GameBaseData Parent;

public:
   zphSpellBookData();
   DECLARE_CONOBJECT(zphSpellBookData);
   static void registerFields();

   bool onAdd() override;
   bool preload(bool server, char errorBuffer[256]) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   S32 getCapacity() const { return S32(spellsPerPage) * S32(pagesPerBook); }
   /// The slot's index, or -1 when the page or the slot is out of range.
   S32 getPageSlotIndex(S32 page, S32 slot) const;
   /// The (page, slot) pair of a "page slot" text; a missing number reads -1.
   static void readPageSlot(const char* text, S32* page, S32* slot);

   U8 spellsPerPage = MaxSpells;
   U8 pagesPerBook = 1;
   GameBaseData* spells[MaxSpells];
   GameBaseData* rpgSpells[MaxSpells];

private:
   bool mIdsPending = false;
   bool mBadPacket = false;
   SimObjectId mRpgIds[MaxSpells];
};

class zphSpellBook : public GameBase, public zphSpellBookDefs
{
   typedef GameBase Parent;

public:
   enum MaskBits
   {
      CooldownRestartMask = Parent::NextFreeMask, ///< 64: every client restarts its cooldown
      NextFreeMask = Parent::NextFreeMask << 1,
   };

   /// The part of the cooldown that passes each second.
   static constexpr F32 CooldownRate = 0.5f;

   zphSpellBook();
   DECLARE_CONOBJECT(zphSpellBook);

   bool onAdd() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void advanceTime(F32 seconds) override;

   zphSpellBookData* getBookData() const { return mBookData; }
   S32 getPageSlotIndex(S32 page, S32 slot) const;
   GameBaseData* getSpellDataAt(S32 page, S32 slot) const;
   zphRPGMagicSpellData* getSpellRPGDataAt(S32 page, S32 slot) const;
   /// The RPG data's icon name ("" when it names none); null without RPG data.
   const char* getSpellIcon(S32 page, S32 slot) const;
   bool isPlaceholder(S32 page, S32 slot) const;
   /// The RPG data's description, or the not-found text without one.
   char* formatDescription(S32 page, S32 slot, char* buffer, U32 size) const;
   F32 getCooldownFactor(S32, S32) const { return mAllSpellCooldown; }
   void startAllSpellCooldown() { setMaskBits(CooldownRestartMask); }

private:
   zphSpellBookData* mBookData = nullptr;
   F32 mAllSpellCooldown = 1.0f;
};

DefineConsoleType(TypezphSpellBookDataPtr)
