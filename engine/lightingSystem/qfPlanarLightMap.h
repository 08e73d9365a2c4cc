// qfPlanarLightMap: the light map of one flat interior surface or one face of an interior's static
// mesh. Set-up turns the surface's triangle strip into triangles and walks the lexel grid in
// doubles, keeping a record (position, normal) for each lexel inside a triangle and for each lexel
// outside them (the border, which the filter blends), plus extra samples at vertices and triangle
// centres that only ever feed the hit cache. Each light then adds its diffuse part where no shadow
// ray is blocked and its ambient part everywhere; mergeInto smooths the grid and adds it into the
// light-map texture.
//
// Shadows are the owner's business (the interior proxy knows the BSP, the other objects and the
// static meshes): it answers through qfPlanarLightMap::Occlusion. Hits that may be a neighbour
// touching this surface at one vertex are "confirmed" through the map's hit cache: a hit seen on
// an inside lexel or an extra sample (pass 0) may darken the border lexels (pass 1); one met only
// on the border does not, so neighbours never darken each other's edges.
//
// The profile quality and the shadows preference are read once at the pass start and handed in,
// so a map computes the same lexels whatever runs beside it. A worker lighting map after map
// lends each its Scratch (the grid and the working lists), so it does not take the engine heap's
// lock, which every thread shares, for each map.
#pragma once

#include "core/vector.h"
#include "dgl/gBitmap.h"
#include "lightingSystem/qfLightMap.h"
#include "math/mBox.h"
#include "math/mPlane.h"

#include <cstdint>
#include <utility>

class qfLightingModel;
class qfLightingModelSet;

class qfPlanarLightMap : public qfLightMap
{
   struct LexelRecord
   {
      bool sample = false; ///< an extra sample: feeds the hit cache, never writes a lexel
      F64 column = 0.0;
      F64 row = 0.0;
      Point3F position;
      Point3F normal;
   };

   struct Triangle
   {
      Point3F normalPerColumnUnit; ///< change of the normal per world unit along the column axis
      Point3F normalPerRowUnit;
      Point3F position[3];
      Point3F edge[3]; ///< to the next vertex of the triangle
      Point3F normal[3];
   };

public:
   struct Vertex
   {
      Point3F position;
      Point3F normal;
   };

   /// The hits one light's shadow rays met, as exact (object or mesh, surface or -2) pairs. While
   /// the inside records are lit every hit is stored and confirmed; while the border is lit a hit
   /// is confirmed only when it was stored before.
   class HitCache
   {
   public:
      bool confirm(uintptr_t identity, S32 surface);
      void setStoring(bool storing) { mStoring = storing; }
      void clear() { mHits.clear(); }

   private:
      /// Kept sorted; clearing keeps the room, so a cache reused light after light stops
      /// allocating once it has seen its largest set.
      Vector<std::pair<uintptr_t, S32>> mHits;
      bool mStoring = true;
   };

   /// The shadow tests of the map's owner.
   class Occlusion
   {
   public:
      virtual ~Occlusion() = default;
      /// Collects the objects and static meshes near the box for the rays of one light.
      virtual void gatherOccluders(const Box3F& box) = 0;
      /// Whether the segment from the light's target to the lexel is blocked. lightingSwitch is the
      /// interior ray's lighting mode for this light; hits that only a confirmation may count go
      /// through the cache.
      virtual bool isShadowed(const ::Point3D& from, const ::Point3D& to, bool lightingSwitch, HitCache& hits) = 0;
   };

   /// What the map reads of the pass's start.
   struct Settings
   {
      S32 quality = 0;          ///< the lighting profile's quality (0 full, 1 and 2 quick)
      bool allowShadows = true; ///< the profile lets lights cast shadows
      /// The models the map binds its lights to: null for the registry's (main thread only), a
      /// set of the worker's own on any other thread.
      const qfLightingModelSet* models = nullptr;
   };

   /// The working lists of a map (its lexel grid, vertices, zones, triangles, lexel records, the
   /// filter's copy, the hit cache), kept by a worker across the maps it lights: a map takes the
   /// lists' room when it is made and hands it back when its lexels are finished or it dies, so a
   /// worker's steady state allocates nothing for them. One map at a time uses a scratch: the
   /// grid stays in it, readable until the next map is made with the scratch.
   class Scratch
   {
   public:
      /// Room for maps of up to lexels lexels and strips of up to vertices vertices at once.
      void reserve(U32 lexels, U32 vertices);

