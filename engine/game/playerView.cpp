// The player as the view sees it: the eye turned by the head, the third-person camera that
// probes the walls behind the eye with three rays and pulls in (hiding the body when it ends
// up inside it), the camera lag, the muzzle that stops at a wall in front of the weapon and
// the weapon's retraction, the first-person drawing rules, and the client's per-frame work:
// animation, the water entry splash and sounds, the underwater loops, the landing sound and
// the camera effects.
#include "game/player.h"

#include "audio/audio.h"
#include "game/cameraFXMgr.h"
#include "game/fx/particleEmitter.h"
#include "game/fx/splash.h"
#include "game/gameConnection.h"
#include "game/shapeImageRenderImage.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sim/container.h"
#include "terrain/waterBlock.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"

namespace
{
/// What the third-person camera and the weapon's rays stop at.
const U32 CameraRayMask = ~U32(GameBaseObjectType | WaterObjectType);
/// A pulled-in camera nearer than this share of its distance is inside the body.
const F32 CameraInsideShare = 0.25f;
/// Below this share the camera goes to the eye.
const F32 CameraMinShare = 0.1f;
const F32 CameraMaxShare = 0.9f;
/// How much the camera keeps off a wall, by how squarely the view meets it.
const F32 CameraWallMargin = 0.2f;

Container& containerOf(const SceneObject* object)
{
   return object->isGhost() ? gClientContainer : gServerContainer;
}

/// Whether a block of water (not lava or quicksand) of the client's world holds the point.
bool inWater(const Point3F& point)
{
   struct Query
   {
      Point3F point;
      bool found = false;
   } query{point};
   const Box3F box(point, point);
   gClientContainer.findObjectsInBox(box, WaterObjectType, [](SceneObject* object, void* data) {
      Query* q = static_cast<Query*>(data);
      const WaterBlock* water = dynamic_cast<const WaterBlock*>(object);
      if (water && WaterBlock::isWaterType(water->getLiquidType()) && water->isPointSubmerged(q->point))
         q->found = true;
   }, &query);
   return query.found;
}

/// The water surface on the segment, as a client ray of water blocks of water finds it.
bool waterSurface(const Point3F& from, const Point3F& to, Point3F* point)
{
   RayInfo hit;
   if (!gClientContainer.castRay(from, to, WaterObjectType, &hit))
      return false;
   const WaterBlock* water = dynamic_cast<const WaterBlock*>(hit.object);
   if (!water || !WaterBlock::isWaterType(water->getLiquidType()))
      return false;
   *point = hit.point;
   return true;
}

/// Milliseconds of emission, 0 for what is not a positive finite amount.
U32 emitMs(F32 ms)
{
   return ms > 0.0f && ms < 1e9f ? U32(ms) : 0;
}
} // namespace

// ---- Eye and camera ------------------------------------------------------------------------------------------

void Player::eyeLocalTransform(MatrixF* local)
{
   MatrixF pitch(Point3F(mHead.x, 0.0f, 0.0f));
   MatrixF yaw(Point3F(0.0f, 0.0f, mHead.z));
   local->mul(yaw, pitch);

   Point3F position;
   const S32 eyeNode = mPlayerData ? mPlayerData->eyeNode : -1;
   if (mShapeInstance && eyeNode >= 0 && U32(eyeNode) < mShapeInstance->mNodeTransforms.size())
   {
      mShapeInstance->animateSubtrees(false);
      position = mShapeInstance->mNodeTransforms[U32(eyeNode)].getPosition();
   }
   else
      position = mObjectBox.getCenter();
   position.convolve(getScale());
   local->setPosition(position);
}

void Player::getEyeTransform(MatrixF* transform)
{
   MatrixF local;
   eyeLocalTransform(&local);
   transform->mul(getTransform(), local);
}

void Player::getRenderEyeTransform(MatrixF* transform)
{
   MatrixF local;
   eyeLocalTransform(&local);
   transform->mul(getRenderTransform(), local);
}

