// Sky: fields, the atmosphere handed to the scene graph, storm fog, real fog, storm clouds, the
// wind, the network update and the script methods.
#include "terrain/sky.h"
#include "console/finiteArgs.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "game/fx/particleEmitter.h"
#include "math/mathTypes.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"
#include <cmath>

// Keeps the sky's atmosphere in step between a server object and its client ghosts. Fields and
// script calls change the server's copy and set mask bits; packUpdate writes the marked groups,
// and unpackUpdate reads them in the same order, checks them and starts the effects on the client.
// Fog, distances and volumes then reach the scene graph through applyFog or sendFogVolumes, and
// updateAtmosphere moves storm and real fog on from there. Durations are in seconds and are turned
// into ticks at 32 a second, while elapsed time is measured in virtual milliseconds.
IMPLEMENT_CO_NETOBJECT(Sky);

Point3F Sky::smGlobalWind(0.0f, 0.0f, 0.0f);
bool Sky::smCloudsOn = true;
S32 Sky::smNumCloudLayers = 3;
bool Sky::smSkyOn = true;

namespace
{
const char* const InvalidPacket = "Invalid packet Sky::unpackUpdate()";

/// A colour channel from a field or a peer: NaN and anything below 0 as 0, above 1 as 1.
F32 clampChannel(F32 channel)
{
   // A comparison with NaN is false, so NaN falls to the 0 branch without a test of its own;
   // infinity ends at 1.
   return channel > 0.0f ? getMin(channel, 1.0f) : 0.0f;
}

ColorF clampColor(const ColorF& c)
{
   return ColorF(clampChannel(c.red), clampChannel(c.green), clampChannel(c.blue), clampChannel(c.alpha));
}

/// Virtual milliseconds from one time to a later one, across the wrap.
U32 elapsedSince(U32 then)
{
   // Unsigned subtraction keeps the result right when the clock wraps: from 0xFFFFFFF0 to
   // 0x00000010 gives 32.
   return Platform::getVirtualMilliseconds() - then;
}

bool allFinite(std::initializer_list<F32> values)
{
   for (const F32 value : values)
      if (!std::isfinite(value))
         return false;
   return true;
}
} // namespace

Sky::Sky()
{
   mTypeMask |= EnvironmentObjectType;
   // ScopeAlways sends the sky to every client wherever its camera is.
   mNetFlags = Ghostable | ScopeAlways;
   for (U32 i = 0; i < MaxFogVolumes; i++)
   {
      // A visible distance of -1 marks a volume as unused, so a new sky counts none.
      mFogVolumeFields[i].set(-1.0f, 0.0f, 0.0f);
      mFogVolumeColors[i] = ColorF(128.0f, 128.0f, 128.0f, 1.0f);
   }
   // Entries start as the empty string, not null, so they can be printed and packed like any
   // other.
   for (StringTableEntry& text : mCloudText)
      text = StringTable->insert("");
   mMaterialListName = StringTable->insert("");
}

Sky::~Sky()
{
   // The sky owns its private copy of the list made in loadDml; deleting null is harmless when
   // none was loaded.
   delete mMaterialList;
}

void Sky::registerFields()
{
   Parent::registerFields();
   addGroup("Media");
   addField("materialList", TypeFilename, Offset(mMaterialListName, Sky));
   endGroup("Media");

   addGroup("Clouds");
   addField("cloudText", TypeString, Offset(mCloudText, Sky), MaxCloudLayers);
   addField("cloudHeightPer", TypeF32, Offset(mCloudHeightPer, Sky), MaxCloudLayers);
   // The three speeds are elements of one array under separate script names, while cloudText and
   // cloudHeightPer are exposed as indexed fields.
   addField("cloudSpeed1", TypeF32, Offset(mCloudSpeed[0], Sky));
   addField("cloudSpeed2", TypeF32, Offset(mCloudSpeed[1], Sky));
   addField("cloudSpeed3", TypeF32, Offset(mCloudSpeed[2], Sky));
   endGroup("Clouds");

   addGroup("Visibility");
   addField("visibleDistance", TypeF32, Offset(mVisibleDistance, Sky));
   endGroup("Visibility");

   addGroup("Fog");
   addField("fogDistance", TypeF32, Offset(mFogDistance, Sky));
   addField("fogColor", TypeColorF, Offset(mFogColor, Sky));
   // These flags choose which volumes a storm changes. Active volumes start at percentage 0 and
   // the others at 1, see initFogPercentages.
   addField("fogStorm1", TypeBool, Offset(mStormFogVolumes[0].active, Sky));
   addField("fogStorm2", TypeBool, Offset(mStormFogVolumes[1].active, Sky));
   addField("fogStorm3", TypeBool, Offset(mStormFogVolumes[2].active, Sky));
   addField("fogVolume1", TypePoint3F, Offset(mFogVolumeFields[0], Sky));
   addField("fogVolume2", TypePoint3F, Offset(mFogVolumeFields[1], Sky));
   addField("fogVolume3", TypePoint3F, Offset(mFogVolumeFields[2], Sky));
   addField("fogVolumeColor1", TypeColorF, Offset(mFogVolumeColors[0], Sky));
   addField("fogVolumeColor2", TypeColorF, Offset(mFogVolumeColors[1], Sky));
   addField("fogVolumeColor3", TypeColorF, Offset(mFogVolumeColors[2], Sky));
   endGroup("Fog");

   addGroup("Wind");
   addField("windVelocity", TypePoint3F, Offset(mWindVelocity, Sky));
   addField("windEffectPrecipitation", TypeBool, Offset(mWindEffectPrecipitation, Sky));
   endGroup("Wind");

   addGroup("Misc");
   addField("SkySolidColor", TypeColorF, Offset(mSolidFillColor, Sky));
   addField("useSkyTextures", TypeBool, Offset(mUseSkyTextures, Sky));
   addField("renderBottomTexture", TypeBool, Offset(mRenderBoxBottom, Sky));
   addField("noRenderBans", TypeBool, Offset(mNoRenderBans, Sky));
   endGroup("Misc");

   // The class's preferences are bound with its fields, once the console knows the class.
   consoleInit();
}

