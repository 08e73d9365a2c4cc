// Threads: key frames, advancing with wraps, triggers over the ranges crossed, transitions and
// the thread order.
#include "instanceTestFixture.h"

namespace
{
/// A sequence record of the key count and flags, enough for the key-frame choice.
TSShape::Sequence sequenceOf(S32 keys, bool cyclic)
{
   // Value initialisation clears the members not set below, so a case depends on its key count and
   // cyclic flag alone.
   TSShape::Sequence s{};
   s.numKeyframes = keys;
   s.flags = cyclic ? U32(TSShape::Sequence::Cyclic) : 0u;
   return s;
}

// A cyclic sequence spreads its keys over as many intervals as it has keys, the last leading back
// to key 0; a non-cyclic one has an interval less and ends on its last key.
struct KeyCase
{
   const char* name;
   S32 keys;
   bool cyclic;
   // Fraction of the whole sequence, 0 to 1, not a time in seconds.
   F32 position;
   S32 key1, key2;
   // How far the position lies from key1 towards key2, as a fraction of that interval.
   F32 keyPos;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCase; a failing case then prints its name instead of the raw bytes.
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// Cyclic, 4 keys at 0.9: 0.9 * 4 = 3.6, so key 3 blends 0.6 of the way to key 0. Non-cyclic, 5
// keys at 0.25: 0.25 * 4 = 1, exactly on key 1. With one key the non-cyclic product is 0.5 * 0 =
// 0, while the cyclic one is 0.5 and both keys are 0.
const KeyCase sKeyCases[] = {
   {"CyclicWrapsToTheFirstKey", 4, true, 0.9f, 3, 0, 0.6f},
   {"CyclicAtTheStart", 4, true, 0.0f, 0, 1, 0.0f},
   {"NonCyclicAtTheEndHoldsTheLastKey", 4, false, 1.0f, 3, 3, 0.0f},
   {"NonCyclicBetweenKeys", 5, false, 0.25f, 1, 2, 0.0f},
   {"OneKeyNonCyclicReadsKeyZeroOnly", 1, false, 0.5f, 0, 0, 0.0f},
   {"OneKeyCyclic", 1, true, 0.5f, 0, 0, 0.5f},
};

class KeyframeTest : public ::testing::TestWithParam<KeyCase>
{
};
} // namespace

TEST_P(KeyframeTest, SelectsTheKeysAroundThePosition)
{
   const KeyCase& c = GetParam();
   // No case expects -1, so an output that selectKeyframes leaves unwritten fails the comparison.
   S32 k1 = -1, k2 = -1;
   F32 f = -1.0f;
   TSThread::selectKeyframes(c.position, sequenceOf(c.keys, c.cyclic), &k1, &k2, &f);
   EXPECT_EQ(k1, c.key1);
   EXPECT_EQ(k2, c.key2);
   // Taking the whole key off 0.9f * 4 leaves a rounding error, hence the tolerant comparison here
   // and exact ones for the keys.
   EXPECT_FLOAT_EQ(f, c.keyPos);
}

// The lambda makes the case name part of the test name, so names must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Keys, KeyframeTest, ::testing::ValuesIn(sKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// ---- advancing ----

TEST_F(InstanceTest, ACyclicPositionOfOneIsHeldBelowOne)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   // Position 1 of a cycle is the same pose as position 0, so "walk" is held just below it; the
   // non-cyclic "left" may rest on its end.
   instance.setSequence(thread, sequence(instance, "walk"), 1.0f);
   EXPECT_EQ(thread->getPos(), 0.9999f);
   instance.setSequence(thread, sequence(instance, "left"), 1.0f);
   EXPECT_EQ(thread->getPos(), 1.0f);
}

TEST_F(InstanceTest, AThreadOnAShapeWithoutSequencesIsNotMade)
{
   TSShapeInstance instance(shape("parts.dts"), false);
   EXPECT_EQ(instance.addThread(), nullptr);
   // Callers may pass on the null that addThread returned: destroying it must do nothing.
   instance.destroyThread(nullptr);
}

TEST_F(InstanceTest, ATinyStepMovesThePositionButMarksNothingDirty)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "turn"), 0.5f);
   // Brings the instance up to date first, so the flags read below can come from advanceTime
   // alone.
   instance.animate();
   thread->advanceTime(0.00001f);
   EXPECT_EQ(instance.getDirtyFlags(0), 0u);
   EXPECT_EQ(thread->getPos(), 0.5f + 0.00001f);
   // The position kept the tiny step although nothing was marked. This step, ten times as large,
   // is enough to mark the transforms, so the threshold is bracketed from both sides.
   thread->advanceTime(0.0001f);
   EXPECT_EQ(instance.getDirtyFlags(0), U32(TSShapeInstance::TransformDirty));
}

