// The magic missile datablock: its fields, the wiggle axes, the launch constraints, the network
// form and the shape's preload.
#include "zph/zphMagicMissile.h"

#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/typeValidators.h"
#include "core/bitStream.h"
#include "game/dataBlockRefs.h"
#include "game/fx/particleEmitter.h"
#include "game/fx/splash.h"
#include "game/projectile.h"
#include "game/ghostPoint.h"
#include "game/processList.h"
#include "math/mathTypes.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "zph/zephrane.h"
#include "zph/zphWire.h"
#include <cmath>
#include <cstdio>
#include <cstring>

// Holds the settings a spell's missile is flown and drawn with, and carries them from the server
// to its clients. On the server, script fills the fields and onAdd turns the text fields into unit
// axes and constraint definitions before packData sends them. On a client, unpackData refills the
// members and keeps references as bare ids, onAdd looks those ids up, and preload loads the shape.
// A packet that does not make sense is only flagged while it is read; preload then turns the flag
// into a load failure with its reason. A spell that uses substitutions works on a copy made by
// cloneAndPerformSubstitutions, which starts with everything already derived.
IMPLEMENT_CO_DATABLOCK(zphMagicMissileData);
ConsoleDatablockType(zphMagicMissileData)

namespace
{
// These names appear only in the error texts of the list reader and writer, and differ from the
// script field names.
const char* const MagnitudesName = "zphMagicMissile: wiggle_magnitudes";
const char* const SpeedsName = "zphMagicMissile: wiggle_speeds";
// Wire cost of one float and of one three-float point. The readers multiply them by a received
// count, so they must change along with the way elements are written.
constexpr U32 FloatBits = 32;
constexpr U32 AxisBits = 96;

// Validators act when script assigns a field. unpackData writes the members directly, so values
// from a packet do not pass through these ranges.
FRangeValidator sLightRadiusRange(1.0f, 20.0f);
FRangeValidator sMuzzleVelocityRange(0.0f, 10000.0f);
FRangeValidator sUnitRange(0.0f, 1.0f);
FRangeValidator sPrecisionRange(0.0f, 100.0f);
// With a scale of 1 the number is stored as script wrote it, unlike the fields below, which are
// divided by the tick length.
IRangeValidatorScaled sTrackDelayRange(1, 0, 100000);
// Script gives milliseconds and the member holds ticks: 320 becomes 320 / 32 = 10. The limits
// apply to the tick count, which keeps it within a 12-bit field.
IRangeValidatorScaled sTicks[6] = {
   IRangeValidatorScaled(ProcessList::TickMs, 0, zphMagicMissileData::MaxTickField),
   IRangeValidatorScaled(ProcessList::TickMs, 0, zphMagicMissileData::MaxTickField),
   IRangeValidatorScaled(ProcessList::TickMs, 0, zphMagicMissileData::MaxTickField),
   IRangeValidatorScaled(ProcessList::TickMs, 0, zphMagicMissileData::MaxTickField),
   IRangeValidatorScaled(ProcessList::TickMs, 0, zphMagicMissileData::MaxTickField),
   IRangeValidatorScaled(ProcessList::TickMs, 0, zphMagicMissileData::MaxTickField)};

// Turns an id that came over the network into a pointer. A failed lookup logs the error and leaves
// the reference null, without failing the datablock.
template <class T> void resolveRef(T*& object, S32& id, const char* format)
{
   // Datablocks made by script already hold the pointer, or have no reference at all, so there is
   // nothing to look up.
   if (object || id == 0)
      return;
   if (!Sim::findObject(SimObjectId(id), object))
   {
      object = nullptr;
      Con::errorf(format, id);
   }
   // Cleared on success and failure alike, so a second call neither searches again nor repeats the
   // error.
   id = 0;
}

/// The reference as it goes out: the datablock, else an id still waiting to be resolved.
void writeRefOrId(BitStream* stream, const SimObject* dataBlock, S32 id)
{
   // The pointer wins over the id, so a reference that onAdd has resolved is sent under its
   // object's own id.
   const S32 value = dataBlock ? S32(dataBlock->getId()) : id;
   // A value outside the datablock id range, such as the 0 of an unset reference, costs one
   // cleared flag. Subtracting the first id makes the rest small enough for DataBlockIdBits.
   if (stream->writeFlag(value >= S32(DataBlockObjectIdFirst) && value <= S32(DataBlockObjectIdLast)))
      stream->writeInt(U32(value) - DataBlockObjectIdFirst, GameBase::DataBlockIdBits);
}

// Writes a 32-bit count and then the elements, the layout readFloatList expects. It gives up at
// the first failed write, when the count has already gone out.
void writeFloatList(BitStream* stream, const Vector<F32>& list, const char* name)
{
   stream->write(U32(list.size()));
   for (U32 i = 0; i < list.size(); i++)
   {
      stream->write(list[i]);
      if (!stream->isValid())
      {
         Con::errorf("vec write error (%s) on elem %d", name, S32(i));
         return;
      }
   }
}

/// False when the count cannot fit the bits left (nothing is reserved then) or an element
/// fails to read.
bool readFloatList(BitStream* stream, Vector<F32>& list, const char* name, char* reason, size_t reasonSize)
{
   list.clear();
   U32 count = 0;
   stream->read(&count);
   // The count comes from the packet, so it is held against the bits left before it sizes the
   // list. The product needs 64 bits: a count of 134217728 times 32 is 4294967296, which would
   // wrap to 0 in 32 bits and pass.
   if (!stream->isValid() || U64(count) * FloatBits > zphBitsLeft(stream))
   {
      std::snprintf(reason, reasonSize, "zphMagicMissileData::unpackData() -- %s count %u is more than the packet holds",
                    name, count);
      return false;
   }
   list.setSize(count);
   for (U32 i = 0; i < count; i++)
   {
      stream->read(&list[i]);
      if (!stream->isValid())
      {
         Con::errorf("math vec read error (%s) on elem %d", name, S32(i));
         std::snprintf(reason, reasonSize, "Invalid packet zphMagicMissileData::unpackData()");
         return false;
      }
   }
   return true;
}

// True when no element is infinite or NaN; an empty list passes.
bool isFiniteList(const Vector<F32>& list)
{
   for (F32 value : list)
      if (!std::isfinite(value))
         return false;
   return true;
}
} // namespace

