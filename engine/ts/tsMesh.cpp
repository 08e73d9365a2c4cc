// The mesh's file form (assembly and writing), the primitive conversion and the merge blend.
#include "ts/tsMesh.h"

#include "ts/tsShapeAlloc.h"
#include <cmath>
#include <cstring>

namespace
{
/// The merge regions of every object: saved merge vertices and texture coordinates.
Vector<Point3F> sMergeVerts;
// Both buffers are shared by all meshes, each using the stretch that begins at its
// mMergeBufferStart, and both are resized together.
Vector<Point2F> sMergeTVerts;

/// The F32 as an S32 for the file, truncated; values no S32 holds (or NaN) are clamped (NaN 0).
S32 truncatedInteger(F32 value)
{
   // Only NaN differs from itself. It must be caught before the cast, which is undefined for NaN
   // and for values outside the S32 range.
   if (!(value == value))
      return 0;
   // This is the largest F32 below 2^31; the next one up, 2147483648, no longer fits.
   if (value >= 2147483520.0f)
      return 2147483647;
   if (value <= -2147483648.0f)
      return S32(-2147483647 - 1);
   return S32(value);
}

void writeFloats(TSShapeAlloc& out, const F32* values, U32 n)
{
   for (U32 i = 0; i < n; i++)
      out.setF32(values[i]);
}
} // namespace

TSMesh::~TSMesh() {}

const Point3F* TSMesh::getFrameVerts(S32 frame) const
{
   // The whole frame must lie inside the array: with 10 vertices per frame and 25 stored, frame 1
   // needs 20 and passes, while frame 2 needs 30 and gives null.
   if (frame < 0 || mVertsPerFrame <= 0 || U64(frame + 1) * U64(mVertsPerFrame) > mVerts.size())
      return nullptr;
   return mVerts.address() + U64(frame) * U64(mVertsPerFrame);
}

S32 TSMesh::getNumPolys() const
{
   S32 count = 0;
   // A strip of n indices counts as n - 2 triangles, degenerate ones included, so this can exceed
   // what stripTriangle would accept.
   for (const Primitive& p : mPrimitives)
      count += (p.matIndex & Primitive::TypeMask) == Primitive::Strip ? S32(p.numElements) - 2 : p.numElements / 3;
   return count;
}

bool TSMesh::stripTriangle(const U16* strip, U32 k, U16 out[3])
{
   // Every second triangle of a strip winds the other way, so odd k swaps the first two corners to
   // keep one facing: strip 5 6 7 8 gives (5, 6, 7) and (7, 6, 8). The result is false when two
   // corners share an index, as in the triangles that join strips. The caller must make sure that
   // strip[k + 2] exists.
   if (k & 1)
   {
      out[0] = strip[k + 1];
      out[1] = strip[k];
   }
   else
   {
      out[0] = strip[k];
      out[1] = strip[k + 1];
   }
   out[2] = strip[k + 2];
   return out[0] != out[1] && out[1] != out[2] && out[0] != out[2];
}

// ---- primitive conversion ----

