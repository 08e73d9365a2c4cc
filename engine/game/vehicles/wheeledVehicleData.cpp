// WheeledVehicleTire, WheeledVehicleSpring and WheeledVehicleData: fields, wire forms and
// preload with the hub scan.
#include "game/vehicles/wheeledVehicleData.h"

#include "audio/audioDataBlock.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "game/dataBlockRefs.h"
#include "game/fx/particleEmitter.h"
#include "math/mMathFn.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <cstdio>

IMPLEMENT_CO_DATABLOCK(WheeledVehicleTire);
IMPLEMENT_CO_DATABLOCK(WheeledVehicleSpring);
IMPLEMENT_CO_DATABLOCK(WheeledVehicleData);

namespace
{
/// Raises a size below the least one to it, with the warning naming the datablock and field.
void atLeastMinSize(F32& value, const char* className, const SimObject* block, const char* field)
{
   // Tested as the passing case, so a NaN, which compares false with everything, also falls
   // through and is replaced by the least size.
   if (value >= WheeledVehicleMinSize)
      return;
   Con::warnf("%s(%s)::preload: %s must be at least %g", className, block->getName() ? block->getName() : "", field,
              WheeledVehicleMinSize);
   value = WheeledVehicleMinSize;
}
} // namespace

// ---- Tires ----------------------------------------------------------------------------------------------

WheeledVehicleTire::WheeledVehicleTire() : shapeName(StringTable->insert(""))
{
}

WheeledVehicleTire::~WheeledVehicleTire() = default;

void WheeledVehicleTire::registerFields()
{
   Parent::registerFields();
   addField("shapeFile", TypeFilename, Offset(shapeName, WheeledVehicleTire));
   addField("mass", TypeF32, Offset(mass, WheeledVehicleTire));
   addField("radius", TypeF32, Offset(radius, WheeledVehicleTire));
   addField("staticFriction", TypeF32, Offset(staticFriction, WheeledVehicleTire));
   addField("kineticFriction", TypeF32, Offset(kineticFriction, WheeledVehicleTire));
   addField("restitution", TypeF32, Offset(restitution, WheeledVehicleTire));
   addField("lateralForce", TypeF32, Offset(lateralForce, WheeledVehicleTire));
   addField("lateralDamping", TypeF32, Offset(lateralDamping, WheeledVehicleTire));
   addField("lateralRelaxation", TypeF32, Offset(lateralRelaxation, WheeledVehicleTire));
   addField("longitudinalForce", TypeF32, Offset(longitudinalForce, WheeledVehicleTire));
   addField("longitudinalDamping", TypeF32, Offset(longitudinalDamping, WheeledVehicleTire));
   addField("longitudinalRelaxation", TypeF32, Offset(longitudinalRelaxation, WheeledVehicleTire));
}

bool WheeledVehicleTire::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // Both server and client go through this, so each derives the radius from the shape it loaded
   // itself.
   if (shapeName && shapeName[0])
   {
      shape = ResourceHandle<TSShape>(shapeName);
      // A named shape that cannot be loaded fails the whole datablock, with the reason left in
      // errorBuffer; only an empty name is accepted without a shape.
      if (shape.isNull())
      {
         std::snprintf(errorBuffer, 256, "WheeledVehicleTire: Couldn't load shape \"%s\"", shapeName);
         return false;
      }
      // Replaces the declared or received radius: a shape reaching from z = -0.4 to 0.4 gives 0.4
      // whatever the field said.
      radius = (shape->bounds.max.z - shape->bounds.min.z) / 2.0f;
   }
   // Comes after the shape has set the radius, so a shape of no height, which yields 0, is raised
   // to the least size as well.
   atLeastMinSize(radius, "WheeledVehicleTire", this, "radius");
   return true;
}

void WheeledVehicleTire::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(shapeName);
   // The values carry no tags on the wire, so their order is the format. It differs from the order
   // of the fields (radius is fifth here), and unpackData must list the same members in the same
   // order.
   for (const F32 value : {mass, staticFriction, kineticFriction, restitution, radius, lateralForce, lateralDamping,
                           lateralRelaxation, longitudinalForce, longitudinalDamping, longitudinalRelaxation})
      stream->write(value);
}

