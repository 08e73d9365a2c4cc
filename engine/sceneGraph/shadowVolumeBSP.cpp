/*
 * Sorts polygons through a binary tree of planes, so that each piece either ends inside an
 * existing shadow or comes out lit. buildPolyVolume has to run before insertPoly, because the
 * volume it stores is what a lit piece hangs in the tree. insertPoly and lightedSide call each
 * other down the tree until the pieces are used up. Nodes name their planes by index into one
 * shared list, and the chains in mShadowVolumes are copied into the tree, never linked into it.
 * getClippedSurfaceArea walks the same nodes but only measures.
 */
#include "sceneGraph/shadowVolumeBSP.h"

#include "math/mMathFn.h"
#include "lightingSystem/lightManager.h"
#include <vector>

// ---- Pools ----------------------------------------------------------------------------------------

template <typename T> ShadowVolumeBSP::Pool<T>::~Pool()
{
   for (T* block : mBlocks)
      delete[] block;
}

template <typename T> T* ShadowVolumeBSP::Pool<T>::alloc()
{
   // A reused item still holds its old contents, so createPoly, copyPoly and createNode set what
   // they rely on.
   if (!mFree.empty())
   {
      T* item = mFree.last();
      mFree.pop_back();
      return item;
   }
   // The count starts at ItemsPerBlock, so the first allocation comes here and makes the first
   // block.
   if (mUsedInLast == ItemsPerBlock)
   {
      // A block is never moved or resized, so pointers to items stay valid while the pool grows.
      // The tree depends on this, since it keeps addresses of links inside its nodes.
      mBlocks.push_back(new T[ItemsPerBlock]);
      mUsedInLast = 0;
   }
   return &mBlocks.last()[mUsedInLast++];
}

// The item must come from this pool and be handed back once; a second time would let alloc give it
// to two owners. Its memory is released only with the pool.
template <typename T> void ShadowVolumeBSP::Pool<T>::free(T* item)
{
   mFree.push_back(item);
}

// ---- Tree -------------------------------------------------------------------------------------------

ShadowVolumeBSP::ShadowVolumeBSP() = default;

ShadowVolumeBSP::~ShadowVolumeBSP()
{
   // Only the surfaces need deleting here; nodes and polygons go with their pools, which are
   // destroyed after this body.
   for (SurfaceInfo* surface : mSurfaces)
      delete surface;
}

ShadowVolumeBSP::SVPoly* ShadowVolumeBSP::createPoly()
{
   // The points and the plane are not reset, so the caller must fill them before the polygon is
   // built into a volume or measured.
   SVPoly* poly = mPolyPool.alloc();
   poly->numPoints = 0;
   poly->target = nullptr;
   poly->shadowVolume = 0;
   poly->next = nullptr;
   poly->surfaceInfo = nullptr;
   return poly;
}

ShadowVolumeBSP::SVPoly* ShadowVolumeBSP::copyPoly(const SVPoly* poly)
{
   SVPoly* copy = mPolyPool.alloc();
   *copy = *poly;
   // The copy stands outside the list of the original and has no target yet, but shares its
   // surface and volume index.
   copy->target = nullptr;
   copy->next = nullptr;
   return copy;
}

void ShadowVolumeBSP::freePoly(SVPoly* poly)
{
   while (poly)
   {
      SVPoly* next = poly->next;
      mPolyPool.free(poly);
      poly = next;
   }
}

void ShadowVolumeBSP::addPolyToList(SVPoly** list, SVPoly* poly)
{
   poly->next = *list;
   *list = poly;
}

ShadowVolumeBSP::SVNode* ShadowVolumeBSP::createNode()
{
   SVNode* node = mNodePool.alloc();
   *node = SVNode{nullptr, nullptr, 0, 0, nullptr};
   return node;
}

U32 ShadowVolumeBSP::addPlane(const PlaneF& plane)
{
   mPlanes.push_back(plane);
   return mPlanes.size() - 1;
}

// Points on the plane count for neither side: distances 2, 0 and 0 give SideFront, while 2, 0 and
// -3 give SideSplit.
ShadowVolumeBSP::PolySide ShadowVolumeBSP::whichSide(const SVPoly* poly, const PlaneF& plane) const
{
   bool front = false, back = false;
   for (U32 i = 0; i < poly->numPoints; i++)
   {
      const PlaneF::Side side = plane.whichSide(poly->points[i]);
      front = front || side == PlaneF::Front;
      back = back || side == PlaneF::Back;
   }
   if (front && back)
      return SideSplit;
   if (front)
      return SideFront;
   if (back)
      return SideBack;
   return SideOn;
}

// Both parts come from the pool and belong to the caller, who also still owns the whole polygon.
void ShadowVolumeBSP::splitPoly(const SVPoly* poly, const PlaneF& plane, SVPoly** front, SVPoly** back)
{
   *front = createPoly();
   *back = createPoly();
   splitInto(*poly, plane, **front, **back);
}

