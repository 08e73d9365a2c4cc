// Fluid: the frame's mesh. The quad tree over the 3 x 3 terrain tiles around the eye, the four
// block forms and the vertex values (waves, eye clamp, fog, environment coordinates,
// distortion, specular).
#include "console/simManager.h"
#include "math/mMathFn.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/fluid.h"
#include <cmath>
#include <cstring>

namespace
{
/// Vertices and indices of the largest block form.
const U32 GridVertices = 25;
// Four by four cells of two triangles, three indices apiece: 4 * 4 * 2 * 3 = 96.
const U32 GridIndices = 96;

/// Nodes the walk's stack holds: nine roots and three siblings left behind at each of five
/// levels below each.
const U32 MaxStackNodes = 64;

/// The wave at a point: the same sums the vertices make from their columns and rows.
F32 waveHeight(F32 x, F32 y, F32 time, F32 amplitude, F32 surface)
{
   // Each sine stays within -1 to 1, so the height stays within twice the amplitude of the
   // surface. axisTerm and calcVertex repeat this formula in two halves; change them together, or
   // the eye is tested against a different wave from the one drawn.
   return (mSin(x * 0.05f + time) + mSin(y * 0.05f + time)) * amplitude + surface;
}
} // namespace

// Must run before setupEye and the walk, since the wave at the eye and those at the vertices both
// read mTime.
void Fluid::beginFrame()
{
   mTime = mTimeFixed ? mFixedTime : F32(Sim::getCurrentTime()) / 1000.0f - mBaseTime;
   if (mDepthMask)
   {
      const F32 angle = mFlowAngle * M_PI_F / 180.0f;
      const F32 distance = mFlowRate * mTime;
      mDriftX = mCos(angle) * distance;
      mDriftY = mSin(angle) * distance;
   }
   else
   {
      mDriftX = mTime * 0.02f;
      // One swing takes 8 seconds (8 * pi / 4 = 2 pi) and reaches 0.03 either way. The fmod keeps
      // the cosine's argument small however long the fluid has run.
      mDriftY = mCos(std::fmod(mTime * M_PI_F / 4.0f, 2.0f * M_PI_F)) * 0.03f;
   }
}

void Fluid::buildMesh(bool& submerged)
{
   beginFrame();
   // With drawing off, reserveBlock drops a full mesh instead of drawing it, so after a flush the
   // buffers hold just the blocks built since.
   mDrawing = false;
   submerged = setupEye();
   walkQuadTree();
}

// Bit i is set when the point lies outside plane i. The point is taken at the flat surface height,
// without its wave.
U8 Fluid::getClipCode(F32 x, F32 y) const
{
   U8 code = 0;
   for (U32 i = 0; i < 6; i++)
   {
      const PlaneF& p = mClipPlanes[i];
      if (p.x * x + p.y * y + p.z * mSurfaceZ + p.d < 0.0f)
         code |= U8(1 << i);
   }
   return code;
}

F32 Fluid::eyeDistance(F32 x, F32 y) const
{
   const F32 dx = x - mEye.x, dy = y - mEye.y, dz = mSurfaceZ - mEye.z;
   return mSqrt(dx * dx + dy * dy + dz * dz);
}

bool Fluid::setupEye()
{
   smEyeDepth = mSurfaceZ - mEye.z;
   // The wave right at the eye, not the flat level, decides the side: with the surface at 100 and
   // a trough at 98, an eye at 99 is above the water. calcVertex reads this value too, so it has
   // to be set before the first vertex.
   smEyeWaveHeight = waveHeight(mEye.x, mEye.y, mTime, mWaveAmplitude, mSurfaceZ);
   return smEyeWaveHeight > mEye.z && isFluidAtXY(mEye.x, mEye.y);
}

