/*
 * Collects bounding planes as faces, works out the mesh they enclose, and answers polygon and
 * segment queries about it. addPlane appends a polygon record and its texture record in step;
 * processBrush then finds corners, winds faces, builds edges and checks them in that order,
 * passing the results along in mFaces. The first stage that fails records a status and ends the
 * run, and the status also keeps a processed brush from being built again. getPolyList needs the
 * finished points, whereas castRay works from the planes alone and can be used before
 * processBrush.
 */
#include "collision/convexBrush.h"

#include "console/console.h"
#include "math/mPlaneTransformer.h"
#include "platform/platform.h"

namespace
{
const F32 kOutside = 0.005f;    // a point this far in front of a plane lies outside it
const F64 kParallel = 1e-7;     // three planes with |nA . (nB x nC)| below this never meet
const F32 kCastStart = -0.01f;  // a cast segment is extended to these fractions
const F32 kCastEnd = 1.01f;

F64 dotD(const Point3D& a, const Point3D& b)
{
   return a.x * b.x + a.y * b.y + a.z * b.z;
}

Point3D crossD(const Point3D& a, const Point3D& b)
{
   return Point3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

/// A fraction held as numerator over a positive denominator, so that the cast compares
/// crossings without dividing.
struct Fraction
{
   F32 num;
   F32 den;

   // Cross-multiplying keeps the order of the two fractions because both denominators are
   // positive: 1/2 against 2/5 compares 1 * 5 with 2 * 2.
   bool greaterThan(const Fraction& o) const { return num * o.den > o.num * den; }
   bool lessThan(const Fraction& o) const { return num * o.den < o.num * den; }
   F32 value() const { return num / den; }
};
} // namespace

bool ConvexBrush::intersectPlanes(const PlaneF& pa, const PlaneF& pb, const PlaneF& pc,
                                  Point3D* out)
{
   const Point3D na(pa), nb(pb), nc(pc);
   const Point3D bc = crossD(nb, nc);
   // The determinant is the triple product of the normals. It vanishes when two planes are
   // parallel or when all three run parallel to one line. In that case out is left untouched, so
   // the caller must test the answer.
   const F64 det = dotD(na, bc);
   if (det < kParallel && det > -kParallel)
      return false;
   // Cramer's rule for n . p = -d on the three planes.
   const Point3D ca = crossD(nc, na);
   const Point3D ab = crossD(na, nb);
   const F64 da = -F64(pa.d), db = -F64(pb.d), dc = -F64(pc.d);
   // For the planes x = 1, y = 2 and z = 3 the determinant is 1, the three cross products are the
   // axes, and da, db, dc are 1, 2, 3, which gives the point (1, 2, 3).
   const Point3D num = bc * da + ca * db + ab * dc;
   out->set(num.x / det, num.y / det, num.z / det);
   return true;
}

ConvexBrush::ConvexBrush()
   : mOwner(nullptr), mBounds(0, 0, 0, 0, 0, 0), mCentre(0, 0, 0), mTransform(true),
     mScale(1, 1, 1), mRotation(Point3F(0, 0, 0)), mTexGenTransform(true), mBrushScale(1.0f),
     mID(-1), mType(Structural), mStatus(Unprocessed), mUserWord(0), mSelected(false),
     mStatusText(StringTable->insert("")), mEditTransform(true), mEditValues{0, 0, 0, 1}
{
}

// Each call appends a face even if its plane welds to an earlier one, in which case two polygons
// share a plane index. The polygon and its FaceInfo are pushed together because one face number
// indexes both lists. Faces must be added before processBrush, which is what gives them points.
bool ConvexBrush::addPlane(const PlaneF& plane)
{
   OptimizedPolyList::Poly poly;
   poly.plane = S32(mFaces.addPlane(plane));
   poly.object = nullptr;
   poly.material = 0;
   poly.vertexStart = 0;
   poly.vertexCount = 0;
   poly.surfaceId = 0;
   // A negative start means the face has no second-texture records; debugRenderFace tests for it.
   poly.texGenStart = -1;
   mFaces.mPolyList.push_back(poly);

   FaceInfo info;
   info.texture = StringTable->insert("");
   // The default mapping is s = x + 1 and t = z + 1 in brush space.
   info.texGen[0].set(1, 0, 0, 1);
   info.texGen[1].set(0, 0, 1, 1);
   info.texScale[0] = info.texScale[1] = 1.0f;
   info.userValues[0] = 0.0f;
   info.userValues[1] = info.userValues[2] = 1.0f;
   mFaceInfoList.push_back(info);
   return true;
}

bool ConvexBrush::addPlane(const PlaneF& plane, const Point4F& texGenS, const Point4F& texGenT,
                           F32 scaleS, F32 scaleT)
{
   return addPlane(plane, texGenS, texGenT, scaleS, scaleT, "");
}

bool ConvexBrush::addPlane(const PlaneF& plane, const Point4F& texGenS, const Point4F& texGenT,
                           F32 scaleS, F32 scaleT, const char* texture)
{
   // The short overload creates both records with defaults, and the longer ones then overwrite the
   // entry they find last in the list, so nothing may be appended in between.
   addPlane(plane);
   FaceInfo& info = mFaceInfoList.last();
   info.texGen[0] = texGenS;
   info.texGen[1] = texGenT;
   info.texScale[0] = scaleS;
   info.texScale[1] = scaleT;
   info.texture = StringTable->insert(texture);
   return true;
}

bool ConvexBrush::addPlane(const PlaneF& plane, const Point4F& texGenS, const Point4F& texGenT,
                           F32 scaleS, F32 scaleT, const char* texture, U32 material)
{
   addPlane(plane, texGenS, texGenT, scaleS, scaleT, texture);
   mFaces.mPolyList.last().material = S32(material);
   return true;
}

// Dividing n . p + d = 0 by s keeps the points on their planes while the normals stay as they are:
// with s = 2, a corner at x = 8 moves to 4 and its plane's d goes from -8 to -4. s must not be
// zero. The current geometry is rescaled on each call, so passing 2 twice shrinks it by 4.
void ConvexBrush::setScale(F32 s)
{
   mBrushScale = s;
   const F32 inv = 1.0f / s;
   for (Point3F& p : mFaces.mPointList)
      p.mul(inv);
   for (PlaneF& plane : mFaces.mPlaneList)
      plane.d /= s;
   computeBounds();
}

void ConvexBrush::setStatus(Status status, const char* text)
{
   mStatus = status;
   // The text goes through the string table instead of being kept as a raw pointer, because
   // processBrush passes a message held in a local buffer.
   mStatusText = StringTable->insert(text);
}

void ConvexBrush::processBrush()
{
   // A status set earlier, such as Malformed from the map reader, is kept. The test also stops a
   // second run from appending to the index and edge lists, which the stages below do not clear.
   if (mStatus != Unprocessed)
      return;

   const U32 planeCount = mFaces.mPlaneList.size();
   // This counts planes after welding, not faces added. Four is the least that can close a volume,
   // as in a tetrahedron.
   if (planeCount < 4)
   {
      char buf[512];
      Platform::sprintf(buf, sizeof(buf),
                        "This brush only has %d planes which is insufficent to create a convex "
                        "volume. Possibly a badly formatted .map?",
                        S32(planeCount));
      setStatus(ShortPlanes, buf);
      return;
   }

   buildFaces();
   // Duplicate planes end up here too: 7 faces on 6 distinct planes leave the last face without
   // points.
   for (const OptimizedPolyList::Poly& face : mFaces.mPolyList)
      if (face.vertexCount < 3)
      {
         setStatus(BadFaces, "There are bad faces on this brush. This is most likely caused by "
                             "a flat or non-volumetric brush.");
         return;
      }

   if (!windFaces())
   {
      setStatus(BadWinding, "Unable to generate windings for some of the faces. This is often "
                            "caused by having brushes that are too thin.");
      return;
   }

   buildEdges();
   // checkEdges has already set the status when it fails. The mesh built so far stays, but the
   // bounds are not updated.
   if (!checkEdges())
      return;
   computeBounds();
   if (mStatus == Unprocessed)
      mStatus = Good;
}

// Tries each set of three planes once and keeps the meeting points that lie outside no plane. A
// cube has 20 such sets: 12 contain an opposite pair and never meet, and the other 8 give the
// corners. The planes are compared with each other four levels deep, so the cost climbs steeply
// with their number.
void ConvexBrush::buildFaces()
{
   const Vector<PlaneF>& planes = mFaces.mPlaneList;
   const U32 planeCount = planes.size();
   Vector<Vector<U32>> planePoints;
   planePoints.setSize(planeCount);

   for (U32 i = 0; i < planeCount; i++)
      for (U32 j = i + 1; j < planeCount; j++)
         for (U32 k = j + 1; k < planeCount; k++)
         {
            Point3D corner;
            if (!intersectPlanes(planes[i], planes[j], planes[k], &corner))
               continue;
            // Narrowed to single precision before the test, so that the point tested is the point
            // stored.
            const Point3F p = corner.toPoint3F();
            bool outside = false;
            // The three planes that made the corner are tested as well; the tolerance of whichSide
            // has to absorb the rounding on them.
            for (U32 n = 0; n < planeCount && !outside; n++)
               outside = planes[n].whichSide(p) == PlaneF::Front;
            if (outside)
               continue;
            // When more than three planes meet in one corner, several sets give the same point. At
            // the tip of a four-sided pyramid four sets do; addPoint welds them to one index and
            // push_back_unique keeps that index from being listed twice in a face.
            const U32 index = mFaces.addPoint(p);
            planePoints[i].push_back_unique(index);
            planePoints[j].push_back_unique(index);
            planePoints[k].push_back_unique(index);
         }

   // Face n takes the points of plane n; a face beyond the welded planes gets none.
   for (U32 n = 0; n < mFaces.mPolyList.size(); n++)
   {
      OptimizedPolyList::Poly& face = mFaces.mPolyList[n];
      face.vertexStart = mFaces.mIndexList.size();
      face.vertexCount = 0;
      if (n >= planeCount)
         continue;
      for (U32 index : planePoints[n])
         mFaces.mIndexList.push_back(index);
      face.vertexCount = planePoints[n].size();
   }
}

bool ConvexBrush::windFaces()
{
   Vector<U32> points, winding;
   for (U32 n = 0; n < mFaces.mPolyList.size(); n++)
   {
      const OptimizedPolyList::Poly& face = mFaces.mPolyList[n];
      points.clear();
      for (U32 k = 0; k < face.vertexCount; k++)
         points.push_back(mFaces.mIndexList[face.vertexStart + k]);
      if (!createWinding(points, facePlane(n), &winding))
         return false;
      // A successful winding holds the same indices in another order, so it fits back into the
      // face's own range and vertexStart stays valid.
      for (U32 k = 0; k < face.vertexCount; k++)
         mFaces.mIndexList[face.vertexStart + k] = winding[k];
   }
   return true;
}

// Walks round the centre of the points, starting from the last one, and picks the next by angle.
// The points must surround their centre, as the corners of a convex face do. winding is cleared
// before points is read, so the two must be different vectors.
bool ConvexBrush::createWinding(const Vector<U32>& points, const Point3F& normal,
                                Vector<U32>* winding)
{
   winding->clear();
   if (points.size() < 3)
      return false;

   const Vector<Point3F>& pos = mFaces.mPointList;
   Vector<U32> remaining = points;
   Point3F centre(0, 0, 0);
   for (U32 index : remaining)
      centre += pos[index];
   centre /= F32(remaining.size());
   const Point3F up = centre + normal;

   winding->push_back(remaining.last());
   remaining.pop_back();

   while (!remaining.empty())
   {
      // The next point is the one nearest in angle on the clockwise side of the current one.
      const Point3F& cur = pos[winding->last()];
      Point3F u = cur - centre;
      u.normalize();
      // This plane holds the current point and the face's axis through the centre, so a positive
      // distance means the clockwise half. A point straight across the centre lies on the plane
      // and is passed over for now.
      const PlaneF side(cur, centre, up);
      S32 best = -1;
      F32 bestDot = -1e10f;
      for (U32 i = 0; i < remaining.size(); i++)
      {
         const Point3F& q = pos[remaining[i]];
         if (side.distToPlane(q) < kOutside)
            continue;
         Point3F dir = q - centre;
         dir.normalize();
         // The dot is the cosine of the angle from the current point, so the largest wins. In a
         // regular hexagon the next corner gives 0.5 and the one after it -0.5.
         const F32 dot = mDot(dir, u);
         if (dot > bestDot)
         {
            bestDot = dot;
            best = S32(i);
         }
      }

      if (best >= 0)
      {
         winding->push_back(remaining[best]);
         remaining.erase(U32(best));
         continue;
      }
      // With a single point left the order is already settled, even if it falls within the
      // tolerance of the side plane.
      if (remaining.size() == 1)
      {
         winding->push_back(remaining[0]);
         return true;
      }

      Con::errorf("ConvexBrush::createWinding(): was unable to find the next winding point");
      for (U32 index : *winding)
         Con::printf("   point %d (%g, %g, %g)", S32(index), pos[index].x, pos[index].y,
                     pos[index].z);
      for (U32 index : remaining)
         Con::printf("   point %d (%g, %g, %g)", S32(index), pos[index].x, pos[index].y,
                     pos[index].z);
      return false;
   }
   return true;
}

void ConvexBrush::buildEdges()
{
   for (U32 n = 0; n < mFaces.mPolyList.size(); n++)
   {
      const OptimizedPolyList::Poly& face = mFaces.mPolyList[n];
      // The pointer stays valid through the loop because addEdge changes the edge list, not the
      // index list.
      const U32* idx = &mFaces.mIndexList[face.vertexStart];
      for (U32 k = 0; k < face.vertexCount; k++)
         addEdge(idx[k], idx[(k + 1) % face.vertexCount], S32(n));
   }
}

// Neighbouring faces run along their common edge in opposite directions, so the ends are sorted
// before the search. Face 0 with (5, 2) and face 3 with (2, 5) both find the edge {2, 5}, whose
// faces become {0, 3}.
void ConvexBrush::addEdge(U32 a, U32 b, S32 face)
{
   const S32 va = U16(a), vb = U16(b);
   const S32 lo = getMin(va, vb), hi = getMax(va, vb);

   U32 e = 0;
   while (e < mFaces.mEdgeList.size() &&
          !(mFaces.mEdgeList[e].vertex[0] == lo && mFaces.mEdgeList[e].vertex[1] == hi))
      e++;
   if (e == mFaces.mEdgeList.size())
      mFaces.mEdgeList.push_back({OptimizedPolyList::Edge::Unclassified, {lo, hi}, {-1, -1}});

   // A third face on one edge is ignored.
   OptimizedPolyList::Edge& edge = mFaces.mEdgeList[e];
   if (edge.face[0] == -1)
      edge.face[0] = face;
   else if (edge.face[1] == -1)
      edge.face[1] = face;
}

bool ConvexBrush::checkEdges()
{
   for (const OptimizedPolyList::Edge& edge : mFaces.mEdgeList)
      if (edge.face[1] == -1)
      {
         setStatus(Concave, "There are missing faces on this brush. This is caused by having "
                            "concave edges in the brush.");
         return false;
      }

   for (OptimizedPolyList::Edge& edge : mFaces.mEdgeList)
   {
      // A point of the first face off the edge must lie inside the second face's plane.
      const OptimizedPolyList::Poly& face0 = mFaces.mPolyList[edge.face[0]];
      S32 off = -1;
      for (U32 k = 0; k < face0.vertexCount && off < 0; k++)
      {
         const U32 index = mFaces.mIndexList[face0.vertexStart + k];
         if (S32(U16(index)) != edge.vertex[0] && S32(U16(index)) != edge.vertex[1])
            off = S32(index);
      }
      if (off < 0)
         continue;
      const F32 d = facePlane(edge.face[1]).distToPlane(mFaces.mPointList[off]);
      // On a unit cube, the far corners of the +x face lie 1 behind the +y plane, so their common
      // edge is convex. Faces that meet almost flat, with the chosen point less than 0.005 behind,
      // count as concave.
      if (d <= -kOutside)
         edge.kind = OptimizedPolyList::Edge::Convex;
      else
      {
         edge.kind = OptimizedPolyList::Edge::Concave;
         // The loop goes on after a concave edge so that the remaining edges get their kind as
         // well; the status carries the verdict to the return.
         setStatus(Concave, "Found some concave edges on this brush.");
      }
   }
   return mStatus != Concave;
}

void ConvexBrush::computeBounds()
{
   // Without points the old bounds stay, instead of the inverted box set below.
   if (mFaces.mPointList.empty())
      return;
   mBounds.min.set(1e10f, 1e10f, 1e10f);
   mBounds.max.set(-1e10f, -1e10f, -1e10f);
   for (const Point3F& p : mFaces.mPointList)
      mBounds.extend(p);
}

// Before processBrush there are no points, so this reports an error and answers false. A brush
// whose checks failed later can still be emitted, less the faces that are too small.
bool ConvexBrush::getPolyList(AbstractPolyList* list)
{
   if (mFaces.mPointList.empty() || mFaces.mPolyList.empty())
   {
      Con::errorf("ConvexBrush::getPolyList(): no verts or faces");
      return false;
   }

   PlaneTransformer planeTransformer;
   // The vertices below are moved by mTransform without mScale, so the planes are given a unit
   // scale to match.
   planeTransformer.set(mTransform, Point3F(1, 1, 1));
   for (U32 n = 0; n < mFaces.mPolyList.size(); n++)
   {
      const OptimizedPolyList::Poly& face = mFaces.mPolyList[n];
      if (face.vertexCount < 3)
      {
         Con::errorf("ConvexBrush::getPolyList(): ran into a face with less than 3 verts");
         continue;
      }
      list->begin(0, n);
      for (U32 k = 0; k < face.vertexCount; k++)
      {
         Point3F p = mFaces.mPointList[mFaces.mIndexList[face.vertexStart + k]];
         mTransform.mulP(p);
         list->vertex(list->addPoint(p));
      }
      PlaneF plane;
      planeTransformer.transform(facePlane(n), plane);
      list->planeByIndex(list->addPlane(plane));
      list->end();
   }
   return true;
}

// Clips the segment against one plane after another, moving enter forward and exit back until they
// pass each other or the planes run out. info is written on a hit and left alone otherwise.
bool ConvexBrush::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   if (mStatus == Deleted)
      return false;

