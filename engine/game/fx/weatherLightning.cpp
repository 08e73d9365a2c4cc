// Weather lightning: its datablock, the server's strikes, the client's bolts and thunders, and
// the bolt, glow and flash quads.
#include "game/fx/weatherLightning.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "game/effectGenerators.h"
#include "game/fx/weatherCommon.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include <algorithm>
#include <cmath>

IMPLEMENT_CO_DATABLOCK(WeatherLightningData);
IMPLEMENT_CO_NETOBJECT(WeatherLightning);
IMPLEMENT_CO_NETEVENT(WeatherLightningStrikeEvent, NetEvent::DirServerToClient);
ConsoleDatablockType(WeatherLightningData)

namespace
{
const char* const InvalidUpdate = "Invalid packet WeatherLightning::unpackUpdate()";
const U32 SettingsBits = GameBase::InitialUpdateMask | GameBase::ExtendedInfoMask;
// What the ray of beginStrike can hit; the hit point becomes the lower end of the bolt.
const U32 GroundMask = StaticObjectType | TerrainObjectType | InteriorObjectType | WaterObjectType;
const F32 SpeedOfSound = 330.0f; ///< world units per second
const U32 GhostIndexBits = 13;
// Each fraction of a strike travels in 10 bits, so a client sees at most 1024 distinct positions
// along each side of the box.
const U32 FractionBits = 10;

MRandomLCG& weatherRandom() { return EffectGenerators::weatherLightning(); }

/// Names first, in case-insensitive order; empty entries last.
void sortNames(StringTableEntry* names, U32 count)
{
   std::stable_sort(names, names + count, [](StringTableEntry a, StringTableEntry b) {
      const bool aSet = a && *a;
      const bool bSet = b && *b;
      // Exactly one of the two is set here, and the set one goes first. Two empty names compare as
      // equal below, which keeps the ordering valid for the sort and keeps null away from stricmp.
      if (aSet != bSet)
         return aSet;
      return aSet && Platform::stricmp(a, b) < 0;
   });
}

/// Loads the names from the first on until the first empty one; the count loaded that way
/// (a name whose texture is missing still counts).
U32 loadTextureList(const StringTableEntry* names, TextureHandle* handles, U32 count)
{
   U32 loaded = 0;
   while (loaded < count && names[loaded] && *names[loaded])
   {
      handles[loaded].set(names[loaded], TexMesh, false);
      loaded++;
   }
   return loaded;
}

void writeNames(BitStream* stream, const StringTableEntry* names, U32 count)
{
   // Every slot is written, with a null as an empty string, so readNames needs no count but must
   // be called with the same one.
   for (U32 i = 0; i < count; i++)
      stream->writeString(names[i] ? names[i] : "");
}

void readNames(BitStream* stream, StringTableEntry* names, U32 count)
{
   char buffer[BitStream::StringBufferSize];
   for (U32 i = 0; i < count; i++)
   {
      stream->readString(buffer);
      // The buffer is overwritten by the next name, so the entry has to point at the string
      // table's copy.
      names[i] = StringTable->insert(buffer);
   }
}

U32 glNameOf(const TextureHandle* handles, S32 entry)
{
   // Without an entry the result is 0, OpenGL's default texture, so callers can pass the -1 of a
   // failed choice straight on.
   return entry >= 0 ? handles[entry].getGLName() : 0;
}

/// Unit length; a zero vector stays zero.
Point3F normalizedSafe(const Point3F& v)
{
   const F32 length = v.len();
   return length > 0.0f ? v / length : v;
}

void drawFan(const Point3F corners[4], U32 texture)
{
   // Corners 0 and 1 get 0 in the first coordinate, corners 2 and 3 get 1. With the corners of
   // boltQuad the image therefore runs from the top of the bolt to the ground along its first
   // axis, and across the width along its second.
   static const F32 TexCoords[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
   glBindTexture(GL_TEXTURE_2D, texture);
   glBegin(GL_TRIANGLE_FAN);
   for (U32 i = 0; i < 4; i++)
   {
      glTexCoord2fv(TexCoords[i]);
      glVertex3fv(&corners[i].x);
   }
   glEnd();
}
} // namespace

// ---- WeatherLightningData ------------------------------------------------------------------------------------

WeatherLightningData::WeatherLightningData()
{
   // The array has no initializer in the class. onAdd looks up any id other than -1 when the
   // profile is null, so a datablock that was never unpacked needs this value in all slots.
   for (S32& id : thunderSoundIds)
      id = -1;
}

void WeatherLightningData::registerFields()
{
   Parent::registerFields();
   addField("strikeTextures", TypeFilename, Offset(strikeTextureNames, WeatherLightningData), MaxStrikeTextures);
   addField("flashTextures", TypeFilename, Offset(flashTextureNames, WeatherLightningData), MaxFlashTextures);
   addField("fuzzyTextures", TypeFilename, Offset(fuzzyTextureNames, WeatherLightningData), MaxFuzzyTextures);
   addField("strikeSound", TypeAudioProfilePtr, Offset(strikeSound, WeatherLightningData));
   addField("thunderSounds", TypeAudioProfilePtr, Offset(thunderSounds, WeatherLightningData), MaxThunders);
}

bool WeatherLightningData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // An id that names no profile is only logged: the datablock is still added, and the other
   // sounds are still resolved.
   if (!resolveProfileRef(strikeSound, strikeSoundId))
      Con::errorf("WeatherLightningData::onAdd: Invalid packet, bad datablockId(sound: %d", strikeSoundId);
   for (U32 i = 0; i < MaxThunders; i++)
      if (!resolveProfileRef(thunderSounds[i], thunderSoundIds[i]))
         Con::errorf("WeahterLightningData::onAdd: Invalid packet, bad datablockId(sound: %d", thunderSoundIds[i]);
   return true;
}

