// Precipitation: its datablock, fields and network form, the script methods, the drop list, the
// client's ticks, wrapping, rays and splashes. Drawing is in precipitationRender.cpp.
#include "game/fx/precipitation.h"
#include "audio/audioDataBlock.h"
#include "console/consoleFunctions.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/finiteArgs.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/dataBlockRefs.h"
#include "game/fx/weatherCommon.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "terrain/sky.h"
#include <cmath>

// Keeps a client-side linked list of falling drops in step with settings, a percentage and storms
// that arrive from the server. Server calls store values and set mask bits; packUpdate writes
// them, and unpackUpdate reads them in the same order and rebuilds the list when the drop count
// changes. On a client each tick first advances a running storm, then moves, wraps and stops the
// drops, and interpolateBetweenTicks derives the drawn positions from the result. Splashes are a
// second list threaded through the same drop nodes, so a drop must leave it before it is deleted
// on its own.
IMPLEMENT_CO_DATABLOCK(PrecipitationData);
IMPLEMENT_CO_NETOBJECT(Precipitation);

U32 Precipitation::smRayCount = 0;
ConsoleDatablockType(PrecipitationData)

namespace
{
const char* const InvalidUpdate = "Invalid packet Precipitation::unpackUpdate()";
const F32 TwoPi = 6.283185307179586f;
const U32 CollisionMask =
   TerrainObjectType | InteriorObjectType | WaterObjectType | StaticShapeObjectType | StaticTSObjectType;
/// Where a drop without a surface below it stops.
const Point3F NoHit(0.0f, 0.0f, -1000.0f);

F32 dropRandom() { return Platform::getRandom(); }

/// The table of a sheet of side x side cells: cell t at column t mod side and row t div side,
/// its corners in the order (umin, vmin), (umax, vmin), (umax, vmax), (umin, vmax).
void buildCells(F32 (*cells)[4][2], U32 side)
{
   // With side 4, cell 6 lies in column 2 and row 1, so u runs from 0.5 to 0.75 and v from 0.25 to
   // 0.5. The cells array must hold side * side entries.
   for (U32 t = 0; t < side * side; t++)
   {
      const F32 umin = F32(t % side) / F32(side);
      const F32 umax = F32(t % side + 1) / F32(side);
      const F32 vmin = F32(t / side) / F32(side);
      const F32 vmax = F32(t / side + 1) / F32(side);
      const F32 corners[4][2] = {{umin, vmin}, {umax, vmin}, {umax, vmax}, {umin, vmax}};
      for (U32 c = 0; c < 4; c++)
      {
         cells[t][c][0] = corners[c][0];
         cells[t][c][1] = corners[c][1];
      }
   }
}

/// Seconds as whole milliseconds: 0 for a negative or non-finite time, saturated at the top.
U32 secondsToMs(F32 seconds)
{
   // The product is formed in F64 and range-checked before the cast, because converting an
   // out-of-range float to an integer is undefined. 2.5 seconds gives 2500; 5,000,000 seconds
   // would be 5e9 ms and saturates.
   const F64 ms = F64(seconds) * 1000.0;
   // Written as a negated comparison so that NaN, which fails every ordering test, also ends up
   // here.
   if (!(ms > 0.0))
      return 0;
   return ms >= 4294967295.0 ? 0xFFFFFFFFu : U32(ms);
}

} // namespace

// ---- PrecipitationData -----------------------------------------------------------------------------------

PrecipitationData::PrecipitationData()
{
   dropTexture = StringTable->insert("");
   splashTexture = StringTable->insert("");
}

void PrecipitationData::registerFields()
{
   Parent::registerFields();
   addField("soundProfile", TypeAudioProfilePtr, Offset(soundProfile, PrecipitationData));
   addField("dropTexture", TypeFilename, Offset(dropTexture, PrecipitationData));
   addField("splashTexture", TypeFilename, Offset(splashTexture, PrecipitationData));
   addField("dropSize", TypeF32, Offset(dropSize, PrecipitationData));
   addField("splashSize", TypeF32, Offset(splashSize, PrecipitationData));
   addField("splashMS", TypeS32, Offset(splashMS, PrecipitationData));
   addField("useTrueBillboards", TypeBool, Offset(useTrueBillboards, PrecipitationData));
}

