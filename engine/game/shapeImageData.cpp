// ShapeBaseImageData: the fields, the state table, preload and the network form.
#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/dataBlockRefs.h"
#include "game/fx/debris.h"
#include "game/fx/particleEmitter.h"
#include "game/projectile.h"
#include "game/shapeImage.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <cmath>
#include <cstdio>
#include <cstring>

// Turns the settings of a mountable image into a table of states and carries that table from
// server to client. On the server, script fills per-state arrays, onAdd compiles them into the
// table, and preload resolves nodes and sequences in the shape. packData has to follow that
// preload, because the checksum, the flash flag and the indices it sends are computed there. On a
// client, unpackData fills the same table from the stream, onAdd leaves it alone, and preload
// turns received ids into objects and checks indices against the client's own shape.
IMPLEMENT_CO_DATABLOCK(ShapeBaseImageData);

namespace
{
// Shared by two rejections in preload: a packet that unpackData marked bad, and an index that the
// loaded shape does not have.
const char* const InvalidData = "Invalid packet ShapeBaseImageData::unpackData()";

const EnumTable::Enums sLightTypeEnums[] = {
   {ShapeBaseImageData::NoLight, "NoLight"},
   {ShapeBaseImageData::ConstantLight, "ConstantLight"},
   {ShapeBaseImageData::PulsingLight, "PulsingLight"},
   {ShapeBaseImageData::WeaponFireLight, "WeaponFireLight"},
};
// The count is passed by hand, so a new entry in the list needs it raised as well. The same holds
// for the three tables below.
const EnumTable sLightTypeTable(4, sLightTypeEnums);

typedef ShapeBaseImageData::StateData StateData;

// Script spells NotLoaded as "Empty"; these are the words for the stateLoadedFlag field.
const EnumTable::Enums sLoadedEnums[] = {
   {StateData::IgnoreLoaded, "Ignore"},
   {StateData::Loaded, "Loaded"},
   {StateData::NotLoaded, "Empty"},
};
const EnumTable sLoadedTable(3, sLoadedEnums);

// Two script words differ from their enumerators: "Stop" is NoSpin and "FullSpeed" is FullSpin.
const EnumTable::Enums sSpinEnums[] = {
   {StateData::IgnoreSpin, "Ignore"}, {StateData::NoSpin, "Stop"},        {StateData::SpinUp, "SpinUp"},
   {StateData::SpinDown, "SpinDown"}, {StateData::FullSpin, "FullSpeed"},
};
const EnumTable sSpinTable(5, sSpinEnums);

const EnumTable::Enums sRecoilEnums[] = {
   {StateData::NoRecoil, "NoRecoil"},
   {StateData::LightRecoil, "LightRecoil"},
   {StateData::MediumRecoil, "MediumRecoil"},
   {StateData::HeavyRecoil, "HeavyRecoil"},
};
const EnumTable sRecoilTable(4, sRecoilEnums);

/// The record every state starts from; floats equal to its values travel as one bit.
const StateData& defaultState()
{
   // Built on the first call and shared by packData and unpackData. Both ends have to agree on
   // these values, because a float left out of the stream is filled in from the receiver's own
   // copy.
   static const StateData defaults;
   return defaults;
}

// Checks all sixteen floats, so a single NaN or infinity in a received transform is enough to mark
// the packet bad.
bool isFiniteMatrix(const MatrixF& matrix)
{
   const F32* m = matrix;
   for (S32 i = 0; i < 16; i++)
      if (!std::isfinite(m[i]))
         return false;
   return true;
}

/// An enumeration value within [0, count) as it goes to the wire.
U32 clampEnum(S32 value, S32 count)
{
   // With a count of 4, -3 becomes 0, 2 stays 2 and 7 becomes 3. The comparison is done on the
   // signed value, since a negative number would turn into a huge one after the cast.
   return U32(value < 0 ? 0 : value >= count ? count - 1 : value);
}
} // namespace

// A transition of -1 means that the condition leads nowhere. In each pair, index 0 is the state to
// enter when the condition is false and index 1 the state to enter when it is true.
ShapeBaseImageData::StateData::StateData()
{
   transition.loaded[0] = transition.loaded[1] = -1;
   transition.ammo[0] = transition.ammo[1] = -1;
   transition.target[0] = transition.target[1] = -1;
   transition.trigger[0] = transition.trigger[1] = -1;
   transition.wet[0] = transition.wet[1] = -1;
   transition.timeout = -1;
}

