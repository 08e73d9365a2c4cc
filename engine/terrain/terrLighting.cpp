// The terrain's light map: one sweep of lexel lines along the light's major axis carries the
// shadow line that the heightfield casts (primed over a whole wrap of the repeating terrain
// first), and every lit lexel takes the light by its corner-weighted normal. Lexels are
// 2^(g + 1) to a square side, so 4^g of them fall in one light-map pixel.
#include "terrain/terrData.h"

#include "console/console.h"
#include "math/mMathFn.h"

namespace
{
/// Most lexels per light-map pixel side: the generate level is at most 4.
constexpr S32 MaxGenerateLevel = 4;

/// The heights and normals a sweep reads, and the geometry of its lexels.
class LexelGrid
{
public:
   LexelGrid(const TerrainBlock& block, U32 level)
      : mFile(*block.getTerrainFile()), mShift(level + 1), mPerSquare(2u << level), mInverse(1.0f / F32(2u << level))
   {
      mNormals.setSize(TerrainFile::SquareCount);
      const F32 s = F32(block.getSquareSize());
      for (S32 y = 0; y < S32(TerrainFile::BlockSize); y++)
         for (S32 x = 0; x < S32(TerrainFile::BlockSize); x++)
         {
            Point3F& normal = mNormals[TerrainFile::squareIndex(x, y)];
            if (!block.getNormal(Point2F(x * s, y * s), &normal, true))
               normal.set(0, 0, 1);
         }
      // Each corner of a square weighs 1 - (distance from the lexel's centre), at least 0.
      mWeights.setSize(mPerSquare * mPerSquare * 4);
      for (U32 j = 0; j < mPerSquare; j++)
         for (U32 i = 0; i < mPerSquare; i++)
         {
            const F32 u = (i + 0.5f) * mInverse, v = (j + 0.5f) * mInverse;
            const F32 corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (U32 c = 0; c < 4; c++)
            {
               const F32 du = u - corners[c][0], dv = v - corners[c][1];
               mWeights[(j * mPerSquare + i) * 4 + c] = 1.0f - getMin(1.0f, mSqrt(du * du + dv * dv));
            }
         }
   }

   /// The heights of every lexel of one line, each on its square's level-0 triangle: the line
   /// at lexel x = major along y when xMajor, else at lexel y = major along x.
   void lineHeights(U32 major, bool xMajor, F32* out) const
   {
      const S32 fixedSquare = S32(major >> mShift);
      const F32 fixedFraction = F32(major & (mPerSquare - 1)) * mInverse;
      for (S32 square = 0; square < S32(TerrainFile::BlockSize); square++)
      {
         const S32 x = xMajor ? fixedSquare : square, y = xMajor ? square : fixedSquare;
         const F32 z00 = mFile.getHeight(x, y) * TerrainFile::HeightUnit;
         const F32 z10 = mFile.getHeight(x + 1, y) * TerrainFile::HeightUnit;
         const F32 z01 = mFile.getHeight(x, y + 1) * TerrainFile::HeightUnit;
         const F32 z11 = mFile.getHeight(x + 1, y + 1) * TerrainFile::HeightUnit;
         const bool split = (mFile.findSquare(0, x, y)->flags & QuadSquare::DiagonalSplit) != 0;
         for (U32 k = 0; k < mPerSquare; k++)
         {
            const F32 moving = F32(k) * mInverse;
            const F32 xf = xMajor ? fixedFraction : moving, yf = xMajor ? moving : fixedFraction;
            F32 h;
            if (split)
               h = yf < xf ? z00 + xf * (z10 - z00) + yf * (z11 - z10) : z00 + yf * (z01 - z00) + xf * (z11 - z01);
            else
               h = yf < 1.0f - xf ? z10 + (1.0f - xf) * (z00 - z10) + yf * (z01 - z00)
                                  : z10 + (1.0f - xf) * (z01 - z11) + yf * (z11 - z10);
            *out++ = h;
         }
      }
   }

   /// The normalised blend of the four corner normals of the lexel's square.
   Point3F normal(U32 lx, U32 ly) const
   {
      const S32 x = S32(lx >> mShift), y = S32(ly >> mShift);
      const F32* w = &mWeights[((ly & (mPerSquare - 1)) * mPerSquare + (lx & (mPerSquare - 1))) * 4];
      const Point3F& n00 = mNormals[TerrainFile::squareIndex(x, y)];
      const Point3F& n10 = mNormals[TerrainFile::squareIndex(x + 1, y)];
      const Point3F& n11 = mNormals[TerrainFile::squareIndex(x + 1, y + 1)];
      const Point3F& n01 = mNormals[TerrainFile::squareIndex(x, y + 1)];
      Point3F n = n00 * w[0] + n10 * w[1] + n11 * w[2] + n01 * w[3];
      n.normalize();
      return n;
   }

private:
   const TerrainFile& mFile;
   U32 mShift;
   U32 mPerSquare;
   F32 mInverse;
   Vector<Point3F> mNormals;
   Vector<F32> mWeights;
};


/// A channel as 5 bits: clamped to 0..1 (NaN counts as 0), times 31, truncated.
U32 channelBits(F32 value)
{
   return value > 0.0f ? U32(getMin(value, 1.0f) * 31.0f) : 0;
}
} // namespace

U16 packLightmapPixel(F32 red, F32 green, F32 blue, F32)
{
   return U16(1 | channelBits(red) << 1 | channelBits(green) << 6 | channelBits(blue) << 11);
}