void Player::getCameraParameters(F32* min, F32* max, Point3F* offset, MatrixF* rotation)
{
   ShapeBase* mount = getObjectMount();
   if (mount && getControlObject() == mount)
   {
      mount->getCameraParameters(min, max, offset, rotation);
      return;
   }
   const F32 scale = getScale().y;
   *min = mPlayerData ? mPlayerData->cameraMinDist * scale : 0.0f;
   *max = mPlayerData ? mPlayerData->cameraMaxDist * scale : 0.0f;
   offset->set(0.0f, 0.0f, mPlayerData ? mPlayerData->cameraOffset : 0.0f);
   rotation->identity();
}

void Player::getCameraTransform(F32* position, MatrixF* transform)
{
   ChaseView chase;
   if (!beginChaseView(*position, mPlayerData != nullptr, &chase))
   {
      getRenderEyeTransform(transform);
      return;
   }
   const MatrixF& eye = chase.eye;

   // A frame without roll about the view's forward axis.
   Point3F forward;
   eye.getColumn(1, &forward);
   Point3F right = mCross(forward, Point3F(0.0f, 0.0f, 1.0f));
   right.normalize();
   Point3F up = mCross(right, forward);
   up.normalize();
   MatrixF basis(true);
   basis.setColumn(0, right);
   basis.setColumn(1, forward);
   basis.setColumn(2, up);
   transform->mul(basis, chase.rotation);

   const Point3F back = forward * -((chase.max - chase.min) * *position);
   Point3F start = eye.getPosition();
   const S32 cameraNode = mPlayerData->cameraNode;
   if (mShapeInstance && cameraNode >= 0 && U32(cameraNode) < mShapeInstance->mNodeTransforms.size())
   {
      Point3F local = mShapeInstance->mNodeTransforms[U32(cameraNode)].getPosition();
      local.convolve(getScale());
      getRenderTransform().mulP(local, &start);
   }
   transform->setPosition(placeThirdPersonCamera(start, eye, back, chase.offset));
}

Point3F Player::placeThirdPersonCamera(const Point3F& start, const MatrixF& eye, const Point3F& back,
                                       const Point3F& offset)
{
   disableCollision();
   ShapeBase* mount = getObjectMount();
   if (mount)
      mount->disableCollision();
   const F32 savedCloak = mCloakLevel;
   mCloakLevel = 0.0f;

   const Point3F reach = back + offset + mCameraLagOffset;
   const Point3F target = start + reach;
   Point3F side;
   eye.getColumn(0, &side);
   side.normalize();

   // Three rays, to each side of the target and to the target: the camera keeps off a wall
   // only when all three meet one; otherwise the first that meets one decides.
   Container& container = containerOf(this);
   const Point3F ends[3] = {target + side, target - side, target};
   RayInfo hits[3];
   bool hit[3];
   for (U32 i = 0; i < 3; i++)
      hit[i] = container.castRay(start, ends[i], CameraRayMask, &hits[i]);
   const RayInfo* chosen = nullptr;
   if (hit[0] && hit[1] && hit[2])
      chosen = &hits[2];
   else
      for (U32 i = 0; i < 3 && !chosen; i++)
         if (hit[i])
            chosen = &hits[i];

   Point3F camera = target;
   if (chosen)
   {
      const F32 length = back.len();
      const F32 squareness = length > 0.0f ? -mDot(chosen->normal, back) / length : 0.0f;
      const F32 share = getMin(chosen->t - CameraWallMargin * squareness, CameraMaxShare);
      camera = share > CameraMinShare ? start + reach * share : eye.getPosition();
      if (share < CameraInsideShare)
         mCloakLevel = 1.0f;
   }
   // A player that is cloaked keeps its own level; otherwise only a camera inside hides it.
   if (mCloaked && mCloakLevel == 0.0f)
      mCloakLevel = savedCloak;

   if (mount)
      mount->enableCollision();
   enableCollision();
   return camera;
}

// ---- Weapon --------------------------------------------------------------------------------------------------