// Binds the script preferences straight to the statics, so a change from the console takes effect
// without a call into this class and holds for every sky in the process.
void Sky::consoleInit()
{
   Con::addVariable("$pref::CloudsOn", TypeBool, &smCloudsOn);
   Con::addVariable("$pref::NumCloudLayers", TypeS32, &smNumCloudLayers);
   Con::addVariable("$pref::SkyOn", TypeBool, &smSkyOn);
}

// ---- Adding and removing --------------------------------------------------------------------------

bool Sky::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // A box this large keeps the sky from being left out because of where it stands.
   mObjectBox.set(Point3F(-1e9f, -1e9f, -1e9f), Point3F(1e9f, 1e9f, 1e9f));
   resetWorldBox();
   // On a ghost this recounts from the fields that unpackInitial mirrored, so the result follows
   // the same rule as on the server. Percentages are not touched.
   countFogVolumes();
   // A client's copy has them from its first update, a storm under way included.
   if (!mHaveInitialState)
      initFogPercentages();

   if (isGhost())
   {
      // A ghost without its materials is refused. The server never loads textures and skips this.
      if (!loadDml())
         return false;
      updateVisibility();
   }
   else
   {
      // The field was written directly by the script or mission, so it is passed through the
      // setter to fill the wind direction and the shared wind values.
      setWindVelocity(mWindVelocity);
      setMaskBits(WindMask);
      assignName("Sky");
   }
   addToScene();
   applyFog();
   return true;
}

void Sky::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

// Brings edited fields into use: the volumes are rebuilt from them, then the initial state and the
// distances are sent again to the clients.
void Sky::afterInspectorApply()
{
   countFogVolumes();
   setMaskBits(InitMask | VisibilityMask);
}

// Rebuilds the working volumes from the editable fields. All of them are copied, but only the
// unbroken run at the front counts.
void Sky::countFogVolumes()
{
   mNumFogVolumes = 0;
   for (U32 i = 0; i < MaxFogVolumes; i++)
   {
      FogVolume& volume = mFogVolumes[i];
      volume.visibleDistance = mFogVolumeFields[i].x;
      volume.minHeight = mFogVolumeFields[i].y;
      volume.maxHeight = mFogVolumeFields[i].z;
      volume.color = clampColor(mFogVolumeColors[i]);
      // The count grows only while it equals the index, so the first unused volume ends it.
      // Distances of 100, -1 and 300 give a count of 1, and the third volume is ignored.
      if (mNumFogVolumes == i && volume.visibleDistance != -1.0f && volume.visibleDistance != 0.0f)
         mNumFogVolumes++;
   }
}

// Relies on the storm flags being set already, so it must run after they are read from the fields
// or the packet.
void Sky::initFogPercentages()
{
   for (U32 i = 0; i < MaxFogVolumes; i++)
      mFogVolumes[i].percentage = mStormFogVolumes[i].active ? 0.0f : 1.0f;
}

// Loads the material list and hands its textures to the faces, the environment map and the clouds.
// Returns false on a missing list or texture and leaves the current materials in place.
bool Sky::loadDml()
{
   ResourceObject* entry = ResourceManager ? ResourceManager->load(mMaterialListName) : nullptr;
   // The cast also rejects a resource that loaded but is no material list; its lock is then still
   // given back below.
   MaterialList* source = entry ? dynamic_cast<MaterialList*>(entry->instance) : nullptr;
   if (!source)
   {
      if (entry)
         ResourceManager->unlock(entry);
      Con::errorf("Sky::loadDml: unable to load the material list %s", mMaterialListName);
      return false;
   }
   // Works on a copy, since the texture type and clamping set below should not alter the list held
   // by the resource manager.
   MaterialList* list = new MaterialList(*source);
   // Read before the unlock, because entry is not to be used once its lock is released.
   const StringTableEntry directory = entry->path;
   ResourceManager->unlock(entry);
   list->setTextureType(TexSky);
   list->setClampToEdge(false);
   if (!list->load(directory))
   {
      Con::errorf("Sky::loadDml: a texture of %s is missing", mMaterialListName);
      delete list;
      return false;
   }
   // The old list goes only after the new one has loaded in full, so a failed reload does not
   // leave the pointer dangling.
   delete mMaterialList;
   mMaterialList = list;

   // A short list draws the faces it has.
   for (U32 face = 0; face < FaceCount; face++)
   {
      mFaces[face] = face < list->size() ? list->getMaterial(face) : TextureHandle();
      mFaces[face].setClamp(true);
   }
   mEnvironmentMap = EnvironmentMapEntry < list->size() ? list->getMaterial(EnvironmentMapEntry) : TextureHandle();
   mNumCloudLayers = 0;
   // Every entry from FirstCloudEntry on is a cloud layer, up to MaxCloudLayers; further ones are
   // ignored.
   for (U32 entryIndex = FirstCloudEntry; entryIndex < list->size() && mNumCloudLayers < MaxCloudLayers; entryIndex++)
      mClouds[mNumCloudLayers++].setTexture(list->getMaterial(entryIndex));
   // Layers beyond the new count are cleared, or a reload with a shorter list would keep the old
   // textures.
   for (U32 layer = mNumCloudLayers; layer < MaxCloudLayers; layer++)
      mClouds[layer].setTexture(TextureHandle());
   return true;
}

