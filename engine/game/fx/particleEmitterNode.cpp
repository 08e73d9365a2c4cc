// ParticleEmitterNode and its datablock: fields, the ghost's emitter, following an object,
// the update and the emission every frame.
#include "game/fx/particleEmitterNode.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include "game/ghostTransform.h"
#include "game/shapeBase.h"
#include "math/mMathFn.h"
#include "math/mathTypes.h"
#include "platform/platform.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include <cmath>

// Server and ghost run different halves of the same class. On the server the scripted fields name
// the emitter datablock and the object to follow, and packUpdate turns both into indices that a
// client can resolve. On the client unpackUpdate stores the datablock id and resolves the followed
// ghost; onAdd then looks up the datablock and creates the emitter, so the first update has to be
// read before the ghost is added. From then on processTick and interpolateBetweenTicks move the
// node with the followed object, and advanceTime emits from the node's current transform.
IMPLEMENT_CO_DATABLOCK(ParticleEmitterNodeData);
IMPLEMENT_CO_NETOBJECT(ParticleEmitterNode);

namespace
{
const char* const InvalidUpdate = "Invalid packet ParticleEmitterNode::unpackUpdate()";
const F32 MinTimeMultiple = 0.01f;
const F32 MaxTimeMultiple = 100.0f;
} // namespace

// ---- ParticleEmitterNodeData -----------------------------------------------------------------------

void ParticleEmitterNodeData::registerFields()
{
   Parent::registerFields();
   // The field takes the number as it is written; the range is enforced later, in onAdd.
   addField("timeMultiple", TypeF32, Offset(timeMultiple, ParticleEmitterNodeData));
   repairNonFiniteInValidation("timeMultiple");
}

bool ParticleEmitterNodeData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The negated range test: a value that is no number is repaired too.
   if (!(timeMultiple >= MinTimeMultiple && timeMultiple <= MaxTimeMultiple))
   {
      Con::warnf("ParticleEmitterNodeData::onAdd(%s): timeMultiple must be between 0.01 and 100",
                 getName() ? getName() : "");
      // 250 becomes 100 and 0 becomes 0.01. A NaN fails this comparison as well, so it ends at
      // 0.01.
      timeMultiple = timeMultiple > MaxTimeMultiple ? MaxTimeMultiple : MinTimeMultiple;
   }
   return true;
}

void ParticleEmitterNodeData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // unpackData reads in this same order, parent first and then the multiple; a change to one side
   // needs the same change to the other.
   stream->write(timeMultiple);
}

void ParticleEmitterNodeData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&timeMultiple);
}

// ---- ParticleEmitterNode -------------------------------------------------------------------------------

ParticleEmitterNode::ParticleEmitterNode()
{
   mTypeMask |= EnvironmentObjectType;
   // Without Ghostable no client would get a ghost, and as only ghosts create an emitter, nothing
   // would be emitted.
   mNetFlags |= Ghostable;
}

// Defined here because the header only forward-declares ParticleEmitter and ShapeBase, the types
// its two object handles point to.
ParticleEmitterNode::~ParticleEmitterNode() = default;

namespace
{
/// The "emitter" field of a node already added takes only an emitter datablock: its ghosts
/// are not added without one, so a text that names none is refused and the node keeps its own.
/// Before the node is added the field is only stored, and onAdd checks it.
bool setEmitterField(ConsoleObject* object, const char* data)
{
   ParticleEmitterNode* node = static_cast<ParticleEmitterNode*>(object);
   // The order of the test matters: before the node is added the text is accepted without any
   // lookup.
   if (!node->isProperlyAdded() || dynamic_cast<ParticleEmitterData*>(Sim::findObject(data)))
      return true;
   Con::errorf("%s - %s(%d) - invalid value for emitter: \"%s\" is no emitter datablock; it keeps its own",
               node->getClassName(), node->getName() ? node->getName() : "unnamed", S32(node->getId()), data);
   return false;
}
} // namespace

void ParticleEmitterNode::registerFields()
{
   Parent::registerFields();
   addProtectedField("emitter", TypeParticleEmitterDataPtr, Offset(mEmitterData, ParticleEmitterNode), setEmitterField);
   addField("velocity", TypeF32, Offset(mVelocity, ParticleEmitterNode));
   // An object id, with -1 for none. onAdd resolves it once into mFollowed, which is what the
   // movement code reads.
   addField("mountObject", TypeS32, Offset(mMountObject, ParticleEmitterNode));
   addField("mountOffset", TypePoint3F, Offset(mMountOffset, ParticleEmitterNode));
}

