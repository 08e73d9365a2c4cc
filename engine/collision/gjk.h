// GjkCollisionState: the pair state the convex lists create for every nearby pair. It finds the
// distance between two convexes from their support functions alone (Gilbert-Johnson-Keerthi
// with Johnson's distance sub-algorithm) and leaves the distance and the separating vector in
// the state. Each convex works in its own object space; support points are carried between
// spaces with the matrices the caller gives. Every intermediate lives in the state's fixed
// arrays, so a query allocates nothing; only the determinants that involve the newest point are
// recomputed per iteration.
#pragma once

#include "collision/convex.h"

class GjkCollisionState : public CollisionState
{
public:
   /// Iterations of the current distance call, for diagnostics.
   static S32 iterations;

   GjkCollisionState();

   /// Exchanges the convexes and their nodes and negates v; the simplex is not touched, every
   /// distance call starts afresh.
   void swap() override;
   /// Stores the pair, takes the initial vector and takes the two state-list nodes; the caller
   /// links them into a's and b's state lists.
   void set(Convex* a, Convex* b, const MatrixF& a2w, const MatrixF& b2w) override;
   F32 distance(const MatrixF& a2w, const MatrixF& b2w, F32 dontCareDist, const MatrixF* w2a = nullptr,
                const MatrixF* w2b = nullptr) override;

private:
   /// v = the world vector between the supports of the zero direction; dist = |v|.
   void reset(const MatrixF& a2w, const MatrixF& b2w);
   /// Johnson's sub-algorithm: the smallest sub-simplex holding the newest point whose affine
   /// hull's closest point to the origin lies inside it. False when none qualifies.
   bool closest();
   void computeDet();
   bool valid(S32 s) const;
   Point3F vectorOf(S32 s) const;
   bool isRepeated(const Point3F& w) const;

   Point3F p[4]; // support points of a, a's object space
   Point3F q[4]; // support points of b, b's object space
   Point3F y[4]; // simplex points in world space: a2w p - b2w q
   S32 bits = 0;     // slots of the current simplex
   S32 allBits = 0;  // bits plus the newest slot
   F32 det[16][4];   // det[subset][slot]
   F32 dp[4][4];     // y[i] . y[j]
   S32 last = 0;     // slot of the newest point
   S32 lastBit = 0;  // 1 << last
};
