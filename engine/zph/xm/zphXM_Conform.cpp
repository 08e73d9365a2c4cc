// The conform modifiers' datablocks, their network forms and the fitting itself.
#include "zph/xm/zphXM_Conform.h"

#include "collision/rayInfo.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"
#include "zph/zphConstraint.h"
#include "zph/zphEffectWrapper.h"
#include <algorithm>
#include <cstdio>

// Fits an effect to the ground or to the object it follows. The datablocks carry the settings over
// the network and create the modifiers, whose updateParams then runs on the effect's current
// parameters. The conform modifiers cast rays in their own side's container and rewrite position,
// and for ground conform also orientation; the altitude one reports heights to the wrapper as
// well. The sampler and box-adapt modifiers leave the parameters alone and set live factors on the
// wrapper, while the other two box modifiers shift the position by the followed object's world
// box.
IMPLEMENT_CO_DATABLOCK(zphXM_AltitudeConformData);
IMPLEMENT_CO_DATABLOCK(zphXM_GroundConformData);
IMPLEMENT_CO_DATABLOCK(zphXM_HeightSamplerData);
IMPLEMENT_CO_DATABLOCK(zphXM_BoxAdaptData);
IMPLEMENT_CO_DATABLOCK(zphXM_BoxConformData);
IMPLEMENT_CO_DATABLOCK(zphXM_BoxHeightOffsetData);

namespace
{
// The last three entries are second spellings of the plus faces, so "z" and "+z" both select
// PlusZ.
const EnumTable::Enums AlignmentEnums[] = {
   {zphXM_BoxConformData::PlusX, "+x"},  {zphXM_BoxConformData::MinusX, "-x"}, {zphXM_BoxConformData::PlusY, "+y"},
   {zphXM_BoxConformData::MinusY, "-y"}, {zphXM_BoxConformData::PlusZ, "+z"}, {zphXM_BoxConformData::MinusZ, "-z"},
   {zphXM_BoxConformData::PlusX, "x"},   {zphXM_BoxConformData::PlusY, "y"},  {zphXM_BoxConformData::PlusZ, "z"},
};
// The count must follow the number of entries above.
const EnumTable AlignmentTable(9, AlignmentEnums);

// Server and client objects live in separate containers, so a modifier must cast in the one of the
// side it runs on.
Container* containerFor(bool onServer)
{
   return onServer ? &gServerContainer : &gClientContainer;
}

/// The scene object of the wrapper's position constraint, or null.
SceneObject* followedObject(const zphXM_Base& modifier, zphEffectWrapper* wrapper,
                            zphConstraint* (*find)(const zphXM_Base&, zphConstraintId))
{
   // Null is passed along at each stage: no wrapper, no constraint found, or a constraint without
   // a scene object. Callers treat them all as nothing to follow.
   if (!wrapper)
      return nullptr;
   zphConstraint* constraint = find(modifier, wrapper->getPosConstraintId());
   return constraint ? constraint->getSceneObject() : nullptr;
}

/// A live factor of the wrapper, as "%g" text through the field's console type.
void setLiveFactor(zphEffectWrapper* wrapper, const char* field, F32 value)
{
   // "%g" keeps six significant digits, so 0.123456789 arrives as 0.123457. The field name goes
   // through the string table because field look-up works on interned names.
   char text[32];
   std::snprintf(text, sizeof(text), "%g", value);
   wrapper->setDataField(StringTable->insert(field), nullptr, text);
}
} // namespace

/// Gives the free helpers above the modifier's protected constraint look-up.
struct zphXM_ConformAccess : zphXM_Base
{
   static zphConstraint* find(const zphXM_Base& modifier, zphConstraintId id)
   {
      return static_cast<const zphXM_ConformAccess&>(modifier).findConstraint(id);
   }
};

// ---- Datablocks ---------------------------------------------------------------------------

zphXM_AltitudeConformData::zphXM_AltitudeConformData(const zphXM_AltitudeConformData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), height(source.height), conformToTerrain(source.conformToTerrain),
     conformToInteriors(source.conformToInteriors), freeze(source.freeze), interiorTypes(source.interiorTypes),
     terrainTypes(source.terrainTypes)
{
}

