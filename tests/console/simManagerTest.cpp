// The Sim manager: ids of the start-up objects, lookups by id, name and path, the name
// dictionary, and the event queue's order, cancelling and object lifetimes.
#include "simTestFixture.h"
#include "platform/platform.h"
#include "platform/platformThread.h"
#include <algorithm>
#include <random>

namespace
{
/// Appends its tag to a shared log when it runs.
class TagEvent : public SimEvent
{
public:
   TagEvent(std::vector<int>& log, int tag) : mLog(log), mTag(tag) {}
   void process(SimObject*) override { mLog.push_back(mTag); }

private:
   std::vector<int>& mLog;
   int mTag;
};

/// Posts another event, delay ms after the current time, when it runs.
class ChainEvent : public SimEvent
{
public:
   ChainEvent(std::vector<int>& log, U32 delay) : mLog(log), mDelay(delay) {}
   void process(SimObject* object) override
   {
      mLog.push_back(1);
      Sim::postEvent(object, new TagEvent(mLog, 2), Sim::getCurrentTime() + mDelay);
   }

private:
   std::vector<int>& mLog;
   U32 mDelay;
};

/// Posts itself again for the current time each time it runs, noting the time it ran at (a
/// hundred times at most, so that a queue that runs it again in the same pass ends).
class SelfPostingEvent : public SimEvent
{
public:
   explicit SelfPostingEvent(std::vector<U32>& times) : mTimes(times) {}
   void process(SimObject* object) override
   {
      mTimes.push_back(Sim::getCurrentTime());
      if (mTimes.size() < 100)
         Sim::postEvent(object, new SelfPostingEvent(mTimes), Sim::getCurrentTime());
   }

private:
   std::vector<U32>& mTimes;
};
} // namespace

TEST_F(SimTest, StartUpObjectsTakeTheirIdsInOrder)
{
   const char* names[] = {"ActiveActionMapSet", "GhostAlwaysSet", "LightSet", "WayPointSet", "fxReplicatorSet",
                          "fxFoliageSet", "ActionMapGroup", "ClientGroup", "GuiGroup", "ScriptClassGroup",
                          "GuiDataGroup", "TCPGroup", "ClientConnectionGroup", "ChunkFileGroup",
                          "VLFMaterialGroup", "DataBlockGroup", "qfMissionLightingFilterSet"};
   for (U32 i = 0; i < 17; i++)
   {
      SimObject* object = Sim::findObject(names[i]);
      ASSERT_NE(object, nullptr) << names[i];
      EXPECT_EQ(object->getId(), 8195 + i) << names[i];
      EXPECT_EQ(object->getGroup(), Sim::getRootGroup());
   }
   EXPECT_EQ(Sim::getRootGroup()->getId(), 0xFFFFFFFFu);
   EXPECT_STREQ(Sim::getRootGroup()->getIdString(), "-1");
   EXPECT_STREQ(Sim::getDataBlockGroup()->getClassName(), "SimGroup");
   EXPECT_STREQ(Sim::getGuiGroup()->getClassName(), "SimGroup");
   EXPECT_STREQ(Sim::getLightSet()->getClassName(), "SimSet");

   SimObject* object = makeObject();
   EXPECT_EQ(object->getId(), 8212u);
   object->deleteObject();
   EXPECT_EQ(makeObject()->getId(), 8213u) << "ids are never reused";
}

TEST_F(SimTest, FindsObjectsByIdNameAndPath)
{
   SimObject* x = new SimObject;
   x->registerObject("x");
   Sim::getGuiGroup()->addObject(x);
   SimGroup* inner = new SimGroup;
   inner->registerObject("inner");
   Sim::getGuiGroup()->addObject(inner);
   SimObject* leaf = new SimObject;
   leaf->registerObject("leaf");
   inner->addObject(leaf);

   EXPECT_EQ(Sim::findObject("/GuiGroup"), Sim::getGuiGroup());
   EXPECT_EQ(Sim::findObject("8203/x"), x);
   EXPECT_EQ(Sim::findObject("GuiGroup/inner/leaf"), leaf);
   EXPECT_EQ(Sim::findObject("/GuiGroup/inner/leaf"), leaf);
   EXPECT_EQ(Sim::findObject(x->getIdString()), x);
   EXPECT_EQ(Sim::findObject("leaf"), leaf);
   EXPECT_EQ(Sim::findObject("GuiGroup/nosuchname"), nullptr);
   EXPECT_EQ(Sim::findObject("8203/nosuchname"), nullptr);
   EXPECT_EQ(Sim::findObject("99999/x"), nullptr);
   EXPECT_EQ(Sim::findObject("never_interned_name_42"), nullptr);
   EXPECT_EQ(Sim::findObject(static_cast<const char*>(nullptr)), nullptr);
   EXPECT_EQ(Sim::findObject("LightSet/x"), nullptr) << "x is no member of LightSet";
   Sim::getLightSet()->addObject(x);
   EXPECT_EQ(Sim::findObject("LightSet/x"), x) << "sets search their members by name";
}

