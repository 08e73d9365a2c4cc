// The frame, through the game's own frame in a started game with a wall clock of the test's:
// the 1024 ms clamp, $timeScale and its truncation, $timeAdvance, $frameSkip with the two frame
// counters, the rendering flag that the display's activation hooks lower and raise, the audio
// update's 125 ms pace, the frame rates and Sim::Time.
#include "startedGame.h"
#include "console/console.h"
#include "console/simManager.h"
#include "game/processList.h"
#include "gui/core/guiCanvas.h"
#include "platform/platform.h"
#include "platform/platformVideo.h"
#include <memory>
#include <string>
#include <vector>

namespace
{
/// A canvas that only notes how each frame called it: true for a pre-render-only call.
class RecordingCanvas : public GuiCanvas
{
public:
   void renderFrame(bool preRenderOnly, bool, bool) override { calls.push_back(preRenderOnly); }
   std::vector<bool> calls;
};

U32 sWallClock = 0;
U32 wallClock() { return sWallClock; }

class GameFrameTest : public StartedGameTest
{
protected:
   void SetUp() override
   {
      startGame("");
      if (IsSkipped())
         return;
      mCanvas = std::make_unique<RecordingCanvas>();
      setFrameClock(wallClock);
      sWallClock = 5000;
      // These frames come 16 ms apart or less: the canvas's frame cap (its own tests pin it)
      // is lifted so that every frame reaches the canvas.
      Con::setVariable("$pref::Video::maxFPS", "0");
   }

   void TearDown() override
   {
      mCanvas.reset();
      setFrameClock(nullptr);
      StartedGameTest::TearDown();
   }

   /// One frame, the wall clock having moved by the same time.
   static void frame(U32 elapsedMs)
   {
      sWallClock += elapsedMs;
      processFrame(elapsedMs);
   }

   /// Made once the string table is up; never registered, so the game's canvas only while set.
   std::unique_ptr<RecordingCanvas> mCanvas;
};

struct StepCase
{
   const char* name;
   U32 elapsed;
   const char* timeScale;
   const char* timeAdvance;
   U32 virtualAdvance; ///< ms the virtual clock moves
   U32 simAdvance;     ///< ms the simulation and both process lists move
};

const StepCase sStepCases[] = {
   {"a stall is clamped to 1024 ms", 5000, "1", "0", 1024, 1024},
   {"half speed truncates 16.5 to 16", 33, "0.5", "0", 33, 16},
   {"a third of 33 truncates 9.9 to 9", 33, "0.3", "0", 33, 9},
   {"a fast scale scales the clamped time", 2000, "2", "0", 1024, 2048},
   {"a fixed advance ignores the elapsed time", 100, "1", "32", 100, 32},
   {"a fixed advance steps a frame of no time", 0, "1", "32", 0, 32},
   {"a negative scale runs no time", 40, "-1", "0", 40, 0},
   {"a negative advance runs no time", 40, "1", "-32", 40, 0},
   {"a frame of no time is no step", 0, "1", "0", 0, 0},
};
} // namespace

TEST_F(GameFrameTest, TheStepIsTheClampedElapsedTimeScaledAndTruncatedOrTheFixedAdvance)
{
   for (const StepCase& c : sStepCases)
   {
      SCOPED_TRACE(c.name);
      Con::setVariable("$timeScale", c.timeScale);
      Con::setVariable("$timeAdvance", c.timeAdvance);
      const U32 virtualBefore = Platform::getVirtualMilliseconds();
      const U32 simBefore = Sim::getCurrentTime();
      const U32 serverBefore = gServerProcessList.getTime();
      const U32 clientBefore = gClientProcessList.getTime();
      const U32 ticksBefore = gServerProcessList.getTotalTicks();
      frame(c.elapsed);
      EXPECT_EQ(Platform::getVirtualMilliseconds() - virtualBefore, c.virtualAdvance);
      EXPECT_EQ(Sim::getCurrentTime() - simBefore, c.simAdvance);
      EXPECT_EQ(gServerProcessList.getTime() - serverBefore, c.simAdvance);
      EXPECT_EQ(gClientProcessList.getTime() - clientBefore, c.simAdvance);
      // Every multiple of 32 ms passed is one server tick, all run in this frame.
      EXPECT_EQ(gServerProcessList.getTotalTicks() - ticksBefore,
                (serverBefore + c.simAdvance) / ProcessList::TickMs - serverBefore / ProcessList::TickMs);
      // Script sees the virtual clock, in seconds.
      EXPECT_FLOAT_EQ(Con::getFloatVariable("$Sim::Time"), F32(Platform::getVirtualMilliseconds()) / 1000.0f);
   }
}

