// The terraformer's register operations: rescaling, smoothing, curve filters, blends,
// turbulence and the two erosions. Each reads its sources whole before it writes its
// destination (neighbourhood reads go through scratch copies), so a source may be the
// destination. A flat source (its largest value equal to its smallest) normalises to 0.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "editor/filterCurve.h"
#include "editor/terraformer.h"
#include "editor/terraformerScript.h"
#include "math/mMathFn.h"
#include "platform/platform.h"

namespace
{
/// k / (max - min), or 0 for a flat range, so that (v - min) times it is 0 there.
F32 spread(F32 k, F32 min, F32 max) { return max > min ? k / (max - min) : 0.0f; }

/// The neighbourhood's cells by name: N0-N2 the row above, N3-N5 the cell's row (N4 the cell),
/// N6-N8 the row below.
enum
{
   N0, N1, N2, N3, N4, N5, N6, N7, N8
};
} // namespace

// Maps the source's range linearly onto a..b: with a source from 10 to 30 and a target of 0..1, 20
// becomes 0.5. If a is above b the heights are turned over. A flat source fills the destination
// with a.
void Terraformer::scale(S32 src, S32 dst, F32 a, F32 b)
{
   const HeightRegister& source = *getRegister(src);
   HeightRegister& dest = *getRegister(dst);
   F32 min, max;
   source.getMinMax(&min, &max);
   const F32 k = spread(b - a, min, max);
   for (U32 i = 0; i < dest.getCellCount(); i++)
      dest.values()[i] = a + k * (source.values()[i] - min);
}

// The shared body of the three smoothing methods; the mode decides which cells change. Each pass
// blends a cell with its eight neighbours.
void Terraformer::smoothCells(S32 src, S32 dst, F32 factor, S32 iterations, SmoothMode mode)
{
   const HeightRegister& source = *getRegister(src);
   HeightRegister& dest = *getRegister(dst);
   // The destination still receives the source when there is nothing to do, so callers can rely on
   // it being filled.
   if (iterations <= 0)
   {
      dest.copyFrom(source);
      return;
   }
   const F32 c = mClampF(factor, 0.0f, 1.0f);
   F32 min, max;
   source.getMinMax(&min, &max);
   // The water level is a fraction of the height range and is turned into register units here:
   // level 0.25 in a range of 100 to 300 gives 150. Both limits come from the source once, so they
   // stay fixed while the passes flatten the heights.
   const F32 waterHeight = min + (max - min) * mWaterLevel;
   const F32 ridgeThreshold = (max - min) * 0.01f;

   // The two scratch registers take turns as input and output. A pass thus reads only the heights
   // of the pass before, and the result does not depend on the scan order.
   HeightRegister* work[2] = {getScratch(0), getScratch(1)};
   work[0]->copyFrom(source);
   const U32 side = source.getSide();
   U32 current = 0;
   for (S32 pass = 0; pass < iterations; pass++)
   {
      const HeightRegister& from = *work[current];
      F32* to = work[current ^ 1]->values();
      for (U32 y = 0; y < side; y++)
         for (U32 x = 0; x < side; x++)
         {
            F32 n[9];
            mNeighbours.read(from, x, y, n);
            bool smoothed = true;
            // In water mode only cells at or below the water change. In ridge mode only cells
            // change that differ from the mean of their neighbours by more than a hundredth of the
            // range, whether they are peaks or pits.
            if (mode == SmoothWater)
               smoothed = n[N4] <= waterHeight;
            else if (mode == SmoothRidges)
               smoothed = mFabs((n[N0] + n[N1] + n[N2] + n[N3] + n[N5] + n[N6] + n[N7] + n[N8]) / 8.0f - n[N4]) >
                          ridgeThreshold;
            // The weights add up to 1: (1 - c) + 4c/6 + 4c/12. Level ground therefore keeps its
            // height, and a side neighbour counts twice as much as a corner. Cells that are not
            // smoothed must still be copied, since the output holds an older pass.
            to[from.index(S32(x), S32(y))] =
               smoothed ? (1.0f - c) * n[N4] + (c / 6.0f) * (n[N1] + n[N3] + n[N5] + n[N7]) +
                             (c / 12.0f) * (n[N0] + n[N2] + n[N6] + n[N8])
                        : n[N4];
         }
      current ^= 1;
   }
   // After the last flip, current names the register that was just written.
   dest.copyFrom(*work[current]);
}

