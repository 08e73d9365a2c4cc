// qfMissionLightingFilter and its datablock: fields, wire forms, the client set and the tint
// that every light owner applies.
#include "lightingSystem/qfMissionLightingFilter.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/fx/fxWire.h"
#include "math/mMathFn.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include <cmath>
#include <cstdio>

// Turns the values of a filter datablock into a tint on the colours of lights. The datablock's
// floats are tested for finiteness when it is added and again after it arrives over the network,
// where unpackData records the verdict and preload reports it. On the client the filter object
// joins a shared set while it is registered; applyToLight searches that set by zone and hands the
// chosen datablock to filter, which overwrites the caller's two colours in place. Each pack method
// and its unpack partner must keep the same order and widths of values.
IMPLEMENT_CO_DATABLOCK(qfMissionLightingFilterData);
IMPLEMENT_CO_NETOBJECT(qfMissionLightingFilter);

namespace
{
const char* const InvalidUpdate = "Invalid packet qfMissionLightingFilter::unpackUpdate()";

/// 0..1, and 0 for NaN: finite but extreme datablock values can overflow the products (inf x 0).
F32 unitChannel(F32 value)
{
   // NaN fails the first comparison and so takes the 0 branch; 1.7 gives 1 and -0.2 gives 0. The
   // form of the test matters, since asking value <= 0 first would let NaN through.
   return value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

void multiply(ColorF& c, F32 r, F32 g, F32 b, F32 a = 1.0f)
{
   c.set(unitChannel(c.red * r), unitChannel(c.green * g), unitChannel(c.blue * b), unitChannel(c.alpha * a));
}
} // namespace

// ---- qfMissionLightingFilterData ------------------------------------------------------------------

qfMissionLightingFilterData::qfMissionLightingFilterData() = default;

void qfMissionLightingFilterData::registerFields()
{
   Parent::registerFields();
   addField("CinematicFilter", TypeBool, Offset(cinematicFilter, qfMissionLightingFilterData));
   addField("LightingIntensity", TypeF32, Offset(lightingIntensity, qfMissionLightingFilterData));
   addField("LightingFilter", TypeColorF, Offset(lightingFilter, qfMissionLightingFilterData));
   addField("CinematicFilterAmount", TypeF32, Offset(cinematicFilterAmount, qfMissionLightingFilterData));
   addField("CinematicFilterReferenceIntensity", TypeF32,
            Offset(cinematicFilterReferenceIntensity, qfMissionLightingFilterData));
   addField("CinematicFilterReferenceColor", TypeColorF,
            Offset(cinematicFilterReferenceColor, qfMissionLightingFilterData));
}

const char* qfMissionLightingFilterData::firstNonFiniteField() const
{
   if (!std::isfinite(lightingIntensity))
      return "LightingIntensity";
   if (!fxFiniteColour(lightingFilter))
      return "LightingFilter";
   if (!std::isfinite(cinematicFilterAmount))
      return "CinematicFilterAmount";
   if (!std::isfinite(cinematicFilterReferenceIntensity))
      return "CinematicFilterReferenceIntensity";
   if (!fxFiniteColour(cinematicFilterReferenceColor))
      return "CinematicFilterReferenceColor";
   return nullptr;
}

bool qfMissionLightingFilterData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (const char* field = firstNonFiniteField())
   {
      Con::errorf("qfMissionLightingFilterData(%s)::onAdd() - %s is not finite; the datablock is refused.",
                  getName() ? getName() : getIdString(), field);
      return false;
   }
   return true;
}

void qfMissionLightingFilterData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The flag travels as a whole byte, and unpackData takes any nonzero byte as true.
   stream->write(U8(cinematicFilter));
   stream->write(fxFinite(lightingIntensity, 1.0f));
   fxWriteColour(stream, lightingFilter);
   stream->write(fxFinite(cinematicFilterAmount, 1.0f));
   stream->write(fxFinite(cinematicFilterReferenceIntensity, 1.0f));
   fxWriteColour(stream, cinematicFilterReferenceColor);
}

void qfMissionLightingFilterData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   U8 cinematic = 0;
   stream->read(&cinematic);
   cinematicFilter = cinematic != 0;
   stream->read(&lightingIntensity);
   stream->readColorF(&lightingFilter);
   stream->read(&cinematicFilterAmount);
   stream->read(&cinematicFilterReferenceIntensity);
   stream->readColorF(&cinematicFilterReferenceColor);
   // The verdict is only stored here, because this method returns nothing; preload turns it into
   // an error text. It is worked out anew on every unpack, so a good packet clears an earlier bad
   // one.
   mBadPacket = !stream->isValid() || firstNonFiniteField() != nullptr;
}

bool qfMissionLightingFilterData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet qfMissionLightingFilterData::unpackData()");
      return false;
   }
   return true;
}

// ---- qfMissionLightingFilter ---------------------------------------------------------------------------

