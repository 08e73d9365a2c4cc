// The player's animation: the action picked from the movement, an action's start, end and
// playback rate, the client's footsteps and landing sounds, the look pose that follows the
// head, the recoil, the skeleton nodes taken from code, and the death offsets with the dead
// body settling onto the ground.
#include "game/player.h"

#include "audio/audio.h"
#include "console/console.h"
#include "dgl/materialPropertyMap.h"
#include "game/gameConnection.h"
#include "game/fx/particleEmitter.h"
#include "game/main.h"
#include "interior/interiorInstance.h"
#include "math/mMathFn.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/fxDecalManager.h"
#include "terrain/terrData.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"

namespace
{
/// Blend time into a new action; the jump actions blend faster.
const F32 ActionTransitionTime = 0.25f;
const F32 JumpTransitionTime = 0.15f;
/// Ticks a new action runs at least.
const S32 NewActionDelayTicks = 4;
/// Object-space speed an action direction must beat to be picked.
const F32 MinPickSpeed = 0.1f;
/// Ticks without a run surface after which the root action replaces the movement actions.
const S32 ContactTicksForRoot = 30;
/// The head and arm poses cover -80..80 degrees of pitch.
const F32 LookPoseHalfRange = 80.0f * M_PI_F / 180.0f;
// The range is 160 degrees wide, so a level head sits in the middle of the pose sequences: pitch 0
// gives 80 / 160 = 0.5.
const F32 LookPoseRange = 2.0f * LookPoseHalfRange;
/// The footstep and landing ray: from just above the foot to 2 below it.
const F32 FootRayAbove = 0.01f;
const F32 FootRayBelow = 2.0f;
const U32 FootRayMask = TerrainObjectType | InteriorObjectType | VehicleObjectType;
/// What a dead body settles on.
const U32 SettleRayMask = StaticObjectType | TerrainObjectType | InteriorObjectType | StaticShapeObjectType;

/// Each component of from moved toward to by at most step.
Point3F approach(const Point3F& from, const Point3F& to, F32 step)
{
   // The components move independently and none overshoots: from 0 toward 1 by 0.25 gives 0.25,
   // and from 0.9 toward 1 gives exactly 1.
   Point3F out;
   for (U32 i = 0; i < 3; i++)
   {
      const F32 d = to[i] - from[i];
      out[i] = d > step ? from[i] + step : d < -step ? from[i] - step : to[i];
   }
   return out;
}

F32 approach(F32 from, F32 to, F32 step)
{
   const F32 d = to - from;
   return d > step ? from + step : d < -step ? from - step : to;
}
} // namespace

// ---- Actions -------------------------------------------------------------------------------------------------

void Player::setActionThread(U32 action, bool forward, bool hold, bool wait, bool firstPerson, bool force,
                             bool transition)
{
   // pickActionAnimation asks for its choice again on every pick, so an action that is already
   // current returns here and keeps its position and delay. Pass force to start the same action
   // over.
   if (!mPlayerData || (mActionAnimation.action == action && !force))
      return;
   // The limit is the number of slots, not actionCount. A slot that was not filled still has
   // sequence -1 and is turned away below, and so is NullAnimation (511), so this method cannot be
   // used to clear the current action.
   if (action >= U32(PlayerData::NumActionAnims))
   {
      Con::errorf("Player::setActionThread(%d): Player action out of range", S32(action));
      return;
   }
   // A ghost restarts its idle time on entering the root action and holds -1 in any other. This
   // comes before the sequence test, so an action without a sequence changes it too.
   if (isGhost())
   {
      mInRoot = action == PlayerData::RootAnim;
      mIdleTimer = mInRoot ? 0.0f : -1.0f;
   }
   const ActionAnimation& anim = mPlayerData->actionList[action];
   if (anim.sequence == -1 || !mActionAnimation.thread)
      return;

   mActionAnimation.holdAtEnd = hold;
   mActionAnimation.action = action;
   mActionAnimation.forward = forward;
   mActionAnimation.firstPerson = firstPerson;
   // Holding implies waiting: updateAnimation counts the delay down only after the end of a
   // waiting action, and not at all while holdAtEnd is set.
   mActionAnimation.waitForEnd = hold || wait;
   // The server advances the action thread only under this flag (see advanceAnimation), so an
   // action started without firstPerson does not move there through that path.
   mActionAnimation.animateOnServer = firstPerson;
   mActionAnimation.delayTicks = NewActionDelayTicks;
   mActionAnimation.atEnd = false;
   mActionAnimation.transition = transition;

   TSThread* thread = mActionAnimation.thread;
   // A backward action starts at 1 and runs down to 0, which is where updateAnimation looks for
   // its end.
   const F32 start = forward ? 0.0f : 1.0f;
   if (isGhost() && transition)
   {
      thread->setScale(forward ? 1.0f : -1.0f);
      mShapeInstance->transitionToSequence(thread, anim.sequence, start,
                                           PlayerData::isJumpAction(action) ? JumpTransitionTime
                                                                            : ActionTransitionTime,
                                           true);
   }
   else
      mShapeInstance->setSequence(thread, anim.sequence, start);
}

