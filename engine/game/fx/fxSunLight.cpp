// fxSunLight: the fields, the setter methods, adding and removal, the whole-state update and
// the animation.
#include "game/fx/fxSunLight.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "math/mathTypes.h"
#include "sim/netConnection.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/fx/fxWire.h"
#include "game/gameConnection.h"
#include "math/mMathFn.h"
#include "math/mathUtils.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include <cmath>
#include <cstring>

// Keeps the settings of a sun and its flare, sends them from the server to the ghosts as one
// block, and works out the animated flare from them. Script changes settings through fields or
// setter methods, and a setter marks the object so that packUpdate resends the block. unpackUpdate
// reads it back in the same order into a separate fxSunLightSettings, takes it over when it passes
// the checks, and restarts the animation. resetAnimation derives key counts and clock rates from
// the key strings and periods, and animate relies on them, so it has to run after keys change on
// an object that animates.
IMPLEMENT_CO_NETOBJECT(fxSunLight);

namespace
{
const char* const InvalidUpdate = "Invalid packet fxSunLight::unpackUpdate()";
const char* const DefaultFlare = "QMV/data/lighting/corona";

// A null becomes the empty string, so a field stored through here can be dereferenced, as
// setFlareBitmaps does. The table's pointer outlives the caller's text, which matters for script
// arguments and for the local buffers in unpackUpdate.
StringTableEntry interned(const char* text)
{
   return StringTable->insert(text ? text : "");
}
} // namespace

// Several members copy an earlier one, and C++ initialises members in declaration order, not in
// the order written here. The class must therefore declare mLocalFlareBitmap before
// mRemoteFlareBitmap, mRedKeys before the tracks that copy it, and mAzimuthKeys before
// mElevationKeys.
fxSunLightSettings::fxSunLightSettings()
   : mLocalFlareBitmap(interned(DefaultFlare)), mRemoteFlareBitmap(mLocalFlareBitmap), mRedKeys(interned("AZA")),
     mGreenKeys(mRedKeys), mBlueKeys(mRedKeys), mBrightnessKeys(mRedKeys), mRotationKeys(mRedKeys),
     mSizeKeys(mRedKeys), mAzimuthKeys(interned("AZ")), mElevationKeys(mAzimuthKeys)
{
}

fxSunLight::fxSunLight()
{
   // ScopeAlways ghosts the sun to a client wherever its camera is, as a sun has no useful
   // distance from the viewer.
   mNetFlags |= Ghostable | ScopeAlways;
   mTypeMask |= StaticObjectType | StaticTSObjectType | StaticRenderedObjectType;
   // The settings base is already constructed, so the counts and clock rates can be taken from the
   // default keys and periods here.
   resetAnimation();
}

