// TerrainBlock: the world object of the terrain. It owns a TerrainFile resource (the server's
// block and its client ghost in one process share one), places its 256 x 256 squares of
// squareSize units centred on the world origin (its position is always (-128 s, -128 s, 0)),
// takes global bounds, and answers the height, normal and material queries of the rest of the
// game, the five collision operations of world objects, and the light-map build of its client
// copy. Positions given to the queries are in block space (world x and y minus the block's
// position); heights come back in block space too.
//
// A square is two triangles. With the square's DiagonalSplit flag the diagonal runs from A to
// C, without it from B to D, where A = (x, y), B = (x, y + 1), C = (x + 1, y + 1) and
// D = (x + 1, y) are its corners; level-0 squares split where x + y is even. A square flagged
// empty is a hole in the block itself; its repeated copies beyond the block are solid.
//
// Clients receive the file's CRC, the fields and the runs of empty squares; a client whose
// file differs, or lacks it, refuses the block with the connection's last error.
#pragma once

#include "collision/convex.h"
#include "core/color.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "math/mPoint.h"
#include "sim/sceneObject.h"
#include "terrain/terrFile.h"

class TerrainBlender;
struct TerrainTextureCache;

/// What shades the terrain under a directional light besides the terrain itself.
class TerrainShadowSource
{
public:
   virtual ~TerrainShadowSource() = default;
   /// The share (0..1) of light-map texel (x, y) that the light reaches past other objects.
   virtual F32 texelLitShare(U32 x, U32 y) = 0;
};

class TerrainBlock : public SceneObject
{
   typedef SceneObject Parent;

public:
   enum
   {
      BlockSize = TerrainFile::BlockSize, ///< squares per side; every index is taken modulo 256
      BlockShift = TerrainFile::BlockShift,
      BlockMask = TerrainFile::BlockMask,
      LightMapSize = 512,                  ///< light-map pixels per side, two per square
      LightMapShift = 9,
      MaxEmptyRunPairs = 100,              ///< runs of empty squares kept in emptySquares
      MaxSquareSize = 4096,                ///< squareSize lies in 1 .. MaxSquareSize
   };
   enum StateMasks
   {
      InitMask = 1 << 0,  ///< every field
      EmptyMask = 1 << 2, ///< the runs of empty squares
   };
   /// Not published to script: marks the static occluders that lighting rays and shadows look for.
   static constexpr U32 StaticOccluderType = 1u << 28;

   TerrainBlock();
   ~TerrainBlock() override;
   DECLARE_CONOBJECT(TerrainBlock);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void setTransform(const MatrixF& mat) override;
   bool submitRenderImage(SceneState* state, U32 key, U32 startZone, bool modifyBaseState) override;
   /// Draws the block through the terrain renderer with the projection and placement of the
   /// state and the light manager's terrain lights; GL is left in its canonical state.
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   // ---- Queries (block space) ----------------------------------------------------------------

   /// False on an empty square (the output is left alone).
   bool getHeight(const Point2F& pos, F32* height) const;
   /// The normal of the triangle under the point; false on an empty square.
   bool getNormal(const Point2F& pos, Point3F* normal, bool normalize = true) const;
   bool getNormalAndHeight(const Point2F& pos, Point3F* normal, F32* height, bool normalize = true) const;
   /// Stores height x 32, truncated, at grid point (x, y) modulo 256; the caller rebuilds the grid.
   void setHeight(const Point2I& pos, F32 height);
   /// The MaterialPropertyMap index of the heaviest material at the grid point nearest the world
   /// point (the lowest slot on ties); -1 when there is no map or the material has no entry.
   S32 getDominantMaterial(const Point3F& worldPoint) const;

   // ---- Empty squares ------------------------------------------------------------------------

   /// The emptySquares runs from the squares' empty flags (at most MaxEmptyRunPairs).
   void packEmptySquares();
   /// The squares' empty flags from the runs; false, with a console error and no flag changed,
   /// when a run reaches past the last square.
   bool unpackEmpties();

   // ---- File and materials ---------------------------------------------------------------------

