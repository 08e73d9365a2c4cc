// fxLight and fxLightData: the fields, the datablock's wire form, adding and removal, the
// ghost update, the light handed to the light manager and the animation.
#include "game/fx/fxLight.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "math/mathTypes.h"
#include "sim/netConnection.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/fx/fxWire.h"
#include "game/ghostPoint.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include <cmath>
#include <cstdio>

// These macros register both classes with the console system, so that script can create them by
// name and the network layer can identify them on the wire.
IMPLEMENT_CO_DATABLOCK(fxLightData);
IMPLEMENT_CO_NETOBJECT(fxLight);

// Time is read through this pointer, so setTickClock() can put another millisecond source behind
// every light at once.
fxLight::TickClock fxLight::smTickClock = Platform::getRealMilliseconds;

namespace
{
const char* const InvalidUpdate = "Invalid packet fxLight::unpackUpdate()";
const char* const IconFile = "QMV/data/lighting/fxlighticon.png";

/// The float fields a datablock must hold finite, by script name.
struct FloatField
{
   const char* name;
   // A pointer to member rather than an address, so one table serves any settings object: the
   // datablock itself, or the copy that packData() sends.
   F32 fxLightSettings::*member;
};
// conformSettings() checks only the floats listed here and the points in sPointFields, so a new
// float setting needs a row to be covered. The colours and BlendMode are not in either table. The
// names match those given to addField(), so a warning names the field as script knows it.
const FloatField sFloatFields[] = {
   {"Radius", &fxLightSettings::radius},
   {"Brightness", &fxLightSettings::brightness},
   {"ConstantSize", &fxLightSettings::constantSize},
   {"NearSize", &fxLightSettings::nearSize},
   {"FarSize", &fxLightSettings::farSize},
   {"NearDistance", &fxLightSettings::nearDistance},
   {"FarDistance", &fxLightSettings::farDistance},
   {"FadeTime", &fxLightSettings::fadeTime},
   {"MinBrightness", &fxLightSettings::minBrightness},
   {"MaxBrightness", &fxLightSettings::maxBrightness},
   {"MinRadius", &fxLightSettings::minRadius},
   {"MaxRadius", &fxLightSettings::maxRadius},
   {"MinRotation", &fxLightSettings::minRotation},
   {"MaxRotation", &fxLightSettings::maxRotation},
   {"ColourTime", &fxLightSettings::colourTime},
   {"BrightnessTime", &fxLightSettings::brightnessTime},
   {"RadiusTime", &fxLightSettings::radiusTime},
   {"OffsetTime", &fxLightSettings::offsetTime},
   {"RotationTime", &fxLightSettings::rotationTime},
};

struct PointField
{
   const char* name;
   Point3F fxLightSettings::*member;
};
const PointField sPointFields[] = {
   {"StartOffset", &fxLightSettings::startOffset},
   {"EndOffset", &fxLightSettings::endOffset},
};

/// Every float of the settings that is not finite takes its default; warns with the
/// datablock's name when one is given.
void conformSettings(fxLightSettings& settings, const char* warnName)
{
   // Built on the first call rather than at program load, because the constructor interns strings
   // and so needs the string table to exist.
   static const fxLightSettings defaults;
   for (const FloatField& field : sFloatFields)
      if (!std::isfinite(settings.*field.member))
      {
         if (warnName)
            Con::warnf("fxLightData(%s) %s is not finite; using %g", warnName, field.name, defaults.*field.member);
         settings.*field.member = defaults.*field.member;
      }
   for (const PointField& field : sPointFields)
   {
      // One bad coordinate replaces the whole point: an offset of (1, NaN, 3) becomes the default
      // offset, not a mix of the two.
      const Point3F& point = settings.*field.member;
      if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
      {
         if (warnName)
            Con::warnf("fxLightData(%s) %s is not finite; using its default", warnName, field.name);
         settings.*field.member = defaults.*field.member;
      }
   }
}

// A null text becomes the empty string, so callers can dereference the result without a test, as
// loadFlareTexture() does.
StringTableEntry interned(const char* text)
{
   return StringTable->insert(text ? text : "");
}
} // namespace

