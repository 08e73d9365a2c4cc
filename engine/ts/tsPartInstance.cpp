// Part instances: breaking a shape into parts, their bounds, detail, polygon counts and drawing.
#include "ts/tsPartInstance.h"

#include "math/mRandom.h"
#include "platform/glApi.h"
#include "sceneGraph/detailManager.h"
#include "ts/tsDecalMesh.h"
#include "ts/tsMesh.h"
#include "ts/tsMeshRender.h"
#include "ts/tsShapeRenderScope.h"

TSPartInstance::TSPartInstance(TSShapeInstance* source) : mSourceShape(source) {}

TSPartInstance::TSPartInstance(TSShapeInstance* source, S32 objectIndex) : mSourceShape(source)
{
   addObject(objectIndex);
}

TSPartInstance::~TSPartInstance()
{
   // Both tests are needed: a part that never got a record has nothing to forget, and
   // gDetailManager may be null.
   if (mDetailRecord && gDetailManager)
      gDetailManager->forgetInstance(mDetailRecord, nullptr, this);
}

MRandomGenerator& TSPartInstance::randomGenerator()
{
   // Built on the first call and kept from then on, so successive breaks carry on one random
   // sequence instead of restarting it.
   static MRandomR250 generator;
   return generator;
}

void TSPartInstance::addObject(S32 objectIndex)
{
   if (objectIndex < 0 || U32(objectIndex) >= mSourceShape->mMeshObjects.size())
      return;
   TSShapeInstance::MeshObjectInstance& object = mSourceShape->mMeshObjects[U32(objectIndex)];
   // Visibility is tested just once, here: an object hidden now stays out of the part, decals
   // included, even if it is shown later.
   if (object.visible < 0.01f)
      return;
   // This is the address of an element of the source's vector, so that vector must not be resized
   // while a part exists.
   mMeshObjects.push_back(&object);
   const TSShape& shape = *mSourceShape->getShape();
   // The decal chain is acyclic (built in index order); the bound guards it regardless.
   U32 steps = 0;
   // Follows the sibling chain from the object's first decal; a negative frame marks a decal that
   // is not shown, and it is left out.
   for (S32 d = shape.objects[U32(objectIndex)].firstDecal; d >= 0 && U32(d) < shape.decals.size() &&
                                                            steps <= shape.decals.size();
        d = shape.decals[U32(d)].nextSibling, steps++)
      if (mSourceShape->mDecalObjects[U32(d)].frame >= 0)
         mDecalObjects.push_back(&mSourceShape->mDecalObjects[U32(d)]);
}

// ---- breaking ----

void TSPartInstance::breakShape(TSShapeInstance* source, S32 subShape, Vector<TSPartInstance*>& partList,
                                const F32* shatterProbabilities, const F32* breakProbabilities, S32 probabilityDepth)
{
   const TSShape& shape = *source->getShape();
   if (subShape < 0 || U32(subShape) >= shape.subShapeFirstNode.size() ||
       shape.subShapeNumNodes[U32(subShape)] <= 0)
      return;
   // Marks where this call's parts begin, so that parts already in the caller's list are neither
   // deleted nor measured again.
   const U32 first = partList.size();
   breakShape(source, nullptr, shape.subShapeFirstNode[U32(subShape)], partList, shatterProbabilities,
              breakProbabilities, probabilityDepth);
   // Nodes without objects, or with hidden ones only, leave empty parts behind. Walking from the
   // end keeps the indices still to be visited valid after an erase.
   for (U32 i = partList.size(); i-- > first;)
   {
      if (partList[i]->mMeshObjects.empty())
      {
         delete partList[i];
         partList.erase(i);
      }
      else
         partList[i]->computeBounds();
   }
}

// Decides the fate of one node, then recurses into its children. A node that holds together puts
// its objects in one part, either the parent's or a new one; a node that shatters gives each
// object a part of its own.
void TSPartInstance::breakShape(TSShapeInstance* source, TSPartInstance* current, S32 node,
                                Vector<TSPartInstance*>& partList, const F32* shatter, const F32* breaks, S32 depth)
{
   const TSShape& shape = *source->getShape();
   if (node < 0 || U32(node) >= shape.nodes.size())
      return;
   const F32 shatterValue = shatter ? shatter[0] : 1.0f;
   const F32 breakValue = breaks ? breaks[0] : 1.0f;
   // With three entries the root uses entry 0, its children entry 1 and all deeper nodes entry 2,
   // since depth stops at 1. The arrays advance together: if either is null, the other stays at
   // its first entry for the whole tree.
   const bool deeper = depth > 1 && shatter && breaks;
   const F32* childShatter = deeper ? shatter + 1 : shatter;
   const F32* childBreaks = deeper ? breaks + 1 : breaks;
   const S32 childDepth = deeper ? depth - 1 : depth;
   MRandomGenerator& random = randomGenerator();
   const TSShape::Node& record = shape.nodes[U32(node)];

   // The node holds together when the draw reaches the shatter value, so a higher value shatters
   // more often. Without a shatter array no number is drawn and every node shatters.
   if (shatter && shatterValue <= random.randF())
   {
      // Joining the parent's part needs a draw that reaches the break value. The number is drawn
      // before current is tested, so a node with no part to join still uses one up. Without a
      // break array each node that holds together starts its own part.
      const bool join = breaks && breakValue <= random.randF() && current;
      if (!join)
      {
         current = new TSPartInstance(source);
         partList.push_back(current);
      }
      for (S32 o = record.firstObject; o >= 0; o = shape.objects[U32(o)].nextSibling)
         current->addObject(o);
      for (S32 child = record.firstChild; child >= 0; child = shape.nodes[U32(child)].nextSibling)
         breakShape(source, current, child, partList, childShatter, childBreaks, childDepth);
      return;
   }
   for (S32 o = record.firstObject; o >= 0; o = shape.objects[U32(o)].nextSibling)
      partList.push_back(new TSPartInstance(source, o));
   // Children of a shattered node get no current part, so they cannot join anything above them.
   for (S32 child = record.firstChild; child >= 0; child = shape.nodes[U32(child)].nextSibling)
      breakShape(source, nullptr, child, partList, childShatter, childBreaks, childDepth);
}