void Fluid::walkQuadTree()
{
   // Only the counts are reset; the shared buffers keep the size they have grown to and are
   // overwritten.
   smVertexCount = smIndexCount = smBlockStart = 0;
   smFlushCount = 0;

   // A root covers the 32 x 32 render blocks of one copy of the fluid; the copies repeat with
   // the terrain tiles.
   const F32 rootSize = F32(MaxBlocks) * mStep[4];
   const F32 world = F32(mTerrainWorldSize);
   const F32 originX = F32(mSquareX) * F32(mSquareSize);
   const F32 originY = F32(mSquareY) * F32(mSquareSize);
   // Floor rather than truncation, so that an eye at -10 falls in tile -1 and not in tile 0. A
   // world size of 0 skips the division and leaves the walk around tile 0.
   const S32 tileX = world > 0.0f ? mF32ToS32(mFloor(mEye.x / world)) : 0;
   const S32 tileY = world > 0.0f ? mF32ToS32(mFloor(mEye.y / world)) : 0;

   // Nodes are taken from the top, so one root is opened at a time: the stack peaks at 9 + 5 * 3 =
   // 24 nodes.
   Node stack[MaxStackNodes];
   U32 depth = 0;
   const auto push = [&](U32 level, U32 x, U32 y, F32 left, F32 bottom, F32 size) {
      Node& node = stack[depth++];
      node.level = level;
      node.x = x;
      node.y = y;
      node.left = left;
      node.bottom = bottom;
      node.size = size;
      node.clip[0] = getClipCode(left, bottom);
      node.clip[1] = getClipCode(left + size, bottom);
      node.clip[2] = getClipCode(left, bottom + size);
      node.clip[3] = getClipCode(left + size, bottom + size);
   };
   // Pushed from the highest row and column down, so that the lowest tile is taken first.
   for (S32 row = tileY + 1; row >= tileY - 1; row--)
      for (S32 column = tileX + 1; column >= tileX - 1; column--)
         push(0, 0, 0, originX + F32(column) * world, originY + F32(row) * world, rootSize);

   while (depth > 0)
   {
      const Node node = stack[--depth];
      // A bit common to all four corners means that the whole square lies outside that one plane:
      // codes 4, 4, 6, 4 share bit 4 and the node is dropped. Corners outside different planes
      // share no bit, and such a node is kept because its middle may still be in view.
      if (node.clip[0] & node.clip[1] & node.clip[2] & node.clip[3])
         continue;
      if (isEmpty(node.level, node.x, node.y))
         continue;
      const bool leaf = node.level == QuadLevels - 1;
      // A node is emitted whole only if no corner is outside any plane, which puts the entire
      // square in view, and all its blocks hold liquid. A leaf cannot be split, so one that
      // crosses a plane is emitted as it is. The leaf test has to come before isFull, because the
      // full mask ends at level 4.
      const bool split = !leaf && ((node.clip[0] | node.clip[1] | node.clip[2] | node.clip[3]) != 0 ||
                                   !isFull(node.level, node.x, node.y));
      if (!split)
      {
         emitNode(node);
         continue;
      }
      // Children pushed last-first, so that they are taken in cell order.
      const F32 half = node.size * 0.5f;
      for (S32 child = 3; child >= 0; child--)
      {
         // Bit 0 of the child number steps in x and bit 1 in y, so child 2 is the upper left
         // quarter.
         const U32 dx = U32(child) & 1, dy = U32(child) >> 1;
         push(node.level + 1, node.x * 2 + dx, node.y * 2 + dy, node.left + F32(dx) * half,
              node.bottom + F32(dy) * half, half);
      }
   }
}

