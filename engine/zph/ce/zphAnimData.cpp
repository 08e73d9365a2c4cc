// The animation datablocks: rows, the clip's condensed byte and the foot switch's wire form.
#include "zph/ce/zphAnimData.h"

#include "core/bitStream.h"

IMPLEMENT_CO_DATABLOCK(zphAnimClipData);
ConsoleDatablockType(zphAnimClipData)
IMPLEMENT_CO_DATABLOCK(zphAnimLockData);
ConsoleDatablockType(zphAnimLockData)
IMPLEMENT_CO_DATABLOCK(zphFootSwitchData);
ConsoleDatablockType(zphFootSwitchData)

zphAnimClipData::zphAnimClipData(const zphAnimClipData& source, bool clone)
   : zphParamData(source, clone), zphAnimClipFields(source)
{
   // The byte decides what the copy's booleans become, so code that sets a boolean of the source
   // directly must call condenseFlags before copying it, or the change is lost.
   expandFlags();
}

// The six booleans have no wire form of their own because packData sends them together as the
// flags byte. The last two rows are second names for ignoreDisabled and ignoreEnabled: they share
// those offsets, so whichever name is set last wins.
zphParamRows zphAnimClipData::rows()
{
   typedef zphAnimClipData D;
   static const zphParamField fields[] = {
      {"clipName", &TypeString, Offset(clipName, D), zphParamWire::Str, nullptr, 0},
      {"rate", &TypeF32, Offset(rate, D), zphParamWire::F32, nullptr, 0},
      {"posOffset", &TypeF32, Offset(posOffset, D), zphParamWire::F32, nullptr, 0},
      {"transitionTime", &TypeF32, Offset(transitionTime, D), zphParamWire::F32, nullptr, 0},
      {"ignoreDisabled", &TypeBool, Offset(ignoreDisabled, D), zphParamWire::None, nullptr, 0},
      {"ignoreEnabled", &TypeBool, Offset(ignoreEnabled, D), zphParamWire::None, nullptr, 0},
      {"treatAsDeathAnim", &TypeBool, Offset(treatAsDeathAnim, D), zphParamWire::None, nullptr, 0},
      {"lockAnimation", &TypeBool, Offset(lockAnimation, D), zphParamWire::None, nullptr, 0},
      {"ignoreFirstPerson", &TypeBool, Offset(ignoreFirstPerson, D), zphParamWire::None, nullptr, 0},
      {"ignoreThirdPerson", &TypeBool, Offset(ignoreThirdPerson, D), zphParamWire::None, nullptr, 0},
      {"ignoreCorpse", &TypeBool, Offset(ignoreDisabled, D), zphParamWire::None, nullptr, 0},
      {"ignoreLiving", &TypeBool, Offset(ignoreEnabled, D), zphParamWire::None, nullptr, 0},
   };
   return zphMakeRows(fields);
}

// The byte is rebuilt from nothing, so a cleared boolean also clears its bit. With ignoreDisabled
// and lockAnimation on, flags is 1 + 8 = 9.
void zphAnimClipData::condenseFlags()
{
   flags = U8((ignoreDisabled ? IgnoreDisabled : 0) | (ignoreEnabled ? IgnoreEnabled : 0) |
              (treatAsDeathAnim ? TreatAsDeathAnim : 0) | (lockAnimation ? LockAnimation : 0) |
              (ignoreFirstPerson ? IgnoreFirstPerson : 0) | (ignoreThirdPerson ? IgnoreThirdPerson : 0));
}

void zphAnimClipData::expandFlags()
{
   ignoreDisabled = (flags & IgnoreDisabled) != 0;
   ignoreEnabled = (flags & IgnoreEnabled) != 0;
   treatAsDeathAnim = (flags & TreatAsDeathAnim) != 0;
   lockAnimation = (flags & LockAnimation) != 0;
   ignoreFirstPerson = (flags & IgnoreFirstPerson) != 0;
   ignoreThirdPerson = (flags & IgnoreThirdPerson) != 0;
}

// The whole byte is rebuilt whichever slot changed, so the second names need no handling of their
// own.
void zphAnimClipData::onFieldModified(const char* slotName)
{
   Parent::onFieldModified(slotName);
   condenseFlags();
}

void zphAnimClipData::packData(BitStream* stream)
{
   // Repeated here because code may have set a boolean without going through onFieldModified.
   condenseFlags();
   Parent::packData(stream);
   stream->write(flags);
}

void zphAnimClipData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // Cleared first so that a read that stores nothing leaves the booleans off instead of keeping
   // old values.
   flags = 0;
   stream->read(&flags);
   expandFlags();
   // The check comes last so that it follows the read of the flags byte too.
   checkStream(stream);
}

// Only overrideAll has a wire form in its row; the other three are written by packData, and only
// when they matter.
zphParamRows zphFootSwitchData::rows()
{
   typedef zphFootSwitchData D;
   static const zphParamField fields[] = {
      {"overrideAll", &TypeBool, Offset(overrideAll, D), zphParamWire::Flag, nullptr, 0},
      {"overrideDecals", &TypeBool, Offset(overrideDecals, D), zphParamWire::None, nullptr, 0},
      {"overrideSounds", &TypeBool, Offset(overrideSounds, D), zphParamWire::None, nullptr, 0},
      {"overrideDust", &TypeBool, Offset(overrideDust, D), zphParamWire::None, nullptr, 0},
   };
   return zphMakeRows(fields);
}

void zphFootSwitchData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // overrideAll makes the three single switches redundant, so they are left out and the packet is
   // three bits shorter.
   if (!overrideAll)
   {
      stream->writeFlag(overrideDecals);
      stream->writeFlag(overrideSounds);
      stream->writeFlag(overrideDust);
   }
}

void zphFootSwitchData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // This relies on Parent::unpackData having already restored overrideAll, since that decides
   // whether three more flags follow. When it is on, the single switches keep the values they had,
   // so a reader must test overrideAll first.
   if (!overrideAll)
   {
      overrideDecals = stream->readFlag();
      overrideSounds = stream->readFlag();
      overrideDust = stream->readFlag();
   }
   checkStream(stream);
}
