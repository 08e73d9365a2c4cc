// Animation of node transforms: the threads of an instance turned into node transforms,
// object visibility and frames, decal frames, frame-list frames and the ground transform.
//
// Within one sub-shape a node takes each of its rotation, translation and scale from the first
// normal thread (in priority order) whose sequence animates it; the defaults fill the rest.
// Transitions then fade from the pose captured when they began, blend threads multiply their
// own key transforms on top, and last every node is combined with its parent's transform.
#include "ts/tsShapeInstance.h"

#include "math/mMathFn.h"
#include "math/mMatrixProduct.h"
#include "ts/tsAnimationScratch.h"
#include "ts/tsThread.h"

#include <cmath>

namespace
{
const QuatF IdentityQuat(0.0f, 0.0f, 0.0f, 1.0f);

/// A key of an array, or the fallback when the index lies outside it.
template <class Array, class T> const T& keyAt(const Array& keys, S64 index, const T& fallback)
{
   // Keys are addressed with signed 64-bit arithmetic, and the sign is tested before the unsigned
   // comparison, so a negative or very large base falls back instead of wrapping into the array.
   // The result may be a reference to the fallback itself, so callers have to read or copy it
   // while that fallback still lives.
   return index >= 0 && U64(index) < keys.size() ? keys[U32(index)] : fallback;
}

/// Inline, so that the quaternion stays in registers on its way into the interpolation (one
/// returned through memory stalls every node's key).
inline __attribute__((always_inline)) QuatF rotationKey(const Vector<TSShape::Quat16>& keys, S64 index)
{
   // A w of 32767 is the packed form of 1, by the scale TSPackQuat uses, so a key outside the
   // array turns nothing.
   static const TSShape::Quat16 identity = {0, 0, 0, 32767};
   return keyAt(keys, index, identity).getQuatF();
}

/// Every member except those that some thread's sequence animates (by one of its member sets).
TSMemberSet notAnimated(const Vector<TSThread*>& threads, TSMemberSet TSShape::Sequence::*members)
{
   // Starts full and takes away what the threads animate, blend threads included. Callers give the
   // remaining members their defaults and then use the same set as their record of settled
   // members: a clear bit means that a thread still has to write the member.
   TSMemberSet set;
   set.fillUpTo(TSMemberSet::Capacity);
   for (const TSThread* thread : threads)
      set.removeAll(thread->getSequence().*members);
   return set;
}

/// The scale kind of sequence or shape flags: aligned, else arbitrary, else uniform.
U32 scaleKindOf(U32 flags)
{
   // The order of the tests decides when several bits are set: aligned wins over arbitrary. With
   // neither bit the result is uniform, so the uniform flag itself is not tested.
   if (flags & TSShape::AlignedScale)
      return TSShape::AlignedScale;
   if (flags & TSShape::ArbitraryScale)
      return TSShape::ArbitraryScale;
   return TSShape::UniformScale;
}

// The factor is not clamped; 0 gives a exactly, and values between 0 and 1 lie on the line from a
// to b.
Point3F lerp(const Point3F& a, const Point3F& b, F32 f) { return a + (b - a) * f; }

/// A scale in general form: a rotation and three factors.
struct ScaleValue
{
   // Stays the identity unless the keys are of the arbitrary kind.
   QuatF rotation;
   Point3F factors;
};

/// The scale keys of a sequence's member, interpolated, in general form.
ScaleValue interpolatedScale(const TSShape& shape, const TSShape::Sequence& seq, S64 base, S32 k1, S32 k2, F32 f)
{
   ScaleValue value = {IdentityQuat, Point3F(1.0f, 1.0f, 1.0f)};
   // The kind comes from the sequence, not the shape, because it decides which key array the
   // sequence's base index refers to.
   const U32 kind = scaleKindOf(seq.flags);
   if (kind == TSShape::UniformScale)
   {
      const F32 u1 = keyAt(shape.nodeUniformScales, base + k1, 1.0f);
      const F32 u2 = keyAt(shape.nodeUniformScales, base + k2, 1.0f);
      // The one factor goes into all three axes, so that a uniform sequence can also drive a shape
      // that stores its scales as aligned or arbitrary. Keys 1 and 2 at f = 0.25 give 1.25 on each
      // axis.
      const F32 u = u1 + f * (u2 - u1);
      value.factors.set(u, u, u);
   }
   else if (kind == TSShape::AlignedScale)
   {
      const Point3F one(1.0f, 1.0f, 1.0f);
      value.factors = lerp(keyAt(shape.nodeAlignedScales, base + k1, one), keyAt(shape.nodeAlignedScales, base + k2, one), f);
   }
   else
   {
      const Point3F one(1.0f, 1.0f, 1.0f);
      value.factors = lerp(keyAt(shape.nodeArbitraryScaleFactors, base + k1, one),
                           keyAt(shape.nodeArbitraryScaleFactors, base + k2, one), f);
      // Factors and rotations of an arbitrary scale lie in two parallel arrays, so the same base
      // and key numbers index both.
      TSInterpolateQuat(value.rotation, rotationKey(shape.nodeArbitraryScaleRots, base + k1),
                        rotationKey(shape.nodeArbitraryScaleRots, base + k2), f);
   }
   return value;
}

/// m = m * (the scale of kind): diag(u), diag(f), or Q diag(f) inverse(Q).
void applyScale(MatrixF& m, U32 kind, const ScaleValue& scale)
{
   if (kind != TSShape::ArbitraryScale)
   {
      // A uniform scale is read from x alone; handleNodeScale relies on this and leaves y and z at
      // zero.
      m.scale(kind == TSShape::UniformScale ? Point3F(scale.factors.x, scale.factors.x, scale.factors.x)
                                            : scale.factors);
      return;
   }
   MatrixF q;
   scale.rotation.setMatrixInline(q);
   // The inverse has to be taken while q is still a pure rotation, since a transpose equals the
   // inverse only then. After q.scale it would no longer undo the turn.
   MatrixF inverse = q;
   inverse.transpose();
   q.scale(scale.factors);
   m.mul(q);
   m.mul(inverse);
}
} // namespace

