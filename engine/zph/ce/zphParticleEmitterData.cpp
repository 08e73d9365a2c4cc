// The kit's particle emitter datablocks: path name resolution, the kinds' repairs and their
// network forms.
#include "zph/ce/zphParticleEmitterData.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mathTypes.h"
#include "zph/ce/zphPathData.h"
#include "zph/zphWire.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Turns the datablocks' path name texts into datablock pointers and ids, and carries the settings
// from server to client. On the server, onAdd resolves the names and packData sends the resulting
// ids, never the text. On a client, unpackData fills the ids and preload looks the datablocks up
// from them. A packet that can't be taken is only marked while it is read; onAdd and preload then
// refuse the datablock. Each packData and its unpackData must handle the same values in the same
// order and widths, the base's part first.
IMPLEMENT_CO_DATABLOCK(zphParticleEmitterData);
IMPLEMENT_CO_DATABLOCK(zphParticleEmitterVectorData);
IMPLEMENT_CO_DATABLOCK(zphParticleEmitterConeData);
IMPLEMENT_CO_DATABLOCK(zphParticleEmitterPathData);
IMPLEMENT_CO_DATABLOCK(zphParticleEmitterDiscData);
ConsoleDatablockType(zphParticleEmitterData)
ConsoleDatablockType(zphParticleEmitterVectorData)
ConsoleDatablockType(zphParticleEmitterConeData)
ConsoleDatablockType(zphParticleEmitterPathData)
ConsoleDatablockType(zphParticleEmitterDiscData)

namespace
{
const char* const InvalidData = "Invalid packet zphParticleEmitterData::unpackData()";
// Width of one id as pack writes it; unpack uses it to work out how many bits a list needs.
const U32 IdBits = 32;

// The rows follow the member order of Texts. The two lookup messages take a second argument, a
// word for the name and an integer for the id, so their placeholders must stay as they are.
const zphPathList::Texts TransformPathTexts = {
   "ParticleEmitterData(%s) transform paths string too long [> 255 chars].",
   "ParticleEmitterData(%s) invalid transform paths string.  No datablocks found",
   "ParticleEmitterData(%s) unable to find transform path datablock: %s",
   "ParticleEmitterData(%s) unable to find any transform path datablocks",
   "ParticleEmitterData(%s) unable to find transform path datablock: %d",
};

const zphPathList::Texts EmissionPathTexts = {
   "zphParticleEmitterPathData(%s) paths string too long [> 255 chars].",
   "zphParticleEmitterPathData(%s) invalid paths string.  No datablocks found",
   "zphParticleEmitterPathData(%s) unable to find path datablock: %s",
   "zphParticleEmitterPathData(%s) unable to find any path datablocks",
   "zphParticleEmitterPathData(%s) unable to find path datablock: %d",
};

const EnumTable::Enums PathOriginLabels[] = {
   {zphParticleEmitterPathData::OriginAtEmitter, "origin"},
   {zphParticleEmitterPathData::OriginAtPoint, "point"},
   {zphParticleEmitterPathData::OriginVector, "vector"},
   {zphParticleEmitterPathData::OriginTangent, "tangent"},
};
// The label count is passed apart from the array. A new origin needs a row above, a higher count
// here and a new upper bound in the path kind's unpackData.
const EnumTable PathOriginTable(4, PathOriginLabels);

/// The value truncated to an integer and held within 0..limit, for an unsigned field.
U32 clampedInt(F32 value, U32 limit)
{
   // Written as a negated test so that NaN, like zero and negative values, gives 0.
   if (!(value > 0.0f))
      return 0;
   // Tested before the conversion, because turning a float that U32 can't hold into an integer is
   // undefined.
   if (value >= F32(limit))
      return limit;
   return U32(value);
}
} // namespace

// ---- Path lists ------------------------------------------------------------------------------------------

