// Start-up shared by the benchmarks that need the script world: the string table and the
// console with its log buffer off (so that printing keeps no lines), and on request the
// simulation, each once per program.
#pragma once

#include "console/console.h"
#include "console/simManager.h"
#include "core/stringTable.h"

inline void startConsole()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   _StringTable::create();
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
