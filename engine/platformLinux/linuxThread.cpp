// Thread on detached POSIX threads. The system handle is not kept: the start record's semaphore
// is what tells whether the thread still runs, and what join() waits for.
#include "platform/platformThread.h"
#include "platform/platformMemory.h"
#include "platform/platformSemaphore.h"
#include "console/console.h"
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
void* threadRoutine(void* param)
{
   ThreadStartInfo* info = static_cast<ThreadStartInfo*>(param);
   info->thread->run(info->arg);
   Semaphore::release(info->semaphore);
   return nullptr;
}
} // namespace

Thread::Thread(ThreadRunFunction func, void* arg, bool startNow)
{
   mInfo = static_cast<ThreadStartInfo*>(Memory::malloc(sizeof(ThreadStartInfo)));
   mInfo->func = func;
   mInfo->arg = arg;
   mInfo->thread = this;
   mInfo->semaphore = Semaphore::create(1);
   mInfo->joined = false;
   if (startNow)
      start();
}

Thread::~Thread()
{
   join();
   Semaphore::destroy(mInfo->semaphore);
   Memory::free(mInfo);
}

void Thread::run(void* arg)
{
   if (mInfo->func)
      mInfo->func(arg);
}

void Thread::start()
{
   if (isAlive())
      return;
   Semaphore::acquire(mInfo->semaphore, true);

   pthread_attr_t attr;
   pthread_attr_init(&attr);
   pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
   pthread_t handle;
   const int err = pthread_create(&handle, &attr, threadRoutine, mInfo);
   pthread_attr_destroy(&attr);
   if (err != 0)
   {
      Semaphore::release(mInfo->semaphore);
      Con::errorf("Thread::start - could not create a system thread (error %d)", err);
   }
}

void Thread::join()
{
   // A second join (the destructor's after the caller's) must not wait for the semaphore that
   // this object already holds.
   if (mInfo->joined || !isAlive())
      return;
   Semaphore::acquire(mInfo->semaphore, true);
   mInfo->joined = true;
}

bool Thread::isAlive()
{
   if (!Semaphore::acquire(mInfo->semaphore, false))
      return true;
   Semaphore::release(mInfo->semaphore);
   return false;
}

U32 Thread::getCurrentThreadId()
{
   // Asked on every call from the engine into script (the console's thread check): the system
   // call is made once per thread, and its answer kept in the thread's own storage. The program
   // starts other programs without forking itself, so no copy of a thread inherits a stale id.
   static thread_local U32 id = U32(syscall(SYS_gettid));
   return id;
}
