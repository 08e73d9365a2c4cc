// AbstractPolyList: the sink into which world objects emit their polygons when some part of the
// engine asks for the geometry inside a region. The asking code picks the kind of list that
// answers its question (clip and keep, keep whole, stop at the first hit, sweep a volume),
// optionally sets a base matrix (world to list space), and hands the list to the emitters.
//
// Emission protocol: an emitter calls setTransform with its object-to-world matrix and scale and
// setCurrentObject with itself, adds points (addPoint answers consecutive indices) and planes in
// object space, then gives each polygon as begin, one plane call, vertex per corner, end. It asks
// isInterestedInPlane to skip surfaces that face away from the asking code. Everything a list
// stores is in list space.
#pragma once

#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPlaneTransformer.h"

/// Adds a box's six outward planes to a list's clip planes, in the order -x, +y, +x, -y, -z, +z.
inline void addBoxPlanes(Vector<PlaneF>& planes, const Box3F& box)
{
   planes.push_back(PlaneF(box.min, Point3F(-1.0f, 0.0f, 0.0f)));
   planes.push_back(PlaneF(box.max, Point3F(0.0f, 1.0f, 0.0f)));
   planes.push_back(PlaneF(box.max, Point3F(1.0f, 0.0f, 0.0f)));
   planes.push_back(PlaneF(box.min, Point3F(0.0f, -1.0f, 0.0f)));
   planes.push_back(PlaneF(box.min, Point3F(0.0f, 0.0f, -1.0f)));
   planes.push_back(PlaneF(box.max, Point3F(0.0f, 0.0f, 1.0f)));
}

class SceneObject;

/// Declares, inside a kind of list, the pure slots below that every kind implements, so that
/// the kinds share one list of them.
#define DECLARE_POLY_LIST_SLOTS                                                                    \
   bool isEmpty() const override;                                                                 \
   U32 addPoint(const Point3F& p) override;                                                       \
   U32 addPlane(const PlaneF& plane) override;                                                    \
   void begin(U32 material, U32 surfaceId) override;                                              \
   void planeByIndex(U32 index) override;                                                         \
   void planeFromPlane(const PlaneF& plane) override;                                             \
   void planeFromPoints(U32 i1, U32 i2, U32 i3) override;                                         \
   void vertex(U32 index) override;                                                               \
   void end() override;                                                                           \
   const PlaneF& getIndexedPlane(U32 index) override

class AbstractPolyList
{
public:
   AbstractPolyList();
   virtual ~AbstractPolyList();

   virtual bool isEmpty() const = 0;
   /// p is in object space; answers the new vertex's index.
   virtual U32 addPoint(const Point3F& p) = 0;
   /// plane is in object space; answers its index for planeByIndex and getIndexedPlane.
   virtual U32 addPlane(const PlaneF& plane) = 0;
   /// Opens a polygon; the plane and vertex calls that follow apply to it.
   virtual void begin(U32 material, U32 surfaceId) = 0;
   virtual void planeByIndex(U32 index) = 0;
   /// plane is in object space.
   virtual void planeFromPlane(const PlaneF& plane) = 0;
   /// The plane through three added vertices, by the winding rule of PlaneF::set.
   virtual void planeFromPoints(U32 i1, U32 i2, U32 i3) = 0;
   virtual void vertex(U32 index) = 0;
   virtual void end() = 0;
   /// Lists that map onto a region answer its matrix and box; the others answer false.
   virtual bool getMapping(MatrixF* mat, Box3F* box);
   virtual bool isInterestedInPlaneIndex(U32 index);
   /// plane is in object space.
   virtual bool isInterestedInPlane(const PlaneF& plane);
   virtual const PlaneF& getIndexedPlane(U32 index) = 0;
   /// A list-space box such that a polygon whose every vertex lies strictly beyond one face of
   /// it (all above its max, or all below its min, on one axis) adds nothing to what the list
   /// answers. Emitters may leave such polygons out (CulledPoints); false when the list has none.
   virtual bool getCullBox(Box3F* box) const;

