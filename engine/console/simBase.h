// The simulation in one include: objects (SimObject), their sets and groups (SimSet,
// SimGroup), datablocks (SimDataBlock), the events addressed to them (SimEvent) and the Sim
// manager that registers, finds and schedules them.
#pragma once

#include "console/simDatablock.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "console/simSet.h"