void zphXM_AltitudeConformData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_AltitudeConformData D;
   addField("height", TypeF32, Offset(height, D));
   addField("conformToTerrain", TypeBool, Offset(conformToTerrain, D));
   addField("conformToInteriors", TypeBool, Offset(conformToInteriors, D));
   addField("freeze", TypeBool, Offset(freeze, D));
   addField("interiorTypes", TypeS32, Offset(interiorTypes, D));
   addField("terrainTypes", TypeS32, Offset(terrainTypes, D));
}

// unpackData must read in exactly this order, with the three switches as single bits; a field
// added to one side alone shifts everything after it.
void zphXM_AltitudeConformData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(height);
   stream->writeFlag(conformToTerrain);
   stream->writeFlag(conformToInteriors);
   stream->writeFlag(freeze);
   stream->write(interiorTypes);
   stream->write(terrainTypes);
}

void zphXM_AltitudeConformData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&height);
   conformToTerrain = stream->readFlag();
   conformToInteriors = stream->readFlag();
   freeze = stream->readFlag();
   stream->read(&interiorTypes);
   stream->read(&terrainTypes);
}

zphXM_Base* zphXM_AltitudeConformData::create(zphEffectWrapper* wrapper, bool onServer)
{
   return new zphXM_AltitudeConform(dataForEffect(this, wrapper), wrapper, onServer);
}

zphXM_GroundConformData::zphXM_GroundConformData(const zphXM_GroundConformData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), height(source.height), conformToTerrain(source.conformToTerrain),
     conformToInteriors(source.conformToInteriors), conformOrientation(source.conformOrientation)
{
}

void zphXM_GroundConformData::registerFields()
{
   Parent::registerFields();
   typedef zphXM_GroundConformData D;
   addField("height", TypeF32, Offset(height, D));
   addField("conformToTerrain", TypeBool, Offset(conformToTerrain, D));
   addField("conformToInteriors", TypeBool, Offset(conformToInteriors, D));
   addField("conformOrientation", TypeBool, Offset(conformOrientation, D));
}

// The switches travel as whole bytes here, not as single bits as in the altitude datablock, so the
// reader has to fetch bytes too.
void zphXM_GroundConformData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(height);
   for (bool value : {conformToTerrain, conformToInteriors, conformOrientation})
      stream->write(U8(value ? 1 : 0));
}

void zphXM_GroundConformData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&height);
   for (bool* value : {&conformToTerrain, &conformToInteriors, &conformOrientation})
   {
      U8 byte = 0;
      stream->read(&byte);
      *value = byte != 0;
   }
}

zphXM_Base* zphXM_GroundConformData::create(zphEffectWrapper* wrapper, bool onServer)
{
   return new zphXM_GroundConform(dataForEffect(this, wrapper), wrapper, onServer);
}

// The side is not passed on, because the sampler casts no rays and needs no container.
zphXM_Base* zphXM_HeightSamplerData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_HeightSampler(dataForEffect(this, wrapper), wrapper);
}

zphXM_BoxAdaptData::zphXM_BoxAdaptData(const zphXM_BoxAdaptData& source, bool clone)
   : zphXM_WeightedBaseData(source, clone), scaleFactor(source.scaleFactor), dimensionRange(source.dimensionRange)
{
}

void zphXM_BoxAdaptData::registerFields()
{
   Parent::registerFields();
   addField("scaleFactor", TypeF32, Offset(scaleFactor, zphXM_BoxAdaptData));
   addField("dimensionRange", TypePoint2F, Offset(dimensionRange, zphXM_BoxAdaptData));
}

void zphXM_BoxAdaptData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(scaleFactor);
   stream->write(dimensionRange.x);
   stream->write(dimensionRange.y);
}

void zphXM_BoxAdaptData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&scaleFactor);
   stream->read(&dimensionRange.x);
   stream->read(&dimensionRange.y);
}