// Runs on both sides: replaces non-finite sizes set by script and turns a received sound id into a
// pointer.
bool PrecipitationData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   dropSize = finiteOr(dropSize, 0.5f);
   splashSize = finiteOr(splashSize, 0.5f);
   // After unpackData the pointer is null and only the id is known, so the profile is looked up
   // here. Id 0 means no sound and is not reported. A failed lookup only prints an error; the
   // datablock is still added and the precipitation stays silent.
   if (!soundProfile && soundProfileId != 0 && !Sim::findObject(SimObjectId(soundProfileId), soundProfile))
      Con::errorf("Error, unable to load sound profile for precipitation datablock");
   return true;
}

// The write order is the wire format: unpackData must read the same items in the same order and
// types, so a change here needs its twin there.
void PrecipitationData::packData(BitStream* stream)
{
   Parent::packData(stream);
   writeDataBlockRef(stream, soundProfile);
   stream->writeString(dropTexture ? dropTexture : "");
   stream->writeString(splashTexture ? splashTexture : "");
   stream->write(finiteOr(dropSize, 0.5f));
   stream->write(finiteOr(splashSize, 0.5f));
   stream->write(splashMS);
   stream->writeFlag(useTrueBillboards);
}

void PrecipitationData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   // The reference arrives as an id, so the pointer is cleared and onAdd resolves it later.
   soundProfile = nullptr;
   soundProfileId = readDataBlockRef(stream);
   char buffer[BitStream::StringBufferSize];
   stream->readString(buffer);
   // The text is interned before the buffer is used again for the second name; the fields must not
   // point into this local array.
   dropTexture = StringTable->insert(buffer);
   stream->readString(buffer);
   splashTexture = StringTable->insert(buffer);
   stream->read(&dropSize);
   stream->read(&splashSize);
   stream->read(&splashMS);
   useTrueBillboards = stream->readFlag();
   // Sizes reach the drawn quads: a value that is not finite takes the field's default.
   dropSize = finiteOr(dropSize, 0.5f);
   splashSize = finiteOr(splashSize, 0.5f);
}

// ---- Precipitation: fields, adding, removing ---------------------------------------------------------------

Precipitation::Precipitation()
{
   // ScopeAlways keeps the object ghosted to clients wherever they are, which suits weather that
   // follows the viewer.
   mNetFlags |= Ghostable | ScopeAlways;
   mTypeMask |= ProjectileObjectType;
   // Drop sheets are 4 x 4 cells and splash sheets 2 x 2; these sides match the 16 and 4 entries
   // of the member arrays, texCell's range 0-15 and splashFrame's range 0-3.
   buildCells(mDropCells, 4);
   buildCells(mSplashCells, 2);
}

Precipitation::~Precipitation()
{
   // Harmless after onRemove has already emptied the list, and it frees drops of an object that
   // was never removed that way.
   clearDrops();
}

void Precipitation::registerFields()
{
   Parent::registerFields();
   addGroup("Movement");
   addField("minSpeed", TypeF32, Offset(minSpeed, Precipitation));
   addField("maxSpeed", TypeF32, Offset(maxSpeed, Precipitation));
   addField("minMass", TypeF32, Offset(minMass, Precipitation));
   addField("maxMass", TypeF32, Offset(maxMass, Precipitation));
   endGroup("Movement");
   addGroup("Turbulence");
   addField("maxTurbulence", TypeF32, Offset(maxTurbulence, Precipitation));
   addField("turbulenceSpeed", TypeF32, Offset(turbulenceSpeed, Precipitation));
   addField("rotateWithCamVel", TypeBool, Offset(rotateWithCamVel, Precipitation));
   addField("useTurbulence", TypeBool, Offset(useTurbulence, Precipitation));
   endGroup("Turbulence");
   addField("numDrops", TypeS32, Offset(numDrops, Precipitation));
   addField("boxWidth", TypeF32, Offset(boxWidth, Precipitation));
   addField("boxHeight", TypeF32, Offset(boxHeight, Precipitation));
   addField("doCollision", TypeBool, Offset(doCollision, Precipitation));
}

bool Precipitation::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (isClientObject())
   {
      startAmbientSound();
      rebuildDropList();
   }
   // The box spans a million units each way so that the object is not culled by its position. It
   // has to be set before resetWorldBox, which derives the world box from it, and before
   // addToScene.
   mObjectBox.min.set(-1e6f, -1e6f, -1e6f);
   mObjectBox.max.set(1e6f, 1e6f, 1e6f);
   if (isClientObject())
      loadTextures();
   resetWorldBox();
   addToScene();
   return true;
}

