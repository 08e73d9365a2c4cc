// ExtrudedPolyList: answers when, during a move, a convex volume first touches the geometry.
// A Polyhedron is swept along a movement vector; every polygon an emitter adds is clipped to the
// sweep of each face that moves forward and tested for the fraction of the move at which that
// face reaches it. The earliest contacts (those within 0.0001 of the earliest time) go to an
// attached CollisionList.
//
// The sweep of a forward face is bounded by its own start plane (turned round) and by one plane
// through each of its edges along the move. Every vertex keeps one mask against all bounding
// planes, computed once in addPoint (on a plane counts as in front here), so each face test only
// clips against the planes it crosses; the vertices and rings a test makes are dropped again
// after it, so the lists do not grow per test.
//
// Calling order: extrude, setVelocity, setCollisionList, the emitters add their polygons,
// adjustCollisionTime, then read the list.
#pragma once

#include "collision/clippedPolyList.h"
#include "collision/collision.h"
#include "collision/polyhedron.h"

class ExtrudedPolyList : public AbstractPolyList
{
public:
   enum
   {
      MaxBoundPlanes = 32, // one mask bit per bounding plane
   };

   struct SweptFace
   {
      bool active;      // the face moves forward (advance above the face epsilon)
      PlaneF plane;     // the polyhedron plane at the start of the move
      F32 advance;      // how far the face's plane moves along its normal during the move
      U32 boundMask;    // bits of the bounding planes of this face's sweep
      F32 opposition;   // -(face normal . current polygon normal)
      F32 time;         // fraction of the move at first contact
      Point3F point;    // the contact point
      F32 height;       // highest z of the polygon's part inside the sweep
   };

   ExtrudedPolyList();

   // isEmpty is true while the attached list holds no contact (a list must be attached); end
   // tests the polygon against the sweep and records it when it is among the earliest.
   DECLARE_POLY_LIST_SLOTS;
   /// The box of the polyhedron at the start and the end of the move, with a margin: a contact
   /// lies inside the sweep of a forward face, which lies inside it.
   bool getCullBox(Box3F* box) const override;

   /// Builds the sweep of ph along vector. A polyhedron that would need more than 32 bounding
   /// planes is refused with a console error and leaves no face active.
   void extrude(const Polyhedron& ph, const Point3F& vector);
   /// Emitters are asked to skip surfaces facing along v (none when v is about zero).
   void setVelocity(const Point3F& v);
   /// Attaches list, with no contact and time 2.
   void setCollisionList(CollisionList* list);
   /// Clamps the time of a list that holds a contact to [0, 1].
   void adjustCollisionTime();
   /// Debug drawing (needs a GL context): each contact of the attached list as a yellow line
   /// from its point along its normal.
   void render() const;

   Vector<ClippedPolyList::Vertex> mVertexList; // every vertex added since extrude
   Vector<U32> mIndexList;                      // the current polygon's indices only
   Vector<SweptFace> mSweptFaces;               // one per polyhedron plane
   Vector<PlaneF> mPlaneList;                   // bounding planes, in pairs
   Point3F mVelocity;
   Point3F mNormalVelocity; // mVelocity normalised, or zero

   struct
   {
      PlaneF plane;
      SceneObject* object;
      U32 material;
   } mPoly; // the polygon being added

   CollisionList* mCollisionList = nullptr;
   Vector<PlaneF> mPolyPlaneList;

private:
   Box3F mSweepBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // list space, from extrude
   /// Does the current polygon, clipped to the face's sweep, reach the face during the move,
   /// and when? Fills the face's time, point and height when it does.
   bool testFace(SweptFace& face);
};
