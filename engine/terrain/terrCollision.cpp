// The terrain's collision: the ray walk over the repeating tiles and each tile's quad tree, the
// polygons, convexes and BSP of the squares under a box, and the terrain convex itself. All of it
// works in the block's object space, in squares of squareSize units.
#include "terrain/terrCollision.h"

#include "collision/abstractPolyList.h"
#include "collision/bspTree.h"
#include "console/console.h"
#include "math/mMathFn.h"
#include "math/mathUtils.h"
#include "terrain/terrData.h"

#include <algorithm>
#include <cmath>

namespace
{
// Larger than any fraction of a ray, which runs from 0 to 1, so a crossing that does not exist
// fails the range tests and loses each getMin without a flag of its own.
constexpr F32 NoCrossing = 1e20f;
/// A box query covers at most this many squares on each axis (around the box's middle), so that
/// no script box can ask for millions of polygons or convexes.
constexpr S32 MaxQuerySquares = 512;
/// A ray is followed over at most this many tiles (blocks) of the repeating terrain.
constexpr U32 MaxRayTiles = 4096;
/// Entries of a tile's quad tree walk: three children pushed per level, one of them taken.
constexpr U32 RayStackSize = 2 * (TerrainFile::GridLevels - 1) + 1;

// Callers test this before converting coordinates to integers: NaN or infinity has no S32 value
// and would slip through the comparisons.
bool isFinite(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

/// The heights of a square's corners in world units: A (x, y), B (x, y + 1), C (x + 1, y + 1),
/// D (x + 1, y).
struct SquareCorners
{
   F32 a, b, c, d;

   SquareCorners(const TerrainFile& file, S32 x, S32 y)
      : a(file.getHeight(x, y) * TerrainFile::HeightUnit), b(file.getHeight(x, y + 1) * TerrainFile::HeightUnit),
        c(file.getHeight(x + 1, y + 1) * TerrainFile::HeightUnit), d(file.getHeight(x + 1, y) * TerrainFile::HeightUnit)
   {
   }
};

/// A triangle's plane as z = base + ku u + kv v over the square's fractions u (x) and v (y).
struct TrianglePlane
{
   // With A = 10, D = 12 and C = 15, planeACD gives base 10, ku 2 and kv 3. That yields 12 at D (u
   // 1, v 0) and 15 at C (1, 1).
   F32 base, ku, kv;

   /// The fraction along the segment (u0, v0, z0) + t (du, dv, dz) where it meets the plane;
   /// NoCrossing when parallel.
   F32 intersect(F32 u0, F32 v0, F32 z0, F32 du, F32 dv, F32 dz) const
   {
      // Setting z0 + t dz equal to base + ku (u0 + t du) + kv (v0 + t dv) and solving for t gives
      // this quotient. For a flat plane at 10 and a ray from 30 with dz = -40, t is -20 / -40 =
      // 0.5. The result may lie outside 0 to 1; callers check the range.
      const F32 denominator = dz - ku * du - kv * dv;
      return denominator == 0.0f ? NoCrossing : (base + ku * u0 + kv * v0 - z0) / denominator;
   }
   Point3F normal(F32 squareSize) const
   {
      // The height changes by ku over one square, so the slope is ku / squareSize. The vector (-ku
      // / squareSize, -kv / squareSize, 1) is multiplied through by squareSize to avoid the
      // divisions, and it points upward.
      Point3F n(-ku, -kv, squareSize);
      n.normalize();
      return n;
   }
};

// The two triangles of a square, split along A-C (first the A-C-D side, where u > v) or along
// B-D (first the A-B-D side, where u + v < 1).
TrianglePlane planeACD(const SquareCorners& h) { return {h.a, h.d - h.a, h.c - h.d}; }
TrianglePlane planeABC(const SquareCorners& h) { return {h.a, h.c - h.b, h.b - h.a}; }
TrianglePlane planeABD(const SquareCorners& h) { return {h.a, h.d - h.a, h.b - h.a}; }
// A is not a corner of this triangle, so base is the height its plane reaches when extended to A.
// With B = 12, C = 15 and D = 11 the base is 8, ku is 3 and kv is 4, which gives 12 back at B and
// 15 at C.
TrianglePlane planeBCD(const SquareCorners& h) { return {h.d + h.b - h.c, h.c - h.b, h.c - h.d}; }
} // namespace

// ---- Square ranges of box queries -------------------------------------------------------------------

struct TerrainBlock::SquareRange
{
   // Square coordinates of the block. They can be negative or past BlockSize when the range was
   // not clamped, and then mean squares of the repeated copies.
   S32 x0, y0, x1, y1; // ends exclusive
};

namespace
{
/// [first, end) of the squares a box side covers, clamped to the query limit around its middle.
void squareSpan(F32 min, F32 max, F32 squareSize, S32* first, S32* end)
{
   // In F64 throughout: a side from -1e30 to 1e30 spans more squares than an S32 holds.
   F64 lo = std::floor(F64(min) / squareSize), hi = std::ceil(F64(max) / squareSize);
   // A side from square -1000 to 1000 covers 2000 squares. Its middle is 0, so it shrinks to -256
   // up to 256, which is 512 squares.
   if (hi - lo > F64(MaxQuerySquares))
   {
      lo = std::floor((lo + hi) / 2.0) - F64(MaxQuerySquares / 2);
      hi = lo + F64(MaxQuerySquares);
   }
   // Keeps the conversion to S32 defined and leaves room for the x + 1 and y + 1 of later steps. A
   // side wholly beyond the limit gets equal ends, which getSquareRange reports as empty.
   const F64 limit = F64(1 << 30);
   *first = S32(mClamp(lo, -limit, limit));
   *end = S32(mClamp(hi, -limit, limit));
}

U16 heightUnits(F32 z)
{
   return U16(mClampF(z * 32.0f, 0.0f, 65535.0f));
}
} // namespace

// Turns an object space box into the squares it covers and returns false when there are none. It
// also stores the box's height range in mZMin and mZMax, which squareTakesPart and buildSquareBSP
// read, so it has to succeed before either of them is called for the same box.
bool TerrainBlock::getSquareRange(const Box3F& box, bool clampToBlock, SquareRange* range)
{
   const TerrainFile* file = getTerrainFile();
   if (!file || !isFinite(box.min) || !isFinite(box.max))
      return false;
   // The top grid level describes the whole block as one square, so its maxHeight is the highest
   // point of the terrain.
   const F32 top = file->mGridMap[TerrainFile::GridLevels - 1]->maxHeight * TerrainFile::HeightUnit;
   // A box ending up to half a unit below zero still counts. Its top then clamps to 0 in
   // heightUnits, so it matches squares that reach down to height 0.
   if (box.max.z < -0.5f || box.min.z > top)
      return false;
   const F32 s = F32(mSquareSize);
   squareSpan(box.min.x, box.max.x, s, &range->x0, &range->x1);
   squareSpan(box.min.y, box.max.y, s, &range->y0, &range->y1);
   // Without tiling there is no ground outside the block. A box wholly to one side ends up with a
   // reversed range, such as 0 to -2 for squares -5 to -2, and the last test turns it away.
   if (clampToBlock)
   {
      range->x0 = getMax(range->x0, 0);
      range->y0 = getMax(range->y0, 0);
      range->x1 = getMin(range->x1, S32(BlockSize));
      range->y1 = getMin(range->y1, S32(BlockSize));
   }
   mZMax = heightUnits(box.max.z);
   mZMin = heightUnits(box.min.z);
   return range->x0 < range->x1 && range->y0 < range->y1;
}

// Tests a square against the heights that the latest getSquareRange stored, then against the hole
// flag. Every builder here calls it first, so that polygons, convexes and BSP agree on which
// squares are solid.
bool TerrainBlock::squareTakesPart(S32 x, S32 y) const
{
   const QuadSquare& square = *getTerrainFile()->findSquare(0, x, y);
   // Both box heights were rounded down. A top of 336.3 units still excludes a square starting at
   // 337, and a bottom of 336.3 keeps one ending at 336, so rounding never drops a square that the
   // box touches.
   if (mZMax < square.minHeight || square.maxHeight < mZMin)
      return false;
   // A hole only in the block itself: its repeated copies are solid.
   const bool inBlock = x >= 0 && x < S32(BlockSize) && y >= 0 && y < S32(BlockSize);
   return !(inBlock && (square.flags & QuadSquare::EntirelyEmpty));
}

// ---- Polygons -----------------------------------------------------------------------------------------

bool TerrainBlock::buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF&)
{
   // The box arrives in world space while the squares are laid out in object space. The polygons
   // go out in object space too, with the transform handed to the list before the first point is
   // added.
   Box3F objectBox;
   MathUtils::transformBoundingBox(box, mWorldToObject, Point3F(1, 1, 1), objectBox);
   SquareRange range;
   if (!getSquareRange(objectBox, !mTile, &range))
      return false;
   const TerrainFile& file = *getTerrainFile();
   polyList->setTransform(&mObjectToWorld, mObjectScale);
   polyList->setCurrentObject(this);

   // The vertex indices of two rows of grid points, so shared corners are added once.
   const U32 width = U32(range.x1 - range.x0 + 1);
   // One entry per grid point, which is one more than the squares in a row: squares 3 to 6 touch
   // points 3 to 7, so width is 5. Both rows share this one vector.
   Vector<S32> rows(width * 2);
   rows.setSize(width * 2);
   // -1 marks a grid point not yet added to the list. Points are added on first use, so corners
   // touched by skipped squares alone are not added.
   for (S32& index : rows)
      index = -1;
   S32* lower = rows.address();
   S32* upper = lower + width;

   const F32 s = F32(mSquareSize);
   // The row passed in must be the one that stands for y: lower for the current y, upper for y +
   // 1. The index is looked up by x alone, so a wrong pairing would return the vertex of another
   // row.
   auto vertexAt = [&](S32* row, S32 x, S32 y) {
      S32& index = row[x - range.x0];
      if (index < 0)
         index = S32(polyList->addPoint(Point3F(x * s, y * s, file.getHeight(x, y) * TerrainFile::HeightUnit)));
      return U32(index);
   };
   // The corners are passed clockwise as seen from above in all four calls below. planeFromPoints
   // takes its direction from that order, so a swapped pair would turn the triangle over.
   auto emit = [&](U32 material, U32 key, U32 i0, U32 i1, U32 i2) {
      polyList->begin(material, key);
      polyList->vertex(i0);
      polyList->vertex(i1);
      polyList->vertex(i2);
      polyList->planeFromPoints(i0, i1, i2);
      polyList->end();
   };

   bool emitted = false;
   for (S32 y = range.y0; y < range.y1; y++)
   {
      for (S32 x = range.x0; x < range.x1; x++)
      {
         if (!squareTakesPart(x, y))
            continue;
         const U32 a = vertexAt(lower, x, y), b = vertexAt(upper, x, y + 1);
         const U32 c = vertexAt(upper, x + 1, y + 1), d = vertexAt(lower, x + 1, y);
         // Identifies the triangle within the block. Square (3, 5) gives (3 * 65536 + 5) * 2 =
         // 393226 for its first triangle and 393227 for its second. The mask folds repeated copies
         // onto the same keys.
         const U32 key = (((U32(x) & BlockMask) << 16) | (U32(y) & BlockMask)) * 2;
         const U32 material = file.mMaterialMap[TerrainFile::squareIndex(x, y)].index;
         if (file.findSquare(0, x, y)->flags & QuadSquare::DiagonalSplit)
         {
            emit(material, key, a, b, c);
            emit(material, key + 1, a, c, d);
         }
         else
         {
            emit(material, key, b, c, d);
            emit(material, key + 1, b, d, a);
         }
         emitted = true;
      }
      // The upper points of this row are the lower points of the next, so their indices carry
      // over. The other half is then cleared; otherwise row y + 2 would pick up the vertices of
      // row y.
      std::swap(lower, upper);
      for (U32 i = 0; i < width; i++)
         upper[i] = -1;
   }
   return emitted;
}