qfMissionLightingFilter::qfMissionLightingFilter()
{
   mTypeMask |= StaticObjectType | StaticTSObjectType | StaticRenderedObjectType;
   // Clients tint lights from their own copies of the filter, so it has to be ghosted wherever the
   // viewer stands.
   mNetFlags |= Ghostable | ScopeAlways;
   mObjectBox.set(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
}

bool qfMissionLightingFilter::onAdd()
{
   if (!Parent::onAdd())
      return false;
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   addToScene();
   if (isClientObject())
      Sim::getqfMissionLightingFilterSet()->addObject(this);
   return true;
}

void qfMissionLightingFilter::onRemove()
{
   // Leaves the set first, so that applyToLight can no longer pick a filter that is being taken
   // out of the scene.
   if (isClientObject())
      Sim::getqfMissionLightingFilterSet()->removeObject(this);
   removeFromScene();
   Parent::onRemove();
}

bool qfMissionLightingFilter::onNewDataBlock(GameBaseData* dataBlock)
{
   qfMissionLightingFilterData* data = dynamic_cast<qfMissionLightingFilterData*>(dataBlock);
   // A datablock of another class is refused before the parent sees it, and mFilterData keeps its
   // former value on either failure.
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mFilterData = data;
   scriptOnNewDataBlock();
   return true;
}

void qfMissionLightingFilter::setTransform(const MatrixF& transform)
{
   Parent::setTransform(transform);
   setMaskBits(TransformMask);
}

U32 qfMissionLightingFilter::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 result = Parent::packUpdate(connection, mask, stream);
   // Written without a test of the mask, so unpackUpdate reads it unconditionally; TransformMask
   // only serves to trigger an update.
   stream->writeAffineTransform(mObjectToWorld);
   return result;
}

void qfMissionLightingFilter::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   MatrixF transform;
   // A transform that can't be read leaves the object where it was and reports the error through
   // the connection.
   if (!fxReadAffineTransform(stream, &transform))
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   setTransform(transform);
   setRenderTransform(transform);
}

S32 qfMissionLightingFilter::getZone() const
{
   const SceneZoneRef* first = getZoneRefs();
   return first ? first->zone : -1;
}

void qfMissionLightingFilter::filter(const qfMissionLightingFilterData& data, ColorF& colour, ColorF& ambient)
{
   const ColorF& tint = data.lightingFilter;
   const F32 intensity = data.lightingIntensity;
   // The factors are taken by value before the loop, and each product is clamped to 0..1. An
   // intensity of 2 with a white tint turns 0.3 into 0.6, but 0.7 into 1.
   const ColorF k(intensity * tint.red, intensity * tint.green, intensity * tint.blue, intensity * tint.alpha);
   for (ColorF* c : {&colour, &ambient})
      multiply(*c, k.red, k.green, k.blue, k.alpha);
   if (!data.cinematicFilter)
      return;
   const ColorF& ref = data.cinematicFilterReferenceColor;
   // Sums the six already tinted and clamped channels, less the reference brightness. With the
   // default reference and intensity 1 the reference is 3, so a 0.2 grey light without ambient
   // gives 0.6 - 3 = -2.4.
   F32 s = (colour.red + colour.green + colour.blue + ambient.red + ambient.green + ambient.blue) -
           intensity * data.cinematicFilterReferenceIntensity * (ref.red + ref.green + ref.blue);
   // Only the bright side is damped to a quarter, so a light above the reference shifts hue less
   // than one as far below it.
   if (s > 0.0f)
      s *= 0.25f;
   const F32 t = s * 0.1f * data.cinematicFilterAmount;
   // For s = -2.4 and amount 1, t is -0.24: red is scaled by 1.24, green by 0.88 and blue by 0.76.
   // Green drops for either sign of t.
   const F32 g = 1.0f - mFabs(t) / 2.0f;
   multiply(colour, 1.0f - t, g, 1.0f + t);
   multiply(ambient, 1.0f - t, g, 1.0f + t);
}

void qfMissionLightingFilter::applyToLight(ColorF& colour, ColorF& ambient, S32 zone)
{
   SimSet* filters = Sim::getqfMissionLightingFilterSet();
   if (!filters)
      return;
   qfMissionLightingFilter* chosen = nullptr;
   qfMissionLightingFilter* outdoors = nullptr;
   // The search stops at the first filter of the light's own zone, whereas a later outdoors filter
   // replaces an earlier one. With filters in zones 0, 3 and 0, a light in zone 3 takes the second
   // and a light in zone 5 takes the third.
   for (U32 i = 0; i < filters->size() && !chosen; i++)
   {
      qfMissionLightingFilter* candidate = dynamic_cast<qfMissionLightingFilter*>(filters->at(i));
      if (!candidate)
         continue;
      const S32 filterZone = candidate->getZone();
      if (filterZone == zone)
         chosen = candidate;
      else if (filterZone == 0)
         outdoors = candidate;
   }
   if (!chosen)
      chosen = outdoors;
   // A chosen filter without a datablock leaves the colours as they are; no other filter is tried
   // in its place.
   if (chosen && chosen->mFilterData)
      filter(*chosen->mFilterData, colour, ambient);
}