// Emits every block below the node without further clip or mask tests; walkQuadTree has settled
// both. A level 3 node holds 32 >> 3 = 4 blocks per side, a leaf just one.
void Fluid::emitNode(const Node& node)
{
   const U32 blocks = U32(MaxBlocks) >> node.level;
   AxisLine columns, rows;
   columns.origin = node.left;
   columns.isX = true;
   rows.origin = node.bottom;
   rows.isX = false;
   // The lines start uninitialised on the stack. Clearing only the flags in use, 5 for a leaf and
   // 129 for a root, is enough, as axisTerm fills an entry before its flag lets it be reused.
   std::memset(columns.ready, 0, blocks * 4 + 1);
   std::memset(rows.ready, 0, blocks * 4 + 1);
   for (U32 by = 0; by < blocks; by++)
      for (U32 bx = 0; bx < blocks; bx++)
         emitBlock(columns, rows, bx * 4, by * 4);
}

const Fluid::AxisTerms& Fluid::axisTerm(AxisLine& line, U32 k) const
{
   AxisTerms& t = line.terms[k];
   if (line.ready[k])
      return t;
   line.ready[k] = true;
   // The same sum a block makes from its own corner: the corner, then the steps into it.
   t.coordinate = line.origin + F32(k / 4) * mStep[4] + mStep[k % 4];
   // A distortion time not above 0 stands the distortion still.
   const F32 phase = mDistortTime > 0.0f ? mTime / mDistortTime : 0.0f;
   // Amplitude and surface height are left out here; calcVertex applies them once to the sum of
   // the column's and the row's wave.
   t.wave = mSin(t.coordinate * 0.05f + mTime);
   if (line.isX)
   {
      t.wobble = mCos(phase + t.coordinate / 150.0f);
      t.distort = mCos(phase + t.coordinate * mDistortGridScale) * mDistortMagnitude;
   }
   else
   {
      t.wobble = mSin(phase + t.coordinate / 150.0f);
      t.distort = mSin(t.coordinate * mDistortGridScale + phase) * mDistortMagnitude;
   }
   return t;
}

// Picks the block's form by the weights of its four corners. A neighbour derives the same weights
// at the shared corners, which is what lets both treat their common edge alike.
void Fluid::emitBlock(AxisLine& columnLine, AxisLine& rowLine, U32 kx, U32 ky)
{
   const F32 x0 = axisTerm(columnLine, kx).coordinate, x1 = axisTerm(columnLine, kx + 4).coordinate;
   const F32 y0 = axisTerm(rowLine, ky).coordinate, y1 = axisTerm(rowLine, ky + 4).coordinate;
   // This corner order (x0 y0, x1 y0, x0 y1, x1 y1) is the one the weights and all four forms
   // index by.
   const F32 distance[4] = {eyeDistance(x0, y0), eyeDistance(x1, y0), eyeDistance(x0, y1), eyeDistance(x1, y1)};
   F32 weight[4];
   U32 ones = 0, positive = 0;
   for (U32 i = 0; i < 4; i++)
   {
      weight[i] = distanceFade(distance[i]);
      ones += weight[i] == 1.0f;
      positive += weight[i] > 0.0f;
   }
   // The middle column and row, and for every form but the simple one the others too.
   axisTerm(columnLine, kx + 2);
   axisTerm(rowLine, ky + 2);
   if (positive > 0)
      for (const U32 k : {1u, 3u})
      {
         axisTerm(columnLine, kx + k);
         axisTerm(rowLine, ky + k);
      }
   // Both pointers give five consecutive entries. Beyond 150 units entries 1 and 3 may never have
   // been made, so the simple form must not read them.
   const AxisTerms* columns = &columnLine.terms[kx];
   const AxisTerms* rows = &rowLine.terms[ky];
   // The order of the tests matters, since four ones are also four positives. Weights 1, 1, 0.9,
   // 0.8 give a morphed block, 0.2, 0.1, 0, 0 a seam, and four zeros the simple form.
   if (ones == 4)
      emitFullBlock(columns, rows, distance);
   else if (positive == 4)
      emitMorphBlock(columns, rows, distance, weight);
   else if (positive > 0)
      emitSeamBlock(columns, rows, distance, weight);
   else
      emitSimpleBlock(columns, rows, distance);
}

