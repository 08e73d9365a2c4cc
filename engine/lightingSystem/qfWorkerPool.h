// qfWorkerPool: runs the independent jobs of one step of the scene lighting pass on several
// threads. The calling thread is worker 0 and takes jobs too; the others are started for the
// call and joined before it returns, so a caller sees every job done. Jobs are handed out in
// index order from one counter; which worker ran a job never reaches a result, because each job
// writes only its own slot and the caller merges the slots in index order afterwards.
//
// Jobs run beside each other: they call no script, console, GL, texture manager or container
// query, and use no frame allocator.
#pragma once

#include "platform/types.h"

#include <functional>

namespace qfWorkerPool
{
/// The machine's processor count, at least 1.
U32 processorCount();
/// The pass's worker count: "$pref::sceneLighting::workerThreads", where 0 (the default) or
/// below 1 takes the processor count. Read on the main thread.
U32 configuredCount();
/// Runs job(index, worker) for every index below count on up to workers threads (worker below
/// workers); with workers of 1 or less, all on the calling thread in order.
void run(U32 count, U32 workers, const std::function<void(U32 index, U32 worker)>& job);
} // namespace qfWorkerPool