// ---- The atmosphere -------------------------------------------------------------------------------

void Sky::applyFog()
{
   const ColorF fog = clampColor(mFogColor);
   const bool force16Bit = Con::getBoolVariable("$pref::OpenGL::force16BitTexture");
   // Channels are rounded up: 0.5 gives 127.5 and so 128. The clamp before this keeps the product
   // within a byte.
   ColorI bytes(U8(mCeil(fog.red * 255.0f)), U8(mCeil(fog.green * 255.0f)), U8(mCeil(fog.blue * 255.0f)), 255);
   ColorF sceneColor(fog.red, fog.green, fog.blue, 1.0f);
   if (force16Bit)
   {
      // Four bits a channel, as a 16-bit texture holds the colour.
      bytes.red = U8((bytes.red >> 4) * 17);
      bytes.green = U8((bytes.green >> 4) * 17);
      bytes.blue = U8((bytes.blue >> 4) * 17);
      sceneColor = ColorF(bytes.red / 255.0f, bytes.green / 255.0f, bytes.blue / 255.0f, 1.0f);
   }
   mFogColorBytes = bytes;
   const ColorF solid = clampColor(mSolidFillColor);
   // These are cut off, not rounded up as the fog is: 0.5 becomes 127.
   mSolidFillBytes = ColorI(U8(solid.red * 255.0f), U8(solid.green * 255.0f), U8(solid.blue * 255.0f),
                            U8(solid.alpha * 255.0f));

   // A server and a client can live in one process, each with its own scene graph, so the choice
   // depends on which copy this is.
   SceneGraph* graph = isGhost() ? gClientSceneGraph : gServerSceneGraph;
   if (graph)
   {
      graph->setFogColor(sceneColor);
      graph->setFogDistance(mFogDistance);
      graph->setVisibleDistance(mVisibleDistance);
      graph->setFogVolumes(mNumFogVolumes, mFogVolumes);
   }
   // Records the preferences in force at this call, so a later change of either can be told from
   // what was applied.
   mAppliedForce16Bit = force16Bit;
   mAppliedForcePaletted = Con::getBoolVariable("$pref::OpenGL::forcePalettedTexture");
}

// Passes on the volumes alone, for the fog animations that change nothing else; applyFog also sets
// colours and distances.
void Sky::sendFogVolumes()
{
   SceneGraph* graph = isGhost() ? gClientSceneGraph : gServerSceneGraph;
   if (graph)
      graph->setFogVolumes(mNumFogVolumes, mFogVolumes);
}

// Recomputes what depends on the distances, the cloud fields or the wind, then applies the fog.
// The wind direction has to be current, as the cloud speeds are built from it.
void Sky::updateVisibility()
{
   // Comes first because the clouds take their points from mRadius below.
   calcPoints();
   for (U32 layer = 0; layer < MaxCloudLayers; layer++)
   {
      Cloud& cloud = mClouds[layer];
      // A height of 0.35 is passed as 0.35, 0.30 and 0.05.
      cloud.setHeights(mCloudHeightPer[layer], mCloudHeightPer[layer] - 0.05f, 0.05f);
      // The direction has length 1 or 0, so the field alone sets how fast a layer moves; the
      // strength of the wind does not matter.
      cloud.setSpeed(Point2F(mCloudSpeed[layer] * mWindDirection.x, mCloudSpeed[layer] * mWindDirection.y));
      cloud.setPoints(mRadius);
   }
   applyFog();
}

// Stores the wind and shares it with the particle emitters and smGlobalWind, which are common to
// the whole process. Cloud speeds do not follow until updateVisibility runs.
void Sky::setWindVelocity(const Point3F& wind)
{
   mWindVelocity = wind;
   smGlobalWind = wind;
   ParticleEmitter::windVelocity = wind;
   // Only x and y count: a wind of (3, 4, 5) has a horizontal length of 5 and gives the direction
   // (0.6, 0.8).
   const F32 length = mSqrt(wind.x * wind.x + wind.y * wind.y);
   // No horizontal wind: the clouds stand still.
   mWindDirection = length > 0.0f ? Point2F(wind.x / length, wind.y / length) : Point2F(0.0f, 0.0f);
}

void Sky::setWindVelocityFromScript(const Point3F& wind)
{
   // On a ghost the call is ignored, since the wind comes from the server and reaches clients
   // through WindMask.
   if (isGhost())
      return;
   setWindVelocity(wind);
   setMaskBits(WindMask);
}

void Sky::updateAtmosphere()
{
   // Network updates only set this flag when they change percentages; the volumes reach the scene
   // graph here, on the next update.
   if (mFogVolumesChanged)
   {
      sendFogVolumes();
      mFogVolumesChanged = false;
   }
   // The index is checked before it is used, and a volume that is still needs no step.
   if (mStormFogOn && mCurrentStormVolume >= 0 && U32(mCurrentStormVolume) < MaxFogVolumes &&
       mStormFogVolumes[mCurrentStormVolume].state != FogStill)
      updateStormFog();
   if (mStormFogOn && mRealFog)
      updateRealFog();
}

// ---- Storm fog ------------------------------------------------------------------------------------

