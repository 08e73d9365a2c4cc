// Mission markers: placeable shape objects that carry data for scripts and editors. A
// MissionMarker is a plain marker; a WayPoint adds a name and a team and is kept in the
// client's "WayPointSet"; a SpawnSphere adds a spawn radius and three weights. All are
// ghosted to every client from the moment they are added, but are in the scene (and so can
// be seen and picked) only while the world editor is active.
#pragma once

#include "console/consoleTypes.h"
#include "game/shapeBase.h"

class MissionMarkerData : public ShapeBaseData
{
   typedef ShapeBaseData Parent;

public:
   DECLARE_CONOBJECT(MissionMarkerData);
};

class MissionMarker : public ShapeBase
{
   typedef ShapeBase Parent;

public:
   enum MissionMarkerMasks
   {
      PositionMask = Parent::NextFreeMask, ///< transform and scale
      NextFreeMask = Parent::NextFreeMask << 1,
   };

   MissionMarker();
   DECLARE_CONOBJECT(MissionMarker);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   void onEditorEnable() override;
   void onEditorDisable() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void setTransform(const MatrixF& mat) override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;

   bool isInScene() const { return mAddedToScene; }

protected:
   MissionMarkerData* mMarkerData = nullptr;
   bool mAddedToScene = false;
};

class WayPoint;

/// A waypoint's team: the number and, on the server, the waypoint it belongs to, which a new
/// number marks dirty.
struct WayPointTeam
{
   S32 id = 0;
   WayPoint* owner = nullptr;
};

DefineConsoleType(TypeWayPointTeam)

class WayPoint : public MissionMarker
{
   typedef MissionMarker Parent;

public:
   enum WayPointMasks
   {
      UpdateNameMask = Parent::NextFreeMask,        // 1 << 27
      UpdateTeamMask = Parent::NextFreeMask << 1,   // 1 << 28
      UpdateHiddenMask = Parent::NextFreeMask << 2, // 1 << 29
      NextFreeMask = Parent::NextFreeMask << 3,
   };

   WayPoint();
   DECLARE_CONOBJECT(WayPoint);
   static void registerFields();

   bool onAdd() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void setHidden(bool hidden) override;

   StringTableEntry getWayPointName() const { return mName; }
   S32 getTeam() const { return mTeam.id; }

private:
   StringTableEntry mName;
   WayPointTeam mTeam;
};

class SpawnSphere : public MissionMarker
{
   typedef MissionMarker Parent;

public:
   enum SpawnSphereMasks
   {
      UpdateSphereMask = Parent::NextFreeMask, // 1 << 27
      NextFreeMask = Parent::NextFreeMask << 1,
   };

   SpawnSphere();
   DECLARE_CONOBJECT(SpawnSphere);
   static void registerFields();

   bool onAdd() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;

   F32 getRadius() const { return mRadius; }

private:
   F32 mRadius = 100.0f;
   F32 mSphereWeight = 100.0f;
   F32 mIndoorWeight = 100.0f;
   F32 mOutdoorWeight = 100.0f;
};