// ---- shared pieces ----

TSAnimationScratch& TSAnimationScratch::get()
{
   // Constructed on the first call and shared by all instances, so what one instance's pass leaves
   // here is overwritten by the next one's.
   static TSAnimationScratch scratch;
   return scratch;
}

void TSAnimationScratch::reserveNodes(U32 count)
{
   // The rotations' size stands for all the arrays, which therefore have to grow together. They
   // never shrink, so a small shape after a large one costs no resizing.
   if (rotations.size() >= count)
      return;
   const U32 from = rotations.size();
   rotations.setSize(count);
   translations.setSize(count);
   rotationThreads.setSize(count);
   translationThreads.setSize(count);
   scaleThreads.setSize(count);
   uniformScales.setSize(count);
   scaleFactors.setSize(count);
   scaleRotations.setSize(count);
   // Starts at the old size: earlier entries keep what the last pass wrote, and the new ones get
   // values that are harmless to read, namely the identity, zero, a scale of one and no thread.
   for (U32 i = from; i < count; i++)
   {
      rotations[i] = IdentityQuat;
      translations[i].set(0.0f, 0.0f, 0.0f);
      rotationThreads[i] = translationThreads[i] = scaleThreads[i] = nullptr;
      uniformScales[i] = 1.0f;
      scaleFactors[i].set(1.0f, 1.0f, 1.0f);
      scaleRotations[i] = IdentityQuat;
   }
}

TSShape::Quat16 TSPackQuat(const QuatF& q)
{
   // Scales to 16 bits, cutting off the fraction: 0.5 becomes 16383.5 and is stored as 16383.
   // Values beyond the range are held at plus or minus 32767, which keeps it symmetrical. A NaN
   // fails both comparisons and then v == v, and so becomes 0 without reaching the integer cast.
   const auto pack = [](F32 c) {
      const F32 v = c * 32767.0f;
      return S16(v >= 32767.0f ? 32767 : (v <= -32767.0f ? -32767 : (v == v ? S32(v) : 0)));
   };
   return {pack(q.x), pack(q.y), pack(q.z), pack(q.w)};
}

void TSShapeInstance::setDirty(U32 mask)
{
   // There is one word of flags per sub-shape, so a change to the instance marks them all, and
   // each stays marked until its own sub-shape is brought up to date.
   for (U32& flags : mDirtyFlags)
      flags |= mask;
}

void TSShapeInstance::clearDirty(U32 mask)
{
   for (U32& flags : mDirtyFlags)
      flags &= ~mask;
}

// ---- animating a detail ----

void TSShapeInstance::animate(S32 detail)
{
   if (!mShape || detail < 0 || U32(detail) >= mShape->details.size())
      return;
   // A detail with a negative sub-shape number has no nodes or objects to animate here.
   const S32 s = mShape->details[U32(detail)].subShapeNum;
   if (s < 0 || U32(s) >= mDirtyFlags.size())
      return;
   // Works on a copy of the flags, since animateIfls clears its bit in mDirtyFlags while the tests
   // below are still running. Threads are sorted first because the passes after it give a member
   // to the first thread in the list that animates it.
   const U32 flags = mDirtyFlags[U32(s)];
   if (flags & ThreadDirty)
      sortThreads();
   if (flags & IflDirty)
      animateIfls();
   if (flags & TransformDirty)
      animateNodes(s);
   if (flags & VisDirty)
      animateVisibility(s);
   if (flags & FrameDirty)
      animateFrame(s);
   if (flags & MatFrameDirty)
      animateMatFrame(s);
   if (flags & DecalDirty)
      animateDecals(s);
   // Clears this sub-shape's word alone; the other sub-shapes keep their pending transform,
   // visibility and frame work until one of their details is animated.
   mDirtyFlags[U32(s)] = 0;
}

void TSShapeInstance::animateSubtrees(bool forceFull)
{
   if (!mShape)
      return;
   // The thread order must be current before the nodes are walked in it.
   bool reorder = false;
   for (U32 flags : mDirtyFlags)
      reorder = reorder || (flags & ThreadDirty);
   if (reorder)
   {
      sortThreads();
      // The thread list belongs to the whole instance, so one sort serves all sub-shapes and the
      // bit can go from each of them.
      clearDirty(ThreadDirty);
   }
   if (forceFull)
      setDirty(TransformDirty);
   // Brings node transforms alone up to date. The visibility, frame and decal bits stay set, so a
   // later animate() still does that work.
   for (U32 s = 0; s < mDirtyFlags.size(); s++)
      if (mDirtyFlags[s] & TransformDirty)
      {
         animateNodes(S32(s));
         mDirtyFlags[s] &= ~TransformDirty;
      }
}