void Sky::stormFog(F32 percentage, F32 duration)
{
   mStormFogDuration = duration;
   // A target of 0 or more means an earlier storm was set. The new one starts from that storm's
   // target even if it had not finished, which matches startStormFog moving the volumes to their
   // ends on the client. Going from 0.8 to 0.3 is thus falling.
   if (mStormFogTarget >= 0.0f)
   {
      mStormFogDirection = percentage < mStormFogTarget ? FogFalling : FogRising;
      mStormFogStartPercentage = mStormFogTarget;
   }
   else
      mStormFogDirection = percentage < mStormFogStartPercentage ? FogFalling : FogRising;
   mStormFogTarget = percentage;
   // The change starts now, whether or not a client hears of it yet: late joiners count from here.
   mStormFogStartTime = Platform::getVirtualMilliseconds();
   setMaskBits(StormFogMask);
}

// Sets up the client's side of a storm from the target, duration and volume just received. The
// caller must make sure that there is at least one fog volume and that the duration is above zero,
// since both end up in divisors.
void Sky::startStormFog()
{
   // A storm still running is completed at once, so the new speeds are worked out from settled
   // percentages.
   if (mStormFogOn)
      for (U32 i = 0; i < mNumFogVolumes; i++)
         mFogVolumes[i].percentage = mStormFogVolumes[i].endPercentage;
   mStormFogOn = true;
   // The volumes change one after another and share the time: 10 seconds over 2 volumes gives 320
   // / 2 = 160 ticks each.
   const F32 ticksPerVolume = mStormFogDuration * 32.0f / F32(mNumFogVolumes);
   const auto aim = [&](U32 i, F32 target) {
      StormFogVolume& storm = mStormFogVolumes[i];
      // The speed is taken from the storm's target even for a volume whose own end is elsewhere.
      // An inactive volume ends where it already stands, so its step counts wholly as overshoot
      // and passes to the next volume.
      storm.speed = (mStormFogTarget - mFogVolumes[i].percentage) / ticksPerVolume;
      storm.state = mStormFogTarget < mFogVolumes[i].percentage ? FogFalling : FogRising;
      storm.endPercentage = target;
   };
   // With a single volume chosen the others keep their settings, and the storm starts at that one.
   // A negative index means all volumes.
   if (mStormFogVolume >= 0)
   {
      aim(U32(mStormFogVolume), mStormFogTarget);
      mCurrentStormVolume = mStormFogVolume;
      return;
   }
   for (U32 i = 0; i < mNumFogVolumes; i++)
      aim(i, mStormFogVolumes[i].active ? mStormFogTarget : mFogVolumes[i].percentage);
   // Rising fog works from the first volume up, falling fog from the last one down. The index
   // needs a count of at least 1.
   mCurrentStormVolume = mStormFogVolumes[mNumFogVolumes - 1].state == FogRising ? 0 : S32(mNumFogVolumes) - 1;
}

// Moves the storm by the time since the last call, not by a fixed step, so a late joiner or a slow
// frame catches up in one go.
void Sky::updateStormFog()
{
   const U32 now = Platform::getVirtualMilliseconds();
   // One tick is 32 milliseconds, so 4000 ms make 125 ticks. Without an earlier update to measure
   // from, a single tick is used.
   const F32 ticks = mHaveLastStormUpdate ? F32(now - mLastStormUpdate) * 0.03125f : 1.0f;
   Con::printf("OFFSET: %g", ticks);
   mLastStormUpdate = now;
   mHaveLastStormUpdate = true;

   mFogVolumes[mCurrentStormVolume].percentage += mStormFogVolumes[mCurrentStormVolume].speed * ticks;
   // A long step can finish several volumes. Take two active volumes from 0 to 1 at 160 ticks
   // each, a speed of 0.00625: after 187.5 ticks the first reaches 1.171875, is set to 1, and
   // 0.171875 goes to the second. Every arrival makes a volume still and a still one ends the
   // loop, so it cannot run on forever.
   for (;;)
   {
      FogVolume& volume = mFogVolumes[mCurrentStormVolume];
      StormFogVolume& storm = mStormFogVolumes[mCurrentStormVolume];
      const bool rising = storm.state == FogRising && volume.percentage >= storm.endPercentage;
      const bool falling = storm.state == FogFalling && volume.percentage <= storm.endPercentage;
      if (!rising && !falling)
         break;
      // Arrived: the rest of the step goes on to the next volume in the storm's direction.
      const F32 overshoot = volume.percentage - storm.endPercentage;
      volume.percentage = storm.endPercentage;
      storm.state = FogStill;
      mCurrentStormVolume += rising ? 1 : -1;
      // Past either end there is no volume left: the index is brought back into range before
      // anything uses it again, and the storm is over.
      if (mCurrentStormVolume < 0 || U32(mCurrentStormVolume) >= mNumFogVolumes)
      {
         mCurrentStormVolume = mCurrentStormVolume < 0 ? 0 : S32(mNumFogVolumes) - 1;
         mStormFogOn = false;
         Con::printf("FOG IS DONE");
         break;
      }
      mFogVolumes[mCurrentStormVolume].percentage += overshoot;
      // Nothing is left to pass on; the next volume starts with the next update.
      if (overshoot == 0.0f)
         break;
   }
   sendFogVolumes();
}

// Only records the settings and marks them for sending; the volumes themselves are given limits
// and speeds by the client in unpackUpdate.
void Sky::realFog(bool enable, F32 firstLimit, F32 secondLimit, F32 speed)
{
   mRealFog = enable;
   mRealFogMax = firstLimit;
   mRealFogMin = secondLimit;
   mRealFogSpeed = speed;
   setMaskBits(RealFogMask);
}

