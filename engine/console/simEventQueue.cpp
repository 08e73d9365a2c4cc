// The simulation event queue behind Sim::postEvent and its kin. An advance runs every event
// due up to its target time, those that events post on the way among them, except that an
// event posted during an advance for a time the advance has already reached (a schedule of no
// delay, or one that posts itself again) waits for the next advance, due at the end of this
// one: a script that keeps scheduling itself for now runs once a frame and never holds the
// frame, so the window keeps drawing and input keeps being read.
#include "console/console.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "core/vector.h"
#include "platform/platformMemory.h"
#include "platform/platformMutex.h"
#include "platform/platformWindow.h"

class SimEventQueue
{
public:
   SimEventQueue() : mMutex(Mutex::create()) { resizeIdTable(InitialIdBuckets); }
   ~SimEventQueue();
   SimEventQueue(const SimEventQueue&) = delete;
   SimEventQueue& operator=(const SimEventQueue&) = delete;

   void* mutex() const { return mMutex; }
   U32 post(SimObject* object, SimEvent* event, SimTime time);
   void cancel(U32 id);
   void cancelFor(SimObject* object);
   SimEvent* find(U32 id) const;
   void advanceTo(SimTime target);
   U32 count() const { return mHeap.size(); }
   const SimEvent* first() const { return mHeap.empty() ? nullptr : mHeap[0]; }

   SimTime mCurrentTime = 0;
   SimTime mTargetTime = 0;
   bool mAdvancing = false; ///< advanceTo is running the due events

private:
   enum
   {
      InitialIdBuckets = 256, // a power of two; the table doubles when it holds more events
   };

   static bool runsBefore(const SimEvent* a, const SimEvent* b)
   {
      return a->time < b->time || (a->time == b->time && a->mOrder < b->mOrder);
   }
   void place(SimEvent* event, U32 index)
   {
      mHeap[index] = event;
      event->mHeapIndex = index;
   }
   void siftUp(U32 index);
   void siftDown(U32 index);
   /// Takes the event out of the heap, the id table and its object's list.
   void unlink(SimEvent* event);
   void resizeIdTable(U32 bucketCount);
   SimEvent** idBucket(U32 id) const { return &mIdTable[id & (mIdBucketCount - 1)]; }

   Vector<SimEvent*> mHeap;
   SimEvent** mIdTable = nullptr;
   U32 mIdBucketCount = 0;
   U32 mNextEventId = 1;
   U64 mNextOrder = 0;
   U64 mAdvanceOrder = 0; ///< mNextOrder when the running advance began
   void* mMutex;
};

SimEventQueue::~SimEventQueue()
{
   {
      MutexHandle lock(mMutex);
      for (U32 i = 0; i < mHeap.size(); i++)
         delete mHeap[i];
      mHeap.clear();
   }
   Memory::free(mIdTable);
   Mutex::destroy(mMutex);
}

void SimEventQueue::resizeIdTable(U32 bucketCount)
{
   SimEvent** const table = static_cast<SimEvent**>(Memory::malloc(sizeof(SimEvent*) * bucketCount));
   for (U32 i = 0; i < bucketCount; i++)
      table[i] = nullptr;
   SimEvent** const oldTable = mIdTable;
   const U32 oldCount = mIdBucketCount;
   mIdTable = table;
   mIdBucketCount = bucketCount;
   for (U32 i = 0; i < oldCount; i++)
   {
      for (SimEvent* event = oldTable[i]; event;)
      {
         SimEvent* const next = event->mNextById;
         SimEvent** bucket = idBucket(event->sequenceCount);
         event->mNextById = *bucket;
         *bucket = event;
         event = next;
      }
   }
   Memory::free(oldTable);
}

void SimEventQueue::siftUp(U32 index)
{
   SimEvent* const event = mHeap[index];
   while (index > 0)
   {
      const U32 parent = (index - 1) / 2;
      if (!runsBefore(event, mHeap[parent]))
         break;
      place(mHeap[parent], index);
      index = parent;
   }
   place(event, index);
}

void SimEventQueue::siftDown(U32 index)
{
   SimEvent* const event = mHeap[index];
   const U32 count = mHeap.size();
   for (;;)
   {
      U32 child = index * 2 + 1;
      if (child >= count)
         break;
      if (child + 1 < count && runsBefore(mHeap[child + 1], mHeap[child]))
         child++;
      if (!runsBefore(mHeap[child], event))
         break;
      place(mHeap[child], index);
      index = child;
   }
   place(event, index);
}

U32 SimEventQueue::post(SimObject* object, SimEvent* event, SimTime time)
{
   MutexHandle lock(mMutex);
   event->mHeld = mAdvancing && time <= mCurrentTime;
   event->time = event->mHeld ? mTargetTime : time;
   event->startTime = mCurrentTime;
   event->destObject = object;
   if (!object)
   {
      delete event;
      return 0;
   }
   event->sequenceCount = mNextEventId++;
   event->mOrder = mNextOrder++;

   mHeap.push_back(event);
   siftUp(mHeap.size() - 1);

   if (mHeap.size() > mIdBucketCount)
      resizeIdTable(mIdBucketCount * 2);
   SimEvent** bucket = idBucket(event->sequenceCount);
   event->mNextById = *bucket;
   *bucket = event;

   event->mPrevForObject = nullptr;
   event->mNextForObject = object->mFirstEvent;
   if (object->mFirstEvent)
      object->mFirstEvent->mPrevForObject = event;
   object->mFirstEvent = event;
   // The main loop waits no longer than its next event is away, which another thread moves.
   if (!Con::isMainThread())
      Platform::wakeMainLoop();
   return event->sequenceCount;
}

