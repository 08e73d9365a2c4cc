// Projectile and ProjectileData: the fields, the wire forms, the flight and the client effects.
#include "game/projectile.h"
#include "audio/audio.h"
#include "audio/audioDataBlock.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "console/typeValidators.h"
#include "core/bitStream.h"
#include "game/dataBlockRefs.h"
#include "game/ghostPoint.h"
#include "game/fx/explosion.h"
#include "game/fx/particleEmitter.h"
#include "game/fx/splash.h"
#include "game/processList.h"
#include "game/shapeBase.h"
#include "math/mMathFn.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include "sim/container.h"
#include "sim/decalManager.h"
#include "sim/netConnection.h"
#include "terrain/waterBlock.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cmath>
#include <cstdio>

// Implements a projectile from datablock to impact: script fields and network forms, flight
// simulation, and the client's trail, sound, light and explosion. A datablock arrives with
// references as ids, which onAdd and preload turn into pointers before a projectile uses them.
// Server and client both run processTick, which casts a ray along each step and bounces or
// explodes; interpolateBetweenTicks and advanceTime then drive what the client draws and emits. On
// the server the hit also calls script and sets mask bits, which packUpdate turns into bounce and
// explosion updates for the ghosts. mHidden marks a projectile that has exploded and stops its
// flight and effects.
void writeProjectileLights(BitStream* stream, bool hasLight, F32 radius, const ColorF& color, bool hasWaterLight,
                           const ColorF& waterColor)
{
   if (stream->writeFlag(hasLight))
   {
      // Dividing by 20, the upper limit of the lightRadius validator, brings the radius into the 0
      // to 1 range: 10 is written as 0.5. The reader multiplies by the same 20, so the two must
      // change together.
      stream->writeFloat(radius / 20.0f, 8);
      stream->writeFloat(color.red, 7);
      stream->writeFloat(color.green, 7);
      stream->writeFloat(color.blue, 7);
   }
   if (stream->writeFlag(hasWaterLight))
   {
      stream->writeFloat(waterColor.red, 7);
      stream->writeFloat(waterColor.green, 7);
      stream->writeFloat(waterColor.blue, 7);
   }
}

// Mirrors writeProjectileLights field by field; a change of order or bit count in one must be made
// in the other. When a flag is false, the values behind it are not in the stream and the caller's
// variables keep what they held.
void readProjectileLights(BitStream* stream, bool& hasLight, F32& radius, ColorF& color, bool& hasWaterLight,
                          ColorF& waterColor)
{
   hasLight = stream->readFlag();
   if (hasLight)
   {
      radius = stream->readFloat(8) * 20.0f;
      color.red = stream->readFloat(7);
      color.green = stream->readFloat(7);
      color.blue = stream->readFloat(7);
   }
   hasWaterLight = stream->readFlag();
   if (hasWaterLight)
   {
      waterColor.red = stream->readFloat(7);
      waterColor.green = stream->readFloat(7);
      waterColor.blue = stream->readFloat(7);
   }
}

// Lets go of both emitters and the sound. The emitters are told to delete themselves once empty
// rather than being deleted here, so particles already in the air can finish. Pointers and handle
// are cleared, so a second call does nothing.
void releaseProjectileTrail(SimObjectPtr<ParticleEmitter>& emitter, SimObjectPtr<ParticleEmitter>& waterEmitter,
                            U32& soundHandle)
{
   for (SimObjectPtr<ParticleEmitter>* held : {&emitter, &waterEmitter})
      if (ParticleEmitter* object = held->getObject())
      {
         object->setDeleteWhenEmpty();
         *held = nullptr;
      }
   if (soundHandle)
   {
      alxStop(soundHandle);
      soundHandle = 0;
   }
}

IMPLEMENT_CO_DATABLOCK(ProjectileData);
IMPLEMENT_CO_NETOBJECT(Projectile);
ConsoleDatablockType(ProjectileData)

namespace
{
const char* const InvalidUpdate = "Invalid packet Projectile::unpackUpdate()";
constexpr F32 TickSec = 0.032f;
constexpr F32 Gravity = 9.81f;


/// A reference a client received as an id resolved to its datablock; the error names the field
/// when the id names none of that class.
template <class T> void resolveRef(T*& object, S32& id, const char* format)
{
   // A pointer that is already set wins over the id, and id 0 means no reference was sent. Both
   // cases leave without an error.
   if (object || id == 0)
      return;
   if (!Sim::findObject(SimObjectId(id), object))
   {
      object = nullptr;
      Con::errorf(format, id);
   }
   // The id is cleared even after a failed lookup, so a later call neither searches nor reports
   // the same id again.
   id = 0;
}

// Writes a point as three numbers separated by spaces, the form handed to the script callbacks. %g
// keeps six significant digits, so 1234.5678 becomes 1234.57.
void formatPoint(char* buffer, size_t size, const Point3F& p)
{
   std::snprintf(buffer, size, "%g %g %g", p.x, p.y, p.z);
}

/// Deletes the projectile it is posted to.
class ProjectileDeleteEvent : public SimEvent
{
public:
   void process(SimObject* object) override { object->deleteObject(); }
};

// The validators have static lifetime because registerFields hands out their addresses.
FRangeValidator sLightRadiusRange(1.0f, 20.0f);
// The upper limit stays below 1, so a bounce within this range loses some speed even without
// friction.
FRangeValidator sElasticityRange(0.0f, 0.999f);
FRangeValidator sMuzzleVelocityRange(0.0f, 10000.0f);
FRangeValidator sGravityModRange(0.0f, 1.0f);
FRangeValidator sFrictionRange(0.0f, 1.0f);
FRangeValidator sVelInheritRange(0.0f, 1.0f);
// The tick validators are built with TickMs as their scale because the flight compares these
// fields with mCurrTick, a count of ticks. Their upper limit is the same MaxTickField that
// packData clamps to.
IRangeValidatorScaled sTicksMs(ProcessList::TickMs, 0, ProjectileData::MaxTickField);
IRangeValidatorScaled sArmingTicksMs(ProcessList::TickMs, 0, ProjectileData::MaxTickField);
IRangeValidatorScaled sFadeTicksMs(ProcessList::TickMs, 0, ProjectileData::MaxTickField);
} // namespace