TEST_F(SimTest, LaterObjectOfOneNameIsFoundFirst)
{
   SimObject* first = makeObject("Twin");
   SimObject* second = makeObject("Twin");
   EXPECT_EQ(Sim::findObject("Twin"), second);
   second->deleteObject();
   EXPECT_EQ(Sim::findObject("Twin"), first);
   first->assignName("Other");
   EXPECT_EQ(Sim::findObject("Twin"), nullptr);
   EXPECT_EQ(Sim::findObject("Other"), first);
}

// Lookups repeat the same text (a method's %this); every change to the dictionaries between two
// lookups of one text must show in the second.
TEST_F(SimTest, RepeatedLookupsOfOneTextSeeEveryChange)
{
   auto findTwice = [](const std::string& text) {
      SimObject* first = Sim::findObject(text.c_str());
      EXPECT_EQ(Sim::findObject(text.c_str()), first) << text;
      return first;
   };
   SimObject* object = makeObject("Repeat");
   const std::string idText = object->getIdString();
   EXPECT_EQ(findTwice("Repeat"), object);
   EXPECT_EQ(findTwice(idText), object);

   SimObject* later = makeObject("Repeat");
   EXPECT_EQ(findTwice("Repeat"), later) << "a later object of the name";
   later->deleteObject();
   EXPECT_EQ(findTwice("Repeat"), object);

   object->assignName("Renamed");
   EXPECT_EQ(findTwice("Repeat"), nullptr);
   object->assignName("Repeat");
   EXPECT_EQ(findTwice("Repeat"), object);

   object->setId(0);
   EXPECT_EQ(findTwice(idText), nullptr) << "the object took a new id";
   const std::string newIdText = object->getIdString();
   EXPECT_EQ(findTwice(newIdText), object);

   // Text that only begins like a found one, and a path through the found object's name.
   EXPECT_EQ(findTwice("Repea"), nullptr);
   EXPECT_EQ(findTwice("Repeat/x"), nullptr);

   object->deleteObject();
   EXPECT_EQ(findTwice("Repeat"), nullptr);
   EXPECT_EQ(findTwice(newIdText), nullptr);
}

TEST_F(SimTest, GroupNameTableGrowsWithoutLosingMembers)
{
   SimGroup* group = new SimGroup;
   group->registerObject();
   std::vector<SimObject*> members;
   for (int i = 0; i < 30; i++)
   {
      SimObject* object = new SimObject;
      object->registerObject(("member" + std::to_string(i)).c_str());
      group->addObject(object);
      members.push_back(object);
      EXPECT_EQ(group->nameDictionary().getBucketCount(), i < 29 ? 29u : 59u) << i;
   }
   for (int i = 0; i < 30; i++)
      EXPECT_EQ(group->findObject(("member" + std::to_string(i)).c_str()), members[i]);
}