// ---- fxLightData -------------------------------------------------------------------------------------

fxLightSettings::fxLightSettings()
   : flareBitmap(interned("")), redKeys(interned("AZA")), greenKeys(redKeys), blueKeys(redKeys),
     brightnessKeys(redKeys), radiusKeys(redKeys), offsetKeys(redKeys), rotationKeys(redKeys)
{
}

fxLightData::fxLightData() = default;

// All settings come across through the fxLightSettings copy. The strings are string table entries,
// so copying the pointers is enough and neither object has to free them.
fxLightData::fxLightData(const fxLightData& source, bool clone) : GameBaseData(source, clone), fxLightSettings(source)
{
}

// The quoted names are what scripts and saved datablocks use, so changing one breaks them even if
// the member keeps its name. The members live in the fxLightSettings base, but the offsets are
// taken from fxLightData because the console applies them to the whole object.
void fxLightData::registerFields()
{
   Parent::registerFields();
   addField("LightOn", TypeBool, Offset(lightOn, fxLightData));
   addField("Radius", TypeF32, Offset(radius, fxLightData));
   addField("Brightness", TypeF32, Offset(brightness, fxLightData));
   addField("Colour", TypeColorF, Offset(colour, fxLightData));
   addField("FlareOn", TypeBool, Offset(flareOn, fxLightData));
   addField("FlareTP", TypeBool, Offset(flareTP, fxLightData));
   addField("FlareBitmap", TypeFilename, Offset(flareBitmap, fxLightData));
   addField("FlareColour", TypeColorF, Offset(flareColour, fxLightData));
   addField("ConstantSizeOn", TypeBool, Offset(constantSizeOn, fxLightData));
   addField("ConstantSize", TypeF32, Offset(constantSize, fxLightData));
   addField("NearSize", TypeF32, Offset(nearSize, fxLightData));
   addField("FarSize", TypeF32, Offset(farSize, fxLightData));
   addField("NearDistance", TypeF32, Offset(nearDistance, fxLightData));
   addField("FarDistance", TypeF32, Offset(farDistance, fxLightData));
   addField("FadeTime", TypeF32, Offset(fadeTime, fxLightData));
   // Stored as a plain integer, so script can set any number; resetAnimation() brings it back into
   // range.
   addField("BlendMode", TypeS32, Offset(blendMode, fxLightData));
   addField("AnimColour", TypeBool, Offset(animColour, fxLightData));
   addField("AnimBrightness", TypeBool, Offset(animBrightness, fxLightData));
   addField("AnimRadius", TypeBool, Offset(animRadius, fxLightData));
   addField("AnimOffsets", TypeBool, Offset(animOffsets, fxLightData));
   addField("AnimRotation", TypeBool, Offset(animRotation, fxLightData));
   addField("LinkFlare", TypeBool, Offset(linkFlare, fxLightData));
   addField("LinkFlareSize", TypeBool, Offset(linkFlareSize, fxLightData));
   addField("MinColour", TypeColorF, Offset(minColour, fxLightData));
   addField("MaxColour", TypeColorF, Offset(maxColour, fxLightData));
   addField("MinBrightness", TypeF32, Offset(minBrightness, fxLightData));
   addField("MaxBrightness", TypeF32, Offset(maxBrightness, fxLightData));
   addField("MinRadius", TypeF32, Offset(minRadius, fxLightData));
   addField("MaxRadius", TypeF32, Offset(maxRadius, fxLightData));
   addField("StartOffset", TypePoint3F, Offset(startOffset, fxLightData));
   addField("EndOffset", TypePoint3F, Offset(endOffset, fxLightData));
   addField("MinRotation", TypeF32, Offset(minRotation, fxLightData));
   addField("MaxRotation", TypeF32, Offset(maxRotation, fxLightData));
   addField("SingleColourKeys", TypeBool, Offset(singleColourKeys, fxLightData));
   addField("RedKeys", TypeString, Offset(redKeys, fxLightData));
   addField("GreenKeys", TypeString, Offset(greenKeys, fxLightData));
   addField("BlueKeys", TypeString, Offset(blueKeys, fxLightData));
   addField("BrightnessKeys", TypeString, Offset(brightnessKeys, fxLightData));
   addField("RadiusKeys", TypeString, Offset(radiusKeys, fxLightData));
   addField("OffsetKeys", TypeString, Offset(offsetKeys, fxLightData));
   addField("RotationKeys", TypeString, Offset(rotationKeys, fxLightData));
   addField("ColourTime", TypeF32, Offset(colourTime, fxLightData));
   addField("BrightnessTime", TypeF32, Offset(brightnessTime, fxLightData));
   addField("RadiusTime", TypeF32, Offset(radiusTime, fxLightData));
   addField("OffsetTime", TypeF32, Offset(offsetTime, fxLightData));
   addField("RotationTime", TypeF32, Offset(rotationTime, fxLightData));
   addField("LerpColour", TypeBool, Offset(lerpColour, fxLightData));
   addField("LerpBrightness", TypeBool, Offset(lerpBrightness, fxLightData));
   addField("LerpRadius", TypeBool, Offset(lerpRadius, fxLightData));
   addField("LerpOffset", TypeBool, Offset(lerpOffset, fxLightData));
   addField("LerpRotation", TypeBool, Offset(lerpRotation, fxLightData));
   addField("constraintObjectBlocksFlares", TypeBool, Offset(constraintObjectBlocksFlares, fxLightData));
}

