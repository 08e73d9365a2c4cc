// The placement that static world objects (static shapes, triggers, physical zones) send their
// ghosts: the transform as an affine transform, then the scale as three 32-bit floats. The
// reader refuses what no object may take: a non-finite transform or scale, or a zero scale.
// Scenery (static scenery shapes, vehicle blockers) sends the transform raw instead.
#pragma once

#include "core/bitStream.h"
#include <cmath>

inline void writeTransformAndScale(BitStream* stream, const MatrixF& transform, const Point3F& scale)
{
   stream->writeAffineTransform(transform);
   stream->write(scale.x);
   stream->write(scale.y);
   stream->write(scale.z);
}

/// False when the stream ran out or the values are unusable.
inline bool readTransformAndScale(BitStream* stream, MatrixF* transform, Point3F* scale)
{
   stream->readAffineTransform(transform);
   stream->read(&scale->x);
   stream->read(&scale->y);
   stream->read(&scale->z);
   if (!stream->isValid())
      return false;
   for (S32 i = 0; i < 16; i++)
      if (!std::isfinite((*transform)[i]))
         return false;
   for (S32 axis = 0; axis < 3; axis++)
      if (!std::isfinite((*scale)[axis]) || (*scale)[axis] == 0.0f)
         return false;
   return true;
}

/// The placement that scenery sends raw: the 16 floats of the transform in memory order, then
/// the scale, each a 32-bit float.
inline void writeRawTransformAndScale(BitStream* stream, const MatrixF& transform, const Point3F& scale)
{
   for (U32 i = 0; i < 16; i++)
      stream->write(transform[i]);
   stream->write(scale.x);
   stream->write(scale.y);
   stream->write(scale.z);
}

/// False when the stream ran out or the values are unusable (as readTransformAndScale).
inline bool readRawTransformAndScale(BitStream* stream, MatrixF* transform, Point3F* scale)
{
   bool usable = true;
   for (U32 i = 0; i < 16; i++)
   {
      stream->read(&(*transform)[i]);
      usable = usable && std::isfinite((*transform)[i]);
   }
   for (U32 axis = 0; axis < 3; axis++)
   {
      stream->read(&(*scale)[axis]);
      usable = usable && std::isfinite((*scale)[axis]) && (*scale)[axis] != 0.0f;
   }
   return usable && stream->isValid();
}
