// The constraint kinds: setting their sources, sampling them, the answers of player sources,
// effects read on demand, and the history variants.
#include "zph/zphConstraint.h"

#include "console/console.h"
#include "game/aiPlayer.h"
#include "game/player.h"
#include "game/shapeBase.h"
#include "game/tsStatic.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphSampleBuffer.h"

namespace
{
/// The render transform of a source and its position (the world box's centre or the render
/// position).
void readRender(const SceneObject* source, bool atBoxCenter, MatrixF& transform, Point3F& position)
{
   transform = source->getRenderTransform();
   // Only the position moves to the box centre. The transform keeps the source's own translation,
   // so the two can name different points.
   position = atBoxCenter ? source->getWorldBox().getCenter() : source->getRenderPosition();
}

/// Whether a point lies beyond the manager's scoping distance from the camera.
bool outOfScope(const zphConstraintMgr* manager, const Point3F& point, const Point3F* camera)
{
   // Without a camera nothing is out of scope. Both sides are squared, which saves a root, and the
   // limit itself still counts as inside: a point at (3, 4, 0) seen from the origin gives 25 and
   // passes a squared distance of 25.
   return camera && (point - *camera).lenSquared() > manager->getScopingDistanceSquared();
}

/// The node's current transform in the instance, when the instance has that node.
bool nodeTransform(const TSShapeInstance* instance, S32 node, MatrixF& transform)
{
   // An index of -1 (node not found) or one past the array's end fails here and leaves the
   // caller's matrix untouched.
   if (!instance || node < 0 || U32(node) >= instance->mNodeTransforms.size())
      return false;
   transform = instance->mNodeTransforms[node];
   return true;
}

Player* asPlayer(ShapeBase* source)
{
   // A cast of null yields null, so callers cover "no source" and "source is no player" with one
   // test.
   return dynamic_cast<Player*>(source);
}
} // namespace

// ---- zphConstraint ----------------------------------------------------------------------------------

zphConstraint::zphConstraint(zphConstraintMgr* manager) : mMgr(manager) {}

bool zphConstraint::getPosition(Point3F& position, F32)
{
   // Written even when the answer is false: the caller then gets the last sampled position and
   // must go by the return value. The lag plays no part here.
   position = mLastPosition;
   return mValid;
}

bool zphConstraint::getTransform(MatrixF& transform, F32)
{
   transform = mLastTransform;
   return mValid;
}

bool zphConstraint::getAltitudes(F32&, F32&)
{
   return false;
}

U32 zphConstraint::setAnimClip(const char*, F32, F32, F32, bool)
{
   return 0;
}

void zphConstraint::resetAnimation(U32, bool) {}

U32 zphConstraint::lockAnimation()
{
   return 0;
}

void zphConstraint::unlockAnimation(U32) {}

F32 zphConstraint::getAnimClipDuration(const char*)
{
   return 0.0f;
}

S32 zphConstraint::getDamageState()
{
   return -1;
}

void zphConstraint::noteSourceChanged()
{
   mMgr->noteSourceChanged();
}

// ---- Points and transforms --------------------------------------------------------------------------

void zphPointConstraint::setPoint(const Point3F& point, const Point3F& direction)
{
   mPoint = point;
   mDirection = direction;
   mDefined = mValid = true;
   // The ring has to exist before the sample below, or a history variant would have nowhere to
   // record this first one.
   prepareHistory();
   // The call is virtual, so a history variant records too. With a null camera the scoping test
   // can't undo the validity just set.
   sample(0.0f, 0, nullptr);
}

void zphPointConstraint::sample(F32, U32, const Point3F* camera)
{
   // Tested anew at each sample: leaving the range only clears the validity and keeps the last
   // position, and coming back into range sets it again.
   if (outOfScope(mMgr, mPoint, camera))
   {
      mValid = false;
      return;
   }
   mValid = true;
   mLastPosition = mPoint;
   mLastTransform.identity();
   mLastTransform.setPosition(mPoint);
}

