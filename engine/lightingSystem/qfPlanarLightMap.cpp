/*
 * Lights one flat surface lexel by lexel and adds the result into an RGB bitmap. setup turns the
 * vertex strip into triangles and sorts the lexels into an inside and an outside list;
 * processLight then runs once per light over both lists, inside first, because the hits stored
 * there decide which hits count outside. finishLexels fills and filters the grid once, and
 * mergeInto adds it to the bitmap. The working lists may be borrowed from a Scratch, in which case
 * they go back when the lexels are finished, and later lights find no triangles and do nothing.
 */
#include "lightingSystem/qfPlanarLightMap.h"

#include "console/console.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/qfRelightFilter.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>

namespace
{
// One step of an 8-bit channel. Light at or below it in red, green and blue is dropped before any
// shadow ray is cast for it.
const F32 kVisible = 1.0f / 255.0f;
/// Containment margin of the edge test, in world units squared.
const F32 kInsideMargin = 0.001f;

F32 component(const Point3F& p, U32 axis)
{
   return p[axis];
}

// Index of the component with the largest magnitude. The comparison is strict, so a tie keeps the
// lower axis: (-3, 3, 1) gives 0, and so does a zero vector.
U32 largestAxis(const Point3D& v)
{
   const F64 magnitude[3] = {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
   U32 axis = 0;
   for (U32 i = 1; i < 3; ++i)
      if (magnitude[i] > magnitude[axis])
         axis = i;
   return axis;
}

F64 axisValue(const Point3D& v, U32 axis)
{
   return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

/// The larger-magnitude axis of the two besides skip (the first wins a tie).
U32 largestOtherAxis(const Point3D& v, U32 skip)
{
   // The modulo yields the two other axes in rotating order, so they are sorted before comparing.
   // With skip = 1 they come out as 2 and 0, and the sort makes a tie go to 0.
   const U32 first = (skip + 1) % 3, second = (skip + 2) % 3;
   const U32 low = getMin(first, second), high = getMax(first, second);
   return std::fabs(axisValue(v, high)) > std::fabs(axisValue(v, low)) ? high : low;
}

// Projects the point onto the line and clamps the parameter to the segment, so a point beyond an
// end is measured to that end. For the segment (0,0,0) to (4,0,0), the point (6,0,0) gives t =
// 1.5, clamped to 1, and a squared distance of 4.
F32 segmentDistanceSquared(const Point3F& point, const Point3F& start, const Point3F& end)
{
   const Point3F along = end - start;
   const F32 lengthSquared = mDot(along, along);
   // A segment without length would divide by zero below. The value returned instead is a squared
   // distance, large enough to lose against edges that are reasonably near.
   if (lengthSquared == 0.0f)
      return 100000.0f;
   const F32 t = mClampF(mDot(point - start, along) / lengthSquared, 0.0f, 1.0f);
   const Point3F offset = point - (start + along * t);
   return mDot(offset, offset);
}

// Compares with exact zero, so it catches repeated strip vertices and exactly aligned ones, while
// a very thin triangle still passes as a triangle.
bool collinear(const Point3F& a, const Point3F& b, const Point3F& c)
{
   const Point3F cross = mCross(b - a, c - a);
   return mDot(cross, cross) == 0.0f;
}

// The sums are not clamped here: a channel may pass 1.0 and is only limited when it is merged into
// bytes.
void addColour(qfLightMap::Lexel& lexel, const ColorF& colour)
{
   lexel.red += colour.red;
   lexel.green += colour.green;
   lexel.blue += colour.blue;
   lexel.alpha += colour.alpha;
}

bool visible(const ColorF& colour)
{
   return colour.red > kVisible || colour.green > kVisible || colour.blue > kVisible;
}

// Adds a lexel channel, where 1.0 stands for 255, to a bitmap byte: 100 with 0.1 gives 125.5,
// stored as 125, and 200 with 0.5 gives 327.5, stored as 255. The step through S64 matters because
// converting a negative float straight to an unsigned type is undefined.
U8 saturatingAdd(U8 byte, F32 value)
{
   // The truncated sum taken as unsigned: a negative sum wraps high and saturates too.
   const U32 sum = U32(S64(F32(byte) + value * 255.0f));
   return U8(getMin(sum, 255u));
}
} // namespace

// Binary search over pairs ordered by identity, then surface. While storing, the answer is true
// whether or not the pair was new; otherwise it is true only for a pair stored earlier.
bool qfPlanarLightMap::HitCache::confirm(uintptr_t identity, S32 surface)
{
   const std::pair<uintptr_t, S32> hit(identity, surface);
   std::pair<uintptr_t, S32>* place = std::lower_bound(mHits.begin(), mHits.end(), hit);
   const bool stored = place != mHits.end() && *place == hit;
   if (mStoring)
   {
      // Inserting at the place the search found keeps the list sorted, which the next search
      // relies on, and skipping stored pairs keeps it free of duplicates.
      if (!stored)
         mHits.insert(U32(place - mHits.begin()), hit);
      return true;
   }
   return stored;
}

qfPlanarLightMap::qfPlanarLightMap(U32 width, U32 height, const PlaneF& surfacePlane, const Vector<Vertex>& vertices,
                                   const Settings& settings, Occlusion* occlusion, const Vector<S32>& zones,
                                   S32 surfaceZone, bool staticMesh, Scratch* scratch)
   : qfLightMap(width, height, scratch ? &scratch->lexels : nullptr), mSurfacePlane(surfacePlane), mSettings(settings), mOcclusion(occlusion),
     mSurfaceZone(surfaceZone), mStaticMesh(staticMesh), mScratch(scratch)
{
   // The swap must come before the copies. Done afterwards, it would hand the fresh vertices and
   // zones to the scratch and leave the map with the scratch's lists.
   swapScratch();
   mVertices = vertices;
   mZones = zones;
}

// A strip of n vertices makes at most n - 2 triangles, so vertexCount is enough for both lists.
// Zones and hits get no room here and grow as they are used.
void qfPlanarLightMap::Scratch::reserve(U32 lexelCount, U32 vertexCount)
{
   lexels.reserve(lexelCount);
   filterCopy.reserve(lexelCount);
   vertices.reserve(vertexCount);
   triangles.reserve(vertexCount);
   // The inside list also takes up to two extra samples per triangle and two more.
   inside.reserve(lexelCount + 2 * vertexCount + 2);
   outside.reserve(lexelCount);
}

qfPlanarLightMap::~qfPlanarLightMap()
{
   // Covers a map that dies before its lexels were finished. After finishLexels the pointer is
   // already null and this does nothing.
   releaseScratch();
}

void qfPlanarLightMap::releaseScratch()
{
   if (!mScratch)
      return;
   // The lists are emptied before the swap, so the next map made with the scratch starts with no
   // records of this one.
   mVertices.clear();
   mZones.clear();
   mTriangles.clear();
   mInside.clear();
   mOutside.clear();
   mHits.clear();
   swapScratch();
   // Cleared only after the swap, which needs the pointer. A null pointer also stops a second
   // release from swapping the lists back in.
   mScratch = nullptr;
}

// An exchange, so the same function both borrows and returns. The lexel grid is not among these
// lists: the constructor passes it to the base class, so mLexels can still be read after a
// release.
void qfPlanarLightMap::swapScratch()
{
   if (!mScratch)
      return;
   mVertices.swap(mScratch->vertices);
   mZones.swap(mScratch->zones);
   mTriangles.swap(mScratch->triangles);
   mInside.swap(mScratch->inside);
   mOutside.swap(mScratch->outside);
   mFilterCopy.swap(mScratch->filterCopy);
   std::swap(mHits, mScratch->hits);
}

U32 qfPlanarLightMap::getSampleCount() const
{
   U32 count = 0;
   for (const LexelRecord& record : mInside)
      count += record.sample ? 1 : 0;
   return count;
}

void qfPlanarLightMap::setup()
{
   const U32 start = Platform::getRealMilliseconds();
   gLightingStats.add(LightingStats::InteriorSurfaceSetupCount);
   mTriangles.clear();
   mInside.clear();
   mOutside.clear();
   mFinished = false;
   // A map without lexels takes no records: the extra samples read lexel (0, 0).
   if (mVertices.size() >= 3 && mWidth > 0 && mHeight > 0)
   {
      // Only the sign of the dot products with this average is used, so its length does not
      // matter.
      const Point3F average = (mVertices[0].normal + mVertices[1].normal + mVertices[2].normal) * 0.3333f;
      U32 first = 0;
      // Leading vertices that repeat or line up span no plane, so the first three that do are
      // looked for. If there are none, no triangles are built and processLight returns at once.
      while (first + 2 < mVertices.size() &&
             collinear(mVertices[first].position, mVertices[first + 1].position, mVertices[first + 2].position))
         ++first;
      if (first + 2 < mVertices.size())
      {
         const PlaneF strip(mVertices[first].position, mVertices[first + 1].position, mVertices[first + 2].position);
         // Records whether the strip winds against its vertex normals. containingTriangle reads it
         // to know which sign of the edge test means inside.
         mFlipped = mDot(average, strip) < 0.0f;
         if (mDot(average, mSurfacePlane) < 0.0f)
         {
            // All four terms are negated, which leaves the plane where it is and turns it to the
            // side of the vertex normals. This has to happen before generateLexels, which uses the
            // plane as the default lexel normal and in the edge test.
            mSurfacePlane = PlaneF(-mSurfacePlane.x, -mSurfacePlane.y, -mSurfacePlane.z, -mSurfacePlane.d);
         }
         // One normal more than about 2.6 degrees away from the first (for unit normals, a dot
         // product below 0.999) switches the whole surface to interpolated normals.
         for (const Vertex& vertex : mVertices)
            if (mDot(vertex.normal, mVertices[0].normal) < 0.999f)
               mSmoothing = true;
         // The order is fixed: the triangles' normal gradients are taken along the chosen axes,
         // and the lexels are sorted by testing them against the triangles.
         chooseAxes();
         buildTriangles();
         generateLexels();
         gLightingStats.add(LightingStats::InteriorSurfaceIncludedCount);
         if (mSmoothing)
         {
            gLightingStats.add(LightingStats::InteriorSurfaceSmoothedCount);
            gLightingStats.add(LightingStats::InteriorSurfaceSmoothedLexelCount, mInside.size() + mOutside.size());
         }
      }
   }
   gLightingStats.add(LightingStats::InteriorSurfaceSetupTime, Platform::getRealMilliseconds() - start);
}

// Picks the two different world axes along which normals are interpolated, one for the column step
// and one for the row step. If both got the same axis, every gradient determinant would be zero.
void qfPlanarLightMap::chooseAxes()
{
   const ::Point3D column(mColumnStep.x, mColumnStep.y, mColumnStep.z);
   const ::Point3D row(mRowStep.x, mRowStep.y, mRowStep.z);
   mColumnAxis = largestAxis(column);
   mRowAxis = largestAxis(row);
   if (mColumnAxis != mRowAxis)
      return;
   // Both steps lean on one axis: the step that leans on it less clearly gives it up.
   const U32 i = mColumnAxis;
   auto nearest = [i](const ::Point3D& v) {
      const F64 own = std::fabs(axisValue(v, i));
      return getMin(std::fabs(own - std::fabs(axisValue(v, (i + 2) % 3))), std::fabs(own - std::fabs(axisValue(v, (i + 1) % 3))));
   };
   // For column (0.9, 0.1, 0.8) and row (1, 0.2, 0.1) both start on axis 0. The column's nearest
   // gap is 0.1 and the row's 0.8, so the column moves to axis 2. On a tie the row moves.
   if (nearest(column) < nearest(row))
      mColumnAxis = largestOtherAxis(column, i);
   else
      mRowAxis = largestOtherAxis(row, i);
}

void qfPlanarLightMap::buildTriangles()
{
   bool firstVertex = true;
   // Written as j + 2 < size because the size is unsigned: size - 2 would wrap for a short strip.
   for (U32 j = 0; j + 2 < mVertices.size(); ++j)
   {
      const Vertex* strip[3] = {&mVertices[j], &mVertices[j + 1], &mVertices[j + 2]};
      if (collinear(strip[0]->position, strip[1]->position, strip[2]->position))
         continue;
      Triangle triangle;
      for (U32 k = 0; k < 3; ++k)
      {
         // Every second triangle of a strip winds the other way, so odd ones take their edges as
         // 0, 2, 1 instead of 0, 1, 2. All edges then turn the same way, and one mFlipped serves
         // the whole surface. Parity follows j, so skipped triangles do not disturb it.
         const U32 next = (j & 1) == 0 ? (k + 1) % 3 : (k + 2) % 3;
         triangle.position[k] = strip[k]->position;
         triangle.normal[k] = strip[k]->normal;
         triangle.edge[k] = strip[next]->position - strip[k]->position;
         // The first vertex of the first kept triangle starts the box; extending an unset box
         // instead could draw in a point that is not on the surface.
         if (firstVertex)
            mBounds = Box3F(strip[k]->position, strip[k]->position);
         else
            mBounds.extend(strip[k]->position);
         firstVertex = false;
      }
      if (mSmoothing)
      {
         const U32 s = mColumnAxis, t = mRowAxis;
         const F32 ds0 = component(triangle.position[0], s) - component(triangle.position[2], s);
         const F32 dt0 = component(triangle.position[0], t) - component(triangle.position[2], t);
         const F32 ds1 = component(triangle.position[1], s) - component(triangle.position[2], s);
         const F32 dt1 = component(triangle.position[1], t) - component(triangle.position[2], t);
         // Solves for the two gradients that reproduce the normal differences of vertices 0 and 1
         // against vertex 2. With vertex 2 at (0, 0), vertex 0 at (2, 0) and vertex 1 at (0, 4)
         // along the axes, the determinant is -8, and the gradients come out as dn0 / 2 and dn1 /
         // 4.
         const F32 determinant = dt0 * ds1 - dt1 * ds0;
         // A triangle seen edge-on along the two axes has no gradient: its normal stays flat.
         if (determinant != 0.0f)
         {
            const F32 d = 1.0f / determinant;
            const Point3F dn0 = triangle.normal[0] - triangle.normal[2];
            const Point3F dn1 = triangle.normal[1] - triangle.normal[2];
            triangle.normalPerColumnUnit = (dn1 * dt0 - dn0 * dt1) * d;
            triangle.normalPerRowUnit = (dn1 * ds0 - dn0 * ds1) * -d;
         }
      }
      mTriangles.push_back(triangle);
   }
}

// Returns the first triangle in strip order whose three edges all have the point on their inner
// side, or -1.
S32 qfPlanarLightMap::containingTriangle(const Point3F& position) const
{
   for (U32 i = 0; i < mTriangles.size(); ++i)
   {
      const Triangle& triangle = mTriangles[i];
      bool inside = true;
      for (U32 k = 0; k < 3 && inside; ++k)
      {
         // For a unit plane normal this is the signed distance to the edge times the edge's
         // length, so along an edge of 10 units the margin is 0.0001 units. A point on an edge
         // shared by two triangles is in neither and counts as outside.
         const F32 side = mDot(mCross(position - triangle.position[k], triangle.edge[k]), mSurfacePlane);
         inside = mFlipped ? side <= -kInsideMargin : side >= kInsideMargin;
      }
      if (inside)
         return S32(i);
   }
   return -1;
}

S32 qfPlanarLightMap::nearestEdgeTriangle(const Point3F& position) const
{
   // A squared distance, so a point 1000 units or more from every edge finds no triangle and the
   // caller keeps the plane's normal.
   F32 nearest = 1000000.0f;
   S32 found = -1;
   for (U32 i = 0; i < mTriangles.size(); ++i)
      for (U32 k = 0; k < 3; ++k)
      {
         const Triangle& triangle = mTriangles[i];
         const F32 distance =
            segmentDistanceSquared(position, triangle.position[k], triangle.position[k] + triangle.edge[k]);
         if (distance < nearest)
         {
            nearest = distance;
            found = S32(i);
         }
      }
   return found;
}

// Walks from vertex 0 along the two gradients. A lexel outside the triangle is extrapolated the
// same way, so shading continues past the edge; the sum is rarely of unit length, hence the
// normalising.
Point3F qfPlanarLightMap::smoothedNormal(const Triangle& triangle, const Point3F& position) const
{
   const Point3F offset = position - triangle.position[0];
   Point3F normal = triangle.normal[0] + triangle.normalPerColumnUnit * offset[mColumnAxis] +
                    triangle.normalPerRowUnit * offset[mRowAxis];
   normal.normalize();
   return normal;
}

void qfPlanarLightMap::generateLexels()
{
   const U32 mask = lexelMask(mSettings.quality);
   ::Point3D position(mOrigin.x, mOrigin.y, mOrigin.z);
   const ::Point3D column(mColumnStep.x, mColumnStep.y, mColumnStep.z);
   const ::Point3D row(mRowStep.x, mRowStep.y, mRowStep.z);
   // Room for every lexel on either list and the extra samples at once: growing a list a few
   // records at a time takes the allocator's lock over and over, which the workers share.
   const U32 lexels = ((mWidth + mask) / (mask + 1)) * ((mHeight + mask) / (mask + 1));
   mInside.reserve(lexels + 2 * mTriangles.size() + 2);
   mOutside.reserve(lexels);
   for (U32 r = 0; r < mHeight; ++r)
   {
      // The position advances in the loop header, so lexels skipped by the mask still move it on
      // and the grid stays aligned.
      for (U32 c = 0; c < mWidth; ++c, position = position + column)
      {
         if ((r & mask) || (c & mask))
            continue;
         LexelRecord record;
         record.column = c;
         record.row = r;
         record.position = position.toPoint3F();
         const S32 inside = containingTriangle(record.position);
         record.normal = mSurfacePlane;
         if (mSmoothing)
         {
            const S32 source = inside >= 0 ? inside : nearestEdgeTriangle(record.position);
            if (source >= 0)
               record.normal = smoothedNormal(mTriangles[source], record.position);
         }
         (inside >= 0 ? mInside : mOutside).push_back(record);
      }
      // Goes back over the whole row just walked, then one row step on. Doubles keep the error of
      // these repeated sums small.
      position = position - column * F64(mWidth) + row;
   }
   // Counted before the extra samples are added, so this figure holds real lexels only.
   gLightingStats.add(LightingStats::InteriorLexelCount, mInside.size() + mOutside.size());
   addExtraSamples();
}

void qfPlanarLightMap::addExtraSamples()
{
   auto sample = [this](const Point3F& position, const Point3F& normal) {
      LexelRecord record;
      record.sample = true;
      record.position = position;
      record.normal = normal;
      mInside.push_back(record);
   };
   for (const Triangle& triangle : mTriangles)
   {
      // The size is read again for each triangle and includes the samples already added. With 2
      // inside lexels and 3 triangles, the first two triangles get a centre and a vertex each (2,
      // 4, 6) and the third only a vertex.
      if (mInside.size() < 5)
      {
         Point3F normal = triangle.normal[0] + triangle.normal[1] + triangle.normal[2];
         normal.normalize();
         sample((triangle.position[0] + triangle.position[1] + triangle.position[2]) * 0.3333333f, normal);
      }
      // The first vertex of each triangle, together with the last two of the final one below,
      // covers the corners of the strip without sampling shared ones again for each triangle.
      sample(triangle.position[0], triangle.normal[0]);
   }
   if (!mTriangles.empty())
   {
      const Triangle& last = mTriangles.last();
      sample(last.position[1], last.normal[1]);
      sample(last.position[2], last.normal[2]);
   }
}

// Zone 0 in the instance's list is passed over, while the surface's own zone may be 0. The own
// zone counts only for surfaces that are not mesh faces.
bool qfPlanarLightMap::inZone(const LightRecord& light) const
{
   for (const S32 zone : mZones)
      if (zone > 0 && light.affectsZone(zone))
         return true;
   return !mStaticMesh && mSurfaceZone >= 0 && light.affectsZone(mSurfaceZone);
}

void qfPlanarLightMap::processLight(const LightRecord& light)
{
   if (mTriangles.empty())
      return;
   const U32 start = Platform::getRealMilliseconds();
   gLightingStats.add(LightingStats::InteriorSurfaceIlluminationCount);
   const bool restricted = light.diffuseRestrictZone || light.ambientRestrictZone;
   const bool lightInZone = restricted && inZone(light);
   // The two parts are restricted separately. A light outside the zones that restricts only its
   // diffuse part still adds its ambient part here.
   const bool diffuseApplies = !light.diffuseRestrictZone || lightInZone;
   const bool ambientApplies = !light.ambientRestrictZone || lightInZone;
   if (diffuseApplies || ambientApplies)
   {
      // The model is bound to a local copy, so nothing it does to the record reaches the caller's
      // light. The model is reset before the copy goes out of scope.
      LightRecord bound = light;
      qfLightingModel* model = mSettings.models ? mSettings.models->getModel(light.lightingModelName)
                                                : qfLightingModelManager::getModel(light.lightingModelName);
      model->setLight(&bound);
      if (model->getBoxIntensity(mBounds))
      {
         model->prepare();
         Box3F gather = mBounds;
         if (light.type == LightRecord::Vector)
         {
            // Stretches the box to where the shadow rays begin. The 100 units must match the ray
            // start in lightRecords, or occluders near the start would not be gathered.
            for (const Vertex& vertex : mVertices)
               gather.extend(vertex.position - light.direction * 100.0f);
         }
         else
            gather.extend(light.position);
         const bool shadows = light.castsShadows && mSettings.allowShadows && mOcclusion;
         if (shadows)
            mOcclusion->gatherOccluders(gather);
         gLightingStats.add(LightingStats::InteriorSurfaceIlluminatedCount);
         gLightingStats.add(LightingStats::InteriorLexelIlluminationCount, mInside.size() + mOutside.size());
         const bool lightingSwitch = mSettings.quality == 0 || mStaticMesh;
         // Hits belong to one light, so the cache is emptied first. The inside pass has to run
         // before the outside one: in the other order the border would be tested against an empty
         // cache and none of its hits could be confirmed.
         mHits.clear();
         mHits.setStoring(true);
         lightRecords(mInside, light, *model, diffuseApplies, ambientApplies, shadows, lightingSwitch, mHits);
         mHits.setStoring(false);
         lightRecords(mOutside, light, *model, diffuseApplies, ambientApplies, shadows, lightingSwitch, mHits);
      }
      model->reset();
   }
   gLightingStats.add(LightingStats::InteriorLexelIlluminationTime, Platform::getRealMilliseconds() - start);
}

void qfPlanarLightMap::lightRecords(const Vector<LexelRecord>& records, const LightRecord& light,
                                    qfLightingModel& model, bool diffuseApplies, bool ambientApplies, bool shadows,
                                    bool lightingSwitch, HitCache& hits)
{
   // Counted once per pass over the records: threads lighting other maps share the counter.
   U32 diffuseCount = 0;
   for (const LexelRecord& record : records)
   {
      Lexel& target = lexel(U32(record.column), U32(record.row));
      // A lexel that is full in all three channels takes no more light and costs no ray; one at
      // (1, 1, 0.9) is still lit.
      if (target.red >= 1.0f && target.green >= 1.0f && target.blue >= 1.0f)
         continue;
      ColorF diffuse(0.0f, 0.0f, 0.0f, 0.0f);
      ColorF ambient(0.0f, 0.0f, 0.0f, 0.0f);
      Point3F toLight(0.0f, 0.0f, 0.0f);
      model.lightPoint(record.position, record.normal, diffuse, ambient, toLight);
      if (diffuseApplies && visible(diffuse))
      {
         diffuseCount++;
         bool shadowed = false;
         if (shadows)
         {
            const Point3F from =
               light.type == LightRecord::Vector ? record.position - light.direction * 100.0f : light.position;
            shadowed = mOcclusion->isShadowed(::Point3D(from), ::Point3D(record.position), lightingSwitch, hits);
         }
         // Checked after the shadow test, not before: the ray's hits in the cache are the only
         // thing a sample contributes.
         if (record.sample)
            continue;
         if (!shadowed)
         {
            addColour(target, diffuse);
            mLit = true;
         }
      }
      // A sample with too little diffuse light never reaches the check above, so samples are ruled
      // out here again. Shadows do not matter for this part.
      if (!record.sample && ambientApplies && visible(ambient))
      {
         addColour(target, ambient);
         mLit = true;
      }
   }
   gLightingStats.add(LightingStats::InteriorLexelDiffuseCount, diffuseCount);
}

void qfPlanarLightMap::finishLexels()
{
   if (mFinished)
      return;
   // Filling comes first so that the filter blends real values and not the gaps the mask left. The
   // guard above matters because a second run would smooth the grid again.
   fillSkippedLexels(lexelMask(mSettings.quality));
   filterLexels(mFilterCopy);
   mFinished = true;
   // The lists are done with: their room goes back for the worker's next map.
   releaseScratch();
}

bool qfPlanarLightMap::mergeInto(GBitmap& bitmap, S32 x, S32 y)
{
   finishLexels();
   return mergeLexels(mLexels, mWidth, mHeight, bitmap, x, y);
}

bool qfPlanarLightMap::mergeLexels(const Lexel* lexels, U32 width, U32 height, GBitmap& bitmap, S32 x, S32 y)
{
   // The loop below writes three bytes per pixel, so any other format is refused with the bitmap
   // left untouched.
   if (bitmap.getFormat() != GBitmap::RGB)
   {
      Con::errorf("qfPlanarLightMap::mergeLexels: the light map is not an RGB bitmap.");
      return false;
   }
   const U32 start = Platform::getRealMilliseconds();
   gLightingStats.add(LightingStats::InteriorSurfaceMergeCount);
   // Only the part of the grid over the bitmap is added.
   const S64 firstColumn = getMax<S64>(0, -S64(x)), firstRow = getMax<S64>(0, -S64(y));
   const S64 endColumn = getMin<S64>(width, S64(bitmap.getWidth()) - x);
   const S64 endRow = getMin<S64>(height, S64(bitmap.getHeight()) - y);
   for (S64 row = firstRow; row < endRow; ++row)
   {
      U8* pixel = bitmap.getAddress(S32(x + firstColumn), S32(y + row));
      for (S64 column = firstColumn; column < endColumn; ++column, pixel += 3)
      {
         const Lexel& source = lexels[U64(row) * width + U64(column)];
         pixel[0] = saturatingAdd(pixel[0], source.red);
         pixel[1] = saturatingAdd(pixel[1], source.green);
         pixel[2] = saturatingAdd(pixel[2], source.blue);
      }
   }
   gLightingStats.add(LightingStats::InteriorSurfaceMergeTime, Platform::getRealMilliseconds() - start);
   return true;
}