void WheeledVehicleTire::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   char buffer[BitStream::StringBufferSize];
   stream->readString(buffer);
   // The buffer ends with this call, so shapeName has to point at the string table's copy and not
   // at the buffer.
   shapeName = StringTable->insert(buffer);
   // Pointers, because a list of the values themselves would hold copies and the members would
   // stay unchanged.
   for (F32* value : {&mass, &staticFriction, &kineticFriction, &restitution, &radius, &lateralForce, &lateralDamping,
                      &lateralRelaxation, &longitudinalForce, &longitudinalDamping, &longitudinalRelaxation})
      stream->read(value);
}

// ---- Springs --------------------------------------------------------------------------------------------

void WheeledVehicleSpring::registerFields()
{
   Parent::registerFields();
   addField("length", TypeF32, Offset(length, WheeledVehicleSpring));
   addField("force", TypeF32, Offset(force, WheeledVehicleSpring));
   addField("damping", TypeF32, Offset(damping, WheeledVehicleSpring));
   addField("antiSwayForce", TypeF32, Offset(antiSwayForce, WheeledVehicleSpring));
}

bool WheeledVehicleSpring::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   atLeastMinSize(length, "WheeledVehicleSpring", this, "length");
   return true;
}

void WheeledVehicleSpring::packData(BitStream* stream)
{
   Parent::packData(stream);
   for (const F32 value : {length, force, damping, antiSwayForce})
      stream->write(value);
}

void WheeledVehicleSpring::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   for (F32* value : {&length, &force, &damping, &antiSwayForce})
      stream->read(value);
}

// ---- The vehicle datablock ------------------------------------------------------------------------------

WheeledVehicleData::WheeledVehicleData() = default;

void WheeledVehicleData::registerFields()
{
   Parent::registerFields();
   // The field names are tied to slots of the sound array by the Sounds enum. packData writes the
   // slots in enum order, so reordering the enum changes the wire form too.
   addField("jetSound", TypeAudioProfilePtr, Offset(sound[JetSound], WheeledVehicleData));
   addField("engineSound", TypeAudioProfilePtr, Offset(sound[EngineSound], WheeledVehicleData));
   addField("squealSound", TypeAudioProfilePtr, Offset(sound[SquealSound], WheeledVehicleData));
   addField("WheelImpactSound", TypeAudioProfilePtr, Offset(sound[WheelImpactSound], WheeledVehicleData));
   addField("tireEmitter", TypeParticleEmitterDataPtr, Offset(tireEmitter, WheeledVehicleData));
   addField("maxWheelSpeed", TypeF32, Offset(maxWheelSpeed, WheeledVehicleData));
   addField("engineTorque", TypeF32, Offset(engineTorque, WheeledVehicleData));
   addField("engineBrake", TypeF32, Offset(engineBrake, WheeledVehicleData));
   addField("brakeTorque", TypeF32, Offset(brakeTorque, WheeledVehicleData));
}

void WheeledVehicleData::packData(BitStream* stream)
{
   Parent::packData(stream);
   writeDataBlockRef(stream, tireEmitter);
   for (const AudioProfile* profile : sound)
      writeDataBlockRef(stream, profile);
   for (const F32 value : {maxWheelSpeed, engineTorque, engineBrake, brakeTorque})
      stream->write(value);
}

void WheeledVehicleData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // Clearing the pointer matters: preload looks an id up only while the pointer is null, so an
   // old pointer left here would hide the newly received id. The sounds below follow the same
   // rule.
   tireEmitter = nullptr;
   tireEmitterId = readDataBlockRef(stream);
   for (U32 i = 0; i < MaxSounds; i++)
   {
      sound[i] = nullptr;
      soundId[i] = readDataBlockRef(stream);
   }
   for (F32* value : {&maxWheelSpeed, &engineTorque, &engineBrake, &brakeTorque})
      stream->read(value);
}

