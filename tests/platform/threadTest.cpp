// Mutex, Semaphore and Thread: the lock and try-lock rules across threads, semaphore counts,
// and the alive/join rules that the start record's semaphore gives a Thread.
#include "platform/platform.h"
#include "platform/platformMutex.h"
#include "platform/platformSemaphore.h"
#include "platform/platformThread.h"
#include <atomic>
#include <gtest/gtest.h>

namespace
{
// Carries the mutex to the other thread and the answer back; it lives on the stack of
// tryLockOnOtherThread, which joins before it returns.
struct TryLockProbe
{
   void* mutex;
   bool got;
};

// The false makes the lock a try that does not wait. A lock that was obtained is released here, by
// the thread that owns it, so the probe leaves the mutex as it found it.
void tryLockFromThread(void* arg)
{
   TryLockProbe* probe = static_cast<TryLockProbe*>(arg);
   probe->got = Mutex::lock(probe->mutex, false);
   if (probe->got)
      Mutex::unlock(probe->mutex);
}

// The try has to come from a second thread, because the mutex lets its owner in again and a try by
// the holder would succeed.
bool tryLockOnOtherThread(void* mutex)
{
   TryLockProbe probe = {mutex, false};
   Thread t(tryLockFromThread, &probe);
   // The join comes before the read of got, which the other thread writes.
   t.join();
   return probe.got;
}

// Thread body that blocks until the semaphore passed as its argument is released.
void waitOn(void* arg)
{
   Semaphore::acquire(arg, true);
}
} // namespace

TEST(Mutex, TryLockFailsWhileAnotherThreadHoldsIt)
{
   void* m = Mutex::create();
   ASSERT_TRUE(Mutex::lock(m, true));
   EXPECT_FALSE(tryLockOnOtherThread(m));
   Mutex::unlock(m);
   EXPECT_TRUE(tryLockOnOtherThread(m));
   Mutex::destroy(m);
}

TEST(Mutex, IsReentrantForItsOwner)
{
   void* m = Mutex::create();
   ASSERT_TRUE(Mutex::lock(m, true));
   // Three locks are now to be matched by three unlocks, and a try counts like a waiting lock.
   EXPECT_TRUE(Mutex::lock(m, false));
   EXPECT_TRUE(Mutex::lock(m, true));
   Mutex::unlock(m);
   Mutex::unlock(m);
   // Still held once: another thread must not get it yet.
   EXPECT_FALSE(tryLockOnOtherThread(m));
   Mutex::unlock(m);
   EXPECT_TRUE(tryLockOnOtherThread(m));
   Mutex::destroy(m);
}

TEST(Mutex, HandleHoldsTheLockForItsScope)
{
   void* m = Mutex::create();
   {
      // The inner braces end the handle's life, and with it the lock, before the second probe.
      MutexHandle hold(m);
      EXPECT_FALSE(tryLockOnOtherThread(m));
   }
   EXPECT_TRUE(tryLockOnOtherThread(m));
   Mutex::destroy(m);
}

TEST(Semaphore, CountsAcquiresAndReleases)
{
   // Two acquires bring the count from 2 to 0 and the third fails. The release makes it 1, so the
   // waiting acquire returns at once and leaves 0 again.
   void* s = Semaphore::create(2);
   EXPECT_TRUE(Semaphore::acquire(s, false));
   EXPECT_TRUE(Semaphore::acquire(s, false));
   EXPECT_FALSE(Semaphore::acquire(s, false));
   EXPECT_TRUE(Semaphore::release(s));
   EXPECT_TRUE(Semaphore::acquire(s, true));
   EXPECT_FALSE(Semaphore::acquire(s, false));
   Semaphore::destroy(s);
}

TEST(Semaphore, ReleaseFromAnotherThreadWakesABlockedAcquire)
{
   // A count of 0 holds the waiter until the release, so it cannot have ended when isAlive() is
   // asked.
   void* s = Semaphore::create(0);
   Thread waiter(waitOn, s);
   EXPECT_TRUE(waiter.isAlive());
   Semaphore::release(s);
   // The waiter must be done with the semaphore before it is destroyed.
   waiter.join();
   Semaphore::destroy(s);
}