void zphTransformConstraint::setTransform(const MatrixF& transform)
{
   mTransform = transform;
   mDefined = mValid = true;
   prepareHistory();
   sample(0.0f, 0, nullptr);
}

void zphTransformConstraint::sample(F32, U32, const Point3F* camera)
{
   // The transform's own translation stands for the source in the scoping test.
   const Point3F position = mTransform.getPosition();
   if (outOfScope(mMgr, position, camera))
   {
      mValid = false;
      return;
   }
   mValid = true;
   mLastTransform = mTransform;
   mLastPosition = position;
}

// ---- Shapes -----------------------------------------------------------------------------------------

template <class Source> zphSourceConstraint<Source>::~zphSourceConstraint()
{
   // A notification left standing would let the source's later deletion call into a destroyed
   // constraint.
   dropSource();
}

template <class Source> void zphSourceConstraint<Source>::dropSource()
{
   if (mSource)
      clearNotify(mSource);
   mSource = nullptr;
}

template <class Source> void zphSourceConstraint<Source>::holdSource(Source* source)
{
   // The old notification goes first, so taking the same source again still leaves just one
   // registered.
   dropSource();
   mSource = source;
   if (source)
   {
      deleteNotify(source);
      // The id is copied only from a real source. Holding null leaves the old id in place, and the
      // callers decide whether it is kept or cleared.
      mScopeId = source->getScopeId();
      // Runs before setSource takes its first sample, so what the hook notes is already usable
      // there.
      onSourceHeld(source);
   }
   noteSourceChanged();
}

template <class Source> void zphSourceConstraint<Source>::setSource(Source* source)
{
   // Giving up a held source also forgets its id, so setSource(nullptr) doesn't leave an id to
   // search by. If no source was held, an id set through setScopeId survives a null here.
   if (mSource)
      mScopeId = 0;
   holdSource(source);
   if (!source)
   {
      // mDefined is left alone: a constraint that once had a source stays defined but is no longer
      // valid.
      mValid = false;
      return;
   }
   mDefined = mValid = true;
   prepareHistory();
   sample(0.0f, 0, nullptr);
}

template <class Source> void zphSourceConstraint<Source>::setScopeId(U16 scopeId)
{
   // Must come before the id is stored, although it leaves mScopeId as it was; the old source
   // would otherwise stay held under the new id.
   holdSource(nullptr);
   mScopeId = scopeId;
   mDefined = scopeId != 0;
   mValid = false;
   if (scopeId == 0)
      return;
   // Made before any object is there, so the steps spent waiting are already recorded, as samples
   // without a transform.
   prepareHistory();
   mMgr->addMissingSource(this, false);
}

template <class Source> void zphSourceConstraint<Source>::restoreSource(Source* source)
{
   // With null the scope id survives, unlike in setSource after a held source. With an object the
   // constraint is valid at once, but reads give the previous sample until the next step samples
   // the new source.
   holdSource(source);
   mValid = source != nullptr;
}

template <class Source> void zphSourceConstraint<Source>::onDeleteNotify(SimObject* object)
{
   if (object != mSource)
      return;
   // The notification is used up: nothing to cancel.
   mSource = nullptr;
   mValid = false;
   noteSourceChanged();
   // mScopeId was kept on purpose: it is the only handle for finding the object again. With id 0
   // there is nothing to look for, and the constraint just stays invalid.
   if (mScopeId != 0)
      mMgr->addMissingSource(this, true);
}

// The template's members are defined in this file, so a new source class needs its own
// instantiation line here.
template class zphSourceConstraint<ShapeBase>;
template class zphSourceConstraint<SceneObject>;

void zphShapeConstraint::restoreObject(SceneObject* object)
{
   // An object that is not shape-based becomes null here and leaves the constraint without a
   // source and invalid.
   restoreSource(dynamic_cast<ShapeBase*>(object));
}

void zphShapeConstraint::sample(F32, U32, const Point3F*)
{
   // A lost source freezes the last position and transform. The validity is not touched here; it
   // changes where sources are set, restored or deleted.
   if (mMissing || !mSource)
      return;
   readRender(mSource, mDef.posAtBoxCenter, mLastTransform, mLastPosition);
}

