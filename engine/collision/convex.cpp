/*
 * Takes a moving convex through its contact query in stages. updateWorkingList gathers the
 * convexes nearby, findClosestState brings the pair states in line with that list and measures
 * each pair, and getCollisionInfo turns the stored distances and separating vectors into contacts.
 * The stages depend on that order, because the last one measures nothing itself. Destructors do
 * the unlinking: deleting either convex of a pair deletes the state and takes its node out of the
 * other convex's ring as well.
 */
#include "collision/convex.h"

#include "collision/abstractPolyList.h"
#include "collision/gjk.h"
#include "core/dataChunker.h"
#include "math/mathKernels.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

namespace
{
/// Sequence tag of the current list walk.
U32 sTag = 0;

/// The arena of every list node; never freed, nodes are recycled through the free rings.
DataChunker& nodeChunker()
{
   // Never deleted, so no destructor runs for the arena at exit and convexes destroyed that late
   // can still free their nodes.
   static DataChunker* chunker = new DataChunker(DataChunker::ChunkSize);
   return *chunker;
}

// A head linked to itself is an empty ring. The constexpr constructors set both heads up before
// any dynamic initialisation, so static convexes can use them.
CollisionStateList sFreeStateList;
CollisionWorkingList sFreeWorkingList;

/// Segments closer than this squared determinant count as parallel.
const F32 ParallelDet = 0.00001f;
/// The squared distance reported when two segments give no contact.
const F32 NoContact = 1e10f;

/// Closest points of the segments p0-p1 and q0-q1 when they are interior to both (ends
/// included); the squared distance between them, else NoContact.
F32 segmentClosestPoints(const Point3F& p0, const Point3F& p1, const Point3F& q0, const Point3F& q1,
                         Point3F* onP, Point3F* onQ)
{
   const Point3F d1 = p1 - p0;
   const Point3F d2 = q1 - q0;
   const Point3F r = p0 - q0;
   const F32 a = mDot(d1, d1);
   const F32 e = mDot(d2, d2);
   const F32 b = mDot(d1, d2);
   const F32 c = mDot(d1, r);
   const F32 f = mDot(d2, r);
   // This equals the squared length of d1 x d2, so it falls to 0 as the segments turn parallel. A
   // zero-length segment also gives 0 and leaves before the division.
   const F32 det = mFabs(a * e - b * b);
   if (det < ParallelDet)
      return NoContact;
   // Checking the numerators against det tests s and t against 0..1 without dividing. For
   // (0,0,0)-(2,0,0) and (1,-1,1)-(1,1,1), det is 16 and both numerators are 8, so s = t = 0.5,
   // the points are (1,0,0) and (1,0,1), and the result is 1.
   const F32 sNum = b * f - c * e;
   const F32 tNum = a * f - b * c;
   if (sNum < 0.0f || sNum > det || tNum < 0.0f || tNum > det)
      return NoContact;
   const F32 s = sNum / det;
   const F32 t = tNum / det;
   *onP = p0 + d1 * s;
   *onQ = q0 + d2 * t;
   return (*onP - *onQ).lenSquared();
}
} // namespace

// ---- List nodes ----------------------------------------------------------------------------

void CollisionStateList::linkAfter(CollisionStateList* head)
{
   // The node must be in no ring yet, as its old neighbours are not patched. head->next is
   // overwritten last because the steps before it still need the old neighbour.
   prev = head;
   next = head->next;
   next->prev = this;
   head->next = this;
}

void CollisionStateList::unlink()
{
   prev->next = next;
   next->prev = prev;
   next = prev = this;
}

CollisionStateList* CollisionStateList::alloc()
{
   if (!sFreeStateList.isEmpty())
   {
      CollisionStateList* node = sFreeStateList.next;
      node->unlink();
      node->state = nullptr;
      return node;
   }
   return new (nodeChunker().alloc(sizeof(CollisionStateList))) CollisionStateList;
}

void CollisionStateList::free()
{
   unlink();
   linkAfter(&sFreeStateList);
}

void CollisionWorkingList::linkWorkingAfter(CollisionWorkingList* head)
{
   workingLink.prev = head;
   workingLink.next = head->workingLink.next;
   workingLink.next->workingLink.prev = this;
   head->workingLink.next = this;
}

