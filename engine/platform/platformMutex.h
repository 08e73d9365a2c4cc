// Mutex: the program's lock, re-entrant for the thread that holds it. Handles are opaque
// pointers to a heap-allocated system lock; the engine allocator and the platform event queue
// rely on re-entrancy.
#pragma once

#include "platform/types.h"

struct Mutex
{
   static void* create();
   static void destroy(void* mutex);
   /// block: waits and returns true; otherwise tries once and returns whether it got the lock.
   static bool lock(void* mutex, bool block = true);
   static void unlock(void* mutex);
};

/// Holds a Mutex for the lifetime of a scope.
class MutexHandle
{
public:
   explicit MutexHandle(void* mutex) : mMutex(mutex) { Mutex::lock(mMutex, true); }
   ~MutexHandle() { Mutex::unlock(mMutex); }
   MutexHandle(const MutexHandle&) = delete;
   MutexHandle& operator=(const MutexHandle&) = delete;

private:
   void* mMutex;
};