SceneObject* zphShapeConstraint::getSceneObject()
{
   return mSource;
}

U32 zphShapeConstraint::setAnimClip(const char* clip, F32 position, F32 rate, F32 transition, bool isDeathClip)
{
   Player* player = asPlayer(mSource);
   if (!player)
      return 0;
   AIPlayer* ai = dynamic_cast<AIPlayer*>(player);
   // A clip that is no blend keeps the walk of a server's AI player until it ends.
   if (ai && !player->isGhost() && !player->isBlendAnimation(clip))
      ai->holdMoveState();
   return U32(player->playAnimation(player->getAnimationID(clip), position, rate, transition, false, true,
                                    isDeathClip));
}

void zphShapeConstraint::resetAnimation(U32 clipTag, bool isDeathClip)
{
   Player* player = asPlayer(mSource);
   if (!player)
      return;
   AIPlayer* ai = dynamic_cast<AIPlayer*>(player);
   // Same server-side AI test as in setAnimClip, but only the tag is known here, so blend clips
   // take this branch as well.
   if (ai && !player->isGhost())
      ai->resumeMoveState(S32(clipTag), isDeathClip);
   else
      player->stopAnimation(S32(clipTag), isDeathClip);
}

U32 zphShapeConstraint::lockAnimation()
{
   Player* player = asPlayer(mSource);
   return player ? U32(player->lockAnimation()) : 0;
}

void zphShapeConstraint::unlockAnimation(U32 lockTag)
{
   if (Player* player = asPlayer(mSource))
      player->unlockAnimation(S32(lockTag), false);
}

F32 zphShapeConstraint::getAnimClipDuration(const char* clip)
{
   Player* player = asPlayer(mSource);
   return player ? player->getAnimationDuration(clip) : 0.0f;
}

S32 zphShapeConstraint::getDamageState()
{
   return mSource ? S32(mSource->getDamageState()) : -1;
}

U32 zphShapeConstraint::getTriggerBits()
{
   const TSShapeInstance* instance = mSource ? mSource->getShapeInstance() : nullptr;
   return instance ? instance->getTriggerStates() : 0;
}

// ---- Shape nodes ------------------------------------------------------------------------------------

void zphShapeNodeConstraint::findNode(ShapeBase* shape)
{
   // Cleared first so that a null shape leaves no index from an earlier one. That case returns
   // silently, while a shape lacking the node logs an error.
   mNodeIndex = -1;
   if (!shape)
      return;
   const TSShape* tsShape = shape->getShape();
   mNodeIndex = tsShape ? tsShape->findNodeByName(mNodeName) : -1;
   if (mNodeIndex < 0)
      Con::errorf("Failed to find node [%s]", mNodeName ? mNodeName : "");
}

void zphShapeNodeConstraint::setShape(ShapeBase* shape)
{
   // The index must be found first: setShape samples at once, and that sample reads the node
   // through mNodeIndex.
   findNode(shape);
   zphShapeConstraint::setShape(shape);
}

void zphShapeNodeConstraint::setScopeId(U16 scopeId)
{
   // The old index belonged to the old shape. No shape is known yet, so restoreObject looks the
   // node up when the object arrives.
   mNodeIndex = -1;
   zphShapeConstraint::setScopeId(scopeId);
}

void zphShapeNodeConstraint::restoreObject(SceneObject* object)
{
   findNode(dynamic_cast<ShapeBase*>(object));
   zphShapeConstraint::restoreObject(object);
}

void zphShapeNodeConstraint::sample(F32, U32, const Point3F*)
{
   MatrixF node;
   // When the node can't be read, the last transform and position stay as they were.
   if (!mSource || !nodeTransform(mSource->getShapeInstance(), mNodeIndex, node))
      return;
   MatrixF scaled = mSource->getRenderTransform();
   // The scale goes into the source's matrix before the product, so it stretches the node's
   // offset: with a scale of 2, a node 1.5 above the origin ends up 3 above it. The resulting axes
   // carry the scale too.
   scaled.scale(mSource->getScale());
   mLastTransform.mul(scaled, node);
   mLastPosition = mLastTransform.getPosition();
}