// Works in two stages. Rotations, translations and scales are first gathered per node in the
// shared scratch, from defaults, normal threads and transitions; then they become matrices in
// mNodeTransforms, which callbacks, blend threads and finally the parents modify in place. The
// thread list must already be sorted, with the blend threads behind the normal ones.
void TSShapeInstance::animateNodes(S32 subShape)
{
   const TSShape& shape = *mShape;
   const S32 a = shape.subShapeFirstNode[U32(subShape)];
   const S32 b = a + shape.subShapeNumNodes[U32(subShape)];
   if (a >= b)
      return;
   TSAnimationScratch& scratch = TSAnimationScratch::get();
   // Sized for the whole shape, because the scratch is indexed by the shape's node number and not
   // by an offset within the sub-shape.
   scratch.reserveNodes(shape.nodes.size());

   // Counts the leading threads up to the first blend one. This split is correct only while the
   // sorted list keeps all normal threads in front.
   U32 normalCount = 0;
   while (normalCount < mThreadList.size() &&
          !mThreadList[normalCount]->getSequence().testFlags(TSShape::Sequence::Blend))
      normalCount++;

   // These sets change meaning on the way. Up to the default pass a set bit means "no normal
   // thread animates this, give it the default"; in the thread loop it means "already settled,
   // leave it alone". The additions and removals around the default pass make that switch.
   TSMemberSet rotBeenSet, tranBeenSet, scaleBeenSet;
   rotBeenSet.fillUpTo(TSMemberSet::Capacity);
   tranBeenSet.fillUpTo(TSMemberSet::Capacity);
   scaleBeenSet.fillUpTo(TSMemberSet::Capacity);
   for (U32 i = 0; i < normalCount; i++)
   {
      const TSShape::Sequence& seq = mThreadList[i]->getSequence();
      rotBeenSet.removeAll(seq.rotationMatters);
      tranBeenSet.removeAll(seq.translationMatters);
      scaleBeenSet.removeAll(seq.scaleMatters);
   }
   // Nodes driven from outside, by a callback or by hand, leave the sets before the default pass
   // and rejoin them after it, so neither defaults nor thread keys are written for them.
   TSMemberSet driven = mCallbackNodes;
   driven.addAll(mHandsOffNodes);
   TSMemberSet maskPos = mMaskPosXNodes;
   maskPos.addAll(mMaskPosYNodes);
   maskPos.addAll(mMaskPosZNodes);
   rotBeenSet.removeAll(driven);
   // A node with masked rotation joins the set even if a thread animates it: it takes the default
   // here and, as its bit stays set, the threads pass it by.
   rotBeenSet.addAll(mMaskRotationNodes);
   tranBeenSet.addAll(maskPos);
   tranBeenSet.removeAll(driven);

   rotBeenSet.forEachIn(U32(a), U32(b), [&](U32 n) {
      scratch.rotations[n] = shape.defaultRotations[n].getQuatF();
      scratch.rotationThreads[n] = nullptr;
   });
   tranBeenSet.forEachIn(U32(a), U32(b), [&](U32 n) {
      scratch.translations[n] = shape.defaultTranslations[n];
      scratch.translationThreads[n] = nullptr;
   });
   rotBeenSet.addAll(driven);
   // Nodes with a masked axis have just received the default on all three axes. Their bits are now
   // cleared so that a thread can still write the unmasked axes over it.
   tranBeenSet.removeAll(maskPos);
   tranBeenSet.addAll(driven);
   if (mScaleCurrentlyAnimated)
      handleDefaultScale(a, b, scaleBeenSet);

   for (U32 i = 0; i < normalCount; i++)
   {
      TSThread* thread = mThreadList[i];
      const TSShape::Sequence& seq = thread->getSequence();
      const S64 keys = seq.numKeyframes;
      // A member's keys follow those of the members below it, in or out of this sub-shape.
      S64 m = 0;
      // The walk begins at node 0, and m advances before the early return, so skipped members
      // still use up their keys. With members 2, 5 and 9, ten keys each and a base of 100, node 9
      // begins at key 120 even when the sub-shape starts at node 8.
      seq.rotationMatters.forEachIn(0, U32(b), [&](U32 n) {
         const S64 base = seq.baseRotation + m++ * keys;
         if (n < U32(a) || rotBeenSet.test(n))
            return;
         TSInterpolateQuat(scratch.rotations[n], rotationKey(shape.nodeRotations, base + thread->mKeyNum1),
                           rotationKey(shape.nodeRotations, base + thread->mKeyNum2), thread->mKeyPos);
         // Marking the node settled is what gives the earlier thread in the list its precedence;
         // later threads count its keys but do not write it.
         rotBeenSet.set(n);
         scratch.rotationThreads[n] = thread;
      });
      m = 0;
      seq.translationMatters.forEachIn(0, U32(b), [&](U32 n) {
         const S64 base = seq.baseTranslation + m++ * keys;
         if (n < U32(a) || tranBeenSet.test(n))
            return;
         const Point3F zero(0.0f, 0.0f, 0.0f);
         const Point3F value = lerp(keyAt(shape.nodeTranslations, base + thread->mKeyNum1, zero),
                                    keyAt(shape.nodeTranslations, base + thread->mKeyNum2, zero), thread->mKeyPos);
         Point3F& out = scratch.translations[n];
         // With x masked, a default of (1, 2, 3) and a key value of (7, 8, 9) give (1, 8, 9). No
         // owning thread is recorded here, so in a transition such a node's blend comes from the
         // search in handleTransitionNodes.
         if (maskPos.test(n))
         {
            // Only the axes that are not masked follow the thread.
            if (!mMaskPosXNodes.test(n))
               out.x = value.x;
            if (!mMaskPosYNodes.test(n))
               out.y = value.y;
            if (!mMaskPosZNodes.test(n))
               out.z = value.z;
         }
         else
         {
            out = value;
            scratch.translationThreads[n] = thread;
         }
         tranBeenSet.set(n);
      });
      if (mScaleCurrentlyAnimated)
         handleAnimatedScale(thread, a, b, scaleBeenSet);
   }

   // Has to come before the matrices are built, since the fade works on the quaternions and
   // vectors in the scratch.
   if (!mTransitionThreads.empty())
      handleTransitionNodes(a, b);

   const bool handsOff = !mHandsOffNodes.isEmpty();
   for (S32 n = a; n < b; n++)
   {
      // A hands-off node keeps the matrix it already has, yet the last loop still multiplies its
      // parent's transform in. The matrix must therefore be relative to the parent when the pass
      // begins, and be written anew before each pass, or the parent's transform would accumulate.
      if (handsOff && mHandsOffNodes.test(U32(n)))
         continue;
      MatrixF& transform = mNodeTransforms[U32(n)];
      scratch.rotations[U32(n)].setMatrixInline(transform);
      transform.setPosition(scratch.translations[U32(n)]);
   }
   if (mScaleCurrentlyAnimated)
      handleNodeScale(a, b);
   // Callbacks see a transform still relative to the parent, so what they write is carried on to
   // the node's children by the final loop.
   if (mNodeCallback)
      mCallbackNodes.forEachIn(U32(a), U32(b),
                               [this](U32 n) { mNodeCallback(this, mNodeTransforms[n], S32(n), mCallbackData); });
   // Blend threads are applied in list order, each on top of the result of the one before; matrix
   // products do not commute, so changing that order changes the pose.
   for (U32 i = normalCount; i < mThreadList.size(); i++)
      if (!mThreadList[i]->mBlendDisabled)
         handleBlendSequence(mThreadList[i], a, b);

   // Ascending order matters: a parent has to stand before its children in the node array, so that
   // its own transform is already complete when a child is multiplied by it. A node without a
   // parent is finished as it is.
   for (S32 n = a; n < b; n++)
   {
      const S32 parent = shape.nodes[U32(n)].parentIndex;
      if (parent >= 0)
         mAffineProduct(mNodeTransforms[U32(parent)], mNodeTransforms[U32(n)], mNodeTransforms[U32(n)]);
   }
}

