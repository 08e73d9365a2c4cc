// Script calls as simulation events: scheduled calls, and calls that other threads hand to
// the main thread.
#include "console/console.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/vector.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include "platform/platformSemaphore.h"

// Copies the arguments into one block, the pointer array followed by the texts, so the caller's
// argv need not outlive the constructor and a single free releases everything. With 8-byte
// pointers, "echo" and "hi" take 16 + 5 + 3 = 24 bytes.
SimConsoleEvent::SimConsoleEvent(S32 argc, const char** argv, bool onObject) : mArgc(argc), mOnObject(onObject)
{
   size_t size = sizeof(char*) * size_t(argc);
   for (S32 i = 0; i < argc; i++)
      size += Platform::strlen(argv[i]) + 1;
   mArgv = static_cast<char**>(Memory::malloc(size ? size : 1));
   char* text = reinterpret_cast<char*>(mArgv + argc);
   for (S32 i = 0; i < argc; i++)
   {
      const size_t len = Platform::strlen(argv[i]) + 1;
      Platform::memcpy(text, argv[i], len);
      mArgv[i] = text;
      text += len;
   }
}

SimConsoleEvent::~SimConsoleEvent()
{
   Memory::free(mArgv);
}

const char* SimConsoleEvent::call(SimObject* object)
{
   if (mOnObject)
      return Con::execute(object, mArgc, const_cast<const char**>(mArgv));
   return Con::execute(mArgc, const_cast<const char**>(mArgv));
}

void SimConsoleEvent::process(SimObject* object)
{
   call(object);
}

// The count starts at 0, so the waiter blocks until the event releases it.
SimThreadCallResult::SimThreadCallResult() : semaphore(Semaphore::create(0)), result(nullptr)
{
}

SimThreadCallResult::~SimThreadCallResult()
{
   Semaphore::destroy(semaphore);
   Memory::free(result);
}

SimConsoleThreadExecEvent::SimConsoleThreadExecEvent(S32 argc, const char** argv, bool onObject,
                                                     SimThreadCallResult* callResult)
   : SimConsoleEvent(argc, argv, onObject), mCallResult(callResult)
{
}

// An event destroyed without having run still wakes the waiter, which then finds a null result and
// returns "". Once process has run, mCallResult is null, so the semaphore is not released twice.
SimConsoleThreadExecEvent::~SimConsoleThreadExecEvent()
{
   if (mCallResult)
      Semaphore::release(mCallResult->semaphore);
}

void SimConsoleThreadExecEvent::process(SimObject* object)
{
   const char* result = call(object);
   // The copy must be complete before the release, since the waiter reads it as soon as it wakes.
   mCallResult->result = Platform::strdup(result ? result : "");
   // The waiting thread owns the record; once released it may be gone.
   SimThreadCallResult* const callResult = mCallResult;
   mCallResult = nullptr;
   Semaphore::release(callResult->semaphore);
}

namespace Sim
{
// Blocks until the event has run or been destroyed, so the thread that processes events must not
// call this: it would wait for itself.
const char* executeOnMainThread(S32 argc, const char** argv)
{
   // The text stays here until this thread's next cross-thread call.
   thread_local Vector<char> resultText;

   SimThreadCallResult callResult;
   SimConsoleThreadExecEvent* event = new SimConsoleThreadExecEvent(argc, argv, false, &callResult);
   if (!postEvent(getRootGroup(), event, getCurrentTime()))
      return "";
   Semaphore::acquire(callResult.semaphore, true);

   // callResult frees its text when this function returns, hence the copy into the thread's own
   // storage, terminator included.
   const char* result = callResult.result ? callResult.result : "";
   const U32 len = U32(Platform::strlen(result)) + 1;
   resultText.setSize(len);
   Platform::memcpy(resultText.address(), result, len);
   return resultText.address();
}
} // namespace Sim
