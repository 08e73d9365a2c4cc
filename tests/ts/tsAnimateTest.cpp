// Animation of node transforms: the rotation blend, which thread sets a node, node states,
// blend sequences, scales in every kind, visibility, frames, frame lists and the ground.
// Expected values come from data/animation.reference (animationReference.py).
#include "instanceTestFixture.h"

#include "ts/tsAnimationScratch.h"

#include <cmath>

namespace
{
QuatF quatOf(const std::vector<F32>& v) { return QuatF(v[0], v[1], v[2], v[3]); }

// The match is exact, not within a tolerance, so even a change in the order of float operations
// can fail it. The size is asserted first because reference() gives an empty vector for a missing
// key, and indexing that would be out of range.
void expectQuat(const QuatF& q, const std::vector<F32>& expected, const char* what)
{
   ASSERT_EQ(expected.size(), 4u) << what;
   EXPECT_EQ(q.x, expected[0]) << what;
   EXPECT_EQ(q.y, expected[1]) << what;
   EXPECT_EQ(q.z, expected[2]) << what;
   EXPECT_EQ(q.w, expected[3]) << what;
}

void expectMatrix(const MatrixF& actual, const MatrixF& expected, const char* what)
{
   for (U32 i = 0; i < 16; i++)
      EXPECT_EQ(actual[i], expected[i]) << what << " element " << i;
}

/// A translation matrix.
MatrixF translation(F32 x, F32 y, F32 z)
{
   MatrixF m(true);
   m.setPosition(Point3F(x, y, z));
   return m;
}

/// The key of a quarter turn about z as the file packs it: sin 45 x 32767 truncated.
const TSShape::Quat16 sQuarter = {0, 0, 23169, 23169};
const TSShape::Quat16 sIdentity = {0, 0, 0, 32767};
int sCallbackCalls = 0;
} // namespace

TEST(RotationBlend, IsTheFastBlendOfThePartNotSlerp)
{
   for (const char* t : {"0.25", "0.5", "0.75"})
   {
      QuatF q;
      TSInterpolateQuat(q, sIdentity.getQuatF(), sQuarter.getQuatF(), std::stof(t));
      expectQuat(q, reference(std::string("interpolate ") + t), t);
      // For a turn about z the quaternion's z is sin(angle / 2), so twice the arcsine gives the
      // angle back in radians.
      EXPECT_NEAR(2.0 * std::asin(q.z), reference(std::string("angle ") + t)[0], 1e-5) << t;
   }
   QuatF q;
   TSInterpolateQuat(q, sIdentity.getQuatF(), sQuarter.getQuatF(), 0.25f);
   QuatF slerped;
   slerped.slerp(sIdentity.getQuatF(), sQuarter.getQuatF(), 0.25f);
   // Slerp over a quarter of 90 degrees gives 22.5 degrees, about 0.393 rad. The blend has to miss
   // that by more than 0.01 rad, so replacing it with a slerp fails here.
   EXPECT_GT(std::fabs(2.0 * std::asin(q.z) - 2.0 * std::asin(slerped.z)), 0.01);
   // Equal unit keys come back a little long.
   TSInterpolateQuat(q, sIdentity.getQuatF(), sIdentity.getQuatF(), 0.5f);
   expectQuat(q, reference("interpolate identity"), "identity");
   // Keys on opposite sides take the short way: -q is the same rotation.
   const QuatF away(-sQuarter.getQuatF().x, -sQuarter.getQuatF().y, -sQuarter.getQuatF().z, -sQuarter.getQuatF().w);
   QuatF shortWay;
   TSInterpolateQuat(shortWay, away, sIdentity.getQuatF(), 0.75f);
   QuatF direct;
   TSInterpolateQuat(direct, sQuarter.getQuatF(), sIdentity.getQuatF(), 0.75f);
   // q and -q turn a node alike, but this compares components, so the blend from the negated key
   // has to end up with the same signs as the direct one.
   EXPECT_EQ(shortWay, direct);
}