void TSShapeInstance::handleDefaultScale(S32 a, S32 b, TSMemberSet& scaleBeenSet)
{
   TSAnimationScratch& scratch = TSAnimationScratch::get();
   for (S32 n = a; n < b; n++)
   {
      // Driven nodes are tested here one by one and join the set after the loop, which makes
      // handleAnimatedScale skip them as well.
      if (!scaleBeenSet.test(U32(n)) || mHandsOffNodes.test(U32(n)) || mCallbackNodes.test(U32(n)))
         continue;
      scratch.uniformScales[U32(n)] = 1.0f;
      scratch.scaleFactors[U32(n)].set(1.0f, 1.0f, 1.0f);
      scratch.scaleRotations[U32(n)] = IdentityQuat;
      scratch.scaleThreads[U32(n)] = nullptr;
   }
   scaleBeenSet.addAll(mHandsOffNodes);
   scaleBeenSet.addAll(mCallbackNodes);
}

void TSShapeInstance::handleAnimatedScale(TSThread* thread, S32 a, S32 b, TSMemberSet& scaleBeenSet)
{
   TSAnimationScratch& scratch = TSAnimationScratch::get();
   const TSShape::Sequence& seq = thread->getSequence();
   const U32 shapeKind = scaleKindOf(mShape->flags);
   S64 m = 0;
   // The counter advances in the loop header, so members that are skipped by the continue still
   // account for their keys.
   for (U32 n = seq.scaleMatters.first(); n < U32(b); n = seq.scaleMatters.next(n), m++)
   {
      if (n < U32(a) || scaleBeenSet.test(n))
         continue;
      const ScaleValue value = interpolatedScale(*mShape, seq, seq.baseScale + m * seq.numKeyframes, thread->mKeyNum1,
                                                 thread->mKeyNum2, thread->mKeyPos);
      // Keys are read by the sequence's kind but stored by the shape's, as handleNodeScale reads
      // them back by the shape's kind. A uniform shape keeps just the x factor.
      if (shapeKind == TSShape::UniformScale)
         scratch.uniformScales[n] = value.factors.x;
      else
      {
         scratch.scaleFactors[n] = value.factors;
         scratch.scaleRotations[n] = value.rotation;
      }
      scratch.scaleThreads[n] = thread;
      scaleBeenSet.set(n);
   }
}

void TSShapeInstance::handleNodeScale(S32 a, S32 b)
{
   TSAnimationScratch& scratch = TSAnimationScratch::get();
   const U32 kind = scaleKindOf(mShape->flags);
   for (S32 n = a; n < b; n++)
   {
      if (mHandsOffNodes.test(U32(n)))
         continue;
      ScaleValue value = {scratch.scaleRotations[U32(n)], scratch.scaleFactors[U32(n)]};
      if (kind == TSShape::UniformScale)
         value.factors.set(scratch.uniformScales[U32(n)], 0.0f, 0.0f);
      // The scale is multiplied on the right, so it stretches the node's own axes and leaves the
      // position already set in the matrix unchanged.
      applyScale(mNodeTransforms[U32(n)], kind, value);
   }
}