void Precipitation::onRemove()
{
   removeFromScene();
   Parent::onRemove();
   alxStop(mAmbientSound);
   // Forgetting the handle keeps later code from acting on a sound that has been stopped.
   mAmbientSound = NULL_AUDIOHANDLE;
   if (isClientObject())
      clearDrops();
}

// A datablock of another class fails the cast and is refused before the parent sees it. mData must
// be set before loadTextures, which reads the texture names from it and does nothing while it is
// null.
bool Precipitation::onNewDataBlock(GameBaseData* dataBlock)
{
   PrecipitationData* data = dynamic_cast<PrecipitationData*>(dataBlock);
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mData = data;
   if (isClientObject())
      loadTextures();
   scriptOnNewDataBlock();
   return true;
}

void Precipitation::loadTextures()
{
   if (!mData)
      return;
   mDropHandle = TextureHandle(mData->dropTexture, TexMesh, false);
   mSplashHandle = TextureHandle(mData->splashTexture, TexMesh, false);
}

void Precipitation::startAmbientSound()
{
   // Without a datablock or a sound profile the handle stays as it was; submitRenderImage calls
   // this again while nothing is playing.
   if (mData && mData->soundProfile)
      mAmbientSound = alxPlayProfile(mData->soundProfile, &getTransform());
}

void Precipitation::afterInspectorApply()
{
   if (isClientObject())
      rebuildDropList();
   // Only the settings bit is needed, since the percentage is not among the registered fields.
   setMaskBits(SettingsMask);
}

// ---- Percentage and storms -----------------------------------------------------------------------------------

void Precipitation::setPercentage(F32 percentage)
{
   // The value is stored unclamped, so 1.5 asks for half as many drops again as numDrops. The list
   // itself is not touched here; clients rebuild it in unpackUpdate when the count changes.
   mPercentage = percentage;
   if (isServerObject())
      setMaskBits(PercentageMask);
}

void Precipitation::modifyStorm(F32 percentage, F32 seconds)
{
   applyStorm(percentage, secondsToMs(seconds));
}

// Shared by the script path on the server and by unpackUpdate on a client. The server only records
// the target and duration and marks them for sending; a client starts the change.
void Precipitation::applyStorm(F32 percentage, U32 durationMs)
{
   // NaN is sorted out first because a clamp built on comparisons cannot be relied on to remove
   // it.
   mStormTarget = std::isnan(percentage) ? 0.0f : mClampF(percentage, 0.0f, 1.0f);
   mStormDuration = durationMs;
   if (isServerObject())
   {
      setMaskBits(StormMask);
      return;
   }
   // The blend starts from the percentage in force now, so a storm that replaces another halfway
   // continues without a jump.
   mStormStartPercentage = mPercentage;
   mStormStart = Platform::getVirtualMilliseconds();
   mStormActive = true;
}

// ---- The network form ----------------------------------------------------------------------------------------

U32 Precipitation::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & SettingsMask) != 0))
   {
      // The eight floats from minSpeed to turbulenceSpeed are read into values[0] to values[7] in
      // unpackUpdate, followed by three flags. Adding or moving a write shifts those indices.
      stream->write(numDrops);
      // The defaults stand in for values script made non-finite: no writer sends one.
      stream->write(finiteOr(minSpeed, 1.5f));
      stream->write(finiteOr(maxSpeed, 2.0f));
      stream->write(finiteOr(boxWidth, 200.0f));
      stream->write(finiteOr(boxHeight, 100.0f));
      stream->write(finiteOr(minMass, 0.75f));
      stream->write(finiteOr(maxMass, 0.85f));
      stream->write(finiteOr(maxTurbulence, 0.1f));
      stream->write(finiteOr(turbulenceSpeed, 0.2f));
      stream->writeFlag(useTurbulence);
      stream->writeFlag(rotateWithCamVel);
      stream->writeFlag(doCollision);
   }
   if (stream->writeFlag((mask & PercentageMask) != 0))
      stream->write(finiteOr(mPercentage, 1.0f));
   // A storm travels only in an update of these bits alone: never in a ghost's first update.
   const U32 ownBits = SettingsMask | PercentageMask | StormMask;
   // The flag is written in either case, because the reader always takes one bit here before
   // deciding whether target and duration follow.
   if (stream->writeFlag((mask & StormMask) != 0 && (mask & ~ownBits) == 0))
   {
      stream->write(mStormTarget);
      stream->write(mStormDuration);
   }
   return 0;
}

