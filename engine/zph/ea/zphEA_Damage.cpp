// The damage, area damage and collision event adapters.
#include "zph/ea/zphEA_Damage.h"

#include "math/mMathFn.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraintMgr.h"

#include <cmath>
#include <cstdio>

// Deals damage to one target, deals it to every shape found around a point, or reports a shape's
// collisions to script. The damage adapter fixes its position and target at the first update and
// spreads its hits over the lifetime, with finish delivering one that is still due. Area damage
// fires once, working from a list of ids gathered before any script runs. The collision adapter
// stays registered with the constraint's current shape and passes what it hears to the
// choreographer's datablock and trigger bits. Script called from here can delete objects, so state
// is set before the calls and objects are looked up again after them.
IMPLEMENT_CONOBJECT(zphEA_Damage);
IMPLEMENT_CONOBJECT(zphEA_AreaDamage);
IMPLEMENT_CONOBJECT(zphEA_CollisionEvent);

namespace
{
// Six decimals each, so 1.5 is written 1.500000; snprintf cuts whatever passes 95 characters.
void formatPoint(char (&text)[96], const Point3F& point)
{
   std::snprintf(text, sizeof(text), "%f %f %f", point.x, point.y, point.z);
}

// Sixteen characters are enough for the ten digits of the largest 32-bit id.
void formatId(char (&text)[16], SimObjectId id)
{
   std::snprintf(text, sizeof(text), "%u", id);
}

/// An amount's "%g" text, made again only when the amount differs from the last one.
class AmountText
{
public:
   const char* of(F32 amount)
   {
      // mMade is needed because a first amount of 0 would equal the initial mAmount and return the
      // empty text. The returned pointer is to mText, so a call with another amount overwrites it.
      if (!mMade || amount != mAmount)
      {
         std::snprintf(mText, sizeof(mText), "%g", amount);
         mAmount = amount;
         mMade = true;
      }
      return mText;
   }

private:
   char mText[32] = "";
   F32 mAmount = 0.0f;
   bool mMade = false;
};
} // namespace

// ---- Damage -----------------------------------------------------------------------------------------

U32 zphEA_Damage::getRepeats() const
{
   // Zero and negative counts give one hit, and a negative value never reaches the unsigned cast.
   return mData && mData->directDamageRepeats > 1 ? U32(mData->directDamageRepeats) : 1u;
}

bool zphEA_Damage::isDone()
{
   if (!mData || mHits >= getRepeats())
      return true;
   return mLifeElapsed >= mFullLifetime;
}

bool zphEA_Damage::ea_start()
{
   if (!startData())
      return false;
   mHits = 0;
   mInterval = 0;
   // The first hit comes at the first update, so the lifetime is split into one part fewer than
   // there are hits. A lifetime of 1000 with 5 hits gives 250: later hits fall due at 250, 500,
   // 750 and 1000.
   if (getRepeats() > 1)
      mInterval = S32(mFullLifetime / F32(getRepeats() - 1));
   mNextHit = mInterval;
   return true;
}

void zphEA_Damage::hit(F32 areaDamage, F32 areaRadius, F32 areaImpulse)
{
   // Counted first: the damage runs script, which may stop the effect.
   const U32 index = mHits++;
   if (mChoreographer)
      mChoreographer->inflictDamage(mData->label, mData->flavor, mTarget, mData->directDamage, U8(index), areaDamage,
                                    areaRadius, mPosition, areaImpulse);
}

bool zphEA_Damage::ea_update(F32)
{
   // Position and target are taken once and serve every later hit, even if the constraints move
   // on. The target is kept as an id, so its deletion leaves no dangling pointer.
   if (!mStarted)
   {
      mStarted = true;
      mPosition.set(0, 0, 0);
      mTarget = 0;
      if (zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr)
         position->getPosition(mPosition);
      if (zphConstraint* second = mConstraintMgr ? mConstraintMgr->getConstraint(mAimId) : nullptr)
         if (SceneObject* object = second->getSceneObject())
            mTarget = object->getId();
      // Only this first hit carries area damage; the repeats pass zeros for it.
      hit(mData->areaDamage, mData->areaDamageRadius, mData->areaDamageImpulse);
      return true;
   }
   if (mHits >= getRepeats() || mLifeElapsed < F32(mNextHit))
      return true;
   // Stepped from the due time, not from the current life, so a late update does not shift the
   // later hits. Each update deals at most one.
   mNextHit += mInterval;
   hit(0.0f, 0.0f, 0.0f);
   return true;
}

