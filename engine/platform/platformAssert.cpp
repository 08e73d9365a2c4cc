// The assertion handler: console report, alert and exit.
#include "platform/platformAssert.h"
#include "console/console.h"
#include "platform/platform.h"
#include <cstdio>

namespace
{
PlatformAssert* sHandler = nullptr;

/// The longest assertion title, terminator included.
const size_t TitleSize = 2048;
} // namespace

PlatformAssert::PlatformAssert() : mProcessing(false) {}

PlatformAssert::~PlatformAssert() {}

const char* PlatformAssert::typeName(Type kind)
{
   static const char* const sNames[] = {"Unknown", "Fatal-ISV", "Fatal", "Warning"};
   return U32(kind) < arrayCount(sNames) ? sNames[kind] : sNames[Unknown];
}

bool PlatformAssert::displayMessageBox(const char* title, const char* message, bool retry)
{
   if (retry)
      return Platform::AlertRetry(title, message);
   Platform::AlertOK(title, message);
   return false;
}

bool PlatformAssert::process(Type kind, const char* file, U32 line, const char* message)
{
   // An assertion raised while one is being reported cannot be shown: stop where it happened.
   if (mProcessing)
      Platform::debugBreak();
   mProcessing = true;

   if (Con::isActive())
   {
      if (kind == Warning)
         Con::warnf(ConsoleLogEntry::Assert, "%s: (%s @ %ld) %s", typeName(kind), file, long(line), message);
      else
         Con::errorf(ConsoleLogEntry::Assert, "%s: (%s @ %ld) %s", typeName(kind), file, long(line), message);
   }

   if (kind == Warning)
   {
      mProcessing = false;
      return false;
   }

   // Before the console runs no script can have set the variable (nor can it be read).
   if (Con::isActive() && Con::getBoolVariable("$XV::DisableAsserts"))
      Platform::forceShutdown(1);

   char title[TitleSize];
   std::snprintf(title, sizeof(title), "%s: (%s @ %ld)", typeName(kind), file, long(line));
   if (!displayMessageBox(title, message, kind == Fatal))
      Platform::forceShutdown(1);

   Platform::debugBreak();
   mProcessing = false;
   return true;
}

void PlatformAssert::create(PlatformAssert* handler)
{
   if (!sHandler)
      sHandler = handler ? handler : new PlatformAssert;
}

void PlatformAssert::destroy()
{
   delete sHandler;
   sHandler = nullptr;
}

bool PlatformAssert::processAssert(Type kind, const char* file, U32 line, const char* message)
{
   if (sHandler)
      return sHandler->process(kind, file, line, message);
   std::printf("\n%s: (%s @ %ld) %s\n", typeName(kind), file, long(line), message);
   return true;
}

bool PlatformAssert::isProcessing()
{
   return sHandler && sHandler->mProcessing;
}