void fxLightData::conformFloats(bool warn)
{
   // The name passed on doubles as the switch for warnings: null keeps conformSettings() silent. A
   // datablock without a name is reported by its id.
   conformSettings(*this, warn ? (getName() ? getName() : getIdString()) : nullptr);
}

bool fxLightData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Runs once the parent has accepted the object, when the fields from script are in place, so
   // the warnings name what the script actually set.
   conformFloats(true);
   return true;
}

bool fxLightData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // unpackData() returns nothing, so it leaves its failure in mBadPacket and the load is refused
   // here, with the reason in errorBuffer.
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet fxLightData::unpackData()");
      return false;
   }
   return true;
}

// The stream carries no field names or tags. unpackData() must read the same types in the same
// order, so any field added, moved or resized here needs the same change there, or everything
// after it is misread.
void fxLightData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // A value script set to something unusable after the datablock was added goes as its default.
   fxLightSettings sent(*this);
   // Works on the copy, so sending does not alter the datablock, and passes no name, so a bad
   // value does not warn again for each send.
   conformSettings(sent, nullptr);

   // This bool and the three below go as whole bytes, while the later ones go as single bits
   // through writeFlag(). The two forms are not interchangeable: the reader uses readByte() for
   // exactly these four.
   stream->write(U8(sent.lightOn ? 1 : 0));
   stream->write(sent.radius);
   stream->write(sent.brightness);
   fxWriteColour(stream, sent.colour);

   stream->writeString(sent.flareBitmap);
   fxWriteColour(stream, sent.flareColour);

   stream->write(U8(sent.flareOn ? 1 : 0));
   stream->write(U8(sent.flareTP ? 1 : 0));
   stream->write(U8(sent.constantSizeOn ? 1 : 0));

   stream->write(sent.constantSize);
   stream->write(sent.nearSize);
   stream->write(sent.farSize);
   stream->write(sent.nearDistance);
   stream->write(sent.farDistance);
   stream->write(sent.fadeTime);
   // Goes out as it stands, since conformSettings() does not look at it. The receiver's range
   // check is the one in resetAnimation(), when a light takes the datablock.
   stream->write(sent.blendMode);

   stream->writeFlag(sent.animColour);
   stream->writeFlag(sent.animBrightness);
   stream->writeFlag(sent.animRadius);
   stream->writeFlag(sent.animOffsets);
   stream->writeFlag(sent.animRotation);
   stream->writeFlag(sent.linkFlare);
   stream->writeFlag(sent.linkFlareSize);

   fxWriteColour(stream, sent.minColour);
   fxWriteColour(stream, sent.maxColour);

   stream->write(sent.minBrightness);
   stream->write(sent.maxBrightness);
   stream->write(sent.minRadius);
   stream->write(sent.maxRadius);
   stream->write(sent.startOffset.x);
   stream->write(sent.startOffset.y);
   stream->write(sent.startOffset.z);
   stream->write(sent.endOffset.x);
   stream->write(sent.endOffset.y);
   stream->write(sent.endOffset.z);
   stream->write(sent.minRotation);
   stream->write(sent.maxRotation);

   stream->writeFlag(sent.singleColourKeys);

   stream->writeString(sent.redKeys);
   stream->writeString(sent.greenKeys);
   stream->writeString(sent.blueKeys);
   stream->writeString(sent.brightnessKeys);
   stream->writeString(sent.radiusKeys);
   stream->writeString(sent.offsetKeys);
   stream->writeString(sent.rotationKeys);

   stream->write(sent.colourTime);
   stream->write(sent.brightnessTime);
   stream->write(sent.radiusTime);
   stream->write(sent.offsetTime);
   stream->write(sent.rotationTime);

   stream->writeFlag(sent.lerpColour);
   stream->writeFlag(sent.lerpBrightness);
   stream->writeFlag(sent.lerpRadius);
   stream->writeFlag(sent.lerpOffset);
   stream->writeFlag(sent.lerpRotation);
   stream->writeFlag(sent.constraintObjectBlocksFlares);
}

