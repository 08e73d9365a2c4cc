// Interior: one detail level of a BSP building, as read from an interior record of a ".dif"
// file. It holds the planes, points, BSP tree, visible and null surfaces, zones and portals,
// light maps and animated lights, convex hulls with the hull search grid, static meshes,
// sub-objects and the vehicle-collision geometry; the renderers, the lighting kit, collision
// and the placed instance read these lists directly.
//
// Two ideas carry the class. References are packed: a plane reference is a U16 whose bit 15
// takes the plane negated; a BSP child is a node index unless its leaf bit is set (bit 15 below
// record version 14, bit 19 from 14 on), a solid leaf when its solid bit is set too (bit 14, or
// bit 18), its low bits then naming the solid leaf or the empty leaf's zone; a surface reference
// names a null surface when bit 31 is set. And the record is outside input: the reader takes it
// whole, one validation pass then checks every index, run and string before the derived tables
// (zone plane lists, terminal zones, surface zones) are built from them, and any failure refuses
// the record. After reading the geometry never changes.
//
// The collision queries (interiorCollision.cpp) work in object space, main thread only; they
// share scratch state and the two program-wide switches below.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "lightingSystem/qfDetailMapping.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mRect.h"
#include "math/mSphere.h"

#include <cstdint>

class AbstractPolyList;
class ConstructorSimpleMesh;
class GBitmap;
class InteriorInstance;
class InteriorSubObject;
class LFInterior;
class MaterialList;
class SceneState;
class TSReadCursor;
struct LightRecord;
struct RayInfo;

class Interior
{
public:
   enum : U32
   {
      MaxRecordVersion = 14,
      NoZone = 0x0FFF,          ///< the zone of an empty leaf that belongs to no zone
      PlaneFlip = 0x8000,       ///< bit 15 of a plane reference
      PlaneIndexMask = 0x7FFF,
      NullSurfaceBit = 0x80000000,
      NoPlane = 0xFFFF,         ///< a ray's last plane before it crossed any
      MaxSurfaceWindings = 32,  ///< the outline of a surface takes at most 32 fan positions
      HullGridSize = 16,
      MaxBspDepth = 1024,
      MaxLightMapRect = 256,    ///< the widest light-map rectangle a surface may have
      MaxLightDuration = 0xFFFFFFFE,
   };

   /// One point: its position, then per-point values of the renderers (64 bytes apart, so that
   /// the points can be handed to GL as a vertex array).
   struct PointRecord
   {
      Point3F point;
      F32 renderData[13];
   };
   static_assert(sizeof(PointRecord) == 64, "point records are 64 bytes apart");

   /// s = planeX . (p, 1), t = planeY . (p, 1).
   struct TexGenPlanes
   {
      PlaneF planeX;
      PlaneF planeY;
   };

   /// Indices into the vertex normals; the second is the vertex's normal (negative: none).
   struct TexMatrix
   {
      S32 t;
      S32 n;
      S32 b;
   };

   struct BSPNode
   {
      U16 planeIndex;   ///< plane reference
      U32 frontIndex;   ///< child reference on the front side of the plane
      U32 backIndex;
      U16 terminalZone; ///< 0, 0xFFFF (all solid below) or zone | 0x8000 (one zone below)
   };

   struct BSPSolidLeaf
   {
      U32 surfaceIndex; ///< start in solidLeafSurfaces
      U16 surfaceCount;
   };

   struct WindingIndex
   {
      U32 windingStart;
      U32 windingCount;
   };

   struct Surface
   {
      U32 windingStart;
      U16 planeIndex;   ///< plane reference
      U16 textureIndex; ///< material
      U32 texGenIndex;
      U16 lightCount;   ///< light slots, from lightStateInfoStart
      U8 surfaceFlags;
      U32 windingCount;
      U32 fanMask;      ///< bit k: fan position k belongs to the collision outline
      U32 lightStateInfoStart;
      U32 mapOffsetX;   ///< the surface's rectangle in its light map, in texels
      U32 mapOffsetY;
      U32 mapSizeX;
      U32 mapSizeY;
      bool extraFlag;
   };