// Call once per block, before its first vertex, with at least as many vertices and indices as it
// will add: addVertex and addTriangle do not check for room.
void Fluid::reserveBlock(U32 vertices, U32 indices)
{
   // Tested for the whole block, so that no block is divided between two meshes. After 2,621 grid
   // blocks there are 65,525 vertices; 25 more would pass 65,535, so the next block starts a new
   // mesh.
   if (smVertexCount + vertices > MaxMeshVertices)
   {
      if (mDrawing)
         drawMesh();
      smFlushCount++;
      smVertexCount = smIndexCount = 0;
   }
   // Growing may move the buffer, so pointers and references to vertices hold only until the next
   // reserveBlock.
   if (smVertices.size() < smVertexCount + vertices)
      smVertices.setSize(getMax(smVertices.size() * 2, smVertexCount + vertices));
   if (smIndices.size() < smIndexCount + indices)
      smIndices.setSize(getMax(smIndices.size() * 2, smIndexCount + indices));
   // Set after a possible restart, as the block's triangle indices are counted from here.
   smBlockStart = smVertexCount;
}

Fluid::Vertex& Fluid::addVertex(const AxisTerms& x, const AxisTerms& y, F32 distance)
{
   Vertex& vertex = smVertices[smVertexCount++];
   calcVertex(x, y, distance, vertex);
   return vertex;
}

// Takes vertex numbers within the current block. The sum fits 16 bits because reserveBlock keeps
// the mesh within 65,535 vertices.
void Fluid::addTriangle(U32 a, U32 b, U32 c)
{
   U16* out = smIndices.address() + smIndexCount;
   out[0] = U16(smBlockStart + a);
   out[1] = U16(smBlockStart + b);
   out[2] = U16(smBlockStart + c);
   smIndexCount += 3;
}

void Fluid::emitGrid(const AxisTerms* columns, const AxisTerms* rows, const F32 cornerDistance[4])
{
   reserveBlock(GridVertices, GridIndices);
   for (U32 row = 0; row < 5; row++)
      for (U32 column = 0; column < 5; column++)
      {
         const bool cornerColumn = column == 0 || column == 4, cornerRow = row == 0 || row == 4;
         // Corner distances are already known from emitBlock: row 4, column 0 reads entry 2, the
         // corner x0 y1.
         const F32 distance = cornerColumn && cornerRow ? cornerDistance[(row / 4) * 2 + column / 4]
                                                        : eyeDistance(columns[column].coordinate, rows[row].coordinate);
         addVertex(columns[column], rows[row], distance);
      }
   // Each cell split along the diagonal through its corners of even row + column.
   for (U32 row = 0; row < 4; row++)
      for (U32 column = 0; column < 4; column++)
      {
         // The alternating diagonals run from the corners through the centre, so a fully morphed
         // grid flattens onto the four triangles of the simple form. Both halves of a cell wind
         // counter-clockwise in x and y, as the triangles of the other forms do.
         const U32 a = row * 5 + column, b = a + 1, c = a + 5, d = a + 6;
         if (((row + column) & 1) == 0)
         {
            addTriangle(a, b, d);
            addTriangle(d, c, a);
         }
         else
         {
            addTriangle(b, d, c);
            addTriangle(c, a, b);
         }
      }
}

void Fluid::emitFullBlock(const AxisTerms* columns, const AxisTerms* rows, const F32 cornerDistance[4])
{
   emitGrid(columns, rows, cornerDistance);
}