void CollisionWorkingList::linkReferenceAfter(CollisionWorkingList* head)
{
   referenceLink.prev = head;
   referenceLink.next = head->referenceLink.next;
   referenceLink.next->referenceLink.prev = this;
   head->referenceLink.next = this;
}

void CollisionWorkingList::unlinkWorking()
{
   workingLink.prev->workingLink.next = workingLink.next;
   workingLink.next->workingLink.prev = workingLink.prev;
   workingLink.next = workingLink.prev = this;
}

void CollisionWorkingList::unlinkReference()
{
   referenceLink.prev->referenceLink.next = referenceLink.next;
   referenceLink.next->referenceLink.prev = referenceLink.prev;
   referenceLink.next = referenceLink.prev = this;
}

CollisionWorkingList* CollisionWorkingList::alloc()
{
   // Free nodes are chained through workingLink alone. free() has already pointed referenceLink
   // back at the node, so a recycled node leaves here with both links closed, like a new one.
   if (sFreeWorkingList.workingLink.next != &sFreeWorkingList)
   {
      CollisionWorkingList* node = sFreeWorkingList.workingLink.next;
      node->unlinkWorking();
      node->convex = nullptr;
      return node;
   }
   return new (nodeChunker().alloc(sizeof(CollisionWorkingList))) CollisionWorkingList;
}

void CollisionWorkingList::free()
{
   unlinkWorking();
   unlinkReference();
   convex = nullptr;
   linkWorkingAfter(&sFreeWorkingList);
}

// ---- Features and contacts -----------------------------------------------------------------

ConvexFeature::ConvexFeature()
{
   vertexList.reserve(64);
   edgeList.reserve(128);
   faceList.reserve(64);
}

void ConvexFeature::clear()
{
   vertexList.clear();
   edgeList.clear();
   faceList.clear();
   material = 0;
   object = nullptr;
}

void ConvexFeature::collide(ConvexFeature& other, CollisionList* list, F32 tol)
{
   for (U32 i = 0; i < vertexList.size(); i++)
      other.testVertex(vertexList[i], list, false, tol);

   for (U32 i = 0; i < other.vertexList.size(); i++)
   {
      // testVertex stamps contacts with the feature whose faces were tested, here this one, so the
      // entries from first onwards are relabelled with other's material and object. The flip
      // likewise makes the normals point from other towards this feature.
      const S32 first = list->count;
      testVertex(other.vertexList[i], list, true, tol);
      for (S32 k = first; k < list->count; k++)
      {
         list->collision[k].material = other.material;
         list->collision[k].object = other.object;
      }
   }

   for (U32 i = 0; i < edgeList.size(); i++)
   {
      const Edge& edge = edgeList[i];
      other.testEdge(*this, vertexList[edge.vertex[0]], vertexList[edge.vertex[1]], list, tol);
   }
}

void ConvexFeature::testVertex(const Point3F& p, CollisionList* list, bool flip, F32 tol)
{
   for (U32 i = 0; i < faceList.size() && !list->isFull(); i++)
   {
      const Face& face = faceList[i];
      const Point3F& v0 = vertexList[face.vertex[0]];
      // The normal must have unit length for d to be a distance. With tol 0.1, a point 0.05 behind
      // the face is kept with d = -0.05, and one 0.2 behind is skipped.
      const F32 d = mDot(face.normal, p - v0);
      if (d > tol || d < -tol)
         continue;

      // Strictly inside all three edges of the triangle.
      bool inside = true;
      // The winding makes each cross product point out of the triangle. With normal (0,0,1) and
      // corners (0,0,0), (0,1,0), (1,0,0), the first edge gives (-1,0,0), so (0.2,0.2,0) scores
      // -0.2; a point on the edge scores 0 and fails.
      for (U32 k = 0; k < 3 && inside; k++)
      {
         const Point3F& e0 = vertexList[face.vertex[k]];
         const Point3F& e1 = vertexList[face.vertex[(k + 1) % 3]];
         inside = mDot(p - e0, mCross(face.normal, e1 - e0)) < 0.0f;
      }
      if (!inside)
         continue;

      Collision& c = list->collision[list->count++];
      c.point = p;
      c.normal = flip ? -face.normal : face.normal;
      c.material = material;
      c.object = object;
      c.distance = d;
   }
}

