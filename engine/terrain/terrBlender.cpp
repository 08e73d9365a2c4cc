// The terrain blender: the tiled material store, the texture build over a square of grid
// squares, and the plain kernels that every other kernel table must equal bit for bit.
#include "terrain/terrBlender.h"

#include "platform/bitmapKernels.h"
#include "platform/platform.h"
#include "platform/platformAssert.h"
#include "terrain/terrFile.h"

#include <cstdlib>

namespace
{
/// Texels of one material over its five levels: 256^2 + 128^2 + 64^2 + 32^2 + 16^2.
constexpr U32 MaterialTexels = 65536 + 16384 + 4096 + 1024 + 256;
constexpr U32 TexelBytes = 4;
/// The light map's channel fields: bits 1-5 scale the first colour byte, 6-10 the second,
/// 11-15 the third.
constexpr U32 LightShift[3] = {1, 6, 11};
/// The grey a grid square shows when none of the block's materials lies on it.
constexpr U8 NoMaterialGrey = 0x80;

/// Top five bits of each byte: red in 11-15, green in 6-10, blue in 1-5, then bit 0.
U16 pack5551(U32 red, U32 green, U32 blue, U32 bit0)
{
   // Each input must be at most 255, or its field spills into the next: a green of 256 would set
   // red's lowest bit. (255, 128, 8) with bit 0 set packs to 0xFC03.
   return U16((red >> 3) << 11 | (green >> 3) << 6 | (blue >> 3) << 1 | bit0);
}

/// The high half of the signed 16 x 16-bit product.
S32 mulHigh(S32 a, S32 b)
{
   // The shift rounds down, as pmulhw does. A byte of 255 at the full blend weight 32640 gives
   // 127, which is why the blend doubles its sum.
   return (a * b) >> 16;
}

U32 saturateByte(S32 value)
{
   return value < 0 ? 0 : value > 255 ? 255 : U32(value);
}

/// The three 16-bit light weights (c x 1024) of a light-map texel.
void unpackLight(U16 texel, S32 weights[3])
{
   // The factor 1024 keeps the largest weight, 31 x 1024 = 31744, inside a signed 16-bit lane.
   // With the later factor of 4, c = 16 leaves a byte about as it was: 100 x 16384 >> 16 is 25,
   // and 4 x 25 is 100.
   for (U32 ch = 0; ch < 3; ch++)
      weights[ch] = S32((texel >> LightShift[ch]) & 31) << 10;
}

/// S16 arithmetic shift, as the packed kernels take it.
S32 shiftDown(S32 value, U32 shift)
{
   return S32(S16(value)) >> shift;
}

/// count materials into a T x T scratch: every channel byte contributes (b x w) >> 16,
/// saturated to a byte; the contributions are added modulo 256 and the sum doubled modulo 256.
template <U32 Count>
void blendMaterials(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps)
{
   const U32 side = 1u << log2T;
   S32 left[Count], right[Count], leftStep[Count], rightStep[Count];
   for (U32 k = 0; k < Count; k++)
   {
      // Alpha 0-255 becomes a weight of 0-32640. A factor of 256 would overflow the signed 16 bits
      // that the SSE2 kernel works in, and the two must agree.
      const S32 a00 = alphaMaps[k][corners[0]] * 128, a10 = alphaMaps[k][corners[1]] * 128;
      const S32 a01 = alphaMaps[k][corners[2]] * 128, a11 = alphaMaps[k][corners[3]] * 128;
      left[k] = a00;
      right[k] = a10;
      leftStep[k] = shiftDown(a01 - a00, log2T);
      rightStep[k] = shiftDown(a11 - a10, log2T);
   }
   for (U32 row = 0; row < side; row++)
   {
      S32 weight[Count], step[Count];
      for (U32 k = 0; k < Count; k++)
      {
         weight[k] = left[k];
         // Taken anew for each row, since the left and right edges move at their own rates. The
         // step divides by the side, so the last column stops one step short of the right corner:
         // from 0 to 32640 over 32 texels the step is 1020 and column 31 has 31620. The
         // neighbouring square then starts at the corner's own weight.
         step[k] = shiftDown(right[k] - left[k], log2T);
      }
      for (U32 column = 0; column < side; column++)
      {
         const U32 texel = (row * side + column) * TexelBytes;
         for (U32 ch = 0; ch < 3; ch++)
         {
            U32 sum = 0;
            for (U32 k = 0; k < Count; k++)
               sum += saturateByte(mulHigh(tiles[k][texel + ch], weight[k]));
            // One cast at the end gives the same byte as wrapping at every add. Alphas that sum to
            // more than 255 can wrap: two materials of byte 200, both at alpha 255, add 99 + 99 =
            // 198, and doubled that is 396, stored as 140.
            scratch[texel + ch] = U8(sum * 2);
         }
         scratch[texel + 3] = 0;
         for (U32 k = 0; k < Count; k++)
            weight[k] += step[k];
      }
      for (U32 k = 0; k < Count; k++)
      {
         left[k] += leftStep[k];
         right[k] += rightStep[k];
      }
   }
}
} // namespace