void Player::muzzleTransform(U32 slot, bool render, MatrixF* transform)
{
   MatrixF muzzle, image;
   if (render)
   {
      getRenderRetractionTransform(slot, &muzzle);
      getRenderImageTransform(slot, &image);
   }
   else
   {
      getRetractionTransform(slot, &muzzle);
      getImageTransform(slot, &image);
   }

   // A wall between the image and its muzzle moves the muzzle to the wall.
   disableCollision();
   RayInfo hit;
   if (mDamageState == Enabled &&
       containerOf(this).castRay(image.getPosition(), muzzle.getPosition(), ~U32(WaterObjectType), &hit))
      muzzle.setPosition(hit.point);
   else if (render)
      Parent::getRenderMuzzleTransform(slot, &muzzle);
   else
      Parent::getMuzzleTransform(slot, &muzzle);
   enableCollision();

   // The table actions aim where the head looks.
   if (mActionAnimation.action >= PlayerData::NumTableActionAnims)
   {
      *transform = muzzle;
      return;
   }
   MatrixF pitch(Point3F(mHead.x, 0.0f, 0.0f));
   transform->mul(render ? getRenderTransform() : getTransform(), pitch);
   transform->setPosition(muzzle.getPosition());
}

void Player::getMuzzleTransform(U32 slot, MatrixF* transform)
{
   muzzleTransform(slot, false, transform);
}

void Player::getRenderMuzzleTransform(U32 slot, MatrixF* transform)
{
   muzzleTransform(slot, true, transform);
}

void Player::updateImageRetraction()
{
   if (!getMountedImage(0))
   {
      mWeaponBackFraction = 0.0f;
      return;
   }
   MatrixF image, retraction;
   getRenderImageTransform(0, &image);
   getRenderRetractionTransform(0, &retraction);
   disableCollision();
   RayInfo hit;
   mWeaponBackFraction = 0.0f;
   if (containerOf(this).castRay(image.getPosition(), retraction.getPosition(), ~U32(WaterObjectType), &hit) &&
       hit.t < 1.0f)
      mWeaponBackFraction = 1.0f - hit.t;
   enableCollision();
}

// ---- Drawing -------------------------------------------------------------------------------------------------

bool Player::submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState)
{
   const bool result = Parent::submitRenderImage(state, traversalKey, startZone, modifyBaseZoneState);
   updateImageRetraction();
   return result;
}

bool Player::drawsOwnBody() const
{
   if (!isLocalControlObject() || !isFirstPerson())
      return true;
   return mPlayerData && mPlayerData->renderFirstPerson && sRenderMyPlayer;
}

void Player::renderImage(SceneState* state, SceneRenderImage* image)
{
   if (drawsOwnBody())
      Parent::renderImage(state, image);
}

void Player::renderMountedImage(SceneState* state, SceneRenderImage* renderImage)
{
   if (isLocalControlObject() && isFirstPerson() && !sRenderMyItems)
      return;
   const ShapeImageRenderImage* image = dynamic_cast<ShapeImageRenderImage*>(renderImage);
   if (!image || image->index != 0 || mDamageState != Enabled || mWeaponBackFraction <= 0.0f)
   {
      Parent::renderMountedImage(state, renderImage);
      return;
   }
   // A weapon that meets a wall is drawn pulled back toward the body.
   Point3F muzzle;
   getRenderMuzzlePoint(0, &muzzle);
   MatrixF imageTransform;
   getRenderImageTransform(0, &imageTransform);
   const Point3F back = (muzzle - imageTransform.getPosition()) * -mWeaponBackFraction;
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   glTranslatef(back.x, back.y, back.z);
   Parent::renderMountedImage(state, renderImage);
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
}

// ---- The client's frame --------------------------------------------------------------------------------------

