// A host-name resolver for the tests of the name look-ups, in place of the system's name
// service: it answers only once the test releases it, as a slow name service would after
// seconds, so a test can run frames while a look-up is out. Names ending in ".test" are found
// at 127.0.0.1; every other name is not found. Nothing leaves the machine.
#pragma once

#include "platform/platformNet.h"
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

class LateResolver
{
public:
   /// Makes it the resolver, held until release(); names looked up before are forgotten.
   static void install()
   {
      {
         std::lock_guard<std::mutex> lock(state().mutex);
         state().released = false;
         state().calls = 0;
      }
      Net::forgetHostNames();
      Net::setHostResolver(resolve);
   }

   /// Lets every look-up, waiting or to come, answer.
   static void release()
   {
      std::lock_guard<std::mutex> lock(state().mutex);
      state().released = true;
      state().wake.notify_all();
   }

   /// Back to the system's name service, with nothing remembered of this resolver's answers.
   static void uninstall()
   {
      release();
      Net::setHostResolver(nullptr);
      Net::forgetHostNames();
   }

   /// After release(): waits (ten seconds at most) until the text's look-up has ended, taking
   /// ended look-ups as the main loop's network pass does; whether it has.
   static bool waitFor(const char* text)
   {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      NetAddress address;
      while (Net::lookUpAddress(text, &address) == Net::LookupPending)
      {
         if (std::chrono::steady_clock::now() > end)
            return false;
         Net::process();
         std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return true;
   }

   /// The names asked for so far.
   static int calls()
   {
      std::lock_guard<std::mutex> lock(state().mutex);
      return state().calls;
   }

private:
   struct State
   {
      std::mutex mutex;
      std::condition_variable wake;
      bool released = true;
      int calls = 0;
   };
   static State& state()
   {
      static State s;
      return s;
   }

   /// Runs on a look-up thread: waits for the release (a minute at most, so a failed test
   /// cannot hang), then answers.
   static bool resolve(const char* host, U32* address)
   {
      std::unique_lock<std::mutex> lock(state().mutex);
      state().calls++;
      state().wake.wait_for(lock, std::chrono::seconds(60), [] { return state().released; });
      const size_t length = std::strlen(host);
      if (length < 5 || std::strcmp(host + length - 5, ".test") != 0)
         return false;
      const U8 loopback[4] = {127, 0, 0, 1};
      std::memcpy(address, loopback, 4);
      return true;
   }
};
