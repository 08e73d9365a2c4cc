// The zodiac datablock's blend and flags word.
#include "zph/ce/zphZodiac.h"

#include "console/consoleTypes.h"

IMPLEMENT_CO_DATABLOCK(zphZodiacData);
ConsoleDatablockType(zphZodiacData)

namespace
{
const EnumTable::Enums BlendEnums[] = {
   {zphZodiacData::BlendNormal, "normal"},
   {zphZodiacData::BlendAdditive, "additive"},
   {zphZodiacData::BlendSubtractive, "subtractive"},
};
const EnumTable BlendTable(3, BlendEnums);
} // namespace

zphZodiacData::zphZodiacData(const zphZodiacData& source, bool clone)
   : GameBaseData(source, clone), blend(source.blend), distanceMax(source.distanceMax),
     distanceFalloff(source.distanceFalloff), gradientCos(source.gradientCos), mFlags(source.mFlags)
{
}

void zphZodiacData::registerFields()
{
   Parent::registerFields();
   addField("blend", TypeEnum, Offset(blend, zphZodiacData), 1, &BlendTable);
}

bool zphZodiacData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   fieldsToFlags();
   return true;
}

void zphZodiacData::onFieldModified(const char* slotName)
{
   Parent::onFieldModified(slotName);
   fieldsToFlags();
}

void zphZodiacData::fieldsToFlags()
{
   mFlags = (mFlags & ~BlendBits) | (U32(blend) & BlendBits);
}