// ---- ProjectileData -----------------------------------------------------------------------------------

ProjectileData::ProjectileData() : projectileShapeName(StringTable->insert("")) {}

// Copies field by field, so a field added to the class must be added here too, or a clone starts
// with that field's default. The reference ids are copied along with the pointers, so a reference
// not yet resolved can still be resolved by the clone's own onAdd or preload.
ProjectileData::ProjectileData(const ProjectileData& other, bool clone)
   : GameBaseData(other, clone), particleEmitter(other.particleEmitter),
     particleWaterEmitter(other.particleWaterEmitter), projectileShapeName(other.projectileShapeName),
     scale(other.scale), sound(other.sound), explosion(other.explosion), waterExplosion(other.waterExplosion),
     splash(other.splash), hasLight(other.hasLight), lightRadius(other.lightRadius), lightColor(other.lightColor),
     hasWaterLight(other.hasWaterLight), waterLightColor(other.waterLightColor), isBallistic(other.isBallistic),
     velInheritFactor(other.velInheritFactor), muzzleVelocity(other.muzzleVelocity), lifetime(other.lifetime),
     armingDelay(other.armingDelay), fadeDelay(other.fadeDelay), bounceElasticity(other.bounceElasticity),
     bounceFriction(other.bounceFriction), gravityMod(other.gravityMod), faceViewer(other.faceViewer),
     projectileShape(other.projectileShape), activateSeq(other.activateSeq), maintainSeq(other.maintainSeq),
     decalCount(other.decalCount), particleEmitterId(other.particleEmitterId),
     particleWaterEmitterId(other.particleWaterEmitterId), soundId(other.soundId), explosionId(other.explosionId),
     waterExplosionId(other.waterExplosionId), splashId(other.splashId)
{
   for (S32 i = 0; i < NumDecals; i++)
   {
      decals[i] = other.decals[i];
      decalId[i] = other.decalId[i];
   }
}

ProjectileData::~ProjectileData() = default;

void ProjectileData::registerFields()
{
   Parent::registerFields();
   addField("particleEmitter", TypeParticleEmitterDataPtr, Offset(particleEmitter, ProjectileData));
   addField("particleWaterEmitter", TypeParticleEmitterDataPtr, Offset(particleWaterEmitter, ProjectileData));
   addField("projectileShapeName", TypeFilename, Offset(projectileShapeName, ProjectileData));
   addField("scale", TypePoint3F, Offset(scale, ProjectileData));
   addField("sound", TypeAudioProfilePtr, Offset(sound, ProjectileData));
   addField("explosion", TypeExplosionDataPtr, Offset(explosion, ProjectileData));
   addField("waterExplosion", TypeExplosionDataPtr, Offset(waterExplosion, ProjectileData));
   addField("splash", TypeSplashDataPtr, Offset(splash, ProjectileData));
   addField("decals", TypeDecalDataPtr, Offset(decals, ProjectileData), NumDecals);
   addField("hasLight", TypeBool, Offset(hasLight, ProjectileData));
   addValidatedField("lightRadius", TypeF32, Offset(lightRadius, ProjectileData), &sLightRadiusRange);
   addField("lightColor", TypeColorF, Offset(lightColor, ProjectileData));
   addField("hasWaterLight", TypeBool, Offset(hasWaterLight, ProjectileData));
   addField("waterLightColor", TypeColorF, Offset(waterLightColor, ProjectileData));
   addField("isBallistic", TypeBool, Offset(isBallistic, ProjectileData));
   addValidatedField("velInheritFactor", TypeF32, Offset(velInheritFactor, ProjectileData), &sVelInheritRange);
   addValidatedField("muzzleVelocity", TypeF32, Offset(muzzleVelocity, ProjectileData), &sMuzzleVelocityRange);
   addValidatedField("lifetime", TypeS32, Offset(lifetime, ProjectileData), &sTicksMs);
   addValidatedField("armingDelay", TypeS32, Offset(armingDelay, ProjectileData), &sArmingTicksMs);
   addValidatedField("fadeDelay", TypeS32, Offset(fadeDelay, ProjectileData), &sFadeTicksMs);
   addValidatedField("bounceElasticity", TypeF32, Offset(bounceElasticity, ProjectileData), &sElasticityRange);
   addValidatedField("bounceFriction", TypeF32, Offset(bounceFriction, ProjectileData), &sFrictionRange);
   addValidatedField("gravityMod", TypeF32, Offset(gravityMod, ProjectileData), &sGravityModRange);
}

// Turns the ids left by unpackData into pointers. A bad id is logged and its pointer stays null,
// yet the datablock is still added; the code that uses these references therefore tests them
// first. Decals are resolved later, in preload.
bool ProjectileData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   resolveRef(particleEmitter, particleEmitterId,
              "ProjectileData::onAdd: Invalid packet, bad datablockId(particleEmitter): %d");
   resolveRef(particleWaterEmitter, particleWaterEmitterId,
              "ProjectileData::onAdd: Invalid packet, bad datablockId(particleWaterEmitter): %d");
   resolveRef(explosion, explosionId, "ProjectileData::onAdd: Invalid packet, bad datablockId(explosion): %d");
   resolveRef(waterExplosion, waterExplosionId,
              "ProjectileData::onAdd: Invalid packet, bad datablockId(waterExplosion): %d");
   resolveRef(splash, splashId, "ProjectileData::onAdd: Invalid packet, bad datablockId(splash): %d");
   resolveRef(sound, soundId, "ProjectileData::onAdd: Invalid packet, bad datablockid(sound): %d");
   // The light colours travel as fractions in seven bits per channel, so they are clamped before
   // packData can send them.
   lightColor.clamp();
   waterLightColor.clamp();
   return true;
}