void Player::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   if (mIdleTimer >= 0.0f)
      mIdleTimer += seconds;

   updateAnimation();
   advanceAnimation(seconds);

   updateWaterEntry();
   updateSplash(seconds);
   updateWaterSounds();
   mLastPos = getPosition();
   if (mImpactSound)
      playImpactSound();

   if (isLocalControlObject())
   {
      if (mDamageState == Disabled || mDamageState == Destroyed)
         gCamFXMgr.clear();
      gCamFXMgr.update(seconds);
      if (mPlayerData)
         mCameraLagOffset -= (mCameraLagOffset * mPlayerData->cameraDecay + mVelocity * mPlayerData->cameraLag) * seconds;
   }
}

void Player::updateWaterEntry()
{
   if (!mPlayerData)
      return;
   const F32 speed = mVelocity.len();
   const Point3F position = getPosition();
   if (speed < mPlayerData->splashVelocity || isMounted())
      return;
   const Point3F moved = position - mLastPos;
   if (mFabs(moved.x) < 0.0001f && mFabs(moved.y) < 0.0001f && mFabs(moved.z) < 0.0001f)
      return;
   if (inWater(mLastPos) || !inWater(position))
      return;
   Point3F direction = mVelocity;
   direction.normalize();
   if (-direction.z < mPlayerData->splashAngle / 360.0f)
      return;
   Point3F surface;
   if (!waterSurface(mLastPos, position, &surface))
      return;

   mBubbleTime = 0.0f;
   const U32 sound = speed >= mPlayerData->hardSplashSoundVel  ? PlayerData::ImpactWaterHard
                     : speed >= mPlayerData->medSplashSoundVel ? PlayerData::ImpactWaterMedium
                                                                : PlayerData::ImpactWaterEasy;
   alxPlay(mPlayerData->sound[sound], &getTransform());
   if (mPlayerData->splash)
   {
      Splash* splash = new Splash;
      if (!splash->onNewDataBlock(mPlayerData->splash))
      {
         delete splash;
         return;
      }
      splash->setInitialState(surface, Point3F(0.0f, 0.0f, 1.0f), 1.0f);
      if (!splash->registerObject())
         delete splash;
   }
}

void Player::updateSplash(F32 seconds)
{
   if (!mPlayerData)
      return;
   const Point3F position = getPosition();
   const Point3F up(0.0f, 0.0f, 1.0f);
   mBubbleTime += seconds;
   if (mBubbleTime < mPlayerData->bubbleEmitTime && mSplashEmitter[2])
      mSplashEmitter[2]->emitParticlesAlong(mLastPos, position, up, mVelocity, emitMs(seconds * 1000.0f));

   Point3F surface;
   if (!waterSurface(position + Point3F(0.0f, 0.0f, mObjectBox.lenZ()), position, &surface))
   {
      mLastWaterPos = mLastPos;
      return;
   }
   F32 speed = mVelocity.len();
   if (speed < mPlayerData->splashVelEpsilon)
      speed = 0.0f;
   const U32 ms = emitMs(seconds * mPlayerData->splashFreqMod * speed);
   for (U32 i = 0; i < 2; i++)
      if (mSplashEmitter[i])
         mSplashEmitter[i]->emitParticlesAlong(mLastWaterPos, surface, up, mVelocity, ms);
   mLastWaterPos = surface;
}

void Player::updateWaterSounds()
{
   if (!mPlayerData)
      return;
   const bool submerged = mWaterCoverage >= 1.0f && mDamageState == Enabled;
   const MatrixF& transform = getTransform();
   const auto loop = [&transform](U32& handle, AudioProfile* profile, bool on) {
      if (on && profile)
      {
         if (!handle || !alxIsPlaying(handle))
            handle = alxPlay(profile, &transform);
         else
            alxSetSourceTransform(handle, transform);
      }
      else if (handle)
      {
         alxStop(handle);
         handle = 0;
      }
   };
   loop(mMoveBubbleHandle, mPlayerData->sound[PlayerData::MoveBubbles], submerged && mVelocity.len() > 1.0f);
   loop(mWaterBreathHandle, mPlayerData->sound[PlayerData::WaterBreath], submerged);
}
