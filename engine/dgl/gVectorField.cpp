/*
 * Builds a grid of points with one vector per point and draws it with fixed-function OpenGL,
 * either as textured strips or as a debug picture. Allocation sizes the arrays and empties the
 * positions; initialisation then fills positions and vectors. Both drawing methods return at once
 * while the positions are empty, so a field that was allocated but not initialised draws nothing.
 * Both also share one index list for every pair of rows and set up their own projection.
 */
#include "dgl/gVectorField.h"

#include "console/console.h"
#include "core/frameAllocator.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"

VectorField::VectorField(const Point2I& resolution, F32 extentX, F32 extentY, U32 flipFlags, FillCallback callback)
{
   allocVectorField(resolution);
   initVectorField(extentX, extentY, flipFlags, callback);
}

void VectorField::allocVectorField(const Point2I& resolution)
{
   Point2I size = resolution;
   if (size.x < MinResolution || size.y < MinResolution || size.x > MaxResolution || size.y > MaxResolution)
   {
      Con::errorf("VectorField::allocVectorField - resolution %d x %d is outside %d to %d; clamped", size.x, size.y,
                  MinResolution, MaxResolution);
      size.x = mClamp(size.x, S32(MinResolution), S32(MaxResolution));
      size.y = mClamp(size.y, S32(MinResolution), S32(MaxResolution));
   }
   mResolution = size;
   const U32 count = U32(size.x) * U32(size.y);
   // The product fits 32 bits because both sides are clamped first: 32767 * 32767 is about 1.07
   // billion.
   mVectors.setSize(count);
   mInitialVectors.setSize(count);
   mPositions.clear();
   mIndices.setSize(U32(size.x) * 2);
   for (S32 i = 0; i < size.x; i++)
   {
      mIndices[i * 2] = U16(i);
      // The largest index is 2 * size.x - 1, so a width of 32767 reaches 65533 and still fits in
      // 16 bits.
      mIndices[i * 2 + 1] = U16(i + size.x);
   }
}

Point2F VectorField::gridPoint(S32 x, S32 y) const
{
   // Dividing by resolution - 1 puts the last point exactly on the far edge: with 5 points over an
   // extent of 640, x = 1 gives 160 and x = 4 gives 640. The minimum side of 2 keeps the divisor
   // above zero.
   return Point2F(F32(x) / F32(mResolution.x - 1) * mExtent.x, F32(y) / F32(mResolution.y - 1) * mExtent.y);
}

void VectorField::initVectorField(F32 extentX, F32 extentY, U32 flipFlags, FillCallback callback)
{
   mExtent.set(extentX, extentY);
   const U32 count = mVectors.size();
   mPositions.setSize(count);
   for (S32 y = 0; y < mResolution.y; y++)
      for (S32 x = 0; x < mResolution.x; x++)
      {
         const U32 i = U32(x + y * mResolution.x);
         mPositions[i] = gridPoint(x, y);
         // The vector is preset before the callback runs, so a callback that leaves it alone keeps
         // the undistorted grid point.
         mVectors[i] = mPositions[i];
         if (callback)
            callback(x, y, this, extentX, extentY, &mVectors[i]);
      }
   // This copy is taken before the flips, so the initial vectors keep what the fill produced.
   for (U32 i = 0; i < count; i++)
      mInitialVectors[i] = mVectors[i];

   if (!(flipFlags & (FlipX | FlipY)) || !count)
      return;
   // Flipping reads from a copy because in place the second half would read entries the first half
   // had already overwritten.
   FrameScratch scratch(count * sizeof(Point2F));
   Point2F* copy = static_cast<Point2F*>(scratch.get());
   for (U32 i = 0; i < count; i++)
      copy[i] = mVectors[i];
   for (U32 i = 0; i < count; i++)
   {
      // Index count - 1 - i is the point opposite through the grid's centre, not just the mirrored
      // column: on a 3 by 2 grid, point 1 (1, 0) takes its x from point 4 (1, 1).
      if (flipFlags & FlipX)
         mVectors[i].x = copy[count - 1 - i].x;
      if (flipFlags & FlipY)
         mVectors[i].y = copy[count - 1 - i].y;
   }
}

// Maps the extent onto the whole viewport with y = 0 at the bottom. Each call needs a matching
// popOrtho, which restores both matrices and leaves the modelview stack selected.
void VectorField::pushOrtho() const
{
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glLoadIdentity();
   glOrtho(0, mExtent.x, 0, mExtent.y, -1, 1);
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   glLoadIdentity();
}

void VectorField::popOrtho()
{
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
}

void VectorField::renderField(bool textured) const
{
   if (mPositions.empty())
      return;
   pushOrtho();
   glEnableClientState(GL_VERTEX_ARRAY);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   if (textured)
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glColor4f(1, 1, 1, 1);
   for (S32 y = 0; y + 1 < mResolution.y; y++)
   {
      // Moving the array start instead of the indices lets one list serve every row pair: at width
      // 5 and y = 2 the pointer starts at point 10, and indices 0 to 9 reach points 10 to 19.
      glVertexPointer(2, GL_FLOAT, 0, &mPositions[y * mResolution.x]);
      if (textured)
         glTexCoordPointer(2, GL_FLOAT, 0, &mVectors[y * mResolution.x]);
      glDrawElements(GL_TRIANGLE_STRIP, GLsizei(mIndices.size()), GL_UNSIGNED_SHORT, mIndices.address());
   }
   glDisableClientState(GL_VERTEX_ARRAY);
   if (textured)
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisable(GL_BLEND);
   popOrtho();
}

void VectorField::visualizeField(F32 alpha) const
{
   if (mPositions.empty())
      return;
   pushOrtho();
   glDisable(GL_TEXTURE_2D);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

   glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
   glColor4f(1, 1, 1, alpha);
   glEnableClientState(GL_VERTEX_ARRAY);
   for (S32 y = 0; y + 1 < mResolution.y; y++)
   {
      glVertexPointer(2, GL_FLOAT, 0, &mPositions[y * mResolution.x]);
      glDrawElements(GL_TRIANGLE_STRIP, GLsizei(mIndices.size()), GL_UNSIGNED_SHORT, mIndices.address());
   }
   glDisableClientState(GL_VERTEX_ARRAY);
   // Polygon mode is global GL state, so without this reset later drawing would come out as
   // wireframe.
   glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

   glColor4f(0, 1, 0, alpha);
   glBegin(GL_LINES);
   // The vectors are read as positions here, so an undistorted point gives a line of zero length.
   // Flips do not show, since the initial vectors precede them.
   for (U32 i = 0; i < mPositions.size(); i++)
   {
      glVertex2f(mPositions[i].x, mPositions[i].y);
      glVertex2f(mInitialVectors[i].x, mInitialVectors[i].y);
   }
   glEnd();

   glEnable(GL_POINT_SMOOTH);
   glPointSize(3.0f);
   glColor4f(1, 0, 0, alpha);
   glBegin(GL_POINTS);
   for (const Point2F& p : mPositions)
      glVertex2f(p.x, p.y);
   glEnd();
   glPointSize(1.0f);
   glDisable(GL_POINT_SMOOTH);
   glDisable(GL_BLEND);
   popOrtho();
}
