// Interior zones and portals for rendering and scoping: which zones are seen from a point
// through the portals (the scoping flood, which narrows a set of planes through each portal),
// and for a render pass each visible zone's screen rectangle, found by projecting every portal
// and intersecting it with the rectangle through which its zone is seen, turned into a narrowed
// frustum and a viewport of whole pixels.
//
// Both traversals keep the zones of the current path on a stack of at most MaxZoneDepth, never
// follow a portal back into a zone on it, and stop after ZoneVisitBudget zone visits per call,
// so cycles and long chains of portals end. Temporary rectangles come from the frame allocator.
#include "interior/interior.h"

#include "console/console.h"
#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "interior/csgPlane.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sceneGraph/sgUtil.h"

#include <cmath>

namespace
{
const F32 SideEpsilon = 0.005f;
/// Clip-space w at or below which a point lies at the eye: its fan covers the whole rectangle.
const F32 MinClipW = 1e-6f;

/// A screen rectangle in frustum units on the near plane.
struct FrustumRect
{
   F64 x, y, width, height;
};

/// The zone on the other side of a portal from the zone.
U32 otherZone(const Interior::Portal& portal, U32 zone)
{
   return zone == portal.zoneFront ? portal.zoneBack : portal.zoneFront;
}

/// Whether the side of the portal plane the point is on faces out of the zone: 1 it does,
/// 0 the point is on the plane, -1 it faces into the zone.
S32 facingOut(const Interior& interior, const Interior::Portal& portal, U32 zone, const Point3F& point)
{
   const F32 d = interior.getPlane(portal.planeIndex).distToPlane(point);
   S32 side = d >= SideEpsilon ? 1 : (d <= -SideEpsilon ? -1 : 0);
   if (portal.planeIndex & Interior::PlaneFlip)
      side = -side;
   return zone == portal.zoneFront ? side : -side;
}

/// Copies one fan of a portal into the buffer; its point count.
U32 copyFan(const Interior& interior, const Interior::WindingIndex& fan, Point3F* points)
{
   for (U32 i = 0; i < fan.windingCount; i++)
      points[i] = interior.mPoints[interior.mWindings[fan.windingStart + i]].point;
   return fan.windingCount;
}

/// The zone traversals' shared bookkeeping: the path's zone stack and the visit budget.
struct ZonePath
{
   U32* stack;
   U32& depth;
   U32& visits;

   bool onPath(U32 zone) const
   {
      for (U32 i = 0; i < depth; i++)
         if (stack[i] == zone)
            return true;
      return false;
   }
   /// Counts a visit; false once the budget is spent.
   bool visit()
   {
      return ++visits <= Interior::ZoneVisitBudget;
   }
   /// No visit is made once the budget is spent.
   bool spent() const { return visits > Interior::ZoneVisitBudget; }
   bool canPush() const { return depth < Interior::MaxZoneDepth; }
   void push(U32 zone) { stack[depth++] = zone; }
   void pop() { depth--; }

   /// Calls step(portal, other zone, side) for each portal of the zone that leads to a zone off
   /// the path with room to push it and that the eye sees from its outer side (side 1) or lies
   /// on (side 0), while the budget lasts. A step answering false ends the walk.
   template <class Step>
   void forEachPortalOut(const Interior& interior, U32 zone, const Point3F& eye, Step&& step)
   {
      const Interior::Zone& z = interior.mZones[zone];
      for (U32 i = 0; i < z.portalCount && !spent(); i++)
      {
         const Interior::Portal& portal = interior.mPortals[interior.mZonePortalList[z.portalStart + i]];
         const U32 other = otherZone(portal, zone);
         if (other == zone || onPath(other) || !canPush())
            continue;
         const S32 out = facingOut(interior, portal, zone, eye);
         if (out >= 0 && !step(portal, other, out))
            return;
      }
   }
};
} // namespace

// ---- Scoping: the zones seen from a point -----------------------------------------------------

