// Points in ghost updates and datablocks: three 32-bit floats, and the test every reader makes
// before a received point reaches a position, a velocity or a scale.
#pragma once

#include "core/bitStream.h"
#include "math/mPoint.h"
#include <cmath>

inline bool isFinitePoint(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

inline void writePoint(BitStream* stream, const Point3F& p)
{
   stream->write(p.x);
   stream->write(p.y);
   stream->write(p.z);
}

inline Point3F readPoint(BitStream* stream)
{
   Point3F p;
   stream->read(&p.x);
   stream->read(&p.y);
   stream->read(&p.z);
   return p;
}

/// A scale an object can take: finite and no axis 0.
inline bool isUsableScalePoint(const Point3F& scale)
{
   return isFinitePoint(scale) && scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f;
}
