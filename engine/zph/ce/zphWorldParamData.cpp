// The machine gun's and the physical zone's rows, the machine gun's projectile check and
// reference on the wire.
#include "zph/ce/zphWorldParamData.h"

#include "console/console.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/projectile.h"
#include "math/mathTypes.h"

// Describes the fields of both datablocks as tables of rows and, for the machine gun, carries a
// reference to another datablock over the network. onAdd refuses a projectile whose id lies
// outside the networked range, packData sends the id as an offset from the first datablock id, and
// unpackData turns that offset back into an object. isNetworkedId decides both whether the
// reference is accepted and whether it is sent.
IMPLEMENT_CO_DATABLOCK(zphMachineGunData);
ConsoleDatablockType(zphMachineGunData)
IMPLEMENT_CO_DATABLOCK(zphPhysicalZoneData);

namespace
{
// Both ends of the range count as inside. packData passes 0 for no projectile and relies on that
// id falling outside.
bool isNetworkedId(SimObjectId id)
{
   return id >= DataBlockObjectIdFirst && id <= DataBlockObjectIdLast;
}

// The last two rows are second labels for values 1 and 2. The count given to the table below must
// match the number of rows.
const EnumTable::Enums ForceTypes[] = {
   {zphPhysicalZoneFields::Vector, "vector"},
   {zphPhysicalZoneFields::Spherical, "spherical"},
   {zphPhysicalZoneFields::Cylindrical, "cylindrical"},
   {zphPhysicalZoneFields::Spherical, "sphere"},
   {zphPhysicalZoneFields::Cylindrical, "cylinder"},
};
const EnumTable ForceTypeTable(5, ForceTypes);
} // namespace

zphParamRows zphMachineGunData::rows()
{
   typedef zphMachineGunData D;
   static const zphParamField fields[] = {
      {"projectile", &TypeProjectileDataPtr, Offset(projectile, D), zphParamWire::None, nullptr,
       zphParamField::NoSubstitutions},
      {"roundsPerMinute", &TypeS32, Offset(roundsPerMinute, D), zphParamWire::None, nullptr, 0},
   };
   return zphMakeRows(fields);
}

bool zphMachineGunData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // A gun whose own id is outside the networked range may name any projectile.
   if (projectile && isNetworkedId(getId()) && !isNetworkedId(projectile->getId()))
   {
      Con::errorf("zphMachineGunData: bad ProjectileData datablock.");
      return false;
   }
   return true;
}

void zphMachineGunData::packData(BitStream* stream)
{
   Parent::packData(stream);
   const SimObjectId id = projectile ? projectile->getId() : 0;
   if (id && !isNetworkedId(id))
      Con::warnf("%s(%s): %s is not a networked datablock; sent as none.", getClassName(), getName() ? getName() : "",
                 "projectile");
   // The flag tells the reader whether an offset follows. Thirteen bits hold offsets 0 to 8191.
   if (stream->writeFlag(isNetworkedId(id)))
      stream->writeInt(id - DataBlockObjectIdFirst, 13);
   stream->write(U32(roundsPerMinute));
}

void zphMachineGunData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // Cleared first, so a packet without a projectile does not leave an earlier one in place.
   projectile = nullptr;
   if (stream->readFlag())
   {
      // The projectile's datablock must already exist on this side, as the lookup is not repeated
      // here.
      SimObject* object = Sim::findObject(SimObjectId(stream->readInt(13) + DataBlockObjectIdFirst));
      projectile = dynamic_cast<ProjectileData*>(object);
   }
   U32 rounds = 0;
   stream->read(&rounds);
   roundsPerMinute = S32(rounds);
   checkStream(stream);
}

zphParamRows zphPhysicalZoneData::rows()
{
   typedef zphPhysicalZoneData D;
   static const zphParamField fields[] = {
      {"velocityMod", &TypeF32, Offset(velocityMod, D), zphParamWire::None, nullptr, 0},
      {"gravityMod", &TypeF32, Offset(gravityMod, D), zphParamWire::None, nullptr, 0},
      {"appliedForce", &TypePoint3F, Offset(appliedForce, D), zphParamWire::None, nullptr, 0},
      {"polyhedron", &TypeString, Offset(polyhedron, D), zphParamWire::None, nullptr, 0},
      {"forceType", &TypeEnum, Offset(forceType, D), zphParamWire::None, &ForceTypeTable, 0},
      {"orientForce", &TypeBool, Offset(orientForce, D), zphParamWire::None, nullptr, 0},
      {"excludeConstraintObject", &TypeBool, Offset(excludeConstraintObject, D), zphParamWire::None, nullptr, 0},
   };
   return zphMakeRows(fields);
}
