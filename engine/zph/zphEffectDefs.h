// zphEffectDefs: the effects kit's mix-in of shared constants. The kit's effect, choreographer
// and constraint classes carry it; it holds no data. The numbers are the ones the kit publishes
// to script as "$ZPH::" constants at start-up, so compiled code and script agree on them.
#pragma once

#include "platform/types.h"

class zphEffectDefs
{
public:
   /// Where an effect runs and how it reaches clients.
   enum ExecScope : U32
   {
      SERVER_ONLY = 1,
      SCOPE_ALWAYS = 2,
      GHOSTABLE = 4,
      CLIENT_ONLY = 8,
      SERVER_AND_CLIENT = 16,
   };

   /// The timing fields an effect inherits from its group.
   enum TimingBits : U32
   {
      DELAY = 1,
      LIFETIME = 2,
      FADE_IN_TIME = 4,
      FADE_OUT_TIME = 8,
   };

   /// Exec condition bits a spell sets on impact; script sets only the low 24 bits.
   enum ImpactBits : U32
   {
      IMPACTED_SOMETHING = 0x80000000u,
      IMPACTED_TARGET = 0x40000000u,
      IMPACTED_PRIMARY = 0x20000000u,
      IMPACT_IN_WATER = 0x10000000u,
      CASTER_IN_WATER = 0x8000000u,
      SCRIPT_EXEC_CONDITIONS = 0x00FFFFFFu, ///< the bits setExecConditions keeps
   };

   /// Lifetimes and repeat counts meaning "until stopped".
   static constexpr F32 INFINITE_TIME = -1.0f;
   static constexpr S32 INFINITE_REPEATS = -1;
};
