// ExplosionData: fields, repairs, the resolution of received links, the shape, the refusal of
// links that lead back, per-instance copies and the wire form.
#include "game/fx/explosion.h"

#include "audio/audioDataBlock.h"
#include "console/consoleTypes.h"
#include "console/typeValidators.h"
#include "math/mathTypes.h"
#include "core/bitStream.h"
#include "game/dataBlockRefs.h"
#include "game/fx/debris.h"
#include "game/fx/fxValues.h"
#include "game/fx/particleEmitter.h"
#include "platform/platformFile.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// The datablock's life runs in a fixed order. On the server script fills the fields, onAdd repairs
// them, preload checks the links and loads the shape, and packData writes the result. On a client
// unpackData stores values and link ids, then onAdd resolves the ids and runs the same repairs,
// and preload repeats its check on the resolved pointers. An explosion with "$$" statements then
// works on a copy from cloneWithSubstitutions, which is repaired once more after its values are
// replaced.
IMPLEMENT_CO_DATABLOCK(ExplosionData);
ConsoleDatablockType(ExplosionData)

using FxValues::finiteOr;
using FxValues::fitBits;

namespace
{
// One validator a field: each names the field it checks.
FRangeValidator sLightStartRadiusRange(0.0f, 20.0f);
FRangeValidator sLightEndRadiusRange(0.0f, 20.0f);

// These units are shared by packData and unpackData, so a change affects both ends of the wire.
// The lower limits in repairFields are one unit each: 0.01 for the scale, 0.05 (1/20) for the play
// speed and 0.1 for the debris speed. A repaired value is therefore at least one step on the wire.
const F32 ScaleUnits = 100.0f;     // the scale and the sizes travel in hundredths
const F32 PlaySpeedUnits = 20.0f;  // the play speed in twentieths
const F32 DebrisSpeedUnits = 10.0f;
// Must equal the upper limit of the two validators above: the radius travels as a share of this
// range.
const F32 LightRadiusRange = 20.0f;

// Passing null to a %s format is undefined, so an unnamed datablock gives an empty text for the
// warnings.
const char* nameOf(const SimObject* object)
{
   return object->getName() ? object->getName() : "";
}

/// An integer time in units of 32 ms, shifted as unsigned.
U32 packTime(S32 ms)
{
   // The shift drops up to 31 ms: 1000 becomes 31 and arrives as 992. Sixteen bits reach 65535
   // units, about 35 minutes. Rounding down keeps the order of two times, so a variance no longer
   // than its lifetime or delay stays so after the trip.
   return fitBits(S64(U32(ms) >> ExplosionData::TimeShift), 16);
}
} // namespace

// ---- Construction ------------------------------------------------------------------------------------

ExplosionData::ExplosionData() : explosionShapeName(StringTable->insert("")) {}