TSShape* ProjectileData::getShape() const
{
   return projectileShape.getObject();
}

// Prepares the datablock for use: rejects a malformed packet, loads the shape, finds its sequences
// and resolves the decals. Returning false puts the reason in errorBuffer. A missing decal is only
// logged, while a missing shape fails the preload.
bool ProjectileData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // unpackData has no return value, so it records bad input in mBadPacket and the refusal happens
   // here.
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "ProjectileData::unpackData: Invalid packet");
      return false;
   }
   // Reset first, so a datablock without a shape, or one preloaded again with another shape, holds
   // no old sequence index. The value -1 means no such sequence.
   activateSeq = maintainSeq = -1;
   if (projectileShapeName && projectileShapeName[0])
   {
      projectileShape = ResourceHandle<TSShape>(projectileShapeName);
      if (projectileShape.isNull())
      {
         std::snprintf(errorBuffer, 256, "ProjectileData::load: Couldn't load shape \"%s\"", projectileShapeName);
         return false;
      }
      TSShape* shape = projectileShape.getObject();
      activateSeq = shape->findSequenceByName("activate");
      maintainSeq = shape->findSequenceByName("maintain");
      // A client's instance loads the shape's materials once here.
      TSShapeInstance instance(projectileShape, !server);
   }
   for (S32 i = 0; i < NumDecals; i++)
      if (!decals[i] && decalId[i] != 0)
      {
         if (!Sim::findObject(SimObjectId(decalId[i]), decals[i]))
         {
            decals[i] = nullptr;
            Con::errorf("ProjectileData::preload Invalid packet, bad datablockId(decals): 0x%x", decalId[i]);
         }
         decalId[i] = 0;
      }
   if (!server)
   {
      // The present decals move to the front, in their order.
      decalCount = 0;
      // Packs the list so that explode can pick an index below decalCount without meeting a gap.
      // With slots {null, A, null, B}, A moves to slot 0 and B to slot 1, and decalCount ends at
      // 2.
      for (S32 i = 0; i < NumDecals; i++)
         if (decals[i])
         {
            // The pointer is saved before its slot is cleared because source and target can be the
            // same slot: with no gap so far, decalCount equals i, and clearing last would lose the
            // decal.
            DecalData* decal = decals[i];
            decals[i] = nullptr;
            decals[decalCount++] = decal;
         }
   }
   return true;
}

// The order and widths here are the wire format, and unpackData must read exactly the same
// sequence. Optional parts sit behind a flag, so the reader knows whether to expect them.
void ProjectileData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(projectileShapeName);
   stream->writeFlag(faceViewer);
   // The usual scale of 1 1 1 costs a single bit; any other value sends the whole point.
   if (stream->writeFlag(scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f))
      writePoint(stream, scale);
   writeDataBlockRef(stream, particleEmitter);
   writeDataBlockRef(stream, particleWaterEmitter);
   writeDataBlockRef(stream, explosion);
   writeDataBlockRef(stream, waterExplosion);
   writeDataBlockRef(stream, splash);
   writeDataBlockRef(stream, sound);
   for (DecalData* decal : decals)
      writeDataBlockRef(stream, decal);
   writeProjectileLights(stream, hasLight, lightRadius, lightColor, hasWaterLight, waterLightColor);
   // Code can set these fields without passing the validators, so they are clamped to what
   // TickFieldBits can hold. A negative value becomes 0 instead of turning into a huge unsigned
   // number.
   stream->writeInt(U32(mClamp(lifetime, 0, S32(MaxTickField))), TickFieldBits);
   stream->writeInt(U32(mClamp(armingDelay, 0, S32(MaxTickField))), TickFieldBits);
   stream->writeInt(U32(mClamp(fadeDelay, 0, S32(MaxTickField))), TickFieldBits);
   if (stream->writeFlag(isBallistic))
   {
      stream->write(gravityMod);
      stream->write(bounceElasticity);
      stream->write(bounceFriction);
   }
}

// Reads what packData wrote. References are kept as ids here and looked up later, in onAdd and
// preload. Problems are not reported on the spot but collected in mBadPacket at the end.
void ProjectileData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   char buffer[BitStream::StringBufferSize];
   stream->readString(buffer);
   projectileShapeName = StringTable->insert(buffer);
   faceViewer = stream->readFlag();
   // The sender leaves out a scale of 1 1 1, so it is restored here before the flag is read;
   // otherwise a datablock received again would keep its earlier scale.
   scale.set(1.0f, 1.0f, 1.0f);
   if (stream->readFlag())
      scale = readPoint(stream);
   particleEmitterId = readDataBlockRef(stream);
   particleWaterEmitterId = readDataBlockRef(stream);
   explosionId = readDataBlockRef(stream);
   waterExplosionId = readDataBlockRef(stream);
   splashId = readDataBlockRef(stream);
   soundId = readDataBlockRef(stream);
   for (S32& id : decalId)
      id = readDataBlockRef(stream);
   readProjectileLights(stream, hasLight, lightRadius, lightColor, hasWaterLight, waterLightColor);
   lifetime = S32(stream->readInt(TickFieldBits));
   armingDelay = S32(stream->readInt(TickFieldBits));
   fadeDelay = S32(stream->readInt(TickFieldBits));
   isBallistic = stream->readFlag();
   // For a projectile that is not ballistic the three values are absent and keep what they held,
   // but they still take part in the finite check below.
   if (isBallistic)
   {
      stream->read(&gravityMod);
      stream->read(&bounceElasticity);
      stream->read(&bounceFriction);
   }
   // Values that reach the flight must be finite; a zero scale cannot be drawn.
   mBadPacket = !stream->isValid() || !isUsableScalePoint(scale) ||
                !std::isfinite(gravityMod) || !std::isfinite(bounceElasticity) || !std::isfinite(bounceFriction);
}