TEST(RotationBlend, PackingSaturatesAtTheSixteenBitLimits)
{
   // 1.5 and -1.5 are held at 32767 and -32767, not -32768. 0.5 * 32767 = 16383.5 is cut to 16383,
   // not rounded, and a NaN packs as 0.
   const TSShape::Quat16 q = TSPackQuat(QuatF(1.5f, -1.5f, 0.5f, std::nanf("")));
   EXPECT_EQ(q.x, 32767);
   EXPECT_EQ(q.y, -32767);
   EXPECT_EQ(q.z, 16383);
   EXPECT_EQ(q.w, 0);
}

// ---- which thread sets a node ----

TEST_F(InstanceTest, TheEarlierThreadWinsANodeAndTheOtherStillNumbersItsMembers)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* turn = instance.addThread();
   TSThread* point = instance.addThread();
   instance.setSequence(turn, sequence(instance, "turn"), 0.25f);
   instance.setSequence(point, sequence(instance, "point"), 0.0f);
   instance.animate();
   const TSAnimationScratch& scratch = TSAnimationScratch::get();
   expectQuat(scratch.rotations[U32(node(instance, "arm"))], reference("arm point"), "arm");
   // Keys are found by a node's rank in its sequence's set. turn loses the arm to point but must
   // still count it, or the hand would be given keys that belong to another node.
   expectQuat(scratch.rotations[U32(node(instance, "hand"))], reference("hand turn 0.25"), "hand");

   instance.destroyThread(point);
   instance.animate();
   expectQuat(scratch.rotations[U32(node(instance, "arm"))], reference("interpolate 0.25"), "arm alone");
}

TEST_F(InstanceTest, NodeStatesHoldRotationsAndTranslationsAtTheirDefaults)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* turn = instance.addThread();
   TSThread* mover = instance.addThread();
   instance.setSequence(turn, sequence(instance, "turn"), 0.75f);
   instance.setSequence(mover, sequence(instance, "right"), 0.0f);
   const S32 arm = node(instance, "arm");
   const S32 moverNode = node(instance, "mover");

   instance.setNodeAnimationState(arm, TSShapeInstance::MaskNodeRotation);
   instance.setNodeAnimationState(moverNode, 15);
   instance.animate();
   const TSAnimationScratch& scratch = TSAnimationScratch::get();
   EXPECT_EQ(scratch.rotations[U32(arm)], QuatF(0, 0, 0, 1));
   EXPECT_EQ(scratch.translations[U32(moverNode)], Point3F(0, 0, 0)); // "right" would say +4
   EXPECT_EQ(instance.getNodeAnimationState(moverNode), 15u);

   // No setDirty() is called between the two poses: changing the state has to be enough for the
   // next animate() to work the node out again.
   instance.setNodeAnimationState(moverNode, 0);
   instance.animate();
   EXPECT_EQ(scratch.translations[U32(moverNode)], Point3F(4, 0, 0));

   // Hands-off and callback swallow the other bits, and both turn blending off.
   instance.setNodeAnimationState(arm, 0x61);
   // 0x61 is 0x40 + 0x20 + 0x01 and comes back as 0x20 + 0x10: of the two high bits 0x20 wins, the
   // low bit is dropped and 0x10 is added. 0x4F below loses its four low bits and becomes 0x40 +
   // 0x10.
   EXPECT_EQ(instance.getNodeAnimationState(arm), 0x30u);
   instance.setNodeAnimationState(arm, 0x4F);
   EXPECT_EQ(instance.getNodeAnimationState(arm), 0x50u);
   instance.setNodeAnimationState(99, 15);
}

