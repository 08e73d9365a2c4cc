// What the game-object benchmarks share besides the simulation's start (startNetSim): one
// server tick, and pseudo-random values that are the same on every run.
#pragma once

#include "../tests/consoleStart.h"
#include "console/simManager.h"
#include "game/processList.h"

inline void serverTick()
{
   Sim::advanceTime(ProcessList::TickMs);
   gServerProcessList.advanceServerTime(ProcessList::TickMs);
}

/// A value in [0, 1) for each i.
inline F32 benchUnit(U32 i)
{
   return F32((i * 2654435761u) >> 8) / F32(1u << 24);
}