   MatrixF worldToBrush = mTransform;
   worldToBrush.inverse();
   Point3F s, e;
   worldToBrush.mulP(start, &s);
   worldToBrush.mulP(end, &e);
   // The scale is undone after the transform, so no component of mScale may be zero. The mapping
   // is affine, so a fraction along the brush-space segment is the same fraction along the world
   // one.
   s.set(s.x / mScale.x, s.y / mScale.y, s.z / mScale.z);
   e.set(e.x / mScale.x, e.y / mScale.y, e.z / mScale.z);

   Fraction enter = {kCastStart, 1.0f};
   Fraction exit = {kCastEnd, 1.0f};
   S32 entryPlane = -1;
   const Vector<PlaneF>& planes = mFaces.mPlaneList;
   for (U32 i = 0; i < planes.size(); i++)
   {
      const F32 d1 = planes[i].distToPlane(s);
      const F32 d2 = planes[i].distToPlane(e);
      // Both ends are on one side. In front means the segment misses this plane's half-space and
      // so the brush; behind means this plane sets no limit.
      if (d1 * d2 > 0.0f)
      {
         if (d1 > 0.0f)
            return false;
         continue;
      }
      // A segment lying in the plane neither enters nor leaves through it. One that starts on
      // the plane enters at 0 when it goes inwards and leaves at 0 when it goes outwards.
      if (d1 == 0.0f && d2 == 0.0f)
         continue;
      // Distances of 3 and -1 give 3 / 4, the crossing's share of the way from start to end.
      const Fraction t = {mFabs(d1), mFabs(d1 - d2)};
      if (d1 > 0.0f || (d1 == 0.0f && d2 < 0.0f))
      {
         // enter starts at -0.01, so even a crossing at 0 replaces it and records a plane. On a
         // tie the earlier plane stays the entry plane.
         if (t.greaterThan(enter))
         {
            if (t.greaterThan(exit))
               return false;
            enter = t;
            entryPlane = S32(i);
         }
      }
      else if (t.lessThan(exit))
      {
         if (t.lessThan(enter))
            return false;
         exit = t;
      }
   }

   // No plane was crossed inwards, so the segment began inside the brush.
   if (entryPlane < 0)
      return false;
   if (info)
   {
      info->t = enter.value();
      info->normal = planes[entryPlane].getNormal();
      // entryPlane indexes the welded planes, so the face has to be looked up. If several faces
      // share the plane, the first one added supplies the material.
      for (const OptimizedPolyList::Poly& face : mFaces.mPolyList)
         if (face.plane == entryPlane)
         {
            info->material = U32(face.material);
            break;
         }
   }
   return true;
}