TEST(Thread, StartFlagFalseIsNotAliveUntilStarted)
{
   // The closed gate keeps the run from ending early, so the check after start() does not depend
   // on timing.
   void* gate = Semaphore::create(0);
   Thread t(waitOn, gate, false);
   EXPECT_FALSE(t.isAlive());
   t.start();
   EXPECT_TRUE(t.isAlive());
   Semaphore::release(gate);
   // Run has ended once the semaphore comes back; isAlive() polls it.
   while (t.isAlive())
      ;
   Semaphore::destroy(gate);
}

TEST(Thread, JoinOnAFinishedThreadReturnsAtOnce)
{
   std::atomic<int> runs{0};
   auto count = [](void* arg) { ++*static_cast<std::atomic<int>*>(arg); };
   Thread t(count, &runs);
   // Waiting for the run to end first makes the join below one on a finished thread.
   while (t.isAlive())
      ;
   t.join();
   EXPECT_EQ(runs.load(), 1);
   EXPECT_FALSE(t.isAlive());
}

TEST(Thread, AfterJoiningARunningThreadItNeverStartsAgain)
{
   struct Gate
   {
      void* semaphore;
      std::atomic<int> runs{0};
   } gate;
   gate.semaphore = Semaphore::create(0);
   auto passGate = [](void* arg) {
      Gate* g = static_cast<Gate*>(arg);
      Semaphore::acquire(g->semaphore, true);
      ++g->runs;
   };
   // The delay gives t.join() time to begin while the run is still blocked at the gate.
   auto openGateLater = [](void* arg) {
      Platform::sleep(20);
      Semaphore::release(static_cast<Gate*>(arg)->semaphore);
   };
   Thread t(passGate, &gate);
   Thread opener(openGateLater, &gate);
   t.join(); // waits while the run is blocked at the gate
   EXPECT_EQ(gate.runs.load(), 1);
   // The run is over, yet the thread counts as alive: the join took the semaphore that isAlive()
   // polls and keeps it.
   EXPECT_TRUE(t.isAlive());
   t.start();
   // The gate is opened once more so that a second run, had start() made one, would pass it and
   // raise runs to 2 during the sleep.
   Semaphore::release(gate.semaphore);
   Platform::sleep(20);
   EXPECT_EQ(gate.runs.load(), 1);
   opener.join();
   Semaphore::destroy(gate.semaphore);
   // Destroying t must not wait for the semaphore that its join already holds.
}

TEST(Thread, DerivedRunReceivesTheArgument)
{
   struct Worker : Thread
   {
      // The thread is created unstarted because the base constructor runs before seen is
      // initialised and before run() is overridden.
      Worker(void* arg) : Thread(nullptr, arg, false) {}
      void run(void* arg) override { seen = arg; }
      void* seen = nullptr;
   };
   int value = 0;
   Worker w(&value);
   w.start();
   // Joining here ends the run while the Worker is still whole, and makes seen ready to read.
   w.join();
   EXPECT_EQ(w.seen, &value);
}

TEST(Thread, DestructorWaitsForTheRunToEnd)
{
   // The flag is declared outside the inner scope, as the run writes to it while t is being
   // destroyed.
   std::atomic<bool> done{false};
   auto slow = [](void* arg) {
      Platform::sleep(20);
      static_cast<std::atomic<bool>*>(arg)->store(true);
   };
   {
      Thread t(slow, &done);
   }
   EXPECT_TRUE(done.load());
}

TEST(Thread, CurrentThreadIdDiffersBetweenThreads)
{
   // It is static so that the lambda can write it without a capture, which a plain function
   // pointer does not allow.
   static U32 otherId;
   Thread t([](void*) { otherId = Thread::getCurrentThreadId(); });
   t.join();
   EXPECT_NE(otherId, 0u);
   EXPECT_NE(otherId, Thread::getCurrentThreadId());
}
