// Simulation events: work addressed to an object and due at a simulation time (milliseconds).
// The queue (Sim::postEvent and the rest, in simManager.h) runs due events in order of time,
// events of equal time in the order they were posted, whenever the game advances the clock.
// An event lives no longer than its object: unregistering the object cancels it.
//
// The queue is a binary heap on (time, posting order) with an id table and a per-object list
// beside it, so posting, cancelling and running cost O(log n) however many events wait; the
// order in which events run is exactly that of one time-sorted list.
#pragma once

#include "platform/types.h"

class SimObject;
typedef U32 SimTime;

class SimEvent
{
   friend class SimEventQueue;

public:
   SimEvent() = default;
   virtual ~SimEvent() = default;
   SimEvent(const SimEvent&) = delete;
   SimEvent& operator=(const SimEvent&) = delete;

   /// Runs the event on its destination, which is registered and not deleted.
   virtual void process(SimObject* object) = 0;

   SimTime startTime = 0;       ///< current time when posted
   SimTime time = 0;            ///< when it falls due
   U32 sequenceCount = 0;       ///< the event id that posting returned
   SimObject* destObject = nullptr;

private:
   U64 mOrder = 0;              // posting order, breaks ties of equal time
   bool mHeld = false;          // posted for a time its drain had reached: runs in the next drain
   U32 mHeapIndex = 0;
   SimEvent* mNextById = nullptr;
   SimEvent* mPrevForObject = nullptr;
   SimEvent* mNextForObject = nullptr;
};

/// A script call made when the event falls due: a global function, or a method of the
/// destination object (argv[1] then receives the object's id).
class SimConsoleEvent : public SimEvent
{
public:
   /// Copies the argument texts into one block.
   SimConsoleEvent(S32 argc, const char** argv, bool onObject);
   ~SimConsoleEvent() override;
   void process(SimObject* object) override;

protected:
   /// Runs the call and returns its result text.
   const char* call(SimObject* object);

   S32 mArgc;
   char** mArgv; // pointer array followed by the texts, one allocation
   bool mOnObject;
};

/// What a thread waiting for a call on the main thread gets back.
struct SimThreadCallResult
{
   SimThreadCallResult();
   ~SimThreadCallResult();
   SimThreadCallResult(const SimThreadCallResult&) = delete;
   SimThreadCallResult& operator=(const SimThreadCallResult&) = delete;

   void* semaphore; ///< count 0 until the call has run (or the event died unrun)
   char* result;    ///< heap copy of the result text, null when the call never ran
};

/// A function call handed to the main thread by another thread; the poster waits on the
/// result's semaphore.
class SimConsoleThreadExecEvent : public SimConsoleEvent
{
public:
   SimConsoleThreadExecEvent(S32 argc, const char** argv, bool onObject, SimThreadCallResult* callResult);
   /// An event that dies unrun (cancelled, or queued at shutdown) still releases its caller.
   ~SimConsoleThreadExecEvent() override;
   void process(SimObject* object) override;

private:
   SimThreadCallResult* mCallResult;
};
