// Tickables: objects that advance in fixed 32 ms ticks of their own, apart from the simulation
// and its process lists (animated GUI controls use them). Every instance joins one global list
// when it is made and leaves it when destroyed; once per frame advanceGlobalTime runs the whole
// ticks that the accumulated real time has reached, tells each object how far it stands before
// the next tick boundary, and hands each the frame's elapsed seconds.
//
// Ticks fall on multiples of 32 ms of the accumulated time; a boundary is passed as soon as the
// time reaches beyond the previous one, so the first 10 ms already run the tick that ends at 32.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class ITickable
{
public:
   enum
   {
      TickMs = 32, ///< the length of one tick
   };

   /// The fraction of a tick (0 up to below 1) still to run before the next boundary; 0 right
   /// after a tick.
   virtual void interpolateBetweenTicks(F32 delta) = 0;
   /// One 32 ms tick.
   virtual void processTick() = 0;
   /// The elapsed time of the frame, in seconds; called whether or not ticks are processed.
   virtual void advanceTime(F32 seconds) = 0;
   virtual ~ITickable();

   virtual bool isProcessingTicks() const { return mProcessTicks; }
   /// Turning ticks off stops processTick and interpolateBetweenTicks, not advanceTime.
   virtual void setProcessTicks(bool on) { mProcessTicks = on; }

   /// Advances every tickable by the elapsed milliseconds; true when at least one tick ran.
   static bool advanceGlobalTime(U32 elapsedMs);
   /// The tickables in construction order.
   static Vector<ITickable*>& getProcessList();

protected:
   ITickable();

private:
   bool mProcessTicks;

   static U32 smLastTick;  ///< ms; a multiple of TickMs
   static U32 smLastTime;  ///< ms of accumulated time
   static U32 smLastDelta; ///< ms still to run to the next boundary after the last advance
};