void fxLightData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // Counterpart of the bools written as U8: any value other than 0 counts as true.
   const auto readByte = [stream]() {
      U8 value = 0;
      stream->read(&value);
      return value != 0;
   };
   lightOn = readByte();
   stream->read(&radius);
   stream->read(&brightness);
   stream->readColorF(&colour);

   // readSTString() gives a string table entry, which stays valid after the packet is gone; a
   // pointer into a temporary buffer could not be kept in the field.
   flareBitmap = stream->readSTString();
   stream->readColorF(&flareColour);

   flareOn = readByte();
   flareTP = readByte();
   constantSizeOn = readByte();

   stream->read(&constantSize);
   stream->read(&nearSize);
   stream->read(&farSize);
   stream->read(&nearDistance);
   stream->read(&farDistance);
   stream->read(&fadeTime);
   stream->read(&blendMode);

   animColour = stream->readFlag();
   animBrightness = stream->readFlag();
   animRadius = stream->readFlag();
   animOffsets = stream->readFlag();
   animRotation = stream->readFlag();
   linkFlare = stream->readFlag();
   linkFlareSize = stream->readFlag();

   stream->readColorF(&minColour);
   stream->readColorF(&maxColour);

   stream->read(&minBrightness);
   stream->read(&maxBrightness);
   stream->read(&minRadius);
   stream->read(&maxRadius);
   stream->read(&startOffset.x);
   stream->read(&startOffset.y);
   stream->read(&startOffset.z);
   stream->read(&endOffset.x);
   stream->read(&endOffset.y);
   stream->read(&endOffset.z);
   stream->read(&minRotation);
   stream->read(&maxRotation);

   singleColourKeys = stream->readFlag();

   redKeys = stream->readSTString();
   greenKeys = stream->readSTString();
   blueKeys = stream->readSTString();
   brightnessKeys = stream->readSTString();
   radiusKeys = stream->readSTString();
   offsetKeys = stream->readSTString();
   rotationKeys = stream->readSTString();

   stream->read(&colourTime);
   stream->read(&brightnessTime);
   stream->read(&radiusTime);
   stream->read(&offsetTime);
   stream->read(&rotationTime);

   lerpColour = stream->readFlag();
   lerpBrightness = stream->readFlag();
   lerpRadius = stream->readFlag();
   lerpOffset = stream->readFlag();
   lerpRotation = stream->readFlag();
   constraintObjectBlocksFlares = stream->readFlag();

   // One test after the last read covers the whole packet. The fields may already hold partial
   // data by then, which is why preload() has to refuse the datablock.
   mBadPacket = !stream->isValid();
   // A packet of the right length can still carry NaN or infinity, so the floats are checked on
   // arrival too, without a warning.
   conformFloats(false);
}

