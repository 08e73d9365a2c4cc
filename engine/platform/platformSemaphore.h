// Semaphore: the program's counting semaphore, used to hand work between threads (a thread's
// running state, the console's queued script call). Handles are opaque pointers to a heap cell
// holding the system semaphore; the count never exceeds S32_MAX.
#pragma once

#include "platform/types.h"

struct Semaphore
{
   static void* create(U32 initialCount = 1);
   static void destroy(void* semaphore);
   /// block: waits without limit and returns true; otherwise polls once and returns whether
   /// it took a count.
   static bool acquire(void* semaphore, bool block = true);
   /// Adds one count; false when the count is already at its maximum.
   static bool release(void* semaphore);
};
