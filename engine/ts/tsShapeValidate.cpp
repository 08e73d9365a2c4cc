// The checks between assembly and init: everything a later reader of the shape indexes with
// must lie inside what it indexes (in 64-bit arithmetic), so that no valid-looking file can
// send a query, an animation or a draw outside an array.
#include "ts/tsShapeReader.h"

#include "ts/tsDecalMesh.h"
#include "ts/tsMaterialList.h"
#include "ts/tsSkinMesh.h"
#include "ts/tsSortedMesh.h"
#include <cmath>

namespace
{
/// Whether [first, first + count) lies in [0, size).
bool inside(S64 first, S64 count, U64 size) { return first >= 0 && count >= 0 && U64(first + count) <= size; }

/// The most pictures a billboard detail may take, and the most memory they may fill.
const U64 MaxBillboardPictures = 1024;
// Four bytes a pixel: at dimension 128 a picture takes 65536 bytes, so 1024 pictures fill this
// limit exactly. Larger pictures reach it before the picture limit.
const U64 MaxBillboardBytes = 64ull << 20;
} // namespace

// The order is part of the contract: && stops at the first failure, and later checks index without
// testing again what earlier ones proved. validateDecals relies on validateRanges for object and
// mesh indices and on validateSequences for the key runs it reads, so it must stay behind both.
bool TSShapeReader::validate()
{
   return validateNodes() && validateRanges() && validateSequences() && validateMeshes() && validateDecals() &&
          validateBillboards() && validateIfl();
}

// Requires a parent to come before its child in the list, which rules out cycles and lets a single
// forward pass meet parents first.
bool TSShapeReader::validateNodes()
{
   const TSShape& s = mShape;
   for (U32 i = 0; i < s.nodes.size(); i++)
   {
      const S32 parent = s.nodes[i].parentIndex;
      // Node 3 may have parent -1 (a root), 0, 1 or 2; its own index or a later one is refused.
      if (parent < -1 || parent >= S32(i))
         return fail("node %u has parent %d, not in [-1, %u)", i, parent, i);
      if (parent < 0)
         continue;
      // A parent lies in the child's own sub-shape.
      for (U32 sub = 0; sub < s.subShapeFirstNode.size(); sub++)
      {
         // The sub-shape ranges are not checked until validateRanges, so they are only compared
         // here, not indexed with. The 64-bit sum cannot wrap, and a negative count just makes a
         // range that holds no node.
         const S64 first = s.subShapeFirstNode[sub], end = first + s.subShapeNumNodes[sub];
         // With a sub-shape of nodes 4 to 6, node 5 on parent 2 is refused although 2 comes before
         // 5. A node that lies in no sub-shape has only the order rule to meet.
         if (S64(i) >= first && S64(i) < end && (parent < first || parent >= end))
            return fail("node %u has parent %d outside its sub-shape %u", i, parent, sub);
      }
   }
   return true;
}

