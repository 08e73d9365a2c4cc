// The shape's records, look-ups and everything init derives from them.
#include "ts/tsShape.h"

#include "core/memStream.h"
#include "platform/platform.h"
#include "ts/tsLastDetail.h"
#include "ts/tsMaterialList.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeInstance.h"

// The casts drop the fraction: 0.5 becomes 16383 and unpacks to about 0.49998. Components must lie
// within -1 to 1, as 1.1 would give 36043, which does not fit an S16.
void TSShape::Quat16::set(const QuatF& q)
{
   x = S16(q.x * 32767.0f);
   y = S16(q.y * 32767.0f);
   z = S16(q.z * 32767.0f);
   w = S16(q.w * 32767.0f);
}

TSMemberSet TSShape::Sequence::objectMatters() const
{
   TSMemberSet all = visMatters;
   all.addAll(frameMatters);
   all.addAll(matFrameMatters);
   return all;
}

void TSShape::Sequence::computeDirtyFlags()
{
   // Starts from zero, so bits already in the record do not survive.
   dirtyFlags = 0;
   if (!rotationMatters.isEmpty() || !translationMatters.isEmpty() || !scaleMatters.isEmpty())
      dirtyFlags |= TransformDirty;
   if (!visMatters.isEmpty())
      dirtyFlags |= VisDirty;
   if (!frameMatters.isEmpty())
      dirtyFlags |= FrameDirty;
   if (!matFrameMatters.isEmpty())
      dirtyFlags |= MatFrameDirty;
   if (!decalMatters.isEmpty())
      dirtyFlags |= DecalDirty;
   if (!iflMatters.isEmpty())
      dirtyFlags |= IflDirty;
}

TSShape::TSShape() {}

TSShape::~TSShape() { freeMemory(); }

void TSShape::freeMemory()
{
   // Absent meshes are null entries, which delete accepts.
   for (TSMesh* mesh : meshes)
      delete mesh;
   meshes.clear();
   for (ConvexHullAccelerator* accelerator : detailCollisionAccelerators)
      delete accelerator;
   detailCollisionAccelerators.clear();
   for (TSLastDetail* billboard : billboardDetails)
      delete billboard;
   billboardDetails.clear();
   delete materialList;
   materialList = nullptr;
   for (char* name : mLocalNames)
      Memory::free(name);
   mLocalNames.clear();
   // Freed last, because the block holds the arrays of the meshes deleted above.
   Memory::free(mMemoryBlock);
   mMemoryBlock = nullptr;
}

// ---- look-ups ----

S32 TSShape::findNode(S32 nameIndex) const
{
   for (U32 i = 0; i < nodes.size(); i++)
      if (nodes[i].nameIndex == nameIndex)
         return S32(i);
   return -1;
}

S32 TSShape::findDetail(S32 nameIndex) const
{
   for (U32 i = 0; i < details.size(); i++)
      if (details[i].nameIndex == nameIndex)
         return S32(i);
   return -1;
}

S32 TSShape::findSequence(S32 nameIndex) const
{
   for (U32 i = 0; i < sequences.size(); i++)
      if (sequences[i].nameIndex == nameIndex)
         return S32(i);
   return -1;
}

const char* TSShape::getName(S32 nameIndex) const
{
   return nameIndex >= 0 && U32(nameIndex) < names.size() && names[U32(nameIndex)] ? names[U32(nameIndex)] : "";
}

S32 TSShape::findName(const char* name) const
{
   if (!name)
      return -1;
   for (U32 i = 0; i < names.size(); i++)
      if (names[i] && Platform::stricmp(names[i], name) == 0)
         return S32(i);
   return -1;
}

S32 TSShape::addName(const char* name)
{
   // A match keeps the spelling already stored: adding "ROOT" where "Root" exists returns the
   // index of "Root".
   const S32 found = findName(name);
   if (found >= 0)
      return found;
   if (StringTable)
      names.push_back(StringTable->insert(name, false));
   else
   {
      // With no string table the shape owns the copy, and freeMemory releases it; interned names
      // are not the shape's to free.
      mLocalNames.push_back(Platform::strdup(name));
      names.push_back(mLocalNames.last());
   }
   return S32(names.size() - 1);
}

TSMesh* TSShape::getObjectMesh(const Object& object, S32 objectDetail) const
{
   if (objectDetail < 0 || objectDetail >= object.numMeshes)
      return nullptr;
   // Added in 64 bits, because a large start index plus the detail could overflow an S32.
   const S64 index = S64(object.startMeshIndex) + objectDetail;
   return index >= 0 && U64(index) < meshes.size() ? meshes[U32(index)] : nullptr;
}

// ---- init ----

