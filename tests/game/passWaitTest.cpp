// The main loop's wait between two passes: until the earliest of the server's next tick, the
// client's, the next simulation event and the next frame, simulated time over the time scale;
// one ms under a fixed advance; never less than one ms nor more than a tick. The game's own
// reading of that state: its server tick and its event queue. And the frame-time cap of the
// canvas.
#include "../console/simTestFixture.h"
#include "game/main.h"
#include "game/processList.h"
#include "console/simEvents.h"

namespace
{
struct WaitCase
{
   const char* name;
   PassWaitState state;
   U32 expected;
};

void PrintTo(const WaitCase& c, std::ostream* out)
{
   *out << c.name;
}

const U32 None = PassWaitState::NoLimit;

const WaitCase kCases[] = {
   {"TheServersNextTick", {20, None, None, 1.0f, 0, None}, 20},
   {"AnEventBeforeTheTick", {20, None, 5, 1.0f, 0, None}, 5},
   {"TheClientsTickBeforeTheServers", {20, 3, None, 1.0f, 0, None}, 3},
   {"AFrameDueFirst", {20, None, 30, 1.0f, 0, 16}, 16},
   {"NothingDueWaitsATick", {None, None, None, 1.0f, 0, None}, MaxPassWait},
   {"AFarEventWaitsATick", {None, None, 500, 1.0f, 0, None}, MaxPassWait},
   {"AnEventDueNowWaitsTheOneMillisecondAFrameNeeds", {20, None, 0, 1.0f, 0, None}, 1},
   {"TimeRunningTwiceAsFast", {20, None, None, 2.0f, 0, None}, 10},
   {"TimeRunningAtAThirdRoundsUp", {10, None, None, 1.0f / 3.0f, 0, None}, 30},
   {"TimeRunningSlowlyWaitsAtMostATick", {20, None, None, 0.25f, 0, None}, MaxPassWait},
   {"TimeStoppedWaitsForTheFrame", {20, None, 5, 0.0f, 0, 16}, 16},
   {"AFixedAdvanceRunsPassAfterPass", {20, None, 5, 1.0f, 32, None}, 1},
};

class PassWaitSuite : public testing::TestWithParam<WaitCase>
{
};
} // namespace

TEST_P(PassWaitSuite, WaitsUntilTheFirstThingDue)
{
   EXPECT_EQ(computePassWait(GetParam().state), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PassWaitSuite, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// The game waits for its server's next tick, or for an event posted before it.
TEST_F(SimTest, TheGameWaitsForItsServersNextTickOrItsNextEvent)
{
   // 29 ms into a tick: the next is 3 ms away.
   gServerProcessList.advanceServerTime(ProcessList::TickMs - (gServerProcessList.getTime() - gServerProcessList.getLastTick()));
   gServerProcessList.advanceServerTime(ProcessList::TickMs - 3);
   EXPECT_EQ(gamePassWait(), 3u);
   // At a tick's start, the whole tick; an event 7 ms away comes first.
   gServerProcessList.advanceServerTime(3);
   EXPECT_EQ(gamePassWait(), U32(ProcessList::TickMs));
   SimObject* const object = makeObject();
   const char* argv[] = {"echo"};
   Sim::postEvent(object, new SimConsoleEvent(1, argv, false), Sim::getCurrentTime() + 7);
   EXPECT_EQ(gamePassWait(), 7u);
   Sim::cancelPendingEvents(object);
}

// Calls 15.5 ms apart on average come 16 and 15 ms apart on a clock of whole ms, a late one and
// then its successors counted from it; without a cap every call comes.
TEST(FramePace, CallsComeOneIntervalApartAndALateOneStartsAgain)
{
   FramePace pace;
   const F64 interval = 15.5;
   std::vector<F64> taken;
   for (F64 now = 100.0; now < 200.0; now += 1.0)
      if (pace.take(now, interval))
         taken.push_back(now);
   EXPECT_EQ(taken, (std::vector<F64>{100, 116, 131, 147, 162, 178, 193}));
   EXPECT_FALSE(pace.take(208.0, interval));
   EXPECT_TRUE(pace.take(500.0, interval));
   EXPECT_FALSE(pace.take(515.0, interval));
   EXPECT_TRUE(pace.take(516.0, interval));
   FramePace uncapped;
   EXPECT_TRUE(uncapped.take(1.0, 0.0));
   EXPECT_TRUE(uncapped.take(1.0, 0.0));
}
