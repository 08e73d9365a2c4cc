// Paths and their markers as a mission file describes them: a Path is a group of Marker
// objects, each a placed knot with a sequence number, a knot type, a smoothing kind and the
// milliseconds to the next marker. Rebuilding a path sorts its members by sequence number
// and hands the markers' knots to the server's path table (which sends them on to clients);
// pathOnMissionLoadDone gives every path of the mission its index, in the breadth-first order
// of the mission's groups.
//
// Markers are invisible in play: they are ghosted, in the scene and drawn (small green wire
// wedges) only while the world editor is active.
#pragma once

#include "console/simSet.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

class Marker : public SceneObject
{
   typedef SceneObject Parent;

public:
   /// The knot kinds, as the camera spline's knots take them.
   enum KnotType
   {
      KnotNormal = 0,
      KnotPositionOnly = 1,
      KnotKink = 2,
   };
   enum SmoothingType
   {
      SmoothingLinear = 0,
      SmoothingSpline = 1,
   };

   Marker();
   DECLARE_CONOBJECT(Marker);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   /// Takes the group's member count after joining (its 1-based place) as sequence number.
   void onGroupAdd() override;
   /// Rebuilds the path the marker belongs to.
   void afterInspectorApply() override;
   void onEditorEnable() override;
   void onEditorDisable() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   S32 getSeqNum() const { return mSeqNum; }
   S32 getSmoothingType() const { return mSmoothingType; }
   S32 getKnotType() const { return mKnotType; }
   S32 getMSToNext() const { return mMSToNext; }

private:
   // In this order: sequence number, smoothing type, type, ms to next.
   S32 mSeqNum = 0;
   S32 mSmoothingType = SmoothingSpline;
   S32 mKnotType = KnotNormal;
   S32 mMSToNext = 1000;
};

class Path : public SimGroup
{
   typedef SimGroup Parent;

public:
   /// The index of a path that has none yet.
   enum
   {
      NoPathIndex = -1,
   };

   Path();
   DECLARE_CONOBJECT(Path);
   static void registerFields();

   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;

   /// Gives the path its index when it has none, sorts the members (markers after the other
   /// members, markers by sequence number; equal ones keep their order) and hands the markers'
   /// knots to the server's path table. A path of more markers than one packet carries is
   /// refused with a console error naming it, and the table keeps what it had.
   void rebuildPath();
   S32 getPathIndex() const { return mPathIndex; }
   bool isLooping() const { return mIsLooping; }

private:
   S32 mPathIndex = NoPathIndex;
   bool mIsLooping = true; ///< saved with the mission; nothing in the path logic reads it
};

/// Rebuilds every Path of the group named "MissionGroup" and of the groups below it, breadth
/// first; nothing without such a group.
void pathOnMissionLoadDone();
