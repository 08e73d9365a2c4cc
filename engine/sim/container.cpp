/*
 * Files scene objects into a square grid of bins that repeats across the world, and answers box,
 * ray and radius queries from it. An object gets one pooled reference for each bin its world box
 * covers, or a single one in the overflow bin when it spans the grid; checkBins refiles it when
 * that range changes. Queries walk bins and stamp each object with the current smQueryKey, so an
 * object found in several bins is tested once. A radius search is the one query that keeps state:
 * initRadiusSearch fills a sorted list that searchNext and the distance functions then step
 * through.
 */
#include "sim/container.h"

#include "collision/abstractPolyList.h"
#include "collision/earlyOutPolyList.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "math/mathKernels.h"
#include "math/mPlane.h"
#include "platform/platform.h"
#include <algorithm>
#include <cmath>

Container gServerContainer;
Container gClientContainer;

// Shared by the server and client containers, so a stamp left by one cannot be taken for the
// current query of the other.
U32 Container::smQueryKey = 1;

namespace
{
/// A coordinate folded into [0, 1024): the grid repeats every 1024 units. A value that is not
/// finite counts as 0, so a broken box still gets a bin.
F32 wrapCoordinate(F32 v)
{
   // The remainder keeps the sign of its input: -10 stays -10 and becomes 1014 below.
   F32 w = std::fmod(v, Container::TotalBinSize);
   if (w < 0.0f)
   {
      w += Container::TotalBinSize;
      // A tiny negative remainder added to 1024 rounds to 1024 itself, which would index one bin
      // past the last.
      if (w == Container::TotalBinSize)
         w = Container::TotalBinSize - 0.01f;
   }
   // Written as a negated range test because a NaN fails both comparisons and so is caught here.
   if (!(w >= 0.0f && w < Container::TotalBinSize))
      w = 0.0f;
   return w;
}

/// The common filter of every query: a type bit in the mask and collision enabled.
bool passesFilter(const SceneObject* object, U32 mask)
{
   return (object->getType() & mask) != 0 && object->getCollisionDisableCount() == 0;
}

U32 binIndex(U32 x, U32 y)
{
   // Folds numbers past the last column or row back to the start, as getBinRange may return them:
   // column 17 in row 2 is bin 2 * 16 + 1 = 33.
   return (y % Container::BinCount) * Container::BinCount + (x % Container::BinCount);
}

void defaultPolyListCallback(SceneObject* object, void* key)
{
   Container::CallbackInfo* info = static_cast<Container::CallbackInfo*>(key);
   object->buildPolyList(info->polyList, info->boundingBox, info->boundingSphere);
}

void collectObject(SceneObject* object, void* key)
{
   static_cast<Vector<SceneObject*>*>(key)->push_back(object);
}

/// Squared distance from a point to the nearest point of a box; 0 inside.
F32 distanceSquaredToBox(const Point3F& p, const Box3F& box)
{
   F32 sum = 0.0f;
   for (U32 i = 0; i < 3; i++)
   {
      // An axis adds to the sum only where the point lies outside the box. For a box from 0 to 10
      // on each axis and the point (13, 5, -4) the sum is 9 + 0 + 16 = 25.
      F32 d = 0.0f;
      if (p[i] < box.min[i])
         d = box.min[i] - p[i];
      else if (p[i] > box.max[i])
         d = p[i] - box.max[i];
      sum += d * d;
   }
   return sum;
}
} // namespace

Container::Container() : mObjectList(nullptr)
{
   // A bin's head is a record whose object stays null. The code that walks back through a bin
   // recognises the head by that.
   for (SceneObjectRef& bin : mBins)
      bin = SceneObjectRef{nullptr, nullptr, nullptr, nullptr};
   mOverflowBin = SceneObjectRef{nullptr, nullptr, nullptr, nullptr};
   addRefBlock();
}

Container::~Container()
{
   for (SceneObjectRef* block : mRefBlocks)
   {
      // Free records have a null object, so one that is set is still filed. The warning comes once
      // per reference, so an object left in four bins is named four times.
      for (U32 i = 0; i < RefBlockSize; i++)
         if (SceneObject* object = block[i].object)
            Con::warnf("Error, a %s (%llx) isn't properly out of the bins!", object->getClassName(),
                       (unsigned long long)uintptr_t(object));
      delete[] block;
   }
   clearSearch();
}

