// Convex: the base of every convex collision shape (boxes, shape hulls, terrain squares,
// interior hulls). A moving object keeps, on its own convex, a working list of the convexes near
// it and a pair state (CollisionState, in practice the GJK state of gjk.h) for every nearby
// pair; it asks for the closest pair and gathers contact points between the two closest
// features into a CollisionList.
//
// Lists are rings of small nodes. A working-list node sits in two rings at once: the owner's
// working ring and the named convex's reference ring, so a convex knows who still needs it.
// Nodes are never freed: removed nodes go to a free ring per node kind and new ones come from
// there first, then from an arena, so per-tick queries allocate nothing once warmed up. A
// process-wide sequence tag marks the convexes seen in the current list walk in place of a
// visited set.
//
// The transform, scale and boxes of a convex are read from the world object that owns it; every
// convex in a list or a working list has an owner (only list heads have none).
#pragma once

#include "collision/collision.h"
#include "core/vector.h"
#include "math/mBox.h"
#include "math/mMatrix.h"

class AbstractPolyList;
class CollisionState;
class Convex;
class SceneObject;

/// Node of a convex's ring of pair states; a head node names no state.
struct CollisionStateList
{
   CollisionStateList* next;
   CollisionStateList* prev;
   CollisionState* state;

   constexpr CollisionStateList() : next(this), prev(this), state(nullptr) {}
   void linkAfter(CollisionStateList* head);
   void unlink();
   bool isEmpty() const { return next == this; }

   /// A node from the free ring, else from the arena; linked to itself.
   static CollisionStateList* alloc();
   /// Unlinks the node and puts it on the free ring.
   void free();
};

/// Node of a working list: in the owner's working ring and in the named convex's reference ring.
struct CollisionWorkingList
{
   struct Link
   {
      CollisionWorkingList* next;
      CollisionWorkingList* prev;
   };
   Link workingLink; // the owner's working ring
   Link referenceLink; // the named convex's reference ring
   Convex* convex;

   constexpr CollisionWorkingList() : workingLink{this, this}, referenceLink{this, this}, convex(nullptr) {}
   void linkWorkingAfter(CollisionWorkingList* head);
   void linkReferenceAfter(CollisionWorkingList* head);
   void unlinkWorking();
   void unlinkReference();

   static CollisionWorkingList* alloc();
   /// Unlinks the node from both rings and puts it on the free ring.
   void free();
};

/// The vertices, edges and faces of a convex that face one direction, in world space; the
/// contact query fills a pair of them, kept from one query to the next, for every pair state.
struct ConvexFeature
{
   struct Edge
   {
      S32 vertex[2];
   };
   /// A triangle, wound so that (p1 - p0) x (p2 - p0) points against the normal.
   struct Face
   {
      Point3F normal;
      S32 vertex[3];
   };

   Vector<Point3F> vertexList;
   Vector<Edge> edgeList;
   Vector<Face> faceList;
   S32 material = 0;
   SceneObject* object = nullptr;

   ConvexFeature();
   /// Empties the lists (keeping their room) and clears the material and object.
   void clear();

   /// Appends the contacts between this feature and other whose gap is within tol; every
   /// contact names other's object and material.
   void collide(ConvexFeature& other, CollisionList* list, F32 tol);
   /// Contacts of point p against this feature's faces; flip negates the normals.
   void testVertex(const Point3F& p, CollisionList* list, bool flip, F32 tol);
   /// Contacts of the edge e0-e1 of edgeOwner against this feature's edges.
   void testEdge(const ConvexFeature& edgeOwner, const Point3F& e0, const Point3F& e1,
                 CollisionList* list, F32 tol);
   /// Behind or on every face.
   bool inVolume(const Point3F& p) const;
};

class Convex
{
public:
   enum Type
   {
      BoxConvexType = 1,
      TerrainConvexType = 2,
      InteriorConvexType = 3,
      ShapeConvexType = 4,
      StaticShapeConvexType = 5,
      MapInteriorConvexType = 6,
   };

   Convex();
   /// Deletes every pair state the convex takes part in, frees its working and reference nodes
   /// and unlinks it from its owner's list.
   virtual ~Convex();
   Convex(const Convex&) = delete;
   Convex& operator=(const Convex&) = delete;