// ---- Objects ----------------------------------------------------------------------------------------

void zphObjectConstraint::onSourceHeld(SceneObject* object)
{
   // Noted once when the source is taken, so sample needn't ask the object every step.
   mSourceIsCamera = object->isCameraObject();
}

void zphObjectConstraint::sample(F32, U32, const Point3F*)
{
   if (mMissing || !mSource)
      return;
   // Only a shape that is not itself a camera is read through its camera transform. Real cameras
   // and sources that are not shape-based fall through to the plain render transform, even with
   // treatAsCamera set.
   ShapeBase* shape = mDef.treatAsCamera && !mSourceIsCamera ? dynamic_cast<ShapeBase*>(mSource) : nullptr;
   if (!shape)
   {
      readRender(mSource, mDef.posAtBoxCenter, mLastTransform, mLastPosition);
      return;
   }
   F32 cameraPosition = 1.0f;
   shape->getCameraTransform(&cameraPosition, &mLastTransform);
   mLastPosition = mLastTransform.getPosition();
}

U32 zphObjectConstraint::getTriggerBits()
{
   const TSShapeInstance* instance = nullptr;
   // Statics and shape-based objects are tried in turn, each through its own getShapeInstance. A
   // null source fails both casts and gives 0.
   if (const TSStatic* shape = dynamic_cast<const TSStatic*>(mSource))
      instance = shape->getShapeInstance();
   else if (const ShapeBase* shape = dynamic_cast<const ShapeBase*>(mSource))
      instance = shape->getShapeInstance();
   return instance ? instance->getTriggerStates() : 0;
}

// ---- Effects ----------------------------------------------------------------------------------------

void zphEffectConstraint::setEffect(zphEffectWrapper* effect)
{
   mEffect = effect;
   if (effect)
      mDefined = mValid = true;
   else
      mValid = false;
}

zphEffectWrapper* zphEffectConstraint::readableEffect() const
{
   // Scope is checked at each read, so reads can fail while isValid still answers true.
   return mEffect && mEffect->isInScope() ? mEffect : nullptr;
}

bool zphEffectConstraint::getPosition(Point3F& position, F32)
{
   zphEffectWrapper* effect = readableEffect();
   if (!effect)
      return false;
   position = mDef.posAtBoxCenter ? effect->getUpdatedPosition() : effect->getStoredUpdatedPosition();
   return true;
}

bool zphEffectConstraint::getTransform(MatrixF& transform, F32)
{
   zphEffectWrapper* effect = readableEffect();
   if (!effect)
      return false;
   transform = effect->getUpdatedTransform();
   return true;
}

bool zphEffectConstraint::getAltitudes(F32& terrainAltitude, F32& interiorAltitude)
{
   // This and the animation calls below use mEffect directly, so they also work while the effect
   // is out of scope, when position and transform reads fail.
   if (!mEffect)
      return false;
   terrainAltitude = mEffect->getTerrainAltitude();
   interiorAltitude = mEffect->getInteriorAltitude();
   return true;
}

U32 zphEffectConstraint::setAnimClip(const char* clip, F32 position, F32 rate, F32 transition, bool isDeathClip)
{
   return mEffect ? mEffect->setAnimClip(clip, position, rate, transition, isDeathClip) : 0;
}

void zphEffectConstraint::resetAnimation(U32 clipTag, bool isDeathClip)
{
   if (mEffect)
      mEffect->resetAnimation(clipTag, isDeathClip);
}

F32 zphEffectConstraint::getAnimClipDuration(const char* clip)
{
   return mEffect ? mEffect->getAnimClipDuration(clip) : 0.0f;
}

