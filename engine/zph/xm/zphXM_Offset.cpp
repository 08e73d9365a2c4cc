// The offset modifiers and their datablocks.
#include "zph/xm/zphXM_Offset.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "game/shapeBase.h"
#include "game/shapeImage.h"
#include "math/mathTypes.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "zph/zphEffectWrapper.h"
#include <cstdio>

// Shifts or re-places an effect's transform on each update and supplies the datablocks that
// configure those moves. Each datablock registers script fields, carries its settings over the
// network with a packData and unpackData pair that must agree in order and width, and builds a
// runtime modifier in create. Where a weighted and a fixed class both exist, create picks by the
// datablock's timing, and offsetPos2 picks the class that moves the second position. The velocity
// and mounted image modifiers choose a constraint in start, so start has to run before
// updateParams has any effect. Updates edit the shared params in place, so each one builds on what
// earlier modifiers left there.
IMPLEMENT_CO_DATABLOCK(zphXM_WorldOffsetData);
IMPLEMENT_CO_DATABLOCK(zphXM_LocalOffsetData);
IMPLEMENT_CO_DATABLOCK(zphXM_VelocityOffsetData);
IMPLEMENT_CO_DATABLOCK(zphXM_PivotNodeOffsetData);
IMPLEMENT_CO_DATABLOCK(zphXM_MountedImageNodeData);

namespace
{
// An unnamed object gives an empty string, because a null pointer must not reach a %s in the
// message text.
const char* nameOf(const SimObject* object)
{
   return object->getName() ? object->getName() : "";
}

/// The history span of the wrapper's definition of the second position.
F32 aimLag(zphEffectWrapper* wrapper)
{
   // A missing wrapper or a wrapper without a datablock gives a span of 0, so callers need no
   // check of their own.
   return wrapper && wrapper->getDataBlock() ? wrapper->getDataBlock()->getAimDef().historySpan : 0.0f;
}
} // namespace

// ---- World and local offsets --------------------------------------------------------------------

zphXM_OffsetData::zphXM_OffsetData(const zphXM_OffsetData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), offset(source.offset), offsetPos2(source.offsetPos2)
{
}

// The base class data goes first, then three floats and a single bit; unpackData reads the same
// sequence, so a change to one needs the same change in the other.
void zphXM_OffsetData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(offset.x);
   stream->write(offset.y);
   stream->write(offset.z);
   stream->writeFlag(offsetPos2);
}

void zphXM_OffsetData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&offset.x);
   stream->read(&offset.y);
   stream->read(&offset.z);
   offsetPos2 = stream->readFlag();
}

// The vector lives in the common base class, but its script name differs per datablock, so each
// derived class registers the shared members itself.
void zphXM_WorldOffsetData::registerFields()
{
   Parent::registerFields();
   addField("worldOffset", TypePoint3F, Offset(offset, zphXM_WorldOffsetData));
   addField("offsetPos2", TypeBool, Offset(offsetPos2, zphXM_WorldOffsetData));
}

zphXM_Base* zphXM_WorldOffsetData::create(zphEffectWrapper* wrapper, bool)
{
   // The fields are read from what dataForEffect returns rather than from this, so that values
   // belonging to this particular effect decide both the class and its settings.
   zphXM_WorldOffsetData* data = dataForEffect(this, wrapper);
   // Default timing selects the fixed class, which moves in full, and other timing the weighted
   // one. The cast on the first arm gives the conditional a common base type, since the two
   // classes are not related to each other by inheritance.
   if (data->offsetPos2)
      return data->hasDefaultTiming() ? (zphXM_Base*)new zphXM_WorldOffset2_fixed(data, wrapper)
                                      : new zphXM_WorldOffset2_weighted(data, wrapper);
   return data->hasDefaultTiming() ? (zphXM_Base*)new zphXM_WorldOffset_fixed(data, wrapper)
                                   : new zphXM_WorldOffset_weighted(data, wrapper);
}

void zphXM_LocalOffsetData::registerFields()
{
   Parent::registerFields();
   addField("localOffset", TypePoint3F, Offset(offset, zphXM_LocalOffsetData));
   addField("offsetPos2", TypeBool, Offset(offsetPos2, zphXM_LocalOffsetData));
}