// Proves the name indices and the first-plus-count ranges of the record lists. The later checks
// use these as plain array indices, so a new index field that they read needs its test here.
bool TSShapeReader::validateRanges()
{
   const TSShape& s = mShape;
   const U64 names = s.names.size();
   // Gives true for a usable name, otherwise records the failure and gives false, so callers only
   // have to return. The what and i arguments serve the message alone.
   const auto named = [&](S32 index, const char* what, U32 i) {
      return (index >= 0 && U64(index) < names) || fail("%s %u has name index %d of %llu names", what, i, index,
                                                        (unsigned long long)names);
   };
   if (s.objects.size() > U32(TSShape::MaxRecords))
      return fail("more than 192 objects (%u)", s.objects.size());
   for (U32 i = 0; i < s.nodes.size(); i++)
      if (!named(s.nodes[i].nameIndex, "node", i))
         return false;
   for (U32 i = 0; i < s.objects.size(); i++)
   {
      const TSShape::Object& o = s.objects[i];
      if (!named(o.nameIndex, "object", i))
         return false;
      // An object without meshes may carry any start, even the -1 that shiftIndex gives for a sum
      // outside S32, because the start is then not used. A negative count is not excused: inside
      // refuses it.
      if (!inside(o.startMeshIndex, o.numMeshes, s.meshes.size()) && o.numMeshes != 0)
         return fail("object %u meshes %d + %d outside the %u meshes", i, o.startMeshIndex, o.numMeshes, s.meshes.size());
      // Node -1 is accepted and means no node. The node count is cast to S32 because an unsigned
      // comparison would turn -1 into a huge index and refuse it.
      if (o.numMeshes < 0 || o.nodeIndex < -1 || o.nodeIndex >= S32(s.nodes.size()))
         return fail("object %u range: %d meshes on node %d", i, o.numMeshes, o.nodeIndex);
   }
   for (U32 i = 0; i < s.decals.size(); i++)
   {
      const TSShape::Decal& d = s.decals[i];
      if (!named(d.nameIndex, "decal", i))
         return false;
      // The same allowance for an empty mesh run, but the object index has no "none" value:
      // validateDecals looks up the target object of each decal without a further test.
      if ((!inside(d.startMeshIndex, d.numMeshes, s.meshes.size()) && d.numMeshes != 0) || d.numMeshes < 0 ||
          d.objectIndex < 0 || d.objectIndex >= S32(s.objects.size()))
         return fail("decal %u range: meshes %d + %d on object %d", i, d.startMeshIndex, d.numMeshes, d.objectIndex);
   }
   for (U32 i = 0; i < s.iflMaterials.size(); i++)
      if (!named(s.iflMaterials[i].nameIndex, "frame-list material", i))
         return false;
   // Unlike the mesh runs, an empty range gets no exemption here. A first index equal to the array
   // size passes with count 0 (5 + 0 in 5 nodes), while -1 is refused even with count 0.
   for (U32 i = 0; i < s.subShapeFirstNode.size(); i++)
      if (!inside(s.subShapeFirstNode[i], s.subShapeNumNodes[i], s.nodes.size()) ||
          !inside(s.subShapeFirstObject[i], s.subShapeNumObjects[i], s.objects.size()) ||
          !inside(s.subShapeFirstDecal[i], s.subShapeNumDecals[i], s.decals.size()))
         return fail("sub-shape %u range outside the nodes, objects or decals", i);
   for (U32 i = 0; i < s.details.size(); i++)
   {
      const TSShape::Detail& d = s.details[i];
      if (!named(d.nameIndex, "detail", i))
         return false;
      // Only the upper bound is tested, since a negative sub-shape marks a billboard detail, which
      // validateBillboards handles.
      if (d.subShapeNum >= S32(s.subShapeFirstNode.size()))
         return fail("detail %u sub-shape %d of %u sub-shapes", i, d.subShapeNum, s.subShapeFirstNode.size());
      // The sign matters only for a detail with a sub-shape. A billboard packs bit fields into the
      // same number, and its top bit, the poles flag, makes a valid value negative.
      if (d.subShapeNum >= 0 && d.objectDetailNum < 0)
         return fail("detail %u object detail %d below 0", i, d.objectDetailNum);
   }
   if (s.smallestVisibleDL < -1 || s.smallestVisibleDL >= S32(s.details.size()))
      return fail("smallest visible detail %d of %u details", s.smallestVisibleDL, s.details.size());
   // The state lists begin with one default per object or decal, so they may not be shorter than
   // those lists. Entries beyond the defaults are sequence keys, whose runs validateSequence
   // measures.
   if (s.objectStates.size() < s.objects.size() || s.decalStates.size() < s.decals.size())
      return fail("fewer object or decal states (%u, %u) than objects or decals (%u, %u)", s.objectStates.size(),
                  s.decalStates.size(), s.objects.size(), s.decals.size());
   for (U32 i = 0; i < s.sequences.size(); i++)
      if (!named(s.sequences[i].nameIndex, "sequence", i))
         return false;
   return true;
}

bool TSShapeReader::validateSequences()
{
   for (U32 i = 0; i < mShape.sequences.size(); i++)
      if (!validateSequence(mShape.sequences[i], i))
         return false;
   return true;
}