// The entries follow the member order of Kernels. The three blend functions share one signature,
// so a swapped pair would still compile and read the wrong number of tiles.
const TerrainBlender::Kernels TerrainBlender::ScalarKernels = {
   TerrainBlender::blendFour,
   TerrainBlender::blendThree,
   TerrainBlender::blendTwo,
   TerrainBlender::lightQuarter,
};

const TerrainBlender::Kernels& TerrainBlender::defaultKernels()
{
   const Kernels* sse2 = sse2Kernels();
   return sse2 ? *sse2 : ScalarKernels;
}

// The alpha maps and the grid map are kept as pointers, not copied, so they must outlive the
// blender. Material texels, by contrast, are copied in by setMaterialTexture.
TerrainBlender::TerrainBlender(U32 count, U32 sourceLevels, const U8* const* alphaMaps, const QuadSquare* level0GridMap)
   : mGridMap(level0GridMap), mMaterialCount(count < U32(MaxMaterials) ? count : U32(MaxMaterials)),
     mSourceLevels(sourceLevels < U32(SourceLevels) ? sourceLevels : U32(SourceLevels)), mKernels(&defaultKernels())
{
   // The extra page pays for the alignment below, which moves the start up by at most 4095 bytes.
   // The scratch is exactly one page (1024 texels of 4 bytes), so the first material level is
   // page-aligned too.
   const size_t bytes = size_t(PageSize) + ScratchTexels * TexelBytes + size_t(mMaterialCount) * MaterialTexels * TexelBytes;
   mStorage = std::malloc(bytes);
   AssertFatal(mStorage, "TerrainBlender: out of memory");
   mScratch = reinterpret_cast<U8*>((reinterpret_cast<uintptr_t>(mStorage) + PageSize - 1) & ~uintptr_t(PageSize - 1));
   // The bytes skipped by the alignment are taken off the count, so the fill ends with the
   // allocation. Levels that are never handed over therefore read as black.
   Platform::memset(mScratch, 0, bytes - size_t(mScratch - static_cast<U8*>(mStorage)));
   U8* at = mScratch + ScratchTexels * TexelBytes;
   for (U32 m = 0; m < mMaterialCount; m++)
   {
      mAlphaMaps[m] = alphaMaps[m];
      // All five levels get storage even when fewer source levels are handed over, because
      // blendSquare may ask for any of them.
      for (U32 level = 0; level < SourceLevels; level++)
      {
         // The stride is the actual material count, not MaxMaterials; setMaterialTexture,
         // getMaterialLevel and blendSquare must index the same way.
         mLevels[level * mMaterialCount + m] = at;
         const U32 side = MaterialSide >> level;
         at += side * side * TexelBytes;
      }
   }
}

TerrainBlender::~TerrainBlender()
{
   std::free(mStorage);
}

const U8* TerrainBlender::getMaterialLevel(U32 level, U32 material) const
{
   return level < SourceLevels && material < mMaterialCount ? mLevels[level * mMaterialCount + material] : nullptr;
}