void Terraformer::smooth(S32 src, S32 dst, F32 factor, S32 iterations)
{
   smoothCells(src, dst, factor, iterations, SmoothAll);
}

void Terraformer::smoothWater(S32 src, S32 dst, F32 factor, S32 iterations)
{
   smoothCells(src, dst, factor, iterations, SmoothWater);
}

void Terraformer::smoothRidges(S32 src, S32 dst, F32 factor, S32 iterations)
{
   smoothCells(src, dst, factor, iterations, SmoothRidges);
}

// Reshapes heights with the curve but keeps the source's range as the scale. In a range of 100 to
// 300, a cell at 150 is read at 0.25; if the curve answers 0.5 it becomes 200. A flat source keeps
// its height.
void Terraformer::filter(S32 src, S32 dst, const FilterCurve& curve)
{
   F32 min, max;
   // The range is taken before scale runs, because scale overwrites it when source and destination
   // are the same.
   getRegister(src)->getMinMax(&min, &max);
   scale(src, dst, 0.0f, 1.0f);
   HeightRegister& dest = *getRegister(dst);
   for (U32 i = 0; i < dest.getCellCount(); i++)
      dest.values()[i] = curve.getValue(dest.values()[i]) * (max - min) + min;
}

// Both sources are first spread over 0..mBlockSize, so their own units do not matter, and then
// weighted by factor and 1 - factor. With a block size of 256 and a factor of 0.25, two highest
// cells count as 64 and 192: adding gives 256, subtracting -128, the maximum 192.
void Terraformer::blend(S32 srcA, S32 srcB, S32 dst, F32 factor, BlendOperation operation)
{
   const HeightRegister& a = *getRegister(srcA);
   const HeightRegister& b = *getRegister(srcB);
   HeightRegister& dest = *getRegister(dst);
   F32 minA, maxA, minB, maxB;
   a.getMinMax(&minA, &maxA);
   b.getMinMax(&minB, &maxB);
   const F32 size = F32(mBlockSize);
   const F32 ka = spread(size, minA, maxA) * factor;
   const F32 kb = spread(size, minB, maxB) * (1.0f - factor);
   for (U32 i = 0; i < dest.getCellCount(); i++)
   {
      const F32 x = ka * (a.values()[i] - minA);
      const F32 y = kb * (b.values()[i] - minB);
      F32 result;
      switch (operation)
      {
      case BlendSubtract:
         result = x - y;
         break;
      case BlendMax:
         result = getMax(x, y);
         break;
      case BlendMin:
         result = getMin(x, y);
         break;
      case BlendMultiply:
         result = x * y;
         break;
      // Adding is also the answer for an operation not listed above.
      default:
         result = x + y;
         break;
      }
      dest.values()[i] = result;
   }
}

// Bends the register by taking each cell from a place radius cells away, in a direction given by
// the noise. The noise is not seeded here, so the pattern depends on the seed the last generator
// set.
void Terraformer::turbulence(S32 src, S32 dst, F32 factor, F32 radius)
{
   HeightRegister& source = *getRegister(src);
   HeightRegister& dest = *getRegister(dst);
   if (factor == 0.0f || radius == 0.0f)
   {
      dest.copyFrom(source);
      return;
   }
   // Cells are fetched from all over the source, so it is copied first; the destination may be the
   // source.
   HeightRegister& copy = *getScratch(0);
   copy.copyFrom(source);
   const F32 d = factor * 20.0f;
   const U32 side = source.getSide();
   for (U32 i = 0; i < side; i++)
      for (U32 j = 0; j < side; j++)
      {
         // The noise sum becomes an angle in radians: a sum of 0.1 with factor 0.5 gives 1.
         const F32 angle = mNoise.turbulenceSum(F32(j) / F32(side), F32(i) / F32(side), 32.0f) * d;
         // An angle of 0 moves the read radius rows down and no columns across. Positions beyond
         // an edge wrap around in at().
         const S32 row = mF32ToS32(F32(i) + radius * mCos(angle));
         const S32 column = mF32ToS32(F32(j) + radius * mSin(angle));
         dest.at(S32(j), S32(i)) = copy.at(column, row);
      }
}