// The text members start as string table entries, not null pointers, since the header gives them
// no initial value.
zphMagicMissileData::zphMagicMissileData()
   : projectileShapeName(StringTable->insert("")), launchNode(StringTable->insert("")),
     launchConstraintServer(StringTable->insert("")), launchConstraintClient(StringTable->insert("")),
     wiggleAxis(StringTable->insert(""))
{
   // Read once at construction, so a later change of the preference does not alter existing
   // datablocks. On a client unpackData overwrites it with the server's mask.
   collisionMask = Zephrane::getPreferences().missileCollisionMask;
}

// cloneAndPerformSubstitutions runs neither onAdd nor preload on the copy, so the derived members
// (shape handle, axes, parsed constraints) must come across here too. A new field has to be added
// to this list, or copies fall back to its default.
zphMagicMissileData::zphMagicMissileData(const zphMagicMissileData& source, bool clone)
   : GameBaseData(source, clone), particleEmitter(source.particleEmitter),
     particleWaterEmitter(source.particleWaterEmitter), projectileShapeName(source.projectileShapeName),
     scale(source.scale), sound(source.sound), splash(source.splash), hasLight(source.hasLight),
     lightRadius(source.lightRadius), lightColor(source.lightColor), hasWaterLight(source.hasWaterLight),
     waterLightColor(source.waterLightColor), isBallistic(source.isBallistic), muzzleVelocity(source.muzzleVelocity),
     lifetime(source.lifetime), gravityMod(source.gravityMod), startingVelocityVector(source.startingVelocityVector),
     isGuided(source.isGuided), precision(source.precision), trackDelay(source.trackDelay),
     ballisticCoefficient(source.ballisticCoefficient), collisionMask(source.collisionMask),
     followTerrain(source.followTerrain), followTerrainHeight(source.followTerrainHeight),
     followTerrainAdjustRate(source.followTerrainAdjustRate),
     followTerrainAdjustDelay(source.followTerrainAdjustDelay), acceleration(source.acceleration),
     accelDelay(source.accelDelay), accelLifetime(source.accelLifetime), launchNode(source.launchNode),
     launchOffset(source.launchOffset), launchOffsetServer(source.launchOffsetServer),
     launchOffsetClient(source.launchOffsetClient), launchNodeOffset(source.launchNodeOffset),
     launchAimPitch(source.launchAimPitch), launchAimPan(source.launchAimPan),
     launchConstraintServer(source.launchConstraintServer), launchConstraintClient(source.launchConstraintClient),
     echoLaunchOffset(source.echoLaunchOffset), wiggleMagnitudes(source.wiggleMagnitudes),
     wiggleSpeeds(source.wiggleSpeeds), wiggleAxis(source.wiggleAxis), hoverAltitude(source.hoverAltitude),
     hoverAttackDistance(source.hoverAttackDistance), hoverAttackGradient(source.hoverAttackGradient),
     hoverTime(source.hoverTime), reverseTargeting(source.reverseTargeting),
     casterSafetyTime(source.casterSafetyTime), missileShape(source.missileShape), mWiggleAxes(source.mWiggleAxes),
     mLaunchConstraintServer(source.mLaunchConstraintServer), mLaunchConstraintClient(source.mLaunchConstraintClient),
     mParticleEmitterId(source.mParticleEmitterId), mParticleWaterEmitterId(source.mParticleWaterEmitterId),
     mSoundId(source.mSoundId), mSplashId(source.mSplashId), mBadPacket(source.mBadPacket)
{
}

