/*
 * Finds the distance between two convex shapes by moving a simplex of up to four support-point
 * differences towards the origin. distance adds one difference per pass; closest, through
 * computeDet and valid, keeps the subset whose nearest point to the origin becomes the next v. The
 * cached det and dp tables carry over between passes, so a retained vertex must stay in its slot.
 * set has to attach both shapes before distance runs.
 */
#include "collision/gjk.h"

namespace
{
const F32 RelativeError = 1e-5f;
const F32 AbsoluteError = 0.001f;
const S32 MaxIterations = 15;
const S32 FullSimplex = 15;
} // namespace

S32 GjkCollisionState::iterations = 0;

GjkCollisionState::GjkCollisionState()
{
   for (S32 s = 0; s < 16; s++)
      for (S32 i = 0; i < 4; i++)
         det[s][i] = 0.0f;
   for (S32 i = 0; i < 4; i++)
      for (S32 j = 0; j < 4; j++)
         dp[i][j] = 0.0f;
}

void GjkCollisionState::swap()
{
   Convex* t = a;
   a = b;
   b = t;
   CollisionStateList* l = mStateNodeA;
   mStateNodeA = mStateNodeB;
   mStateNodeB = l;
   // v is a point of a minus a point of b, so exchanging the shapes reverses it.
   v.neg();
}

void GjkCollisionState::set(Convex* aConvex, Convex* bConvex, const MatrixF& a2w, const MatrixF& b2w)
{
   a = aConvex;
   b = bConvex;
   bits = 0;
   allBits = 0;
   reset(a2w, b2w);

   mStateNodeA = CollisionStateList::alloc();
   mStateNodeA->state = this;
   mStateNodeB = CollisionStateList::alloc();
   mStateNodeB->state = this;
}

void GjkCollisionState::reset(const MatrixF& a2w, const MatrixF& b2w)
{
   const Point3F zero(0.0f, 0.0f, 0.0f);
   Point3F pa;
   Point3F pb;
   a2w.mulP(a->support(zero), &pa);
   b2w.mulP(b->support(zero), &pb);
   v = pa - pb;
   dist = v.len();
}

bool GjkCollisionState::isRepeated(const Point3F& w) const
{
   for (S32 i = 0, bit = 1; i < 4; i++, bit <<= 1)
      if ((allBits & bit) && y[i].equal(w))
         return true;
   return false;
}

void GjkCollisionState::computeDet()
{
   const S32 n = last;
   for (S32 i = 0, bit = 1; i < 4; i++, bit <<= 1)
      if (bits & bit)
         dp[i][n] = dp[n][i] = mDot(y[i], y[n]);
   dp[n][n] = mDot(y[n], y[n]);
   det[lastBit][n] = 1.0f;

   for (S32 j = 0, sj = 1; j < 4; j++, sj <<= 1)
   {
      if (!(bits & sj))
         continue;
      const S32 s2 = sj | lastBit;
      // det[s][i] is the unnormalised weight of vertex i in subset s. For y[j] = (1, 1, 0) and
      // y[n] = (-3, 1, 0) the weights are 10 + 2 = 12 and 2 + 2 = 4, which puts the nearest point
      // at (0, 1, 0).
      det[s2][j] = dp[n][n] - dp[n][j];
      det[s2][n] = dp[j][j] - dp[j][n];
      for (S32 k = 0, sk = 1; k < j; k++, sk <<= 1)
      {
         if (!(bits & sk))
            continue;
         const S32 s3 = sk | s2;
         const S32 skn = sk | lastBit;
         const S32 skj = sk | sj;
         det[s3][k] = det[s2][j] * (dp[j][j] - dp[j][k]) + det[s2][n] * (dp[n][j] - dp[n][k]);
         det[s3][j] = det[skn][k] * (dp[k][k] - dp[k][j]) + det[skn][n] * (dp[n][k] - dp[n][j]);
         // The weights of the pair without the new vertex come from an earlier pass, when the
         // later of j and k was added.
         det[s3][n] = det[skj][j] * (dp[j][k] - dp[j][n]) + det[skj][k] * (dp[k][k] - dp[k][n]);
      }
   }

   if (allBits == FullSimplex)
   {
      det[15][0] = det[14][1] * (dp[1][1] - dp[1][0]) + det[14][2] * (dp[2][1] - dp[2][0]) +
                   det[14][3] * (dp[3][1] - dp[3][0]);
      det[15][1] = det[13][0] * (dp[0][0] - dp[0][1]) + det[13][2] * (dp[2][0] - dp[2][1]) +
                   det[13][3] * (dp[3][0] - dp[3][1]);
      det[15][2] = det[11][0] * (dp[0][0] - dp[0][2]) + det[11][1] * (dp[1][0] - dp[1][2]) +
                   det[11][3] * (dp[3][0] - dp[3][2]);
      det[15][3] = det[7][0] * (dp[0][0] - dp[0][3]) + det[7][1] * (dp[1][0] - dp[1][3]) +
                   det[7][2] * (dp[2][0] - dp[2][3]);
   }
}

