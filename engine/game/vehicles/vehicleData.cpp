// VehicleData: the fields every vehicle kind shares, their wire form and the preload that
// resolves the references a client received as ids.
#include "game/vehicles/vehicle.h"

#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/ghostPoint.h"
#include "game/fx/particleEmitter.h"
#include "math/mathTypes.h"
#include <cmath>
#include <cstdio>
#include <utility>

// Exposes the shared vehicle settings to script, carries them from server to client and readies
// them for use. On the server script fills the fields and packData writes them; on a client
// unpackData reads them back in the same order. References travel as datablock ids: the water
// sounds become pointers while unpacking, whereas the impact sounds and the emitters stay ids
// until preload looks them up. preload also bounds the sub-step count and the number of damage
// areas.
IMPLEMENT_CONOBJECT(VehicleData);

// These four members are inherited, so their vehicle defaults are assigned here; the class's own
// fields get theirs from the initialisers in the class declaration.
VehicleData::VehicleData()
{
   drag = 0.7f;
   density = 4.0f;
   shadowFactor1 = 0.7f;
   shadowFactor2 = 0.2f;
}

void VehicleData::registerFields()
{
   Parent::registerFields();
   addField("jetForce", TypeF32, Offset(jetForce, VehicleData));
   addField("jetEnergyDrain", TypeF32, Offset(jetEnergyDrain, VehicleData));
   addField("minJetEnergy", TypeF32, Offset(minJetEnergy, VehicleData));
   addField("massCenter", TypePoint3F, Offset(massCenter, VehicleData));
   addField("massBox", TypePoint3F, Offset(massBox, VehicleData));
   addField("bodyRestitution", TypeF32, Offset(bodyRestitution, VehicleData));
   addField("bodyFriction", TypeF32, Offset(bodyFriction, VehicleData));
   addField("softImpactSound", TypeAudioProfilePtr, Offset(softImpactSound, VehicleData));
   addField("hardImpactSound", TypeAudioProfilePtr, Offset(hardImpactSound, VehicleData));
   addField("minImpactSpeed", TypeF32, Offset(minImpactSpeed, VehicleData));
   addField("softImpactSpeed", TypeF32, Offset(softImpactSpeed, VehicleData));
   addField("hardImpactSpeed", TypeF32, Offset(hardImpactSpeed, VehicleData));
   addField("minRollSpeed", TypeF32, Offset(minRollSpeed, VehicleData));
   addField("maxSteeringAngle", TypeF32, Offset(maxSteeringAngle, VehicleData));
   addField("maxDrag", TypeF32, Offset(maxDrag, VehicleData));
   addField("minDrag", TypeF32, Offset(minDrag, VehicleData));
   // Script may store any integer here; the range is enforced only in preload. With a 32 ms tick,
   // a value of 4 means sub-steps of 8 ms.
   addField("integration", TypeS32, Offset(integration, VehicleData));
   addField("collisionTol", TypeF32, Offset(collisionTol, VehicleData));
   addField("contactTol", TypeF32, Offset(contactTol, VehicleData));
   addField("cameraRoll", TypeBool, Offset(cameraRoll, VehicleData));
   addField("cameraLag", TypeF32, Offset(cameraLag, VehicleData));
   addField("cameraDecay", TypeF32, Offset(cameraDecay, VehicleData));
   addField("cameraOffset", TypeF32, Offset(cameraOffset, VehicleData));
   // The pointer alone is a script field. The matching id members are filled by unpackData and
   // stay 0 on a datablock that script defined.
   addField("dustEmitter", TypeParticleEmitterDataPtr, Offset(dustEmitter, VehicleData));
   addField("triggerDustHeight", TypeF32, Offset(triggerDustHeight, VehicleData));
   addField("dustHeight", TypeF32, Offset(dustHeight, VehicleData));
   // The last argument makes this an array field, so script sets damageEmitter[0] to
   // damageEmitter[2]. The offsets and tolerances below have only two elements, one for each
   // damage area.
   addField("damageEmitter", TypeParticleEmitterDataPtr, Offset(damageEmitterList, VehicleData), MaxDamageEmitters);
   addField("splashEmitter", TypeParticleEmitterDataPtr, Offset(splashEmitterList, VehicleData), MaxSplashEmitters);
   addField("damageEmitterOffset", TypePoint3F, Offset(damageEmitterOffset, VehicleData), MaxDamageAreas);
   addField("damageLevelTolerance", TypeF32, Offset(damageLevelTolerance, VehicleData), MaxDamageAreas);
   addField("numDmgEmitterAreas", TypeF32, Offset(numDmgEmitterAreas, VehicleData));
   addField("splashFreqMod", TypeF32, Offset(splashFreqMod, VehicleData));
   addField("splashVelEpsilon", TypeF32, Offset(splashVelEpsilon, VehicleData));
   addField("exitSplashSoundVelocity", TypeF32, Offset(exitSplashSoundVel, VehicleData));
   addField("softSplashSoundVelocity", TypeF32, Offset(softSplashSoundVel, VehicleData));
   addField("mediumSplashSoundVelocity", TypeF32, Offset(medSplashSoundVel, VehicleData));
   addField("hardSplashSoundVelocity", TypeF32, Offset(hardSplashSoundVel, VehicleData));
   // The five slots of waterSound get a script name each instead of one array field, so a new
   // WaterSound value needs its own line here.
   addField("exitingWater", TypeAudioProfilePtr, Offset(waterSound[ExitWater], VehicleData));
   addField("impactWaterEasy", TypeAudioProfilePtr, Offset(waterSound[ImpactWaterEasy], VehicleData));
   addField("impactWaterMedium", TypeAudioProfilePtr, Offset(waterSound[ImpactWaterMedium], VehicleData));
   addField("impactWaterHard", TypeAudioProfilePtr, Offset(waterSound[ImpactWaterHard], VehicleData));
   addField("waterWakeSound", TypeAudioProfilePtr, Offset(waterSound[WaterWake], VehicleData));
   addField("collDamageThresholdVel", TypeF32, Offset(collDamageThresholdVel, VehicleData));
   addField("collDamageMultiplier", TypeF32, Offset(collDamageMultiplier, VehicleData));
}

