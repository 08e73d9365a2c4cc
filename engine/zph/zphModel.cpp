// zphModel: adding on a client (box, instance, main thread, forced material flags, detail
// lists), the lighting options from the datablock, time, clips by tag and rays.
#include "zph/zphModel.h"

#include "console/console.h"
#include "game/gameConnection.h"
#include "math/mMathFn.h"
#include "sim/sceneObject.h"
#include "ts/tsDetailQueries.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include "zph/ce/zphModelData.h"

#include <cmath>

// Puts a datablock's shape into the client's world and plays clips on it. onNewDataBlock takes the
// lighting options, and onAdd builds the shape instance, the main thread and the detail lists that
// the later calls work from. One main thread carries the datablock's sequence or the clip
// replacing it, while each blend clip runs on its own thread in mClips. The sign of a clip's tag
// tells resetAnimation which of the two it is dealing with. A model without a shape is still
// added, but it has no instance, so clips and rays find nothing.
IMPLEMENT_CO_NETOBJECT(zphModel);

namespace
{
/// The line-of-sight detail of collision detail i is named "LOS-<i + 9>".
const S32 LOSNameOffset = 9;
/// The blend of a main clip whose transition is below 0, and of the return to the sequence.
const F32 DefaultTransition = 0.25f;
const U32 BlendTagBit = 0x80000000u;
const U32 MaxClipCounter = 0x7FFFFFFFu;
U32 sClipCounter = 0;
} // namespace

zphModel::zphModel()
{
   // A client object that is never ghosted: it lives in the client's container, scene graph
   // and process list.
   mNetFlags = (mNetFlags & ~U32(Ghostable | ScopeAlways)) | IsGhost;
   mTypeMask |= StaticObjectType;
   mLightFromGround = false;
}

zphModel::~zphModel()
{
   delete mShapeInstance;
}

U32 zphModel::nextClipTag()
{
   // Wraps to 1 and not to 0, because 0 means no clip. Staying below the top bit keeps main tags
   // positive.
   sClipCounter = sClipCounter >= MaxClipCounter ? 1 : sClipCounter + 1;
   return sClipCounter;
}

F32 zphModel::safePosition(F32 position)
{
   // Finiteness is tested first, since clamping cannot be relied on to repair a NaN.
   return std::isfinite(position) ? mClampF(position, 0.0f, 1.0f) : 0.0f;
}

bool zphModel::onNewDataBlock(GameBaseData* dataBlock)
{
   // A datablock of another class casts to null and is refused.
   mModelData = dynamic_cast<zphModelData*>(dataBlock);
   if (!mModelData || !Parent::onNewDataBlock(dataBlock))
      return false;
   // The ground lighting flag is taken from overrideLightingOptions; the options below are copied
   // whether or not it is set.
   mLightFromGround = mModelData->overrideLightingOptions;
   mReceiveSunLight = mModelData->receiveSunLight;
   mReceiveLMLighting = mModelData->receiveLMLighting;
   mUseAdaptiveSelfIllumination = mModelData->useAdaptiveSelfIllumination;
   mUseCustomAmbientLighting = mModelData->useCustomAmbientLighting;
   mCustomAmbientSelfIllumination = mModelData->customAmbientSelfIllumination;
   mCustomAmbientLighting = mModelData->customAmbientLighting;
   return true;
}

bool zphModel::animatesVisibility(S32 sequence) const
{
   const TSShape* shape = mShapeInstance->getShape();
   // The range check lets callers pass -1 for no sequence. The instance must exist, as it is read
   // first.
   return sequence >= 0 && sequence < S32(shape->sequences.size()) && !shape->sequences[sequence].visMatters.isEmpty();
}

bool zphModel::onAdd()
{
   GameConnection* connection = GameConnection::getServerConnection();
   if (!connection)
      return false;
   // A client object takes a datablock script named before it was added here: the base adds
   // it as a ghost, which never reads the datablock in onAdd.
   if (!mModelData && (!mDataBlock || !onNewDataBlock(mDataBlock)))
      return false;
   // The instance and the scene entry are made only after this succeeds, so a failure leaves
   // neither behind.
   if (!Parent::onAdd())
      return false;
   TSShape* shape = mModelData->getShape();
   // Without a shape the model gets a box 2 units wide around its origin, so its world box is
   // still valid.
   mObjectBox = shape ? shape->bounds : Box3F(-1, -1, -1, 1, 1, 1);
   if (shape)
   {
      mShapeInstance = new TSShapeInstance(mModelData->shape, true);
      const char* sequence = mModelData->sequence;
      // An empty or unknown name gives -1: no main thread is made until setAnimClip needs one.
      mMainSequence = sequence && sequence[0] ? shape->findSequenceByName(sequence) : -1;
      if (mMainSequence >= 0)
      {
         const F32 duration = shape->sequences[mMainSequence].duration;
         // Given in seconds and turned into a thread position: 0.5 s into a 2 s sequence is 0.25.
         // A negative offset, or one beyond the end, starts at 0.
         const F32 offset = mModelData->sequenceOffset;
         // An offset equal to the duration starts at 0, as a fresh start does, not at the end.
         const F32 position = offset > 0.0f && duration > offset ? offset / duration : 0.0f;
         mMainThread = mShapeInstance->addThread();
         // The factor may have been set before the model was added, so it is applied here as well.
         mMainThread->setScale(mModelData->sequenceRate * mRateFactor);
         mShapeInstance->setSequence(mMainThread, mMainSequence, safePosition(position));
         mMainAnimatesVisibility = animatesVisibility(mMainSequence);
      }
      if (mModelData->forceOnMaterialFlags != 0 || mModelData->forceOffMaterialFlags != 0)
      {
         // The flags are changed on a copy, so other instances of the same shape keep theirs.
         mShapeInstance->cloneMaterialList();
         TSMaterialList* materials = mShapeInstance->getMaterialList();
         for (U32 i = 0; materials && i < materials->size(); i++)
         {
            const U32 flags = materials->getFlags(i) | U32(mModelData->forceOnMaterialFlags);
            // Off is applied after on, so a bit in both ends up clear: flags 1 with on 6 and off 4
            // give 7, then 3.
            materials->setFlags(i, flags & ~U32(mModelData->forceOffMaterialFlags));
         }
      }
   }
   // Needs mObjectBox, so it follows the choice of box above.
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   if (shape)
   {
      TSDetailQueries::findCollisionDetails(*shape, LOSNameOffset, &mCollisionDetails, &mLOSDetails);
      for (const S32 detail : mCollisionDetails)
         shape->getAccelerator(detail);
   }
   addToScene();
   connection->addObject(this);
   return true;
}