// The per-state texts start as the interned empty string, which lookupState reads as no
// transition, so a state that script never mentions stays unconnected.
ShapeBaseImageData::ShapeBaseImageData() : shapeName(StringTable->insert("")), shellExitDir(1.0f, 0.0f, 1.0f)
{
   // The default direction (1, 0, 1) becomes about (0.707, 0, 0.707), a unit vector.
   shellExitDir.normalize();
   const StringTableEntry empty = StringTable->insert("");
   for (S32 i = 0; i < MaxStates; i++)
   {
      stateName[i] = stateTransitionLoaded[i] = stateTransitionNotLoaded[i] = empty;
      stateTransitionAmmo[i] = stateTransitionNoAmmo[i] = stateTransitionTarget[i] = empty;
      stateTransitionNoTarget[i] = stateTransitionWet[i] = stateTransitionNotWet[i] = empty;
      stateTransitionTriggerUp[i] = stateTransitionTriggerDown[i] = stateTransitionTimeout[i] = empty;
      stateSequence[i] = stateScript[i] = stateEmitterNode[i] = empty;
      stateTimeoutValue[i] = 0.0f;
      stateWaitForTimeout[i] = true;
      stateFire[i] = false;
      stateEjectShell[i] = false;
      stateEnergyDrain[i] = 0.0f;
      stateAllowImageChange[i] = true;
      stateDirection[i] = true;
      stateLoaded[i] = StateData::IgnoreLoaded;
      stateSpin[i] = StateData::IgnoreSpin;
      stateRecoil[i] = StateData::NoRecoil;
      stateSequenceRandomFlash[i] = false;
      stateSound[i] = nullptr;
      stateEmitter[i] = nullptr;
      stateEmitterTime[i] = 0.0f;
      stateIgnoreLoadedForReady[i] = false;
   }
}

ShapeBaseImageData::~ShapeBaseImageData() = default;