bool Player::setActionThread(const char* name, bool hold, bool wait, bool firstPerson, bool transition)
{
   // Only this overload, by name, respects the script animation lock; the one taking an index does
   // not test it. True means that the name was found, even when the action was already current and
   // nothing restarted.
   if (mLockFlags & LockScriptAnimation)
      return false;
   const S32 action = findAction(name, 0);
   if (action < 0)
      return false;
   setActionThread(U32(action), true, hold, wait, firstPerson, false, transition);
   setMaskBits(ActionMask);
   return true;
}

S32 Player::findAction(const char* name, U32 first) const
{
   if (!mPlayerData || !name)
      return -1;
   for (U32 i = first; i < U32(mPlayerData->actionCount); i++)
      if (mPlayerData->actionList[i].name && !Platform::stricmp(mPlayerData->actionList[i].name, name))
         return S32(i);
   return -1;
}

bool Player::setArmThread(const char* name)
{
   // The search starts at 1, so the root action at index 0 cannot become the arm pose.
   const S32 action = findAction(name, 1);
   return action >= 0 && setArmThread(U32(action));
}

bool Player::setArmThread(U32 action)
{
   if (!mPlayerData || action >= U32(mPlayerData->actionCount) || !mArmAnimation.thread)
      return false;
   const S32 sequence = mPlayerData->actionList[action].sequence;
   // False also covers an arm that already shows this sequence, so no update is sent for a change
   // that makes no difference.
   if (sequence == -1 || sequence == mArmAnimation.thread->getSequenceIndex())
      return false;
   // Position 0 is only a start: updateLookAnimation places the arm thread from the head pitch.
   mShapeInstance->setSequence(mArmAnimation.thread, sequence, 0.0f);
   noteArmAction(action);
   setMaskBits(ActionMask);
   return true;
}

// Remembers the arm by name because an index means something else in another datablock's list.
// createAnimationThreads reads the name and mArmWasLook: an arm that was only the look action is
// replaced by the new datablock's own look action.
void Player::noteArmAction(U32 action)
{
   mArmAnimation.action = action;
   const bool valid = mPlayerData && action < U32(mPlayerData->actionCount);
   mArmName = valid ? mPlayerData->actionList[action].name : nullptr;
   mArmWasLook = !valid || S32(action) == mPlayerData->lookAction;
}

