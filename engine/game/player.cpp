// PlayerData: the player's fields, their wire form, and preload (the fix-ups, the action list
// with each action's ground speed, the skeleton nodes, the recoils and the references).
#include "game/player.h"

#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/dataBlockRefs.h"
#include "game/fx/particleEmitter.h"
#include "game/fx/splash.h"
#include "math/mathTypes.h"
#include "platform/platform.h"
#include "sim/decalManager.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <cmath>
#include <cstdio>
#include <cstring>

// Describes a kind of player: script fields fill the values, packData sends them, unpackData reads
// them in the same order, and preload makes them ready for use. References cross the wire as ids
// and become pointers in preload, so both the pointer and the id are kept for each. unpackData
// does not fail by itself; it records a bad packet, and preload reports it before touching
// anything else. preload also measures the shape's sequences to build the action list, whose first
// entries follow a fixed table.
IMPLEMENT_CO_DATABLOCK(PlayerData);

namespace
{
// A movement action's sequence name and the direction it stands for, in the player's axes with y
// forward. A zero direction marks an action that is not tied to travel.
struct TableAction
{
   const char* name;
   Point3F dir;
};

// The movement actions, the first eight entries of every action list.
const TableAction sTableActions[PlayerData::NumTableActionAnims] = {
   {"root", Point3F(0.0f, 0.0f, 0.0f)},       {"run", Point3F(0.0f, 1.0f, 0.0f)},
   {"back", Point3F(0.0f, -1.0f, 0.0f)},      {"side", Point3F(-1.0f, 0.0f, 0.0f)},
   {"fall", Point3F(0.0f, 0.0f, 0.0f)},       {"jump", Point3F(0.0f, 0.0f, 0.0f)},
   {"standjump", Point3F(0.0f, 0.0f, 0.0f)},  {"land", Point3F(0.0f, 0.0f, 0.0f)},
};

// Looked up by position: entry i fills skeletonNode[i], so the order has to agree with the node
// indices such as PelvisNode.
const char* const sSkeletonNodeNames[PlayerData::NumSkeletonNodes] = {
   "Bip01 Pelvis", "Bip01 Spine", "Bip01 Spine1", "Bip01 Spine2", "Bip01 Neck", "Bip01 Head",
};

const char* const sRecoilNames[PlayerData::NumRecoilSequences] = {"light_recoil", "medium_recoil", "heavy_recoil"};

// One script name for each slot of decalData, since registerFields exposes the slots as separate
// fields and not as an indexed array.
const char* const sDecalFields[PlayerData::NumDecals] = {"decalData0", "decalData1", "decalData2", "decalData3",
                                                          "decalData4", "decalData5", "decalData6", "decalData7"};

// The position in this list is the slot in sound[], and packData sends the slots in that order.
// registerFields splits the list at ImpactWaterEasy, so a new name has to go on the matching side
// of it.
const char* const sSoundFields[PlayerData::MaxSounds] = {
   "FootSoftSound",     "FootHardSound",     "FootMetalSound",    "FootSnowSound",     "FootShallowSound",
   "FootWadingSound",   "FootUnderwaterSound", "FootBubblesSound", "movingBubblesSound", "waterBreathSound",
   "impactSoftSound",   "impactHardSound",   "impactMetalSound",  "impactSnowSound",   "impactWaterEasy",
   "impactWaterMedium", "impactWaterHard",   "exitingWater",
};

/// The object of a reference that arrived as an id, unless the pointer is set already; an id
/// naming nothing of that class leaves none.
template <class T> bool resolveId(S32 id, T*& pointer)
{
   // A pointer that is already set wins over the id, and id 0 means there is no reference; both
   // count as success. False is returned only for a nonzero id that finds no object of the class,
   // which lets callers report it.
   if (pointer || id == 0)
      return true;
   return Sim::findObject(SimObjectId(id), pointer);
}

/// A reference on the wire: the id held from the network, else the object's.
void writeRef(BitStream* stream, const SimObject* object, S32 heldId)
{
   // The held id comes first, so a block that was itself received can be written again even when
   // its pointer was not resolved.
   const S32 id = heldId != 0 ? heldId : (object ? S32(object->getId()) : 0);
   // Ids below the first datablock id, 0 included, are sent as a lone false flag. Others are sent
   // relative to that first id, so first id + 5 travels as 5 and fits in fewer bits.
   if (stream->writeFlag(id >= S32(DataBlockObjectIdFirst)))
      stream->writeInt(U32(id - S32(DataBlockObjectIdFirst)), GameBase::DataBlockIdBits);
}

constexpr F32 DegToRad = F32(M_PI) / 180.0f;
} // namespace