// ---- Projectile ---------------------------------------------------------------------------------------

Projectile::Projectile()
{
   mNetFlags |= Ghostable;
   mTypeMask |= ProjectileObjectType;
}

Projectile::~Projectile()
{
   delete mProjectileShape;
   // A temporary clone of the datablock belongs to the projectile that uses it and dies with it.
   // Such a clone must not be shared between projectiles, or the second would be left with a
   // dangling pointer.
   if (mProjData && mProjData->isTempClone())
      delete mProjData;
}

void Projectile::registerFields()
{
   Parent::registerFields();
   addGroup("Physics");
   // Script's initial values are stored straight in the live flight state, so once the projectile
   // moves, reading these fields gives the current position and velocity, not the launch ones.
   addField("initialPosition", TypePoint3F, Offset(mCurrPosition, Projectile));
   addField("initialVelocity", TypePoint3F, Offset(mCurrVelocity, Projectile));
   endGroup("Physics");
   addGroup("Source");
   addField("sourceObject", TypeS32, Offset(mSourceObjectId, Projectile));
   addField("sourceSlot", TypeS32, Offset(mSourceObjectSlot, Projectile));
   addField("ignoreSourceTimeout", TypeBool, Offset(mIgnoreSourceTimeout, Projectile));
   endGroup("Source");
}

// Accepts only a ProjectileData. On failure mProjData is null rather than left pointing at a
// refused datablock, and onAdd refuses a projectile without one.
bool Projectile::onNewDataBlock(GameBaseData* dataBlock)
{
   mProjData = dynamic_cast<ProjectileData*>(dataBlock);
   if (!mProjData || !Parent::onNewDataBlock(dataBlock))
   {
      mProjData = nullptr;
      return false;
   }
   return true;
}

// The source is held by id and looked up on each call, so a shooter deleted in mid-flight yields
// null instead of a dangling pointer. Id 0 means there is no source, and an object that is not a
// ShapeBase also gives null.
ShapeBase* Projectile::getSourceObject() const
{
   SimObject* object = mSourceId ? Sim::findObject(mSourceId) : nullptr;
   return object ? dynamic_cast<ShapeBase*>(object) : nullptr;
}

void Projectile::setSourceObject(ShapeBase* source)
{
   mSourceId = source ? source->getId() : 0;
}

void Projectile::setCollisionMasks(U32 dynamicMask, U32 staticMask)
{
   mDynamicCollisionMask = dynamicMask;
   mStaticCollisionMask = staticMask;
}

ParticleEmitter* Projectile::getEmitter(U32 which) const
{
   return which == 0 ? mEmitter.getObject() : mWaterEmitter.getObject();
}

// Brings the projectile into the world. The server resolves the source id given by script and
// starts the tick count; the client takes its source and tick from unpackUpdate instead, and
// creates the shape instance and emitters. Both then set the tick order, the box and the position
// before joining the scene.
bool Projectile::onAdd()
{
   if (!Parent::onAdd() || !mProjData)
      return false;
   // Script may have given anything: the flight never takes a non-finite start.
   if (!isFinitePoint(mCurrPosition))
      mCurrPosition.set(0.0f, 0.0f, 0.0f);
   if (!isFinitePoint(mCurrVelocity))
      mCurrVelocity.set(0.0f, 0.0f, 0.0f);

   if (isServerObject())
   {
      ShapeBase* source = nullptr;
      // The value -1 means script named no source. A bad id is logged and the projectile flies
      // without one.
      if (mSourceObjectId != -1 && !Sim::findObject(SimObjectId(mSourceObjectId), source))
      {
         Con::errorf("Projectile::onAdd: mSourceObjectId is invalid");
         source = nullptr;
      }
      setSourceObject(source);
      mCurrTick = 0;
   }
   else
   {
      if (TSShape* shape = mProjData->getShape())
      {
         mProjectileShape = new TSShapeInstance(mProjData->projectileShape, true);
         // The index is checked against the shape's sequence count as well as -1 before a thread
         // is set to it.
         if (mProjData->activateSeq != -1 && mProjData->activateSeq < S32(shape->sequences.size()))
         {
            mActivateThread = mProjectileShape->addThread();
            mProjectileShape->setSequence(mActivateThread, mProjData->activateSeq, 0.0f);
         }
      }
      // The first pass makes the air emitter, the second the water emitter. Either can be absent
      // or fail to register without stopping the projectile from being added.
      for (U32 i = 0; i < 2; i++)
      {
         ParticleEmitterData* data = i == 0 ? mProjData->particleEmitter : mProjData->particleWaterEmitter;
         if (!data)
            continue;
         ParticleEmitter* emitter = new ParticleEmitter;
         emitter->setDataBlock(data);
         if (!emitter->registerObject())
         {
            Con::warnf("Could not register particle emitter for particle of class: %s",
                       data->getName() ? data->getName() : "");
            delete emitter;
            continue;
         }
         (i == 0 ? mEmitter : mWaterEmitter) = emitter;
      }
      if (mProjData->hasLight)
         Sim::getLightSet()->addObject(this);
   }
   // Orders this object after its shooter in the process list, so within a tick the shooter has
   // already moved when the projectile casts its ray.
   if (ShapeBase* source = getSourceObject())
      processAfter(source);

   // Without a shape the box is a single point at the origin of the object.
   mObjectBox = mProjData->getShape() ? mProjData->getShape()->bounds : Box3F(0, 0, 0, 0, 0, 0);
   placeAt(mCurrPosition);
   // Interpolation works from mCurrDeltaBase, so it must match the start position for any frame
   // drawn before the first tick.
   mCurrDeltaBase = mCurrPosition;
   addToScene();
   return true;
}

