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

   /// The height of lexel (lx, ly) on its square's level-0 triangle.
   F32 height(U32 lx, U32 ly) const
   {
      const S32 x = S32(lx >> mShift), y = S32(ly >> mShift);
      const F32 xf = F32(lx & (mPerSquare - 1)) * mInverse, yf = F32(ly & (mPerSquare - 1)) * mInverse;
      const F32 z00 = mFile.getHeight(x, y) * TerrainFile::HeightUnit;
      const F32 z10 = mFile.getHeight(x + 1, y) * TerrainFile::HeightUnit;
      const F32 z01 = mFile.getHeight(x, y + 1) * TerrainFile::HeightUnit;
      const F32 z11 = mFile.getHeight(x + 1, y + 1) * TerrainFile::HeightUnit;
      if (mFile.findSquare(0, x, y)->flags & QuadSquare::DiagonalSplit)
         return yf < xf ? z00 + xf * (z10 - z00) + yf * (z11 - z10) : z00 + yf * (z01 - z00) + xf * (z11 - z01);
      return yf < 1.0f - xf ? z10 + (1.0f - xf) * (z00 - z10) + yf * (z01 - z00)
                            : z10 + (1.0f - xf) * (z01 - z11) + yf * (z11 - z10);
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
} // namespace

U16 packLightmapPixel(F32 red, F32 green, F32 blue, F32)
{
   const U32 r = U32(mClampF(red, 0.0f, 1.0f) * 31.0f);
   const U32 g = U32(mClampF(green, 0.0f, 1.0f) * 31.0f);
   const U32 b = U32(mClampF(blue, 0.0f, 1.0f) * 31.0f);
   return U16(1 | r << 1 | g << 6 | b << 11);
}

void TerrainBlock::relight(const ColorF& lightColor, const ColorF& ambient, const Point3F& lightDirection)
{
   if (!mLightMap || !getTerrainFile() || (lightDirection.x == 0 && lightDirection.y == 0))
      return;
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
   auto lexelAt = [&](U32 line, U32 i, U32* lx, U32* ly) {
      const U32 m = forward ? line : mask - line;
      *lx = xMajor ? m : i;
      *ly = xMajor ? i : m;
   };
   Vector<F32> shadow(lineLength), next(lineLength);
   shadow.setSize(lineLength);
   next.setSize(lineLength);
   // One sweep step: the shadow that line casts on the next, and whether each lexel is in it.
   auto advance = [&](U32 line, U8* inShadow) {
      for (U32 i = 0; i < lineLength; i++)
      {
         U32 lx, ly;
         lexelAt(line, i, &lx, &ly);
         const F32 h = grid.height(lx, ly);
         const F32 cast = shadow[(i + neighbour) & mask] * slope + shadow[i] * (1.0f - slope) + zStep;
         if (inShadow)
            inShadow[i] = h < cast ? 1 : 0;
         next[i] = getMax(h, cast);
      }
      shadow.swap(next);
   };

   for (U32 i = 0; i < lineLength; i++)
   {
      U32 lx, ly;
      lexelAt(0, i, &lx, &ly);
      shadow[i] = grid.height(lx, ly);
   }
   // Primed over the whole wrap, so the shadows the far side casts across line 0 are in place.
   for (U32 line = 1; line < lineLength; line++)
      advance(line, nullptr);

   Vector<U8> inShadow(lineLength);
   inShadow.setSize(lineLength);
   Vector<ColorF> sums(LightMapSize);
   sums.setSize(LightMapSize);
   for (ColorF& sum : sums)
      sum.set(0, 0, 0, 0);
   const F32 average = 1.0f / F32(perPixel * perPixel);
   for (U32 line = 0; line < lineLength; line++)
   {
      advance(line, inShadow.address());
      for (U32 i = 0; i < lineLength; i++)
      {
         ColorF color = ambient;
         if (!inShadow[i])
         {
            U32 lx, ly;
            lexelAt(line, i, &lx, &ly);
            const F32 k = mDot(grid.normal(lx, ly), lightDirection);
            if (k < 0)
               color.set(lightColor.red * -k + ambient.red, lightColor.green * -k + ambient.green,
                         lightColor.blue * -k + ambient.blue, lightColor.alpha * -k + ambient.alpha);
         }
         ColorF& sum = sums[i >> level];
         sum.set(sum.red + color.red, sum.green + color.green, sum.blue + color.blue, sum.alpha + color.alpha);
      }
      if ((line & (perPixel - 1)) != perPixel - 1)
         continue;
      const U32 pixelLine = (forward ? line : mask - line) >> level;
      for (U32 p = 0; p < LightMapSize; p++)
      {
         ColorF& sum = sums[p];
         const U16 pixel = packLightmapPixel(sum.red * average, sum.green * average, sum.blue * average, 0);
         U8* at = mLightMap->getAddress(S32(xMajor ? pixelLine : p), S32(xMajor ? p : pixelLine));
         at[0] = U8(pixel & 0xFF);
         at[1] = U8(pixel >> 8);
         sum.set(0, 0, 0, 0);
      }
   }
}
