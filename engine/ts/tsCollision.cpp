// Collision queries on the current pose: a detail's polygons into a poly list through the node
// transforms, and rays against the convex meshes of a detail.
#include "ts/tsShapeInstance.h"

#include "collision/abstractPolyList.h"
#include "collision/rayInfo.h"
#include "ts/tsMesh.h"
#include "ts/tsShapeRenderScope.h"

// ---- object records ----

bool TSShapeInstance::MeshObjectInstance::buildPolyList(S32 objectDetail, AbstractPolyList* list, U32& surfaceKey)
{
   TSMesh* mesh = getShownMesh(objectDetail);
   return mesh && mesh->buildPolyList(frame, list, surfaceKey);
}

bool TSShapeInstance::MeshObjectInstance::getFeatures(S32 objectDetail, const MatrixF& mat, const Point3F& n,
                                                      ConvexFeature* cf, U32&)
{
   TSMesh* mesh = getShownMesh(objectDetail);
   if (!mesh)
      return false;
   // The true returned afterwards says that a mesh was shown at this detail, not that it
   // contributed any feature.
   mesh->getFeatures(frame, mat, n, cf, nullptr);
   return true;
}

bool TSShapeInstance::MeshObjectInstance::support(S32 objectDetail, const Point3F& v, F32* currMaxDP,
                                                  Point3F* currSupport)
{
   TSMesh* mesh = getShownMesh(objectDetail);
   if (!mesh)
      return false;
   mesh->support(frame, v, currMaxDP, currSupport);
   return true;
}

bool TSShapeInstance::MeshObjectInstance::castRay(S32 objectDetail, const Point3F& start, const Point3F& end,
                                                  RayInfo* info)
{
   TSMesh* mesh = getShownMesh(objectDetail);
   return mesh && mesh->castRay(frame, start, end, info);
}

// ---- instance queries ----

bool TSShapeInstance::buildPolyList(AbstractPolyList* list, S32 detail)
{
   if (!mShape || !list || detail < 0 || detail >= getNumDetails() || mShape->details[U32(detail)].subShapeNum < 0)
      return false;
   // Held in a local, so it covers all the reads of node transforms below and ends on whichever
   // return is taken.
   TSShapeRenderScope scope(*this, detail, 0.0f, nullptr);
   const TSShape::Detail& d = mShape->details[U32(detail)];
   MatrixF outer;
   Point3F outerScale;
   // Kept so that the list can be given back its own transform and scale at the end.
   list->getTransform(&outer, &outerScale);
   MatrixF scaled = outer;
   scaled.scale(outerScale);
   // The node transforms carry the scale now: the list's own is one while the shape emits.
   const Point3F unit(1.0f, 1.0f, 1.0f);
   const S32 first = mShape->subShapeFirstObject[U32(d.subShapeNum)];
   const S32 end = first + mShape->subShapeNumObjects[U32(d.subShapeNum)];
   bool any = false;
   bool placed = false;
   const MatrixF* inForce = nullptr;
   U32 surfaceKey = 0;
   for (S32 o = first; o < end; o++)
   {
      MeshObjectInstance& object = mMeshObjects[U32(o)];
      if (object.numMeshes <= d.objectDetailNum)
         continue;
      const MatrixF* node = object.nodeIndex >= 0 ? &mNodeTransforms[U32(object.nodeIndex)] : nullptr;
      // Neighbouring objects on the same node share one setTransform. The placed flag forces the
      // first one, even for an object without a node, because a null node would otherwise look as
      // if it were already in force.
      if (!placed || (node && node != inForce))
      {
         const MatrixF transform = node ? scaled * *node : scaled;
         list->setTransform(&transform, unit);
         inForce = node;
         placed = true;
      }
      // The compound assignment does not short-circuit, so later objects still emit their polygons
      // after one has succeeded. The surface key is handed on by reference from mesh to mesh.
      any |= object.buildPolyList(d.objectDetailNum, list, surfaceKey);
   }
   list->setTransform(&outer, outerScale);
   return any;
}

bool TSShapeInstance::castRay(const Point3F& start, const Point3F& end, RayInfo* info, S32 detail)
{
   if (!mShape || detail < 0 || detail >= getNumDetails() || mShape->details[U32(detail)].subShapeNum < 0)
      return false;
   TSShapeRenderScope scope(*this, detail, 0.0f, nullptr);
   const TSShape::Detail& d = mShape->details[U32(detail)];
   const S32 first = mShape->subShapeFirstObject[U32(d.subShapeNum)];
   const S32 last = first + mShape->subShapeNumObjects[U32(d.subShapeNum)];
   // A hit is measured as a fraction of the ray, so the search starts at the ray's far end, 1.
   F32 best = 1.0f;
   RayInfo kept;
   const MatrixF* keptTransform = nullptr;
   bool found = false;
   bool placed = false;
   const MatrixF* inForce = nullptr;
   Point3F localStart = start;
   Point3F localEnd = end;
   for (S32 o = first; o < last; o++)
   {
      MeshObjectInstance& object = mMeshObjects[U32(o)];
      if (object.numMeshes <= d.objectDetailNum)
         continue;
      const MatrixF* node = object.nodeIndex >= 0 ? &mNodeTransforms[U32(object.nodeIndex)] : nullptr;
      if (!placed || (node && node != inForce))
      {
         localStart = start;
         localEnd = end;
         if (node)
         {
            MatrixF inverse = *node;
            inverse.inverse();
            // The ray is taken into the node's space instead of moving the mesh. An affine
            // transform keeps fractions along a line, so hits found under different nodes can be
            // compared by t directly.
            inverse.mulP(localStart);
            inverse.mulP(localEnd);
         }
         inForce = node;
         placed = true;
      }
      if (!object.castRay(d.objectDetailNum, localStart, localEnd, info))
         continue;
      // Without a record to fill, the caller learns only whether something was hit, so the first
      // hit ends the search.
      if (!info)
         return true;
      // A tie goes to the later object.
      if (info->t <= best)
      {
         // Copied out because later objects write into the same info; at the end of the loop it
         // may hold a hit farther away than the best one.
         kept = *info;
         keptTransform = node;
         best = info->t;
         found = true;
      }
   }
   if (found)
   {
      *info = kept;
      // The normal was found in the node's space and has to be turned into that of the caller's
      // ray. A scale in the node transform can change its length, hence the normalization after
      // it.
      if (keptTransform)
         keptTransform->mulV(info->normal);
      info->normal.normalize();
      // Computed from the caller's own end points, which needs no transform since t is the same in
      // both spaces.
      info->point = start + (end - start) * info->t;
   }
   return found;
}