void TSShape::init()
{
   // The order of the steps matters. Flags are cleared before initTranslucency adds its bit, and
   // skipped details are redirected before polygons are counted, so that each level counts the
   // meshes it will really draw.
   initNodeChains();
   flags = 0;
   // Keeps the highest scale value found, not a union: sequences with uniform (0x1) and arbitrary
   // (0x4) scale give 0x4.
   for (const Sequence& sequence : sequences)
      flags = getMax(flags, sequence.flags & AnyScale);
   initAlphaBands();
   redirectSkippedDetails();
   initPolyCounts();
   // A repeated init, as after a sequence import, may find accelerators already built. They are
   // dropped, and the null entries let them be built again on request.
   for (ConvexHullAccelerator* accelerator : detailCollisionAccelerators)
      delete accelerator;
   detailCollisionAccelerators.setSize(details.size());
   for (ConvexHullAccelerator*& accelerator : detailCollisionAccelerators)
      accelerator = nullptr;
   initMergeRegions();
   initTranslucency();
}

void TSShape::initNodeChains()
{
   // Children and objects are appended to the end of their chains, so each keeps file order.
   for (Node& node : nodes)
      node.firstObject = node.firstChild = node.nextSibling = -1;
   for (U32 i = 0; i < nodes.size(); i++)
   {
      const S32 parent = nodes[i].parentIndex;
      if (parent < 0)
         continue;
      // The link points at the field to fill next. If nodes 1 and 2 are children of node 0, node 1
      // goes into node 0's firstChild, then node 2 into node 1's nextSibling. A parent index that
      // is not negative must be a valid node, as it is not checked here.
      S32* link = &nodes[U32(parent)].firstChild;
      while (*link >= 0)
         link = &nodes[U32(*link)].nextSibling;
      *link = S32(i);
   }
   for (Object& object : objects)
      object.nextSibling = object.firstDecal = -1;
   for (U32 i = 0; i < objects.size(); i++)
   {
      const S32 node = objects[i].nodeIndex;
      if (node < 0)
         continue;
      S32* link = &nodes[U32(node)].firstObject;
      while (*link >= 0)
         link = &objects[U32(*link)].nextSibling;
      *link = S32(i);
   }
   for (Decal& decal : decals)
      decal.nextSibling = -1;
   for (U32 i = 0; i < decals.size(); i++)
   {
      // Unlike a node's parent or an object's node, a decal's object may not be -1: the index is
      // used untested.
      S32* link = &objects[U32(decals[i].objectIndex)].firstDecal;
      while (*link >= 0)
         link = &decals[U32(*link)].nextSibling;
      *link = S32(i);
   }
}

// Picks each level's pair of alpha limits from its own size and the level after it. For mesh
// levels of size 100 and 50, a billboard of size 20 and a level of size -1, the pairs (in, out)
// are (-1, -1), (0.15, 0.1), (0, -1) and (0, 0).
void TSShape::initAlphaBands()
{
   const U32 count = details.size();
   alphaIn.setSize(count);
   alphaOut.setSize(count);
   for (U32 i = 0; i < count; i++)
   {
      if (details[i].size < 0.0f)
         alphaIn[i] = alphaOut[i] = 0.0f;
      else if (i + 1 == count || details[i + 1].size < 0.0f)
      {
         alphaIn[i] = 0.0f;
         alphaOut[i] = -1.0f;
      }
      else if (details[i + 1].subShapeNum < 0)
      {
         alphaIn[i] = 0.15f;
         alphaOut[i] = 0.1f;
      }
      else
         alphaIn[i] = alphaOut[i] = -1.0f;
   }
}

void TSShape::redirectSkippedDetails()
{
   // The meshes of skipped levels were not loaded: those levels draw the first loaded one.
   for (S32 i = smallestVisibleDL - 1; i >= 0; i--)
   {
      if (i >= TSShapeInstance::smNumSkipLoadDetails || U32(i + 1) >= details.size())
         continue;
      Detail& detail = details[U32(i)];
      const Detail& next = details[U32(i + 1)];
      if (detail.subShapeNum != next.subShapeNum || detail.objectDetailNum != next.objectDetailNum)
      {
         detail.subShapeNum = next.subShapeNum;
         detail.objectDetailNum = next.objectDetailNum;
      }
   }
}

void TSShape::initPolyCounts()
{
   for (Detail& detail : details)
   {
      detail.polyCount = 0;
      // Billboard details have no sub-shape to index and keep a count of 0.
      if (detail.subShapeNum < 0)
         continue;
      const S32 first = subShapeFirstObject[U32(detail.subShapeNum)];
      const S32 count = subShapeNumObjects[U32(detail.subShapeNum)];
      for (S32 o = first; o < first + count; o++)
         if (TSMesh* mesh = getObjectMesh(objects[U32(o)], detail.objectDetailNum))
            detail.polyCount += mesh->getNumPolys();
   }
}