// Walks the edges once and deals each point to its part, which keeps the winding order in both.
// Neither part may be the same object as the whole, because their point counts are cleared before
// it is read.
void ShadowVolumeBSP::splitInto(const SVPoly& whole, const PlaneF& plane, SVPoly& front, SVPoly& back)
{
   const SVPoly* poly = &whole;
   SVPoly* frontPart = &front;
   SVPoly* backPart = &back;
   for (SVPoly* part : {frontPart, backPart})
   {
      part->numPoints = 0;
      part->plane = poly->plane;
      part->target = poly->target;
      part->shadowVolume = poly->shadowVolume;
      part->next = nullptr;
      part->surfaceInfo = poly->surfaceInfo;
   }
   // A part gains at most one point per crossing; both stay within MaxPolyPoints for convex
   // input of up to MaxPolyPoints - 1 points, and a longer result is cut.
   auto add = [](SVPoly* part, const Point3F& p) {
      if (part->numPoints < MaxPolyPoints)
         part->points[part->numPoints++] = p;
   };
   for (U32 i = 0; i < poly->numPoints; i++)
   {
      const Point3F& a = poly->points[i];
      const Point3F& b = poly->points[(i + 1) % poly->numPoints];
      const PlaneF::Side sideA = plane.whichSide(a);
      const PlaneF::Side sideB = plane.whichSide(b);
      // Both parts share this corner, so the edges that meet here need no computed crossing.
      if (sideA == PlaneF::On)
      {
         add(frontPart, a);
         add(backPart, a);
         continue;
      }
      add(sideA == PlaneF::Front ? frontPart : backPart, a);
      const bool crosses = (sideA == PlaneF::Front && sideB == PlaneF::Back) ||
                           (sideA == PlaneF::Back && sideB == PlaneF::Front);
      if (crosses)
      {
         const Point3F edge = b - a;
         // The fraction of the edge at which the distance reaches zero: with a at 3 and b at -1
         // the denominator is -4, so t is 0.75. The ends lie on opposite sides, so it is not zero.
         const F32 t = -plane.distToPlane(a) / mDot(plane.getNormal(), edge);
         const Point3F crossing = a + edge * t;
         add(frontPart, crossing);
         add(backPart, crossing);
      }
   }
}

// Half the length of the summed cross products along the normal, which must have unit length. For
// the unit square the products add up to 2, giving an area of 1; the absolute value makes the
// winding irrelevant.
F32 ShadowVolumeBSP::polyArea(const SVPoly& poly)
{
   Point3F sum(0, 0, 0);
   for (U32 i = 0; i < poly.numPoints; i++)
      sum += mCross(poly.points[i], poly.points[(i + 1) % poly.numPoints]);
   return mFabs(mDot(poly.plane.getNormal(), sum)) * 0.5f;
}

F32 ShadowVolumeBSP::getPolySurfaceArea(const SVPoly* poly) const
{
   F32 total = 0.0f;
   for (; poly; poly = poly->next)
      total += polyArea(*poly);
   return total;
}

void ShadowVolumeBSP::buildPolyVolume(SVPoly* poly, const LightRecord* light)
{
   if (light->type != LightRecord::Vector)
      return;
   // The push only supplies the third point of each edge plane. Planes are unbounded, so the
   // factor 10 does not limit how far the shadow reaches.
   const Point3F offset = light->direction * 10.0f;
   const U32 volume = mShadowVolumes.size();

   SVNode* first = nullptr;
   SVNode** link = &first;
   for (U32 i = 0; i < poly->numPoints; i++)
   {
      const Point3F& a = poly->points[i];
      const Point3F& b = poly->points[(i + 1) % poly->numPoints];
      // A repeated point has no edge, and its three points would not span a plane.
      if (a == b)
         continue;
      SVNode* node = createNode();
      node->planeIndex = addPlane(PlaneF(a, b, b + offset));
      node->shadowVolume = volume;
      *link = node;
      link = &node->front;
   }
   // The cap closes the chain, so within a volume the node without a front is the last one; the
   // walks recognise shadow by that. A triangle gives four nodes, three edges and the cap.
   SVNode* cap = createNode();
   cap->planeIndex = addPlane(poly->plane);
   cap->shadowVolume = volume;
   cap->surfaceInfo = poly->surfaceInfo;
   *link = cap;

   mShadowVolumes.push_back(first);
   poly->shadowVolume = volume;
}

S32 ShadowVolumeBSP::addShadowVolumeToSurface(SurfaceInfo* surface, U32 volume)
{
   if (!surface)
      return -1;
   // Several pieces of one polygon can end in the same volume, which is listed once.
   for (U32 i = 0; i < surface->shadowVolumes.size(); i++)
      if (surface->shadowVolumes[i] == volume)
         return S32(i);
   surface->shadowVolumes.push_back(volume);
   return S32(surface->shadowVolumes.size() - 1);
}

