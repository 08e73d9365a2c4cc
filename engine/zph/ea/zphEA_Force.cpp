// The force adapter and its descriptor.
#include "zph/ea/zphEA_Force.h"

#include "zph/zphChoreographer.h"

// The force is created by the first ea_update(), not by ea_start(), which only checks the
// datablock and swaps in a per-effect copy when there are substitutions. Each update then passes
// on a changing fade and steps the force, until ea_finish() or the destructor takes it out of its
// set and deletes it.
IMPLEMENT_CONOBJECT(zphEA_Force);

bool zphEA_ForceDesc::testEffectType(const SimDataBlock* effect) const
{
   zphForceData* force = dynamic_cast<zphForceData*>(const_cast<SimDataBlock*>(effect));
   return force && zphForceDesc::identifyForce(force);
}

zphEA_Force::~zphEA_Force()
{
   // The force goes first because it was set up with mData, which releaseData() may delete.
   releaseForce();
   releaseData();
}

void zphEA_Force::releaseData()
{
   // Only a per-effect copy is deleted here; a shared datablock is merely let go.
   if (mData && mData->isTempClone())
      delete mData;
   mData = nullptr;
}

void zphEA_Force::releaseForce()
{
   if (!mForce)
      return;
   // Removed from the set before the delete, so the set keeps no dangling pointer.
   if (mChoreographer)
      mChoreographer->getForceSets().remove(mSetName, mForce);
   delete mForce;
   mForce = nullptr;
}

void zphEA_Force::ea_set_datablock(SimDataBlock* effect)
{
   releaseData();
   mData = dynamic_cast<zphForceData*>(effect);
}

bool zphEA_Force::ea_start()
{
   if (!mData || !mChoreographer)
   {
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   if (mData->getSubstitutionCount() > 0)
   {
      zphForceData* copy = nullptr;
      if (zphF_DragData* drag = dynamic_cast<zphF_DragData*>(mData))
         copy = drag->cloneAndPerformSubstitutions(mChoreographer, mGroupIndex);
      else if (zphF_GravityData* gravity = dynamic_cast<zphF_GravityData*>(mData))
         copy = gravity->cloneAndPerformSubstitutions(mChoreographer, mGroupIndex);
      if (copy)
         mData = copy;
   }
   return true;
}

bool zphEA_Force::ea_update(F32 step)
{
   if (!mForce)
   {
      mForce = mData->forceDesc ? mData->forceDesc->create() : nullptr;
      // A missing descriptor, a failed create() and a refused datablock all end here, before the
      // set has seen the force.
      if (!mForce || !mForce->setDataBlock(mData))
      {
         delete mForce;
         mForce = nullptr;
         Con::errorf("Force effect failed to instantiate. (%s)",
                     mDataBlock && mDataBlock->getName() ? mDataBlock->getName() : "");
         return false;
      }
      mSetName = StringTable->insert(mData->forceSetName ? mData->forceSetName : "");
      mChoreographer->getForceSets().add(mSetName, mForce);
      mForce->start();
   }
   if (isFadeChanging())
      mForce->fadeFactor = getFade();
   mForce->update(step);
   return true;
}

void zphEA_Force::ea_finish(bool)
{
   releaseForce();
}