TEST_F(SimTest, NameTableGrowthKeepsTheOrderOfOneName)
{
   SimNameDictionary dictionary(false);
   std::vector<SimObject*> twins;
   for (int i = 0; i < 70; i++)
   {
      SimObject* object = new SimObject;
      object->assignName(i % 2 ? "Twin" : ("n" + std::to_string(i)).c_str());
      dictionary.insert(object);
      if (i % 2)
         twins.push_back(object);
   }
   EXPECT_EQ(dictionary.getBucketCount(), 119u);
   // The last one entered is found; removing it reveals the one before.
   for (auto it = twins.rbegin(); it != twins.rend(); ++it)
   {
      EXPECT_EQ(dictionary.find(StringTable->insert("Twin")), *it);
      dictionary.remove(*it);
   }
   EXPECT_EQ(dictionary.find(StringTable->insert("Twin")), nullptr);
   for (SimObject* object : twins)
      delete object;
   for (int i = 0; i < 70; i += 2)
   {
      SimObject* object = dictionary.find(StringTable->insert(("n" + std::to_string(i)).c_str()));
      ASSERT_NE(object, nullptr);
      dictionary.remove(object);
      delete object;
   }
}

TEST_F(SimTest, EventsRunInTimeThenPostingOrder)
{
   SimObject* object = makeObject();
   std::vector<int> log;
   Sim::advanceToTime(1000);
   Sim::postEvent(object, new TagEvent(log, 3), 1200);
   Sim::postEvent(object, new TagEvent(log, 1), 1100);
   Sim::postEvent(object, new TagEvent(log, 2), 1100);
   Sim::postEvent(object, new TagEvent(log, 0), 500); // already past: runs first
   Sim::advanceTime(99);
   EXPECT_EQ(log, (std::vector<int>{0}));
   EXPECT_EQ(Sim::getCurrentTime(), 1099u);
   Sim::advanceTime(1);
   EXPECT_EQ(log, (std::vector<int>{0, 1, 2}));
   Sim::advanceTime(500);
   EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
   EXPECT_EQ(Sim::getCurrentTime(), 1600u);
   EXPECT_EQ(Sim::getTargetTime(), 1600u);
}

// An event posted while the queue runs, for a time the pass has reached, runs in the next
// pass at the time the first one ended at; one for a later time that the pass reaches runs in
// it. So an event that posts itself for now runs once a pass, and the pass ends.
TEST_F(SimTest, EventsPostedForNowWhileRunningRunInTheNextPass)
{
   SimObject* object = makeObject();
   std::vector<int> later;
   Sim::postEvent(object, new ChainEvent(later, 5), 10);
   Sim::postEvent(object, new TagEvent(later, 3), 20);
   Sim::advanceTime(50);
   EXPECT_EQ(later, (std::vector<int>{1, 2, 3}));

   std::vector<int> now;
   Sim::postEvent(object, new ChainEvent(now, 0), Sim::getCurrentTime() + 10);
   Sim::postEvent(object, new TagEvent(now, 3), Sim::getCurrentTime() + 20);
   Sim::advanceTime(50);
   EXPECT_EQ(now, (std::vector<int>{1, 3}));
   Sim::advanceTime(0);
   EXPECT_EQ(now, (std::vector<int>{1, 3, 2}));

   std::vector<U32> times;
   const U32 start = Sim::getCurrentTime();
   Sim::postEvent(object, new SelfPostingEvent(times), start + 4);
   for (U32 pass = 0; pass < 3; pass++)
      Sim::advanceTime(16);
   EXPECT_EQ(times, (std::vector<U32>{start + 4, start + 16, start + 32}));
   EXPECT_EQ(Sim::getPendingEventCount(), 1u);
   Sim::cancelPendingEvents(object);
}

TEST_F(SimTest, CancelAndDeletionDropEvents)
{
   SimObject* keep = makeObject();
   SimObject* doomed = makeObject();
   std::vector<int> log;
   const U32 cancelled = Sim::postEvent(keep, new TagEvent(log, 1), 100);
   const U32 kept = Sim::postEvent(keep, new TagEvent(log, 2), 100);
   const U32 orphan = Sim::postEvent(doomed, new TagEvent(log, 3), 100);
   EXPECT_EQ(Sim::postEvent(nullptr, new TagEvent(log, 4), 100), 0u);
   EXPECT_NE(cancelled, 0u);
   EXPECT_TRUE(Sim::isEventPending(orphan));

   Sim::cancelEvent(cancelled);
   Sim::cancelEvent(cancelled); // twice: nothing
   Sim::cancelEvent(123456);    // never given: nothing
   doomed->deleteObject();
   EXPECT_FALSE(Sim::isEventPending(cancelled));
   EXPECT_FALSE(Sim::isEventPending(orphan));
   EXPECT_TRUE(Sim::isEventPending(kept));
   Sim::advanceTime(200);
   EXPECT_EQ(log, (std::vector<int>{2}));
   EXPECT_FALSE(Sim::isEventPending(kept));
   EXPECT_EQ(Sim::getPendingEventCount(), 0u);
}

