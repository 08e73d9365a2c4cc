// Player: the tick and the move (view, running, jumping, gravity, resistance, buoyancy, drag),
// the recover state after a hard landing, and the liquid callbacks.
#include "game/player.h"

#include "audio/audio.h"
#include "console/console.h"
#include "console/simManager.h"
#include "game/gameConnection.h"
#include "game/main.h"
#include "game/processList.h"
#include "math/mMathFn.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cmath>
#include <cstdio>

namespace
{
// Runs one simulation tick of the player and turns its move into velocity. processTick settles
// which move applies (client, AI, predicted or neutral), then runs updateState, updateMove and
// updatePos in that order, so velocity is final before the position changes. mDelta links the tick
// to drawing: it holds the newest pose plus vectors back to the previous one, and
// interpolateBetweenTicks blends the two. A warp in progress replaces the whole movement part of a
// tick. Script callbacks and nested ticks can delete the player, so self is tested again after
// them.
constexpr F32 TickSec = F32(ProcessList::TickMs) / 1000.0f;
// Added on top of the cancelled gravity so that the player leaves the surface by a hair instead of
// pressing into it.
constexpr F32 ContactPush = 0.002f;
constexpr F32 ZeroTest = 0.0001f;
constexpr F32 UnderwaterCoverage = 0.9f;
constexpr F32 SpeedBiasEasing = 0.1f;
constexpr F32 HeadRecentreDeadZone = 0.01f;
constexpr F32 StandJumpSpeed = 0.5f;
constexpr F32 FallingSpeed = -10.0f;
constexpr F32 RecoverSpeedSquared = 1.69f;
constexpr F32 Pi = F32(M_PI);
constexpr F32 TwoPi = F32(2.0 * M_PI);

// The limit applies to squares, so each axis may reach 0.01 and still count as zero.
bool isZero(const Point3F& v)
{
   return v.x * v.x <= ZeroTest && v.y * v.y <= ZeroTest && v.z * v.z <= ZeroTest;
}

/// The angle wrapped into -pi..pi.
F32 wrapPi(F32 angle)
{
   while (angle > Pi)
      angle -= TwoPi;
   while (angle < -Pi)
      angle += TwoPi;
   return angle;
}

F32 clampAxis(F32 value)
{
   return value > 1.0f ? 1.0f : (value < -1.0f ? -1.0f : value);
}
} // namespace

bool Player::getAIMove(Move*)
{
   return false;
}

// mJumpDelay runs down in updateMove while a jump surface is touched. The contact limit lets a
// jump start a few ticks after leaving the surface, and a jump sets the counter to the limit to
// rule out a second one in the air.
bool Player::canJump() const
{
   return mState == MoveState && mDamageState == Enabled && !isMounted() && mJumpDelay == 0 && mPlayerData &&
          mEnergy >= mPlayerData->minJumpEnergy && mJumpSurfaceLastContact < MaxJumpSurfaceContact;
}

// The order of the tests decides the answer: a dead player on a mount reports "Dead", and a
// mounted one in recovery reports "Mounted".
const char* Player::getStateName() const
{
   if (mDamageState != Enabled)
      return "Dead";
   if (isMounted())
      return "Mounted";
   if (mState == RecoverState)
      return "Recover";
   return "Move";
}

// Entering the current state again does nothing, so a second hard landing does not restart a
// recovery. Before registration only the state is stored, and onAdd enters it again to start the
// landing.
void Player::setState(ActionState state, U32 recoverTicks)
{
   if (state == mState)
      return;
   if (isProperlyAdded() && state == RecoverState)
   {
      mRecoverTicks = recoverTicks;
      // The way back up runs at a quarter of the speed and so needs four times the ticks: 8 ticks
      // down give 32 up.
      mReversePending = U32(F32(recoverTicks) / 0.25f);
      setActionThread(PlayerData::LandAnim, true, false, true, true);
   }
   mState = state;
}