void TSShapeInstance::handleTransitionNodes(S32 a, S32 b)
{
   TSAnimationScratch& scratch = TSAnimationScratch::get();
   // The position of the thread that decides a node's blend for one kind of key. The sequence
   // is looked up here, in line, since this runs for every node in a transition.
   const auto deciding = [this](U32 n, TSThread* owner, TSMemberSet TSThread::Transition::*oldSet,
                                TSMemberSet TSShape::Sequence::*members) -> F32 {
      // The result runs from 0, the captured pose, to 1, the current keys. If the thread that
      // supplied the node's key is itself in transition, its position decides.
      if (owner && owner->mTransition.inTransition)
         return owner->mTransition.pos;
      // Otherwise the first transition thread concerned with the node decides: either it drove the
      // node before its transition began, or its present sequence animates it. The first case
      // covers nodes that the new sequence has dropped and that now fade towards another thread's
      // key or the default.
      for (TSThread* thread : mTransitionThreads)
         if ((thread->mTransition.*oldSet).test(n) ||
             (mShape->sequences[U32(thread->getSequenceIndex())].*members).test(n))
            return thread->mTransition.pos;
      // With no thread concerned, the node stays entirely on its current value.
      return 1.0f;
   };
   // Nodes beyond the captured pose (a shape changed under the instance) keep their keys.
   mTransitionRotationNodes.forEachIn(U32(a), getMin(U32(b), mNodeReferenceRotations.size()), [&](U32 n) {
      const F32 p = deciding(n, scratch.rotationThreads[n], &TSThread::Transition::oldRotationNodes,
                             &TSShape::Sequence::rotationMatters);
      // Copied first, because the interpolation writes its result into the same scratch element.
      const QuatF current = scratch.rotations[n];
      TSInterpolateQuat(scratch.rotations[n], mNodeReferenceRotations[n].getQuatF(), current, p);
   });
   mTransitionTranslationNodes.forEachIn(U32(a), getMin(U32(b), mNodeReferenceTranslations.size()), [&](U32 n) {
      const F32 p = deciding(n, scratch.translationThreads[n], &TSThread::Transition::oldTranslationNodes,
                             &TSShape::Sequence::translationMatters);
      // A captured x of 2 and a current x of 6 at p = 0.25 give 3.
      scratch.translations[n] = lerp(mNodeReferenceTranslations[n], scratch.translations[n], p);
   });
   if (!mScaleCurrentlyAnimated)
      return;
   const U32 kind = scaleKindOf(mShape->flags);
   // The size of the captured scale factors bounds the walk for all three reference arrays, so the
   // uniform scales and the arbitrary rotations must be captured at the same length.
   mTransitionScaleNodes.forEachIn(U32(a), getMin(U32(b), mNodeReferenceScaleFactors.size()), [&](U32 n) {
      const F32 p = deciding(n, scratch.scaleThreads[n], &TSThread::Transition::oldScaleNodes,
                             &TSShape::Sequence::scaleMatters);
      if (kind == TSShape::UniformScale)
      {
         const F32 reference = mNodeReferenceUniformScales[n];
         scratch.uniformScales[n] = reference + p * (scratch.uniformScales[n] - reference);
         return;
      }
      scratch.scaleFactors[n] = lerp(mNodeReferenceScaleFactors[n], scratch.scaleFactors[n], p);
      if (kind == TSShape::ArbitraryScale)
      {
         const QuatF current = scratch.scaleRotations[n];
         TSInterpolateQuat(scratch.scaleRotations[n], mNodeReferenceArbitraryScaleRots[n].getQuatF(), current, p);
      }
   });
}

// Keeps no record of settled nodes, unlike the normal threads: each blend sequence adds its own
// movement to whatever the node holds by then. A node's rotation, translation and scale are built
// into one matrix and applied together.
void TSShapeInstance::handleBlendSequence(TSThread* thread, S32 a, S32 b)
{
   const TSShape& shape = *mShape;
   const TSShape::Sequence& seq = thread->getSequence();
   const S64 keys = seq.numKeyframes;
   const S32 k1 = thread->mKeyNum1;
   const S32 k2 = thread->mKeyNum2;
   const F32 f = thread->mKeyPos;
   TSMemberSet all = seq.rotationMatters;
   all.addAll(seq.translationMatters);
   all.addAll(seq.scaleMatters);
   // Three separate counters, because the key arrays are packed by their own member sets. With
   // rotation on nodes 1 and 4 and translation on node 4 alone, node 4 uses the second block of
   // rotation keys but the first of translation keys.
   S64 rot = 0, tran = 0, scale = 0;
   all.forEachIn(0, U32(b), [&](U32 n) {
      const bool isRot = seq.rotationMatters.test(n);
      const bool isTran = seq.translationMatters.test(n);
      const bool isScale = seq.scaleMatters.test(n);
      // Callback and hands-off nodes are not tested here; setNodeAnimationState puts them into
      // mDisableBlendNodes together with their own set.
      if (n >= U32(a) && !mDisableBlendNodes.test(n))
      {
         MatrixF blend;
         if (isRot)
         {
            const S64 base = seq.baseRotation + rot * keys;
            QuatF q;
            TSInterpolateQuat(q, rotationKey(shape.nodeRotations, base + k1), rotationKey(shape.nodeRotations, base + k2),
                              f);
            q.setMatrixInline(blend);
         }
         else
            blend.identity();
         if (isTran)
         {
            const S64 base = seq.baseTranslation + tran * keys;
            const Point3F zero(0.0f, 0.0f, 0.0f);
            blend.setPosition(lerp(keyAt(shape.nodeTranslations, base + k1, zero),
                                   keyAt(shape.nodeTranslations, base + k2, zero), f));
         }
         if (isScale)
            applyScale(blend, scaleKindOf(seq.flags),
                       interpolatedScale(shape, seq, seq.baseScale + scale * keys, k1, k2, f));
         // Multiplied on the right while the node is still relative to its parent, so the blend
         // moves the node in its own space.
         mAffineProduct(mNodeTransforms[n], blend, mNodeTransforms[n]);
      }
      // Done for skipped nodes too, as their keys still lie in front of those of later members.
      rot += isRot;
      tran += isTran;
      scale += isScale;
   });
}