// Works from members to keys to arrays: the sets must name existing members, then the key count
// must be usable, and only then is members x keys compared with the arrays.
bool TSShapeReader::validateSequence(const TSShape::Sequence& q, U32 i)
{
   const TSShape& s = mShape;
   // Pairs each member set with the list its members index, so that one loop tests them all. A new
   // kind of member needs a row here as well as a key check below.
   const struct
   {
      const TSMemberSet& set;
      U32 count;
      const char* what;
   } sets[] = {{q.rotationMatters, s.nodes.size(), "rotation"},     {q.translationMatters, s.nodes.size(), "translation"},
               {q.scaleMatters, s.nodes.size(), "scale"},           {q.visMatters, s.objects.size(), "visibility"},
               {q.frameMatters, s.objects.size(), "frame"},         {q.matFrameMatters, s.objects.size(), "material frame"},
               {q.decalMatters, s.decals.size(), "decal"},          {q.iflMatters, s.iflMaterials.size(), "frame-list"}};
   bool anyMembers = false;
   for (const auto& m : sets)
   {
      // end() is one past the highest member: with 4 nodes, a set holding node 4 has end 5 and is
      // refused, the message naming member 4.
      if (m.set.end() > m.count)
         return fail("sequence %u: %s member %u at or above its count %u", i, m.what, m.set.end() - 1, m.count);
      anyMembers = anyMembers || !m.set.isEmpty();
   }
   // Widened to 64 bits so that the member-times-key products below cannot overflow.
   const S64 keys = q.numKeyframes;
   // Zero keys are accepted only when all the sets are empty, as in a sequence that has just
   // ground frames or triggers.
   if (keys < 0 || (anyMembers && keys == 0))
      return fail("sequence %u has members but %lld keys", i, (long long)keys);
   // isfinite refuses NaN and the infinities, the comparison refuses zero and negative durations.
   if (!std::isfinite(q.duration) || !(q.duration > 0.0f))
      return fail("sequence %u duration %g is not finite and above 0", i, double(q.duration));
   if (q.flags & ~U32(TSShape::Sequence::AllFlags))
      return fail("sequence %u has bad flags 0x%x", i, q.flags);
   // The keys of a set form one run of members x keys entries from base: 3 members with 10 keys at
   // base 20 need an array of at least 50. A run of no entries passes whatever its base, as
   // nothing reads it.
   const auto keysFit = [&](const TSMemberSet& set, S64 base, U64 size, const char* what) {
      const S64 count = S64(set.count()) * keys;
      return !count || inside(base, count, size) ||
             fail("sequence %u: %s keys %lld + %lld past their array of %llu", i, what, (long long)base,
                  (long long)count, (unsigned long long)size);
   };
   // The decal run proved here is what allows validateDecals to read the key states without
   // testing its index.
   if (!keysFit(q.rotationMatters, q.baseRotation, s.nodeRotations.size(), "rotation") ||
       !keysFit(q.translationMatters, q.baseTranslation, s.nodeTranslations.size(), "translation") ||
       !keysFit(q.objectMatters(), q.baseObjectState, s.objectStates.size(), "object state") ||
       !keysFit(q.decalMatters, q.baseDecalState, s.decalStates.size(), "decal state"))
      return false;
   if (!q.scaleMatters.isEmpty())
   {
      // The first flag set, in this order, chooses the array. An arbitrary scale needs a rotation
      // and a factor at the same index, so the shorter array is the limit. With none of the flags
      // the size is 0, which refuses any scale members.
      const U64 size = q.testFlags(TSShape::Sequence::UniformScale)  ? s.nodeUniformScales.size()
                       : q.testFlags(TSShape::Sequence::AlignedScale) ? s.nodeAlignedScales.size()
                       : q.testFlags(TSShape::Sequence::ArbitraryScale)
                          ? getMin(s.nodeArbitraryScaleRots.size(), s.nodeArbitraryScaleFactors.size())
                          : 0;
      if (!keysFit(q.scaleMatters, q.baseScale, size, "scale"))
         return false;
   }
   // Only positive counts are caught here; a negative one falls through to the range check below,
   // which refuses it.
   if ((mVersion == 22 || mVersion == 23) && q.numGroundFrames > 0)
      return fail("sequence %u has ground frames in a version %d file", i, mVersion);
   // Translation and rotation are read with the same frame index, so the run must fit both arrays.
   // Testing != 0 instead of > 0 sends a negative count into inside, where it fails.
   if (q.numGroundFrames != 0 &&
       (!inside(q.firstGroundFrame, q.numGroundFrames, s.groundTranslations.size()) ||
        !inside(q.firstGroundFrame, q.numGroundFrames, s.groundRotations.size())))
      return fail("sequence %u ground frames %d + %d outside their arrays", i, q.firstGroundFrame, q.numGroundFrames);
   if (q.numTriggers != 0 && !inside(q.firstTrigger, q.numTriggers, s.triggers.size()))
      return fail("sequence %u triggers %d + %d outside the %u triggers", i, q.firstTrigger, q.numTriggers,
                  s.triggers.size());
   return true;
}

