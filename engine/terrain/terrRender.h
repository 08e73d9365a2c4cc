// TerrainRender: the one terrain renderer. It has no instances: drawBlock draws one
// TerrainBlock from the camera of one SceneState, and everything it builds for that (points,
// edges, traversal nodes, chunk requests, vertex and index arrays, lit triangles) comes from
// the frame allocator and is released when drawBlock returns. Only the texture cache and its
// GL textures live from frame to frame.
//
// A frame walks the block's quadtree depth first from the whole block (level 8) down to chunks
// of 4 x 4 grid squares (level 2), culling by the frustum's sides and the far distance, and
// gives every visible chunk a subdivision level (2 coarse to -1 full detail) with a morph
// factor that blends new vertices in as the camera nears. Every chunk is filed under the
// texture-cache entry whose 128 x 128 blended texture covers it; the entries are then drawn
// one by one in batches: emboss bump, base texture with light map and fog, detail texture.
// Edges shared by two chunks (or two tiles of a repeating block) are one record whose points
// are computed once per frame from the levels on both sides, so the mesh has no cracks.
//
// Every block has a texture cache of its own, made when it is first drawn and deleted with the
// block, so that two blocks in view keep their textures from frame to frame. Start-up (init)
// binds the renderer's preferences and counters and makes the blend bitmap, the work bitmap
// every cached texture is blended into before upload; flushCache empties one block's cache
// (material edits, a device change, a block's removal, a change of lighting mode) or all of them
// (game shutdown). Main thread only; drawBlock is not re-entrant.
#pragma once

#include "dgl/gTexManager.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"
#include "math/mRect.h"
#include "platform/types.h"
#include "zph/ce/zphZodiacMgr.h"

#include <cstddef>

class GBitmap;
class SceneState;
class TerrainBlock;
struct ChunkInfo;
struct QuadSquare;

/// A vertex of the batch arrays, as GL reads them with a stride of 32 bytes.
struct TerrainRenderVertex
{
   F32 x, y, z;  ///< block space, the tile's offset included
   U8 color[4];  ///< the detail pass's fade (red, green, blue, alpha)
   F32 s;        ///< base texture coordinate
   F32 t;        ///< the distance to the camera until the texture coordinates are written
   F32 fogS, fogT;
};
static_assert(sizeof(TerrainRenderVertex) == 32, "terrain vertices are 32 bytes");
static_assert(offsetof(TerrainRenderVertex, color) == 12, "colour at byte 12");
static_assert(offsetof(TerrainRenderVertex, s) == 16, "s at byte 16");
static_assert(offsetof(TerrainRenderVertex, t) == 20, "t at byte 20");
static_assert(offsetof(TerrainRenderVertex, fogS) == 24, "fog s at byte 24");
static_assert(offsetof(TerrainRenderVertex, fogT) == 28, "fog t at byte 28");

/// A corner of a tile, a square or a chunk: made once per frame, copied into each batch that
/// uses it.
struct TerrainSharedPoint
{
   TerrainRenderVertex vertex;
   S32 index; ///< in the current batch
   U32 key;   ///< the batch key at which index was given (0 = never)
};

/// What every edge has: its two end points.
struct TerrainEdge
{
   TerrainSharedPoint* p1;
   TerrainSharedPoint* p2;
};

/// An edge longer than a chunk side, split at most once per frame.
struct TerrainSplitEdge : TerrainEdge
{
   TerrainSharedPoint* mid; ///< null until split
   TerrainEdge* e1;         ///< (p1, mid)
   TerrainEdge* e2;         ///< (mid, p2)
};

struct TerrainChunkRequest;

/// A chunk side of four squares, with the points its finer side adds.
struct TerrainLeafEdge : TerrainEdge
{
   U32 key;       ///< batch key at which the points were emitted (0 = not computed this frame)
   S32 pointIndex; ///< batch index of the first point
   U32 pointCount; ///< 0, 1 or 3
   TerrainRenderVertex points[3]; ///< quarter near p1, midpoint, quarter near p2
   TerrainChunkRequest* c1;       ///< the chunk whose right or bottom side this is
   TerrainChunkRequest* c2;       ///< the chunk whose left or top side this is
};

enum TerrainEdgeSide
{
   EdgeTop = 0,
   EdgeRight = 1,
   EdgeBottom = 2,
   EdgeLeft = 3,
};

struct TerrainTextureEntry;
struct TerrainTextureCache;