// ---- Pool -------------------------------------------------------------------------------------------

void Container::addRefBlock()
{
   SceneObjectRef* block = new SceneObjectRef[RefBlockSize];
   for (U32 i = 0; i < RefBlockSize; i++)
   {
      block[i].object = nullptr;
      block[i].nextInBin = nullptr;
      block[i].prevInBin = nullptr;
      // The field nextOfObject has two uses: it chains an object's references while they are
      // filed, and the free list while they are not. The last new record leads on to whatever was
      // free before.
      block[i].nextOfObject = i + 1 < RefBlockSize ? &block[i + 1] : mFreeRefs;
   }
   mFreeRefs = block;
   mRefBlocks.push_back(block);
}

SceneObjectRef* Container::allocRef()
{
   if (!mFreeRefs)
      addRefBlock();
   SceneObjectRef* ref = mFreeRefs;
   mFreeRefs = ref->nextOfObject;
   // Cleared so that the chain built in fileUnder ends at its last reference and does not run on
   // into the free list.
   ref->nextOfObject = nullptr;
   return ref;
}

void Container::freeRef(SceneObjectRef* ref)
{
   // The reference must already be out of its bin, because its neighbours are not touched here.
   ref->object = nullptr;
   ref->nextInBin = nullptr;
   ref->prevInBin = nullptr;
   ref->nextOfObject = mFreeRefs;
   mFreeRefs = ref;
}

void Container::linkIntoBin(SceneObjectRef* head, SceneObjectRef* ref)
{
   // New references go directly behind the head, so every filed reference has a predecessor and
   // can be unlinked without a special case for the first.
   ref->prevInBin = head;
   ref->nextInBin = head->nextInBin;
   if (head->nextInBin)
      head->nextInBin->prevInBin = ref;
   head->nextInBin = ref;
}

// ---- Membership and filing --------------------------------------------------------------------------

bool Container::addObject(SceneObject* object)
{
   // The object must not be in a container already, since nothing here takes it out of one first.
   object->mContainer = this;
   object->mContainerLink.linkAfter(&mObjectList);
   insertIntoBins(object);
   return true;
}

bool Container::removeObject(SceneObject* object)
{
   removeFromBins(object);
   object->mContainer = nullptr;
   object->mContainerLink.unlink();
   return true;
}

void Container::getBinRange(F32 min, F32 max, U32& minBin, U32& maxBin)
{
   if (max - min >= TotalBinSize)
   {
      // A span of the whole grid or more takes each bin once, starting from the one that holds
      // min.
      minBin = U32(wrapCoordinate(min) / BinSize);
      maxBin = minBin + BinCount - 1;
      return;
   }
   const F32 wrappedMin = wrapCoordinate(min);
   const F32 wrappedMax = wrapCoordinate(max);
   minBin = U32(wrappedMin / BinSize);
   maxBin = U32(wrappedMax / BinSize);
   // The range runs over the edge of the grid. From 1000 to 1100 the wrapped values are 1000 and
   // 76, so bins 15 and 1 become 15 to 17, and binIndex folds 16 and 17 to 0 and 1. From 10 to
   // 1030 both ends lie in bin 0 and the range is 0 to 16, so the first bin comes up twice.
   if (min != max && wrappedMax <= wrappedMin)
      maxBin += BinCount;
}

void Container::getObjectBinRange(const SceneObject* object, U32 range[4])
{
   const Box3F& box = object->getWorldBox();
   getBinRange(box.min.x, box.max.x, range[0], range[1]);
   getBinRange(box.min.y, box.max.y, range[2], range[3]);
}

void Container::fileUnder(SceneObject* object, const U32 range[4])
{
   // Remembered so that checkBins can tell whether a moved object still covers the same bins.
   for (U32 i = 0; i < 4; i++)
      object->mBinExtent[i] = S32(range[i]);

   const bool fewColumns = range[1] - range[0] + 1 < BinCount;
   const bool fewRows = range[3] - range[2] + 1 < BinCount;
   // The overflow bin takes an object that covers every column and every row, or every column when
   // it has global extent. A long thin box that covers all columns but few rows is still filed bin
   // by bin.
   if (!fewColumns && (!fewRows || object->mGlobalExtent))
   {
      SceneObjectRef* ref = allocRef();
      ref->object = object;
      linkIntoBin(&mOverflowBin, ref);
      // The extra slot after the grid's own holds the types of the overflow bin. Types are added
      // here one by one but dropped only when the bin empties, so a mask may still name the type
      // of an object that has left.
      mBinTypes[BinCount * BinCount] |= object->getType();
      object->mBinRefs = ref;
      return;
   }

   // Appending through the address of the last link keeps the references in filing order, row by
   // row; getBinIndexOfRef counts along that order.
   SceneObjectRef** tail = &object->mBinRefs;
   for (U32 y = range[2]; y <= range[3]; y++)
      for (U32 x = range[0]; x <= range[1]; x++)
      {
         SceneObjectRef* ref = allocRef();
         ref->object = object;
         linkIntoBin(&mBins[binIndex(x, y)], ref);
         mBinTypes[binIndex(x, y)] |= object->getType();
         *tail = ref;
         tail = &ref->nextOfObject;
      }
}