// ---- objects, decals and frame lists ----

void TSShapeInstance::animateVisibility(S32 subShape)
{
   const TSShape& shape = *mShape;
   const S32 a = shape.subShapeFirstObject[U32(subShape)];
   const S32 b = a + shape.subShapeNumObjects[U32(subShape)];
   TSMemberSet beenSet = notAnimated(mThreadList, &TSShape::Sequence::visMatters);
   // The first object states, one per object, are the defaults; a sequence's keys are found from
   // its own base index.
   for (S32 o = a; o < b; o++)
      if (beenSet.test(U32(o)))
         mMeshObjects[U32(o)].visible = shape.objectStates[U32(o)].vis;
   for (const TSThread* thread : mThreadList)
   {
      const TSShape::Sequence& seq = thread->getSequence();
      const TSMemberSet objects = seq.objectMatters();
      S64 m = 0;
      // One object state holds visibility and both frames, so the keys are laid out by
      // objectMatters() and not by visMatters. The counter must therefore also pass objects whose
      // visibility this sequence leaves alone.
      for (U32 o = objects.first(); o < U32(b); o = objects.next(o), m++)
      {
         if (o < U32(a) || beenSet.test(o) || !seq.visMatters.test(o))
            continue;
         const S64 base = seq.baseObjectState + m * seq.numKeyframes;
         const TSShape::ObjectState none = {1.0f, 0, 0};
         const F32 v1 = keyAt(shape.objectStates, base + thread->mKeyNum1, none).vis;
         const F32 v2 = keyAt(shape.objectStates, base + thread->mKeyNum2, none).vis;
         const F32 f = thread->mKeyPos;
         F32& visible = mMeshObjects[o].visible;
         // A jump of nearly the full range is a switch and not a fade: from 1 to 0 at f = 0.4 the
         // object stays at 1, and at 0.5 it goes to 0. From 0.9 to 0 at f = 0.4 it fades to 0.54.
         if ((v1 - v2) * (v1 - v2) > 0.99f)
            visible = f < 0.5f ? v1 : v2;
         else
            visible = v1 * (1.0f - f) + v2 * f;
         beenSet.set(o);
      }
   }
}

// The same walk as for visibility, but for whole-number frames, which cannot be interpolated. The
// member set, the reader and the writer are parameters, so both kinds of frame share the one rule
// for finding keys.
template <class Members, class Read, class Write>
void TSShapeInstance::animateObjectStates(S32 subShape, Members members, Read read, Write write)
{
   const TSShape& shape = *mShape;
   const S32 a = shape.subShapeFirstObject[U32(subShape)];
   const S32 b = a + shape.subShapeNumObjects[U32(subShape)];
   TSMemberSet beenSet = notAnimated(mThreadList, members);
   for (S32 o = a; o < b; o++)
      if (beenSet.test(U32(o)))
         write(mMeshObjects[U32(o)], read(shape.objectStates[U32(o)]));
   for (const TSThread* thread : mThreadList)
   {
      const TSShape::Sequence& seq = thread->getSequence();
      const TSMemberSet objects = seq.objectMatters();
      S64 m = 0;
      for (U32 o = objects.first(); o < U32(b); o = objects.next(o), m++)
      {
         if (o < U32(a) || beenSet.test(o) || !(seq.*members).test(o))
            continue;
         // Takes the nearer key, the second one from 0.5 on. With a base of 40, the third object
         // (m = 2), five keys each, and key numbers 3 and 4, a position of 0.5 reads state 54.
         const S64 key = seq.baseObjectState + m * seq.numKeyframes +
                         (thread->mKeyPos < 0.5f ? thread->mKeyNum1 : thread->mKeyNum2);
         const TSShape::ObjectState none = {1.0f, 0, 0};
         write(mMeshObjects[o], read(keyAt(shape.objectStates, key, none)));
         beenSet.set(o);
      }
   }
}

void TSShapeInstance::animateFrame(S32 subShape)
{
   animateObjectStates(
      subShape, &TSShape::Sequence::frameMatters, [](const TSShape::ObjectState& s) { return s.frameIndex; },
      [](MeshObjectInstance& object, S32 frame) { object.frame = frame; });
}