// Recovery has two phases, both counted in mRecoverTicks. With 2 recover ticks, two calls count
// down, the third starts the reversed landing with 8 ticks, eight more count those down, and the
// twelfth returns to MoveState.
void Player::updateState()
{
   if (mState != RecoverState)
      return;
   // The value before the decrement is tested, so the tick that reaches zero is still spent
   // recovering.
   const U32 ticks = mRecoverTicks;
   if (mRecoverTicks > 0)
      mRecoverTicks--;
   if (ticks == 0)
   {
      if (mReversePending != 0)
      {
         // The landing plays back up at a quarter of its speed before the player moves again.
         mRecoverTicks = mReversePending;
         reverseLandAnimation();
         mReversePending = 0;
      }
      else
         setState(MoveState);
   }
   else if (mReversePending == 0 && mVelocity.lenSquared() > RecoverSpeedSquared)
   {
      // Once the player is getting up, a speed above 1.3 (1.69 squared) ends the recovery early,
      // so it does not slide along in the landing pose.
      mActionAnimation.waitForEnd = false;
      setState(MoveState);
   }
}

void Player::processTick(const Move* move)
{
   if (isHidden())
      return;
   // This pointer becomes null when the player is deleted, which makes it possible to notice a
   // deletion from inside the player's own tick.
   SimObjectPtr<Player> self(this);
   const bool server = isServerObject();

   Move aiMove;
   if (!move && server && getAIMove(&aiMove))
   {
      // An AI's callbacks may have deleted the player.
      if (!self.getObject() || !isAlive())
         return;
      aiMove.x = clampAxis(aiMove.x);
      aiMove.y = clampAxis(aiMove.y);
      aiMove.z = clampAxis(aiMove.z);
      move = &aiMove;
   }

   // A controlled object ticks with the move; the player keeps a neutral one of its own.
   Move ownMove = NullMove;
   if (ShapeBase* control = mControlObject)
   {
      if (move)
      {
         Move controlMove = *move;
         if (isMounted())
         {
            // The jump trigger of a mounted player means dismount. updateMove handles it here, so
            // the controlled object must not see it as well.
            ownMove.trigger[2] = move->trigger[2];
            controlMove.trigger[2] = false;
         }
         if (move->freeLook)
         {
            // In free look the angles turn the player's head, and the controlled object gets zero
            // angles so that it holds its course.
            ownMove.yaw = move->yaw;
            ownMove.pitch = move->pitch;
            ownMove.roll = move->roll;
            controlMove.freeLook = true;
            controlMove.yaw = controlMove.pitch = controlMove.roll = 0.0f;
         }
         // A dead player still ticks its controlled object, but with a neutral move, so held keys
         // no longer steer it.
         control->processTick(mDamageState == Enabled ? &controlMove : &NullMove);
         move = &ownMove;
      }
      else
         control->processTick(nullptr);
      if (!self.getObject() || !isAlive())
         return;
   }

   Parent::processTick(move);
   if (!self.getObject() || !isAlive())
      return;

   if (server)
   {
      mAnimFlags = 0;
      if (move)
      {
         U32 bits = 0;
         for (U32 i = 0; i < U32(Move::MaxTriggerKeys); i++)
            if (move->trigger[i])
               bits |= 1u << i;
         // Keeps the triggers that are down now and were up before: with 0001 held last tick and
         // 0101 now, pressed is 0100. A held key therefore raises its flag once.
         const U32 pressed = bits & ~mTriggerBits;
         if (pressed)
         {
            mAnimFlags |= pressed;
            setMaskBits(AnimFlagsMask);
         }
         mTriggerBits = bits;
      }
   }

   // While a correction is being spread over ticks, normal movement would fight it, so the tick
   // ends here.
   if (mDelta.warpTicks > 0)
   {
      updateWarp();
      return;
   }

   if (!move)
   {
      // A ghost without a move spends one unit of the budget that unpackUpdate refills with each
      // movement update. When it is used up the player stands still instead of drifting further
      // from the server.
      if (isGhost())
      {
         // Prediction with the last move, while the budget lasts.
         if (mDelta.predictionCount-- <= 0)
            return;
         move = &mDelta.move;
      }
      else
         move = &NullMove;
   }

   if (server)
      advanceAnimation(TickSec);

   // A ghost nobody controls here is simulated only if it was drawn in the current or the previous
   // frame, which saves the collision work for players out of view.
   if (server || getControllingClient() || getLastRenderFrame() + 1 >= getRenderFrameCounter())
   {
      updateWorkingCollisionSet();
      // Comes before updateMove so that a recovery ending in this tick already lets the same
      // tick's move through.
      updateState();
      updateMove(move);
      if (!self.getObject() || !isAlive())
         return;
      updateLookAnimation();
      updateDeathOffsets();
      updatePos();
      if (!self.getObject() || !isAlive())
         return;
   }

   if (server)
   {
      updateAnimation();
      if (!self.getObject() || !isAlive())
         return;
      updateNodeMasks(true);
   }
}