zphXM_Base* zphXM_BoxAdaptData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_BoxAdapt(dataForEffect(this, wrapper), wrapper);
}

zphXM_BoxConformData::zphXM_BoxConformData(const zphXM_BoxConformData& source, bool clone)
   : zphXM_BaseData(source, clone), boxAlignment(source.boxAlignment), mBadPacket(source.mBadPacket)
{
}

void zphXM_BoxConformData::registerFields()
{
   Parent::registerFields();
   addField("boxAlignment", TypeEnum, Offset(boxAlignment, zphXM_BoxConformData), 1, &AlignmentTable);
}

// A bad alignment packet is only noted while unpacking and turned into a failure here, on the
// client. When the parent fails, its own error text is kept.
bool zphXM_BoxConformData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (!server && mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphXM_BoxConformData::unpackData()");
      return false;
   }
   return true;
}

void zphXM_BoxConformData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(boxAlignment);
}

void zphXM_BoxConformData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&boxAlignment);
   // The value is later halved to index a position component, so it must stay within the six
   // faces: 7 would give index 3, past z. A bad value is replaced by MinusZ as well as flagged.
   if (!stream->isValid() || boxAlignment < PlusX || boxAlignment > MinusZ)
   {
      mBadPacket = true;
      boxAlignment = MinusZ;
   }
}

zphXM_Base* zphXM_BoxConformData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_BoxConform(dataForEffect(this, wrapper), wrapper);
}

zphXM_BoxHeightOffsetData::zphXM_BoxHeightOffsetData(const zphXM_BoxHeightOffsetData& source, bool clone)
   : zphXM_BaseData(source, clone), offset(source.offset)
{
}

void zphXM_BoxHeightOffsetData::registerFields()
{
   Parent::registerFields();
   addField("offset", TypePoint3F, Offset(offset, zphXM_BoxHeightOffsetData));
}

void zphXM_BoxHeightOffsetData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(offset);
}

void zphXM_BoxHeightOffsetData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&offset);
}

zphXM_Base* zphXM_BoxHeightOffsetData::create(zphEffectWrapper* wrapper, bool)
{
   return new zphXM_BoxHeightOffset(dataForEffect(this, wrapper), wrapper);
}

// ---- Altitude and ground conform ------------------------------------------------------------

zphXM_AltitudeConform::zphXM_AltitudeConform(zphXM_AltitudeConformData* data, zphEffectWrapper* wrapper, bool onServer)
   : zphXM_Weighting<true>(data, wrapper), mData(data), mContainer(containerFor(onServer)), mFreeze(data->freeze)
{
}