// Copies field by field, since the arrays and the base need their own handling. A field added to
// the class must be added here too, or each copy silently gets the default from the header instead
// of the source's value. The refusal is copied as well, so a copy of a refused datablock is
// refused like its source.
ExplosionData::ExplosionData(const ExplosionData& source, bool clone)
   : GameBaseData(source, clone), explosionShapeName(source.explosionShapeName), soundProfile(source.soundProfile),
     faceViewer(source.faceViewer), particleEmitter(source.particleEmitter), particleDensity(source.particleDensity),
     particleRadius(source.particleRadius), explosionScale(source.explosionScale), playSpeed(source.playSpeed),
     debrisList(source.debrisList), debrisThetaMin(source.debrisThetaMin), debrisThetaMax(source.debrisThetaMax),
     debrisPhiMin(source.debrisPhiMin), debrisPhiMax(source.debrisPhiMax), debrisNum(source.debrisNum),
     debrisNumVariance(source.debrisNumVariance), debrisVelocity(source.debrisVelocity),
     debrisVelocityVariance(source.debrisVelocityVariance), delayMS(source.delayMS),
     delayVariance(source.delayVariance), lifetimeMS(source.lifetimeMS), lifetimeVariance(source.lifetimeVariance),
     offset(source.offset), shakeCamera(source.shakeCamera), camShakeFreq(source.camShakeFreq),
     camShakeAmp(source.camShakeAmp), camShakeDuration(source.camShakeDuration),
     camShakeRadius(source.camShakeRadius), camShakeFalloff(source.camShakeFalloff),
     lightStartRadius(source.lightStartRadius), lightEndRadius(source.lightEndRadius),
     lightStartColor(source.lightStartColor), lightEndColor(source.lightEndColor),
     soundProfileId(source.soundProfileId), particleEmitterId(source.particleEmitterId), debrisId(source.debrisId),
     mShape(source.mShape), mAmbientSequence(source.mAmbientSequence), mRefused(source.mRefused)
{
   // The links are copied as pointers: the copy refers to the same emitters, debris and
   // sub-explosions as its source, and none of those is cloned here.
   for (U32 i = 0; i < EmitterCount; i++)
   {
      emitterList[i] = source.emitterList[i];
      emitterIds[i] = source.emitterIds[i];
   }
   for (U32 i = 0; i < SubExplosionCount; i++)
   {
      explosionList[i] = source.explosionList[i];
      explosionIds[i] = source.explosionIds[i];
   }
   for (U32 i = 0; i < KeyCount; i++)
   {
      times[i] = source.times[i];
      sizes[i] = source.sizes[i];
   }
}

// Binds script names to members by offset. Some names differ from the member: "explosionShape",
// "emitter", "debris" and "subExplosion" are what script writes, so renaming a member is harmless
// but renaming a string here breaks scripts.
void ExplosionData::registerFields()
{
   Parent::registerFields();
   addField("explosionShape", TypeFilename, Offset(explosionShapeName, ExplosionData));
   addField("soundProfile", TypeAudioProfilePtr, Offset(soundProfile, ExplosionData));
   addField("faceViewer", TypeBool, Offset(faceViewer, ExplosionData));
   addField("particleEmitter", TypeParticleEmitterDataPtr, Offset(particleEmitter, ExplosionData));
   addField("particleDensity", TypeS32, Offset(particleDensity, ExplosionData));
   addField("particleRadius", TypeF32, Offset(particleRadius, ExplosionData));
   addField("explosionScale", TypePoint3F, Offset(explosionScale, ExplosionData));
   addField("playSpeed", TypeF32, Offset(playSpeed, ExplosionData));
   // The element count makes this an array field, and it must match the member's size because the
   // console reaches the elements by offset from the first.
   addField("emitter", TypeParticleEmitterDataPtr, Offset(emitterList, ExplosionData), EmitterCount);
   addField("debris", TypeDebrisDataPtr, Offset(debrisList, ExplosionData));
   addField("debrisThetaMin", TypeF32, Offset(debrisThetaMin, ExplosionData));
   addField("debrisThetaMax", TypeF32, Offset(debrisThetaMax, ExplosionData));
   addField("debrisPhiMin", TypeF32, Offset(debrisPhiMin, ExplosionData));
   addField("debrisPhiMax", TypeF32, Offset(debrisPhiMax, ExplosionData));
   addField("debrisNum", TypeS32, Offset(debrisNum, ExplosionData));
   addField("debrisNumVariance", TypeS32, Offset(debrisNumVariance, ExplosionData));
   addField("debrisVelocity", TypeF32, Offset(debrisVelocity, ExplosionData));
   addField("debrisVelocityVariance", TypeF32, Offset(debrisVelocityVariance, ExplosionData));
   addField("subExplosion", TypeExplosionDataPtr, Offset(explosionList, ExplosionData), SubExplosionCount);
   addField("delayMS", TypeS32, Offset(delayMS, ExplosionData));
   addField("delayVariance", TypeS32, Offset(delayVariance, ExplosionData));
   addField("lifetimeMS", TypeS32, Offset(lifetimeMS, ExplosionData));
   addField("lifetimeVariance", TypeS32, Offset(lifetimeVariance, ExplosionData));
   addField("offset", TypeF32, Offset(offset, ExplosionData));
   addField("times", TypeF32, Offset(times, ExplosionData), KeyCount);
   addField("sizes", TypePoint3F, Offset(sizes, ExplosionData), KeyCount);
   addField("shakeCamera", TypeBool, Offset(shakeCamera, ExplosionData));
   addField("camShakeFreq", TypePoint3F, Offset(camShakeFreq, ExplosionData));
   addField("camShakeAmp", TypePoint3F, Offset(camShakeAmp, ExplosionData));
   addField("camShakeDuration", TypeF32, Offset(camShakeDuration, ExplosionData));
   addField("camShakeRadius", TypeF32, Offset(camShakeRadius, ExplosionData));
   addField("camShakeFalloff", TypeF32, Offset(camShakeFalloff, ExplosionData));
   addValidatedField("lightStartRadius", TypeF32, Offset(lightStartRadius, ExplosionData), &sLightStartRadiusRange);
   addValidatedField("lightEndRadius", TypeF32, Offset(lightEndRadius, ExplosionData), &sLightEndRadiusRange);
   addField("lightStartColor", TypeColorF, Offset(lightStartColor, ExplosionData));
   addField("lightEndColor", TypeColorF, Offset(lightEndColor, ExplosionData));
   // These five are the fields that hold pointers to other datablocks; a new link field belongs in
   // this group too.
   onlyKeepClearSubstitutions("debris");
   onlyKeepClearSubstitutions("emitter");
   onlyKeepClearSubstitutions("particleEmitter");
   onlyKeepClearSubstitutions("soundProfile");
   onlyKeepClearSubstitutions("subExplosion");
}