/// A visible chunk of 4 x 4 squares, as the traversal files it.
struct TerrainChunkRequest
{
   TerrainLeafEdge* edges[4]; ///< top, right, bottom, left
   S32 level;                 ///< 2, 1, 0 or -1, coarse to fine
   F32 morph;                 ///< 0 to 1: how far the finer vertices lean to the coarser shape
   S32 x, y;                  ///< grid position with the tile and origin offsets
   S32 blockX, blockY;        ///< grid position within the block
   U16 emptyMask;             ///< bit 4 y + x per empty square (block's own tile only)
   U8 farClip, detail, bump;
   U32 lightMask;
   zphZodiacMgr::ZodiacSet zodiacs;
   TerrainChunkRequest* next; ///< of the same texture entry
   TerrainTextureEntry* entry;
};

/// One cached texture: the 128 x 128 blend of a square of 2^level grid squares.
struct TerrainTextureEntry
{
   S32 level;                   ///< 2 to 6
   S32 x, y;                    ///< lower corner, origin and tile grid offsets included
   TerrainChunkRequest* chunks; ///< filed this frame (null outside the frame)
   TextureHandle texture;       ///< may be empty
   TerrainTextureEntry* next;
   TerrainTextureEntry* prev;
   TerrainTextureEntry* chain;  ///< another tile's entry for the same slot this frame
};

/// One terrain triangle lit by one dynamic light.
struct TerrainLitTriangle
{
   F32 color[4]; ///< the light's red, green, blue and the intensity
   struct Corner
   {
      F32 s, t;
      Point3F position;
   } corners[3];
   TerrainLitTriangle* next;
   bool lit;
   TerrainTextureEntry* entry;          ///< the entry the triangle's chunk was drawn for
   const TextureHandle* texture;        ///< the texture it was drawn with
};

