// TerrainBlender: composes the 128 x 128 textures that the terrain's texture cache draws. One
// texture covers a square of 2^level x 2^level grid squares (level 2 to 6); on each grid square
// it mixes the materials present there by their bilinearly interpolated alpha maps, multiplies
// in the block's light map, packs the result to RGB5551 and fills the whole mip chain.
//
// A terrain block makes one blender for its materials (at most eight, each a 256 x 256 RGB
// texture with five source mip levels) and hands it each material's pixels. The materials are
// kept tiled: level i is 8 x 8 tiles of (32 >> i) x (32 >> i) texels, one tile per grid square
// modulo 8, so the texels that one grid square shows are contiguous. A texel is four bytes: the
// source red, green and blue and a zero byte.
//
// The integer results are exact and fixed: blended channels are sums of (byte x weight) >> 16
// taken modulo 256 and then doubled modulo 256 (alpha maps that sum to 255 give about the
// weighted mean, with the lowest bit 0); light scales a byte by about c / 16 for a light-map
// value c of 0 to 31, saturating at 255. The kernels come in a plain version, which is the
// reference, and an SSE2 version that gives the same bits; buildTexture uses the table chosen
// for the processor unless a caller sets another. Calls must not overlap: the kernels share one
// scratch area.
#pragma once

#include "platform/types.h"

struct QuadSquare;

class TerrainBlender
{
public:
   enum
   {
      MaxMaterials = 8,
      SourceLevels = 5,       ///< material levels handed over: 256 down to 16 texels
      MaterialSide = 256,     ///< level-0 texels per material side
      TilesPerSide = 8,       ///< a material repeats every 8 grid squares
      OutputSide = 128,       ///< texels per side of a built texture
      OutputLevels = 8,       ///< mip levels of a built texture, 128 down to 1
      LightMapSide = 512,     ///< light-map texels per side, two per grid square
      MinLevel = 2,           ///< squares of 4 x 4 grid squares (32 texels per grid square)
      MaxLevel = 6,           ///< squares of 64 x 64 grid squares (2 texels per grid square)
      ScratchTexels = 32 * 32,
      PageSize = 4096,
   };

   /// The arguments of one lightQuarter call: the four light-map texels of the quarter (top
   /// left, top right, bottom left, bottom right; "top" is the lower row index), log2 of the
   /// quarter's side and the strides, in texels, of the source and of both output levels.
   struct LightQuarterArgs
   {
      U16 light[4];
      U32 log2Side;
      U32 sourceStride;
      U32 level0Stride;
      U32 level1Stride;
   };

   /// The inner kernels. Blending writes T x T texels (T = 1 << log2T) into the scratch from
   /// count material tiles and alpha maps, the corner indices being (x, y), (x + 1, y),
   /// (x, y + 1), (x + 1, y + 1) into the maps. Lighting writes a quarter's texels into level 0
   /// and its half-size average into level 1.
   struct Kernels
   {
      void (*blendFour)(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles,
                        const U8* const* alphaMaps);
      void (*blendThree)(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles,
                         const U8* const* alphaMaps);
      void (*blendTwo)(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles,
                       const U8* const* alphaMaps);
      void (*lightQuarter)(U16* level0, U16* level1, const U8* source, const LightQuarterArgs& args);
   };
   /// The plain kernels: the reference.
   static const Kernels ScalarKernels;
   /// The SSE2 kernels; null where the build has no SSE2.
   static const Kernels* sse2Kernels();
   /// The kernels new blenders use: SSE2 where the build has it, else the plain ones.
   static const Kernels& defaultKernels();

   /// A blender for count materials (at most eight) with that many alpha maps (256 x 256
   /// weights, row y at y x 256), over the level-0 grid map whose flags say which materials
   /// each grid square shows. A count above eight is cut to eight.
   TerrainBlender(U32 count, U32 sourceLevels, const U8* const* alphaMaps, const QuadSquare* level0GridMap);
   ~TerrainBlender();
   TerrainBlender(const TerrainBlender&) = delete;
   TerrainBlender& operator=(const TerrainBlender&) = delete;

   /// Material m's pixels: one pointer per source level to RGB bytes, level i being
   /// (256 >> i) x (256 >> i) texels in rows. Out-of-range materials are ignored.
   void setMaterialTexture(U32 material, const U8* const* levels);
   /// The texture of the square of 2^level grid squares whose lower corner is grid (x, y)
   /// (wrapped into the block), lit by the 512 x 512 light map, into the eight output levels
   /// (128 x 128 down to 1 x 1 RGB5551 texels). A level outside 2..6 does nothing.
   void buildTexture(S32 x, S32 y, U32 level, const U16* lightMap, U16* const* output) const;

   void setKernels(const Kernels& kernels) { mKernels = &kernels; }
   U32 getMaterialCount() const { return mMaterialCount; }
   /// The tiled texels of material m at source level i (8 x 8 tiles, 4 bytes a texel).
   const U8* getMaterialLevel(U32 level, U32 material) const;

   // ---- The plain kernels ------------------------------------------------------------------

   static void blendFour(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps);
   static void blendThree(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps);
   static void blendTwo(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps);
   static void lightQuarter(U16* level0, U16* level1, const U8* source, const LightQuarterArgs& args);
   /// One texel of a level-6 square lit by one light-map texel; bit 0 clear.
   static U16 lightTexel(const U8* texel, U16 light);
   /// From a level of width W: the next level samples every second texel of every second row,
   /// and the one after that samples the first likewise; bit 0 cleared in both.
   static void decimateTwoLevels(const U16* source, U16* first, U16* second, U32 width);
   /// From the 4 x 4 level: the 2 x 2 level takes texels (0, 0), (0, 2), (2, 0), (2, 2) and the
   /// 1 x 1 level texel (0, 0); bit 0 cleared.
   static void decimateLastLevels(const U16* source, U16* twoByTwo, U16* oneByOne);
   /// Levels 1 to 7 from level 0, each texel the truncated mean of its four parents per
   /// 5-bit channel, bit 0 clear.
   static void boxFilterLevels(U16* const* levels);

private:
   /// Blends (or points at) the texels of grid square (x, y) at material level s; returns
   /// where they are.
   const U8* blendSquare(S32 x, S32 y, U32 s, U32 log2T) const;

   void* mStorage = nullptr;              ///< the raw allocation
   U8* mScratch = nullptr;                ///< page-aligned: the scratch, then the material levels
   U8* mLevels[SourceLevels * MaxMaterials] = {}; ///< [level x count + material]
   const U8* mAlphaMaps[MaxMaterials] = {};
   const QuadSquare* mGridMap = nullptr;
   U32 mMaterialCount = 0;
   U32 mSourceLevels = 0;
   const Kernels* mKernels;
};