void Container::insertIntoBins(SceneObject* object)
{
   U32 range[4];
   getObjectBinRange(object, range);
   fileUnder(object, range);
}

void Container::removeFromBins(SceneObject* object)
{
   SceneObjectRef* ref = object->mBinRefs;
   while (ref)
   {
      // Read before freeRef, which reuses the same field for the free list.
      SceneObjectRef* next = ref->nextOfObject;
      SceneObjectRef* before = ref->prevInBin;
      before->nextInBin = ref->nextInBin;
      if (ref->nextInBin)
         ref->nextInBin->prevInBin = before;
      // A bin left empty forgets the types it held; its head is the record with no object.
      else if (!before->object && !before->nextInBin)
         mBinTypes[before == &mOverflowBin ? BinCount * BinCount : U32(before - mBins)] = 0;
      freeRef(ref);
      ref = next;
   }
   // checkBins takes a null chain to mean that the object is not filed.
   object->mBinRefs = nullptr;
}

void Container::checkBins(SceneObject* object)
{
   if (!object->mBinRefs)
   {
      insertIntoBins(object);
      return;
   }
   U32 range[4];
   getObjectBinRange(object, range);
   // Only a change of bins costs a refiling. A small box whose x range moves from 10..12 to 20..22
   // stays in column 0 and keeps its references.
   for (U32 i = 0; i < 4; i++)
      if (S32(range[i]) != object->mBinExtent[i])
      {
         removeFromBins(object);
         fileUnder(object, range);
         return;
      }
}

U32 Container::getObjectCount() const
{
   U32 count = 0;
   for (const SceneObjectLink* link = mObjectList.next; link != &mObjectList; link = link->next)
      count++;
   return count;
}

U32 Container::getBinRefCount(const SceneObject* object)
{
   U32 count = 0;
   for (const SceneObjectRef* ref = object->mBinRefs; ref; ref = ref->nextOfObject)
      count++;
   return count;
}

U32 Container::getBinIndexOfRef(const SceneObject* object, U32 n) const
{
   const SceneObjectRef* ref = object->mBinRefs;
   for (U32 i = 0; ref && i < n; i++)
      ref = ref->nextOfObject;
   // There are not that many references; the result cannot be mistaken for a bin number.
   if (!ref)
      return ~0u;
   // Walk back to the bin's head record, which is not a pooled reference.
   const SceneObjectRef* head = ref->prevInBin;
   while (head->object)
      head = head->prevInBin;
   return head == &mOverflowBin ? BinCount * BinCount : U32(head - mBins);
}

// ---- Box query ------------------------------------------------------------------------------------

void Container::findObjectsInBox(const Box3F& box, U32 mask, FindCallback callback, void* key)
{
   U32 minX, maxX, minY, maxY;
   getBinRange(box.min.x, box.max.x, minX, maxX);
   getBinRange(box.min.y, box.max.y, minY, maxY);
   const U32 queryKey = ++smQueryKey;

   // Each object once, however many of the walked bins hold it. The type is tested first: an
   // object of none of the types fails in every bin, so it need not be marked (most searches
   // look for a few types among many objects).
   auto visitBin = [&](const SceneObjectRef& head) {
      for (SceneObjectRef* ref = head.nextInBin; ref; ref = ref->nextInBin)
      {
         SceneObject* object = ref->object;
         // The objects lie apart in memory: the next one's type is fetched while this one is
         // tested.
         if (ref->nextInBin)
            __builtin_prefetch(&ref->nextInBin->object->mTypeMask);
         if (!(object->getType() & mask) || object->mQueryKey == queryKey)
            continue;
         // A callback that starts another query overwrites these stamps, and the outer query may
         // then report an object again.
         object->mQueryKey = queryKey;
         // An object with global extent is reported even when its box misses the query box. The
         // callback must not refile or remove objects, because the loop reads ref->nextInBin after
         // it returns; collecting first and acting afterwards, as initRadiusSearch does, avoids
         // that.
         if (passesFilter(object, mask) && (object->mWorldBox.isOverlapped(box) || object->mGlobalExtent))
            callback(object, key);
      }
   };
   for (U32 y = minY; y <= maxY; y++)
      for (U32 x = minX; x <= maxX; x++)
         visitBin(mBins[binIndex(x, y)]);
   visitBin(mOverflowBin);
}

