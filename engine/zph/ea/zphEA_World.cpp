// The static shape, debris, explosion and physical zone adapters.
#include "zph/ea/zphEA_World.h"

#include "console/simManager.h"
#include "ts/tsShapeInstance.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectron.h"

#include <cstdio>

// Makes engine objects from effect datablocks and ties them to the life of the effect. Debris and
// explosions are prepared in ea_start and set off at the first update, while a static shape and a
// zone are made in the first update and then moved by the later ones. An object is held by a plain
// pointer, with a delete notification that clears it where the adapter keeps hold after
// registration. At the finish the zone and a shape that does not spawn are deleted, whereas debris
// already flying and explosions already set off are left to run.
IMPLEMENT_CONOBJECT(zphEA_StaticShape);
IMPLEMENT_CONOBJECT(zphEA_Debris);
IMPLEMENT_CONOBJECT(zphEA_Explosion);
IMPLEMENT_CONOBJECT(zphEA_PhysicalZone);

namespace
{
/// The direction the transform turns the axis to (its rotation only).
Point3F turned(const MatrixF& transform, const Point3F& axis)
{
   Point3F direction = axis;
   // mulV applies no translation, so the result does not depend on where the effect stands: a half
   // turn about Z takes (0, 1, 0) to (0, -1, 0).
   transform.mulV(direction);
   return direction;
}

bool isStaticShapeData(const SimDataBlock* effect)
{
   return effect && (effect->getClassRep() == StaticShapeData::getStaticClassRep() ||
                     effect->getClassRep() == zphStaticShapeData::getStaticClassRep());
}

bool namesGhostSource(const zphEffectWrapperData* data)
{
   return data && data->ghostIsConstraintSrc && data->effectName && data->effectName[0];
}
} // namespace

// ---- Static shape ------------------------------------------------------------------------------

bool zphEA_StaticShapeDesc::testEffectType(const SimDataBlock* effect) const
{
   return isStaticShapeData(effect);
}

zphEA_StaticShape::~zphEA_StaticShape()
{
   release();
}

void zphEA_StaticShape::release()
{
   if (!mShape)
      return;
   // The member is cleared and the notification withdrawn before the deletion, so that deleting
   // the shape does not call back into this adapter.
   zphStaticShape* shape = mShape;
   mShape = nullptr;
   clearNotify(shape);
   shape->deleteObject();
}

void zphEA_StaticShape::ea_set_datablock(SimDataBlock* effect)
{
   keepData(isStaticShapeData(effect) ? static_cast<StaticShapeData*>(effect) : nullptr);
   zphStaticShapeData* kit = dynamic_cast<zphStaticShapeData*>(mData);
   // A plain StaticShapeData has no doSpawn, so its shape never outlives the effect by spawning.
   mSpawns = kit && kit->doSpawn;
}