   void setBaseMatrix(const MatrixF& m) { mBaseMatrix = m; }
   /// The emitting object's object-to-world matrix and scale.
   void setTransform(const MatrixF* m, const Point3F& s);
   /// The matrix and scale setTransform last gave.
   void getTransform(MatrixF* m, Point3F* s) const
   {
      *m = mObjectMatrix;
      *s = mScale;
   }
   void setCurrentObject(SceneObject* o) { mCurrObject = o; }
   /// Planes whose list-space normal does not point against n are of no interest from now on.
   void setInterestNormal(const Point3F& n);
   void clearInterestNormal() { mInterestNormalSet = false; }
   /// p (object space) in list space, exactly as addPoint places it.
   void toListSpace(const Point3F& p, Point3F* out) const { transformPoint(p, out); }
   /// Emits the six faces of an axis-aligned object-space box as quadrilaterals with outward
   /// normals and surface ids 0..5. Needs a kind whose addPoint appends every point.
   void addBox(const Box3F& box);

protected:
   /// Object space to list space: the scale, then the combined matrix.
   void transformPoint(const Point3F& p, Point3F* out) const;
   /// An object-space plane in list space.
   void transformPlane(const PlaneF& plane, PlaneF* out) const;
   /// addPlane of the kinds that keep their planes in list space: appends the transformed
   /// plane and answers its index.
   U32 appendTransformedPlane(const PlaneF& plane, Vector<PlaneF>& planes) const;
   /// addPoint of the kinds that keep plain list-space points: appends the transformed point
   /// and answers its index.
   U32 appendTransformedPoint(const Point3F& p, Vector<Point3F>& points) const;

   /// begin() of the kinds that keep polygons as index ranges: appends a polygon of the
   /// current object whose vertices will start at the end of indices, with none yet. The
   /// kind fills its own further words.
   template <class Poly>
   Poly& appendPoly(Vector<Poly>& polys, const Vector<U32>& indices, U32 material, U32 surfaceId) const
   {
      polys.increment();
      Poly& poly = polys.last();
      poly.object = mCurrObject;
      poly.material = material;
      poly.vertexStart = indices.size();
      poly.vertexCount = 0;
      poly.surfaceId = surfaceId;
      return poly;
   }

   /// end() of the kinds that keep polygons whole: the last polygon takes every index given
   /// since its begin().
   template <class Poly>
   static void closePoly(Vector<Poly>& polys, const Vector<U32>& indices)
   {
      Poly& poly = polys.last();
      poly.vertexCount = indices.size() - poly.vertexStart;
   }

   SceneObject* mCurrObject = nullptr;
   MatrixF mBaseMatrix;           // world space to list space
   MatrixF mObjectMatrix;      // the emitter's object-to-world matrix
   MatrixF mMatrix;               // mBaseMatrix * mObjectMatrix: object to list space
   Point3F mScale;                // the emitter's scale
   mutable PlaneTransformer mPlaneTransformer; // made from mMatrix and mScale when first used
   mutable bool mPlaneTransformerStale = false;
   bool mInterestNormalSet = false;
   Point3F mInterestNormal;       // list space; valid while mInterestNormalSet
};

/// An emitter's points against the list's cull box, for emitters of indexed polygons that leave
/// out the polygons wholly beyond it. Each point gets an outcode (a bit for each face of the box
/// it lies strictly beyond; none for a point with a coordinate that is not finite) and is added
/// to the list when a kept polygon first uses it. Points inside the box are added at once, in
/// order, so a list that answers on points alone sees every point it would have seen.
class CulledPoints
{
public:
   enum
   {
      NotAdded = 0xffffffffu,
   };

   /// Bits of the faces of box that p lies strictly beyond (min x, max x, min y, ... max z).
   static U32 outcode(const Box3F& box, const Point3F& p);

   /// Classifies count object-space points against box (the list's cull box), with scratch for
   /// count outcodes and count indices, and adds those inside it.
   void start(AbstractPolyList* list, const Box3F& box, const Point3F* points, U32 count, U8* outcodes, U32* indices);
   /// The outcode of point i: a polygon whose points' outcodes have a common bit is left out.
   U8 outcodeOf(U32 i) const { return mOutcodes[i]; }
   /// Point i's list index, adding it on first use.
   U32 index(U32 i)
   {
      if (mIndices[i] == NotAdded)
         mIndices[i] = mList->addPoint(mPoints[i]);
      return mIndices[i];
   }

private:
   AbstractPolyList* mList = nullptr;
   const Point3F* mPoints = nullptr;
   U8* mOutcodes = nullptr;
   U32* mIndices = nullptr;
};