// ---- Convexes -----------------------------------------------------------------------------------------

void TerrainBlock::buildConvex(const Box3F& box, Convex* convex)
{
   // Adds a TerrainConvex to the working list for each solid square under the world space box that
   // the list does not hold yet. Calling it again with an overlapping box therefore creates just
   // the missing squares.
   mConvexList.collectGarbage();
   Box3F objectBox;
   MathUtils::transformBoundingBox(box, mWorldToObject, Point3F(1, 1, 1), objectBox);
   SquareRange range;
   if (!getSquareRange(objectBox, !mTile, &range))
      return;

   // The squares this object's working list already holds, sorted: a large box covers some
   // hundred thousand squares, each looked up here.
   Vector<U32> present;
   CollisionWorkingList& head = convex->getWorkingList();
   // The working list is circular with its head as the end marker. The test of object and type
   // comes before the cast, since the list can hold convexes of other kinds and of other terrains.
   for (CollisionWorkingList* node = head.workingLink.next; node != &head; node = node->workingLink.next)
      if (node->convex->getObject() == this && node->convex->getType() == Convex::TerrainConvexType)
         present.push_back(static_cast<TerrainConvex*>(node->convex)->squareId);
   // binary_search needs sorted input. The two halves of a folded square share one id, and such
   // duplicates do not disturb the search.
   std::sort(present.begin(), present.end());

   const TerrainFile& file = *getTerrainFile();
   const F32 s = F32(mSquareSize);
   for (S32 y = range.y0; y < range.y1; y++)
      for (S32 x = range.x0; x < range.x1; x++)
      {
         if (!squareTakesPart(x, y))
            continue;
         // x goes in the upper 16 bits and y in the lower 16. The mask on y keeps the sign bits of
         // a negative row out of x's half: square (-1, 2) becomes 0xFFFF0002.
         const U32 id = (U32(x) << 16) + (U32(y) & 0xFFFF);
         if (std::binary_search(present.begin(), present.end(), id))
            continue;

         TerrainConvex* cp = new TerrainConvex;
         mConvexList.registerConvex(cp);
         convex->addToWorkingList(cp);
         cp->setObject(this);
         cp->squareId = id;
         cp->material = file.mMaterialMap[TerrainFile::squareIndex(x, y)].index;
         const QuadSquare& square = *file.findSquare(0, x, y);
         cp->split45 = (square.flags & QuadSquare::DiagonalSplit) != 0;
         const SquareCorners h(file, x, y);
         const F32 x0 = x * s, y0 = y * s;
         cp->point[TerrainConvex::A].set(x0, y0, h.a);
         cp->point[TerrainConvex::B].set(x0, y0 + s, h.b);
         cp->point[TerrainConvex::C].set(x0 + s, y0 + s, h.c);
         cp->point[TerrainConvex::D].set(x0 + s, y0, h.d);
         const Point3F* p = cp->point;
         if (cp->split45)
         {
            // normal[0] belongs to triangle A-B-C here and to A-B-D in the other split, normal[1]
            // to the remaining triangle. The face entries of sConvexShapes rely on this numbering,
            // and the order of the factors makes both normals point up.
            cp->normal[0] = mCross(p[TerrainConvex::A] - p[TerrainConvex::B], p[TerrainConvex::C] - p[TerrainConvex::B]);
            cp->normal[1] = mCross(p[TerrainConvex::C] - p[TerrainConvex::D], p[TerrainConvex::A] - p[TerrainConvex::D]);
         }
         else
         {
            cp->normal[0] = mCross(p[TerrainConvex::D] - p[TerrainConvex::A], p[TerrainConvex::B] - p[TerrainConvex::A]);
            cp->normal[1] = mCross(p[TerrainConvex::B] - p[TerrainConvex::C], p[TerrainConvex::D] - p[TerrainConvex::C]);
         }
         cp->normal[0].normalize();
         cp->normal[1].normalize();
         const Box3F squareBox(Point3F(x0, y0, square.minHeight * TerrainFile::HeightUnit),
                               Point3F(x0 + s, y0 + s, square.maxHeight * TerrainFile::HeightUnit));
         // Stored in world space, because the bounding box getters return it as it is.
         MathUtils::transformBoundingBox(squareBox, mObjectToWorld, Point3F(1, 1, 1), cp->box);

         // A square that bends upward is not convex: each triangle becomes a convex of its own.
         const F32 bend = cp->split45 ? mDot(cp->normal[0], p[TerrainConvex::D] - p[TerrainConvex::B])
                                      : mDot(cp->normal[0], p[TerrainConvex::C] - p[TerrainConvex::A]);
         // bend tells how far the fourth corner lies above the plane of the first triangle. With
         // A, B and C at 0 on an A-C split, D at 2 gives 2, a valley that needs two convexes. D at
         // -2 gives a ridge and D at 0 a flat square, and both stay one convex.
         if (bend > 0.0f)
         {
            TerrainConvex* other = new TerrainConvex;
            other->copySquare(*cp);
            // Must follow copySquare, which copies halfA as well.
            other->halfA = false;
            mConvexList.registerConvex(other);
            convex->addToWorkingList(other);
            // getKind treats a convex without a sibling as the whole square, so both halves need
            // their link.
            cp->sibling = other;
            other->sibling = cp;
         }
      }
}

