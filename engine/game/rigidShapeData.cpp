// RigidShapeData: the rigid shape's fields, their wire form and the preload fix-ups.
#include "game/rigidShape.h"

#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/ghostPoint.h"
#include "math/mathTypes.h"
#include "game/fx/particleEmitter.h"
#include <cmath>
#include <cstdio>

// Holds one rigid shape type's tunables and moves them between script, server and client. Script
// fills the registered fields, packData writes them to a bit stream, unpackData reads them back in
// the same order, and preload then turns references into pointers and forces a few values into
// range. References travel as ids: unpackData clears each pointer, and most ids wait in a member
// until preload looks them up. A field added here therefore needs matching edits in
// registerFields, packData and unpackData, plus preload if it is a reference.
IMPLEMENT_CO_DATABLOCK(RigidShapeData);

namespace
{
// Lower bound that preload enforces on dragForce; the warning text there spells out the same
// number, so change both together.
const F32 MinDragForce = 0.01f;

/// The object of a reference that arrived as an id, unless the pointer is set already; an id
/// naming nothing of that class leaves none.
template <class T> void resolveId(S32 id, T*& pointer)
{
   // An id of 0 means no reference was sent, so no lookup is made. A pointer that is already set
   // wins over the id, which is why unpackData has to null its pointers first.
   if (!pointer && id != 0)
      Sim::findObject(SimObjectId(id), pointer);
}

} // namespace

RigidShapeData::RigidShapeData()
{
   // These four defaults are neither registered, packed nor unpacked by the methods below, unlike
   // the other tunables here.
   drag = 0.7f;
   density = 4.0f;
   shadowFactor1 = 0.7f;
   shadowFactor2 = 0.2f;
}

// Binds script names to members by offset. Some script names differ from the member they fill, for
// example exitSplashSoundVelocity and exitSplashSoundVel, so renaming a member is harmless to
// scripts while changing the string is not.
void RigidShapeData::registerFields()
{
   Parent::registerFields();
   addField("massCenter", TypePoint3F, Offset(massCenter, RigidShapeData));
   addField("massBox", TypePoint3F, Offset(massBox, RigidShapeData));
   addField("bodyRestitution", TypeF32, Offset(bodyRestitution, RigidShapeData));
   addField("bodyFriction", TypeF32, Offset(bodyFriction, RigidShapeData));
   addField("softImpactSound", TypeAudioProfilePtr, Offset(softImpactSound, RigidShapeData));
   addField("hardImpactSound", TypeAudioProfilePtr, Offset(hardImpactSound, RigidShapeData));
   addField("minImpactSpeed", TypeF32, Offset(minImpactSpeed, RigidShapeData));
   addField("softImpactSpeed", TypeF32, Offset(softImpactSpeed, RigidShapeData));
   addField("hardImpactSpeed", TypeF32, Offset(hardImpactSpeed, RigidShapeData));
   addField("minRollSpeed", TypeF32, Offset(minRollSpeed, RigidShapeData));
   addField("maxDrag", TypeF32, Offset(maxDrag, RigidShapeData));
   addField("minDrag", TypeF32, Offset(minDrag, RigidShapeData));
   addField("integration", TypeS32, Offset(integration, RigidShapeData));
   addField("collisionTol", TypeF32, Offset(collisionTol, RigidShapeData));
   addField("contactTol", TypeF32, Offset(contactTol, RigidShapeData));
   addField("cameraRoll", TypeBool, Offset(cameraRoll, RigidShapeData));
   addField("cameraLag", TypeF32, Offset(cameraLag, RigidShapeData));
   addField("cameraDecay", TypeF32, Offset(cameraDecay, RigidShapeData));
   addField("cameraOffset", TypeF32, Offset(cameraOffset, RigidShapeData));
   addField("dustEmitter", TypeParticleEmitterDataPtr, Offset(dustEmitter, RigidShapeData));
   addField("triggerDustHeight", TypeF32, Offset(triggerDustHeight, RigidShapeData));
   addField("dustHeight", TypeF32, Offset(dustHeight, RigidShapeData));
   // One script name covers the whole array: the last argument gives the element count, so script
   // indexes splashEmitter up to MaxSplashEmitters - 1.
   addField("splashEmitter", TypeParticleEmitterDataPtr, Offset(splashEmitterList, RigidShapeData), MaxSplashEmitters);
   addField("splashFreqMod", TypeF32, Offset(splashFreqMod, RigidShapeData));
   addField("splashVelEpsilon", TypeF32, Offset(splashVelEpsilon, RigidShapeData));
   addField("exitSplashSoundVelocity", TypeF32, Offset(exitSplashSoundVel, RigidShapeData));
   addField("softSplashSoundVelocity", TypeF32, Offset(softSplashSoundVel, RigidShapeData));
   addField("mediumSplashSoundVelocity", TypeF32, Offset(medSplashSoundVel, RigidShapeData));
   addField("hardSplashSoundVelocity", TypeF32, Offset(hardSplashSoundVel, RigidShapeData));
   // The water sounds share one array, yet each slot has its own script name. The enum value picks
   // the slot, and packData and unpackData walk the slots in array order, so reordering the enum
   // changes the wire order too.
   addField("exitingWater", TypeAudioProfilePtr, Offset(waterSound[ExitWater], RigidShapeData));
   addField("impactWaterEasy", TypeAudioProfilePtr, Offset(waterSound[ImpactWaterEasy], RigidShapeData));
   addField("impactWaterMedium", TypeAudioProfilePtr, Offset(waterSound[ImpactWaterMedium], RigidShapeData));
   addField("impactWaterHard", TypeAudioProfilePtr, Offset(waterSound[ImpactWaterHard], RigidShapeData));
   addField("waterWakeSound", TypeAudioProfilePtr, Offset(waterSound[WaterWake], RigidShapeData));
   addField("dragForce", TypeF32, Offset(dragForce, RigidShapeData));
   addField("vertFactor", TypeF32, Offset(vertFactor, RigidShapeData));
   addField("normalForce", TypeF32, Offset(normalForce, RigidShapeData));
   addField("restorativeForce", TypeF32, Offset(restorativeForce, RigidShapeData));
   addField("rollForce", TypeF32, Offset(rollForce, RigidShapeData));
   addField("pitchForce", TypeF32, Offset(pitchForce, RigidShapeData));
   addField("dustTrailEmitter", TypeParticleEmitterDataPtr, Offset(dustTrailEmitter, RigidShapeData));
   addField("dustTrailOffset", TypePoint3F, Offset(dustTrailOffset, RigidShapeData));
   addField("triggerTrailHeight", TypeF32, Offset(triggerTrailHeight, RigidShapeData));
   addField("dustTrailFreqMod", TypeF32, Offset(dustTrailFreqMod, RigidShapeData));
}

