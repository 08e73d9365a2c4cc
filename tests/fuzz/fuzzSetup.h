// Shared start-up of the fuzz targets: the string table and the console, once per process,
// with console output kept out of the fuzzer's log.
#pragma once

#include "console/codeBlock.h"
#include "console/console.h"
#include "core/stringTable.h"

inline void fuzzSetup()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   _StringTable::create();
   Con::init();
   Con::setBoolVariable("Con::logBufferEnabled", false);
}