// A field gives the console a member's offset, so an assignment stores the value without a
// setter's checks and without markChanged. A period of 0 or an unknown blend mode can get in this
// way. The script names differ from the members in places: "Colour" is mFlareColour and
// "AnimColour" is mUseColour.
void fxSunLight::registerFields()
{
   Parent::registerFields();
   addGroup("Debugging");
   addField("Enable", TypeBool, Offset(mEnable, fxSunLight));
   endGroup("Debugging");
   addGroup("Media");
   // Assigning this field stores the name alone; the texture is loaded by setFlareBitmaps, which
   // onAdd calls on a client.
   addField("LocalFlareBitmap", TypeFilename, Offset(mLocalFlareBitmap, fxSunLight));
   addField("RemoteFlareBitmap", TypeFilename, Offset(mRemoteFlareBitmap, fxSunLight));
   endGroup("Media");
   addGroup("Sun Orbit");
   addField("SunAzimuth", TypeF32, Offset(mSunAzimuth, fxSunLight));
   addField("SunElevation", TypeF32, Offset(mSunElevation, fxSunLight));
   addField("LockToRealSun", TypeBool, Offset(mLockToRealSun, fxSunLight));
   endGroup("Sun Orbit");
   addGroup("Lens Flare");
   addField("FlareTP", TypeBool, Offset(mFlareTP, fxSunLight));
   addField("Colour", TypeColorF, Offset(mFlareColour, fxSunLight));
   addField("Brightness", TypeF32, Offset(mFlareBrightness, fxSunLight));
   addField("FlareSize", TypeF32, Offset(mFlareSize, fxSunLight));
   addField("FadeTime", TypeF32, Offset(mFadeTime, fxSunLight));
   addField("BlendMode", TypeS32, Offset(mBlendMode, fxSunLight));
   endGroup("Lens Flare");
   addGroup("Animation Options");
   addField("AnimColour", TypeBool, Offset(mUseColour, fxSunLight));
   addField("AnimBrightness", TypeBool, Offset(mUseBrightness, fxSunLight));
   addField("AnimRotation", TypeBool, Offset(mUseRotation, fxSunLight));
   addField("AnimSize", TypeBool, Offset(mUseSize, fxSunLight));
   addField("AnimAzimuth", TypeBool, Offset(mUseAzimuth, fxSunLight));
   addField("AnimElevation", TypeBool, Offset(mUseElevation, fxSunLight));
   addField("LerpColour", TypeBool, Offset(mLerpColour, fxSunLight));
   addField("LerpBrightness", TypeBool, Offset(mLerpBrightness, fxSunLight));
   addField("LerpRotation", TypeBool, Offset(mLerpRotation, fxSunLight));
   addField("LerpSize", TypeBool, Offset(mLerpSize, fxSunLight));
   addField("LerpAzimuth", TypeBool, Offset(mLerpAzimuth, fxSunLight));
   addField("LerpElevation", TypeBool, Offset(mLerpElevation, fxSunLight));
   addField("LinkFlareSize", TypeBool, Offset(mLinkFlareSize, fxSunLight));
   addField("SingleColourKeys", TypeBool, Offset(mSingleColourKeys, fxSunLight));
   endGroup("Animation Options");
   addGroup("Animation Extents");
   addField("MinColour", TypeColorF, Offset(mMinColour, fxSunLight));
   addField("MaxColour", TypeColorF, Offset(mMaxColour, fxSunLight));
   addField("MinBrightness", TypeF32, Offset(mMinBrightness, fxSunLight));
   addField("MaxBrightness", TypeF32, Offset(mMaxBrightness, fxSunLight));
   addField("MinRotation", TypeF32, Offset(mMinRotation, fxSunLight));
   addField("MaxRotation", TypeF32, Offset(mMaxRotation, fxSunLight));
   addField("MinSize", TypeF32, Offset(mMinSize, fxSunLight));
   addField("MaxSize", TypeF32, Offset(mMaxSize, fxSunLight));
   addField("MinAzimuth", TypeF32, Offset(mMinAzimuth, fxSunLight));
   addField("MaxAzimuth", TypeF32, Offset(mMaxAzimuth, fxSunLight));
   addField("MinElevation", TypeF32, Offset(mMinElevation, fxSunLight));
   addField("MaxElevation", TypeF32, Offset(mMaxElevation, fxSunLight));
   endGroup("Animation Extents");
   addGroup("Animation Keys");
   addField("RedKeys", TypeString, Offset(mRedKeys, fxSunLight));
   addField("GreenKeys", TypeString, Offset(mGreenKeys, fxSunLight));
   addField("BlueKeys", TypeString, Offset(mBlueKeys, fxSunLight));
   addField("BrightnessKeys", TypeString, Offset(mBrightnessKeys, fxSunLight));
   addField("RotationKeys", TypeString, Offset(mRotationKeys, fxSunLight));
   addField("SizeKeys", TypeString, Offset(mSizeKeys, fxSunLight));
   addField("AzimuthKeys", TypeString, Offset(mAzimuthKeys, fxSunLight));
   addField("ElevationKeys", TypeString, Offset(mElevationKeys, fxSunLight));
   endGroup("Animation Keys");
   addGroup("Animation Times");
   addField("ColourTime", TypeF32, Offset(mColourTime, fxSunLight));
   addField("BrightnessTime", TypeF32, Offset(mBrightnessTime, fxSunLight));
   addField("RotationTime", TypeF32, Offset(mRotationTime, fxSunLight));
   addField("SizeTime", TypeF32, Offset(mSizeTime, fxSunLight));
   addField("AzimuthTime", TypeF32, Offset(mAzimuthTime, fxSunLight));
   addField("ElevationTime", TypeF32, Offset(mElevationTime, fxSunLight));
   endGroup("Animation Times");
}

// ---- Setters ---------------------------------------------------------------------------------------------

void fxSunLight::markChanged()
{
   // Updates flow from server to ghost, so the bit is set on the server's object alone. One bit
   // stands for the whole state: changing a single flag resends everything.
   if (isServerObject())
      setMaskBits(fxSunLightUpdateMask);
}

// Both sides keep the names, but a client object alone holds textures. It does not mark the object
// changed, because onAdd and unpackUpdate call it too; the console method does that itself.
void fxSunLight::setFlareBitmaps(const char* local, const char* remote)
{
   mLocalFlareBitmap = interned(local);
   mRemoteFlareBitmap = interned(remote);
   if (!isClientObject())
      return;
   // Both handles are released before the names are tested, so an empty name leaves its flare
   // without a texture instead of keeping the previous one.
   mLocalFlareTexture.unlock();
   mRemoteFlareTexture.unlock();
   if (*mLocalFlareBitmap)
      mLocalFlareTexture.set(mLocalFlareBitmap, TexBitmap, true);
   if (*mRemoteFlareBitmap)
      mRemoteFlareTexture.set(mRemoteFlareBitmap, TexBitmap, true);
}