PlayerData::PlayerData()
{
   // These members belong to the base classes, so they are assigned in the body; a constructor's
   // initialiser list cannot name inherited members. PlayerData's own defaults are not set here.
   shadowEnable = true;
   shadowCanMove = true;
   shadowCanAnimate = true;
   mass = DefaultMass;
   maxEnergy = 60.0f;
   shadowFactor1 = 0.4f;
   shadowFactor2 = 0.01f;
}

void PlayerData::registerFields()
{
   Parent::registerFields();
   addField("renderFirstPerson", TypeBool, Offset(renderFirstPerson, PlayerData));
   addField("pickupRadius", TypeF32, Offset(pickupRadius, PlayerData));
   addField("minLookAngle", TypeF32, Offset(minLookAngle, PlayerData));
   addField("maxLookAngle", TypeF32, Offset(maxLookAngle, PlayerData));
   addField("maxFreelookAngle", TypeF32, Offset(maxFreelookAngle, PlayerData));
   addField("maxTimeScale", TypeF32, Offset(maxTimeScale, PlayerData));
   addField("maxStepHeight", TypeF32, Offset(maxStepHeight, PlayerData));
   addField("runForce", TypeF32, Offset(runForce, PlayerData));
   addField("runEnergyDrain", TypeF32, Offset(runEnergyDrain, PlayerData));
   addField("minRunEnergy", TypeF32, Offset(minRunEnergy, PlayerData));
   addField("maxForwardSpeed", TypeF32, Offset(maxForwardSpeed, PlayerData));
   addField("maxBackwardSpeed", TypeF32, Offset(maxBackwardSpeed, PlayerData));
   addField("maxSideSpeed", TypeF32, Offset(maxSideSpeed, PlayerData));
   addField("maxUnderwaterForwardSpeed", TypeF32, Offset(maxUnderwaterForwardSpeed, PlayerData));
   addField("maxUnderwaterBackwardSpeed", TypeF32, Offset(maxUnderwaterBackwardSpeed, PlayerData));
   addField("maxUnderwaterSideSpeed", TypeF32, Offset(maxUnderwaterSideSpeed, PlayerData));
   addField("runSurfaceAngle", TypeF32, Offset(runSurfaceAngle, PlayerData));
   addField("minImpactSpeed", TypeF32, Offset(minImpactSpeed, PlayerData));
   addField("recoverDelay", TypeS32, Offset(recoverDelay, PlayerData));
   addField("recoverRunForceScale", TypeF32, Offset(recoverRunForceScale, PlayerData));
   addField("jumpForce", TypeF32, Offset(jumpForce, PlayerData));
   addField("jumpEnergyDrain", TypeF32, Offset(jumpEnergyDrain, PlayerData));
   addField("minJumpEnergy", TypeF32, Offset(minJumpEnergy, PlayerData));
   addField("minJumpSpeed", TypeF32, Offset(minJumpSpeed, PlayerData));
   addField("maxJumpSpeed", TypeF32, Offset(maxJumpSpeed, PlayerData));
   addField("jumpSurfaceAngle", TypeF32, Offset(jumpSurfaceAngle, PlayerData));
   addField("jumpDelay", TypeS32, Offset(jumpDelay, PlayerData));
   // The script name differs from the member: boundingBox is stored in boxSize, whose x, y and z
   // are full extents that preload and packData use.
   addField("boundingBox", TypePoint3F, Offset(boxSize, PlayerData));
   addField("boxHeadPercentage", TypeF32, Offset(boxHeadPercentage, PlayerData));
   addField("boxTorsoPercentage", TypeF32, Offset(boxTorsoPercentage, PlayerData));
   addField("boxHeadLeftPercentage", TypeS32, Offset(boxHeadLeftPercentage, PlayerData));
   addField("boxHeadRightPercentage", TypeS32, Offset(boxHeadRightPercentage, PlayerData));
   addField("boxHeadBackPercentage", TypeS32, Offset(boxHeadBackPercentage, PlayerData));
   addField("boxHeadFrontPercentage", TypeS32, Offset(boxHeadFrontPercentage, PlayerData));
   addField("horizMaxSpeed", TypeF32, Offset(horizMaxSpeed, PlayerData));
   addField("horizResistSpeed", TypeF32, Offset(horizResistSpeed, PlayerData));
   addField("horizResistFactor", TypeF32, Offset(horizResistFactor, PlayerData));
   addField("upMaxSpeed", TypeF32, Offset(upMaxSpeed, PlayerData));
   addField("upResistSpeed", TypeF32, Offset(upResistSpeed, PlayerData));
   addField("upResistFactor", TypeF32, Offset(upResistFactor, PlayerData));
   // Each slot gets its own field at its own offset; decalData3 lies three pointers past the start
   // of the array. The offset arithmetic relies on decalData being a plain array of pointers.
   for (U32 i = 0; i < NumDecals; i++)
      addField(sDecalFields[i], TypeDecalDataPtr, Offset(decalData, PlayerData) + i * sizeof(DecalData*));
   addField("decalOffset", TypeF32, Offset(decalOffset, PlayerData));
   addField("footPuffEmitter", TypeParticleEmitterDataPtr, Offset(footPuffEmitter, PlayerData));
   addField("footPuffNumParts", TypeS32, Offset(footPuffNumParts, PlayerData));
   addField("footPuffRadius", TypeF32, Offset(footPuffRadius, PlayerData));
   addField("dustEmitter", TypeParticleEmitterDataPtr, Offset(dustEmitter, PlayerData));
   // Registered in two runs, with the three splash sound velocities between them, so that the
   // fields list keeps its order. Together the loops cover each slot once.
   for (U32 i = 0; i < ImpactWaterEasy; i++)
      addField(sSoundFields[i], TypeAudioProfilePtr, Offset(sound, PlayerData) + i * sizeof(AudioProfile*));
   addField("mediumSplashSoundVelocity", TypeF32, Offset(medSplashSoundVel, PlayerData));
   addField("hardSplashSoundVelocity", TypeF32, Offset(hardSplashSoundVel, PlayerData));
   addField("exitSplashSoundVelocity", TypeF32, Offset(exitSplashSoundVel, PlayerData));
   for (U32 i = ImpactWaterEasy; i < MaxSounds; i++)
      addField(sSoundFields[i], TypeAudioProfilePtr, Offset(sound, PlayerData) + i * sizeof(AudioProfile*));
   addField("splash", TypeSplashDataPtr, Offset(splash, PlayerData));
   addField("splashVelocity", TypeF32, Offset(splashVelocity, PlayerData));
   addField("splashAngle", TypeF32, Offset(splashAngle, PlayerData));
   addField("splashFreqMod", TypeF32, Offset(splashFreqMod, PlayerData));
   addField("splashVelEpsilon", TypeF32, Offset(splashVelEpsilon, PlayerData));
   addField("bubbleEmitTime", TypeF32, Offset(bubbleEmitTime, PlayerData));
   // Unlike the decals and sounds, this is one field with an element count, so scripts address its
   // slots by index.
   addField("splashEmitter", TypeParticleEmitterDataPtr, Offset(splashEmitterList, PlayerData), NumSplashEmitters);
   addField("footstepSplashHeight", TypeF32, Offset(footSplashHeight, PlayerData));
   addField("groundImpactMinSpeed", TypeF32, Offset(groundImpactMinSpeed, PlayerData));
   addField("groundImpactShakeFreq", TypePoint3F, Offset(groundImpactShakeFreq, PlayerData));
   addField("groundImpactShakeAmp", TypePoint3F, Offset(groundImpactShakeAmp, PlayerData));
   addField("groundImpactShakeDuration", TypeF32, Offset(groundImpactShakeDuration, PlayerData));
   addField("groundImpactShakeFalloff", TypeF32, Offset(groundImpactShakeFalloff, PlayerData));
   addField("cameraLag", TypeF32, Offset(cameraLag, PlayerData));
   addField("cameraDecay", TypeF32, Offset(cameraDecay, PlayerData));
   addField("cameraOffset", TypeF32, Offset(cameraOffset, PlayerData));
   addField("renderOffset", TypeF32, Offset(renderOffset, PlayerData));
}