   enum SurfaceFlags : U8
   {
      SurfaceOutsideVisible = 0x10, ///< seen from outside the building
      SurfaceLightingRayPasses = 0x20, ///< null surfaces: light-map rays go through
   };

   struct NullSurface
   {
      U32 windingStart;
      U16 planeIndex;
      U8 surfaceFlags;
      U32 windingCount;
   };

   struct Edge
   {
      S32 vertex[2];
      S32 face[2];
   };

   struct Zone
   {
      U16 portalStart;
      U16 portalCount;
      U32 surfaceStart;
      U32 planeStart;   ///< built: run of zonePlanes
      U16 surfaceCount;
      U16 planeCount;   ///< built
      U32 staticMeshStart;
      U32 staticMeshCount;
      U16 flags;
      U16 zoneId;
   };

   struct Portal
   {
      U16 planeIndex;
      U16 triFanCount;  ///< windingRuns, each one fan of the portal polygon
      U32 triFanStart;
      U16 zoneFront;
      U16 zoneBack;
   };

   struct AnimatedLight
   {
      U32 nameIndex;    ///< byte offset in lightNames
      U32 stateIndex;   ///< first LightState
      U16 stateCount;
      U16 flags;        ///< bits 0-2 the kind (bit 0: ambient), bit 3 an alarm light
      U32 duration;     ///< milliseconds
   };

   struct LightState
   {
      U8 red;
      U8 green;
      U8 blue;
      U32 activeTime;   ///< milliseconds from the start of the animation
      U32 dataIndex;    ///< first StateData
      U16 dataCount;
   };

   struct StateData
   {
      U32 surfaceIndex;
      U32 mapIndex;     ///< offset of the intensity map in stateBytes, or NoIntensityMap
      U16 lightStateIndex; ///< the surface light slot it feeds
   };
   static constexpr U32 NoIntensityMap = 0xFFFFFFFF;

   struct ConvexHull
   {
      F32 minX, maxX, minY, maxY, minZ, maxZ;
      U32 hullStart;    ///< run of hullIndices and hullEmitStringIndices
      U32 surfaceStart; ///< run of hullSurfaceIndices
      U32 planeStart;
      U16 hullCount;
      U16 surfaceCount;
      U32 polyListPlaneStart;
      U32 polyListPointStart;
      U32 polyListStringStart;
      U16 searchTag;    ///< the hull search that last visited the hull
      bool staticMesh;
   };

   struct CoordBin
   {
      U32 binStart;
      U32 binCount;
   };

   /// The geometry that vehicles collide with in place of the hulls, when a file carries it.
   struct VehicleCollision
   {
      Vector<ConvexHull> convexHulls;
      Vector<U8> hullEmitStrings;
      Vector<U32> hullIndices;
      Vector<U32> hullEmitStringIndices;
      Vector<U32> hullSurfaceIndices; ///< into nullSurfaces
      Vector<U16> hullPlaneIndices;
      Vector<U16> polyListPlanes;     ///< plane references into the interior's planes
      Vector<U32> polyListPoints;
      Vector<U8> polyListStrings;
      Vector<PointRecord> points;
      Vector<NullSurface> nullSurfaces;
      Vector<PlaneF> planes;
      Vector<U32> windings;
      Vector<WindingIndex> windingRuns;
   };

   /// Animated-light kinds, flags & 7.
   enum LightKind : U32
   {
      TriggerableRamp = 0,
      TriggerableLoop = 2,
      AmbientLooping = 3,
      TriggerableFlicker = 4,
      AmbientFlicker = 5,
   };
   enum : U16
   {
      LightAmbientBit = 0x1,
      LightAlarmFlag = 0x8,
   };

   Interior();
   ~Interior();
   Interior(const Interior&) = delete;
   Interior& operator=(const Interior&) = delete;

   // ---- Reading ----------------------------------------------------------------------------------

   /// Reads one interior record at the cursor, validates it and builds the derived tables;
   /// false (with a console error naming the check) on any failure.
   bool read(TSReadCursor& cursor);
   /// Reads and validates the vehicle-collision block (detail level 0 only).
   bool readVehicleCollision(TSReadCursor& cursor);
   /// The load-time check: every index and run of the record in range (interiorValidate.cpp);
   /// the failed check's text, or null.
   const char* validate() const;