// ---- fxLight: fields and script -------------------------------------------------------------------

fxLight::fxLight() : mFlareBitmap(interned(""))
{
   // ScopeAlways ghosts the light to every client wherever it stands, rather than only to those
   // that have it in scope.
   mNetFlags |= Ghostable | ScopeAlways;
   mTypeMask |= StaticObjectType | StaticTSObjectType | StaticRenderedObjectType;
   mLight.type = LightRecord::Point;
   // Gives the clocks and both time stamps a defined start, so the first step does not measure
   // from an unset time.
   resetAnimation();
}

void fxLight::registerFields()
{
   // A write to one of these fields goes straight into the member and marks nothing for sending.
   // setEnable() and afterInspectorApply() are the paths here that also set the update mask.
   Parent::registerFields();
   addField("Enable", TypeBool, Offset(mEnable, fxLight));
   addField("IconSize", TypeF32, Offset(mIconSize, fxLight));
}

void fxLight::setTickClock(TickClock clock)
{
   // Null puts the real clock back, so smTickClock can be called without a test. Lights that
   // already run keep time stamps from the former clock until their next reset.
   smTickClock = clock ? clock : Platform::getRealMilliseconds;
}

void fxLight::setEnable(bool enable)
{
   mEnable = enable;
   // Only the server object has ghosts to inform; on a client the change stays local.
   if (isServerObject())
      setMaskBits(fxLightUpdateMask);
}

void fxLight::reset()
{
   resetAnimation();
   // The mask is set although no sent value has changed: the update makes unpackUpdate() call
   // resetAnimation() on each ghost, which is how a reset on the server restarts the animation
   // that clients see.
   if (isServerObject())
      setMaskBits(fxLightUpdateMask);
}

// The two 3s are the least and most argument counts. They include the method name and the object,
// so script passes one value, found in argv[2].
ConsoleMethod(fxLight, setEnable, void, 3, 3)
{
   object->setEnable(Platform::atob(argv[2]));
}

ConsoleMethod(fxLight, reset, void, 2, 2)
{
   object->reset();
}

// ---- Adding, removal and the datablock --------------------------------------------------------------

bool fxLight::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The box must be set before addToScene(), which places the object by its bounds.
   updateLightBox();
   // animateLight() starts from the render position, so this has to match the object's transform
   // before the first step.
   setRenderTransform(mObjectToWorld);
   addToScene();
   // Textures and membership of the light set belong to the client side alone; onRemove() undoes
   // them under the same condition.
   if (isClientObject())
   {
      loadIconTexture();
      loadFlareTexture();
      Sim::getLightSet()->addObject(this);
   }
   return true;
}

void fxLight::onRemove()
{
   // Undoes onAdd() while the object is still registered; the parent's part comes last because it
   // was first when adding.
   removeFromScene();
   if (isClientObject())
   {
      mFlareTexture.unlock();
      mIconTexture.unlock();
      Sim::getLightSet()->removeObject(this);
   }
   Parent::onRemove();
}

bool fxLight::onNewDataBlock(GameBaseData* dataBlock)
{
   // A datablock of another type gives null and is refused before mLightData changes, so the light
   // keeps the one it had.
   fxLightData* lightData = dynamic_cast<fxLightData*>(dataBlock);
   if (!lightData || !Parent::onNewDataBlock(dataBlock))
      return false;
   mLightData = lightData;
   // The key counts and rates belong to the former datablock's strings and periods, so they are
   // taken again before the next step uses them.
   resetAnimation();
   // On the server this loads nothing but sets the update mask, so a change of datablock also
   // sends the transform, enable state and icon size.
   loadFlareTexture();
   if (!lightData->isTempClone())
      scriptOnNewDataBlock();
   return true;
}

void fxLight::afterInspectorApply()
{
   // An edit may have changed things the animation depends on, so counts, rates and clocks start
   // afresh before the parent and the clients hear of it.
   resetAnimation();
   Parent::afterInspectorApply();
   if (isServerObject())
   {
      loadIconTexture();
      setMaskBits(fxLightUpdateMask);
   }
}