// Finds how fast and in which direction a sequence carries the player, by playing one second of it
// and reading the ground transform. The action needs a valid sequence index, and its dir must
// already hold the table direction, as that is the fallback for a sequence without ground
// movement. The thread is shared between calls, so its sequence is set anew each time.
void PlayerData::getGroundInfo(TSShapeInstance* instance, TSThread* thread, ActionAnimation* action)
{
   // The first five letters are compared without regard to case, so names such as "Death1" match
   // as well. Death actions are flagged and given no ground speed, without being played.
   if (action->name && Platform::strnicmp(action->name, "death", 5) == 0)
   {
      action->death = true;
      action->speed = 0.0f;
      action->dir.set(0.0f, 0.0f, 0.0f);
      return;
   }
   instance->setSequence(thread, action->sequence, 0.0f);
   instance->animate();
   // One second of play makes the distance covered equal to the speed in units per second, so no
   // division by time is needed.
   instance->advanceTime(1.0f);
   instance->animateGround();
   // A displacement of (0, 4, 0) gives speed 4 and direction (0, 1, 0).
   const Point3F t = instance->getGroundTransform().getPosition();
   action->speed = t.len();
   // The threshold keeps a sequence that barely moves from being divided by a length near zero.
   if (action->speed >= 0.01f)
      action->dir = t / action->speed;
   else if (action->dir.len() > 0.01f)
   {
      // A movement action whose sequence does not move keeps its direction at unit speed.
      action->speed = 1.0f;
      action->velocityScale = false;
   }
   else
      action->speed = 0.0f;
}