// ---- BSP ------------------------------------------------------------------------------------------------

BSPNode* TerrainBlock::buildSquareBSP(BSPTree* tree, S32 x, S32 y) const
{
   // Builds the tree of one square, with the solid leaf behind its surface planes. A null result
   // means the square adds nothing, and the caller's join allows for that. The tree does not bound
   // the square sideways; the row and column planes of buildCollisionBSP do that.
   if (!squareTakesPart(x, y))
      return nullptr;
   const TerrainFile& file = *getTerrainFile();
   const QuadSquare& square = *file.findSquare(0, x, y);
   const bool split = (square.flags & QuadSquare::DiagonalSplit) != 0;
   const SquareCorners h(file, x, y);
   const F32 s = F32(mSquareSize);
   const Point3F a(x * s, y * s, h.a), b(x * s, (y + 1) * s, h.b), d((x + 1) * s, y * s, h.d);

   // Both triangles of the square end in this one leaf, whose id carries the material index.
   BSPNode* leaf = tree->newNode();
   leaf->id = S32(file.mMaterialMap[TerrainFile::squareIndex(x, y)].index);
   auto surface = [&](const TrianglePlane& plane, const Point3F& through) {
      BSPNode* node = tree->newNode();
      // The normal points up, so the back of the node is the ground below the triangle.
      node->plane.set(through, Point3F(-plane.ku, -plane.kv, s));
      node->back = leaf;
      return node;
   };

   BSPNode* root = split ? surface(planeACD(h), a) : surface(planeBCD(h), d);
   const Point3F& fourth = split ? b : a;
   // fourth is the corner the first triangle does not use: B for A-C-D, A for B-C-D. When it lies
   // on the same plane the square is flat and one surface node is enough.
   if (root->plane.whichSide(fourth) != PlaneF::On)
   {
      BSPNode* other = split ? surface(planeABC(h), a) : surface(planeABD(h), a);
      BSPNode* diagonal = tree->newNode();
      if (split)
         diagonal->plane.set(a, Point3F(-s, s, 0));
      else
         diagonal->plane.set(d, Point3F(-s, -s, 0));
      // The diagonal's normal points to the side of the fourth corner: toward B, or toward A in
      // the other split. The triangle holding that corner therefore goes in front and the first
      // one behind.
      diagonal->front = other;
      diagonal->back = root;
      root = diagonal;
   }
   // Gives the solid a bottom half a unit below the square's lowest point. The plane faces down,
   // so with a lowest height of 20 everything under 19.5 is in front, outside the ground, and the
   // rest goes on to the surface. A box starting above the lowest height does without it.
   if (F32(mZMin) - 0.5f <= F32(square.minHeight))
   {
      BSPNode* cap = tree->newNode();
      cap->plane.set(0, 0, -1, square.minHeight * TerrainFile::HeightUnit - 0.5f);
      cap->back = root;
      root = cap;
   }
   return root;
}