// A subset is accepted when its own weights are all positive and no other current vertex would get
// a positive weight by joining.
bool GjkCollisionState::valid(S32 s) const
{
   for (S32 i = 0, bit = 1; i < 4; i++, bit <<= 1)
   {
      if (!(allBits & bit))
         continue;
      if (s & bit)
      {
         if (det[s][i] <= 0.0f)
            return false;
      }
      else if (det[s | bit][i] > 0.0f)
         return false;
   }
   return true;
}

Point3F GjkCollisionState::vectorOf(S32 s) const
{
   F32 sum = 0.0f;
   Point3F result(0.0f, 0.0f, 0.0f);
   for (S32 i = 0, bit = 1; i < 4; i++, bit <<= 1)
   {
      if (s & bit)
      {
         sum += det[s][i];
         result += y[i] * det[s][i];
      }
   }
   return result * (1.0f / sum);
}

bool GjkCollisionState::closest()
{
   computeDet();
   // Counting down finds the subsets of bits: with bits 5 it tries 5, 4 and 1 and skips 3 and 2.
   // The new vertex joins each candidate.
   for (S32 s = bits; s; s--)
   {
      if ((s & bits) == s && valid(s | lastBit))
      {
         bits = s | lastBit;
         // Four positive weights mean the origin is enclosed, so v keeps its old value and
         // distance stops.
         if (bits != FullSimplex)
            v = vectorOf(bits);
         return true;
      }
   }
   if (valid(lastBit))
   {
      bits = lastBit;
      v = y[last];
      return true;
   }
   return false;
}

F32 GjkCollisionState::distance(const MatrixF& a2w, const MatrixF& b2w, F32 dontCareDist, const MatrixF* w2a,
                                const MatrixF* w2b)
{
   iterations = 0;

   MatrixF ownW2a;
   MatrixF ownW2b;
   if (!w2a || !w2b)
   {
      ownW2a = a2w;
      ownW2a.inverse();
      ownW2b = b2w;
      ownW2b.inverse();
      w2a = &ownW2a;
      w2b = &ownW2b;
   }

   reset(a2w, b2w);
   F32 lower = 0.0f;
   bits = 0;
   allBits = 0;

   for (;;)
   {
      last = 0;
      lastBit = 1;
      while (bits & lastBit)
      {
         last++;
         lastBit <<= 1;
      }

      Point3F dirA;
      Point3F dirB;
      w2a->mulV(-v, &dirA);
      w2b->mulV(v, &dirB);
      p[last] = a->support(dirA);
      q[last] = b->support(dirB);

      Point3F pa;
      Point3F qb;
      a2w.mulP(p[last], &pa);
      b2w.mulP(q[last], &qb);
      const Point3F w = pa - qb;

      // Each pass yields a lower bound on the distance, and the maximum keeps the best so far.
      // Beyond dontCareDist that bound is returned, not the exact distance.
      lower = getMax(lower, mDot(v, w) / dist);
      if (lower > dontCareDist)
         return lower;
      if (mFabs(dist - lower) <= dist * RelativeError)
         return dist;

      iterations++;
      // Must precede the store into y[last]: allBits still covers the previous pass, including
      // vertices closest has dropped. Meeting one again means no further progress.
      if (isRepeated(w))
         return dist;
      if (iterations > MaxIterations)
         return dist;

      y[last] = w;
      allBits = bits | lastBit;
      if (!closest())
         return dist;

      dist = mSqrt(mDot(v, v));
      if (bits == FullSimplex || dist <= AbsoluteError)
      {
         if (bits == FullSimplex && lower <= 0.0f)
         {
            dist = 0.0f;
            return 0.0f;
         }
         return dist;
      }
   }
}
