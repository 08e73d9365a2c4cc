// TSMesh: the geometry of one object of a shape at one detail level: vertices for one or more
// frames, normals, texture coordinates, primitives over 16-bit indices, bounds, and (built on
// demand) the convex hull planes that ray casts clip against. Meshes are made by the shape
// reader and read from the file's three parts by assemble; collision asks them for polygons,
// features, support points and ray hits; instances fade between details with the merge blend.
//
// Primitives are triangle lists or strips. A strip is unrolled with alternating winding: the
// triangle at position k is (v[k], v[k+1], v[k+2]) for even k and (v[k+1], v[k], v[k+2]) for
// odd k, and a triangle with two equal indices is dropped. Front faces are clockwise seen from
// outside.
//
// A mesh that names a parent mesh shares the parent's arrays (kept in the shape's memory block);
// when the parent was skipped and this mesh is kept, the arrays are copied into the block.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "ts/tsFixedArray.h"

class AbstractPolyList;
class TSMaterialList;
class TSShapeAlloc;
struct ConvexFeature;
struct RayInfo;

/// The arrays a later mesh may share by naming this one as its parent; one entry per mesh
/// index, filled as the shape reader assembles its meshes.
struct TSMeshArrays
{
   bool recorded = false; ///< an assembled mesh of a kind that can be a parent
   bool kept = false;     ///< the mesh was kept (not skipped): its arrays live in the block
   TSFixedArray<Point3F> verts;
   TSFixedArray<Point3F> norms;
   TSFixedArray<Point2F> tverts;
   TSFixedArray<Point3F> initialVerts;
   TSFixedArray<Point3F> initialNorms;
   TSFixedArray<MatrixF> initialTransforms;
   TSFixedArray<S32> vertexIndex;
   TSFixedArray<S32> boneIndex;
   TSFixedArray<F32> weight;
   TSFixedArray<S32> nodeIndex;
};

/// What one mesh's assembly reads with.
struct TSMeshAssembly
{
   TSShapeAlloc& alloc;
   Vector<TSMeshArrays>& shared; ///< the arrays of the meshes read before this one
   S32 index;                    ///< this mesh's index in shared
   bool skip;                    ///< a skipped mesh: read, never kept
   bool useTriangles;            ///< join primitives into triangle lists
};

class TSMesh
{
public:
   enum Type
   {
      StandardMeshType = 0,
      SkinMeshType = 1,
      DecalMeshType = 2,
      SortedMeshType = 3,
      NullMeshType = 4, ///< and any larger value: no mesh
   };

   enum Flags : U32
   {
      HasLightTexture = 0x08000000,   ///< drawn by the light-map pass (set by instances)
      UseEncodedNormals = 0x10000000, ///< encoded normals kept (never: readers pass over them)
      BillboardZAxis = 0x20000000,    ///< billboard turning about Z only
      HasDetailTexture = 0x40000000,  ///< drawn by the detail-map pass (set by instances)
      Billboard = 0x80000000,         ///< drawn facing the camera
   };

   /// Primitive record (8 bytes, as stored): first index, index count, material word.
   struct Primitive
   {
      enum : U32
      {
         Triangles = 0x00000000,
         Strip = 0x40000000,
         TypeMask = 0xC0000000,
         NoMaterial = 0x10000000,
         MaterialMask = 0x0FFFFFFF,
      };
      U16 start;
      U16 numElements;
      U32 matIndex;
   };
   static_assert(sizeof(Primitive) == 8, "a primitive is 8 bytes in the file");

   /// The most vertices one frame may have (16-bit indices).
   static constexpr S32 MaxVertsPerFrame = 65536;

   TSMesh() {}
   virtual ~TSMesh();
   TSMesh(const TSMesh&) = delete;
   TSMesh& operator=(const TSMesh&) = delete;

   virtual Type getMeshType() const { return StandardMeshType; }
   /// The flags word: the mesh type, the file's flags and the marks added since.
   U32 getFlags() const { return U32(getMeshType()) | mFlags; }
   bool getFlag(U32 flag) const { return (mFlags & flag) != 0; }
   /// Adds marks (instances mark the meshes that their detail and light map passes draw).
   void setFlags(U32 flags) { mFlags |= flags; }