// Restarts this object's clocks at once. The resent block restarts the ghosts as well, since
// unpackUpdate ends in resetAnimation.
void fxSunLight::reset()
{
   resetAnimation();
   markChanged();
}

namespace
{
// The setters, by kind: each stores its argument in a member and marks the object changed.
// Script names are matched without regard to case, as the console calls them.
template <class T> struct Setter
{
   const char* name;
   // A pointer to member, applied to the object with ->*. Members inherited from
   // fxSunLightSettings fit as well, because a pointer to a base member converts to one of the
   // derived class.
   T fxSunLight::*member;
};

// Each name in these tables needs a row in sSetterRegistrations to be callable, and a registered
// name needs a row in the table its callback searches, or the call changes nothing.
const Setter<bool> sBoolSetters[] = {
   {"setEnable", &fxSunLight::mEnable},
   {"setFlareTP", &fxSunLight::mFlareTP},
   {"setUseColour", &fxSunLight::mUseColour},
   {"setUseBrightness", &fxSunLight::mUseBrightness},
   {"setUseRotation", &fxSunLight::mUseRotation},
   {"setUseSize", &fxSunLight::mUseSize},
   {"setUseAzimuth", &fxSunLight::mUseAzimuth},
   {"setUseElevation", &fxSunLight::mUseElevation},
   {"setLerpColour", &fxSunLight::mLerpColour},
   {"setLerpBrightness", &fxSunLight::mLerpBrightness},
   {"setLerpRotation", &fxSunLight::mLerpRotation},
   {"setLerpSize", &fxSunLight::mLerpSize},
   {"setLerpAzimuth", &fxSunLight::mLerpAzimuth},
   {"setLerpElevation", &fxSunLight::mLerpElevation},
   {"setLinkFlareSize", &fxSunLight::mLinkFlareSize},
   {"setSingleColourKeys", &fxSunLight::mSingleColourKeys},
};

// These are stored as script gives them, with no range check. packUpdate replaces non-finite
// values, and animate folds and clamps the angles it draws.
const Setter<F32> sFloatSetters[] = {
   {"setSunAzimuth", &fxSunLight::mSunAzimuth},
   {"setSunElevation", &fxSunLight::mSunElevation},
   {"setFlareBrightness", &fxSunLight::mFlareBrightness},
   {"setFlareSize", &fxSunLight::mFlareSize},
   {"setFadeTime", &fxSunLight::mFadeTime},
   {"setMinBrightness", &fxSunLight::mMinBrightness},
   {"setMaxBrightness", &fxSunLight::mMaxBrightness},
   {"setMinRotation", &fxSunLight::mMinRotation},
   {"setMaxRotation", &fxSunLight::mMaxRotation},
   {"setMinSize", &fxSunLight::mMinSize},
   {"setMaxSize", &fxSunLight::mMaxSize},
   {"setMinAzimuth", &fxSunLight::mMinAzimuth},
   {"setMaxAzimuth", &fxSunLight::mMaxAzimuth},
   {"setMinElevation", &fxSunLight::mMinElevation},
   {"setMaxElevation", &fxSunLight::mMaxElevation},
};

/// The periods: a value of 0 or less is ignored.
const Setter<F32> sTimeSetters[] = {
   {"setColourTime", &fxSunLight::mColourTime},
   {"setBrightnessTime", &fxSunLight::mBrightnessTime},
   {"setRotationTime", &fxSunLight::mRotationTime},
   {"setSizeTime", &fxSunLight::mSizeTime},
   {"setAzimuthTime", &fxSunLight::mAzimuthTime},
   {"setElevationTime", &fxSunLight::mElevationTime},
};

// Storing new keys does not recount them here; a ghost recounts when the block arrives.
const Setter<StringTableEntry> sKeySetters[] = {
   {"setRedKeys", &fxSunLight::mRedKeys},
   {"setGreenKeys", &fxSunLight::mGreenKeys},
   {"setBlueKeys", &fxSunLight::mBlueKeys},
   {"setBrightnessKeys", &fxSunLight::mBrightnessKeys},
   {"setRotationKeys", &fxSunLight::mRotationKeys},
   {"setSizeKeys", &fxSunLight::mSizeKeys},
   {"setAzimuthKeys", &fxSunLight::mAzimuthKeys},
   {"setElevationKeys", &fxSunLight::mElevationKeys},
};

/// Colours (red, green, blue; alpha 1).
const Setter<ColorF> sColourSetters[] = {
   {"setFlareColour", &fxSunLight::mFlareColour},
   {"setMinColour", &fxSunLight::mMinColour},
   {"setMaxColour", &fxSunLight::mMaxColour},
};

// A linear search whose array size N is deduced from the table. An unknown name gives a null
// member pointer, which tests false in the callers.
template <class T, size_t N> T fxSunLight::*memberNamed(const Setter<T> (&setters)[N], const char* name)
{
   for (const Setter<T>& setter : setters)
      if (Platform::stricmp(setter.name, name) == 0)
         return setter.member;
   return nullptr;
}

// One callback serves all the bool setters: argv[0] is the method name the script used and picks
// the member, argv[1] is the object and argv[2] the first argument. The cast relies on the
// registration binding the callback to fxSunLight.
void setBool(SimObject* object, S32, const char** argv)
{
   fxSunLight* sun = static_cast<fxSunLight*>(object);
   if (bool fxSunLight::*member = memberNamed(sBoolSetters, argv[0]))
   {
      sun->*member = Platform::atob(argv[2]);
      sun->markChanged();
   }
}

void setFloat(SimObject* object, S32, const char** argv)
{
   fxSunLight* sun = static_cast<fxSunLight*>(object);
   if (F32 fxSunLight::*member = memberNamed(sFloatSetters, argv[0]))
   {
      sun->*member = Platform::atof(argv[2]);
      sun->markChanged();
   }
}

void setTime(SimObject* object, S32, const char** argv)
{
   fxSunLight* sun = static_cast<fxSunLight*>(object);
   const F32 period = Platform::atof(argv[2]);
   F32 fxSunLight::*member = memberNamed(sTimeSetters, argv[0]);
   // The comparison is also false for NaN, so that is ignored too. An ignored call keeps the old
   // period and sends nothing: after setColourTime(5), setColourTime(0) leaves 5.
   if (member && period > 0.0f)
   {
      sun->*member = period;
      sun->markChanged();
   }
}

void setKeys(SimObject* object, S32, const char** argv)
{
   fxSunLight* sun = static_cast<fxSunLight*>(object);
   if (StringTableEntry fxSunLight::*member = memberNamed(sKeySetters, argv[0]))
   {
      // The argument text belongs to the console, so the member must hold an interned pointer
      // rather than argv[2] itself.
      sun->*member = interned(argv[2]);
      sun->markChanged();
   }
}

// Reads three separate numbers, argv[2] to argv[4], which is why the colour setters are registered
// with a count of 5 and not 3.
void setColour(SimObject* object, S32, const char** argv)
{
   fxSunLight* sun = static_cast<fxSunLight*>(object);
   if (ColorF fxSunLight::*member = memberNamed(sColourSetters, argv[0]))
   {
      (sun->*member).set(Platform::atof(argv[2]), Platform::atof(argv[3]), Platform::atof(argv[4]), 1.0f);
      sun->markChanged();
   }
}

// The count is passed as both minimum and maximum, so the console refuses a call with another
// number of arguments before a callback indexes argv. It includes the method name and the object:
// 3 means one value.
#define FX_SUN_SETTER(name, callback, count) {"fxSunLight", name, callback, "", count, count}
// The callback chosen in a row decides which table is searched, and with it the checks.
// setFadeTime goes through setFloat, not setTime, so a fade time of 0 is accepted.
ConsoleFunctionRegistration sSetterRegistrations[] = {
   FX_SUN_SETTER("setEnable", setBool, 3),
   FX_SUN_SETTER("setFlareTP", setBool, 3),
   FX_SUN_SETTER("setUseColour", setBool, 3),
   FX_SUN_SETTER("setUseBrightness", setBool, 3),
   FX_SUN_SETTER("setUseRotation", setBool, 3),
   FX_SUN_SETTER("setUseSize", setBool, 3),
   FX_SUN_SETTER("setUseAzimuth", setBool, 3),
   FX_SUN_SETTER("setUseElevation", setBool, 3),
   FX_SUN_SETTER("setLerpColour", setBool, 3),
   FX_SUN_SETTER("setLerpBrightness", setBool, 3),
   FX_SUN_SETTER("setLerpRotation", setBool, 3),
   FX_SUN_SETTER("setLerpSize", setBool, 3),
   FX_SUN_SETTER("setLerpAzimuth", setBool, 3),
   FX_SUN_SETTER("setLerpElevation", setBool, 3),
   FX_SUN_SETTER("setLinkFlareSize", setBool, 3),
   FX_SUN_SETTER("setSingleColourKeys", setBool, 3),
   FX_SUN_SETTER("setSunAzimuth", setFloat, 3),
   FX_SUN_SETTER("setSunElevation", setFloat, 3),
   FX_SUN_SETTER("setFlareBrightness", setFloat, 3),
   FX_SUN_SETTER("setFlareSize", setFloat, 3),
   FX_SUN_SETTER("setFadeTime", setFloat, 3),
   FX_SUN_SETTER("setMinBrightness", setFloat, 3),
   FX_SUN_SETTER("setMaxBrightness", setFloat, 3),
   FX_SUN_SETTER("setMinRotation", setFloat, 3),
   FX_SUN_SETTER("setMaxRotation", setFloat, 3),
   FX_SUN_SETTER("setMinSize", setFloat, 3),
   FX_SUN_SETTER("setMaxSize", setFloat, 3),
   FX_SUN_SETTER("setMinAzimuth", setFloat, 3),
   FX_SUN_SETTER("setMaxAzimuth", setFloat, 3),
   FX_SUN_SETTER("setMinElevation", setFloat, 3),
   FX_SUN_SETTER("setMaxElevation", setFloat, 3),
   FX_SUN_SETTER("setColourTime", setTime, 3),
   FX_SUN_SETTER("setBrightnessTime", setTime, 3),
   FX_SUN_SETTER("setRotationTime", setTime, 3),
   FX_SUN_SETTER("setSizeTime", setTime, 3),
   FX_SUN_SETTER("setAzimuthTime", setTime, 3),
   FX_SUN_SETTER("setElevationTime", setTime, 3),
   FX_SUN_SETTER("setRedKeys", setKeys, 3),
   FX_SUN_SETTER("setGreenKeys", setKeys, 3),
   FX_SUN_SETTER("setBlueKeys", setKeys, 3),
   FX_SUN_SETTER("setBrightnessKeys", setKeys, 3),
   FX_SUN_SETTER("setRotationKeys", setKeys, 3),
   FX_SUN_SETTER("setSizeKeys", setKeys, 3),
   FX_SUN_SETTER("setAzimuthKeys", setKeys, 3),
   FX_SUN_SETTER("setElevationKeys", setKeys, 3),
   FX_SUN_SETTER("setFlareColour", setColour, 5),
   FX_SUN_SETTER("setMinColour", setColour, 5),
   FX_SUN_SETTER("setMaxColour", setColour, 5),
};
#undef FX_SUN_SETTER
} // namespace

