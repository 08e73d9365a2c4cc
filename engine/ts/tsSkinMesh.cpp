/*
 * Poses a mesh on its bones and answers polygon, feature, support and ray queries from the posed
 * vertices. A NodeTransforms object publishes the pose in static members, skin() combines it with
 * the bind data into static scratch arrays, and skinnedFrame() hands the vertices to the query
 * helpers. A pose therefore has to be published before a query runs. Bounds are the exception:
 * they come from the unposed initial vertices. assemble and writeAssembly go through the bind data
 * in the same order.
 */
#include "ts/tsSkinMesh.h"

#include "ts/tsShapeAlloc.h"
#include <cstring>

const MatrixF* TSSkinMesh::smNodeTransforms = nullptr;
U32 TSSkinMesh::smNodeTransformCount = 0;
Vector<Point3F> TSSkinMesh::smSkinVerts;
Vector<Point3F> TSSkinMesh::smSkinNorms;
Vector<MatrixF> TSSkinMesh::smBoneTransforms;

namespace
{
/// The reciprocal square root estimate from the float's bits (magic constant 0x5F375A84), then
/// one Newton step.
F32 approximateInverseSqrt(F32 x)
{
   U32 bits;
   // Copying the bytes reads the float's bits without breaking the aliasing rules that a pointer
   // cast would.
   std::memcpy(&bits, &x, sizeof(bits));
   bits = 0x5F375A84u - (bits >> 1);
   F32 y;
   std::memcpy(&y, &bits, sizeof(y));
   // The exact root is a fixed point of this step: for x = 4 and y = 0.5 the factor is 1.5 - 0.5 *
   // 4 * 0.25 = 1.
   return y * (1.5f - 0.5f * x * y * y);
}
} // namespace

TSSkinMesh::NodeTransforms::NodeTransforms(const MatrixF* transforms, U32 count)
   : mSavedTransforms(smNodeTransforms), mSavedCount(smNodeTransformCount)
{
   // The previous pose was saved above, so these objects can nest, provided they are destroyed in
   // reverse order of creation.
   smNodeTransforms = transforms;
   smNodeTransformCount = count;
}

TSSkinMesh::NodeTransforms::~NodeTransforms()
{
   smNodeTransforms = mSavedTransforms;
   smNodeTransformCount = mSavedCount;
}

bool TSSkinMesh::skin()
{
   if (!smNodeTransforms)
      return false;
   // A bone needs both a node and a bind transform, so the shorter array sets the count: 5 nodes
   // and 4 transforms give 4 bones.
   const U32 bones = mNodeIndex.size() < mInitialTransforms.size() ? mNodeIndex.size() : mInitialTransforms.size();
   smBoneTransforms.setSize(bones);
   for (U32 b = 0; b < bones; b++)
   {
      const S32 node = mNodeIndex[b];
      // Leaving here happens before the vertex scratch is touched, which then still holds the
      // previous skinning.
      if (node < 0 || U32(node) >= smNodeTransformCount)
         return false;
      // Combined once per bone, so that each weight entry below needs one matrix instead of two.
      smBoneTransforms[b].mul(smNodeTransforms[node], mInitialTransforms[b]);
   }
   const U32 count = mInitialVerts.size();
   // Zeroed first: a vertex that no weight entry names reads as the origin, never as whatever
   // the last skinned mesh left there.
   smSkinVerts.setSize(count);
   smSkinNorms.setSize(count);
   for (U32 v = 0; v < count; v++)
   {
      smSkinVerts[v].set(0, 0, 0);
      smSkinNorms[v].set(0, 0, 0);
   }
   S32 previous = -1;
   for (U32 i = 0; i < mVertexIndex.size(); i++)
   {
      const S32 v = mVertexIndex[i];
      const S32 b = mBoneIndex[i];
      // An entry with an index out of range, or whose vertex has no initial normal, is skipped;
      // the others still count.
      if (v < 0 || U32(v) >= count || b < 0 || U32(b) >= bones || v >= S32(mInitialNorms.size()))
         continue;
      // A new run of entries restarts the sums. With vertices 4, 4, 7 both entries of 4 add up;
      // with 4, 7, 4 the last entry would discard the first.
      if (v != previous)
      {
         smSkinVerts[U32(v)].set(0, 0, 0);
         smSkinNorms[U32(v)].set(0, 0, 0);
         previous = v;
      }
      const MatrixF& m = smBoneTransforms[U32(b)];
      const F32 w = mWeight[i];
      Point3F p, n;
      m.mulP(mInitialVerts[U32(v)], &p);
      m.mulV(mInitialNorms[U32(v)], &n);
      // Weights are used as stored, without normalising. Positions x = 2 and x = 6 with weights
      // 0.75 and 0.25 give 1.5 + 1.5 = 3.
      smSkinVerts[U32(v)] += p * w;
      smSkinNorms[U32(v)] += n * w;
   }
   for (Point3F& n : smSkinNorms)
   {
      const F32 length2 = n.lenSquared();
      // Blending differently turned normals shortens them, hence the rescaling. Normals of length
      // 0.1 or less keep their length, which also keeps zero out of the inverse root.
      if (length2 > 0.01f)
         n *= approximateInverseSqrt(length2);
   }
   return true;
}

const Point3F* TSSkinMesh::skinnedFrame()
{
   // skin() has to run first because it sizes the scratch that the second test measures.
   return skin() && S32(smSkinVerts.size()) >= mVertsPerFrame ? smSkinVerts.address() : nullptr;
}