// Runs after the fields are filled, from script or from the stream. It resolves the stored ids,
// then clamps values with a warning instead of failing; the only failure it reports is its
// parent's.
bool RigidShapeData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;


   // Only a client looks up the impact sounds. An id that finds nothing leaves the pointer null
   // without a message, whereas the emitters below log an error.
   if (!server)
   {
      resolveId(softImpactSoundId, softImpactSound);
      resolveId(hardImpactSoundId, hardImpactSound);
   }
   // Same rule as resolveId, but a nonzero id that finds no emitter is logged with its field name.
   // The error does not stop the preload; the emitter just stays unset.
   const auto resolveEmitter = [](ParticleEmitterData*& emitter, S32 id, const char* field) {
      if (!emitter && id != 0 && !Sim::findObject(SimObjectId(id), emitter))
         Con::errorf("RigidShapeData::preload Invalid packet, bad datablockId(%s): 0x%x", field, U32(id));
   };
   resolveEmitter(dustEmitter, dustEmitterId, "dustEmitter");
   for (U32 i = 0; i < MaxSplashEmitters; i++)
      resolveEmitter(splashEmitterList[i], splashEmitterIdList[i], "splashEmitter");
   resolveEmitter(dustTrailEmitter, dustTrailEmitterId, "dustTrailEmitter");

   if (dragForce <= MinDragForce)
   {
      Con::warnf("RigidShapeData::preload: dragForce must be at least 0.01");
      dragForce = MinDragForce;
   }
   // Out-of-range values go to the nearer end: -0.5 becomes 0 and 1.7 becomes 1.
   if (vertFactor < 0.0f || vertFactor > 1.0f)
   {
      Con::warnf("RigidShapeData::preload: vert factor must be [0, 1]");
      vertFactor = vertFactor < 0.0f ? 0.0f : 1.0f;
   }
   // Clamped the same way on whole numbers, so -3 becomes 0 and anything above MaxIntegration
   // becomes MaxIntegration.
   if (integration < 0 || integration > MaxIntegration)
   {
      Con::warnf("RigidShapeData::preload: integration must be [0, %d]", MaxIntegration);
      integration = integration < 0 ? 0 : S32(MaxIntegration);
   }
   // Discards any mass centre that script or the stream supplied, so after a successful preload it
   // is the origin.
   massCenter.set(0.0f, 0.0f, 0.0f);
   return true;
}

