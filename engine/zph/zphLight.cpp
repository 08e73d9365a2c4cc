// The light effect's datablock, its network form, and the client light object.
#include "zph/zphLight.h"

#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/gameConnection.h"
#include "math/mathTypes.h"
#include "zph/zephrane.h"

#include <cstdio>

IMPLEMENT_CO_DATABLOCK(zphLightData);
ConsoleDatablockType(zphLightData)
IMPLEMENT_CONOBJECT(zphLight);

namespace
{
// One row for each type below TypeCount, the same range that unpackData accepts.
const EnumTable::Enums LightTypeEnums[] = {
   {LightRecord::Point, "Point"},
   {LightRecord::Spot, "Spot"},
   {LightRecord::Vector, "Vector"},
   {LightRecord::Ambient, "Ambient"},
   {LightRecord::StaticPoint, "QFStaticPoint"},
   {LightRecord::StaticSpot, "QFStaticSpot"},
};
const EnumTable LightTypeTable(zphLightData::TypeCount, LightTypeEnums);

void writeRGB(BitStream* stream, const ColorF& colour)
{
   stream->write(colour.red);
   stream->write(colour.green);
   stream->write(colour.blue);
}

void readRGB(BitStream* stream, ColorF& colour)
{
   stream->read(&colour.red);
   stream->read(&colour.green);
   stream->read(&colour.blue);
   // Alpha is not on the wire, so it is set here rather than left at whatever the record held
   // before.
   colour.alpha = 1.0f;
}

void writeBool(BitStream* stream, bool value)
{
   // A boolean takes a whole byte here, not one bit as writeFlag would; readBool must stay its
   // counterpart.
   stream->write(U8(value ? 1 : 0));
}

bool readBool(BitStream* stream)
{
   U8 value = 0;
   stream->read(&value);
   return value != 0;
}
} // namespace

// ---- zphLightData ------------------------------------------------------------------------------

zphLightData::zphLightData()
{
   light.type = LightRecord::Point;
   light.radius = 0.0f;
   light.castsShadows = false;
   light.lightingModelName = StringTable->insert("QF - Near Linear (Glowmere)");
}

// The bad-packet mark is copied along, so a copy of a refused datablock is refused by preload as
// well.
zphLightData::zphLightData(const zphLightData& source, bool clone)
   : GameBaseData(source, clone), light(source.light), madeForLegacyLighting(source.madeForLegacyLighting),
     mBadPacket(source.mBadPacket)
{
}

void zphLightData::registerFields()
{
   Parent::registerFields();
   typedef zphLightData D;
   addField("type", TypeEnum, Offset(light.type, D), 1, &LightTypeTable);
   addField("direction", TypePoint3F, Offset(light.direction, D));
   addField("color", TypeColorF, Offset(light.colour, D));
   addField("ambientColor", TypeColorF, Offset(light.ambient, D));
   addField("radius", TypeF32, Offset(light.radius, D));
   // This switch is not sent: the server's preload has already applied it to the colour that
   // clients receive.
   addField("madeForLegacyLighting", TypeBool, Offset(madeForLegacyLighting, D));
   addField("qfSpotAngle", TypeF32, Offset(light.spotAngle, D));
   addField("qfCastsShadows", TypeBool, Offset(light.castsShadows, D));
   addField("qfLocalAmbientAmount", TypeF32, Offset(light.localAmbientAmount, D));
   addField("qfSmoothSpotLight", TypeBool, Offset(light.smoothSpotLight, D));
   addField("qfDoubleSidedAmbient", TypeBool, Offset(light.doubleSidedAmbient, D));
   addField("qfUseNormals", TypeBool, Offset(light.useNormals, D));
   addField("qfDiffuseRestrictZone", TypeBool, Offset(light.diffuseRestrictZone, D));
   addField("qfAmbientRestrictZone", TypeBool, Offset(light.ambientRestrictZone, D));
   addField("qfLightingModelName", TypeString, Offset(light.lightingModelName, D));
}

void zphLightData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // Nothing on the wire names the values, so unpackData must read the same ones in the same order
   // and width. A field added here has to be added there at the same place.
   stream->writeInt(U32(light.type), TypeBits);
   stream->write(light.direction.x);
   stream->write(light.direction.y);
   stream->write(light.direction.z);
   writeRGB(stream, light.colour);
   writeRGB(stream, light.ambient);
   stream->write(light.radius);
   stream->write(light.spotAngle);
   writeBool(stream, light.castsShadows);
   stream->write(light.localAmbientAmount);
   writeBool(stream, light.smoothSpotLight);
   writeBool(stream, light.doubleSidedAmbient);
   stream->writeString(light.lightingModelName);
   writeBool(stream, light.useNormals);
   writeBool(stream, light.diffuseRestrictZone);
   writeBool(stream, light.ambientRestrictZone);
}

