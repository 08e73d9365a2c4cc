// FireballAtmosphere and its datablock: fields, the settings' update, and the launches.
#include "game/fx/fireballAtmosphere.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "game/dataBlockRefs.h"
#include "game/fx/debris.h"
#include "game/fx/fxValues.h"
#include "game/gameConnection.h"
#include "math/mRandom.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include "sim/netConnection.h"
#include <cmath>

// Launches run on a timer, from settings that come through the network stream. The datablock sends
// its debris kind as an id and turns it into a pointer when it is added; the object packs nine
// settings behind one mask bit and reads them back in the same order. advanceTime adds up frame
// time and, when a period has passed, calls launchFireball, which works backwards from a ground
// point to find the start in the sky. Launched pieces are remembered by id and recounted before a
// new one is made, so the cap holds without notice of a piece's end.
IMPLEMENT_CO_DATABLOCK(FireballAtmosphereData);
IMPLEMENT_CO_NETOBJECT(FireballAtmosphere);
ConsoleDatablockType(FireballAtmosphereData)

namespace
{
const char* const InvalidUpdate = "Invalid packet FireballAtmosphere::unpackUpdate()";
const F32 BoxExtent = 1000000.0f;
const F32 LeastVerticalSpeed = 1e-6f; // below it a piece never comes down
} // namespace

// ---- The datablock ---------------------------------------------------------------------------------

void FireballAtmosphereData::registerFields()
{
   Parent::registerFields();
   addField("fireball", TypeDebrisDataPtr, Offset(fireball, FireballAtmosphereData));
}

bool FireballAtmosphereData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Turns the id that unpackData stored into the pointer the launches use.
   FxValues::resolve(fireball, fireballId,
                     "FireballAtmosphereData::preload: Invalid packet, bad datablockId(fireball): 0x%x");
   return true;
}

void FireballAtmosphereData::packData(BitStream* stream)
{
   // unpackData reads in this same order, parent first, so a field added here needs its read at
   // the same place there.
   Parent::packData(stream);
   writeDataBlockRef(stream, fireball);
}

void FireballAtmosphereData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   fireballId = readDataBlockRef(stream);
}

// ---- The atmosphere ----------------------------------------------------------------------------------

FireballAtmosphere::FireballAtmosphere()
{
   mNetFlags |= Ghostable;
}

void FireballAtmosphere::registerFields()
{
   Parent::registerFields();
   addField("dropRadius", TypeF32, Offset(mDropRadius, FireballAtmosphere));
   addField("dropsPerMinute", TypeF32, Offset(mDropsPerMinute, FireballAtmosphere));
   addField("minDropAngle", TypeF32, Offset(mMinDropAngle, FireballAtmosphere));
   addField("maxDropAngle", TypeF32, Offset(mMaxDropAngle, FireballAtmosphere));
   addField("startVelocity", TypeF32, Offset(mStartVelocity, FireballAtmosphere));
   addField("dropHeight", TypeF32, Offset(mDropHeight, FireballAtmosphere));
   addField("dropDir", TypePoint3F, Offset(mDropDir, FireballAtmosphere));
}

bool FireballAtmosphere::onNewDataBlock(GameBaseData* dataBlock)
{
   FireballAtmosphereData* data = dynamic_cast<FireballAtmosphereData*>(dataBlock);
   // The cast is tested first, so a block of another kind is refused before the parent sees it,
   // and mData keeps its old value.
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mData = data;
   scriptOnNewDataBlock();
   return true;
}

bool FireballAtmosphere::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (!mData && !onNewDataBlock(mDataBlock))
      return false;
   // Each side writes the launch speed into its own copy of the fireball datablock.
   if (mData->fireball)
      mData->fireball->terminalVelocity = mStartVelocity;
   // A zero vector has no direction to scale and stays as it is. The default (0.5, 0.5, -0.5), of
   // length about 0.866, becomes about (0.577, 0.577, -0.577).
   if (!mDropDir.isZero())
      mDropDir.normalize();
   mObjectBox = Box3F(Point3F(-BoxExtent, -BoxExtent, -BoxExtent), Point3F(BoxExtent, BoxExtent, BoxExtent));
   resetWorldBox();
   addToScene();
   return true;
}

void FireballAtmosphere::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

bool FireballAtmosphere::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   return false;
}