// At weight 1 the vertex keeps its own values, at 0 it lies on the straight line from a to b. With
// heights 10 and 14 at the ends, 13 of its own, k = 2 and weights 1 and 0.5, the line gives 12,
// the weight is 0.75 and the result 12.75.
void Fluid::morphVertex(Vertex& vertex, const Vertex& a, const Vertex& b, U32 k, F32 weightA, F32 weightB)
{
   const F32 f = F32(k) / 4.0f;
   const F32 w = weightA + f * (weightB - weightA);
   const auto blend = [&](F32& own, F32 from, F32 to) { own = (from + f * (to - from)) * (1.0f - w) + own * w; };
   blend(vertex.position[2], a.position[2], b.position[2]);
   blend(vertex.envCoord[0], a.envCoord[0], b.envCoord[0]);
   blend(vertex.envCoord[1], a.envCoord[1], b.envCoord[1]);
}

void Fluid::emitMorphBlock(const AxisTerms* columns, const AxisTerms* rows, const F32 cornerDistance[4],
                           const F32 cornerWeight[4])
{
   emitGrid(columns, rows, cornerDistance);
   // Taken after emitGrid, whose reserveBlock may move the buffer or restart the mesh.
   Vertex* v = smVertices.address() + smBlockStart;
   // Each edge's inner vertices toward the straight line between its corners, counted from the
   // edge's lower corner, so that the neighbour sharing the edge computes the same values.
   const struct
   {
      // Vertex numbers in the 5 x 5 grid: a stride of 1 follows a row, 5 a column, so edge 4 to 24
      // has inner vertices 9, 14 and 19.
      U32 from, to, stride;
      F32 weightFrom, weightTo;
   } edges[4] = {{0, 4, 1, cornerWeight[0], cornerWeight[1]},
                 {4, 24, 5, cornerWeight[1], cornerWeight[3]},
                 {20, 24, 1, cornerWeight[2], cornerWeight[3]},
                 {0, 20, 5, cornerWeight[0], cornerWeight[2]}};
   for (const auto& edge : edges)
      for (U32 k = 1; k < 4; k++)
         morphVertex(v[edge.from + k * edge.stride], v[edge.from], v[edge.to], k, edge.weightFrom, edge.weightTo);

   // The ring around the centre toward the midpoints between the centre and the vertices
   // beyond, by the smallest corner weight.
   const F32 f = getMin(getMin(cornerWeight[0], cornerWeight[1]), getMin(cornerWeight[2], cornerWeight[3]));
   const U32 ring[8] = {6, 7, 8, 13, 18, 17, 16, 11};
   const U32 outer[8] = {0, 2, 4, 14, 24, 22, 20, 10};
   const Vertex& centre = v[12];
   for (U32 i = 0; i < 8; i++)
   {
      Vertex& own = v[ring[i]];
      const Vertex& beyond = v[outer[i]];
      const auto blend = [&](F32& value, F32 c, F32 o) { value = (c + o) * 0.5f * (1.0f - f) + value * f; };
      blend(own.position[2], centre.position[2], beyond.position[2]);
      blend(own.envCoord[0], centre.envCoord[0], beyond.envCoord[0]);
      blend(own.envCoord[1], centre.envCoord[1], beyond.envCoord[1]);
   }
}

