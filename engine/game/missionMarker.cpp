/*
 * Places markers in the scene while the editor is active and sends their data from server to
 * client. Changes set mask bits; packUpdate writes one flag per group of data, followed by the
 * data if its bit is set, and unpackUpdate reads the same sequence back. WayPoint and SpawnSphere
 * call MissionMarker's version first in both directions, so the base data leads the stream. A
 * packet that fails sets the connection's last error, which the derived readers test before they
 * read on.
 */
#include "game/missionMarker.h"

#include <cmath>

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/ghostTransform.h"
#include "game/trigger.h"
#include "platform/platform.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_DATABLOCK(MissionMarkerData);
IMPLEMENT_CO_NETOBJECT(MissionMarker);
IMPLEMENT_CO_NETOBJECT(WayPoint);
IMPLEMENT_CO_NETOBJECT(SpawnSphere);

namespace
{
const char* const InvalidMarkerUpdate = "Invalid packet MissionMarker::unpackUpdate()";
const char* const InvalidSphereUpdate = "Invalid packet SpawnSphere::unpackUpdate()";
} // namespace

// ---- The waypoint's team type ----

ConsoleType(TypeWayPointTeam, WayPointTeam, "WayPointTeam")

ConsoleSetType(TypeWayPointTeam)
{
   if (argc != 1)
   {
      Con::printf("(TypeWayPointTeam) multiple args not supported for waypoint teams");
      return;
   }
   WayPointTeam* team = static_cast<WayPointTeam*>(dptr);
   team->id = Platform::atoi(argv[0]);
   // The owner is null until WayPoint::onAdd sets it on the server. A team assigned earlier is
   // only stored, and onAdd marks it for sending; on a client the owner stays null and nothing is
   // marked.
   if (team->owner && team->owner->isServerObject())
      team->owner->setMaskBits(WayPoint::UpdateTeamMask);
}

ConsoleGetType(TypeWayPointTeam)
{
   // The longest value, -2147483648, takes 11 characters and a terminator, 12 bytes of the 16.
   char* buffer = Con::getReturnBuffer(16);
   Platform::sprintf(buffer, 16, "%d", static_cast<const WayPointTeam*>(dptr)->id);
   return buffer;
}

// ---- MissionMarker ----

MissionMarker::MissionMarker()
{
   mTypeMask |= StaticShapeObjectType | StaticObjectType;
   mNetFlags |= Ghostable | ScopeAlways;
}

void MissionMarker::registerFields() { Parent::registerFields(); }

bool MissionMarker::onAdd()
{
   // mMarkerData is filled in by onNewDataBlock, so a marker whose data block is missing or of
   // another class is refused here.
   if (!Parent::onAdd() || !mMarkerData)
      return false;
   // Outside the editor the marker is registered but not in the scene; onEditorEnable adds it
   // later. mAddedToScene records which case holds, so that adding and removing stay paired.
   if (gEditorActive)
   {
      addToScene();
      mAddedToScene = true;
   }
   return true;
}

void MissionMarker::onRemove()
{
   if (gEditorActive && mAddedToScene)
   {
      removeFromScene();
      mAddedToScene = false;
   }
   Parent::onRemove();
}

void MissionMarker::afterInspectorApply()
{
   Parent::afterInspectorApply();
   // The inspector may have edited the transform or scale fields directly, without setTransform,
   // so both are marked for sending.
   setMaskBits(PositionMask);
}

void MissionMarker::onEditorEnable()
{
   if (mAddedToScene)
      return;
   addToScene();
   mAddedToScene = true;
}

void MissionMarker::onEditorDisable()
{
   if (!mAddedToScene)
      return;
   removeFromScene();
   mAddedToScene = false;
}

void MissionMarker::setTransform(const MatrixF& mat)
{
   Parent::setTransform(mat);
   setMaskBits(PositionMask);
}

bool MissionMarker::onNewDataBlock(GameBaseData* dataBlock)
{
   // A data block of another class casts to null and is refused. If the parent refuses it, the
   // pointer is cleared again, so a non-null mMarkerData means that both checks passed. The script
   // callback runs only after that.
   mMarkerData = dynamic_cast<MissionMarkerData*>(dataBlock);
   if (!mMarkerData || !Parent::onNewDataBlock(dataBlock))
   {
      mMarkerData = nullptr;
      return false;
   }
   scriptOnNewDataBlock();
   return true;
}

U32 MissionMarker::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & PositionMask) != 0))
      writeTransformAndScale(stream, mObjectToWorld, mObjectScale);
   // The parent's remaining mask is passed on unchanged; the transform and scale leave no bits of
   // their own to send later.
   return retMask;
}