void fxLight::loadIconTexture()
{
   mIconTexture.set(IconFile, TexBitmap, true);
}

void fxLight::loadFlareTexture()
{
   if (!mLightData)
      return;
   mFlareBitmap = interned(mLightData->flareBitmap);
   if (isClientObject())
   {
      // The former texture is released even when the new name is empty, so a datablock without a
      // flare bitmap does not keep showing the last one.
      mFlareTexture.unlock();
      if (*mFlareBitmap)
         mFlareTexture.set(mFlareBitmap, TexBitmap, true);
   }
   else
      setMaskBits(fxLightUpdateMask);
}

// ---- Networking ---------------------------------------------------------------------------------------

U32 fxLight::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   // The parent's data comes first because unpackUpdate() lets its parent read first.
   const U32 result = Parent::packUpdate(connection, mask, stream);
   // This bit tells the reader whether the block follows. It is written either way; without it, an
   // update for other mask bits would be read as a transform.
   if (stream->writeFlag((mask & fxLightUpdateMask) != 0))
   {
      stream->writeAffineTransform(mObjectToWorld);
      stream->write(U8(mEnable ? 1 : 0));
      // The receiver rejects the whole update if the icon size is not finite, so a bad value set
      // by script must not reach the wire.
      stream->write(fxFinite(mIconSize, 1.0f));
   }
   return result;
}

void fxLight::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (!stream->readFlag())
      return;
   // Everything is read into locals and checked once below, so a bad packet leaves the light's
   // enable state, icon size and transform as they were.
   MatrixF transform;
   U8 enable = 0;
   F32 iconSize = 0.0f;
   const bool placed = fxReadAffineTransform(stream, &transform);
   stream->read(&enable);
   stream->read(&iconSize);
   if (!placed || !stream->isValid() || !std::isfinite(iconSize))
   {
      // The text is handed over as the connection's last error; the rest of this update is then
      // dropped.
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   mEnable = enable != 0;
   mIconSize = iconSize;
   setTransform(transform);
   // Every update that carries this block restarts the animation from its first keys, even if only
   // the enable state or icon size has changed.
   resetAnimation();
}

// ---- The light ------------------------------------------------------------------------------------------

void fxLight::registerLights(LightManager* lightManager, bool lightingScene)
{
   // animateLight() dereferences mLightData without a test, so this check has to come before it.
   if (!mEnable || !mLightData)
      return;
   // Stepped before LightOn is looked at, so position, colour and rotation keep moving when no
   // light is handed over.
   animateLight();
   if (lightingScene || !mLightData->lightOn)
      return;
   mLight.type = LightRecord::Point;
   mLight.position = mAnimationPosition;
   // The brightness is already multiplied into this colour, so the record needs no separate
   // factor.
   mLight.colour = mAnimationColour;
   mLight.radius = mAnimationRadius;
   // The manager receives the address of the member, so the record lives as long as this object
   // does.
   lightManager->addLight(&mLight);
}

// The box spans the object's origin and the light's present offset, with 0.5 to spare on each
// side. An offset of (2, 0, -1) gives (-0.5, -0.5, -1.5) to (2.5, 0.5, 0.5). mAnimationOffset must
// therefore be final before the call.
void fxLight::updateLightBox()
{
   mObjectBox.min.set(getMin(0.0f, mAnimationOffset.x), getMin(0.0f, mAnimationOffset.y),
                      getMin(0.0f, mAnimationOffset.z));
   mObjectBox.max.set(getMax(0.0f, mAnimationOffset.x), getMax(0.0f, mAnimationOffset.y),
                      getMax(0.0f, mAnimationOffset.z));
   mObjectBox.min -= Point3F(0.5f, 0.5f, 0.5f);
   mObjectBox.max += Point3F(0.5f, 0.5f, 0.5f);
   // Derives the world box from the new object box; animateLight() tests that world box right
   // after.
   resetWorldBox();
}

void fxLight::resolveAttachedObject() {}

SceneObject* fxLight::getAttachedObject()
{
   return mConstraintObject;
}

