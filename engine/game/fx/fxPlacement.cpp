// Replication areas: local points, the ground test and the editor's placement band.
#include "game/fx/fxPlacement.h"

#include "console/console.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"
#include "platform/glApi.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"
#include "dgl/dgl.h"

namespace fxPlacement
{
namespace
{
constexpr U32 GroundMask = StaticObjectType | TerrainObjectType | InteriorObjectType | WaterObjectType;
/// The depth every placement ray reaches down to.
constexpr F32 RayBottom = -2000.0f;

/// The first hit of the ray with the ignored object out of the way.
bool castDown(Container& container, const Point3F& start, const Point3F& end, U32 mask, SceneObject* ignored,
              RayInfo* hit)
{
   // Collision is switched off for this one ray and back on before the return, whether or not it
   // hit, so the two calls must stay paired around castRay.
   if (ignored)
      ignored->disableCollision();
   const bool found = container.castRay(start, end, mask, hit);
   if (ignored)
      ignored->enableCollision();
   return found;
}

/// Whether the ground kind of the hit object may carry a replication.
bool allowedKind(const SceneObject& object, const GroundRules& rules)
{
   const U32 type = object.getType();
   // Each clause refuses one kind whose rule is off. An object with several of these type bits
   // needs all the matching rules on, and one with none of them, such as a plain StaticObjectType,
   // passes.
   return !((type & TerrainObjectType) && !rules.onTerrain) && !((type & InteriorObjectType) && !rules.onInteriors) &&
          !((type & StaticTSObjectType) && !rules.onStatics) && !((type & WaterObjectType) && !rules.onWater);
}
} // namespace

void warnLimited(const SceneObject& replicator, const char* field, U32 limit, bool* warned)
{
   if (*warned)
      return;
   *warned = true;
   Con::warnf("%s(%s) %s limited to %u", replicator.getClassName(),
              replicator.getName() ? replicator.getName() : replicator.getIdString(), field, limit);
}

bool holeCoversArea(const Area& area)
{
   // A hole radius of 0 covers nothing, because drawLocalPoint's strict test -0 < x < 0 never
   // holds. A hole of 10 by 10 covers an area of 10 by 8, but not one of 12 by 8, where x from 10
   // to 12 stays free. Rings never count as covered, since they are drawn without rejection.
   return area.square && area.innerX > 0 && area.innerY > 0 && area.innerX >= area.outerX &&
          area.innerY >= area.outerY;
}

bool drawLocalPoint(MRandomGenerator& random, const Area& area, DrawBudget& budget, Point3F* point)
{
   const F32 innerX = F32(area.innerX), innerY = F32(area.innerY);
   const F32 outerX = F32(area.outerX), outerY = F32(area.outerY);
   if (area.square)
   {
      // The limit is tested before take(), so reaching RedrawLimit does not cost the budget an
      // extra draw.
      for (U32 draw = 0; draw < RedrawLimit && budget.take(); draw++)
      {
         const F32 x = random.randF() * (2.0f * outerX) - outerX;
         const F32 y = random.randF() * (2.0f * outerY) - outerY;
         // The hole's edge belongs to the area: with inner 5 and outer 10 a random 0.75 gives x =
         // 5, which is kept, while 0.5 gives x = 0, which is drawn again if y is inside too.
         if (!(-innerX < x && x < innerX && -innerY < y && y < innerY))
         {
            point->set(x, y, 0.0f);
            return true;
         }
      }
      return false;
   }
   if (!budget.take())
      return false;
   // The two radii take separate random numbers, then the angle takes a third. Changing this order
   // changes the points that a given seed produces. With inner 10 and outer 20, a random 0.25
   // gives rx = 12.5.
   const F32 rx = innerX + random.randF() * (outerX - innerX);
   const F32 ry = innerY + random.randF() * (outerY - innerY);
   const F32 angle = random.randF() * M_2PI_F;
   point->set(mCos(angle) * rx, mSin(angle) * ry, 0.0f);
   return true;
}

bool findGround(Container& container, const Point3F& point, F32 halfHeight, const GroundRules& rules,
                SceneObject* ignored, RayInfo* hit)
{
   const Point3F start(point.x, point.y, point.z + halfHeight);
   const Point3F end(point.x, point.y, RayBottom);
   if (!castDown(container, start, end, GroundMask, ignored, hit) || !hit->object || !allowedKind(*hit->object, rules))
      return false;
   // Water gets here only when onWater is set, as allowedKind has refused it otherwise. The second
   // ray overwrites the hit, so the caller receives the ground under the water and not its
   // surface.
   if ((hit->object->getType() & WaterObjectType) && !rules.onWaterSurface &&
       !castDown(container, start, end, GroundMask & ~WaterObjectType, ignored, hit))
      return false;
   // The slope becomes the smallest upward part of a unit normal: 90 degrees gives sin 0 = 0, and
   // 5 degrees gives sin 85, about 0.996.
   const F32 steepest = mSin(mDegToRad(90.0f - F32(rules.slope)));
   return hit->normal.z >= steepest && (hit->normal.z <= -0.99f || hit->normal.z >= 0.99f);
}

void drawPlacementArea(const MatrixF& transform, const Area& area, U32 height, const ColorF& colour, U32 bandAngle)
{
   glPushMatrix();
   dglMultMatrix(transform);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   // The height is converted before it is halved and negated, as unsigned arithmetic would lose
   // the half and the sign: 5 gives -2.5 to 2.5.
   const F32 low = -F32(height) / 2.0f, high = F32(height) / 2.0f;
   const U32 outlines[2][2] = {{area.innerX, area.innerY}, {area.outerX, area.outerY}};
   for (const auto& outline : outlines)
   {
      if (outline[0] == 0 && outline[1] == 0)
         continue;
      const F32 x = F32(outline[0]), y = F32(outline[1]);
      if (area.square)
      {
         // The first corner is repeated at the end to close the strip's fourth wall.
         const F32 corners[5][2] = {{-x, -y}, {x, -y}, {x, y}, {-x, y}, {-x, -y}};
         // A rectangle has one opacity all round, taken from the band angle: 180 gives 0.5.
         glColor4f(colour.red, colour.green, colour.blue, F32(bandAngle) / 360.0f);
         glBegin(GL_QUAD_STRIP);
         for (const auto& corner : corners)
         {
            glVertex3f(corner[0], corner[1], low);
            glVertex3f(corner[0], corner[1], high);
         }
         glEnd();
         continue;
      }
      glBegin(GL_TRIANGLE_STRIP);
      // One step per degree, starting at the band angle, with opacity rising from 0 to 359/360.
      // Raising bandAngle therefore turns the faint end round the ring.
      for (U32 k = bandAngle; k < bandAngle + 360; k++)
      {
         const F32 angle = -F32(k) * M_PI_F / 180.0f;
         glColor4f(colour.red, colour.green, colour.blue, F32(k - bandAngle) / 360.0f);
         glVertex3f(mCos(angle) * x, mSin(angle) * y, low);
         glVertex3f(mCos(angle) * x, mSin(angle) * y, high);
      }
      glEnd();
   }
   glDisable(GL_BLEND);
   glPopMatrix();
}
} // namespace fxPlacement