// Uses the box as it stands, so it must already be in object space, unlike the box of
// buildPolyList. Squares are chained into rows along x and the rows into one tree along y. The
// result is null when no square takes part.
BSPNode* TerrainBlock::buildCollisionBSP(BSPTree* tree, const Box3F& box, const SphereF&)
{
   SquareRange range;
   if (!getSquareRange(box, false, &range))
      return nullptr;
   const F32 s = F32(mSquareSize);
   // Joins two subtrees with a node of the plane axis = at: the earlier one behind it.
   auto join = [&](BSPNode* before, BSPNode* after, const Point3F& normal, F32 at) {
      // A missing subtree needs no dividing plane, so holes and squares outside the height range
      // cost no node.
      if (!before || !after)
         return before ? before : after;
      BSPNode* node = tree->newNode();
      // The front is where the coordinate exceeds at. With squares of 8 units, square 3 joins at x
      // = 24: squares up to 2 lie behind the node, square 3 in front.
      node->plane.set(normal.x, normal.y, normal.z, -at);
      node->back = before;
      node->front = after;
      return node;
   };
   BSPNode* rows = nullptr;
   for (S32 y = range.y0; y < range.y1; y++)
   {
      BSPNode* row = nullptr;
      for (S32 x = range.x0; x < range.x1; x++)
         row = join(row, buildSquareBSP(tree, x, y), Point3F(1, 0, 0), x * s);
      rows = join(rows, row, Point3F(0, 1, 0), y * s);
   }
   return rows;
}