bool TSMesh::convertPrimitives(const S16* pairs, const S32* words, S32 count, const S16* indices, S32 indexCount,
                               bool useTriangles, Primitive* outPrims, U16* outIndices, S32& outPrimCount,
                               S32& outIndexCount, const char*& error)
{
   // Runs once with null outputs to count and again with real ones to fill. What is emitted
   // depends on the input alone, so both passes reach the same counts; keep any new rule
   // independent of the output pointers, or the buffers sized by the first pass will not fit the
   // second.
   outPrimCount = 0;
   outIndexCount = 0;
   const U16* idx = reinterpret_cast<const U16*>(indices);
   U32 runWord = 0;
   bool inRun = false;
   for (S32 i = 0; i < count; i++)
   {
      // The file's signed shorts stand for 0 to 65535: without the U16 cast a stored -1 would
      // widen to 0xFFFFFFFF instead of 65535.
      const U32 start = U16(pairs[2 * i]);
      const U32 n = U16(pairs[2 * i + 1]);
      const U32 word = U32(words[i]);
      if (U64(start) + n > U64(indexCount))
      {
         error = "primitive past the indices";
         return false;
      }
      const U32 kind = word & Primitive::TypeMask;
      if (kind != Primitive::Triangles && kind != Primitive::Strip)
      {
         error = "primitive of kind 2 or 3";
         return false;
      }
      if (!useTriangles)
      {
         // Such a strip holds no triangle, so it leaves no primitive behind.
         if (kind == Primitive::Strip && n < 3)
            continue;
         // A primitive keeps its start in 16 bits, so 65535 is the last start that fits; the check
         // is on the start alone, not on where the indices end.
         if (outIndexCount > 0xFFFF)
         {
            error = "converted primitives past 16-bit starts";
            return false;
         }
         if (outPrims)
         {
            outPrims[outPrimCount].start = U16(outIndexCount);
            outPrims[outPrimCount].numElements = U16(n);
            outPrims[outPrimCount].matIndex = word;
            if (n)
               std::memcpy(outIndices + outIndexCount, idx + start, n * sizeof(U16));
         }
         outPrimCount++;
         outIndexCount += S32(n);
         continue;
      }
      // Triangles: a run of primitives of one material (bits 0-29) shares one list.
      if (!inRun || (runWord & ~Primitive::TypeMask) != (word & ~Primitive::TypeMask))
      {
         if (outIndexCount > 0xFFFF)
         {
            error = "converted primitives past 16-bit starts";
            return false;
         }
         if (outPrims)
         {
            outPrims[outPrimCount].start = U16(outIndexCount);
            outPrims[outPrimCount].numElements = 0;
            // The kind bits are cleared because strips and lists alike are written out as separate
            // triangles.
            outPrims[outPrimCount].matIndex = word & ~Primitive::TypeMask;
         }
         outPrimCount++;
         runWord = word;
         inRun = true;
      }
      // The open run is the last primitive counted, and the block above has made sure that there
      // is one.
      Primitive* run = outPrims ? &outPrims[outPrimCount - 1] : nullptr;
      const auto emit = [&](U16 a, U16 b, U16 c) {
         if (outIndices)
         {
            outIndices[outIndexCount] = a;
            outIndices[outIndexCount + 1] = b;
            outIndices[outIndexCount + 2] = c;
         }
         outIndexCount += 3;
      };
      const S32 before = outIndexCount;
      // The bounds are written k + 3 <= n because n is unsigned and n - 3 would wrap for short
      // input. A list of 7 indices gives two triangles and ignores the seventh. A strip 0 1 2 2 3
      // gives just (0, 1, 2), as its other two triangles repeat an index.
      if (kind == Primitive::Triangles)
         for (U32 k = 0; k + 3 <= n; k += 3)
            emit(idx[start + k], idx[start + k + 1], idx[start + k + 2]);
      else
         for (U32 k = 0; k + 3 <= n; k++)
         {
            U16 tri[3];
            if (stripTriangle(idx + start, k, tri))
               emit(tri[0], tri[1], tri[2]);
         }
      if (run)
      {
         // Several primitives may add to one run, so the sum is checked in 32 bits before it is
         // narrowed to the 16-bit count.
         const S32 total = S32(run->numElements) + (outIndexCount - before);
         if (total > 0xFFFF)
         {
            error = "converted triangle list past 16-bit counts";
            return false;
         }
         run->numElements = U16(total);
      }
   }
   return true;
}

// ---- assembly ----

const TSMeshArrays* TSMesh::parentArrays(TSMeshAssembly& in) const
{
   // The negative test comes first so that the cast to U32 cannot wrap, and the index test rules
   // out the mesh itself and later ones, whose arrays are not yet known.
   if (mParentMesh < 0 || mParentMesh >= in.index || !in.shared[U32(mParentMesh)].recorded)
   {
      in.alloc.fail("parent mesh %d of mesh %d not an earlier mesh", mParentMesh, in.index);
      return nullptr;
   }
   return &in.shared[U32(mParentMesh)];
}

template <class T>
TSFixedArray<T> TSMesh::takeArray(TSMeshAssembly& in, S64 count, const TSFixedArray<T> TSMeshArrays::*member,
                                  const char* what)
{
   // The data comes from one of three places: without a parent it is copied from the file; a kept
   // parent's array is shared, not copied; a skipped parent's array is copied into the shape. The
   // result is empty once the allocator has failed, so callers can go on and test ok() later.
   static_assert(sizeof(T) % 4 == 0, "arrays of whole words");
   constexpr S64 words = sizeof(T) / 4;
   TSShapeAlloc& alloc = in.alloc;
   if (!alloc.ok())
      return {};
   if (count < 0)
   {
      alloc.fail("%s count %lld below 0", what, (long long)count);
      return {};
   }
   if (mParentMesh < 0)
      return TSFixedArray<T>(reinterpret_cast<T*>(alloc.copyToShape32(count * words, what, true)), U32(count));
   const TSMeshArrays* parent = parentArrays(in);
   if (!parent)
      return {};
   const TSFixedArray<T>& from = parent->*member;
   // A smaller count is allowed and gives the front part of the parent's array.
   if (count > S64(from.size()))
   {
      alloc.fail("parent mesh %d too small for the %lld %s of mesh %d", mParentMesh, (long long)count, what, in.index);
      return {};
   }
   // A mesh that is itself being skipped may point at the parent's array wherever that lies, so it
   // needs no copy.
   if (parent->kept || in.skip)
      return TSFixedArray<T>(from.address(), U32(count));
   // The parent was skipped: its arrays are in the file, which goes once the shape is read.
   const S32* source = reinterpret_cast<const S32*>(from.address());
   return TSFixedArray<T>(reinterpret_cast<T*>(alloc.copyFromToShape32(source, count * words)), U32(count));
}