   void setFile(const ResourceHandle<TerrainFile>& file);
   ResourceHandle<TerrainFile> getFile() const { return mFile; }
   TerrainFile* getTerrainFile() const { return mFile.getObject(); }
   U32 getFileCRC() const { return mCRC; }
   /// Flushes the renderer's texture cache and builds the blender again; false when a texture
   /// was missing on a client of a remote server.
   bool refreshMaterials();
   /// The texture blender over the leading named material slots, each texture loaded (from the
   /// terrain file's directory when not found as named, else "default" there, else a grey
   /// bitmap), made 256 x 256 RGB and handed over with five mip levels. Clients only; false as
   /// refreshMaterials.
   bool initBlender();
   TerrainBlender* getBlender() const { return mBlender; }
   /// Empties the block's texture cache (the textures are blended again when next drawn).
   void flushTextureCache();
   /// The renderer's texture cache of this block, made when first asked for.
   TerrainTextureCache* getTextureCache();

   void buildGridMap();
   void updateGrid(const Point2I& min, const Point2I& max);
   void updateGridMaterials(const Point2I& min, const Point2I& max);
   void updateGridEmptyFlags();
   void updateChunk(const Point2I& chunk);
   void getMaterialAlphas(const Point2I& pos, U8 alphas[TerrainFile::MaterialGroups]) const;
   void setMaterialAlphas(const Point2I& pos, const U8 alphas[TerrainFile::MaterialGroups]);
   U8* getMaterialAlphaMap(U32 slot);
   /// The slot named so (without case); else the first free slot takes the name with a zeroed
   /// alpha map; -1 when all eight are named.
   S32 getMaterialIndex(const char* name);
   /// Slots 0 to count - 1 take the names; the others become free.
   void setMaterialNames(U32 count, const char** names);
   S32 getMaterialPropertyIndex(U32 slot) const { return mMaterialPropertyIndex[slot]; }

   // ---- Collision (block object space) ----------------------------------------------------------

   void buildConvex(const Box3F& box, Convex* convex) override;
   bool buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF& sphere) override;
   BSPNode* buildCollisionBSP(BSPTree* tree, const Box3F& box, const SphereF& sphere) override;
   bool castRay(const Point3F& start, const Point3F& end, RayInfo* info) override;
   bool collideBox(const Point3F& start, const Point3F& end, RayInfo* info) override;
   /// The ray walk over the repeating tiles; the terrain editor turns the hole test off.
   bool castRayWalk(const Point3F& start, const Point3F& end, RayInfo* info, bool holeTestOff);

   // ---- Light map ------------------------------------------------------------------------------

   /// Makes the client's light map (512 x 512, RGB5551, no mips); onAdd calls it on clients.
   void createLightMap();
   /// Null on the server.
   GBitmap* getLightMap() const { return mLightMap; }
   /// For light maps applied by GL: makes (when missing) the neutral-grey lighting bitmap the
   /// blender lights with and the light map's texture (red and blue fields exchanged, as GL
   /// reads RGB5551), and answers the grey bitmap's texels.
   const U16* prepareBlendedLighting();
   const TextureHandle& getLightMapTexture() const { return mLightMapTexture; }
   /// Drops both, so the next use makes them from the current light map.
   void releaseBlendedLighting();
   /// The light one directional light with the terrain's own shadows gives every light-map
   /// texel (512 x 512, rows first, the mean of its 4^level lexels, not clamped), at the
   /// generate level "$pref::sceneLighting::terrainGenerateLevel" (0..4); false, with nothing
   /// written, for a light straight up or down (both horizontal parts below 1e-6) or without a
   /// terrain file. With objects, each texel's lit lexels take the light times its share, asked
   /// once per texel, at its first lexel in sweep order.
   bool sweepLight(const ColorF& lightColor, const ColorF& ambient, const Point3F& lightDirection, ColorF* texels,
                   TerrainShadowSource* objects = nullptr) const;
   /// Lights the whole light map by one directional light with the terrain's own shadows; does
   /// nothing for a light straight up or down or without a light map.
   void relight(const ColorF& lightColor, const ColorF& ambient, const Point3F& lightDirection);

   // ---- Fields ------------------------------------------------------------------------------------

   S32 getSquareSize() const { return mSquareSize; }
   bool isTiling() const { return mTile; }
   F32 getBumpScale() const { return mBumpScale; }
   F32 getBumpOffset() const { return mBumpOffset; }
   S32 getZeroBumpScale() const { return mZeroBumpScale; }
   bool ignoresZodiacs() const { return mIgnoreZodiacs; }
   const Vector<S32>& getEmptySquareRuns() const { return mEmptySquareRuns; }
   /// The client's textures: detail, bump and inverted bump (empty when not named or missing)
   /// and the falloff of dynamic lights.
   const TextureHandle& getDetailTexture() const { return mDetailTextureHandle; }
   const TextureHandle& getBumpTexture() const { return mBumpTextureHandle; }
   const TextureHandle& getInvertedBumpTexture() const { return mInvertedBumpTextureHandle; }
   const TextureHandle& getLightFalloffTexture() const { return mLightFalloffTexture; }
   /// The lowest and highest grid points of the whole block (1/32 units); 0 without a file.
   U16 getMinHeight() const;
   U16 getMaxHeight() const;