// ---- Repairs and resolution ------------------------------------------------------------------------------

void ExplosionData::repairFields()
{
   const char* name = nameOf(this);
   // Nothing that reaches a position, a transform, a divisor or a light may be infinite or NaN.
   finiteOr(particleRadius, 1.0f);
   finiteOr(offset, 0.0f);
   finiteOr(camShakeFreq, Point3F(10.0f, 10.0f, 10.0f));
   finiteOr(camShakeAmp, Point3F(1.0f, 1.0f, 1.0f));
   finiteOr(camShakeDuration, 1.5f);
   finiteOr(camShakeRadius, 10.0f);
   finiteOr(camShakeFalloff, 10.0f);
   // An infinite scale would pass the lower-limit test further down, so it has to be replaced
   // here, before that test.
   finiteOr(explosionScale, Point3F(1.0f, 1.0f, 1.0f));
   finiteOr(lightStartRadius, 0.0f);
   finiteOr(lightEndRadius, 0.0f);
   for (U32 i = 0; i < KeyCount; i++)
   {
      // The same values the constructor gives: the first key at the start of the life, the others
      // at its end.
      finiteOr(times[i], i == 0 ? 0.0f : 1.0f);
      finiteOr(sizes[i], Point3F(1.0f, 1.0f, 1.0f));
   }

   // Each test is the negated in-range test, so NaN is repaired too.
   if (!(explosionScale.x >= 0.01f && explosionScale.y >= 0.01f && explosionScale.z >= 0.01f))
   {
      Con::warnf("ExplosionData(%s)::onAdd: ExplosionScale components must be >= 0.01", name);
      // Each component is raised on its own, so a scale of (2, 0, 3) becomes (2, 0.01, 3) and
      // keeps its good parts.
      explosionScale.x = explosionScale.x >= 0.01f ? explosionScale.x : 0.01f;
      explosionScale.y = explosionScale.y >= 0.01f ? explosionScale.y : 0.01f;
      explosionScale.z = explosionScale.z >= 0.01f ? explosionScale.z : 0.01f;
   }
   if (!(debrisThetaMin >= 0.0f))
   {
      Con::warnf("ExplosionData(%s) debrisThetaMin < 0.0", name);
      debrisThetaMin = 0.0f;
   }
   if (!(debrisThetaMax <= 180.0f))
   {
      Con::warnf("ExplosionData(%s) debrisThetaMax > 180.0", name);
      debrisThetaMax = 180.0f;
   }
   // Runs after both limits are applied, because lowering the maximum can put it under the
   // minimum. With 200 and 270 the maximum drops to 180 first, then the minimum follows it to 180.
   // The phi pair below works the same way with 360.
   if (debrisThetaMin > debrisThetaMax)
   {
      Con::warnf("ExplosionData(%s) debrisThetaMin > debrisThetaMax", name);
      debrisThetaMin = debrisThetaMax;
   }
   if (!(debrisPhiMin >= 0.0f))
   {
      Con::warnf("ExplosionData(%s) debrisPhiMin < 0.0", name);
      debrisPhiMin = 0.0f;
   }
   if (!(debrisPhiMax <= 360.0f))
   {
      Con::warnf("ExplosionData(%s) debrisPhiMax > 360.0", name);
      debrisPhiMax = 360.0f;
   }
   if (debrisPhiMin > debrisPhiMax)
   {
      Con::warnf("ExplosionData(%s) debrisPhiMin > debrisPhiMax", name);
      debrisPhiMin = debrisPhiMax;
   }
   // The limit also fits the wire: 1000 is under the 1023 that ten bits can hold. A received count
   // between 1001 and 1023 is brought back to 1000 here.
   if (debrisNum > MaxDebris)
   {
      Con::warnf("ExplosionData(%s) debrisNum > 1000", name);
      debrisNum = MaxDebris;
   }
   if (debrisNumVariance > MaxDebris)
   {
      Con::warnf("ExplosionData(%s) debrisNumVariance > 1000", name);
      debrisNumVariance = MaxDebris;
   }
   // A negative variance would turn the spread's modulus around.
   if (debrisNumVariance < 0)
   {
      Con::warnf("ExplosionData(%s) debrisNumVariance < 0", name);
      debrisNumVariance = 0;
   }
   if (!(debrisVelocity >= 0.1f))
   {
      Con::warnf("ExplosionData(%s) debrisVelocity < 0.1", name);
      debrisVelocity = 0.1f;
   }
   // A variance of 1000 is 10000 tenths on the wire, which fits the 14 bits (16383) it is given.
   if (!(debrisVelocityVariance <= 1000.0f))
   {
      Con::warnf("ExplosionData(%s) debrisVelocityVariance > 1000", name);
      debrisVelocityVariance = 1000.0f;
   }
   if (!(playSpeed >= 0.05f))
   {
      Con::warnf("ExplosionData(%s) playSpeed < 0.05", name);
      playSpeed = 0.05f;
   }
   // The lifetime is repaired before its variance, which is then measured against the repaired
   // value. A lifetime of 0 with a variance of 500 ends as 1 and 1, so subtracting the variance
   // cannot give a negative life.
   if (lifetimeMS < 1)
   {
      Con::warnf("ExplosionData(%s) lifetimeMS < 1", name);
      lifetimeMS = 1;
   }
   if (lifetimeVariance > lifetimeMS)
   {
      Con::warnf("ExplosionData(%s) lifetimeVariance > lifetimeMS", name);
      lifetimeVariance = lifetimeMS;
   }
   if (lifetimeVariance < 0)
   {
      Con::warnf("ExplosionData(%s) lifetimeVariance < 0", name);
      lifetimeVariance = 0;
   }
   // Same order as for the lifetime: a delay of -50 with a variance of 20 becomes 0 and then 0, so
   // the variance cannot pull the delay below zero.
   if (delayMS < 0)
   {
      Con::warnf("ExplosionData(%s) delayMS < 0", name);
      delayMS = 0;
   }
   if (delayVariance > delayMS)
   {
      Con::warnf("ExplosionData(%s) delayVariance > delayMS", name);
      delayVariance = delayMS;
   }
   if (delayVariance < 0)
   {
      Con::warnf("ExplosionData(%s) delayVariance < 0", name);
      delayVariance = 0;
   }
   if (!(offset >= 0.0f))
   {
      Con::warnf("ExplosionData(%s) offset < 0.0", name);
      offset = 0.0f;
   }
}

