// TSStaticConvex: one collision detail of a static scenery shape as a collision convex
// (type 5). Its points are the detail's hull as the shape's accelerator keeps it; its placement
// is the owner's transform times the transform of the node that carries the detail's first
// mesh (when there is one); its box is the owner's object box, as for any convex. The owner makes one per
// collision detail when a mover's working list asks for them (TSStatic::buildConvex).
#pragma once

#include "collision/convex.h"
#include "ts/tsShape.h"

class TSStatic;

class TSStaticConvex : public Convex
{
public:
   /// The convex of the owner's collision detail at hullIndex (a position in its list of
   /// collision details); its box is the owner's object box.
   TSStaticConvex(TSStatic* owner, S32 hullIndex);

   S32 getHullIndex() const { return mHullIndex; }
   /// The node that carries the hull: of the first object of the detail's sub-shape that has a
   /// mesh at the detail's object detail number; -1 when none does.
   void findNodeTransform();
   S32 getNode() const { return mNode; }

   /// The owner's transform, times the node's when the hull has one (kept per convex).
   const MatrixF& getTransform() const override;
   /// The hull vertex with the largest dot product (the first of equals, in accelerator order).
   Point3F support(const Point3F& v) const override;
   /// The vertices, edges and faces the accelerator lists for the support vertex, placed by m.
   void getFeatures(const MatrixF& m, const Point3F& v, ConvexFeature* feature) override;
   /// The detail's polygons under the owner's placement and scale.
   void getPolyList(AbstractPolyList* list) override;

private:
   /// The collision detail, or -1 when the owner no longer has it.
   S32 detail() const;
   /// The hull of that detail, or null.
   const TSShape::ConvexHullAccelerator* accelerator() const;

   TSStatic* mOwner;
   S32 mHullIndex;
   S32 mNode = -1; // an index, so that a rebuilt instance never leaves it dangling
   mutable MatrixF mPlacement;
};