void Precipitation::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   // The count before the update is taken at density 1, as is the one compared at the end, so only
   // changes in the box, numDrops or percentage decide on a rebuild.
   const U32 oldCount = targetDropCount(1.0f, nullptr);
   if (stream->readFlag())
   {
      S32 count = 0;
      stream->read(&count);
      F32 values[8];
      // Everything in the block is read into locals first and checked afterwards, so a refused
      // block leaves the present settings unchanged.
      for (F32& value : values)
         stream->read(&value);
      const bool turbulence = stream->readFlag();
      const bool rotate = stream->readFlag();
      const bool collision = stream->readFlag();
      for (const F32 value : values)
         if (!std::isfinite(value))
         {
            NetConnection::setLastError(InvalidUpdate);
            return;
         }
      numDrops = count;
      minSpeed = values[0];
      maxSpeed = values[1];
      boxWidth = values[2];
      boxHeight = values[3];
      minMass = values[4];
      maxMass = values[5];
      maxTurbulence = values[6];
      turbulenceSpeed = values[7];
      useTurbulence = turbulence;
      rotateWithCamVel = rotate;
      doCollision = collision;
   }
   if (stream->readFlag())
   {
      F32 percentage = 1.0f;
      stream->read(&percentage);
      if (!std::isfinite(percentage))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // Assigned before the storm block, because applyStorm takes the current percentage as its
      // starting point.
      mPercentage = percentage;
   }
   if (stream->readFlag())
   {
      F32 target = 0.0f;
      U32 duration = 0;
      stream->read(&target);
      stream->read(&duration);
      applyStorm(target, duration);
   }
   if (isClientObject() && targetDropCount(1.0f, nullptr) != oldCount)
      rebuildDropList();
}

// ---- The drop list -------------------------------------------------------------------------------------------

U32 Precipitation::targetDropCount(F32 density, bool* limited) const
{
   if (limited)
      *limited = false;
   // The negated tests also turn away NaN. The wrapping code uses width and height as fmod
   // divisors, so an empty box must hold no drops.
   if (!(boxWidth > 0.0f) || !(boxHeight > 0.0f))
      return 0;
   const F64 product = F64(numDrops) * F64(mPercentage) * F64(density);
   // Covers a negative count or percentage and NaN as well as products below one whole drop.
   if (!(product >= 1.0))
      return 0;
   // The bound is one above MaxDrops because the result is truncated: 100000.5 still gives exactly
   // 100000 and does not count as limited.
   if (product >= F64(MaxDrops) + 1.0)
   {
      if (limited)
         *limited = true;
      return MaxDrops;
   }
   return U32(product);
}

U32 Precipitation::getDropCount() const
{
   U32 count = 0;
   for (const PrecipitationDrop* drop = mDropHead; drop; drop = drop->next)
      count++;
   return count;
}

// Makes the list match the target count by cutting or extending its end, so drops already falling
// do not jump when the count changes. It runs on each tick of a storm, so repeated calls with an
// unchanged count must stay cheap: they only walk the list.
void Precipitation::rebuildDropList()
{
   const char* densityText = Con::getVariable("$pref::precipitationDensity");
   // An unset or empty preference counts as full density.
   const F32 density = densityText && *densityText ? Platform::atof(densityText) : 1.0f;
   bool limited = false;
   const U32 count = targetDropCount(density, &limited);
   // The flag holds the warning to one per object, although a storm may rebuild many times.
   if (limited && !mWarnedDrops)
   {
      Con::warnf("Precipitation(%s) numDrops limited to %d", weatherLabel(this), S32(MaxDrops));
      mWarnedDrops = true;
   }

   // The first count drops stay as they are; the rest go, with their splashes.
   PrecipitationDrop** link = &mDropHead;
   U32 kept = 0;
   while (*link && kept < count)
   {
      // link points at the pointer to the next node, not at a node, so cutting at the head and
      // cutting in the middle are the same step. When the loop ends it is also the place where new
      // drops are attached.
      link = &(*link)->next;
      kept++;
   }
   PrecipitationDrop* tail = *link;
   *link = nullptr;
   while (tail)
   {
      PrecipitationDrop* next = tail->next;
      // The splash list may still point at this node, so it is unlinked before the delete; the
      // call does nothing for a drop that is not splashing.
      removeSplash(tail);
      delete tail;
      tail = next;
   }
   for (; kept < count; kept++)
   {
      PrecipitationDrop* drop = new PrecipitationDrop;
      placeDrop(drop);
      *link = drop;
      link = &drop->next;
   }
}