void Player::updateMove(const Move* newMove)
{
   // For a ghost without a controlling client the velocity stays as the server last sent it, and
   // updatePos goes on with that.
   if (isGhost() && !getControllingClient())
      return;
   SimObjectPtr<Player> self(this);
   PlayerData* data = mPlayerData;
   // The caller may pass the shared NullMove or mDelta.move, so clamping and overriding work on a
   // copy.
   Move moveCopy = *newMove;
   // Moves from the wire are clamped when unpacked; AI, C++ and overridden moves here.
   moveCopy.x = clampAxis(moveCopy.x);
   moveCopy.y = clampAxis(moveCopy.y);
   moveCopy.z = clampAxis(moveCopy.z);
   // Operation 0 adds, 1 multiplies and 2 replaces; from 3 up the override is ignored. The second
   // clamp is needed because 0.8 + 0.5 would otherwise ask for more than full speed.
   if (mMoveOverride && mMoveOverrideOp < 3)
   {
      if (mMoveOverrideOp == 0)
      {
         moveCopy.x += mMoveOverrideVector.x;
         moveCopy.y += mMoveOverrideVector.y;
         moveCopy.z += mMoveOverrideVector.z;
      }
      else if (mMoveOverrideOp == 1)
      {
         moveCopy.x *= mMoveOverrideVector.x;
         moveCopy.y *= mMoveOverrideVector.y;
         moveCopy.z *= mMoveOverrideVector.z;
      }
      else
      {
         moveCopy.x = mMoveOverrideVector.x;
         moveCopy.y = mMoveOverrideVector.y;
         moveCopy.z = mMoveOverrideVector.z;
      }
      moveCopy.x = clampAxis(moveCopy.x);
      moveCopy.y = clampAxis(moveCopy.y);
      moveCopy.z = clampAxis(moveCopy.z);
   }
   const Move* move = &moveCopy;
   // Stored after the override, since packUpdate sends this move to the ghosts.
   mDelta.move = *move;

   if (mDamageState == Enabled)
   {
      setImageTriggerState(0, move->trigger[0]);
      setImageTriggerState(1, move->trigger[1]);
   }

   // ---- View ----
   if (mDamageState == Enabled)
   {
      const F32 prevRotZ = mRot.z;
      const Point3F oldHead = mHead;

      F32 p = move->pitch;
      // Angles above pi stand for turns the other way: 6.0 becomes about -0.28.
      if (p > Pi)
         p -= TwoPi;
      mHead.x = mClampF(mHead.x + p, data->minLookAngle, data->maxLookAngle);

      F32 y = move->yaw;
      if (mTranquilized > 0.0f)
         y += mTranquilized * std::cos(F32(Sim::getCurrentTime()) / 600.0f);
      if (y > Pi)
         y -= TwoPi;

      GameConnection* connection = getControllingClient();
      // Free look is granted on mount node 0 or to a client in third person. Otherwise the yaw
      // turns the body even if the flag is set.
      const bool freeLook = move->freeLook && ((isMounted() && getMountNode() == 0) ||
                                               (connection && !connection->isFirstPerson()));
      if (freeLook)
      {
         mHead.z = mClampF(mHead.z + y, -data->maxFreelookAngle, data->maxFreelookAngle);
      }
      else
      {
         // The body takes the yaw, and the head gives back a fifth of its offset per tick: 1.0,
         // 0.8, 0.64. An offset of 4.0 is past pi, so it grows towards a full turn instead, by
         // 2.28 / 5. Below 0.01 it is left as it is.
         mRot.z += y;
         // The free-look yaw returns to straight ahead along the shorter way.
         const F32 v = std::fmod(mHead.z, TwoPi);
         F32 w = -v;
         if (v >= Pi)
            w = TwoPi - v;
         else if (v <= -Pi)
            w = -TwoPi - v;
         if (std::fabs(w) < HeadRecentreDeadZone)
            w = 0.0f;
         mHead.z += w / 5.0f;
         if (mControlObject)
            mHead.x *= 0.5f;
      }
      // Brings the yaw into 0 up to but not including two pi, the range packUpdate needs for its
      // fraction: -0.5 becomes about 5.78. The last test catches rounding that lands on the upper
      // end.
      if (mRot.z < 0.0f)
         mRot.z += TwoPi * std::ceil(-mRot.z / TwoPi);
      else if (mRot.z >= TwoPi)
         mRot.z -= TwoPi * std::floor(mRot.z / TwoPi);
      if (mRot.z >= TwoPi || mRot.z < 0.0f)
         mRot.z = 0.0f;

      mDelta.rot = mRot;
      mDelta.rotVec.x = mDelta.rotVec.y = 0.0f;
      // Points from the new yaw back to the old one. Without the wrap, turning from 6.2 to 0.1
      // would be drawn as nearly a full turn instead of -0.18.
      mDelta.rotVec.z = wrapPi(prevRotZ - mRot.z);
      mDelta.head = mHead;
      mDelta.headVec = oldHead - mHead;
   }

   // ---- Input ----
   const MatrixF zRot(Point3F(0.0f, 0.0f, mRot.z));
   Point3F moveVec(0.0f, 0.0f, 0.0f);
   F32 maxSpeed = 0.0f;
   // Bit 0x2 of the lock flags stops running here and jumping below. moveVec then stays zero, so
   // the ground code brakes the player.
   if (mState == MoveState && mDamageState == Enabled && !(mLockFlags & 0x2))
   {
      Point3F xAxis, yAxis;
      zRot.getColumn(0, &xAxis);
      zRot.getColumn(1, &yAxis);
      moveVec = xAxis * move->x + yAxis * move->y;
      const bool under = mWaterCoverage >= UnderwaterCoverage;
      const F32 side = under ? data->maxUnderwaterSideSpeed : data->maxSideSpeed;
      const F32 forward = under ? data->maxUnderwaterForwardSpeed : data->maxForwardSpeed;
      const F32 backward = under ? data->maxUnderwaterBackwardSpeed : data->maxBackwardSpeed;
      // The larger of the two axis speeds counts, not their sum: with side 5 and forward 10, full
      // diagonal input gives 10. The direction comes from moveVec alone.
      maxSpeed = std::fabs(move->x) * side;
      const F32 along = std::fabs(move->y) * (move->y > 0.0f ? forward : backward);
      if (along > maxSpeed)
         maxSpeed = along;
   }
   // Covers a tenth of the remaining gap per tick: from 1 towards 2 it goes 1.1, 1.19 and so on.
   mSpeedBias += (mSpeedBiasTarget - mSpeedBias) * SpeedBiasEasing;
   maxSpeed *= mSpeedBias;

   Point3F acc(0.0f, 0.0f, Gravity * mGravityMod * TickSec);

   // ---- Contact ----
   bool runSurface = false;
   bool jumpSurface = false;
   if (isMounted())
      mContactTimer++;
   else
   {
      Point3F contactNormal(0.0f, 0.0f, 0.0f);
      findContact(&runSurface, &jumpSurface, &contactNormal);
      if (!self.getObject() || !isAlive())
         return;
      if (jumpSurface)
         mJumpSurfaceNormal = contactNormal;
      if (!runSurface)
         mContactTimer++;
      else
      {
         mContactTimer = 0;
         // pv is how hard gravity presses into the surface. Removing it leaves the part along the
         // slope; on level ground about 0.002 upwards remains.
         const F32 pv = -mDot(contactNormal, acc);
         if (pv > 0.0f)
         {
            acc += contactNormal * (pv + ContactPush);
            if (acc.len() < ZeroTest)
               acc.set(0.0f, 0.0f, 0.0f);
         }

         Point3F runAcc(0.0f, 0.0f, 0.0f);
         // Too little energy leaves the wanted velocity at zero, so a tired player is braked to a
         // stop. Energy is drained only while a speed is asked for.
         if (mEnergy >= data->minRunEnergy)
         {
            runAcc = moveVec;
            if (maxSpeed != 0.0f)
               mEnergy -= data->runEnergyDrain;
         }
         const F32 runLen = runAcc.len();
         if (runLen != 0.0f)
         {
            // The wanted velocity lies in the surface, at full speed.
            Point3F nn;
            // nn is level and square to the run. With nn taken out of the normal, what remains
            // tilts the run up or down the slope without turning its heading.
            mCross(runAcc, Point3F(0.0f, 0.0f, 1.0f), &nn);
            nn /= runLen;
            const Point3F cv = contactNormal - nn * mDot(nn, contactNormal);
            runAcc -= cv * mDot(runAcc, cv);
            const F32 len = runAcc.len();
            if (len != 0.0f)
               runAcc *= maxSpeed / len;
         }
         // From here runAcc is the change still missing. If the force limit allows it in full,
         // velocity plus acc gives exactly the wanted velocity, which also stops sliding on a
         // slope while standing.
         runAcc -= mVelocity + acc;
         F32 maxAcc = data->runForce * mOneOverMass * TickSec;
         if (mState == RecoverState)
            maxAcc *= data->recoverRunForceScale;
         const F32 change = runAcc.len();
         if (change > maxAcc)
            runAcc *= maxAcc / change;
         acc += runAcc;
         // Ground contact ends a jump animation. This has to stay ahead of the jump code, which
         // would otherwise lose the action it has just started.
         if (PlayerData::isJumpAction(mActionAnimation.action))
            mActionAnimation.action = PlayerData::NullAnimation;
      }
   }

   // ---- Jump ----
   if (move->trigger[2] && !isMounted() && canJump() && !(mLockFlags & 0x2) && mVelocity.z <= data->maxJumpSpeed)
   {
      // Speeds so large that preload's 0.1 apart is lost leave an empty range: no fade.
      const F32 range = data->maxJumpSpeed - data->minJumpSpeed;
      // The upward push fades from full at minJumpSpeed to none at maxJumpSpeed: with 2 and 6,
      // rising at 3 gives 0.75.
      const F32 scaleZ = mVelocity.z <= data->minJumpSpeed || !(range > 0.0f)
                            ? 1.0f
                            : 1.0f - (mVelocity.z - data->minJumpSpeed) / range;
      Point3F d = moveVec;
      const F32 dLen = d.len();
      if (dLen != 0.0f)
         d /= dLen;
      const F32 f = 0.25f * getScale().z + 0.75f;
      const F32 k = mDot(d, mJumpSurfaceNormal);
      const F32 impulse = data->jumpForce * mOneOverMass;
      // k is positive when the run leads away from the surface, as it does downhill. On level
      // ground it is zero and the jump goes straight up.
      if (k > 0.0f)
      {
         acc.x += d.x * impulse * k;
         acc.y += d.y * impulse * k;
      }
      acc.z += mJumpSurfaceNormal.z * f * impulse * scaleZ;
      mJumpDelay = data->jumpDelay;
      mEnergy -= data->jumpEnergyDrain;
      const U32 action = mVelocity.len() < StandJumpSpeed ? PlayerData::StandJumpAnim : PlayerData::JumpAnim;
      setActionThread(action, true, false, true);
      mAnimFlags |= AnimJump;
      mJumpSurfaceLastContact = MaxJumpSurfaceContact;
      setMaskBits(AnimFlagsMask);
   }
   else if (jumpSurface)
   {
      // The delay counts ticks of contact, not time: with a delay of 3, ticks spent in the air do
      // not shorten it.
      if (mJumpDelay > 0)
         mJumpDelay--;
      mJumpSurfaceLastContact = 0;
   }
   else
      mJumpSurfaceLastContact++;

   // ---- Forces, resistance, buoyancy, drag ----
   acc += mAppliedForce * mOneOverMass * TickSec;
   mVelocity += acc;

   const F32 h = std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y);
   if (h > data->horizResistSpeed)
   {
      // Speed is capped first and then eased towards the resist speed. With cap 40, resist speed
      // 20, factor 0.5 and a tick of 0.032, 50 becomes 39.68. Scaling both axes by s / h keeps the
      // direction.
      F32 s = h < data->horizMaxSpeed ? h : data->horizMaxSpeed;
      s -= (s - data->horizResistSpeed) * data->horizResistFactor * TickSec;
      mVelocity.x *= s / h;
      mVelocity.y *= s / h;
   }
   // Limits rising only; falling speed is not held back here.
   if (mVelocity.z > data->upResistSpeed)
   {
      if (mVelocity.z > data->upMaxSpeed)
         mVelocity.z = data->upMaxSpeed;
      mVelocity.z -= (mVelocity.z - data->upResistSpeed) * data->upResistFactor * TickSec;
   }
   // A buoyancy of 1 cancels gravity and more than 1 lifts. Up to 1, a player at rest on the
   // bottom is left alone, because the ground has already taken up its weight.
   if (mBuoyancy != 0.0f && (mBuoyancy > 1.0f || !isZero(mVelocity) || !runSurface))
      mVelocity.z -= mBuoyancy * Gravity * mGravityMod * TickSec;
   mVelocity -= mVelocity * mDrag * TickSec;

   if (runSurface)
      mFalling = false;
   else
   {
      MatrixF worldToObject = getTransform();
      worldToObject.inverse();
      Point3F objectVelocity;
      worldToObject.mulV(mVelocity, &objectVelocity);
      mFalling = objectVelocity.z < FallingSpeed;
   }

   if (isServerObject())
   {
      // The callbacks' texts are made only for a callback that runs: every move comes here.
      char id[16];
      char liquid[16];
      const auto formatTexts = [&] {
         std::snprintf(id, sizeof(id), "%d", S32(getId()));
         std::snprintf(liquid, sizeof(liquid), "%d", mLiquidType);
      };
      if (move->trigger[2] && isMounted())
      {
         formatTexts();
         Con::executef(data, 2, "doDismount", id);
         if (!self.getObject() || !isAlive())
            return;
      }
      // On the server any coverage at all enters the liquid and exactly zero leaves it. mInLiquid
      // changes before the callback, so the script runs with the new state.
      if (!mInLiquid && mWaterCoverage != 0.0f)
      {
         formatTexts();
         char coverage[32];
         std::snprintf(coverage, sizeof(coverage), "%g", mWaterCoverage);
         mInLiquid = true;
         Con::executef(data, 4, "onEnterLiquid", id, coverage, liquid);
      }
      else if (mInLiquid && mWaterCoverage == 0.0f)
      {
         formatTexts();
         mInLiquid = false;
         Con::executef(data, 3, "onLeaveLiquid", id, liquid);
      }
   }
   else
   {
      // The client enters at full coverage and leaves below 0.8. The gap keeps a player bobbing at
      // the surface from switching back and forth and repeating the splash sound.
      if (!mInLiquid && mWaterCoverage >= 1.0f)
         mInLiquid = true;
      else if (mInLiquid && mWaterCoverage < 0.8f)
      {
         if (mVelocity.len() >= data->exitSplashSoundVel && !isMounted())
            alxPlay(data->sound[PlayerData::ExitWater], &getTransform());
         mInLiquid = false;
      }
   }
}