void Player::pickActionAnimation()
{
   // Outside the move state, or once the player is no longer Enabled, the current action stays, so
   // a landing or a death is not replaced by a movement action.
   if (!mPlayerData || mState != MoveState || mDamageState != Enabled)
      return;
   if (isMounted())
   {
      // Script decides the mounted pose; only the movement actions give way to the root.
      const U32 current = mActionAnimation.action;
      if (current >= 1 && current <= PlayerData::LandAnim)
         setActionThread(PlayerData::RootAnim, true, false, false, false, false, true);
      return;
   }

   U32 action = PlayerData::RootAnim;
   bool forward = true;
   if (mFalling)
      action = PlayerData::FallAnim;
   else if (mContactTimer < ContactTicksForRoot)
   {
      // The action directions are in object space, so the world velocity is rotated into it before
      // they are compared.
      Point3F velocity;
      mWorldToObject.mulV(mVelocity, &velocity);
      F32 best = MinPickSpeed;
      for (U32 i = PlayerData::RunForwardAnim; i <= PlayerData::SideLeftAnim; i++)
      {
         const ActionAnimation& anim = mPlayerData->actionList[i];
         // An action with no ground speed has no usable direction to match and is left out.
         if (anim.sequence == -1 || anim.speed == 0.0f)
            continue;
         // The largest component of the velocity along an action's direction wins. With forward
         // (0,1,0) and side left (-1,0,0), the velocity (1,3,0) gives 3 and -1, so the player runs
         // forward. The comparison is strict, so on an exact diagonal the action earlier in the
         // list stays.
         const F32 d = mDot(velocity, anim.dir);
         if (d > best)
         {
            best = d;
            action = i;
            forward = true;
         }
         else if (i == PlayerData::SideLeftAnim && -d > best)
         {
            // Moving right plays the side action backward.
            best = -d;
            action = i;
            forward = false;
         }
      }
   }

   // The combat versions are looked up by name. When the list has none, setActionThread returns
   // false and the ordinary action chosen above is used.
   if (mInCombat)
   {
      if (action == PlayerData::RootAnim && setActionThread("comRoot", false, false, false, true))
         return;
      if (action == PlayerData::RunForwardAnim && setActionThread("comRun", false, false, false, true))
         return;
   }
   setActionThread(action, forward, false, false, false, false, true);
}

// Runs in a fixed order: note whether the action has ended, play the footsteps, count the delays,
// pick the next action, then set the playback rate. The rate comes last so that it applies to an
// action picked in the same tick.
void Player::updateAnimation()
{
   if (!mPlayerData)
      return;
   // This is a reference, so after pickActionAnimation the code below sees the new action and
   // direction.
   ActionAnimationState& anim = mActionAnimation;
   if (anim.action != PlayerData::NullAnimation && anim.thread)
   {
      const F32 pos = anim.thread->isInTransition() ? anim.thread->getTransitionPos() : anim.thread->getPos();
      anim.atEnd = anim.forward ? pos == 1.0f : pos == 0.0f;
   }

   if (isGhost())
      updateFootsteps();

   // While this count runs, the action's own delay stands still and the pose is kept. Mounting
   // ends the count at once.
   if (mSittingDelay != 0)
      mSittingDelay = isMounted() ? 0 : mSittingDelay - 1;

   // Without an action the pick is immediate. Otherwise a new action's delay of 4 goes 3, 2, 1, 0
   // and the pick comes on the fourth tick. From then on the delay stays at or below 0, so every
   // eligible tick picks again until another action sets it back to 4.
   bool pick = anim.action == PlayerData::NullAnimation;
   if (!pick && (!anim.waitForEnd || anim.atEnd) && !anim.holdAtEnd)
   {
      if (mSittingDelay == 0)
         anim.delayTicks--;
      pick = anim.delayTicks <= 0;
   }
   if (pick)
   {
      const U32 action = anim.action;
      // On the server, an action beyond the eight movement actions asks script before it gives
      // way. A false result keeps it and also leaves its playback rate alone; the question comes
      // again on the next tick, as the delay has still run out.
      if (isServerObject() && action >= PlayerData::NumTableActionAnims && action != PlayerData::NullAnimation &&
          !scriptCallback("animationDone"))
         return;
      pickActionAnimation();
   }

   // The playback rate follows the speed along the action's direction.
   if (anim.action == PlayerData::LandAnim || anim.action == PlayerData::NullAnimation || !anim.thread ||
       (mLockFlags & LockScriptAnimation))
      return;
   // The landing action does not get this far, so the slower backward playback set by
   // reverseLandAnimation is not overwritten.
   const ActionAnimation& data = mPlayerData->actionList[anim.action];
   F32 scale = 1.0f;
   if (data.velocityScale && data.speed != 0.0f)
   {
      Point3F velocity;
      mWorldToObject.mulV(mVelocity, &velocity);
      // The rate matches the feet to the ground: moving at 5 with an action made for 4 plays at
      // 1.25, while 8 would give 2 and is cut to maxTimeScale (1.5 by default). Standing still
      // gives 0.
      scale = getMin(mFabs(mDot(velocity, data.dir)) / data.speed, mPlayerData->maxTimeScale);
   }
   anim.thread->setScale(anim.forward ? scale : -scale);
}