TEST_F(InstanceTest, AMakePathThreadCountsItsWraps)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "walk"), 0.9f);
   // 0.9 + 0.25 = 1.15, which wraps to 0.15; backwards, 0.1 - 0.25 = -0.15 wraps to 0.85.
   thread->advanceTime(0.25f);
   EXPECT_FLOAT_EQ(thread->getPos(), 0.15f);
   instance.setSequence(thread, sequence(instance, "walk"), 0.1f);
   thread->advanceTime(-0.25f);
   EXPECT_FLOAT_EQ(thread->getPos(), 0.85f);
   // Any time scale keeps the position inside the cycle.
   thread->advanceTime(1e12f);
   // A float of 1e12 has no fractional digits left, so no exact position can be expected, just the
   // half-open range from 0 to below 1.
   EXPECT_GE(thread->getPos(), 0.0f);
   EXPECT_LT(thread->getPos(), 1.0f);
}

TEST_F(InstanceTest, AZeroLengthSequenceAdvancesByNothing)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "turn"), 0.25f);
   // Writes into the sequence record the thread refers to, not a copy. A step divided by this
   // length would not be finite, so the position has to stay at 0.25.
   const_cast<TSShape::Sequence&>(thread->getSequence()).duration = 0.0f;
   instance.advanceTime(1.0f);
   EXPECT_EQ(thread->getPos(), 0.25f);
   // Puts the length back for later users of the record; the EXPECT above does not leave the test
   // when it fails, so this line is still reached.
   const_cast<TSShape::Sequence&>(thread->getSequence()).duration = 1.0f;
}

// A file's sequence may last a denormal time: scaled from the transition onto it, a step is
// infinite, and the wrap of an infinite position would be NaN.
TEST_F(InstanceTest, ATransitionOntoADenormalLengthSequenceKeepsAFinitePosition)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "left"), 0.0f);
   // Taken from the shape because the thread still plays "left": the length must be changed before
   // the transition starts.
   TSShape::Sequence& walk = const_cast<TSShape::Sequence&>(instance.getShape()->sequences[U32(sequence(instance, "walk"))]);
   const F32 duration = walk.duration;
   // 1 / 2.15e-42 is about 4.7e41, beyond the largest float of about 3.4e38, so the rate becomes
   // infinite.
   walk.duration = 2.15e-42f;
   instance.transitionToSequence(thread, sequence(instance, "walk"), 0.25f, 0.256f, true);
   instance.advanceTime(0.1f);
   EXPECT_TRUE(std::isfinite(thread->getPos()));
   EXPECT_EQ(thread->getPos(), 0.25f);
   instance.animate();
   walk.duration = duration;
}

// ---- triggers ----

namespace
{
/// The walk's triggers: 1 on at 0, 2 on at 0.5, 2 off at 0.75, 3 on at 0.9 (inverted backwards).
struct TriggerCase
{
   const char* name;
   F32 start;
   F32 step;
   U32 before;   ///< trigger states before the step
   U32 after;    ///< and after it
};

void PrintTo(const TriggerCase& c, std::ostream* out) { *out << c.name; }

const TriggerCase sTriggerCases[] = {
   {"ForwardFromAStartOnATriggerFiresIt", 0.5f, 0.1f, 0, 0x2},
   {"ForwardStopsBeforeATriggerAtTheEnd", 0.25f, 0.25f, 0, 0},
   {"ForwardOverAnOffTrigger", 0.6f, 0.2f, 0x2, 0x0},
   {"ForwardThroughTheWrapFiresBothRanges", 0.85f, 0.25f, 0, 0x5},
   {"TwoWrapsForwardFireEveryTriggerOnce", 0.6f, 2.5f, 0x2, 0x5},
   {"BackwardFlipsTheInvertedTrigger", 0.95f, -0.1f, 0x4, 0x0},
   {"BackwardFiresTheOthersAsThemselves", 0.8f, -0.35f, 0x0, 0x2},
   {"BackwardThroughTheWrap", 0.05f, -0.2f, 0x0, 0x1},
   {"TwoWrapsBackward", 0.3f, -2.5f, 0x0, 0x3},
};

// InstanceTest is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would add a second Test base.
class TriggerTest : public InstanceTest, public ::testing::WithParamInterface<TriggerCase>
{
};
} // namespace

