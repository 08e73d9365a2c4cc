// Mutex on a recursive POSIX mutex allocated from the engine allocator.
#include "platform/platformMutex.h"
#include "platform/platformMemory.h"
#include <new>
#include <pthread.h>

void* Mutex::create()
{
   void* cell = Memory::malloc(sizeof(pthread_mutex_t));
   pthread_mutexattr_t attr;
   pthread_mutexattr_init(&attr);
   // A thread that holds the mutex may lock it again and must unlock it as many times; a normal
   // mutex would deadlock there.
   pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
   pthread_mutex_t* m = new (cell) pthread_mutex_t;
   pthread_mutex_init(m, &attr);
   // The attributes are needed only during the init call, so the mutex is unaffected.
   pthread_mutexattr_destroy(&attr);
   return m;
}

void Mutex::destroy(void* mutex)
{
   if (!mutex)
      return;
   pthread_mutex_destroy(static_cast<pthread_mutex_t*>(mutex));
   Memory::free(mutex);
}

bool Mutex::lock(void* mutex, bool block)
{
   pthread_mutex_t* m = static_cast<pthread_mutex_t*>(mutex);
   if (block)
      return pthread_mutex_lock(m) == 0;
   // Fails at once, without waiting, while another thread holds the mutex.
   return pthread_mutex_trylock(m) == 0;
}

void Mutex::unlock(void* mutex)
{
   pthread_mutex_unlock(static_cast<pthread_mutex_t*>(mutex));
}