bool Player::inDeathAnim() const
{
   // A script animation started without its flag hides the death action beneath it, which also
   // makes updateDeathOffsets drop the settling state.
   if ((mLockFlags & LockScriptAnimation) && !(mLockFlags & LockScriptFlag))
      return false;
   // The bound also rejects NullAnimation, because a list has at most 511 entries and 511 is then
   // out of range.
   if (!mPlayerData || !mActionAnimation.thread || mActionAnimation.action >= U32(mPlayerData->actionCount))
      return false;
   return mPlayerData->actionList[mActionAnimation.action].death;
}

bool Player::isSitting() const
{
   if (!mPlayerData || mActionAnimation.action >= U32(mPlayerData->actionCount))
      return false;
   const char* name = mPlayerData->actionList[mActionAnimation.action].name;
   return name && (!Platform::stricmp(name, "Sitting") || !Platform::stricmp(name, "Scoutroot"));
}

void Player::advanceAnimation(F32 seconds)
{
   if (!mShapeInstance)
      return;
   // The server normally leaves the action thread where it is and spends time only on actions that
   // asked for it.
   if (mActionAnimation.thread && (isGhost() || mActionAnimation.animateOnServer))
      mShapeInstance->advanceThreadTime(mActionAnimation.thread, seconds);
   // The recoil thread rests at scale 0, so this moves nothing until onImageRecoil sets the scale
   // to 1.
   if (mRecoilThread)
      mShapeInstance->advanceThreadTime(mRecoilThread, seconds);
   if (!isGhost())
      return;
   for (const ScriptAnimation& layered : mScriptAnimations)
      if (layered.thread)
         mShapeInstance->advanceThreadTime(layered.thread, seconds);
   // The node states must be set before animate() below, which builds the pose from them.
   updateNodeMasks(getControllingClient() != nullptr && isFirstPerson());
   // A body not drawn in the last frame skips the costly pose: at frame 100 one last drawn in 99
   // is animated and one last drawn in 98 is not. Its threads have already advanced, so the pose
   // is current when it comes into view again.
   if (getLastRenderFrame() + 1 < getRenderFrameCounter())
      return;
   mShapeInstance->animate();
}

void Player::updateNodeMasks(bool active)
{
   if (!mPlayerData || !mShapeInstance)
      return;
   // A first-person action takes the nodes back from code, since its own motion has to show in
   // them.
   const U32 state = active && !mActionAnimation.firstPerson ? CodeDrivenNodeState : 0u;
   for (S32 node : mPlayerData->skeletonNode)
      if (node != -1)
         mShapeInstance->setNodeAnimationState(node, state);
}

// The slot and the kind of recoil make no difference: the one recoil thread is rewound and
// released from its resting scale of 0. The server has no such thread and returns.
void Player::onImageRecoil(U32, ShapeBaseImageData::StateData::RecoilState)
{
   if (!mRecoilThread)
      return;
   mShapeInstance->setThreadPos(mRecoilThread, 0.0f);
   mRecoilThread->setScale(1.0f);
}

// Poses are positions, not playback: the arm and head threads have scale 0, and their place in the
// sequence is set here from the look angles.
void Player::updateLookAnimation()
{
   if (!mShapeInstance || !mPlayerData)
      return;
   F32 arm, head, side;
   if (mLookOverride)
   {
      arm = mLookOverridePos[0];
      head = mLookOverridePos[1];
      side = mLookOverridePos[2];
   }
   else
   {
      // A pitch of 40 degrees gives (40 + 80) / 160 = 0.75; beyond 80 degrees either way the pose
      // stays at its end.
      head = mClampF((mHead.x + LookPoseHalfRange) / LookPoseRange, 0.0f, 1.0f);
      // While the player controls another object, the head still follows the look but the arm
      // stays centred.
      arm = getControlObject() ? 0.5f : head;
      // The free-look yaw is spread over maxLookAngle to each side: with the default 1.4, a yaw of
      // 0.7 gives 2.1 / 2.8 = 0.75. A range of 0 would divide by zero, so it takes the centre.
      const F32 range = 2.0f * mPlayerData->maxLookAngle;
      side = range > 0.0f ? mClampF((mHead.z + mPlayerData->maxLookAngle) / range, 0.0f, 1.0f) : 0.5f;
   }
   if (mArmAnimation.thread)
      mShapeInstance->setThreadPos(mArmAnimation.thread, arm);
   if (mHeadVThread)
      mShapeInstance->setThreadPos(mHeadVThread, head);
   if (mHeadHThread)
      mShapeInstance->setThreadPos(mHeadHThread, side);
}