// Gives each object one region of the merge buffer, shared by its meshes and as long as the
// largest needs. If one object's meshes have 30 and 12 merge indices and the next object's has 8,
// the starts are 0, 0 and 30, and the total is 38.
void TSShape::initMergeRegions()
{
   S32 total = 0;
   for (const Object& object : objects)
   {
      S32 largest = 0;
      for (S32 j = 0; j < object.numMeshes; j++)
         if (TSMesh* mesh = getObjectMesh(object, j))
         {
            mesh->mMergeBufferStart = total;
            largest = getMax(largest, S32(mesh->mMergeIndices.size()));
         }
      total += largest;
   }
   mergeBufferSize = total;
}

void TSShape::initTranslucency()
{
   const U32 count = subShapeFirstObject.size();
   subShapeFirstTranslucentObject.setSize(count);
   for (U32 s = 0; s < count; s++)
   {
      const S32 first = subShapeFirstObject[s];
      const S32 end = first + subShapeNumObjects[s];
      // The end index means that none was found. The loops below run only while it is unchanged,
      // so the first translucent object stops the search.
      subShapeFirstTranslucentObject[s] = end;
      for (S32 o = first; o < end && subShapeFirstTranslucentObject[s] == end; o++)
      {
         const Object& object = objects[U32(o)];
         for (S32 j = 0; j < object.numMeshes && subShapeFirstTranslucentObject[s] == end; j++)
         {
            const TSMesh* mesh = getObjectMesh(object, j);
            if (!mesh)
               continue;
            for (const TSMesh::Primitive& p : mesh->mPrimitives)
            {
               // Primitives without a material, or a shape without a material list, count as
               // opaque.
               if ((p.matIndex & TSMesh::Primitive::NoMaterial) || !materialList)
                  continue;
               const U32 materialFlags = materialList->getFlags(p.matIndex & TSMesh::Primitive::MaterialMask);
               // One translucent primitive at any detail level is enough to mark the object;
               // materials flagged as auxiliary maps do not count.
               if ((materialFlags & TSMaterialList::Translucent) && !(materialFlags & TSMaterialList::AuxiliaryMap))
               {
                  subShapeFirstTranslucentObject[s] = o;
                  flags |= HasTranslucency;
                  break;
               }
            }
         }
      }
   }
}

// ---- rest pose and bounds ----

void TSShape::computeRestTransforms(Vector<MatrixF>& transforms) const
{
   // Every node, in index order: parents come before their children, and an object may hang
   // on a node of any sub-shape.
   transforms.setSize(nodes.size());
   for (U32 i = 0; i < nodes.size(); i++)
   {
      MatrixF local;
      defaultRotations[i].getQuatF().setMatrix(&local);
      local.setPosition(defaultTranslations[i]);
      const S32 parent = nodes[i].parentIndex;
      // The parent's transform is already final here, so a single product carries the whole chain
      // up to the root.
      if (parent >= 0)
         transforms[i].mul(transforms[U32(parent)], local);
      else
         transforms[i] = local;
   }
}

void TSShape::computeDetailBounds(S32 detail, Box3F& box) const
{
   // An invalid index leaves the caller's box untouched, while a billboard detail or one without
   // meshes returns the inverted box set below, with min above max.
   if (detail < 0 || U32(detail) >= details.size())
      return;
   const Detail& d = details[U32(detail)];
   box.set(Point3F(1e31f, 1e31f, 1e31f), Point3F(-1e31f, -1e31f, -1e31f));
   if (d.subShapeNum < 0)
      return;
   Vector<MatrixF> rest;
   computeRestTransforms(rest);
   const MatrixF identity(true);
   const S32 first = subShapeFirstObject[U32(d.subShapeNum)];
   const S32 end = first + subShapeNumObjects[U32(d.subShapeNum)];
   for (S32 o = first; o < end; o++)
   {
      const Object& object = objects[U32(o)];
      const TSMesh* mesh = getObjectMesh(object, d.objectDetailNum);
      if (!mesh)
         continue;
      Box3F meshBounds;
      // Meshes of objects without a node are measured in shape space, through the identity.
      mesh->computeBounds(object.nodeIndex >= 0 ? rest[U32(object.nodeIndex)] : identity, meshBounds);
      box.min.setMin(meshBounds.min);
      box.max.setMax(meshBounds.max);
   }
}

bool TSShape::loadMaterialTextures(const char* path)
{
   if (!materialList)
      return true;
   // Both settings are made before load, so that they are in place when the textures are loaded.
   materialList->setTextureType(TexMesh);
   materialList->setClampToEdge(true);
   return materialList->load(path);
}