// ---- The animation -------------------------------------------------------------------------------------

F32 fxLight::keyValue(const char* keys, U32 i, U32 j, F32 min, F32 max, F32 t)
{
   return fxKeyValue(keys, i, j, min, max, t);
}

void fxLight::resetAnimation()
{
   mAnimationOffset.set(0.0f, 0.0f, 0.0f);
   const fxLightData* data = mLightData;
   // The counts are taken here once and decide in animateLight() whether a property has keys.
   // fxKeyValue() measures the string itself, so its index limit follows the current string and
   // not these counts.
   mRedKeysCount = data ? fxKeyCount(data->redKeys) : 0;
   mGreenKeysCount = data ? fxKeyCount(data->greenKeys) : 0;
   mBlueKeysCount = data ? fxKeyCount(data->blueKeys) : 0;
   mBrightnessKeysCount = data ? fxKeyCount(data->brightnessKeys) : 0;
   mRadiusKeysCount = data ? fxKeyCount(data->radiusKeys) : 0;
   mOffsetKeysCount = data ? fxKeyCount(data->offsetKeys) : 0;
   mRotationKeysCount = data ? fxKeyCount(data->rotationKeys) : 0;
   if (data)
   {
      // All three colour channels share this clock, and its rate comes from the red keys alone. A
      // shorter string holds its last key: with five red keys and green "AZ", position 3 reads
      // green as "Z".
      mClocks[AnimColourClock].setRate(mRedKeysCount, data->colourTime);
      mClocks[AnimBrightnessClock].setRate(mBrightnessKeysCount, data->brightnessTime);
      mClocks[AnimRadiusClock].setRate(mRadiusKeysCount, data->radiusTime);
      mClocks[AnimOffsetClock].setRate(mOffsetKeysCount, data->offsetTime);
      mClocks[AnimRotationClock].setRate(mRotationKeysCount, data->rotationTime);
   }
   for (FxKeyClock& clock : mClocks)
      clock.elapsed = 0.0f;
   // Both stamps take the same reading, so the next step counts only the time since this reset.
   mLastAnimateTime = mLastRenderTime = getTickCount();

   if (!mLightData)
      return;
   // The corrections show in the shared datablock.
   fxLightData& shared = *mLightData;
   // Written as a negated test so that NaN is replaced as well as a negative distance.
   if (!(shared.farDistance >= 0.0f))
      shared.farDistance = 0.001f;
   // Uses the far distance as just corrected, so the order matters. With far 10 and near 20, near
   // becomes 9.999; with far -5 and near 0, far becomes 0.001 and near stays.
   if (!(shared.farDistance > shared.nearDistance))
      shared.nearDistance = shared.farDistance - 0.001f;
   // The cast turns a negative mode into a huge number, so one comparison catches both ends: -1
   // becomes 4294967295 and falls back to BlendAdditiveAlpha.
   if (U32(shared.blendMode) > BlendAdditive)
      shared.blendMode = BlendAdditiveAlpha;
}

