// VectorField: a regular grid of 2D points over a rectangle, each carrying a 2D vector used as
// the texture coordinate of its point. Drawing the grid as triangle strips over a full-screen
// texture (a copy of the screen) warps the picture; the effect canvas and the vector-field
// control use it for distortion effects. A callback chosen by the owner fills the vectors;
// without one each vector is its own grid point, which draws the texture unchanged.
//
// Points are indexed x + y * resolution.x, row by row from y = 0. The strip indices join two
// neighbouring rows: 0, rx, 1, rx + 1, ... for a row pair whose first row starts at index 0.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"

class VectorField
{
public:
   /// (x index, y index, the field, extent x, extent y, in: the grid point, out: its vector)
   typedef void (*FillCallback)(S32 x, S32 y, const VectorField* field, F32 extentX, F32 extentY, Point2F* vector);

   enum FlipFlags
   {
      FlipNone = 0,
      FlipX = 1 << 0, ///< the x of vector i comes from vector n - 1 - i
      FlipY = 1 << 1, ///< likewise y
   };

   enum
   {
      MinResolution = 2,     ///< points per side; fewer leave no cell to draw
      MaxResolution = 32767, ///< the strip indices are 16-bit over two rows
   };

   VectorField() = default;
   VectorField(const Point2I& resolution, F32 extentX, F32 extentY, U32 flipFlags, FillCallback callback);

   /// Sizes the arrays for the resolution and fills the strip indices. A side outside
   /// [MinResolution, MaxResolution] is reported and clamped.
   void allocVectorField(const Point2I& resolution);
   /// Places the grid over the extent, fills the vectors (through the callback when given),
   /// keeps a copy and applies the flips.
   void initVectorField(F32 extentX, F32 extentY, U32 flipFlags, FillCallback callback);

   /// Draws the warped grid; the caller binds the texture. Without textured, only the grid's
   /// colour (opaque white) is drawn.
   void renderField(bool textured) const;
   /// Draws the grid as lines, each point's way to its initial vector and the points, at the
   /// given alpha.
   void visualizeField(F32 alpha) const;

   Point2F gridPoint(S32 x, S32 y) const;

   const Point2I& getResolution() const { return mResolution; }
   const Point2F& getExtent() const { return mExtent; }
   const Vector<Point2F>& getVectors() const { return mVectors; }
   const Vector<Point2F>& getPositions() const { return mPositions; }
   const Vector<Point2F>& getInitialVectors() const { return mInitialVectors; }
   const Vector<U16>& getIndices() const { return mIndices; }

private:
   void pushOrtho() const;
   static void popOrtho();

   Point2I mResolution = Point2I(0, 0);
   Vector<Point2F> mVectors;
   Vector<Point2F> mPositions;
   Vector<U16> mIndices;
   Point2F mExtent = Point2F(0, 0);
   Vector<Point2F> mInitialVectors;
};