TEST_P(TriggerTest, TheTriggersOfTheRangeCrossedSetOrClearTheirBits)
{
   const TriggerCase& c = GetParam();
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "walk"), c.start);
   // Clears the 32 bits before setting those of the case, so nothing left by setSequence can reach
   // the result.
   instance.setTriggerState(0xFFFFFFFF, false);
   instance.setTriggerState(c.before, true);
   thread->advanceTime(c.step);
   EXPECT_EQ(instance.getTriggerStates(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Walk, TriggerTest, ::testing::ValuesIn(sTriggerCases),
                         [](const ::testing::TestParamInfo<TriggerCase>& info) { return std::string(info.param.name); });

TEST_F(InstanceTest, ATriggerStateIsReadAndCleared)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   instance.setTriggerState(0x5, true);
   // Passing false leaves the bit set, so the next call still sees it; the default clears it, and
   // the third call reads false.
   EXPECT_TRUE(instance.getTriggerState(1, false));
   EXPECT_TRUE(instance.getTriggerState(1));
   EXPECT_FALSE(instance.getTriggerState(1));
   EXPECT_TRUE(instance.getTriggerState(3));
   // Triggers count from 1 to 32. For 0 and 33 the shift by n - 1 would fall outside the 32-bit
   // word, so both must read as not set.
   EXPECT_FALSE(instance.getTriggerState(0));
   EXPECT_FALSE(instance.getTriggerState(33));
}

// ---- transitions ----

TEST_F(InstanceTest, ATransitionMovesFromTheCapturedPoseToTheNewSequence)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "left"), 0.0f);
   instance.animate();
   EXPECT_EQ(position(instance, "mover").x, -4.0f);
   instance.transitionToSequence(thread, sequence(instance, "right"), 0.0f, 0.256f, true);
   instance.animate();
   EXPECT_EQ(position(instance, "mover").x, -4.0f); // position 0 shows the reference pose
   for (const char* at : {"0.064", "0.128"})
   {
      // Each step is exactly an eighth of the transition, as 0.256 is 8 * 0.032 in floats too. The
      // loop checks a quarter and a half of the way, and the four steps after it land exactly on
      // the end.
      instance.advanceTime(0.032f);
      instance.advanceTime(0.032f);
      instance.animate();
      EXPECT_EQ(position(instance, "mover").x, reference(std::string("transition x ") + at)[0]) << at;
   }
   instance.advanceTime(0.032f);
   instance.advanceTime(0.032f);
   instance.advanceTime(0.032f);
   instance.advanceTime(0.032f);
   instance.animate();
   EXPECT_FALSE(thread->isInTransition());
   EXPECT_EQ(position(instance, "mover").x, 4.0f);
}

TEST_F(InstanceTest, ATransitionRunBackBelowZeroReturnsToTheOldSequence)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "left"), 0.25f);
   instance.transitionToSequence(thread, sequence(instance, "right"), 0.0f, 0.256f, true);
   instance.advanceTime(0.064f);
   instance.advanceTime(0.064f);
   EXPECT_EQ(thread->getTransitionPos(), 0.5f);
   // The reversed scale runs the transition itself back: 0.5 - 0.25 - 0.25 = 0.
   thread->setScale(-1.0f);
   instance.advanceTime(0.064f);
   instance.advanceTime(0.064f);
   EXPECT_EQ(thread->getTransitionPos(), 0.0f);
   // Exactly 0 still belongs to the transition; it takes the further step below 0 to drop it and
   // restore "left".
   EXPECT_TRUE(thread->isInTransition());
   instance.advanceTime(0.032f);
   EXPECT_FALSE(thread->isInTransition());
   EXPECT_EQ(thread->getSequenceIndex(), sequence(instance, "left"));
   instance.animate();
   EXPECT_EQ(position(instance, "mover").x, -4.0f);
}

TEST_F(InstanceTest, ANegativeTimeScaleAtTheStartStillAdvancesTheTransition)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "turn"), 0.5f);
   // Set before the transition starts, unlike in the test above. Followed literally, the scale
   // would push the new transition below 0 at once and cancel it; it has to reach 0.25 instead.
   thread->setScale(-1.0f);
   instance.transitionToSequence(thread, sequence(instance, "right"), 0.5f, 1.0f, false);
   instance.advanceTime(0.25f);
   EXPECT_EQ(thread->getTransitionPos(), 0.25f);
   // Without the continue flag the new sequence holds still.
   EXPECT_EQ(thread->getPos(), 0.5f);
}

