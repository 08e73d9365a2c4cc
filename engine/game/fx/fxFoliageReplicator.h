// fxFoliageReplicator: a world object that covers the ground around it with many small
// camera-facing textured quads (grass, flowers, bushes). The server object only holds the
// settings and ghosts them (update bit 1) to every client; each client computes the placement
// itself once replication has started (StartFoliageReplication, or a ghost added while the
// world editor is open), from its own generator seeded with Seed and drawn in one fixed order,
// so every client grows the same billboards. A client keeps them in a quad tree for frustum
// culling and draws them every frame with distance fades, an optional sway of their tops and
// an optional pulsing luminance. The billboards take no part in the simulation.
//
// Every setting is a server's and is checked where it drives work: at most MaxBillboards
// billboards and MaxRetries attempts each (one warning each), the tree's depth from exact
// integer arithmetic with its nodes and their lists bounded (billboards as wide as the area
// would otherwise sit in every node of a deep tree), the hole of the area never covering it,
// phases wrapped into the 720-entry tables, and a fade region of 0 fading in one step.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "game/fx/fxPlacement.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mRandom.h"
#include "sim/sceneObject.h"
#include <vector>

/// One billboard: its base point (a transform with no rotation), size, the box at its top
/// that the quad tree sorts it by, its flip, sway and pulse, and the frame it was last drawn in.
struct FoliageBillboard
{
   MatrixF transform = MatrixF(true);
   F32 width = 0.0f;
   F32 height = 0.0f;
   Box3F flatBox;
   bool flipped = false;
   F32 swayPhase = 0.0f; ///< table steps
   F32 swayRate = 0.0f;  ///< table steps per second
   F32 lightPhase = 0.0f;
   F32 lightRate = 0.0f;
   U32 lastFrame = 0;
};

/// A node of the culling quad tree: the root has the tree's depth as its level, leaves 0 and
/// hold the billboards whose boxes overlap theirs (a billboard may sit in several leaves). Its
/// lists are std::vectors, which grow geometrically as they are filled.
struct FoliageCullNode
{
   S32 level = 0;
   Box3F box;
   FoliageCullNode* children[4] = {nullptr, nullptr, nullptr, nullptr};
   std::vector<FoliageBillboard*> billboards;
};

/// The view of one frame as the quad tree is culled against it.
struct FoliageCullFrustum
{
   Point3F farCorners[4];
   Point3F cameraPosition;
   Box3F bounds;     ///< the camera and the far corners
   PlaneF planes[5]; ///< four sides and the far plane; the inside on their positive side
   std::vector<FoliageBillboard*> renderList;
   F32 debugBoxHeight = 1.0f;

   /// The frustum of the state's camera out to far.
   void setup(const SceneState& state, F32 far);
   /// Whether a world box, seen through the object's transform, can lie in the frustum.
   bool isBoxVisible(const Box3F& box, const MatrixF& transform) const;
   /// Adds the billboards of the visible leaves below node to the render list; with debug,
   /// draws every node's box as it is tested.
   void collectVisible(const FoliageCullNode& node, const MatrixF& transform, bool debug);
   void drawDebugBox(const Box3F& box, const ColorF& colour) const;
};

