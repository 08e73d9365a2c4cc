// The camera and player datablocks: rows, the puppets' definition, the movement's wire form.
#include "zph/ce/zphPuppetData.h"

#include "core/bitStream.h"
#include "math/mathTypes.h"

// Describes the camera shake, puppet and player movement datablocks as tables of rows that tie a
// script field to a member and a wire form. The puppets parse their spec into a constraint
// definition when added and hand it over on request. Player movement sends its vector and
// operation by hand, behind a flag, so an unset movement costs one bit.
IMPLEMENT_CO_DATABLOCK(zphCameraShakeData);
ConsoleDatablockType(zphCameraShakeData)
IMPLEMENT_CO_DATABLOCK(zphPuppetData);
IMPLEMENT_CO_DATABLOCK(zphCameraPuppetData);
ConsoleDatablockType(zphCameraPuppetData)
IMPLEMENT_CO_DATABLOCK(zphPlayerPuppetData);
ConsoleDatablockType(zphPlayerPuppetData)
IMPLEMENT_CO_DATABLOCK(zphPlayerMovementData);
ConsoleDatablockType(zphPlayerMovementData)

zphParamRows zphCameraShakeData::rows()
{
   typedef zphCameraShakeData D;
   // Each row gives the script name, console type, member offset, wire form, enum table and flags.
   // The table is static, so it is built once and outlives the call.
   static const zphParamField fields[] = {
      {"frequency", &TypePoint3F, Offset(frequency, D), zphParamWire::Point, nullptr, 0},
      {"amplitude", &TypePoint3F, Offset(amplitude, D), zphParamWire::Point, nullptr, 0},
      {"radius", &TypeF32, Offset(radius, D), zphParamWire::F32, nullptr, 0},
      {"falloff", &TypeF32, Offset(falloff, D), zphParamWire::F32, nullptr, 0},
   };
   return zphMakeRows(fields);
}

// ---- Puppets ------------------------------------------------------------------------------------

bool zphPuppetData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Parsed only after the parent accepts the datablock. Later changes to spec do not reach
   // mDefinition through this code.
   mDefinition.parseSpec(spec, runsOnServer(), runsOnClient());
   return true;
}

void zphPuppetData::gatherConstraintDefs(Vector<zphConstraintDef>& definitions)
{
   // A spec that yields no definition adds nothing to the list.
   if (mDefinition.isDefined())
      definitions.push_back(mDefinition);
}

zphParamRows zphCameraPuppetData::rows()
{
   typedef zphCameraPuppetData D;
   static const zphParamField fields[] = {
      {"cameraSpec", &TypeString, Offset(spec, D), zphParamWire::Str, nullptr, zphParamField::NoSubstitutions},
      {"networking", &TypeS8, Offset(networking, D), zphParamWire::S8, nullptr, zphParamField::NoSubstitutions},
   };
   return zphMakeRows(fields);
}

zphParamRows zphPlayerPuppetData::rows()
{
   typedef zphPlayerPuppetData D;
   // The script name differs from the camera's "cameraSpec", but both fill the spec member that
   // onAdd parses.
   static const zphParamField fields[] = {
      {"objectSpec", &TypeString, Offset(spec, D), zphParamWire::Str, nullptr, zphParamField::NoSubstitutions},
      {"networking", &TypeS8, Offset(networking, D), zphParamWire::S8, nullptr, zphParamField::NoSubstitutions},
   };
   return zphMakeRows(fields);
}

// ---- Player movement ----------------------------------------------------------------------------

namespace
{
// "mult" is a second spelling of "multiply"; both give the same value.
const EnumTable::Enums MovementOps[] = {
   {zphPlayerMovementFields::OpAdd, "add"},
   {zphPlayerMovementFields::OpMultiply, "multiply"},
   {zphPlayerMovementFields::OpReplace, "replace"},
   {zphPlayerMovementFields::OpMultiply, "mult"},
};
const EnumTable MovementOpTable(4, MovementOps);

bool isMovementOp(S32 op)
{
   return op >= zphPlayerMovementFields::OpAdd && op <= zphPlayerMovementFields::OpReplace;
}
} // namespace

zphParamRows zphPlayerMovementData::rows()
{
   typedef zphPlayerMovementData D;
   // The movement rows have no wire form because packData and unpackData carry them.
   static const zphParamField fields[] = {
      {"speedBias", &TypeF32, Offset(speedBias, D), zphParamWire::F32, nullptr, 0},
      {"movement", &TypePoint3F, Offset(movement, D), zphParamWire::None, nullptr, 0},
      {"movementOp", &TypeEnum, Offset(movementOp, D), zphParamWire::None, &MovementOpTable, 0},
   };
   return zphMakeRows(fields);
}

bool zphPlayerMovementData::hasMovement() const
{
   // One set component is enough: with only z set, x and y are sent as Unset.
   return movement.x != Unset || movement.y != Unset || movement.z != Unset;
}

bool zphPlayerMovementData::checkCopy()
{
   return isMovementOp(movementOp);
}

void zphPlayerMovementData::packData(BitStream* stream)
{
   Parent::packData(stream);
   if (stream->writeFlag(hasMovement()))
   {
      stream->write(movement.x);
      stream->write(movement.y);
      stream->write(movement.z);
      // An operation outside the range is sent as multiply, so the receiver does not mark the
      // packet bad for it.
      stream->writeInt(isMovementOp(movementOp) ? U32(movementOp) : U32(OpMultiply), 2);
   }
}

void zphPlayerMovementData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // Reset first, because a clear flag means no movement and earlier values must not survive.
   movement = Point3F(Unset, Unset, Unset);
   movementOp = OpMultiply;
   if (stream->readFlag())
   {
      stream->read(&movement.x);
      stream->read(&movement.y);
      stream->read(&movement.z);
      movementOp = S32(stream->readInt(2));
      // Two bits hold four values for three operations, so the received one is checked.
      if (!isMovementOp(movementOp))
      {
         movementOp = OpMultiply;
         setBadPacket();
      }
   }
   checkStream(stream);
}