// Null entries are legal, as assembly leaves them for absent or skipped meshes. Decal meshes are
// left to validateDecals, because their indices refer to the vertices of another object's mesh.
bool TSShapeReader::validateMeshes()
{
   for (U32 i = 0; i < mShape.meshes.size(); i++)
      if (const TSMesh* mesh = mShape.meshes[i])
         if (mesh->getMeshType() != TSMesh::DecalMeshType && !validateMesh(*mesh, i))
            return false;
   return true;
}

bool TSShapeReader::validateMesh(const TSMesh& m, U32 i)
{
   // Clamped before the cast so that a negative count does not become a huge unsigned one; the
   // next test then refuses the negative count itself.
   const U64 vpf = U64(m.mVertsPerFrame < 0 ? 0 : m.mVertsPerFrame);
   if (m.mVertsPerFrame < 0 || m.mNumFrames < 0 || m.mNumMatFrames < 0)
      return fail("mesh %u: %d frames, %d material frames, %d vertices per frame", i, m.mNumFrames, m.mNumMatFrames,
                  m.mVertsPerFrame);
   // Indices are 16 bits wide and cannot address a vertex beyond 65535.
   if (m.mVertsPerFrame > TSMesh::MaxVertsPerFrame)
      return fail("mesh %u has %d vertices per frame, more than 65536", i, m.mVertsPerFrame);
   // Frames lie one after another: 4 frames of 100 vertices need 400 vertices and at least as many
   // normals, and 2 material frames need 200 texture coordinates. A mesh with no texture
   // coordinates at all is accepted.
   if (U64(m.mNumFrames) * vpf > m.mVerts.size() || m.mNorms.size() < m.mVerts.size() ||
       (!m.mTVerts.empty() && U64(m.mNumMatFrames) * vpf > m.mTVerts.size()))
      return fail("mesh %u arrays short of %d frames x %d vertices per frame", i, m.mNumFrames, m.mVertsPerFrame);
   // An index counts from the start of a frame, so its limit is the vertices of one frame and not
   // the whole array. With 0 vertices per frame any index is refused.
   for (U16 index : m.mIndices)
      if (index >= vpf)
         return fail("mesh %u index %u at or above its %d vertices per frame", i, index, m.mVertsPerFrame);
   // Without a material list the count is 0, so only primitives flagged NoMaterial can pass.
   const U32 materials = mShape.materialList ? mShape.materialList->size() : 0;
   for (const TSMesh::Primitive& p : m.mPrimitives)
      if (!(p.matIndex & TSMesh::Primitive::NoMaterial) && (p.matIndex & TSMesh::Primitive::MaterialMask) >= materials)
         return fail("mesh %u material %u at or above the %u materials", i, p.matIndex & TSMesh::Primitive::MaterialMask,
                     materials);
   // The list may be shorter than a frame but not longer, and the values in it must also be
   // vertices of the frame.
   if (m.mMergeIndices.size() > vpf)
      return fail("mesh %u has %u merge indices for %d vertices per frame", i, m.mMergeIndices.size(), m.mVertsPerFrame);
   for (U16 index : m.mMergeIndices)
      if (index >= vpf)
         return fail("mesh %u merge index %u out of range", i, index);
   if (m.getMeshType() == TSMesh::SkinMeshType)
   {
      const TSSkinMesh& skin = static_cast<const TSSkinMesh&>(m);
      const U32 initial = skin.mInitialVerts.size();
      // A bone needs both a node and an initial transform, so the shorter list sets how many bones
      // there are.
      const U32 bones = getMin(skin.mNodeIndex.size(), skin.mInitialTransforms.size());
      if (skin.mInitialNorms.size() != initial || vpf > initial)
         return fail("mesh %u skin of %u initial vertices, %u normals, %d vertices per frame", i, initial,
                     skin.mInitialNorms.size(), m.mVertsPerFrame);
      for (U32 w = 0; w < skin.mVertexIndex.size(); w++)
         if (skin.mVertexIndex[w] < 0 || U32(skin.mVertexIndex[w]) >= initial || skin.mBoneIndex[w] < 0 ||
             U32(skin.mBoneIndex[w]) >= bones)
            return fail("mesh %u skin weight %u: vertex %d or bone %d out of range", i, w, skin.mVertexIndex[w],
                        skin.mBoneIndex[w]);
      // A bone must have a real node; the -1 that an object may carry is refused here.
      for (S32 node : skin.mNodeIndex)
         if (node < 0 || node >= S32(mShape.nodes.size()))
            return fail("mesh %u skin bone on node %d of %u", i, node, mShape.nodes.size());
   }
   // Kept after the common checks, because the sorted check casts the frame counts to unsigned and
   // needs them to be non-negative.
   if (m.getMeshType() == TSMesh::SortedMeshType)
      return validateSortedMesh(static_cast<const TSSortedMesh&>(m), i);
   return true;
}