// ---- Rays ----------------------------------------------------------------------------------------------

bool TerrainBlock::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   return castRayWalk(start, end, info, false);
}

bool TerrainBlock::collideBox(const Point3F& start, const Point3F& end, RayInfo* info)
{
   return castRay(start, end, info);
}

// Tests a vertical ray against its one square. Any other ray is walked through the tiles from
// start to end, with castRayTile searching each, so the first hit found is the nearest.
// info->object is set even on a miss, so the return value alone tells whether there was a hit.
bool TerrainBlock::castRayWalk(const Point3F& start, const Point3F& end, RayInfo* info, bool holeTestOff)
{
   info->object = this;
   const TerrainFile* file = getTerrainFile();
   if (!file || !isFinite(start) || !isFinite(end))
      return false;
   const F32 s = F32(mSquareSize);

   // A vertical ray crosses no tile or square borders, so there is nothing to walk and the height
   // under it decides.
   if (start.x == end.x && start.y == end.y)
   {
      if (start.z == end.z)
         return false;
      SquarePoint p;
      if (!locateSquare(Point2F(start.x, start.y), &p))
         return false;
      const bool inBlock = p.x >= 0 && p.x < S32(BlockSize) && p.y >= 0 && p.y < S32(BlockSize);
      if ((!mTile && !inBlock) ||
          (!holeTestOff && inBlock && (file->findSquare(0, p.x, p.y)->flags & QuadSquare::EntirelyEmpty)))
         return false;
      Point3F normal;
      F32 height;
      squareHeightAndNormal(p, &normal, &height);
      normal.normalize();
      // From 50 down to 10 over ground at 20, t is (20 - 50) / (10 - 50) = 0.75.
      const F32 t = (height - start.z) / (end.z - start.z);
      if (!(t >= 0.0f && t <= 1.0f))
         return false;
      info->t = t;
      info->normal = normal;
      return true;
   }

   // Only the part of the ray inside the block's height slab can hit.
   const F64 zLow = file->mGridMap[TerrainFile::GridLevels - 1]->minHeight * F64(TerrainFile::HeightUnit) - 1.0;
   const F64 zHigh = file->mGridMap[TerrainFile::GridLevels - 1]->maxHeight * F64(TerrainFile::HeightUnit) + 1.0;
   const F64 dz = F64(end.z) - start.z;
   F64 tEnter = 0, tLeave = 1;
   // A level ray would divide by zero below. It is either inside the slab for its whole length or
   // misses.
   if (dz == 0)
   {
      if (start.z < zLow || start.z > zHigh)
         return false;
   }
   else
   {
      // For a slab from 0 to 100 and a ray from z 200 to -200, ta is 0.5 and tb 0.25. A falling
      // ray meets the top first, so they are swapped and the stretch becomes 0.25 to 0.5.
      F64 ta = (zLow - start.z) / dz, tb = (zHigh - start.z) / dz;
      if (ta > tb)
         std::swap(ta, tb);
      tEnter = getMax(tEnter, ta);
      tLeave = getMin(tLeave, tb);
      if (tEnter > tLeave)
         return false;
   }

   // The walk over the tiles, in tile units (one block per unit).
   const F64 blockWidth = F64(BlockSize) * s;
   const F64 px = start.x / blockWidth, py = start.y / blockWidth;
   const F64 dpx = (F64(end.x) - start.x) / blockWidth, dpy = (F64(end.y) - start.y) / blockWidth;
   F64 tileX = std::floor(px + tEnter * dpx), tileY = std::floor(py + tEnter * dpy);
   const S32 stepX = dpx > 0 ? 1 : (dpx < 0 ? -1 : 0), stepY = dpy > 0 ? 1 : (dpy < 0 ? -1 : 0);
   // The fraction of the ray that crosses one whole tile, added to tx or ty with each step.
   const F64 deltaX = stepX ? std::fabs(1.0 / dpx) : 0, deltaY = stepY ? std::fabs(1.0 / dpy) : 0;
   // The fraction at which the ray leaves the current tile along x. From px = 0.25 with dpx = 2 it
   // is 0.75 / 2 = 0.375, and with deltaX = 0.5 the next border follows at 0.875.
   F64 tx = stepX ? (tileX + (stepX > 0 ? 1 : 0) - px) / dpx : NoCrossing;
   F64 ty = stepY ? (tileY + (stepY > 0 ? 1 : 0) - py) / dpy : NoCrossing;

   // The slab only chooses the tiles: each is tested over its whole stretch of the ray.
   F64 t0 = 0;
   // The ray is inside the tile once it has passed both entry borders, hence the larger of the two
   // fractions. A ray that starts inside keeps 0.
   if (stepX)
      t0 = getMax(t0, (tileX + (stepX > 0 ? 0 : 1) - px) / dpx);
   if (stepY)
      t0 = getMax(t0, (tileY + (stepY > 0 ? 0 : 1) - py) / dpy);
   // Rounding may put the entry border slightly after tEnter, the point the tile was chosen from.
   // This keeps that point inside the tested stretch.
   t0 = getMin(t0, tEnter);

   // The ray in squares, relative to the current tile's origin.
   const Point3F delta(F32(dpx * BlockSize), F32(dpy * BlockSize), end.z - start.z);
   for (U32 i = 0; i < MaxRayTiles; i++)
   {
      const F64 t1 = getMin(1.0, getMin(tx, ty));
      // The tile is subtracted in F64 before narrowing, so squares far from the block keep their
      // precision. delta is the same for every tile because t stays a fraction of the whole ray.
      const Point3F local(F32((px - tileX) * BlockSize), F32((py - tileY) * BlockSize), start.z);
      // Tile (0, 0) is the block itself, the one place where holes count.
      const bool inBlock = tileX == 0 && tileY == 0;
      if ((mTile || inBlock) && castRayTile(local, delta, inBlock, F32(t0), F32(t1), holeTestOff, info))
      {
         info->object = this;
         return true;
      }
      // tLeave is at most 1, so this also ends the walk at the end of the ray.
      if (t1 >= tLeave)
         return false;
      t0 = t1;
      if (tx < ty)
      {
         tileX += stepX;
         tx += deltaX;
      }
      else if (ty < tx)
      {
         tileY += stepY;
         ty += deltaY;
      }
      else
      {
         // The ray passes exactly through a tile corner. Stepping both ways at once skips the two
         // tiles it merely touches there.
         tileX += stepX;
         tx += deltaX;
         tileY += stepY;
         ty += deltaY;
      }
   }
   return false;
}

