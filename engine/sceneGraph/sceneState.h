// SceneState: one render pass of the scene. It holds the camera, the frustum and viewport, the
// visibility of every zone, the fog as seen from this camera, the render images that visible
// objects queued, and the child states of the views seen through portals. The scene graph
// builds the base state, the traversal fills it, and renderCurrentImages sorts and draws what
// was queued: opaque images by sort type and texture key, then translucent ones (first group,
// a small BSP of translucent polygons drawn back to front with point images in its leaves,
// last group).
//
// Every sort is stable: images that compare equal keep their queue order, so the same scene
// draws the same pixels every run. A state owns its images (allocated by the objects, deleted
// with the state) and its child states.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mRect.h"

class SceneObject;
class SceneState;

/// One zone's part of a render pass.
struct ZoneState
{
   bool render = false;                 ///< the zone is visible in this pass
   F64 frustum[4] = {0, 0, 0, 0};       ///< left, right, bottom, top at the near distance
   RectI viewport;                      ///< pixels, y downwards
   bool clipPlanesSet = false;
   PlaneF clipPlanes[5];                ///< four sides and the far plane, inside in front
};

/// A render request: the owner draws it in renderObject. Owners derive for their own data.
class SceneRenderImage
{
public:
   enum SortType
   {
      SortSky = 0,
      SortTerrain = 1,
      SortNormal = 2,
      SortPoint = 3, ///< translucent, sorted by distance in the BSP leaves
      SortPlane = 4, ///< translucent polygon given by its plane and four corners
      SortLast = 5,  ///< translucent, after all sorted translucency
      SortFirst = 6, ///< translucent, before the BSP
   };

   virtual ~SceneRenderImage() = default;

   SceneObject* obj = nullptr;
   bool isTranslucent = false;
   U8 tieBreak = 0;          ///< among point images at one distance, the higher is drawn first
   bool reservedFlag = false;
   S32 sortType = SortNormal;
   PlaneF plane;             ///< SortPlane images
   Point3F poly[4];          ///< SortPlane corners; poly[0] is the sort point of SortPoint images
   F32 polyArea = 0;         ///< SortPlane images: larger inserted first
   F32 pointDistance = 0;    ///< squared camera distance of the sort point, set while drawing
   U32 textureSortKey = 0;   ///< groups opaque images of one sort type
   SceneRenderImage* nextInLeaf = nullptr;
};

/// A height band of fog seen from the camera: clear or foggy over a vertical depth.
struct FogBand
{
   bool isFog = false;
   F32 depth = 0;  ///< vertical extent
   F32 factor = 0; ///< fog per unit of distance
   ColorF color;
};

/// A fog volume as the sky hands it over: fog between two heights.
struct FogVolume
{
   F32 visibleDistance = 0; ///< distance over which the volume's fog becomes complete
   F32 minHeight = 0;
   F32 maxHeight = 0;
   F32 percentage = 0;      ///< density factor
   ColorF color;
};

/// One fog band's colour and amount along a ray.
struct FogColorAmount
{
   F32 red, green, blue, amount;
};

class SceneState
{
public:
   /// A mirror-like portal a zone manager queued; the traversal looks through it.
   struct TransformPortal
   {
      SceneObject* owner;
      U32 portalIndex;
      U32 zone;               ///< the zone whose state gives the frustum and viewport
      Point3F traverseStart;  ///< where the traversal behind the portal starts
      bool flipCull;          ///< the portal mirrors the view
   };

   SceneState(SceneState* parent, U32 numZones, F64 left, F64 right, F64 bottom, F64 top, F64 nearPlane,
              F64 farPlane, const RectI& viewport, const Point3F& camera, const MatrixF& worldToCamera,
              F32 fogDistance, F32 visibleDistance, const ColorF& fogColor, U32 numFogVolumes,
              const FogVolume* fogVolumes, const TextureHandle& environmentMap, F32 visibleDistanceMod);
   ~SceneState();
   SceneState(const SceneState&) = delete;
   SceneState& operator=(const SceneState&) = delete;

   /// Takes ownership of an image the caller allocated and files it by translucency and sort type.
   void insertRenderImage(SceneRenderImage* image);
   /// Queues a translucent image of the object of the sort type, its sort point the point of
   /// its box nearest the camera.
   void insertTranslucentImage(SceneObject* object, S32 sortType = SceneRenderImage::SortPoint);
   /// True when the object's box is inside the clip planes of one of its rendered zones.
   bool isObjectRendered(const SceneObject* object);
   /// The middle of the object's box and its three half-extent axes, placed by its render
   /// transform: what visibility tests hold against planes.
   static void getRenderBox(const SceneObject* object, Point3F& centre, Point3F axes[3]);
   /// The point of the object's box nearest the camera becomes the image's sort point.
   void setImageRefPoint(const SceneObject* object, SceneRenderImage* image) const;