TEST_F(InstanceTest, AHandsOffNodeKeepsItsTransformAndACallbackNodeTakesTheCallbacks)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   const S32 hand = node(instance, "hand");
   instance.setNodeAnimationState(hand, TSShapeInstance::MaskNodeHandsOff);
   // The slot is filled with a transform relative to the parent, and animate() leaves the product
   // with the parent's in the same place: the arm's (0, 1, 0) and this (0, 0, 3) give (0, 1, 3).
   // The write has to come before animate().
   instance.mNodeTransforms[U32(hand)] = translation(0, 0, 3);
   instance.animate();
   expectMatrix(instance.mNodeTransforms[U32(hand)], translation(0, 1, 0) * translation(0, 0, 3), "hands off");

   instance.setNodeAnimationState(hand, TSShapeInstance::MaskNodeCallback);
   instance.setNodeCallback(
      [](TSShapeInstance*, MatrixF& transform, S32, void* data) {
         // The callback also works before the parent is multiplied in, so setting (0, 0, 5) ends
         // as (0, 1, 5) in shape space.
         transform.setPosition(Point3F(0, 0, 5));
         ++*static_cast<int*>(data);
      },
      &sCallbackCalls);
   sCallbackCalls = 0;
   instance.animate();
   EXPECT_EQ(sCallbackCalls, 1);
   EXPECT_EQ(position(instance, "hand"), Point3F(0, 1, 5));
}

// ---- blends ----

TEST_F(InstanceTest, ABlendThreadMultipliesItsKeysOnTopUnlessTheNodeRefusesBlends)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* turn = instance.addThread();
   TSThread* nod = instance.addThread();
   instance.setSequence(turn, sequence(instance, "turn"), 0.0f);
   instance.setSequence(nod, sequence(instance, "nod"), 0.5f);
   instance.animate();
   MatrixF blend;
   quatOf(reference("hand nod 0.5")).setMatrix(&blend);
   const MatrixF arm = translation(0, 1, 0);
   const S32 hand = node(instance, "hand");
   // The brackets matter: the node's own transform is built first and the parent applied after.
   // Float products are not associative, and the elements are compared exactly, so another
   // grouping could fail.
   expectMatrix(instance.mNodeTransforms[U32(hand)], arm * (translation(0, 1, 0) * blend), "blended");

   nod->mBlendDisabled = true;
   // Writing mBlendDisabled directly tells the instance nothing, so the transforms are marked
   // dirty by hand. The change through setNodeAnimationState() further down needs no such call.
   instance.setDirty(TSShapeInstance::TransformDirty);
   instance.animate();
   expectMatrix(instance.mNodeTransforms[U32(hand)], arm * translation(0, 1, 0), "thread off");
   nod->mBlendDisabled = false;
   instance.setNodeAnimationState(hand, TSShapeInstance::MaskNodeBlend);
   instance.animate();
   expectMatrix(instance.mNodeTransforms[U32(hand)], arm * translation(0, 1, 0), "node refuses");
}

// ---- scales ----