// Swings each volume between its two limits. The step is one speed per call and takes no account
// of elapsed time.
void Sky::updateRealFog()
{
   for (U32 i = 0; i < mNumFogVolumes; i++)
   {
      FogVolume& volume = mFogVolumes[i];
      StormFogVolume& storm = mStormFogVolumes[i];
      volume.percentage += storm.speed;
      // The sign of the speed tells which limit is being approached, so only that side is tested;
      // a speed of 0 never arrives.
      if ((storm.speed < 0.0f && volume.percentage <= storm.endPercentage) ||
          (storm.speed > 0.0f && volume.percentage >= storm.endPercentage))
      {
         volume.percentage = storm.endPercentage;
         // The limit just reached becomes the next one but one, and the turned speed leads back to
         // the other. The percentage was set to the limit first, so overshoot does not build up.
         std::swap(storm.endPercentage, storm.endPercentage2);
         storm.speed = -storm.speed;
      }
   }
   sendFogVolumes();
}

// ---- Storm clouds and the rest of the script's changes -------------------------------------------------

void Sky::stormClouds(bool show, F32 duration)
{
   // Stored as a direction for the clients, which work out the speeds themselves from their own
   // radius and layer count.
   mStormCloudsDirection = show ? Cloud::StormIn : Cloud::StormOut;
   mStormCloudsDuration = duration;
   setMaskBits(StormCloudsMask);
}

// Expects mStormCloudsSpeed and mStormCloudsFadeSpeed to be set already. The shared state of Cloud
// is prepared before the single layers start.
void Sky::startStormClouds()
{
   mStormCloudsOn = true;
   Cloud::setStormState(Cloud::StormDirection(mStormCloudsDirection), mNumCloudLayers);
   for (Cloud& cloud : mClouds)
      cloud.startStorm(mStormCloudsSpeed, mStormCloudsFadeSpeed);
}

// Switches the clouds without a transition, unlike stormClouds, which gives them a duration.
void Sky::stormCloudsShow(bool show)
{
   mStormCloudsOn = show;
   setMaskBits(StormCloudsShowMask);
}

void Sky::stormFogShow(bool show)
{
   mStormFogOn = show;
   setMaskBits(StormFogShowMask);
}

// ---- Network ---------------------------------------------------------------------------------------

void Sky::packInitial(BitStream* stream)
{
   // The order and types of the writes here are the format that unpackInitial reads; a change in
   // one needs the same change in the other. A null name goes out as an empty string.
   stream->writeString(mMaterialListName ? mMaterialListName : "");
   const ColorF fog = clampColor(mFogColor);
   stream->write(fog.red);
   stream->write(fog.green);
   stream->write(fog.blue);
   // Sent as a signed 32-bit value to match the read on the other side, which then clamps it.
   stream->write(S32(mNumFogVolumes));
   stream->write(mUseSkyTextures);
   stream->write(mRenderBoxBottom);
   stream->write(mSolidFillColor.red);
   stream->write(mSolidFillColor.green);
   stream->write(mSolidFillColor.blue);
   stream->write(mWindEffectPrecipitation);
   stream->writeFlag(mNoRenderBans);
   // All volumes are written, used or not, so the length of this part does not depend on the
   // count.
   for (U32 i = 0; i < MaxFogVolumes; i++)
   {
      const FogVolume& volume = mFogVolumes[i];
      stream->write(volume.visibleDistance);
      stream->write(volume.minHeight);
      stream->write(volume.maxHeight);
      stream->write(volume.color.red);
      stream->write(volume.color.green);
      stream->write(volume.color.blue);
      stream->writeFlag(mStormFogVolumes[i].active);
   }
   for (U32 layer = 0; layer < MaxCloudLayers; layer++)
   {
      stream->writeString(mCloudText[layer] ? mCloudText[layer] : "");
      stream->write(mCloudHeightPer[layer]);
      stream->write(mCloudSpeed[layer]);
   }
   stream->write(mWindVelocity.x);
   stream->write(mWindVelocity.y);
   stream->write(mWindVelocity.z);
   stream->write(mStormFogVolume);

   // The age of the storm is sent instead of its start time, because the clocks of server and
   // client need not agree.
   const U32 elapsed = elapsedSince(mStormFogStartTime);
   // A storm of 10 seconds begun 4000 ms ago is still under way and is described in full; after
   // 10000 ms only the false flag is sent.
   const bool inProgress = mStormFogTarget >= 0.0f && F32(elapsed) / 1000.0f < mStormFogDuration;
   if (stream->writeFlag(inProgress))
   {
      stream->write(mStormFogStartPercentage);
      stream->write(mStormFogDuration);
      stream->write(mStormFogDirection);
      stream->write(elapsed);
      stream->write(mStormFogTarget);
      Con::printf("WRITE OFFSET: %g", F32(elapsed) * 0.03125f);
   }
}