void ConvexFeature::testEdge(const ConvexFeature& edgeOwner, const Point3F& e0, const Point3F& e1,
                             CollisionList* list, F32 tol)
{
   const F32 tolSquared = tol * tol;
   for (U32 i = 0; i < edgeList.size() && !list->isFull(); i++)
   {
      const Edge& edge = edgeList[i];
      Point3F onE;
      Point3F onF;
      const F32 distSquared =
         segmentClosestPoints(e0, e1, vertexList[edge.vertex[0]], vertexList[edge.vertex[1]], &onE, &onF);
      // This also drops pairs answered with NoContact, as long as tol stays below 1e5.
      if (distSquared > tolSquared)
         continue;

      F32 dist = mSqrt(distSquared);
      // A closest point inside the opposite feature means penetration. The negative distance also
      // turns the normal round: an offset of (0,0,-0.1) divided by -0.1 gives (0,0,1).
      if (inVolume(onE) || edgeOwner.inVolume(onF))
         dist = -dist;

      Point3F normal(0.0f, 0.0f, 0.0f);
      // Edges that meet leave no direction to normalise; their contact is still added, with a zero
      // normal.
      if (mFabs(dist) >= 1e-8f)
         normal = (onE - onF) / dist;

      Collision& c = list->collision[list->count++];
      c.point = onE;
      c.normal = normal;
      c.distance = dist;
      c.material = material;
      c.object = object;
   }
}

bool ConvexFeature::inVolume(const Point3F& p) const
{
   for (U32 i = 0; i < faceList.size(); i++)
   {
      const Face& face = faceList[i];
      if (mDot(face.normal, p - vertexList[face.vertex[0]]) > 0.0f)
         return false;
   }
   return true;
}

// ---- Convex --------------------------------------------------------------------------------

Convex::Convex() : mNext(this), mPrev(this)
{
}

Convex::~Convex()
{
   // Each deletion frees the state's node in this ring, which is what moves next on and ends the
   // loop. The reference loop further down takes this convex out of every working list naming it,
   // so none keeps a dangling pointer.
   while (!mStateList.isEmpty())
      delete mStateList.next->state;
   while (mWorking.workingLink.next != &mWorking)
      mWorking.workingLink.next->free();
   while (mReference.referenceLink.next != &mReference)
      mReference.referenceLink.next->free();
   unlinkFromList();
}

const MatrixF& Convex::getTransform() const
{
   return mObject->getTransform();
}

const Point3F& Convex::getScale() const
{
   return mObject->getScale();
}

Box3F Convex::getBoundingBoxTransformed(const MatrixF& m, const Point3F& scale) const
{
   Box3F box = mObject->getObjBox();
   box.min.convolve(scale);
   box.max.convolve(scale);
   mMatrixMulBox(m, box.min, box.max);
   return box;
}

Box3F Convex::getBoundingBox() const
{
   return mObject->getWorldBox();
}

Point3F Convex::support(const Point3F&) const
{
   return Point3F(0.0f, 0.0f, 0.0f);
}

void Convex::getFeatures(const MatrixF&, const Point3F&, ConvexFeature* feature)
{
   feature->object = nullptr;
}

void Convex::getPolyList(AbstractPolyList*)
{
}

void Convex::unlinkFromList()
{
   mPrev->mNext = mNext;
   mNext->mPrev = mPrev;
   mNext = mPrev = this;
}

void Convex::registerConvex(Convex* c)
{
   // c must not be in another list: its old links are overwritten without patching the neighbours.
   c->mNext = mNext;
   c->mPrev = this;
   mNext->mPrev = c;
   mNext = c;
}

void Convex::collectGarbage()
{
   Convex* c = mNext;
   while (c != this)
   {
      // Read before the delete, which unlinks c. Deleting c also frees its working nodes, so a
      // convex already passed may lose its last reference and stay until the next call.
      Convex* next = c->mNext;
      if (!c->isReferenced())
         delete c;
      c = next;
   }
}