namespace
{
/// The scoping flood: a list of planes and of (start, count) ranges of it, the last range
/// bounding what the eye sees through the portals of the current path.
struct VisibilityFlood
{
   VisibilityFlood(const Interior& i, const Point3F& e, U8* f, const ZonePath& p) : interior(i), eye(e), flags(f), path(p)
   {
   }

   const Interior& interior;
   const Point3F& eye;
   U8* flags;
   ZonePath path;
   PlaneF planes[Interior::MaxVisibilityPlanes];
   U32 planeCount = 0;

   void flood(U32 zone, U32 rangeStart, U32 rangeCount);
};

void VisibilityFlood::flood(U32 zone, U32 rangeStart, U32 rangeCount)
{
   flags[zone] = 1;
   if (!path.visit())
      return;
   path.forEachPortalOut(interior, zone, eye, [&](const Interior::Portal& portal, U32 other, S32 out) {
      path.push(zone);
      if (out == 0)
      {
         // On the portal plane the eye sees through it as through the current range.
         if (planeCount + rangeCount <= Interior::MaxVisibilityPlanes)
         {
            for (U32 p = 0; p < rangeCount; p++)
               planes[planeCount + p] = planes[rangeStart + p];
            planeCount += rangeCount;
            flood(other, planeCount - rangeCount, rangeCount);
            planeCount -= rangeCount;
         }
      }
      else
      {
         const bool backZone = zone != portal.zoneFront;
         for (U32 f = 0; f < portal.triFanCount && !path.spent(); f++)
         {
            Point3F points[CSGPlane::MaxClipPoints];
            U32 count = copyFan(interior, interior.mWindingRuns[portal.triFanStart + f], points);
            for (U32 p = 0; p < rangeCount && count; p++)
               CSGPlane::clipWindingToPlaneFront(planes[rangeStart + p], points, count);
            if (!count || planeCount + count > Interior::MaxVisibilityPlanes)
               continue;
            // One plane through the eye and each edge, facing into the cone through the fan.
            const U32 start = planeCount;
            for (U32 k = 0; k < count; k++)
            {
               PlaneF& plane = planes[planeCount++];
               plane.set(eye, points[(k + 1) % count], points[k]);
               if (backZone)
                  plane.neg();
            }
            flood(other, start, count);
            planeCount = start;
         }
      }
      path.pop();
      return true;
   });
}
} // namespace

bool Interior::setupZoneVisibility(S32 startZone, const Point3F& eye, U8* flags) const
{
   if (startZone == -1)
   {
      for (U32 z = 0; z < mZones.size(); z++)
         flags[z] = 1;
      return true;
   }
   if (startZone < 0 || U32(startZone) >= mZones.size())
   {
      Con::errorf("Interior::setupZoneVisibility: zone %d of %d", startZone, S32(mZones.size()));
      return false;
   }
   U32 stack[MaxZoneDepth];
   U32 depth = 0, visits = 0;
   // The planes are large: the flood lives in the frame allocator.
   FrameAllocatorMarker scratch;
   void* memory = scratch.alloc(U32(sizeof(VisibilityFlood)));
   if (!memory)
      return false;
   VisibilityFlood* flood = new (memory) VisibilityFlood(*this, eye, flags, ZonePath{stack, depth, visits});
   flood->flood(U32(startZone), 0, 0);
   if (visits > ZoneVisitBudget)
      Con::warnf("Interior::setupZoneVisibility: stopped after %d zone visits", S32(ZoneVisitBudget));
   return mZones.empty() ? false : flags[0] != 0;
}

// ---- Rendering: the zones' rectangles, frusta and viewports -----------------------------------

bool Interior::isZoneRendered(const RenderInfo& info, U32 zone) const
{
   if (!info.state)
      return false;
   auto sceneZone = [&](U32 index) {
      return index < info.state->getNumZoneStates() && info.state->getZoneState(index).render;
   };
   if (zone == 0)
      return sceneZone(info.zoneStateIndex);
   if (info.kind == RenderInfo::ScenePass)
      return sceneZone(info.baseZone + zone - 1);
   return zone < smRenderState.portalInfo.size() && smRenderState.portalInfo[zone].render;
}

