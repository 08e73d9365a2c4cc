// Lightning bolts: laying nodes, branching, timing and the camera-facing strips.
#include "game/fx/lightningBolt.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"
#include "math/mathUtils.h"
#include "platform/glApi.h"

namespace
{
const F32 Pi = 3.14159265358979f;
/// 2^-31: a 31-bit value scaled to [0, 1).
const F64 ScaleI = 1.0 / 2147483648.0;

MRandomLCG& globalRandom() { return MRandom::scriptGenerator(); }
F32 randF() { return globalRandom().randF(); }
// The scaling is done in F64 because F32 holds 24 significant bits and would round a 31-bit
// integer before the multiplication.
F32 randIUnit() { return F32(F64(globalRandom().randI()) * ScaleI); }

/// 0 when every component squared is 0.0001 or less, else the Euclidean length.
F32 safeLength(const Point3F& v)
{
   if (v.x * v.x <= 0.0001f && v.y * v.y <= 0.0001f && v.z * v.z <= 0.0001f)
      return 0.0f;
   return v.len();
}

/// Divided by its safe length only when that is above 0.0001.
Point3F normalizedWhenLong(const Point3F& v)
{
   const F32 length = safeLength(v);
   // A vector whose components are all within 0.01 of zero comes back unscaled, so callers cannot
   // count on unit length here.
   return length > 0.0001f ? v / length : v;
}

/// Unit length; a zero vector stays zero.
Point3F normalizedSafe(const Point3F& v)
{
   const F32 length = v.len();
   return length > 0.0f ? v / length : v;
}

/// The vertices of one node list: every node but the last, and the last only for the final
/// list (the next list starts where this one ends).
void appendNodeList(const BoltNodeList& list, const Point3F& camera, bool last, F32 width,
                    Vector<BoltStripVertex>& out)
{
   const U32 n = list.numNodes;
   for (U32 i = 0; i < n; i++)
   {
      const Point3F& point = list.nodes[i].point;
      Point3F dir;
      if (i == n - 1)
      {
         if (!last)
            continue;
         // The last node has no successor and borrows the segment that leads to it; layNodes keeps
         // at least two nodes, so i - 1 exists.
         dir = point - list.nodes[i - 1].point;
      }
      else
         dir = list.nodes[i + 1].point - point;
      dir = normalizedWhenLong(dir);
      // The cross product is perpendicular to both the view ray and the segment, which turns the
      // strip toward the camera. Looking straight along a segment makes it zero, and both vertices
      // then fall on the node.
      const Point3F side = normalizedSafe(mCross(point - camera, dir)) * (width / 2.0f);
      out.push_back({F32(i), 1.0f, point - side});
      out.push_back({F32(i), 0.0f, point + side});
   }
}
} // namespace

void BoltNodeList::layNodes(const Point3F& start, const Point3F& end, U32 count, F32 angle)
{
   // At least two nodes keep the division by numNodes - 1 away from zero.
   numNodes = mClamp(count, 2u, U32(MaxNodes));
   maxAngle = angle;
   startPoint = start;
   endPoint = end;
   const F32 total = safeLength(end - start);
   const F32 segment = total / F32(numNodes - 1);
   // For a length of 100, five nodes and 30 degrees, segment is 25 and longest is 25 / 0.866,
   // about 28.9.
   const F32 longest = segment / mCos(maxAngle * Pi / 180.0f);
   const Point3F dir = normalizedWhenLong(end - start);
   nodes[0].point = start;
   nodes[0].direction = dir;
   for (U32 i = 1; i + 1 < numNodes; i++)
   {
      const F32 step = segment + randF() * (longest - segment);
      const Point3F d = MathUtils::randomDir(nodes[i - 1].direction, 0.0f, maxAngle, 0.0f, 360.0f);
      nodes[i].point = nodes[i - 1].point + d * step;
      // Aiming each node at the end again stops the random turns from adding up.
      nodes[i].direction = normalizedWhenLong(end - nodes[i].point);
   }
   // The end is set exactly, whatever distance remains, so that neighbouring lists meet without a
   // gap.
   nodes[numNodes - 1].point = end;
   nodes[numNodes - 1].direction = nodes[numNodes - 2].direction;
}

void StrikeBolt::generateBolt()
{
   majorNodes.layNodes(startPoint, endPoint, numMajorNodes, maxMajorAngle);
   refineSegments();
}