TEST_F(GameFrameTest, AStallFromATickBoundaryRunsThirtyTwoServerTicksInOneFrame)
{
   Con::setVariable("$timeAdvance", "1");
   while (gServerProcessList.getTime() % ProcessList::TickMs != 0)
      frame(0);
   Con::setVariable("$timeAdvance", "0");
   const U32 ticksBefore = gServerProcessList.getTotalTicks();
   frame(60000);
   EXPECT_EQ(gServerProcessList.getTotalTicks() - ticksBefore, 32u);
}

TEST_F(GameFrameTest, FrameSkipDrawsEveryNthFrameInFullAndEveryFrameCountsAsRendered)
{
   // Without a canvas nothing is drawn and nothing counts.
   const U32 renderedBefore = getRenderFrameCounter();
   frame(16);
   EXPECT_EQ(getRenderFrameCounter(), renderedBefore);

   Canvas = mCanvas.get();
   Con::setVariable("$frameSkip", "3");
   for (U32 i = 0; i < 7; i++)
      frame(16);
   EXPECT_EQ(mCanvas->calls, (std::vector<bool>{false, true, true, false, true, true, false}));
   EXPECT_EQ(getRenderFrameCounter() - renderedBefore, 7u);

   // Back to every frame in full.
   Con::setVariable("$frameSkip", "0");
   mCanvas->calls.clear();
   frame(16);
   frame(16);
   EXPECT_EQ(mCanvas->calls, (std::vector<bool>{false, false}));
}

TEST_F(GameFrameTest, LosingActivationInFullScreenStopsRenderingAndBothCountersUntilItReturns)
{
   Canvas = mCanvas.get();
   Con::setVariable("$frameSkip", "2");
   frame(16); // frame 0: full
   const U32 rendered = getRenderFrameCounter();

   // In a window the game keeps drawing while it is in the background.
   Video::setFullScreenFlag(false);
   Video::deactivate();
   frame(16); // frame 1: pre-render only
   EXPECT_EQ(getRenderFrameCounter(), rendered + 1);
   Video::reactivate();

   // In full screen the display goes with the window: nothing is drawn and nothing counts,
   // though the world goes on.
   Video::setFullScreenFlag(true);
   Video::deactivate();
   const U32 simBefore = Sim::getCurrentTime();
   frame(16);
   frame(16);
   frame(16);
   EXPECT_EQ(getRenderFrameCounter(), rendered + 1);
   EXPECT_EQ(mCanvas->calls.size(), 2u);
   EXPECT_EQ(Sim::getCurrentTime() - simBefore, 48u);

   Video::reactivate();
   Video::setFullScreenFlag(false);
   frame(16); // frame 2: full, the skipped frames did not count
   frame(16); // frame 3
   EXPECT_EQ(mCanvas->calls, (std::vector<bool>{false, true, false, true}));
   EXPECT_EQ(getRenderFrameCounter(), rendered + 3);
}

TEST_F(GameFrameTest, TheAudioUpdatesOnTheFirstFrameThenAtMostEvery125MsOfWallClock)
{
   // The wall clock, not the game's time, paces it: a fast time scale changes nothing.
   Con::setVariable("$timeScale", "4");
   const struct
   {
      U32 elapsed;
      U32 lastUpdate; ///< the wall clock of the last update after this frame
   } frames[] = {{10, 5010}, {100, 5010}, {24, 5010}, {1, 5135}, {124, 5135}, {125, 5384}, {0, 5384}, {1024, 6408}};
   for (const auto& f : frames)
   {
      frame(f.elapsed);
      EXPECT_EQ(getLastAudioUpdateTime(), f.lastUpdate) << "wall clock " << sWallClock;
   }
}

TEST_F(GameFrameTest, TheFrameRatesArePublishedThreeQuartersOfASecondAfterTheFirstFrame)
{
   // 20 ms frames of wall clock, 10 ms of game time each: 50 and 100 frames a second.
   frame(20);
   for (U32 wall = 20; wall <= 740; wall += 20)
   {
      sWallClock += 20;
      processFrame(10);
   }
   EXPECT_EQ(Con::getVariable("$fps::real"), std::string());
   sWallClock += 20;
   processFrame(10);
   const std::string real = Con::getVariable("$fps::real");
   const std::string virtualRate = Con::getVariable("$fps::virtual");
   ASSERT_FALSE(real.empty());
   // The averages start from 0 and so still overstate the rate: above the true one.
   EXPECT_GT(std::stof(real), 50.0f);
   EXPECT_GT(std::stof(virtualRate), 100.0f);
}
