// Tickables: whole 32 ms ticks of the accumulated time, interpolation towards the next
// boundary, advanceTime for everyone, and the list's order when members leave.
#include "core/tickable.h"
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
/// Logs its calls as "name:tick", "name:interp=<32nds>" and "name:advance=<ms>".
class LoggingTickable : public ITickable
{
public:
   LoggingTickable(const char* name, std::vector<std::string>& log) : mName(name), mLog(log) {}
   void interpolateBetweenTicks(F32 delta) override
   {
      lastDelta = delta;
      mLog.push_back(mName + ":interp=" + std::to_string(std::lround(delta * 32.0f)));
   }
   void processTick() override { mLog.push_back(mName + ":tick"); }
   void advanceTime(F32 seconds) override
   {
      mLog.push_back(mName + ":advance=" + std::to_string(std::lround(seconds * 1000.0f)));
   }
   F32 lastDelta = 0.0f;

private:
   std::string mName;
   std::vector<std::string>& mLog;
};

/// The global tick clock outlives each test: move it onto a tick boundary first, which is the
/// state it starts in.
void alignToTickBoundary()
{
   std::vector<std::string> log;
   LoggingTickable probe("probe", log);
   ITickable::advanceGlobalTime(0);
   ITickable::advanceGlobalTime(U32(std::lround(probe.lastDelta * 32.0f)));
}

U32 count(const std::vector<std::string>& log, const std::string& entry)
{
   U32 n = 0;
   for (const std::string& e : log)
      n += e == entry;
   return n;
}
} // namespace

TEST(Tickable, TicksRunAsSoonAsTheTimePassesABoundary)
{
   alignToTickBoundary();
   std::vector<std::string> log;
   LoggingTickable a("a", log);

   EXPECT_TRUE(ITickable::advanceGlobalTime(10));
   EXPECT_EQ(log, (std::vector<std::string>{"a:tick", "a:interp=22", "a:advance=10"}));

   log.clear();
   EXPECT_FALSE(ITickable::advanceGlobalTime(10));
   EXPECT_EQ(log, (std::vector<std::string>{"a:interp=12", "a:advance=10"}));

   log.clear();
   EXPECT_FALSE(ITickable::advanceGlobalTime(12));
   EXPECT_EQ(log, (std::vector<std::string>{"a:interp=0", "a:advance=12"}));

   // Standing between ticks, the next tick first puts the object back on the boundary.
   ITickable::advanceGlobalTime(5);
   log.clear();
   EXPECT_TRUE(ITickable::advanceGlobalTime(30));
   EXPECT_EQ(log, (std::vector<std::string>{"a:interp=0", "a:tick", "a:interp=29", "a:advance=30"}));
}

TEST(Tickable, OneAdvanceRunsEveryDueTick)
{
   alignToTickBoundary();
   std::vector<std::string> log;
   LoggingTickable a("a", log);
   EXPECT_TRUE(ITickable::advanceGlobalTime(100));
   EXPECT_EQ(count(log, "a:tick"), 4u);
   EXPECT_EQ(log[4], "a:interp=28");
}

TEST(Tickable, ProcessingOffReceivesOnlyAdvanceTime)
{
   alignToTickBoundary();
   std::vector<std::string> log;
   LoggingTickable a("a", log);
   a.setProcessTicks(false);
   ITickable::advanceGlobalTime(40);
   EXPECT_EQ(log, (std::vector<std::string>{"a:advance=40"}));
}

TEST(Tickable, DestroyedMembersLeaveTheListInOrder)
{
   const U32 before = ITickable::getProcessList().size();
   std::vector<std::string> log;
   LoggingTickable a("a", log);
   auto* b = new LoggingTickable("b", log);
   LoggingTickable c("c", log);
   delete b;
   Vector<ITickable*>& list = ITickable::getProcessList();
   ASSERT_EQ(list.size(), before + 2);
   EXPECT_EQ(list[before], &a);
   EXPECT_EQ(list[before + 1], &c);

   alignToTickBoundary();
   log.clear();
   ITickable::advanceGlobalTime(32);
   EXPECT_EQ(log, (std::vector<std::string>{"a:tick", "c:tick", "a:interp=0", "c:interp=0", "a:advance=32",
                                            "c:advance=32"}));
}