namespace
{
/// The frustum and viewport that a pass seen through a zone state (or the state's base view)
/// starts from.
void takeStartView(SceneState* state, S32 zoneState, bool useBase, Interior::RenderState& rs)
{
   const bool base = useBase || zoneState < 0 || U32(zoneState) >= state->getNumZoneStates();
   const ZoneState& view = base ? state->getBaseZoneState() : state->getZoneState(U32(zoneState));
   for (U32 i = 0; i < 4; i++)
      rs.frustum[i] = view.frustum[i];
   rs.frustum[4] = state->getNearPlane();
   rs.frustum[5] = state->getFarPlane();
   rs.viewport = view.viewport;
}

/// The object-to-clip matrix and the object-space camera of the interior placed by the
/// transform and scale under the current modelview, with the stored frustum's projection.
void setupTransforms(const MatrixF& transform, const Point3F& scale, Interior::RenderState& rs)
{
   const F64* f = rs.frustum;
   F64 saved[6];
   dglGetFrustum(&saved[0], &saved[1], &saved[2], &saved[3], &saved[4], &saved[5]);
   const bool ortho = dglIsOrtho();
   MatrixF projection;
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glLoadIdentity();
   dglSetFrustum(f[0], f[1], f[2], f[3], f[4], f[5], ortho);
   dglGetProjection(&projection);
   // The drawing layer keeps the frustum it was last given: give it its own back.
   glLoadIdentity();
   dglSetFrustum(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5], ortho);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);

   MatrixF modelview;
   dglGetModelview(&modelview);
   modelview.mul(transform);
   modelview.scale(scale);
   rs.objectToClip = projection;
   rs.objectToClip.mul(modelview);
   rs.cameraTransform = modelview;
   rs.cameraTransform.inverse();
   rs.cameraPoint = rs.cameraTransform.getPosition();
}

/// The pixel-aligned frustum and viewport of a zone seen through its rectangle.
void zoneView(const Interior::ZoneRect& zr, const Interior::RenderState& rs, Interior::PortalRenderInfo& info)
{
   const F64 L = rs.frustum[0], R = rs.frustum[1], B = rs.frustum[2], T = rs.frustum[3];
   const F64 vx = rs.viewport.point.x, vy = rs.viewport.point.y;
   const F64 vw = rs.viewport.extent.x, vh = rs.viewport.extent.y;
   F64 l = zr.x, r = zr.x + zr.width, b = zr.y, t = zr.y + zr.height;

   const F64 e0 = vx + vw * (l - L) / (R - L);
   const F64 e1 = vx + vw - vw * (R - r) / (R - L);
   const F64 p0 = getMax(std::floor(e0), vx);
   F64 p1 = getMin(std::ceil(e1), vx + vw);
   if (p1 - p0 <= 1)
      p1 = p0 + 1;
   const F64 w = vw > 0 ? (r - l) / vw : 0;
   l -= (e0 - p0) * w;
   r += (p1 - e1) * w;

   // Rows are counted from the top.
   const F64 f0 = vy + vh * (T - t) / (T - B);
   const F64 f1 = vy + vh - vh * (b - B) / (T - B);
   const F64 q0 = getMax(std::floor(f0), vy);
   F64 q1 = getMin(std::ceil(f1), vy + vh);
   if (q1 - q0 <= 1)
      q1 = q0 + 1;
   const F64 h = vh > 0 ? (t - b) / vh : 0;
   t += (f0 - q0) * h;
   b -= (q1 - f1) * h;

   info.render = true;
   info.frustum[0] = l;
   info.frustum[1] = r;
   info.frustum[2] = b;
   info.frustum[3] = t;
   info.viewport.point.set(S32(p0), S32(q0));
   info.viewport.extent.set(S32(p1 - p0), S32(q1 - q0));
}

/// The render traversal over the zones: each visible zone's rectangle grows to the union of
/// the rectangles it is seen through.
struct RectTraversal
{
   const Interior& interior;
   Interior::RenderState& rs;
   ZonePath path;

   void traverse(U32 zone, const FrustumRect* rects, U32 count);
   /// The fan's screen rectangle in normalized device coordinates; false when nothing of it is
   /// inside the frustum.
   bool projectFan(const Interior::WindingIndex& fan, F64 ndc[4]) const;
};