U32 FireballAtmosphere::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag(mask & SettingsMask))
   {
      stream->write(mDropRadius);
      stream->write(mDropsPerMinute);
      // The maximum angle goes before the minimum, unlike the order of the fields; unpackUpdate's
      // values[2] and values[3] rely on it.
      stream->write(mMaxDropAngle);
      stream->write(mMinDropAngle);
      stream->write(mStartVelocity);
      stream->write(mDropHeight);
      stream->write(mDropDir.x);
      stream->write(mDropDir.y);
      stream->write(mDropDir.z);
   }
   return retMask;
}

void FireballAtmosphere::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (!stream->readFlag())
      return;
   F32 values[9];
   // All nine are read before one is checked, so the stream stands at the same place whether the
   // settings are taken or refused.
   for (F32& value : values)
      stream->read(&value);
   // Settings that are not all finite are refused whole: they reach divisors and positions.
   for (const F32 value : values)
      if (!std::isfinite(value))
      {
         NetConnection::setLastError("%s", InvalidUpdate);
         return;
      }
   mDropRadius = values[0];
   mDropsPerMinute = values[1];
   mMaxDropAngle = values[2];
   mMinDropAngle = values[3];
   mStartVelocity = values[4];
   mDropHeight = values[5];
   mDropDir.set(values[6], values[7], values[8]);
}

// ---- Launches -------------------------------------------------------------------------------------------

void FireballAtmosphere::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   mTimer += seconds;
   // The default 3 a minute gives 20 seconds. A rate of 0 gives plus infinity, which the timer
   // never passes. After a 45 second frame one piece is launched and 25 seconds stay, so the next
   // frame launches another.
   const F32 interval = 60.0f / mDropsPerMinute;
   if (!(interval < mTimer))
      return;
   // A rate below 0 gives an interval below 0 (or of no finite length): it launches every frame
   // and the timer starts again, where taking the interval off would grow it without bound.
   mTimer = std::isfinite(interval) && interval > 0.0f ? mTimer - interval : 0.0f;
   launchFireball();
}

U32 FireballAtmosphere::getLiveFireballs()
{
   U32 kept = 0;
   // Packs the living ids to the front in place; kept never runs ahead of the id being read, so no
   // unread entry is overwritten. The cast also drops an id that now belongs to another kind of
   // object.
   for (const SimObjectId id : mFireballs)
      if (dynamic_cast<Debris*>(Sim::findObject(id)))
         mFireballs[kept++] = id;
   mFireballs.setSize(kept);
   return kept;
}

Debris* FireballAtmosphere::launchFireball()
{
   GameConnection* connection = GameConnection::getServerConnection();
   MatrixF camera;
   if (!mData || !mData->fireball || !connection || !connection->getControlCameraTransform(0.0f, &camera))
      return nullptr;
   if (getLiveFireballs() >= U32(MaxFireballs))
   {
      if (!mCapWarned)
         Con::warnf("FireballAtmosphere(%s) fireballs limited to %d", getName() ? getName() : "", S32(MaxFireballs));
      mCapWarned = true;
      return nullptr;
   }
   const Point3F cameraPosition = camera.getPosition();

   Debris* fireball = new Debris;
   fireball->onNewDataBlock(mData->fireball);
   const Point3F velocity = MathUtils::randomDir(mDropDir, mMinDropAngle, mMaxDropAngle, 0.0f, 360.0f) * mStartVelocity;
   // At 90 degrees from straight down the heading is horizontal, so the ground point lies on a
   // ring around the camera: 60 to 600 units away with the default radius.
   const Point3F heading = MathUtils::randomDir(Point3F(0.0f, 0.0f, -1.0f), 90.0f, 90.0f, 0.0f, 360.0f);
   const F32 distance = (MRandom::scriptGenerator().randF() * 0.9f + 0.1f) * mDropRadius;
   // A piece that would never come down, or come down only at infinity, is not launched.
   if (!(mFabs(velocity.z) >= LeastVerticalSpeed))
   {
      delete fireball;
      return nullptr;
   }
   const F32 groundX = cameraPosition.x + heading.x * distance;
   const F32 groundY = cameraPosition.y + heading.y * distance;
   // For a falling piece t is negative: the start is where it would have been before reaching the
   // ground point. At speed 20 straight along the default direction velocity.z is about -11.55, so
   // t is about -43.3 and the start lies 500 back in x and y, at height 500.
   const F32 t = mDropHeight / velocity.z;
   const Point3F start(groundX + velocity.x * t, groundY + velocity.y * t, velocity.z * t);
   if (!fireball->registerObject())
   {
      delete fireball;
      return nullptr;
   }
   fireball->init(start, velocity);
   // The id is stored only after registration has succeeded, so a failed piece never counts
   // towards the cap.
   mFireballs.push_back(fireball->getId());
   return fireball;
}
