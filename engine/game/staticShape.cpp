// StaticShape, StaticShapeData and the scope-always pair: their fields, adding, mount
// following, the powered switch and the update.
#include "game/staticShape.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/color.h"
#include "game/ghostTransform.h"
#include "game/moveManager.h"
#include "game/trigger.h"
#include "math/mMathFn.h"
#include "sim/netConnection.h"
#include "ts/tsShape.h"

// Implements a shape that gets its position from explicit transforms or, while mounted, from the
// object that carries it. The data block supplies extra type bits and shadow settings, and must be
// accepted by onNewDataBlock before onAdd can succeed. After that, processTick drives image
// triggers and mount following, and interpolateBetweenTicks refines the rendered transform. State
// reaches clients through packUpdate and unpackUpdate, which must read and write the same fields
// in the same order.
IMPLEMENT_CO_DATABLOCK(StaticShapeData);
IMPLEMENT_CO_NETOBJECT(StaticShape);
IMPLEMENT_CO_DATABLOCK(ScopeAlwaysShapeData);
IMPLEMENT_CO_NETOBJECT(ScopeAlwaysShape);

namespace
{
const char* const InvalidUpdate = "Invalid packet StaticShape::unpackUpdate()";

} // namespace

// ---- StaticShapeData -----------------------------------------------------------------------------------

StaticShapeData::StaticShapeData()
{
   shadowEnable = true;
   shadowCanMove = false;
   shadowCanAnimate = true;
   shadowFactor1 = 0.7f;
   shadowFactor2 = 0.2f;
}

// A field added to the data block must also be copied here, or clones will lose its value.
StaticShapeData::StaticShapeData(const StaticShapeData& other, bool clone)
   : ShapeBaseData(other, clone), noIndividualDamage(other.noIndividualDamage), dynamicType(other.dynamicType)
{
}

void StaticShapeData::registerFields()
{
   Parent::registerFields();
   addField("noIndividualDamage", TypeBool, Offset(noIndividualDamage, StaticShapeData));
   addField("dynamicType", TypeS32, Offset(dynamicType, StaticShapeData));
}

void StaticShapeData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeFlag(noIndividualDamage);
   stream->write(dynamicType);
}

// Reads in exactly the order packData writes; a mismatch would shift everything read after it.
void StaticShapeData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   noIndividualDamage = stream->readFlag();
   stream->read(&dynamicType);
}

// ---- StaticShape ------------------------------------------------------------------------------------------

StaticShape::StaticShape()
{
   mTypeMask |= StaticObjectType | StaticShapeObjectType;
   mLightFromGround = false;
}

void StaticShape::registerFields()
{
   Parent::registerFields();
   addLightingFields();
}

bool StaticShape::onAdd()
{
   if (!Parent::onAdd() || !mStaticData)
      return false;
   // Only the low 24 bits of dynamicType can add type bits: 0x01000008 contributes just 0x8, and
   // -1 contributes 0xFFFFFF.
   mTypeMask |= U32(mStaticData->dynamicType) & 0xFFFFFF;
   addToScene();
   if (isServerObject())
      scriptOnAdd();
   return true;
}

void StaticShape::onRemove()
{
   scriptOnRemove();
   removeFromScene();
   Parent::onRemove();
}

void StaticShape::afterInspectorApply()
{
   Parent::afterInspectorApply();
   // The edit may have touched any field, so every mask bit is set.
   if (isServerObject())
      setMaskBits(0xFFFFFFFF);
}

bool StaticShape::onNewDataBlock(GameBaseData* dataBlock)
{
   // Set before the parent runs and cleared again if it refuses the block, so a non-null
   // mStaticData means both checks passed. onAdd relies on this.
   mStaticData = dynamic_cast<StaticShapeData*>(dataBlock);
   if (!mStaticData || !Parent::onNewDataBlock(dataBlock))
   {
      mStaticData = nullptr;
      return false;
   }
   scriptOnNewDataBlock();
   return true;
}

void StaticShape::setTransform(const MatrixF& transform)
{
   Parent::setTransform(transform);
   setMaskBits(PositionMask);
}

