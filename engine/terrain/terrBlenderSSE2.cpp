// The terrain blender's SSE2 kernels. Two texels (eight bytes) go through each step as eight
// 16-bit lanes: bytes are unpacked unsigned, multiplied by their weights with the signed high
// half (pmulhw), packed back with unsigned saturation (packuswb) and summed with byte adds that
// wrap (paddb); weights step by two texels at a time. Every load and store goes through memcpy,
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
      __m128i weight[Count], step[Count];
      for (U32 k = 0; k < Count; k++)
      {
         const __m128i texelStep = _mm_sra_epi16(_mm_sub_epi16(right[k], left[k]), shift);
         // The second texel of a pair is one step on; pairs move two steps.
         weight[k] = _mm_add_epi16(left[k], _mm_and_si128(texelStep, secondTexel));
         step[k] = _mm_add_epi16(texelStep, texelStep);
      }
      const U32 rowBytes = row * side * TexelBytes;
      for (U32 column = 0; column < side; column += 2)
      {
         const U32 at = rowBytes + column * TexelBytes;
         __m128i sum = zero;
         for (U32 k = 0; k < Count; k++)
         {
            const __m128i product = _mm_mulhi_epi16(unpackTexels(tiles[k] + at), weight[k]);
            sum = _mm_add_epi8(sum, _mm_packus_epi16(product, zero));
            weight[k] = _mm_add_epi16(weight[k], step[k]);
         }
         store8(scratch + at, _mm_add_epi8(sum, sum));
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

/// Two texels of 16-bit channel bytes (lanes 0-2 and 4-6) packed to RGB5551 with bit0, in the
/// low two 16-bit lanes.
__m128i pack5551(__m128i bytes, S16 bit0)
{
   // Top five bits of each byte, moved to 11, 6 and 1 by multiplying; the fields do not
   // overlap, so the horizontal adds are ORs.
   const __m128i fields = _mm_srli_epi16(bytes, 3);
   const __m128i placed = _mm_madd_epi16(fields, _mm_set_epi16(0, 2, 64, 2048, 0, 2, 64, 2048));
   // 32-bit lanes: (r | g) and (b) of the first texel, then of the second.
   const __m128i summed = _mm_add_epi32(placed, _mm_srli_epi64(placed, 32));
   // The texels' values sit in 32-bit lanes 0 and 2; their low halves go to 16-bit lanes 0, 1.
   const __m128i gathered = _mm_shuffle_epi32(summed, _MM_SHUFFLE(3, 3, 2, 0));
   const __m128i packed = _mm_shufflelo_epi16(gathered, _MM_SHUFFLE(3, 1, 2, 0));
   return _mm_or_si128(packed, _mm_cvtsi32_si128(bit0 | (bit0 << 16)));
}

void store2x16(U16* p, __m128i value)
{
   const int bits = _mm_cvtsi128_si32(value);
   std::memcpy(p, &bits, 4);
}

void lightQuarter(U16* level0, U16* level1, const U8* source, const TerrainBlender::LightQuarterArgs& args)
{
   const U32 side = 1u << args.log2Side;
   const __m128i shift = _mm_cvtsi32_si128(int(args.log2Side));
   const __m128i secondTexel = _mm_set_epi16(-1, -1, -1, -1, 0, 0, 0, 0);
   const __m128i byteMax = _mm_set1_epi16(255);
   const __m128i clearLow = _mm_set1_epi16(-2);
   __m128i left = unpackLight(args.light[0]), right = unpackLight(args.light[1]);
   const __m128i leftStep = _mm_sra_epi16(_mm_sub_epi16(unpackLight(args.light[2]), left), shift);
   const __m128i rightStep = _mm_sra_epi16(_mm_sub_epi16(unpackLight(args.light[3]), right), shift);
   for (U32 row = 0; row < side; row += 2)
   {
      // The weights of the row pair: the second row is one step further down both columns.
      __m128i weight[2], step[2];
      for (U32 r = 0; r < 2; r++)
      {
         const __m128i texelStep = _mm_sra_epi16(_mm_sub_epi16(right, left), shift);
         weight[r] = _mm_add_epi16(left, _mm_and_si128(texelStep, secondTexel));
         step[r] = _mm_add_epi16(texelStep, texelStep);
         left = _mm_add_epi16(left, leftStep);
         right = _mm_add_epi16(right, rightStep);
      }
      const U8* top = source + row * args.sourceStride * TexelBytes;
      const U8* bottom = top + args.sourceStride * TexelBytes;
      U16* out0 = level0 + row * args.level0Stride;
      U16* out1 = level1 + (row / 2) * args.level1Stride;
      for (U32 column = 0; column < side; column += 2)
      {
         const __m128i v0 = _mm_mulhi_epi16(unpackTexels(top + column * TexelBytes), weight[0]);
         const __m128i v1 = _mm_mulhi_epi16(unpackTexels(bottom + column * TexelBytes), weight[1]);
         weight[0] = _mm_add_epi16(weight[0], step[0]);
         weight[1] = _mm_add_epi16(weight[1], step[1]);
         // Level 0: min(255, 4v), bit 0 set.
         const __m128i bytes0 = _mm_min_epi16(_mm_slli_epi16(v0, 2), byteMax);
         const __m128i bytes1 = _mm_min_epi16(_mm_slli_epi16(v1, 2), byteMax);
         store2x16(out0 + column, pack5551(bytes0, 1));
         store2x16(out0 + args.level0Stride + column, pack5551(bytes1, 1));
         // Level 1: the block's sum S of v per channel, min(255, 2 x floor(S / 2)), bit 0 clear.
         const __m128i pair = _mm_add_epi16(v0, v1);
         const __m128i sum = _mm_add_epi16(pair, _mm_srli_si128(pair, 8));
         const __m128i bytes = _mm_min_epi16(_mm_and_si128(sum, clearLow), byteMax);
         const U16 value = U16(_mm_cvtsi128_si32(pack5551(bytes, 0)));
         std::memcpy(out1 + column / 2, &value, 2);
      }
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
