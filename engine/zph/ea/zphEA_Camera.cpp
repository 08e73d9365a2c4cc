// The camera shake, the two puppets and the player movement adapters.
#include "zph/ea/zphEA_Camera.h"

#include "game/gameConnection.h"
#include "game/player.h"
#include "zph/zphCamera.h"
#include "zph/zphConstraintMgr.h"

// Shakes, moves or overrides objects reached through constraints, and undoes at finish what start
// changed. The shake is built at start, only if the target is in range, and each update offsets
// the target by it. The puppets resolve their constraint's id at start, look its object up again
// whenever they need it, and write the effect's updated transform to it. The player adapters
// remember the player they changed, so finish does not depend on where the constraint leads by
// then.
IMPLEMENT_CONOBJECT(zphEA_CameraShake);
IMPLEMENT_CONOBJECT(zphEA_CameraPuppet);
IMPLEMENT_CONOBJECT(zphEA_PlayerPuppet);
IMPLEMENT_CONOBJECT(zphEA_PlayerMovement);

// ---- Camera shake -----------------------------------------------------------------------------------

zphEA_CameraShake::~zphEA_CameraShake()
{
   delete mShake;
}

// Falls off steeply: distance 5 in radius 10 gives a base of 6 and a scale of about 0.028. The
// radius must not be zero, which ea_start ensures by going on only when it is greater than the
// distance.
F32 zphEA_CameraShake::amplitudeScale(F32 distance, F32 radius)
{
   const F32 base = 1.0f + 10.0f * distance / radius;
   return 1.0f / (base * base);
}

bool zphEA_CameraShake::ea_start()
{
   if (!startData())
      return false;
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   zphConstraint* second = mConstraintMgr ? mConstraintMgr->getConstraint(mAimId) : nullptr;
   // A missing constraint or target, or one out of range, is no failure: the effect runs on with
   // mShake null, and updates do nothing.
   if (!position || !second)
      return true;
   // Written as a negated comparison so that a NaN lifetime is refused too.
   if (!(mFullLifetime > 0.0f) || mFullLifetime >= Never)
   {
      Con::errorf("zphEA_CameraShake::ea_start() --  effect requires a finite lifetime.");
      return false;
   }
   SceneObject* target = second->getSceneObject();
   if (!target)
      return true;
   Point3F from(0, 0, 0);
   position->getPosition(from);
   const F32 distance = (target->getPosition() - from).len();
   if (!(mData->radius > distance))
      return true;
   const F32 scale = amplitudeScale(distance, mData->radius);
   // Frees a shake left by an earlier start before the pointer is replaced.
   delete mShake;
   mShake = new CameraShake;
   mShake->setDuration(mFullLifetime);
   mShake->setFrequency(mData->frequency);
   mShake->setAmplitude(mData->amplitude * scale);
   mShake->setFalloff(mData->falloff);
   mShake->init();
   return true;
}

bool zphEA_CameraShake::ea_update(F32 step)
{
   zphConstraint* second = mConstraintMgr ? mConstraintMgr->getConstraint(mAimId) : nullptr;
   if (!mShake || !second)
      return true;
   mShake->update(step);
   if (SceneObject* target = second->getSceneObject())
   {
      MatrixF shaken;
      // The shake is applied in the target's own axes, and only the resulting position is used;
      // the target's rotation is not changed by it.
      shaken.mul(target->getTransform(), mShake->getTransform());
      target->setPosition(shaken.getPosition());
   }
   return true;
}

void zphEA_CameraShake::ea_finish(bool)
{
   delete mShake;
   // Cleared so that a later update does nothing and the destructor does not delete the shake
   // twice.
   mShake = nullptr;
}

// ---- Puppets ----------------------------------------------------------------------------------------

template <class Data> bool zphEA_Puppet<Data>::startPuppet()
{
   if (!this->startData())
      return false;
   // Only the id is kept, so the object is found anew on each use and a change of the constraint's
   // object is followed.
   mPuppetId = this->mConstraintMgr ? this->mConstraintMgr->getConstraintId(this->mData->getDefinition())
                                    : zphConstraintId();
   return true;
}