// Runs on server and client once the fields are filled. It returns false, with errorBuffer set
// here or by the parent, for a bad packet or a failed parent preload; a reference that cannot be
// resolved is at most logged. The derived values are computed afresh from the fields, and the
// action list is rebuilt from the start.
bool PlayerData::preload(bool server, char errorBuffer[256])
{
   // A packet its reader refused says so before any field of it is looked at.
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "PlayerData::unpackData: Invalid packet");
      return false;
   }
   // The parent goes first, because getShape is used further down.
   if (!Parent::preload(server, errorBuffer))
      return false;

   // On a client the sounds arrive as ids only, so the pointers are cleared and looked up again.
   // On the server they come from the script fields and must be left alone.
   if (!server)
      for (U32 i = 0; i < MaxSounds; i++)
      {
         sound[i] = nullptr;
         if (soundId[i] != 0)
            Sim::findObject(SimObjectId(soundId[i]), sound[i]);
      }

   // Cosines are stored so that a slope can be compared with a surface normal without
   // trigonometry. A steeper limit gives a smaller cosine: 60 degrees gives 0.5, 0 degrees gives
   // 1.
   runSurfaceCos = std::cos(runSurfaceAngle * DegToRad);
   jumpSurfaceCos = std::cos(jumpSurfaceAngle * DegToRad);
   // A jump must not be allowed with less energy than it costs: a drain of 20 with a minimum of 10
   // raises the minimum to 20.
   if (jumpEnergyDrain > minJumpEnergy)
      minJumpEnergy = jumpEnergyDrain;
   if (recoverDelay > MaxRecoverDelay)
   {
      Con::errorf("PlayerData:: Recover delay exceeds range (0-%d)", S32(MaxRecoverDelay));
      recoverDelay = MaxRecoverDelay;
   }
   // The limit also keeps the value within the JumpDelayBits that packData uses.
   if (jumpDelay > MaxJumpDelay)
   {
      Con::errorf("PlayerData:: Jump delay exceeds range (0-%d)", S32(MaxJumpDelay));
      jumpDelay = MaxJumpDelay;
   }
   // A negative delay would count down without end; it means no delay.
   if (recoverDelay < 0)
      recoverDelay = 0;
   if (jumpDelay < 0)
      jumpDelay = 0;

   // The action list: the table actions, then every other sequence of the shape.
   for (U32 i = 0; i < NumTableActionAnims; i++)
   {
      // Assigning a fresh ActionAnimation clears what an earlier preload may have left, such as a
      // sequence index or a measured speed.
      actionList[i] = ActionAnimation();
      // Names are interned, so equal names share one pointer; the search for "look" below relies
      // on that.
      actionList[i].name = StringTable->insert(sTableActions[i].name);
      actionList[i].dir = sTableActions[i].dir;
      actionList[i].velocityScale = true;
   }
   // The table entries count even when the shape lacks their sequences, so their indices stay
   // fixed.
   actionCount = NumTableActionAnims;
   // Index 0 is the root action, which stands in when the shape is missing or has no "look"
   // sequence.
   lookAction = 0;
   // Without a shape, the nodes and recoils stay at -1, meaning none.
   for (S32& node : skeletonNode)
      node = -1;
   for (S32& recoil : recoilSequence)
      recoil = -1;

   TSShape* shapeData = getShape();
   if (shapeData)
   {
      // A temporary instance, used only to play the sequences for measuring; it goes away with its
      // thread at the end of this block.
      TSShapeInstance instance(shapeData, false);
      TSThread* thread = instance.addThread();
      for (U32 i = 0; i < NumTableActionAnims; i++)
      {
         // An action whose sequence the shape lacks holds -1 and is not measured, so it keeps the
         // direction from the table.
         actionList[i].sequence = shapeData->findSequenceByName(actionList[i].name);
         if (actionList[i].sequence != -1 && thread)
            getGroundInfo(&instance, thread, &actionList[i]);
      }
      // Stops quietly when the list is full; sequences beyond MaxActionAnims get no action.
      for (S32 seq = 0; seq < S32(shapeData->sequences.size()) && actionCount < MaxActionAnims; seq++)
      {
         // A sequence the table has already claimed is skipped, so it is not listed twice. With 10
         // sequences of which 6 are table actions, the list has 8 + 4 = 12 entries, two of them
         // without a sequence.
         bool inTable = false;
         for (U32 i = 0; i < NumTableActionAnims; i++)
            inTable |= actionList[i].sequence == seq;
         if (inTable)
            continue;
         ActionAnimation& action = actionList[actionCount++];
         action = ActionAnimation();
         // The shape stores names by index; interning the text makes this entry comparable by
         // pointer with the others.
         action.name = StringTable->insert(shapeData->getName(shapeData->sequences[seq].nameIndex));
         action.sequence = seq;
         if (thread)
            getGroundInfo(&instance, thread, &action);
      }
      // Runs after the list is complete, as "look" is not a table action and can only come from
      // the shape's other sequences. Should several entries carry the name, the last one wins.
      const StringTableEntry look = StringTable->insert("look");
      for (S32 i = 0; i < actionCount; i++)
         if (actionList[i].name == look)
            lookAction = i;
      for (U32 i = 0; i < NumSkeletonNodes; i++)
         skeletonNode[i] = shapeData->findNodeByName(sSkeletonNodeNames[i]);
      for (U32 i = 0; i < NumRecoilSequences; i++)
         recoilSequence[i] = shapeData->findSequenceByName(sRecoilNames[i]);
      // The shadow follows the pelvis, so this must come after the node lookup.
      shadowNode = skeletonNode[PelvisNode];
   }

   // The larger horizontal side of the box. The pickup radius is kept between this side and twice
   // it: for a box 1.2 by 1.0, a radius of 0 becomes 1.2 and a radius of 5 becomes 2.4.
   const F32 m = boxSize.x > boxSize.y ? boxSize.x : boxSize.y;
   if (m > pickupRadius)
      pickupRadius = m;
   else if (2.0f * m < pickupRadius)
      pickupRadius = 2.0f * m;
   // Cut down to whole units: a radius of 2.4 with a side of 1.2 gives 1. It cannot be negative,
   // since the radius is at least m by now.
   pickupDelta = S32(pickupRadius - m);

   // Keeps the maximum strictly above the minimum, so the span between them is not zero: 5 and 5
   // become 5 and 5.1.
   if (minJumpSpeed >= maxJumpSpeed)
      maxJumpSpeed = minJumpSpeed + 0.1f;

   // A bad emitter id is logged but does not fail the preload; the player then goes without that
   // effect.
   if (!resolveId(footPuffId, footPuffEmitter))
      Con::errorf("PlayerData::preload - Invalid packet, bad datablockId(footPuffEmitter): 0x%x", U32(footPuffId));
   if (!resolveId(dustId, dustEmitter))
      Con::errorf("PlayerData::preload - Invalid packet, bad datablockId(dustEmitter): 0x%x", U32(dustId));
   for (U32 i = 0; i < NumSplashEmitters; i++)
      if (!resolveId(splashEmitterIDList[i], splashEmitterList[i]))
         Con::errorf("PlayerData::onAdd - Invalid packet, bad datablockId(particle emitter): 0x%x",
                     U32(splashEmitterIDList[i]));
   // Decals and the splash are resolved in the same way, but a failure is passed over without a
   // message.
   for (U32 i = 0; i < NumDecals; i++)
      resolveId(decalId[i], decalData[i]);
   resolveId(splashId, splash);
   return true;
}

