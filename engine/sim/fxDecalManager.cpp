// The effect decal datablock and the client's effect decal manager: owned decals and smearing.
#include "sim/fxDecalManager.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "math/mathTypes.h"
#include "core/bitStream.h"
#include <cmath>

IMPLEMENT_CO_DATABLOCK(fxDecalData);
IMPLEMENT_CONOBJECT(fxDecalManager);
ConsoleDatablockType(fxDecalData)

fxDecalManager* gFxDecalManager = nullptr;

namespace
{
// Both the constructor below and the script variables use this one struct, so a changed limit or
// offset applies to decals laid afterwards. The timeout is copied when a datablock is constructed,
// so changing it leaves existing datablocks as they are.
DecalPreferences sFxDecalPreferences = {true, 256, 5000, 0.008f};

const F32 LaterSmearShare = 0.19999999f; // of each corner's smear vector, at every step after the first
} // namespace

// ---- The datablock ---------------------------------------------------------------------------------------

fxDecalData::fxDecalData() : DecalDataBase(sFxDecalPreferences.decalTimeout) {}

void fxDecalData::registerFields()
{
   Parent::registerFields();
   addSharedFields<fxDecalData>();
   addField("startScale", TypePoint3F, Offset(startScale, fxDecalData));
   addField("smearTime", TypeS32, Offset(smearTime, fxDecalData));
   addField("smearVelocity", TypeF32, Offset(smearVelocity, fxDecalData));
   addField("decalSmearType", TypeS32, Offset(decalSmearType, fxDecalData));
}

// Not-a-number compares false with everything and would slip past the limit test, so the finite
// test has to come first. The limit keeps the sign: -20000000 becomes -10000000.
bool fxDecalData::preload(bool server, char errorBuffer[256])
{
   // It moves the corners at every smear step.
   if (!std::isfinite(smearVelocity))
   {
      Con::warnf("fxDecalData::preload: smearVelocity is not a finite number; 0 used");
      smearVelocity = 0.0f;
   }
   // Over every step of the longest smear, a faster one could carry the corners to infinity.
   if (mFabs(smearVelocity) > MaxExtent)
   {
      Con::warnf("fxDecalData::preload: smearVelocity limited to %g", MaxExtent);
      smearVelocity = smearVelocity > 0.0f ? MaxExtent : -MaxExtent;
   }
   return Parent::preload(server, errorBuffer);
}

// unpackData must read the same fields in the same order and widths, the shared ones first.
void fxDecalData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(startScale.x);
   stream->write(startScale.y);
   stream->write(startScale.z);
   stream->write(smearTime);
   stream->write(smearVelocity);
   // The type itself is not sent, only whether it smears, as one byte of 0 or 1.
   stream->write(U8(smears() ? 1 : 0));
}

void fxDecalData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&startScale.x);
   stream->read(&startScale.y);
   stream->read(&startScale.z);
   stream->read(&smearTime);
   stream->read(&smearVelocity);
   U8 smear = 0;
   stream->read(&smear);
   // Replaces only the low byte and keeps the higher bits the field already had: 0x0203 with a
   // received 1 becomes 0x0201.
   decalSmearType = (decalSmearType & ~0xFF) | smear;
}

// ---- The manager -------------------------------------------------------------------------------------------

fxDecalManager::fxDecalManager() : Parent(sFxDecalPreferences) {}

void fxDecalManager::registerFields()
{
   Parent::registerFields();
   Con::addVariable("$pref::fxDecalsOn", TypeBool, &sFxDecalPreferences.on);
   Con::addVariable("$pref::fxDecal::maxNumDecals", TypeS32, &sFxDecalPreferences.maxNumDecals);
   Con::addVariable("$pref::fxDecal::decalTimeout", TypeS32, &sFxDecalPreferences.decalTimeout);
   Con::addVariable("$pref::fxDecal::decalOffset", TypeF32, &sFxDecalPreferences.decalOffset);
}

FxDecalRecord* fxDecalManager::addOrientedDecal(const Point3F& position, const Point3F& up, const Point3F& normal,
                                                const Point3F& scale, DecalDataBase* dataBlock)
{
   // Tested before addRecord, which may drop an existing decal to make room: a refused orientation
   // must not cost one.
   if (!canOrientDecal(up, normal))
      return nullptr;
   FxDecalRecord* decal = addRecord(dataBlock);
   if (decal)
      placeOrientedDecal(*decal, position, up, normal, scale, getPreferences().decalOffset);
   return decal;
}

void fxDecalManager::addDecal(const Point3F& position, const Point3F& up, const Point3F& normal, const Point3F& scale,
                              DecalDataBase* dataBlock)
{
   FxDecalRecord* decal = addOrientedDecal(position, up, normal, scale, dataBlock);
   const fxDecalData* smearing = dynamic_cast<const fxDecalData*>(dataBlock);
   if (!decal || !smearing || !smearing->smears())
      return;
   Point3F lift = normal;
   lift.normalize();
   // The same lifted point the corners were placed around, so each smear vector lies in the
   // decal's plane. A corner 3 and 4 units out along two axes, at velocity 10, gets the vector 6,
   // 8.
   const Point3F center = position + lift * getPreferences().decalOffset;
   // smearTime counts stepDecal calls, not milliseconds.
   decal->smearStepsLeft = U32(smearing->smearTime);
   for (U32 k = 0; k < 4; k++)
   {
      Point3F out = decal->corners[k] - center;
      out.normalize();
      decal->smear[k] = out * smearing->smearVelocity;
   }
}

void fxDecalManager::addOwnedDecal(const Point3F& position, const Point3F& up, const Point3F& normal,
                                   const Point3F& scale, DecalDataBase* dataBlock, const SimObject* owner)
{
   // Keeps the owner's id instead of a pointer, so nothing dangles once the owner is deleted.
   if (FxDecalRecord* decal = addOrientedDecal(position, up, normal, scale, dataBlock))
      decal->owner = owner ? owner->getId() : 0;
}

void fxDecalManager::removeOwnedDecals(const SimObject* owner)
{
   const SimObjectId id = owner ? owner->getId() : 0;
   // Id 0 marks decals without an owner; going on would remove all of those.
   if (id == 0)
      return;
   // Compacts the list in place and in order, so it stays sorted by datablock. Removing owner 7
   // from owners 7, 3, 7, 5 leaves 3, 5 and a size of 2.
   U32 kept = 0;
   for (FxDecalRecord* decal : mDecals)
      if (decal->owner == id)
         recycleDecalRecord(decal);
      else
         mDecals[kept++] = decal;
   mDecals.setSize(kept);
}

void fxDecalManager::stepDecal(FxDecalRecord& decal)
{
   if (decal.smearStepsLeft == 0)
      return;
   const fxDecalData* smearing = dynamic_cast<const fxDecalData*>(decal.dataBlock);
   if (!smearing || !smearing->smears())
      return;
   // Read afresh at each step, so the datablock may have changed since the decal was laid; the
   // test for zero below avoids a division by zero.
   const U32 total = U32(smearing->smearTime);
   // The whole-number division makes the first step 1 and every later one 0.19999999.
   const U32 whole = total != 0 ? decal.smearStepsLeft / total : 0;
   // With smearTime 4, the steps left run 4, 3, 2, 1: 4 / 4 gives a factor of about 1, the rest
   // about 0.2, so a corner travels about 1.6 times its smear vector in all.
   const F32 f = F32(whole) * 0.8f + LaterSmearShare;
   for (U32 k = 0; k < 4; k++)
      decal.corners[k] += decal.smear[k] * f;
   decal.smearStepsLeft--;
}