// Searches one tile with an explicit stack in place of recursion. start and delta are in squares
// from the tile's origin, z in world units, and t0 to t1 is the stretch inside the tile. Squares
// come off the stack in the ray's order, so the first hit ends the search.
bool TerrainBlock::castRayTile(const Point3F& start, const Point3F& delta, bool inBlock, F32 t0, F32 t1,
                               bool holeTestOff, RayInfo* info) const
{
   struct Entry
   {
      S32 x, y, level;
      F32 t0, t1;
   };
   Entry stack[RayStackSize];
   U32 count = 0;
   stack[count++] = {0, 0, S32(TerrainFile::GridLevels - 1), t0, t1};
   const TerrainFile& file = *getTerrainFile();

   while (count)
   {
      const Entry e = stack[--count];
      const QuadSquare& square = *file.findSquare(U32(e.level), e.x, e.y);
      // The ray is straight, so its heights at both ends of the stretch bound it in between. If
      // they miss the square's height range, everything beneath that square is skipped.
      const F32 za = start.z + e.t0 * delta.z, zb = start.z + e.t1 * delta.z;
      if (getMax(za, zb) < square.minHeight * TerrainFile::HeightUnit ||
          getMin(za, zb) > square.maxHeight * TerrainFile::HeightUnit)
         continue;
      if (!holeTestOff && inBlock && (square.flags & QuadSquare::EntirelyEmpty))
         continue;
      if (e.level == 0)
      {
         if (castRaySquare(start, delta, e.x, e.y, e.t0, e.t1, info))
            return true;
         continue;
      }

      // The children the ray passes through, pushed so that they come off in the ray's order.
      const S32 half = 1 << (e.level - 1);
      const F32 midX = F32(e.x + half), midY = F32(e.y + half);
      const F32 x0 = start.x + e.t0 * delta.x, y0 = start.y + e.t0 * delta.y;
      // On the middle line itself the direction decides. With midX = 4 and x0 = 4, a ray moving
      // toward smaller x belongs to the left half and has no crossing left to make.
      const bool right = x0 > midX || (x0 == midX && delta.x > 0);
      const bool top = y0 > midY || (y0 == midY && delta.y > 0);
      F32 tx = NoCrossing, ty = NoCrossing;
      // A crossing exists only when the ray moves toward the middle line. getMax stops rounding
      // from placing it before the stretch begins.
      if ((right && delta.x < 0) || (!right && delta.x > 0))
         tx = getMax(e.t0, (midX - start.x) / delta.x);
      if ((top && delta.y < 0) || (!top && delta.y > 0))
         ty = getMax(e.t0, (midY - start.y) / delta.y);
      // fx and fy give the child the ray starts in, ox and oy the opposite column and row.
      const S32 fx = e.x + (right ? half : 0), fy = e.y + (top ? half : 0);
      const S32 ox = e.x + (right ? 0 : half), oy = e.y + (top ? 0 : half);
      const S32 level = e.level - 1;
      const bool crossX = tx <= e.t1, crossY = ty <= e.t1;
      if (!crossX && !crossY)
         stack[count++] = {fx, fy, level, e.t0, e.t1};
      else if (tx == ty)
      {
         stack[count++] = {ox, oy, level, tx, e.t1};
         stack[count++] = {fx, fy, level, e.t0, tx};
      }
      else if (ty < tx)
      {
         if (crossX)
            stack[count++] = {ox, oy, level, tx, e.t1};
         // With ty = 0.3 and tx = 0.6 on a stretch from 0 to 1, the ray visits (fx, fy) until 0.3,
         // (fx, oy) until 0.6 and (ox, oy) until 1. They are pushed last to first.
         stack[count++] = {fx, oy, level, ty, getMin(tx, e.t1)};
         stack[count++] = {fx, fy, level, e.t0, ty};
      }
      else
      {
         if (crossY)
            stack[count++] = {ox, oy, level, ty, e.t1};
         stack[count++] = {ox, fy, level, tx, getMin(ty, e.t1)};
         stack[count++] = {fx, fy, level, e.t0, tx};
      }
   }
   return false;
}