// Called once per recovery by updateState. The scale of -0.25 matches the fourfold tick count from
// setState, and the transition starts at the thread's current position so that the pose does not
// jump.
void Player::reverseLandAnimation()
{
   mActionAnimation.forward = false;
   TSThread* thread = mActionAnimation.thread;
   if (!thread || !mShapeInstance || !mPlayerData || mActionAnimation.action >= U32(mPlayerData->actionCount))
      return;
   const S32 sequence = mPlayerData->actionList[mActionAnimation.action].sequence;
   if (sequence < 0)
      return;
   thread->setScale(-0.25f);
   mShapeInstance->transitionToSequence(thread, sequence, thread->getPos(), 0.25f, true);
}

// Applies one of the equal steps that startWarp worked out. The vectors are the negated steps, so
// drawing moves smoothly from the last position to this one.
void Player::updateWarp()
{
   mDelta.warpTicks--;
   Point3F rot = mDelta.rot + mDelta.warpRot;
   rot.z = wrapPi(rot.z);
   mDelta.pos = getPosition() + mDelta.warpOffset;
   mDelta.rot = rot;
   if (!mPuppet)
      setPosition(mDelta.pos, rot);
   updateDeathOffsets();
   updateLookAnimation();
   mDelta.posVec = -mDelta.warpOffset;
   mDelta.rotVec = -mDelta.warpRot;
}

void Player::interpolateBetweenTicks(F32 delta)
{
   // Goes first because a mounted player's render transform is read from its mount, which may be
   // the controlled object.
   if (ShapeBase* control = mControlObject)
      control->interpolateBetweenTicks(delta);
   Parent::interpolateBetweenTicks(delta);
   Point3F pos = mDelta.pos;
   Point3F rot = mDelta.rot;
   // A delta of 1 is the previous tick and 0 the newest: position 10 with vector -2 is drawn at 9
   // for delta 0.5.
   if (delta == 0.0f)
      mHead = mDelta.head;
   else
   {
      pos = mDelta.pos + mDelta.posVec * delta;
      rot = mDelta.rot + mDelta.rotVec * delta;
      mHead = mDelta.head + mDelta.headVec * delta;
   }
   if (!mPuppet)
   {
      if (mPlayerData && mPlayerData->renderOffset != 0.0f)
         pos.z = mPlayerData->renderOffset;
      setRenderPosition(pos, rot, delta);
   }
   updateLookAnimation();
   // startWarp needs the fraction last drawn to correct the position without a visible jump.
   mDelta.dt = delta;
}
