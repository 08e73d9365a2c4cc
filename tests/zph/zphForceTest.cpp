// Forces as tables: gravity and drag for bodies at rest and moving, the step counts of a force
// set on a settable clock (one count per frame, remainders in [0, step), the stall cap), the
// set list, the registry's identification texts and the datablocks' wire and copies.
#include "kitTest.h"

#include "zph/ce/zphForce.h"
#include "zph/xm/zphXM_Force.h"
#include "zph/zphEffectWrapper.h"

#include <cmath>
#include <memory>

namespace
{
// Checks the force code directly, without a running effect: forces are built on the stack, given
// datablocks declared in script, and compared with results worked out by hand. Force sets are
// driven by passing the frame length and the clock time as arguments, so no test waits or depends
// on real time. A force set holds forces under a name and turns frame time into whole steps, and a
// modifier finds its set by that name. The descriptor registry links a datablock's class to the
// force that can use it, so identification comes before creation.
class ForceTest : public KitTest
{
protected:
   // Gives null both for an unknown name and for an object of another class, so callers can assert
   // the result before using it.
   template <class T> static T* declared(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }
};

TEST_F(ForceTest, GravityAndDragEvaluate)
{
   run("datablock zphF_GravityData(Fall) { gravity = 9.807; };"
       "datablock zphF_DragData(Brake) { drag = 1; airDensity = 1.225; crossSectionalArea = 0.75; };");
   zphF_Gravity gravity;
   ASSERT_TRUE(gravity.setDataBlock(declared<zphF_GravityData>("Fall")));
   // The second argument is the velocity and the third the mass: 9.807 * 2 = 19.614, pointing
   // down.
   const Point3F pull = gravity.evaluate(Point3F(0, 0, 0), Point3F(0, 0, 0), 2.0f);
   EXPECT_EQ(pull.x, 0.0f);
   EXPECT_NEAR(pull.z, -19.614f, 1e-5f);

   zphF_Drag drag;
   ASSERT_TRUE(drag.setDataBlock(declared<zphF_DragData>("Brake")));
   EXPECT_FALSE(drag.setDataBlock(declared<zphF_GravityData>("Fall")));
   // Set again after the refusal, so the values below don't depend on what a refused datablock
   // leaves behind.
   ASSERT_TRUE(drag.setDataBlock(declared<zphF_DragData>("Brake")));
   drag.start();
   // Read after start(): half of drag 1 * density 1.225 * area 0.75 is 0.459375.
   EXPECT_NEAR(drag.getK(), 0.459375f, 1e-6f);
   EXPECT_EQ(drag.evaluate(Point3F(0, 0, 0), Point3F(0, 0, 0), 1.0f), Point3F(0, 0, 0)) << "at rest";
   const Point3F slowed = drag.evaluate(Point3F(0, 0, 0), Point3F(2, 0, 0), 1.0f);
   // The force is linear in the velocity and opposes it: -0.459375 * 2 = -0.91875. A square law
   // would give twice that.
   EXPECT_NEAR(slowed.x, -0.91875f, 1e-6f);
   EXPECT_EQ(slowed.y, 0.0f);
}

TEST_F(ForceTest, FramesOfFiftyMillisecondsStepOnceOrTwiceAtAThirtieth)
{
   zphForceSet set(StringTable->insert("QuarrySet"));
   set.lowerStep(1.0f / 30.0f);
   S32 total = 0;
   const S32 frames = 40;
   for (S32 frame = 1; frame <= frames; frame++)
   {
      // The clock moves on by 50 ms in each call. A repeated time would count as the same frame
      // and add nothing. A frame holds 1.5 steps, so the counts mix ones and twos as the remainder
      // carries over.
      const S32 count = set.getStepCount(0.05f, U32(frame * 50));
      EXPECT_TRUE(count == 1 || count == 2) << frame << ": " << count;
      EXPECT_GE(set.getAccumulated(), 0.0f);
      EXPECT_LT(set.getAccumulated(), set.getStep());
      total += count;
   }
   // 40 frames make 2 s, or 60 steps. Rounding can leave the last step just short, hence the
   // tolerance of one.
   const S32 expected = S32(std::floor(frames * 0.05 / (1.0 / 30.0)));
   EXPECT_LE(std::abs(total - expected), 1) << total;
}

TEST_F(ForceTest, OneFrameCountsOnceForEveryModifier)
{
   zphForceSet set(StringTable->insert("QuarrySet"));
   set.lowerStep(0.1f);
   set.lowerStep(0.02f);
   EXPECT_FLOAT_EQ(set.getStep(), 0.02f) << "the smallest step asked for";
   // Asking for a longer step after a shorter one changes nothing, so the order in which modifiers
   // ask does not matter.
   set.lowerStep(0.1f);
   EXPECT_FLOAT_EQ(set.getStep(), 0.02f);
   const S32 first = set.getStepCount(0.1f, 1000);
   const F32 left = set.getAccumulated();
   EXPECT_EQ(set.getStepCount(0.1f, 1000), first) << "a second modifier in the frame";
   EXPECT_EQ(set.getAccumulated(), left) << "the time is added once";
   // 0.1 / 0.02 is 5 on paper, but in floats the fifth step may fall just short and stay in the
   // remainder.
   EXPECT_GE(first, 4);
   EXPECT_LE(first, 5);
}

TEST_F(ForceTest, GravityDropsTheOffsetByTheVelocityOncePerStep)
{
   run("datablock zphF_GravityData(DropFall) { gravity = 9.807; };");
   zphF_Gravity gravity;
   ASSERT_TRUE(gravity.setDataBlock(declared<zphF_GravityData>("DropFall")));
   zphForceSetList list;
   // The list keeps the pointer to the force, which is declared before the list and so outlives
   // it.
   zphForceSet* set = list.add(StringTable->insert("QuarrySet"), &gravity);
   set->lowerStep(1.0f / 30.0f);
   // Each step adds 9.807 / 30 = 0.3269 to the speed, then the whole speed to the offset, not
   // speed times step. After n steps the drop is 0.3269 * n * (n + 1) / 2: for 3 steps 0.3269 * 6
   // = 1.9614, for 30 steps 0.3269 * 465 = 152.0085. The mass of 2 cancels out.
   const struct
   {
      S32 steps;
      F32 offset;
   } drops[] = {{1, -0.3269f}, {2, -0.9807f}, {3, -1.9614f}, {30, -152.0085f}};
   for (const auto& drop : drops)
   {
      // Both are updated in place, so each case needs fresh zeros or it would continue the
      // previous fall.
      Point3F velocity(0, 0, 0), offset(0, 0, 0);
      set->integrate(drop.steps, Point3F(0, 0, 0), 2.0f, 0.5f, velocity, offset);
      EXPECT_NEAR(offset.z, drop.offset, 2e-3f) << drop.steps << " steps";
      EXPECT_EQ(offset.x, 0.0f);
   }
}

TEST_F(ForceTest, AModifierWithoutItsSetSaysSoAndStaysPut)
{
   run("datablock zphXM_ForceData(LostPull) { forceSetName = \"QuarrySet\"; updateDT = 0.02; };");
   zphXM_ForceData* data = declared<zphXM_ForceData>("LostPull");
   ASSERT_NE(data, nullptr);
   zphEffectWrapper wrapper;
   // The caller owns what create() returns.
   std::unique_ptr<zphXM_Base> modifier(data->create(&wrapper, true));
   ASSERT_NE(modifier, nullptr);
   modifier->start(0.0f);
   EXPECT_TRUE(printed("zphXM_Force::start() -- unable to find zphForceSet QuarrySet"));
   zphXM_Params params;
   params.position.set(1, 2, 3);
   // After a start that found no set, an update must still be harmless and leave the position as
   // it was given.
   modifier->updateParams(0.1f, 0.1f, params);
   EXPECT_EQ(params.position, Point3F(1, 2, 3));

   // The wire: updateDT travels only when it is 0 or more.
   std::vector<U8> bytes(512);
   BitStream out(bytes.data(), S32(bytes.size()));
   data->packData(&out);
   BitStream in(bytes.data(), S32(bytes.size()));
   zphXM_ForceData received;
   received.unpackData(&in);
   // Exact equality holds because the value crosses the wire without being quantised.
   EXPECT_EQ(received.updateDT, 0.02f);
   EXPECT_STREQ(received.forceSetName, "QuarrySet");
}

// One frame given to a fresh set: the step asked for, the frame's length and the number of steps
// it must yield.
struct StepCase
{
   const char* name;
   F32 step; ///< lowered to (below the initial 10 s)
   F32 dt;
   S32 count;
};

TEST_F(ForceTest, BadStepsAndStallsStayBounded)
{
   // The stall would need 1e6 / 0.001 = 1e9 steps. It gets 1000, and the time left over is dropped
   // rather than kept for later frames, since the remainder must still be below one step.
   const StepCase cases[] = {
      {"zero step counts as a thirtieth", 0.0f, 0.1f, 3},
      {"nan step counts as a thirtieth", NAN, 0.1f, 3},
      {"a stall steps at most a thousand times", 0.001f, 1.0e6f, 1000},
      {"a nan frame adds nothing", 0.02f, NAN, 0},
      {"a step longer than the time counts 0", 0.5f, 0.1f, 0},
   };
   for (const StepCase& entry : cases)
   {
      // A new set for each case: a step can only be lowered, and the repeated clock time 5 would
      // otherwise count as the same frame.
      zphForceSet set(StringTable->insert("QuarrySet"));
      set.lowerStep(entry.step);
      EXPECT_EQ(set.getStepCount(entry.dt, 5), entry.count) << entry.name;
      // These two checks also catch a NaN remainder, because any ordered comparison with NaN is
      // false.
      EXPECT_GE(set.getAccumulated(), 0.0f) << entry.name;
      EXPECT_LT(set.getAccumulated(), set.getStep()) << entry.name;
   }
}

TEST_F(ForceTest, TheSetListFindsAddsRemovesAndClears)
{
   zphForceSetList list;
   zphF_Gravity first, second;
   StringTableEntry name = StringTable->insert("QuarrySet");
   EXPECT_EQ(list.find(name), nullptr);
   zphForceSet* set = list.add(name, &first);
   EXPECT_EQ(list.add(name, &second), set);
   // The same force may be in a set twice: the set now holds first, second, first. The list's size
   // counts sets, not forces.
   list.add(name, &first);
   EXPECT_EQ(list.size(), 1u);
   // Takes out the earliest match only and keeps the order of the rest, leaving second, first.
   list.remove(name, &first);
   ASSERT_EQ(set->getForces().size(), 2u);
   EXPECT_EQ(set->getForces()[0], &second);
   EXPECT_EQ(set->getForces()[1], &first);
   list.remove(name, &second);
   list.remove(name, &first);
   // Pointers to the set therefore stay good when its last force leaves, until the list is
   // cleared.
   EXPECT_EQ(list.find(name), set) << "an empty set stays";
   list.clear();
   EXPECT_EQ(list.size(), 0u);
}

TEST_F(ForceTest, IdentifyForceNamesItsFailures)
{
   // The second datablock is of the base class, which no descriptor recognises.
   run("datablock zphF_DragData(KnownBrake) { forceSetName = \"QuarrySet\"; };"
       "datablock zphForceData(UnknownForce) { forceSetName = \"QuarrySet\"; };");
   ASSERT_NE(zphForceDesc::getRegistry(), nullptr);
   ASSERT_EQ(zphForceDesc::getRegistry()->size(), 2u);
   zphF_DragData* brake = declared<zphF_DragData>("KnownBrake");
   ASSERT_TRUE(zphForceDesc::identifyForce(brake));
   // Identification stores the matching descriptor in the datablock itself, where create() is then
   // reached.
   EXPECT_EQ(brake->forceDesc, (*zphForceDesc::getRegistry())[0]) << "drag first";
   std::unique_ptr<zphForce> force(brake->forceDesc->create());
   EXPECT_TRUE(force->setDataBlock(brake));

   EXPECT_FALSE(zphForceDesc::identifyForce(nullptr));
   EXPECT_TRUE(printed("zphForceDesc::identifyForce() -- force datablock was not specified."));
   EXPECT_FALSE(zphForceDesc::identifyForce(declared<zphForceData>("UnknownForce")));
   EXPECT_TRUE(printed("zphForceDesc::identifyForce() -- force UnknownForce has an undefined type. -- 2"));
}

TEST_F(ForceTest, DatablocksTravelAndCopyWithTheirDescriptor)
{
   run("datablock zphF_GravityData(SentFall) { gravity = 3.5; forceSetName = \"QuarrySet\"; };");
   zphF_GravityData* sent = declared<zphF_GravityData>("SentFall");
   ASSERT_NE(sent, nullptr);
   // Fills in forceDesc before the copy is made. Without it the comparison of descriptors below
   // could pass on two nulls.
   ASSERT_TRUE(zphForceDesc::identifyForce(sent));
   std::vector<U8> bytes(512);
   BitStream out(bytes.data(), S32(bytes.size()));
   sent->packData(&out);
   BitStream in(bytes.data(), S32(bytes.size()));
   zphF_GravityData received;
   received.unpackData(&in);
   EXPECT_EQ(received.gravity, 3.5f);
   EXPECT_STREQ(received.forceSetName, "QuarrySet");

   zphF_GravityData copy(*sent, true);
   EXPECT_EQ(copy.forceDesc, sent->forceDesc);
   EXPECT_EQ(copy.gravity, 3.5f);
   // With nothing to substitute the datablock returns itself, so the result is not a new object
   // for the caller to delete.
   EXPECT_EQ(sent->cloneAndPerformSubstitutions(nullptr, 0), sent);
   EXPECT_EQ(eval("SentFall.gravity"), "3.5");
}
} // namespace