// Writes each group behind a flag telling whether it follows. Flags and groups must stay in the
// order unpackUpdate reads them.
U32 Sky::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   Parent::packUpdate(connection, mask, stream);
   const bool initial = stream->writeFlag(mask & InitMask);
   if (initial)
      packInitial(stream);
   if (stream->writeFlag(mask & StormCloudsShowMask))
      stream->write(mStormCloudsOn);
   // On an initial update not even the flag is written, as the condition stops at the first term.
   // The reader skips it by the same test; if only one side changed, every later bit would be
   // misread.
   if (!initial && stream->writeFlag(mask & StormFogShowMask))
      stream->write(mStormFogOn);
   if (stream->writeFlag(mask & VisibilityMask))
   {
      // The cap is applied when sending, whichever way the field was set, and is stored back so
      // the message appears once for each excessive value.
      if (mVisibleDistance > MaxVisibleDistance)
      {
         Con::errorf("Error: visibleDistance is capped at %g.", MaxVisibleDistance);
         Con::errorf("Error: a longer view draws nothing more and only slows the scene.");
         Con::errorf("Error: visibleDistance is now %g.", MaxVisibleDistance);
         mVisibleDistance = MaxVisibleDistance;
      }
      stream->write(mVisibleDistance);
      stream->write(mFogDistance);
   }
   if (stream->writeFlag(mask & StormCloudsMask))
   {
      stream->write(mStormCloudsDirection);
      stream->write(mStormCloudsDuration);
   }
   // Left out of an initial update, flag included, because packInitial has already described a
   // running storm with its age.
   if (!initial && stream->writeFlag(mask & StormFogMask))
   {
      stream->write(mStormFogTarget);
      stream->write(mStormFogDuration);
      stream->write(mStormFogVolume);
   }
   if (stream->writeFlag(mask & RealFogMask))
   {
      stream->write(mRealFog);
      stream->write(mRealFogMax);
      stream->write(mRealFogMin);
      stream->write(mRealFogSpeed);
   }
   if (stream->writeFlag(mask & WindMask))
   {
      stream->write(mWindVelocity.x);
      stream->write(mWindVelocity.y);
      stream->write(mWindVelocity.z);
   }
   return 0;
}

bool Sky::unpackInitial(BitStream* stream)
{
   // Everything is read into locals first and taken over only after the checks, so a bad initial
   // state leaves these members as they were.
   char name[BitStream::StringBufferSize];
   stream->readString(name);
   ColorF fog(0.0f, 0.0f, 0.0f, 1.0f);
   stream->read(&fog.red);
   stream->read(&fog.green);
   stream->read(&fog.blue);
   S32 count = 0;
   stream->read(&count);
   bool useTextures = true, renderBottom = false, precipitation = false;
   stream->read(&useTextures);
   stream->read(&renderBottom);
   ColorF solid(0.0f, 0.0f, 0.0f, 0.0f);
   stream->read(&solid.red);
   stream->read(&solid.green);
   stream->read(&solid.blue);
   stream->read(&precipitation);
   const bool noBans = stream->readFlag();
   FogVolume volumes[MaxFogVolumes];
   bool stormVolumes[MaxFogVolumes];
   for (U32 i = 0; i < MaxFogVolumes; i++)
   {
      stream->read(&volumes[i].visibleDistance);
      stream->read(&volumes[i].minHeight);
      stream->read(&volumes[i].maxHeight);
      ColorF& c = volumes[i].color;
      // Alpha is not sent for volume colours; they are opaque on this side.
      c.alpha = 1.0f;
      stream->read(&c.red);
      stream->read(&c.green);
      stream->read(&c.blue);
      stormVolumes[i] = stream->readFlag();
   }
   char texts[MaxCloudLayers][BitStream::StringBufferSize];
   F32 heights[MaxCloudLayers], speeds[MaxCloudLayers];
   for (U32 layer = 0; layer < MaxCloudLayers; layer++)
   {
      stream->readString(texts[layer]);
      stream->read(&heights[layer]);
      stream->read(&speeds[layer]);
   }
   Point3F wind;
   stream->read(&wind.x);
   stream->read(&wind.y);
   stream->read(&wind.z);
   S32 stormVolume = -1;
   stream->read(&stormVolume);
   const bool inProgress = stream->readFlag();
   F32 startPercentage = 0.0f, duration = 0.0f, target = 0.0f;
   S32 direction = FogRising;
   U32 elapsed = 0;
   if (inProgress)
   {
      stream->read(&startPercentage);
      stream->read(&duration);
      stream->read(&direction);
      stream->read(&elapsed);
      stream->read(&target);
   }
   // Tested once after the last read: nothing read so far has been used as an index or stored in
   // the sky.
   if (!stream->isValid())
      return false;

   // Counts and indices within the sky's own, floats finite, enumerations known.
   const U32 volumeCount = U32(mClamp(count, 0, S32(MaxFogVolumes)));
   // Volume colours are missing from this test because clampColor deals with NaN and infinity when
   // they are stored.
   bool finite = allFinite({fog.red, fog.green, fog.blue, solid.red, solid.green, solid.blue, wind.x, wind.y, wind.z,
                            startPercentage, duration, target});
   for (U32 i = 0; i < MaxFogVolumes; i++)
      finite = finite && allFinite({volumes[i].visibleDistance, volumes[i].minHeight, volumes[i].maxHeight});
   for (U32 layer = 0; layer < MaxCloudLayers; layer++)
      finite = finite && allFinite({heights[layer], speeds[layer]});
   // -1 stands for all volumes; anything else must be an index below the clamped count. The
   // direction matters only when a storm was sent.
   if (!finite || stormVolume < -1 || stormVolume >= S32(volumeCount) ||
       (inProgress && direction != FogRising && direction != FogFalling))
      return false;

   mMaterialListName = StringTable->insert(name, true);
   mFogColor = clampColor(fog);
   mNumFogVolumes = volumeCount;
   mUseSkyTextures = useTextures;
   mRenderBoxBottom = renderBottom;
   mSolidFillColor = ColorF(clampChannel(solid.red), clampChannel(solid.green), clampChannel(solid.blue), 0.0f);
   mWindEffectPrecipitation = precipitation;
   mNoRenderBans = noBans;
   for (U32 i = 0; i < MaxFogVolumes; i++)
   {
      mFogVolumes[i].visibleDistance = volumes[i].visibleDistance;
      mFogVolumes[i].minHeight = volumes[i].minHeight;
      mFogVolumes[i].maxHeight = volumes[i].maxHeight;
      mFogVolumes[i].color = clampColor(volumes[i].color);
      // The fields are filled in as well, because onAdd rebuilds the volumes from them through
      // countFogVolumes.
      mFogVolumeFields[i].set(volumes[i].visibleDistance, volumes[i].minHeight, volumes[i].maxHeight);
      mFogVolumeColors[i] = mFogVolumes[i].color;
      mStormFogVolumes[i].active = stormVolumes[i];
   }
   for (U32 layer = 0; layer < MaxCloudLayers; layer++)
   {
      mCloudText[layer] = StringTable->insert(texts[layer], true);
      mCloudHeightPer[layer] = heights[layer];
      mCloudSpeed[layer] = speeds[layer];
   }
   mStormFogVolume = stormVolume;
   // After the storm flags, which it reads, and before the storm below, which puts its own
   // starting percentages over these.
   initFogPercentages();
   // Tells onAdd, which may run after this, not to reset the percentages of a storm taken up here.
   mHaveInitialState = true;
   // Before the ghost is added, loading is left to onAdd; afterwards a new initial state may name
   // another list.
   if (isProperlyAdded())
      loadDml();
   // Must precede updateVisibility, which builds the cloud speeds from the wind direction set
   // here.
   setWindVelocity(wind);
   updateVisibility();

   // A storm fog under way: taken up where the server is. No volumes, no storm.
   if (!inProgress || duration <= 0.0f || mNumFogVolumes == 0)
      return true;
   const U32 now = Platform::getVirtualMilliseconds();
   Con::printf("Server Storm Time: %u", elapsed);
   Con::printf("Get Current Time: %u", now);
   mStormFogOn = true;
   // Dating the last update back makes the next updateStormFog cover the missed time: an age of
   // 4000 ms gives at least 125 ticks in the first step. The subtraction may wrap, which the
   // unsigned difference there undoes.
   mLastStormUpdate = now - elapsed;
   mHaveLastStormUpdate = true;
   Con::printf("READ OFFSET: %g", F32(elapsed) * 0.03125f);
   mStormFogStartPercentage = startPercentage;
   mStormFogDuration = duration;
   mStormFogDirection = direction;
   mStormFogTarget = target;
   const F32 ticksPerVolume = duration * 32.0f / F32(mNumFogVolumes);
   for (U32 i = 0; i < mNumFogVolumes; i++)
   {
      StormFogVolume& storm = mStormFogVolumes[i];
      if (storm.active)
      {
         // Active volumes go back to where the storm began, and the first long step then carries
         // them forward to the server's position.
         mFogVolumes[i].percentage = startPercentage;
         storm.endPercentage = target;
      }
      else
         storm.endPercentage = mFogVolumes[i].percentage;
      storm.speed = (target - mFogVolumes[i].percentage) / ticksPerVolume;
      storm.state = direction;
   }
   // The same rule as in startStormFog, with the direction taken from the server.
   mCurrentStormVolume = direction == FogRising ? 0 : S32(mNumFogVolumes) - 1;
   mFogVolumesChanged = true;
   return true;
}