// The stream carries no field names or tags, so order and width are the whole format. Moving,
// adding or dropping one line here without the same change in unpackData shifts every value after
// it.
void RigidShapeData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(bodyRestitution);
   stream->write(bodyFriction);
   writeDataBlockRef(stream, softImpactSound);
   writeDataBlockRef(stream, hardImpactSound);
   stream->write(minImpactSpeed);
   stream->write(softImpactSpeed);
   stream->write(hardImpactSpeed);
   stream->write(minRollSpeed);
   stream->write(maxDrag);
   stream->write(minDrag);
   stream->write(integration);
   stream->write(collisionTol);
   stream->write(contactTol);
   writePoint(stream, massCenter);
   writePoint(stream, massBox);
   // Written as a flag, not as a whole value, so the reader must use readFlag at exactly this
   // position.
   stream->writeFlag(cameraRoll);
   stream->write(cameraLag);
   stream->write(cameraDecay);
   stream->write(cameraOffset);
   stream->write(triggerDustHeight);
   stream->write(dustHeight);
   stream->write(exitSplashSoundVel);
   stream->write(softSplashSoundVel);
   stream->write(medSplashSoundVel);
   stream->write(hardSplashSoundVel);
   // Every slot is written, including empty ones, so the reader can loop over the array without a
   // count.
   for (const AudioProfile* sound : waterSound)
      writeDataBlockRef(stream, sound);
   writeDataBlockRef(stream, dustEmitter);
   for (const ParticleEmitterData* emitter : splashEmitterList)
      writeDataBlockRef(stream, emitter);
   stream->write(splashFreqMod);
   stream->write(splashVelEpsilon);
   stream->write(dragForce);
   stream->write(vertFactor);
   stream->write(normalForce);
   stream->write(restorativeForce);
   stream->write(rollForce);
   stream->write(pitchForce);
   writePoint(stream, dustTrailOffset);
   stream->write(triggerTrailHeight);
   stream->write(dustTrailFreqMod);
   writeDataBlockRef(stream, dustTrailEmitter);
}

// Mirror of packData, read in exactly its order. Lookups of impact sounds and emitters are left to
// preload.
void RigidShapeData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&bodyRestitution);
   stream->read(&bodyFriction);
   // Cleared because resolveId skips a pointer that is already set; with an old pointer left in
   // place, the ids read next would be ignored.
   softImpactSound = hardImpactSound = nullptr;
   softImpactSoundId = readDataBlockRef(stream);
   hardImpactSoundId = readDataBlockRef(stream);
   stream->read(&minImpactSpeed);
   stream->read(&softImpactSpeed);
   stream->read(&hardImpactSpeed);
   stream->read(&minRollSpeed);
   stream->read(&maxDrag);
   stream->read(&minDrag);
   stream->read(&integration);
   stream->read(&collisionTol);
   stream->read(&contactTol);
   massCenter = readPoint(stream);
   massBox = readPoint(stream);
   cameraRoll = stream->readFlag();
   stream->read(&cameraLag);
   stream->read(&cameraDecay);
   stream->read(&cameraOffset);
   stream->read(&triggerDustHeight);
   stream->read(&dustHeight);
   stream->read(&exitSplashSoundVel);
   stream->read(&softSplashSoundVel);
   stream->read(&medSplashSoundVel);
   stream->read(&hardSplashSoundVel);
   // No id member keeps these references, so each is looked up as soon as it is read, unlike the
   // impact sounds above.
   for (AudioProfile*& sound : waterSound)
   {
      sound = nullptr;
      resolveId(readDataBlockRef(stream), sound);
   }
   // Emitter pointers are nulled and their ids stored, which makes preload's resolveEmitter do the
   // lookup and report ids that fail.
   dustEmitter = nullptr;
   dustEmitterId = readDataBlockRef(stream);
   for (U32 i = 0; i < MaxSplashEmitters; i++)
   {
      splashEmitterList[i] = nullptr;
      splashEmitterIdList[i] = readDataBlockRef(stream);
   }
   stream->read(&splashFreqMod);
   stream->read(&splashVelEpsilon);
   stream->read(&dragForce);
   stream->read(&vertFactor);
   stream->read(&normalForce);
   stream->read(&restorativeForce);
   stream->read(&rollForce);
   stream->read(&pitchForce);
   dustTrailOffset = readPoint(stream);
   stream->read(&triggerTrailHeight);
   stream->read(&dustTrailFreqMod);
   dustTrailEmitter = nullptr;
   dustTrailEmitterId = readDataBlockRef(stream);
}