// Can be called whichever way the datablock came to be: a pointer that is already set wins, and id
// 0 means that no emitter was chosen. Only a non-zero id that leads to no emitter is reported, and
// the emitter is then left null, so preload carries on without it.
void VehicleData::resolveEmitter(ParticleEmitterData*& emitter, S32 id, const char* className, const char* field)
{
   if (emitter || id == 0)
      return;
   if (!Sim::findObject(SimObjectId(id), emitter))
   {
      emitter = nullptr;
      Con::errorf("%s::preload Invalid packet, bad datablockId(%s): 0x%x", className, field, U32(id));
   }
}

bool VehicleData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;


   // Only clients look up the impact sounds. A failed lookup is not reported here, unlike that of
   // an emitter.
   if (!server)
   {
      if (!softImpactSound && softImpactSoundId != 0)
         Sim::findObject(SimObjectId(softImpactSoundId), softImpactSound);
      if (!hardImpactSound && hardImpactSoundId != 0)
         Sim::findObject(SimObjectId(hardImpactSoundId), hardImpactSound);
   }
   // These calls run on both sides; where script set the pointers, or left them unset with id 0,
   // they return at once.
   resolveEmitter(dustEmitter, dustEmitterId, "VehicleData", "dustEmitter");
   for (U32 i = 0; i < MaxDamageEmitters; i++)
      resolveEmitter(damageEmitterList[i], damageEmitterIdList[i], "VehicleData", "damageEmitter");
   for (U32 i = 0; i < MaxSplashEmitters; i++)
      resolveEmitter(splashEmitterList[i], splashEmitterIdList[i], "VehicleData", "splashEmitter");

   // An out-of-range count is moved to the nearest limit and the datablock still loads: -3 becomes
   // 0 and 40 becomes 32. The warning goes out before the value changes.
   if (integration < 0 || integration > MaxIntegration)
   {
      Con::warnf("VehicleData::preload: integration must be [0, %d]", MaxIntegration);
      integration = integration < 0 ? 0 : S32(MaxIntegration);
   }
   // There are two damage areas; the count is compared with the area index.
   if (numDmgEmitterAreas < 0.0f || numDmgEmitterAreas > F32(MaxDamageAreas))
      numDmgEmitterAreas = mClampF(numDmgEmitterAreas, 0.0f, F32(MaxDamageAreas));
   return true;
}