   private:
      friend class qfPlanarLightMap;
      Vector<Lexel> lexels;
      Vector<Vertex> vertices;
      Vector<S32> zones;
      Vector<Triangle> triangles;
      Vector<LexelRecord> inside;
      Vector<LexelRecord> outside;
      Vector<Lexel> filterCopy;
      HitCache hits;
   };

   /// surfacePlane is in world space; the vertices are the strip in world space. The caller stores
   /// the origin and steps, then calls setup. zones are the instance's zones; surfaceZone is the
   /// surface's own zone (-1 for a static-mesh face or none); staticMesh marks a mesh face.
   /// scratch (not owned, may be null) lends its room to the map's lists; once the lexels are
   /// finished the map's record lists are back in the scratch and the counts read 0.
   qfPlanarLightMap(U32 width, U32 height, const PlaneF& surfacePlane, const Vector<Vertex>& vertices,
                    const Settings& settings, Occlusion* occlusion, const Vector<S32>& zones, S32 surfaceZone,
                    bool staticMesh, Scratch* scratch = nullptr);
   ~qfPlanarLightMap() override;

   /// Builds the triangles and the lexel records; a strip with fewer than 3 vertices or with no
   /// three consecutive non-collinear ones gets none, and so does a map without lexels.
   void setup();
   void processLight(const LightRecord& light) override;
   /// Fills the skipped lexels and smooths the grid, once: a worker does it for the map it lit,
   /// so that only the adding is left for the main thread.
   void finishLexels();
   /// Finishes the lexels when that was not done, and adds every lexel into an RGB bitmap at
   /// (x, y), saturating at 255; lexels off the bitmap are dropped. False for a bitmap not RGB.
   bool mergeInto(GBitmap& bitmap, S32 x, S32 y);
   /// The adding of mergeInto, for a finished grid of width x height lexels kept elsewhere.
   static bool mergeLexels(const Lexel* lexels, U32 width, U32 height, GBitmap& bitmap, S32 x, S32 y);

   bool isLit() const { return mLit; }
   bool isFlipped() const { return mFlipped; }
   bool isSmoothed() const { return mSmoothing; }
   const PlaneF& getSurfacePlane() const { return mSurfacePlane; }
   const Box3F& getBounds() const { return mBounds; }
   U32 getColumnAxis() const { return mColumnAxis; }
   U32 getRowAxis() const { return mRowAxis; }
   U32 getInsideCount() const { return mInside.size(); }
   U32 getOutsideCount() const { return mOutside.size(); }
   /// The number of inside records that are extra samples.
   U32 getSampleCount() const;

private:
   /// Swaps the working lists with the scratch's (the room goes one way, the empty lists the other).
   void swapScratch();
   /// Empties the lists and hands their room back to the scratch, once.
   void releaseScratch();
   void chooseAxes();
   void buildTriangles();
   void generateLexels();
   void addExtraSamples();
   S32 containingTriangle(const Point3F& position) const;
   S32 nearestEdgeTriangle(const Point3F& position) const;
   Point3F smoothedNormal(const Triangle& triangle, const Point3F& position) const;
   bool inZone(const LightRecord& light) const;
   void lightRecords(const Vector<LexelRecord>& records, const LightRecord& light, qfLightingModel& model,
                     bool diffuseApplies, bool ambientApplies, bool shadows, bool lightingSwitch, HitCache& hits);

   PlaneF mSurfacePlane;
   Vector<Vertex> mVertices;
   Settings mSettings;
   Occlusion* mOcclusion; ///< not owned; null: nothing shadows
   Vector<S32> mZones;
   S32 mSurfaceZone;
   bool mStaticMesh;

   bool mSmoothing = false;
   U32 mColumnAxis = 0;
   U32 mRowAxis = 1;
   bool mFlipped = false;
   Box3F mBounds;
   Vector<Triangle> mTriangles;
   Vector<LexelRecord> mInside;
   Vector<LexelRecord> mOutside;
   Vector<Lexel> mFilterCopy;
   HitCache mHits;
   Scratch* mScratch; ///< not owned; null: the lists are the map's own
   bool mLit = false;
   bool mFinished = false;
};