// Every kind of array a mesh reads.
template TSFixedArray<Point3F> TSMesh::takeArray(TSMeshAssembly&, S64, const TSFixedArray<Point3F> TSMeshArrays::*,
                                                 const char*);
// The template's body is in this source file, so a call from another file with an element type not
// listed here would fail to link.
template TSFixedArray<Point2F> TSMesh::takeArray(TSMeshAssembly&, S64, const TSFixedArray<Point2F> TSMeshArrays::*,
                                                 const char*);
template TSFixedArray<MatrixF> TSMesh::takeArray(TSMeshAssembly&, S64, const TSFixedArray<MatrixF> TSMeshArrays::*,
                                                 const char*);
template TSFixedArray<S32> TSMesh::takeArray(TSMeshAssembly&, S64, const TSFixedArray<S32> TSMeshArrays::*, const char*);
template TSFixedArray<F32> TSMesh::takeArray(TSMeshAssembly&, S64, const TSFixedArray<F32> TSMeshArrays::*, const char*);

void TSMesh::assembleStandard(TSMeshAssembly& in, bool useTriangles)
{
   // The order of these calls is the file layout and must match writeStandard step for step,
   // guards included; a value read out of turn shifts everything after it.
   TSShapeAlloc& alloc = in.alloc;
   alloc.checkGuard();
   mNumFrames = alloc.get32("mesh frame count");
   mNumMatFrames = alloc.get32("mesh material frame count");
   mParentMesh = alloc.get32("parent mesh");
   // Nine words hold the box minimum, the box maximum and the centre, three each. Without a
   // pointer the bounds stay as they were.
   if (const S32* box = alloc.getPointer32(9, "mesh bounds"))
   {
      std::memcpy(static_cast<void*>(&mBounds.min), box, 12);
      std::memcpy(static_cast<void*>(&mBounds.max), box + 3, 12);
      std::memcpy(static_cast<void*>(&mCenter), box + 6, 12);
   }
   // The radius is stored as a whole number, so 2.7 written by writeStandard comes back as 2.
   mRadius = F32(alloc.get32("mesh radius"));
   const S32 numVerts = alloc.get32("mesh vertex count");
   mVerts = takeArray(in, numVerts, &TSMeshArrays::verts, "vertices");
   const S32 numTVerts = alloc.get32("mesh texture coordinate count");
   mTVerts = takeArray(in, numTVerts, &TSMeshArrays::tverts, "texture coordinates");
   // Normals have no count of their own: there is one per vertex.
   mNorms = takeArray(in, numVerts, &TSMeshArrays::norms, "normals");
   // Although unused, these bytes must be stepped over to keep the reader in place. A mesh with a
   // parent has none in the file.
   if (alloc.getVersion() >= 22 && mParentMesh < 0)
      alloc.getPointer8(numVerts, "encoded normals"); // the float normals are used

   const S32 numPrims = alloc.get32("primitive count");
   const S16* pairs = alloc.getPointer16(S64(numPrims) * 2, "primitives");
   const S32* words = alloc.getPointer32(numPrims, "primitive materials");
   const S32 numIndices = alloc.get32("index count");
   const S16* indices = alloc.getPointer16(numIndices, "indices");
   // After a failure the pointers above may not cover their counts, so nothing is converted.
   if (alloc.ok())
   {
      // The first conversion only counts, so that shape memory can be taken at the exact size; the
      // second fills it.
      S32 outPrims = 0, outIndices = 0;
      const char* error = nullptr;
      if (!convertPrimitives(pairs, words, numPrims, indices, numIndices, useTriangles, nullptr, nullptr, outPrims,
                             outIndices, error))
         alloc.fail("mesh %d: %s", in.index, error);
      else
      {
         // A primitive is two words: 16-bit start and count, then the 32-bit material.
         Primitive* prims = reinterpret_cast<Primitive*>(alloc.allocShape32(S64(outPrims) * 2));
         U16* out = reinterpret_cast<U16*>(alloc.allocShape16(outIndices));
         // An odd number of 16-bit indices would leave the next 32-bit data misaligned.
         alloc.align32();
         if (prims)
            convertPrimitives(pairs, words, numPrims, indices, numIndices, useTriangles, prims, out, outPrims,
                              outIndices, error);
         mPrimitives.set(prims, U32(outPrims));
         mIndices.set(out, U32(outIndices));
      }
   }
   const S32 numMerge = alloc.get32("merge index count");
   mMergeIndices.set(reinterpret_cast<U16*>(alloc.copyToShape16(numMerge, "merge indices")), U32(numMerge));
   alloc.align32();
   mVertsPerFrame = alloc.get32("vertices per frame");
   mFlags = U32(alloc.get32("mesh flags"));
   alloc.checkGuard();

   // Below version 19 the stored box, centre and radius are replaced by computed ones. This waits
   // until the vertices and the per-frame count are set, and is left out while just counting
   // sizes.
   if (alloc.getVersion() < 19 && !alloc.isCounting() && alloc.ok())
      computeBounds(MatrixF(true), mBounds, -1, &mCenter, &mRadius);
}