bool zphEA_StaticShape::ea_start()
{
   if (!mData)
   {
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   if (mData->getSubstitutionCount() > 0)
   {
      // The copy is of the datablock's exact class.
      zphStaticShapeData* kit = dynamic_cast<zphStaticShapeData*>(mData);
      // The kit class is tested first because a kit datablock is also a StaticShapeData; copying
      // it as the base class would lose its own fields. The flag true marks the copy as temporary,
      // which ea_update checks through isTempClone.
      StaticShapeData* copy = kit ? new zphStaticShapeData(*kit, true) : new StaticShapeData(*mData, true);
      mData->performSubstitutions(copy, mChoreographer, mGroupIndex);
      keepData(copy);
   }
   // The shape runs its own fades through startFade, and ea_update does not apply the wrapper's
   // fade value to it.
   mFadeChanging = false;
   return true;
}

bool zphEA_StaticShape::ea_update(F32)
{
   if (!mMade && mData)
   {
      // Set before the attempt, so that a shape which fails to register, or is deleted by
      // something else later, is not made again.
      mMade = true;
      zphStaticShape* shape = new zphStaticShape;
      if (namesGhostSource(mDataBlock) && mChoreographer)
         shape->setGhostConstraintSource(mChoreographer->getChoreographerId(), mDataBlock->effectName);
      shape->setDataBlock(mData);
      // The shape deletes a per-effect copy with itself, registered or not.
      if (mData->isTempClone())
         handOverData();
      if (!zphEA_RegisterOrReport(shape, getClassName()))
         return false;
      mShape = shape;
      deleteNotify(shape);
      addToMissionCleanup(shape);
      if (mTiming.fadeInTime > 0.0f)
         shape->startFade(mTiming.fadeInTime, 0.0f, false);
   }
   if (!mShape)
      return true;
   // Entered once, at the first update strictly past the start of the fade-out: with a start of
   // 4.0, an elapsed time of 4.0 still waits and 4.03 begins it. A spawning shape is not faded,
   // because it stays in the world.
   if (!mFadeOutStarted && getFadeOutStart() < getElapsed())
   {
      mFadeOutStarted = true;
      if (!mSpawns && mTiming.fadeOutTime > 0.0f)
         mShape->startFade(mTiming.fadeOutTime, 0.0f, true);
   }
   // Out of scope the shape keeps its last transform and scale.
   if (isInScope())
   {
      mShape->setTransform(getUpdatedTransform());
      mShape->setScale(getUpdatedScale());
   }
   return true;
}

void zphEA_StaticShape::ea_finish(bool)
{
   if (!mShape)
      return;
   if (!mSpawns)
   {
      release();
      return;
   }
   // "onSpawn" may delete the shape: the notification is withdrawn only while it is still held.
   SimObjectPtr<zphStaticShape> shape(mShape);
   // The datablock is fetched before the script call, while the shape is certain to exist.
   GameBaseData* data = mShape->getDataBlock();
   char id[16];
   std::snprintf(id, sizeof(id), "%d", S32(mShape->getId()));
   const char* effectName = mDataBlock && mDataBlock->effectName ? mDataBlock->effectName : "";
   if (data)
      Con::executef(data, 3, "onSpawn", id, effectName);
   if (mShape && shape)
      clearNotify(mShape);
   // Letting go of the pointer is what makes the spawned shape survive: release, called by the
   // destructor, then finds nothing to delete.
   mShape = nullptr;
}

void zphEA_StaticShape::ea_set_scope_status(bool inScope)
{
   // A shape that will spawn stays visible even when the effect is out of scope.
   if (mShape)
      mShape->setVisibility(mSpawns || inScope);
}

Point3F zphEA_StaticShape::getUpdatedPosition()
{
   // This is the centre of the world box, not the shape's origin. Before the shape is made and
   // after it is gone, the wrapper's own position is used.
   return mShape ? mShape->getWorldBox().getCenter() : Parent::getUpdatedPosition();
}

TSShape* zphEA_StaticShape::getTSShape()
{
   return mShape && mShape->getShapeInstance() ? mShape->getShapeInstance()->getShape() : nullptr;
}

TSShapeInstance* zphEA_StaticShape::getTSShapeInstance()
{
   return mShape ? mShape->getShapeInstance() : nullptr;
}

void zphEA_StaticShape::onDeleteNotify(SimObject* object)
{
   if (object == mShape)
      mShape = nullptr;
   Parent::onDeleteNotify(object);
}

// ---- Debris ------------------------------------------------------------------------------------

bool zphEA_DebrisDesc::requiresStop(const zphEffectWrapperData* data, const zphEffectTiming& timing) const
{
   // Only debris that other effects follow can hold an infinite effect open; otherwise isDone is
   // true as soon as the piece is thrown.
   return data && data->isConstraintSrc && timing.lifetime < 0.0f;
}

zphEA_Debris::~zphEA_Debris()
{
   if (!mDebris)
      return;
   // A registered piece belongs to the simulation and flies on without the adapter, so only the
   // notification is withdrawn. An unregistered one has no other owner.
   if (mRegistered)
      clearNotify(mDebris);
   else
      delete mDebris;
   mDebris = nullptr;
}

bool zphEA_Debris::ea_start()
{
   if (!mData)
   {
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   // Without substitutions this can be mData itself, which is why each later step compares the two
   // before deleting or handing over the copy.
   DebrisData* data = mData->cloneWithSubstitutions(mChoreographer, mGroupIndex);
   mDebris = new Debris;
   if (!mDebris->setDataBlock(data))
   {
      // The piece refused the datablock and so did not take the copy over; it has to be deleted
      // here.
      if (data != mData)
         delete data;
      delete mDebris;
      mDebris = nullptr;
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   // The piece owns a per-effect copy from here on.
   if (data != mData)
      handOverData();
   return true;
}

bool zphEA_Debris::ea_update(F32)
{
   if (mLaunched)
   {
      // After the throw the direction of control turns round: the piece moves the effect, so that
      // constraints on this effect follow the debris.
      if (mDebris && isInScope())
      {
         const MatrixF& transform = mDebris->getTransform();
         mUpdatedTransform = transform;
         transform.getColumn(3, &mUpdatedPosition);
      }
      return true;
   }
   // Thrown at the first update or never: a piece out of scope then stays unseen.
   mLaunched = true;
   if (!mDebris || !isInScope())
      return true;
   Debris* debris = mDebris;
   // The member stays empty during registration, so that a failure leaves no pointer for ea_finish
   // or the destructor to touch.
   mDebris = nullptr;
   // The piece is thrown along the effect's Y axis; position and direction are given before it
   // enters the simulation.
   debris->init(mUpdatedPosition, turned(getUpdatedTransform(), Point3F(0.0f, 1.0f, 0.0f)));
   if (!zphEA_RegisterOrReport(debris, getClassName()))
      return false;
   mDebris = debris;
   mRegistered = true;
   deleteNotify(debris);
   return true;
}

void zphEA_Debris::ea_finish(bool)
{
   if (mDebris)
   {
      if (mRegistered)
         clearNotify(mDebris);
      else
         delete mDebris;
   }
   mDebris = nullptr;
   mLaunched = false;
}

bool zphEA_Debris::isDone()
{
   // A constraint source lasts until its piece has been deleted, which onDeleteNotify records.
   return mDataBlock && mDataBlock->isConstraintSrc ? mDebrisDeleted : mLaunched;
}

void zphEA_Debris::onDeleteNotify(SimObject* object)
{
   if (object == mDebris)
   {
      mDebris = nullptr;
      mDebrisDeleted = true;
   }
   Parent::onDeleteNotify(object);
}

// ---- Explosion ---------------------------------------------------------------------------------

zphEA_Explosion::~zphEA_Explosion()
{
   releaseUnregistered();
}

void zphEA_Explosion::releaseUnregistered()
{
   // ea_update empties mExplosion before registering, so whatever is still held here never went
   // off and belongs to the adapter. Deleting null does nothing.
   delete mExplosion;
   mExplosion = nullptr;
}

bool zphEA_Explosion::ea_start()
{
   if (!mData)
   {
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   ExplosionData* data = mData->cloneWithSubstitutions(mChoreographer, mGroupIndex);
   mExplosion = new Explosion;
   // Set ahead of the datablock, so the explosion already knows its choreographer and group when
   // the datablock arrives.
   mExplosion->setSubstitutionSource(mChoreographer, mGroupIndex);
   if (!mExplosion->setDataBlock(data))
   {
      if (data != mData)
         delete data;
      releaseUnregistered();
      zphEA_ReportMissingData(getClassName());
      return false;
   }
   if (data != mData)
      handOverData();
   return true;
}

bool zphEA_Explosion::ea_update(F32)
{
   if (mExploded)
      return true;
   // Set off at the first update or never.
   mExploded = true;
   if (!mExplosion || !isInScope())
      return true;
   Explosion* explosion = mExplosion;
   // From here the adapter has no hold on the explosion, and finishing the effect does not cut it
   // short.
   mExplosion = nullptr;
   // The effect's Z axis serves as the explosion's normal: an unrotated effect gives (0, 0, 1).
   explosion->setInitialState(mUpdatedPosition, turned(getUpdatedTransform(), Point3F(0.0f, 0.0f, 1.0f)), 1.0f);
   return zphEA_RegisterOrReport(explosion, getClassName());
}

void zphEA_Explosion::ea_finish(bool)
{
   releaseUnregistered();
   mExploded = false;
}

// ---- Physical zone -----------------------------------------------------------------------------

zphEA_PhysicalZone::~zphEA_PhysicalZone()
{
   release();
}

void zphEA_PhysicalZone::release()
{
   if (!mZone)
      return;
   PhysicalZone* zone = mZone;
   mZone = nullptr;
   // The excluded object may be gone already: its pointer then reads null.
   if (SceneObject* excluded = mExcluded)
      zone->removeExcluded(excluded);
   mExcluded = nullptr;
   clearNotify(zone);
   zone->deleteObject();
}

bool zphEA_PhysicalZone::ea_update(F32)
{
   if (!mMade)
   {
      mMade = true;
      PhysicalZone* zone = new PhysicalZone;
      zone->setForceSettings(mData->velocityMod, mData->gravityMod, mData->appliedForce, mData->forceType,
                             mData->orientForce);
      // The polyhedron is passed as text through the console field, before registration.
      zone->setDataField(StringTable->insert("polyhedron"), nullptr, mData->polyhedron);
      if (!zphEA_RegisterOrReport(zone, getClassName()))
         return false;
      mZone = zone;
      deleteNotify(zone);
      zone->activate();
   }
   if (!mZone)
      return true;
   if (mData->excludeConstraintObject)
   {
      zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
      SceneObject* current = position ? position->getSceneObject() : nullptr;
      // The constraint's object is looked up at every update, but the zone is told only of
      // changes. If it goes from A to B, A is removed and B added; if it goes from A to none, A is
      // only removed.
      if (current != mExcluded.getObject())
      {
         if (SceneObject* previous = mExcluded)
            mZone->removeExcluded(previous);
         mExcluded = current;
         if (current)
            mZone->addExcluded(current);
      }
   }
   // The force follows the fade only while the fade is changing, which spares the zone a call at
   // the other updates.
   if (isFadeChanging())
      mZone->setFadeAmount(getFade());
   mZone->setTransform(getUpdatedTransform());
   return true;
}

void zphEA_PhysicalZone::ea_finish(bool)
{
   release();
}

void zphEA_PhysicalZone::ea_set_scope_status(bool inScope)
{
   if (!mZone)
      return;
   // The state is checked first, so that a repeated scope status does not activate or deactivate
   // the zone twice.
   if (inScope && !mZone->isActive())
      mZone->activate();
   else if (!inScope && mZone->isActive())
      mZone->deactivate();
}

void zphEA_PhysicalZone::onDeleteNotify(SimObject* object)
{
   // mMade stays set, so a zone deleted from outside is not replaced, and later updates return
   // early.
   if (object == mZone)
      mZone = nullptr;
   Parent::onDeleteNotify(object);
}