// Tests the two triangles of one square in the order the ray passes over them. Each plane is
// unbounded, so a hit counts only on the part of the stretch that lies over its own triangle. The
// caller sets info->object.
bool TerrainBlock::castRaySquare(const Point3F& start, const Point3F& delta, S32 x, S32 y, F32 t0, F32 t1,
                                 RayInfo* info) const
{
   const TerrainFile& file = *getTerrainFile();
   const SquareCorners h(file, x, y);
   const F32 u0 = start.x - F32(x), v0 = start.y - F32(y);
   const bool split = (file.findSquare(0, x, y)->flags & QuadSquare::DiagonalSplit) != 0;

   // The diagonal as f(u, v) = 0, positive on the side of the first triangle below.
   const F32 f0 = split ? u0 - v0 : u0 + v0 - 1.0f;
   const F32 df = split ? delta.x - delta.y : delta.x + delta.y;
   const TrianglePlane positive = split ? planeACD(h) : planeBCD(h);
   const TrianglePlane negative = split ? planeABC(h) : planeABD(h);
   // The fraction at which the ray crosses the diagonal. On an A-C split with u0 = 0.2, v0 = 0.6
   // and delta (1, 0), f0 is -0.4 and df is 1. The ray starts over A-B-C and passes to A-C-D at
   // 0.4.
   const F32 tD = df == 0.0f ? NoCrossing : -f0 / df;
   const F32 fAt0 = f0 + t0 * df;
   // A stretch starting on the diagonal belongs to the side it moves toward. If it runs along the
   // diagonal either triangle would do, since both planes contain that line.
   const bool startPositive = fAt0 > 0.0f || (fAt0 == 0.0f && df > 0.0f);
   const TrianglePlane& first = startPositive ? positive : negative;
   const TrianglePlane& second = startPositive ? negative : positive;

   auto hit = [&](const TrianglePlane& plane, F32 t) {
      info->t = t;
      info->normal = plane.normal(F32(mSquareSize));
      return true;
   };
   const F32 tFirst = first.intersect(u0, v0, start.z, delta.x, delta.y, delta.z);
   if (tD > t0 && tD < t1)
   {
      if (t0 <= tFirst && tFirst <= tD && tFirst <= t1 && tFirst != 0.0f)
         return hit(first, tFirst);
      // The second plane counts from tD onward, where the ray is over its triangle.
      const F32 tSecond = second.intersect(u0, v0, start.z, delta.x, delta.y, delta.z);
      if (tD <= tSecond && t0 <= tSecond && tSecond <= t1)
         return hit(second, tSecond);
      return false;
   }
   if (t0 <= tFirst && tFirst <= t1)
      return hit(first, tFirst);
   return false;
}

// ---- TerrainConvex ----------------------------------------------------------------------------------

namespace
{
/// The rows of a convex's tables: [split45][kind], kind 0 the whole square, 1 its first half,
/// 2 its second half.
struct ConvexFace
{
   // Corner numbers index TerrainConvex::point and normal indexes TerrainConvex::normal. Neither
   // is a position in the shape's own point list; positionOf translates corners into that.
   U8 corners[3];
   U8 normal;
};
struct ConvexShape
{
   U8 pointCount;
   U8 points[4];
   U8 faceCount;
   ConvexFace faces[2];
   U8 edgeCount;
   U8 edges[3][2];
};
using C = TerrainConvex;
// The edges C-D and D-A are left out because they are the A-B and B-C edges of the neighbouring
// squares. The diagonal likewise belongs to just one of the two halves, so shared edges are not
// listed twice.
const ConvexShape sConvexShapes[2][3] = {
   {
      {4, {C::A, C::B, C::C, C::D}, 2, {{{C::A, C::B, C::D}, 0}, {{C::B, C::C, C::D}, 1}}, 3, {{C::A, C::B}, {C::B, C::C}, {C::B, C::D}}},
      {3, {C::A, C::B, C::D}, 1, {{{C::A, C::B, C::D}, 0}}, 1, {{C::A, C::B}}},
      {3, {C::B, C::C, C::D}, 1, {{{C::B, C::C, C::D}, 1}}, 2, {{C::B, C::C}, {C::D, C::B}}},
   },
   {
      {4, {C::A, C::B, C::C, C::D}, 2, {{{C::A, C::B, C::C}, 0}, {{C::A, C::C, C::D}, 1}}, 3, {{C::A, C::B}, {C::B, C::C}, {C::A, C::C}}},
      {3, {C::A, C::B, C::C}, 1, {{{C::A, C::B, C::C}, 0}}, 2, {{C::A, C::B}, {C::B, C::C}}},
      {3, {C::A, C::C, C::D}, 1, {{{C::A, C::C, C::D}, 1}}, 1, {{C::A, C::C}}},
   },
};

/// The position of a corner in a shape's point list.
U32 positionOf(const ConvexShape& shape, U8 corner)
{
   // In the second half of an A-C split the points are A, C, D, so D is at position 2. Faces and
   // edges of the table name corners from their own row, so the 0 after the loop is not reached by
   // them.
   for (U32 i = 0; i < shape.pointCount; i++)
      if (shape.points[i] == corner)
         return i;
   return 0;
}
} // namespace