   /// The owning object's object-to-world matrix.
   virtual const MatrixF& getTransform() const;
   virtual const Point3F& getScale() const;
   /// The owning object's object-space box, scaled, then carried by m through the box kernel.
   virtual Box3F getBoundingBoxTransformed(const MatrixF& m, const Point3F& scale) const;
   /// The owning object's world box.
   virtual Box3F getBoundingBox() const;
   /// The object-space point furthest along the object-space direction v.
   virtual Point3F support(const Point3F& v) const;
   /// The features facing the object-space direction v, placed by m.
   virtual void getFeatures(const MatrixF& m, const Point3F& v, ConvexFeature* feature);
   virtual void getPolyList(AbstractPolyList* list);

   // ---- The owner's list of convexes (called on its head convex) -------------------------------

   /// Links c right after this head.
   void registerConvex(Convex* c);
   /// Deletes every convex of the list that no working list names.
   void collectGarbage();
   /// Deletes every convex of the list.
   void nukeList();
   Convex* getNext() const { return mNext; }

   // ---- Working list and pair states (called on the moving object's convex) -------------------

   /// Names c first in this working list and first in c's reference ring.
   void addToWorkingList(Convex* c);
   /// The convex of the given object and type that this working list already names, else null;
   /// for buildConvex implementations, which add each of their convexes once.
   Convex* findInWorkingList(const SceneObject* object, S32 type) const;
   /// Drops the entries whose world box no longer overlaps box (touching counts) or whose
   /// object has collisions disabled, then lets every object of the owner's container that
   /// matches typeMask and overlaps box add its convexes in the box.
   void updateWorkingList(const Box3F& box, U32 typeMask);
   /// Creates pair states for working convexes near the box of this convex under mat and scale
   /// (grown by 1, swept by the displacement when given) and deletes states whose other convex
   /// left it.
   void updateStateList(const MatrixF& mat, const Point3F& scale, const Point3F* displacement);
   /// The state with the smallest distance, when below dontCareDist; else null.
   CollisionState* findClosestState(const MatrixF& mat, const Point3F& scale, F32 dontCareDist);
   /// Appends the contacts of every state whose last distance is at most tol. True when the list
   /// then holds a contact; the list is not cleared first.
   bool getCollisionInfo(const MatrixF& mat, const Point3F& scale, CollisionList* list, F32 tol);

   CollisionWorkingList& getWorkingList() { return mWorking; }
   CollisionStateList& getStateList() { return mStateList; }
   bool isReferenced() const { return mReference.referenceLink.next != &mReference; }

   SceneObject* getObject() const { return mObject; }
   void setObject(SceneObject* object) { mObject = object; }
   S32 getType() const { return mType; }

   /// a2w = mat with its columns scaled; w2a = diag(1 / scale) times the rigid inverse of mat.
   static void scaledTransforms(const MatrixF& mat, const Point3F& scale, MatrixF* a2w, MatrixF* w2a);

protected:
   Convex* mNext; // ring of the owner's convexes; a free convex links to itself
   Convex* mPrev;
   U32 mTag = 0;  // sequence tag of the last list walk that saw this convex
   CollisionStateList mStateList;
   CollisionWorkingList mWorking;
   CollisionWorkingList mReference;
   SceneObject* mObject = nullptr;
   S32 mType = 0;

private:
   void unlinkFromList();
   /// The other convex of a state in this convex's state list.
   Convex* otherOf(const CollisionState* state) const;
};

/// A pair of convexes and what the last distance query found about them.
class CollisionState
{
public:
   CollisionStateList* mStateNodeA = nullptr; // names this state in a's state list
   CollisionStateList* mStateNodeB = nullptr; // names this state in b's state list
   Convex* a = nullptr;
   Convex* b = nullptr;
   F32 dist = 0;  // the last distance found
   Point3F v;     // the last separating vector, from b towards a

   CollisionState() {}
   /// Returns both state-list nodes to the free ring.
   virtual ~CollisionState();
   CollisionState(const CollisionState&) = delete;
   CollisionState& operator=(const CollisionState&) = delete;

   virtual void swap();
   virtual void set(Convex* a, Convex* b, const MatrixF& a2w, const MatrixF& b2w);
   /// Distance between the convexes placed by a2w and b2w, or a lower bound above
   /// dontCareDist; w2a and w2b are the inverses, computed when either is missing.
   virtual F32 distance(const MatrixF& a2w, const MatrixF& b2w, F32 dontCareDist,
                        const MatrixF* w2a = nullptr, const MatrixF* w2b = nullptr);
};