namespace
{
struct ScaleCase
{
   const char* name;
   const char* sequence;
   U32 shapeKind;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

// A sequence is paired only with shape kinds at least as general as its own: a uniform scale fits
// all three, an aligned one two, an arbitrary one just its own.
const ScaleCase sScaleCases[] = {
   {"UniformInAUniformShape", "grow", TSShape::UniformScale},
   {"UniformInAnAlignedShape", "grow", TSShape::AlignedScale},
   {"UniformInAnArbitraryShape", "grow", TSShape::ArbitraryScale},
   {"AlignedInAnAlignedShape", "stretch", TSShape::AlignedScale},
   {"AlignedInAnArbitraryShape", "stretch", TSShape::ArbitraryScale},
   {"ArbitraryInAnArbitraryShape", "twist", TSShape::ArbitraryScale},
};

class ScaleKindTest : public InstanceTest, public ::testing::WithParamInterface<ScaleCase>
{
};
} // namespace

TEST_P(ScaleKindTest, TheSequencesScaleIsWrittenInTheShapesKind)
{
   const ScaleCase& c = GetParam();
   TSShapeInstance instance(shape("animate.dts"), false);
   TSShape& s = *instance.getShape();
   // The shape's kind is its largest sequence's; here the test picks it.
   const U32 saved = s.flags;
   // The old kind is cleared first so that just the wanted one is set, before the thread gets its
   // sequence. The shape comes from the resource manager and not from this instance, so the flags
   // are put back at the end.
   s.flags = (s.flags & ~U32(TSShape::AnyScale)) | c.shapeKind;
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, c.sequence), 0.5f);
   EXPECT_TRUE(instance.isScaleAnimated());
   instance.animate();
   MatrixF expected = translation(0, 1, 0);
   if (std::string(c.sequence) == "grow")
      expected.scale(Point3F(1.5f, 1.5f, 1.5f));
   else if (std::string(c.sequence) == "stretch")
      expected.scale(Point3F(1.0f, 1.5f, 2.0f));
   else
   {
      MatrixF q;
      quatOf(reference("twist 0.5")).setMatrix(&q);
      // An arbitrary scale is q * S * q^-1, a stretch along turned axes. For a rotation the
      // transpose is the inverse, and it has to be taken before q.scale() changes q.
      MatrixF inverse = q;
      inverse.transpose();
      q.scale(Point3F(1.5f, 1.0f, 1.0f));
      expected.mul(q);
      expected.mul(inverse);
   }
   expectMatrix(instance.mNodeTransforms[U32(node(instance, "arm"))], expected, c.name);
   s.flags = saved;

   // Without a scaling thread the scale stops being animated.
   instance.setSequence(thread, sequence(instance, "left"), 0.0f);
   EXPECT_FALSE(instance.isScaleAnimated());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScaleKindTest, ::testing::ValuesIn(sScaleCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

// ---- objects, frame lists and decals ----

TEST_F(InstanceTest, VisibilitySnapsAcrossAWholeStepAndBlendsSmallerOnes)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "blink"), 0.25f);
   instance.animate();
   const U32 flag = object(instance, "flag");
   const U32 lamp = object(instance, "lamp");
   // The keys of flag lie a whole step apart, so at 0.25 it shows one of them, 0, and nothing in
   // between; the keys of lamp lie closer and are blended.
   EXPECT_EQ(instance.mMeshObjects[flag].visible, 0.0f);
   EXPECT_EQ(instance.mMeshObjects[lamp].visible, reference("lamp blink 0.25")[0]);
   instance.setSequence(thread, sequence(instance, "blink"), 0.5f);
   instance.animate();
   EXPECT_EQ(instance.mMeshObjects[flag].visible, 1.0f);
   EXPECT_EQ(instance.mMeshObjects[lamp].visible, 0.5f);
   // Without the thread every object shows its default state.
   instance.destroyThread(thread);
   instance.animate();
   EXPECT_EQ(instance.mMeshObjects[flag].visible, 1.0f);
}

TEST_F(InstanceTest, FramesAndMaterialFramesFollowTheNearerKey)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   const U32 body = object(instance, "body");
   for (const auto& [at, frame] : {std::pair<F32, S32>{0.25f, 0}, {0.5f, 1}, {0.75f, 1}})
   {
      instance.setSequence(thread, sequence(instance, "flip"), at);
      instance.animate();
      EXPECT_EQ(instance.mMeshObjects[body].frame, frame) << at;
      EXPECT_EQ(instance.mMeshObjects[body].matFrame, frame) << at;
   }
}

TEST_F(InstanceTest, AFrameListShowsTheFrameItsTimeFallsInWrappedToItsLength)
{
   // quad.ifl: red, green and blue, each held 3/30 s, ending at 0.1, 0.2 and 0.3.
   TSShapeInstance instance(shape("animate.dts"));
   TSThread* thread = instance.addThread();
   ASSERT_EQ(instance.mIflMaterialInstances.size(), 1u);
   // 0.35 wraps to 0.35 - 0.3 = 0.05, inside red. 0.1 is the very end of red and still shows it,
   // while 0.15 and 0.25 fall in green and blue.
   for (const auto& [at, frame] : {std::pair<F32, S32>{0.35f, 0}, {0.1f, 0}, {0.15f, 1}, {0.25f, 2}})
   {
      instance.setSequence(thread, sequence(instance, "flicker"), at);
      instance.animate();
      EXPECT_EQ(instance.mIflMaterialInstances[0].frame, frame) << at;
   }
}