// Runs for datablocks declared by script and for received ones. A link is looked up only when its
// pointer is empty and an id was received, so script-set pointers are left alone. A sound or
// emitter that cannot be found is logged but does not fail the registration.
bool ExplosionData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (!soundProfile && soundProfileId != 0)
   {
      if (!Sim::findObject(SimObjectId(soundProfileId), soundProfile))
         Con::errorf("Error, unable to load sound profile for explosion datablock");
      // Cleared whether or not the lookup worked, so the id is used for one attempt only.
      soundProfileId = 0;
   }
   if (!particleEmitter && particleEmitterId != 0)
   {
      if (!Sim::findObject(SimObjectId(particleEmitterId), particleEmitter))
         Con::errorf("Error, unable to load particle emitter for explosion datablock");
      particleEmitterId = 0;
   }
   // On a client this is the first range check of the received values: unpackData stores them as
   // read, including raw floats that may be NaN or infinite.
   repairFields();
   FxValues::resolve(debrisList, debrisId, "ExplosionData::onAdd: Invalid packet, bad datablockId(debris): 0x%x");
   for (U32 i = 0; i < EmitterCount; i++)
      FxValues::resolve(emitterList[i], emitterIds[i],
                        "ExplosionData::onAdd: Invalid packet, bad datablockId(particle emitter): 0x%x");
   for (U32 i = 0; i < SubExplosionCount; i++)
      FxValues::resolve(explosionList[i], explosionIds[i],
                        "ExplosionData::onAdd: Invalid packet, bad datablockId(explosion): 0x%x");
   return true;
}

