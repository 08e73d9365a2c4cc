// The box's collision tests: segment entry and the separating-axis test against an oriented box.
#include "math/mBox.h"
#include "math/mMatrix.h"

bool Box3F::collideLine(const Point3F& start, const Point3F& end, F32* t, Point3F* normal) const
{
   F32 enter = 0.0f;
   F32 leave = 1.0f;
   normal->set(0.0f, 0.0f, 0.0f);
   for (U32 i = 0; i < 3; i++)
   {
      const F32 s = start[i], e = end[i], lo = min[i], hi = max[i];
      const F32 d = e - s;
      F32 a, b, side;
      if (e <= s)
      {
         // Moving toward -axis: enter through the max face.
         if (hi < e || s < lo)
            return false;
         a = (hi < s) ? (hi - s) / d : 0.0f;
         b = (lo <= e) ? 1.0f : (lo - s) / d;
         side = 1.0f;
      }
      else
      {
         if (hi < s || e < lo)
            return false;
         a = (s < lo) ? (lo - s) / d : 0.0f;
         b = (e <= hi) ? 1.0f : (hi - s) / d;
         side = -1.0f;
      }
      if (a > enter)
      {
         enter = a;
         normal->set(0.0f, 0.0f, 0.0f);
         (*normal)[i] = side;
      }
      leave = getMin(leave, b);
      if (leave < enter)
         return false;
   }
   *t = enter;
   return true;
}

bool Box3F::collideLine(const Point3F& start, const Point3F& end) const
{
   F32 t;
   Point3F normal;
   return collideLine(start, end, &t, &normal);
}

bool Box3F::collideOrientedBox(const Point3F& bRadii, const MatrixF& toA) const
{
   const Point3F aCenter = getCenter();
   const Point3F aRadii = (max - min) * 0.5f;
   // The other box's centre relative to this one, and its axes (the matrix's columns).
   const Point3F t = toA.getPosition() - aCenter;
   F32 r[3][3], absR[3][3];
   for (U32 i = 0; i < 3; i++)
      for (U32 j = 0; j < 3; j++)
      {
         r[i][j] = toA(i, j);
         absR[i][j] = mFabs(r[i][j]);
      }

   // This box's axes.
   for (U32 i = 0; i < 3; i++)
   {
      const F32 ra = aRadii[i];
      const F32 rb = bRadii[0] * absR[i][0] + bRadii[1] * absR[i][1] + bRadii[2] * absR[i][2];
      if (mFabs(t[i]) > ra + rb)
         return false;
   }
   // The other box's axes.
   for (U32 j = 0; j < 3; j++)
   {
      const F32 ra = aRadii[0] * absR[0][j] + aRadii[1] * absR[1][j] + aRadii[2] * absR[2][j];
      const F32 rb = bRadii[j];
      const F32 dist = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
      if (mFabs(dist) > ra + rb)
         return false;
   }
   // The nine cross products of an axis of this box with an axis of the other.
   for (U32 i = 0; i < 3; i++)
   {
      const U32 i1 = (i + 1) % 3, i2 = (i + 2) % 3;
      for (U32 j = 0; j < 3; j++)
      {
         const U32 j1 = (j + 1) % 3, j2 = (j + 2) % 3;
         const F32 ra = aRadii[i1] * absR[i2][j] + aRadii[i2] * absR[i1][j];
         const F32 rb = bRadii[j1] * absR[i][j2] + bRadii[j2] * absR[i][j1];
         const F32 dist = t[i2] * r[i1][j] - t[i1] * r[i2][j];
         if (mFabs(dist) > ra + rb)
            return false;
      }
   }
   return true;
}
