// The terrain's chunk geometry: shared points and edges, the points a finer chunk adds on an
// edge (placed on the coarser neighbour's straight edge, so no T-junction opens), the fans and
// triangle lists of each subdivision level, clipping at the far distance, and the hand-over of
// the chunk's triangles to the dynamic lights and the zodiacs.
#include "terrain/terrRender.h"

#include "console/console.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platformAssert.h"
#include "sceneGraph/sceneState.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

#include <algorithm>

namespace TerrainRender
{
namespace
{
/// The height of grid point (x, y) (any tile) in world units.
F32 gridHeight(S32 x, S32 y)
{
   return F32(gFrame.block->getTerrainFile()->getHeight(x, y)) * TerrainFile::HeightUnit;
}

F32 gridToBlock(S32 grid)
{
   return F32(grid) * F32(gSquareSize);
}

void setPosition(TerrainRenderVertex& v, F32 x, F32 y, F32 z)
{
   v.x = x;
   v.y = y;
   v.z = z;
   v.color[0] = v.color[1] = v.color[2] = v.color[3] = 0;
   v.s = 0;
}

/// The distance to the camera of a vertex (kept in t until the texture coordinates come).
F32 distanceOf(const TerrainRenderVertex& v)
{
   return v.t;
}

U32 appendVertex(const TerrainRenderVertex& vertex)
{
   AssertFatal(gFrame.vertexCount < BatchVertices, "TerrainRender: the batch vertex array is full");
   gFrame.vertices[gFrame.vertexCount] = vertex;
   return gFrame.vertexCount++;
}

/// Opens a primitive of the mode; answers where its header lies in the index list.
U32 beginPrimitive(U16 mode)
{
   AssertFatal(gFrame.indexCount + 2 <= BatchIndices, "TerrainRender: the batch index list is full");
   const U32 start = gFrame.indexCount;
   gFrame.indices[start] = mode;
   gFrame.indices[start + 1] = 0;
   gFrame.indexCount += 2;
   return start;
}

void addIndex(U32 start, U32 index)
{
   AssertFatal(gFrame.indexCount < BatchIndices, "TerrainRender: the batch index list is full");
   gFrame.indices[gFrame.indexCount++] = U16(index);
   gFrame.indices[start + 1]++;
}

/// A fan around centre through the points in order.
U32 addFan(U32 centre, const U32* points, U32 count)
{
   const U32 start = beginPrimitive(FanMode);
   addIndex(start, centre);
   for (U32 i = 0; i < count; i++)
      addIndex(start, points[i]);
   return start;
}

/// A point's index in the current batch, copying it in at its first use in the batch.
U32 sharedIndex(TerrainSharedPoint* point)
{
   if (point->key != gFrame.batchKey)
   {
      point->index = S32(appendVertex(point->vertex));
      point->key = gFrame.batchKey;
   }
   return U32(point->index);
}

/// The batch indices of an edge's points in order from its first end (none, the midpoint, or
/// the quarter, the midpoint and the other quarter).
struct EdgePoints
{
   U32 index[3];
   U32 count;
   U32 mid() const { return count == 3 ? index[1] : index[0]; }
   U32 first() const { return index[0]; }
   U32 last() const { return index[count - 1]; }
};

EdgePoints edgePoints(const TerrainLeafEdge* edge)
{
   EdgePoints points;
   points.count = edge->pointCount;
   for (U32 i = 0; i < 3; i++)
      points.index[i] = U32(edge->pointIndex) + i;
   return points;
}

/// Appends an edge's points, forward or reversed.
void pushEdge(U32* out, U32& n, const EdgePoints& points, bool reversed)
{
   for (U32 i = 0; i < points.count; i++)
      out[n++] = points.index[reversed ? points.count - 1 - i : i];
}
} // namespace

// ---- Shared points and edges ---------------------------------------------------------------------

void setVertexDistanceAndFog(TerrainRenderVertex& v)
{
   const F32 dx = v.x - gFrame.camera.x, dy = v.y - gFrame.camera.y, dz = v.z - gFrame.camera.z;
   const F32 distance = mSqrt(dx * dx + dy * dy + dz * dz);
   v.t = distance;
   v.fogS = (gFrame.fogDistance - distance) * gFrame.invFogDistance;
   v.fogT = (v.z - gFrame.fogHeightOffset) * gFrame.invFogHeightRange;
}

void allocEdges(U32 count, TerrainEdge** out, bool leaf)
{
   const U32 size = leaf ? U32(sizeof(TerrainLeafEdge)) : U32(sizeof(TerrainSplitEdge));
   U8* block = static_cast<U8*>(frameAlloc(count * size));
   for (U32 i = 0; i < count; i++)
   {
      out[i] = nullptr;
      if (!block)
         continue;
      if (leaf)
      {
         TerrainLeafEdge* edge = reinterpret_cast<TerrainLeafEdge*>(block + i * size);
         edge->p1 = edge->p2 = nullptr;
         edge->key = 0;
         edge->pointIndex = 0;
         edge->pointCount = 0;
         edge->c1 = edge->c2 = nullptr;
         out[i] = edge;
      }
      else
      {
         TerrainSplitEdge* edge = reinterpret_cast<TerrainSplitEdge*>(block + i * size);
         edge->p1 = edge->p2 = edge->mid = nullptr;
         edge->e1 = edge->e2 = nullptr;
         out[i] = edge;
      }
   }
}

TerrainSharedPoint* allocPointAt(F32 x, F32 y, F32 z)
{
   TerrainSharedPoint* point = static_cast<TerrainSharedPoint*>(frameAlloc(sizeof(TerrainSharedPoint)));
   if (!point)
      return nullptr;
   setPosition(point->vertex, x, y, z);
   setVertexDistanceAndFog(point->vertex);
   point->index = 0;
   point->key = 0;
   return point;
}

TerrainSharedPoint* allocGridPoint(S32 x, S32 y)
{
   return allocPointAt(gridToBlock(x), gridToBlock(y), gridHeight(x, y));
}

void splitEdge(TerrainSplitEdge* edge, S32 midX, S32 midY, bool leaf)
{
   if (edge->mid)
      return;
   TerrainSharedPoint* mid = allocGridPoint(midX, midY);
   TerrainEdge* halves[2];
   allocEdges(2, halves, leaf);
   if (!mid || !halves[0])
      return;
   halves[0]->p1 = edge->p1;
   halves[0]->p2 = mid;
   halves[1]->p1 = mid;
   halves[1]->p2 = edge->p2;
   edge->e1 = halves[0];
   edge->e2 = halves[1];
   edge->mid = mid;
}

// ---- Batch vertices --------------------------------------------------------------------------------

U32 addGridVertex(S32 x, S32 y)
{
   TerrainRenderVertex v;
   setPosition(v, gridToBlock(x), gridToBlock(y), gridHeight(x, y));
   setVertexDistanceAndFog(v);
   return appendVertex(v);
}

U32 addMorphedGridVertex(U32 a, U32 b, S32 x, S32 y, F32 morph)
{
   const F32 h = gridHeight(x, y);
   const F32 mean = (gFrame.vertices[a].z + gFrame.vertices[b].z) * 0.5f;
   TerrainRenderVertex v;
   setPosition(v, gridToBlock(x), gridToBlock(y), h + (mean - h) * morph);
   setVertexDistanceAndFog(v);
   return appendVertex(v);
}

namespace
{
/// A point between two others in x and y at height z, its distance and fog from its position.
TerrainRenderVertex pointBetween(const TerrainRenderVertex& a, const TerrainRenderVertex& b, F32 z)
{
   TerrainRenderVertex v;
   setPosition(v, (a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, z);
   setVertexDistanceAndFog(v);
   return v;
}

/// The mean of two points: position, height and fog coordinates; the distance from the position.
TerrainRenderVertex meanPoint(const TerrainRenderVertex& a, const TerrainRenderVertex& b)
{
   TerrainRenderVertex v = pointBetween(a, b, (a.z + b.z) * 0.5f);
   v.fogS = (a.fogS + b.fogS) * 0.5f;
   v.fogT = (a.fogT + b.fogT) * 0.5f;
   return v;
}

/// A point between two neighbours on the terrain at height h, leaning by morph toward their
/// mean in height and fog.
TerrainRenderVertex morphedPoint(const TerrainRenderVertex& a, const TerrainRenderVertex& b, F32 h, F32 morph)
{
   const F32 meanZ = (a.z + b.z) * 0.5f;
   TerrainRenderVertex v = pointBetween(a, b, h + morph * (meanZ - h));
   if (morph != 0)
   {
      v.fogS += morph * ((a.fogS + b.fogS) * 0.5f - v.fogS);
      v.fogT += morph * ((a.fogT + b.fogT) * 0.5f - v.fogT);
   }
   return v;
}
} // namespace

void computeEdgePoints(TerrainLeafEdge* edge, S32 x0, S32 y0, S32 dx, S32 dy)
{
   const TerrainChunkRequest* a = edge->c1 ? edge->c1 : edge->c2;
   const TerrainChunkRequest* b = edge->c2 ? edge->c2 : edge->c1;
   const S32 lo = getMin(a->level, b->level), hi = getMax(a->level, b->level);
   const F32 morph = a->level == b->level ? getMax(a->morph, b->morph) : (a->level == hi ? a->morph : b->morph);
   edge->pointCount = 0;
   if (lo == 2)
      return;

   const TerrainRenderVertex& p1 = edge->p1->vertex;
   const TerrainRenderVertex& p2 = edge->p2->vertex;
   TerrainRenderVertex& mid = edge->points[1];
   if (hi == 2)
      mid = meanPoint(p1, p2);
   else
      mid = morphedPoint(p1, p2, gridHeight(x0 + 2 * dx, y0 + 2 * dy), hi == 1 ? morph : 0.0f);
   if (lo >= 0)
   {
      edge->points[0] = mid;
      edge->pointCount = 1;
      return;
   }
   if (hi != -1)
   {
      edge->points[0] = meanPoint(p1, mid);
      edge->points[2] = meanPoint(mid, p2);
   }
   else
   {
      edge->points[0] = morphedPoint(p1, mid, gridHeight(x0 + dx, y0 + dy), morph);
      edge->points[2] = morphedPoint(mid, p2, gridHeight(x0 + 3 * dx, y0 + 3 * dy), morph);
   }
   edge->pointCount = 3;
}

void emitEdgePoints(TerrainLeafEdge* edge)
{
   edge->pointIndex = S32(gFrame.vertexCount);
   for (U32 i = 0; i < edge->pointCount; i++)
      appendVertex(edge->points[i]);
   edge->key = gFrame.batchKey;
}

void addTriangleIndices(U32 a, U32 b, U32 c)
{
   AssertFatal(gFrame.indexCount + 3 <= BatchIndices, "TerrainRender: the batch index list is full");
   gFrame.indices[gFrame.indexCount++] = U16(a);
   gFrame.indices[gFrame.indexCount++] = U16(b);
   gFrame.indices[gFrame.indexCount++] = U16(c);
}

U32 addFarClipVertex(U32 a, U32 b, F32 farDistance)
{
   const TerrainRenderVertex& va = gFrame.vertices[a];
   const TerrainRenderVertex& vb = gFrame.vertices[b];
   const F32 c = (farDistance - distanceOf(va)) / (distanceOf(vb) - distanceOf(va));
   TerrainRenderVertex v;
   setPosition(v, va.x + c * (vb.x - va.x), va.y + c * (vb.y - va.y), va.z + c * (vb.z - va.z));
   v.fogS = va.fogS + c * (vb.fogS - va.fogS);
   v.fogT = va.fogT + c * (vb.fogT - va.fogT);
   v.t = farDistance;
   return appendVertex(v);
}

void clipFanToFarDistance(U32 fanStart)
{
   const U32 count = gFrame.indices[fanStart + 1];
   if (count < 3)
      return;
   // Room for the longest fan: a centre, four corners, twelve edge points and the closing one.
   enum
   {
      MaxPerimeter = 24,
      MaxOut = MaxPerimeter * 6,
   };
   AssertFatal(count - 1 <= MaxPerimeter, "TerrainRender::clipFanToFarDistance: fan too long");
   const U32 centre = gFrame.indices[fanStart + 2];
   U32 perimeter[MaxPerimeter];
   const U32 points = count - 1;
   for (U32 i = 0; i < points; i++)
      perimeter[i] = gFrame.indices[fanStart + 3 + i];
   const F32 far = gFrame.farDistance;
   const F32 centreDistance = distanceOf(gFrame.vertices[centre]);
   U32 out[MaxOut];
   U32 n = 0;
   gFrame.indexCount = fanStart;

   if (centreDistance > far)
   {
      // The part within the far distance is a band along the perimeter: triangles.
      auto beyond = [&](U32 v) { return distanceOf(gFrame.vertices[v]) >= far; };
      U32 crossP = beyond(perimeter[0]) ? 0 : addFarClipVertex(perimeter[0], centre, far);
      for (U32 j = 0; j + 1 < points; j++)
      {
         const U32 p = perimeter[j], q = perimeter[j + 1];
         const bool pBeyond = beyond(p), qBeyond = beyond(q);
         const U32 crossQ = qBeyond ? 0 : addFarClipVertex(q, centre, far);
         if (!pBeyond && qBeyond)
         {
            const U32 x = addFarClipVertex(p, q, far);
            const U32 tri[3] = {p, x, crossP};
            std::copy(tri, tri + 3, out + n);
            n += 3;
         }
         else if (pBeyond && !qBeyond)
         {
            const U32 x = addFarClipVertex(p, q, far);
            const U32 tri[3] = {q, crossQ, x};
            std::copy(tri, tri + 3, out + n);
            n += 3;
         }
         else if (!pBeyond && !qBeyond)
         {
            const U32 tris[6] = {crossQ, crossP, p, q, crossQ, p};
            std::copy(tris, tris + 6, out + n);
            n += 6;
         }
         crossP = crossQ;
      }
      if (n == 0)
         return;
      const U32 start = beginPrimitive(ListMode);
      for (U32 i = 0; i < n; i++)
         addIndex(start, out[i]);
      return;
   }

   // The centre is within: the same fan over a perimeter cut at the far distance.
   auto beyond = [&](U32 v) { return distanceOf(gFrame.vertices[v]) > far; };
   for (U32 j = 0; j + 1 < points; j++)
   {
      const U32 p = perimeter[j], q = perimeter[j + 1];
      const bool pBeyond = beyond(p), qBeyond = beyond(q);
      if (!pBeyond && !qBeyond)
         out[n++] = q;
      else if (!pBeyond && qBeyond)
      {
         out[n++] = addFarClipVertex(p, q, far);
         out[n++] = addFarClipVertex(q, centre, far);
      }
      else if (pBeyond && !qBeyond)
      {
         out[n++] = addFarClipVertex(q, p, far);
         out[n++] = q;
      }
      else
         out[n++] = addFarClipVertex(q, centre, far);
   }
   if (n > 0)
      out[n++] = out[0];
   addFan(centre, out, n);
}

// ---- One chunk ----------------------------------------------------------------------------------------

namespace
{
/// Every triangle of the primitives of the index list from start to end (fans split as
/// (centre, j, j + 1), lists by threes).
template <class F> void forEachTriangle(U32 start, U32 end, F visit)
{
   for (U32 at = start; at < end;)
   {
      const U16 mode = gFrame.indices[at], count = gFrame.indices[at + 1];
      const U16* index = gFrame.indices + at + 2;
      if (mode == FanMode)
         for (U32 j = 1; j + 1 < count; j++)
            visit(index[0], index[j], index[j + 1]);
      else
         for (U32 j = 0; j + 2 < count; j += 3)
            visit(index[j], index[j + 1], index[j + 2]);
      at += 2 + count;
   }
}

/// The triangles a primitive of the index list makes.
U32 triangleCount(U32 at)
{
   const U16 count = gFrame.indices[at + 1];
   return gFrame.indices[at] == FanMode ? (count >= 2 ? count - 2u : 0u) : count / 3u;
}

Point3F positionOf(U32 index)
{
   const TerrainRenderVertex& v = gFrame.vertices[index];
   return Point3F(v.x, v.y, v.z);
}

/// The chunk's triangles lit by each of its lights, at the front of the frame's list.
void addLitTriangles(const TerrainChunkRequest& chunk, U32 start)
{
   if (!gSettings.dynamicLights || !chunk.lightMask)
      return;
   TerrainLitTriangle* spare = nullptr;
   for (U32 i = 0; i < 32 && i < gDynamicLightCount && !gFrame.memoryFull; i++)
   {
      if (!(chunk.lightMask & (1u << i)))
         continue;
      forEachTriangle(start, gFrame.indexCount, [&](U32 a, U32 b, U32 c) {
         TerrainLitTriangle* triangle = spare ? spare : static_cast<TerrainLitTriangle*>(frameAlloc(sizeof(TerrainLitTriangle)));
         if (!triangle)
            return;
         spare = nullptr;
         triangle->corners[0].position = positionOf(a);
         triangle->corners[1].position = positionOf(b);
         triangle->corners[2].position = positionOf(c);
         triangle->entry = gFrame.drawnEntry;
         triangle->texture = gFrame.drawnTexture;
         buildLightTriangle(triangle, gDynamicLights[i]);
         // An unlit triangle's memory serves the next one.
         if (!triangle->lit)
         {
            spare = triangle;
            return;
         }
         triangle->next = gFrame.litTriangles;
         gFrame.litTriangles = triangle;
      });
   }
}

/// The chunk's triangles for each zodiac it keeps, faded by the camera's distance.
void addZodiacPolys(const TerrainChunkRequest& chunk, U32 start)
{
   if (!chunk.zodiacs.any())
      return;
   const Point3F& camera = gFrame.state->getCameraPosition();
   for (U32 z = 0; z < zphZodiacMgr::getTerrainZodiacCount(); z++)
   {
      if (!chunk.zodiacs.test(z))
         continue;
      const zphZodiacMgr::Zodiac& zodiac = zphZodiacMgr::getTerrainZodiac(z);
      F32 fade;
      if (!zphZodiacMgr::distanceFade(zodiac, (camera - zodiac.position).lenSquared(), fade))
         continue;
      for (U32 at = start; at < gFrame.indexCount; at += 2 + gFrame.indices[at + 1])
      {
         zphZodiacMgr::allocTerrainPolys(triangleCount(at));
         forEachTriangle(at, at + 1, [&](U32 a, U32 b, U32 c) {
            zphZodiacMgr::addTerrainPoly(positionOf(a), positionOf(b), positionOf(c), z, fade);
         });
      }
   }
}

/// A level 2 or 1 chunk: one fan around the centre over the corners and every edge point.
void addChunkFan(const TerrainChunkRequest& chunk, U32 centre, const U32 corners[4], const EdgePoints edges[4])
{
   U32 perimeter[17];
   U32 n = 0;
   perimeter[n++] = corners[0];
   pushEdge(perimeter, n, edges[EdgeTop], false);
   perimeter[n++] = corners[1];
   pushEdge(perimeter, n, edges[EdgeRight], false);
   perimeter[n++] = corners[2];
   pushEdge(perimeter, n, edges[EdgeBottom], true);
   perimeter[n++] = corners[3];
   pushEdge(perimeter, n, edges[EdgeLeft], true);
   perimeter[n++] = corners[0];
   const U32 start = addFan(centre, perimeter, n);
   if (chunk.farClip)
      clipFanToFarDistance(start);
}

/// The fans of a level 0 chunk: one per quadrant that is not wholly empty.
void addQuadrantFans(const TerrainChunkRequest& chunk, U32 centre, const U32 corners[4], const EdgePoints e[4])
{
   const S32 x = chunk.x, y = chunk.y;
   const EdgePoints &t = e[EdgeTop], &r = e[EdgeRight], &b = e[EdgeBottom], &l = e[EdgeLeft];
   const U32 tl = corners[0], tr = corners[1], br = corners[2], bl = corners[3];
   struct Quadrant
   {
      U16 emptyBits;
      S32 dx, dy;
      U32 corner;
   };
   const Quadrant quadrants[4] = {{0x3300, 1, 3, tl}, {0xCC00, 3, 3, tr}, {0x00CC, 3, 1, br}, {0x0033, 1, 1, bl}};
   for (U32 q = 0; q < 4; q++)
   {
      const Quadrant& quadrant = quadrants[q];
      if ((chunk.emptyMask & quadrant.emptyBits) == quadrant.emptyBits)
         continue;
      const U32 qc = addMorphedGridVertex(quadrant.corner, centre, x + quadrant.dx, y + quadrant.dy, chunk.morph);
      U32 p[8];
      U32 n = 0;
      switch (q)
      {
         case 0: // TL, [T1], Tm, C, Lm, [L1], TL
            p[n++] = tl;
            if (t.count == 3) p[n++] = t.first();
            p[n++] = t.mid();
            p[n++] = centre;
            p[n++] = l.mid();
            if (l.count == 3) p[n++] = l.first();
            p[n++] = tl;
            break;
         case 1: // TR, [R1], Rm, C, Tm, [T3], TR
            p[n++] = tr;
            if (r.count == 3) p[n++] = r.first();
            p[n++] = r.mid();
            p[n++] = centre;
            p[n++] = t.mid();
            if (t.count == 3) p[n++] = t.last();
            p[n++] = tr;
            break;
         case 2: // BR, [B3], Bm, C, Rm, [R3], BR
            p[n++] = br;
            if (b.count == 3) p[n++] = b.last();
            p[n++] = b.mid();
            p[n++] = centre;
            p[n++] = r.mid();
            if (r.count == 3) p[n++] = r.last();
            p[n++] = br;
            break;
         default: // BL, [L3], Lm, C, Bm, [B1], BL
            p[n++] = bl;
            if (l.count == 3) p[n++] = l.last();
            p[n++] = l.mid();
            p[n++] = centre;
            p[n++] = b.mid();
            if (b.count == 3) p[n++] = b.first();
            p[n++] = bl;
            break;
      }
      const U32 start = addFan(qc, p, n);
      if (chunk.farClip)
         clipFanToFarDistance(start);
   }
}

/// A level -1 chunk: per quadrant a fan of eight triangles, a list of the non-empty squares'
/// triangles when some are empty, or nothing when all four are.
void addFullDetail(const TerrainChunkRequest& chunk, U32 centre, const U32 corners[4], const EdgePoints e[4])
{
   const S32 x = chunk.x, y = chunk.y;
   const EdgePoints &t = e[EdgeTop], &r = e[EdgeRight], &b = e[EdgeBottom], &l = e[EdgeLeft];
   const U32 tl = corners[0], tr = corners[1], br = corners[2], bl = corners[3];
   const U32 it = addMorphedGridVertex(t.mid(), centre, x + 2, y + 3, chunk.morph);
   const U32 ir = addMorphedGridVertex(r.mid(), centre, x + 3, y + 2, chunk.morph);
   const U32 ib = addMorphedGridVertex(b.mid(), centre, x + 2, y + 1, chunk.morph);
   const U32 il = addMorphedGridVertex(l.mid(), centre, x + 1, y + 2, chunk.morph);
   const U32 t1 = t.index[0], tm = t.index[1], t3 = t.index[2];
   const U32 r1 = r.index[0], rm = r.index[1], r3 = r.index[2];
   const U32 b1 = b.index[0], bm = b.index[1], b3 = b.index[2];
   const U32 l1 = l.index[0], lm = l.index[1], l3 = l.index[2];

   struct Quadrant
   {
      U16 emptyBits;
      S32 dx, dy;
      U32 fan[9];            ///< after the quadrant centre
      U32 squareBits[4];     ///< the empty-mask bit of each square below
      U32 triangles[4][2][2]; ///< per square, two triangles (Q, a, b)
   };
   const auto bit = [](U32 lx, U32 ly) { return 1u << (4 * ly + lx); };
   const Quadrant quadrants[4] = {
      {0x3300, 1, 3, {tl, t1, tm, it, centre, il, lm, l1, tl},
       {bit(0, 3), bit(1, 3), bit(1, 2), bit(0, 2)},
       {{{l1, tl}, {tl, t1}}, {{t1, tm}, {tm, it}}, {{it, centre}, {centre, il}}, {{il, lm}, {lm, l1}}}},
      {0xCC00, 3, 3, {tr, r1, rm, ir, centre, it, tm, t3, tr},
       {bit(3, 3), bit(3, 2), bit(2, 2), bit(2, 3)},
       {{{t3, tr}, {tr, r1}}, {{r1, rm}, {rm, ir}}, {{ir, centre}, {centre, it}}, {{it, tm}, {tm, t3}}}},
      {0x00CC, 3, 1, {br, b3, bm, ib, centre, ir, rm, r3, br},
       {bit(3, 0), bit(2, 0), bit(2, 1), bit(3, 1)},
       {{{r3, br}, {br, b3}}, {{b3, bm}, {bm, ib}}, {{ib, centre}, {centre, ir}}, {{ir, rm}, {rm, r3}}}},
      {0x0033, 1, 1, {bl, l3, lm, il, centre, ib, bm, b1, bl},
       {bit(0, 0), bit(0, 1), bit(1, 1), bit(1, 0)},
       {{{b1, bl}, {bl, l3}}, {{l3, lm}, {lm, il}}, {{il, centre}, {centre, ib}}, {{ib, bm}, {bm, b1}}}},
   };
   for (const Quadrant& quadrant : quadrants)
   {
      const U32 empty = chunk.emptyMask & quadrant.emptyBits;
      if (empty == quadrant.emptyBits)
         continue;
      const U32 qc = addGridVertex(x + quadrant.dx, y + quadrant.dy);
      if (empty == 0)
      {
         const U32 start = addFan(qc, quadrant.fan, 9);
         if (chunk.farClip)
            clipFanToFarDistance(start);
         continue;
      }
      const U32 start = beginPrimitive(ListMode);
      for (U32 s = 0; s < 4; s++)
      {
         if (empty & quadrant.squareBits[s])
            continue;
         for (const auto& triangle : quadrant.triangles[s])
         {
            addIndex(start, qc);
            addIndex(start, triangle[0]);
            addIndex(start, triangle[1]);
         }
      }
   }
}
} // namespace

void buildChunkGeometry(TerrainChunkRequest* chunk)
{
   // Each edge starts where the chunk's sides do and steps along them.
   const S32 x = chunk->x, y = chunk->y;
   const S32 starts[4][4] = {{x, y + 4, 1, 0}, {x + 4, y + 4, 0, -1}, {x, y, 1, 0}, {x, y + 4, 0, -1}};
   for (U32 i = 0; i < 4; i++)
   {
      TerrainLeafEdge* edge = chunk->edges[i];
      if (edge->key == gFrame.batchKey)
         continue;
      if (edge->key == 0)
         computeEdgePoints(edge, starts[i][0], starts[i][1], starts[i][2], starts[i][3]);
      emitEdgePoints(edge);
   }
   const U32 corners[4] = {sharedIndex(chunk->edges[EdgeTop]->p1), sharedIndex(chunk->edges[EdgeTop]->p2),
                           sharedIndex(chunk->edges[EdgeBottom]->p2), sharedIndex(chunk->edges[EdgeBottom]->p1)};
   const EdgePoints edges[4] = {edgePoints(chunk->edges[0]), edgePoints(chunk->edges[1]), edgePoints(chunk->edges[2]),
                                edgePoints(chunk->edges[3])};
   const U32 centre = addGridVertex(x + 2, y + 2);
   const U32 start = gFrame.indexCount;
   if (chunk->level >= 1)
      addChunkFan(*chunk, centre, corners, edges);
   else if (chunk->level == 0)
      addQuadrantFans(*chunk, centre, corners, edges);
   else
      addFullDetail(*chunk, centre, corners, edges);
   addLitTriangles(*chunk, start);
   addZodiacPolys(*chunk, start);
}

void beginBatch()
{
   gFrame.vertexCount = 0;
   gFrame.indexCount = 0;
   gFrame.batchKey++;
}

void buildEntryBatches(TerrainTextureEntry* entry, const TextureHandle& texture, void (*draw)(bool, bool))
{
   TerrainChunkRequest* chunk = entry->chunks;
   while (chunk)
   {
      beginBatch();
      gFrame.drawnEntry = entry;
      gFrame.drawnTexture = &texture;
      bool detail = false, bump = false;
      while (chunk && gFrame.vertexCount < BatchFillVertices)
      {
         buildChunkGeometry(chunk);
         detail |= chunk->detail != 0;
         bump |= chunk->bump != 0;
         chunk = chunk->next;
      }
      draw(detail && gSettings.enableDetails, bump && gSettings.enableEmbossBumps);
   }
}

void drawPrimitives()
{
   for (U32 at = 0; at < gFrame.indexCount; at += 2 + gFrame.indices[at + 1])
      glDrawElements(gFrame.indices[at], gFrame.indices[at + 1], GL_UNSIGNED_SHORT, gFrame.indices + at + 2);
}
} // namespace TerrainRender
