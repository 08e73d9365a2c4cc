// ShadowVolumeBSP: a BSP tree of shadow volumes for static lighting under a directional light.
// Occluders go in nearest to the light first. Each is filtered down the tree: the pieces that
// end inside an existing volume are in shadow (that volume is recorded for the polygon's
// surface); the pieces that stay lit get the polygon's own volume hung where they ended, so they
// shadow what comes later. getClippedSurfaceArea measures the lit area of a polygon without
// changing the tree.
//
// A volume is a chain of nodes linked through front: one node per edge of the occluder, then
// the occluder's own plane. The inside of a volume is in front of every plane of its chain, so
// an occluder's points must wind such that its plane's normal points the way the light travels
// (away from the light): seen from the light, the points run clockwise. Then every edge plane,
// through the edge and the edge pushed along the light, faces into the volume, and the
// occluder's plane faces the shadowed side.
#pragma once

#include "core/vector.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

struct LightRecord;

class ShadowVolumeBSP
{
public:
   enum
   {
      MaxPolyPoints = 32,
   };

   /// The lighting kit's record of one surface, which derives from it; the tree appends the
   /// volumes that shadow the surface.
   struct SurfaceInfo
   {
      virtual ~SurfaceInfo() = default;
      Vector<U32> shadowVolumes;
   };

   struct SVNode
   {
      SVNode* front;
      SVNode* back;
      U32 planeIndex;
      U32 shadowVolume;
      SurfaceInfo* surfaceInfo;
   };

   struct SVPoly
   {
      U32 numPoints;
      Point3F points[MaxPolyPoints];
      PlaneF plane;
      SVNode* target;        ///< the node whose surface this polygon's volume shadows
      U32 shadowVolume;
      SVPoly* next;
      SurfaceInfo* surfaceInfo;
   };

   /// Sides of a polygon against a plane (0.005 tolerance).
   enum PolySide
   {
      SideFront = 0, ///< some points in front, none behind
      SideBack = 1,  ///< some behind, none in front
      SideOn = 2,    ///< every point on the plane, or no points
      SideSplit = 3, ///< points on both sides
   };

   ShadowVolumeBSP();
   ~ShadowVolumeBSP();
   ShadowVolumeBSP(const ShadowVolumeBSP&) = delete;
   ShadowVolumeBSP& operator=(const ShadowVolumeBSP&) = delete;

   SVPoly* createPoly();
   SVPoly* copyPoly(const SVPoly* poly);
   /// Frees the polygon and every polygon chained after it.
   void freePoly(SVPoly* poly);
   static void addPolyToList(SVPoly** list, SVPoly* poly);
   SVNode* createNode();

   U32 addPlane(const PlaneF& plane);
   const PlaneF& getPlane(U32 index) const { return mPlanes[index]; }
   SVNode* getShadowVolume(U32 index) const { return mShadowVolumes[index]; }
   U32 getShadowVolumeCount() const { return mShadowVolumes.size(); }
   /// Takes ownership of a surface record; it is freed with the tree.
   void addSurface(SurfaceInfo* surface) { mSurfaces.push_back(surface); }

   PolySide whichSide(const SVPoly* poly, const PlaneF& plane) const;
   void splitPoly(const SVPoly* poly, const PlaneF& plane, SVPoly** front, SVPoly** back);
   /// The area of the polygon and of every polygon chained after it.
   F32 getPolySurfaceArea(const SVPoly* poly) const;
   /// Builds the polygon's volume under a directional light; other lights add nothing.
   void buildPolyVolume(SVPoly* poly, const LightRecord* light);
   /// Filters the polygon down from the link (the root link: &root()); the polygon is consumed.
   void insertPoly(SVNode** link, SVPoly* poly);
   /// The lit area of the polygon below the node; the tree and the polygon are unchanged, and
   /// the call takes nothing from the tree's pools, so several threads may ask at once.
   F32 getClippedSurfaceArea(const SVNode* node, const SVPoly* poly) const;
   /// Appends the volume to the surface's list unless it is there; answers its position.
   static S32 addShadowVolumeToSurface(SurfaceInfo* surface, U32 volume);

   SVNode*& root() { return mRoot; }
   SVNode* getFirstShadowVolume() const { return mFirstShadowVolume; }
   const Vector<SVNode**>& getParentLinks() const { return mParentLinks; }

private:
   /// Items handed out from blocks of about 16 KB and reused from a free list.
   template <typename T> class Pool
   {
   public:
      ~Pool();
      T* alloc();
      void free(T* item);

   private:
      enum
      {
         ItemsPerBlock = 16376 / sizeof(T) > 0 ? 16376 / sizeof(T) : 1,
      };
      Vector<T*> mBlocks;
      U32 mUsedInLast = ItemsPerBlock;
      Vector<T*> mFree;
   };

   /// The parts of a polygon in front of and behind a plane, into the two given polygons.
   static void splitInto(const SVPoly& poly, const PlaneF& plane, SVPoly& front, SVPoly& back);
   static F32 polyArea(const SVPoly& poly);
   void hangVolume(SVNode** link, const SVPoly* poly);
   void lightedSide(SVNode** link, SVNode* node, SVPoly* poly, bool front);

   Vector<SurfaceInfo*> mSurfaces;
   Pool<SVNode> mNodePool;
   Pool<SVPoly> mPolyPool;
   SVNode* mRoot = nullptr;
   Vector<SVNode*> mShadowVolumes;
   Vector<PlaneF> mPlanes;
   Vector<SVNode**> mParentLinks;
   SVNode* mFirstShadowVolume = nullptr;
};