bool zphPathList::resolveNames(const char* text, const char* owner, const Texts& texts)
{
   // Cleared before any check, so a failed call leaves both lists empty rather than holding
   // earlier results.
   paths.clear();
   ids.clear();
   // This bound is what lets a single word fit into the buffer below with its closing zero.
   if (std::strlen(text) > MaxText)
   {
      Con::errorf(texts.tooLong, owner);
      return false;
   }
   char word[MaxText + 1];
   bool anyWord = false;
   for (const char* at = text; *at;)
   {
      while (*at == ' ' || *at == '\t')
         at++;
      if (!*at)
         break;
      const char* end = at;
      while (*end && *end != ' ' && *end != '\t')
         end++;
      const size_t length = size_t(end - at);
      std::memcpy(word, at, length);
      word[length] = 0;
      at = end;
      anyWord = true;
      // The cast also rejects an object that exists under this name but is of another type. An
      // unknown word costs only a warning: with one good and one bad name the call still succeeds
      // with one path. A name given twice is kept twice.
      zphPathData* path = dynamic_cast<zphPathData*>(Sim::findObject(word));
      if (!path)
      {
         Con::warnf(texts.unknownName, owner, word);
         continue;
      }
      paths.push_back(path);
      ids.push_back(path->getId());
   }
   // Kept apart from the empty list check below, so that a text of blanks gets a different message
   // from one whose names were all unknown.
   if (!anyWord)
   {
      Con::warnf(texts.noWords, owner);
      return false;
   }
   if (paths.empty())
   {
      Con::warnf(texts.noneFound, owner);
      return false;
   }
   return true;
}

void zphPathList::resolveIds(const char* owner, const Texts& texts)
{
   paths.clear();
   // Survivors are gathered in a second list because ids is being walked. With ids 10, 11 and 12
   // and no path datablock for 11, both lists end with two entries, for 10 and 12.
   Vector<U32> found;
   for (const U32 id : ids)
   {
      zphPathData* path = dynamic_cast<zphPathData*>(Sim::findObject(SimObjectId(id)));
      if (!path)
      {
         Con::warnf(texts.unknownId, owner, S32(id));
         continue;
      }
      paths.push_back(path);
      found.push_back(id);
   }
   // The lists stay in step: a skipped id leaves both.
   ids = found;
}

void zphPathList::pack(BitStream* stream) const
{
   // A list made by resolveNames can't exceed the reader's MaxIds: 255 characters hold at most 128
   // words, as 128 single letters and 127 separators.
   stream->write(U32(ids.size()));
   for (const U32 id : ids)
      stream->write(id);
}

bool zphPathList::unpack(BitStream* stream)
{
   paths.clear();
   ids.clear();
   U32 count = 0;
   stream->read(&count);
   // Checked before the list is sized, so a corrupt count can't cause a large allocation. The
   // product is taken in 64 bits so it can't wrap; three ids need 96 bits. On failure the ids are
   // left unread, so whatever the caller reads next from the stream is meaningless.
   if (!stream->isValid() || count > MaxIds || U64(count) * IdBits > zphBitsLeft(stream))
      return false;
   ids.setSize(count);
   for (U32 i = 0; i < count; i++)
      stream->read(&ids[i]);
   return stream->isValid();
}

// ---- The common base -------------------------------------------------------------------------------------

zphParticleEmitterData::zphParticleEmitterData() : pathsTransform(StringTable->insert("")) {}

// The resolved lists are copied along with the text because a client's text is empty and the copy
// could not rebuild them from it. The bad packet mark is copied too, so a copy of a refused
// datablock is refused as well.
zphParticleEmitterData::zphParticleEmitterData(const zphParticleEmitterData& source, bool clone)
   : ParticleEmitterData(source, clone), fadeVelocity(source.fadeVelocity), fadeOffset(source.fadeOffset),
     vector(source.vector), vectorIsWorld(source.vectorIsWorld), pathsTransform(source.pathsTransform),
     transformPaths(source.transformPaths), mBadPacket(source.mBadPacket)
{
}

// The resolved list is not a field: scripts set the text, and the list follows when onAdd or
// onPerformSubstitutions resolves it.
void zphParticleEmitterData::registerFields()
{
   Parent::registerFields();
   typedef zphParticleEmitterData D;
   addField("fadeVelocity", TypeBool, Offset(fadeVelocity, D));
   addField("fadeOffset", TypeBool, Offset(fadeOffset, D));
   addField("vector", TypePoint3F, Offset(vector, D));
   addField("vectorIsWorld", TypeBool, Offset(vectorIsWorld, D));
   addField("pathsTransform", TypeString, Offset(pathsTransform, D));
}

bool zphParticleEmitterData::reportBadPacket(char* errorBuffer) const
{
   if (!mBadPacket)
      return false;
   // The size matches the 256 character buffer preload receives. onAdd has no buffer and passes
   // null, which sends the text to the console.
   if (errorBuffer)
      std::snprintf(errorBuffer, 256, "%s", InvalidData);
   else
      Con::errorf("%s", InvalidData);
   return true;
}