zphXM_Base* zphXM_LocalOffsetData::create(zphEffectWrapper* wrapper, bool)
{
   zphXM_LocalOffsetData* data = dataForEffect(this, wrapper);
   if (data->offsetPos2)
      return data->hasDefaultTiming() ? (zphXM_Base*)new zphXM_LocalOffset2_fixed(data, wrapper)
                                      : new zphXM_LocalOffset2_weighted(data, wrapper);
   return data->hasDefaultTiming() ? (zphXM_Base*)new zphXM_LocalOffset_fixed(data, wrapper)
                                   : new zphXM_LocalOffset_weighted(data, wrapper);
}

// The weight is applied to the vector before it is turned; a rotation is linear, so the result is
// the same as scaling afterwards. With weight 0.5, offset (0, 2, 0) and a quarter turn that takes
// y to -x, the move is (-1, 0, 0).
template <bool Weighted, bool Second>
void zphXM_LocalOffsetT<Weighted, Second>::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   Point3F offset = mOffset * this->weightAt(elapsed);
   if (!Second)
   {
      // The orientation used is the one current at this point of the update, so turns made by
      // earlier modifiers count and later ones do not. mulV turns a vector and ignores the
      // matrix's translation.
      params.orientation.mulV(offset);
      params.position += offset;
      return;
   }
   MatrixF frame(true);
   // Without a wrapper a default id is looked up instead, which keeps the rest of the path the
   // same for both cases.
   const zphConstraintId secondId = this->mWrapper ? this->mWrapper->getAimConstraintId() : zphConstraintId();
   zphConstraint* second = this->findConstraint(secondId);
   // The transform is asked for with the history span of the second position's definition, so the
   // turn uses the same lag setting as that definition. If no transform is delivered, the offset
   // is added along the world axes.
   if (second && second->getTransform(frame, aimLag(this->mWrapper)))
      frame.mulV(offset);
   params.position2 += offset;
}

// The body of updateParams is in this source file, so the combinations named in the header's
// typedefs are instantiated here; one left out would fail to link. The world offset needs no such
// list because its body is in the header.
template class zphXM_LocalOffsetT<false, false>;
template class zphXM_LocalOffsetT<true, false>;
template class zphXM_LocalOffsetT<false, true>;
template class zphXM_LocalOffsetT<true, true>;

// ---- Velocity offsets ---------------------------------------------------------------------------

zphXM_VelocityOffsetData::zphXM_VelocityOffsetData(const zphXM_VelocityOffsetData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), offsetFactor(source.offsetFactor), offsetPos2(source.offsetPos2),
     normalize(source.normalize)
{
}

void zphXM_VelocityOffsetData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_VelocityOffsetData D;
   addField("offsetFactor", TypeF32, Offset(offsetFactor, D));
   addField("offsetPos2", TypeBool, Offset(offsetPos2, D));
   addField("normalize", TypeBool, Offset(normalize, D));
}

void zphXM_VelocityOffsetData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(offsetFactor);
   // This flag travels as a whole byte, unlike the single bit used by the world and local offsets,
   // and unpackData reads a byte to match.
   stream->write(U8(offsetPos2 ? 1 : 0));
}

void zphXM_VelocityOffsetData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&offsetFactor);
   U8 flag = 0;
   stream->read(&flag);
   offsetPos2 = flag != 0;
   normalize = false;
}

zphXM_Base* zphXM_VelocityOffsetData::create(zphEffectWrapper* wrapper, bool)
{
   zphXM_VelocityOffsetData* data = dataForEffect(this, wrapper);
   if (data->offsetPos2)
      return data->hasDefaultTiming() ? (zphXM_Base*)new zphXM_VelocityOffset2_fixed(data, wrapper)
                                      : new zphXM_VelocityOffset2_weighted(data, wrapper);
   return data->hasDefaultTiming() ? (zphXM_Base*)new zphXM_VelocityOffset_fixed(data, wrapper)
                                   : new zphXM_VelocityOffset_weighted(data, wrapper);
}

// Remembers the id of the constraint to follow: the second position's for the Second forms,
// otherwise the position's. A failed lookup is reported once here, and later updates then do
// nothing.
template <bool Weighted, bool Second> void zphXM_VelocityOffsetT<Weighted, Second>::start(F32)
{
   if (this->mWrapper)
      mConstraint = Second ? this->mWrapper->getAimConstraintId() : this->mWrapper->getPosConstraintId();
   mFound = this->findConstraint(mConstraint) != nullptr;
   if (!mFound)
      Con::errorf("zphXM_VelocityOffset: failed to find a SceneObject derived constraint source.");
}

