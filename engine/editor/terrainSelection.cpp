// The terrain editor's hashed point sets and its mouse brushes.
#include "editor/terrainSelection.h"

#include "editor/filterCurve.h"
#include "editor/terrainEditor.h"

#include <cmath>

// ---- Selection ----------------------------------------------------------------------------------

Selection::Selection()
{
   mBuckets.setSize(BucketCount);
   for (U32 i = 0; i < BucketCount; i++)
      mBuckets[i] = -1;
}

U32 Selection::hash(const Point2I& pos)
{
   const F32 dx = F32(pos.x) + 1.3f;
   const F32 dy = F32(pos.y) + 3.5f;
   const F32 value = std::sqrt(dx * dx + dy * dy) * 0.618f;
   const F32 fraction = value - std::floor(value);
   return U32(std::floor(fraction * 1024.0f)) & (BucketCount - 1);
}

void Selection::clear()
{
   for (U32 i = 0; i < BucketCount; i++)
      mBuckets[i] = -1;
   Vector<GridInfo>::clear();
}

void Selection::insert(GridInfo info)
{
   const U32 bucket = hash(info.gridPos);
   const S32 index = S32(size());
   info.next = mBuckets[bucket];
   info.prev = -1;
   if (info.next != -1)
      (*this)[U32(info.next)].prev = index;
   mBuckets[bucket] = index;
   push_back(info);
}

bool Selection::insertIfAbsent(const GridInfo& info)
{
   if (indexOf(info.gridPos) >= 0)
      return false;
   insert(info);
   return true;
}

S32 Selection::indexOf(const Point2I& pos) const
{
   for (S32 i = mBuckets[hash(pos)]; i != -1; i = (*this)[U32(i)].next)
      if ((*this)[U32(i)].gridPos == pos)
         return i;
   return -1;
}

bool Selection::lookup(const Point2I& pos, GridInfo& out) const
{
   const S32 index = indexOf(pos);
   if (index < 0)
      return false;
   out = (*this)[U32(index)];
   return true;
}

bool Selection::replace(const GridInfo& info)
{
   const S32 index = indexOf(info.gridPos);
   if (index < 0)
      return false;
   GridInfo& entry = (*this)[U32(index)];
   const S32 next = entry.next, prev = entry.prev;
   entry = info;
   entry.next = next;
   entry.prev = prev;
   return true;
}

bool Selection::erase(const Point2I& pos)
{
   const S32 index = indexOf(pos);
   if (index < 0)
      return false;
   const GridInfo& gone = (*this)[U32(index)];
   if (gone.prev != -1)
      (*this)[U32(gone.prev)].next = gone.next;
   else
      mBuckets[hash(gone.gridPos)] = gone.next;
   if (gone.next != -1)
      (*this)[U32(gone.next)].prev = gone.prev;

   // The last entry fills the hole; the entry just removed is never relinked.
   const S32 last = S32(size()) - 1;
   if (index != last)
   {
      GridInfo& moved = (*this)[U32(index)];
      moved = (*this)[U32(last)];
      if (moved.prev != -1)
         (*this)[U32(moved.prev)].next = index;
      else
         mBuckets[hash(moved.gridPos)] = index;
      if (moved.next != -1)
         (*this)[U32(moved.next)].prev = index;
   }
   pop_back();
   return true;
}

F32 Selection::averageHeight() const
{
   if (empty())
      return 0.0f;
   F32 sum = 0.0f;
   for (const GridInfo& info : *this)
      sum += info.height;
   return sum / F32(size());
}

// ---- Brushes ------------------------------------------------------------------------------------

Brush::Brush(TerrainEditor* editor) : mEditor(editor), mSize(editor->getBrushSize())
{
}

void Brush::setGridPosition(const Point2I& pos)
{
   mCentre = pos;
   regenerate();
}

void Brush::setWorldPosition(const Point3F& point)
{
   Point2I pos;
   mEditor->worldPointToGrid(point, pos);
   setGridPosition(pos);
}

void BoxBrush::regenerate()
{
   clear();
   const FilterCurve curve(mEditor->mSoftSelectFilter);
   const S32 hx = (mSize.x - 1) / 2, hy = (mSize.y - 1) / 2;
   const F32 sx = F32(hx) / (F32(hx) + 0.5f), sy = F32(hy) / (F32(hy) + 0.5f);
   for (S32 i = 0; i < mSize.x; i++)
      for (S32 j = 0; j < mSize.y; j++)
      {
         GridInfo info;
         mEditor->readGridInfo(Point2I(mCentre.x + i - hx, mCentre.y + j - hy), info);
         if (mEditor->mEnableSoftBrushes && hx != 0 && hy != 0)
         {
            const F32 fx = sx * F32(std::abs(hx - i)) / F32(hx);
            const F32 fy = sy * F32(std::abs(hy - j)) / F32(hy);
            info.weight = curve.getValue(fx > fy ? fx : fy);
         }
         push_back(info);
      }
}

void EllipseBrush::regenerate()
{
   clear();
   const FilterCurve curve(mEditor->mSoftSelectFilter);
   const F32 cx = F32(mSize.x - 1) * 0.5f, cy = F32(mSize.y - 1) * 0.5f;
   const F32 a = 1.0f / (F32(mSize.x) * 0.5f), b = 1.0f / (F32(mSize.y) * 0.5f);
   for (S32 i = 0; i < mSize.x; i++)
      for (S32 j = 0; j < mSize.y; j++)
      {
         const F32 di = cx - F32(i), dj = cy - F32(j);
         const F32 f = (a * a) * (di * di) + (b * b) * (dj * dj);
         if (f > 1.0f)
            continue;
         GridInfo info;
         mEditor->readGridInfo(Point2I(mCentre.x - S32(cx) + i, mCentre.y - S32(cy) + j), info);
         if (mEditor->mEnableSoftBrushes)
            info.weight = curve.getValue(f);
         push_back(info);
      }
}