bool TSShapeReader::validateSortedMesh(const TSSortedMesh& m, U32 i)
{
   const S32 clusters = S32(m.mClusters.size());
   for (S32 c = 0; c < clusters; c++)
   {
      const TSSortedMesh::Cluster& cluster = m.mClusters[U32(c)];
      // endPrimitive is one past the last, so it may equal the primitive count, and start equal to
      // end is an empty cluster. A link of -1 leads nowhere.
      if (cluster.startPrimitive < 0 || cluster.startPrimitive > cluster.endPrimitive ||
          U32(cluster.endPrimitive) > m.mPrimitives.size() || cluster.frontCluster < -1 ||
          cluster.frontCluster >= clusters || cluster.backCluster < -1 || cluster.backCluster >= clusters)
         return fail("mesh %u cluster %d out of range", i, c);
   }
   // Every walk ends: the cluster links hold no cycle (a depth-first search over both links).
   Vector<U8> state; // 0 unseen, 1 on the path, 2 done
   state.setSize(U32(clusters));
   for (U8& v : state)
      v = 0;
   // An explicit stack replaces recursion, so a long chain of clusters cannot exhaust the call
   // stack. path and edge grow and shrink together; edge counts how many of the cluster's two
   // links have been followed.
   Vector<S32> path;
   Vector<U8> edge;
   // Each cluster not yet seen starts a search, so a cycle is found even where no frame's start
   // cluster leads to it.
   for (S32 root = 0; root < clusters; root++)
   {
      if (state[U32(root)])
         continue;
      path.push_back(root);
      edge.push_back(0);
      state[U32(root)] = 1;
      while (!path.empty())
      {
         const S32 c = path.last();
         if (edge.last() == 2)
         {
            state[U32(c)] = 2;
            path.pop_back();
            edge.pop_back();
            continue;
         }
         // The count rises as the link is taken: 0 follows the front link, 1 the back link, and at
         // 2 the cluster is finished above.
         const S32 next = edge.last()++ == 0 ? m.mClusters[U32(c)].frontCluster : m.mClusters[U32(c)].backCluster;
         // A finished cluster reached again is shared, not cyclic. Skipping it keeps the work
         // proportional to the number of clusters.
         if (next < 0 || state[U32(next)] == 2)
            continue;
         // If cluster 0 has front 1 and cluster 1 has back 0, the path is 0, 1 when 0 is met again
         // still in state 1, and the mesh is refused.
         if (state[U32(next)] == 1)
            return fail("mesh %u clusters are cyclic at cluster %d", i, next);
         state[U32(next)] = 1;
         path.push_back(next);
         edge.push_back(0);
      }
   }
   const U32 frames = U32(m.mNumFrames);
   // Texture coordinate starts must cover both the vertex frames and the material frames, hence
   // the larger of the two counts.
   if (m.mStartCluster.size() < frames || m.mFirstVerts.size() < frames || m.mNumVerts.size() < frames ||
       m.mFirstTVerts.size() < getMax(frames, U32(m.mNumMatFrames)))
      return fail("mesh %u sorted frame lists shorter than its frames", i);
   // Sorted frames may differ in size, so the smallest one limits the shared index list: with
   // frames of 30 and 20 vertices, indices must stay below 20.
   U32 fewestVerts = 0xFFFFFFFF;
   for (U32 f = 0; f < frames; f++)
   {
      if (m.mStartCluster[f] < -1 || m.mStartCluster[f] >= clusters ||
          !inside(m.mFirstVerts[f], m.mNumVerts[f], m.mVerts.size()))
         return fail("mesh %u sorted frame %u out of range", i, f);
      // The cast is sound because inside has just refused a negative count.
      fewestVerts = getMin(fewestVerts, U32(m.mNumVerts[f]));
   }
   // Indices stay below fewestVerts, so that many coordinates from each start are enough. When the
   // mesh has no texture coordinates, the only start that passes is 0.
   for (U32 t = 0; t < m.mFirstTVerts.size(); t++)
      if (!inside(m.mFirstTVerts[t], m.mTVerts.empty() ? 0 : fewestVerts, m.mTVerts.size()))
         return fail("mesh %u first texture coordinate %d out of range", i, m.mFirstTVerts[t]);
   for (U16 index : m.mIndices)
      if (frames && index >= fewestVerts)
         return fail("mesh %u index %u past a frame's vertices", i, index);
   return true;
}

