// The zodiac datablock: its fields and flags word, its copies, its texture and its network form.
#include "zph/ce/zphZodiac.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include "zph/ce/zphZodiacMgr.h"
#include <algorithm>
#include <cmath>
#include <cstdio>

// Keeps a zodiac's switches in two forms, named fields for scripts and a packed flags word for
// drawing and the network, and converts between them. A field change rebuilds the word or, for the
// gradient range, the cosines; a copy or a received packet goes the other way and spreads the word
// over the fields. On a client unpackData only marks a bad packet; preload later reports it, or
// else loads the texture. Code that sets a switch directly must call fieldsToFlags before getFlags
// or a copy can see the change.
IMPLEMENT_CO_DATABLOCK(zphZodiacData);
ConsoleDatablockType(zphZodiacData)

bool zphZodiacData::smPreferDestinationGradients = false;

namespace
{
const EnumTable::Enums BlendEnums[] = {
   {zphZodiacData::BlendNormal, "normal"},
   {zphZodiacData::BlendAdditive, "additive"},
   {zphZodiacData::BlendSubtractive, "subtractive"},
};
const EnumTable BlendTable(3, BlendEnums);

/// The switches of the flags word and the fields they mirror.
struct FlagField
{
   U32 bit;
   bool zphZodiacData::*field;
};
// Both conversions walk this table, so a new switch needs a bit, a row here and a place in
// KnownBits; without the last, unpackData rejects packets that carry it.
const FlagField FlagFields[] = {
   {zphZodiacData::ShowOnTerrain, &zphZodiacData::showOnTerrain},
   {zphZodiacData::ShowOnInteriors, &zphZodiacData::showOnInteriors},
   {zphZodiacData::ShowInNonReflections, &zphZodiacData::showInNonReflections},
   {zphZodiacData::ShowInReflections, &zphZodiacData::showInReflections},
   {zphZodiacData::TrackOrientConstraint, &zphZodiacData::trackOrientConstraint},
   {zphZodiacData::ScaleVerticalRange, &zphZodiacData::scaleVerticalRange},
   {zphZodiacData::InvertGradientRange, &zphZodiacData::invertGradientRange},
   {zphZodiacData::UseGradientRange, &zphZodiacData::useGradientRange},
   {zphZodiacData::PreferDestinationGradients, &zphZodiacData::preferDestinationGradients},
   {zphZodiacData::InteriorIgnoreVertical, &zphZodiacData::interiorIgnoreVertical},
   {zphZodiacData::InteriorHorizontalOnly, &zphZodiacData::interiorHorizontalOnly},
   {zphZodiacData::InteriorIgnoreBackfaces, &zphZodiacData::interiorIgnoreBackfaces},
   {zphZodiacData::InteriorIgnoreOpaque, &zphZodiacData::interiorIgnoreOpaque},
   {zphZodiacData::InteriorIgnoreTransparent, &zphZodiacData::interiorIgnoreTransparent},
};
} // namespace

const EnumTable& zphZodiacBlendTable()
{
   return BlendTable;
}

zphZodiacData::zphZodiacData()
   : texture(StringTable->insert("")), preferDestinationGradients(smPreferDestinationGradients)
{
   // The default range of 0 to 45 degrees gives the cosines 0.7071 and 1; the order flips because
   // a cosine falls as its angle grows.
   MathUtils::gradientRangeToCos(gradientCos, gradientRange);
   // The preference may have turned on a switch that DefaultFlags lacks, so the word is rebuilt.
   fieldsToFlags();
}

