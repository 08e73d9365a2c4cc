// A shape-based mover for the trigger and zone tests and benchmarks: its polygons are its unit
// box, as the collision details of players and vehicles give them to triggers and zones.
#pragma once

#include "collision/abstractPolyList.h"
#include "game/shapeBase.h"

class BoxMover : public ShapeBase
{
public:
   BoxMover() { mObjectBox = Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)); }
   bool buildPolyList(AbstractPolyList* list, const Box3F&, const SphereF&) override
   {
      list->setTransform(&getTransform(), getScale());
      list->setCurrentObject(this);
      list->addBox(mObjectBox);
      return true;
   }
};