// The emitter, sound and splash pointers are references to other datablocks and are not deleted
// here; the shape handle gives up its own hold.
zphMagicMissileData::~zphMagicMissileData() = default;

void zphMagicMissileData::registerFields()
{
   Parent::registerFields();
   typedef zphMagicMissileData M;
   addField("particleEmitter", TypeParticleEmitterDataPtr, Offset(particleEmitter, M));
   addField("particleWaterEmitter", TypeParticleEmitterDataPtr, Offset(particleWaterEmitter, M));
   addField("projectileShapeName", TypeFilename, Offset(projectileShapeName, M));
   addField("scale", TypePoint3F, Offset(scale, M));
   addField("sound", TypeAudioProfilePtr, Offset(sound, M));
   addField("splash", TypeSplashDataPtr, Offset(splash, M));
   addField("hasLight", TypeBool, Offset(hasLight, M));
   addValidatedField("lightRadius", TypeF32, Offset(lightRadius, M), &sLightRadiusRange);
   addField("lightColor", TypeColorF, Offset(lightColor, M));
   addField("hasWaterLight", TypeBool, Offset(hasWaterLight, M));
   addField("waterLightColor", TypeColorF, Offset(waterLightColor, M));
   addField("isBallistic", TypeBool, Offset(isBallistic, M));
   addValidatedField("muzzleVelocity", TypeF32, Offset(muzzleVelocity, M), &sMuzzleVelocityRange);
   addValidatedField("lifetime", TypeS32, Offset(lifetime, M), &sTicks[0]);
   addValidatedField("gravityMod", TypeF32, Offset(gravityMod, M), &sUnitRange);
   // A second script name for the storage of projectileShapeName, as missileShapeScale is for
   // scale. If script sets both names, the later assignment wins.
   addField("missileShapeName", TypeFilename, Offset(projectileShapeName, M));
   addField("missileShapeScale", TypePoint3F, Offset(scale, M));
   addField("startingVelocityVector", TypePoint3F, Offset(startingVelocityVector, M));
   addField("isGuided", TypeBool, Offset(isGuided, M));
   addValidatedField("precision", TypeF32, Offset(precision, M), &sPrecisionRange);
   addValidatedField("trackDelay", TypeS32, Offset(trackDelay, M), &sTrackDelayRange);
   addValidatedField("ballisticCoefficient", TypeF32, Offset(ballisticCoefficient, M), &sUnitRange);
   addField("collisionMask", TypeS32, Offset(collisionMask, M));
   addField("followTerrain", TypeBool, Offset(followTerrain, M));
   addField("followTerrainHeight", TypeF32, Offset(followTerrainHeight, M));
   addField("followTerrainAdjustRate", TypeF32, Offset(followTerrainAdjustRate, M));
   addValidatedField("followTerrainAdjustDelay", TypeS32, Offset(followTerrainAdjustDelay, M), &sTicks[1]);
   addField("acceleration", TypeF32, Offset(acceleration, M));
   addValidatedField("accelDelay", TypeS32, Offset(accelDelay, M), &sTicks[2]);
   addValidatedField("accelLifetime", TypeS32, Offset(accelLifetime, M), &sTicks[3]);
   addField("launchNode", TypeString, Offset(launchNode, M));
   addField("launchOffset", TypePoint3F, Offset(launchOffset, M));
   addField("launchOffsetServer", TypePoint3F, Offset(launchOffsetServer, M));
   addField("launchOffsetClient", TypePoint3F, Offset(launchOffsetClient, M));
   addField("launchNodeOffset", TypePoint3F, Offset(launchNodeOffset, M));
   addField("launchAimPitch", TypeF32, Offset(launchAimPitch, M));
   addField("launchAimPan", TypeF32, Offset(launchAimPan, M));
   addField("launchConstraintServer", TypeString, Offset(launchConstraintServer, M));
   addField("launchConstraintClient", TypeString, Offset(launchConstraintClient, M));
   addField("echoLaunchOffset", TypeBool, Offset(echoLaunchOffset, M));
   addField("wiggleMagnitudes", TypeF32Vector, Offset(wiggleMagnitudes, M));
   addField("wiggleSpeeds", TypeF32Vector, Offset(wiggleSpeeds, M));
   addField("wiggleAxis", TypeString, Offset(wiggleAxis, M));
   addField("hoverAltitude", TypeF32, Offset(hoverAltitude, M));
   addField("hoverAttackDistance", TypeF32, Offset(hoverAttackDistance, M));
   addField("hoverAttackGradient", TypeF32, Offset(hoverAttackGradient, M));
   addValidatedField("hoverTime", TypeS32, Offset(hoverTime, M), &sTicks[4]);
   addField("reverseTargeting", TypeBool, Offset(reverseTargeting, M));
   // The default of -1 lies below this validator's range. It comes from the member's initial
   // value, so it holds until script assigns the field.
   addValidatedField("casterSafetyTime", TypeS32, Offset(casterSafetyTime, M), &sTicks[5]);
   // These four are the fields that hold references to other datablocks and travel as ids.
   for (const char* name : {"particleEmitter", "particleWaterEmitter", "sound", "splash"})
      onlyKeepClearSubstitutions(name);
}