void TSMesh::assemble(TSMeshAssembly& in) { assembleStandard(in, in.useTriangles); }

void TSMesh::recordArrays(TSMeshArrays& arrays) const
{
   // These are the arrays a later mesh naming this one as parent can take through takeArray;
   // primitives, indices and merge indices are read by each mesh for itself.
   arrays.verts = mVerts;
   arrays.norms = mNorms;
   arrays.tverts = mTVerts;
}

// ---- writing ----

void TSMesh::writeStandard(TSShapeAlloc& out) const
{
   out.setGuard();
   out.set32(mNumFrames);
   out.set32(mNumMatFrames);
   out.set32(mParentMesh);
   const F32 box[9] = {mBounds.min.x, mBounds.min.y, mBounds.min.z, mBounds.max.x, mBounds.max.y,
                       mBounds.max.z, mCenter.x,      mCenter.y,      mCenter.z};
   writeFloats(out, box, 9);
   out.set32(truncatedInteger(mRadius));
   out.set32(S32(mVerts.size()));
   // A child mesh writes its counts but no vertex data, since the reader takes that from the
   // parent.
   if (mParentMesh < 0)
      out.copyToBuffer32(mVerts.address(), mVerts.size() * 3);
   out.set32(S32(mTVerts.size()));
   if (mParentMesh < 0)
   {
      out.copyToBuffer32(mTVerts.address(), mTVerts.size() * 2);
      out.copyToBuffer32(mNorms.address(), mNorms.size() * 3);
      if (out.getVersion() >= 22)
         for (const Point3F& n : mNorms)
            out.set8(S8(encodeNormal(n)));
   }
   // Two loops are needed because the reader takes all start and count pairs as one 16-bit array
   // and all material words as one 32-bit array.
   out.set32(S32(mPrimitives.size()));
   for (const Primitive& p : mPrimitives)
   {
      out.set16(S16(p.start));
      out.set16(S16(p.numElements));
   }
   for (const Primitive& p : mPrimitives)
      out.set32(S32(p.matIndex));
   out.set32(S32(mIndices.size()));
   out.copyToBuffer16(reinterpret_cast<const S16*>(mIndices.address()), mIndices.size());
   out.set32(S32(mMergeIndices.size()));
   out.copyToBuffer16(reinterpret_cast<const S16*>(mMergeIndices.address()), mMergeIndices.size());
   out.set32(mVertsPerFrame);
   out.set32(S32(mFlags));
   out.setGuard();
}

void TSMesh::writeAssembly(TSShapeAlloc& out) const { writeStandard(out); }

// ---- the normal encoder ----

const Point3F* TSMesh::getNormalTable()
{
   // 256 directions spread evenly over the sphere: equal steps in z, turning by the golden
   // angle from one to the next.
   static const struct Table
   {
      Point3F normals[256];
      Table()
      {
         for (U32 i = 0; i < 256; i++)
         {
            // Takes the middle of each of 256 equal bands, from 0.99609375 at i = 0 to -0.99609375
            // at i = 255, so z never reaches a pole and r stays above 0.
            const F32 z = 1.0f - (2.0f * F32(i) + 1.0f) / 256.0f;
            const F32 r = std::sqrt(1.0f - z * z);
            const F32 angle = 2.3999631f * F32(i);
            normals[i].set(r * std::cos(angle), r * std::sin(angle), z);
         }
      }
   } table;
   return table.normals;
}