void Convex::nukeList()
{
   // The destructor unlinks the convex, so mNext moves on by itself. Convexes still named by
   // working lists go too.
   while (mNext != this)
      delete mNext;
}

void Convex::addToWorkingList(Convex* c)
{
   CollisionWorkingList* node = CollisionWorkingList::alloc();
   node->convex = c;
   node->linkWorkingAfter(&mWorking);
   node->linkReferenceAfter(&c->mReference);
}

Convex* Convex::findInWorkingList(const SceneObject* object, S32 type) const
{
   for (const CollisionWorkingList* node = mWorking.workingLink.next; node != &mWorking;
        node = node->workingLink.next)
   {
      if (node->convex->mObject == object && node->convex->mType == type)
         return node->convex;
   }
   return nullptr;
}

namespace
{
void collectObject(SceneObject* object, void* data)
{
   static_cast<Vector<SceneObject*>*>(data)->push_back(object);
}
} // namespace

void Convex::updateWorkingList(const Box3F& box, U32 typeMask)
{
   sTag++;

   for (CollisionWorkingList* node = mWorking.workingLink.next; node != &mWorking;)
   {
      // Saved first because free() moves the node to the free ring, where its link would lead the
      // walk astray.
      CollisionWorkingList* next = node->workingLink.next;
      Convex* c = node->convex;
      c->mTag = sTag;
      const SceneObject* owner = c->mObject;
      if (!box.isOverlapped(c->getBoundingBox()) || (owner && owner->getCollisionDisableCount() != 0))
         node->free();
      node = next;
   }

   // Without a container the old entries have still been pruned, but nothing new is added.
   Container* container = mObject ? mObject->getContainer() : nullptr;
   if (!container)
      return;

   // Collected first: building convexes must not run inside the container's search. The list
   // keeps its room from one call to the next; a call made while building (should a convex's
   // building make one) collects into a list of its own.
   static thread_local Vector<SceneObject*> kept;
   static thread_local bool keptInUse = false;
   Vector<SceneObject*> own;
   // Only the call that took the kept list may release it. If a nested call cleared the flag, a
   // further one could empty the list the outer loop is still reading.
   const bool useKept = !keptInUse;
   Vector<SceneObject*>& found = useKept ? kept : own;
   found.clear();
   keptInUse = true;
   container->findObjectsInBox(box, typeMask, collectObject, &found);
   for (U32 i = 0; i < found.size(); i++)
      found[i]->buildConvex(box, this);
   if (useKept)
      keptInUse = false;
}

Convex* Convex::otherOf(const CollisionState* state) const
{
   return state->a == this ? state->b : state->a;
}

void Convex::updateStateList(const MatrixF& mat, const Point3F& scale, const Point3F* displacement)
{
   Box3F box = getBoundingBoxTransformed(mat, scale);
   box.min -= Point3F(1.0f, 1.0f, 1.0f);
   box.max += Point3F(1.0f, 1.0f, 1.0f);
   if (displacement)
   {
      // The box covers both ends of the move: an x range of -1..3 displaced by 5 becomes 4..8, and
      // the extended box spans -1..8.
      const Box3F moved(box.min + *displacement, box.max + *displacement);
      box.extend(moved);
   }

   sTag++;

   // Deleting a state unlinks one node here and one in the other convex's list, never the next
   // node of this ring.
   for (CollisionStateList* node = mStateList.next; node != &mStateList;)
   {
      CollisionStateList* next = node->next;
      Convex* other = otherOf(node->state);
      // The tag tells the second loop that this pair already has a state, whichever side created
      // it. It is set even when the state is deleted, which is harmless, since the same box test
      // would refuse the pair there too.
      other->mTag = sTag;
      if (!box.isOverlapped(other->getBoundingBox()))
         delete node->state;
      node = next;
   }

   for (CollisionWorkingList* node = mWorking.workingLink.next; node != &mWorking; node = node->workingLink.next)
   {
      Convex* c = node->convex;
      if (c->mTag == sTag || !box.isOverlapped(c->getBoundingBox()))
         continue;
      CollisionState* state = new GjkCollisionState;
      state->set(this, c, mat, c->getTransform());
      // Both nodes must exist by now. Being in both rings lets either convex find the state and
      // delete it.
      state->mStateNodeA->linkAfter(&mStateList);
      state->mStateNodeB->linkAfter(&c->mStateList);
   }
}