bool TSSkinMesh::buildPolyList(S32 frame, AbstractPolyList* list, U32& surfaceKey)
{
   return buildPolyListFrom(skinnedFrame(), mVertsPerFrame, list, surfaceKey);
}

void TSSkinMesh::getFeatures(S32 frame, const MatrixF& mat, const Point3F& n, ConvexFeature* cf,
                             const TSMaterialList* materials)
{
   getFeaturesFrom(skinnedFrame(), mVertsPerFrame, mat, cf);
}

void TSSkinMesh::support(S32 frame, const Point3F& v, F32* currMaxDP, Point3F* currSupport)
{
   supportFrom(skinnedFrame(), mVertsPerFrame, v, currMaxDP, currSupport);
}

bool TSSkinMesh::castRay(S32 frame, const Point3F& start, const Point3F& end, RayInfo* rayInfo)
{
   const Point3F* verts = skinnedFrame();
   if (!verts)
      return false;
   Vector<Point3F> normals;
   Vector<F32> constants;
   S32 perFrame = 0;
   // The hull is built from a single frame into local arrays, since a hull kept from an earlier
   // call would belong to another pose.
   buildHullFrom(verts, 1, normals, constants, nullptr, perFrame);
   return castRayThrough(normals.address(), constants.address(), perFrame, start, end, rayInfo);
}

void TSSkinMesh::computeBounds(const MatrixF& transform, Box3F& bounds, S32 frame, Point3F* center,
                               F32* radius) const
{
   boundsOf(mInitialVerts.address(), S32(mInitialVerts.size()), transform, bounds, center, radius);
}

void TSSkinMesh::assemble(TSMeshAssembly& in)
{
   assembleStandard(in, in.useTriangles);
   TSShapeAlloc& alloc = in.alloc;
   const S32 numInitial = alloc.get32("initial vertex count");
   mInitialVerts = takeArray(in, numInitial, &TSMeshArrays::initialVerts, "initial vertices");
   mInitialNorms = takeArray(in, numInitial, &TSMeshArrays::initialNorms, "initial normals");
   // The result is dropped: the floating point normals are already taken, and the call only
   // accounts for the encoded bytes that writeAssembly emits under the same two conditions.
   if (alloc.getVersion() >= 22 && mParentMesh < 0)
      alloc.getPointer8(numInitial, "encoded initial normals");
   const S32 numTransforms = alloc.get32("initial transform count");
   mInitialTransforms = takeArray(in, numTransforms, &TSMeshArrays::initialTransforms, "initial transforms");
   const S32 numWeights = alloc.get32("weight count");
   mVertexIndex = takeArray(in, numWeights, &TSMeshArrays::vertexIndex, "vertex indices");
   mBoneIndex = takeArray(in, numWeights, &TSMeshArrays::boneIndex, "bone indices");
   mWeight = takeArray(in, numWeights, &TSMeshArrays::weight, "weights");
   const S32 numNodes = alloc.get32("bone node count");
   mNodeIndex = takeArray(in, numNodes, &TSMeshArrays::nodeIndex, "bone nodes");
   alloc.checkGuard();
   // This needs the initial vertices taken above, so it waits until they are in place and is left
   // out of the counting pass and after a failed read.
   if (alloc.getVersion() < 19 && !alloc.isCounting() && alloc.ok())
      computeBounds(MatrixF(true), mBounds, -1, &mCenter, &mRadius);
}

void TSSkinMesh::writeAssembly(TSShapeAlloc& out) const
{
   writeStandard(out);
   // A mesh with a parent writes its counts but none of the arrays.
   const bool own = mParentMesh < 0;
   out.set32(S32(mInitialVerts.size()));
   if (own)
   {
      // Lengths are in 32-bit words: 10 points take 30, and a matrix further down takes 16.
      out.copyToBuffer32(mInitialVerts.address(), mInitialVerts.size() * 3);
      out.copyToBuffer32(mInitialNorms.address(), mInitialNorms.size() * 3);
      if (out.getVersion() >= 22)
         for (const Point3F& n : mInitialNorms)
            out.set8(S8(encodeNormal(n)));
   }
   out.set32(S32(mInitialTransforms.size()));
   if (own)
      out.copyToBuffer32(mInitialTransforms.address(), mInitialTransforms.size() * 16);
   out.set32(S32(mVertexIndex.size()));
   if (own)
   {
      out.copyToBuffer32(mVertexIndex.address(), mVertexIndex.size());
      out.copyToBuffer32(mBoneIndex.address(), mBoneIndex.size());
      out.copyToBuffer32(mWeight.address(), mWeight.size());
   }
   out.set32(S32(mNodeIndex.size()));
   if (own)
      out.copyToBuffer32(mNodeIndex.address(), mNodeIndex.size());
   out.setGuard();
}

void TSSkinMesh::recordArrays(TSMeshArrays& arrays) const
{
   // Fills the fields that assemble names in its takeArray calls, after the parent class has
   // recorded its own.
   Parent::recordArrays(arrays);
   arrays.initialVerts = mInitialVerts;
   arrays.initialNorms = mInitialNorms;
   arrays.initialTransforms = mInitialTransforms;
   arrays.vertexIndex = mVertexIndex;
   arrays.boneIndex = mBoneIndex;
   arrays.weight = mWeight;
   arrays.nodeIndex = mNodeIndex;
}