// The one integer setting, so it has its own method. The number is stored and sent as given;
// resetAnimation turns anything outside 0 to 2 into 0, which on a ghost happens as the update
// arrives.
ConsoleMethod(fxSunLight, setBlendMode, void, 3, 3)
{
   object->mBlendMode = Platform::atoi(argv[2]);
   object->markChanged();
}

ConsoleMethod(fxSunLight, setFlareBitmaps, void, 4, 4)
{
   object->setFlareBitmaps(argv[2], argv[3]);
   object->markChanged();
}

ConsoleMethod(fxSunLight, reset, void, 2, 2)
{
   object->reset();
}

// ---- Adding and removal ------------------------------------------------------------------------------

bool fxSunLight::onAdd()
{
   // A refused add returns before the object enters the scene, so there is nothing to undo here.
   if (!Parent::onAdd())
      return false;
   // Every view test passes it: the flare lies wherever the sun is.
   mObjectBox.min.set(-100000.0f, -100000.0f, -100000.0f);
   mObjectBox.max.set(100000.0f, 100000.0f, 100000.0f);
   // The world box is computed from the object box and the transform, so it has to follow the
   // box's assignment and come before addToScene.
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   addToScene();
   // Passing the object's own names back in leaves them as they are and loads their textures.
   if (isClientObject())
      setFlareBitmaps(mLocalFlareBitmap, mRemoteFlareBitmap);
   return true;
}