// The trail is released first, while the emitters and sound handle are still held; the particles
// can then outlive the projectile.
void Projectile::onRemove()
{
   releaseProjectileTrail(mEmitter, mWaterEmitter, mSoundHandle);
   scriptOnRemove();
   removeFromScene();
   Parent::onRemove();
}

// Sets position with no rotation. The direction of flight appears only in the render transform,
// which interpolateBetweenTicks builds.
void Projectile::placeAt(const Point3F& position)
{
   MatrixF transform(true);
   transform.setPosition(position);
   setTransform(transform);
}

bool Projectile::calculateImpact(F32, Point3F& pointOfImpact, F32& impactTime)
{
   Con::warnf("Projectile::calculateImpact: Should never be called");
   pointOfImpact.set(0.0f, 0.0f, 0.0f);
   impactTime = 0.0f;
   return false;
}

F32 Projectile::computeGhostPriority(CameraScopeQuery* focus, U32 updateMask, S32 updateSkips)
{
   F32 priority = Parent::computeGhostPriority(focus, updateMask, updateSkips);
   // A client looking through the shooter gets its own projectiles somewhat earlier than others of
   // equal priority.
   if (focus && focus->camera && focus->camera == getSourceObject())
      priority += 0.2f;
   return priority;
}

// ---- The flight -----------------------------------------------------------------------------------------

void Projectile::processTick(const Move* move)
{
   // Runs one 32 ms step: age the projectile, apply gravity, cast a ray from the old to the new
   // position, handle a hit, then store the result for interpolation. Client and server share this
   // code, so the ghost follows the same path between updates.
   Parent::processTick(move);
   mCurrTick++;
   // The shooter is immune to its own projectile just for the first SourceIdTimeoutTicks ticks.
   // After that the id is forgotten and the ray can hit it, unless mIgnoreSourceTimeout keeps the
   // immunity for the whole flight.
   if (mSourceId && !mIgnoreSourceTimeout && mCurrTick > U32(SourceIdTimeoutTicks))
   {
      mSourceId = 0;
      mSourceObjectId = 0;
   }
   // The lifetime is counted in ticks: with 100, the server deletes the projectile on its 100th
   // tick, 3.2 seconds after launch. With 0 it goes on its first tick. The client does not apply
   // the limit here.
   if (isServerObject() && mCurrTick >= U32(mProjData->lifetime))
   {
      deleteObject();
      return;
   }
   // An exploded projectile stays put but has already been aged above, so on the server the
   // lifetime can still end it before its delete event arrives.
   if (mHidden)
      return;

   const Point3F oldPosition = mCurrPosition;
   if (mProjData->isBallistic)
      mCurrVelocity.z -= TickSec * mProjData->gravityMod * Gravity;
   // Velocity is updated before position, so gravity acts within the same tick. With a gravityMod
   // of 1, z speed drops by 0.032 * 9.81 = 0.314 per tick, and a projectile starting at rest falls
   // 0.010 units in its first tick.
   Point3F newPosition = oldPosition + mCurrVelocity * TickSec;

   // No script runs between disabling the source's collision and enabling it again.
   ShapeBase* source = getSourceObject();
   // The ray starts at or near the shooter after launch and would hit it at once. Each disable
   // needs exactly one enable, which sourceEnabled keeps track of.
   if (source)
      source->disableCollision();
   bool sourceEnabled = false;
   RayInfo info;
   Container* container = getContainer();
   if (container && container->castRay(oldPosition, newPosition, mDynamicCollisionMask | mStaticCollisionMask, &info))
   {
      const U32 objectType = info.object ? info.object->getType() : 0;
      // A hit on something outside the static mask, or on no known object, makes the server send
      // position and velocity. packUpdate reads them when it runs, so it sends the values after
      // the bounce even though the bit is set before it.
      if (isServerObject() && !(objectType & mStaticCollisionMask))
         setMaskBits(BounceMask);
      // With an arming delay of 5 ticks, the sixth tick is the first that can explode. Before that
      // a ballistic projectile bounces, and one that is not ballistic flies on through the hit.
      if (mCurrTick > U32(mProjData->armingDelay))
      {
         // Position and velocity are settled before the callbacks, so script finds the projectile
         // at rest at the point of impact.
         placeAt(info.point);
         mCurrPosition = info.point;
         mCurrVelocity.set(0.0f, 0.0f, 0.0f);
         // The source must collide again before script runs: the callbacks can lead to the early
         // returns below, which would skip the enable at the end.
         if (source)
            source->enableCollision();
         sourceEnabled = true;
         // Script may delete this projectile or the object hit in "onCollision".
         SimObjectPtr<Projectile> self(this);
         onCollision(info.point, info.normal, info.object);
         if (!self.getObject() || isDeleted())
            return;
         // Script in onCollision may have exploded the projectile already; explode then returns at
         // once because mHidden is set.
         explode(info.point, info.normal, objectType);
         if (!self.getObject() || isDeleted())
            return;
      }
      else if (mProjData->isBallistic)
      {
         Point3F& v = mCurrVelocity;
         const Point3F& n = info.normal;
         // Reflects the velocity about the surface, then applies friction along it and elasticity
         // to the whole. For v = (10, 0, -10) and n = (0, 0, 1), the dot product is -10 and v
         // becomes (10, 0, 10). Friction 0.2 takes a fifth of the tangential (10, 0, 0), giving
         // (8, 0, 10), and elasticity 0.5 leaves (4, 0, 5).
         v -= n * (2.0f * mDot(v, n));
         const Point3F tangential = v - n * mDot(v, n);
         v -= tangential * mProjData->bounceFriction;
         v *= mProjData->bounceElasticity;
         // The time left after the hit, as the flight has always reckoned it: a whole tick
         // for a hit at the very start of the segment, none otherwise.
         const F32 timeLeft = F32(S32(1.0f - info.t)) * ProcessList::TickMs / 1000.0f;
         // The 0.05 step along the normal lifts the projectile off the surface, so the next tick's
         // ray does not start on it.
         newPosition = info.point + n * 0.05f + v * timeLeft;
      }
   }
   if (!sourceEnabled && source)
      source->enableCollision();

   if (isClientObject())
   {
      updateSound();
   }
   mCurrDeltaBase = newPosition;
   // Must be computed before mCurrPosition is overwritten. Moving from x = 10 to x = 12 gives base
   // 12 and back delta -2; interpolation with delta 0.25 then draws x = 11.5, and delta 0 draws
   // the new position itself.
   mCurrBackDelta = mCurrPosition - newPosition;
   mCurrPosition = newPosition;
   placeAt(mCurrPosition);
}

