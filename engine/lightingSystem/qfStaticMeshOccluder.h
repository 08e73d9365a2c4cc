// qfStaticMeshOccluder: one static mesh of an interior made ready for the light maps' shadow rays:
// its opaque strip triangles in doubles with their planes and boxes, in a partition tree over the
// mesh's bounds. Built once per mesh per pass, before any worker starts, and only read after, so
// rays of several threads may test it at once.
//
// The pass keeps one record per mesh (find), built on first use on the main thread and dropped by
// qfLightMap::freeScratch at the start and the end of every pass.
//
// Rays come in the interior's object space; the occluder takes them into the mesh's own space
// (the inverse of its transform, then its scale), clips them to the tree's bounds and tests only
// the faces that face the ray (a face seen from behind does not shadow).
#pragma once

#include "core/vector.h"
#include "lightingSystem/qfBinaryVolumePartitionTree.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"

class ConstructorSimpleMesh;

class qfStaticMeshOccluder
{
public:
   struct Face
   {
      Point3D vertex[3];
      PlaneF plane;
      Box3F bounds;
   };

   /// Takes the mesh's opaque primitives of more than two indices. A mesh whose transform has no
   /// inverse or whose scale has a zero axis keeps no faces and never shadows.
   explicit qfStaticMeshOccluder(const ConstructorSimpleMesh& mesh);

   /// The pass's record of the mesh, built when missing (main thread only: before any fan-out).
   static const qfStaticMeshOccluder& find(const ConstructorSimpleMesh& mesh);
   /// The record built before, or null; only reads, so worker threads may call it.
   static const qfStaticMeshOccluder* lookup(const ConstructorSimpleMesh& mesh);
   /// Drops every record.
   static void freeAll();

   /// Whether the segment (interior object space) meets a face of the mesh that faces it.
   bool castRay(const Point3F& start, const Point3F& end) const;

   U32 getFaceCount() const { return mFaces.size(); }
   const Face& getFace(U32 index) const { return mFaces[index]; }
   const qfBinaryVolumePartitionTree& getTree() const { return mTree; }

private:
   void addStrip(const ConstructorSimpleMesh& mesh, U32 start, U32 count, bool reversed);
   U32 chooseExcludedAxis(const Box3F& bounds) const;

   MatrixF mInverse;
   Point3F mScale;
   Vector<Face> mFaces;
   qfBinaryVolumePartitionTree mTree;
};