// Undoes onAdd in reverse: out of the scene first, then the textures, and the parent's removal
// last.
void fxSunLight::onRemove()
{
   removeFromScene();
   if (isClientObject())
   {
      mLocalFlareTexture.unlock();
      mRemoteFlareTexture.unlock();
   }
   Parent::onRemove();
}

void fxSunLight::afterInspectorApply()
{
   // The inspector has written the members directly, so the counts, rates and blend mode are
   // brought into line before the new state is sent.
   resetAnimation();
   Parent::afterInspectorApply();
   setMaskBits(fxSunLightUpdateMask);
}

// ---- Networking ----------------------------------------------------------------------------------------

U32 fxSunLight::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   // The parent's part goes first, as unpackUpdate reads it first. Its result is returned
   // unchanged, so this class asks for no bit of its own to be sent again.
   const U32 result = Parent::packUpdate(connection, mask, stream);
   // The flag tells the reader whether the block follows; without it the reader could not know
   // where this update ends.
   if (!stream->writeFlag((mask & fxSunLightUpdateMask) != 0))
      return result;
   // A value script made unusable goes as its default: no peer receives a non-finite value.
   const auto send = [stream](F32 value, F32 fallback) { stream->write(fxFinite(value, fallback)); };
   // These flags take a whole byte, while the loop below writes single bits. The reader uses
   // readByte and readFlag at the matching places, so changing one side alone shifts everything
   // after it.
   const auto sendByte = [stream](bool value) { stream->write(U8(value ? 1 : 0)); };
   stream->writeAffineTransform(mObjectToWorld);
   sendByte(mEnable);
   stream->writeString(mLocalFlareBitmap);
   stream->writeString(mRemoteFlareBitmap);
   // The second argument is what goes out for a non-finite value: an elevation of NaN is sent as
   // 30 on the next line.
   send(mSunAzimuth, 0.0f);
   send(mSunElevation, 30.0f);
   sendByte(mFlareTP);
   fxWriteColour(stream, mFlareColour);
   send(mFlareBrightness, 1.0f);
   send(mFlareSize, 1.0f);
   send(mFadeTime, 0.1f);
   stream->write(mBlendMode);
   // Nothing in the stream names a flag. The list in unpackUpdate must keep this order, since
   // swapping two would set the wrong members without an error.
   for (const bool flag : {mUseColour, mUseBrightness, mUseRotation, mUseSize, mUseAzimuth, mUseElevation,
                           mLerpColour, mLerpBrightness, mLerpRotation, mLerpSize, mLerpAzimuth, mLerpElevation,
                           mLinkFlareSize, mSingleColourKeys})
      stream->writeFlag(flag);
   fxWriteColour(stream, mMinColour);
   fxWriteColour(stream, mMaxColour);
   send(mMinBrightness, 0.0f);
   send(mMaxBrightness, 1.0f);
   send(mMinRotation, 0.0f);
   send(mMaxRotation, 359.0f);
   send(mMinSize, 0.5f);
   send(mMaxSize, 1.0f);
   send(mMinAzimuth, 0.0f);
   send(mMaxAzimuth, 359.0f);
   send(mMinElevation, -30.0f);
   send(mMaxElevation, 210.0f);
   // The reader takes these with readSTString in the same order: colour channels, brightness,
   // rotation, size, azimuth, elevation.
   for (const StringTableEntry keys : {mRedKeys, mGreenKeys, mBlueKeys, mBrightnessKeys, mRotationKeys, mSizeKeys,
                                       mAzimuthKeys, mElevationKeys})
      stream->writeString(keys);
   // A period goes as it is: whatever arrives, an unusable one holds its property at its first key.
   for (const F32 period : {mColourTime, mBrightnessTime, mRotationTime, mSizeTime, mAzimuthTime, mElevationTime})
      stream->write(period);
   sendByte(mLockToRealSun);
   return result;
}