// Lets material slide from steep places. Where a diagonal neighbour stands higher than the cell by
// more than the talus step, a tenth of the excess leaves it, and the cell receives that amount
// less the loss.
void Terraformer::erodeThermal(S32 src, S32 dst, F32 talusAngle, F32 materialLoss, S32 iterations)
{
   const HeightRegister& source = *getRegister(src);
   HeightRegister& dest = *getRegister(dst);
   if (iterations <= 0)
   {
      dest.copyFrom(source);
      return;
   }
   F32 min, max;
   source.getMinMax(&min, &max);
   HeightRegister& work = *getScratch(0);
   HeightRegister& changes = *getScratch(2);
   work.copyFrom(source);
   // The loss is a percentage: 25 keeps 0.75 of what slides.
   const F32 keep = 1.0f - mClampF(materialLoss, 0.0f, 100.0f) / 100.0f;
   const F32 angle = mClampF(talusAngle, 0.0f, 89.0f);
   // The largest height step between diagonal neighbours, in register units, that stays put.
   const F32 talus = mTan(mDegToRad(angle)) * mMetresPerSquare * (max - min) / mHeightRange;
   const U32 side = source.getSide();
   F32* w = work.values();
   F32* change = changes.values();
   for (S32 pass = 0; pass < iterations; pass++)
   {
      // The moves of a pass are collected here and applied together at its end, so each is worked
      // out from the same heights whatever the scan order.
      changes.clear();
      for (U32 y = 0; y < side; y++)
         for (U32 x = 0; x < side; x++)
         {
            const U32 cell = work.index(S32(x), S32(y));
            const S32* offsets = mNeighbours.of(x, y);
            for (U32 k : {N0, N2, N6, N8})
            {
               const U32 neighbour = U32(S32(cell) + offsets[k]);
               // Only higher neighbours count. A pair is thus handled from its lower cell, and its
               // material moves once per pass.
               const F32 d = w[neighbour] - w[cell];
               if (d > talus)
               {
                  // With a difference of 5 and a talus of 3, the neighbour loses 0.2; at a loss of
                  // 25 percent the cell gains 0.15.
                  const F32 m = (d - talus) * 0.1f;
                  change[neighbour] -= m;
                  change[cell] += keep * m;
               }
            }
         }
      for (U32 i = 0; i < work.getCellCount(); i++)
         w[i] += change[i];
   }
   dest.copyFrom(work);
}

// Carries material downhill. Each pass first picks a lower target for each cell and then moves a
// part of the difference there. Nothing is lost: what a cell gives up, its target receives.
void Terraformer::erodeHydraulic(S32 src, S32 dst, S32 iterations)
{
   const HeightRegister& source = *getRegister(src);
   HeightRegister& dest = *getRegister(dst);
   if (iterations <= 0)
   {
      dest.copyFrom(source);
      return;
   }
   F32 min, max;
   source.getMinMax(&min, &max);
   HeightRegister& work = *getScratch(1);
   work.copyFrom(source);
   const U32 side = source.getSide();
   const U32 count = work.getCellCount();
   Vector<S32> targets(count);
   targets.setSize(count);
   F32* w = work.values();
   // The neighbours off the cell's row and column, the row above first. The best drop starts
   // again at 0 for each row, so any drop found in the row below replaces one found above;
   // the cell's own row has no such neighbour.
   const U32 rows[2][2] = {{N0, N2}, {N6, N8}};
   for (S32 pass = 0; pass < iterations; pass++)
   {
      for (U32 y = 0; y < side; y++)
         for (U32 x = 0; x < side; x++)
         {
            const U32 cell = work.index(S32(x), S32(y));
            const S32* offsets = mNeighbours.of(x, y);
            // A cell with no lower diagonal neighbour targets itself; its difference is then 0 and
            // nothing moves.
            S32 target = S32(cell);
            for (const auto& row : rows)
            {
               F32 best = 0.0f;
               for (U32 k : row)
               {
                  const U32 neighbour = U32(S32(cell) + offsets[k]);
                  const F32 drop = (w[cell] - w[neighbour]) * 1.4142135f;
                  if (drop > best)
                  {
                     best = drop;
                     target = S32(neighbour);
                  }
               }
            }
            targets[cell] = target;
         }
      for (U32 cell = 0; cell < count; cell++)
      {
         const U32 target = U32(targets[cell]);
         // The difference is measured again because earlier moves in this loop may have changed
         // either cell. If the target is no longer lower, the cell is left alone.
         F32 u = w[cell] - w[target];
         if (u > 0.0f)
         {
            // A flat source never gets here: every drop is 0 until something has moved.
            const F32 v = (w[cell] - min) / (max - min);
            // A tenth of the difference moves, less for high cells: at a quarter of the range a
            // difference of 4 moves 0.3, and at the very top nothing moves.
            u = u * (1.0f - v) * 0.1f;
            w[cell] -= u;
            w[target] += u;
         }
      }
   }
   dest.copyFrom(work);
}