bool WeatherLightningData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // Sorting has to come before loading, because loadTextureList stops at the first empty name.
   // With names in slots 0 and 2 only, the second would otherwise never be loaded.
   sortNames(strikeTextureNames, MaxStrikeTextures);
   sortNames(flashTextureNames, MaxFlashTextures);
   sortNames(fuzzyTextureNames, MaxFuzzyTextures);
   if (!server)
   {
      numStrikeTextures = loadTextureList(strikeTextureNames, strikeTextures, MaxStrikeTextures);
      numFlashTextures = loadTextureList(flashTextureNames, flashTextures, MaxFlashTextures);
      numFuzzyTextures = loadTextureList(fuzzyTextureNames, fuzzyTextures, MaxFuzzyTextures);
   }
   // Closes the gaps so that an index below numThunders names a set profile. Only the pointers
   // move: thunderSoundIds keeps the received order, so the two arrays need not match slot for
   // slot afterwards.
   numThunders = packThunders(thunderSounds, MaxThunders);
   return true;
}

void WeatherLightningData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // The order and the number of slots must stay the same as in unpackData, since nothing in the
   // stream marks where one list ends.
   writeNames(stream, strikeTextureNames, MaxStrikeTextures);
   writeNames(stream, flashTextureNames, MaxFlashTextures);
   writeNames(stream, fuzzyTextureNames, MaxFuzzyTextures);
   writeProfileRef(stream, strikeSound);
   for (AudioProfile* thunder : thunderSounds)
      writeProfileRef(stream, thunder);
}

void WeatherLightningData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   readNames(stream, strikeTextureNames, MaxStrikeTextures);
   readNames(stream, flashTextureNames, MaxFlashTextures);
   readNames(stream, fuzzyTextureNames, MaxFuzzyTextures);
   // Cleared because resolveProfileRef keeps a profile that is already set; when a datablock is
   // unpacked again, the old sound would hide the new id.
   strikeSound = nullptr;
   strikeSoundId = readProfileRef(stream);
   for (U32 i = 0; i < MaxThunders; i++)
   {
      thunderSounds[i] = nullptr;
      thunderSoundIds[i] = readProfileRef(stream);
   }
}

// ---- WeatherLightning ----------------------------------------------------------------------------------------

WeatherLightning::WeatherLightning()
{
   mNetFlags |= Ghostable | ScopeAlways;
   mTypeMask |= StaticObjectType | EnvironmentObjectType;
}