// A fan around the centre for blocks with one to three corners in range. Edges with both corners
// in range get three extra vertices to meet a finer neighbour; the others stay a single straight
// line, as in the simple form.
void Fluid::emitSeamBlock(const AxisTerms* columns, const AxisTerms* rows, const F32 cornerDistance[4],
                          const F32 cornerWeight[4])
{
   // Room for four divided edges, an upper bound. At least one corner has weight 0 here, so no
   // more than two edges are divided: 11 vertices and 10 triangles.
   reserveBlock(5 + 12, 16 * 3);
   // The corners around the block, then the centre.
   const U32 cornerColumn[4] = {0, 4, 4, 0};
   const U32 cornerRow[4] = {0, 0, 4, 4};
   // Turns the order around the block into emitBlock's row order: the third corner, x1 y1, is
   // entry 3 there.
   const U32 distanceIndex[4] = {0, 1, 3, 2};
   F32 weight[4];
   for (U32 i = 0; i < 4; i++)
   {
      addVertex(columns[cornerColumn[i]], rows[cornerRow[i]], cornerDistance[distanceIndex[i]]);
      weight[i] = cornerWeight[distanceIndex[i]];
   }
   addVertex(columns[2], rows[2], eyeDistance(columns[2].coordinate, rows[2].coordinate));
   const U32 centre = 4;
   U32 next = 5;
   for (U32 edge = 0; edge < 4; edge++)
   {
      const U32 a = edge, b = (edge + 1) & 3;
      // One corner out of range is enough to leave the edge undivided. The neighbour across it
      // sees the same two weights and does likewise, so no crack opens.
      if (weight[a] <= 0.0f || weight[b] <= 0.0f)
      {
         addTriangle(centre, a, b);
         continue;
      }
      // Three vertices one step apart, counted from the edge's lower corner as the neighbour
      // sharing the edge counts them; the fan runs from a to b.
      const bool forward = edge < 2;
      const U32 low = forward ? a : b, high = forward ? b : a;
      U32 along[3];
      for (U32 k = 1; k < 4; k++)
      {
         const U32 column = cornerColumn[low] == cornerColumn[high] ? cornerColumn[low] : k;
         const U32 row = cornerRow[low] == cornerRow[high] ? cornerRow[low] : k;
         Vertex& extra =
            addVertex(columns[column], rows[row], eyeDistance(columns[column].coordinate, rows[row].coordinate));
         const Vertex* v = smVertices.address() + smBlockStart;
         morphVertex(extra, v[low], v[high], k, weight[low], weight[high]);
         // On a backward edge the slots are filled in reverse, k = 1 going to slot 2, which keeps
         // the fan's winding the same on all four edges.
         along[forward ? k - 1 : 3 - k] = next++;
      }
      addTriangle(centre, a, along[0]);
      addTriangle(centre, along[0], along[1]);
      addTriangle(centre, along[1], along[2]);
      addTriangle(centre, along[2], b);
   }
}

void Fluid::emitSimpleBlock(const AxisTerms* columns, const AxisTerms* rows, const F32 cornerDistance[4])
{
   reserveBlock(5, 12);
   addVertex(columns[0], rows[0], cornerDistance[0]);
   addVertex(columns[4], rows[0], cornerDistance[1]);
   addVertex(columns[0], rows[4], cornerDistance[2]);
   addVertex(columns[4], rows[4], cornerDistance[3]);
   addVertex(columns[2], rows[2], eyeDistance(columns[2].coordinate, rows[2].coordinate));
   // The corners are stored row by row, not around the block, hence 0, 1, 3, 2 as the way round.
   addTriangle(0, 1, 4);
   addTriangle(1, 3, 4);
   addTriangle(3, 2, 4);
   addTriangle(2, 0, 4);
}