// The copy is not registered by cloneWithSubstitutions, so onAdd does not repair it there. Without
// this step a substituted value such as a zero lifetime or play speed would reach the explosion
// unrepaired.
void ExplosionData::onPerformSubstitutions()
{
   repairFields();
}

ExplosionData* ExplosionData::cloneWithSubstitutions(SimObject* source, S32 index)
{
   // Callers tell the two results apart by comparing the returned pointer with the datablock they
   // asked: only a different pointer is theirs to delete.
   if (!source || getSubstitutionCount() == 0)
      return this;
   ExplosionData* copy = new ExplosionData(*this, true);
   performSubstitutions(copy, source, index);
   return copy;
}

// ---- Preload ----------------------------------------------------------------------------------------------

const SimDataBlock* ExplosionData::findCycle() const
{
   // A walk over every datablock the links reach, each once: sub-explosions and debris of an
   // explosion, the explosion of a piece of debris. The links are set by script after the
   // datablocks are declared, so any of them may lead anywhere.
   Vector<const SimDataBlock*> seen;
   // Used as a stack, so the walk goes depth first. Since a datablock enters it once at most, the
   // walk ends even when the links contain a loop that does not pass through this datablock.
   Vector<const SimDataBlock*> pending;
   // True when the link leads back to this datablock; otherwise a new one joins the walk.
   const auto leadsBack = [&](const SimDataBlock* to) {
      if (!to)
         return false;
      // Tested before the list of known datablocks, because this one starts the walk without being
      // put in that list.
      if (to == this)
         return true;
      for (const SimDataBlock* known : seen)
         if (known == to)
            return false;
      seen.push_back(to);
      pending.push_back(to);
      return false;
   };
   // If A links to B and B links to itself, the walk from A returns null, as nothing leads back to
   // A. B is reported by its own walk, so each datablock has to be checked for itself.
   pending.push_back(this);
   while (!pending.empty())
   {
      const SimDataBlock* at = pending.last();
      pending.pop_back();
      bool back = false;
      // Only explosions and debris have links that are followed; a datablock of another type would
      // end its branch.
      if (const ExplosionData* explosion = dynamic_cast<const ExplosionData*>(at))
      {
         for (const ExplosionData* sub : explosion->explosionList)
            back = leadsBack(sub) || back;
         back = leadsBack(explosion->debrisList) || back;
      }
      else if (const DebrisData* debris = dynamic_cast<const DebrisData*>(at))
         back = leadsBack(debris->explosion);
      // The answer is the last step before the loop closes. For an explosion E whose debris D
      // makes E again, the walk takes E, then D, and returns D.
      if (back)
         return at;
   }
   return nullptr;
}