void WeatherLightning::registerFields()
{
   Parent::registerFields();
   addField("strikesPerMinute", TypeS32, Offset(strikesPerMinute, WeatherLightning));
   // packUpdate adds neither field to the stream. The rate is used on the server alone, while the
   // lifetime is read by beginStrike from the client's own object.
   addField("boltDeathAge", TypeS32, Offset(boltDeathAge, WeatherLightning));
}

bool WeatherLightning::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // A cube of side 1 around the position, so the scale is directly the size of the storm in world
   // units. beginStrike relies on the same span, half the scale to each side.
   mObjectBox.min.set(-0.5f, -0.5f, -0.5f);
   mObjectBox.max.set(0.5f, 0.5f, 0.5f);
   resetWorldBox();
   addToScene();
   return true;
}

void WeatherLightning::onRemove()
{
   mBolts.clear();
   mThunders.clear();
   removeFromScene();
   Parent::onRemove();
}

bool WeatherLightning::onNewDataBlock(GameBaseData* dataBlock)
{
   // A datablock of another type becomes null here and is refused.
   mData = dynamic_cast<WeatherLightningData*>(dataBlock);
   if (!mData || !Parent::onNewDataBlock(dataBlock))
      return false;
   scriptOnNewDataBlock();
   return true;
}

U32 WeatherLightning::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & SettingsBits) != 0))
   {
      writePoint(stream, getPosition());
      const Point3F& scale = getScale();
      // A value that is not finite would make unpackUpdate reject the whole update and set an
      // error, so 1 is sent in its place.
      stream->write(finiteOr(scale.x, 1.0f));
      stream->write(finiteOr(scale.y, 1.0f));
      stream->write(finiteOr(scale.z, 1.0f));
   }
   return retMask;
}

void WeatherLightning::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (!stream->readFlag())
      return;
   const Point3F position = readPoint(stream);
   const Point3F scale = readPoint(stream);
   // Both points are read and tested before either is applied, so a bad update leaves the object's
   // position and scale as they were.
   if (!isFinitePoint(position) || !isFinitePoint(scale))
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   setPosition(position);
   mObjectScale = scale;
}

void WeatherLightning::processTick(const Move* move)
{
   Parent::processTick(move);
   // The server test comes first, so the timer of a client's object never advances and strikes
   // start on the server alone.
   if (isServerObject() && tickStrikeTimer(mStrikeTimer, strikesPerMinute))
      sendStrike();
}

void WeatherLightning::sendStrike()
{
   if (!isServerObject())
      return;
   // The fractions are drawn once, outside the lambda, so all clients get the same strike. The
   // lambda runs once per connection and gives each its own event.
   const F32 x = weatherRandom().randF();
   const F32 y = weatherRandom().randF();
   postToClients([&] { return new WeatherLightningStrikeEvent(this, x, y); });
}

// ---- The client's strikes ------------------------------------------------------------------------------------

S32 WeatherLightning::chooseEntry(U32 count)
{
   // With 4 entries, r = 0.3 gives ceil(1.2) - 1 = 1. A count of 0 gives -1, and so does an r of
   // exactly 0; users of the result take -1 as no entry.
   const F32 r = unitFromRandI(weatherRandom().randI());
   return S32(std::ceil(F32(count) * r)) - 1;
}

Point3F WeatherLightning::nearestBoltPoint(const Point3F& start, const Point3F& end, const Point3F& listener)
{
   // The axis points up from the ground end, so t is the listener's distance along the bolt from
   // that end, cut to the bolt's length. For a bolt from height 100 down to 0 and a listener at
   // height 30, t is 30 and the point lies at height 30. A bolt of no length has t = 0 and returns
   // start.
   const Point3F axis = start - end;
   const F32 length = axis.len();
   const Point3F u = length > 0.0f ? axis / length : axis;
   const F32 t = mDot(listener - end, u);
   if (t >= length)
      return start;
   if (t <= 0.0f)
      return end;
   return end + u * t;
}