template <class Data> SceneObject* zphEA_Puppet<Data>::getPuppetObject()
{
   zphConstraint* puppet = this->mConstraintMgr ? this->mConstraintMgr->getConstraint(mPuppetId) : nullptr;
   return puppet ? puppet->getSceneObject() : nullptr;
}

// The puppet's own place is the effect's starting pose, with the origin or identity when there is
// no object. This takes the render position, while the transform below is the object's plain one.
template <class Data> Point3F zphEA_Puppet<Data>::getUnconstrainedPosition()
{
   SceneObject* object = getPuppetObject();
   return object ? object->getRenderPosition() : Point3F(0, 0, 0);
}

template <class Data> MatrixF zphEA_Puppet<Data>::getUnconstrainedTransform()
{
   SceneObject* object = getPuppetObject();
   return object ? object->getTransform() : MatrixF(true);
}

template <class Data> bool zphEA_Puppet<Data>::ea_update(F32)
{
   SceneObject* object = getPuppetObject();
   // Out of scope, the object keeps the last transform it had.
   if (object && this->isInScope())
      object->setTransform(this->mUpdatedTransform);
   return true;
}

bool zphEA_CameraPuppet::ea_start()
{
   // Reset before anything can fail, so a finish after a failed start does not force first person.
   mLeftFirstPerson = false;
   if (!startPuppet())
      return false;
   SceneObject* object = getPuppetObject();
   if (object && object->isClientObject())
      if (GameConnection* connection = GameConnection::getServerConnection())
         if (connection->isFirstPerson())
         {
            connection->setFirstPerson(false);
            // Set only if this effect switched the view, so a user already in third person stays
            // there at finish.
            mLeftFirstPerson = true;
         }
   return true;
}

void zphEA_CameraPuppet::ea_finish(bool)
{
   zphCamera* camera = dynamic_cast<zphCamera*>(getPuppetObject());
   if (camera && camera->isClientObject())
      camera->snapThirdPerson();
   // The connection is looked up again: the one of the start may be gone.
   if (mLeftFirstPerson)
      if (GameConnection* connection = GameConnection::getServerConnection())
         connection->setFirstPerson(true);
   mLeftFirstPerson = false;
}

bool zphEA_PlayerPuppet::ea_start()
{
   if (!startPuppet())
      return false;
   mPlayer = dynamic_cast<Player*>(getPuppetObject());
   // The player is held by a SimObjectPtr, which turns null if the player is deleted, so finish
   // need not look it up.
   if (mPlayer)
      mPlayer->setPuppet(true);
   return true;
}

void zphEA_PlayerPuppet::ea_finish(bool)
{
   if (mPlayer)
      mPlayer->setPuppet(false);
   mPlayer = nullptr;
}

// ---- Player movement --------------------------------------------------------------------------------

bool zphEA_PlayerMovement::ea_start()
{
   if (!startData())
      return false;
   // Cleared before the early returns: after a failed start, finish has no player to restore.
   mTag = 0;
   mPlayer = nullptr;
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   if (!position)
   {
      Con::warnf("zphEA_PlayerMovement::ea_start() -- missing position constraint.");
      return false;
   }
   Player* player = dynamic_cast<Player*>(position->getSceneObject());
   if (!player)
   {
      Con::warnf("zphEA_PlayerMovement::ea_start() -- position constraint is not a Player.");
      return false;
   }
   // With no movement given, the call gets a null movement and the multiply operation, leaving the
   // speed bias as the only datablock value passed.
   const bool given = mData->hasMovement();
   mTag = player->overrideMovement(mData->speedBias, given ? &mData->movement : nullptr,
                                   given ? U8(mData->movementOp) : U8(zphPlayerMovementFields::OpMultiply));
   mPlayer = player;
   return true;
}

void zphEA_PlayerMovement::ea_finish(bool)
{
   // The tag from overrideMovement tells the player which override to take back.
   if (mPlayer)
      mPlayer->restoreMovement(mTag);
   mPlayer = nullptr;
}