bool ExplosionData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // Reset first, so a datablock refused earlier is judged afresh when preload runs again after
   // its links were changed.
   mRefused = false;
   if (const SimDataBlock* through = findCycle())
   {
      const FxValues::Label self(this);
      const FxValues::Label via(through);
      // The precision limits keep the message whole: 46 fixed characters and two names of at most
      // 100 make 246, which fits the 256 bytes with the terminator.
      std::snprintf(errorBuffer, 256, "ExplosionData(%.100s) refers back to itself through %.100s", self.text,
                    via.text);
      // The text goes through "%s" because it contains datablock names, and a percent sign in one
      // must not be read as a format.
      Con::errorf("%s", errorBuffer);
      mRefused = true;
      return false;
   }
   if (explosionShapeName && explosionShapeName[0])
   {
      // A path that isSafePath rejects is not opened; it yields an empty handle and so takes the
      // same error return as a shape that cannot be loaded.
      mShape = Platform::isSafePath(explosionShapeName) ? ResourceHandle<TSShape>(explosionShapeName)
                                                        : ResourceHandle<TSShape>();
      if (mShape.isNull())
      {
         std::snprintf(errorBuffer, 256, "ExplosionData: Couldn't load shape \"%s\"", explosionShapeName);
         return false;
      }
      mAmbientSequence = mShape->findSequenceByName("ambient");
      // A client's instance loads the shape's materials once here.
      TSShapeInstance warmUp(mShape, !server);
   }
   else
   {
      // Drops the shape and sequence of an earlier preload, which would otherwise stay in use
      // after the shape name was cleared.
      mShape = ResourceHandle<TSShape>();
      mAmbientSequence = -1;
   }
   return true;
}

// ---- Wire form ----------------------------------------------------------------------------------------------