   // ---- Model ------------------------------------------------------------------------------------

   /// The plane of a reference's number, taken as stored (the caller applies the flip bit).
   const PlaneF& getPlane(U16 reference) const { return mPlanes[reference & PlaneIndexMask]; }
   /// The plane of a reference, negated when its flip bit is set.
   PlaneF getFlippedPlane(U16 reference) const;
   bool isBSPLeafIndex(U32 child) const { return (child & leafBit()) != 0; }
   bool isBSPSolidLeaf(U32 child) const { return (child & solidBit()) != 0; }
   /// The solid-leaf index or empty-leaf zone of a leaf reference.
   U32 getBSPLeafIndex(U32 child) const { return child & leafIndexMask(); }
   U32 getNumZones() const { return mZones.size(); }
   U32 getNumSurfaces() const { return mSurfaces.size(); }
   const Box3F& getBoundingBox() const { return mBoundingBox; }

   /// The zone holding an object-space point: its empty leaf's zone, -1 in solid, outside every
   /// zone, or with no BSP.
   S32 getZoneForPoint(const Point3F& point) const;

   // ---- Collision (object space; interiorCollision.cpp) ----------------------------------------

   /// The first solid contact along start..end: point, normal facing the start, face (-1 for
   /// none), material and t.
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) const;
   /// The same with the lighting mode given (lightingRay: light-map rays pass what
   /// SurfaceLightingRayPasses marks), for callers off the main thread, where the switch below
   /// may not be set. It leaves the material alone: that lookup reads the simulation's material
   /// property map, which only the main thread may.
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info, bool lightingRay) const;
   /// The zones (1 up) that the box, placed by the matrix, reaches; true when it reaches the
   /// outside zone 0 or no zone. zones has room for one entry per zone.
   bool findBoxZones(const Box3F& box, const MatrixF& matrix, U16* zones, U32* numZones) const;
   /// The hulls whose bounds overlap the box; true when any. hulls has room for every hull.
   bool findHullsInBox(const Box3F& box, U16* hulls, U32* numHulls);
   bool findVehicleHullsInBox(const Box3F& box, U16* hulls, U32* numHulls) const;
   /// Emits the surfaces of every hull the box (placed by the matrix, then divided by the
   /// scale) reaches; true when the list is not empty afterwards.
   bool buildPolyList(AbstractPolyList* list, const Box3F& box, const MatrixF& matrix, const Point3F& scale);
   /// Appends the visible surfaces whose planes cut the object-space box; true when any. out
   /// has room for one entry per surface.
   bool findSurfacesInBox(U32* out, U32* numSurfaces, const Box3F& box) const;
   /// The fan-order outline of a visible surface, the positions its fanMask keeps.
   U32 collectFanPoints(U32 surface, U32 points[MaxSurfaceWindings]) const;
   /// The normal of one winding position of a visible surface, for light-map generation.
   Point3F getVertexNormal(U32 surface, U32 position) const;

   /// While set, a ray passes a solid leaf made only of null surfaces with
   /// SurfaceLightingRayPasses (light-map and ambient rays set it around their casts).
   static bool smLightingRaySwitch;
   /// While set, buildPolyList skips the static-mesh hulls (shadow receivers set it).
   static bool smHullSearchSwitch;

   // ---- Zones and portals for rendering and scoping (interiorZones.cpp) ----------------------

   enum : U32
   {
      MaxZoneDepth = 64,          ///< zones on one portal path
      MaxVisibilityPlanes = 1024, ///< planes of the scoping flood's open ranges
      ZoneVisitBudget = 4096,     ///< zone visits of one traversal, against cycles and blow-up
   };

   /// How the render set-up tells whether a zone renders: kind ScenePass reads the scene
   /// state's zone states (detail level 0, whose zones the instance registered), kind
   /// PortalPass this interior's own portal render info (the other detail levels).
   struct RenderInfo
   {
      enum Kind : U32
      {
         ScenePass = 0,
         PortalPass = 1,
      };
      U32 kind = ScenePass;
      SceneState* state = nullptr;
      U32 baseZone = 0;       ///< the scene zone of local zone 1
      U32 zoneStateIndex = 0; ///< the scene zone that stands for local zone 0
   };

   /// One zone of the last render set-up.
   struct PortalRenderInfo
   {
      bool render = false;
      F64 frustum[4] = {0, 0, 0, 0}; ///< left, right, bottom, top at the near distance
      RectI viewport;                ///< pixels, y downwards
   };

   /// The screen rectangle through which a zone is seen, in frustum units on the near plane.
   struct ZoneRect
   {
      F64 x = 0, y = 0, width = 0, height = 0;
      bool valid = false;
   };

   /// The program-wide state of the render set-up and the draw (one interior is set up and
   /// drawn at a time, on the main thread): every set-up rebuilds it, and its lists hold until
   /// the next one. The render list lives in the frame allocator.
   struct RenderState
   {
      // The zone set-up.
      RectI viewport;                  ///< the viewport the start zone is seen through
      F64 frustum[6] = {0, 0, 0, 0, 0, 0}; ///< left, right, bottom, top, near, far
      MatrixF objectToClip;
      MatrixF cameraTransform;         ///< the camera in object space (unscaled)
      Point3F cameraPoint;
      PlaneF frustumPlanes[5];         ///< far, left, right, top, bottom in object space
      Vector<PortalRenderInfo> portalInfo;
      Vector<ZoneRect> zoneRects;
      U32 zoneStack[MaxZoneDepth];
      U32 zoneStackDepth = 0;
      U32 zoneVisits = 0;              ///< traversal steps of the last set-up
      // The render list.
      const U16* surfaces = nullptr;
      U32 surfaceCount = 0;
      const U16* envMapSurfaces = nullptr;
      U32 envMapSurfaceCount = 0;
      bool fogActive = false;
      const Point2F* fogCoords = nullptr; ///< one per point, valid for the listed surfaces' points
      // The draw.
      Point3F cameraPosition;          ///< object space, divided by the scale
      ColorF fogColor = ColorF(1, 1, 1, 1);
   };
   static RenderState smRenderState;

   /// Marks every zone seen from the object-space eye through portals (start zone -1: every
   /// zone); flags has one entry per zone. Answers zone 0's mark.
   bool setupZoneVisibility(S32 startZone, const Point3F& eye, U8* flags) const;
   /// Sets up a render pass of this interior from the scene state and copies the visible
   /// zones' frusta and viewports into the state's zone states at baseZoneNumber + zone - 1;
   /// answers whether zone 0 renders.
   bool setupRenderState(SceneState* state, S32 sourceZoneState, S32 startZone, S32 baseZoneNumber,
                         const MatrixF& transform, const Point3F& scale, bool updateBase, bool baseOnly,
                         bool flipped);
   /// The same set-up seen through one zone state, keeping the results here.
   void setupRenderStateForZone(SceneState* state, S32 zoneStateIndex, S32 startZone, const MatrixF& transform,
                                const Point3F& scale, bool flipped);
   /// The zones seen from the start zone: their rectangles, frusta and viewports.
   void prepZoneRects(S32 startZone, bool flipped);
   bool isZoneRendered(const RenderInfo& info, U32 zone) const;

   // ---- Render preparation and the frame's surface lists (interiorPrepare.cpp) ---------------

   enum LightingTexture
   {
      WhiteAlpha255,
      WhiteNoAlpha,
      BlackTexture,
      LightFalloffMono, ///< the dynamic lights' falloff
      NumLightingTextures,
   };

   /// Loads the textures once, registers the light maps and makes the shader kit's data; false
   /// when a named material has no texture (the instance is then refused).
   bool prepForRender(const char* path);
   void computeAverageTexelSize();
   /// Builds the frame's render list: the surfaces of the rendered zones that face the camera,
   /// the environment-mapped ones, whether fog shows and the points' fog coordinates.
   void setupRenderLists(const RenderInfo& info, SceneState* state, const Point3F& camera, const Point3F& viewDir,
                         const Point3F& up, F32 worldHeightOffset, const Point3F& scale);
   /// One colour per winding entry from the light maps the instance draws with (and from the
   /// alarm light maps when the interior has an alarm state).
   void buildVertexColors(S32 instanceHandle, Vector<ColorI>& colors, Vector<ColorI>& alarmColors) const;

   // ---- Drawing (interiorRender.cpp) -----------------------------------------------------------

   enum : U32
   {
      BatchIndexRoom = 4096,       ///< U16 indices of the index buffer; a batch holds at most 4095
      MaxBufferWindings = 65536,   ///< winding entries that 16-bit indices can address
   };

   /// The render list's surfaces with their light maps, then the fog and environment-map
   /// passes; materials is the instance's material map (skins apply).
   void drawLightMapped(bool alarm, MaterialList* materials, S32 instanceHandle, const Vector<ColorI>& normalColors,
                        const Vector<ColorI>& alarmColors);
   /// Every surface lit by the GL lights, then the static meshes unlit.
   void drawGLLit();
   /// One additive pass of a point light's falloff over the surfaces (indices of this
   /// interior's surfaces).
   void drawDynamicLight(const LightRecord& light, const MatrixF& worldToObject, const Point3F& scale,
                         const Vector<U32>& surfaces);
   void drawStaticMeshes(bool combineLightMaps, bool lightMapped, S32 instanceHandle);
   /// The static meshes lit by the GL lights around each and by their light maps.
   void drawStaticMeshesLit(InteriorInstance* instance);
   static void setCameraPosition(const Point3F& objectSpaceCamera);
   /// Hooks around the draw; GL fog is not used, the fog is drawLightMapped's fog pass.
   static void beginFogState(SceneState* state);
   static void endFogState();
   static void setFogColor(const ColorF& color);
   /// Appends the triangles of one strip (count vertices from first); the new position.
   static U16* stripToTriangleList(U16* at, U32 first, U32 count);

   // ---- The record ---------------------------------------------------------------------------------

   U32 mTrailingValue = 0;
   LFInterior* mShaderData;
   S32 mLightMapHandle = -1; ///< the light-map manager's handle, -1 until registered
   U32 mFileVersion = 0;
   U32 mDetailLevel = 0;
   U32 mMinPixels = 0;
   Box3F mBoundingBox;
   SphereF mBoundingSphere;
   Vector<PlaneF> mPlanes;
   Vector<PointRecord> mPoints;
   Vector<U8> mPointVisibility;
   Vector<Point3F> mNormals;
   Vector<TexMatrix> mTexMatrices;
   Vector<U32> mTexMatIndices;
   ColorF mBaseAmbient;
   ColorF mAlarmAmbient;
   Vector<BSPNode> mBSPNodes;
   Vector<BSPSolidLeaf> mBSPSolidLeaves;
   MaterialList* mMaterialList = nullptr;
   Vector<U32> mWindings;
   Vector<TexGenPlanes> mTexGens;
   Vector<TexGenPlanes> mLightMapTexGens;
   Vector<WindingIndex> mWindingRuns;
   Vector<Surface> mSurfaces;
   Vector<NullSurface> mNullSurfaces;
   Vector<U32> mSolidLeafSurfaces;
   Vector<Edge> mEdges;
   Vector<Zone> mZones;
   Vector<U16> mZonePlanes;
   Vector<U16> mZoneSurfaces;
   Vector<U16> mZonePortalList;
   Vector<Portal> mPortals;
   Vector<U32> mZoneStaticMeshes;
   Vector<S32> mSurfaceZones;
   Vector<InteriorSubObject*> mSubObjects;
   bool mHasAlarmState = false;
   U32 mNumLightStateEntries = 0;
   Vector<GBitmap*> mLightMaps;
   Vector<bool> mLightMapKeep;
   Vector<U32> mNormalLMapIndices;
   Vector<U32> mAlarmLMapIndices;
   U32 mNumTriggerableLights = 0;
   Vector<AnimatedLight> mAnimatedLights;
   Vector<LightState> mLightStates;
   Vector<StateData> mStateData;
   Vector<U8> mStateBytes;
   Vector<U8> mLightNames;
   Vector<ConvexHull> mConvexHulls;
   Vector<U8> mHullEmitStrings;
   Vector<U32> mHullIndices;
   Vector<U32> mHullEmitStringIndices;
   Vector<U32> mHullSurfaceIndices;
   Vector<U16> mHullPlaneIndices;
   Vector<U16> mPolyListPlanes;
   Vector<U32> mPolyListPoints;
   Vector<U8> mPolyListStrings;
   CoordBin mHullGridCells[HullGridSize * HullGridSize];
   Vector<U16> mHullGridEntries;
   U32 mHullGridMode = 0;
   VehicleCollision mVehicleCollision;
   Vector<ConstructorSimpleMesh*> mStaticMeshes;
   U16 mSearchTag = 0;

   // Built at render preparation.
   bool mRenderPrepared = false;
   TextureHandle mLightingTextures[NumLightingTextures];
   Vector<TextureHandle> mEnvironmentMaps; ///< one per material, empty where none
   Vector<F32> mEnvironmentMapFactors;
   U32 mEnvironmentMapCount = 0;
   F32 mAverageTexelSize = 0;
   /// The materials' faded detail textures, drawn on unit 2 of the fixed-function pass.
   qfDetailMapping mDetailMapping;

   /// The name of an animated light (lightNames at its name index).
   const char* getLightName(U32 light) const
   {
      return reinterpret_cast<const char*>(mLightNames.address()) + mAnimatedLights[light].nameIndex;
   }

   // ---- Derived tables (built at the end of read; public for the tools that assemble
   // interiors in memory) ----------------------------------------------------------------------

   /// Each zone's run of zonePlanes: the plane numbers of its surfaces, once each, ascending.
   void buildZonePlaneLists();
   /// Marks the highest nodes below which only one zone, or only solid, lies.
   void truncateZoneTree();
   /// surfaceZones: the zone of each surface minus 1 (-1 for the outside or none).
   void buildSurfaceZones();
   /// Sorts each zone's run of zoneSurfaces and drops repeats (its count shrinks).
   void sortZoneSurfaces();