void TerrainBlender::setMaterialTexture(U32 material, const U8* const* levels)
{
   if (material >= mMaterialCount)
      return;
   for (U32 level = 0; level < mSourceLevels; level++)
   {
      const U32 side = MaterialSide >> level, tile = side / TilesPerSide;
      U8* tiled = mLevels[level * mMaterialCount + material];
      const U8* source = levels[level];
      for (U32 sy = 0; sy < side; sy++)
         for (U32 sx = 0; sx < side; sx++, source += 3)
         {
            const U32 tileIndex = (sy / tile) * TilesPerSide + sx / tile;
            // The source runs in plain rows while the target runs tile by tile. At level 0 a tile
            // is 32 wide, so source texel (40, 33) lies in tile 9 at column 8, row 1, and lands at
            // texel (9 x 32 + 1) x 32 + 8 = 9256.
            U8* texel = tiled + ((tileIndex * tile + sy % tile) * tile + sx % tile) * TexelBytes;
            texel[0] = source[0];
            texel[1] = source[1];
            texel[2] = source[2];
            texel[3] = 0;
         }
   }
}

// ---- The plain kernels -----------------------------------------------------------------------

void TerrainBlender::blendFour(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps)
{
   blendMaterials<4>(scratch, log2T, corners, tiles, alphaMaps);
}

void TerrainBlender::blendThree(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps)
{
   blendMaterials<3>(scratch, log2T, corners, tiles, alphaMaps);
}

void TerrainBlender::blendTwo(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps)
{
   blendMaterials<2>(scratch, log2T, corners, tiles, alphaMaps);
}

// Interpolates the light between the four corners as blendMaterials does its alphas, but keeps the
// products of two rows so that level 1 can be averaged from them. The side must be at least 2,
// since level 1 is written once per row pair.
void TerrainBlender::lightQuarter(U16* level0, U16* level1, const U8* source, const LightQuarterArgs& args)
{
   const U32 side = 1u << args.log2Side;
   S32 topLeft[3], topRight[3], bottomLeft[3], bottomRight[3];
   unpackLight(args.light[0], topLeft);
   unpackLight(args.light[1], topRight);
   unpackLight(args.light[2], bottomLeft);
   unpackLight(args.light[3], bottomRight);
   S32 left[3], right[3], leftStep[3], rightStep[3];
   for (U32 ch = 0; ch < 3; ch++)
   {
      left[ch] = topLeft[ch];
      right[ch] = topRight[ch];
      leftStep[ch] = shiftDown(bottomLeft[ch] - topLeft[ch], args.log2Side);
      rightStep[ch] = shiftDown(bottomRight[ch] - topRight[ch], args.log2Side);
   }
   // v = (b x W) >> 16 of each texel of a row pair; the pair's blocks then go out together.
   S32 values[2][32][3];
   for (U32 row = 0; row < side; row++)
   {
      S32 weight[3], step[3];
      for (U32 ch = 0; ch < 3; ch++)
      {
         weight[ch] = left[ch];
         step[ch] = shiftDown(right[ch] - left[ch], args.log2Side);
      }
      const U8* texel = source + row * args.sourceStride * TexelBytes;
      U16* out = level0 + row * args.level0Stride;
      for (U32 column = 0; column < side; column++, texel += TexelBytes)
      {
         S32* v = values[row & 1][column];
         for (U32 ch = 0; ch < 3; ch++)
         {
            v[ch] = mulHigh(texel[ch], weight[ch]);
            weight[ch] += step[ch];
         }
         // The product v reaches 123 at most (255 x 31744 >> 16), so 4v can be 492 and has to be
         // saturated before packing.
         out[column] = pack5551(saturateByte(4 * v[0]), saturateByte(4 * v[1]), saturateByte(4 * v[2]), 1);
      }
      for (U32 ch = 0; ch < 3; ch++)
      {
         left[ch] += leftStep[ch];
         right[ch] += rightStep[ch];
      }
      if (!(row & 1))
         continue;
      U16* half = level1 + (row / 2) * args.level1Stride;
      for (U32 column = 0; column < side; column += 2)
      {
         U32 bytes[3];
         for (U32 ch = 0; ch < 3; ch++)
         {
            // Four products added up are already four times their mean, so level 1 gets level 0's
            // brightness with no further scaling. The mean is taken before saturation: products
            // 100, 100, 0 and 0 give 200, where the saturated bytes 255, 255, 0 and 0 would
            // average about 127.
            const S32 sum = values[0][column][ch] + values[0][column + 1][ch] + values[1][column][ch] +
                            values[1][column + 1][ch];
            bytes[ch] = saturateByte(sum & ~1);
         }
         half[column / 2] = pack5551(bytes[0], bytes[1], bytes[2], 0);
      }
   }
}