   // ---- queries (frame-indexed; skinned meshes skin first) ----
   /// Polygon count: index count - 2 for a strip, index count / 3 for a list, summed.
   virtual S32 getNumPolys() const;
   /// Adds the frame's vertices and one polygon per triangle (material, next surface key, three
   /// vertices, their plane); true.
   virtual bool buildPolyList(S32 frame, AbstractPolyList* list, U32& surfaceKey);
   /// Adds the frame's vertices under the matrix, one face per triangle and every distinct edge.
   virtual void getFeatures(S32 frame, const MatrixF& mat, const Point3F& n, ConvexFeature* cf,
                            const TSMaterialList* materials);
   /// The frame vertex with the largest dot product with v, when it beats currMaxDP.
   virtual void support(S32 frame, const Point3F& v, F32* currMaxDP, Point3F* currSupport);
   /// Whether the segment enters the frame's hull; fills the fraction, the entering plane's
   /// normal and material 0.
   virtual bool castRay(S32 frame, const Point3F& start, const Point3F& end, RayInfo* rayInfo);
   /// Builds the hull planes of every frame once.
   virtual void buildConvexHull();
   /// Bounds of one frame's vertices (-1: all) under the matrix; centre and radius when asked.
   virtual void computeBounds(const MatrixF& transform, Box3F& bounds, S32 frame = -1, Point3F* center = nullptr,
                              F32* radius = nullptr) const;

   // ---- drawing (tsMeshRender.cpp), through the render state of TSMeshRender ----
   /// Draws the frame with texture coordinates of the material frame; a skinned mesh skins first.
   virtual void render(S32 frame, S32 matFrame, TSMaterialList* materials);
   /// Rasterises the frame into a dim x dim bit mask: x from the projection's row 0, y from
   /// row 2 (each with its translation), clamped into the mask. Nothing when the first
   /// primitive's material is translucent.
   virtual void renderShadow(S32 frame, const MatrixF& projection, S32 dim, U32* bits, TSMaterialList* materials);
   /// The separate passes, drawn over the base pass.
   void renderEnvironmentMap(S32 frame, S32 matFrame, TSMaterialList* materials);
   void renderDetailMap(S32 frame, S32 matFrame, TSMaterialList* materials);
   void renderLightMap(S32 frame, S32 matFrame, TSMaterialList* materials);
   void renderFog(S32 frame, TSMaterialList* materials);

   // ---- file form ----
   /// Reads the mesh from the file's parts; failures stay in the allocator.
   virtual void assemble(TSMeshAssembly& in);
   /// Writes the mesh in the file form of the writer's version into its growing arrays.
   virtual void writeAssembly(TSShapeAlloc& out) const;
   /// Records this mesh's arrays for later meshes that name it as their parent.
   virtual void recordArrays(TSMeshArrays& arrays) const;

   // ---- fading between details ----
   /// Saves the frame's merge vertices (the last merge-index-count vertices of the frame) and
   /// their texture coordinates into the merge buffer from the merge base on, then moves each
   /// toward its target: c * itself + (1 - c) * target.
   void setMergeBlend(S32 frame, S32 matFrame, F32 c);
   /// Puts the saved merge vertices and texture coordinates back.
   void restoreMerge(S32 frame, S32 matFrame);

   /// The vertices of one frame (vertsPerFrame of them).
   const Point3F* getFrameVerts(S32 frame) const;

   /// Calls f(i0, i1, i2, material word) for every triangle of the primitives, unrolling strips
   /// (degenerate strip triangles dropped).
   template <class F> static void forEachTriangle(const TSFixedArray<Primitive>& prims, const TSFixedArray<U16>& indices, F f);
   /// Unrolls strip positions into triangles: the rule every consumer of strips follows.
   static bool stripTriangle(const U16* strip, U32 k, U16 out[3]);

   /// Converts the file's primitives (counts first, then fills when the outputs are given).
   /// With useTriangles, everything becomes triangle lists and consecutive primitives of one
   /// material (bits 0-29) share one list; otherwise lists and strips of 3 or more indices are
   /// copied, shorter strips dropped. False (with the failing check in error) for a primitive
   /// past the indices, of kind 2 or 3, or outputs beyond 16-bit starts and counts.
   static bool convertPrimitives(const S16* pairs, const S32* words, S32 count, const S16* indices, S32 indexCount,
                                 bool useTriangles, Primitive* outPrims, U16* outIndices, S32& outPrimCount,
                                 S32& outIndexCount, const char*& error);