void zphXM_AltitudeConform::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   // Once frozen, no more rays are cast: the stored position is put back whatever the effect has
   // done since, and the altitudes are sent again unless they are negative.
   if (mFrozen)
   {
      if (mWrapper && mTerrainAltitude >= 0.0f)
         mWrapper->setTerrainAltitude(mTerrainAltitude);
      if (mWrapper && mInteriorAltitude >= 0.0f)
         mWrapper->setInteriorAltitude(mInteriorAltitude);
      params.position = mFrozenPosition;
      return;
   }
   const zphXM_AltitudeConformData& data = *mData;
   const U32 interiorTypes = U32(data.interiorTypes), terrainTypes = U32(data.terrainTypes);
   Point3F& p = params.position;
   // The 0.1 lift lets a point lying exactly on a surface still hit it. Surfaces higher than that
   // above the point are not found.
   const Point3F start(p.x, p.y, p.z + 0.1f), end(p.x, p.y, p.z - 10000.0f);
   RayInfo hit;
   // A miss leaves the position alone and does not freeze, so the next update tries again.
   if (!mContainer->castRay(start, end, terrainTypes | interiorTypes, &hit))
      return;
   // The nearest surface decides which kind the effect conforms to.
   const bool interior = hit.object && (hit.object->getType() & interiorTypes);
   RayInfo other;
   // The second ray looks only for the other kind, so that both altitudes can be known even though
   // only the nearest surface may move the effect.
   const bool otherHit = mContainer->castRay(start, end, interior ? terrainTypes : interiorTypes, &other);

   const F32 w = weightAt(elapsed);
   // p refers to the position that is overwritten below, so the starting height is kept here for
   // the altitude of the second surface.
   const F32 z0 = p.z;
   auto conformed = [&](F32 hitZ) {
      // The weight blends from the starting height to the target. With height 1, a hit at 4, a
      // start at 9 and weight 0.25, the target is 5 and the result 5 + 0.75 * 4 = 8; weight 1
      // gives 5.
      const F32 target = data.height + hitZ;
      return target + (1.0f - w) * (z0 - target);
   };
   const F32 z1 = conformed(hit.point.z);
   // The altitude is how far the blend would lower the effect: 1 in the example above, 4 at full
   // weight. It is recorded even when conforming to this kind is switched off and the position
   // stays.
   const F32 altitude = z0 - z1;
   if (interior)
   {
      mInteriorAltitude = altitude;
      if (data.conformToInteriors)
         p.z = z1;
   }
   else
   {
      mTerrainAltitude = altitude;
      if (data.conformToTerrain)
         p.z = z1;
   }
   if (otherHit)
      (interior ? mTerrainAltitude : mInteriorAltitude) = z0 - conformed(other.point.z);
   // Only altitudes measured in this update are passed on; a kind that was not hit leaves the
   // wrapper's value as it was.
   if (mWrapper)
   {
      if (interior || otherHit)
         mWrapper->setInteriorAltitude(mInteriorAltitude);
      if (!interior || otherHit)
         mWrapper->setTerrainAltitude(mTerrainAltitude);
   }
   // Freezing happens after the first update that hits something, with the weight of that moment
   // built into the stored position.
   if (mFreeze)
   {
      mFrozenPosition = p;
      mFrozen = true;
   }
}

zphXM_GroundConform::zphXM_GroundConform(zphXM_GroundConformData* data, zphEffectWrapper* wrapper, bool onServer)
   : zphXM_Weighting<true>(data, wrapper), mData(data), mContainer(containerFor(onServer))
{
}

void zphXM_GroundConform::updateParams(F32, F32 elapsed, zphXM_Params& params)
{
   const zphXM_GroundConformData& data = *mData;
   Point3F& p = params.position;
   RayInfo hit;
   bool found;
   if (data.conformToInteriors)
   {
      // The ray goes down from just above the point, and only if that misses, up from just below
      // it. Starting far overhead would land on roofs instead of the floor the effect stands on.
      const U32 mask = data.conformToTerrain ? TerrainObjectType | InteriorObjectType : InteriorObjectType;
      found = mContainer->castRay(Point3F(p.x, p.y, p.z + 0.1f), Point3F(p.x, p.y, p.z - 10000.0f), mask, &hit) ||
              mContainer->castRay(Point3F(p.x, p.y, p.z - 0.1f), Point3F(p.x, p.y, p.z + 10000.0f), mask, &hit);
   }
   else
   {
      // Terrain alone has no floors to tell apart, so one ray from high above finds it whether the
      // point is over or under the ground. With both switches off nothing is cast and found is
      // false.
      found = data.conformToTerrain && mContainer->castRay(Point3F(p.x, p.y, p.z + 10000.0f),
                                                          Point3F(p.x, p.y, p.z - 10000.0f), TerrainObjectType, &hit);
   }
   if (!found)
      return;
   const F32 w = weightAt(elapsed);
   // With height 0, a hit at 10, a start at 14 and weight 0.5 the result is 12.
   p.z = (data.height + hit.point.z) * w + (1.0f - w) * p.z;
   // The weight applies to the height only; the orientation below is replaced in full.
   if (!data.conformOrientation)
      return;
   // The surface normal becomes the up axis and the old forward axis is kept as nearly as the
   // slope allows. On flat ground, forward +Y crossed with up +Z gives side +X, and up crossed
   // with side gives +Y again.
   Point3F up = hit.normal;
   up.normalize();
   const Point3F forward = params.orientation.getColumn(1);
   Point3F side = mCross(forward, up);
   // A forward axis along the normal gives no side: the orientation stays as it was.
   if (side.len() < 1e-4f)
      return;
   // With side and up both of unit length and at right angles, ahead comes out at unit length
   // without normalizing.
   side.normalize();
   const Point3F ahead = mCross(up, side);
   params.orientation.setColumn(0, side);
   params.orientation.setColumn(1, ahead);
   params.orientation.setColumn(2, up);
}