ParticleEmitter* ParticleEmitterNode::getEmitter() const
{
   return mEmitter.getObject();
}

ShapeBase* ParticleEmitterNode::getFollowedObject() const
{
   return mFollowed.getObject();
}

bool ParticleEmitterNode::onNewDataBlock(GameBaseData* dataBlock)
{
   // The type is checked before the parent sees the datablock, so one of another class is refused
   // with mNodeData unchanged. The script callback comes last, when both parent and node already
   // hold the new datablock.
   ParticleEmitterNodeData* data = dynamic_cast<ParticleEmitterNodeData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mNodeData = data;
   scriptOnNewDataBlock();
   return true;
}

ParticleEmitter* ParticleEmitterNode::createEmitter(ParticleEmitterData* data) const
{
   ParticleEmitter* emitter = new ParticleEmitter;
   // The emitter gets its datablock before it is registered. If either step fails it is deleted
   // here, so a caller receives a registered emitter or null and has nothing to clean up.
   if (!emitter->onNewDataBlock(data) || !emitter->registerObject())
   {
      Con::warnf("Could not register base emitter for particle of class: %s",
                 mDataBlock && mDataBlock->getName() ? mDataBlock->getName() : "");
      delete emitter;
      return nullptr;
   }
   return emitter;
}

bool ParticleEmitterNode::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // On a ghost the pointer is still null and the id from the update is looked up. On the server
   // the "emitter" field has normally filled the pointer, and the id stays 0.
   if (!mEmitterData && mEmitterDataId != 0)
   {
      mEmitterData = dynamic_cast<ParticleEmitterData*>(Sim::findObject(SimObjectId(mEmitterDataId)));
      if (!mEmitterData)
         Con::errorf("ParticleEmitterNode::onAdd: Invalid packet, bad datablockId(mEmitterDatablock): %d",
                     mEmitterDataId);
   }
   if (!mEmitterData)
      return false;

   if (isGhost())
   {
      ParticleEmitter* emitter = createEmitter(mEmitterData);
      if (!emitter)
         return false;
      mEmitter = emitter;
   }
   else
   {
      // Only the server resolves mountObject; a ghost's mFollowed was already set by unpackUpdate
      // and must not be cleared here. An id that finds no shape-based object is no error: the node
      // is added and stays where it was placed.
      mFollowed = nullptr;
      if (mMountObject != -1)
         if (ShapeBase* object = dynamic_cast<ShapeBase*>(Sim::findObject(SimObjectId(mMountObject))))
         {
            mFollowed = object;
            // Asks for the onDeleteNotify call through which the node deletes itself along with
            // the object.
            deleteNotify(object);
         }
   }
   // A box one unit wide, centred on the node. It must be set before resetWorldBox derives the
   // world box from it, and both must be done before the node enters the scene.
   mObjectBox = Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
   resetWorldBox();
   addToScene();
   return true;
}

void ParticleEmitterNode::onRemove()
{
   removeFromScene();
   // The emitter is a separate registered object and outlives the node. It is told to delete
   // itself once empty, and only then is the handle dropped.
   if (ParticleEmitter* emitter = mEmitter.getObject())
      emitter->setDeleteWhenEmpty();
   mEmitter = nullptr;
   Parent::onRemove();
}

void ParticleEmitterNode::onDeleteNotify(SimObject* object)
{
   Parent::onDeleteNotify(object);
   // Notices about other objects end here, after the parent has handled them.
   if (!object || object != static_cast<SimObject*>(mFollowed.getObject()))
      return;
   mFollowed = nullptr;
   mMountObject = -1;
   deleteObject();
}

void ParticleEmitterNode::setEmitterDataBlock(ParticleEmitterData* data)
{
   if (!data || !mEmitter.getObject())
      return;
   mEmitterData = data;
   // The replacement is created before the old emitter is retired, so if creation fails the old
   // one goes on emitting.
   ParticleEmitter* emitter = createEmitter(data);
   if (!emitter)
      return;
   mEmitter->setDeleteWhenEmpty();
   mEmitter = emitter;
}

ConsoleMethod(ParticleEmitterNode, setEmitterDataBlock, void, 3, 3)
{
   // The argument may be an id or a name. A name such as "smoke" parses as the number 0, so it is
   // left to the second lookup, which takes the text itself.
   ParticleEmitterData* data =
      dynamic_cast<ParticleEmitterData*>(Sim::findObject(SimObjectId(Platform::atoi(argv[2]))));
   if (!data)
      data = dynamic_cast<ParticleEmitterData*>(Sim::findObject(argv[2]));
   if (data)
      object->setEmitterDataBlock(data);
}

