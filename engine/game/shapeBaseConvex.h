// ShapeBaseConvex: one collision detail of a shape-based object as a collision convex (type 4).
// Its points are the detail's hull as the shape's accelerator keeps it, its placement the
// object's transform (or one the owner sets, as a mover does while it tries a position) times
// the transform of the node that carries the detail's first mesh, and its box the detail's
// bounds under the object's scale. Shape-based objects make one per collision detail when a
// mover's working list asks for them (ShapeBase::buildConvex); movers keep one of their own.
#pragma once

#include "collision/convex.h"

class ShapeBase;

class ShapeBaseConvex : public Convex
{
public:
   /// The convex of collision detail hullId (an index into the datablock's collision details)
   /// of the shape, with the given object-space box.
   ShapeBaseConvex(ShapeBase* shape, S32 hullId, const Box3F& box);

   /// The placement used in place of the object's transform while set (null: the object's own).
   void setTransform(const MatrixF* transform) { mOwnTransform = transform; }
   S32 getHullId() const { return mHullId; }
   const Box3F& getBox() const { return mBox; }
   void setBox(const Box3F& box) { mBox = box; }

   const MatrixF& getTransform() const override;
   /// The box under the scale, carried by m.
   Box3F getBoundingBoxTransformed(const MatrixF& m, const Point3F& scale) const override;
   Box3F getBoundingBox() const override;
   /// The hull vertex with the largest dot product (the first of equals, in accelerator order).
   Point3F support(const Point3F& v) const override;
   /// The vertices, edges and faces the accelerator lists for the support vertex, placed by m.
   void getFeatures(const MatrixF& m, const Point3F& v, ConvexFeature* feature) override;
   /// The detail's polygons under the object's placement and scale.
   void getPolyList(AbstractPolyList* list) override;

private:
   /// The accelerator of the detail, or null (no shape, no such detail, no hull).
   struct HullView;
   bool view(HullView& out) const;

   ShapeBase* mShape;
   S32 mHullId;
   Box3F mBox;
   const MatrixF* mOwnTransform = nullptr;
   mutable MatrixF mPlacement; // refreshed on every read
};