void Projectile::onCollision(const Point3F& hitPosition, const Point3F& hitNormal, SceneObject* hitObject)
{
   // Script hears of collisions on the server alone, and just when the ray named an object.
   if (!isServerObject() || !hitObject)
      return;
   // Ids are formatted here: the shared id text holds one at a time.
   char self[16];
   char hit[16];
   char position[96];
   char normal[96];
   char fade[32];
   std::snprintf(self, sizeof(self), "%d", S32(getId()));
   std::snprintf(hit, sizeof(hit), "%d", S32(hitObject->getId()));
   formatPoint(position, sizeof(position), hitPosition);
   formatPoint(normal, sizeof(normal), hitNormal);
   std::snprintf(fade, sizeof(fade), "%g", mFadeValue);
   // The count of 6 covers the function name and its five arguments, so it must change with the
   // argument list.
   Con::executef(mProjData, 6, "onCollision", self, hit, fade, position, normal);
}

void Projectile::explode(const Point3F& position, const Point3F& normal, U32 collideType)
{
   if (mHidden)
      return;
   // Set before any effect or script call, so an explosion happens once even if onExplode calls
   // back into this method.
   mHidden = true;
   if (isClientObject())
   {
      // The water explosion needs both a datablock and a point under water; otherwise the ordinary
      // one is used, which may be null and then shows nothing.
      ExplosionData* data = mProjData->waterExplosion && isInWater(position) ? mProjData->waterExplosion
                                                                                 : mProjData->explosion;
      if (data)
      {
         Explosion* explosion = new Explosion;
         explosion->setDataBlock(data);
         MatrixF transform(true);
         transform.setPosition(position);
         explosion->setTransform(transform);
         explosion->setInitialState(position, normal, 1.0f);
         if (!explosion->registerObject())
         {
            Con::errorf("Projectile(%s)::explode: couldn't register explosion", data->getName() ? data->getName() : "");
            delete explosion;
         }
         if (mProjData->decalCount > 0 && (collideType & (TerrainObjectType | InteriorObjectType)) && gDecalManager)
         {
            // Picks one decal at random. With three decals and a random value of 0.5, ceil(1.5) -
            // 1 gives index 1. A random value of 0 gives -1, which the clamp below turns into 0.
            const S32 index = S32(std::ceil(Platform::getRandom() * F32(mProjData->decalCount))) - 1;
            if (DecalData* decal = mProjData->decals[mClamp(index, 0, mProjData->decalCount - 1)])
               gDecalManager->addDecal(position, normal, decal);
         }
      }
      // With mHidden now set, this call stops the flight sound.
      updateSound();
      return;
   }
   // The reported point lies slightly off the surface, on the side the normal faces. The same
   // point goes to script and to the clients.
   mExplosionPosition = position + normal * 0.01f;
   mExplosionNormal = normal;
   mCollideHitType = collideType;
   char self[16];
   char where[96];
   char fade[32];
   std::snprintf(self, sizeof(self), "%d", S32(getId()));
   formatPoint(where, sizeof(where), mExplosionPosition);
   std::snprintf(fade, sizeof(fade), "%g", mFadeValue);
   SimObjectPtr<Projectile> alive(this);
   Con::executef(mProjData, 4, "onExplode", self, where, fade);
   if (!alive.getObject() || isDeleted())
      return;
   // Deletion is delayed by DeleteWaitMs so that the ghosts can still be sent this explosion;
   // deleting the object here would leave no update to carry it.
   setMaskBits(ExplosionMask);
   Sim::postEvent(this, new ProjectileDeleteEvent, Sim::getCurrentTime() + DeleteWaitMs);
}