// Binds script names to members by offset. The arrays registered with MaxStates are the script's
// side of a state; buildStateTable and preload copy them into state[], so writing to an array
// later does not change the table by itself.
void ShapeBaseImageData::registerFields()
{
   Parent::registerFields();
   typedef ShapeBaseImageData Self;
   addField("emap", TypeBool, Offset(emap, Self));
   addField("shapeFile", TypeFilename, Offset(shapeName, Self));
   addField("projectile", TypeProjectileDataPtr, Offset(projectile, Self));
   addField("cloakable", TypeBool, Offset(cloakable, Self));
   addField("mountPoint", TypeS32, Offset(mountPoint, Self));
   // offset and rotation both point at mountOffset: one field type handles the position in the
   // matrix and the other its rotation. The eye pair below shares eyeOffset in the same way.
   addField("offset", TypeMatrixPosition, Offset(mountOffset, Self));
   addField("rotation", TypeMatrixRotation, Offset(mountOffset, Self));
   addField("eyeOffset", TypeMatrixPosition, Offset(eyeOffset, Self));
   addField("eyeRotation", TypeMatrixRotation, Offset(eyeOffset, Self));
   addField("correctMuzzleVector", TypeBool, Offset(correctMuzzleVector, Self));
   addField("firstPerson", TypeBool, Offset(firstPerson, Self));
   addField("mass", TypeF32, Offset(mass, Self));
   addField("usesEnergy", TypeBool, Offset(usesEnergy, Self));
   addField("minEnergy", TypeF32, Offset(minEnergy, Self));
   addField("accuFire", TypeBool, Offset(accuFire, Self));
   // The member holds the number behind the word. packData clamps lightType again before sending
   // it, and buildStateTable does the same for the state enumerations.
   addField("lightType", TypeEnum, Offset(lightType, Self), 1, &sLightTypeTable);
   addField("lightColor", TypeColorF, Offset(lightColor, Self));
   addField("lightTime", TypeS32, Offset(lightTime, Self));
   addField("lightRadius", TypeF32, Offset(lightRadius, Self));
   addField("casing", TypeDebrisDataPtr, Offset(casing, Self));
   addField("shellExitDir", TypePoint3F, Offset(shellExitDir, Self));
   addField("shellExitVariance", TypeF32, Offset(shellExitVariance, Self));
   addField("shellVelocity", TypeF32, Offset(shellVelocity, Self));

   addField("stateName", TypeCaseString, Offset(stateName, Self), MaxStates);
   addField("stateTransitionOnLoaded", TypeString, Offset(stateTransitionLoaded, Self), MaxStates);
   addField("stateTransitionOnNotLoaded", TypeString, Offset(stateTransitionNotLoaded, Self), MaxStates);
   addField("stateTransitionOnAmmo", TypeString, Offset(stateTransitionAmmo, Self), MaxStates);
   addField("stateTransitionOnNoAmmo", TypeString, Offset(stateTransitionNoAmmo, Self), MaxStates);
   addField("stateTransitionOnTarget", TypeString, Offset(stateTransitionTarget, Self), MaxStates);
   addField("stateTransitionOnNoTarget", TypeString, Offset(stateTransitionNoTarget, Self), MaxStates);
   addField("stateTransitionOnWet", TypeString, Offset(stateTransitionWet, Self), MaxStates);
   addField("stateTransitionOnNotWet", TypeString, Offset(stateTransitionNotWet, Self), MaxStates);
   addField("stateTransitionOnTriggerUp", TypeString, Offset(stateTransitionTriggerUp, Self), MaxStates);
   addField("stateTransitionOnTriggerDown", TypeString, Offset(stateTransitionTriggerDown, Self), MaxStates);
   addField("stateTransitionOnTimeout", TypeString, Offset(stateTransitionTimeout, Self), MaxStates);
   addField("stateTimeoutValue", TypeF32, Offset(stateTimeoutValue, Self), MaxStates);
   addField("stateWaitForTimeout", TypeBool, Offset(stateWaitForTimeout, Self), MaxStates);
   addField("stateFire", TypeBool, Offset(stateFire, Self), MaxStates);
   addField("stateEjectShell", TypeBool, Offset(stateEjectShell, Self), MaxStates);
   addField("stateEnergyDrain", TypeF32, Offset(stateEnergyDrain, Self), MaxStates);
   addField("stateAllowImageChange", TypeBool, Offset(stateAllowImageChange, Self), MaxStates);
   addField("stateDirection", TypeBool, Offset(stateDirection, Self), MaxStates);
   addField("stateLoadedFlag", TypeEnum, Offset(stateLoaded, Self), MaxStates, &sLoadedTable);
   addField("stateSpinThread", TypeEnum, Offset(stateSpin, Self), MaxStates, &sSpinTable);
   addField("stateRecoil", TypeEnum, Offset(stateRecoil, Self), MaxStates, &sRecoilTable);
   addField("stateSequence", TypeString, Offset(stateSequence, Self), MaxStates);
   addField("stateSequenceRandomFlash", TypeBool, Offset(stateSequenceRandomFlash, Self), MaxStates);
   addField("stateSound", TypeAudioProfilePtr, Offset(stateSound, Self), MaxStates);
   addField("stateScript", TypeCaseString, Offset(stateScript, Self), MaxStates);
   addField("stateEmitter", TypeParticleEmitterDataPtr, Offset(stateEmitter, Self), MaxStates);
   addField("stateEmitterTime", TypeF32, Offset(stateEmitterTime, Self), MaxStates);
   addField("stateEmitterNode", TypeString, Offset(stateEmitterNode, Self), MaxStates);
   addField("stateIgnoreLoadedForReady", TypeBool, Offset(stateIgnoreLoadedForReady, Self), MaxStates);
   addField("computeCRC", TypeBool, Offset(computeCRC, Self));
}


// Gives the shape that preload resolved from shapeName.
TSShape* ShapeBaseImageData::getShape() const
{
   return shape.getObject();
}

// ---- The state table --------------------------------------------------------------------------------------

S32 ShapeBaseImageData::lookupState(const char* name)
{
   // An empty name means no transition and gives -1. A name that matches no state is reported and
   // gives 0, so that transition then leads to the first state.
   if (!name || !name[0])
      return -1;
   // The comparison ignores case and the first match wins, so of two states with the same name
   // only the lower slot can be reached by name.
   for (S32 i = 0; i < MaxStates; i++)
      if (stateName[i] && Platform::stricmp(stateName[i], name) == 0)
         return i;
   Con::errorf("ShapeBaseImageData:: Could not resolve state \"%s\" for image \"%s\"", name,
               getName() ? getName() : "");
   return 0;
}