private:
   U32 leafBit() const { return mFileVersion >= 14 ? 0x80000 : 0x8000; }
   U32 solidBit() const { return mFileVersion >= 14 ? 0x40000 : 0x4000; }
   U32 leafIndexMask() const { return mFileVersion >= 14 ? 0xFFFF : 0x3FFF; }

   /// The record, field by field, into the lists (interiorRead.cpp); false when it stopped
   /// (the cursor then names why, unless the record failed without a message).
   bool readRecord(TSReadCursor& cursor);
   void readPlanes(TSReadCursor& cursor);
   void readGeometry(TSReadCursor& cursor);
   void readZones(TSReadCursor& cursor);
   void readSurfaces(TSReadCursor& cursor);
   void readLightMaps(TSReadCursor& cursor);
   void readLights(TSReadCursor& cursor);
   void readSubObjects(TSReadCursor& cursor);
   void readHullData(TSReadCursor& cursor);
   void readStaticMeshes(TSReadCursor& cursor);
   /// The record's end: the zero words of old versions and the trailing marker; false when a
   /// word that must be zero is not.
   bool readTail(TSReadCursor& cursor);
   const char* validateVehicleCollision() const;

   // Drawing (interiorRender.cpp).
   /// Builds the shader kit's vertices on the first draw; false when there is nothing to draw.
   bool ensureVertexData();
   /// An array pointer for a byte offset into the kit's vertices (buffer or client memory).
   const void* arrayAt(uintptr_t offset) const;
   void drawFogPass();
   void drawEnvironmentMapPass();

   bool castRaySegment(U32 child, U16 lastPlane, const Point3F& start, const Point3F& end, RayInfo* info,
                       bool lightingRay) const;
   /// The solid-leaf part of a ray hit: normal, face and material; false when the leaf lets a
   /// lighting ray through.
   bool hitSolidLeaf(U32 leaf, U16 lastPlane, const Point3F& start, const Point3F& end, RayInfo* info,
                     bool lightingRay) const;
   void emitHullSurfaces(AbstractPolyList* list, const ConvexHull& hull) const;
   void emitSurfaceReference(AbstractPolyList* list, U32 reference) const;
};
