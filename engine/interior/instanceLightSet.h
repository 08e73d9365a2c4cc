// InstanceLightSet: what one placed interior knows of the animated lights of one of its detail
// levels: each light's running state, which surfaces need their light maps redone, and what
// each surface light slot receives (a colour and an intensity map). The instance's light
// operations change them; the renderer merges the slots into its light-map copies.
#pragma once

#include "core/color.h"
#include "core/vector.h"

struct InstanceLightSet
{
   struct LightInstanceState
   {
      U32 currentState; ///< relative to the light's first state
      U32 currentTime;  ///< milliseconds into the animation
      ColorI currentColor;
      bool active;
      bool alarm;       ///< the light runs in alarm mode
   };

   struct SurfaceLightSlot
   {
      static constexpr U32 NoIntensityMap = 0xFFFFFFFF;

      ColorI color;
      U32 intensityMap = NoIntensityMap; ///< offset in the interior's state bytes
      bool alarm = false;
   };

   Vector<LightInstanceState> lights;
   Vector<U32> dirtySurfaces; ///< one bit per surface
   Vector<SurfaceLightSlot> slots;

   void markDirty(U32 surface) { dirtySurfaces[surface >> 5] |= 1u << (surface & 31); }
   void clearDirty(U32 surface) { dirtySurfaces[surface >> 5] &= ~(1u << (surface & 31)); }
   bool isDirty(U32 surface) const { return (dirtySurfaces[surface >> 5] >> (surface & 31)) & 1; }
};
