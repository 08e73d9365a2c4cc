// The terrain editor's point sets: GridInfo, a copy of one terrain grid point (height, material
// record, alphas, base material) with an editing weight; Selection, an array of them with a hash
// table of 1,024 chains so that each grid position is held at most once; and the mouse brushes
// (box, ellipse, and the empty selection brush) regenerated around the grid point under the
// cursor. Brushes append their points without hashing them: they are only walked, never searched.
//
// Soft brushes weight their points by the editor's soft-selection curve, from 1 at the centre
// to the curve's end at the edge. The arithmetic is F32 in a fixed order.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"
#include "terrain/terrFile.h"

class TerrainEditor;

struct GridInfo
{
   Point2I gridPos;                    ///< may lie off the block; the terrain is read at x & 255, y & 255
   TerrainFile::Material material{};   ///< the square's material record (flags, index)
   U8 materialAlpha[TerrainFile::MaterialGroups] = {};
   F32 height = 0.0f;                  ///< world units: the stored U16 / 32
   U8 materialGroup = 0;               ///< the square's base-material byte
   F32 weight = 1.0f;                  ///< 0..1: how strongly an action applies
   F32 startHeight = 0.0f;             ///< the height when a mouse adjustment began
   bool primarySelect = true;          ///< selected directly, not only by soft selection
   bool materialChanged = false;       ///< the alphas are to be written back
   S32 next = -1;                      ///< the next entry of the hash chain, -1 for none
   S32 prev = -1;
};

class Selection : public Vector<GridInfo>
{
public:
   static constexpr U32 BucketCount = 1024;

   Selection();
   virtual ~Selection() = default;

   /// floor(frac(sqrt((x + 1.3)^2 + (y + 3.5)^2) * 0.618) * 1024), F32.
   static U32 hash(const Point2I& pos);

   /// Every bucket empty and no entry; the storage stays.
   void clear();
   /// Links the entry at the head of its chain and appends it (no presence test).
   void insert(GridInfo info);
   /// False with nothing changed when the position is held.
   bool insertIfAbsent(const GridInfo& info);
   bool lookup(const Point2I& pos, GridInfo& out) const;
   /// Overwrites the entry of the position, keeping its links; false when absent.
   bool replace(const GridInfo& info);
   /// Unlinks the entry and moves the last one into its slot; false when absent.
   bool erase(const Point2I& pos);
   /// The mean height; 0 for an empty set.
   F32 averageHeight() const;
   /// The entry's index, or -1.
   S32 indexOf(const Point2I& pos) const;

private:
   Vector<S32> mBuckets;
};

class Brush : public Selection
{
public:
   explicit Brush(TerrainEditor* editor);

   virtual void regenerate() = 0;
   /// Stores the size; the next move refills the brush.
   virtual void setBrushSize(const Point2I& size) { mSize = size; }

   void setGridPosition(const Point2I& pos);
   /// The grid point nearest to the world point, on the block or not.
   void setWorldPosition(const Point3F& point);
   const Point2I& getPosition() const { return mCentre; }
   const Point2I& getSize() const { return mSize; }

protected:
   TerrainEditor* mEditor;
   Point2I mSize;
   Point2I mCentre{0, 0};
};

/// A rectangle of width x height points; soft weights by the larger of the two axis factors.
class BoxBrush : public Brush
{
public:
   using Brush::Brush;
   void regenerate() override;
};

/// The rectangle's points inside its inscribed ellipse (f <= 1 kept); soft weights by f.
class EllipseBrush : public Brush
{
public:
   using Brush::Brush;
   void regenerate() override;
};

/// Always empty: actions then work on the editor's selection through processAction only.
class SelectionBrush : public Brush
{
public:
   using Brush::Brush;
   void regenerate() override { clear(); }
   void setBrushSize(const Point2I&) override {}
};