bool zphMagicMissileData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // On a server these calls usually return at once, because script set the pointers. On a client
   // they must come before anything uses the emitters, splash or sound.
   resolveRef(particleEmitter, mParticleEmitterId,
              "zphMagicMissileData::onAdd: Invalid packet, bad datablockId(particleEmitter): %d");
   resolveRef(particleWaterEmitter, mParticleWaterEmitterId,
              "zphMagicMissileData::onAdd: Invalid packet, bad datablockId(particleWaterEmitter): %d");
   resolveRef(splash, mSplashId, "zphMagicMissileData::onAdd: Invalid packet, bad datablockId(splash): %d");
   resolveRef(sound, mSoundId, "zphMagicMissileData::onAdd: Invalid packet, bad datablockid(sound): %d");
   lightColor.clamp();
   waterLightColor.clamp();

   // The text itself is not sent; a client receives the finished axes. The empty test keeps
   // received axes, and axes from an earlier onAdd, from being built a second time.
   if (wiggleAxis && wiggleAxis[0] && mWiggleAxes.empty())
   {
      Vector<F32> numbers;
      char buffer[1024];
      // strtok writes into the text it splits, and wiggleAxis points at a shared string table
      // entry, so a copy is split instead. Text beyond 1023 characters is cut off.
      std::snprintf(buffer, sizeof(buffer), "%s", wiggleAxis);
      // atof gives 0 for a token that is not a number, so such a token still takes up a component.
      for (char* token = std::strtok(buffer, " \t"); token; token = std::strtok(nullptr, " \t"))
         numbers.push_back(F32(std::atof(token)));
      // Reached when the text holds nothing but spaces and tabs.
      if (numbers.empty())
      {
         Con::warnf("zphMagicMissileData(%s) invalid wiggle axis string. No tokens found", getName() ? getName() : "");
         return false;
      }
      // Missing components become 0 so the loop below can read whole triples: "0 0 1 1" has four
      // numbers, is padded to six and gives the axes (0,0,1) and (1,0,0).
      while (numbers.size() % 3 != 0)
         numbers.push_back(0.0f);
      for (U32 i = 0; i < numbers.size(); i += 3)
      {
         Point3F axis(numbers[i], numbers[i + 1], numbers[i + 2]);
         // atof accepts words such as "inf" and "nan". An axis holding one becomes zero but keeps
         // its place in the list.
         if (!isFinitePoint(axis))
            axis.set(0.0f, 0.0f, 0.0f);
         // Axes are stored at unit length: "0 3 4" has length 5 and becomes (0, 0.6, 0.8). A zero
         // axis stays zero, since dividing by its length would give NaN.
         const F32 length = axis.len();
         if (length > 0.0f)
            axis /= length;
         mWiggleAxes.push_back(axis);
      }
   }
   // The two specifications are parsed with opposite flags, one for each side. getLaunchConstraint
   // hands out these results, so it is meaningful only after onAdd.
   mLaunchConstraintServer.parseSpec(launchConstraintServer, true, false);
   mLaunchConstraintClient.parseSpec(launchConstraintClient, false, true);
   return true;
}