   /// The index (0-255) of the unit normal of the encoder's table nearest to n (largest dot
   /// product, the first on ties).
   static U8 encodeNormal(const Point3F& n);
   /// The encoder's table of 256 unit normals.
   static const Point3F* getNormalTable();

   // ---- data (the record's fields, in order) ----
   U32 mFlags = 0; ///< the file's flags and marks; the type is getMeshType()
   Box3F mBounds;
   Point3F mCenter;
   F32 mRadius = 0.0f;
   S32 mParentMesh = -1;
   S32 mNumFrames = 0;
   S32 mNumMatFrames = 0;
   S32 mVertsPerFrame = 0;
   TSFixedArray<Point3F> mVerts;
   TSFixedArray<Point3F> mNorms;
   TSFixedArray<Primitive> mPrimitives;
   TSFixedArray<U16> mIndices;
   TSFixedArray<U16> mMergeIndices;
   TSFixedArray<Point2F> mTVerts;  ///< texture coordinate set 1, from the file
   Vector<Point2F> mLightMapTVerts; ///< texture coordinate set 2, when some owner adds it
   Vector<Point3F> mPlaneNormals;
   Vector<F32> mPlaneConstants;
   Vector<S32> mPlaneMaterials; ///< of the first frame's planes
   S32 mPlanesPerFrame = 0;
   S32 mMergeBufferStart = 0;

   /// The vertices and normals drawn for a frame (a skinned mesh's freshly skinned ones), or
   /// false when there is nothing to draw.
   virtual bool getDrawArrays(S32 frame, const Point3F** verts, const Point3F** norms);
   /// The texture coordinates of a material frame, or null.
   const Point2F* getFrameTVerts(S32 matFrame) const;
   /// Replaces the rotation of the modelview for a billboard mesh (the caller pushed it).
   void setupBillboard() const;

protected:

   /// The standard items, shared by every kind that has them; the guard of item 18 included.
   void assembleStandard(TSMeshAssembly& in, bool useTriangles);
   void writeStandard(TSShapeAlloc& out) const;
   /// Takes an array under the shared-array rule: count elements of wordsPer 32-bit words each
   /// from the 32-bit part (no parent), else the parent's array (copied when the parent was
   /// skipped and this mesh is kept).
   template <class T>
   TSFixedArray<T> takeArray(TSMeshAssembly& in, S64 count, const TSFixedArray<T> TSMeshArrays::*member,
                             const char* what);
   /// The parent's recorded arrays, or null (and a failure) when the parent is not an earlier mesh.
   const TSMeshArrays* parentArrays(TSMeshAssembly& in) const;

   // The queries over explicit vertices, so that skinned meshes can pass their skinned ones.
   bool buildPolyListFrom(const Point3F* verts, S32 count, AbstractPolyList* list, U32& surfaceKey) const;
   void getFeaturesFrom(const Point3F* verts, S32 count, const MatrixF& mat, ConvexFeature* cf) const;
   static void supportFrom(const Point3F* verts, S32 count, const Point3F& v, F32* currMaxDP, Point3F* currSupport);
   /// Hull planes of frames of vertices, vertsPerFrame each.
   void buildHullFrom(const Point3F* verts, S32 frames, Vector<Point3F>& normals, Vector<F32>& constants,
                      Vector<S32>* materials, S32& perFrame) const;
   static bool castRayThrough(const Point3F* normals, const F32* constants, S32 count, const Point3F& start,
                              const Point3F& end, RayInfo* rayInfo);
   static void boundsOf(const Point3F* verts, S32 count, const MatrixF& transform, Box3F& bounds, Point3F* center,
                        F32* radius);
};

template <class F>
void TSMesh::forEachTriangle(const TSFixedArray<Primitive>& prims, const TSFixedArray<U16>& indices, F f)
{
   for (const Primitive& p : prims)
   {
      const U32 start = p.start;
      const U32 count = p.numElements;
      if (U64(start) + count > indices.size())
         continue;
      const U16* idx = indices.address() + start;
      if ((p.matIndex & Primitive::TypeMask) == Primitive::Triangles)
      {
         for (U32 k = 0; k + 3 <= count; k += 3)
            f(idx[k], idx[k + 1], idx[k + 2], p.matIndex);
         continue;
      }
      for (U32 k = 0; k + 3 <= count; k++)
      {
         U16 tri[3];
         if (stripTriangle(idx, k, tri))
            f(tri[0], tri[1], tri[2], p.matIndex);
      }
   }
}