bool Container::binsMayHold(const Box3F& box, U32 mask) const
{
   // This is a quick test on type masks alone. False means that no filed type matches; true means
   // only that something might, since neither boxes nor the distance between repeats of the grid
   // are looked at.
   if (mBinTypes[BinCount * BinCount] & mask)
      return true;
   U32 minX, maxX, minY, maxY;
   getBinRange(box.min.x, box.max.x, minX, maxX);
   getBinRange(box.min.y, box.max.y, minY, maxY);
   for (U32 y = minY; y <= maxY; y++)
      for (U32 x = minX; x <= maxX; x++)
         if (mBinTypes[binIndex(x, y)] & mask)
            return true;
   return false;
}

// ---- Ray queries ----------------------------------------------------------------------------------

void Container::testSegmentOn(SceneObject* object, SegmentTest test, const Point3F& start, const Point3F& end,
                              RayInfo* info, F32& best)
{
   Point3F localStart;
   Point3F localEnd;
   // Takes the segment into the object's unscaled space: the inverse transform first, then the
   // division by scale. Both steps keep proportions along the segment, so hit.t means the same in
   // world space. That lets hits on different objects be compared and the point be interpolated
   // between the world ends.
   object->mWorldToObject.mulP(start, &localStart);
   object->mWorldToObject.mulP(end, &localEnd);
   const Point3F& scale = object->mObjectScale;
   localStart.set(localStart.x / scale.x, localStart.y / scale.y, localStart.z / scale.z);
   localEnd.set(localEnd.x / scale.x, localEnd.y / scale.y, localEnd.z / scale.z);

   RayInfo hit;
   // The comparison is strict, so of two hits at the same t the first one tested stays. The
   // caller's info is written only for a nearer hit.
   if ((object->*test)(localStart, localEnd, &hit) && hit.t < best)
   {
      *info = hit;
      info->object = object;
      info->point.interpolate(start, end, hit.t);
      best = hit.t;
   }
}

void Container::castRayOverBin(U32 bin, const Point3F& start, const Point3F& end, U32 mask, RayInfo* info,
                               F32& best, bool allowGlobal)
{
   for (SceneObjectRef* ref = mBins[bin].nextInBin; ref; ref = ref->nextInBin)
   {
      SceneObject* object = ref->object;
      if (object->mQueryKey == smQueryKey)
         continue;
      // Stamped before the filter, so an object that fails is not examined again in the next bin.
      object->mQueryKey = smQueryKey;
      if (passesFilter(object, mask) &&
          (object->mWorldBox.collideLine(start, end) || (allowGlobal && object->mGlobalExtent)))
         testSegmentOn(object, &SceneObject::castRay, start, end, info, best);
   }
}