template <bool Weighted, bool Second>
void zphXM_VelocityOffsetT<Weighted, Second>::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   // The constraint and its object are looked up again on each update instead of being kept as
   // pointers, so an object that is no longer there simply means no move.
   zphConstraint* constraint = mFound ? this->findConstraint(mConstraint) : nullptr;
   SceneObject* object = constraint ? constraint->getSceneObject() : nullptr;
   if (!object)
      return;
   Point3F velocity = object->getVelocity();
   // Near standstill is judged per axis: a component counts as moving once its square exceeds
   // 0.0001, a speed of about 0.01. (0.005, 0.005, 0) is ignored, while (0.02, 0, 0) passes with
   // 0.0004. This also keeps a zero vector away from normalize.
   if (velocity.x * velocity.x <= 0.0001f && velocity.y * velocity.y <= 0.0001f && velocity.z * velocity.z <= 0.0001f)
      return;
   // Normalizing makes the distance depend on the factor and weight alone. For velocity (3, 4, 0),
   // factor 0.5 and weight 1, the move is (1.5, 2, 0) as given and (0.3, 0.4, 0) when normalized.
   if (mNormalize)
      velocity.normalize();
   (Second ? params.position2 : params.position) += velocity * (mFactor * this->weightAt(elapsed));
}

template class zphXM_VelocityOffsetT<false, false>;
template class zphXM_VelocityOffsetT<true, false>;
template class zphXM_VelocityOffsetT<false, true>;
template class zphXM_VelocityOffsetT<true, true>;

// ---- Pivot node offset --------------------------------------------------------------------------

zphXM_PivotNodeOffsetData::zphXM_PivotNodeOffsetData() : nodeName(StringTable->insert("")) {}

zphXM_PivotNodeOffsetData::zphXM_PivotNodeOffsetData(const zphXM_PivotNodeOffsetData& source, bool clone)
   : zphXM_BaseData(source, clone), nodeName(source.nodeName), nodeIsStatic(source.nodeIsStatic)
{
}

void zphXM_PivotNodeOffsetData::registerFields()
{
   Parent::registerFields();
   addField("nodeName", TypeString, Offset(nodeName, zphXM_PivotNodeOffsetData));
   addField("nodeIsStatic", TypeBool, Offset(nodeIsStatic, zphXM_PivotNodeOffsetData));
}

void zphXM_PivotNodeOffsetData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(nodeName, 255);
   stream->writeFlag(nodeIsStatic);
}

void zphXM_PivotNodeOffsetData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // The name is read back as a string table entry, which suits the StringTableEntry member and
   // means that no buffer has to be owned or freed here.
   nodeName = stream->readSTString(true);
   nodeIsStatic = stream->readFlag();
}

zphXM_Base* zphXM_PivotNodeOffsetData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_PivotNodeOffset(dataForEffect(this, wrapper), wrapper);
}

zphXM_PivotNodeOffset::zphXM_PivotNodeOffset(zphXM_PivotNodeOffsetData* data, zphEffectWrapper* wrapper)
   : zphXM_Base(data, wrapper), mNodeName(data->nodeName), mStatic(data->nodeIsStatic)
{
}

// Adds the negated node position, turned into the effect's orientation. For a node at (0, 0, 2)
// and no rotation the effect moves down by 2, which puts the node at the original position.
void zphXM_PivotNodeOffset::updateParams(F32, F32, zphXM_Params& params)
{
   // The lookup is repeated on each update until it succeeds, so a shape that becomes available
   // later is still picked up. Until then the pivot offset stays zero and the position is
   // unchanged.
   if (mNode < 0 && mWrapper)
      if (TSShape* shape = mWrapper->getTSShape())
         mNode = shape->findNodeByName(mNodeName);
   // A static node is measured once and its offset reused; any other node is measured on each
   // update so that the pivot follows its animation. The index is checked against the instance's
   // transforms before use.
   if (mNode >= 0 && (!mStatic || !mMeasured) && mWrapper)
      if (TSShapeInstance* instance = mWrapper->getTSShapeInstance())
         if (U32(mNode) < instance->mNodeTransforms.size())
         {
            mPivotOffset = -instance->mNodeTransforms[mNode].getPosition();
            mMeasured = true;
         }
   // Works on a copy because mulV changes its argument; turning the stored offset would add
   // another rotation with each update.
   Point3F offset = mPivotOffset;
   params.orientation.mulV(offset);
   params.position += offset;
}

// ---- Mounted image node -------------------------------------------------------------------------

zphXM_MountedImageNodeData::zphXM_MountedImageNodeData() : nodeName(StringTable->insert("")) {}