// The order and width of each write must match unpackData exactly, since the stream carries no
// field names: one field added on one side only would shift all that follows. The impact sounds
// have two sources, pointers or the received ids, but unpackData reads both with the same call, so
// the two branches must give the same layout: a flag, then the id less DataBlockObjectIdFirst. An
// id 5 above that base is sent as a set flag and the number 5.
void VehicleData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(bodyRestitution);
   stream->write(bodyFriction);
   // While the datablock is still packed its sounds are the ids it received.
   for (const auto& [sound, id] : {std::pair(softImpactSound, softImpactSoundId), std::pair(hardImpactSound, hardImpactSoundId)})
      if (!isPacked())
         writeDataBlockRef(stream, sound);
      else if (stream->writeFlag(id != 0))
         stream->writeInt(id - DataBlockObjectIdFirst, GameBase::DataBlockIdBits);
   stream->write(minImpactSpeed);
   stream->write(softImpactSpeed);
   stream->write(hardImpactSpeed);
   stream->write(minRollSpeed);
   stream->write(maxSteeringAngle);
   stream->write(maxDrag);
   stream->write(minDrag);
   // Sent as it stands; the receiving side applies its own limits in preload.
   stream->write(integration);
   stream->write(collisionTol);
   stream->write(contactTol);
   writePoint(stream, massCenter);
   writePoint(stream, massBox);
   stream->write(jetForce);
   stream->write(jetEnergyDrain);
   stream->write(minJetEnergy);
   // A single bit, unlike the full-width numbers around it, so it must be read with readFlag.
   stream->writeFlag(cameraRoll);
   stream->write(cameraLag);
   stream->write(cameraDecay);
   stream->write(cameraOffset);
   stream->write(triggerDustHeight);
   stream->write(dustHeight);
   stream->write(numDmgEmitterAreas);
   stream->write(exitSplashSoundVel);
   stream->write(softSplashSoundVel);
   stream->write(medSplashSoundVel);
   stream->write(hardSplashSoundVel);
   // The slots go out in WaterSound order without an index, so both sides must agree on the enum
   // and its length.
   for (const AudioProfile* sound : waterSound)
      writeDataBlockRef(stream, sound);
   writeDataBlockRef(stream, dustEmitter);
   for (const ParticleEmitterData* emitter : damageEmitterList)
      writeDataBlockRef(stream, emitter);
   for (const ParticleEmitterData* emitter : splashEmitterList)
      writeDataBlockRef(stream, emitter);
   for (const Point3F& offset : damageEmitterOffset)
      writePoint(stream, offset);
   for (const F32 tolerance : damageLevelTolerance)
      stream->write(tolerance);
   stream->write(splashFreqMod);
   stream->write(splashVelEpsilon);
   stream->write(collDamageThresholdVel);
   stream->write(collDamageMultiplier);
}

// Reads what packData wrote, field by field, and leaves range checks to preload. A reference with
// id 0 stands for none.
void VehicleData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&bodyRestitution);
   stream->read(&bodyFriction);
   // The old pointers must be cleared first: preload looks an id up only while its pointer is
   // null, so a leftover pointer would hide the id read next.
   softImpactSound = hardImpactSound = nullptr;
   softImpactSoundId = readDataBlockRef(stream);
   hardImpactSoundId = readDataBlockRef(stream);
   stream->read(&minImpactSpeed);
   stream->read(&softImpactSpeed);
   stream->read(&hardImpactSpeed);
   stream->read(&minRollSpeed);
   stream->read(&maxSteeringAngle);
   stream->read(&maxDrag);
   stream->read(&minDrag);
   stream->read(&integration);
   stream->read(&collisionTol);
   stream->read(&contactTol);
   massCenter = readPoint(stream);
   massBox = readPoint(stream);
   stream->read(&jetForce);
   stream->read(&jetEnergyDrain);
   stream->read(&minJetEnergy);
   cameraRoll = stream->readFlag();
   stream->read(&cameraLag);
   stream->read(&cameraDecay);
   stream->read(&cameraOffset);
   stream->read(&triggerDustHeight);
   stream->read(&dustHeight);
   stream->read(&numDmgEmitterAreas);
   stream->read(&exitSplashSoundVel);
   stream->read(&softSplashSoundVel);
   stream->read(&medSplashSoundVel);
   stream->read(&hardSplashSoundVel);
   // The water sounds are looked up at once; anything but a sound profile is none.
   for (AudioProfile*& sound : waterSound)
   {
      sound = nullptr;
      // The id is held only in this local, so preload has nothing to look these sounds up with
      // later. It is read before any test, which keeps the stream in step even when the slot is
      // empty.
      const S32 id = readDataBlockRef(stream);
      if (id != 0 && !Sim::findObject(SimObjectId(id), sound))
         sound = nullptr;
   }
   // Cleared for the same reason as the impact sounds: resolveEmitter returns early when the
   // pointer is set. The two loops below do likewise for each of their slots.
   dustEmitter = nullptr;
   dustEmitterId = readDataBlockRef(stream);
   for (U32 i = 0; i < MaxDamageEmitters; i++)
   {
      damageEmitterList[i] = nullptr;
      damageEmitterIdList[i] = readDataBlockRef(stream);
   }
   for (U32 i = 0; i < MaxSplashEmitters; i++)
   {
      splashEmitterList[i] = nullptr;
      splashEmitterIdList[i] = readDataBlockRef(stream);
   }
   // These loops take their length from the arrays, as the writing loops do, so changing
   // MaxDamageAreas alters both sides together.
   for (Point3F& offset : damageEmitterOffset)
      offset = readPoint(stream);
   for (F32& tolerance : damageLevelTolerance)
      stream->read(&tolerance);
   stream->read(&splashFreqMod);
   stream->read(&splashVelEpsilon);
   stream->read(&collDamageThresholdVel);
   stream->read(&collDamageMultiplier);
}
