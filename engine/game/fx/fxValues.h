// Value helpers the one-shot effects share (explosions, debris, splashes and the fireball
// atmosphere): a float that must be finite, an integer fitted to its field on the wire, the
// symmetric spread of an integer variance, the resolution of a datablock id received from a
// server, and a datablock's label for messages (its name, or on a client, where received
// datablocks have none, its id).
#pragma once

#include "console/console.h"
#include "console/simDatablock.h"
#include "console/simManager.h"
#include "math/mMathFn.h"
#include "math/mRandom.h"
#include <cmath>
#include <cstdio>

namespace FxValues
{
/// Replaces a value that is not finite by the field's default.
inline void finiteOr(F32& value, F32 defaultValue)
{
   if (!std::isfinite(value))
      value = defaultValue;
}

inline void finiteOr(Point3F& value, const Point3F& defaultValue)
{
   if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
      value = defaultValue;
}

/// The value clamped to the width of its field (writers never wrap).
inline U32 fitBits(S64 value, U32 bits)
{
   return U32(mClamp<S64>(value, 0, (S64(1) << bits) - 1));
}

/// A float truncated toward zero and clamped to the field (NaN gives 0).
inline U32 fitBits(F32 value, U32 bits)
{
   return fitBits(S64(mF32ToS32(value)), bits);
}

/// (randI mod (2v + 1)) - v, computed unsigned: an even spread over -v .. v for v >= 0.
inline S32 spread(MRandomGenerator& generator, S32 variance)
{
   const U32 v = U32(variance);
   return S32(U32(generator.randI()) % (2u * v + 1u) - v);
}

/// Resolves a received id into the pointer when the pointer is empty; an id that names no
/// object of the class prints the message (with the id) and leaves the pointer empty. The id
/// is used up either way.
template <class T> void resolve(T*& object, S32& id, const char* format)
{
   if (object || id == 0)
      return;
   if (!Sim::findObject(SimObjectId(id), object))
   {
      object = nullptr;
      Con::errorf(format, U32(id));
   }
   id = 0;
}

/// The datablock's name, or its id as text when it has none.
struct Label
{
   explicit Label(const SimObject* object)
   {
      if (object && object->getName())
         std::snprintf(text, sizeof(text), "%s", object->getName());
      else
         std::snprintf(text, sizeof(text), "%d", object ? S32(object->getId()) : 0);
   }
   char text[256];
};
} // namespace FxValues