private:
   static bool isValidSquareSize(S32 size) { return size >= 1 && size <= MaxSquareSize; }
   static bool setSquareSizeField(ConsoleObject* object, const char* data);
   /// A block-space point as its square (unwrapped) and the fractions inside it.
   struct SquarePoint
   {
      S32 x, y;
      F32 xf, yf;
   };
   /// False for a point that is not finite, or too far out for its square to have a neighbour.
   bool locateSquare(const Point2F& pos, SquarePoint* point) const;
   /// The height and normal of the square's triangle under the point, empty or not.
   void squareHeightAndNormal(const SquarePoint& point, Point3F* normal, F32* height) const;
   bool isSplit(S32 x, S32 y) const;
   /// Looks each material slot up in the MaterialPropertyMap.
   void findMaterialProperties();
   /// Client half of onAdd: the CRC, the textures and the light map.
   bool onAddClient();
   void loadTextureHandles();
   static void onTextureEvent(U32 eventCode, void* userData);

   // Collision helpers (terrCollision.cpp).
   struct SquareRange;
   bool getSquareRange(const Box3F& box, bool clampToBlock, SquareRange* range);
   bool squareTakesPart(S32 x, S32 y) const;
   /// The quad tree walk of one tile over [t0, t1]; start and delta in squares from the
   /// tile's origin (z in world units), inBlock for the block itself (not a repeated copy).
   bool castRayTile(const Point3F& start, const Point3F& delta, bool inBlock, F32 t0, F32 t1,
                    bool holeTestOff, RayInfo* info) const;
   bool castRaySquare(const Point3F& start, const Point3F& delta, S32 x, S32 y, F32 t0, F32 t1,
                      RayInfo* info) const;
   BSPNode* buildSquareBSP(BSPTree* tree, S32 x, S32 y) const;

   // Fields.
   StringTableEntry mDetailTextureName;
   StringTableEntry mTerrFileName;
   StringTableEntry mBumpTextureName;
   S32 mSquareSize = 8;
   Vector<S32> mEmptySquareRuns; ///< each first square (low 16 bits) + run length x 65,536
   F32 mBumpScale = 1.0f;
   F32 mBumpOffset = 0.01f;
   S32 mZeroBumpScale = 8;
   bool mTile = true;
   bool mIgnoreZodiacs = false;

   ResourceHandle<TerrainFile> mFile;
   U32 mCRC = 0;
   GBitmap* mLightMap = nullptr;
   GBitmap* mLightMap2 = nullptr;     ///< the neutral-grey lighting of blended terrain lighting
   TextureHandle mLightMapTexture;
   TerrainBlender* mBlender = nullptr;
   TerrainTextureCache* mTextureCache = nullptr;
   TextureHandle mLightFalloffTexture;
   TextureHandle mDetailTextureHandle;
   TextureHandle mBumpTextureHandle;
   TextureHandle mInvertedBumpTextureHandle;
   U32 mTextureEventKey = 0;
   S32 mMaterialPropertyIndex[TerrainFile::MaterialGroups];

   Convex mConvexList;          ///< every convex this block made
   U16 mZMin = 0, mZMax = 0;    ///< the current box query's vertical range, 1/32 units
};

/// A light-map pixel: bit 0 set, red x 31 in bits 1-5, green in 6-10, blue in 11-15, each
/// channel clamped to 0..1 and truncated; alpha is not kept.
U16 packLightmapPixel(F32 red, F32 green, F32 blue, F32 alpha);

/// Evens out the texels on both sides of each mip level's wrap and middle seams (levels 0 to
/// count - 5 of an RGB bitmap), so that a repeated material shows no seam in its lower levels.
void smoothMipSeams(GBitmap* bitmap);
