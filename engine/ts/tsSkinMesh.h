// TSSkinMesh: a mesh whose vertices follow bones. Bone b is shape node nodeIndex[b] with its
// bind transform initialTransforms[b]; the parallel arrays vertexIndex, boneIndex and weight say
// that vertex vertexIndex[i] takes weight[i] of bone boneIndex[i] (a vertex's entries are
// consecutive). Skinning computes the vertices and normals from the initial ones into scratch
// shared by every skinned mesh, valid until the next skinning.
//
// The node transforms come from the instance that draws or queries: it sets them for the
// duration of its call with NodeTransforms. Every query (polygons, features, support, hull and
// ray) skins first for that instance, so one instance's pose never answers for another.
#pragma once

#include "ts/tsMesh.h"

class TSSkinMesh : public TSMesh
{
   typedef TSMesh Parent;

public:
   /// Makes transforms (one per shape node) the pose that skinned meshes use while it lives.
   class NodeTransforms
   {
   public:
      NodeTransforms(const MatrixF* transforms, U32 count);
      ~NodeTransforms();
      NodeTransforms(const NodeTransforms&) = delete;
      NodeTransforms& operator=(const NodeTransforms&) = delete;

   private:
      const MatrixF* mSavedTransforms;
      U32 mSavedCount;
   };

   Type getMeshType() const override { return SkinMeshType; }

   /// Computes the skinned vertices and normals into the shared scratch; false without a pose
   /// or with a bone on a node the pose lacks.
   bool skin();
   /// The results of the last skinning (initial vertex count each).
   static const Vector<Point3F>& getSkinnedVerts() { return smSkinVerts; }
   static const Vector<Point3F>& getSkinnedNorms() { return smSkinNorms; }

   bool buildPolyList(S32 frame, AbstractPolyList* list, U32& surfaceKey) override;
   void getFeatures(S32 frame, const MatrixF& mat, const Point3F& n, ConvexFeature* cf,
                    const TSMaterialList* materials) override;
   void support(S32 frame, const Point3F& v, F32* currMaxDP, Point3F* currSupport) override;
   /// Clips against the hull of the skinned vertices of the querying instance's pose.
   bool castRay(S32 frame, const Point3F& start, const Point3F& end, RayInfo* rayInfo) override;
   /// Nothing: a skinned mesh's hull follows its pose and is built per query.
   void buildConvexHull() override {}
   /// From the initial vertices.
   void computeBounds(const MatrixF& transform, Box3F& bounds, S32 frame = -1, Point3F* center = nullptr,
                      F32* radius = nullptr) const override;

   void assemble(TSMeshAssembly& in) override;
   void writeAssembly(TSShapeAlloc& out) const override;
   void recordArrays(TSMeshArrays& arrays) const override;

   TSFixedArray<F32> mWeight;
   TSFixedArray<S32> mBoneIndex;
   TSFixedArray<S32> mVertexIndex;
   TSFixedArray<S32> mNodeIndex;
   TSFixedArray<MatrixF> mInitialTransforms;
   TSFixedArray<Point3F> mInitialVerts;
   TSFixedArray<Point3F> mInitialNorms;

   /// The vertices and normals of the drawing instance's pose (tsMeshRender.cpp).
   bool getDrawArrays(S32 frame, const Point3F** verts, const Point3F** norms) override;

private:
   /// The skinned vertices as one frame, or null when skinning failed.
   const Point3F* skinnedFrame();

   static const MatrixF* smNodeTransforms;
   static U32 smNodeTransformCount;
   static Vector<Point3F> smSkinVerts;
   static Vector<Point3F> smSkinNorms;
   static Vector<MatrixF> smBoneTransforms;
};