namespace TerrainRender
{
/// A point light as the frame keeps it for the block being drawn.
struct TerrainDynamicLight
{
   Point3F position; ///< block space
   F32 radius;
   F32 radiusSquared;
   F32 red, green, blue;
};

enum
{
   BlendBitmapSize = 128,   ///< texels per side of the work bitmap
   MaxDynamicLights = 64,   ///< room in the frame's array; a block asks for at most 31
   BlockLights = 31,        ///< lights a block asks the light manager for
   TraversalStackSize = 32, ///< a depth-first walk of the quadtree needs at most 25
   MaxTilesPerAxis = 64,
   BatchVertices = 5225,    ///< room in the batch vertex array
   BatchIndices = 16384,    ///< room in the batch index list, headers included
   BatchFillVertices = 100, ///< a batch takes chunks while it holds fewer vertices
   RecycledTextures = 32,   ///< textures made for the recycling stack at the first frame
   CacheSlots = 4096 + 1024 + 256 + 64 + 16,
   ChunkLevel = 2,
   TopLevel = 8,
   MaxTextureLevel = 6,
   FanMode = 6,             ///< GL_TRIANGLE_FAN
   ListMode = 4,            ///< GL_TRIANGLES
};

/// The renderer's settings and counters, as script sees them.
struct Settings
{
   F32 screenError = 4.0f;      ///< allowed geometric error in pixels
   F32 farDistance = 500.0f;    ///< the last frame's far distance
   F32 screenSize = 45.0f;      ///< kept for scripts
   S32 texDetail = 0;
   bool enableDetails = true;
   bool enableEmbossBumps = true;
   bool dynamicLights = true;
   S32 textureCacheSize = 512;  ///< most textures in the main list of each block's cache
   S32 dynamicTextureCount = 0; ///< textures blended
   S32 staticTextureCount = 0;  ///< cache entries drawn
};
extern Settings gSettings;

/// The work bitmap: RGB5551 with its full mip chain, made by init; null before and after.
extern GBitmap* gBlendBitmap;

// ---- Start-up and the cache ---------------------------------------------------------------------

/// Sets the renderer's defaults, empties the texture cache, makes the blend bitmap and binds
/// the renderer's console variables.
void init();
/// A block's empty texture cache, and its deletion with every entry (null is none).
TerrainTextureCache* createCache();
void deleteCache(TerrainTextureCache* cache);
/// Empties one cache (null is none): every slot and both cache lists.
void flushCache(TerrainTextureCache* cache);
/// Empties every cache and the recycling stack.
void flushCache();
/// Notes the lighting mode the cache's textures are blended with; a change empties the cache
/// and answers true.
bool setCacheLighting(TerrainTextureCache* cache, bool blended);
/// Deletes the blend bitmap and clears its pointer.
void deleteBlendBitmap();
/// Drops the cached textures whose squares touch the rectangle of grid squares grown by one
/// square on every side, comparing positions modulo the block so that every tile's copy goes.
void invalidateCacheRect(TerrainTextureCache* cache, const RectI& rect);

/// Draws the block as the state's camera sees it; the modelview holds the view and the block's
/// render transform. Called only from TerrainBlock::renderObject.
void drawBlock(TerrainBlock* block, SceneState* state);

/// What drawBlock does before GL, from the camera placed in block space by the matrix: the
/// frame's values, its batch arrays, the walk of every tile and the cache trim; false when
/// the frame memory had no room for the arrays (nothing was filed).
bool buildFrame(TerrainBlock* block, SceneState* state, const MatrixF& cameraToBlock);
/// Takes every entry of the frame list in turn (counted as drawn). With a batch function, the
/// entry's texture is made when it has none (if makeTextures) and its chunks and those of its
/// chain are built in batches, each handed to the function.
void drawFrameEntries(void (*drawBatch)(bool detailWanted, bool bumpWanted), bool makeTextures);
/// Deletes the frame's chained entries and releases its frame memory back to the mark.
void endFrame(U32 frameMark);

// ---- The frame ------------------------------------------------------------------------------------

/// What the frame knows of the block being drawn, set for each block and each of its tiles.
struct Frame
{
   TerrainBlock* block = nullptr;
   SceneState* state = nullptr;
   TerrainTextureCache* cache = nullptr; ///< the block's: entries are found and filed there
   Point3F camera;                ///< block space
   F32 farDistance = 0;
   F32 errorPerDistance = 0;      ///< screenError / projection scale
   F32 detailDistance = 0;
   F32 bumpDistance = 0;
   PlaneF cullPlanes[4];          ///< left, right, top, bottom, in block space
   U32 cullPlaneCount = 0;
   Point2I tileGridOffset;        ///< multiples of 256
   Point2I originGridOffset;      ///< the first tile's grid position
   U32 frameCounter = 0;
   // Fog texture coordinates.
   F32 fogDistance = 0;           ///< the scene's visible distance times its distance factor
   F32 invFogDistance = 0;
   F32 fogHeightOffset = 0;
   F32 invFogHeightRange = 0;
   // The batch being built.
   TerrainRenderVertex* vertices = nullptr;
   U16* indices = nullptr;
   U32 vertexCount = 0;
   U32 indexCount = 0;
   U32 batchKey = 0;
   TerrainTextureEntry* currentEntry = nullptr; ///< chunks filed now join it
   TerrainTextureEntry* drawnEntry = nullptr;   ///< the entry whose chunks the batch holds
   const TextureHandle* drawnTexture = nullptr; ///< the texture they are drawn with
   TerrainLitTriangle* litTriangles = nullptr;
   bool memoryFull = false;       ///< a frame-memory request failed: no more chunks or triangles
};
extern Frame gFrame;

// What testSquareLights reads: the frame's lights, square size and the tile's offset.
extern TerrainDynamicLight gDynamicLights[MaxDynamicLights];
extern U32 gDynamicLightCount;
extern S32 gSquareSize;
extern Point2F gBlockOffset; ///< the tile's offset, world units

/// Frame memory of that many bytes, or null (with one warning per frame) when the frame
/// allocator is full; the frame then stops taking chunks and lit triangles.
void* frameAlloc(U32 bytes);

/// 0 for 0, else the number of significant bits of n.
S32 getPower(S32 n);

/// The lights of the mask (bit i for light i of the frame's array) whose sphere reaches the box
/// of the grid square of the level at square (x, y): x * squareSize + the tile's offset to that
/// plus squareSize * 2^level on x and y, and the square's height range on z.
U32 testSquareLights(const QuadSquare& square, S32 level, S32 x, S32 y, U32 lightMask);

/// The four side planes of the dgl frustum seen from the camera in block space, negated for a
/// mirrored view.
void setupCullPlanes(const MatrixF& cameraToBlock, bool flipCull);
/// The planes of the mask that still cut the box, or -1 when it lies outside one of them by
/// more than the margin.
S32 testBoxPlanes(const Point3F& min, const Point3F& max, U32 planeMask, F32 margin);
/// The camera's distance to the box; the vertical gap (positive above the camera).
F32 boxDistance(const Point3F& min, const Point3F& max, F32* verticalGap);
/// The subdivision level and morph of a chunk with those deviances (1/32 units) at that
/// distance, for an error per distance e.
void chooseChunkLevel(const U16 deviance[3], F32 distance, F32 errorPerDistance, S32* level, F32* morph);
/// The tiles [first, last) along one axis that a tiled block covers within the far distance of
/// the camera coordinate, at most MaxTilesPerAxis around the camera's own.
void getTileRange(F32 camera, F32 farDistance, F32 blockSize, S32* first, S32* last);
/// Walks one tile (its offsets are in the frame) from its four edges.
void traverseTile(TerrainEdge* top, TerrainEdge* right, TerrainEdge* bottom, TerrainEdge* left);

// ---- The texture cache ---------------------------------------------------------------------------

/// Makes the entry of the square at grid (x, y) of the block (level 2..6) current, from the
/// frame's cache.
void acquireTextureEntry(S32 x, S32 y, S32 level);
/// Drops entries of the frame cache's main list beyond textureCacheSize (after the frame's
/// traversal).
void trimCache();
/// Blends and uploads the entry's texture.
void buildEntryTexture(TerrainTextureEntry* entry);
/// Deletes the entry; its texture goes to the recycling stack.
void releaseTextureEntry(TerrainTextureEntry* entry);
/// The first entry of the frame list, moved to its list in the frame's cache (null when none
/// is left).
TerrainTextureEntry* takeFrameEntry();
/// Deletes the frame's chained entries.
void deleteChainedEntries();
/// Makes the recycling stack's textures when none were made yet.
void makeRecycledTextures();
/// Entries in the cache's lists, and textures on the recycling stack.
U32 getCachedEntryCount(const TerrainTextureCache* cache);
U32 getRecycledTextureCount();

// ---- Chunk geometry -------------------------------------------------------------------------------

void allocEdges(U32 count, TerrainEdge** out, bool leaf);
TerrainSharedPoint* allocPointAt(F32 x, F32 y, F32 z);
/// A point on the terrain at absolute grid (x, y), tile and origin offsets included.
TerrainSharedPoint* allocGridPoint(S32 x, S32 y);
void splitEdge(TerrainSplitEdge* edge, S32 midX, S32 midY, bool leaf);
/// The distance to the camera and the fog coordinates of a vertex at its position.
void setVertexDistanceAndFog(TerrainRenderVertex& vertex);
U32 addGridVertex(S32 x, S32 y);
U32 addMorphedGridVertex(U32 a, U32 b, S32 x, S32 y, F32 morph);
void computeEdgePoints(TerrainLeafEdge* edge, S32 x0, S32 y0, S32 dx, S32 dy);
void emitEdgePoints(TerrainLeafEdge* edge);
void buildChunkGeometry(TerrainChunkRequest* chunk);
void addTriangleIndices(U32 a, U32 b, U32 c);
void clipFanToFarDistance(U32 fanStart);
U32 addFarClipVertex(U32 a, U32 b, F32 farDistance);
/// Empties the batch arrays and advances the batch key.
void beginBatch();
void drawPrimitives();

// ---- Render passes ---------------------------------------------------------------------------------

void gatherDynamicLights();
void buildLightTriangle(TerrainLitTriangle* triangle, const TerrainDynamicLight& light);
void applyTexGenPlanes(const F32 planeS[4], const F32 planeT[4]);
/// The per-frame values of the detail and bump passes.
void setupPassValues();
/// The frame's batch arrays (vertices, indices, bump fade colours), taken before the walk so
/// that a walk that fills the frame memory still draws what it filed; false without room.
bool allocBatchArrays();
/// GL set-up before the batch loop, the fog texture on its unit; false when the frame has no
/// batch arrays.
bool beginPasses(const TextureHandle& fogTexture);
/// Builds the entry's chunks in batches for the texture given, handing each batch to draw.
void buildEntryBatches(TerrainTextureEntry* entry, const TextureHandle& texture,
                       void (*draw)(bool detailWanted, bool bumpWanted));
/// Draws the batch built for the drawn entry.
void drawBatch(bool detailWanted, bool bumpWanted);
/// Every texture unit and client array off again after the last batch.
void endPasses();
/// The dynamic light pass over the frame's lit triangles.
void drawDynamicLights();
/// Face culling and the front face back as drawBlock found them.
void finishPasses();
} // namespace TerrainRender