bool Container::castRay(const Point3F& start, const Point3F& end, U32 mask, RayInfo* info)
{
   // Lies beyond the 0 to 1 range of a hit on the segment, so it doubles as the mark for no hit.
   F32 best = 2.0f;
   ++smQueryKey;

   // The overflow objects cover the whole grid: no box test.
   for (SceneObjectRef* ref = mOverflowBin.nextInBin; ref; ref = ref->nextInBin)
   {
      SceneObject* object = ref->object;
      if (object->mQueryKey == smQueryKey)
         continue;
      object->mQueryKey = smQueryKey;
      if (passesFilter(object, mask))
         testSegmentOn(object, &SceneObject::castRay, start, end, info, best);
   }

   // Rasterise the segment over the grid from the end with the smaller x.
   const Point3F& a = start.x <= end.x ? start : end;
   // The swap serves only the walk over the bins. The objects are still tested with start and end,
   // so t is measured from the caller's start.
   const Point3F& b = start.x <= end.x ? end : start;
   U32 minX, maxX, minY, maxY;
   getBinRange(a.x, b.x, minX, maxX);
   getBinRange(getMin(a.y, b.y), getMax(a.y, b.y), minY, maxY);

   // A vertical segment falls here, as does one from x = 70 to x = 100, whose ends are both in
   // column 1. The column is then fixed and only the rows need walking.
   const bool oneColumn = mFabs(a.x - b.x) < TotalBinSize && minX == maxX;
   const bool oneRow = mFabs(a.y - b.y) < TotalBinSize && minY == maxY;
   if (oneColumn)
   {
      for (U32 y = minY; y <= maxY; y++)
         castRayOverBin(binIndex(minX, y), start, end, mask, info, best, true);
   }
   else if (oneRow)
   {
      for (U32 x = minX; x <= maxX; x++)
         castRayOverBin(binIndex(x, minY), start, end, mask, info, best, true);
   }
   else if (!(b.x - a.x <= BinCount * TotalBinSize))
   {
      // A segment longer than 16 grid spans (or not finite) would cross every bin many times
      // over: each bin once gives the same nearest hit.
      for (U32 bin = 0; bin < BinCount * BinCount; bin++)
         castRayOverBin(bin, start, end, mask, info, best, false);
   }
   else
   {
      // Pieces of at most one grid span along x; within each, one bin column at a time with
      // the y range the segment covers there. Columns are stepped by their boundaries until
      // the piece ends: a piece of a full span starting inside a column touches 17 columns.
      F32 pieceStart = a.x;
      // Traced for x from 1000 to 1100 and y from 0 to 100: the single piece begins in column 15,
      // which ends at 1024 and covers y 0 to 24, so row 0. Column 16, folded to 0, runs to 1088
      // and covers y 24 to 88, rows 0 and 1. The last column ends with the piece at 1100 and
      // covers y 88 to 100, row 1.
      while (pieceStart < b.x)
      {
         F32 pieceEnd = getMin(pieceStart + TotalBinSize, b.x);
         if (!(pieceEnd > pieceStart))
            pieceEnd = b.x; // a span too small to register at this magnitude
         const F32 startT = (pieceStart - a.x) / (b.x - a.x);
         const F32 endT = (pieceEnd - a.x) / (b.x - a.x);
         // Both y values are computed from the whole segment, not from the piece before, so
         // rounding does not build up over many pieces.
         const F32 y1 = a.y + (b.y - a.y) * startT;
         const F32 y2 = a.y + (b.y - a.y) * endT;

         U32 column, lastColumn;
         getBinRange(pieceStart, pieceEnd, column, lastColumn);

         // The first column ends at the next boundary above the piece's start.
         const F32 intoColumn = std::fmod(pieceStart, BinSize);
         F32 columnStart = pieceStart;
         // The remainder is negative for a negative start, so subtracting it moves up to the
         // boundary: -70 has remainder -6 and gives -64. A positive start adds what is left of the
         // column: 10 gives 64. A start exactly on a boundary gets a full column.
         F32 columnEnd = pieceStart < 0.0f && intoColumn != 0.0f ? pieceStart - intoColumn
                                                                 : pieceStart + (BinSize - intoColumn);
         for (;;)
         {
            // A piece that ends exactly on a boundary also touches the column beyond it, as
            // the bin range of the piece says: one more column of no width follows.
            const bool lastOfPiece = !(columnEnd > columnStart) || columnEnd > pieceEnd;
            if (lastOfPiece)
               columnEnd = pieceEnd;
            const F32 enterT = (columnStart - pieceStart) / (pieceEnd - pieceStart);
            // Capped because rounding could carry the fraction past the end of the piece.
            const F32 leaveT = getMin((columnEnd - pieceStart) / (pieceEnd - pieceStart), 1.0f);
            const F32 enterY = y1 + (y2 - y1) * enterT;
            const F32 leaveY = y1 + (y2 - y1) * leaveT;
            U32 firstRow, lastRow;
            getBinRange(getMin(enterY, leaveY), getMax(enterY, leaveY), firstRow, lastRow);
            for (U32 row = firstRow; row <= lastRow; row++)
               castRayOverBin(binIndex(column, row), start, end, mask, info, best, false);

            if (lastOfPiece)
               break;
            columnStart = columnEnd;
            columnEnd = columnStart + BinSize;
            column++;
         }
         pieceStart = pieceEnd;
      }
   }

   // The exact comparison is sound because best changes only when a hit with a smaller t is
   // stored.
   if (best == 2.0f)
      return false;

   // The object's cast gave its normal in object space.
   const PlaneF objectPlane(info->normal.x, info->normal.y, info->normal.z, 0.0f);
   PlaneF worldPlane;
   // Goes through a plane transform because a normal under uneven scale does not turn like a
   // direction vector. The plane's distance is set to 0, as only its normal is read back.
   mTransformPlane(info->object->getTransform(), info->object->getScale(), objectPlane, worldPlane);
   info->normal.set(worldPlane.x, worldPlane.y, worldPlane.z);
   return true;
}

