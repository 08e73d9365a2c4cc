// What the game-object benchmarks share besides the simulation's start (startNetSim): a floor, one
// server tick, and pseudo-random values that are the same on every run.
#pragma once

#include "../tests/consoleStart.h"
#include "console/simManager.h"
#include "core/resManager.h"
#include "game/processList.h"
#include "../tests/sim/testBox.h"
#include "sim/netStringTable.h"
#include "ts/tsShape.h"
#include <cstdlib>
#include <string>
#include <unistd.h>

/// The simulation with the resource manager over one mod: the folder of shapes (named from its
/// parent, which becomes the working directory), shape files readable.
inline void startShapeWorld(const std::string& shapeDir)
{
   if (chdir((shapeDir + "/..").c_str()) != 0)
      std::abort();
   startSim();
   NetStringTable::create();
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   ResourceManager->setModPathsFromText(shapeDir.substr(shapeDir.rfind('/') + 1).c_str());
}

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

/// The simulation's start with a static floor 1,000 units across whose top is z = 0; false
/// when it had started before (the floor is there already).
inline bool startNetSimWithFloor()
{
   if (!startNetSim())
      return false;
   TestBox* floor = new TestBox(Box3F(-500, -500, -2, 500, 500, 0), StaticObjectType | StaticShapeObjectType);
   floor->registerObject();
   return true;
}