void Precipitation::clearDrops()
{
   while (mDropHead)
   {
      PrecipitationDrop* next = mDropHead->next;
      delete mDropHead;
      mDropHead = next;
   }
   // The splash list consisted of the nodes just deleted, so its head is reset instead of
   // unlinking them one by one.
   mSplashHead = nullptr;
}

// Draws new random properties and an x and y around the origin, and leaves z alone. The caller
// supplies the height: placeDrop picks one at random, wrapDropIntoBox keeps the distance fallen.
void Precipitation::respawnDrop(PrecipitationDrop* drop) const
{
   drop->velocity = minSpeed + dropRandom() * (maxSpeed - minSpeed);
   drop->position.x = dropRandom() * boxWidth - boxWidth / 2.0f;
   drop->position.y = dropRandom() * boxWidth - boxWidth / 2.0f;
   drop->valid = true;
   // Truncation gives the cell: 0.5 gives 7.75 and so cell 7. The minimum keeps the index inside
   // the 16 cells.
   drop->texCell = getMin(U32(dropRandom() * 15.5f), 15u);
   drop->turbulencePhase = dropRandom() * TwoPi;
   drop->mass = minMass + dropRandom() * (maxMass - minMass);
}

void Precipitation::placeDrop(PrecipitationDrop* drop) const
{
   respawnDrop(drop);
   drop->position.z = dropRandom() * boxHeight - boxHeight / 2.0f;
}

// ---- Wind, box, wrapping and rays ----------------------------------------------------------------------------

Point3F Precipitation::windForDrops() const
{
   Sky* sky = gClientSceneGraph ? gClientSceneGraph->getCurrentSky() : nullptr;
   if (sky && sky->getWindEffectPrecipitation())
      return -sky->getWindVelocity();
   return Point3F(0.0f, 0.0f, 0.0f);
}

Precipitation::DropBox Precipitation::computeBox(const Point3F& cameraPosition, const Point3F& forward) const
{
   const F32 w = boxWidth;
   const F32 h = boxHeight;
   const Point3F half(w / 2.0f, w / 2.0f, h / 2.0f);
   // Shifts the box a quarter of its size along the view. With width 200, the camera at the origin
   // and forward (0, 1, 0), y runs from -50 to 150 while x stays at -100 to 100.
   const Point3F ahead(w * forward.x / 4.0f, w * forward.y / 4.0f, h * forward.z / 4.0f);
   return {cameraPosition - half + ahead, cameraPosition + half + ahead};
}

// Shifts by whole box sizes, so a drop left far behind by a fast camera comes back in one call.
// Width and height must be above 0, which holds because no drops exist otherwise.
void Precipitation::wrapDropIntoBox(PrecipitationDrop* drop, const DropBox& box)
{
   const F32 w = boxWidth;
   const F32 h = boxHeight;
   Point3F& p = drop->position;
   bool moved = false;
   for (U32 axis = 0; axis < 2; axis++)
   {
      if (p[axis] < box.min[axis])
      {
         // With the box from -100 to 100, a drop at -110 is 10 short of the minimum and lands at
         // 90, 10 inside the opposite face.
         p[axis] = box.min[axis] + w - std::fmod(box.min[axis] - p[axis], w);
         moved = true;
      }
      else if (p[axis] > box.max[axis])
      {
         // The mirror case: at 110 the remainder of 210 by 200 is 10, so the drop lands at -90.
         p[axis] = box.max[axis] - (w - std::fmod(p[axis] - box.min[axis], w));
         moved = true;
      }
   }
   if (p.z < box.min.z)
   {
      // The old height is saved for the remainder below, so drops re-enter at the top staggered as
      // they left instead of in one sheet.
      const F32 z = p.z;
      respawnDrop(drop);
      p.x += box.min.x;
      p.y += box.min.y;
      p.z = box.min.z + h - std::fmod(box.min.z - z, h);
      computeDropCutoff(drop);
   }
   else if (p.z > box.max.z)
   {
      p.z = box.max.z - (h - std::fmod(p.z - box.min.z, h));
      // A sideways or upward move keeps the drop's properties but puts it over other ground, so
      // the old hit position no longer applies.
      computeDropCutoff(drop);
   }
   else if (moved)
      computeDropCutoff(drop);
}