// ---- bounds, detail and polygons ----

void TSPartInstance::computeBounds()
{
   TSShapeRenderScope scope(*mSourceShape, 0, 0.0f, nullptr);
   // An inverted box, so that the first mesh replaces both corners.
   mBounds.min.set(1e31f, 1e31f, 1e31f);
   mBounds.max.set(-1e31f, -1e31f, -1e31f);
   for (const TSShapeInstance::MeshObjectInstance* object : mMeshObjects)
   {
      TSMesh* mesh = object->getMesh(0);
      if (!mesh)
         continue;
      const MatrixF transform =
         object->nodeIndex >= 0 ? mSourceShape->mNodeTransforms[U32(object->nodeIndex)] : MatrixF(true);
      Box3F box;
      mesh->computeBounds(transform, box, object->frame);
      mBounds.min.setMin(box.min);
      mBounds.max.setMax(box.max);
   }
   mCenter = (mBounds.min + mBounds.max) * 0.5f;
   // Half the box diagonal: a box from (0, 0, 0) to (2, 4, 4) has its centre at (1, 2, 2) and
   // radius 3.
   mRadius = (mBounds.max - mCenter).len();
}

void TSPartInstance::selectCurrentDetail(F32 distance)
{
   // The choice lands in the source, which all its parts share, so it is copied out at once,
   // before another part's selection replaces it.
   mSourceShape->selectCurrentDetailByDistance(distance);
   mCurrentDetail = mSourceShape->getCurrentDetail();
   mCurrentIntraDetail = mSourceShape->getCurrentIntraDetail();
}

S32 TSPartInstance::selectCurrentDetailBySize(F32 pixelSize)
{
   mSourceShape->selectCurrentDetailBySize(pixelSize);
   mCurrentDetail = mSourceShape->getCurrentDetail();
   mCurrentIntraDetail = mSourceShape->getCurrentIntraDetail();
   return mCurrentDetail;
}

void TSPartInstance::setCurrentDetail(S32 detail, F32 intraDetail)
{
   mCurrentDetail = detail;
   mCurrentIntraDetail = intraDetail;
}

void TSPartInstance::computePolyCounts()
{
   // A smallestVisibleDL of 3 gives four counts, for details 0 to 3; -1 gives none.
   mSizeCutoffs = getMax(mSourceShape->getShape()->smallestVisibleDL + 1, 0);
   mPolyCounts.setSize(U32(mSizeCutoffs));
   for (S32 j = 0; j < mSizeCutoffs; j++)
   {
      S32 count = 0;
      for (const TSShapeInstance::MeshObjectInstance* object : mMeshObjects)
         if (const TSMesh* mesh = object->getMesh(j))
            count += mesh->getNumPolys();
      mPolyCounts[U32(j)] = count;
   }
}

S32 TSPartInstance::getPolyCount(S32 detail)
{
   // The counts are kept after the first request, so objects have to be added before it.
   if (mPolyCounts.empty() && mSizeCutoffs == 0)
      computePolyCounts();
   return detail >= 0 && detail < mSizeCutoffs ? mPolyCounts[U32(detail)] : 0;
}

// ---- drawing ----

void TSPartInstance::render(S32 detail, const Point3F* objectScale)
{
   if (detail < 0)
      return;
   TSShapeInstance& source = *mSourceShape;
   TSShapeRenderScope scope(source, 0, mCurrentIntraDetail, objectScale);
   // Has to come before the set-up, which enables texture units for the methods chosen in the
   // shared render state.
   source.setupTexturing(detail, mCurrentIntraDetail);
   TSMeshRender::setup();
   TSMaterialList* materials = source.getMaterialList();
   for (TSShapeInstance::MeshObjectInstance* object : mMeshObjects)
      object->render(detail, materials);
   TSShapeRenderScope::popNodeTransform();
   TSMeshRender::reset();

   // Lets a pass name the member function to run, which is then called on each of the part's
   // objects.
   const auto eachObject = [&](void (TSShapeInstance::MeshObjectInstance::*slot)(S32, TSMaterialList*)) {
      for (TSShapeInstance::MeshObjectInstance* object : mMeshObjects)
         (object->*slot)(detail, materials);
   };
   TSShapeRenderScope::separatePasses(eachObject);

   // Parts draw their decals whatever the draw-decals switch says.
   TSDecalMesh::setupDecals();
   for (TSShapeInstance::DecalObjectInstance* decal : mDecalObjects)
      decal->render(detail, materials);
   TSShapeRenderScope::popNodeTransform();
   TSDecalMesh::resetDecals();

   if (TSMeshRender::state().fogMethod == TSMeshRender::FogTwoPass)
      TSShapeRenderScope::fogPass(eachObject);
}
