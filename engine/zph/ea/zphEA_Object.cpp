// The model, billboard and mooring adapters.
#include "zph/ea/zphEA_Object.h"

#include "ts/tsShapeInstance.h"
#include "zph/zphResidueMgr.h"

// Each adapter here builds its world object at an update that finds none, keeps a raw pointer to
// it and pushes the effect's current transform into it from then on. The pointer may be lost from
// either side: the adapter deletes or gives away the object itself, or the object is deleted
// elsewhere and onDeleteNotify clears the pointer. Code that gives the object up therefore nulls
// the pointer and cancels the notification first. Methods that read the object test the pointer,
// since it is null before the first update and after the end.
IMPLEMENT_CONOBJECT(zphEA_Model);
IMPLEMENT_CONOBJECT(zphEA_Billboard);
IMPLEMENT_CONOBJECT(zphEA_Mooring);

namespace
{
/// The registered object of the class with the datablock, asked to tell the adapter of its
/// deletion; null (reported) when it failed to register.
template <class T> T* makeObject(T* object, GameBaseData* data, zphEffectWrapper* adapter, const char* className)
{
   object->setDataBlock(data);
   if (!zphEA_RegisterOrReport(object, className))
      return nullptr;
   // From here on a deletion from outside reaches the adapter's onDeleteNotify; without it the raw
   // pointer would dangle.
   adapter->deleteNotify(object);
   return object;
}
} // namespace

// ---- Model -------------------------------------------------------------------------------------

zphEA_Model::~zphEA_Model()
{
   release();
}

// The pointer is cleared and the notification cancelled before the deletion, so the adapter's own
// delete does not come back through onDeleteNotify. A second call finds null and does nothing,
// which lets both ea_finish and the destructor call it.
void zphEA_Model::release()
{
   if (!mModel)
      return;
   zphModel* model = mModel;
   mModel = nullptr;
   clearNotify(model);
   model->deleteObject();
}

bool zphEA_Model::ea_update(F32)
{
   if (!mModel)
   {
      // Made at the first update in scope or not, so that its clips and rays are there at once.
      mModel = makeObject(new zphModel, mData, this, getClassName());
      if (!mModel)
         return false;
      const F32 timeFactor = getPropagatedTimeFactor();
      // Read once, when the model is made: a rateFactor of 1 under a time factor of 2 gives 0.5. A
      // time factor of zero leaves rateFactor undivided.
      mModel->setSequenceRateFactor(timeFactor != 0.0f ? mDataBlock->rateFactor / timeFactor : mDataBlock->rateFactor);
      mModel->setSortPriority(U8(mDataBlock->sortPriority));
   }
   if (isFadeChanging())
      mModel->setFade(getFade());
   mModel->setTransform(getUpdatedTransform());
   mModel->setScale(getUpdatedScale());
   return true;
}

void zphEA_Model::ea_finish(bool)
{
   if (!mModel)
      return;
   const zphEffectTiming& timing = getTiming();
   // A residue is left only by an effect that ends in scope; otherwise the model goes at once.
   if (isInScope() && timing.residueLifetime > 0.0f)
   {
      zphModel* model = mModel;
      // Dropped before the hand-over, so that the destructor cannot delete a model the residue
      // manager now holds.
      mModel = nullptr;
      clearNotify(model);
      if (zphResidueMgr::addObject(timing.residueLifetime, timing.residueFadeTime, model))
         return;
      // The manager did not take the model, so it is still the adapter's to delete. release()
      // would do nothing here, as mModel is already null.
      model->deleteObject();
      return;
   }
   release();
}

void zphEA_Model::ea_set_scope_status(bool inScope)
{
   if (mModel)
      mModel->setVisibility(inScope);
}

// With a model this is the centre of its world box, not the origin of its transform.
Point3F zphEA_Model::getUpdatedPosition()
{
   return mModel ? mModel->getWorldBox().getCenter() : Parent::getUpdatedPosition();
}

TSShape* zphEA_Model::getTSShape()
{
   return mModel && mModel->getShapeInstance() ? mModel->getShapeInstance()->getShape() : nullptr;
}

TSShapeInstance* zphEA_Model::getTSShapeInstance()
{
   return mModel ? mModel->getShapeInstance() : nullptr;
}

