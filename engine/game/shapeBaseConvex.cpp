// The convex of a shape's collision detail, and ShapeBase::buildConvex, which hands a mover's
// working list the convexes of the details near it.
#include "game/shapeBaseConvex.h"

#include "collision/abstractPolyList.h"
#include "game/shapeBase.h"
#include "math/mathKernels.h"
#include "ts/tsDetailQueries.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

// The result of one lookup by view, to be used only when view returned true. The accelerator
// pointer is borrowed from the shape, so it should not be kept beyond the call that asked for it.
struct ShapeBaseConvex::HullView
{
   const TSShape::ConvexHullAccelerator* accelerator = nullptr;
   S32 detail = -1;
   S32 node = -1; // the node of the detail's first mesh, or -1
};

ShapeBaseConvex::ShapeBaseConvex(ShapeBase* shape, S32 hullId, const Box3F& box)
   : mShape(shape), mHullId(hullId), mBox(box)
{
   // buildConvex recognises its own hulls by this object and type, and tests the type before it
   // casts a Convex to this class.
   mObject = shape;
   mType = ShapeConvexType;
}

bool ShapeBaseConvex::view(HullView& out) const
{
   const ShapeBaseData* data = mShape->getDataBlock();
   TSShape* shape = mShape->getShape();
   if (!data || !shape || mHullId < 0 || U32(mHullId) >= data->collisionDetails.size())
      return false;
   // The hull id counts collision details, and the value stored there is the shape's detail index.
   // With collision details 3 and 5, hull id 1 means detail 5.
   out.detail = data->collisionDetails[U32(mHullId)];
   out.accelerator = shape->getAccelerator(out.detail);
   if (!out.accelerator || out.accelerator->vertexList.empty())
      return false;
   const TSShape::Detail& detail = shape->details[U32(out.detail)];
   // A detail without a subshape leaves the node at -1, and the view still succeeds.
   if (detail.subShapeNum >= 0)
   {
      const S32 first = shape->subShapeFirstObject[U32(detail.subShapeNum)];
      const S32 end = first + shape->subShapeNumObjects[U32(detail.subShapeNum)];
      // The first object with a mesh at this detail decides the node; later objects are not looked
      // at.
      for (S32 o = first; o < end; o++)
         if (shape->getObjectMesh(shape->objects[U32(o)], detail.objectDetailNum))
         {
            out.node = shape->objects[U32(o)].nodeIndex;
            break;
         }
   }
   return true;
}

const MatrixF& ShapeBaseConvex::getTransform() const
{
   // The returned reference is to this one member, so the next call on the same convex overwrites
   // it. Copy the matrix to keep it longer.
   mPlacement = mOwnTransform ? *mOwnTransform : mShape->getTransform();
   HullView hull;
   const TSShapeInstance* instance = mShape->getShapeInstance();
   // Without a usable node transform the placement is the object's transform, or the owner's,
   // alone.
   if (view(hull) && instance && hull.node >= 0 && U32(hull.node) < instance->mNodeTransforms.size())
      mPlacement.mul(instance->mNodeTransforms[U32(hull.node)]);
   return mPlacement;
}

Box3F ShapeBaseConvex::getBoundingBoxTransformed(const MatrixF& m, const Point3F& scale) const
{
   Box3F box = mBox;
   // Scaling comes before the matrix because the box and the scale are both in object space.
   box.min.convolve(scale);
   box.max.convolve(scale);
   mMatrixMulBox(m, box.min, box.max);
   return box;
}

Box3F ShapeBaseConvex::getBoundingBox() const
{
   // No node transform is applied, unlike in getTransform, because the stored box is already in
   // object space.
   return getBoundingBoxTransformed(mOwnTransform ? *mOwnTransform : mShape->getTransform(), mShape->getScale());
}

Point3F ShapeBaseConvex::support(const Point3F& v) const
{
   // The vertex comes back as the accelerator stores it, without placement or scale. With no hull
   // the answer is the origin.
   HullView hull;
   if (!view(hull))
      return Point3F(0.0f, 0.0f, 0.0f);
   return hull.accelerator->vertexList[TSDetailQueries::supportVertex(*hull.accelerator, v)];
}

void ShapeBaseConvex::getFeatures(const MatrixF& m, const Point3F& v, ConvexFeature* feature)
{
   // Material and object are filled in even when there is no hull; only the geometry is then left
   // out.
   feature->material = 0;
   feature->object = mShape;
   HullView hull;
   if (view(hull))
      TSDetailQueries::emitFeatures(*hull.accelerator, TSDetailQueries::supportVertex(*hull.accelerator, v), m,
                                    feature);
}

void ShapeBaseConvex::getPolyList(AbstractPolyList* list)
{
   HullView hull;
   TSShapeInstance* instance = mShape->getShapeInstance();
   if (!instance || !view(hull))
      return;
   // The list needs its transform and current object before the instance adds polygons to it.
   list->setTransform(mOwnTransform ? mOwnTransform : &mShape->getTransform(), mShape->getScale());
   list->setCurrentObject(mShape);
   instance->buildPolyList(list, hull.detail);
}

// ---- ShapeBase --------------------------------------------------------------------------------------

void ShapeBase::buildConvex(const Box3F& box, Convex* convex)
{
   if (!mShapeInstance || !mShapeData)
      return;
   // One test against the whole object spares the work for each hull when the mover is not near.
   if (!meetsObjectBox(box))
      return;

   const CollisionWorkingList& working = convex->getWorkingList();
   // The same index reads the details and their bounds, so the loop stops at the shorter of the
   // two.
   for (U32 i = 0; i < mShapeData->collisionDetails.size() && i < mShapeData->collisionBounds.size(); i++)
   {
      Box3F world = mShapeData->collisionBounds[i];
      world.min.convolve(mObjectScale);
      world.max.convolve(mObjectScale);
      mMatrixMulBox(getTransform(), world.min, world.max);
      if (!world.isOverlapped(box))
         continue;
      bool listed = false;
      // The working list is a ring that starts and ends at its own head. A hull already in it is
      // not added a second time.
      for (const CollisionWorkingList* node = working.workingLink.next; node != &working && !listed;
           node = node->workingLink.next)
         listed = node->convex->getObject() == this && node->convex->getType() == Convex::ShapeConvexType &&
                  static_cast<const ShapeBaseConvex*>(node->convex)->getHullId() == S32(i);
      if (listed)
         continue;
      // One convex a hull serves every working list that names it: the list of this shape
      // stays as long as its hulls, and a mover that comes back allocates nothing.
      ShapeBaseConvex* hull = nullptr;
      for (Convex* c = mConvexList->getNext(); c != mConvexList && !hull; c = c->getNext())
         if (c->getType() == Convex::ShapeConvexType && static_cast<ShapeBaseConvex*>(c)->getHullId() == S32(i))
            hull = static_cast<ShapeBaseConvex*>(c);
      // A reused hull gets the current bounds, since its box may come from an earlier datablock.
      if (hull)
         hull->setBox(mShapeData->collisionBounds[i]);
      else
      {
         hull = new ShapeBaseConvex(this, S32(i), mShapeData->collisionBounds[i]);
         // Registering puts the new hull in the list searched above, where the next mover finds
         // it.
         mConvexList->registerConvex(hull);
      }
      convex->addToWorkingList(hull);
   }
}