U16 TerrainBlender::lightTexel(const U8* texel, U16 light)
{
   S32 weights[3];
   unpackLight(light, weights);
   U32 bytes[3];
   for (U32 ch = 0; ch < 3; ch++)
      bytes[ch] = saturateByte(4 * mulHigh(texel[ch], weights[ch]));
   return pack5551(bytes[0], bytes[1], bytes[2], 0);
}

void TerrainBlender::decimateTwoLevels(const U16* source, U16* first, U16* second, U32 width)
{
   const U32 half = width / 2, quarter = width / 4;
   for (U32 r = 0; r < half; r++)
      for (U32 c = 0; c < half; c++)
         first[r * half + c] = U16(source[2 * r * width + 2 * c] & ~1u);
   // Reads the level just written, so bit 0 is already clear and the first loop must have
   // finished.
   for (U32 r = 0; r < quarter; r++)
      for (U32 c = 0; c < quarter; c++)
         second[r * quarter + c] = first[2 * r * half + 2 * c];
}

void TerrainBlender::decimateLastLevels(const U16* source, U16* twoByTwo, U16* oneByOne)
{
   twoByTwo[0] = U16(source[0] & ~1u);
   twoByTwo[1] = U16(source[2] & ~1u);
   twoByTwo[2] = U16(source[8] & ~1u);
   twoByTwo[3] = U16(source[10] & ~1u);
   oneByOne[0] = twoByTwo[0];
}

void TerrainBlender::boxFilterLevels(U16* const* levels)
{
   // Runs upwards because each level is averaged from the one before it; only level 0 has to be
   // filled beforehand.
   for (U32 level = 1; level < OutputLevels; level++)
   {
      const U32 side = OutputSide >> (level - 1);
      BitmapKernels::mip5551(reinterpret_cast<const U8*>(levels[level - 1]), reinterpret_cast<U8*>(levels[level]), side,
                             side);
   }
}

// ---- The texture build -------------------------------------------------------------------------

const U8* TerrainBlender::blendSquare(S32 x, S32 y, U32 s, U32 log2T) const
{
   const U32 side = 1u << log2T;
   // Drops flag bits for materials this blender does not have, which would index past its levels:
   // three materials give the mask 7.
   const U32 mask = (1u << mMaterialCount) - 1;
   const U32 present = (U32(mGridMap[TerrainFile::squareIndex(x, y)].flags) >> QuadSquare::MaterialShift) & mask;
   // The material repeats every 8 squares, so grid (10, 3) uses tile 3 x 8 + 2 = 26.
   const U32 tileIndex = (U32(y) & (TilesPerSide - 1)) * TilesPerSide + (U32(x) & (TilesPerSide - 1));
   const U32 tileBytes = side * side * TexelBytes;
   const U8* tiles[4];
   const U8* alphaMaps[4];
   U32 count = 0;
   // At most four materials are mixed, the lowest-numbered ones present; others on the square are
   // left out.
   for (U32 m = 0; m < mMaterialCount && count < 4; m++)
      if (present & (1u << m))
      {
         tiles[count] = mLevels[s * mMaterialCount + m] + tileIndex * tileBytes;
         alphaMaps[count] = mAlphaMaps[m];
         count++;
      }
   // A lone material is shown at full strength: its alpha map is not consulted and nothing is
   // copied, so the result points into the stored levels. In the other cases it points at the
   // scratch, which the next call overwrites.
   if (count == 1)
      return tiles[0];
   if (count == 0)
   {
      for (U32 i = 0; i < side * side; i++)
      {
         mScratch[i * TexelBytes] = mScratch[i * TexelBytes + 1] = mScratch[i * TexelBytes + 2] = NoMaterialGrey;
         mScratch[i * TexelBytes + 3] = 0;
      }
      return mScratch;
   }
   const U32 corners[4] = {TerrainFile::squareIndex(x, y), TerrainFile::squareIndex(x + 1, y),
                           TerrainFile::squareIndex(x, y + 1), TerrainFile::squareIndex(x + 1, y + 1)};
   if (count == 4)
      mKernels->blendFour(mScratch, log2T, corners, tiles, alphaMaps);
   else if (count == 3)
      mKernels->blendThree(mScratch, log2T, corners, tiles, alphaMaps);
   else
      mKernels->blendTwo(mScratch, log2T, corners, tiles, alphaMaps);
   return mScratch;
}

