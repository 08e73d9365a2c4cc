#include "interior/interiorInstance.h"

#include "math/mMathFn.h"

namespace
{
const U32 InteriorObjectType = 8;

/// The three vertex indices of strip triangle i, keeping the strip's winding.
void stripTriangle(U32 i, U32 idx[3])
{
   if (i & 1)
   {
      idx[0] = i + 1;
      idx[1] = i;
      idx[2] = i + 2;
   }
   else
   {
      idx[0] = i;
      idx[1] = i + 1;
      idx[2] = i + 2;
   }
}

ColorF vertexColor(const InteriorInstance::Surface& surface, U32 index)
{
   if (index >= surface.vertexColors.size())
      return ColorF(1, 1, 1, 1);
   const ColorI& c = surface.vertexColors[index];
   return ColorF(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 1.0f);
}
} // namespace

InteriorInstance::InteriorInstance()
{
   mTypeMask |= InteriorObjectType;
}

Vector<InteriorInstance::Surface>& InteriorInstance::getSurfaces(U32 detail)
{
   while (mDetails.size() <= detail)
      mDetails.push_back(Vector<Surface>());
   return mDetails[detail];
}

void InteriorInstance::resetObjectBox()
{
   bool first = true;
   for (const Surface& surface : getSurfaces(0))
      for (const Point3F& p : surface.strip)
      {
         if (first)
            mObjectBox.set(p, p);
         else
            mObjectBox.extend(p);
         first = false;
      }
   resetWorldBox();
}

bool InteriorInstance::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   const Vector<Surface>& surfaces = getSurfaces(0);
   F32 best = 2.0f;
   for (U32 s = 0; s < surfaces.size(); s++)
   {
      const Surface& surface = surfaces[s];
      const F32 ds = surface.plane.distToPlane(start), de = surface.plane.distToPlane(end);
      if ((ds > 0) == (de > 0) || ds == de)
         continue;
      const F32 t = ds / (ds - de);
      if (t >= best)
         continue;
      const Point3F hit = start + (end - start) * t;
      ColorF unused;
      if (!sampleSurface(S32(s), hit, &unused))
         continue;
      best = t;
      info->t = t;
      info->normal = surface.plane.getNormal();
      info->face = S32(s);
      info->object = this;
   }
   return best <= 1.0f;
}

bool InteriorInstance::getLightingAmbientColor(ColorF* color)
{
   color->set(1, 1, 1, 1);
   return true;
}

bool InteriorInstance::sampleSurface(S32 surfaceIndex, const Point3F& point, ColorF* color) const
{
   if (mDetails.empty() || surfaceIndex < 0 || U32(surfaceIndex) >= mDetails[0].size())
      return false;
   const Surface& surface = mDetails[0][surfaceIndex];
   if (surface.strip.size() < 3)
      return false;
   const Point3F& normal = surface.plane.getNormal();
   for (U32 i = 0; i + 2 < surface.strip.size(); i++)
   {
      U32 idx[3];
      stripTriangle(i, idx);
      bool inside = true;
      for (U32 e = 0; e < 3 && inside; e++)
      {
         const Point3F& a = surface.strip[idx[e]];
         const Point3F& b = surface.strip[idx[(e + 1) % 3]];
         inside = mDot(mCross(point - a, b - a), normal) >= 0.0f;
      }
      if (!inside)
         continue;

      // Drop the axis the plane faces most, and solve each channel's plane over the other two.
      U32 u = 1, v = 2;
      F32 largest = mFabs(normal.x);
      if (mFabs(normal.y) >= largest)
      {
         largest = mFabs(normal.y);
         u = 0;
         v = 2;
      }
      if (mFabs(normal.z) >= largest)
      {
         u = 0;
         v = 1;
      }
      const Point3F& p0 = surface.strip[idx[0]];
      const Point3F& p1 = surface.strip[idx[1]];
      const Point3F& p2 = surface.strip[idx[2]];
      const F32 x1 = p1[u] - p0[u], y1 = p1[v] - p0[v];
      const F32 x2 = p2[u] - p0[u], y2 = p2[v] - p0[v];
      const F32 det = x1 * y2 - x2 * y1;
      if (det == 0.0f)
         return false;
      const F32 px = point[u] - p0[u], py = point[v] - p0[v];
      const F32 b1 = (px * y2 - x2 * py) / det;
      const F32 b2 = (x1 * py - px * y1) / det;
      const ColorF c0 = vertexColor(surface, idx[0]), c1 = vertexColor(surface, idx[1]),
                   c2 = vertexColor(surface, idx[2]);
      auto channel = [&](F32 a, F32 b, F32 c) { return mClampF(a + (b - a) * b1 + (c - a) * b2, 0.0f, 1.0f); };
      color->set(channel(c0.red, c1.red, c2.red), channel(c0.green, c1.green, c2.green),
                 channel(c0.blue, c1.blue, c2.blue), 1.0f);
      return true;
   }
   return false;
}