// ---- Footsteps and landings (client) -------------------------------------------------------------------------

namespace
{
/// The material property of a terrain point (its dominant material's), or null.
const MaterialPropertyMap::MapEntry* terrainProperty(const TerrainBlock& terrain, const Point3F& point)
{
   MaterialPropertyMap* properties = nullptr;
   if (!Sim::findObject("MaterialPropertyMap", properties))
      return nullptr;
   return properties->getMapEntryFromIndex(terrain.getDominantMaterial(point));
}

/// The surface sound type of a terrain point, -1 for none (or for no terrain block).
S32 terrainSoundType(SceneObject* object, const Point3F& point)
{
   const TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(object);
   const MaterialPropertyMap::MapEntry* property = terrain ? terrainProperty(*terrain, point) : nullptr;
   return property ? property->sound : -1;
}

/// The surface sound type of an interior's hit material (an interior ray gives its property
/// index), 0 for none.
S32 interiorSoundType(const RayInfo& hit)
{
   MaterialPropertyMap* properties = nullptr;
   if (!Sim::findObject("MaterialPropertyMap", properties))
      return 0;
   const MaterialPropertyMap::MapEntry* entry = properties->getMapEntryFromIndex(S32(hit.material));
   // No entry counts as 0 here, which playFootstepSound plays as soft, while the -1 of a terrain
   // point without a property plays as hard.
   return entry && entry->sound >= 0 ? entry->sound : 0;
}

/// The puff is no higher above the foot's ground than half the footstep ray.
const F32 FootPuffMaxRayFraction = 0.5f;
} // namespace

void Player::updateFootsteps()
{
   if (!mShapeInstance)
      return;
   const bool left = mShapeInstance->getTriggerState(1);
   const bool right = mShapeInstance->getTriggerState(2);
   // The events are updated before the switch test, so steps are still reported while all the
   // footstep effects are held off.
   updateClientEvents(left, right);
   if ((!left && !right) || mAllFootSwitches)
      return;

   const MatrixF& transform = getRenderTransform();
   Point3F foot;
   // The foot is decalOffset to the side of the drawn position. When both triggers are set in the
   // same tick, only the left foot is handled.
   transform.mulP(Point3F(left ? -mPlayerData->decalOffset : mPlayerData->decalOffset, 0.0f, 0.0f), &foot);
   const Point3F up(0.0f, 0.0f, FootRayAbove);
   const Point3F down(0.0f, 0.0f, FootRayBelow);
   RayInfo hit;
   if (!gClientContainer.castRay(foot + up, foot - down, FootRayMask, &hit) || !hit.object)
      return;

   // The type bits find the surface; only a real terrain block or interior takes footprints
   // and dust.
   TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(hit.object);
   const bool printable = terrain || dynamic_cast<InteriorInstance*>(hit.object);
   // Index 0 means clean feet and 1 to 7 choose a decal; an index whose decal is not set falls
   // back to the ordinary footprint. The FootDecals switch does not apply to this print.
   if (printable && mDirtyFeet > 0 && mDirtyFeet < S32(PlayerData::NumDecals))
      addFootprint(hit, mPlayerData->decalData[mDirtyFeet] ? mPlayerData->decalData[mDirtyFeet]
                                                           : mPlayerData->decalData[PlayerData::FootprintDecal]);

   const U32 type = hit.object->getType();
   // Surfaces are 0 soft, 1 hard, 2 metal and 3 snow, in the order of the table in
   // playFootstepSound.
   S32 sound = 0;
   if (type & TerrainObjectType)
   {
      const MaterialPropertyMap::MapEntry* property = terrain ? terrainProperty(*terrain, hit.point) : nullptr;
      sound = property ? property->sound : -1;
      // The ray is 2.01 long and starts 0.01 above the foot, so half of it allows ground up to
      // 0.995 below the foot. Any water coverage stops the dust.
      if (property && mFootSwitch[FootDust] == 0 && hit.t <= FootPuffMaxRayFraction && mWaterCoverage == 0.0f)
         addFootPuff(hit.point, property->color);
      if (terrain && mFootSwitch[FootDecals] == 0)
         addFootprint(hit, mPlayerData->decalData[PlayerData::FootprintDecal]);
   }
   else if (type & VehicleObjectType)
      sound = 2;
   else if (type & InteriorObjectType)
      sound = interiorSoundType(hit);
   playFootstepSound(left, sound);
}

