// A brute-force double-precision oracle of terrain ray hits, for the collision tests and the
// ray benchmark: every triangle of every square near the segment is tried one by one, with the
// terrain's rules (the split along A-C where x + y is even, else along B-D; holes only in the
// block itself; the repeated copies only while it tiles) and nothing of the engine's walk.
#pragma once

#include "terrain/terrFile.h"
#include <algorithm>
#include <cmath>

namespace terrainOracle
{
struct Vec
{
   F64 x, y, z;
   Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
   Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
   Vec operator*(F64 k) const { return {x * k, y * k, z * k}; }
};
inline F64 dot(const Vec& a, const Vec& b)
{
   return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec cross(const Vec& a, const Vec& b)
{
   return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec unit(const Vec& v)
{
   const F64 l = std::sqrt(dot(v, v));
   return {v.x / l, v.y / l, v.z / l};
}

struct OracleHit
{
   bool hit = false;
   F64 t = 2;
   Vec normal{0, 0, 0};
   F64 nextT = 2; // the nearest hit on another triangle
};

/// The terrain as its triangles in world space: square (x, y) of the block at origin, split along
/// A-C where x + y is even, else along B-D; a hole where the block's square is empty, solid in the
/// repeated copies, which exist only while the terrain tiles.
class TerrainOracle
{
public:
   TerrainOracle(const TerrainFile& file, F64 squareSize, F64 originX, F64 originY, bool tile)
      : mFile(file), mSize(squareSize), mOriginX(originX), mOriginY(originY), mTile(tile)
   {
   }

   OracleHit cast(const Vec& worldStart, const Vec& worldEnd) const
   {
      const Vec a{worldStart.x - mOriginX, worldStart.y - mOriginY, worldStart.z};
      const Vec b{worldEnd.x - mOriginX, worldEnd.y - mOriginY, worldEnd.z};
      OracleHit best;
      const S32 x0 = S32(std::floor(std::min(a.x, b.x) / mSize)) - 1, x1 = S32(std::floor(std::max(a.x, b.x) / mSize)) + 1;
      const S32 y0 = S32(std::floor(std::min(a.y, b.y) / mSize)) - 1, y1 = S32(std::floor(std::max(a.y, b.y) / mSize)) + 1;
      for (S32 y = y0; y <= y1; y++)
         for (S32 x = x0; x <= x1; x++)
         {
            const bool inBlock = x >= 0 && x < 256 && y >= 0 && y < 256;
            if ((!mTile && !inBlock) || (inBlock && mFile.isEmptySquare(x, y)))
               continue;
            const Vec A = corner(x, y), B = corner(x, y + 1), C = corner(x + 1, y + 1), D = corner(x + 1, y);
            if (((x + y) & 1) == 0)
            {
               triangle(a, b, A, B, C, best);
               triangle(a, b, A, C, D, best);
            }
            else
            {
               triangle(a, b, A, B, D, best);
               triangle(a, b, B, C, D, best);
            }
         }
      return best;
   }

private:
   Vec corner(S32 x, S32 y) const { return {x * mSize, y * mSize, mFile.getHeight(x, y) / 32.0}; }

   static void triangle(const Vec& a, const Vec& b, const Vec& p0, const Vec& p1, const Vec& p2, OracleHit& best)
   {
      const Vec d = b - a, e1 = p1 - p0, e2 = p2 - p0;
      const Vec p = cross(d, e2);
      const F64 det = dot(e1, p);
      if (std::fabs(det) < 1e-12)
         return;
      const Vec s = a - p0;
      const F64 u = dot(s, p) / det;
      const Vec q = cross(s, e1);
      const F64 v = dot(d, q) / det;
      const F64 t = dot(e2, q) / det;
      const F64 eps = 1e-9;
      if (u < -eps || v < -eps || u + v > 1 + eps || t < 0 || t > 1)
         return;
      Vec n = unit(cross(e1, e2));
      if (n.z < 0)
         n = n * -1;
      if (t < best.t)
      {
         best.nextT = best.t;
         best.hit = true;
         best.t = t;
         best.normal = n;
      }
      else if (t < best.nextT)
         best.nextT = t;
   }

   const TerrainFile& mFile;
   F64 mSize, mOriginX, mOriginY;
   bool mTile;
};
} // namespace terrainOracle