// Checks the decal meshes together with the object they lie on, then the states that select their
// frames. Indexes objects, meshes and key states directly, on the strength of the earlier checks.
bool TSShapeReader::validateDecals()
{
   const TSShape& s = mShape;
   const U32 materials = s.materialList ? s.materialList->size() : 0;
   // Each decal's state values: its default, then its keys in the sequences that animate it.
   Vector<S32> fewestFrames;
   fewestFrames.setSize(s.decals.size());
   for (U32 d = 0; d < s.decals.size(); d++)
   {
      const TSShape::Decal& decal = s.decals[d];
      const TSShape::Object& target = s.objects[U32(decal.objectIndex)];
      // Starts at the largest S32 so that the first mesh sets it; a decal with no meshes keeps
      // this value and its states have practically no upper limit.
      fewestFrames[d] = 0x7FFFFFFF;
      for (S32 j = 0; j < decal.numMeshes; j++)
      {
         const TSMesh* any = s.meshes[U32(decal.startMeshIndex + j)];
         if (!any)
            continue;
         if (any->getMeshType() != TSMesh::DecalMeshType)
            return fail("decal %u mesh %d is not a decal mesh", d, j);
         const TSDecalMesh& mesh = static_cast<const TSDecalMesh&>(*any);
         S32 previous = 0;
         for (S32 start : mesh.mStartPrimitive)
         {
            // Starts may repeat but not fall: 0, 4, 4, 9 passes with 9 primitives, 0, 5, 4 does
            // not. As previous begins at 0, a negative start fails too, before the cast can
            // matter.
            if (start < previous || U32(start) > mesh.mPrimitives.size())
               return fail("decal %u start primitives decreasing or out of range (%d)", d, start);
            previous = start;
         }
         // The two planes are required to match one for one only from version 19 on; for older
         // files the lists are not compared.
         if (s.readVersion >= 19 &&
             (mesh.mTexGenS.size() != mesh.mStartPrimitive.size() || mesh.mTexGenT.size() != mesh.mStartPrimitive.size()))
            return fail("decal %u planes do not match its frames", d);
         if (mesh.mMaterialIndex < 0 || U32(mesh.mMaterialIndex) >= materials)
            return fail("decal %u material %d of %u", d, mesh.mMaterialIndex, materials);
         for (const TSMesh::Primitive& p : mesh.mPrimitives)
            if (U32(p.start) + p.numElements > mesh.mIndices.size())
               return fail("decal %u primitive past its indices", d);
         // Mesh j of the decal lies on mesh j of its object and indexes that mesh's vertices.
         // Where the target has no mesh, there is nothing to compare the indices with.
         const TSMesh* targetMesh = s.getObjectMesh(target, j);
         const U32 targetVerts = targetMesh ? U32(getMax(targetMesh->mVertsPerFrame, 0)) : 0;
         for (U16 index : mesh.mIndices)
            if (targetMesh && index >= targetVerts)
               return fail("decal %u index %u past its target's vertices", d, index);
         // One state picks the frame for all meshes of the decal, so the mesh with the fewest
         // frames sets the limit.
         fewestFrames[d] = getMin(fewestFrames[d], S32(mesh.mStartPrimitive.size()));
      }
   }
   // A decal with meshes of 6 and 4 frames accepts states -1 to 3; -1 selects no frame.
   const auto stateFits = [&](U32 decal, S32 state) {
      return (state >= -1 && state < fewestFrames[decal]) ||
             fail("decal %u state %d out of range of its %d frames", decal, state, fewestFrames[decal]);
   };
   for (U32 d = 0; d < s.decals.size(); d++)
      if (!stateFits(d, s.decalStates[d]))
         return false;
   for (const TSShape::Sequence& q : s.sequences)
   {
      U32 m = 0;
      // m is the place of decal d within the set, not its index. Keys are member-major: with base
      // 12, decals 1 and 4 and 5 keys, key 2 of decal 4 is entry 12 + 1 x 5 + 2 = 19.
      for (U32 d = q.decalMatters.first(); d < TSMemberSet::Capacity; d = q.decalMatters.next(d), m++)
         for (S32 k = 0; k < q.numKeyframes; k++)
            if (!stateFits(d, s.decalStates[U32(q.baseDecalState + S64(m) * q.numKeyframes + k)]))
               return false;
   }
   return true;
}