void Player::addFootprint(const RayInfo& hit, DecalData* decal)
{
   if (!decal || !gFxDecalManager)
      return;
   Point3F forward;
   // Column 1 of the transform is the body's forward axis.
   getRenderTransform().getColumn(1, &forward);
   gFxDecalManager->addDecal(hit.point, forward, hit.normal, getScale(), decal);
}

void Player::addFootPuff(const Point3F& point, const ColorF (&groundColors)[2])
{
   if (!mPlayerData->footPuffEmitter)
      return;
   ParticleEmitter* emitter = new ParticleEmitter;
   ColorF colors[ParticleEmitter::KeyCount];
   colors[0] = groundColors[0];
   colors[1] = groundColors[1];
   // Only the first two colour keys come from the ground; the rest are fully transparent, so the
   // dust fades out.
   for (U32 i = 2; i < ParticleEmitter::KeyCount; i++)
      colors[i].set(1.0f, 1.0f, 1.0f, 0.0f);
   emitter->setColors(colors);
   emitter->onNewDataBlock(mPlayerData->footPuffEmitter);
   // An emitter that fails to register is still owned here and must be deleted by hand. A
   // registered one removes itself after its single burst through setDeleteWhenEmpty.
   if (!emitter->registerObject())
   {
      Con::warnf("Could not register emitter for particle of class: %s", mPlayerData->getName());
      delete emitter;
      return;
   }
   emitter->emitParticleBurst(point, Point3F(0.0f, 0.0f, 1.0f), mPlayerData->footPuffRadius,
                              Point3F(0.0f, 0.0f, 0.0f), mPlayerData->footPuffNumParts);
   emitter->setDeleteWhenEmpty();
}

void Player::playFootstepSound(bool leftFoot, S32 surface)
{
   if (mFootSwitch[FootSounds] > 0 || !mPlayerData)
      return;
   const MatrixF& at = getTransform();
   // Water takes the place of the surface sound. With the default footSplashHeight of 0.1, a
   // coverage of 0.05 is a shallow splash and 0.5 is wading; at full coverage only the left foot
   // sounds, once per stride.
   if (mWaterCoverage != 0.0f)
   {
      if (mWaterCoverage < mPlayerData->footSplashHeight)
         alxPlay(mPlayerData->sound[PlayerData::FootShallowSplash], &at);
      else if (mWaterCoverage < 1.0f)
         alxPlay(mPlayerData->sound[PlayerData::FootWading], &at);
      else if (leftFoot)
      {
         alxPlay(mPlayerData->sound[PlayerData::FootUnderWater], &at);
         alxPlay(mPlayerData->sound[PlayerData::FootBubbles], &at);
      }
      return;
   }
   const U32 kinds[] = {PlayerData::FootSoft, PlayerData::FootHard, PlayerData::FootMetal, PlayerData::FootSnow};
   // A surface outside 0 to 3, including the -1 for none, plays as hard.
   const U32 kind = surface >= 0 && surface <= 3 ? kinds[surface] : U32(PlayerData::FootHard);
   alxPlay(mPlayerData->sound[kind], &at);
}

void Player::playImpactSound()
{
   // Cleared before the tests, so a landing in water or without ground below is used up silently
   // and not tried again later.
   mImpactSound = 0;
   if (!mPlayerData || mWaterCoverage != 0.0f)
      return;
   Point3F point;
   getTransform().mulP(Point3F(mPlayerData->decalOffset, 0.0f, 0.0f), &point);
   RayInfo hit;
   const Point3F up(0.0f, 0.0f, FootRayAbove);
   const Point3F down(0.0f, 0.0f, FootRayBelow);
   if (!gClientContainer.castRay(point + up, point - down, FootRayMask, &hit) || !hit.object)
      return;
   // An interior keeps this hard default; unlike a footstep, a landing does not look up the
   // interior's material.
   S32 surface = 1;
   const U32 type = hit.object->getType();
   if (type & TerrainObjectType)
      surface = terrainSoundType(hit.object, hit.point);
   else if (type & VehicleObjectType)
      surface = 2;
   if (surface < 0 || surface > 3)
      surface = 1;
   const U32 kinds[] = {PlayerData::ImpactSoft, PlayerData::ImpactHard, PlayerData::ImpactMetal,
                        PlayerData::ImpactSnow};
   alxPlay(mPlayerData->sound[kinds[surface]], &getTransform());
}