// The tag returned is the one resetAnimation takes back; the casts between S32 and U32 keep its
// bits. The last argument is ignored.
U32 zphEA_Model::setAnimClip(const char* clip, F32 position, F32 rate, F32 transition, bool)
{
   return mModel ? U32(mModel->setAnimClip(clip, position, rate, transition)) : 0;
}

void zphEA_Model::resetAnimation(U32 clipTag, bool)
{
   if (mModel)
      mModel->resetAnimation(S32(clipTag));
}

F32 zphEA_Model::getAnimClipDuration(const char* clip)
{
   return mModel ? mModel->getAnimClipDuration(clip) : 0.0f;
}

U32 zphEA_Model::getTriggers()
{
   return mModel && mModel->getShapeInstance() ? mModel->getShapeInstance()->getTriggerStates() : 0;
}

void zphEA_Model::onDeleteNotify(SimObject* object)
{
   // Compared by address, because the parent may have notifications of its own; it is told in
   // either case.
   if (object == mModel)
      mModel = nullptr;
   Parent::onDeleteNotify(object);
}

// ---- Billboard ---------------------------------------------------------------------------------

zphEA_Billboard::~zphEA_Billboard()
{
   release();
}

void zphEA_Billboard::release()
{
   if (!mBillboard)
      return;
   zphBillboard* billboard = mBillboard;
   mBillboard = nullptr;
   clearNotify(billboard);
   billboard->deleteObject();
}

bool zphEA_Billboard::ea_update(F32)
{
   if (!mBillboard)
   {
      mBillboard = makeObject(new zphBillboard, mData, this, getClassName());
      if (!mBillboard)
         return false;
      mBillboard->setSortPriority(U8(mDataBlock->sortPriority));
   }
   // The colour is passed on at every update, the fade only while it changes.
   mBillboard->setLiveColor(getUpdatedColor());
   if (isFadeChanging())
      mBillboard->setFade(getFade());
   mBillboard->setTransform(getUpdatedTransform());
   mBillboard->setScale(getUpdatedScale());
   return true;
}

// No residue here: the billboard is deleted whether or not the effect is in scope.
void zphEA_Billboard::ea_finish(bool)
{
   release();
}

void zphEA_Billboard::ea_set_scope_status(bool inScope)
{
   if (mBillboard)
      mBillboard->setVisibility(inScope);
}

Point3F zphEA_Billboard::getUpdatedPosition()
{
   return mBillboard ? mBillboard->getWorldBox().getCenter() : Parent::getUpdatedPosition();
}

ColorF zphEA_Billboard::getBaseColor()
{
   return mData ? mData->color : Parent::getBaseColor();
}

void zphEA_Billboard::onDeleteNotify(SimObject* object)
{
   if (object == mBillboard)
      mBillboard = nullptr;
   Parent::onDeleteNotify(object);
}

// ---- Mooring -----------------------------------------------------------------------------------

zphEA_Mooring::~zphEA_Mooring()
{
   // The mooring has no finish step of its own, so this is where it is deleted, in the same order
   // as release() in the other adapters.
   if (!mMooring)
      return;
   zphMooring* mooring = mMooring;
   mMooring = nullptr;
   clearNotify(mooring);
   mooring->deleteObject();
}

bool zphEA_Mooring::ea_update(F32)
{
   if (!mMooring)
   {
      // An id and a name are given only when other effects may look the mooring up by name; an
      // empty name counts as none.
      const bool named = mDataBlock->ghostIsConstraintSrc && mDataBlock->effectName && mDataBlock->effectName[0];
      const U32 choreographerId = named && mChoreographer ? mChoreographer->getChoreographerId() : 0;
      // The step through U8 prevents sign extension: a field holding -128 becomes 128, not
      // 4294967168.
      mMooring = makeObject(new zphMooring(U32(U8(mData->networking)), choreographerId,
                                           named ? mDataBlock->effectName : nullptr),
                            mData, this, getClassName());
      if (!mMooring)
         return false;
   }
   // Moved out of scope too: effects constrained to it follow the effect, seen or not.
   mMooring->setTransform(getUpdatedTransform());
   return true;
}

void zphEA_Mooring::onDeleteNotify(SimObject* object)
{
   if (object == mMooring)
      mMooring = nullptr;
   Parent::onDeleteNotify(object);
}