void ExplosionData::packData(BitStream* stream)
{
   // The stream carries no field names or tags, so unpackData must read the same fields in the
   // same order and widths. A change to one line here needs its twin there, or everything after it
   // is misread.
   Parent::packData(stream);
   stream->writeString(explosionShapeName ? explosionShapeName : "", ShapeNameLength);
   writeDataBlockRef(stream, soundProfile);
   writeDataBlockRef(stream, particleEmitter);
   stream->writeInt(fitBits(S64(particleDensity), 14), 14);
   stream->write(particleRadius);
   stream->writeFlag(faceViewer);
   // The usual scale of 1 costs a single bit. Otherwise each component takes 16 bits of
   // hundredths, up to 655.35.
   if (stream->writeFlag(explosionScale.x != 1.0f || explosionScale.y != 1.0f || explosionScale.z != 1.0f))
   {
      stream->writeInt(fitBits(explosionScale.x * ScaleUnits, 16), 16);
      stream->writeInt(fitBits(explosionScale.y * ScaleUnits, 16), 16);
      stream->writeInt(fitBits(explosionScale.z * ScaleUnits, 16), 16);
   }
   stream->writeInt(fitBits(playSpeed * PlaySpeedUnits, 14), 14);
   // Angles travel as whole degrees. The repaired limits fit their widths: 180 in 8 bits (255) and
   // 360 in 9 bits (511).
   stream->writeInt(fitBits(debrisThetaMin, 8), 8);
   stream->writeInt(fitBits(debrisThetaMax, 8), 8);
   stream->writeInt(fitBits(debrisPhiMin, 9), 9);
   stream->writeInt(fitBits(debrisPhiMax, 9), 9);
   stream->writeInt(fitBits(S64(debrisNum), 10), 10);
   stream->writeInt(fitBits(S64(debrisNumVariance), 10), 10);
   stream->writeInt(fitBits(debrisVelocity * DebrisSpeedUnits, 14), 14);
   stream->writeInt(fitBits(debrisVelocityVariance * DebrisSpeedUnits, 14), 14);
   stream->writeInt(packTime(delayMS), 16);
   stream->writeInt(packTime(delayVariance), 16);
   // A lifetime of 1 to 31 ms becomes 0 units. The receiver's onAdd then raises it to 1 ms, with a
   // warning in its log.
   stream->writeInt(packTime(lifetimeMS), 16);
   stream->writeInt(packTime(lifetimeVariance), 16);
   stream->write(offset);
   stream->writeFlag(shakeCamera);
   stream->write(camShakeFreq.x);
   stream->write(camShakeFreq.y);
   stream->write(camShakeFreq.z);
   stream->write(camShakeAmp.x);
   stream->write(camShakeAmp.y);
   stream->write(camShakeAmp.z);
   stream->write(camShakeDuration);
   stream->write(camShakeRadius);
   stream->write(camShakeFalloff);
   writeDataBlockRef(stream, debrisList);
   for (const ParticleEmitterData* emitter : emitterList)
      writeDataBlockRef(stream, emitter);
   for (const ExplosionData* sub : explosionList)
      writeDataBlockRef(stream, sub);

   // Keys after the first one at or past the end of the life are not sent. The default times 0, 1,
   // 1, 1 give a count of 2; when no time reaches 1, all four keys go.
   U32 keys = KeyCount;
   for (U32 i = 0; i < KeyCount; i++)
      if (times[i] >= 1.0f)
      {
         keys = i + 1;
         break;
      }
   stream->writeInt(keys, 3);
   for (U32 i = 0; i < keys; i++)
      stream->writeFloat(times[i], 8);
   for (U32 i = 0; i < keys; i++)
   {
      // Fourteen bits of hundredths reach 163.83 for a component, less than the 16 bits of the
      // explosion's scale allow.
      stream->writeInt(fitBits(sizes[i].x * ScaleUnits, 14), 14);
      stream->writeInt(fitBits(sizes[i].y * ScaleUnits, 14), 14);
      stream->writeInt(fitBits(sizes[i].z * ScaleUnits, 14), 14);
   }
   // Sent as a share from 0 to 1 of the largest radius. Eight bits give 255 steps, about 0.08
   // units each, so a received radius can differ slightly from the script's.
   stream->writeFloat(lightStartRadius / LightRadiusRange, 8);
   stream->writeFloat(lightEndRadius / LightRadiusRange, 8);
   stream->writeFloat(lightStartColor.red, 7);
   stream->writeFloat(lightStartColor.green, 7);
   stream->writeFloat(lightStartColor.blue, 7);
   stream->writeFloat(lightEndColor.red, 7);
   stream->writeFloat(lightEndColor.green, 7);
   stream->writeFloat(lightEndColor.blue, 7);
}