// Compiles the script arrays into state[], replacing state names by slot numbers. If slot 0 is
// named "Ready" and slot 1 "Fire", a stateTransitionOnTriggerDown[0] of "fire" gives
// state[0].transition.trigger[1] = 1. The look-ups read stateName and not state[].name, so a state
// may lead to one that this loop has not reached yet.
void ShapeBaseImageData::buildStateTable()
{
   for (S32 i = 0; i < MaxStates; i++)
   {
      StateData& s = state[i];
      s.name = stateName[i];
      // The negative condition goes to index 0 and the positive one to index 1; trigger up counts
      // as false and trigger down as true.
      s.transition.loaded[0] = lookupState(stateTransitionNotLoaded[i]);
      s.transition.loaded[1] = lookupState(stateTransitionLoaded[i]);
      s.transition.ammo[0] = lookupState(stateTransitionNoAmmo[i]);
      s.transition.ammo[1] = lookupState(stateTransitionAmmo[i]);
      s.transition.target[0] = lookupState(stateTransitionNoTarget[i]);
      s.transition.target[1] = lookupState(stateTransitionTarget[i]);
      s.transition.wet[0] = lookupState(stateTransitionNotWet[i]);
      s.transition.wet[1] = lookupState(stateTransitionWet[i]);
      s.transition.trigger[0] = lookupState(stateTransitionTriggerUp[i]);
      s.transition.trigger[1] = lookupState(stateTransitionTriggerDown[i]);
      s.transition.timeout = lookupState(stateTransitionTimeout[i]);
      s.waitForTimeout = stateWaitForTimeout[i];
      s.timeoutValue = stateTimeoutValue[i];
      s.fire = stateFire[i];
      s.ejectShell = stateEjectShell[i];
      s.energyDrain = stateEnergyDrain[i];
      s.allowImageChange = stateAllowImageChange[i];
      s.scaleAnimation = true;
      s.direction = stateDirection[i];
      // Clamped before the cast, so the table holds a declared enumerator whatever number script
      // stored.
      s.loaded = StateData::LoadedState(clampEnum(stateLoaded[i], StateData::NumLoadedStates));
      s.spin = StateData::SpinState(clampEnum(stateSpin[i], StateData::NumSpinStates));
      s.recoil = StateData::RecoilState(clampEnum(stateRecoil[i], StateData::NumRecoilStates));
      s.sound = stateSound[i];
      // An empty script name becomes null, so a state without a script has just one form in the
      // table.
      s.script = stateScript[i] && stateScript[i][0] ? stateScript[i] : nullptr;
      s.emitter = stateEmitter[i];
      s.emitterTime = stateEmitterTime[i];
      // These indices depend on the shape, which preload loads later; until then -1 stands for
      // none.
      s.sequence = -1;
      s.sequenceVis = -1;
      s.emitterNode = -1;
   }
}

// Picks the lowest state marked as firing, or -1 when there is none. Further states with the mark
// do not change the result.
void ShapeBaseImageData::computeFireState()
{
   fireState = -1;
   for (S32 i = 0; i < MaxStates; i++)
      if (state[i].fire)
      {
         fireState = i;
         return;
      }
}

void ShapeBaseImageData::reportUnsettledChain(const StateData& reached)
{
   // Reports once for this datablock, so a chain that fails to settle again and again does not
   // flood the console.
   if (mChainReported)
      return;
   mChainReported = true;
   Con::errorf("ShapeBaseImageData(%s): state chain does not settle at state \"%s\"", getName() ? getName() : "",
               reached.name ? reached.name : "");
}

bool ShapeBaseImageData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // unpackData sets statesLoaded. A client's script arrays hold only their defaults, so building
   // from them would wipe out the states just received.
   if (!statesLoaded)
      buildStateTable();
   // Needed on both paths, because the fire state does not travel and each side derives it from
   // its own table.
   computeFireState();
   return true;
}

// ---- Preload -------------------------------------------------------------------------------------------------