void fxSunLight::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (!stream->readFlag())
      return;
   // Read whole into a copy of the state first: a refused update changes nothing.
   fxSunLightSettings received;
   // Any nonzero byte counts as true, and value starts at 0 so that a failed read has a defined
   // result.
   const auto readByte = [stream]() {
      U8 value = 0;
      stream->read(&value);
      return value != 0;
   };
   MatrixF transform;
   // A bad transform does not end the reading here. The result is kept for the one test below,
   // which refuses the update as a whole.
   const bool placed = fxReadAffineTransform(stream, &transform);
   received.mEnable = readByte();
   // readString expects room for 256 characters, terminator included. The names stay in these
   // buffers, not in received, until the update is accepted.
   char local[256], remote[256];
   stream->readString(local);
   stream->readString(remote);
   stream->read(&received.mSunAzimuth);
   stream->read(&received.mSunElevation);
   received.mFlareTP = readByte();
   stream->readColorF(&received.mFlareColour);
   stream->read(&received.mFlareBrightness);
   stream->read(&received.mFlareSize);
   stream->read(&received.mFadeTime);
   stream->read(&received.mBlendMode);
   for (bool* flag : {&received.mUseColour, &received.mUseBrightness, &received.mUseRotation, &received.mUseSize,
                      &received.mUseAzimuth, &received.mUseElevation, &received.mLerpColour,
                      &received.mLerpBrightness, &received.mLerpRotation, &received.mLerpSize,
                      &received.mLerpAzimuth, &received.mLerpElevation, &received.mLinkFlareSize,
                      &received.mSingleColourKeys})
      *flag = stream->readFlag();
   stream->readColorF(&received.mMinColour);
   stream->readColorF(&received.mMaxColour);
   // The pointers serve twice, for reading the extents in packUpdate's order and for the finite
   // test, so an extent added here is checked as well.
   F32* const extents[] = {&received.mMinBrightness, &received.mMaxBrightness, &received.mMinRotation,
                           &received.mMaxRotation,   &received.mMinSize,       &received.mMaxSize,
                           &received.mMinAzimuth,    &received.mMaxAzimuth,    &received.mMinElevation,
                           &received.mMaxElevation};
   for (F32* extent : extents)
      stream->read(extent);
   // readSTString returns a string table entry, so the pointers stay good after the stream is
   // gone.
   for (StringTableEntry* keys : {&received.mRedKeys, &received.mGreenKeys, &received.mBlueKeys,
                                  &received.mBrightnessKeys, &received.mRotationKeys, &received.mSizeKeys,
                                  &received.mAzimuthKeys, &received.mElevationKeys})
      *keys = stream->readSTString();
   for (F32* period : {&received.mColourTime, &received.mBrightnessTime, &received.mRotationTime,
                       &received.mSizeTime, &received.mAzimuthTime, &received.mElevationTime})
      stream->read(period);
   received.mLockToRealSun = readByte();

   // Every float but the periods reaches a position, a size, a divisor or GL.
   bool finite = true;
   for (const F32 value : {received.mSunAzimuth, received.mSunElevation, received.mFlareBrightness,
                           received.mFlareSize, received.mFadeTime})
      finite = finite && std::isfinite(value);
   for (const F32* extent : extents)
      finite = finite && std::isfinite(*extent);
   // isValid catches a stream that ran out, where the values read are meaningless. On refusal this
   // class's settings, textures and transform stay as they were, though the parent's part has
   // already been applied.
   if (!placed || !finite || !stream->isValid())
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }

   // Assigns the settings base alone and leaves clocks, textures and scene state. received still
   // has the default bitmap names, so setFlareBitmaps must come after this line or the assignment
   // would overwrite the names it stored.
   static_cast<fxSunLightSettings&>(*this) = received;
   setFlareBitmaps(local, remote);
   setTransform(transform);
   // Comes last, as it needs the new keys, periods and blend mode. It also means that any resent
   // block, even for one changed flag, starts a ghost's animation over.
   resetAnimation();
}