void zphEA_Damage::ea_finish(bool)
{
   // The last hit falls due right at the end of the lifetime, where no further update may come, so
   // finish deals it. This is worked out before mStarted is cleared, and that is cleared before
   // the hit so that a nested finish cannot deal it again.
   const bool last = mStarted && mData && mHits < getRepeats() && mLifeElapsed >= F32(mNextHit);
   mStarted = false;
   if (last)
      hit(0.0f, 0.0f, 0.0f);
}

// ---- Area damage ------------------------------------------------------------------------------------

bool zphEA_AreaDamage::ea_update(F32)
{
   if (!mFired)
   {
      // Set before the damage runs script, which could update this effect again or delete it.
      mFired = true;
      damageArea();
   }
   return true;
}

void zphEA_AreaDamage::damageArea()
{
   const zphAreaDamageData* data = mData;
   Point3F centre(0, 0, 0);
   SimObjectId excluded = 0;
   if (zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr)
   {
      position->getPosition(centre);
      if (SceneObject* object = position->getSceneObject())
         excluded = object->getId();
   }
   // Refuses zero, negative and NaN radii; half the radius is a divisor below.
   if (!(data->radius > 0.0f))
      return;

   // The ids first: the "damage" calls run script, which may move, delete or search again.
   Vector<SimObjectId> found;
   gServerContainer.initRadiusSearch(centre, data->radius, ShapeBaseObjectType);
   for (U32 id = gServerContainer.searchNext(); id; id = gServerContainer.searchNext())
      found.push_back(id);

   // The datablock's values are copied: a copy the adapter owns goes with the adapter, and
   // script may delete the effect in a callback.
   const F32 damage = data->damage;
   const F32 radius = data->radius;
   const F32 impulse = data->impulse;
   const bool exclude = data->excludeConstraintObject;
   const bool notifySource = data->notifyDamageSource;
   const StringTableEntry flavor = data->flavor;
   // Turns null if a callback deletes the choreographer, which is why the loop tests it again for
   // each shape.
   SimObjectPtr<zphChoreographer> choreographer = mChoreographer;
   char idText[16];
   formatId(idText, choreographer ? choreographer->getId() : 0);
   char centreText[96];
   formatPoint(centreText, centre);
   // Every shape within half the radius takes the same amount: its text is made once.
   AmountText amountText;

   for (SimObjectId id : found)
   {
      // An earlier callback may have deleted this shape, so the id is resolved only now.
      ShapeBase* shape = dynamic_cast<ShapeBase*>(Sim::findObject(id));
      if (!shape || (shape->getType() & CameraObjectType) || (exclude && id == excluded))
         continue;
      const Box3F& box = shape->getWorldBox();
      Point3F boxCentre;
      box.getCenter(&boxCentre);
      const Point3F extent = box.getExtents();
      // The smallest box side is taken off the distance, so big shapes count as nearer. With
      // radius 10, a 1 x 1 x 2 box centred 8.5 away counts as 7.5, which gives a factor of 1 - 2.5
      // / 5 = 0.5 and turns 40 damage into 20.
      F32 distance = (boxCentre - centre).len() - getMin(extent.x, getMin(extent.y, extent.z));
      if (distance < 0.0f)
         distance = 0.0f;
      const F32 half = radius * 0.5f;
      const F32 factor = distance < half ? 1.0f : 1.0f - (distance - half) / half;
      const F32 amount = damage * factor;
      const bool damages = std::fabs(amount) >= 1e-8f;
      if (damages)
         Con::executef(shape, 5, "damage", idText, centreText, amountText.of(amount), flavor);
      if (impulse * factor > 0.0f)
         if (ShapeBase* pushed = dynamic_cast<ShapeBase*>(Sim::findObject(id)))
         {
            Point3F direction = boxCentre - centre;
            // A shape centred exactly on the blast has no direction to normalize, so it is pushed
            // straight up.
            if (direction.len() > 0.0f)
               direction.normalize();
            else
               direction.set(0, 0, 1);
            pushed->applyImpulse(centre, direction * (impulse * factor));
         }
      if (damages && notifySource && choreographer && choreographer->getExecDataBlock())
      {
         char objectText[16];
         formatId(objectText, id);
         Con::executef(choreographer->getExecDataBlock(), 6, "onInflictedAreaDamage", idText, objectText,
                       amountText.of(amount), flavor, centreText);
      }
   }
}