// The handle is filled by preload, and only when a shape name is set. The shape stays owned by the
// resource system, so callers must not delete it.
TSShape* zphMagicMissileData::getShape() const
{
   return missileShape.getObject();
}

bool zphMagicMissileData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // unpackData has no way to return failure, so its verdict is picked up here. The explicit 256
   // is needed because an array parameter is a pointer, and sizeof would give the pointer's size.
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "%s", mBadPacketReason);
      return false;
   }
   // Without a shape name there is nothing to load and the preload still succeeds.
   if (projectileShapeName && projectileShapeName[0])
   {
      missileShape = ResourceHandle<TSShape>(projectileShapeName);
      if (missileShape.isNull())
      {
         std::snprintf(errorBuffer, 256, "zphMagicMissileData::load: Couldn't load shape \"%s\"", projectileShapeName);
         return false;
      }
      // A client's instance loads the shape's materials once here.
      TSShapeInstance instance(missileShape, !server);
   }
   return true;
}

// The result may be this datablock or a new one, so a caller must compare it with the original
// before deleting. A null owner also gives the original.
zphMagicMissileData* zphMagicMissileData::cloneAndPerformSubstitutions(const SimObject* owner, S32 index)
{
   if (!owner || getSubstitutionCount() == 0)
      return this;
   zphMagicMissileData* copy = new zphMagicMissileData(*this, true);
   performSubstitutions(copy, owner, index);
   return copy;
}

// Nothing in the stream names the fields, so order, widths and conditions must match unpackData
// step for step. One field added on one side only shifts everything read after it.
void zphMagicMissileData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(projectileShapeName);
   // The usual scale of exactly 1 on each axis costs a single bit instead of a whole point.
   if (stream->writeFlag(scale.x != 1.0f || scale.y != 1.0f || scale.z != 1.0f))
      writePoint(stream, scale);
   stream->write(collisionMask);
   writeRefOrId(stream, particleEmitter, mParticleEmitterId);
   writeRefOrId(stream, particleWaterEmitter, mParticleWaterEmitterId);
   writeRefOrId(stream, splash, mSplashId);
   writeRefOrId(stream, sound, mSoundId);
   writeProjectileLights(stream, hasLight, lightRadius, lightColor, hasWaterLight, waterLightColor);
   // Twelve bits hold 0 to 4095. Without the clamp a lifetime of 4096 would lose its top bit and
   // arrive as 0.
   stream->writeInt(U32(mClamp(lifetime, 0, S32(MaxTickField))), TickFieldBits);
   // Gravity and drag are left out for a missile that is not ballistic, and the client then keeps
   // the values it had. The guided block below works the same way.
   if (stream->writeFlag(isBallistic))
   {
      stream->write(gravityMod);
      stream->write(ballisticCoefficient);
   }
   if (stream->writeFlag(isGuided))
   {
      stream->write(precision);
      stream->write(trackDelay);
   }
   stream->write(muzzleVelocity);
   writePoint(stream, startingVelocityVector);
   stream->write(acceleration);
   stream->write(accelDelay);
   stream->write(accelLifetime);
   stream->writeString(launchNode);
   writePoint(stream, launchOffset);
   writePoint(stream, launchOffsetServer);
   writePoint(stream, launchOffsetClient);
   writePoint(stream, launchNodeOffset);
   stream->write(launchAimPitch);
   stream->write(launchAimPan);
   stream->writeString(launchConstraintClient);
   stream->writeFlag(echoLaunchOffset);
   writeFloatList(stream, wiggleMagnitudes, MagnitudesName);
   writeFloatList(stream, wiggleSpeeds, SpeedsName);
   // Sends the axes onAdd built, not the wiggleAxis text, so both sides wiggle about the same
   // vectors. onAdd must therefore have run first.
   stream->write(U32(mWiggleAxes.size()));
   for (const Point3F& axis : mWiggleAxes)
      writePoint(stream, axis);
   stream->write(hoverAltitude);
   stream->write(hoverAttackDistance);
   stream->write(hoverAttackGradient);
   stream->writeInt(U32(mClamp(hoverTime, 0, S32(MaxTickField))), TickFieldBits);
   stream->writeFlag(reverseTargeting);
   // Sent at full width, unlike hoverTime, because a clamp to 0..4095 would turn the default -1
   // into 0.
   stream->write(casterSafetyTime);
}