bool ShapeBaseImageData::preload(bool server, char errorBuffer[256])
{
   // A failure that makes the image unusable fills errorBuffer and returns false. A projectile,
   // emitter, sound or casing that cannot be found is only logged, and loading goes on.
   if (!Parent::preload(server, errorBuffer))
      return false;

   if (!server)
   {
      // unpackData has no return value, so a bad packet is refused here, before any of its
      // contents are used to load something.
      if (mUnpackedBad)
      {
         std::snprintf(errorBuffer, 256, "%s", InvalidData);
         return false;
      }
      // References arrive as ids and are looked up only now, when the objects they name can be
      // expected to exist. An id of 0 stands for no reference.
      if (!projectile && projectileId != 0)
      {
         if (!Sim::findObject(SimObjectId(projectileId), projectile))
         {
            projectile = nullptr;
            Con::errorf("Error, unable to load projectile for shapebaseimagedata");
         }
      }
      for (S32 i = 0; i < MaxStates; i++)
      {
         if (!state[i].emitter && mStateEmitterId[i] != 0 && !Sim::findObject(mStateEmitterId[i], state[i].emitter))
            Con::errorf("Error, unable to load emitter for image datablock");
         if (!state[i].sound && mStateSoundId[i] != 0 && !Sim::findObject(mStateSoundId[i], state[i].sound))
            Con::errorf("Error, unable to load sound profile for image datablock");
      }
   }

   // Derived from the matrix on both sides, which is why packData does not send it.
   useEyeOffset = !eyeOffset.isIdentity();

   if (!shapeName || !shapeName[0])
   {
      std::snprintf(errorBuffer, 256, "Bad Datablock from server");
      return false;
   }
   shape = ResourceHandle<TSShape>(shapeName, computeCRC);
   if (shape.isNull())
   {
      std::snprintf(errorBuffer, 256, "Unable to load shape: %s", shapeName);
      return false;
   }
   // The server records the checksum of its shape, packData sends it, and a client whose own file
   // gives another value refuses the datablock. With computeCRC off, neither side compares.
   if (computeCRC)
   {
      Con::printf("Validation required for shape: %s", shapeName);
      if (server)
         crc = shape.getCrc();
      else if (crc != shape.getCrc())
      {
         std::snprintf(errorBuffer, 256, "Shape \"%s\" does not match version on server.", shapeName);
         return false;
      }
   }
   TSShape* loaded = shape;
   const S32 nodeCount = S32(loaded->nodes.size());
   const S32 sequenceCount = S32(loaded->sequences.size());

   // Nodes are found by name and give -1 when the shape lacks them. Each side does its own
   // look-up, so these three indices are not sent.
   ejectNode = loaded->findNodeByName("ejectPoint");
   muzzleNode = loaded->findNodeByName("muzzlePoint");
   retractNode = loaded->findNodeByName("retractionPoint");

   // The mount node's default pose up to the root, undone: the image hangs from its mount node.
   mountTransform = mountOffset;
   // Without a mountPoint node, mountTransform stays equal to the mount offset.
   S32 node = loaded->findNodeByName("mountPoint");
   if (node != -1)
   {
      MatrixF total(true);
      // The walk follows parent links until it meets a negative parent. The depth limit ends it
      // after as many steps as there are nodes, so a loop of parents in a damaged file cannot hang
      // the load.
      for (S32 depth = 0; node >= 0 && node < nodeCount && depth < nodeCount; depth++)
      {
         MatrixF local;
         loaded->defaultRotations[node].getQuatF().setMatrix(&local);
         local.setPosition(loaded->defaultTranslations[node]);
         total.mul(local);
         node = loaded->nodes[node].parentIndex;
      }
      // For an unrotated mount node without a parent at (0, 0, 1), total moves by (0, 0, 1) and
      // its inverse by (0, 0, -1), which puts that node exactly at the mount offset.
      total.inverse();
      mountTransform.mul(total);
   }

   // Both flags are cleared first, so a second preload starts afresh. On a client this also
   // replaces the hasFlash value read from the stream.
   isAnimated = false;
   hasFlash = false;
   for (S32 i = 0; i < MaxStates; i++)
   {
      StateData& s = state[i];
      const StringTableEntry sequenceName = stateSequence[i];
      const bool named = sequenceName && sequenceName[0];
      // On a client the name is empty, so the index received from the server stays in place.
      if (named)
         s.sequence = loaded->findSequenceByName(sequenceName);
      if (named && stateSequenceRandomFlash[i])
      {
         char visName[128];
         // A sequence "fire" looks for "fire_vis". The precision limits the name to 100
         // characters, so with the suffix and the terminator at most 105 of the 128 bytes are
         // used.
         std::snprintf(visName, sizeof(visName), "%.100s_vis", sequenceName);
         s.sequenceVis = loaded->findSequenceByName(visName);
      }
      // A client's received indices must name what its own copy of the shape has.
      if (s.sequence < -1 || s.sequence >= sequenceCount || s.sequenceVis < -1 || s.sequenceVis >= sequenceCount ||
          s.emitterNode < -1 || s.emitterNode >= nodeCount)
      {
         std::snprintf(errorBuffer, 256, "%s", InvalidData);
         return false;
      }
      if (s.sequence != -1)
         isAnimated = true;
      if (s.sequenceVis != -1)
      {
         s.flashSequence = true;
         hasFlash = true;
      }
      // A client keeps the flag it was sent, which the default in its own script array would
      // otherwise overwrite.
      if (server)
         s.ignoreLoadedForReady = stateIgnoreLoadedForReady[i];
      if (stateEmitterNode[i] && stateEmitterNode[i][0])
         s.emitterNode = loaded->findNodeByName(stateEmitterNode[i]);
      // States without a usable emitter node fall back to the muzzle. If the shape has no muzzle
      // node either, the index stays -1.
      if (s.emitterNode == -1)
         s.emitterNode = muzzleNode;
   }
   ambientSequence = loaded->findSequenceByName("ambient");
   spinSequence = loaded->findSequenceByName("spin");

   // unpackData clears casing and keeps only the id, so on a client this is where the pointer
   // comes from.
   if (!casing && casingId != 0 && !Sim::findObject(casingId, casing))
      Con::errorf("ShapeBaseImageData::preload: Invalid packet, bad datablockId(casing): 0x%x", casingId);

   // An instance made and dropped: on clients it loads the shape's textures.
   TSShapeInstance instance(shape, !server);
   return true;
}