// ---- Death -----------------------------------------------------------------------------------------------------

void Player::updateDeathOffsets()
{
   // Adds up the ground motion of the death action between the last position seen and the current
   // one, so lastPos may move on only after deltaGround has used it. Outside a death action
   // everything resets, and the next body starts level and without sink.
   if (inDeathAnim() && mActionAnimation.thread && mShapeInstance)
   {
      const F32 pos = mActionAnimation.thread->getPos();
      MatrixF ground;
      mShapeInstance->deltaGround(mActionAnimation.thread, mDeath.lastPos, pos, ground);
      mDeath.posAdd += ground.getPosition();
      mDeath.lastPos = pos;
   }
   else
      mDeath = DeathState();
}

bool Player::settleDeadBody(F32 fraction, const Point3F& position, F32 yaw, F32 radius, MatrixF* out)
{
   // A negative fraction is the tick: a whole 0.032 s step whose result is stored at the end. From
   // 0 up it is a render call, which works out a part of the step and stores nothing, so drawing
   // more often does not settle the body faster.
   const F32 step = fraction < 0.0f ? 0.032f : fraction * 0.032f;
   RayInfo hit;
   if (!gClientContainer.castRay(position + Point3F(0.0f, 0.0f, 0.1f), position - Point3F(0.0f, 0.0f, 4.0f),
                                 SettleRayMask, &hit))
      return false;

   // On a level spot, three rays at the corners of the footprint find the slope it rests on.
   Point3F normal = hit.normal;
   bool onThreePoints = false;
   // Above 0.995 the ground under the centre is within about 6 degrees of level, but the body may
   // still lie across uneven ground, so the corners are sampled too.
   if (normal.z > 0.995f)
   {
      const Point2F corners[3] = {{position.x - radius, position.y - radius},
                                  {position.x + radius, position.y - radius},
                                  {position.x - radius, position.y + radius}};
      Point3F points[3];
      bool all = true;
      for (U32 i = 0; i < 3 && all; i++)
      {
         RayInfo corner;
         // All three rays must hit; one miss ends the loop and the centre's normal is kept.
         all = gClientContainer.castRay(Point3F(corners[i].x, corners[i].y, position.z + 1.0f),
                                        Point3F(corners[i].x, corners[i].y, position.z - 4.0f), SettleRayMask,
                                        &corner);
         points[i] = corner.point;
      }
      if (all)
      {
         // The order of the corners makes the normal point up: at radius 0.5 on flat ground the
         // edges (1,0,0) and (-1,1,0) give (0,0,1). A radius of 0 gives no area, and the centre's
         // normal stays.
         Point3F slope = mCross(points[1] - points[0], points[2] - points[1]);
         if (slope.lenSquared() > 0.0f)
         {
            slope.normalize();
            normal = slope;
            onThreePoints = true;
         }
      }
   }

   // Each component turns by at most 0.25 * 0.032 = 0.008 per tick, so the body tips over
   // gradually instead of snapping to the slope.
   const Point3F moved = approach(mDeath.curNormal, normal, step * 0.25f);
   // A normal with every component within 0.01 of zero has no reliable direction to normalize. The
   // next test also rejects ground 2.2 or more away and nearly vertical surfaces, which keeps the
   // division by normal.z below from blowing up. A refusal leaves both out and the stored state as
   // they were.
   const bool zero = moved.x * moved.x <= 0.0001f && moved.y * moved.y <= 0.0001f && moved.z * moved.z <= 0.0001f;
   if (mFabs(position.z - hit.point.z) >= 2.2f || zero || normal.z <= 0.01f)
      return false;

   Point3F up = moved;
   up.normalize();
   Point3F forward;
   MatrixF(Point3F(0.0f, 0.0f, yaw)).getColumn(1, &forward);
   // The axes are rebuilt around the new up so that they stay perpendicular: x from the yaw's
   // forward and up, then y from up and x. The body keeps its heading but lies along the slope.
   Point3F xAxis = mCross(forward, up);
   xAxis.normalize();
   const Point3F yAxis = mCross(up, xAxis);
   out->identity();
   out->setColumn(0, xAxis);
   out->setColumn(1, yAxis);
   out->setColumn(2, up);

   // This is radius times the tangent of the slope: at 45 degrees a radius of 0.5 sinks the body
   // by 0.5, or by 0.25 when the slope came from the three corners.
   F32 sink = radius * mSqrt(normal.x * normal.x + normal.y * normal.y) / normal.z;
   if (onThreePoints)
      sink *= 0.5f;
   // The sink changes by at most 0.15 * 0.032 = 0.0048 per tick.
   const F32 curSink = approach(mDeath.curSink, sink, step * 0.15f);
   out->setPosition(Point3F(position.x, position.y, position.z - curSink));
   if (fraction < 0.0f)
   {
      // The normalized direction is stored, so the next step starts from a unit vector.
      mDeath.curNormal = up;
      mDeath.curSink = curSink;
   }
   return true;
}