class fxFoliageReplicator : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum
   {
      FoliageReplicationMask = 1 << 1, ///< every setting
      MaxBillboards = 100000,          ///< billboards one replication places at most
      MaxRetries = 10000,              ///< attempts per billboard at most
      MaxCullNodes = 50000,            ///< past this many nodes a node holds its list as a leaf
      MaxCullEntries = 2000000,        ///< past this many entries in all nodes' lists likewise
      TableSize = 720,                 ///< sway and pulse phases: half-degree steps of a turn
   };

   fxFoliageReplicator();
   ~fxFoliageReplicator() override;
   DECLARE_CONOBJECT(fxFoliageReplicator);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;

   /// Sets the started flag; a client ghost replicates.
   void startReplication();
   /// The client's placement from the settings (console lines say why it refuses or what it made).
   void replicateFoliage();
   /// Frees every billboard and node and empties the lists.
   void clearFoliage();

   /// The smallest depth d with resolution x 2^d at least the extent (resolution above 0).
   static U32 cullDepth(U64 extent, U32 resolution);
   /// The shared tables of TableSize cosines and sines of i x pi / 360.
   static const F32* getCosTable();
   static const F32* getSinTable();

   // ---- What tests read ----
   const Vector<FoliageBillboard>& getBillboards() const { return mBillboards; }
   const std::vector<FoliageCullNode*>& getCullNodes() const { return mCullNodes; }
   U32 getTreeDepth() const { return mTreeDepth; }
   U32 getLeafEntries() const { return mLeafEntries; }
   /// One billboard's quad as renderObject draws it, for a camera at the distance: the top
   /// and bottom alphas (-1 when it is not drawn), from the settings.
   void billboardAlphas(F32 distance, F32 fogAlpha, F32* top, F32* bottom) const;
   /// The quad tree built from a list already placed (the tree steps of a replication).
   void buildCullTree();

   // ---- Script fields, by group ----
   // "Debugging"
   bool mUseDebugInfo = false;
   F32 mDebugBoxHeight = 1.0f;
   bool mHideFoliage = false;
   bool mShowPlacementArea = true;
   S32 mPlacementAreaHeight = 25;
   ColorF mPlacementColour = ColorF(0.4f, 0.0f, 0.8f, 1.0f);
   // "Media"
   S32 mSeed;
   StringTableEntry mFoliageFile;
   S32 mFoliageCount = 10;
   S32 mFoliageRetries = 100;
   // "Area"
   S32 mInnerRadiusX = 0;
   S32 mInnerRadiusY = 0;
   S32 mOuterRadiusX = 128;
   S32 mOuterRadiusY = 128;
   // "Dimensions"
   F32 mMinWidth = 1.0f;
   F32 mMaxWidth = 3.0f;
   F32 mMinHeight = 1.0f;
   F32 mMaxHeight = 5.0f;
   bool mFixAspectRatio = true;
   bool mFixSizeToMax = false;
   F32 mOffsetZ = 0.0f;
   bool mRandomFlip = true;
   // "Culling"
   bool mUseCulling = true;
   S32 mCullResolution = 64;
   F32 mViewDistance = 50.0f;
   F32 mViewClosest = 1.0f;
   F32 mFadeInRegion = 10.0f;
   F32 mFadeOutRegion = 1.0f;
   F32 mAlphaCutoff = 0.2f;
   F32 mGroundAlpha = 1.0f;
   // "Animation"
   bool mSwayOn = false;
   bool mSwaySync = false;
   F32 mSwayMagSide = 0.1f;
   F32 mSwayMagFront = 0.2f;
   F32 mMinSwayTime = 3.0f;
   F32 mMaxSwayTime = 10.0f;
   // "Lighting"
   bool mLightOn = false;
   bool mLightSync = false;
   F32 mMinLuminance = 0.7f;
   F32 mMaxLuminance = 1.0f;
   F32 mLightTime = 5.0f;
   // "Restrictions"
   bool mIsSquareArea = true;
   bool mAllowOnTerrain = true;
   bool mAllowOnInteriors = true;
   bool mAllowOnStatics = true;
   bool mAllowOnWater = false;
   bool mAllowWaterSurface = false;
   S32 mAllowedTerrainSlope = 90;

private:
   /// The area and ground rules of the settings.
   fxPlacement::Area area() const;
   fxPlacement::GroundRules groundRules() const;
   /// Places the billboards, growing the box about the origin; false when the failure's
   /// callback deleted the object.
   bool placeBillboards(const Point3F& origin, Point3F* minimum, Point3F* maximum);
   void splitCullNode(FoliageCullNode* node, const std::vector<FoliageBillboard*>& list);
   void buildCullQuadrant(FoliageCullNode* node, const std::vector<FoliageBillboard*>& list, U32 quadrant);
   static Box3F quadrantBox(const Box3F& box, U32 quadrant);
   void loadFoliageTexture();
   /// Draws the visible billboards of the frame (render step 5).
   void drawBillboards(SceneState* state, F32 dt);

   Vector<FoliageBillboard> mBillboards;
   std::vector<FoliageCullNode*> mCullNodes; ///< grows geometrically: a deep tree has many
   FoliageCullFrustum mFrustum;
   MRandomLCG mRandom;
   U32 mTreeDepth = 0;
   U64 mPotentialNodes = 0;
   U32 mUsedNodes = 0;
   U32 mLeafEntries = 0;
   U64 mTreeEntries = 0; ///< billboard entries of every node's list, leaves or not
   F32 mSyncSwayPhase = 0.0f;
   F32 mSyncSwayRate = 0.0f;
   F32 mSyncLightPhase = 0.0f;
   F32 mSyncLightRate = 0.0f;
   F32 mFadeInRegionInverse = 0.0f;  ///< 0 for a region of 0: the fade is a step
   F32 mFadeOutRegionInverse = 0.0f;
   U32 mLastRenderTime = 0; ///< virtual milliseconds
   U32 mFrame = 0;
   U32 mBandAngle = 0;      ///< degrees, 0-359
   bool mReplicationStarted = false;
   bool mWarnedCount = false;
   bool mWarnedRetries = false;
   bool mWarnedNodes = false;
   bool mWarnedEntries = false;
   bool mWarnedDraws = false;
   TextureHandle mFoliageTexture;
};
