// The collision event effect on a server: the position constraint's shape reports a collision,
// the datablock's method is called with the shapes and the velocity, the trigger bit is raised
// for one update and cleared at the next; a bit beyond 31 raises nothing; an effect deleted in
// its own method leaves the shape's walk over its callbacks running.
#include "kitTest.h"

#include "../game/testShapeData.h"
#include "zph/zphEffectron.h"

namespace
{
// The fixture sets up two named shapes and the script that records the calls; the tests report
// collisions by calling onCollision directly, without moving anything.
class CollisionEventTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      // Each call appends one entry to $touches. The comparisons print 1 when the right shape was
      // passed, so "1 1 1 2 3 d;" reads as both shapes right, velocity 1 2 3 and script data d.
      run(R"(
datablock zphCollisionEventData(Touch) { methodName = "onTouch"; scriptData = "d"; generateTrigger = true; triggerBit = 3; };
datablock zphCollisionEventData(Far) { methodName = "onTouch"; scriptData = "beyond"; generateTrigger = true; triggerBit = 40; };
datablock zphEffectWrapperData(WTouch) { effect = Touch; posConstraint = "caster"; };
datablock zphEffectWrapperData(WFar) { effect = Far; posConstraint = "caster"; };
datablock zphEffectronData(TouchFx) { duration = -1; addEffect = WTouch; };
datablock zphEffectronData(FarFx) { duration = -1; addEffect = WFar; };
function TouchFx::onTouch(%db, %e, %shape, %other, %velocity, %data)
{
   $touches = $touches @ (%shape == Toucher.getId()) SPC (%other == Other.getId()) SPC %velocity SPC %data @ ";";
   if ($deleteInTouch)
      %e.delete();
}
function FarFx::onTouch(%db, %e, %shape, %other, %velocity, %data) { $touches = $touches @ %data @ ";"; }
)");
      mShape = newTestShape();
      EXPECT_TRUE(mShape->registerObject("Toucher"));
      mOther = newTestShape();
      EXPECT_TRUE(mOther->registerObject("Other"));
   }
   void TearDown() override
   {
      // The pointers clear themselves if a shape is already gone, so the checks guard against a
      // second delete.
      if (mShape)
         mShape->deleteObject();
      if (mOther)
         mOther->deleteObject();
      KitTest::TearDown();
   }
   // Starts an effectron with Toucher bound as "caster", the name that posConstraint uses in both
   // wrappers. Returns null, with a failed expectation, when the start did not work.
   zphEffectron* start(const char* effectron)
   {
      zphEffectron* started = dynamic_cast<zphEffectron*>(
         Sim::findObject(eval(std::string("startEffectron(") + effectron + ", Toucher, \"caster\")").c_str()));
      EXPECT_NE(started, nullptr);
      Sim::advanceTime(0);
      // The effect must have started and be listening to the shape before a test reports a
      // collision, hence the ticks.
      for (int tick = 0; tick < 3 && started; tick++)
         started->processTick(nullptr);
      return started;
   }
   SimObjectPtr<TestShape> mShape;
   SimObjectPtr<TestShape> mOther;
};

TEST_F(CollisionEventTest, CallsTheMethodAndRaisesTheBitForOneUpdate)
{
   SimObjectPtr<zphEffectron> effectron = start("TouchFx");
   ASSERT_TRUE(effectron);
   mShape->onCollision(mOther, Point3F(1, 2, 3));
   // The method runs inside onCollision, so its entry is there before any further tick. The
   // trigger bit, by contrast, waits for the next one.
   EXPECT_EQ(eval("$touches"), "1 1 1 2 3 d;");
   effectron->processTick(nullptr);
   EXPECT_TRUE(effectron->testTriggerBit(3));
   effectron->processTick(nullptr);
   EXPECT_FALSE(effectron->testTriggerBit(3));
   effectron->deleteObject();
}

TEST_F(CollisionEventTest, ABitBeyondThirtyOneCallsTheMethodAndRaisesNothing)
{
   SimObjectPtr<zphEffectron> effectron = start("FarFx");
   ASSERT_TRUE(effectron);
   mShape->onCollision(mOther, Point3F(0, 0, 1));
   effectron->processTick(nullptr);
   EXPECT_EQ(eval("$touches"), "beyond;");
   // The whole word is compared: a shift by 40 that wrapped to 40 - 32 = 8 would raise a wrong
   // bit, and this would show it.
   EXPECT_EQ(effectron->getTriggerBits(), 0u);
   effectron->deleteObject();
}

TEST_F(CollisionEventTest, AnEffectDeletedInItsMethodLeavesTheShapeWell)
{
   // Makes onTouch delete the effectron that is calling it, while the shape is still going through
   // its callbacks.
   run("$deleteInTouch = true;");
   SimObjectPtr<zphEffectron> effectron = start("TouchFx");
   ASSERT_TRUE(effectron);
   mShape->onCollision(mOther, Point3F(1, 0, 0));
   // The pointer clears on deletion, so it can be tested here; a raw pointer would be left
   // dangling.
   EXPECT_FALSE(effectron);
   // A second collision finds no listener left, so $touches keeps its single entry.
   mShape->onCollision(mOther, Point3F(1, 0, 0));
   EXPECT_EQ(eval("$touches"), "1 1 1 0 0 d;");
}
} // namespace