// ---- Threads of a new datablock ------------------------------------------------------------------------------

void Player::createAnimationThreads(const PlayerData*)
{
   // The old instance went with its threads.
   const U32 previousArm = mArmAnimation.action;
   // The pointers are cleared before the early return below, because the other methods test them
   // for null and would otherwise use threads that no longer exist.
   mArmAnimation.thread = nullptr;
   mHeadVThread = nullptr;
   mHeadHThread = nullptr;
   mRecoilThread = nullptr;
   mActionAnimation.thread = nullptr;
   mScriptAnimations.clear();
   TSShape* shape = getShape();
   if (!mShapeInstance || !mPlayerData || !shape)
      return;

   const auto addPoseThread = [this](S32 sequence) -> TSThread* {
      TSThread* thread = mShapeInstance->addThread();
      if (thread)
      {
         mShapeInstance->setSequence(thread, sequence, 0.0f);
         // Scale 0 keeps the thread wherever it is placed, however much time is added to it.
         thread->setScale(0.0f);
      }
      return thread;
   };

   // A lookAction of 0 means that the datablock has no arm pose, and the arm thread stays null.
   if (mPlayerData->lookAction != 0)
   {
      // The arm keeps its pose across datablocks: the same name, else the same index.
      U32 arm = U32(mPlayerData->lookAction);
      if (mArmName && !mArmWasLook)
      {
         const S32 byName = findAction(mArmName, 0);
         if (byName >= 0)
            arm = U32(byName);
         else if (previousArm < U32(mPlayerData->actionCount))
            arm = previousArm;
      }
      // The kept arm may have no sequence in this shape; the look action then replaces it.
      if (mPlayerData->actionList[arm].sequence == -1)
         arm = U32(mPlayerData->lookAction);
      mArmAnimation.thread = addPoseThread(mPlayerData->actionList[arm].sequence);
      // Records the arm really in use, so the next datablock change starts from it.
      noteArmAction(arm);
   }
   const S32 head = shape->findSequenceByName("head");
   if (head >= 0)
      mHeadVThread = addPoseThread(head);
   const S32 headSide = shape->findSequenceByName("headside");
   if (headSide >= 0)
      mHeadHThread = addPoseThread(headSide);
   if (isGhost())
      for (S32 recoil : mPlayerData->recoilSequence)
         if (recoil >= 0)
            mRecoilThread = addPoseThread(recoil);
   mActionAnimation.thread = mShapeInstance->addThread();
   // With no current action, updateAnimation picks one on its next run without waiting, and
   // setActionThread does not mistake the picked action for one already playing.
   mActionAnimation.action = PlayerData::NullAnimation;
   // The server hands the skeleton nodes to code from the start; a ghost begins with them animated
   // and decides again in each advanceAnimation.
   updateNodeMasks(!isGhost());
}

const char* Player::getActionAnimationName() const
{
   const TSShape* shape = getShape();
   if (!mActionAnimation.thread || !shape || mActionAnimation.action == PlayerData::NullAnimation)
      return "";
   // The name comes from the sequence on the thread, not from the action list, so it can differ
   // from the action's own name.
   const S32 sequence = mActionAnimation.thread->getSequenceIndex();
   if (sequence < 0 || U32(sequence) >= shape->sequences.size())
      return "";
   return shape->getName(shape->sequences[U32(sequence)].nameIndex);
}