void ShadowVolumeBSP::hangVolume(SVNode** link, const SVPoly* poly)
{
   for (const SVNode* node = poly->shadowVolume < mShadowVolumes.size() ? mShadowVolumes[poly->shadowVolume] : nullptr;
        node; node = node->front)
   {
      // Every lit piece needs nodes of its own, because later polygons grow different back
      // branches under each copy. The planes are shared through their index.
      SVNode* copy = createNode();
      copy->planeIndex = node->planeIndex;
      copy->shadowVolume = node->shadowVolume;
      copy->surfaceInfo = node->surfaceInfo;
      *link = copy;
      link = &copy->front;
   }
}

// The link is the address of the pointer that leads to the node, so an empty place can be filled
// directly. The polygon must not be chained to others, since freePoly would free those too.
void ShadowVolumeBSP::insertPoly(SVNode** link, SVPoly* poly)
{
   SVNode* node = *link;
   if (!node)
   {
      // Lit: the polygon's volume now shadows what comes later.
      hangVolume(link, poly);
      if (poly->surfaceInfo && !mFirstShadowVolume && poly->shadowVolume < mShadowVolumes.size())
         mFirstShadowVolume = mShadowVolumes[poly->shadowVolume];
      // The piece passed on the light's side of the target's cap, so its volume falls on that
      // surface.
      if (poly->target)
         addShadowVolumeToSurface(poly->target->surfaceInfo, poly->shadowVolume);
      freePoly(poly);
      return;
   }

   const PlaneF& plane = mPlanes[node->planeIndex];
   switch (whichSide(poly, plane))
   {
      case SideFront:
      case SideOn:
         lightedSide(link, node, poly, true);
         break;
      case SideBack:
         lightedSide(link, node, poly, false);
         break;
      case SideSplit:
      {
         SVPoly* front;
         SVPoly* back;
         splitPoly(poly, plane, &front, &back);
         freePoly(poly);
         lightedSide(link, node, front, true);
         lightedSide(link, node, back, false);
         break;
      }
   }
}

void ShadowVolumeBSP::lightedSide(SVNode** link, SVNode* node, SVPoly* poly, bool front)
{
   if (front)
   {
      if (node->front)
      {
         insertPoly(&node->front, poly);
         return;
      }
      // Inside the volume this node ends: shadowed by it.
      if (poly->surfaceInfo && !mFirstShadowVolume && poly->shadowVolume < mShadowVolumes.size())
         mFirstShadowVolume = mShadowVolumes[poly->shadowVolume];
      addShadowVolumeToSurface(poly->surfaceInfo, node->shadowVolume);
      freePoly(poly);
      return;
   }

   // Remembers where a surface's polygon left an edge plane whose back was still empty, the place
   // where its volume will hang.
   if (poly->surfaceInfo && !node->surfaceInfo && !node->back)
   {
      if (!mFirstShadowVolume && poly->shadowVolume < mShadowVolumes.size())
         mFirstShadowVolume = mShadowVolumes[poly->shadowVolume];
      mParentLinks.push_back(link);
   }
   // Behind a cap means within the volume's edges but nearer the light, so this polygon shadows
   // the cap's surface. A cap met further down replaces the target.
   if (!node->front)
      poly->target = node;
   insertPoly(&node->back, poly);
}

F32 ShadowVolumeBSP::getClippedSurfaceArea(const SVNode* start, const SVPoly* poly) const
{
   // The pieces live in the calling thread's own scratch, never in the tree's pools, so threads
   // may ask one tree at once; the scratch is kept for the thread's next call.
   struct Piece
   {
      const SVNode* node;
      SVPoly poly;
   };
   static thread_local std::vector<Piece> pending;
   static thread_local std::vector<F32> litAreas;
   pending.clear();
   litAreas.clear();
   pending.push_back({start, *poly});
   pending.back().poly.target = nullptr;
   pending.back().poly.next = nullptr;
   // The piece on top moves down the tree in place; a split leaves its front part there and
   // puts its back part on top, which is taken first.
   while (!pending.empty())
   {
      // This reference dies when the vector grows, so the push in the split case comes after its
      // last use.
      Piece& piece = pending.back();
      const SVNode* node = piece.node;
      if (!node)
      {
         litAreas.push_back(polyArea(piece.poly));
         pending.pop_back();
         continue;
      }
      const PlaneF& plane = mPlanes[node->planeIndex];
      switch (whichSide(&piece.poly, plane))
      {
         case SideFront:
            if (node->front)
               piece.node = node->front;
            else
               pending.pop_back(); // in shadow
            break;
         case SideBack:
         case SideOn:
            piece.node = node->back;
            break;
         case SideSplit:
         {
            // The split writes its front part over piece.poly, so the input has to be a separate
            // copy.
            const SVPoly whole = piece.poly;
            SVPoly back;
            splitInto(whole, plane, piece.poly, back);
            if (node->front)
            {
               piece.node = node->front;
               pending.push_back({node->back, back});
            }
            else
            {
               // The front part ended inside the volume and is dropped as shadow; only the back
               // part goes on.
               piece.node = node->back;
               piece.poly = back;
            }
            break;
         }
      }
   }
   // The last lit piece first, as a list built by prepending sums them.
   F32 area = 0.0f;
   for (auto it = litAreas.rbegin(); it != litAreas.rend(); ++it)
      area += *it;
   return area;
}