// ---- Collision event --------------------------------------------------------------------------------

zphEA_CollisionEvent::~zphEA_CollisionEvent()
{
   // Unregisters, so that the shape does not call back into a destroyed adapter.
   watch(nullptr);
}

bool zphEA_CollisionEvent::ea_start()
{
   if (!startData())
      return false;
   mTriggerMask = 0;
   // Bit 3 gives mask 8. A bit outside 0 to 31 leaves the mask zero, as shifting by it would be
   // undefined, and zero turns the trigger off.
   if (mData->generateTrigger && mData->triggerBit >= 0 && mData->triggerBit < 32)
      mTriggerMask = 1u << U32(mData->triggerBit);
   mPending = false;
   return true;
}

void zphEA_CollisionEvent::watch(ShapeBase* shape)
{
   // An unchanged shape returns here, so calling this on every update registers the callback only
   // once.
   if (shape == mShape)
      return;
   if (mShape)
   {
      mShape->unregisterCollisionCallback(this);
      clearNotify(mShape);
   }
   mShape = shape;
   if (mShape)
   {
      deleteNotify(mShape);
      mShape->registerCollisionCallback(this);
   }
}

bool zphEA_CollisionEvent::ea_update(F32)
{
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   watch(position ? dynamic_cast<ShapeBase*>(position->getSceneObject()) : nullptr);
   if (mChoreographer && mTriggerMask)
   {
      const U32 bits = mChoreographer->getTriggerBits();
      // A collision since the last update sets the bit, and the next update clears it unless
      // another came in between. The choreographer's other bits are kept.
      mChoreographer->setTriggerBits(mPending ? bits | mTriggerMask : bits & ~mTriggerMask);
      mPending = false;
   }
   return true;
}

void zphEA_CollisionEvent::ea_finish(bool)
{
   watch(nullptr);
}

void zphEA_CollisionEvent::onDeleteNotify(SimObject* object)
{
   if (object == mShape)
   {
      // Done while mShape still points to the shape; once it is null, a later watch does not touch
      // the deleted object.
      mShape->unregisterCollisionCallback(this);
      mShape = nullptr;
   }
   zphEffectWrapper::onDeleteNotify(object);
}

void zphEA_CollisionEvent::collisionNotify(ShapeBase* shape, SceneObject* other, const Point3F& velocity)
{
   // Only the shape now watched is reported, and only while there is a datablock to call the
   // method on.
   if (!shape || shape != mShape || !mChoreographer || !mChoreographer->getExecDataBlock() || !mData)
      return;
   // Pending first: the method may stop the effect, and the adapter is gone when it returns.
   if (mTriggerMask)
      mPending = true;
   if (*mData->methodName)
   {
      char self[16];
      formatId(self, mChoreographer->getId());
      char shapeText[16];
      formatId(shapeText, shape->getId());
      // Stays empty when the collision has no other object, so the method still gets the same
      // number of arguments.
      char otherText[16] = "";
      if (other)
         formatId(otherText, other->getId());
      char velocityText[96];
      std::snprintf(velocityText, sizeof(velocityText), "%g %g %g", velocity.x, velocity.y, velocity.z);
      Con::executef(mChoreographer->getExecDataBlock(), 6, mData->methodName, self, shapeText, otherText,
                    velocityText, mData->scriptData);
   }
}