TerrainConvex::TerrainConvex()
{
   mType = TerrainConvexType;
}

// Copies the square but not the sibling link, which the caller has to set on both halves.
void TerrainConvex::copySquare(const TerrainConvex& other)
{
   mObject = other.mObject;
   halfA = other.halfA;
   split45 = other.split45;
   squareId = other.squareId;
   material = other.material;
   for (U32 i = 0; i < 4; i++)
      point[i] = other.point[i];
   normal[0] = other.normal[0];
   normal[1] = other.normal[1];
   box = other.box;
}

// The column of sConvexShapes to use. It depends on sibling first: without one, halfA has no
// effect.
U32 TerrainConvex::getKind() const
{
   return !sibling ? 0 : (halfA ? 1 : 2);
}

// The box was put in world space when the square was built, so the matrix and scale passed in are
// not used.
Box3F TerrainConvex::getBoundingBoxTransformed(const MatrixF&, const Point3F&) const
{
   return box;
}

Box3F TerrainConvex::getBoundingBox() const
{
   return box;
}

// Returns the corner farthest along v, in object space like the points, so v must be in that space
// too. On a tie the corner listed first wins.
Point3F TerrainConvex::support(const Point3F& v) const
{
   const ConvexShape& shape = sConvexShapes[split45][getKind()];
   U32 best = shape.points[0];
   F32 bestDot = mDot(point[best], v);
   for (U32 i = 1; i < shape.pointCount; i++)
   {
      const F32 dot = mDot(point[shape.points[i]], v);
      if (dot > bestDot)
      {
         best = shape.points[i];
         bestDot = dot;
      }
   }
   return point[best];
}

void TerrainConvex::getFeatures(const MatrixF& mat, const Point3F&, ConvexFeature* feature)
{
   const ConvexShape& shape = sConvexShapes[split45][getKind()];
   feature->material = 0;
   feature->object = mObject;
   // Features are appended to whatever the lists already hold. With 5 vertices present, the
   // shape's position 1 becomes vertex 6, so base must be taken before the first push_back.
   const S32 base = S32(feature->vertexList.size());
   for (U32 i = 0; i < shape.pointCount; i++)
   {
      Point3F p;
      mat.mulP(point[shape.points[i]], &p);
      feature->vertexList.push_back(p);
   }
   for (U32 i = 0; i < shape.edgeCount; i++)
   {
      ConvexFeature::Edge edge;
      edge.vertex[0] = base + S32(positionOf(shape, shape.edges[i][0]));
      edge.vertex[1] = base + S32(positionOf(shape, shape.edges[i][1]));
      feature->edgeList.push_back(edge);
   }
   for (U32 i = 0; i < shape.faceCount; i++)
   {
      ConvexFeature::Face face;
      face.normal = normal[shape.faces[i].normal];
      for (U32 k = 0; k < 3; k++)
         face.vertex[k] = base + S32(positionOf(shape, shape.faces[i].corners[k]));
      feature->faceList.push_back(face);
   }
}

void TerrainConvex::getPolyList(AbstractPolyList* list)
{
   const ConvexShape& shape = sConvexShapes[split45][getKind()];
   list->setTransform(&mObject->getTransform(), mObject->getScale());
   list->setCurrentObject(mObject);
   // Face indices below are base plus a position in the shape, which relies on addPoint numbering
   // the points consecutively in the order they are added.
   const U32 base = list->addPoint(point[shape.points[0]]);
   for (U32 i = 1; i < shape.pointCount; i++)
      list->addPoint(point[shape.points[i]]);
   for (U32 i = 0; i < shape.faceCount; i++)
   {
      const ConvexFace& face = shape.faces[i];
      const U32 v0 = base + positionOf(shape, face.corners[0]), v1 = base + positionOf(shape, face.corners[1]),
                v2 = base + positionOf(shape, face.corners[2]);
      // The normal's number, 0 or 1, serves as the key that tells the square's two triangles
      // apart.
      list->begin(0, face.normal);
      list->vertex(v0);
      list->vertex(v1);
      list->vertex(v2);
      list->planeFromPoints(v0, v1, v2);
      list->end();
   }
}