// Mirrors packData step by step and only stores what it reads. Links are kept as ids, not looked
// up, and values are not checked here; both are left to onAdd, which must run before the datablock
// is used.
void ExplosionData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   // The text is a local buffer, so the name must be put in the string table to outlive this call.
   explosionShapeName = StringTable->insert(text);
   soundProfileId = readDataBlockRef(stream);
   particleEmitterId = readDataBlockRef(stream);
   particleDensity = S32(stream->readInt(14));
   stream->read(&particleRadius);
   faceViewer = stream->readFlag();
   // Set before the flag is read: a clear flag means a scale of 1, and no components follow it.
   explosionScale.set(1.0f, 1.0f, 1.0f);
   if (stream->readFlag())
   {
      explosionScale.x = F32(stream->readInt(16)) / ScaleUnits;
      explosionScale.y = F32(stream->readInt(16)) / ScaleUnits;
      explosionScale.z = F32(stream->readInt(16)) / ScaleUnits;
   }
   playSpeed = F32(stream->readInt(14)) / PlaySpeedUnits;
   debrisThetaMin = F32(stream->readInt(8));
   debrisThetaMax = F32(stream->readInt(8));
   debrisPhiMin = F32(stream->readInt(9));
   debrisPhiMax = F32(stream->readInt(9));
   debrisNum = S32(stream->readInt(10));
   debrisNumVariance = S32(stream->readInt(10));
   debrisVelocity = F32(stream->readInt(14)) / DebrisSpeedUnits;
   debrisVelocityVariance = F32(stream->readInt(14)) / DebrisSpeedUnits;
   // The largest value, 65535 << 5 = 2097120 ms, fits a signed 32-bit integer, so the cast cannot
   // turn a time negative.
   delayMS = S32(stream->readInt(16) << TimeShift);
   delayVariance = S32(stream->readInt(16) << TimeShift);
   lifetimeMS = S32(stream->readInt(16) << TimeShift);
   lifetimeVariance = S32(stream->readInt(16) << TimeShift);
   stream->read(&offset);
   shakeCamera = stream->readFlag();
   stream->read(&camShakeFreq.x);
   stream->read(&camShakeFreq.y);
   stream->read(&camShakeFreq.z);
   stream->read(&camShakeAmp.x);
   stream->read(&camShakeAmp.y);
   stream->read(&camShakeAmp.z);
   stream->read(&camShakeDuration);
   stream->read(&camShakeRadius);
   stream->read(&camShakeFalloff);
   debrisId = readDataBlockRef(stream);
   for (S32& id : emitterIds)
      id = readDataBlockRef(stream);
   for (S32& id : explosionIds)
      id = readDataBlockRef(stream);

   // Three bits can express up to 7 while the arrays hold four keys; the limit keeps the loops
   // below inside them.
   const U32 keys = getMin(U32(stream->readInt(3)), U32(KeyCount));
   // Keys past the count are not touched. In a newly constructed datablock they keep a time of 1
   // and a size of (1, 1, 1).
   for (U32 i = 0; i < keys; i++)
      times[i] = stream->readFloat(8);
   for (U32 i = 0; i < keys; i++)
   {
      sizes[i].x = F32(stream->readInt(14)) / ScaleUnits;
      sizes[i].y = F32(stream->readInt(14)) / ScaleUnits;
      sizes[i].z = F32(stream->readInt(14)) / ScaleUnits;
   }
   lightStartRadius = stream->readFloat(8) * LightRadiusRange;
   lightEndRadius = stream->readFloat(8) * LightRadiusRange;
   lightStartColor.red = stream->readFloat(7);
   lightStartColor.green = stream->readFloat(7);
   lightStartColor.blue = stream->readFloat(7);
   lightEndColor.red = stream->readFloat(7);
   lightEndColor.green = stream->readFloat(7);
   lightEndColor.blue = stream->readFloat(7);
   // Alpha is not part of the wire form, so both colours are made opaque here whatever alpha
   // script gave them on the server.
   lightStartColor.alpha = 1.0f;
   lightEndColor.alpha = 1.0f;
}