// Mirrors packData. On a bad count it sets the flag and returns with the rest of the stream unread
// and the later members unchanged.
void zphMagicMissileData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   mBadPacket = false;
   // One buffer serves each string in turn, since the string table keeps its own copy of the text.
   char buffer[BitStream::StringBufferSize];
   stream->readString(buffer);
   projectileShapeName = StringTable->insert(buffer);
   // A cleared flag stands for a scale of 1, so an earlier value must be reset before the flag is
   // read.
   scale.set(1.0f, 1.0f, 1.0f);
   if (stream->readFlag())
      scale = readPoint(stream);
   stream->read(&collisionMask);
   // Only ids are stored at this point; onAdd turns them into pointers.
   mParticleEmitterId = readDataBlockRef(stream);
   mParticleWaterEmitterId = readDataBlockRef(stream);
   mSplashId = readDataBlockRef(stream);
   mSoundId = readDataBlockRef(stream);
   readProjectileLights(stream, hasLight, lightRadius, lightColor, hasWaterLight, waterLightColor);
   lifetime = S32(stream->readInt(TickFieldBits));
   isBallistic = stream->readFlag();
   if (isBallistic)
   {
      stream->read(&gravityMod);
      stream->read(&ballisticCoefficient);
   }
   isGuided = stream->readFlag();
   if (isGuided)
   {
      stream->read(&precision);
      stream->read(&trackDelay);
   }
   stream->read(&muzzleVelocity);
   startingVelocityVector = readPoint(stream);
   stream->read(&acceleration);
   stream->read(&accelDelay);
   stream->read(&accelLifetime);
   stream->readString(buffer);
   launchNode = StringTable->insert(buffer);
   launchOffset = readPoint(stream);
   launchOffsetServer = readPoint(stream);
   launchOffsetClient = readPoint(stream);
   launchNodeOffset = readPoint(stream);
   stream->read(&launchAimPitch);
   stream->read(&launchAimPan);
   stream->readString(buffer);
   launchConstraintClient = StringTable->insert(buffer);
   echoLaunchOffset = stream->readFlag();
   // If the first list fails, the second is not read, because its start in the stream is no longer
   // known.
   if (!readFloatList(stream, wiggleMagnitudes, MagnitudesName, mBadPacketReason, sizeof(mBadPacketReason)) ||
       !readFloatList(stream, wiggleSpeeds, SpeedsName, mBadPacketReason, sizeof(mBadPacketReason)))
   {
      mBadPacket = true;
      return;
   }
   U32 axisCount = 0;
   stream->read(&axisCount);
   mWiggleAxes.clear();
   // Ten axes need 10 * 96 = 960 bits, so a packet with fewer left is refused. The list was
   // cleared before the test, so a refusal leaves no axes from an earlier packet.
   if (!stream->isValid() || U64(axisCount) * AxisBits > zphBitsLeft(stream))
   {
      std::snprintf(mBadPacketReason, sizeof(mBadPacketReason),
                    "zphMagicMissileData::unpackData() -- wiggle axis count %u is more than the packet holds", axisCount);
      mBadPacket = true;
      return;
   }
   // Comes after the test above, so the memory asked for is bounded by what the packet can hold.
   mWiggleAxes.reserve(axisCount);
   for (U32 i = 0; i < axisCount; i++)
      mWiggleAxes.push_back(readPoint(stream));
   stream->read(&hoverAltitude);
   stream->read(&hoverAttackDistance);
   stream->read(&hoverAttackGradient);
   hoverTime = S32(stream->readInt(TickFieldBits));
   reverseTargeting = stream->readFlag();
   stream->read(&casterSafetyTime);

   // Starts true for an empty list, and once one axis fails it stays false.
   bool finiteAxes = true;
   for (const Point3F& axis : mWiggleAxes)
      finiteAxes = finiteAxes && isFinitePoint(axis);
   // Everything that reaches the flight must be finite; a zero scale cannot be drawn.
   if (!stream->isValid() || !isUsableScalePoint(scale) || !isFiniteList(wiggleMagnitudes) ||
       !isFiniteList(wiggleSpeeds) || !finiteAxes)
   {
      std::snprintf(mBadPacketReason, sizeof(mBadPacketReason), "Invalid packet zphMagicMissileData::unpackData()");
      mBadPacket = true;
   }
}