// ---- The animation -----------------------------------------------------------------------------------

void fxSunLight::resetAnimation()
{
   // The counts are kept so that animate need not measure the strings at each call. They go stale
   // when a key string changes until this runs again.
   mRedKeysCount = fxKeyCount(mRedKeys);
   mGreenKeysCount = fxKeyCount(mGreenKeys);
   mBlueKeysCount = fxKeyCount(mBlueKeys);
   mBrightnessKeysCount = fxKeyCount(mBrightnessKeys);
   mRotationKeysCount = fxKeyCount(mRotationKeys);
   mSizeKeysCount = fxKeyCount(mSizeKeys);
   mAzimuthKeysCount = fxKeyCount(mAzimuthKeys);
   mElevationKeysCount = fxKeyCount(mElevationKeys);
   // Red, green and blue share one clock, whose rate comes from the red keys; the lengths of the
   // green and blue strings do not affect the pace.
   mClocks[AnimColourClock].setRate(mRedKeysCount, mColourTime);
   mClocks[AnimBrightnessClock].setRate(mBrightnessKeysCount, mBrightnessTime);
   mClocks[AnimRotationClock].setRate(mRotationKeysCount, mRotationTime);
   mClocks[AnimSizeClock].setRate(mSizeKeysCount, mSizeTime);
   mClocks[AnimAzimuthClock].setRate(mAzimuthKeysCount, mAzimuthTime);
   mClocks[AnimElevationClock].setRate(mElevationKeysCount, mElevationTime);
   for (FxKeyClock& clock : mClocks)
      clock.elapsed = 0.0f;
   mLastAnimateTime = Platform::getVirtualMilliseconds();
   // The cast lets one comparison catch negatives too: -1 becomes 4294967295, which is above 2,
   // and so turns into 0.
   if (U32(mBlendMode) > 2)
      mBlendMode = 0;
}