// Finds where the drop stops along its path and whether it may be seen at all.
void Precipitation::computeDropCutoff(PrecipitationDrop* drop) const
{
   if (!doCollision)
   {
      drop->hitPosition = NoHit;
      drop->valid = true;
      return;
   }
   // The same per-tick displacement that advanceDrops applies, so the ray follows the real slanted
   // path.
   Point3F dir = windForDrops() / drop->mass - Point3F(0.0f, 0.0f, drop->velocity);
   const F32 length = dir.len();
   drop->hitPosition = NoHit;
   // A drop that does not move has no direction to look along.
   if (length > 0.0f && std::isfinite(length))
   {
      smRayCount++;
      dir /= length;
      RayInfo hit;
      Container* container = getContainer();
      // The ray starts 500 units back up the path, so a roof above the drop is met before the
      // ground below it.
      if (container && container->castRay(drop->position - dir * 500.0f, drop->position + dir * 100.0f,
                                          CollisionMask, &hit))
         drop->hitPosition = hit.point;
   }
   // With a drop at z 40, a roof hit at 60 makes it invalid and hidden, while ground at 10 leaves
   // it visible until it falls past 10.
   drop->valid = drop->hitPosition.z < drop->position.z;
}

// ---- Ticks ---------------------------------------------------------------------------------------------------

void Precipitation::processTick(const Move*)
{
   if (!isClientObject())
      return;
   GameConnection* connection = GameConnection::getServerConnection();
   // Without a viewer there is no camera to place the box around. A storm misses no time by this,
   // since its progress comes from the clock and not from counted ticks.
   ShapeBase* viewer = connection ? connection->getViewObject() : nullptr;
   if (!viewer)
      return;
   const U32 now = Platform::getVirtualMilliseconds();

   if (mStormActive)
   {
      // Unsigned subtraction stays right when the millisecond counter wraps.
      const U32 elapsed = now - mStormStart;
      // From 0.2 to 1.0 over 10000 ms, 2500 ms gives pct 0.25 and a percentage of about 0.4. A
      // duration of 0 goes straight to the target and avoids the division.
      const F32 pct = mStormDuration ? F32(elapsed) / F32(mStormDuration) : 1.0f;
      if (pct < 1.0f)
         mPercentage = (1.0f - pct) * mStormStartPercentage + pct * mStormTarget;
      else
      {
         mPercentage = mStormTarget;
         mStormActive = false;
      }
      // Done before advanceDrops so that drops added this tick are moved and wrapped into the box
      // in the same tick.
      rebuildDropList();
   }

   MatrixF eye;
   viewer->getEyeTransform(&eye);
   advanceDrops(eye, viewer->getCameraFov());
}

void Precipitation::advanceDrops(const MatrixF& eye, F32 fovDegrees)
{
   const U32 now = Platform::getVirtualMilliseconds();
   const Point3F camera = eye.getPosition();
   Point3F forward = eye.getColumn(1);
   const F32 forwardLength = forward.len();
   // Column 1 of the eye transform is the view direction; a zero column is left as it is instead
   // of being divided by zero.
   if (forwardLength > 0.0f)
      forward /= forwardLength;
   const DropBox box = computeBox(camera, forward);
   const Point3F wind = windForDrops();
   const F32 viewLimit = fovDegrees / 180.0f;
   const bool splashes = mData && mData->splashMS > 0 && mSplashHandle.getGLName() != 0;

   for (PrecipitationDrop* drop = mDropHead; drop; drop = drop->next)
   {
      if (useTurbulence)
         drop->turbulencePhase += turbulenceSpeed;
      // Heavier drops drift less: the wind is divided by the mass.
      const Point3F drift = wind / drop->mass;
      drop->position += drift;
      drop->position.z -= drop->velocity;
      // Wrapping comes before the ground test because it may replace both the position and the hit
      // position; the test must compare a matching pair.
      wrapDropIntoBox(drop, box);
      if (drop->valid && drop->position.z < drop->hitPosition.z)
      {
         // The drop goes back to where it was before this step and is hidden. It keeps falling
         // unseen on later ticks, and the valid flag prevents a second splash, until wrapping
         // casts a new ray.
         drop->valid = false;
         drop->position -= drift;
         drop->position.z += drop->velocity;
         if (splashes)
            beginSplash(drop);
      }
      // The dot product is the distance ahead of the camera: at a 90 degree view, drops less than
      // 0.5 units ahead, or behind, are not drawn.
      drop->toRender = drop->valid && isFinitePoint(drop->position) && mDot(drop->position - camera, forward) > viewLimit;
   }

   // Splashes age on the virtual clock; a length not above 0 ends every splash.
   const F32 k = mData && mData->splashMS > 0 ? 1.0f / F32(mData->splashMS) : 0.0f;
   for (PrecipitationDrop* drop = mSplashHead; drop;)
   {
      // removeSplash clears nextSplash, so the successor is fetched first.
      PrecipitationDrop* next = drop->nextSplash;
      const F32 pct = k > 0.0f ? F32(now - drop->splashStartTime) * k : 1.0f;
      if (!(pct < 1.0f))
         removeSplash(drop);
      else
         drop->splashFrame = mClamp(U32(pct * 4.0f), 0u, 3u);
      drop = next;
   }
}