void TSShapeInstance::animateMatFrame(S32 subShape)
{
   animateObjectStates(
      subShape, &TSShape::Sequence::matFrameMatters, [](const TSShape::ObjectState& s) { return s.matFrameIndex; },
      [](MeshObjectInstance& object, S32 frame) { object.matFrame = frame; });
}

void TSShapeInstance::animateDecals(S32 subShape)
{
   const TSShape& shape = *mShape;
   const S32 a = shape.subShapeFirstDecal[U32(subShape)];
   const S32 b = a + shape.subShapeNumDecals[U32(subShape)];
   TSMemberSet beenSet = notAnimated(mThreadList, &TSShape::Sequence::decalMatters);
   for (S32 d = a; d < b; d++)
      if (beenSet.test(U32(d)))
         mDecalObjects[U32(d)].frame = shape.decalStates[U32(d)];
   for (const TSThread* thread : mThreadList)
   {
      const TSShape::Sequence& seq = thread->getSequence();
      S64 m = 0;
      // Decal states have an array and a member set of their own, so here the counter runs over
      // decalMatters directly.
      for (U32 d = seq.decalMatters.first(); d < U32(b); d = seq.decalMatters.next(d), m++)
      {
         if (d < U32(a) || beenSet.test(d))
            continue;
         const S64 key = seq.baseDecalState + m * seq.numKeyframes +
                         (thread->mKeyPos < 0.5f ? thread->mKeyNum1 : thread->mKeyNum2);
         // A key outside the array gives frame -1, where object states would fall back to frame 0.
         mDecalObjects[d].frame = key >= 0 && U64(key) < shape.decalStates.size() ? shape.decalStates[U32(key)] : -1;
         beenSet.set(d);
      }
   }
}

void TSShapeInstance::animateIfls()
{
   const TSShape& shape = *mShape;
   for (U32 i = 0; i < mIflMaterialInstances.size(); i++)
   {
      IflMaterialInstance& instance = mIflMaterialInstances[i];
      F32 time = 0.0f;
      // The first thread in the list that animates the material sets its time; without one the
      // time stays 0 and the first frame is shown.
      for (const TSThread* thread : mThreadList)
      {
         const TSShape::Sequence& seq = thread->getSequence();
         if (seq.iflMatters.test(i))
         {
            time = seq.duration * thread->mPos + seq.toolBegin;
            break;
         }
      }
      const TSShape::IflMaterial& ifl = *instance.iflMaterial;
      const S64 first = ifl.firstFrameOffTimeIndex;
      // A frame range that does not fit in the shape's array counts as empty, which leads to frame
      // 0 below. The getMax keeps a negative frame count from turning into a huge unsigned number
      // in the sum.
      const S32 count = first >= 0 && U64(first) + U64(getMax(ifl.numFrames, 0)) <= shape.iflFrameOffTimes.size()
                           ? ifl.numFrames
                           : 0;
      const F32 last = count > 0 ? shape.iflFrameOffTimes[U32(first + count - 1)] : 0.0f;
      // The last off-time is the length of one cycle, and whole cycles are taken away: a length of
      // 2 and a time of 5 leave 1. A zero length is excluded, since it would divide by zero.
      if (last > 0.0f && last < time)
         time -= last * std::floor(time / last);
      S32 frame = 0;
      // Each entry is the time at which its frame ends. With ends 0.5, 1 and 2, a time of 1
      // selects frame 1. The bound of count - 1 holds the last frame for any later time.
      while (frame < count - 1 && shape.iflFrameOffTimes[U32(first + frame)] < time)
         frame++;
      instance.frame = frame;
   }
   // The materials belong to the instance and not to a sub-shape, so this one pass settles the bit
   // for all of them.
   clearDirty(IflDirty);
}

// ---- node states ----

void TSShapeInstance::setNodeAnimationState(S32 node, U32 state)
{
   if (!mShape || node < 0 || U32(node) >= mShape->nodes.size())
      return;
   // Hands-off wins over callback, and either one drops the axis and rotation masks from the
   // request and shuts out blend threads, so that nothing else writes to a node driven from
   // outside.
   if (state & MaskNodeHandsOff)
      state = MaskNodeHandsOff | MaskNodeBlend;
   else if (state & MaskNodeCallback)
      state = MaskNodeCallback | MaskNodeBlend;
   state &= 0x7f;
   // An unchanged state returns before anything is marked dirty, so repeating a call each frame
   // does not force a new node pass.
   if (state == getNodeAnimationState(node))
      return;
   setDirty(AllDirtyMask);
   const U32 n = U32(node);
   if (state & (MaskNodeRotation | MaskNodeAllPos))
   {
      if (state & MaskNodeRotation)
         mMaskRotationNodes.set(n);
      if (state & MaskNodePosX)
         mMaskPosXNodes.set(n);
      if (state & MaskNodePosY)
         mMaskPosYNodes.set(n);
      if (state & MaskNodePosZ)
         mMaskPosZNodes.set(n);
   }
   else
   {
      mMaskRotationNodes.clear(n);
      mMaskPosXNodes.clear(n);
      mMaskPosYNodes.clear(n);
      mMaskPosZNodes.clear(n);
   }
   const auto assign = [n](TSMemberSet& set, bool on) { on ? set.set(n) : set.clear(n); };
   assign(mDisableBlendNodes, (state & MaskNodeBlend) != 0);
   assign(mHandsOffNodes, (state & MaskNodeHandsOff) != 0);
   assign(mCallbackNodes, (state & MaskNodeCallback) != 0);
}