bool zphParticleEmitterData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (reportBadPacket(nullptr))
      return false;
   // An unset text is accepted, but a set text that yields no path at all makes the add fail.
   if (pathsTransform && pathsTransform[0])
      return transformPaths.resolveNames(pathsTransform, displayName(), TransformPathTexts);
   return true;
}

bool zphParticleEmitterData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (reportBadPacket(errorBuffer))
      return false;
   // Gives no result: an id that can't be found is dropped with a warning and preload still
   // succeeds.
   transformPaths.resolveIds(displayName(), TransformPathTexts);
   return true;
}

void zphParticleEmitterData::onPerformSubstitutions()
{
   Parent::onPerformSubstitutions();
   // A client receives ids and no text: its lists stay as they were resolved.
   if (pathsTransform && pathsTransform[0])
      transformPaths.resolveNames(pathsTransform, displayName(), TransformPathTexts);
}

void zphParticleEmitterData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeFlag(fadeVelocity);
   stream->writeFlag(fadeOffset);
   stream->write(vector.x);
   stream->write(vector.y);
   stream->write(vector.z);
   stream->writeFlag(vectorIsWorld);
   transformPaths.pack(stream);
}

void zphParticleEmitterData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   fadeVelocity = stream->readFlag();
   fadeOffset = stream->readFlag();
   stream->read(&vector.x);
   stream->read(&vector.y);
   stream->read(&vector.z);
   vectorIsWorld = stream->readFlag();
   // Assigned rather than combined, so this read replaces an earlier mark. A derived kind must add
   // its own failures after calling this method.
   mBadPacket = !transformPaths.unpack(stream);
}

// ---- Cone ------------------------------------------------------------------------------------------------

zphParticleEmitterConeData::zphParticleEmitterConeData(const zphParticleEmitterConeData& source, bool clone)
   : zphParticleEmitterData(source, clone), spreadMin(source.spreadMin), spreadMax(source.spreadMax)
{
}

void zphParticleEmitterConeData::registerFields()
{
   Parent::registerFields();
   addField("spreadMin", TypeF32, Offset(spreadMin, zphParticleEmitterConeData));
   addField("spreadMax", TypeF32, Offset(spreadMax, zphParticleEmitterConeData));
}

bool zphParticleEmitterConeData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (spreadMin < 0.0f)
   {
      Con::warnf("ParticleEmitterData(%s) spreadMin < 0.0", displayName());
      spreadMin = 0.0f;
   }
   if (spreadMax > 180.0f)
   {
      Con::warnf("ParticleEmitterData(%s) spreadMax > 180.0f", displayName());
      spreadMax = 180.0f;
   }
   // The final cap is applied without a warning, so 180 and 179.8 both become 179.5. It comes
   // before the comparison: a spreadMin of 200 with a spreadMax of 90 first drops to 179.5 and
   // then, with a warning, to 90.
   spreadMax = std::min(spreadMax, 179.5f);
   spreadMin = std::min(spreadMin, 179.5f);
   if (spreadMin > spreadMax)
   {
      Con::warnf("ParticleEmitterData(%s) spreadMin > spreadMax", displayName());
      spreadMin = spreadMax;
   }
   return true;
}

void zphParticleEmitterConeData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The fraction is dropped, not rounded: 22.8 travels as 22 and 179.5 as 179. Truncation can't
   // put an ordered pair out of order.
   stream->writeInt(clampedInt(spreadMin, 180), AngleBits);
   stream->writeInt(clampedInt(spreadMax, 180), AngleBits);
}

void zphParticleEmitterConeData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // Eight bits can carry up to 255; the caps in onAdd bring such an angle down to 179.5.
   spreadMin = F32(stream->readInt(AngleBits));
   spreadMax = F32(stream->readInt(AngleBits));
}

// ---- Path ------------------------------------------------------------------------------------------------

zphParticleEmitterPathData::zphParticleEmitterPathData() : paths(StringTable->insert("")) {}