void TerrainBlender::buildTexture(S32 x, S32 y, U32 level, const U16* lightMap, U16* const* output) const
{
   // Comes before any use of level, because level - 2 picks a material level and 7 - level is a
   // shift count; both are unsigned and would wrap outside the range.
   if (level < MinLevel || level > MaxLevel)
      return;
   // Squares times side is 128 at every level: level 3 has 8 squares of 16 texels, level 6 has 64
   // squares of 2.
   const U32 log2T = 7 - level, side = 1u << log2T, half = side / 2;
   const U32 squares = 1u << level;
   const U32 lightMask = LightMapSide - 1;
   x &= S32(TerrainFile::BlockMask);
   y &= S32(TerrainFile::BlockMask);
   for (U32 i = 0; i < squares; i++)
   {
      // Wrapped again after adding the offset, since a texture that starts near the block's edge
      // continues on its opposite side.
      const S32 gy = (y + S32(i)) & S32(TerrainFile::BlockMask);
      for (U32 j = 0; j < squares; j++)
      {
         const S32 gx = (x + S32(j)) & S32(TerrainFile::BlockMask);
         // Material level (level - 2) is the one whose tiles are exactly side texels wide, 32 at
         // level 2 down to 2 at level 6, so no texture scaling is needed.
         const U8* texels = blendSquare(gx, gy, level - 2, log2T);
         for (U32 qr = 0; qr < 2; qr++)
            for (U32 qc = 0; qc < 2; qc++)
            {
               const U32 row = (2 * U32(gy) + qr) & lightMask, column = (2 * U32(gx) + qc) & lightMask;
               // The neighbours wrap as well: after light-map column 511 comes column 0.
               const U32 nextRow = (row + 1) & lightMask, nextColumn = (column + 1) & lightMask;
               const U32 outRow = i * side + qr * half, outColumn = j * side + qc * half;
               // Happens at level 6 only, where a quarter is a single texel: there is nothing to
               // interpolate and no row pair to average, so only output level 0 is written here.
               if (half == 1)
               {
                  output[0][outRow * OutputSide + outColumn] =
                     lightTexel(texels + (qr * side + qc) * TexelBytes, lightMap[row * LightMapSide + column]);
                  continue;
               }
               LightQuarterArgs args;
               args.light[0] = lightMap[row * LightMapSide + column];
               args.light[1] = lightMap[row * LightMapSide + nextColumn];
               args.light[2] = lightMap[nextRow * LightMapSide + column];
               args.light[3] = lightMap[nextRow * LightMapSide + nextColumn];
               args.log2Side = log2T - 1;
               // Both a tile and the scratch hold the square's texels contiguously, so one row is
               // side texels long.
               args.sourceStride = side;
               args.level0Stride = OutputSide;
               args.level1Stride = OutputSide / 2;
               mKernels->lightQuarter(output[0] + outRow * OutputSide + outColumn,
                                      output[1] + (outRow / 2) * (OutputSide / 2) + outColumn / 2,
                                      texels + (qr * half * side + qc * half) * TexelBytes, args);
            }
      }
   }
   if (level == MaxLevel)
   {
      // The loop above filled level 0 alone, so the other seven levels are averaged from it.
      boxFilterLevels(output);
      return;
   }
   // Levels 0 and 1 are already lit, and the rest are sampled from level 1 in order: 64 wide gives
   // 32 and 16, 16 gives 8 and 4, and 4 gives 2 and 1. Each call reads what the one before it
   // wrote.
   decimateTwoLevels(output[1], output[2], output[3], OutputSide / 2);
   decimateTwoLevels(output[3], output[4], output[5], OutputSide / 8);
   decimateLastLevels(output[5], output[6], output[7]);
}