void zphModel::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

void zphModel::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   // A non-finite step is dropped, as it would spoil the position of every thread.
   if (mShapeInstance && std::isfinite(seconds))
      mShapeInstance->advanceTime(seconds);
}

void zphModel::setSequenceRateFactor(F32 factor)
{
   // Kept even without a thread, for onAdd and later clips to use.
   mRateFactor = factor;
   if (mMainThread && mModelData)
      mMainThread->setScale(mModelData->sequenceRate * mRateFactor);
}

S32 zphModel::setAnimClip(const char* name, F32 position, F32 rate, F32 transition)
{
   if (!mShapeInstance)
      return 0;
   const TSShape* shape = mShapeInstance->getShape();
   const S32 sequence = shape->findSequenceByName(name ? name : "");
   if (sequence < 0)
   {
      Con::errorf("zphModel::setAnimClip() -- failed to find a sequence matching the name, \"%s\".", name ? name : "");
      return 0;
   }
   position = safePosition(position);
   if (!std::isfinite(rate))
      rate = 1.0f;
   // A blend clip plays on top of the main sequence on a thread of its own, so it ignores the
   // transition and the rate factor. Counter value 5 becomes 0x80000005, a negative tag.
   if (shape->sequences[sequence].testFlags(TSShape::Sequence::Blend))
   {
      const S32 tag = S32(nextClipTag() | BlendTagBit);
      TSThread* thread = mShapeInstance->addThread();
      mShapeInstance->setSequence(thread, sequence, position);
      thread->setScale(rate);
      mClips.push_back(Clip{thread, tag});
      return tag;
   }
   if (mMainThread)
   {
      // The clip's own rate replaces the datablock's sequenceRate: factor 2 with rate 0.5 runs at
      // 1.
      mMainThread->setScale(mRateFactor * rate);
      const F32 blend = transition < 0.0f || !std::isfinite(transition) ? DefaultTransition : transition;
      if (blend > 0.0f)
         mShapeInstance->transitionToSequence(mMainThread, sequence, position, blend, true);
      else
         mShapeInstance->setSequence(mMainThread, sequence, position);
   }
   else
   {
      mMainThread = mShapeInstance->addThread();
      mMainThread->setScale(mRateFactor * rate);
      mShapeInstance->setSequence(mMainThread, sequence, position);
   }
   mMainAnimatesVisibility = animatesVisibility(sequence);
   // The new tag replaces the old one, so whoever started the earlier main clip can no longer stop
   // this one with its tag.
   mMainTag = S32(nextClipTag());
   return mMainTag;
}

void zphModel::resetAnimation(S32 tag)
{
   if (tag < 0)
   {
      for (U32 i = 0; i < mClips.size(); i++)
         if (mClips[i].tag == tag)
         {
            mShapeInstance->destroyThread(mClips[i].thread);
            // The last entry fills the gap, so the order of mClips is not kept. Tags, not indices,
            // identify clips.
            mClips[i] = mClips.last();
            mClips.pop_back();
            return;
         }
      return;
   }
   // A tag that is no longer current belongs to a clip already replaced, and must not disturb the
   // one playing.
   if (tag == 0 || tag != mMainTag || !mShapeInstance)
      return;
   // With no datablock sequence to return to, the thread goes, and the next main clip makes a new
   // one.
   if (mMainSequence < 0)
   {
      if (mMainThread)
         mShapeInstance->destroyThread(mMainThread);
      mMainThread = nullptr;
      mMainAnimatesVisibility = false;
   }
   else if (mMainThread)
   {
      mMainThread->setScale(mModelData->sequenceRate * mRateFactor);
      // Blends back to the start of the sequence; the datablock's sequenceOffset counts only in
      // onAdd.
      mShapeInstance->transitionToSequence(mMainThread, mMainSequence, 0.0f, DefaultTransition, true);
      mMainAnimatesVisibility = animatesVisibility(mMainSequence);
   }
   mMainTag = 0;
}

F32 zphModel::getAnimClipDuration(const char* name) const
{
   if (!mShapeInstance)
      return 0.0f;
   const TSShape* shape = mShapeInstance->getShape();
   const S32 sequence = shape->findSequenceByName(name ? name : "");
   return sequence >= 0 ? shape->sequences[sequence].duration : 0.0f;
}

// The collision details are used only when the line-of-sight list is empty, not when a ray misses
// all of its details.
bool zphModel::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   if (!mShapeInstance)
      return false;
   const Vector<S32>& details = mLOSDetails.empty() ? mCollisionDetails : mLOSDetails;
   if (!TSDetailQueries::castRayNearest(mShapeInstance, details, start, end, info))
      return false;
   // A caller that only wants to know whether there is a hit may pass null.
   if (info)
      info->object = this;
   return true;
}