void Fluid::calcVertex(const AxisTerms& ax, const AxisTerms& ay, F32 distance, Vertex& vertex) const
{
   const F32 x = ax.coordinate, y = ay.coordinate;
   F32 h = (ax.wave + ay.wave) * mWaveAmplitude + mSurfaceZ;

   // Near the eye the surface keeps a quarter unit away from it, on the eye's side of the water.
   if (distance < mStep[2])
   {
      const bool eyeUnder = smEyeWaveHeight >= mEye.z;
      const F32 limit = eyeUnder ? mEye.z + 0.25f : mEye.z - 0.25f;
      if (eyeUnder ? h < limit : h > limit)
      {
         if (distance < mStep[1])
            h = limit;
         else
         {
            const F32 k = (mStep[2] - distance) / mStep[1];
            h = h * (1.0f - k) + limit * k;
         }
      }
   }

   vertex.position[0] = x;
   vertex.position[1] = y;
   vertex.position[2] = h;
   vertex.fogColor[0] = mFogColor.red;
   vertex.fogColor[1] = mFogColor.green;
   vertex.fogColor[2] = mFogColor.blue;
   // Without a callback the fog alpha is 0.
   vertex.fogAlpha = mHaze ? mHaze(distance, smEyeDepth) : 0.0f;

   // The environment map looks out from the eye.
   F32 u = 0.0f, v = 0.0f;
   if (distance >= 0.001f)
   {
      const F32 rise = getMax(mFabs(h - mEye.z), 0.001f);
      // Directly below the eye distance and rise agree and the coordinate is the map's centre,
      // 0.5; toward the horizon it nears the rim. For a vertex 30 units away in x and 40 below, k
      // = (50 - 40) / 2500 = 0.004, u = 0.12 and the coordinate is 0.56 before the wobble.
      const F32 k = (distance - rise) / (distance * distance);
      u = (x - mEye.x) * k;
      v = (mEye.y - y) * k;
   }
   vertex.envCoord[0] = 0.5f * u + 0.5f + 0.01f * ax.wobble;
   vertex.envCoord[1] = 0.5f * v + 0.5f + 0.01f * ay.wobble;
   vertex.color[0] = vertex.color[1] = vertex.color[2] = 1.0f;
   // Each wobble lies within -1 to 1, so the alpha swings between 0.2 and 0.8 of the intensity.
   vertex.color[3] = ((ax.wobble + ay.wobble) * 0.15f + 0.5f) * mEnvIntensity;

   // Not wrapped: vertices of the copies on neighbouring tiles get values outside 0 to 1.
   const F32 s = (x - F32(mSquareX) * F32(mSquareSize)) * mInvWidth;
   const F32 t = (y - F32(mSquareY) * F32(mSquareSize)) * mInvHeight;
   vertex.surface[0] = s * mTessSurface + ax.distort;
   vertex.surface[1] = t * mTessSurface + ay.distort;
   vertex.shore[0] = s * mTessShore + ax.distort;
   vertex.shore[1] = t * mTessShore + ay.distort;
   vertex.depthCoord[0] = s;
   vertex.depthCoord[1] = t;
   vertex.specular[0] = vertex.specular[1] = vertex.specular[2] = vertex.specular[3] = 0.0f;
}

// Works on the finished mesh in the buffer, because morphing still changes heights after
// calcVertex. It overwrites the zeros left there.
void Fluid::calcSpecular()
{
   Point3F light(0.5f, 0.5f, -0.5f);
   if (gClientSceneGraph && gClientSceneGraph->getLightManager().hasSpecialLight(0))
      light = gClientSceneGraph->getLightManager().getSpecialLight(0)->direction;
   if (light.lenSquared() > 0.0f)
      light.normalize();
   // Every vertex once: the highlight depends on its position alone.
   for (U32 i = 0; i < smVertexCount; i++)
   {
      Vertex& vertex = smVertices[i];
      Point3F toEye = mEye - Point3F(vertex.position[0], vertex.position[1], vertex.position[2]);
      F32 s = 0.0f;
      if (toEye.lenSquared() > 0.0f)
      {
         toEye.normalize();
         // The light's direction points away from the light, so subtracting it adds the direction
         // toward it. The surface counts as level, which makes half.z the cosine to its normal.
         // With the default light and the eye straight above, half.z is about 0.89, and power 6
         // gives about 0.49.
         Point3F half = toEye - light;
         // The sum vanishes when the eye lies exactly along the light's direction; the highlight
         // then stays 0.
         if (half.lenSquared() > 0.0f)
         {
            half.normalize();
            // Capped at 1, so that a power below 0 cannot give an infinite colour.
            s = half.z > 0.0f ? getMin(mPow(half.z, mSpecularPower), 1.0f) : 0.0f;
         }
      }
      vertex.specular[0] = s * mSpecularColor.red;
      vertex.specular[1] = s * mSpecularColor.green;
      vertex.specular[2] = s * mSpecularColor.blue;
      vertex.specular[3] = s * mSpecularColor.alpha;
   }
}
