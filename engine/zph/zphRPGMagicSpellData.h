// zphRPGMagicSpellData: the player-facing description of a spell (name, description, icon, mana
// and reagent costs, casting time, range, the kind of target it wants). It has no behaviour: a
// spell book holds one per slot and sends it to clients, and the spell controls show its icon
// and its description, formatted as marked-up text for the multi-line text control.
//
// The reagent count is the number of leading reagent names that are not empty; only those
// reagents travel. A received count above the eight slots fails the datablock at preload.
#pragma once

#include "console/consoleTypes.h"
#include "game/gameBase.h"

class zphRPGMagicSpellDefs
{
public:
   enum
   {
      MaxReagents = 8,
   };
   /// The kinds of target a spell wants; Free is a point chosen with the targeting view.
   enum Target
   {
      TargetNothing = 0,
      TargetSelf,
      TargetFriend,
      TargetEnemy,
      TargetCorpse,
      TargetFree,
   };
};

class zphRPGMagicSpellData : public GameBaseData, public zphRPGMagicSpellDefs
{
   typedef GameBaseData Parent;

public:
   zphRPGMagicSpellData();
   DECLARE_CONOBJECT(zphRPGMagicSpellData);
   static void registerFields();

   bool onAdd() override;
   bool preload(bool server, char errorBuffer[256]) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   /// The description as marked-up text, cut to the buffer size; returns the buffer.
   char* formatDescription(char* buffer, U32 size) const;
   /// The placeholder form: name, description and source only.
   char* formatPlaceholderDescription(char* buffer, U32 size) const;
   /// The target's text: "" for nothing and for a value outside the enumeration.
   static const char* getTargetText(S32 target);
   U32 getReagentCount() const { return mReagentCount; }

   StringTableEntry spellName;
   StringTableEntry desc;
   S32 target = TargetNothing;
   F32 range = 0.0f;
   S32 manaCost = 0;
   U8 reagentCost[MaxReagents];
   StringTableEntry reagentName[MaxReagents];
   F32 castingDur = 0.0f;
   StringTableEntry iconBitmap;
   StringTableEntry sourcePack;
   bool isPlaceholder = false;
   U8 freeTargetStyle = 0;
   bool targetOptional = false;

private:
   /// The source text: the pack's first 31 characters, or "unknown".
   void sourceText(char* buffer, U32 size) const;
   void countReagents();

   U8 mReagentCount = 0;
   bool mBadPacket = false;
};

DefineConsoleType(TypezphRPGMagicSpellDataPtr)