// Reads the groups in packUpdate's order and checks each before use. Groups already accepted stay
// applied when a later one fails.
void Sky::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   // Sets the connection's error text; the function then returns, since the position in the stream
   // can no longer be relied on.
   const auto fail = [] { NetConnection::setLastError(InvalidPacket); };
   const bool initial = stream->readFlag();
   if (initial && !unpackInitial(stream))
      return fail();
   if (stream->readFlag())
      stream->read(&mStormCloudsOn);
   if (!initial && stream->readFlag())
   {
      stream->read(&mStormFogOn);
      if (!mStormFogOn)
      {
         // Turning storm fog off clears the volumes that storms control; the others keep their
         // percentage.
         for (U32 i = 0; i < MaxFogVolumes; i++)
            if (mStormFogVolumes[i].active)
               mFogVolumes[i].percentage = 0.0f;
         mFogVolumesChanged = true;
      }
   }
   if (stream->readFlag())
   {
      F32 visible = 0.0f, fog = 0.0f;
      stream->read(&visible);
      stream->read(&fog);
      if (!stream->isValid() || !allFinite({visible, fog}))
         return fail();
      // The cap is repeated here, so a larger distance from the peer has no effect.
      mVisibleDistance = getMin(visible, MaxVisibleDistance);
      mFogDistance = fog;
      updateVisibility();
   }
   if (stream->readFlag())
   {
      S32 direction = 0;
      F32 duration = 0.0f;
      stream->read(&direction);
      stream->read(&duration);
      if (!stream->isValid() || !std::isfinite(duration) || (direction != Cloud::StormIn && direction != Cloud::StormOut))
         return fail();
      mStormCloudsDirection = direction;
      mStormCloudsDuration = duration;
      const F32 layers = F32(mNumCloudLayers);
      if (duration > 0.0f)
      {
         // With 3 layers and 10 seconds there are 320 ticks in 4 shares of 80, and the speed
         // crosses twice the radius in one share.
         mStormCloudsSpeed = mRadius * 2.0f * (layers + 1.0f) / (duration * 32.0f);
         // Without layers this would divide by zero, so the old fade speed stays. For the same 3
         // layers and 10 seconds it is 1 / (80 / 3) = 0.0375 a tick.
         if (mNumCloudLayers > 0)
            mStormCloudsFadeSpeed = 1.0f / (duration * 32.0f / (layers + 1.0f) / layers);
         startStormClouds();
      }
   }
   if (!initial && stream->readFlag())
   {
      F32 target = 0.0f, duration = 0.0f;
      S32 volume = -1;
      stream->read(&target);
      stream->read(&duration);
      stream->read(&volume);
      // The volume is used as an index by startStormFog, so it has to be below the current count;
      // -1 means all.
      if (!stream->isValid() || !allFinite({target, duration}) || volume < -1 || volume >= S32(mNumFogVolumes))
         return fail();
      mStormFogTarget = target;
      mStormFogDuration = duration;
      mStormFogVolume = volume;
      // Without volumes, or without time to change over, there is no storm.
      if (duration > 0.0f && mNumFogVolumes > 0)
      {
         // Set before the storm starts, so its first step counts from the arrival of this update
         // and not from an older storm.
         mLastStormUpdate = Platform::getVirtualMilliseconds();
         mHaveLastStormUpdate = true;
         startStormFog();
      }
   }
   if (stream->readFlag())
   {
      bool on = false;
      F32 first = 0.0f, second = 0.0f, speed = 0.0f;
      stream->read(&on);
      stream->read(&first);
      stream->read(&second);
      stream->read(&speed);
      if (!stream->isValid() || !allFinite({first, second, speed}))
         return fail();
      mRealFog = on;
      mRealFogMax = first;
      mRealFogMin = second;
      mRealFogSpeed = speed;
      if (on)
      {
         const U32 count = mNumFogVolumes;
         for (U32 i = 0; i < count; i++)
         {
            StormFogVolume& storm = mStormFogVolumes[i];
            // The volumes head for the second limit first and keep the first limit for the way
            // back, when updateRealFog swaps the two.
            storm.endPercentage2 = first;
            storm.endPercentage = second;
            // Earlier volumes move faster, by the square of the distance from the end of the list:
            // three volumes get 9, 4 and 1 times the speed. The minus makes a positive speed start
            // by falling.
            const F32 steps = F32(count - i);
            storm.speed = -(speed * steps * steps);
         }
         // Exchanges the two fastest, so the three volumes above end up with 4, 9 and 1 times the
         // speed. With fewer than two there is nothing to exchange.
         if (count >= 2)
            std::swap(mStormFogVolumes[0].speed, mStormFogVolumes[1].speed);
      }
   }
   if (stream->readFlag())
   {
      Point3F wind;
      stream->read(&wind.x);
      stream->read(&wind.y);
      stream->read(&wind.z);
      if (!stream->isValid() || !allFinite({wind.x, wind.y, wind.z}))
         return fail();
      setWindVelocity(wind);
      // Before the ghost is added the wind is only stored; onAdd calls updateVisibility itself.
      if (isProperlyAdded())
         updateVisibility();
   }
   // Catches a stream that ran out in one of the reads without a check of its own, such as the
   // single flags.
   if (!stream->isValid())
      fail();
}

