/*
 * Hands job indices to threads from one shared atomic counter. run keeps the counter and the job
 * pointer on its own stack and starts workers 1 and up through workerMain. It then drains the
 * counter itself as worker 0, and the joins keep that stack alive while threads use it.
 */
#include "lightingSystem/qfWorkerPool.h"
#include "console/console.h"
#include "platform/platformThread.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
struct Shared
{
   std::atomic<U32> next{0};
   U32 count = 0;
   const std::function<void(U32, U32)>* job = nullptr;
};

struct WorkerStart
{
   Shared* shared;
   U32 worker;
};

void work(Shared& shared, U32 worker)
{
   // fetch_add returns the old value, so no two workers get the same index; with a count of 3,
   // whoever draws 3 stops.
   for (U32 index = shared.next.fetch_add(1); index < shared.count; index = shared.next.fetch_add(1))
      (*shared.job)(index, worker);
}

void workerMain(void* arg)
{
   const WorkerStart* start = static_cast<const WorkerStart*>(arg);
   work(*start->shared, start->worker);
}
} // namespace

U32 qfWorkerPool::processorCount()
{
   const unsigned cores = std::thread::hardware_concurrency();
   return cores ? U32(cores) : 1;
}

U32 qfWorkerPool::configuredCount()
{
   const S32 asked = Con::getIntVariable("$pref::sceneLighting::workerThreads", 0);
   return asked >= 1 ? U32(asked) : processorCount();
}

void qfWorkerPool::run(U32 count, U32 workers, const std::function<void(U32 index, U32 worker)>& job)
{
   Shared shared;
   shared.count = count;
   shared.job = &job;
   if (workers > count)
      workers = count;
   if (workers <= 1)
   {
      work(shared, 0);
      return;
   }
   // Sized once, because the threads hold pointers into it and growth would move the elements.
   std::vector<WorkerStart> starts(workers);
   std::vector<std::unique_ptr<Thread>> threads;
   for (U32 w = 1; w < workers; ++w)
   {
      starts[w] = {&shared, w};
      threads.emplace_back(new Thread(workerMain, &starts[w]));
   }
   work(shared, 0);
   for (std::unique_ptr<Thread>& thread : threads)
      thread->join();
}