// Draws the projectile delta of a tick behind its latest state: 0 is the new position, values
// towards 1 approach the previous one. Only the render transform changes, so the simulation is not
// affected.
void Projectile::interpolateBetweenTicks(F32 delta)
{
   Parent::interpolateBetweenTicks(delta);
   if (mHidden)
      return;
   const Point3F position = mCurrDeltaBase + mCurrBackDelta * delta;
   const Point3F& v = mCurrVelocity;
   Point3F direction(0.0f, 0.0f, 1.0f);
   // Normalizing needs a vector with length. If no component exceeds 0.01 units per second, the
   // shape points straight up instead.
   if (v.x * v.x > 0.0001f || v.y * v.y > 0.0001f || v.z * v.z > 0.0001f)
   {
      direction = v;
      direction.normalize();
   }
   MatrixF transform = MathUtils::createOrientFromDir(direction);
   transform.setPosition(position);
   setRenderTransform(transform);

   // The age matches the moment drawn, cut to whole ticks: tick 10 with delta 0.25 is 9.75 and
   // counts as 9.
   const S32 age = S32(F32(mCurrTick) - delta);
   if (age > mProjData->fadeDelay && mProjData->lifetime > 0)
      mFadeValue = 1.0f - F32(age - mProjData->fadeDelay) / F32(mProjData->lifetime);
   else
      mFadeValue = 1.0f;
   updateSound();
}

// Advances the shape's animation and emits the trail for one frame. It reads the render position,
// so it relies on interpolateBetweenTicks having run first, as advanceClientTime does.
void Projectile::advanceTime(F32 dt)
{
   Parent::advanceTime(dt);
   if (mHidden || dt == 0.0f)
      return;
   if (mProjectileShape)
   {
      const TSShape* shape = mProjectileShape->getShape();
      // The activate sequence plays once. The first frame that would reach its end switches to the
      // maintain sequence, whose thread is created at that point and then advanced each frame.
      if (mActivateThread && mActivateElapsed + dt < mActivateThread->getDuration())
      {
         mActivateElapsed += dt;
         mProjectileShape->advanceThreadTime(mActivateThread, dt);
      }
      else
      {
         if (!mMaintainThread && mProjData->maintainSeq != -1 &&
             mProjData->maintainSeq < S32(shape->sequences.size()))
         {
            mMaintainThread = mProjectileShape->addThread();
            mProjectileShape->setSequence(mMaintainThread, mProjData->maintainSeq, 0.0f);
         }
         if (mMaintainThread)
            mProjectileShape->advanceThreadTime(mMaintainThread, dt);
      }
   }
   const Point3F current = getRenderPosition();
   // A zero position stands for no emission yet. The first trail then has no length and does not
   // stretch from the world origin to the projectile.
   if (mLastEmitPos.isZero())
      mLastEmitPos = current;
   // The frame time is cut to whole milliseconds: 0.0167 seconds becomes 16.
   emitTrail(mLastEmitPos, current, mCurrVelocity, U32(dt * 1000.0f));
   mLastEmitPos = current;
}

// Emits particles along one frame's path. A path wholly in air or wholly in water uses the
// matching emitter; one that crosses the surface is split at the crossing point.
void Projectile::emitTrail(const Point3F& from, const Point3F& to, const Point3F& velocity, U32 ms)
{
   if (mHidden)
      return;
   // Particles are thrown backwards, against the flight. A still projectile has no direction to
   // normalize, so up is used.
   Point3F axis = -velocity;
   if (axis.isZero())
      axis.set(0.0f, 0.0f, 1.0f);
   else
      axis.normalize();
   const bool wetFrom = isInWater(from);
   const bool wetTo = isInWater(to);
   ParticleEmitter* air = mEmitter.getObject();
   ParticleEmitter* water = mWaterEmitter.getObject();
   if (wetFrom && wetTo)
   {
      if (water)
         water->emitParticlesAlong(from, to, axis, velocity, ms);
      return;
   }
   if (!wetFrom && !wetTo)
   {
      if (air)
         air->emitParticlesAlong(from, to, axis, velocity, ms);
      return;
   }
   // The crossing case needs both emitters; if either is missing, this frame gives neither splash
   // nor particles.
   if (!air || !water)
      return;
   // The trail crosses the surface: a splash there, air on the dry part, water on the wet.
   const Point3F& dry = wetFrom ? to : from;
   // The ray runs from the dry end to the wet one whichever way the projectile moves, so it enters
   // the water from outside.
   const Point3F& wet = wetFrom ? from : to;
   RayInfo info;
   if (!getContainer() || !getContainer()->castRay(dry, wet, WaterObjectType, &info))
      return;
   if (mProjData->splash)
   {
      Splash* splash = new Splash;
      splash->setDataBlock(mProjData->splash);
      MatrixF transform = getTransform();
      transform.setPosition(info.point);
      splash->setTransform(transform);
      splash->setInitialState(info.point, Point3F(0.0f, 0.0f, 1.0f), 1.0f);
      // A splash that fails to register is not owned by the simulation and must be deleted here.
      if (!splash->registerObject())
         delete splash;
   }
   // The order follows the motion, with the start of the path emitted first, so the two halves
   // meet at the surface point.
   if (wetFrom)
   {
      water->emitParticlesAlong(from, info.point, axis, velocity, ms);
      air->emitParticlesAlong(info.point, to, axis, velocity, ms);
   }
   else
   {
      air->emitParticlesAlong(from, info.point, axis, velocity, ms);
      water->emitParticlesAlong(info.point, to, axis, velocity, ms);
   }
}

// Keeps the looped sound in step with the projectile; ticks, frames and explode all call it. A
// handle of 0 means nothing is playing, so if a start yields 0 the next call tries again.
void Projectile::updateSound()
{
   if (!mProjData->sound)
      return;
   if (mHidden)
   {
      if (mSoundHandle)
         alxStop(mSoundHandle);
      mSoundHandle = 0;
      return;
   }
   if (!mSoundHandle)
      mSoundHandle = alxPlayProfile(mProjData->sound, &getRenderTransform());
   if (mSoundHandle)
      alxSetSourceTransform(mSoundHandle, getRenderTransform());
}

