// Semaphore on an unnamed POSIX semaphore allocated from the engine allocator.
#include "platform/platformSemaphore.h"
#include "platform/platformMemory.h"
#include <cerrno>
#include <climits>
#include <semaphore.h>

void* Semaphore::create(U32 initialCount)
{
   sem_t* sem = static_cast<sem_t*>(Memory::malloc(sizeof(sem_t)));
   sem_init(sem, 0, initialCount > U32(SEM_VALUE_MAX) ? U32(SEM_VALUE_MAX) : initialCount);
   return sem;
}

void Semaphore::destroy(void* semaphore)
{
   if (!semaphore)
      return;
   sem_destroy(static_cast<sem_t*>(semaphore));
   Memory::free(semaphore);
}

bool Semaphore::acquire(void* semaphore, bool block)
{
   sem_t* sem = static_cast<sem_t*>(semaphore);
   if (!block)
   {
      while (sem_trywait(sem) != 0)
         if (errno != EINTR)
            return false;
      return true;
   }
   // A signal handler may interrupt the wait; that is no reason to give up.
   while (sem_wait(sem) != 0)
      if (errno != EINTR)
         return false;
   return true;
}

bool Semaphore::release(void* semaphore)
{
   return sem_post(static_cast<sem_t*>(semaphore)) == 0;
}