// ---- Network form ------------------------------------------------------------------------------------------------

void ShapeBaseImageData::packData(BitStream* stream)
{
   // The flag in each condition is written first and tells the reader whether a value follows.
   // unpackData reads in this same order and with the same widths; a field added on one side only
   // shifts everything after it.
   Parent::packData(stream);
   if (stream->writeFlag(computeCRC))
      stream->write(crc);
   stream->writeFlag(emap);
   stream->writeString(shapeName);
   stream->write(mountPoint);
   // An identity matrix costs one bit, and the twelve or more floats of a transform are spared.
   if (!stream->writeFlag(mountOffset.isIdentity()))
      stream->writeAffineTransform(mountOffset);
   if (!stream->writeFlag(eyeOffset.isIdentity()))
      stream->writeAffineTransform(eyeOffset);
   stream->writeFlag(correctMuzzleVector);
   stream->writeFlag(firstPerson);
   stream->write(mass);
   stream->writeFlag(usesEnergy);
   stream->write(minEnergy);
   stream->writeFlag(hasFlash);
   writeDataBlockRef(stream, projectile);
   stream->writeFlag(cloakable);
   // Clamped once and used for both the write and the test below, so the reader's test on the
   // received value takes the same branch.
   const U32 light = clampEnum(lightType, NumLightTypes);
   stream->writeInt(light, NumLightTypeBits);
   if (light != NoLight)
   {
      stream->write(lightRadius);
      stream->write(lightTime);
      // Each channel is limited to 0..1 first, so a red of 1.5 is sent as 1.
      stream->writeFloat(mClampF(lightColor.red, 0.0f, 1.0f), ColorBits);
      stream->writeFloat(mClampF(lightColor.green, 0.0f, 1.0f), ColorBits);
      stream->writeFloat(mClampF(lightColor.blue, 0.0f, 1.0f), ColorBits);
      stream->writeFloat(mClampF(lightColor.alpha, 0.0f, 1.0f), ColorBits);
   }
   stream->write(shellExitDir.x);
   stream->write(shellExitDir.y);
   stream->write(shellExitDir.z);
   stream->write(shellExitVariance);
   stream->write(shellVelocity);
   writeDataBlockRef(stream, casing);

   const StateData& defaults = defaultState();
   for (S32 i = 0; i < MaxStates; i++)
   {
      const StateData& s = state[i];
      // An unnamed slot takes a single bit. Because it still takes that bit, the later slots keep
      // their numbers and the transitions stay valid.
      if (!stream->writeFlag(s.name && s.name[0]))
         continue;
      stream->writeString(s.name);
      const S32 transitions[] = {s.transition.loaded[0],  s.transition.loaded[1], s.transition.ammo[0],
                                 s.transition.ammo[1],    s.transition.target[0], s.transition.target[1],
                                 s.transition.wet[0],     s.transition.wet[1],    s.transition.trigger[0],
                                 s.transition.trigger[1], s.transition.timeout};
      // The shift by one makes room for -1: no transition goes out as 0 and state 4 as 5, and
      // unpackData subtracts the one again.
      for (const S32 t : transitions)
         stream->writeInt(clampEnum(t + 1, MaxStates + 1), NumStateBits);
      writeUnlessDefault(stream, s.timeoutValue, defaults.timeoutValue);
      stream->writeFlag(s.waitForTimeout);
      stream->writeFlag(s.fire);
      stream->writeFlag(s.ejectShell);
      stream->writeFlag(s.scaleAnimation);
      stream->writeFlag(s.direction);
      writeUnlessDefault(stream, s.energyDrain, defaults.energyDrain);
      stream->writeInt(s.loaded, NumEnumBits);
      stream->writeInt(s.spin, NumEnumBits);
      stream->writeInt(s.recoil, NumEnumBits);
      // The index is sent and not the name, so it fits only a client whose shape lists its
      // sequences in the same order.
      if (stream->writeFlag(s.sequence != -1))
         stream->writeSignedInt(s.sequence, SequenceBits);
      if (stream->writeFlag(s.sequenceVis != -1))
         stream->writeSignedInt(s.sequenceVis, SequenceBits);
      stream->writeFlag(s.flashSequence);
      stream->writeFlag(s.ignoreLoadedForReady);
      if (stream->writeFlag(s.emitter != nullptr))
      {
         // Sending the distance from the first datablock id lets the id fit into DataBlockIdBits.
         // Time and node follow only here, so a state without an emitter does not pay for them.
         stream->writeInt(s.emitter->getId() - DataBlockObjectIdFirst, GameBase::DataBlockIdBits);
         stream->write(s.emitterTime);
         stream->write(s.emitterNode);
      }
      writeDataBlockRef(stream, s.sound);
   }
}

