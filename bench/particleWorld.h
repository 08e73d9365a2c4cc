// The world of the particle benchmarks: the simulation with the client mission cleanup group
// that emitters join, started once per program.
#pragma once

#include "../tests/consoleStart.h"
#include "console/simSet.h"

inline void startParticleWorld()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   startSim();
   (new SimGroup)->registerObject("ClientMissionCleanup");
}

/// Placed first in a struct of datablocks, it starts the world before they are made.
struct ParticleWorldStarted
{
   ParticleWorldStarted() { startParticleWorld(); }
};