void WeatherLightning::beginStrike(F32 x, F32 y)
{
   const Point3F position = getPosition();
   const Point3F& scale = getScale();
   // Maps the fractions 0 to 1 onto the box around the position: at position 1000 with scale 200,
   // x = 0.25 gives 1000 + 50 - 100 = 950. The object's rotation plays no part.
   const Point3F p(position.x + x * scale.x - scale.x / 2.0f, position.y + y * scale.y - scale.y / 2.0f, position.z);
   const F32 top = position.z + scale.z / 2.0f;
   F32 ground = position.z - scale.z / 2.0f;
   RayInfo hit;
   // The ray runs from the top of the box to its bottom. If it hits nothing, the bolt ends at the
   // bottom.
   if (gClientContainer.castRay(Point3F(p.x, p.y, top), Point3F(p.x, p.y, ground), GroundMask, &hit))
      ground = hit.point.z;

   WeatherBolt bolt;
   bolt.start.set(p.x, p.y, top);
   bolt.end.set(p.x, p.y, ground);
   bolt.lifetime = F32(U32(boltDeathAge));
   if (mData)
   {
      bolt.strikeTexture = chooseEntry(mData->numStrikeTextures);
      bolt.flashTexture = chooseEntry(mData->numFlashTextures);
      bolt.fuzzyTexture = chooseEntry(mData->numFuzzyTextures);
   }
   // A strike whose quads would not lie in finite space (a box near the float range) is not shown.
   if (!isFinitePoint(bolt.start) || !isFinitePoint(bolt.end) || !std::isfinite(bolt.start.z - bolt.end.z) ||
       !std::isfinite((bolt.start - bolt.end).len()))
      return;
   // At the cap the new bolt is dropped and the old ones stay, but its thunder and strike sound
   // still follow. The warning appears once per object.
   if (mBolts.size() < MaxBolts)
      mBolts.push_back(bolt);
   else if (!mWarnedBolts)
   {
      Con::warnf("WeatherLightning(%s) bolts limited to %d", weatherLabel(this), S32(MaxBolts));
      mWarnedBolts = true;
   }

   // Zeroed first, so the listener counts as being at the origin if OpenAL leaves the values
   // untouched.
   F32 listener[3] = {0.0f, 0.0f, 0.0f};
   alGetListener3f(AL_POSITION, &listener[0], &listener[1], &listener[2]);
   const Point3F ear(listener[0], listener[1], listener[2]);
   WeatherThunder thunder;
   const Point3F at = nearestBoltPoint(bolt.start, bolt.end, ear);
   if (mData)
   {
      thunder.thunder = chooseEntry(mData->numThunders);
      // With -1 the thunder still waits in the list, and advanceTime removes it without playing
      // anything.
      if (thunder.thunder >= 0 && !mData->thunderSounds[thunder.thunder])
         thunder.thunder = -1;
   }
   thunder.transform.setPosition(at);
   // Sound 660 units away needs 660 / 330 = 2 s, stored as 200 hundredths. The distance is taken
   // to the nearest point of the bolt, which is also where the thunder plays.
   thunder.delay = (ear - at).len() / SpeedOfSound * 100.0f;
   if (mThunders.size() < MaxThunders)
      mThunders.push_back(thunder);
   else if (!mWarnedThunders)
   {
      Con::warnf("WeatherLightning(%s) thunders limited to %d", weatherLabel(this),
                 S32(MaxThunders));
      mWarnedThunders = true;
   }

   // Unlike the thunder, this sound starts at once whatever the distance. The matrix named ground
   // hides the height of the same name inside this block.
   if (mData && mData->strikeSound)
   {
      MatrixF ground(true);
      ground.setPosition(bolt.end);
      alxPlayProfile(mData->strikeSound, &ground);
   }
}

void WeatherLightning::advanceTime(F32 dt)
{
   Parent::advanceTime(dt);
   // erase_fast fills the gap with the last element, so the index stays put after a removal;
   // stepping on would skip the moved bolt. The order of the list is not kept.
   for (U32 i = 0; i < mBolts.size();)
   {
      mBolts[i].age += dt;
      if (mBolts[i].lifetime < mBolts[i].age)
         mBolts.erase_fast(i);
      else
         i++;
   }
   for (U32 i = 0; i < mThunders.size();)
   {
      WeatherThunder& thunder = mThunders[i];
      thunder.delay -= dt * 100.0f;
      if (thunder.delay > 0.0f)
      {
         i++;
         continue;
      }
      // The reference into the list is used up before erase_fast, which may put another thunder in
      // its place.
      if (thunder.thunder != -1 && mData)
         alxPlayProfile(mData->thunderSounds[thunder.thunder], &thunder.transform);
      mThunders.erase_fast(i);
   }
}

