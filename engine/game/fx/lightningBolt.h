// Lightning bolts: the geometry and timing of one visible bolt of a client-side strike. A bolt
// is a chain of major nodes from its start (in the sky) to its end (the strike point) that
// wanders off the straight line by at most an angle per step; between each pair of major nodes
// a finer list of minor nodes is laid anew every frame until the bolt fades, which makes it
// flicker; side branches split off the major segments, down to four levels, all owned by the
// main bolt. A bolt appears after its render time, keeps its colour until its fade time and
// then fades. It is drawn as one camera-facing textured triangle strip, each branch as another.
//
// Random numbers: node steps and branch choices come from the global generator, directions from
// the math library's direction generator. A bolt that has not faded redraws its minor nodes from
// the global generator every frame it is drawn, so seeded script draws made while bolts show on
// a client are not repeatable.
#pragma once

#include "core/linkedList.h"
#include "core/vector.h"
#include "math/mPoint.h"

struct BoltNode
{
   Point3F point;
   Point3F direction; ///< unit, toward the list's end point
};

struct BoltNodeList
{
   enum
   {
      MaxNodes = 10,
   };
   BoltNode nodes[MaxNodes];
   Point3F startPoint;
   Point3F endPoint;
   U32 numNodes = 0;
   F32 maxAngle = 0.0f; ///< degrees off the line toward the end, per step

   /// Lays numNodes nodes (clamped to 2..MaxNodes) from start to end: each step is between one
   /// segment and a segment / cos(maxAngle) long, the last node lands on the end.
   void layNodes(const Point3F& start, const Point3F& end, U32 count, F32 angle);
};

/// One vertex of a bolt's strip: texture coordinates and position.
struct BoltStripVertex
{
   F32 s, t;
   Point3F point;
};

class StrikeBolt
{
public:
   StrikeBolt() = default;
   ~StrikeBolt() { clearBranches(); }
   StrikeBolt(const StrikeBolt&) = delete;
   StrikeBolt& operator=(const StrikeBolt&) = delete;

   /// Lays the major nodes from start to end, then the minor ones.
   void generateBolt();
   /// Lays the minor node lists afresh, one per major segment.
   void refineSegments();
   /// A main bolt's branches, from its major segments.
   void growBranches();
   /// Advances the timing by dt seconds.
   void advanceBolt(F32 dt);
   /// Draws the bolt and its branches once started; the caller has bound the texture and set
   /// the colour.
   void drawBolt(const Point3F& camera);
   /// The vertices of this bolt's own strip (no branches) as drawBolt sends them.
   void buildStrip(const Point3F& camera, Vector<BoltStripVertex>& out) const;
   void clearBranches();

   BoltNodeList majorNodes;
   Vector<BoltNodeList> minorNodes;
   LinkedList<StrikeBolt> branches; ///< owned

   F32 lifetime = 1.0f;   ///< the time base of the fade, seconds
   F32 elapsed = 0.0f;
   F32 fadeTime = 0.0f;   ///< elapsed time after which fading starts
   bool fading = false;
   F32 fadeFraction = 0.0f;
   bool started = false;
   F32 renderTime = 0.0f; ///< delay before the bolt starts
   F32 width = 0.1f;
   Point3F startPoint;
   Point3F endPoint;
   U32 numMajorNodes = 0;
   F32 maxMajorAngle = 0.0f; ///< degrees
   U32 numMinorNodes = 0;
   F32 maxMinorAngle = 0.0f; ///< degrees

   enum
   {
      BranchDepth = 4,
   };
   /// Narrowest branch.
   static constexpr F32 MinBranchWidth = 0.75f;

private:
   void growBranch(const Point3F& start, const Point3F& end, U32 depth, F32 branchWidth);
};