void MissionMarker::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   // After a parent failure the stream position cannot be relied on, so the error is tested before
   // the flag is read.
   if (NetConnection::hasLastError() || !stream->readFlag())
      return;
   MatrixF transform;
   Point3F scale;
   if (!readTransformAndScale(stream, &transform, &scale))
   {
      NetConnection::setLastError(InvalidMarkerUpdate);
      return;
   }
   // Applied only once both values have been read, so a bad packet changes neither.
   setTransform(transform);
   setScale(scale);
}

// ---- WayPoint ----

WayPoint::WayPoint() : mName(StringTable->insert("")) {}

void WayPoint::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("name", TypeCaseString, Offset(mName, WayPoint));
   // The field's address is that of the whole WayPointTeam, not of its number, which is how the
   // type's setter reaches the owner.
   addField("team", TypeWayPointTeam, Offset(mTeam, WayPoint));
   endGroup("Misc");
}

bool WayPoint::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The client's copy joins the set of waypoints. The server's copy instead takes ownership of
   // its team, so that later changes to the number are sent, and marks the name and team it was
   // created with.
   if (isClientObject())
   {
      if (SimSet* set = Sim::getWayPointSet())
         set->addObject(this);
   }
   else
   {
      mTeam.owner = this;
      setMaskBits(UpdateNameMask | UpdateTeamMask);
   }
   return true;
}

void WayPoint::afterInspectorApply()
{
   Parent::afterInspectorApply();
   // A null name becomes the string table's empty string, so code that reads the name after an
   // edit gets a valid pointer.
   if (!mName || !*mName)
      mName = StringTable->insert("");
   setMaskBits(UpdateNameMask | UpdateTeamMask);
}

void WayPoint::setHidden(bool hidden)
{
   // The marker's place in the scene follows the editor, so only the flag changes here.
   if (isServerObject())
      setMaskBits(UpdateHiddenMask);
   mHidden = hidden;
}

U32 WayPoint::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & UpdateNameMask) != 0))
      stream->writeString(mName ? mName : "");
   if (stream->writeFlag((mask & UpdateTeamMask) != 0))
      stream->write(mTeam.id);
   // Two flags in a row: the first says that the hidden state follows, the second is the state
   // itself. A shown waypoint whose state was marked sends 1, then 0.
   if (stream->writeFlag((mask & UpdateHiddenMask) != 0))
      stream->writeFlag(mHidden);
   return retMask;
}

void WayPoint::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   if (stream->readFlag())
   {
      char name[BitStream::StringBufferSize];
      stream->readString(name);
      mName = StringTable->insert(name, true);
   }
   if (stream->readFlag())
      stream->read(&mTeam.id);
   // The outer flag must be read before the inner one. On a client setHidden only stores the
   // value, since it marks the bit for server objects alone.
   if (stream->readFlag())
      setHidden(stream->readFlag());
}

// ---- SpawnSphere ----

SpawnSphere::SpawnSphere() = default;

void SpawnSphere::registerFields()
{
   Parent::registerFields();
   addGroup("Dimensions");
   addField("radius", TypeF32, Offset(mRadius, SpawnSphere));
   endGroup("Dimensions");
   addGroup("Weight");
   addField("sphereWeight", TypeF32, Offset(mSphereWeight, SpawnSphere));
   addField("indoorWeight", TypeF32, Offset(mIndoorWeight, SpawnSphere));
   addField("outdoorWeight", TypeF32, Offset(mOutdoorWeight, SpawnSphere));
   endGroup("Weight");
}

bool SpawnSphere::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (isServerObject())
      setMaskBits(UpdateSphereMask);
   return true;
}

void SpawnSphere::afterInspectorApply()
{
   Parent::afterInspectorApply();
   setMaskBits(UpdateSphereMask);
}

U32 SpawnSphere::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & UpdateSphereMask) != 0))
   {
      // This order is the one in which unpackUpdate fills values[0] to values[3].
      stream->write(mRadius);
      stream->write(mSphereWeight);
      stream->write(mIndoorWeight);
      stream->write(mOutdoorWeight);
   }
   return retMask;
}

void SpawnSphere::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError() || !stream->readFlag())
      return;
   // All four are read before any is stored. With a radius of 50 and an indoor weight that is NaN,
   // valid turns false at the third value, and the sphere keeps its former radius and weights, 100
   // each if nothing had changed them.
   F32 values[4];
   for (F32& value : values)
      stream->read(&value);
   // Spawning scripts place objects inside the radius: a value that is not finite fails the packet.
   bool valid = stream->isValid();
   for (F32 value : values)
      valid = valid && std::isfinite(value);
   if (!valid)
   {
      NetConnection::setLastError(InvalidSphereUpdate);
      return;
   }
   mRadius = values[0];
   mSphereWeight = values[1];
   mIndoorWeight = values[2];
   mOutdoorWeight = values[3];
}
