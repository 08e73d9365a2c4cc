// The volume-light effect's datablock: its fields and network form.
#include "zph/ce/zphVolumeLightData.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mMathFn.h"

// Exposes a volume light's values to scripts and carries them from server to client. The
// subdivision counts pass through clampSubdivisions on both routes in: onAdd runs it on the values
// set before registration, unpackData on those read from a packet. packData and unpackData must
// handle the same values in the same order and width, since the stream carries no labels.
IMPLEMENT_CO_DATABLOCK(zphVolumeLightData);

zphVolumeLightData::zphVolumeLightData() : texture(StringTable->insert("")) {}

// Lists each value by hand, so a field added to the class must be added here too, or a copy gets
// its default instead of the source's value.
zphVolumeLightData::zphVolumeLightData(const zphVolumeLightData& source, bool clone)
   : qfLightObjectData(source, clone), texture(source.texture), lpDistance(source.lpDistance),
     shootDistance(source.shootDistance), xExtent(source.xExtent), yExtent(source.yExtent),
     subdivideU(source.subdivideU), subdivideV(source.subdivideV), footColour(source.footColour),
     tailColour(source.tailColour)
{
}

void zphVolumeLightData::registerFields()
{
   Parent::registerFields();
   typedef zphVolumeLightData D;
   addField("Texture", TypeFilename, Offset(texture, D));
   addField("lpDistance", TypeF32, Offset(lpDistance, D));
   addField("ShootDistance", TypeF32, Offset(shootDistance, D));
   addField("Xextent", TypeF32, Offset(xExtent, D));
   addField("Yextent", TypeF32, Offset(yExtent, D));
   addField("SubdivideU", TypeS32, Offset(subdivideU, D));
   addField("SubdivideV", TypeS32, Offset(subdivideV, D));
   addField("FootColour", TypeColorF, Offset(footColour, D));
   addField("TailColour", TypeColorF, Offset(tailColour, D));
}

// Holds both counts to the range in place: 0 becomes 1 and 300 becomes 256, while 32 stays.
void zphVolumeLightData::clampSubdivisions()
{
   subdivideU = mClamp(subdivideU, S32(MinSubdivisions), S32(MaxSubdivisions));
   subdivideV = mClamp(subdivideV, S32(MinSubdivisions), S32(MaxSubdivisions));
}

bool zphVolumeLightData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   clampSubdivisions();
   return true;
}

void zphVolumeLightData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(texture);
   stream->write(lpDistance);
   stream->write(shootDistance);
   stream->write(xExtent);
   stream->write(yExtent);
   stream->write(U32(subdivideU));
   stream->write(U32(subdivideV));
   stream->write(footColour);
   stream->write(tailColour);
}

void zphVolumeLightData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   texture = stream->readSTString();
   stream->read(&lpDistance);
   stream->read(&shootDistance);
   stream->read(&xExtent);
   stream->read(&yExtent);
   // The caps below only limit the top of the range; a count of 0 passes them and is raised to 1
   // by clampSubdivisions at the end.
   U32 u = 0, v = 0;
   stream->read(&u);
   stream->read(&v);
   // Read as unsigned: a count beyond the signed range is as far out of range as one above 256.
   subdivideU = S32(u > U32(MaxSubdivisions) ? U32(MaxSubdivisions) : u);
   subdivideV = S32(v > U32(MaxSubdivisions) ? U32(MaxSubdivisions) : v);
   stream->read(&footColour);
   stream->read(&tailColour);
   clampSubdivisions();
}
