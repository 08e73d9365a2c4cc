// What the foliage and shape replicators share: the area they scatter over (a rectangle with a
// rectangular hole, or an elliptic ring), the draw of a local point in it from the
// replicator's own generator, the ground test that a point must pass (a ray straight down
// onto allowed ground, water by the water rules, not too steep) and the placement band that
// the world editor shows.
//
// The settings come from servers: the square area's redraws inside the hole stop after
// RedrawLimit draws (which count as one failed attempt), an area whose hole covers the whole
// rectangle is refused before anything is drawn, and one replication draws at most
// MaxDraws points (a hole that leaves a sliver of the area would otherwise take billions).
#pragma once

#include "collision/rayInfo.h"
#include "core/color.h"
#include "math/mMatrix.h"

class Container;
class MRandomGenerator;

namespace fxPlacement
{
enum
{
   RedrawLimit = 1000,  ///< draws inside the hole that count as one failed attempt
   MaxDraws = 4000000,  ///< points one replication draws at most, grid points included
};

/// What is left of one replication's draws.
struct DrawBudget
{
   U32 left = MaxDraws;
   bool spent() const { return left == 0; }
   /// Takes one draw; false when none was left.
   bool take()
   {
      if (left == 0)
         return false;
      left--;
      return true;
   }
};

/// The area about the replicator, in its own space; the radii are unsigned.
struct Area
{
   bool square = true;
   U32 innerX = 0;
   U32 innerY = 0;
   U32 outerX = 0;
   U32 outerY = 0;
};

/// What ground may carry a replication, and the steepest slope in degrees from level.
struct GroundRules
{
   bool onTerrain = true;
   bool onInteriors = true;
   bool onStatics = true;
   bool onWater = false;
   bool onWaterSurface = false; ///< else the ground below the water
   S32 slope = 90;
};

/// The warning, once per object (warned remembers it), that a setting of the replicator was
/// limited: "<Class>(<name or id>) <field> limited to <limit>".
void warnLimited(const SceneObject& replicator, const char* field, U32 limit, bool* warned);

/// Whether every point of a square area lies in its hole: no point could ever be drawn.
bool holeCoversArea(const Area& area);

/// A local point (x, y, 0) of the area from the generator: in the rectangle, drawn again while
/// strictly inside the hole (false after RedrawLimit such draws), or on the elliptic ring. Each
/// draw comes out of the budget; false once it is spent.
bool drawLocalPoint(MRandomGenerator& random, const Area& area, DrawBudget& budget, Point3F* point);

/// The ground below a world point: a ray from halfHeight above it down to z -2000 through the
/// container, by the rules. A hit on water that does not carry replications on its surface is
/// cast again without water. True with the hit when the ground is allowed, steep no more than
/// the rules' slope, and its normal's z at most -0.99 or at least 0.99. The ignored object
/// takes no part in the rays.
bool findGround(Container& container, const Point3F& point, F32 halfHeight, const GroundRules& rules,
                SceneObject* ignored, RayInfo* hit);

/// The placement band the editor shows, under the replicator's transform: the hole's outline
/// and then the area's, each skipped when both of its radii are 0, as bands height high that
/// fade from the band angle (degrees) round.
void drawPlacementArea(const MatrixF& transform, const Area& area, U32 height, const ColorF& colour, U32 bandAngle);
} // namespace fxPlacement