// ---- Samplers and boxes -----------------------------------------------------------------

void zphXM_HeightSampler::updateParams(F32, F32, zphXM_Params& params)
{
   if (!mWrapper)
      return;
   zphConstraint* constraint = findConstraint(mWrapper->getPosConstraintId());
   Point3F c;
   if (!constraint || !constraint->getPosition(c))
      return;
   // The depth is how far the effect lies below its position constraint; an effect level with it
   // or above counts as 0. The factor falls from 1 at depth 0 through 0.5 at 0.25 to 0 at 0.5 and
   // beyond, shrinking and fading the effect together.
   const F32 depth = c.z > params.position.z ? c.z - params.position.z : 0.0f;
   const F32 f = std::min(std::max(1.0f - 2.0f * depth, 0.0f), 1.0f);
   setLiveFactor(mWrapper, "liveScaleFactor", f);
   setLiveFactor(mWrapper, "liveFadeFactor", f);
}

zphXM_BoxAdapt::zphXM_BoxAdapt(zphXM_BoxAdaptData* data, zphEffectWrapper* wrapper)
   : zphXM_Weighting<true>(data, wrapper), mScaleFactor(data->scaleFactor)
{
   // Both limits are raised to at least 0.001 and put in order, so a range given as (5, 2) works
   // as 2 to 5 and the size used later is always positive.
   F32 lo = std::max(data->dimensionRange.x, 0.001f), hi = std::max(data->dimensionRange.y, 0.001f);
   if (lo > hi)
      std::swap(lo, hi);
   mRange.set(lo, hi);
}

void zphXM_BoxAdapt::updateParams(F32, F32 elapsed, zphXM_Params&)
{
   SceneObject* object = followedObject(*this, mWrapper, zphXM_ConformAccess::find);
   // With no object to follow, the live factor keeps the value it was last given.
   if (!object)
      return;
   // The object's own box is used, not the world box, so turning the object does not change the
   // size. A box 2 wide and 3 deep at scale 1, within a range of 1 to 10, gives size 3 and, with
   // factor and weight 1, a live scale of 1.5.
   const Box3F& box = object->getObjBox();
   const Point3F& scale = object->getScale();
   const F32 width = (box.max.x - box.min.x) * scale.x, depth = (box.max.y - box.min.y) * scale.y;
   const F32 size = std::min(std::max(std::max(width, depth), mRange.x), mRange.y);
   setLiveFactor(mWrapper, "liveScaleFactor", mScaleFactor * weightAt(elapsed) * 0.5f * size);
}

void zphXM_BoxConform::updateParams(F32, F32, zphXM_Params& params)
{
   SceneObject* object = followedObject(*this, mWrapper, zphXM_ConformAccess::find);
   if (!object)
      return;
   const Box3F& box = object->getWorldBox();
   // The faces are numbered in plus and minus pairs per axis: MinusZ is 5, giving axis 2 and,
   // being odd, the box's lower side. Only that one component of the position is replaced.
   const U32 axis = U32(mAlignment) / 2;
   params.position[axis] = (mAlignment & 1) ? box.min[axis] : box.max[axis];
}

void zphXM_BoxHeightOffset::updateParams(F32, F32, zphXM_Params& params)
{
   // The full height of the world box is added to the current z, not the height of its top, so the
   // result depends on where earlier steps left the position.
   if (SceneObject* object = followedObject(*this, mWrapper, zphXM_ConformAccess::find))
      params.position.z += object->getWorldBox().max.z - object->getWorldBox().min.z;
   // The offset is added along the world axes, unturned by the orientation, and applies even when
   // there is no object.
   params.position += mOffset;
}