   void setupBaseProjection();
   void setupObjectProjection(const SceneObject* object);
   void setupZoneProjection(U32 zone);
   /// The five clip planes of a zone state, from this state's camera and distances.
   void setupClipPlanes(ZoneState& zone);

   void insertTransformPortal(SceneObject* owner, U32 portalIndex, U32 zone, const Point3F& traverseStart,
                              bool flipCull);
   void setPortal(SceneObject* owner, S32 index);
   TextureHandle getEnvironmentMap() const { return mEnvironmentMap; }

   // Fog for renderers; distances in world units, dz the height of the point above the camera.
   F32 getHaze(F32 dist) const;
   F32 getHazeAndFog(F32 dist, F32 dz) const;
   F32 getFog(F32 dist, F32 dz) const;
   void getFogColors(F32 dist, F32 dz, FogColorAmount* out, U32& count) const;
   /// False when the box between the heights is certainly hidden by fog at that distance.
   bool isBoxVisibleThroughFog(F32 dist, F32 top, F32 bottom) const;

   /// Sorts and draws the queued images.
   void renderCurrentImages();

   // What the traversal and the scene graph read and set.
   ZoneState& getZoneState(U32 zone) { return mZoneStates[zone]; }
   U32 getNumZoneStates() const { return mZoneStates.size(); }
   ZoneState& getBaseZoneState() { return mBaseZoneState; }
   const Point3F& getCameraPosition() const { return mCameraPosition; }
   F64 getNearPlane() const { return mNearPlane; }
   F64 getFarPlane() const { return mFarPlane; }
   /// The far distance of the projections set up from now on (a renderer that reaches further
   /// sets it for its own drawing and restores it).
   void setFarPlane(F64 farPlane) { mFarPlane = farPlane; }
   F32 getVisibleDistance() const { return mVisibleDistance; }
   F32 getFogDistance() const { return mFogDistance; }
   F32 getFogInvRange() const { return mFogInvRange; }
   const ColorF& getFogColor() const { return mFogColor; }
   F32 getVisibleDistanceMod() const { return mVisibleDistanceMod; }
   const MatrixF& getWorldToCamera() const { return mWorldToCamera; }
   SceneState* getParent() const { return mParent; }
   SceneObject* getPortalOwner() const { return mPortalOwner; }
   S32 getPortalIndex() const { return mPortalIndex; }
   bool isFlipCull() const { return mFlipCull; }
   void setFlipCull(bool flip) { mFlipCull = flip; }
   bool isTerrainOverridden() const { return mRenderTerrainAlways; }
   void enableTerrainOverride() { mRenderTerrainAlways = true; }
   Vector<SceneState*>& getChildStates() { return mChildStates; }
   const Vector<TransformPortal>& getTransformPortals() const { return mTransformPortals; }
   const Vector<FogBand>& getUpFogBands() const { return mUpFogBands; }
   const Vector<FogBand>& getDownFogBands() const { return mDownFogBands; }

private:
   struct BSPNode
   {
      PlaneF plane;
      SceneRenderImage* pointImages = nullptr;
      U16 front = 0xFFFF;
      U16 back = 0xFFFF;
      SceneRenderImage* planeImage = nullptr;
   };
   enum
   {
      NoChild = 0xFFFF,
   };

   void setupFog();
   void buildTranslucentBSP();
   void insertPlaneImage(U16 node, SceneRenderImage* image, bool attach);
   void insertPointImage(SceneRenderImage* image);
   void renderBSP(U16 node);
   void renderImage(SceneRenderImage* image);
   bool bandTest(F32 dist, F32 haze, F32 nearDist, F32 farDist, const Vector<FogBand>& bands) const;

   Vector<BSPNode> mBSPNodes;
   Vector<ZoneState> mZoneStates;
   Vector<SceneRenderImage*> mOpaqueImages;
   Vector<SceneRenderImage*> mPlaneImages;
   Vector<SceneRenderImage*> mPointImages;
   Vector<SceneRenderImage*> mFirstImages;
   Vector<SceneRenderImage*> mLastImages;
   bool mRenderTerrainAlways = false;
   Vector<SceneState*> mChildStates;
   Vector<TransformPortal> mTransformPortals;
   Vector<FogBand> mUpFogBands;
   Vector<FogBand> mDownFogBands;
   ZoneState mBaseZoneState;
   Point3F mCameraPosition;
   F64 mNearPlane;
   F64 mFarPlane;
   F32 mVisibleDistanceMod;
   SceneState* mParent;
   SceneObject* mPortalOwner = nullptr;
   S32 mPortalIndex = -1;
   ColorF mFogColor;
   F32 mFogDistance;
   F32 mVisibleDistance;
   F32 mFogInvRange;
   U32 mNumFogVolumes;
   const FogVolume* mFogVolumes; ///< the scene graph's records, not copied
   TextureHandle mEnvironmentMap;
   bool mFlipCull = false;
   MatrixF mWorldToCamera;
};
