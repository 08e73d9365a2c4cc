// fxShapeReplicator: a world object that scatters copies of one shape (rocks, trees) over the
// ground around it, at random points or on a grid, turned and scaled at random or aligned to
// the ground. Every copy is an fxShapeReplicatedStatic, a static shape that draws and collides
// as any other. Each client builds its own copies once replication has started
// (StartClientReplication, or a ghost added while the world editor is open) from the settings
// the server ghosts to it; with Interactions set the server builds them too, where they
// collide and are never ghosted. Both sides seed the same generator with Seed and draw in the
// same order through the same ground test, so the copies stand at the same places to the bit.
//
// The settings are a server's: at most MaxCopies copies and MaxRetries attempts each, a grid
// needs at least one row and one column, a grid point inside the hole is a failed attempt,
// and a hole covering the whole area refuses the replication.
#pragma once

#include "core/vector.h"
#include "game/fx/fxPlacement.h"
#include "game/tsStatic.h"
#include "math/mRandom.h"
#include <vector>

class fxShapeReplicator;

/// A copy of a replicator's shape: a static shape whose transform is the replicator's to set
/// and travels nowhere. The server's copies are never ghosted; a client's are client objects.
class fxShapeReplicatedStatic : public TSStatic
{
   typedef TSStatic Parent;

public:
   DECLARE_CONOBJECT(fxShapeReplicatedStatic);
   /// Places the object and its render transform; nothing is marked for the network.
   void setTransform(const MatrixF& transform) override;

   /// Before registration: the replicator's lighting fields, fade and shape, and the side it
   /// lives on (a client object beside a ghost, never ghosted beside a server object).
   void takeSettingsOf(const fxShapeReplicator& replicator);
};

class fxShapeReplicator : public SceneObject
{
   typedef SceneObject Parent;
   friend class fxShapeReplicatedStatic; // takes the lighting fields it passes on

public:
   enum
   {
      ReplicationMask = 1 << 0, ///< the main block
      LightingMask = 1 << 1,    ///< the lighting block
      MaxCopies = 10000,        ///< copies one replication places at most
      MaxRetries = 10000,       ///< attempts per copy at most
      BandStep = 20,            ///< degrees the editor's band turns per frame
   };

   fxShapeReplicator();
   ~fxShapeReplicator() override;
   DECLARE_CONOBJECT(fxShapeReplicator);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   void onEditorEnable() override;
   void onEditorDisable() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;

   /// Sets the started flag and replicates.
   void startReplication();
   /// The copies made again: on a client ghost, and on the server when Interactions is set.
   void replicateShapes();
   /// Every copy unlocked, unregistered and deleted.
   void clearShapes();

   /// The copies this side holds now, in placement order.
   U32 getCopyCount() const { return U32(mCopies.size()); }
   fxShapeReplicatedStatic* getCopy(U32 index) const { return mCopies[index]; }

   // ---- Script fields, by group (the Lighting group is SceneObject's) ----
   // "Debugging"
   bool mHideReplications = false;
   bool mShowPlacementArea = true;
   S32 mPlacementAreaHeight = 25;
   ColorF mPlacementColour = ColorF(0.4f, 0.0f, 0.8f, 1.0f);
   // "Media"
   StringTableEntry mShapeFile;
   // "Replications"
   S32 mSeed;
   S32 mShapeCount = 10;
   S32 mShapeRetries = 100;
   // "Placement Radius"
   S32 mInnerRadiusX = 0;
   S32 mInnerRadiusY = 0;
   S32 mOuterRadiusX = 100;
   S32 mOuterRadiusY = 100;
   // "Patterns"
   bool mIsPattern = false;
   S32 mRows = 1;
   S32 mColumns = 1;
   // "Restraints"
   bool mIsSquareArea = true;
   bool mAllowOnTerrain = true;
   bool mAllowOnInteriors = true;
   bool mAllowOnStatics = true;
   bool mAllowOnWater = false;
   bool mAllowWaterSurface = false;
   bool mAlignToTerrain = false;
   bool mInteractions = true;
   S32 mAllowedTerrainSlope = 90;
   Point3F mTerrainAlignment = Point3F(1.0f, 1.0f, 1.0f);
   // "Object Transforms"
   bool mFixShapeAspect = false;
   Point3F mShapeScaleMin = Point3F(1.0f, 1.0f, 1.0f);
   Point3F mShapeScaleMax = Point3F(1.0f, 1.0f, 1.0f);
   Point3F mShapeRotateMin = Point3F(0.0f, 0.0f, 0.0f); ///< degrees
   Point3F mShapeRotateMax = Point3F(0.0f, 0.0f, 0.0f);
   S32 mOffsetZ = 0;
   // "AlphaLOD"
   F32 mAlphaLODStart = 100.0f;
   F32 mAlphaLODEnd = 150.0f;
   bool mAlphaLODInverse = false;

private:
   /// Makes the copies (the placement); stops at the first copy that fails.
   void placeShapes();
   /// A new registered copy with the replicator's lighting, fade and shape; null, with the
   /// warning, when it did not register.
   fxShapeReplicatedStatic* makeCopy();
   /// The next grid point of the pattern (the row counter first); steps the counters.
   Point3F nextGridPoint(S32* row, S32* column) const;
   /// The copy's rotation and scale drawn, or aligned to the ground's normal.
   MatrixF copyTransform(const RayInfo& ground);
   Point3F copyScale();
   fxPlacement::Area area() const;
   /// The object's name for the warnings ("(null)" when it has none).
   const char* warningName() const;

   /// A std::vector: deletion-safe pointers must not move as raw bytes.
   std::vector<SimObjectPtr<fxShapeReplicatedStatic>> mCopies;
   MRandomLCG mRandom;
   U32 mBandAngle = 0; ///< degrees, 0-359
   bool mReplicationStarted = false;
   bool mInScene = false;
   bool mWarnedCount = false;
   bool mWarnedRetries = false;
   bool mWarnedDraws = false;
};