// Carries each visible drop forward from its tick position by the share k of the next step: at
// delta 0.25 a drop with velocity 2 is drawn 1.5 lower. Only renderPosition changes, so turbulence
// sways the picture without affecting wrapping or ground hits.
void Precipitation::interpolateBetweenTicks(F32 delta)
{
   const F32 k = 1.0f - delta;
   const Point3F wind = windForDrops();
   for (PrecipitationDrop* drop = mDropHead; drop; drop = drop->next)
   {
      if (!drop->toRender)
         continue;
      if (useTurbulence)
      {
         // The phase advances by the same share, so at k = 1 it meets the phase the next tick will
         // set.
         const F32 a = drop->turbulencePhase + k * turbulenceSpeed;
         drop->renderPosition = drop->position + Point3F(maxTurbulence * mSin(a) + k * wind.x,
                                                         maxTurbulence * mCos(a) + k * wind.y, k * wind.z) /
                                                    drop->mass;
      }
      else
         drop->renderPosition = drop->position + wind * k / drop->mass;
      drop->renderPosition.z -= k * drop->velocity;
   }
}

// ---- Splashes ------------------------------------------------------------------------------------------------

void Precipitation::beginSplash(PrecipitationDrop* drop)
{
   // Links the drop only if it is not in the list yet; linking it twice would corrupt the chain.
   // The head test is needed because a sole entry has no neighbours either. A drop already
   // splashing only has its clock restarted.
   if (mSplashHead != drop && !drop->nextSplash && !drop->prevSplash)
   {
      drop->nextSplash = mSplashHead;
      if (mSplashHead)
         mSplashHead->prevSplash = drop;
      mSplashHead = drop;
   }
   drop->splashStartTime = Platform::getVirtualMilliseconds();
}

void Precipitation::removeSplash(PrecipitationDrop* drop)
{
   if (drop->prevSplash)
      drop->prevSplash->nextSplash = drop->nextSplash;
   if (drop->nextSplash)
      drop->nextSplash->prevSplash = drop->prevSplash;
   // The head must move on before nextSplash is cleared below, or the rest of the list would be
   // lost.
   if (mSplashHead == drop)
      mSplashHead = drop->nextSplash;
   drop->nextSplash = nullptr;
   drop->prevSplash = nullptr;
}

// ---- Script methods ------------------------------------------------------------------------------------------

ConsoleMethod(Precipitation, setPercentage, void, 3, 3)
{
   F32 percentage;
   if (FiniteArgs::readF32(object, "Precipitation::setPercentage", "percentage", argv[2], &percentage))
      object->setPercentage(percentage);
}

ConsoleMethod(Precipitation, modifyStorm, void, 4, 4)
{
   F32 percentage, seconds;
   // The storm starts only if both arguments are accepted; when the percentage is refused, the
   // seconds are not read.
   if (FiniteArgs::readF32(object, "Precipitation::modifyStorm", "percentage", argv[2], &percentage) &&
       FiniteArgs::readF32(object, "Precipitation::modifyStorm", "seconds", argv[3], &seconds))
      object->modifyStorm(percentage, seconds);
}