bool TerrainBlock::sweepLight(const ColorF& lightColor, const ColorF& ambient, const Point3F& lightDirection,
                              ColorF* texels, TerrainShadowSource* objects) const
{
   // A sun at 90 degrees has a horizontal part of float rounding only (cos 90 = -4e-8): it counts
   // as straight down, as it is meant.
   const F32 Vertical = 1.0e-6f;
   if (!getTerrainFile() || (mFabs(lightDirection.x) < Vertical && mFabs(lightDirection.y) < Vertical))
      return false;
   const U32 level = U32(mClamp(Con::getIntVariable("$pref::sceneLighting::terrainGenerateLevel", 0), 0, MaxGenerateLevel));
   const U32 lineLength = LightMapSize << level; // lexels per line and lines per sweep
   const U32 perPixel = 1u << level;
   const F32 lexelSize = F32(mSquareSize) / F32(2u << level);

   // The sweep runs along the major axis the way the light travels; lines lie along the other.
   const bool xMajor = mFabs(lightDirection.x) >= mFabs(lightDirection.y);
   const F32 major = xMajor ? lightDirection.x : lightDirection.y;
   const F32 minor = xMajor ? lightDirection.y : lightDirection.x;
   const bool forward = major > 0;
   const F32 signedSlope = minor / mFabs(major);
   const F32 zStep = lightDirection.z / mFabs(major) * lexelSize;
   // The light reaching lexel i came from the lower neighbour when it travels up the line.
   const U32 neighbour = signedSlope >= 0 ? lineLength - 1 : 1;
   const F32 slope = mFabs(signedSlope);

   LexelGrid grid(*this, level);
   const U32 mask = lineLength - 1;
   auto majorOf = [&](U32 line) { return forward ? line : mask - line; };
   Vector<F32> shadow(lineLength), next(lineLength), heights(lineLength);
   shadow.setSize(lineLength);
   next.setSize(lineLength);
   heights.setSize(lineLength);
   // One sweep step: the shadow that the lines before cast on this one, and whether each of its
   // lexels is in it.
   auto advance = [&](U32 line, U8* inShadow) {
      grid.lineHeights(majorOf(line), xMajor, heights.address());
      for (U32 i = 0; i < lineLength; i++)
      {
         const F32 h = heights[i];
         const F32 cast = shadow[(i + neighbour) & mask] * slope + shadow[i] * (1.0f - slope) + zStep;
         if (inShadow)
            inShadow[i] = h < cast ? 1 : 0;
         next[i] = getMax(h, cast);
      }
      shadow.swap(next);
   };

   grid.lineHeights(majorOf(0), xMajor, shadow.address());
   // Primed over the whole wrap, so the shadows the far side casts across line 0 are in place.
   for (U32 line = 1; line < lineLength; line++)
      advance(line, nullptr);

   Vector<U8> inShadow(lineLength);
   inShadow.setSize(lineLength);
   Vector<ColorF> sums(LightMapSize);
   sums.setSize(LightMapSize);
   for (ColorF& sum : sums)
      sum.set(0, 0, 0, 0);
   Vector<F32> litShares(LightMapSize);
   litShares.setSize(LightMapSize);
   const F32 average = 1.0f / F32(perPixel * perPixel);
   for (U32 line = 0; line < lineLength; line++)
   {
      if ((line & (perPixel - 1)) == 0)
      {
         const U32 pixelLine = majorOf(line) >> level;
         for (U32 p = 0; p < LightMapSize; p++)
            litShares[p] = objects ? objects->texelLitShare(xMajor ? pixelLine : p, xMajor ? p : pixelLine) : 1.0f;
      }
      advance(line, inShadow.address());
      for (U32 i = 0; i < lineLength; i++)
      {
         ColorF color = ambient;
         if (!inShadow[i])
         {
            const U32 lx = xMajor ? majorOf(line) : i, ly = xMajor ? i : majorOf(line);
            const F32 k = mDot(grid.normal(lx, ly), lightDirection) * litShares[i >> level];
            if (k < 0)
               color.set(lightColor.red * -k + ambient.red, lightColor.green * -k + ambient.green,
                         lightColor.blue * -k + ambient.blue, lightColor.alpha * -k + ambient.alpha);
         }
         ColorF& sum = sums[i >> level];
         sum.set(sum.red + color.red, sum.green + color.green, sum.blue + color.blue, sum.alpha + color.alpha);
      }
      if ((line & (perPixel - 1)) != perPixel - 1)
         continue;
      const U32 pixelLine = majorOf(line) >> level;
      for (U32 p = 0; p < LightMapSize; p++)
      {
         ColorF& sum = sums[p];
         const U32 x = xMajor ? pixelLine : p, y = xMajor ? p : pixelLine;
         texels[y * LightMapSize + x].set(sum.red * average, sum.green * average, sum.blue * average,
                                          sum.alpha * average);
         sum.set(0, 0, 0, 0);
      }
   }
   return true;
}

void TerrainBlock::relight(const ColorF& lightColor, const ColorF& ambient, const Point3F& lightDirection)
{
   if (!mLightMap)
      return;
   Vector<ColorF> texels(LightMapSize * LightMapSize);
   texels.setSize(LightMapSize * LightMapSize);
   if (!sweepLight(lightColor, ambient, lightDirection, texels.address()))
      return;
   for (U32 y = 0; y < LightMapSize; y++)
      for (U32 x = 0; x < LightMapSize; x++)
      {
         const ColorF& c = texels[y * LightMapSize + x];
         const U16 pixel = packLightmapPixel(c.red, c.green, c.blue, 0);
         U8* at = mLightMap->getAddress(S32(x), S32(y));
         at[0] = U8(pixel & 0xFF);
         at[1] = U8(pixel >> 8);
      }
}