zphXM_MountedImageNodeData::zphXM_MountedImageNodeData(const zphXM_MountedImageNodeData& source, bool clone)
   : zphXM_BaseData(source, clone), imageSlot(source.imageSlot), nodeName(source.nodeName)
{
}

void zphXM_MountedImageNodeData::registerFields()
{
   Parent::registerFields();
   addField("imageSlot", TypeS32, Offset(imageSlot, zphXM_MountedImageNodeData));
   addField("nodeName", TypeString, Offset(nodeName, zphXM_MountedImageNodeData));
}

bool zphXM_MountedImageNodeData::badSlot(char* text, size_t size) const
{
   // The unsigned comparison catches negative slots as well: -1 becomes 4294967295, which is also
   // how the message prints it.
   if (U32(imageSlot) < U32(ShapeBase::MaxMountedImages))
      return false;
   std::snprintf(text, size, "zphXM_MountedImageNodeData(%s): imageSlot (%u) >= MaxMountedImages (%d)", nameOf(this),
                 U32(imageSlot), S32(ShapeBase::MaxMountedImages));
   return true;
}

bool zphXM_MountedImageNodeData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   char text[256];
   if (badSlot(text, sizeof(text)))
   {
      Con::errorf("%s", text);
      return false;
   }
   return true;
}

bool zphXM_MountedImageNodeData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // The refusal text goes straight into the caller's error buffer, whose size of 256 matches the
   // limit passed on.
   return !badSlot(errorBuffer, 256);
}

void zphXM_MountedImageNodeData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(imageSlot);
   stream->writeString(nodeName, 255);
}

void zphXM_MountedImageNodeData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&imageSlot);
   nodeName = stream->readSTString(true);
}

zphXM_Base* zphXM_MountedImageNodeData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_MountedImageNode(dataForEffect(this, wrapper), wrapper);
}

zphXM_MountedImageNode::zphXM_MountedImageNode(zphXM_MountedImageNodeData* data, zphEffectWrapper* wrapper)
   : zphXM_Base(data, wrapper), mSlot(U32(data->imageSlot)), mNodeName(data->nodeName)
{
}

// Tries the orientation constraint first and the position constraint second, and keeps the first
// whose object is a ShapeBase. With neither, mFound stays false and updateParams leaves the params
// alone.
void zphXM_MountedImageNode::start(F32)
{
   mFound = false;
   if (!mWrapper)
      return;
   for (const zphConstraintId id : {mWrapper->getOrientConstraintId(), mWrapper->getPosConstraintId()})
   {
      zphConstraint* constraint = findConstraint(id);
      if (constraint && dynamic_cast<ShapeBase*>(constraint->getSceneObject()))
      {
         mConstraint = id;
         mFound = true;
         return;
      }
   }
   Con::errorf("zphXM_MountedImageNode: failed to find a ShapeBase derived constraint source.");
}

void zphXM_MountedImageNode::updateParams(F32, F32, zphXM_Params& params)
{
   zphConstraint* constraint = mFound ? findConstraint(mConstraint) : nullptr;
   SceneObject* object = constraint ? constraint->getSceneObject() : nullptr;
   if (!object || mSlot >= U32(ShapeBase::MaxMountedImages))
      return;
   ShapeBase* shape = dynamic_cast<ShapeBase*>(object);
   // The node name is resolved only when the followed object's id changes, which avoids a search
   // by name, and a repeated error message, on each update.
   if (object->getId() != mLastSeen)
   {
      mLastSeen = object->getId();
      mNode = -1;
      // With an empty name, an empty slot or an image without a shape, the node stays -1 and no
      // error is logged; only a name that an existing shape lacks is reported.
      ShapeBaseImageData* image = shape && mNodeName[0] ? shape->getMountedImage(mSlot) : nullptr;
      TSShape* imageShape = image ? image->getShape() : nullptr;
      if (imageShape)
      {
         mNode = imageShape->findNodeByName(mNodeName);
         if (mNode < 0)
            Con::errorf("zphXM_MountedImageNode: failed to find nodeName, \"%s\".", mNodeName);
      }
   }
   if (!shape)
      return;
   MatrixF transform;
   shape->getImageTransformByNode(mSlot, mNode, &transform);
   // This replaces orientation and position instead of adding to them, so whatever earlier
   // modifiers did to these two is lost. Scale and the second position are kept.
   params.orientation = transform;
   params.position = transform.getPosition();
}