TEST_F(InstanceTest, DecalFramesFollowTheirKeys)
{
   TSShapeInstance instance(shape("decal20.dts"));
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, 0, 0.75f);
   instance.animate();
   EXPECT_EQ(instance.mDecalObjects[0].frame, 1);
   instance.setSequence(thread, 0, 0.25f);
   instance.animate();
   EXPECT_EQ(instance.mDecalObjects[0].frame, 0);
}

TEST_F(InstanceTest, AnimatingSubtreesPutsTheThreadsInOrderFirst)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* turn = instance.addThread();
   TSThread* point = instance.addThread();
   instance.setSequence(turn, sequence(instance, "turn"), 0.25f);
   instance.setSequence(point, sequence(instance, "point"), 0.0f);
   // Called with no animate() before it, so the sorting has to happen inside: point moves to the
   // front although turn was added first.
   instance.animateSubtrees(false);
   EXPECT_EQ(instance.getThread(0), point);
   expectQuat(TSAnimationScratch::get().rotations[U32(node(instance, "arm"))], reference("arm point"), "arm");
}

// ---- ground ----

TEST_F(InstanceTest, TheGroundAccumulatesOverEveryWrapOfAMakePathThread)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* walk = instance.addThread();
   instance.setSequence(walk, sequence(instance, "walk"), 0.9f);
   // The thread passes its end twice, so the ground is the rest of the first cycle, one whole
   // cycle and the start of a third; the start and end positions alone would not show the middle
   // one.
   walk->advanceTime(1.25f);
   instance.animateGround();
   EXPECT_EQ(instance.getGroundTransform().getPosition().y, reference("walk two wraps")[0]);
   // The movement is consumed: without a new advance the next ground is the identity.
   instance.animateGround();
   EXPECT_TRUE(instance.getGroundTransform().isIdentity());

   instance.setSequence(walk, sequence(instance, "walk"), 0.0f);
   // A huge advance has to be counted in full and stay finite; a limit on the number of wraps
   // would leave y short of 1.0e7.
   walk->advanceTime(1.0e7f);
   instance.animateGround();
   const F32 y = instance.getGroundTransform().getPosition().y;
   EXPECT_TRUE(std::isfinite(y));
   EXPECT_GT(y, 1.0e7f);

   MatrixF delta;
   instance.deltaGround(walk, 0.0f, 1.0f, delta);
   // From 0 to 1 is a whole cycle of movement and must not collapse to nothing, though the
   // sequence wraps from its end to its start.
   EXPECT_EQ(delta.getPosition().y, reference("walk one cycle")[0]);
   TSThread* other = instance.addThread();
   instance.transitionToSequence(other, sequence(instance, "walk"), 0.0f, 1.0f, true);
   // other is still in transition, so the result is the identity even though it heads for the same
   // walk that moved above.
   instance.deltaGround(other, 0.0f, 1.0f, delta);
   EXPECT_TRUE(delta.isIdentity());
}

TEST_F(InstanceTest, ASequenceWithoutGroundFramesHasTheIdentityGround)
{
   TSShapeInstance instance(shape("animate.dts"), false);
   TSThread* thread = instance.addThread();
   instance.setSequence(thread, sequence(instance, "turn"), 0.5f);
   // false leaves the matrix unset, so the identity checked below has to be written by getGround()
   // itself.
   MatrixF ground(false);
   thread->getGround(0.5f, &ground);
   EXPECT_TRUE(ground.isIdentity());
   instance.animateGround();
   EXPECT_TRUE(instance.getGroundTransform().isIdentity());
}
