/*
 * Holds a spell's descriptive fields, carries them between server and client and turns them into
 * marked-up text. Registration counts the leading reagent names, and packData() sends just that
 * many cost and name pairs. unpackData() cannot refuse a packet itself, so it sets mBadPacket and
 * preload() turns that into a failure. The two format methods write into a buffer the caller
 * supplies, and formatDescription() hands placeholders over to the shorter form.
 */
#include "zph/zphRPGMagicSpellData.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "platform/platform.h"

#include <cmath>
#include <cstdio>
#include <cstring>

IMPLEMENT_CO_DATABLOCK(zphRPGMagicSpellData);
ConsoleDatablockType(zphRPGMagicSpellData)

namespace
{
const EnumTable::Enums sTargetEnums[] = {
   {zphRPGMagicSpellDefs::TargetNothing, "nothing"}, {zphRPGMagicSpellDefs::TargetSelf, "self"},
   {zphRPGMagicSpellDefs::TargetFriend, "friend"},   {zphRPGMagicSpellDefs::TargetEnemy, "enemy"},
   {zphRPGMagicSpellDefs::TargetCorpse, "corpse"},   {zphRPGMagicSpellDefs::TargetFree, "free"},
};
// The rows serve both the script field and getTargetText(), so changing a label changes what
// script accepts and what players read.
const EnumTable sTargetTable(6, sTargetEnums);

/// Texts of the short strings of the wire; the description is a long string.
constexpr U32 kShortText = 255;
constexpr U32 kLongText = 511;
/// At most this many characters of the source pack's name are shown.
constexpr U32 kSourceChars = 31;
} // namespace

zphRPGMagicSpellData::zphRPGMagicSpellData()
{
   // The strings start as empty table entries instead of null, so packing and formatting can use
   // them without a check.
   spellName = desc = iconBitmap = sourcePack = StringTable->insert("");
   for (U32 i = 0; i < MaxReagents; i++)
   {
      reagentCost[i] = 1;
      reagentName[i] = StringTable->insert("");
   }
}

void zphRPGMagicSpellData::registerFields()
{
   Parent::registerFields();
   addField("spellName", TypeString, Offset(spellName, zphRPGMagicSpellData));
   addField("desc", TypeString, Offset(desc, zphRPGMagicSpellData));
   addField("target", TypeEnum, Offset(target, zphRPGMagicSpellData), 1, &sTargetTable);
   addField("range", TypeF32, Offset(range, zphRPGMagicSpellData));
   addField("manaCost", TypeS32, Offset(manaCost, zphRPGMagicSpellData));
   addField("reagentCost", TypeS8, Offset(reagentCost, zphRPGMagicSpellData), MaxReagents);
   addField("reagentName", TypeString, Offset(reagentName, zphRPGMagicSpellData), MaxReagents);
   addField("castingDur", TypeF32, Offset(castingDur, zphRPGMagicSpellData));
   addField("iconBitmap", TypeFilename, Offset(iconBitmap, zphRPGMagicSpellData));
   addField("sourcePack", TypeString, Offset(sourcePack, zphRPGMagicSpellData));
   addField("isPlaceholder", TypeBool, Offset(isPlaceholder, zphRPGMagicSpellData));
   addField("freeTargetStyle", TypeS8, Offset(freeTargetStyle, zphRPGMagicSpellData));
   addField("targetOptional", TypeBool, Offset(targetOptional, zphRPGMagicSpellData));
   // A second script name for the same storage as spellName, so whichever of the two is assigned
   // last wins.
   addField("name", TypeString, Offset(spellName, zphRPGMagicSpellData));
}

void zphRPGMagicSpellData::countReagents()
{
   mReagentCount = 0;
   // Counting stops at the first gap: with names "a", "", "b" the count is 1 and the third reagent
   // is not sent. The bound is tested first, so eight filled slots do not read past the array.
   while (mReagentCount < MaxReagents && reagentName[mReagentCount] && *reagentName[mReagentCount])
      mReagentCount++;
}

bool zphRPGMagicSpellData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // packData() relies on this stored count, so a reagent name changed after registration does not
   // alter how many are sent.
   countReagents();
   return true;
}

bool zphRPGMagicSpellData::preload(bool server, char errorBuffer[256])
{
   // Checked before the parent's preload, so nothing is loaded for a datablock whose fields may be
   // only partly read.
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphRPGMagicSpellData::unpackData()");
      return false;
   }
   return Parent::preload(server, errorBuffer);
}

void zphRPGMagicSpellData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(target);
   stream->write(range);
   stream->write(manaCost);
   // The count goes ahead of the pairs because the reader needs it to know how many to take.
   stream->write(mReagentCount);
   for (U32 i = 0; i < mReagentCount; i++)
   {
      stream->write(reagentCost[i]);
      stream->writeString(reagentName[i], kShortText);
   }
   stream->write(castingDur);
   stream->writeString(spellName, kShortText);
   stream->writeLongString(kLongText, desc);
   stream->writeString(iconBitmap, kShortText);
   stream->writeString(sourcePack, kShortText);
   stream->writeFlag(isPlaceholder);
   stream->writeFlag(targetOptional);
   stream->write(freeTargetStyle);
}

