/*
 * Turns a group of placed markers into the knots of a numbered path in the server's path manager.
 * Markers carry the placement, order and timing; the path sorts them and hands them over as
 * parallel arrays. The first build normally comes from the pass over the mission's groups after
 * loading, which gives each path its number; from then on, adding, removing or inspecting a marker
 * rebuilds the knots under that number. Markers join the scene and become ghostable only while the
 * mission editor is active.
 */
#include "sim/simPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "math/mQuat.h"
#include "sim/missionEditor.h"
#include "sim/netConnection.h"
#include "sim/pathManager.h"

IMPLEMENT_CO_NETOBJECT(Marker);
IMPLEMENT_CONOBJECT(Path);

namespace
{
const EnumTable::Enums sKnotTypeEnums[] = {
   {Marker::KnotNormal, "Normal"},
   {Marker::KnotPositionOnly, "Position Only"},
   {Marker::KnotKink, "Kink"},
};
// The count must match the rows above; a new knot type needs both changed.
const EnumTable sKnotTypeTable(3, sKnotTypeEnums);

const EnumTable::Enums sSmoothingEnums[] = {
   {Marker::SmoothingSpline, "Spline"},
   {Marker::SmoothingLinear, "Linear"},
};
const EnumTable sSmoothingTable(2, sSmoothingEnums);

/// The order of a path's members: other objects first, then markers by sequence number.
bool sortsBefore(SimObject* a, SimObject* b)
{
   const Marker* ma = dynamic_cast<const Marker*>(a);
   const Marker* mb = dynamic_cast<const Marker*>(b);
   // Two non-markers compare as equal, so the stable sort leaves them in their existing order.
   if (!ma || !mb)
      return !ma && mb;
   return ma->getSeqNum() < mb->getSeqNum();
}
} // namespace

// ---- Marker ----

Marker::Marker()
{
   mNetFlags &= ~Ghostable;
   mTypeMask = MarkerObjectType;
}

void Marker::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("seqNum", TypeS32, Offset(mSeqNum, Marker));
   addField("type", TypeEnum, Offset(mKnotType, Marker), 1, &sKnotTypeTable);
   addField("msToNext", TypeS32, Offset(mMSToNext, Marker));
   addField("smoothingType", TypeEnum, Offset(mSmoothingType, Marker), 1, &sSmoothingTable);
   endGroup("Misc");
}

bool Marker::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The box has to be set before onEditorEnable, which files the marker in the scene by its
   // bounds.
   mObjectBox.min.set(-0.25f, -0.25f, -0.25f);
   mObjectBox.max.set(0.25f, 0.25f, 0.25f);
   resetWorldBox();
   if (gMissionEditorActive)
      onEditorEnable();
   return true;
}

void Marker::onRemove()
{
   if (gMissionEditorActive)
      onEditorDisable();
   Parent::onRemove();
}

void Marker::onGroupAdd()
{
   // Numbers come from the group's size at this moment, so they can repeat after a removal;
   // markers with equal numbers keep their list order when sorted.
   if (SimGroup* group = getGroup())
      mSeqNum = S32(group->size());
}

void Marker::afterInspectorApply()
{
   Parent::afterInspectorApply();
   if (Path* path = dynamic_cast<Path*>(getGroup()))
      path->rebuildPath();
}

void Marker::onEditorEnable()
{
   mNetFlags |= Ghostable;
   setScopeAlways();
   addToScene();
}

void Marker::onEditorDisable()
{
   removeFromScene();
   mNetFlags &= ~Ghostable;
   clearScopeAlways();
}

U32 Marker::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // Written on every update, whatever the mask says, because unpackUpdate reads it
   // unconditionally.
   stream->writeAffineTransform(mObjectToWorld);
   return retMask;
}

