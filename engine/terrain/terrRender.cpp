// The terrain renderer's frame: start-up and its console variables, drawBlock's sequence, the
// tiles around the camera with their shared seams, and the depth-first quadtree walk that culls
// squares, picks texture entries and files chunks with their level of detail.
#include "terrain/terrRender.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platformAssert.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "sceneGraph/sgUtil.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace TerrainRender
{
Settings gSettings;
GBitmap* gBlendBitmap = nullptr;
Frame gFrame;
TerrainDynamicLight gDynamicLights[MaxDynamicLights];
U32 gDynamicLightCount = 0;
S32 gSquareSize = 8;
Point2F gBlockOffset(0, 0);

namespace
{
/// Bit 31 of a cull mask: the node may reach past the far distance.
constexpr U32 FarBit = 1u << 31;
// One bit for each plane of gFrame.cullPlanes, so the mask must cover as many bits as
// setupCullPlanes sets in cullPlaneCount.
constexpr U32 PlaneBits = 0xF;

/// A square of the quadtree waiting on the walk's stack.
struct TraversalNode
{
   // Bits 0 to 3 name the side planes that still cut the node and bit 31 is FarBit. Zero means the
   // node lies wholly inside, and its descendants then skip culling.
   U32 cullMask;
   U32 lightMask;
   // Lower corner in grid squares of the block, without tile or origin offsets; the side is
   // 2^level squares.
   S32 x, y, level;
   // Set once this node or an ancestor has acquired a texture entry, so that nothing below asks
   // for another.
   bool textured;
   TerrainEdge* edges[4]; ///< top, right, bottom, left
   zphZodiacMgr::ZodiacSet zodiacs;
};

// Cleared by buildFrame, which is what limits frameAlloc to one warning a frame.
bool sMemoryWarned = false;

/// Block-space coordinate of a grid line (tile and origin offsets included).
F32 gridToBlock(S32 grid)
{
   return F32(grid) * F32(gSquareSize);
}

/// A float as an integer, with values outside S32 and NaN held to the range.
S32 truncateToS32(F32 value)
{
   // 2147483520 is 2^31 - 128, the largest float below 2^31; casting a float outside the integer's
   // range is undefined. NaN fails both comparisons and ends at the low limit.
   return value >= 2147483520.0f ? S32(2147483520) : (value > -2147483520.0f ? S32(value) : S32(-2147483520));
}
} // namespace

void init()
{
   // Defaults go in before the variables are bound below, so a second init also resets what script
   // had set.
   gSettings = Settings();
   flushCache();
   deleteBlendBitmap();
   gBlendBitmap = new GBitmap(BlendBitmapSize, BlendBitmapSize, true, GBitmap::RGB5551);
   Con::addVariable("pref::Terrain::screenError", TypeF32, &gSettings.screenError);
   // Script can only usefully read this one: setupFrame overwrites it with the scene state's
   // visible distance on each frame.
   Con::addVariable("farDistance", TypeF32, &gSettings.farDistance);
   Con::addVariable("screenSize", TypeF32, &gSettings.screenSize);
   Con::addVariable("pref::Terrain::texDetail", TypeS32, &gSettings.texDetail);
   Con::addVariable("pref::Terrain::enableDetails", TypeBool, &gSettings.enableDetails);
   Con::addVariable("pref::Terrain::enableEmbossBumps", TypeBool, &gSettings.enableEmbossBumps);
   Con::addVariable("pref::Terrain::dynamicLights", TypeBool, &gSettings.dynamicLights);
   Con::addVariable("pref::Terrain::textureCacheSize", TypeS32, &gSettings.textureCacheSize);
   Con::addVariable("Zr::dynamicTextureCount", TypeS32, &gSettings.dynamicTextureCount);
   Con::addVariable("Zr::staticTextureCount", TypeS32, &gSettings.staticTextureCount);
}

void deleteBlendBitmap()
{
   delete gBlendBitmap;
   gBlendBitmap = nullptr;
}

void* frameAlloc(U32 bytes)
{
   // Rounds the water mark up to the alignment, as the next allocation would start there: with an
   // alignment of 16, a mark of 20 becomes 32. The mask works for powers of two only.
   const U32 start = (FrameAllocator::getWaterMark() + FrameAllocator::Alignment - 1) & ~U32(FrameAllocator::Alignment - 1);
   // The size is compared with start before the subtraction, which is unsigned and would wrap.
   // Once memoryFull is set, even a request that would fit is refused until setupFrame clears it,
   // so callers may test one flag after several requests.
   if (!gFrame.memoryFull && FrameAllocator::getSize() >= start && FrameAllocator::getSize() - start >= bytes)
      return FrameAllocator::alloc(bytes);
   gFrame.memoryFull = true;
   if (!sMemoryWarned)
      Con::warnf("TerrainRender: the frame allocator is full; the terrain of this frame is incomplete");
   sMemoryWarned = true;
   return nullptr;
}

S32 getPower(S32 n)
{
   S32 bits = 0;
   // The unsigned copy shifts in zeros, so a negative n ends the loop too and gives 32. For 5 the
   // values are 5, 2, 1 and the answer is 3.
   for (U32 value = U32(n); value; value >>= 1)
      bits++;
   return bits;
}

namespace
{
/// How far v lies outside [low, high]; 0 inside.
F32 outside(F32 v, F32 low, F32 high)
{
   return v < low ? low - v : (v > high ? v - high : 0.0f);
}
} // namespace

U32 testSquareLights(const QuadSquare& square, S32 level, S32 x, S32 y, U32 lightMask)
{
   const F32 side = F32(gSquareSize) * F32(1 << level);
   const F32 x0 = F32(x) * gSquareSize + gBlockOffset.x, y0 = F32(y) * gSquareSize + gBlockOffset.y;
   const F32 z0 = square.minHeight * TerrainFile::HeightUnit, z1 = square.maxHeight * TerrainFile::HeightUnit;
   U32 reached = 0;
   // Stops as soon as no higher bit is left; the bound of 32 comes first because shifting a U32 by
   // 32 is undefined.
   for (U32 i = 0; i < 32 && (lightMask >> i) != 0; i++)
   {
      if (!(lightMask & (1u << i)))
         continue;
      const TerrainDynamicLight& light = gDynamicLights[i];
      const F32 dx = outside(light.position.x, x0, x0 + side);
      const F32 dy = outside(light.position.y, y0, y0 + side);
      const F32 dz = outside(light.position.z, z0, z1);
      // The distance runs to the nearest point of the box and is 0 inside it. With gaps of 6, 8
      // and 0 it is 10, and a light of radius exactly 10 does not count.
      if (light.radius > mSqrt(dx * dx + dy * dy + dz * dz))
         reached |= 1u << i;
   }
   return reached;
}

// ---- Culling and level of detail ----------------------------------------------------------------

void setupCullPlanes(const MatrixF& cameraToBlock, bool flipCull)
{
   F64 frustum[6];
   dglGetFrustum(&frustum[0], &frustum[1], &frustum[2], &frustum[3], &frustum[4], &frustum[5]);
   PlaneF farPlane;
   // farPlane is filled but not kept: traverseTile holds the far limit by distance instead,
   // through FarBit.
   SGUtil::buildFrustumPlanes(frustum, cameraToBlock, cameraToBlock.getPosition(), farPlane, gFrame.cullPlanes[0],
                              gFrame.cullPlanes[1], gFrame.cullPlanes[2], gFrame.cullPlanes[3]);
   gFrame.cullPlaneCount = 4;
   if (flipCull)
      for (PlaneF& plane : gFrame.cullPlanes)
         plane.neg();
}

S32 testBoxPlanes(const Point3F& min, const Point3F& max, U32 planeMask, F32 margin)
{
   // Plane normals point into the view. For each plane the corner farthest along the normal
   // decides rejection and the nearest one decides whether the plane still cuts. With a plane at x
   // = 0 facing +x and a margin of 8, a box from -20 to -10 gives -1, one from -5 to 3 keeps the
   // bit, and one from 2 to 10 drops it. Only four low bits can be set, so a mask cannot be
   // mistaken for -1.
   S32 stillCut = 0;
   for (U32 i = 0; i < gFrame.cullPlaneCount; i++)
   {
      if (!(planeMask & (1u << i)))
         continue;
      const PlaneF& plane = gFrame.cullPlanes[i];
      const Point3F farthest(plane.x >= 0 ? max.x : min.x, plane.y >= 0 ? max.y : min.y, plane.z >= 0 ? max.z : min.z);
      const Point3F nearest(plane.x >= 0 ? min.x : max.x, plane.y >= 0 ? min.y : max.y, plane.z >= 0 ? min.z : max.z);
      if (plane.distToPlane(farthest) <= -margin)
         return -1;
      if (plane.distToPlane(nearest) <= 0)
         stillCut |= S32(1u << i);
   }
   return stillCut;
}

F32 boxDistance(const Point3F& min, const Point3F& max, F32* verticalGap)
{
   const Point3F& camera = gFrame.camera;
   const F32 gx = outside(camera.x, min.x, max.x), gy = outside(camera.y, min.y, max.y);
   const F32 gz = outside(camera.z, min.z, max.z);
   // Callers that need only the distance pass null. The gap is negative for a box below the camera
   // and 0 when the camera is within its height range.
   if (verticalGap)
      *verticalGap = camera.z < min.z ? gz : -gz;
   return mSqrt(gx * gx + gy * gy + gz * gz);
}

void chooseChunkLevel(const U16 deviance[3], F32 distance, F32 errorPerDistance, S32* level, F32* morph)
{
   *morph = 0;
   // Next to or inside the chunk's box the finest level is taken whatever the deviances say.
   if (distance < 1.0f)
   {
      *level = -1;
      return;
   }
   // Caps the first switch distance, so a huge deviance over a tiny errorPerDistance stays finite.
   F32 limit = 1000000.0f;
   for (S32 i = 2; i >= 0; i--)
   {
      // Where this level's error projects to screenError pixels; finer levels never switch
      // farther out than coarser ones.
      const F32 switchDistance = getMin(F32(deviance[i]) * TerrainFile::HeightUnit / errorPerDistance, limit);
      // A deviance of 0 gives a switch distance of 0, so flat ground takes the coarsest level at
      // once.
      if (switchDistance <= distance)
      {
         *level = i;
         return;
      }
      // The last quarter before a switch is the blending band. With switch distances of 400, 200
      // and 80, a chunk at 350 is past 300 and gets level 1 with morph 0.5; at 250 it gets level 1
      // with morph 0; at 160 level 0 with morph 0.2. Morph reaches 1 just where the coarser level
      // takes over, so the change does not pop. The limit also keeps the next switch at or before
      // the band's start.
      limit = 0.75f * switchDistance;
      if (limit < distance)
      {
         *level = i - 1;
         *morph = (distance - limit) / (0.25f * switchDistance);
         return;
      }
   }
   *level = -1;
}

namespace
{
/// Files one chunk under the current texture entry.
void submitChunk(const TraversalNode& node, F32 distance, bool farClip, bool detail, bool bump)
{
   TerrainTextureEntry* entry = gFrame.currentEntry;
   if (!entry || gFrame.memoryFull)
      return;
   TerrainChunkRequest* chunk = static_cast<TerrainChunkRequest*>(frameAlloc(sizeof(TerrainChunkRequest)));
   if (!chunk)
      return;
   const TerrainFile& file = *gFrame.block->getTerrainFile();
   const ChunkInfo& info = file.mChunkMap[(node.y >> TerrainFile::ChunkShift) * TerrainFile::ChunksPerSide +
                                          (node.x >> TerrainFile::ChunkShift)];
   chooseChunkLevel(info.deviance, distance, gFrame.errorPerDistance, &chunk->level, &chunk->morph);
   // The cast holds because a chunk's parent is at ChunkLevel + 1, where pushQuadrants asks for
   // leaf halves and leaf inner edges.
   for (U32 i = 0; i < 4; i++)
      chunk->edges[i] = static_cast<TerrainLeafEdge*>(node.edges[i]);
   // Two positions are kept: this one is absolute, to agree with the shared points, while blockX
   // and blockY stay within the block.
   chunk->x = gFrame.originGridOffset.x + gFrame.tileGridOffset.x + node.x;
   chunk->y = gFrame.originGridOffset.y + gFrame.tileGridOffset.y + node.y;
   chunk->blockX = node.x;
   chunk->blockY = node.y;
   // Empty squares are holes in the block's own tile only; its repeats are drawn whole.
   const bool ownTile = gBlockOffset.x == 0 && gBlockOffset.y == 0;
   chunk->emptyMask = ownTile ? info.emptyMask : 0;
   chunk->farClip = farClip;
   chunk->detail = detail;
   chunk->bump = bump;
   chunk->lightMask = node.lightMask;
   chunk->zodiacs = node.zodiacs;
   chunk->next = entry->chunks;
   chunk->entry = entry;
   entry->chunks = chunk;
   // The chunk is on the inner side of its edges: below its top, right of its left, left of
   // its right and above its bottom.
   chunk->edges[EdgeTop]->c2 = chunk;
   // An edge knows both its chunks only once both are filed, so geometry that depends on the
   // neighbour's level has to wait until the walk is over.
   chunk->edges[EdgeLeft]->c2 = chunk;
   chunk->edges[EdgeRight]->c1 = chunk;
   chunk->edges[EdgeBottom]->c1 = chunk;
}

/// The texture entry's test of a node: by texDetail, else by the square's projected size.
bool wantsTextureEntry(S32 level, F32 distance)
{
   // At texDetail 0 level 2 passes here, so the walk asks for an entry at the latest when it
   // reaches a chunk. At 4 every level up to MaxTextureLevel passes.
   const S32 texDetail = mClamp(gSettings.texDetail, 0, 4);
   if (texDetail + ChunkLevel >= level)
      return true;
   // With the camera at or in the square, finer squares are preferred; the test above ends the
   // descent.
   if (distance <= 0.001f)
      return false;
   const S32 side = gSquareSize << level;
   const S32 size = truncateToS32(dglProjectRadius(distance + F32(side >> 1), F32(side)));
   // At most 7 bits means a value up to 127. A projected size of 170 pixels gives 127 and passes,
   // 171 gives 128 and is split further, which keeps a 128-texel texture from being stretched
   // much.
   return getPower(truncateToS32(F32(size) * 0.75f)) <= 7;
}

/// Splits the node into its four quadrants on the stack; false when frame memory ran out.
bool pushQuadrants(const TraversalNode& node, TraversalNode* stack, U32& depth)
{
   const S32 half = 1 << (node.level - 1), n = 1 << node.level;
   const S32 x = node.x, y = node.y;
   // Children at ChunkLevel are chunks, whose sides need the leaf form of edge; higher levels need
   // edges that can be split again.
   const bool leaf = node.level == ChunkLevel + 1;
   TerrainSharedPoint* centre = allocGridPoint(gFrame.originGridOffset.x + gFrame.tileGridOffset.x + x + half,
                                               gFrame.originGridOffset.y + gFrame.tileGridOffset.y + y + half);
   // Sides of a node above ChunkLevel were allocated as split edges, either by traverseTiles or by
   // a split with leaf false.
   TerrainSplitEdge* top = static_cast<TerrainSplitEdge*>(node.edges[EdgeTop]);
   TerrainSplitEdge* right = static_cast<TerrainSplitEdge*>(node.edges[EdgeRight]);
   TerrainSplitEdge* bottom = static_cast<TerrainSplitEdge*>(node.edges[EdgeBottom]);
   TerrainSplitEdge* left = static_cast<TerrainSplitEdge*>(node.edges[EdgeLeft]);
   const S32 ox = gFrame.originGridOffset.x + gFrame.tileGridOffset.x, oy = gFrame.originGridOffset.y + gFrame.tileGridOffset.y;
   // These sides are shared with the neighbouring nodes. An edge is split once a frame, so
   // whichever neighbour comes second gets the same middle point and halves.
   splitEdge(top, ox + x + half, oy + y + n, leaf);
   splitEdge(right, ox + x + n, oy + y + half, leaf);
   splitEdge(bottom, ox + x + half, oy + y, leaf);
   splitEdge(left, ox + x, oy + y + half, leaf);
   // Horizontal edges run left to right and vertical ones top to bottom, as traverseTiles lays out
   // the tile's own. That is why e1 is the left or upper half in the table below.
   TerrainEdge* inner[4];
   allocEdges(4, inner, leaf);
   // Tested before anything is pushed, because submitChunk writes through the edges without
   // checking them. Chunks filed earlier stay in their entries and are still drawn.
   if (!centre || !top->mid || !right->mid || !bottom->mid || !left->mid || !inner[0])
      return false;
   // From the centre to the middle of each side, pointing as the quadrants' own sides do.
   inner[EdgeTop]->p1 = top->mid;
   inner[EdgeTop]->p2 = centre;
   inner[EdgeRight]->p1 = centre;
   inner[EdgeRight]->p2 = right->mid;
   inner[EdgeBottom]->p1 = centre;
   inner[EdgeBottom]->p2 = bottom->mid;
   inner[EdgeLeft]->p1 = left->mid;
   inner[EdgeLeft]->p2 = centre;

   struct Quadrant
   {
      S32 dx, dy;
      TerrainEdge* edges[4];
   };
   // Each inner edge appears twice: inner[EdgeTop] is the right side of the top left quadrant and
   // the left side of the top right one. The last quadrant pushed, bottom left, is walked first.
   const Quadrant quadrants[4] = {
      {0, half, {top->e1, inner[EdgeTop], inner[EdgeLeft], left->e1}},         // top left
      {half, half, {top->e2, right->e1, inner[EdgeRight], inner[EdgeTop]}},    // top right
      {half, 0, {inner[EdgeRight], right->e2, bottom->e2, inner[EdgeBottom]}}, // bottom right
      {0, 0, {inner[EdgeLeft], inner[EdgeBottom], bottom->e1, left->e2}},      // bottom left
   };
   for (const Quadrant& q : quadrants)
   {
      // A split takes one node off and puts four on, a net gain of three. Six splits from level 8
      // to 2 leave at most 1 + 6 * 3 = 19 nodes.
      AssertFatal(depth < TraversalStackSize, "TerrainRender::traverseTile: the traversal stack is full");
      TraversalNode& child = stack[depth++];
      // Children inherit the parent's remaining planes, lights, zodiacs and textured flag; only
      // place, level and edges differ.
      child = node;
      child.x = x + q.dx;
      child.y = y + q.dy;
      child.level = node.level - 1;
      for (U32 i = 0; i < 4; i++)
         child.edges[i] = q.edges[i];
   }
   return true;
}
} // namespace

void traverseTile(TerrainEdge* top, TerrainEdge* right, TerrainEdge* bottom, TerrainEdge* left)
{
   const TerrainBlock& block = *gFrame.block;
   const TerrainFile& file = *block.getTerrainFile();
   const bool ownTile = gBlockOffset.x == 0 && gBlockOffset.y == 0;
   TraversalNode stack[TraversalStackSize];
   U32 depth = 0;
   TraversalNode& root = stack[depth++];
   // With four planes this is 0x8000000F: nothing is known yet, so every test is due.
   root.cullMask = ((1u << gFrame.cullPlaneCount) - 1) | FarBit;
   // Three lights give binary 111. The case of 32 is apart because that shift would be undefined.
   root.lightMask = gDynamicLightCount >= 32 ? ~0u : (1u << gDynamicLightCount) - 1;
   root.x = root.y = 0;
   root.level = TopLevel;
   root.textured = false;
   root.edges[EdgeTop] = top;
   root.edges[EdgeRight] = right;
   root.edges[EdgeBottom] = bottom;
   root.edges[EdgeLeft] = left;
   root.zodiacs.setFirst(block.ignoresZodiacs() ? 0 : zphZodiacMgr::getTerrainZodiacCount());

   const F32 s = F32(gSquareSize);
   while (depth > 0 && !gFrame.memoryFull)
   {
      // Must be a copy: pushQuadrants reuses this stack slot for the first child while still
      // reading the parent.
      TraversalNode node = stack[--depth];
      const QuadSquare& square = *file.findSquare(U32(node.level), node.x, node.y);
      // A wholly empty square is skipped with all below it, but only in the block's own tile.
      if ((square.flags & QuadSquare::EntirelyEmpty) && ownTile)
         continue;
      const F32 side = F32(gSquareSize << node.level);
      const Point3F min(node.x * s + gBlockOffset.x, node.y * s + gBlockOffset.y, square.minHeight * TerrainFile::HeightUnit);
      const Point3F max(min.x + side, min.y + side, square.maxHeight * TerrainFile::HeightUnit);
      const F32 distance = boxDistance(min, max, nullptr);

      U32 cullMask = node.cullMask;
      // A zero mask spares the whole subtree these tests.
      if (cullMask)
      {
         U32 kept = 0;
         if (cullMask & FarBit)
         {
            if (distance >= gFrame.farDistance)
               continue;
            // No point of the box is farther than distance plus its diagonal, which is less than 2
            // * side + height. With side 64, height 10 and distance 300 the bound is 438: a far
            // distance of 500 drops the bit, 400 keeps it.
            if (distance + 2 * side + (max.z - min.z) > gFrame.farDistance)
               kept = FarBit;
         }
         // The height error allowed at this distance. The drawn surface may stray that far from
         // the stored heights, so the box is stretched up and down before it is culled; the margin
         // adds one square of slack.
         const F32 widen = gFrame.errorPerDistance * distance;
         const S32 planes = testBoxPlanes(Point3F(min.x, min.y, min.z - widen), Point3F(max.x, max.y, max.z + widen),
                                          cullMask & PlaneBits, s);
         if (planes < 0)
            continue;
         cullMask = kept | U32(planes);
      }
      node.cullMask = cullMask;

      // The first square on the way down that passes gets the entry. The walk finishes a subtree
      // before its siblings, so currentEntry stays right for every chunk below.
      if (!node.textured && node.level <= MaxTextureLevel && wantsTextureEntry(node.level, distance))
      {
         acquireTextureEntry(node.x, node.y, node.level);
         node.textured = true;
      }
      // Only lights that reached the parent are tried again, so the mask shrinks on the way down.
      if (node.lightMask)
         node.lightMask = testSquareLights(square, node.level, node.x, node.y, node.lightMask);
      if (node.zodiacs.any())
         zphZodiacMgr::testTerrainSquare(U32(node.level), node.x, node.y, gSquareSize, gBlockOffset, node.zodiacs);

      if (node.level == ChunkLevel)
      {
         // Chunks wholly within the far distance have lost FarBit and need no clipping.
         submitChunk(node, distance, (cullMask & FarBit) != 0, gSettings.enableDetails && distance < gFrame.detailDistance,
                     gSettings.enableEmbossBumps && distance < gFrame.bumpDistance);
         continue;
      }
      if (!pushQuadrants(node, stack, depth))
         return;
   }
}

// With the camera at 100, a far distance of 500 and blocks of 2048, floor(-400 / 2048) is -1 and
// ceil(600 / 2048) is 1, which gives tiles -1 and 0.
void getTileRange(F32 camera, F32 farDistance, F32 blockSize, S32* first, S32* last)
{
   *first = truncateToS32(mFloor((camera - farDistance) / blockSize));
   *last = truncateToS32(mCeil((camera + farDistance) / blockSize));
   // Widened to 64 bits because the ends may be held at opposite limits of S32. A range too wide
   // becomes 64 tiles around the camera's own: from tile 0, -32 up to but not including 32.
   if (S64(*last) - S64(*first) > S64(MaxTilesPerAxis))
   {
      // Held away from the ends of the range, so that the sums below cannot overflow.
      *first = mClamp(truncateToS32(mFloor(camera / blockSize)), -(1 << 24), 1 << 24) - MaxTilesPerAxis / 2;
      *last = *first + MaxTilesPerAxis;
   }
}

// ---- drawBlock ------------------------------------------------------------------------------------

namespace
{
/// Everything the frame reads before the walk: camera, distances, planes, lights, zodiacs.
void setupFrame(TerrainBlock* block, SceneState* state, const MatrixF& cameraToBlock)
{
   gFrame.block = block;
   gFrame.state = state;
   gFrame.cache = block->getTextureCache();
   gFrame.frameCounter++;
   // Reopens frameAlloc, so it has to come before the frame's first request.
   gFrame.memoryFull = false;
   // New points carry key 0 for "never", and they live in this frame's memory only, so counting
   // can start again.
   gFrame.batchKey = 0;
   gFrame.currentEntry = nullptr;
   gFrame.litTriangles = nullptr;
   gFrame.farDistance = state->getVisibleDistance();
   gSettings.farDistance = gFrame.farDistance;
   gFrame.camera = cameraToBlock.getPosition();

   const SceneGraph* graph = gClientSceneGraph;
   gFrame.fogDistance = graph ? graph->getVisibleDistance() * gVisibleDistanceMod : gFrame.farDistance;
   gFrame.invFogDistance = graph ? graph->getFogInvVisibleDistance() : 0.0f;
   gFrame.fogHeightOffset = graph ? graph->getFogBaseHeight() : 0.0f;
   gFrame.invFogHeightRange = graph ? graph->getFogInvHeightRange() : 0.0f;

   setupPassValues();

   gSquareSize = block->getSquareSize();
   const F32 projection = dglProjectRadius(1.0f, 1.0f);
   const F32 screenError = gSettings.screenError;
   // World units of error allowed per unit of distance: 4 pixels over a projection of 800 is
   // 0.005, or 1 unit at 200. The tiny fallback keeps chooseChunkLevel from dividing by zero and
   // asks for nearly full detail; the negated test catches NaN too.
   gFrame.errorPerDistance = screenError < 0.001f || !(projection > 0) ? 0.000001f : screenError / projection;
   setupCullPlanes(cameraToBlock, state->isFlipCull());
   gatherDynamicLights();
   if (!block->ignoresZodiacs())
      zphZodiacMgr::transformZodiacs(block->getRenderWorldTransform());
   const F32 s = F32(gSquareSize), halfSquare = F32(gSquareSize >> 1);
   // About where a grid square projects to 64 pixels, less half a square: 8 * 800 / 64 - 4 = 96.
   gFrame.detailDistance = s * projection / 64.0f - halfSquare;
   // zeroBumpScale comes from the server: a shift outside 0..30 is held to it.
   const S32 zeroBump = mClamp(block->getZeroBumpScale(), 0, 30);
   gFrame.bumpDistance = s * projection / F32(1u << zeroBump) - halfSquare;
}

/// The tiles around the camera (one, untiled), their shared corner points and seam edges, each
/// walked in turn.
void traverseTiles(const TerrainBlock& block)
{
   const S32 blockGrid = S32(TerrainFile::BlockSize);
   const F32 blockSize = gridToBlock(blockGrid);
   // The untiled case: the single tile 0 on both axes.
   S32 firstColumn = 0, lastColumn = 1, firstRow = 0, lastRow = 1;
   if (block.isTiling())
   {
      getTileRange(gFrame.camera.x, gFrame.farDistance, blockSize, &firstColumn, &lastColumn);
      getTileRange(gFrame.camera.y, gFrame.farDistance, blockSize, &firstRow, &lastRow);
   }
   // Grid positions of tiles this far out would overflow: nothing is drawn there.
   const S32 farthestTile = 1 << 22;
   // 2^22 tiles of 256 squares make 2^30, which still fits S32.
   for (const S32 tile : {firstColumn, lastColumn, firstRow, lastRow})
      if (tile < -farthestTile || tile > farthestTile)
         return;
   const S32 columns = lastColumn - firstColumn, rows = lastRow - firstRow;
   if (columns <= 0 || rows <= 0)
      return;
   gFrame.originGridOffset.set(firstColumn * blockGrid, firstRow * blockGrid);
   // Each repeat starts at the block's sample (0, 0), so one height serves all the corners.
   const F32 height = F32(block.getTerrainFile()->getHeight(0, 0)) * TerrainFile::HeightUnit;

   const U32 points = U32(columns + 1);
   // Two rows of corner pointers are enough, since a row of tiles touches only the one below and
   // the one above.
   TerrainSharedPoint** lower = static_cast<TerrainSharedPoint**>(frameAlloc(points * sizeof(TerrainSharedPoint*)));
   TerrainSharedPoint** upper = static_cast<TerrainSharedPoint**>(frameAlloc(points * sizeof(TerrainSharedPoint*)));
   TerrainEdge** bottoms = static_cast<TerrainEdge**>(frameAlloc(U32(columns) * sizeof(TerrainEdge*)));
   if (!lower || !upper || !bottoms)
      return;
   auto corner = [&](S32 column, S32 row) {
      return allocPointAt(gridToBlock((firstColumn + column) * blockGrid), gridToBlock((firstRow + row) * blockGrid), height);
   };
   auto edgeBetween = [](TerrainSharedPoint* a, TerrainSharedPoint* b) {
      TerrainEdge* edge;
      allocEdges(1, &edge, false);
      if (edge)
      {
         edge->p1 = a;
         edge->p2 = b;
      }
      return edge;
   };
   for (S32 c = 0; c <= columns; c++)
      lower[c] = corner(c, 0);
   for (S32 c = 0; c < columns; c++)
      bottoms[c] = edgeBetween(lower[c], lower[c + 1]);
   for (S32 r = 0; r < rows && !gFrame.memoryFull; r++)
   {
      for (S32 c = 0; c <= columns; c++)
         upper[c] = corner(c, r + 1);
      TerrainEdge* left = edgeBetween(upper[0], lower[0]);
      for (S32 c = 0; c < columns && !gFrame.memoryFull; c++)
      {
         TerrainEdge* right = edgeBetween(upper[c + 1], lower[c + 1]);
         TerrainEdge* top = edgeBetween(upper[c], upper[c + 1]);
         // Any corner or edge made so far may be null once memory is full, and traverseTile passes
         // its edges on unchecked.
         if (gFrame.memoryFull)
            return;
         // Both offsets must be set before the walk, which reads them: this one in world units,
         // the next in grid squares from the first tile. With firstColumn -1 and c 1 the x offset
         // is 0 and the grid sum is -256 + 256 = 0, the block's own tile.
         gBlockOffset.set(gridToBlock((firstColumn + c) * blockGrid), gridToBlock((firstRow + r) * blockGrid));
         gFrame.tileGridOffset.set(c * blockGrid, r * blockGrid);
         traverseTile(top, right, bottoms[c], left);
         // This tile's top becomes the bottom of the tile above it, and its right the left of the
         // next one. Reusing the records is what closes the seams between tiles.
         bottoms[c] = top;
         left = right;
      }
      TerrainSharedPoint** swap = lower;
      lower = upper;
      upper = swap;
   }
}
} // namespace

bool buildFrame(TerrainBlock* block, SceneState* state, const MatrixF& cameraToBlock)
{
   sMemoryWarned = false;
   setupFrame(block, state, cameraToBlock);
   gBlockOffset.set(0, 0);
   // Without the arrays no tile is walked, but the cache is still trimmed.
   const bool arrays = allocBatchArrays();
   if (arrays)
      traverseTiles(*block);
   trimCache();
   return arrays;
}

void drawFrameEntries(void (*drawBatch)(bool detailWanted, bool bumpWanted), bool makeTextures)
{
   // The list is emptied even with a null drawBatch: entries outlive the frame, and their chunk
   // lists point into memory that endFrame releases.
   while (TerrainTextureEntry* entry = takeFrameEntry())
   {
      gSettings.staticTextureCount++;
      if (drawBatch && makeTextures && !entry->texture)
         buildEntryTexture(entry);
      // Chained entries hold other tiles' chunks for the same slot, and all are drawn with the
      // first entry's texture.
      for (TerrainTextureEntry* drawn = entry; drawn; drawn = drawn->chain)
      {
         if (drawBatch)
            buildEntryBatches(drawn, entry->texture, drawBatch);
         drawn->chunks = nullptr;
      }
      // The chained entries are deleted in endFrame while this one stays in the cache, so the link
      // must not survive.
      entry->chain = nullptr;
   }
}

void endFrame(U32 frameMark)
{
   deleteChainedEntries();
   gFrame.currentEntry = nullptr;
   gFrame.litTriangles = nullptr;
   gFrame.vertices = nullptr;
   gFrame.indices = nullptr;
   gFrame.block = nullptr;
   gFrame.state = nullptr;
   gFrame.cache = nullptr;
   // Comes last: everything frameAlloc gave out since the mark is released here, after the
   // pointers to it are cleared.
   FrameAllocator::setWaterMark(frameMark);
}

void drawBlock(TerrainBlock* block, SceneState* state)
{
   // gBlendBitmap is null until init has run, so nothing is drawn before start-up.
   if (!block || !state || !block->getTerrainFile() || !block->getLightMap() || !block->getBlender() || !gBlendBitmap)
      return;
   // Must precede buildFrame, so that the walk does not find textures blended for the other
   // lighting mode.
   if (setCacheLighting(block->getTextureCache(), LightManager::useBlendedTerrainLighting()))
      block->releaseBlendedLighting();
   gGLCaps.countCategory = 1;
   makeRecycledTextures();

   // Taken before buildFrame's first request, so that endFrame gives back all of it.
   const U32 mark = FrameAllocator::getWaterMark();
   TextureHandle fogTexture;
   if (gClientSceneGraph)
      gClientSceneGraph->getFogTexture(fogTexture);
   MatrixF cameraToBlock;
   // The modelview takes block space to the camera; its inverse carries the camera's position in
   // block space.
   dglGetModelview(&cameraToBlock);
   cameraToBlock.inverse();
   // beginPasses is not called when buildFrame fails. The entries are still drained below and
   // endFrame still runs.
   const bool drawing = buildFrame(block, state, cameraToBlock) && beginPasses(fogTexture);
   drawFrameEntries(drawing ? drawBatch : nullptr, true);
   if (drawing)
   {
      endPasses();
      // The lit triangles are gathered while the batches are built and lie in frame memory, so
      // this pass belongs after the batch loop and before endFrame.
      drawDynamicLights();
      if (!block->ignoresZodiacs())
         zphZodiacMgr::renderTerrainZodiacs();
      finishPasses();
   }
   endFrame(mark);
   gGLCaps.countCategory = 0;
}
} // namespace TerrainRender
