// The datablock the tests' TestShapes carry: one TestShapeData named "DefaultTestShapeData" in
// the datablock group, made on first use in each simulation (a game object without a datablock
// is refused). Its field of view may span 1 to 179 degrees, the connection's own limits, and its
// chase camera stays at the eye (no distance at all).
#pragma once

#include "console/simManager.h"
#include "console/simSet.h"
#include "testShape.h"

inline TestShapeData* defaultTestShapeData()
{
   TestShapeData* data = nullptr;
   if (Sim::findObject("DefaultTestShapeData", data))
      return data;
   data = new TestShapeData;
   data->cameraMinFov = 1.0f;
   data->cameraMaxFov = 179.0f;
   data->cameraMinDist = 0.0f;
   data->assignId();
   if (!data->registerObject("DefaultTestShapeData"))
   {
      delete data;
      return nullptr;
   }
   Sim::getDataBlockGroup()->addObject(data);
   return data;
}

/// A TestShape with the default datablock, not yet registered.
inline TestShape* newTestShape()
{
   TestShape* shape = new TestShape;
   shape->setDataBlock(defaultTestShapeData());
   return shape;
}