// ---- Drawing -------------------------------------------------------------------------------------------------

F32 WeatherLightning::boltBrightness(F32 age, F32 flashLength)
{
   // A cube-root rise over the first third, full brightness over the second, a straight fall over
   // the last. With 0.35 s a third is about 0.117 s, and half brightness is reached after an
   // eighth of that, about 0.015 s.
   const F32 third = flashLength / 3.0f;
   if (age < third)
      return std::pow(age / third, 1.0f / 3.0f);
   if (age < 2.0f * third)
      return 1.0f;
   // Reaches 0 at flashLength and is negative beyond it. OpenGL clamps the alpha to 0, so a bolt
   // kept for 1 s with a flash of 0.35 s adds no light for the rest of its life.
   return 1.0f - (age - 2.0f * third) / third;
}

F32 WeatherLightning::glowBrightness(F32 age, F32 flashLength)
{
   // Rises in a straight line to 1 at half the flash length and falls to 0 at two thirds of it:
   // for 0.35 s, the peak is at 0.175 s and the end at about 0.233 s. From then on it is exactly
   // 0, which drawWeatherBolt tests to skip the glow.
   const F32 half = flashLength / 2.0f;
   if (age < half)
      return age / half;
   if (age < 2.0f * flashLength / 3.0f)
      return 1.0f - (age - half) / (flashLength / 6.0f);
   return 0.0f;
}

void WeatherLightning::boltQuad(const WeatherBolt& bolt, const Point3F& camera, F32 widthFactor, Point3F corners[4])
{
   const Point3F axis = bolt.start - bolt.end;
   // The cross product is at right angles to both the bolt and the line to the camera, so the quad
   // turns about the bolt to face the viewer. With the camera in line with the bolt it is zero,
   // and the quad shrinks to a line.
   const Point3F right = normalizedSafe(mCross(camera - bolt.end, axis));
   // A bolt 80 high with a factor of 1/8 gets a half-width of 10, so the quad is 20 wide.
   const Point3F s = right * ((bolt.start.z - bolt.end.z) * widthFactor);
   corners[0] = bolt.start - s;
   corners[1] = bolt.start + s;
   corners[2] = bolt.end + s;
   corners[3] = bolt.end - s;
}

void WeatherLightning::flashQuad(const WeatherBolt& bolt, const Point3F& camera, Point3F corners[4])
{
   const Point3F axis = bolt.start - bolt.end;
   const Point3F right = normalizedSafe(mCross(camera - bolt.end, axis));
   // At right angles to both the bolt and right, so the flash spans a plane across the bolt, level
   // for the vertical bolts of beginStrike. It is a square around start whose side is the bolt's
   // height.
   const Point3F out = normalizedSafe(mCross(right, axis));
   const F32 half = (bolt.start.z - bolt.end.z) / 2.0f;
   const Point3F f = out * half;
   const Point3F g = right * half;
   corners[0] = bolt.start - g + f;
   corners[1] = bolt.start - g - f;
   corners[2] = bolt.start + g - f;
   corners[3] = bolt.start + g + f;
}