bool WheeledVehicleData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // Ids come from unpackData, so only the client resolves them. An id of 0 stands for no
   // reference and is not looked up, and a pointer that is already set is kept.
   if (!server)
   {
      // Ids that name nothing of the right class leave the reference empty.
      for (U32 i = 0; i < MaxSounds; i++)
         if (!sound[i] && soundId[i] != 0)
            Sim::findObject(SimObjectId(soundId[i]), sound[i]);
      if (!tireEmitter && tireEmitterId != 0)
         Sim::findObject(SimObjectId(tireEmitterId), tireEmitter);
   }

   // The scan starts from nothing each time, so running preload again rebuilds the hubs and does
   // not append to them. Without a shape the datablock still loads, with no hubs and no sequences.
   hubCount = 0;
   steeringSequence = brakeLightSequence = -1;
   TSShape* shapeData = getShape();
   if (!shapeData)
      return true;
   // A scratch instance used only to pose the shape and read node positions; it ends with this
   // function.
   TSShapeInstance instance(shape, false);
   // The default pose first: hubs without a spring sequence take their place from it.
   instance.animate();
   // A copy, because the spring sequences posed below overwrite the instance's node transforms,
   // and a later hub without a sequence still needs its default place.
   const Vector<MatrixF> rest = instance.mNodeTransforms;
   TSThread* thread = instance.addThread();
   for (S32 i = 0; i < MaxWheels; i++)
   {
      char name[16];
      std::snprintf(name, sizeof(name), "hub%d", i);
      const S32 node = shapeData->findNodeByName(name);
      // Gaps in the numbering are closed: a shape with hub0, hub2 and hub3 fills slots 0, 1 and 2,
      // so a wheel index is the slot and not the number in the node's name. The spring sequence is
      // still looked up by the number in the name.
      if (node < 0)
         continue;
      WheeledVehicleHub& h = hub[hubCount];
      // Clears what an earlier preload may have left in this slot, above all its opposite and
      // spring length.
      h = WheeledVehicleHub();
      h.node = node;
      std::snprintf(name, sizeof(name), "spring%d", i);
      h.springSequence = shapeData->findSequenceByName(name);
      if (h.springSequence < 0 || !thread)
      {
         h.springSequence = -1;
         h.pos = rest[node].getPosition();
      }
      else
      {
         // The hub is measured at both ends of its sequence. Position 0 gives the place of the
         // hub, and the drop in z from there to position 1 gives the travel: z = 0.5 at the start
         // and 0.2 at the end make a springLength of 0.3.
         instance.setSequence(thread, h.springSequence, 0.0f);
         instance.animate();
         h.pos = instance.mNodeTransforms[node].getPosition();
         instance.setThreadPos(thread, 1.0f);
         instance.animate();
         h.springLength = h.pos.z - instance.mNodeTransforms[node].getPosition().z;
         // A sequence that leaves the height unchanged has no travel to pose against, so the hub
         // is treated as one without a sequence.
         if (h.springLength == 0.0f)
            h.springSequence = -1;
      }
      // Must run after pos is set, since pairing compares y, and before the count grows, so that
      // the hub is compared only with earlier ones and not with itself.
      matchOppositeHub(hubCount);
      hubCount++;
   }
   steeringSequence = shapeData->findSequenceByName("steering");
   brakeLightSequence = shapeData->findSequenceByName("brakelight");
   return true;
}

void WheeledVehicleData::matchOppositeHub(S32 h)
{
   WheeledVehicleHub& hub0 = hub[h];
   hub0.opposite = -1;
   // Only y decides a pair; x and z are not compared. With an earlier hub at (1, 2, 0.3), a new
   // one at (-0.9, 2.2, 0.4) differs by 0.2 in y and is moved to (-1, 2, 0.3), which makes the
   // axle exactly symmetric. Its measured spring length is kept. The search stops at the first
   // match.
   for (S32 e = 0; e < h; e++)
      if (mFabs(hub[e].pos.y - hub0.pos.y) < OppositeHubDistance)
      {
         hub0.pos.set(-hub[e].pos.x, hub[e].pos.y, hub[e].pos.z);
         hub0.opposite = e;
         hub[e].opposite = h;
         return;
      }
}