bool RectTraversal::projectFan(const Interior::WindingIndex& fan, F64 ndc[4]) const
{
   Point3F points[CSGPlane::MaxClipPoints];
   U32 count = copyFan(interior, fan, points);
   for (U32 p = 0; p < 5 && count; p++)
      CSGPlane::clipWindingToPlaneFront(rs.frustumPlanes[p], points, count);
   if (!count)
      return false;
   F64 minX = 1e10, minY = 1e10, maxX = -1e10, maxY = -1e10;
   for (U32 i = 0; i < count; i++)
   {
      Point4F clip(points[i].x, points[i].y, points[i].z, 1.0f);
      rs.objectToClip.mul(clip);
      if (clip.w <= MinClipW)
      {
         // A point at the eye: the portal fills the view.
         minX = minY = -1;
         maxX = maxY = 1;
         break;
      }
      const F64 x = F64(clip.x) / clip.w, y = F64(clip.y) / clip.w;
      minX = getMin(minX, x);
      minY = getMin(minY, y);
      maxX = getMax(maxX, x);
      maxY = getMax(maxY, y);
   }
   ndc[0] = getMax(minX, -1.0);
   ndc[1] = getMax(minY, -1.0);
   ndc[2] = getMin(maxX, 1.0);
   ndc[3] = getMin(maxY, 1.0);
   return true;
}

void RectTraversal::traverse(U32 zone, const FrustumRect* rects, U32 count)
{
   Interior::ZoneRect& zr = rs.zoneRects[zone];
   F64 x0 = 1e10, y0 = 1e10, x1 = -1e10, y1 = -1e10;
   for (U32 i = 0; i < count; i++)
   {
      x0 = getMin(x0, rects[i].x);
      y0 = getMin(y0, rects[i].y);
      x1 = getMax(x1, rects[i].x + rects[i].width);
      y1 = getMax(y1, rects[i].y + rects[i].height);
   }
   if (zr.valid)
   {
      x0 = getMin(x0, zr.x);
      y0 = getMin(y0, zr.y);
      x1 = getMax(x1, zr.x + zr.width);
      y1 = getMax(y1, zr.y + zr.height);
   }
   zr.x = x0;
   zr.y = y0;
   zr.width = x1 - x0;
   zr.height = y1 - y0;
   zr.valid = true;
   if (!path.visit())
      return;

   const F64 L = rs.frustum[0], R = rs.frustum[1], B = rs.frustum[2], T = rs.frustum[3];
   path.forEachPortalOut(interior, zone, rs.cameraPoint, [&](const Interior::Portal& portal, U32 other, S32 out) {
      FrameAllocatorMarker scratch;
      const U32 room = out == 0 ? count : count * portal.triFanCount;
      FrustumRect* kept = static_cast<FrustumRect*>(scratch.alloc(U32(sizeof(FrustumRect)) * getMax(room, 1u)));
      if (!kept)
         return false;
      U32 keptCount = 0;
      if (out == 0)
      {
         for (U32 r = 0; r < count; r++)
            kept[keptCount++] = rects[r];
      }
      else
         for (U32 f = 0; f < portal.triFanCount; f++)
         {
            F64 ndc[4];
            if (!projectFan(interior.mWindingRuns[portal.triFanStart + f], ndc))
               continue;
            const F64 px0 = L + (R - L) * (ndc[0] + 1) / 2, px1 = L + (R - L) * (ndc[2] + 1) / 2;
            const F64 py0 = B + (T - B) * (ndc[1] + 1) / 2, py1 = B + (T - B) * (ndc[3] + 1) / 2;
            for (U32 r = 0; r < count; r++)
            {
               const F64 x = getMax(px0, rects[r].x), y = getMax(py0, rects[r].y);
               const F64 width = getMin(px1, rects[r].x + rects[r].width) - x;
               const F64 height = getMin(py1, rects[r].y + rects[r].height) - y;
               if (width > 0 && height > 0)
                  kept[keptCount++] = {x, y, width, height};
            }
         }
      if (!keptCount)
         return true;
      path.push(zone);
      traverse(other, kept, keptCount);
      path.pop();
      return true;
   });
}
} // namespace