// Writes the fields in an order that unpackData must mirror exactly, as the stream carries no
// names or tags. Adding, removing or moving a value here needs the same change there.
void PlayerData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeFlag(renderFirstPerson);
   // Grouped in arrays to keep the order readable; each run ends where a value of another type or
   // width has to be written.
   const F32 block2[] = {minLookAngle, maxLookAngle, maxFreelookAngle, maxTimeScale, maxStepHeight, runForce,
                         runEnergyDrain, minRunEnergy, maxForwardSpeed, maxBackwardSpeed, maxSideSpeed,
                         maxUnderwaterForwardSpeed, maxUnderwaterBackwardSpeed, maxUnderwaterSideSpeed,
                         runSurfaceAngle};
   for (const F32 value : block2)
      stream->write(value);
   stream->write(recoverDelay);
   const F32 block2b[] = {recoverRunForceScale, jumpForce, jumpEnergyDrain, minJumpEnergy, minJumpSpeed,
                          maxJumpSpeed, jumpSurfaceAngle};
   for (const F32 value : block2b)
      stream->write(value);
   // Clamped here as well as in preload, since only JumpDelayBits are sent. A negative delay cast
   // to unsigned would be huge; -5 is sent as 0.
   stream->writeInt(U32(jumpDelay < 0 ? 0 : (jumpDelay > MaxJumpDelay ? MaxJumpDelay : jumpDelay)), JumpDelayBits);
   const F32 block4[] = {horizMaxSpeed, horizResistSpeed, horizResistFactor, upMaxSpeed, upResistSpeed,
                         upResistFactor, splashVelocity, splashAngle, splashFreqMod, splashVelEpsilon,
                         bubbleEmitTime, medSplashSoundVel, hardSplashSoundVel, exitSplashSoundVel,
                         footSplashHeight, minImpactSpeed};
   for (const F32 value : block4)
      stream->write(value);
   // Sends every slot, empty ones as a single false bit, so the reader needs no count.
   for (U32 i = 0; i < MaxSounds; i++)
      writeRef(stream, sound[i], soundId[i]);
   stream->write(boxSize.x);
   stream->write(boxSize.y);
   stream->write(boxSize.z);
   writeRef(stream, footPuffEmitter, footPuffId);
   stream->write(footPuffNumParts);
   stream->write(footPuffRadius);
   for (U32 i = 0; i < NumDecals; i++)
      writeRef(stream, decalData[i], decalId[i]);
   stream->write(decalOffset);
   writeRef(stream, dustEmitter, dustId);
   writeRef(stream, splash, splashId);
   for (U32 i = 0; i < NumSplashEmitters; i++)
      writeRef(stream, splashEmitterList[i], splashEmitterIDList[i]);
   // The vectors are spread into components so that the whole run can be written as plain floats.
   const F32 block10[] = {groundImpactMinSpeed, groundImpactShakeFreq.x, groundImpactShakeFreq.y,
                          groundImpactShakeFreq.z, groundImpactShakeAmp.x, groundImpactShakeAmp.y,
                          groundImpactShakeAmp.z, groundImpactShakeDuration, groundImpactShakeFalloff,
                          cameraLag, cameraDecay, cameraOffset, renderOffset};
   for (const F32 value : block10)
      stream->write(value);
}