U8 TSMesh::encodeNormal(const Point3F& n)
{
   // The largest dot product marks the table direction nearest to n, whose length does not affect
   // the choice. Ties keep the lowest index, so a zero normal gives 0.
   const Point3F* table = getNormalTable();
   U32 best = 0;
   F32 bestDot = mDot(table[0], n);
   for (U32 i = 1; i < 256; i++)
   {
      const F32 dot = mDot(table[i], n);
      if (dot > bestDot)
      {
         bestDot = dot;
         best = i;
      }
   }
   return U8(best);
}

// ---- merge blend ----

void TSMesh::setMergeBlend(S32 frame, S32 matFrame, F32 c)
{
   // The last m vertices of a frame are its merge vertices, and each moves towards the vertex its
   // merge index names: c = 1 leaves it in place, c = 0 puts it on the target. The mesh's own
   // arrays are changed, so restoreMerge must run with the same frames before the next blend,
   // which would otherwise save blended values as the originals.
   const S32 m = S32(mMergeIndices.size());
   Point3F* verts = const_cast<Point3F*>(getFrameVerts(frame));
   if (!m || m > mVertsPerFrame || !verts)
      return;
   const S32 base = mVertsPerFrame - m;
   const U32 start = U32(mMergeBufferStart);
   if (sMergeVerts.size() < start + U32(m))
   {
      sMergeVerts.setSize(start + U32(m));
      sMergeTVerts.setSize(start + U32(m));
   }
   Point2F* tverts = nullptr;
   // Without a complete material frame the positions are still blended and the texture coordinates
   // left alone.
   if (matFrame >= 0 && U64(matFrame + 1) * U64(mVertsPerFrame) <= mTVerts.size())
      tverts = mTVerts.address() + U64(matFrame) * U64(mVertsPerFrame);
   // All originals are saved before any is changed, both for restoreMerge and for the targets
   // below.
   for (S32 k = 0; k < m; k++)
   {
      sMergeVerts[start + k] = verts[base + k];
      if (tverts)
         sMergeTVerts[start + k] = tverts[base + k];
   }
   const F32 rest = 1.0f - c;
   for (S32 k = 0; k < m; k++)
   {
      const S32 target = mMergeIndices[U32(k)];
      // A target at or past base is itself a merge vertex and may already have moved in this loop,
      // so its saved value is used: with 20 vertices and m = 4, base is 16 and target 18 reads
      // slot start + 2.
      const bool ordinary = target < base;
      const Point3F& to = ordinary ? verts[target] : sMergeVerts[start + U32(target - base)];
      // With c = 0.25, a coordinate of 8 and a target of 4 give 8 x 0.25 + 4 x 0.75 = 5.
      verts[base + k] = verts[base + k] * c + to * rest;
      if (tverts)
      {
         const Point2F& tto = ordinary ? tverts[target] : sMergeTVerts[start + U32(target - base)];
         tverts[base + k].x = tverts[base + k].x * c + tto.x * rest;
         tverts[base + k].y = tverts[base + k].y * c + tto.y * rest;
      }
   }
}

void TSMesh::restoreMerge(S32 frame, S32 matFrame)
{
   const S32 m = S32(mMergeIndices.size());
   Point3F* verts = const_cast<Point3F*>(getFrameVerts(frame));
   const U32 start = U32(mMergeBufferStart);
   // Repeats the conditions under which setMergeBlend does nothing, and also stops when the buffer
   // does not reach this mesh's stretch. It cannot tell which frame was saved there, so the caller
   // must pass the one that was blended.
   if (!m || m > mVertsPerFrame || !verts || sMergeVerts.size() < start + U32(m))
      return;
   const S32 base = mVertsPerFrame - m;
   Point2F* tverts = nullptr;
   // The same test as in the blend, so texture coordinates are put back exactly when they were
   // saved.
   if (matFrame >= 0 && U64(matFrame + 1) * U64(mVertsPerFrame) <= mTVerts.size())
      tverts = mTVerts.address() + U64(matFrame) * U64(mVertsPerFrame);
   for (S32 k = 0; k < m; k++)
   {
      verts[base + k] = sMergeVerts[start + k];
      if (tverts)
         tverts[base + k] = sMergeTVerts[start + k];
   }
}