// ---- Script methods ---------------------------------------------------------------------------------

ConsoleMethod(Sky, stormClouds, void, 4, 4)
{
   // Script arguments begin at argv[2], after the method name and the object, so the counts of 4
   // mean two arguments. Nothing is changed unless the duration is accepted.
   F32 duration;
   if (FiniteArgs::readF32(object, "Sky::stormClouds", "duration", argv[3], &duration))
      object->stormClouds(Platform::atoi(argv[2]) != 0, duration);
}

ConsoleMethod(Sky, stormFog, void, 4, 4)
{
   F32 percentage, duration;
   // The values are read left to right and the first one refused ends the chain, so a storm is
   // never started with only half its arguments.
   if (FiniteArgs::readF32(object, "Sky::stormFog", "percentage", argv[2], &percentage) &&
       FiniteArgs::readF32(object, "Sky::stormFog", "duration", argv[3], &duration))
      object->stormFog(percentage, duration);
}

ConsoleMethod(Sky, realFog, void, 6, 6)
{
   F32 firstLimit, secondLimit, speed;
   // The switch in argv[2] is a plain boolean and needs no such check; the numbers start at
   // argv[3].
   if (FiniteArgs::readF32(object, "Sky::realFog", "first limit", argv[3], &firstLimit) &&
       FiniteArgs::readF32(object, "Sky::realFog", "second limit", argv[4], &secondLimit) &&
       FiniteArgs::readF32(object, "Sky::realFog", "speed", argv[5], &speed))
      object->realFog(Platform::atob(argv[2]), firstLimit, secondLimit, speed);
}

ConsoleMethod(Sky, getWindVelocity, const char*, 2, 2)
{
   const Point3F& wind = object->getWindVelocity();
   // Three %g values with their separators need far less than 128 characters, even with signs and
   // exponents.
   char* text = Con::getReturnBuffer(128);
   Platform::sprintf(text, 128, "%g %g %g", wind.x, wind.y, wind.z);
   return text;
}

ConsoleMethod(Sky, applySkyChanges, void, 2, 2)
{
   // Lets a script that changed fields directly have them recounted and sent, just as after an
   // edit in the inspector.
   object->afterInspectorApply();
}

ConsoleMethod(Sky, setWindVelocity, void, 5, 5)
{
   Point3F wind;
   // The setter is reached only with all three components read, so the wind never mixes new values
   // with unset ones.
   if (FiniteArgs::readF32(object, "Sky::setWindVelocity", "x", argv[2], &wind.x) &&
       FiniteArgs::readF32(object, "Sky::setWindVelocity", "y", argv[3], &wind.y) &&
       FiniteArgs::readF32(object, "Sky::setWindVelocity", "z", argv[4], &wind.z))
      object->setWindVelocityFromScript(wind);
}

ConsoleMethod(Sky, stormCloudsShow, void, 3, 3)
{
   object->stormCloudsShow(Platform::atob(argv[2]));
}

ConsoleMethod(Sky, stormFogShow, void, 3, 3)
{
   object->stormFogShow(Platform::atob(argv[2]));
}