// ---- Script ------------------------------------------------------------------------------------

using TerraformerScript::readFloats;
using TerraformerScript::registerNumber;

// The two range ends are checked before the registers are touched; false means nothing was done.
ConsoleMethod(Terraformer, scale, bool, 6, 6)
{
   F32 range[2];
   if (!readFloats("scale", argv + 4, 2, range))
      return false;
   object->scale(registerNumber(argv[2]), registerNumber(argv[3]), range[0], range[1]);
   return true;
}

// The factor must be finite; the iteration count is read as an integer, and 0 or less simply
// copies the source.
ConsoleMethod(Terraformer, smooth, bool, 6, 6)
{
   F32 factor;
   if (!readFloats("smooth", argv + 4, 1, &factor))
      return false;
   object->smooth(registerNumber(argv[2]), registerNumber(argv[3]), factor, Platform::atoi(argv[5]));
   return true;
}

ConsoleMethod(Terraformer, smoothWater, bool, 6, 6)
{
   F32 factor;
   if (!readFloats("smoothWater", argv + 4, 1, &factor))
      return false;
   object->smoothWater(registerNumber(argv[2]), registerNumber(argv[3]), factor, Platform::atoi(argv[5]));
   return true;
}

ConsoleMethod(Terraformer, smoothRidges, bool, 6, 6)
{
   F32 factor;
   if (!readFloats("smoothRidges", argv + 4, 1, &factor))
      return false;
   object->smoothRidges(registerNumber(argv[2]), registerNumber(argv[3]), factor, Platform::atoi(argv[5]));
   return true;
}

ConsoleMethod(Terraformer, filter, bool, 5, 5)
{
   object->filter(registerNumber(argv[2]), registerNumber(argv[3]), FilterCurve(argv[4]));
   return true;
}

// The operation comes last, as text that blendOperation turns into the enum value.
ConsoleMethod(Terraformer, blend, bool, 7, 7)
{
   F32 factor;
   if (!readFloats("blend", argv + 5, 1, &factor))
      return false;
   object->blend(registerNumber(argv[2]), registerNumber(argv[3]), registerNumber(argv[4]), factor,
                 Terraformer::blendOperation(argv[6]));
   return true;
}

ConsoleMethod(Terraformer, turbulence, bool, 6, 6)
{
   F32 values[2];
   if (!readFloats("turbulence", argv + 4, 2, values))
      return false;
   object->turbulence(registerNumber(argv[2]), registerNumber(argv[3]), values[0], values[1]);
   return true;
}

// Talus angle and material loss are the two checked floats, followed by the iteration count.
ConsoleMethod(Terraformer, erodeThermal, bool, 7, 7)
{
   F32 values[2];
   if (!readFloats("erodeThermal", argv + 4, 2, values))
      return false;
   object->erodeThermal(registerNumber(argv[2]), registerNumber(argv[3]), values[0], values[1],
                        Platform::atoi(argv[6]));
   return true;
}

// The curve text is accepted and not used.
ConsoleMethod(Terraformer, erodeHydraulic, bool, 6, 6)
{
   object->erodeHydraulic(registerNumber(argv[2]), registerNumber(argv[3]), Platform::atoi(argv[4]));
   return true;
}