// Reads on to the end even after a bad value, so the stream stays in step for whatever follows.
// The verdict is collected in bad and stored in mUnpackedBad for preload to act on.
void ShapeBaseImageData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   char buffer[BitStream::StringBufferSize];
   bool bad = false;

   computeCRC = stream->readFlag();
   if (computeCRC)
      stream->read(&crc);
   emap = stream->readFlag();
   stream->readString(buffer);
   shapeName = StringTable->insert(buffer);
   stream->read(&mountPoint);
   // Identity is set first because a matrix follows only when the flag is false, and an earlier
   // value must not remain.
   mountOffset.identity();
   if (!stream->readFlag())
      stream->readAffineTransform(&mountOffset);
   eyeOffset.identity();
   if (!stream->readFlag())
      stream->readAffineTransform(&eyeOffset);
   bad = bad || !isFiniteMatrix(mountOffset) || !isFiniteMatrix(eyeOffset);
   correctMuzzleVector = stream->readFlag();
   firstPerson = stream->readFlag();
   stream->read(&mass);
   usesEnergy = stream->readFlag();
   stream->read(&minEnergy);
   hasFlash = stream->readFlag();
   // The old pointer is dropped because preload resolves an id only where the pointer is null.
   projectile = nullptr;
   projectileId = readDataBlockRef(stream);
   cloakable = stream->readFlag();
   lightType = S32(stream->readInt(NumLightTypeBits));
   if (lightType != NoLight)
   {
      stream->read(&lightRadius);
      stream->read(&lightTime);
      lightColor.red = stream->readFloat(ColorBits);
      lightColor.green = stream->readFloat(ColorBits);
      lightColor.blue = stream->readFloat(ColorBits);
      lightColor.alpha = stream->readFloat(ColorBits);
   }
   stream->read(&shellExitDir.x);
   stream->read(&shellExitDir.y);
   stream->read(&shellExitDir.z);
   stream->read(&shellExitVariance);
   stream->read(&shellVelocity);
   casing = nullptr;
   casingId = readDataBlockRef(stream);
   // A float read from the stream can be NaN or infinite, and either would spread through later
   // arithmetic.
   for (const F32 value : {mass, minEnergy, lightRadius, shellExitDir.x, shellExitDir.y, shellExitDir.z,
                           shellExitVariance, shellVelocity})
      bad = bad || !std::isfinite(value);

   const StateData& defaults = defaultState();
   for (S32 i = 0; i < MaxStates; i++)
   {
      StateData& s = state[i];
      // What does not travel stays: a client's states have their defaults, and the host of a
      // local game, whose own datablocks are run through their network form in place, keeps
      // its state scripts.
      const char* const script = s.script;
      const bool allowImageChange = s.allowImageChange;
      // Starting from a fresh record keeps fields that the stream leaves out, such as emitterTime
      // without an emitter, from holding values of an earlier unpack.
      s = StateData();
      s.script = script;
      s.allowImageChange = allowImageChange;
      mStateEmitterId[i] = 0;
      mStateSoundId[i] = 0;
      if (!stream->readFlag())
      {
         // The empty name marks the slot as unused, so packing this table again would skip it too.
         s.name = StringTable->insert("");
         continue;
      }
      stream->readString(buffer);
      s.name = StringTable->insert(buffer, true);
      S32* const transitions[] = {&s.transition.loaded[0],  &s.transition.loaded[1], &s.transition.ammo[0],
                                  &s.transition.ammo[1],    &s.transition.target[0], &s.transition.target[1],
                                  &s.transition.wet[0],     &s.transition.wet[1],    &s.transition.trigger[0],
                                  &s.transition.trigger[1], &s.transition.timeout};
      for (S32* t : transitions)
         *t = S32(stream->readInt(NumStateBits)) - 1;
      s.timeoutValue = readUnlessDefault(stream, defaults.timeoutValue);
      s.waitForTimeout = stream->readFlag();
      s.fire = stream->readFlag();
      s.ejectShell = stream->readFlag();
      s.scaleAnimation = stream->readFlag();
      s.direction = stream->readFlag();
      s.energyDrain = readUnlessDefault(stream, defaults.energyDrain);
      const U32 loadedKind = stream->readInt(NumEnumBits);
      const U32 spinKind = stream->readInt(NumEnumBits);
      const U32 recoilKind = stream->readInt(NumEnumBits);
      // A kind out of range marks the whole packet bad. The clamp below still stores a declared
      // enumerator, since the table exists until preload refuses it.
      bad = bad || loadedKind >= U32(StateData::NumLoadedStates) || spinKind >= U32(StateData::NumSpinStates) ||
            recoilKind >= U32(StateData::NumRecoilStates);
      s.loaded = StateData::LoadedState(clampEnum(S32(loadedKind), StateData::NumLoadedStates));
      s.spin = StateData::SpinState(clampEnum(S32(spinKind), StateData::NumSpinStates));
      s.recoil = StateData::RecoilState(clampEnum(S32(recoilKind), StateData::NumRecoilStates));
      s.sequence = stream->readFlag() ? stream->readSignedInt(SequenceBits) : -1;
      s.sequenceVis = stream->readFlag() ? stream->readSignedInt(SequenceBits) : -1;
      s.flashSequence = stream->readFlag();
      s.ignoreLoadedForReady = stream->readFlag();
      if (stream->readFlag())
      {
         // Adding the first datablock id restores the full id, which preload uses to find the
         // emitter.
         mStateEmitterId[i] = S32(stream->readInt(GameBase::DataBlockIdBits) + DataBlockObjectIdFirst);
         stream->read(&s.emitterTime);
         stream->read(&s.emitterNode);
      }
      mStateSoundId[i] = readDataBlockRef(stream);
      bad = bad || !std::isfinite(s.timeoutValue) || !std::isfinite(s.energyDrain) || !std::isfinite(s.emitterTime);
   }
   statesLoaded = true;
   // A stream that reports an error counts as bad too, even if each value looked fine.
   mUnpackedBad = bad || !stream->isValid();
}