zphParticleEmitterPathData::zphParticleEmitterPathData(const zphParticleEmitterPathData& source, bool clone)
   : zphParticleEmitterData(source, clone), paths(source.paths), pathOrigin(source.pathOrigin),
     groundConform(source.groundConform), groundConformTerrain(source.groundConformTerrain),
     groundConformInteriors(source.groundConformInteriors), groundConformHeight(source.groundConformHeight),
     emissionPaths(source.emissionPaths)
{
}

void zphParticleEmitterPathData::registerFields()
{
   Parent::registerFields();
   typedef zphParticleEmitterPathData D;
   addField("paths", TypeString, Offset(paths, D));
   addField("pathOrigin", TypeEnum, Offset(pathOrigin, D), 1, &PathOriginTable);
   addField("groundConform", TypeBool, Offset(groundConform, D));
   addField("groundConformTerrain", TypeBool, Offset(groundConformTerrain, D));
   addField("groundConformInteriors", TypeBool, Offset(groundConformInteriors, D));
   addField("groundConformHeight", TypeF32, Offset(groundConformHeight, D));
}

bool zphParticleEmitterPathData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Only the lists are filled here; the number of particles per ejection is set in preload.
   if (paths && paths[0])
      return emissionPaths.resolveNames(paths, displayName(), EmissionPathTexts);
   return true;
}

bool zphParticleEmitterPathData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   emissionPaths.resolveIds(displayName(), EmissionPathTexts);
   // Must follow resolveIds, which may shorten the list: three ids with one missing give two
   // sources.
   countEmissionSources();
   return true;
}

void zphParticleEmitterPathData::onPerformSubstitutions()
{
   Parent::onPerformSubstitutions();
   if (paths && paths[0])
      emissionPaths.resolveNames(paths, displayName(), EmissionPathTexts);
   // Outside the condition, so that on a client, where the text is empty, the count still comes
   // from the list already resolved.
   countEmissionSources();
}

void zphParticleEmitterPathData::packData(BitStream* stream)
{
   Parent::packData(stream);
   emissionPaths.pack(stream);
   stream->write(U32(pathOrigin));
   stream->writeFlag(groundConform);
   stream->writeFlag(groundConformTerrain);
   stream->writeFlag(groundConformInteriors);
   stream->write(groundConformHeight);
}

void zphParticleEmitterPathData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // The result is held back so the remaining values are still read in the order packData wrote
   // them.
   const bool listRead = emissionPaths.unpack(stream);
   U32 origin = 0;
   stream->read(&origin);
   // Limited even though the packet will be refused, so pathOrigin never holds a value outside the
   // enum. An origin of 7 is stored as 3 and marks the packet bad; a negative one arrives as a
   // huge unsigned value and ends the same way.
   pathOrigin = S32(std::min(origin, U32(OriginTangent)));
   groundConform = stream->readFlag();
   groundConformTerrain = stream->readFlag();
   groundConformInteriors = stream->readFlag();
   stream->read(&groundConformHeight);
   // Combined with the mark the base has just set, so a failed transform path list isn't forgotten
   // when this part reads well.
   mBadPacket |= !listRead || origin > OriginTangent;
}

// ---- Disc ------------------------------------------------------------------------------------------------

zphParticleEmitterDiscData::zphParticleEmitterDiscData(const zphParticleEmitterDiscData& source, bool clone)
   : zphParticleEmitterData(source, clone), radiusMin(source.radiusMin), radiusMax(source.radiusMax)
{
}

void zphParticleEmitterDiscData::registerFields()
{
   Parent::registerFields();
   addField("radiusMin", TypeF32, Offset(radiusMin, zphParticleEmitterDiscData));
   addField("radiusMax", TypeF32, Offset(radiusMax, zphParticleEmitterDiscData));
}

void zphParticleEmitterDiscData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The largest 16 bit value, 65535, which makes 655.35 the largest radius that can be sent. A
   // radius of 700 arrives as 655.35, 0.129 as 0.12 and a negative one as 0.
   const U32 limit = (1u << RadiusBits) - 1;
   stream->writeInt(clampedInt(radiusMin * RadiusScale, limit), RadiusBits);
   stream->writeInt(clampedInt(radiusMax * RadiusScale, limit), RadiusBits);
}

void zphParticleEmitterDiscData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // Converted to float before the division, which would otherwise drop the hundredths: 150 gives
   // 1.5, not 1.
   radiusMin = F32(stream->readInt(RadiusBits)) / RadiusScale;
   radiusMax = F32(stream->readInt(RadiusBits)) / RadiusScale;
}