// ---- Following and emitting ---------------------------------------------------------------------------

MatrixF ParticleEmitterNode::followTransform(const MatrixF& followed) const
{
   MatrixF transform = followed;
   // The offset is added without being rotated: an object at (10, 0, 5) with offset (0, 0, 2) puts
   // the node at (10, 0, 7) whichever way the object faces. The rotation is copied from the
   // object.
   transform.setPosition(followed.getPosition() + mMountOffset);
   return transform;
}

void ParticleEmitterNode::processTick(const Move* move)
{
   Parent::processTick(move);
   if (const ShapeBase* followed = mFollowed.getObject())
   {
      const MatrixF transform = followTransform(followed->getTransform());
      setTransform(transform);
      // The render transform is set too, so the node is not drawn at its old place until the next
      // interpolation.
      setRenderTransform(transform);
   }
}

void ParticleEmitterNode::interpolateBetweenTicks(F32 delta)
{
   Parent::interpolateBetweenTicks(delta);
   // Follows the object's render transform, so both move smoothly together between ticks. The tick
   // transform, which advanceTime emits from, is left alone.
   if (const ShapeBase* followed = mFollowed.getObject())
      setRenderTransform(followTransform(followed->getRenderTransform()));
}

void ParticleEmitterNode::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   ParticleEmitter* emitter = mEmitter.getObject();
   if (!emitter || !mNodeData)
      return;
   Point3F axis;
   getTransform().getColumn(2, &axis);
   const Point3F point = getPosition();
   // Scaled time in milliseconds: 0.05 s at a multiple of 2 gives 100 ms. A negative result is
   // raised to 0 before the cast, since as U32 it would become a huge span.
   const S32 ms = mF32ToS32(seconds * mNodeData->timeMultiple * 1000.0f);
   // Start and end are the same point, so movement since the last frame is not spread along a
   // path. The particles' base velocity is the z axis times mVelocity.
   emitter->emitParticlesAlong(point, point, axis, axis * mVelocity, U32(getMax(ms, 0)));
}

// ---- Network ------------------------------------------------------------------------------------------------

U32 ParticleEmitterNode::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // Each writeFlag returns the flag it wrote, so && stops at the first false one and one to three
   // flags go out. unpackUpdate chains its readFlag calls in the same way to stay in step.
   if (stream->writeFlag(mask & MountMask) && stream->writeFlag(mMountObject != -1))
   {
      ShapeBase* followed = mFollowed.getObject();
      // The object travels as this connection's ghost index, as a server id means nothing to the
      // client. If it has no ghost there, -1 makes the third flag false and no index or offset
      // follows.
      const S32 ghostIndex = connection && followed ? connection->getGhostIndex(followed) : -1;
      if (stream->writeFlag(ghostIndex >= 0 && ghostIndex < S32(NetConnection::MaxGhostCount)))
      {
         stream->writeInt(U32(ghostIndex), NetConnection::GhostIdBitSize);
         stream->write(mMountOffset.x);
         stream->write(mMountOffset.y);
         stream->write(mMountOffset.z);
      }
   }
   // Transform and emitter id are written in every update, whatever the mask says.
   writeRawTransformAndScale(stream, getTransform(), getScale());
   if (stream->writeFlag(mEmitterData != nullptr))
      stream->writeInt(U32(mEmitterData->getId() - DataBlockObjectIdFirst), DataBlockIdBits);
   return retMask;
}

void ParticleEmitterNode::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (stream->readFlag() && stream->readFlag() && stream->readFlag())
   {
      const S32 ghostIndex = S32(stream->readInt(NetConnection::GhostIdBitSize));
      Point3F offset;
      stream->read(&offset.x);
      stream->read(&offset.y);
      stream->read(&offset.z);
      // A NaN or infinite offset would spread into the node's transform on the next tick. The
      // update is refused before mFollowed or mMountOffset changes.
      if (!std::isfinite(offset.x) || !std::isfinite(offset.y) || !std::isfinite(offset.z))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // Only a shape-based ghost can be followed.
      mFollowed = connection ? dynamic_cast<ShapeBase*>(connection->resolveGhost(ghostIndex)) : nullptr;
      mMountOffset = offset;
   }
   MatrixF transform;
   Point3F scale;
   if (!readRawTransformAndScale(stream, &transform, &scale))
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   // Only the id is kept; onAdd turns it into the datablock pointer.
   mEmitterDataId = stream->readFlag() ? S32(stream->readInt(DataBlockIdBits)) + S32(DataBlockObjectIdFirst) : 0;
   setScale(scale);
   setTransform(transform);
}