void StaticShape::processTick(const Move* move)
{
   // This pointer becomes null when the object is deleted. Each check below tests it before
   // isAlive(), which would otherwise read a dead object.
   SimObjectPtr<StaticShape> self(this);
   Parent::processTick(move);
   if (!self.getObject() || !isAlive())
      return;
   // Without a move, or when not in the Enabled state, the triggers stay as they are, but mount
   // following still runs.
   if (move && mDamageState == Enabled)
   {
      // The image state machine may run script that deletes this object.
      setImageTriggerState(0, move->trigger[0]);
      if (!self.getObject() || !isAlive())
         return;
      setImageTriggerState(1, move->trigger[1]);
      if (!self.getObject() || !isAlive())
         return;
   }
   if (ShapeBase* mount = mMount.object)
   {
      MatrixF transform;
      mount->getMountTransform(U32(mMount.node), &transform);
      // Calls the parent's version because the override would set PositionMask on every mounted
      // tick.
      Parent::setTransform(transform);
      setRenderTransform(transform);
   }
}

void StaticShape::interpolateBetweenTicks(F32 delta)
{
   GameBase::interpolateBetweenTicks(delta);
   if (ShapeBase* mount = mMount.object)
   {
      MatrixF transform;
      mount->getRenderMountTransform(U32(mMount.node), &transform);
      setRenderTransform(transform);
   }
}

// Following a mount sets no PositionMask, so the place where the shape was released is marked for
// sending here.
void StaticShape::onUnmount(ShapeBase*, S32)
{
   setMaskBits(PositionMask);
}

U32 StaticShape::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & PositionMask) != 0))
   {
      writeTransformAndScale(stream, mObjectToWorld, mObjectScale);
   }
   // Sent in every update, whatever the mask holds; the reader expects this bit unconditionally.
   stream->writeFlag(mPowered);
   if (stream->writeFlag((mask & LightingMask) != 0))
   {
      writeLightingFields(stream);
      writeLightGhosts(connection, stream);
   }
   return retMask;
}

void StaticShape::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   if (stream->readFlag())
   {
      MatrixF transform;
      Point3F scale;
      if (!readTransformAndScale(stream, &transform, &scale))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // Bypasses the override, so applying a received transform doesn't set PositionMask.
      SceneObject::setTransform(transform);
      setRenderTransform(transform);
      setScale(scale);
   }
   mPowered = stream->readFlag();
   if (stream->readFlag())
   {
      readLightingFields(stream);
      readLightGhosts(stream);
      // One check after both reads catches a stream that ran out in either.
      if (!stream->isValid())
         NetConnection::setLastError(InvalidUpdate);
   }
}

void StaticShape::renderShadow(F32 distance, F32 fog)
{
   if (!mStaticData || !mStaticData->shadowEnable)
      return;
   // Cached as a shadow that never moves, unless the world editor may move the shape; a shape
   // without sequences never animates it.
   const bool canMove = mStaticData->shadowCanMove && gEditorActive;
   const TSShape* shape = getShape();
   // With no shape loaded, the data block's setting stands.
   const bool canAnimate = mStaticData->shadowCanAnimate && !(shape && shape->sequences.empty());
   mObjectShadows.render(this, mShapeInstance, distance, fog, mStaticData->shadowFactor1, mStaticData->shadowFactor2,
                         mStaticData->shadowNode, canMove, canAnimate);
}

ConsoleMethod(StaticShape, setPoweredState, void, 3, 3)
{
   if (object->isServerObject())
      object->setPowered(Platform::atob(argv[2]));
}

// Answers false on a client object, even if the mPowered it received is true.
ConsoleMethod(StaticShape, getPoweredState, bool, 2, 2)
{
   return object->isServerObject() && object->isPowered();
}

// ---- ScopeAlwaysShape ------------------------------------------------------------------------------------------

ScopeAlwaysShape::ScopeAlwaysShape()
{
   mNetFlags |= Ghostable | ScopeAlways;
   mTypeMask |= ScopeAlwaysObjectType;
}
