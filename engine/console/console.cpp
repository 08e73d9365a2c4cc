// Seed of the console service: printing reaches the consumers and standard output. The full
// service (log buffer, log file, variables, evaluation) is being built on top of this.
#include "console/console.h"
#include "core/vector.h"
#include "platform/platform.h"
#include <cstdio>

namespace
{
bool sActive = false;
Vector<ConsumerCallback>& consumers()
{
   static Vector<ConsumerCallback> sConsumers;
   return sConsumers;
}
} // namespace

namespace Con
{
void init() { sActive = true; }
void shutdown() { sActive = false; }
bool isActive() { return sActive; }

void vprintf(S32 level, S32 type, const char* format, va_list args)
{
   char buffer[MaxPrintLength];
   vsnprintf(buffer, sizeof(buffer), format, args);
   for (ConsumerCallback cb : consumers())
      cb(level, buffer);
   std::fputs(buffer, stdout);
   std::fputc('\n', stdout);
}

void printf(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   vprintf(ConsoleLogEntry::Normal, ConsoleLogEntry::General, format, args);
   va_end(args);
}

void warnf(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   vprintf(ConsoleLogEntry::Warning, ConsoleLogEntry::General, format, args);
   va_end(args);
}

void warnf(S32 type, const char* format, ...)
{
   va_list args;
   va_start(args, format);
   vprintf(ConsoleLogEntry::Warning, type, format, args);
   va_end(args);
}

void errorf(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   vprintf(ConsoleLogEntry::Error, ConsoleLogEntry::General, format, args);
   va_end(args);
}

void errorf(S32 type, const char* format, ...)
{
   va_list args;
   va_start(args, format);
   vprintf(ConsoleLogEntry::Error, type, format, args);
   va_end(args);
}

void addConsumer(ConsumerCallback cb) { consumers().push_back(cb); }
void removeConsumer(ConsumerCallback cb)
{
   S32 i = consumers().indexOf(cb);
   if (i >= 0)
      consumers().erase(U32(i));
}
} // namespace Con
