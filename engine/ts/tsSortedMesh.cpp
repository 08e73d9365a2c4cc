/*
 * Loads and saves a mesh made of plane-linked clusters, and counts the polygons along one chain of
 * them. takeCounted and writeCounted share one layout, a count followed by its values, so assemble
 * and writeAssembly have to go through the arrays in the same order.
 */
#include "ts/tsSortedMesh.h"

#include "ts/tsShapeAlloc.h"

namespace
{
template <class T> TSFixedArray<T> takeCounted(TSShapeAlloc& alloc, const char* what)
{
   const S32 count = alloc.get32(what);
   // The length is converted to 32-bit words: 3 clusters of 32 bytes take 3 * 8 = 24. The 64-bit
   // product keeps a large count from overflowing.
   return TSFixedArray<T>(reinterpret_cast<T*>(alloc.copyToShape32(S64(count) * (sizeof(T) / 4), what, true)),
                          U32(count));
}

template <class T> void writeCounted(TSShapeAlloc& out, const TSFixedArray<T>& array)
{
   out.set32(S32(array.size()));
   out.copyToBuffer32(array.address(), array.size() * (sizeof(T) / 4));
}
} // namespace

S32 TSSortedMesh::getNumPolys() const
{
   if (mClusters.empty())
      return 0;
   S32 count = 0;
   // The reader refused cyclic cluster links; the bound keeps the walk finite regardless.
   U32 steps = 0;
   for (S32 c = 0; c >= 0 && U32(c) < mClusters.size() && steps <= mClusters.size(); c = mClusters[U32(c)].frontCluster)
   {
      steps++;
      const Cluster& cluster = mClusters[U32(c)];
      // A strip of 5 indices adds 5 - 2 = 3. A primitive index outside the array ends this
      // cluster's run.
      for (S32 p = cluster.startPrimitive; p < cluster.endPrimitive && p >= 0 && U32(p) < mPrimitives.size(); p++)
         count += S32(mPrimitives[U32(p)].numElements) - 2;
   }
   return count;
}

void TSSortedMesh::assemble(TSMeshAssembly& in)
{
   assembleStandard(in, false);
   TSShapeAlloc& alloc = in.alloc;
   mClusters = takeCounted<Cluster>(alloc, "clusters");
   mStartCluster = takeCounted<S32>(alloc, "start clusters");
   mFirstVerts = takeCounted<S32>(alloc, "first vertices");
   mNumVerts = takeCounted<S32>(alloc, "vertex counts");
   mFirstTVerts = takeCounted<S32>(alloc, "first texture coordinates");
   mAlwaysWriteDepth = alloc.get32("always write depth") != 0;
   alloc.checkGuard();
}

void TSSortedMesh::writeAssembly(TSShapeAlloc& out) const
{
   writeStandard(out);
   writeCounted(out, mClusters);
   writeCounted(out, mStartCluster);
   writeCounted(out, mFirstVerts);
   writeCounted(out, mNumVerts);
   writeCounted(out, mFirstTVerts);
   out.set32(mAlwaysWriteDepth ? 1 : 0);
   out.setGuard();
}
