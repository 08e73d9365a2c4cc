// The force modifier's datablock (fields, wire) and its start and update.
#include "zph/xm/zphXM_Force.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "zph/zphChoreographer.h"
#include "zph/zphEffectWrapper.h"

// Moves an effect by the forces of a force set looked up by name. The datablock carries the name
// and step length over the network and creates the modifier from the data that dataForEffect
// returns. start has to run before the updates, since it fills in the set and the masses; without
// a set an update changes nothing. Velocity and offset stay in the modifier between updates and
// are handed to the set's integration.
IMPLEMENT_CO_DATABLOCK(zphXM_ForceData);
ConsoleDatablockType(zphXM_ForceData)

namespace
{
const F32 DefaultStep = 1.0f / 30.0f;
const F32 MinMass = 0.0001f;
const F32 MaxInverseMass = 10000.0f;
} // namespace

zphXM_ForceData::zphXM_ForceData(const zphXM_ForceData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), forceSetName(source.forceSetName), updateDT(source.updateDT)
{
}

void zphXM_ForceData::registerFields()
{
   Parent::registerFields();
   addField("forceSetName", TypeString, Offset(forceSetName, zphXM_ForceData));
   addField("updateDT", TypeF32, Offset(updateDT, zphXM_ForceData));
}

void zphXM_ForceData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(forceSetName);
   // A negative updateDT is sent as a cleared flag and arrives as -1, so -5 becomes -1; start
   // takes either as the default step of 1/30.
   if (stream->writeFlag(updateDT >= 0.0f))
      stream->write(updateDT);
}

void zphXM_ForceData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   forceSetName = StringTable->insert(text);
   updateDT = -1.0f;
   if (stream->readFlag())
      stream->read(&updateDT);
}

zphXM_Base* zphXM_ForceData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_Force(dataForEffect(this, wrapper), wrapper);
}

zphXM_Force::zphXM_Force(zphXM_ForceData* data, zphEffectWrapper* wrapper) : zphXM_WeightedBase(data, wrapper) {}

void zphXM_Force::start(F32 startTime)
{
   zphXM_WeightedBase::start(startTime);
   zphXM_ForceData* data = static_cast<zphXM_ForceData*>(mDataBlock);
   zphChoreographer* choreographer = mWrapper ? mWrapper->getChoreographer() : nullptr;
   StringTableEntry name = StringTable->insert(data->forceSetName ? data->forceSetName : "");
   mForceSet = choreographer ? choreographer->getForceSets().find(name) : nullptr;
   if (!mForceSet)
   {
      Con::errorf("zphXM_Force::start() -- unable to find zphForceSet %s", name);
      return;
   }
   const zphEffectWrapperData* wrapperData = mWrapper->getDataBlock();
   mMass = wrapperData ? wrapperData->mass : 1.0f;
   // A mass of 2 gives 0.5. At 0.0001 or below the inverse is held at 10000, which the division
   // reaches there anyway, so a zero mass is never divided by.
   mInverseMass = mMass > MinMass ? 1.0f / mMass : MaxInverseMass;
   mForceSet->lowerStep(data->updateDT < 0.0f ? DefaultStep : data->updateDT);
}

void zphXM_Force::updateParams(F32 step, F32, zphXM_Params& params)
{
   if (!mForceSet)
      return;
   if (mFirst)
   {
      // The velocity waits for the first update because it needs the orientation in params.
      // mWrapper can't be null here, as the set was reached through it.
      const zphEffectWrapperData* wrapperData = mWrapper->getDataBlock();
      Point3F direction = wrapperData ? wrapperData->direction : Point3F(0, 0, 1);
      if (direction.isZero())
         direction.set(0, 0, 1);
      direction.normalize();
      params.orientation.mulV(direction);
      mVelocity = direction * (wrapperData ? wrapperData->speed : 0.0f);
      mFirst = false;
   }
   const S32 steps = mForceSet->getStepCount(step);
   mForceSet->integrate(steps, params.position, mMass, mInverseMass, mVelocity, mOffset);
   params.position += mOffset;
}
