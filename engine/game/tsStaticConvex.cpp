// The convex of a static scenery shape's collision detail.
#include "game/tsStaticConvex.h"

#include "collision/abstractPolyList.h"
#include "game/tsStatic.h"
#include "ts/tsDetailQueries.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// Presents one collision detail of a TSStatic to the convex collision code. It keeps the owner and
// a list position, and each query looks up the detail, hull and instance again, so no pointer into
// shape data can go stale. findNodeTransform has to run after construction, as buildConvex does,
// or getTransform leaves the node out.
TSStaticConvex::TSStaticConvex(TSStatic* owner, S32 hullIndex) : mOwner(owner), mHullIndex(hullIndex)
{
   mObject = owner;
   mType = StaticShapeConvexType;
}

S32 TSStaticConvex::detail() const
{
   const Vector<S32>& details = mOwner->getCollisionDetails();
   return mHullIndex >= 0 && U32(mHullIndex) < details.size() ? details[U32(mHullIndex)] : -1;
}

void TSStaticConvex::findNodeTransform()
{
   // Cleared first, so that each early return below means "no node".
   mNode = -1;
   const TSShape* shape = mOwner->getShape();
   const S32 hull = detail();
   if (!shape || hull < 0)
      return;
   const TSShape::Detail& d = shape->details[U32(hull)];
   if (d.subShapeNum < 0)
      return;
   const S32 first = shape->subShapeFirstObject[U32(d.subShapeNum)];
   const S32 end = first + shape->subShapeNumObjects[U32(d.subShapeNum)];
   // Meshes are counted from 0, so an object detail number of 2 needs an object with at least 3
   // meshes.
   for (S32 o = first; o < end; o++)
      if (shape->objects[U32(o)].numMeshes > d.objectDetailNum)
      {
         mNode = shape->objects[U32(o)].nodeIndex;
         return;
      }
}

const TSShape::ConvexHullAccelerator* TSStaticConvex::accelerator() const
{
   TSShape* shape = mOwner->getShape();
   const S32 hull = detail();
   return shape && hull >= 0 ? shape->getAccelerator(hull) : nullptr;
}

const MatrixF& TSStaticConvex::getTransform() const
{
   // Rebuilt on every call, so a move of the owner shows at once; the returned reference changes
   // with the next call.
   mPlacement = mOwner->getTransform();
   const TSShapeInstance* instance = mOwner->getShapeInstance();
   if (instance && mNode >= 0 && U32(mNode) < instance->mNodeTransforms.size())
      mPlacement.mul(instance->mNodeTransforms[U32(mNode)]);
   return mPlacement;
}

Point3F TSStaticConvex::support(const Point3F& v) const
{
   // A missing or empty hull answers with the origin.
   const TSShape::ConvexHullAccelerator* acc = accelerator();
   if (!acc || acc->vertexList.empty())
      return Point3F(0.0f, 0.0f, 0.0f);
   return acc->vertexList[TSDetailQueries::supportVertex(*acc, v)];
}

void TSStaticConvex::getFeatures(const MatrixF& m, const Point3F& v, ConvexFeature* feature)
{
   feature->material = 0;
   feature->object = mOwner;
   const TSShape::ConvexHullAccelerator* acc = accelerator();
   if (acc && !acc->vertexList.empty())
      TSDetailQueries::emitFeatures(*acc, TSDetailQueries::supportVertex(*acc, v), m, feature);
}

void TSStaticConvex::getPolyList(AbstractPolyList* list)
{
   TSShapeInstance* instance = mOwner->getShapeInstance();
   const S32 hull = detail();
   if (!instance || hull < 0)
      return;
   // Uses the owner's transform rather than getTransform(), because the instance places its meshes
   // by their nodes itself.
   list->setTransform(&mOwner->getTransform(), mOwner->getScale());
   list->setCurrentObject(mOwner);
   instance->animate(hull);
   instance->buildPolyList(list, hull);
}