bool TSShapeReader::validateBillboards()
{
   const TSShape& s = mShape;
   for (U32 i = 0; i < s.details.size(); i++)
   {
      const TSShape::Detail& d = s.details[i];
      if (d.subShapeNum >= 0)
         continue;
      // Unpacked as unsigned so that the shifts bring in no sign bits. From the lowest bit: 7 bits
      // of equator views, 6 of rings, then from bit 19 4 bits of pictured detail, 8 of dimension
      // and the poles flag.
      const U32 bits = U32(d.objectDetailNum);
      const U64 equator = bits & 0x7F, rings = (bits >> 7) & 0x3F, pictured = (bits >> 19) & 0xF;
      const U64 dimension = (bits >> 23) & 0xFF;
      const bool poles = (bits >> 31) != 0;
      if (!equator || !dimension)
         return fail("billboard detail %u with %llu equator views and dimension %llu", i, (unsigned long long)equator,
                     (unsigned long long)dimension);
      // The pictured detail must have a sub-shape of its own, so a billboard cannot picture itself
      // or another billboard.
      if (pictured >= s.details.size() || s.details[U32(pictured)].subShapeNum < 0)
         return fail("billboard detail %u pictures detail %llu, which is missing or a billboard", i,
                     (unsigned long long)pictured);
      // With 8 equator views, 2 rings and poles this gives 8 x 5 + 2 = 42 pictures; at dimension
      // 64 they take 688128 bytes.
      const U64 pictures = equator * (2 * rings + 1) + (poles ? 2 : 0);
      // Both limits are needed: at dimension 255 only 258 pictures fit the memory, while small
      // pictures would fit in far greater number than 1024.
      if (pictures > MaxBillboardPictures || pictures * dimension * dimension * 4 > MaxBillboardBytes)
         return fail("billboard detail %u takes %llu pictures of %llu pixels", i, (unsigned long long)pictures,
                     (unsigned long long)dimension);
   }
   return true;
}

// Without a material list the count is 0, so a shape that has frame-list materials is refused.
bool TSShapeReader::validateIfl()
{
   const TSShape& s = mShape;
   const U32 materials = s.materialList ? s.materialList->size() : 0;
   for (U32 i = 0; i < s.iflMaterials.size(); i++)
      if (s.iflMaterials[i].materialSlot < 0 || U32(s.iflMaterials[i].materialSlot) >= materials)
         return fail("frame-list material %u slot %d of %u materials", i, s.iflMaterials[i].materialSlot, materials);
   return true;
}