void zphLightData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   const U32 type = stream->readInt(TypeBits);
   // Three bits hold 6 and 7 too, which no light is.
   mBadPacket = type >= U32(TypeCount);
   // A bad type is replaced by a valid one so that the record never holds a value outside the
   // table, while the mark makes preload fail.
   light.type = mBadPacket ? S32(LightRecord::Point) : S32(type);
   stream->read(&light.direction.x);
   stream->read(&light.direction.y);
   stream->read(&light.direction.z);
   readRGB(stream, light.colour);
   readRGB(stream, light.ambient);
   stream->read(&light.radius);
   stream->read(&light.spotAngle);
   light.castsShadows = readBool(stream);
   stream->read(&light.localAmbientAmount);
   light.smoothSpotLight = readBool(stream);
   light.doubleSidedAmbient = readBool(stream);
   // Read as a string table entry, since the record keeps just the pointer and the text must
   // outlive this call.
   light.lightingModelName = stream->readSTString();
   light.useNormals = readBool(stream);
   light.diffuseRestrictZone = readBool(stream);
   light.ambientRestrictZone = readBool(stream);
}

bool zphLightData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // unpackData has no return value to report a failure with, so its verdict waits in the mark
   // until here.
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphLightData::unpackData()");
      return false;
   }
   if (server)
   {
      // Changed in place, alpha and the ambient colour left alone: (1, 0.8, 0.2) is sent as (0.5,
      // 0.4, 0.1).
      if (madeForLegacyLighting)
      {
         light.colour.red *= 0.5f;
         light.colour.green *= 0.5f;
         light.colour.blue *= 0.5f;
      }
      light.lightingModelName = Zephrane::mapLightingModeName(light.lightingModelName);
   }
   return true;
}

// ---- zphLight ----------------------------------------------------------------------------------

zphLight::zphLight()
{
   // Only ever on one client: a client object from construction, never ghosted itself.
   mNetFlags = (mNetFlags & ~U32(Ghostable | ScopeAlways)) | IsGhost;
}

bool zphLight::onAdd()
{
   GameConnection* connection = GameConnection::getServerConnection();
   // Checked before the base is added, so this failure leaves nothing to undo.
   if (!connection)
      return false;
   // A datablock named before the object was added is taken here: a ghost's base never reads it.
   if (!mLightData && (!mDataBlock || !onNewDataBlock(mDataBlock)))
      return false;
   if (!Parent::onAdd())
      return false;
   // A light has no shape to take bounds from, so it gets a unit cube centred on its position.
   mObjectBox = Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
   resetWorldBox();
   // registerLights reads the render position, which therefore has to match the object's transform
   // before the first frame.
   setRenderTransform(mObjectToWorld);
   addToScene();
   connection->addObject(this);
   Sim::getLightSet()->addObject(this);
   return true;
}

void zphLight::onRemove()
{
   // Leaves the scene and the light set while the object is still registered; the base's removal
   // comes last.
   removeFromScene();
   Sim::getLightSet()->removeObject(this);
   Parent::onRemove();
}

void zphLight::setTransform(const MatrixF& transform)
{
   Parent::setTransform(transform);
   setRenderTransform(transform);
}

bool zphLight::onNewDataBlock(GameBaseData* dataBlock)
{
   zphLightData* data = dynamic_cast<zphLightData*>(dataBlock);
   // The cast comes first, so the base does not take on a datablock of another class.
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mLightData = data;
   mDirection = data->light.direction;
   mDirection.normalize();
   // A new datablock resets the live colour, so setLiveColor has to be called after it to have an
   // effect.
   mLiveColor = data->light.colour;
   return true;
}

void zphLight::registerLights(LightManager* manager, bool lightingScene)
{
   // A scene-lighting pass gets nothing from this object, and neither does a disabled light.
   if (lightingScene || !mEnabled || !mLightData)
      return;
   // Started afresh from the datablock on each call. Fading last frame's record instead would
   // compound: a steady fade of 0.5 would give 0.5, 0.25, 0.125.
   mLight = mLightData->light;
   mLight.colour = mLiveColor;
   mLight.position = getRenderPosition();
   if (mFade < 1.0f)
   {
      // Both colours fade together, alpha included, so the ambient part does not stay behind when
      // the light is gone.
      for (ColorF* colour : {&mLight.colour, &mLight.ambient})
         colour->set(colour->red * mFade, colour->green * mFade, colour->blue * mFade, colour->alpha * mFade);
   }
   // The other types keep the datablock's direction as it is; turning matters just for these two.
   if (mLight.type == LightRecord::Spot || mLight.type == LightRecord::Vector)
   {
      MatrixF rotation = getRenderTransform();
      // A direction is to be turned, not moved, so the translation is removed.
      rotation.setPosition(Point3F(0, 0, 0));
      rotation.mulV(mDirection, &mLight.direction);
      // The record takes the opposite of the turned direction: (0, 0, 1) on an unrotated object is
      // handed over as (0, 0, -1).
      mLight.direction.neg();
   }
   // The manager gets the address of the member, not of a local, so the record still exists after
   // this call returns.
   manager->addLight(&mLight);
}