TEST_F(InstanceTest, ATransitionWithoutDurationIsAPlainSwitch)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   // NaN compares false with everything, so a plain "duration <= 0" check would let it through.
   for (F32 duration : {0.0f, -1.0f, std::nanf("")})
   {
      // Back to "left" each round, or the later rounds would find "right" already playing and
      // prove nothing.
      instance.setSequence(thread, sequence(instance, "left"), 0.0f);
      instance.transitionToSequence(thread, sequence(instance, "right"), 0.0f, duration, true);
      EXPECT_FALSE(thread->isInTransition()) << duration;
      EXPECT_EQ(thread->getSequenceIndex(), sequence(instance, "right"));
   }
}

TEST_F(InstanceTest, ASecondTransitionRestartsTheRunningOneOverWhatWasLeft)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* first = instance.addThread();
   TSThread* second = instance.addThread();
   instance.setSequence(first, sequence(instance, "left"), 0.0f);
   instance.setSequence(second, sequence(instance, "turn"), 0.0f);
   instance.transitionToSequence(first, sequence(instance, "right"), 0.0f, 1.0f, true);
   instance.advanceTime(0.25f);
   EXPECT_EQ(first->getTransitionPos(), 0.25f);
   // The first transition has 1 - 0.25 = 0.75 s left; it starts again at 0 over that time, while
   // the second gets its own 0.5 s.
   instance.transitionToSequence(second, sequence(instance, "point"), 0.0f, 0.5f, true);
   EXPECT_EQ(first->getTransitionPos(), 0.0f);
   EXPECT_EQ(first->getTransitionDuration(), 0.75f);
   EXPECT_EQ(second->getTransitionDuration(), 0.5f);
}

TEST_F(InstanceTest, AReferenceRotationOfLengthAboveOneIsPackedSaturated)
{
   // "ident" holds the hand at keys of the identity, which the fast blend lengthens to 1.000037:
   // packed, its w must stay +32767 rather than wrap negative.
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "ident"), 0.5f);
   // Computes the hand's blended rotation, which the transition below then captures as its
   // reference.
   instance.animate();
   instance.transitionToSequence(thread, sequence(instance, "turn"), 0.0f, 1.0f, true);
   const TSShape::Quat16& captured = instance.mNodeReferenceRotations[U32(node(instance, "hand"))];
   // 1.000037 * 32767 is about 32768.2, one past the largest signed 16-bit value.
   EXPECT_EQ(captured.w, 32767);
   EXPECT_EQ(captured.x, 0);
}

TEST_F(InstanceTest, DestroyingThreadsEndsTheirTransitionsAndForgetsTheGroundThread)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* walker = instance.addThread();
   instance.setSequence(walker, sequence(instance, "walk"), 0.0f);
   walker->advanceTime(0.25f);
   // Makes the walker the thread that ground motion follows, so that destroying it leaves
   // something to forget.
   instance.animateGround();
   TSThread* other = instance.addThread();
   instance.transitionToSequence(other, sequence(instance, "turn"), 0.0f, 1.0f, true);
   instance.destroyThread(walker);
   instance.destroyThread(other);
   EXPECT_EQ(instance.threadCount(), 0u);
   // Must not reach for the destroyed walker; with no ground thread the transform is the identity.
   instance.animateGround();
   EXPECT_TRUE(instance.getGroundTransform().isIdentity());
   instance.animate();
}

TEST_F(InstanceTest, ThreadsOfEqualPriorityKeepTheirOrderBehindHigherOnesAndBlendsLast)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   std::vector<TSThread*> threads;
   // "nod" is a blend and is added first, "point" has the higher priority and is added fourth, so
   // creation order alone cannot give the expected result.
   for (const char* name : {"nod", "left", "turn", "point", "right"})
   {
      threads.push_back(instance.addThread());
      instance.setSequence(threads.back(), sequence(instance, name), 0.0f);
   }
   // The order is read after animate, when the threads have been sorted; getThread indices may
   // therefore differ from the order of creation.
   instance.animate();
   std::vector<S32> order;
   for (U32 i = 0; i < instance.threadCount(); i++)
      order.push_back(instance.getThread(i)->getSequenceIndex());
   EXPECT_EQ(order, (std::vector<S32>{sequence(instance, "point"), sequence(instance, "left"),
                                      sequence(instance, "turn"), sequence(instance, "right"),
                                      sequence(instance, "nod")}));
}

TEST_F(InstanceTest, ASequenceOutOfRangeIsRefused)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, 99, 0.0f);
   instance.transitionToSequence(thread, -1, 0.0f, 1.0f, true);
   // Both refused calls leave the thread on sequence 0, where addThread put it.
   EXPECT_EQ(thread->getSequenceIndex(), 0);
   EXPECT_TRUE(errorMentions("TSShapeInstance::setSequence - sequence 99 out of range"));
}
