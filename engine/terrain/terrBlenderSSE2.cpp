// The terrain blender's SSE2 kernels. Texels go through in pairs (eight bytes) as eight 16-bit
// lanes, two pairs at a step where the square is wide enough: bytes are unpacked unsigned,
// multiplied by their weights with the signed high half (pmulhw), packed back with unsigned
// saturation (packuswb) and summed with byte adds that wrap (paddb); weights step along with
// the texels. Every load and store goes through memcpy,
// so tiles, scratch and output need no alignment. The results equal the plain kernels' bit for
// bit.
#include "terrain/terrBlender.h"

#if defined(__SSE2__)
#include <cstring>
#include <emmintrin.h>

namespace
{
constexpr U32 TexelBytes = 4;

__m128i load8(const U8* p)
{
   long long bits;
   std::memcpy(&bits, p, 8);
   return _mm_cvtsi64_si128(bits);
}

void store8(U8* p, __m128i value)
{
   const long long bits = _mm_cvtsi128_si64(value);
   std::memcpy(p, &bits, 8);
}

/// The eight bytes of two texels as eight 16-bit lanes.
__m128i unpackTexels(const U8* p)
{
   return _mm_unpacklo_epi8(load8(p), _mm_setzero_si128());
}

template <U32 Count>
void blendMaterials(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps)
{
   const U32 side = 1u << log2T;
   const __m128i shift = _mm_cvtsi32_si128(int(log2T));
   // Per material: left and right weights and their steps down the rows, in all lanes.
   __m128i left[Count], right[Count], leftStep[Count], rightStep[Count];
   for (U32 k = 0; k < Count; k++)
   {
      const S16 a00 = S16(alphaMaps[k][corners[0]] * 128), a10 = S16(alphaMaps[k][corners[1]] * 128);
      const S16 a01 = S16(alphaMaps[k][corners[2]] * 128), a11 = S16(alphaMaps[k][corners[3]] * 128);
      left[k] = _mm_set1_epi16(a00);
      right[k] = _mm_set1_epi16(a10);
      leftStep[k] = _mm_sra_epi16(_mm_sub_epi16(_mm_set1_epi16(a01), left[k]), shift);
      rightStep[k] = _mm_sra_epi16(_mm_sub_epi16(_mm_set1_epi16(a11), right[k]), shift);
   }
   const __m128i zero = _mm_setzero_si128();
   const __m128i secondTexel = _mm_set_epi16(-1, -1, -1, -1, 0, 0, 0, 0);
   for (U32 row = 0; row < side; row++)
   {
      // Weights of texels c and c + 1 in the low vector and of c + 2 and c + 3 in the high
      // one; the steps move them on by four texels (two for a square of side 2).
      __m128i low[Count], high[Count], step[Count];
      for (U32 k = 0; k < Count; k++)
      {
         const __m128i texelStep = _mm_sra_epi16(_mm_sub_epi16(right[k], left[k]), shift);
         const __m128i pairStep = _mm_add_epi16(texelStep, texelStep);
         low[k] = _mm_add_epi16(left[k], _mm_and_si128(texelStep, secondTexel));
         high[k] = _mm_add_epi16(low[k], pairStep);
         step[k] = side >= 4 ? _mm_add_epi16(pairStep, pairStep) : pairStep;
      }
      U8* out = scratch + row * side * TexelBytes;
      if (side < 4)
      {
         __m128i sum = zero;
         for (U32 k = 0; k < Count; k++)
            sum = _mm_add_epi8(sum, _mm_packus_epi16(_mm_mulhi_epi16(unpackTexels(tiles[k] + (out - scratch)), low[k]), zero));
         store8(out, _mm_add_epi8(sum, sum));
      }
      else
         for (U32 column = 0; column < side; column += 4, out += 4 * TexelBytes)
         {
            const size_t at = size_t(out - scratch);
            __m128i sum = zero;
            for (U32 k = 0; k < Count; k++)
            {
               __m128i texels;
               std::memcpy(&texels, tiles[k] + at, 16);
               const __m128i lo = _mm_mulhi_epi16(_mm_unpacklo_epi8(texels, zero), low[k]);
               const __m128i hi = _mm_mulhi_epi16(_mm_unpackhi_epi8(texels, zero), high[k]);
               sum = _mm_add_epi8(sum, _mm_packus_epi16(lo, hi));
               low[k] = _mm_add_epi16(low[k], step[k]);
               high[k] = _mm_add_epi16(high[k], step[k]);
            }
            sum = _mm_add_epi8(sum, sum);
            std::memcpy(out, &sum, 16);
         }
      for (U32 k = 0; k < Count; k++)
      {
         left[k] = _mm_add_epi16(left[k], leftStep[k]);
         right[k] = _mm_add_epi16(right[k], rightStep[k]);
      }
   }
}

void blendFour(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps)
{
   blendMaterials<4>(scratch, log2T, corners, tiles, alphaMaps);
}

void blendThree(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps)
{
   blendMaterials<3>(scratch, log2T, corners, tiles, alphaMaps);
}

void blendTwo(U8* scratch, U32 log2T, const U32 corners[4], const U8* const* tiles, const U8* const* alphaMaps)
{
   blendMaterials<2>(scratch, log2T, corners, tiles, alphaMaps);
}

/// Lanes (c0, c1, c2, 0) twice: the three light weights (c x 1024) of a light-map texel.
__m128i unpackLight(U16 texel)
{
   const S16 r = S16(((texel >> 1) & 31) << 10), g = S16(((texel >> 6) & 31) << 10), b = S16(((texel >> 11) & 31) << 10);
   return _mm_set_epi16(0, b, g, r, 0, b, g, r);
}

/// The 15-bit value r << 10 | g << 5 | b of each texel of two vectors of channel bytes (lanes
/// 0-2 and 4-6 of each), in 32-bit lanes 0 to 3 (texels of the first vector first).
__m128i packFields(__m128i first, __m128i second)
{
   // Top five bits of each byte, moved to 10, 5 and 0 by multiplying; the fields do not
   // overlap, so the adds are ORs, and every value stays below 32768.
   const __m128i multipliers = _mm_set_epi16(0, 1, 32, 1024, 0, 1, 32, 1024);
   __m128i a = _mm_madd_epi16(_mm_srli_epi16(first, 3), multipliers);
   __m128i b = _mm_madd_epi16(_mm_srli_epi16(second, 3), multipliers);
   // 32-bit lanes: (r | g) and (b) of one texel, then of the next.
   a = _mm_add_epi32(a, _mm_srli_epi64(a, 32));
   b = _mm_add_epi32(b, _mm_srli_epi64(b, 32));
   return _mm_unpacklo_epi64(_mm_shuffle_epi32(a, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_epi32(b, _MM_SHUFFLE(2, 0, 2, 0)));
}

/// Four RGB5551 texels from the fields, bit 0 as given, in the low eight bytes.
__m128i toRgb5551(__m128i fields, S16 bit0)
{
   return _mm_or_si128(_mm_slli_epi16(_mm_packs_epi32(fields, _mm_setzero_si128()), 1), _mm_set1_epi16(bit0));
}

/// One row pair's weights: the second texel of a pair one step on, pairs two steps apart.
struct RowWeights
{
   __m128i low;  ///< texels c and c + 1
   __m128i high; ///< texels c + 2 and c + 3
   __m128i step; ///< on to the next four texels
};

/// The texels of one row pair, Width (2 or 4) of each row at a step: level 0 and the blocks'
/// averages in level 1.
template <U32 Width>
void lightRowPair(U16* out0, U32 stride0, U16* out1, const U8* top, const U8* bottom, U32 side, RowWeights w[2])
{
   const __m128i byteMax = _mm_set1_epi16(255);
   const __m128i clearLow = _mm_set1_epi16(-2);
   const __m128i zero = _mm_setzero_si128();
   auto bytes = [&](__m128i v) { return _mm_min_epi16(_mm_slli_epi16(v, 2), byteMax); };
   for (U32 column = 0; column < side; column += Width)
   {
      __m128i topTexels = zero, bottomTexels = zero;
      std::memcpy(&topTexels, top + column * TexelBytes, Width * TexelBytes);
      std::memcpy(&bottomTexels, bottom + column * TexelBytes, Width * TexelBytes);
      // v = (b x W) >> 16 for texels c, c + 1 (a) and c + 2, c + 3 (b) of both rows.
      const __m128i topA = _mm_mulhi_epi16(_mm_unpacklo_epi8(topTexels, zero), w[0].low);
      const __m128i topB = _mm_mulhi_epi16(_mm_unpackhi_epi8(topTexels, zero), w[0].high);
      const __m128i bottomA = _mm_mulhi_epi16(_mm_unpacklo_epi8(bottomTexels, zero), w[1].low);
      const __m128i bottomB = _mm_mulhi_epi16(_mm_unpackhi_epi8(bottomTexels, zero), w[1].high);
      for (U32 r = 0; r < 2; r++)
      {
         w[r].low = _mm_add_epi16(w[r].low, w[r].step);
         w[r].high = _mm_add_epi16(w[r].high, w[r].step);
      }
      // Level 0: min(255, 4v), bit 0 set.
      const __m128i upper = toRgb5551(packFields(bytes(topA), bytes(topB)), 1);
      const __m128i lower = toRgb5551(packFields(bytes(bottomA), bytes(bottomB)), 1);
      std::memcpy(out0 + column, &upper, Width * 2);
      std::memcpy(out0 + stride0 + column, &lower, Width * 2);
      // Level 1: each block's sum S of v per channel, min(255, 2 x floor(S / 2)), bit 0 clear.
      const __m128i pairA = _mm_add_epi16(topA, bottomA), pairB = _mm_add_epi16(topB, bottomB);
      const __m128i sums = _mm_unpacklo_epi64(_mm_add_epi16(pairA, _mm_srli_si128(pairA, 8)),
                                              _mm_add_epi16(pairB, _mm_srli_si128(pairB, 8)));
      const __m128i halves = toRgb5551(packFields(_mm_min_epi16(_mm_and_si128(sums, clearLow), byteMax), zero), 0);
      std::memcpy(out1 + column / 2, &halves, Width);
   }
}

void lightQuarter(U16* level0, U16* level1, const U8* source, const TerrainBlender::LightQuarterArgs& args)
{
   const U32 side = 1u << args.log2Side;
   const __m128i shift = _mm_cvtsi32_si128(int(args.log2Side));
   const __m128i secondTexel = _mm_set_epi16(-1, -1, -1, -1, 0, 0, 0, 0);
   __m128i left = unpackLight(args.light[0]), right = unpackLight(args.light[1]);
   const __m128i leftStep = _mm_sra_epi16(_mm_sub_epi16(unpackLight(args.light[2]), left), shift);
   const __m128i rightStep = _mm_sra_epi16(_mm_sub_epi16(unpackLight(args.light[3]), right), shift);
   for (U32 row = 0; row < side; row += 2)
   {
      // The weights of the row pair: the second row is one step further down both columns.
      RowWeights w[2];
      for (RowWeights& r : w)
      {
         const __m128i texelStep = _mm_sra_epi16(_mm_sub_epi16(right, left), shift);
         const __m128i pairStep = _mm_add_epi16(texelStep, texelStep);
         r.low = _mm_add_epi16(left, _mm_and_si128(texelStep, secondTexel));
         r.high = _mm_add_epi16(r.low, pairStep);
         r.step = _mm_add_epi16(pairStep, pairStep);
         left = _mm_add_epi16(left, leftStep);
         right = _mm_add_epi16(right, rightStep);
      }
      const U8* top = source + row * args.sourceStride * TexelBytes;
      const U8* bottom = top + args.sourceStride * TexelBytes;
      U16* out0 = level0 + row * args.level0Stride;
      U16* out1 = level1 + (row / 2) * args.level1Stride;
      if (side >= 4)
         lightRowPair<4>(out0, args.level0Stride, out1, top, bottom, side, w);
      else
         lightRowPair<2>(out0, args.level0Stride, out1, top, bottom, side, w);
   }
}

const TerrainBlender::Kernels Sse2Kernels = {blendFour, blendThree, blendTwo, lightQuarter};
} // namespace

const TerrainBlender::Kernels* TerrainBlender::sse2Kernels()
{
   return &Sse2Kernels;
}
#else
const TerrainBlender::Kernels* TerrainBlender::sse2Kernels()
{
   return nullptr;
}
#endif