// Needs major nodes already laid: with numNodes at 0 the unsigned subtraction would wrap.
void StrikeBolt::refineSegments()
{
   // The array keeps its storage: each frame rewrites it in place.
   const U32 segments = majorNodes.numNodes - 1;
   minorNodes.setSize(segments);
   for (U32 i = 0; i < segments; i++)
      minorNodes[i].layNodes(majorNodes.nodes[i].point, majorNodes.nodes[i + 1].point, numMinorNodes,
                             maxMinorAngle);
}

void StrikeBolt::growBranches()
{
   for (U32 i = 0; i + 1 < majorNodes.numNodes; i++)
   {
      // About three segments in ten get a branch.
      if (randIUnit() > 0.3f)
         continue;
      const Point3F d = majorNodes.nodes[i + 1].point - majorNodes.nodes[i].point;
      const F32 len = d.len();
      const Point3F dir = normalizedWhenLong(d);
      const Point3F bd = MathUtils::randomDir(dir, 20.0f, 40.0f, 0.0f, 360.0f);
      // The branch is 0.5 to 1.5 times as long as its segment.
      const F32 s = randF() + 0.5f;
      const Point3F& start = majorNodes.nodes[i].point;
      growBranch(start, start + bd * (s * len), BranchDepth, width * 0.3f);
   }
}

void StrikeBolt::growBranch(const Point3F& start, const Point3F& end, U32 depth, F32 branchWidth)
{
   if (depth == 0)
      return;
   // Each call goes on with a chance of about 0.7, so a tree may stop at any level; at full depth
   // it has 1 + 2 + 4 + 8 = 15 branches.
   if (randIUnit() > 0.7f)
      return;
   branchWidth = getMax(branchWidth, MinBranchWidth);
   const F32 len = (end - start).len();
   const Point3F dir = normalizedSafe(end - start);

   StrikeBolt* branch = new StrikeBolt;
   branch->width = branchWidth;
   branch->startPoint = start;
   branch->endPoint = end;
   branch->numMajorNodes = 3;
   branch->maxMajorAngle = 30.0f;
   branch->numMinorNodes = 3;
   branch->maxMinorAngle = 10.0f;
   // advanceBolt does not visit branches, so they must count as started from the beginning.
   branch->started = true;
   branch->generateBolt();
   // The recursion stays on this bolt, which keeps every level in one flat list that clearBranches
   // can free.
   branches.add(branch);

   Point3F ends[2];
   for (Point3F& subEnd : ends)
   {
      const Point3F bd = MathUtils::randomDir(dir, 10.0f, 45.0f, 0.0f, 360.0f);
      const F32 s = randF() + 0.5f;
      subEnd = end + bd * (s * len);
   }
   growBranch(end, ends[0], depth - 1, branchWidth * 0.3f);
   growBranch(end, ends[1], depth - 1, branchWidth * 0.3f);
}

void StrikeBolt::advanceBolt(F32 dt)
{
   elapsed += dt;
   if (fadeTime < elapsed)
   {
      fading = true;
      fadeFraction = elapsed / lifetime + fadeTime / lifetime;
   }
   if (renderTime < elapsed && !started)
   {
      started = true;
      // The clock restarts when the bolt appears, so fadeTime counts from then. Fading is cleared
      // because a wait longer than fadeTime has already set it.
      elapsed = 0.0f;
      fading = false;
   }
}

void StrikeBolt::buildStrip(const Point3F& camera, Vector<BoltStripVertex>& out) const
{
   for (U32 k = 0; k < minorNodes.size(); k++)
      appendNodeList(minorNodes[k], camera, k + 1 == minorNodes.size(), width, out);
}

void StrikeBolt::drawBolt(const Point3F& camera)
{
   if (!started)
      return;
   if (!fading)
      refineSegments();
   // The buffer is shared by all bolts to keep its storage. Branches may overwrite it because they
   // are drawn after this strip has been sent.
   static Vector<BoltStripVertex> strip;
   strip.clear();
   buildStrip(camera, strip);
   glBegin(GL_TRIANGLE_STRIP);
   for (const BoltStripVertex& v : strip)
   {
      glTexCoord2f(v.s, v.t);
      glVertex3fv(&v.point.x);
   }
   glEnd();
   for (auto* node = branches.first(); node; node = node->next)
   {
      // Branches have no running clock of their own; passing the flag down freezes their shape
      // together with the main bolt's.
      if (fading)
         node->item->fading = true;
      node->item->drawBolt(camera);
   }
}

void StrikeBolt::clearBranches()
{
   while (auto* node = branches.first())
   {
      StrikeBolt* branch = node->item;
      branches.remove(branch);
      delete branch;
   }
}