zphZodiacData::zphZodiacData(const zphZodiacData& source, bool clone)
   : GameBaseData(source, clone), texture(source.texture), radius(source.radius),
     verticalRange(source.verticalRange), startAngle(source.startAngle), rotationRate(source.rotationRate),
     growInTime(source.growInTime), shrinkOutTime(source.shrinkOutTime), growthRate(source.growthRate),
     color(source.color), altitudeMax(source.altitudeMax), altitudeFalloff(source.altitudeFalloff),
     altitudeShrinks(source.altitudeShrinks), altitudeFades(source.altitudeFades), distanceMax(source.distanceMax),
     distanceFalloff(source.distanceFalloff), useGradientRange(source.useGradientRange),
     preferDestinationGradients(source.preferDestinationGradients), gradientRange(source.gradientRange),
     invertGradientRange(source.invertGradientRange), gradientCos(source.gradientCos), mTexture(source.mTexture),
     mFlags(source.mFlags), mBadPacket(source.mBadPacket)
{
   // Blend and the switches missing from the list above come from the copied word, so the source's
   // word must be current.
   flagsToFields();
}

void zphZodiacData::registerFields()
{
   Parent::registerFields();
   typedef zphZodiacData D;
   addField("texture", TypeFilename, Offset(texture, D));
   addField("radius", TypeF32, Offset(radius, D));
   addField("verticalRange", TypePoint2F, Offset(verticalRange, D));
   addField("scaleVerticalRange", TypeBool, Offset(scaleVerticalRange, D));
   addField("startAngle", TypeF32, Offset(startAngle, D));
   addField("rotationRate", TypeF32, Offset(rotationRate, D));
   addField("growInTime", TypeF32, Offset(growInTime, D));
   addField("shrinkOutTime", TypeF32, Offset(shrinkOutTime, D));
   addField("growthRate", TypeF32, Offset(growthRate, D));
   addField("color", TypeColorF, Offset(color, D));
   addField("blend", TypeEnum, Offset(blend, D), 1, &BlendTable);
   addField("showOnTerrain", TypeBool, Offset(showOnTerrain, D));
   addField("showOnInteriors", TypeBool, Offset(showOnInteriors, D));
   addField("showInReflections", TypeBool, Offset(showInReflections, D));
   addField("showInNonReflections", TypeBool, Offset(showInNonReflections, D));
   addField("trackOrientConstraint", TypeBool, Offset(trackOrientConstraint, D));
   addField("interiorHorizontalOnly", TypeBool, Offset(interiorHorizontalOnly, D));
   addField("interiorIgnoreVertical", TypeBool, Offset(interiorIgnoreVertical, D));
   addField("interiorIgnoreBackfaces", TypeBool, Offset(interiorIgnoreBackfaces, D));
   addField("interiorIgnoreOpaque", TypeBool, Offset(interiorIgnoreOpaque, D));
   addField("interiorIgnoreTransparent", TypeBool, Offset(interiorIgnoreTransparent, D));
   addField("altitudeMax", TypeF32, Offset(altitudeMax, D));
   addField("altitudeFalloff", TypeF32, Offset(altitudeFalloff, D));
   addField("altitudeShrinks", TypeBool, Offset(altitudeShrinks, D));
   addField("altitudeFades", TypeBool, Offset(altitudeFades, D));
   addField("distanceMax", TypeF32, Offset(distanceMax, D));
   addField("distanceFalloff", TypeF32, Offset(distanceFalloff, D));
   addField("useGradientRange", TypeBool, Offset(useGradientRange, D));
   addField("preferDestinationGradients", TypeBool, Offset(preferDestinationGradients, D));
   addField("gradientRange", TypePoint2F, Offset(gradientRange, D));
   addField("invertGradientRange", TypeBool, Offset(invertGradientRange, D));
}

bool zphZodiacData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // A falloff above its maximum is pulled down to it: distanceMax 30 with the default falloff of
   // 45 leaves both at 30, a sharp cut-off with no fading band.
   altitudeFalloff = std::min(altitudeFalloff, altitudeMax);
   distanceFalloff = std::min(distanceFalloff, distanceMax);
   return true;
}

void zphZodiacData::onFieldModified(const char* slotName)
{
   Parent::onFieldModified(slotName);
   static const StringTableEntry gradientRangeName = StringTable->insert("gradientRange");
   // The string table holds one entry per name, so comparing pointers compares names. The gradient
   // range has no bit in the flags word and no other field feeds the cosines, so one update or the
   // other is enough.
   if (StringTable->insert(slotName) == gradientRangeName)
      MathUtils::gradientRangeToCos(gradientCos, gradientRange);
   else
      fieldsToFlags();
}