void Marker::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   MatrixF transform;
   stream->readAffineTransform(&transform);
   // A NaN or infinity would spread through setTransform into the world box and bins, so a bad
   // matrix is refused and the old placement stays.
   bool valid = stream->isValid();
   for (S32 i = 0; valid && i < 16; i++)
      valid = std::isfinite(transform[i]);
   if (!valid)
   {
      NetConnection::setLastError("Invalid packet Marker::unpackUpdate()");
      return;
   }
   setTransform(transform);
}

// ---- Path ----

Path::Path() = default;

void Path::registerFields()
{
   Parent::registerFields();
   addField("isLooping", TypeBool, Offset(mIsLooping, Path));
}

void Path::addObject(SimObject* object)
{
   Parent::addObject(object);
   // A path without an index is not rebuilt for each marker that arrives, which spares the
   // repeated work while a mission loads.
   if (mPathIndex != NoPathIndex && dynamic_cast<Marker*>(object))
      rebuildPath();
}

void Path::removeObject(SimObject* object)
{
   Parent::removeObject(object);
   if (mPathIndex != NoPathIndex && dynamic_cast<Marker*>(object))
      rebuildPath();
}

void Path::rebuildPath()
{
   if (!gServerPathManager)
      return;
   // Allotted once and kept, so later rebuilds replace the knots of the same path.
   if (mPathIndex == NoPathIndex)
      mPathIndex = S32(gServerPathManager->newPath());

   std::vector<SimObject*> sorted(mObjectList.begin(), mObjectList.end());
   std::stable_sort(sorted.begin(), sorted.end(), sortsBefore);
   // After step i the first i + 1 places are final, so the next member is always found at its
   // place or further on.
   for (U32 i = 0; i < sorted.size(); i++)
   {
      const S32 at = mObjectList.indexOf(sorted[i]);
      if (at != S32(i))
         mObjectList.move(U32(at), i);
   }

   Vector<Point3F> positions;
   Vector<QuatF> rotations;
   Vector<U32> msToNext;
   Vector<U32> smoothingTypes;
   for (SimObject* member : mObjectList)
   {
      Marker* marker = dynamic_cast<Marker*>(member);
      if (!marker)
         continue;
      const MatrixF& transform = marker->getTransform();
      positions.push_back(transform.getPosition());
      rotations.push_back(QuatF(transform));
      msToNext.push_back(U32(marker->getMSToNext()));
      smoothingTypes.push_back(U32(marker->getSmoothingType()));
   }
   // Exactly MaxKnots markers still pass. Beyond that the manager keeps the knots it had, though
   // the path already has its index and its members are sorted.
   if (positions.size() > PathManager::MaxKnots)
   {
      Con::errorf("Path::rebuildPath - path %s has %u markers; a path sends at most %d",
                  getName() ? getName() : getIdString(),
                  positions.size(), S32(PathManager::MaxKnots));
      return;
   }
   gServerPathManager->setPathKnots(U32(mPathIndex), positions, rotations, msToNext, smoothingTypes);
}

void pathOnMissionLoadDone()
{
   SimGroup* mission = dynamic_cast<SimGroup*>(Sim::findObject("MissionGroup"));
   if (!mission)
      return;
   // Breadth first: every group below the mission's, level by level.
   std::vector<SimGroup*> groups{mission};
   // Indexed because push_back may reallocate the vector during the walk. Collecting finishes
   // before any rebuild, since rebuildPath reorders the member lists being walked here.
   for (size_t i = 0; i < groups.size(); i++)
      for (SimObject* member : *groups[i])
         if (SimGroup* group = dynamic_cast<SimGroup*>(member))
            groups.push_back(group);
   for (SimGroup* group : groups)
      if (Path* path = dynamic_cast<Path*>(group))
         path->rebuildPath();
}

ConsoleMethod(Path, getPathId, S32, 2, 2)
{
   // Stays NoPathIndex until a rebuild has run with a server path manager present.
   return object->getPathIndex();
}

ConsoleFunction(pathOnMissionLoadDone, void, 1, 1)
{
   pathOnMissionLoadDone();
}
