// Calls of global functions from a thread other than the main thread: `call` and the function
// form of Con::execute hand the call to the main thread, which runs it at its next advance of
// the simulation clock while the calling thread waits for the result.
#include "simTestFixture.h"
#include "console/simManager.h"
#include <atomic>
#include <chrono>
#include <thread>

class BuiltinsCallThreadTest : public SimTest
{
protected:
   /// Advances the clock on this (the main) thread until done is set, at most for a while.
   static void serveUntil(const std::atomic<bool>& done)
   {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (!done && std::chrono::steady_clock::now() < deadline)
      {
         Sim::advanceTime(0);
         std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
   }
};

TEST_F(BuiltinsCallThreadTest, CallsFromAnotherThreadRunOnTheMainThread)
{
   std::atomic<bool> done{false};
   std::string direct, throughCall;
   std::thread worker([&] {
      direct = Con::executef(2, "strlen", "abcd");
      throughCall = Con::executef(4, "call", "getWord", "a b c", "1");
      done = true;
   });
   serveUntil(done);
   worker.join();
   EXPECT_EQ(direct, "4");
   EXPECT_EQ(throughCall, "b");
}
