// qfLightMap: a light map under construction, a grid of float lexels (r, g, b, a) laid over one
// rectangle of a light-map texture, with the world position of lexel (0, 0) and the world steps
// along a row and down a column kept in doubles, so large surfaces do not drift. Each kind of map
// adds one light at a time (processLight); when every light is done the grid is smoothed
// (filterLexels) and added into its texture.
//
// The quick lighting profiles compute only the lexels whose row and column are multiples of the
// lexel mask + 1 (every 2nd or 4th); fillSkippedLexels copies each computed lexel into its block.
#pragma once

#include "core/vector.h"
#include "lightingSystem/lightManager.h"
#include "math/mPoint.h"
#include "platform/types.h"

class qfLightMap
{
public:
   struct Lexel
   {
      F32 red = 0.0f;
      F32 green = 0.0f;
      F32 blue = 0.0f;
      F32 alpha = 0.0f;
   };

   struct Point3D
   {
      F64 x = 0.0;
      F64 y = 0.0;
      F64 z = 0.0;
   };

   /// A width x height grid of zero lexels, in storage when given (not owned: resized to the grid
   /// and its room reused, so it serves one map at a time), else the map's own.
   qfLightMap(U32 width, U32 height, Vector<Lexel>* storage = nullptr);
   virtual ~qfLightMap();
   qfLightMap(const qfLightMap&) = delete;
   qfLightMap& operator=(const qfLightMap&) = delete;

   /// Adds one light to the lexels.
   virtual void processLight(const LightRecord& light) = 0;

   /// Every lexel off the outer border becomes the weighted sum of its 3 x 3 neighbourhood in the
   /// grid as it was (0.1 for the centre and the corners, 0.125 for the edge neighbours), for r,
   /// g and b; alpha and the border keep their values.
   void filterLexels();
   /// The same, with the grid's copy kept in copy (resized to the grid; its room is reused).
   void filterLexels(Vector<Lexel>& copy);
   /// One lexel as filterLexels leaves it, read from a grid of this map's size as it was before
   /// the filter: the weighted sum off the border, alpha kept; a border lexel as it is. Reads
   /// only, so rows may be filtered on several threads into grids of their own.
   Lexel filteredLexel(const Lexel* grid, U32 column, U32 row) const;
   /// The grid, rows first.
   const Lexel* lexels() const { return mLexels; }
   /// With a lexel mask above 0, every lexel not on a computed row and column takes the value of
   /// the computed lexel at the top-left corner of its (mask + 1) x (mask + 1) block.
   void fillSkippedLexels(U32 mask);

   /// The lexel mask of a lighting profile quality: 1 for 1, 3 for 2, 0 for every other value.
   static U32 lexelMask(S32 quality);
   /// Frees the scratch state the maps of one pass share (the largest candidate count, the
   /// static-mesh occluder records); at the start and the end of a pass.
   static void freeScratch();
   /// The largest candidate count a shadow query has met in this pass, for presizing its lists.
   static U32 largestCandidateCount() { return smLargestCandidateCount; }
   static void noteCandidateCount(U32 count);

   U32 getWidth() const { return mWidth; }
   U32 getHeight() const { return mHeight; }
   Lexel& lexel(U32 column, U32 row) { return mLexels[row * mWidth + column]; }
   const Lexel& lexel(U32 column, U32 row) const { return mLexels[row * mWidth + column]; }

   Point3D mOrigin;
   Point3D mColumnStep;
   Point3D mRowStep;

protected:
   U32 mWidth;
   U32 mHeight;
   Lexel* mLexels;
   bool mOwnsLexels;

private:
   static U32 smLargestCandidateCount;
};