bool zphZodiacData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // unpackData returns nothing, so the mark it left becomes an error here, before any texture is
   // loaded.
   if (!server && mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphZodiacData::unpackData()");
      return false;
   }
   if (!server)
      loadTexture();
   // Both parts must be zero for the default to apply: with radius 4, 0 0 becomes 4 4, but 0 2
   // stays 0 2.
   if (verticalRange.x == 0.0f && verticalRange.y == 0.0f)
      verticalRange.set(radius, radius);
   return true;
}

// A substitution may have changed the name, so the texture is fetched again; with no name the
// present handle is kept.
void zphZodiacData::onPerformSubstitutions()
{
   if (texture[0])
      loadTexture();
}

void zphZodiacData::loadTexture()
{
   if (texture[0])
      mTexture = TextureHandle(texture, TexBitmap, true);
   else
      mTexture = TextureHandle();
}

void zphZodiacData::fieldsToFlags()
{
   // The mask keeps a stray blend value out of the switch bits. Default switches with additive
   // blend give 0x2024C | 1 = 0x2024D.
   U32 flags = U32(blend) & BlendBits;
   for (const FlagField& entry : FlagFields)
      if (this->*entry.field)
         flags |= entry.bit;
   mFlags = flags;
}

// Overwrites blend and every switch in the table, so a clear bit turns its field off: a word of
// 0x5 means additive blend with showOnTerrain as the one switch on.
void zphZodiacData::flagsToFields()
{
   blend = S32(mFlags & BlendBits);
   for (const FlagField& entry : FlagFields)
      this->*entry.field = (mFlags & entry.bit) != 0;
}

// The result keeps the sign of the sum. With a factor of 1, 90 degrees per second for 5 seconds
// from 30 gives 480, so 120; -90 from 0 gives -450, so -90.
F32 zphZodiacData::calcRotationAngle(F32 elapsed, F32 rateFactor) const
{
   return std::fmod(rotationRate * elapsed * rateFactor + startAngle, 360.0f);
}

void zphZodiacData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // Picks up switches that were set without a call to onFieldModified.
   fieldsToFlags();
   stream->writeString(texture, 255);
   // The cosines travel in place of gradientRange, so a client never receives the degrees.
   // unpackData reads these floats in the same order.
   for (F32 value : {radius, verticalRange.x, verticalRange.y, gradientCos.x, gradientCos.y, startAngle, rotationRate,
                     growInTime, shrinkOutTime, growthRate})
      stream->write(value);
   stream->write(color);
   stream->write(mFlags);
   stream->write(altitudeMax);
   stream->write(altitudeFalloff);
   stream->writeFlag(altitudeShrinks);
   stream->writeFlag(altitudeFades);
   stream->write(distanceMax);
   stream->write(distanceFalloff);
}

void zphZodiacData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   texture = stream->readSTString(true);
   for (F32* value : {&radius, &verticalRange.x, &verticalRange.y, &gradientCos.x, &gradientCos.y, &startAngle,
                      &rotationRate, &growInTime, &shrinkOutTime, &growthRate})
      stream->read(value);
   stream->read(&color);
   stream->read(&mFlags);
   stream->read(&altitudeMax);
   stream->read(&altitudeFalloff);
   altitudeShrinks = stream->readFlag();
   altitudeFades = stream->readFlag();
   stream->read(&distanceMax);
   stream->read(&distanceFalloff);
   mTexture = TextureHandle();
   // Blend bits of 3 name no blend, and a bit outside KnownBits, such as 0x20, has no switch. The
   // word falls back to the defaults so that flagsToFields still spreads a valid one; the other
   // values stay as read.
   if (!stream->isValid() || (mFlags & BlendBits) == BlendBits || (mFlags & ~U32(KnownBits)))
   {
      mBadPacket = true;
      mFlags = DefaultFlags;
   }
   flagsToFields();
}