void WeatherLightning::drawWeatherBolt(const WeatherBolt& bolt, const Point3F& camera)
{
   glEnable(GL_DEPTH_TEST);
   glDepthFunc(GL_LEQUAL);
   // The bolt and the glow lie in one plane, so the bolt is tested against depth but does not
   // write it; otherwise the glow would be compared with the bolt's own depth.
   glDepthMask(GL_FALSE);
   Point3F corners[4];
   const F32 b1 = boltBrightness(bolt.age, bolt.flashLength);
   glColor4f(1.0f, 1.0f, 1.0f, b1);
   boltQuad(bolt, camera, 1.0f / 8.0f, corners);
   drawFan(corners, mData ? glNameOf(mData->strikeTextures, bolt.strikeTexture) : 0);

   const F32 b2 = glowBrightness(bolt.age, bolt.flashLength);
   if (b2 != 0.0f)
   {
      glColor4f(1.0f, 1.0f, 1.0f, b2);
      boltQuad(bolt, camera, 1.0f / 2.0f, corners);
      drawFan(corners, mData ? glNameOf(mData->fuzzyTextures, bolt.fuzzyTexture) : 0);
      glDepthMask(GL_TRUE);
   }

   // The glow may have changed the colour, so the bolt's brightness is set again for the flash.
   glColor4f(1.0f, 1.0f, 1.0f, b1);
   flashQuad(bolt, camera, corners);
   drawFan(corners, mData ? glNameOf(mData->flashTextures, bolt.flashTexture) : 0);
   glDepthMask(GL_TRUE);
}

bool WeatherLightning::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   submitWeatherImage(this, state, traversalKey, mLastRenderState, mLastTraversalKey);
   return false;
}

void WeatherLightning::renderObject(SceneState* state, SceneRenderImage*)
{
   // Leaves before any matrix is pushed or state changed, so there is nothing to restore.
   if (mBolts.empty())
      return;
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   RectI viewport;
   dglGetViewport(&viewport);
   // The far distance is raised to the squared distance of the object, as the storm has
   // always been drawn, so a storm beyond the visible distance still shows.
   const F64 farPlane = state->getFarPlane();
   // Compares a squared distance with a plain one: a storm 40 units away gives 1600, which already
   // exceeds a far distance of 1000.
   const F64 reach = F64((state->getCameraPosition() - getPosition()).lenSquared());
   if (reach > farPlane)
      state->setFarPlane(reach);
   state->setupObjectProjection(this);
   glMatrixMode(GL_MODELVIEW);

   glDisable(GL_CULL_FACE);
   glEnable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   // Adds the texture, scaled by alpha, to what is already on screen. Black areas add nothing, and
   // the brightness curves work through alpha alone.
   glBlendFunc(GL_SRC_ALPHA, GL_ONE);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   for (const WeatherBolt& bolt : mBolts)
      drawWeatherBolt(bolt, state->getCameraPosition());

   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
   // The pop has to act on the projection stack, where the matrix was pushed. The far distance and
   // the viewport are put back as well, for whatever is drawn next.
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   state->setFarPlane(farPlane);
   dglSetViewport(viewport);
}

// ---- The strike event ----------------------------------------------------------------------------------------

WeatherLightningStrikeEvent::WeatherLightningStrikeEvent(WeatherLightning* lightning, F32 x, F32 y)
   : mLightning(lightning), mX(x), mY(y)
{
   // A strike is posted once and no later update repeats it, so it has to be resent if a packet is
   // lost.
   mGuaranteeType = GuaranteedOrdered;
}

void WeatherLightningStrikeEvent::pack(NetConnection* connection, BitStream* stream)
{
   WeatherLightning* lightning = mLightning;
   // The index is -1 when the storm is gone by the time of packing or has no ghost on this
   // connection. The event then shrinks to a single cleared flag.
   const S32 index = lightning ? connection->getGhostIndex(lightning) : -1;
   if (!stream->writeFlag(index != -1))
      return;
   stream->writeInt(U32(index), GhostIndexBits);
   stream->writeFloat(mX, FractionBits);
   stream->writeFloat(mY, FractionBits);
}

void WeatherLightningStrikeEvent::unpack(NetConnection* connection, BitStream* stream)
{
   if (!stream->readFlag())
      return;
   const S32 index = S32(stream->readInt(GhostIndexBits));
   // If the index gives no such storm the pointer is null, but both fractions are still read so
   // that the stream stays in step for what follows.
   mLightning = connection ? dynamic_cast<WeatherLightning*>(connection->resolveGhost(index)) : nullptr;
   mX = stream->readFloat(FractionBits);
   mY = stream->readFloat(FractionBits);
}

void WeatherLightningStrikeEvent::process(NetConnection*)
{
   // Null when the flag was clear, the ghost was not found or the object has been deleted since;
   // the strike is then dropped.
   if (WeatherLightning* lightning = mLightning)
      lightning->beginStrike(mX, mY);
}
