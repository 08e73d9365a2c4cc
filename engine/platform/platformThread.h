// Thread: the program's only way to start a thread. A Thread runs either a plain function or
// its own overridden run() on a detached system thread. Whether it runs is told by a semaphore
// of count 1 in its start record: taken when the thread starts, given back when run() returns.
// Joining waits for that semaphore and keeps it, so a joined Thread never starts again.
#pragma once

#include "platform/types.h"

class Thread;
typedef void (*ThreadRunFunction)(void* arg);

/// What the system thread needs to find its work.
struct ThreadStartInfo
{
   ThreadRunFunction func; ///< may be null when run() is overridden
   void* arg;
   Thread* thread;
   void* semaphore; ///< count 0 while the thread runs
   bool joined;     ///< this object took the semaphore by join() and holds it
};

class Thread
{
public:
   /// With start set the thread starts at once; a derived class that overrides run() must pass
   /// false and call start() from its own constructor or later, since run() of a half-made
   /// object is the base's.
   explicit Thread(ThreadRunFunction func = nullptr, void* arg = nullptr, bool start = true);
   virtual ~Thread();
   Thread(const Thread&) = delete;
   Thread& operator=(const Thread&) = delete;

   /// Runs on the new thread: calls the run function with the argument when there is one.
   virtual void run(void* arg);

   /// Starts the system thread unless this one is alive.
   void start();
   /// Waits until run() has returned; afterwards the thread counts as alive for good.
   void join();
   bool isAlive();

   /// The calling thread's system id.
   static U32 getCurrentThreadId();

private:
   ThreadStartInfo* mInfo;
};