// Reads what packData wrote, value for value. Nothing is refused on the way: problems are gathered
// into mBadPacket at the end, from the stream's state, the finite check and the box size, and
// preload acts on it. A box side of zero is accepted, a negative one is not.
void PlayerData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   bool finite = true;
   // Reads a float and remembers whether all so far were finite. It reads on after a bad one, and
   // a later good value cannot reset the flag.
   const auto readRaw = [&](F32* value) {
      stream->read(value);
      finite = finite && std::isfinite(*value);
   };
   renderFirstPerson = stream->readFlag();
   // Pointers to the members, in the same order as the array of that name in packData.
   F32* block2[] = {&minLookAngle, &maxLookAngle, &maxFreelookAngle, &maxTimeScale, &maxStepHeight, &runForce,
                    &runEnergyDrain, &minRunEnergy, &maxForwardSpeed, &maxBackwardSpeed, &maxSideSpeed,
                    &maxUnderwaterForwardSpeed, &maxUnderwaterBackwardSpeed, &maxUnderwaterSideSpeed,
                    &runSurfaceAngle};
   for (F32* value : block2)
      readRaw(value);
   // Integers have no NaN or infinity, so they skip readRaw; preload limits this one to its range.
   stream->read(&recoverDelay);
   F32* block2b[] = {&recoverRunForceScale, &jumpForce, &jumpEnergyDrain, &minJumpEnergy, &minJumpSpeed,
                     &maxJumpSpeed, &jumpSurfaceAngle};
   for (F32* value : block2b)
      readRaw(value);
   jumpDelay = S32(stream->readInt(JumpDelayBits));
   F32* block4[] = {&horizMaxSpeed, &horizResistSpeed, &horizResistFactor, &upMaxSpeed, &upResistSpeed,
                    &upResistFactor, &splashVelocity, &splashAngle, &splashFreqMod, &splashVelEpsilon,
                    &bubbleEmitTime, &medSplashSoundVel, &hardSplashSoundVel, &exitSplashSoundVel,
                    &footSplashHeight, &minImpactSpeed};
   for (F32* value : block4)
      readRaw(value);
   // Only the ids are kept at this point; preload looks the objects up.
   for (U32 i = 0; i < MaxSounds; i++)
      soundId[i] = readDataBlockRef(stream);
   // Checked for being finite here because the negative test at the end would let a NaN through,
   // as comparisons with NaN are false.
   readRaw(&boxSize.x);
   readRaw(&boxSize.y);
   readRaw(&boxSize.z);
   footPuffId = readDataBlockRef(stream);
   stream->read(&footPuffNumParts);
   readRaw(&footPuffRadius);
   for (U32 i = 0; i < NumDecals; i++)
      decalId[i] = readDataBlockRef(stream);
   readRaw(&decalOffset);
   dustId = readDataBlockRef(stream);
   splashId = readDataBlockRef(stream);
   for (U32 i = 0; i < NumSplashEmitters; i++)
      splashEmitterIDList[i] = readDataBlockRef(stream);
   // The last run; the order of the vector components has to match packData as well.
   F32* block10[] = {&groundImpactMinSpeed, &groundImpactShakeFreq.x, &groundImpactShakeFreq.y,
                     &groundImpactShakeFreq.z, &groundImpactShakeAmp.x, &groundImpactShakeAmp.y,
                     &groundImpactShakeAmp.z, &groundImpactShakeDuration, &groundImpactShakeFalloff,
                     &cameraLag, &cameraDecay, &cameraOffset, &renderOffset};
   for (F32* value : block10)
      readRaw(value);
   // Values that reach positions, velocities and divisors must be finite; a box needs a size.
   mBadPacket = !stream->isValid() || !finite || boxSize.x < 0.0f || boxSize.y < 0.0f || boxSize.z < 0.0f;
}
