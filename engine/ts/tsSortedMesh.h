// TSSortedMesh: a mesh whose primitives are split into clusters linked as a binary space
// partition, so that translucent geometry draws back to front from any camera without sorting
// at run time. A cluster holds a run of primitives and a plane; the walk from a frame's start
// cluster goes on to the front cluster when the camera lies in front of the plane (k below
// normal . camera) and the two differ, else to the back cluster; -1 ends it.
//
// Stored form: the standard mesh (read with primitives never joined into lists), then the
// clusters (8 words each), the start clusters, first vertices, vertex counts and first texture
// coordinates (each a count and its values), the always-write-depth word and a guard.
#pragma once

#include "ts/tsMesh.h"

class TSSortedMesh : public TSMesh
{
   typedef TSMesh Parent;

public:
   struct Cluster
   {
      S32 startPrimitive;
      S32 endPrimitive; ///< one past the last
      Point3F normal;
      F32 k;
      S32 frontCluster;
      S32 backCluster;
   };
   static_assert(sizeof(Cluster) == 32, "a cluster is 8 words in the file");

   Type getMeshType() const override { return SortedMeshType; }
   /// Index count - 2 of every primitive of the clusters along the front chain from cluster 0.
   S32 getNumPolys() const override;
   void assemble(TSMeshAssembly& in) override;
   void writeAssembly(TSShapeAlloc& out) const override;
   /// Draws the clusters from the frame's start cluster, back to front from the camera.
   void render(S32 frame, S32 matFrame, TSMaterialList* materials) override;

   TSFixedArray<Cluster> mClusters;
   TSFixedArray<S32> mStartCluster;  ///< per frame
   TSFixedArray<S32> mFirstVerts;    ///< per frame
   TSFixedArray<S32> mNumVerts;      ///< per frame
   TSFixedArray<S32> mFirstTVerts;   ///< per frame or material frame
   bool mAlwaysWriteDepth = false;
};