// Moves the clocks on by dt and works out the frame's values in dependent order: colour, then the
// brightness that scales it, rotation and size, then the angles, and from those the flare's
// position.
void fxSunLight::animate(F32 dt)
{
   // Stays at its default when colour animation is off, which is harmless because the test below
   // then takes the fixed colour.
   FxKeyPosition c;
   if (mUseColour)
   {
      mClocks[AnimColourClock].advance(dt, mColourTime);
      c = mClocks[AnimColourClock].position(mLerpColour);
   }
   const bool single = mSingleColourKeys;
   // With single keys the red string alone must have keys. Otherwise all three must: an empty
   // green or blue string drops the whole colour back to mFlareColour rather than animating two
   // channels.
   if (mUseColour && mRedKeysCount > 0 && (single || (mGreenKeysCount > 0 && mBlueKeysCount > 0)))
   {
      // The channels share the key pair i, j and the fraction t but have their own extents, so one
      // red string can still give three different ranges.
      mAnimColour.red = fxKeyValue(mRedKeys, c.i, c.j, mMinColour.red, mMaxColour.red, c.t);
      mAnimColour.green =
         fxKeyValue(single ? mRedKeys : mGreenKeys, c.i, c.j, mMinColour.green, mMaxColour.green, c.t);
      mAnimColour.blue = fxKeyValue(single ? mRedKeys : mBlueKeys, c.i, c.j, mMinColour.blue, mMaxColour.blue, c.t);
   }
   else
      mAnimColour = mFlareColour;

   // The braces fill the track's fields by position, so the order here must follow its
   // declaration; several neighbours are floats, and the compiler would not notice a swap.
   mAnimBrightness = fxStepTrack(mClocks[AnimBrightnessClock],
                                 {mUseBrightness, mLerpBrightness, mBrightnessKeys, mBrightnessKeysCount,
                                  mMinBrightness, mMaxBrightness, mBrightnessTime, mFlareBrightness, mFlareBrightness},
                                 dt);
   // Scales mAnimColour in place. That does not build up from call to call, because both branches
   // above set the colour channels afresh first.
   fxScaleColour(mAnimColour, mAnimBrightness);
   mAnimRotation = fxStepTrack(mClocks[AnimRotationClock],
                               {mUseRotation, mLerpRotation, mRotationKeys, mRotationKeysCount, mMinRotation,
                                mMaxRotation, mRotationTime, mMinRotation, 0.0f},
                               dt);
   mAnimSize = fxStepTrack(mClocks[AnimSizeClock],
                           {mUseSize, mLerpSize, mSizeKeys, mSizeKeysCount, mMinSize, mMaxSize, mSizeTime, mMinSize,
                            mFlareSize},
                           dt);
   // When azimuth animation is off this result is not drawn; mSunAzimuth is taken below. The same
   // goes for elevation.
   mAnimAzimuth = fxStepTrack(mClocks[AnimAzimuthClock],
                              {mUseAzimuth, mLerpAzimuth, mAzimuthKeys, mAzimuthKeysCount, mMinAzimuth, mMaxAzimuth,
                               mAzimuthTime, mMinAzimuth, 0.0f},
                              dt);
   mAnimElevation = fxStepTrack(mClocks[AnimElevationClock],
                                {mUseElevation, mLerpElevation, mElevationKeys, mElevationKeysCount, mMinElevation,
                                 mMaxElevation, mElevationTime, mMinElevation, 0.0f},
                                dt);

   F32 azimuth = mUseAzimuth ? mAnimAzimuth : mSunAzimuth;
   F32 elevation = mUseElevation ? mAnimElevation : mSunElevation;
   // Past the zenith (or the nadir) the sun goes on down the other side of the sky.
   if (elevation < -90.0f || elevation > 90.0f)
   {
      // Elevation is mirrored and azimuth turned half round. Elevation 120 at azimuth 90 becomes
      // 60 at 270; elevation 210 at azimuth 200 becomes -30 at 20. Inputs from -270 to 270 come
      // out within 90 degrees of the horizon.
      elevation = elevation < -90.0f ? -180.0f - elevation : 180.0f - elevation;
      // Adding or subtracting by the side of 180 keeps an azimuth that began between 0 and 360 in
      // that range.
      azimuth = azimuth < 180.0f ? azimuth + 180.0f : azimuth - 180.0f;
   }
   // Clamps to 0 to 359 and does not wrap: 359.5 gives 359 and -10 gives 0. The comparison is
   // written so that NaN also gives 0.
   mDrawnAzimuth = azimuth > 0.0f ? (azimuth < 359.0f ? azimuth : 359.0f) : 0.0f;
   mDrawnElevation = mClampF(elevation, -360.0f, 360.0f);

   Point3F direction;
   // The settings and drawn angles are in degrees, while this helper takes radians.
   MathUtils::getVectorFromAngles(direction, mDegToRad(mDrawnAzimuth), mDegToRad(mDrawnElevation));
   MatrixF camera(true);
   GameConnection* connection = GameConnection::getServerConnection();
   // With no server connection, or no camera from it, mFlarePosition keeps its last value.
   if (connection && connection->getControlCameraTransform(0.0f, &camera))
   {
      const F32 reach = gClientSceneGraph ? gClientSceneGraph->getVisibleDistance() : 0.0f;
      // The flare is placed relative to the camera at each call, so walking does not bring it
      // nearer. The factor keeps it just inside the visible distance: for a reach of 1000 the
      // direction is scaled by 999. Without a client scene graph the reach is 0 and the flare sits
      // at the camera.
      mFlarePosition = camera.getPosition() + direction * (0.999f * reach);
   }
}