void zphRPGMagicSpellData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   mBadPacket = false;
   stream->read(&target);
   stream->read(&range);
   stream->read(&manaCost);
   U8 count = 0;
   stream->read(&count);
   // A count of 8 fills the arrays and 9 would write past them, so the check must precede the
   // loop. The rest of the packet is left unread, and mBadPacket is what stops the half-filled
   // datablock from being used.
   if (count > MaxReagents)
   {
      mBadPacket = true;
      return;
   }
   mReagentCount = count;
   for (U32 i = 0; i < count; i++)
   {
      stream->read(&reagentCost[i]);
      reagentName[i] = stream->readSTString(true);
   }
   stream->read(&castingDur);
   spellName = stream->readSTString(true);
   // One more than the longest text, for the terminator.
   char text[kLongText + 1];
   stream->readLongString(kLongText, text);
   // Descriptions that differ only in letter case share the first one's spelling.
   desc = StringTable->insert(text);
   iconBitmap = stream->readSTString(true);
   sourcePack = stream->readSTString(true);
   isPlaceholder = stream->readFlag();
   targetOptional = stream->readFlag();
   stream->read(&freeTargetStyle);
   // Catches a stream that ran out, and also NaN or infinite numbers, which would otherwise end up
   // in the range and cast texts.
   if (!stream->isValid() || !std::isfinite(range) || !std::isfinite(castingDur))
      mBadPacket = true;
}

const char* zphRPGMagicSpellData::getTargetText(S32 target)
{
   // The table's label for this value is "nothing", which is meant for script; the description
   // shows no word at all.
   if (target == TargetNothing)
      return "";
   for (const EnumTable::Enums& entry : sTargetEnums)
      if (entry.index == target)
         return entry.label;
   return "";
}

void zphRPGMagicSpellData::sourceText(char* buffer, U32 size) const
{
   const char* pack = sourcePack && *sourcePack ? sourcePack : "unknown";
   // The precision caps the copy at 31 characters whatever the buffer size, and it must be passed
   // as an int.
   std::snprintf(buffer, size, "%.*s", int(kSourceChars), pack);
}

char* zphRPGMagicSpellData::formatPlaceholderDescription(char* buffer, U32 size) const
{
   char source[kSourceChars + 1];
   sourceText(source, sizeof(source));
   // The texts are arguments and not part of the format, so a percent sign in a description prints
   // as it is. Output too long for the buffer is cut and still terminated, which can leave markup
   // unfinished at the end.
   std::snprintf(buffer, size,
                 "<just:left><font:Arial:20><color:FFD200>%s\n<font:Arial:4>\n<just:left><font:Arial:16>"
                 "<color:ACACAC>%s\n<font:Arial:4>\n<font:Arial:4>\n<just:right><font:Arial:14><color:ACACAC>"
                 "source: <color:FFD200>%s",
                 spellName, desc, source);
   return buffer;
}

char* zphRPGMagicSpellData::formatDescription(char* buffer, U32 size) const
{
   if (isPlaceholder)
      return formatPlaceholderDescription(buffer, size);
   char targetText[32];
   // An optional enemy target reads "enemy (opt)". A free target does not get the suffix even when
   // targetOptional is set.
   std::snprintf(targetText, sizeof(targetText), "%s%s", getTargetText(target),
                 target != TargetFree && targetOptional ? " (opt)" : "");
   char rangeText[64] = "";
   // A range of zero or less leaves the text empty.
   if (range > 0.0f)
   {
      // Whole numbers print without decimals: 20 gives "20 meter range", 7.5 gives "7.5 meter
      // range". The 1e9 bound keeps the conversion to S32 within its limits; larger values take
      // the other branch.
      if (range == std::floor(range) && range < 1e9f)
         std::snprintf(rangeText, sizeof(rangeText), "%d meter range", S32(range));
      else
         std::snprintf(rangeText, sizeof(rangeText), "%.1f meter range", range);
   }
   char castText[64] = "instant";
   // A casting time of 2.5 reads "2.5 sec cast"; zero or a negative one keeps "instant".
   if (castingDur > 0.0f)
      std::snprintf(castText, sizeof(castText), "%.1f sec cast", castingDur);
   char source[kSourceChars + 1];
   sourceText(source, sizeof(source));
   // The seven arguments must stay in the order of the placeholders, where manaCost is the only
   // number and the rest are strings.
   std::snprintf(buffer, size,
                 "<just:left><font:Arial:20><color:FFD200>%s<just:right><font:Arial:20><color:ACACAC>%s\n"
                 "<font:Arial:4>\n<just:left><font:Arial:16><color:FFFFFF>%d Mana<just:right><font:Arial:16>"
                 "<color:FFFFFF>%s\n<just:left><font:Arial:16><color:FFFFFF>%s\n<font:Arial:4>\n<font:Arial:4>\n"
                 "<just:left><font:Arial:16><color:ACACAC>%s\n<font:Arial:4>\n<just:right><font:Arial:14>"
                 "<color:ACACAC>source: <color:FFD200>%s",
                 spellName, targetText, manaCost, rangeText, castText, desc, source);
   return buffer;
}