void zphEffectNodeConstraint::setEffect(zphEffectWrapper* effect)
{
   // The shape may not be available yet; the index is then -1 and readNode searches again.
   const TSShape* shape = effect ? effect->getTSShape() : nullptr;
   mNodeIndex = shape ? shape->findNodeByName(mNodeName) : -1;
   zphEffectConstraint::setEffect(effect);
}

bool zphEffectNodeConstraint::readNode(MatrixF& result)
{
   zphEffectWrapper* effect = readableEffect();
   const TSShapeInstance* instance = effect ? effect->getTSShapeInstance() : nullptr;
   if (!instance)
      return false;
   // Retried on each read until the node is found. From then on the index is kept until setEffect
   // is called again.
   if (mNodeIndex < 0 && instance->getShape())
      mNodeIndex = instance->getShape()->findNodeByName(mNodeName);
   MatrixF node;
   if (!nodeTransform(instance, mNodeIndex, node))
      return false;
   // Holds the effect's own transform, not the node's; the combined one goes only to the result.
   mLastTransform = effect->getUpdatedTransform();
   const Point3F& scale = effect->getUpdatedScale();
   Point3F offset = node.getPosition();
   // Only the node's translation is scaled, its axes are not: an offset of (1, 0, 2) with a scale
   // of (2, 2, 0.5) becomes (2, 0, 1).
   offset.x *= scale.x;
   offset.y *= scale.y;
   offset.z *= scale.z;
   node.setPosition(offset);
   result.mul(mLastTransform, node);
   return true;
}

bool zphEffectNodeConstraint::getPosition(Point3F& position, F32)
{
   MatrixF result;
   if (!readNode(result))
      return false;
   position = result.getPosition();
   return true;
}

bool zphEffectNodeConstraint::getTransform(MatrixF& transform, F32)
{
   return readNode(transform);
}

// ---- History variants -------------------------------------------------------------------------------

template <class Kind> zphHistoryConstraint<Kind>::~zphHistoryConstraint()
{
   delete mRing;
}

template <class Kind> void zphHistoryConstraint<Kind>::prepareHistory()
{
   // Made once: later sources go on filling the same ring, which keeps what it has recorded.
   if (mRing)
      return;
   mRing = new zphSampleXfmBuffer;
   // The span and rate are read only here, so setDefinition must come before the first source; a
   // later change of definition doesn't reach the ring.
   mRing->configure(this->mDef.historySpan, this->mDef.sampleRate, this->mDef.sourceName);
}

template <class Kind> void zphHistoryConstraint<Kind>::sample(F32 step, U32 elapsedMs, const Point3F* camera)
{
   // The qualified call runs the kind's own reading; an unqualified one would come back here
   // without end.
   Kind::sample(step, elapsedMs, camera);
   // An invalid step is recorded too, with null for its transform, so the ring learns of the gap.
   // Until the constraint is defined nothing is recorded.
   if (this->mDefined && mRing)
      mRing->recordSample(step, elapsedMs, this->mValid ? &this->mLastTransform : nullptr);
}

template <class Kind> bool zphHistoryConstraint<Kind>::getTransform(MatrixF& transform, F32 lag)
{
   // Before the first source there is no ring, and the kind's own answer is used.
   if (!mRing)
      return Kind::getTransform(transform, lag);
   bool covered;
   mRing->getSample(lag, transform, covered);
   // The answer depends on the ring alone: mValid, which tells only of the latest step, isn't
   // consulted for a lagged read.
   return covered;
}

template <class Kind> bool zphHistoryConstraint<Kind>::getPosition(Point3F& position, F32 lag)
{
   if (!mRing)
      return Kind::getPosition(position, lag);
   bool covered;
   position = mRing->getSamplePosition(lag, covered);
   return covered;
}

// As with the source classes above, a new history kind needs its own line here, since the members
// are defined only in this file.
template class zphHistoryConstraint<zphPointConstraint>;
template class zphHistoryConstraint<zphTransformConstraint>;
template class zphHistoryConstraint<zphShapeConstraint>;
template class zphHistoryConstraint<zphShapeNodeConstraint>;
template class zphHistoryConstraint<zphObjectConstraint>;