void Convex::scaledTransforms(const MatrixF& mat, const Point3F& scale, MatrixF* a2w, MatrixF* w2a)
{
   *a2w = mat;
   a2w->scale(scale);

   *w2a = mat;
   w2a->affineInverse();
   // The inverse of a scaled matrix applies 1 / scale last, so whole rows are multiplied,
   // translation included. With x scale 2 and x position 10, the row 1, 0, 0, -10 becomes 0.5, 0,
   // 0, -5, which takes world x 12 to 1. No scale component may be 0.
   const F32 inv[3] = {1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z};
   for (U32 r = 0; r < 3; r++)
      for (U32 c = 0; c < 4; c++)
         (*w2a)(r, c) *= inv[r];
}

CollisionState* Convex::findClosestState(const MatrixF& mat, const Point3F& scale, F32 dontCareDist)
{
   updateStateList(mat, scale, nullptr);

   MatrixF a2w;
   MatrixF w2a;
   scaledTransforms(mat, scale, &a2w, &w2a);

   CollisionState* best = nullptr;
   F32 bestDist = 1e30f;
   for (CollisionStateList* node = mStateList.next; node != &mStateList; node = node->next)
   {
      CollisionState* state = node->state;
      // A state created by the other convex holds this one as b. The matrices passed below assume
      // that a is this convex.
      if (state->a != this)
         state->swap();

      MatrixF b2w;
      MatrixF w2b;
      scaledTransforms(state->b->getTransform(), state->b->getScale(), &b2w, &w2b);
      const F32 d = state->distance(a2w, b2w, dontCareDist, &w2a, &w2b);
      if (d < bestDist)
      {
         best = state;
         bestDist = d;
      }
   }
   // distance() may stop early with a lower bound above dontCareDist, so a result that large is
   // not a measured minimum and is not returned.
   return bestDist < dontCareDist ? best : nullptr;
}

bool Convex::getCollisionInfo(const MatrixF& mat, const Point3F& scale, CollisionList* list, F32 tol)
{
   for (CollisionStateList* node = mStateList.next; node != &mStateList; node = node->next)
   {
      CollisionState* state = node->state;
      if (state->a != this)
         state->swap();
      // dist and v are left over from the last distance query, so findClosestState has to run
      // first for the same placement.
      if (state->dist > tol)
         continue;

      // Cleared, not made anew: a body resting on its contacts queries every substep, and its
      // features' lists keep their room from one query to the next.
      static thread_local ConvexFeature featureA, featureB;
      featureA.clear();
      featureB.clear();

      MatrixF a2w = mat;
      a2w.scale(scale);
      MatrixF w2a = a2w;
      w2a.inverse();
      Point3F towardsB;
      // v points from b towards a, so A is asked for its features along -v and B, further down,
      // along v.
      w2a.mulV(-state->v, &towardsB);
      getFeatures(a2w, towardsB, &featureA);

      Convex* b = state->b;
      MatrixF b2w = b->getTransform();
      b2w.scale(b->getScale());
      MatrixF w2b = b2w;
      w2b.inverse();
      Point3F towardsA;
      w2b.mulV(state->v, &towardsA);
      b->getFeatures(b2w, towardsA, &featureB);

      featureA.collide(featureB, list, tol);
   }
   return list->count > 0;
}

// ---- CollisionState ------------------------------------------------------------------------

CollisionState::~CollisionState()
{
   if (mStateNodeA)
      mStateNodeA->free();
   if (mStateNodeB)
      mStateNodeB->free();
}

// Does nothing here. The queries above rely on an override that exchanges the two sides, since
// they treat a as the calling convex afterwards.
void CollisionState::swap()
{
}

void CollisionState::set(Convex*, Convex*, const MatrixF&, const MatrixF&)
{
}

F32 CollisionState::distance(const MatrixF&, const MatrixF&, F32, const MatrixF*, const MatrixF*)
{
   return 0.0f;
}
