// The dictionaries' lock: exclusive between threads, re-entrant for the thread that holds it.
#include "console/simDictionary.h"
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(SimDictionaryLockTest, ThreadsTakeTurnsAndTheHolderMayReenter)
{
   SimDictionaryLock lock;
   volatile int counter = 0; // plain read-modify-write: loses counts unless the lock excludes
   const int threads = 4;
   const int rounds = 20000;
   std::vector<std::thread> workers;
   for (int t = 0; t < threads; t++)
      workers.emplace_back([&] {
         for (int i = 0; i < rounds; i++)
         {
            SimDictionaryLock::Scope outer(lock);
            const int seen = counter;
            {
               SimDictionaryLock::Scope inner(lock);
               counter = seen + 1;
            }
            if (i % 64 == 0)
               std::this_thread::yield(); // let a waiter queue behind the holder
         }
      });
   for (std::thread& worker : workers)
      worker.join();
   EXPECT_EQ(counter, threads * rounds);

   // Free again: another thread takes it at once.
   bool taken = false;
   std::thread([&] {
      SimDictionaryLock::Scope scope(lock);
      taken = true;
   }).join();
   EXPECT_TRUE(taken);
}