U32 TSShapeInstance::getNodeAnimationState(S32 node) const
{
   if (node < 0 || U32(node) >= TSMemberSet::Capacity)
      return 0;
   const U32 n = U32(node);
   const auto bit = [n](const TSMemberSet& set, U32 value) { return set.test(n) ? value : 0u; };
   return bit(mMaskRotationNodes, MaskNodeRotation) | bit(mMaskPosXNodes, MaskNodePosX) |
          bit(mMaskPosYNodes, MaskNodePosY) | bit(mMaskPosZNodes, MaskNodePosZ) | bit(mDisableBlendNodes, MaskNodeBlend) |
          bit(mHandsOffNodes, MaskNodeHandsOff) | bit(mCallbackNodes, MaskNodeCallback);
}

// ---- ground ----

void TSThread::getGround(F32 position, MatrixF* transform) const
{
   const TSShape& shape = *mOwner->mShape;
   const TSShape::Sequence& seq = getSequence();
   const S32 n = seq.numGroundFrames;
   transform->identity();
   if (n <= 0)
      return;
   // The factor just below 1 keeps the end position inside the last interval: with four frames,
   // position 1 gives about 3.999996, hence interval 3 with r close to 1, and not a fifth
   // interval.
   const F32 a = F32(n) * (mClampF(position, 0.0f, 1.0f) * 0.999999f);
   const S32 i = mClamp(S32(a), 0, n - 1);
   const F32 r = a - F32(i);
   const S64 first = seq.firstGroundFrame;
   const TSShape::Quat16 identity16 = {0, 0, 0, 32767};
   const Point3F zero(0.0f, 0.0f, 0.0f);
   // A stored frame is the end of its interval, and the start of the first interval is the
   // unstored identity. With four frames, position 0.4 gives about 1.6: from stored frame 0 to
   // stored frame 1, six tenths of the way.
   const QuatF startRot = i > 0 ? keyAt(shape.groundRotations, first + i - 1, identity16).getQuatF() : IdentityQuat;
   const Point3F startPos = i > 0 ? keyAt(shape.groundTranslations, first + i - 1, zero) : zero;
   const QuatF endRot = keyAt(shape.groundRotations, first + i, identity16).getQuatF();
   const Point3F endPos = keyAt(shape.groundTranslations, first + i, zero);
   QuatF rotation;
   TSInterpolateQuat(rotation, startRot, endRot, r);
   rotation.setMatrix(transform);
   transform->setPosition(lerp(startPos, endPos, r));
}

void TSShapeInstance::accumulateGround(TSThread* thread, F32 start, F32 end, MatrixF& into) const
{
   MatrixF from, to;
   thread->getGround(start, &from);
   thread->getGround(end, &to);
   // Undoing the ground at start and then applying the ground at end leaves the movement between
   // them, which goes on the left of what was gathered before. Equal positions therefore add
   // nothing beyond rounding.
   from.inverse();
   into = to * from * into;
}

void TSShapeInstance::animateGround()
{
   mGroundTransform.identity();
   // A ground thread that is already set is kept; otherwise the first one in the list that has
   // ground frames and is not in transition is taken and remembered.
   if (!mGroundThread)
      for (TSThread* thread : mThreadList)
         if (!thread->mTransition.inTransition && thread->getSequence().numGroundFrames > 0)
         {
            mGroundThread = thread;
            break;
         }
   if (!mGroundThread)
      return;
   TSThread* thread = mGroundThread;
   // The sign gives the direction in which the thread passed its end, the size how many times. For
   // 3 loops forward from 0.7 to 0.2, the path is 0.7 to 1, then two whole cycles, then 0 to 0.2.
   const S32 loops = thread->mLoop;
   if (loops == 0)
      accumulateGround(thread, thread->mLastPos, thread->mNewPos, mGroundTransform);
   else
   {
      const bool forward = loops > 0;
      accumulateGround(thread, thread->mLastPos, forward ? 1.0f : 0.0f, mGroundTransform);
      // The whole cycles between, as one cycle's movement raised to their count by squaring.
      MatrixF cycle(true);
      accumulateGround(thread, forward ? 0.0f : 1.0f, forward ? 1.0f : 0.0f, cycle);
      MatrixF cycles(true);
      // The partial stretches at both ends cover one loop, so one fewer remains: 3 and -3 both
      // leave 2. A count of 5, binary 101, multiplies in the first and the fourth power of the
      // cycle, so the work grows with the number of bits and not of loops.
      for (U32 count = U32(forward ? loops - 1 : -(loops + 1)); count; count >>= 1)
      {
         if (count & 1)
            cycles = cycle * cycles;
         cycle = cycle * cycle;
      }
      mGroundTransform = cycles * mGroundTransform;
      accumulateGround(thread, forward ? 0.0f : 1.0f, thread->mNewPos, mGroundTransform);
   }
   // Marks the movement as consumed; otherwise the next call would add the same stretch again.
   thread->mLoop = 0;
   thread->mLastPos = thread->mNewPos;
}

void TSShapeInstance::deltaGround(TSThread* thread, F32 start, F32 end, MatrixF& out)
{
   // A null thread or one in transition yields the identity. The movement goes directly from start
   // to end without counting loops, and the thread's own ground bookkeeping is left as it was.
   out.identity();
   if (thread && !thread->mTransition.inTransition)
      accumulateGround(thread, start, end, out);
}