void Interior::prepZoneRects(S32 startZone, bool flipped)
{
   RenderState& rs = smRenderState;
   rs.zoneVisits = 0;
   rs.zoneStackDepth = 0;
   const U32 zones = mZones.size();
   rs.portalInfo.setSize(zones);
   rs.zoneRects.setSize(zones);
   if (startZone == -1)
   {
      for (PortalRenderInfo& info : rs.portalInfo)
      {
         info.render = true;
         for (U32 i = 0; i < 4; i++)
            info.frustum[i] = rs.frustum[i];
         info.viewport = rs.viewport;
      }
      return;
   }
   for (U32 z = 0; z < zones; z++)
   {
      rs.zoneRects[z] = ZoneRect();
      rs.portalInfo[z] = PortalRenderInfo();
   }
   if (startZone < 0 || U32(startZone) >= zones)
      return;

   SGUtil::buildFrustumPlanes(rs.frustum, rs.cameraTransform, rs.cameraPoint, rs.frustumPlanes[0],
                              rs.frustumPlanes[1], rs.frustumPlanes[2], rs.frustumPlanes[3], rs.frustumPlanes[4]);
   if (flipped)
      for (U32 p = 1; p < 5; p++)
         rs.frustumPlanes[p].neg();

   const FrustumRect full = {rs.frustum[0], rs.frustum[2], rs.frustum[1] - rs.frustum[0], rs.frustum[3] - rs.frustum[2]};
   RectTraversal traversal{*this, rs, ZonePath{rs.zoneStack, rs.zoneStackDepth, rs.zoneVisits}};
   traversal.traverse(U32(startZone), &full, 1);
   if (rs.zoneVisits > ZoneVisitBudget)
      Con::warnf("Interior::prepZoneRects: stopped after %d zone visits", S32(ZoneVisitBudget));

   for (U32 z = 0; z < zones; z++)
      if (rs.zoneRects[z].valid)
         zoneView(rs.zoneRects[z], rs, rs.portalInfo[z]);
}

bool Interior::setupRenderState(SceneState* state, S32 sourceZoneState, S32 startZone, S32 baseZoneNumber,
                                const MatrixF& transform, const Point3F& scale, bool updateBase, bool baseOnly,
                                bool flipped)
{
   RenderState& rs = smRenderState;
   takeStartView(state, sourceZoneState, updateBase || baseOnly, rs);
   setupTransforms(transform, scale, rs);
   prepZoneRects(startZone, flipped);

   for (U32 z = 1; z < rs.portalInfo.size(); z++)
   {
      const S32 zone = baseZoneNumber + S32(z) - 1;
      if (zone < 0 || U32(zone) >= state->getNumZoneStates())
         continue;
      ZoneState& target = state->getZoneState(U32(zone));
      const PortalRenderInfo& info = rs.portalInfo[z];
      target.render = info.render;
      if (!info.render)
         continue;
      for (U32 i = 0; i < 4; i++)
         target.frustum[i] = info.frustum[i];
      target.viewport = info.viewport;
      target.clipPlanesSet = false;
   }
   const bool outside = !rs.portalInfo.empty() && rs.portalInfo[0].render;
   if (updateBase && outside)
   {
      ZoneState& base = state->getBaseZoneState();
      for (U32 i = 0; i < 4; i++)
         base.frustum[i] = rs.portalInfo[0].frustum[i];
      base.viewport = rs.portalInfo[0].viewport;
      base.clipPlanesSet = false;
   }
   return outside;
}

void Interior::setupRenderStateForZone(SceneState* state, S32 zoneStateIndex, S32 startZone,
                                       const MatrixF& transform, const Point3F& scale, bool flipped)
{
   RenderState& rs = smRenderState;
   takeStartView(state, zoneStateIndex, false, rs);
   setupTransforms(transform, scale, rs);
   prepZoneRects(startZone, flipped);
}
