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
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mSphere.h"

class AbstractPolyList;
class ConstructorSimpleMesh;
class GBitmap;
class InteriorSubObject;
class LFInterior;
class MaterialList;
class MatrixF;
class TSReadCursor;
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

   // ---- The record ---------------------------------------------------------------------------------

   U32 mTrailingValue = 0;
   LFInterior* mShaderData;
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

   bool castRaySegment(U32 child, U16 lastPlane, const Point3F& start, const Point3F& end, RayInfo* info) const;
   /// The solid-leaf part of a ray hit: normal, face and material; false when the leaf lets a
   /// lighting ray through.
   bool hitSolidLeaf(U32 leaf, U16 lastPlane, const Point3F& start, const Point3F& end, RayInfo* info) const;
   void emitHullSurfaces(AbstractPolyList* list, const ConvexHull& hull) const;
   void emitSurfaceReference(AbstractPolyList* list, U32 reference) const;
};
