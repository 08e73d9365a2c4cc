// Start-up shared by the programs that run the script world without a test fixture (the
// benchmarks and the fuzz targets): the string table and the console with its log buffer off
// (so that printing keeps no lines), and on request the simulation, each once per process.
#pragma once

#include "console/console.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "sim/netStringTable.h"

inline void startConsole()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   StringTableImpl::create();
   Con::init();
   Con::setBoolVariable("Con::logBufferEnabled", false);
}

inline void startSim()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   startConsole();
   Sim::init();
}

/// The simulation and the network string table, once per process. True on the first call only,
/// when the caller adds what its world needs.
inline bool startNetSim()
{
   static bool started = false;
   if (started)
      return false;
   started = true;
   startSim();
   NetStringTable::create();
   return true;
}