bool Container::collideBox(const Point3F& start, const Point3F& end, U32 mask, RayInfo* info)
{
   F32 best = 2.0f;
   // Goes through the container's whole object list, with no bins and no world box test, so its
   // cost grows with the number of objects. The normal stays as the object's test gave it.
   for (SceneObjectLink* link = mObjectList.next; link != &mObjectList; link = link->next)
   {
      SceneObject* object = link->object;
      if (passesFilter(object, mask))
         testSegmentOn(object, &SceneObject::collideBox, start, end, info, best);
   }
   return best != 2.0f;
}

bool Container::buildPolyList(const Box3F& box, U32 mask, AbstractPolyList* polyList, PolyListCallback callback,
                              void* key)
{
   CallbackInfo info;
   info.polyList = polyList;
   info.boundingBox = box;
   info.boundingSphere.center = box.getCenter();
   // The sphere reaches the corners and so encloses the box: half sizes of 1, 2 and 2 give a
   // radius of 3.
   info.boundingSphere.radius = (box.max - info.boundingSphere.center).len();
   info.key = key;
   // A callback receives the CallbackInfo as its key, not the caller's key, which it finds in
   // info.key.
   findObjectsInBox(box, mask, callback ? callback : defaultPolyListCallback, &info);
   return !polyList->isEmpty();
}

// ---- Radius search --------------------------------------------------------------------------------

void Container::clearSearch()
{
   for (SimObjectPtr<SceneObject>* entry : mSearchResults)
      delete entry;
   mSearchResults.clear();
   // Stands before the first result, because searchNext advances before it reads.
   mSearchIndex = -1;
}

void Container::initRadiusSearch(const Point3F& center, F32 radius, U32 mask)
{
   clearSearch();
   mSearchCenter = center;

   Vector<SceneObject*> found;
   // The cube only gathers candidates; its corners reach beyond the sphere, so the exact distance
   // is tested next.
   const Box3F cube(center - Point3F(radius, radius, radius), center + Point3F(radius, radius, radius));
   findObjectsInBox(cube, mask, collectObject, &found);

   const F32 radiusSquared = radius * radius;
   for (SceneObject* object : found)
      if (distanceSquaredToBox(center, object->getWorldBox()) < radiusSquared || object->isGlobalBounds())
         mSearchResults.push_back(new SimObjectPtr<SceneObject>(object));

   // The order goes by the distance to box centres, not to the nearest point used above, so a
   // large object close by can come after a small one. Sorting moves only the addresses; the
   // object pointers themselves stay in place.
   std::sort(mSearchResults.begin(), mSearchResults.end(),
             [&center](const SimObjectPtr<SceneObject>* a, const SimObjectPtr<SceneObject>* b) {
                return ((*a)->getWorldBox().getCenter() - center).lenSquared() <
                       ((*b)->getWorldBox().getCenter() - center).lenSquared();
             });
}

U32 Container::searchNext()
{
   const S32 count = S32(mSearchResults.size());
   // Once the end is reached the index stays there, and further calls keep returning 0.
   if (mSearchIndex >= count)
      return 0;
   while (++mSearchIndex < count)
      if (SceneObject* object = *mSearchResults[mSearchIndex])
         return object->getId();
   return 0;
}

SceneObject* Container::currentSearchObject() const
{
   if (mSearchIndex < 0 || mSearchIndex >= S32(mSearchResults.size()))
      return nullptr;
   // This too is null if the object has gone since searchNext returned it; the distance functions
   // then give 0.
   return *mSearchResults[mSearchIndex];
}