// Offers the light for drawing, but not during a scene lighting pass or after the explosion. The
// manager receives a pointer to the mLight field, which is refilled on each call with the present
// position and colour.
void Projectile::registerLights(LightManager* manager, bool lightingScene)
{
   if (lightingScene || !mProjData->hasLight || mHidden)
      return;
   mLight.type = LightRecord::Point;
   mLight.position = getRenderPosition();
   mLight.radius = mProjData->lightRadius;
   mLight.colour = mProjData->hasWaterLight && isInWater(mLight.position) ? mProjData->waterLightColor
                                                                             : mProjData->lightColor;
   manager->addLight(&mLight);
}

// ---- The ghost ------------------------------------------------------------------------------------------

U32 Projectile::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & InitialUpdateMask) != 0))
   {
      stream->writeCompressedPoint(getPosition());
      const F32 speed = mCurrVelocity.len();
      if (stream->writeFlag(speed > 0.02f))
      {
         Point3F direction = mCurrVelocity;
         // Direction and speed travel separately, and the flag around them keeps this division
         // away from zero.
         direction /= speed;
         stream->writeNormalVector(direction, DirectionBits);
         // The launch speed travels in 13 bits of 1/32: at most 255.97 units per second.
         const F32 packed = speed * 32.0f;
         // Compared before the conversion, so a speed too large for the field is capped instead of
         // overflowing. A speed of 100.03 becomes 3200.96, is cut to 3200, and is read back as
         // 100.
         stream->writeInt(packed >= F32(MaxPackedSpeed) ? U32(MaxPackedSpeed) : U32(packed), SpeedBits);
      }
      // A tick count beyond the field is sent as the largest value it holds, so an old projectile
      // does not look freshly launched.
      stream->writeInt(getMin(mCurrTick, U32((1 << TickBits) - 1)), TickBits);
      ShapeBase* source = getSourceObject();
      // The source is named by its ghost index on this particular connection, where -1 means the
      // client has no ghost of it yet.
      const S32 ghostIndex = source && connection ? connection->getGhostIndex(source) : -1;
      if (stream->writeFlag(ghostIndex != -1))
      {
         stream->writeInt(U32(ghostIndex), SourceIndexBits);
         stream->writeInt(U32(mSourceObjectSlot) & ((1 << SourceSlotBits) - 1), SourceSlotBits);
         stream->writeFlag(mIgnoreSourceTimeout);
      }
      else if (source)
         retMask |= InitialUpdateMask; // again, once the source has its ghost
   }
   // mHidden is tested as well because the explosion point, normal and type are filled in just
   // when the server explodes the projectile.
   if (stream->writeFlag((mask & ExplosionMask) != 0 && mHidden))
   {
      writePoint(stream, mExplosionPosition);
      writePoint(stream, mExplosionNormal);
      stream->write(mCollideHitType);
   }
   if (stream->writeFlag((mask & BounceMask) != 0))
   {
      writePoint(stream, mCurrPosition);
      writePoint(stream, mCurrVelocity);
   }
   return retMask;
}

// Each part is read in full and checked before it is applied, so a bad part changes none of the
// flight fields. An earlier part of the same update may already have been applied when a later one
// fails.
void Projectile::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   if (stream->readFlag())
   {
      const Point3F position = stream->readCompressedPoint();
      Point3F velocity(0.0f, 0.0f, 0.0f);
      if (stream->readFlag())
      {
         const Point3F direction = stream->readNormalVector(DirectionBits);
         velocity = direction * (F32(stream->readInt(SpeedBits)) / 32.0f);
      }
      const U32 tick = stream->readInt(TickBits);
      ShapeBase* source = nullptr;
      S32 sourceIndex = -1;
      S32 sourceSlot = -1;
      bool ignoreTimeout = false;
      if (stream->readFlag())
      {
         sourceIndex = S32(stream->readInt(SourceIndexBits));
         sourceSlot = S32(stream->readInt(SourceSlotBits));
         ignoreTimeout = stream->readFlag();
         // The index has 13 bits but the ghost table only 4096 slots.
         if (connection && sourceIndex < S32(NetConnection::MaxGhostCount))
            source = dynamic_cast<ShapeBase*>(connection->resolveGhost(sourceIndex));
      }
      if (!stream->isValid() || !isFinitePoint(position) || !isFinitePoint(velocity))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mCurrVelocity = velocity;
      mCurrDeltaBase = position;
      // Taken from the old position before it is replaced, so a ghost that already exists glides
      // to the new place and does not jump.
      mCurrBackDelta = mCurrPosition - position;
      mCurrPosition = position;
      placeAt(position);
      // Taking over the server's age lets arming, the source timeout and the fade happen at the
      // same tick count on both sides.
      mCurrTick = tick;
      mSourceObjectId = sourceIndex;
      mSourceObjectSlot = sourceSlot;
      mIgnoreSourceTimeout = ignoreTimeout;
      // A source that could not be resolved is null here, which clears the id; the ghost then
      // flies without a shooter to ignore.
      setSourceObject(source);
   }
   if (stream->readFlag())
   {
      const Point3F position = readPoint(stream);
      Point3F normal = readPoint(stream);
      U32 type = 0;
      stream->read(&type);
      if (!stream->isValid() || !isFinitePoint(position) || !isFinitePoint(normal))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // explode reads the datablock, so without one the data is read from the stream but not acted
      // on.
      if (mProjData)
         explode(position, normal, type);
   }
   if (stream->readFlag())
   {
      const Point3F position = readPoint(stream);
      const Point3F velocity = readPoint(stream);
      if (!stream->isValid() || !isFinitePoint(position) || !isFinitePoint(velocity))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // The interpolation base is left alone, so the drawn path joins the corrected one at the
      // next tick, which starts from these values.
      mCurrPosition = position;
      mCurrVelocity = velocity;
   }
}