void SimEventQueue::unlink(SimEvent* event)
{
   const U32 index = event->mHeapIndex;
   SimEvent* const last = mHeap.last();
   mHeap.pop_back();
   if (last != event)
   {
      place(last, index);
      if (index > 0 && runsBefore(last, mHeap[(index - 1) / 2]))
         siftUp(index);
      else
         siftDown(index);
   }

   for (SimEvent** link = idBucket(event->sequenceCount); *link; link = &(*link)->mNextById)
   {
      if (*link == event)
      {
         *link = event->mNextById;
         break;
      }
   }

   if (event->mPrevForObject)
      event->mPrevForObject->mNextForObject = event->mNextForObject;
   else
      event->destObject->mFirstEvent = event->mNextForObject;
   if (event->mNextForObject)
      event->mNextForObject->mPrevForObject = event->mPrevForObject;
   event->mNextById = event->mPrevForObject = event->mNextForObject = nullptr;
}

SimEvent* SimEventQueue::find(U32 id) const
{
   for (SimEvent* event = *idBucket(id); event; event = event->mNextById)
      if (event->sequenceCount == id)
         return event;
   return nullptr;
}

void SimEventQueue::cancel(U32 id)
{
   MutexHandle lock(mMutex);
   if (SimEvent* event = find(id))
   {
      unlink(event);
      delete event;
   }
}

void SimEventQueue::cancelFor(SimObject* object)
{
   MutexHandle lock(mMutex);
   while (SimEvent* event = object->mFirstEvent)
   {
      unlink(event);
      delete event;
   }
}

void SimEventQueue::advanceTo(SimTime target)
{
   MutexHandle lock(mMutex);
   mTargetTime = target;
   const bool outer = !mAdvancing;
   if (outer)
      mAdvanceOrder = mNextOrder;
   mAdvancing = true;
   while (!mHeap.empty() && mHeap[0]->time <= target)
   {
      SimEvent* const event = mHeap[0];
      // A held event falls due at the target, after every event due before it posted: the
      // first one met ends this advance, and what falls due at the target after it waits too.
      if (event->mHeld && event->mOrder >= mAdvanceOrder)
         break;
      unlink(event);
      mCurrentTime = event->time;
      SimObject* const object = event->destObject;
      if (!object->isDeleted())
      {
         SimObjectUse use(object);
         event->process(object);
      }
      delete event;
   }
   mCurrentTime = target;
   mAdvancing = !outer;
}

namespace
{
SimEventQueue* gQueue = nullptr;
} // namespace

namespace Sim
{
void initEventQueue()
{
   gQueue = new SimEventQueue;
}

void shutdownEventQueue()
{
   delete gQueue;
   gQueue = nullptr;
}

U32 postEvent(SimObject* object, SimEvent* event, SimTime time)
{
   if (!gQueue)
   {
      delete event;
      return 0;
   }
   return gQueue->post(object, event, time);
}

void cancelEvent(U32 eventId)
{
   if (gQueue)
      gQueue->cancel(eventId);
}

void cancelPendingEvents(SimObject* object)
{
   if (gQueue)
      gQueue->cancelFor(object);
}

bool isEventPending(U32 eventId)
{
   if (!gQueue)
      return false;
   MutexHandle lock(gQueue->mutex());
   return gQueue->find(eventId) != nullptr;
}

S32 getEventTimeLeft(U32 eventId)
{
   if (!gQueue)
      return 0;
   MutexHandle lock(gQueue->mutex());
   const SimEvent* event = gQueue->find(eventId);
   return event ? S32(event->time - gQueue->mCurrentTime) : 0;
}

S32 getScheduleDuration(U32 eventId)
{
   if (!gQueue)
      return 0;
   MutexHandle lock(gQueue->mutex());
   const SimEvent* event = gQueue->find(eventId);
   return event ? S32(event->time - event->startTime) : 0;
}

S32 getTimeSinceStart(U32 eventId)
{
   if (!gQueue)
      return 0;
   MutexHandle lock(gQueue->mutex());
   const SimEvent* event = gQueue->find(eventId);
   return event ? S32(gQueue->mCurrentTime - event->startTime) : 0;
}

U32 getPendingEventCount()
{
   if (!gQueue)
      return 0;
   MutexHandle lock(gQueue->mutex());
   return gQueue->count();
}

bool getNextEventTime(SimTime* time)
{
   if (!gQueue)
      return false;
   MutexHandle lock(gQueue->mutex());
   const SimEvent* const event = gQueue->first();
   if (event)
      *time = event->time;
   return event != nullptr;
}

SimTime getCurrentTime()
{
   if (!gQueue)
      return 0;
   MutexHandle lock(gQueue->mutex());
   return gQueue->mCurrentTime;
}

SimTime getTargetTime()
{
   return gQueue ? gQueue->mTargetTime : 0;
}

void advanceToTime(SimTime target)
{
   if (gQueue)
      gQueue->advanceTo(target);
}

void advanceTime(SimTime delta)
{
   advanceToTime(getCurrentTime() + delta);
}
} // namespace Sim
