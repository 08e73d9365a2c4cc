// The way the game's script methods read and write a point: "x y z" read with missing
// components 0, written by "%g %g %g" into the console's return buffer.
#pragma once

#include "console/console.h"
#include "math/mPoint.h"
#include <cstdio>

inline Point3F scriptPointArg(const char* text)
{
   Point3F point(0.0f, 0.0f, 0.0f);
   std::sscanf(text, "%g %g %g", &point.x, &point.y, &point.z);
   return point;
}

inline const char* scriptPointText(const Point3F& point)
{
   char* buffer = Con::getReturnBuffer(100);
   std::snprintf(buffer, 100, "%g %g %g", double(point.x), double(point.y), double(point.z));
   return buffer;
}