TEST_F(SimTest, EventTimeQueries)
{
   SimObject* object = makeObject();
   std::vector<int> log;
   Sim::advanceTime(40);
   const U32 id = Sim::postEvent(object, new TagEvent(log, 1), Sim::getCurrentTime() + 250);
   EXPECT_EQ(Sim::getEventTimeLeft(id), 250);
   EXPECT_EQ(Sim::getScheduleDuration(id), 250);
   EXPECT_EQ(Sim::getTimeSinceStart(id), 0);
   Sim::advanceTime(100);
   EXPECT_EQ(Sim::getEventTimeLeft(id), 150);
   EXPECT_EQ(Sim::getScheduleDuration(id), 250);
   EXPECT_EQ(Sim::getTimeSinceStart(id), 100);
   EXPECT_EQ(Sim::getEventTimeLeft(id + 1), 0);
}

// The queue must run events exactly as one time-sorted list with posting order among equal
// times would: a random mix of posts, cancels and advances against that reference.
TEST_F(SimTest, QueueOrderMatchesASortedList)
{
   std::vector<SimObject*> objects;
   for (int i = 0; i < 4; i++)
      objects.push_back(makeObject());
   std::mt19937 random(7);
   struct Pending
   {
      U32 time;
      U32 id;
      int tag;
      int owner;
   };
   std::vector<Pending> reference;
   std::vector<int> log;
   std::vector<int> expected;
   int tag = 0;
   for (int step = 0; step < 3000; step++)
   {
      const int what = int(random() % 10);
      if (what < 6)
      {
         const int owner = int(random() % objects.size());
         const U32 time = Sim::getCurrentTime() + U32(random() % 50) - 5;
         const U32 id = Sim::postEvent(objects[owner], new TagEvent(log, tag), time);
         reference.push_back({time, id, tag++, owner});
      }
      else if (what < 8 && !reference.empty())
      {
         const size_t pick = random() % reference.size();
         Sim::cancelEvent(reference[pick].id);
         reference.erase(reference.begin() + pick);
      }
      else
      {
         const U32 target = Sim::getCurrentTime() + U32(random() % 20);
         std::stable_sort(reference.begin(), reference.end(),
                          [](const Pending& a, const Pending& b) { return a.time < b.time; });
         while (!reference.empty() && reference.front().time <= target)
         {
            expected.push_back(reference.front().tag);
            reference.erase(reference.begin());
         }
         Sim::advanceToTime(target);
         ASSERT_EQ(log, expected) << "step " << step;
      }
   }
   // Deleting an owner drops exactly its events.
   objects[1]->deleteObject();
   reference.erase(std::remove_if(reference.begin(), reference.end(), [](const Pending& p) { return p.owner == 1; }),
                   reference.end());
   EXPECT_EQ(Sim::getPendingEventCount(), reference.size());
}

namespace
{
const char* twiceText(SimObject*, S32, const char* argv[])
{
   char* out = Con::getReturnBuffer(32);
   Platform::sprintf(out, 32, "%d", 2 * Platform::atoi(argv[1]));
   return out;
}

struct CrossThreadCall
{
   std::string result;
   void* done = nullptr;
};

void callFromThread(void* arg)
{
   CrossThreadCall* call = static_cast<CrossThreadCall*>(arg);
   const char* argv[] = {"twiceText", "21"};
   call->result = Con::execute(2, argv);
}
} // namespace

TEST_F(SimTest, OtherThreadsCallThroughTheMainThread)
{
   Namespace::global()->addCommand(StringTable->insert("twiceText"), twiceText, "", 2, 2);
   CrossThreadCall call;
   Thread thread(callFromThread, &call);
   // The call runs only when the main thread advances the simulation.
   for (int i = 0; i < 2000 && thread.isAlive(); i++)
   {
      Sim::advanceTime(1);
      Platform::sleep(1);
   }
   thread.join();
   EXPECT_EQ(call.result, "42");
}
