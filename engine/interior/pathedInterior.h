// PathedInterior: a moving part of an interior (a door, a lift, a platform). It is one
// sub-interior of a ".dif" resource placed by a base transform and scale, tied to a path of
// the mission's path table, with a position along the path in milliseconds and a target that
// the position moves toward by 32 ms a tick (or forward or backward for ever: targets -1 and
// -2, wrapping at the path's total time). PathedInteriorData names three sounds, carried and
// sent to clients; nothing here plays them.
//
// The path is the first Path of the object's own group; the server finds it the first time it
// needs it. Server and client place the part alike: at its base transform moved by the path's
// point at the current position less the path's point at time 0, with the points evaluated by
// the path camera's spline over the path table's knots (positions, smoothing, times). Both
// sides step the position toward the target each tick, so a client that knows the target
// follows the server without position updates; setPathPosition sends the position itself.
//
// The ghost's path index must name a path of the client's table (the mission's paths are
// transmitted before ghosting); an index or a time outside that table fails the packet. The
// part collides like a placed interior: rays, poly lists and the convex hulls of its interior.
// Objects resting on it (items, players, vehicles) are carried with it on the server.
#pragma once

#include "core/resManager.h"
#include "game/cameraSpline.h"
#include "game/gameBase.h"
#include "sim/pathManager.h"

class AudioProfile;
class Convex;
class Interior;
class InteriorResource;

class PathedInteriorData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum Sounds
   {
      StartSound,
      SustainSound,
      StopSound,
      NumSounds,
   };

   DECLARE_CONOBJECT(PathedInteriorData);
   static void registerFields();

   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// On a client the received ids become the AudioProfiles of those ids (none when missing
   /// or of another class).
   bool preload(bool server, char errorBuffer[256]) override;

   AudioProfile* sound[NumSounds] = {};
   S32 soundId[NumSounds] = {}; ///< received ids not yet resolved (0: none)
};

class PathedInterior : public GameBase
{
   typedef GameBase Parent;

public:
   enum MaskBits : U32
   {
      StaticStateMask = InitialUpdateMask, ///< ghost creation only
      TargetMask = NextFreeMask,
      PositionMask = NextFreeMask << 1,
   };
   enum Target : S32
   {
      ForwardForever = -1,
      BackwardForever = -2,
   };
   enum
   {
      TickMS = 32,
      NoPath = -1,
   };

   PathedInterior();
   ~PathedInterior() override;
   DECLARE_CONOBJECT(PathedInterior);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   bool buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF& sphere) override;
   void buildConvex(const Box3F& box, Convex* convex) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// Jumps to a time clamped to the path's range; current and target become it. Nothing
   /// without a path.
   void setPathPosition(S32 ms);
   /// Below -2 counts as 0, above the path's total time as that time; a new target is sent.
   /// Nothing without a path.
   void setTargetPosition(S32 ms);

   F64 getPathPosition() const { return mCurrentPosition; }
   S32 getTargetPosition() const { return mTargetPosition; }
   S32 getPathIndex() const { return mPathIndex; }
   Interior* getInterior() const { return mInterior; }
   const MatrixF& getBaseTransform() const { return mBaseTransform; }
   const Point3F& getBaseScale() const { return mBaseScale; }
   const Point3F& getOffset() const { return mOffset; }

   /// Fields magicButton sets before registering the part.
   void setDoorName(StringTableEntry name) { mDoorName = name; }
   StringTableEntry getDoorName() const { return mDoorName; }
   void setInteriorResource(StringTableEntry file) { mInteriorResource = file; }
   void setInteriorIndex(S32 index) { mInteriorIndex = index; }
   void setOffset(const Point3F& offset) { mOffset = offset; }
   void setBaseTransform(const MatrixF& transform) { mBaseTransform = transform; }
   void setBaseScale(const Point3F& scale) { mBaseScale = scale; }

   /// The spline parameter of a time on the path: the knot the time falls after plus the
   /// fraction of that knot's ms-to-next elapsed; at the end the last knot, or the first again
   /// when the last leads back to it.
   static F32 pathParameter(const PathManager::PathEntry& path, F64 ms);

   /// The client's pathed interiors, in the order they were added.
   static const Vector<PathedInterior*>& getClientList() { return smClientList; }

private:
   PathManager* pathManager() const;
   /// The path's entry in this side's table, or null (no path yet, or none of that index).
   const PathManager::PathEntry* pathEntry() const;
   /// On the server: takes the index of the first Path of the object's group when it has none.
   void resolvePathIndex();
   /// The total time of the path after resolving it (S32's range at most), or -1 without one.
   S32 resolvedTotalTime();
   /// Places the part for its current position: the base translation plus the path's point
   /// there less its point at 0. Objects resting on a server part move with it.
   void placeOnPath();
   /// The point of the path at a time through the cached spline (rebuilt when the knots change).
   Point3F evaluate(const PathManager::PathEntry& path, F64 ms);
   void carryRiders(const Point3F& delta, const Box3F& oldWorldBox);

   PathedInteriorData* mPathedData = nullptr;
   StringTableEntry mDoorName = nullptr;
   Point3F mOffset = Point3F(0, 0, 0);
   StringTableEntry mInteriorResource = nullptr;
   S32 mInteriorIndex = -1;
   ResourceHandle<InteriorResource> mResource;
   Interior* mInterior = nullptr;
   MatrixF mBaseTransform = MatrixF(true);
   Point3F mBaseScale = Point3F(1, 1, 1);
   S32 mPathIndex = NoPath;
   F64 mCurrentPosition = 0.0;
   S32 mTargetPosition = 0;

   // The spline of the knots last evaluated, and the knots it was built from.
   CameraSpline mSpline;
   PathManager::PathEntry mSplineKnots;
   bool mSplineBuilt = false;

   Convex* mConvexList;

   static Vector<PathedInterior*> smClientList;
};
