// The global list of tickables and its tick clock.
#include "core/tickable.h"

U32 ITickable::smLastTick = 0;
U32 ITickable::smLastTime = 0;
U32 ITickable::smLastDelta = 0;

Vector<ITickable*>& ITickable::getProcessList()
{
   // Made on first use, so tickables built during static initialisation find it.
   static Vector<ITickable*> list;
   return list;
}

ITickable::ITickable() : mProcessTicks(true)
{
   getProcessList().push_back(this);
}

ITickable::~ITickable()
{
   Vector<ITickable*>& list = getProcessList();
   const S32 index = list.indexOf(this);
   if (index >= 0)
      list.erase(U32(index));
}

bool ITickable::advanceGlobalTime(U32 elapsedMs)
{
   const U32 targetTime = smLastTime + elapsedMs;
   const U32 targetTick = (targetTime + TickMs - 1) / TickMs * TickMs;
   const U32 tickCount = (targetTick - smLastTick) / TickMs;
   Vector<ITickable*>& list = getProcessList();

   // Objects that stood between ticks are put back on the boundary before ticking on.
   if (smLastDelta != 0 && tickCount != 0)
      for (U32 i = 0; i < list.size(); i++)
         if (list[i]->isProcessingTicks())
            list[i]->interpolateBetweenTicks(0.0f);

   for (; tickCount != 0 && smLastTick != targetTick; smLastTick += TickMs)
      for (U32 i = 0; i < list.size(); i++)
         if (list[i]->isProcessingTicks())
            list[i]->processTick();

   smLastDelta = (TickMs - targetTime % TickMs) % TickMs;
   const F32 delta = F32(smLastDelta) / F32(TickMs);
   for (U32 i = 0; i < list.size(); i++)
      if (list[i]->isProcessingTicks())
         list[i]->interpolateBetweenTicks(delta);

   const F32 seconds = F32(elapsedMs) / 1000.0f;
   for (U32 i = 0; i < list.size(); i++)
      list[i]->advanceTime(seconds);

   smLastTime = targetTime;
   return tickCount != 0;
}