F32 Container::searchCurrDist()
{
   SceneObject* object = currentSearchObject();
   if (!object)
      return 0.0f;
   return (object->getWorldBox().getCenter() - mSearchCenter).len();
}

F32 Container::searchCurrRadiusDist()
{
   SceneObject* object = currentSearchObject();
   if (!object)
      return 0.0f;
   const Box3F& box = object->getWorldBox();
   const F32 smallestEdge = getMin(box.lenX(), getMin(box.lenY(), box.lenZ()));
   // A rough distance to the object's surface: a centre 10 away and edges of 2, 4 and 6 give 8. It
   // is held at 0 when the search centre lies within that smallest edge of the box centre.
   return getMax((box.getCenter() - mSearchCenter).len() - smallestEdge, 0.0f);
}

// ---- Script functions: all act on the server container --------------------------------------------

namespace
{
Point3F parseScriptPoint(const char* text)
{
   // Components missing from the text keep this 0, so "1 2" gives (1, 2, 0).
   Point3F p(0, 0, 0);
   Platform::sscanf(text, "%g %g %g", &p.x, &p.y, &p.z);
   return p;
}
} // namespace

ConsoleFunction(containerRayCast, const char*, 4, 5)
{
   const Point3F start = parseScriptPoint(argv[1]);
   const Point3F end = parseScriptPoint(argv[2]);
   const U32 mask = U32(Platform::atoi(argv[3]));

   // The exempt object, when it is a world object, ignores the ray.
   SceneObject* exempt = nullptr;
   if (argc > 4)
      Sim::findObject(argv[4], exempt);
   // Raises the disable count that passesFilter tests. The matching call after the cast must run
   // on every path, or the object would stay out of all later queries.
   if (exempt)
      exempt->disableCollision();

   RayInfo info;
   info.material = 0;
   const bool hit = gServerContainer.castRay(start, end, mask, &info);

   if (exempt)
      exempt->enableCollision();
   if (!hit)
      return "0";

   char* text = Con::getReturnBuffer(256);
   Platform::sprintf(text, 256, "%d %g %g %g %g %g %g", S32(info.object->getId()), info.point.x, info.point.y,
                     info.point.z, info.normal.x, info.normal.y, info.normal.z);
   return text;
}

ConsoleFunction(containerBoxEmpty, bool, 4, 6)
{
   const U32 mask = U32(Platform::atoi(argv[1]));
   const Point3F center = parseScriptPoint(argv[2]);
   Point3F radius;
   radius.x = Platform::atof(argv[3]);
   // A missing y or z half size takes the x value, so a single number describes a cube.
   radius.y = argc > 4 ? Platform::atof(argv[4]) : radius.x;
   radius.z = argc > 5 ? Platform::atof(argv[5]) : radius.x;
   const Box3F box(center - radius, center + radius);

   // The box's faces as clip planes, outward normals: -x, +y, +x, -y, -z, +z.
   EarlyOutPolyList polyList;
   polyList.mNormal.set(0, 0, 0);
   polyList.mPlaneList.setSize(6);
   polyList.mPlaneList[0].set(box.min, Point3F(-1, 0, 0));
   polyList.mPlaneList[1].set(box.max, Point3F(0, 1, 0));
   polyList.mPlaneList[2].set(box.max, Point3F(1, 0, 0));
   polyList.mPlaneList[3].set(box.min, Point3F(0, -1, 0));
   polyList.mPlaneList[4].set(box.min, Point3F(0, 0, -1));
   polyList.mPlaneList[5].set(box.max, Point3F(0, 0, 1));

   // The world box only decides which objects are asked for polygons; the answer depends on
   // whether the list holds something afterwards.
   return !gServerContainer.buildPolyList(box, mask, &polyList);
}

ConsoleFunction(initContainerRadiusSearch, void, 4, 4)
{
   // The container holds a single search, so starting another one, even from inside a script's
   // loop over the results, discards the first.
   gServerContainer.initRadiusSearch(parseScriptPoint(argv[1]), Platform::atof(argv[2]), U32(Platform::atoi(argv[3])));
}

ConsoleFunction(containerSearchNext, S32, 1, 1)
{
   return S32(gServerContainer.searchNext());
}

ConsoleFunction(containerSearchCurrDist, F32, 1, 1)
{
   return gServerContainer.searchCurrDist();
}

ConsoleFunction(containerSearchCurrRadiusDist, F32, 1, 1)
{
   return gServerContainer.searchCurrRadiusDist();
}