void fxLight::animateLight()
{
   fxLightData& data = *mLightData;
   const U32 now = getTickCount();
   // The subtraction is unsigned, so it stays right when the millisecond counter wraps: from
   // 4294967290 to 10 gives 16 ms, or 0.016 s.
   const F32 dt = F32(now - mLastAnimateTime) / 1000.0f;
   mLastAnimateTime = now;

   // The periods are raised in the shared datablock, as the reset corrects it.
   for (F32* period : {&data.colourTime, &data.brightnessTime, &data.radiusTime, &data.offsetTime, &data.rotationTime})
      if (!(*period > 0.1f))
         *period = 0.1f;

   // Colour: every channel from its keys at the colour's position, or the datablock's colour.
   FxKeyPosition c;
   if (data.animColour)
   {
      mClocks[AnimColourClock].advance(dt, data.colourTime);
      c = mClocks[AnimColourClock].position(data.lerpColour);
   }
   const bool single = data.singleColourKeys;
   // With a single key string, red's count is enough, as green and blue read the same string
   // between their own extents. Otherwise one empty string among the three sends the whole colour
   // back to the datablock's fixed one.
   if (data.animColour && mRedKeysCount > 0 && (single || (mGreenKeysCount > 0 && mBlueKeysCount > 0)))
   {
      mAnimationColour.red = keyValue(data.redKeys, c.i, c.j, data.minColour.red, data.maxColour.red, c.t);
      mAnimationColour.green = keyValue(single ? data.redKeys : data.greenKeys, c.i, c.j, data.minColour.green,
                                        data.maxColour.green, c.t);
      mAnimationColour.blue = keyValue(single ? data.redKeys : data.blueKeys, c.i, c.j, data.minColour.blue,
                                       data.maxColour.blue, c.t);
   }
   else
      mAnimationColour = data.colour;

   // The braces fill FxKeyTrack by position, so their order must follow its declaration. The last
   // two values are the results without keys and without animation, here both the fixed
   // brightness.
   mAnimationBrightness =
      fxStepTrack(mClocks[AnimBrightnessClock],
                  {data.animBrightness, data.lerpBrightness, data.brightnessKeys, mBrightnessKeysCount,
                   data.minBrightness, data.maxBrightness, data.brightnessTime, data.brightness, data.brightness},
                  dt);
   mAnimationBrightness *= mFadeFactor;
   // The colour was set afresh above, so the scaling does not build up from step to step.
   // Brightness 1.5 at a fade factor of 0.5 gives 0.75, which turns a red of 0.8 into 0.6.
   fxScaleColour(mAnimationColour, mAnimationBrightness);

   mAnimationRadius = fxStepTrack(mClocks[AnimRadiusClock],
                                  {data.animRadius, data.lerpRadius, data.radiusKeys, mRadiusKeysCount, data.minRadius,
                                   data.maxRadius, data.radiusTime, data.radius, data.radius},
                                  dt);
   // The two fallbacks differ here: a rotation that animates without keys rests at MinRotation,
   // while one that does not animate is 0.
   mAnimationRotation =
      fxStepTrack(mClocks[AnimRotationClock],
                  {data.animRotation, data.lerpRotation, data.rotationKeys, mRotationKeysCount, data.minRotation,
                   data.maxRotation, data.rotationTime, data.minRotation, 0.0f},
                  dt);

   if (mAttached)
      resolveAttachedObject();

   mAnimationOffset.set(0.0f, 0.0f, 0.0f);
   // Starting again from the render position keeps the offset added below from accumulating over
   // the steps.
   if (!mAttached)
      mAnimationPosition = getRenderPosition();
   // Kept so that the offset can be undone exactly; subtracting it again would not bring back a
   // position that had become infinite.
   const Point3F unmoved = mAnimationPosition;
   if (data.animOffsets)
   {
      FxKeyClock& clock = mClocks[AnimOffsetClock];
      clock.advance(dt, data.offsetTime);
      if (mOffsetKeysCount > 0)
      {
         // One key position serves all three axes, so the light moves along the straight line
         // through StartOffset and EndOffset.
         const FxKeyPosition p = clock.position(data.lerpOffset);
         mAnimationOffset.x = keyValue(data.offsetKeys, p.i, p.j, data.startOffset.x, data.endOffset.x, p.t);
         mAnimationOffset.y = keyValue(data.offsetKeys, p.i, p.j, data.startOffset.y, data.endOffset.y, p.t);
         mAnimationOffset.z = keyValue(data.offsetKeys, p.i, p.j, data.startOffset.z, data.endOffset.z, p.t);
         mAnimationPosition += mAnimationOffset;
      }
   }
   updateLightBox();
   // An offset that would carry the light or its box out of finite space is dropped.
   if (!isFinitePoint(mAnimationPosition) || !isFinitePoint(getWorldBox().min) || !isFinitePoint(getWorldBox().max))
   {
      // The offset is cleared before the box is rebuilt, because updateLightBox() reads it; the
      // box then shrinks back to 0.5 around the origin.
      mAnimationOffset.set(0.0f, 0.0f, 0.0f);
      mAnimationPosition = unmoved;
      updateLightBox();
   }
}
