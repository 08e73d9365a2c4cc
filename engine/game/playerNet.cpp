// Player: construction and registration, the ghost update and the control packet, warps and
// interpolation, the control object, mounting and the player's damage rules.
#include "game/player.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "collision/earlyOutPolyList.h"
#include "collision/rayInfo.h"
#include "game/cameraFXMgr.h"
#include "game/fx/particleEmitter.h"
#include "game/gameConnection.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include "math/mMathFn.h"
#include <cmath>
#include <cstdio>

// Sets the player up and keeps its copies on server and clients in step. Two streams carry the
// state: packUpdate sends rounded values to ghosts, while writePacketData sends raw floats for the
// controlling client, and each reader must take the fields in the exact order of its writer.
// Received values are held in locals and checked before movement state changes. Small differences
// in position are smoothed by startWarp, whose steps the tick then applies, and teleports skip
// that smoothing. What arrives before registration is stored and brought into effect by onAdd.
IMPLEMENT_CO_NETOBJECT(Player);

// Measured in ticks of travel at the current speed: a correction of at most this size is not
// spread over ticks.
F32 Player::sMinWarpTicks = 0.5f;
S32 Player::sMaxWarpTicks = 3;
S32 Player::sMaxPredictionTicks = 30;
bool Player::sRenderMyPlayer = true;
bool Player::sRenderMyItems = true;
bool Player::sCorpsesHiddenFromRayCast = true;
S32 Player::sDisplaceNesting = 0;

Player::Player()
{
   mNetFlags |= Ghostable;
   mTypeMask |= PlayerObjectType;
   mConvex.setObject(this);
   // Min and max are the same far point, so the box encloses no space around the player until a
   // real query box is stored.
   resetWorkingQueryBox();
   mDelta.move = NullMove;
   mDelta.predictionCount = sMaxPredictionTicks;
   SceneObject::setTransform(MatrixF(true));
   MatrixF start(true);
   start.setPosition(Point3F(0.0f, 0.0f, 100.0f));
   SceneObject::setTransform(start);
   // Must equal the start transform, because drawing and the first correction begin from
   // mDelta.pos.
   mDelta.pos = start.getPosition();
}

Player::~Player()
{
   mPlayerConvexList.nukeList();
}

void Player::registerFields()
{
   Parent::registerFields();
}

// Binds the variables themselves, so scripts can change them at any time and to any value.
// startWarp therefore copes with a maximum of zero or less.
void Player::bindVariables()
{
   Con::addVariable("$pref::Player::renderMyPlayer", TypeBool, &sRenderMyPlayer);
   Con::addVariable("$pref::Player::renderMyItems", TypeBool, &sRenderMyItems);
   Con::addVariable("$Player::minWarpTicks", TypeF32, &sMinWarpTicks);
   Con::addVariable("$Player::maxWarpTicks", TypeS32, &sMaxWarpTicks);
   Con::addVariable("$Player::maxPredictionTicks", TypeS32, &sMaxPredictionTicks);
   Con::addVariable("$pref::Player::corpsesHiddenFromRayCast", TypeBool, &sCorpsesHiddenFromRayCast);
}

void Player::resetWorkingQueryBox()
{
   mWorkingQueryBox.min.set(-1e9f, -1e9f, -1e9f);
   mWorkingQueryBox.max.set(-1e9f, -1e9f, -1e9f);
}

bool Player::onNewDataBlock(GameBaseData* dataBlock)
{
   // The cast also yields null for a null block or one of another class, and the player then keeps
   // its old data unchanged.
   PlayerData* playerData = dynamic_cast<PlayerData*>(dataBlock);
   if (!playerData || !Parent::onNewDataBlock(dataBlock))
      return false;
   // Kept for createAnimationThreads, which needs both the old and the new data when a live player
   // switches.
   const PlayerData* previous = mPlayerData;
   mPlayerData = playerData;
   createAnimationThreads(previous);
   const Point3F& size = mPlayerData->boxSize;
   // The origin is at the feet, centred: a size of 1, 1, 2.3 spans -0.5 to 0.5 sideways and 0 to
   // 2.3 upwards. getDamageLocation measures its heights from that zero.
   mObjectBox.min.set(-size.x * 0.5f, -size.y * 0.5f, 0.0f);
   mObjectBox.max.set(size.x * 0.5f, size.y * 0.5f, size.z);
   // The collision shape repeats the box and has to change with it, or contacts would use the old
   // size.
   mConvex.mCenter = mObjectBox.getCenter();
   mConvex.mHalfSize = (mObjectBox.max - mObjectBox.min) * 0.5f;
   onScaleChanged();
   resetWorldBox();
   if (isServerObject())
      scriptOnNewDataBlock();
   return true;
}

bool Player::onAdd()
{
   // These may hold actions that unpackUpdate stored before registration. They are copied first
   // because entering RecoverState below starts the landing animation over them.
   const ActionAnimationState savedAction = mActionAnimation;
   const U32 savedArm = mArmAnimation.action;
   if (!Parent::onAdd() || !mPlayerData)
      return false;
   resetWorkingQueryBox();
   // A mission's rotation field reaches the transform only: the yaw is taken from it.
   const MatrixF& placed = getTransform();
   mRot.set(0.0f, 0.0f, -mAtan(-placed[1], placed[5]));
   if (mRot.z < 0.0f)
      mRot.z += F32(2.0 * M_PI);
   setPosition(placed.getPosition(), mRot);
   addToScene();
   // The state is entered again so that a recovering ghost plays its landing.
   const ActionState state = mState;
   // setState ignores the state it is already in, so the state is cleared to force a real entry.
   mState = NullState;
   setState(state, mRecoverTicks);
   // Comes after setState so that a stored action wins over the landing animation.
   if (savedAction.action != PlayerData::NullAnimation)
   {
      setActionThread(savedAction.action, savedAction.forward, savedAction.holdAtEnd, true, false, true);
      if (savedAction.atEnd)
         placeActionAtEnd();
      // The death animation counts as played to its end, so the body is not moved through it
      // again.
      if (inDeathAnim())
         mDeath.lastPos = 1.0f;
   }
   if (savedArm != PlayerData::NullAnimation)
      setArmThread(savedArm);
   mSittingDelay = (isGhost() && isSitting()) ? S32(SittingDelayTicks) : 0;
   // Seeds the interpolation with the placed pose; otherwise the first frames would blend from the
   // constructor's position.
   mDelta.pos = getPosition();
   mDelta.rot = mRot;
   mDelta.head = mHead;
   if (isServerObject())
      scriptOnAdd();
   else
   {
      // The water emitters: the entry spray (the first two) and the bubbles.
      for (U32 i = 0; i < PlayerData::NumSplashEmitters; i++)
         if (ParticleEmitterData* emitterData = mPlayerData->splashEmitterList[i])
         {
            ParticleEmitter* emitter = new ParticleEmitter;
            emitter->onNewDataBlock(emitterData);
            // An emitter that fails to register is still owned here and must be deleted. Its slot
            // stays empty, and the other emitters are still made.
            if (!emitter->registerObject())
            {
               Con::warnf("Could not register dust emitter for class: %s", mPlayerData->getName());
               delete emitter;
               continue;
            }
            mSplashEmitter[i] = emitter;
         }
      // The water entry compares each frame's position with the one before: the first frame's
      // is where the player was added.
      mLastPos = getPosition();
      mLastWaterPos = getPosition();
      gCamFXMgr.clear();
   }
   return true;
}

// The end is 1 for a forward action and 0 for a reversed one. atEnd is set even without a thread,
// so packUpdate can still report it. A running transition is cleared so that the pose is reached
// at once.
void Player::placeActionAtEnd()
{
   mActionAnimation.atEnd = true;
   TSThread* thread = mActionAnimation.thread;
   if (!thread || !mShapeInstance)
      return;
   mShapeInstance->clearTransition(thread);
   mShapeInstance->setThreadPos(thread, mActionAnimation.forward ? 1.0f : 0.0f);
}

void Player::onRemove()
{
   // The control link is dropped first, and the script callback runs while the player is still in
   // the scene.
   setControlObject(nullptr);
   scriptOnRemove();
   removeFromScene();
   for (ParticleEmitter*& emitter : mSplashEmitter)
      if (emitter)
      {
         // The emitter lives on until its last particles are gone and then deletes itself, so the
         // player gives up its pointer here.
         emitter->setDeleteWhenEmpty();
         emitter = nullptr;
      }
   resetWorkingQueryBox();
   Parent::onRemove();
}

void Player::onDeleteNotify(SimObject* object)
{
   // Releases the control link when its target is deleted, before the parent handles the notice.
   if (object == mControlObject.getObject())
      setControlObject(nullptr);
   Parent::onDeleteNotify(object);
}

namespace
{
const char* const InvalidUpdate = "Invalid packet Player::unpackUpdate()";
const char* const InvalidPacketData = "Invalid packet Player::readPacketData()";
constexpr F32 TickSec = 0.032f;
constexpr F32 Pi = F32(M_PI);
constexpr F32 TwoPi = F32(2.0 * M_PI);
constexpr U32 VelocityBits = 13;
// The largest 13-bit value is 8191. At 32 steps per unit, the highest speed that can be sent is
// just under 256.
constexpr U32 MaxPackedVelocity = (1u << VelocityBits) - 1;

F32 wrapPi(F32 angle)
{
   while (angle > Pi)
      angle -= TwoPi;
   while (angle < -Pi)
      angle += TwoPi;
   return angle;
}

// One NaN or infinite coordinate would spread into the transform and all the collision maths, so
// the readers test with this first.
bool finitePoint(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

// Each writeFlag says whether its block follows, and unpackUpdate tests the same flags in the same
// order. A change on one side alone shifts everything read after it.
U32 Player::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   const bool initial = (mask & InitialUpdateMask) != 0;

   if (stream->writeFlag((mask & CombatMask) != 0))
   {
      stream->writeSignedFloat(mTranquilized, 6);
      stream->writeFlag(mInCombat);
   }
   // Left out of the initial update, so a client that has just begun to see the player does not
   // get an old impact. Values above 7 are capped to fit 3 bits.
   if (stream->writeFlag((mask & ImpactMask) && !initial))
      stream->writeInt(mImpactSound > 7 ? 7 : mImpactSound, 3);

   const ActionAnimationState& action = mActionAnimation;
   // Actions below NumTableActionAnims are not sent at all; only those beyond the table go over
   // the wire.
   if (stream->writeFlag((mask & ActionMask) && action.action != PlayerData::NullAnimation &&
                         action.action >= PlayerData::NumTableActionAnims))
   {
      stream->writeInt(action.action, PlayerData::ActionAnimBits);
      stream->writeFlag(action.holdAtEnd);
      stream->writeFlag(action.atEnd);
      stream->writeFlag(action.firstPerson);
      stream->writeFlag(action.transition);
      if (!action.atEnd)
      {
         const F32 position = action.thread && mShapeInstance ? action.thread->getPos() : 0.0f;
         // The position goes only into an initial update, so that a new viewer joins a running
         // animation part way through.
         if (stream->writeFlag(initial && position > 0.0f))
            stream->writeSignedFloat(position, 6);
      }
   }
   // An initial update omits the arm action when it is the data block's own look action.
   if (stream->writeFlag((mask & ActionMask) && mArmAnimation.action != PlayerData::NullAnimation &&
                         (!initial || !mPlayerData || mArmAnimation.action != U32(mPlayerData->lookAction))))
      stream->writeInt(mArmAnimation.action, PlayerData::ActionAnimBits);

   if (stream->writeFlag((mask & LookOverrideMask) != 0))
      stream->writeFlag(mLookOverride);
   if (stream->writeFlag((mask & AnimFlagsMask) != 0))
      stream->writeInt(mAnimFlags, 32);

   // The controlling client has the movement from the packet data.
   if (stream->writeFlag(connection && getControllingClient() == connection && !initial))
      return retMask;

   if (stream->writeFlag((mask & MoveMask) != 0))
   {
      stream->writeInt(U32(mDirtyFeet) & 0xf, 4);
      stream->writeFlag(mFalling);
      stream->writeInt(U32(mState), StateBits);
      if (stream->writeFlag(mState == RecoverState))
         stream->writeInt(mRecoverTicks > PlayerData::MaxRecoverDelay ? U32(PlayerData::MaxRecoverDelay)
                                                                         : mRecoverTicks,
                          PlayerData::RecoverDelayBits);
      stream->writeCompressedPoint(getPosition(), 0.01f);
      const F32 speed = mVelocity.len();
      // Speeds up to 0.02 are sent as standing still, which also avoids dividing by a zero length.
      if (stream->writeFlag(speed > 0.02f))
      {
         stream->writeNormalVector(mVelocity / speed, 10);
         // A speed of 10 is sent as 320, and the receiver divides by 32. The comparison is made
         // before the conversion, so a huge speed becomes the maximum instead of an invalid
         // integer.
         const F32 packed = speed * 32.0f;
         stream->writeInt(packed >= F32(MaxPackedVelocity) ? MaxPackedVelocity : U32(packed), VelocityBits);
      }
      stream->writeFloat(mRot.z / TwoPi, 7);
      // Head angles travel as fractions of their limits. A limit of zero would divide by zero, so
      // 1 takes its place.
      const F32 maxLook = mPlayerData && mPlayerData->maxLookAngle != 0.0f ? mPlayerData->maxLookAngle : 1.0f;
      const F32 maxFree = mPlayerData && mPlayerData->maxFreelookAngle != 0.0f ? mPlayerData->maxFreelookAngle : 1.0f;
      stream->writeSignedFloat(mClampF(mHead.x / maxLook, -1.0f, 1.0f), 6);
      stream->writeSignedFloat(mClampF(mHead.z / maxFree, -1.0f, 1.0f), 6);
      mDelta.move.pack(stream);
      // True asks the receiver to smooth the correction. setTransform sets NoWarpMask, so a
      // teleport arrives as false.
      stream->writeFlag(!(mask & NoWarpMask));
   }
   const F32 maxEnergy = mPlayerData ? mPlayerData->maxEnergy : 0.0f;
   stream->writeFloat(maxEnergy > 0.0f ? mClampF(mEnergy / maxEnergy, 0.0f, 1.0f) : 0.0f, 5);
   return retMask;
}

void Player::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   // After a parent error the stream position cannot be relied on, and the angles and energy below
   // are scaled by the data block.
   if (NetConnection::hasLastError() || !mPlayerData)
      return;
   const auto refuse = []() { NetConnection::setLastError("%s", InvalidUpdate); };

   if (stream->readFlag())
   {
      mTranquilized = stream->readSignedFloat(6);
      mInCombat = stream->readFlag();
   }
   if (stream->readFlag())
      mImpactSound = stream->readInt(3);

   if (stream->readFlag())
   {
      const U32 action = stream->readInt(PlayerData::ActionAnimBits);
      const bool hold = stream->readFlag();
      const bool atEnd = stream->readFlag();
      const bool firstPerson = stream->readFlag();
      const bool transition = stream->readFlag();
      // Below zero means that no position was sent, which the tests for a position above zero rely
      // on.
      F32 position = -1.0f;
      if (!atEnd && stream->readFlag())
         position = stream->readSignedFloat(6);
      // An action the receiver's list does not hold is refused.
      if (action >= U32(mPlayerData->actionCount))
      {
         refuse();
         return;
      }
      // Without registration the action is only remembered, and onAdd starts it later.
      if (isProperlyAdded())
      {
         setActionThread(action, true, hold, true, firstPerson, false, transition);
         if (atEnd)
            placeActionAtEnd();
         else if (position > 0.0f && mActionAnimation.thread && mShapeInstance)
            mShapeInstance->setThreadPos(mActionAnimation.thread, position);
         if (inDeathAnim() && position > 0.0f)
            mDeath.lastPos = position;
         mSittingDelay = isSitting() ? S32(SittingDelayTicks) : 0;
      }
      else
      {
         mActionAnimation.action = action;
         mActionAnimation.holdAtEnd = hold;
         mActionAnimation.atEnd = atEnd;
         mActionAnimation.firstPerson = firstPerson;
         mActionAnimation.transition = transition;
      }
   }
   if (stream->readFlag())
   {
      const U32 action = stream->readInt(PlayerData::ActionAnimBits);
      if (action >= U32(mPlayerData->actionCount))
      {
         refuse();
         return;
      }
      if (isProperlyAdded())
         setArmThread(action);
      else
         mArmAnimation.action = action;
   }
   if (stream->readFlag())
      mLookOverride = stream->readFlag();
   if (stream->readFlag())
      mAnimFlags = stream->readInt(32);

   if (stream->readFlag())
      return;

   if (stream->readFlag())
   {
      // New movement data refills the budget of ticks that processTick may predict without a move.
      mDelta.predictionCount = sMaxPredictionTicks;
      // The whole block is read into locals first, so a refused update leaves the current movement
      // as it was.
      const S32 dirtyFeet = S32(stream->readInt(4));
      const bool falling = stream->readFlag();
      const U32 state = stream->readInt(StateBits);
      U32 recoverTicks = 0;
      if (stream->readFlag())
         recoverTicks = stream->readInt(PlayerData::RecoverDelayBits);
      const Point3F pos = stream->readCompressedPoint(0.01f);
      Point3F velocity(0.0f, 0.0f, 0.0f);
      if (stream->readFlag())
      {
         const Point3F direction = stream->readNormalVector(10);
         velocity = direction * (F32(stream->readInt(VelocityBits)) / 32.0f);
      }
      Point3F rot(0.0f, 0.0f, stream->readFloat(7) * TwoPi);
      const F32 headX = stream->readSignedFloat(6) * mPlayerData->maxLookAngle;
      const F32 headZ = stream->readSignedFloat(6) * mPlayerData->maxFreelookAngle;
      Move move;
      move.unpack(stream);
      const bool warp = stream->readFlag();
      // The state bits can hold numbers beyond the last state, so the range is tested before the
      // cast.
      if (!stream->isValid() || state >= U32(NumStates) || !finitePoint(pos) || !finitePoint(velocity) ||
          !std::isfinite(headX) || !std::isfinite(headZ))
      {
         refuse();
         return;
      }
      mDirtyFeet = dirtyFeet;
      mFalling = falling;
      setState(ActionState(state), recoverTicks);
      // setState returns early when the state has not changed, so the server's count is set here
      // in that case too.
      mRecoverTicks = recoverTicks;
      // startWarp averages the speeds before and after the update, so the old one is saved before
      // it is replaced.
      const Point3F oldVelocity = mVelocity;
      mVelocity = velocity;
      mHead.x = headX;
      mHead.z = headZ;
      mDelta.move = move;
      mDelta.head = mHead;
      mDelta.headVec.set(0.0f, 0.0f, 0.0f);

      if (warp && isProperlyAdded())
      {
         startWarp(pos, rot, oldVelocity);
      }
      else
      {
         // Without smoothing the player jumps to the new pose. The vectors are cleared, or the
         // next frames would still blend from the old one.
         mDelta.pos = pos;
         mDelta.rot = rot;
         mDelta.posVec.set(0.0f, 0.0f, 0.0f);
         mDelta.rotVec.set(0.0f, 0.0f, 0.0f);
         mDelta.dt = 0.0f;
         mDelta.warpTicks = 0;
         if (!mPuppet)
            setPosition(pos, rot);
      }
   }
   // Energy follows whether or not movement was sent, so it is read outside that block.
   const F32 energy = stream->readFloat(5);
   setEnergyLevel(energy * mPlayerData->maxEnergy);
}

// Expects mVelocity to hold the new velocity already. It either plans a correction over several
// ticks, leaving the position to updateWarp, or applies a small one at once.
void Player::startWarp(const Point3F& pos, const Point3F& rot, const Point3F& oldVelocity)
{
   const Point3F offset = pos - mDelta.pos;
   const F32 s = (mVelocity.len() + oldVelocity.len()) * 0.5f * TickSec;
   // Error divided by average travel per tick. At speed 10 a tick covers 0.32, so an error of 0.8
   // gives 2.5, rounded to 3 ticks; 0.16 gives 0.5, which is not above the minimum. A player at
   // rest gets the maximum.
   const F32 d = s > 0.00001f ? offset.len() / s : F32(sMaxWarpTicks);
   mDelta.warpTicks = d > sMinWarpTicks ? S32(std::floor(d + 0.5f)) : 0;
   // A minimum set below 0.5 lets a ratio such as 0.3 through that rounds to zero ticks; it still
   // needs one.
   if (mDelta.warpTicks < 1 && d > sMinWarpTicks)
      mDelta.warpTicks = 1;
   if (mDelta.warpTicks > 0)
   {
      // An error worth 6 ticks is covered in 3, in larger steps. A maximum of zero or less counts
      // as 1, so the divisions below stay valid.
      if (mDelta.warpTicks > sMaxWarpTicks)
         mDelta.warpTicks = sMaxWarpTicks > 0 ? sMaxWarpTicks : 1;
      const F32 ticks = F32(mDelta.warpTicks);
      mDelta.warpOffset = offset / ticks;
      F32 dz = rot.z - mDelta.rot.z;
      if (dz > -0.001f && dz < 0.001f)
         dz = 0.0f;
      // The yaw takes the shorter way round, and any leftover x or y rotation runs out to zero
      // over the same ticks.
      mDelta.warpRot.set(-mDelta.rot.x / ticks, -mDelta.rot.y / ticks, wrapPi(dz) / ticks);
      return;
   }
   // A small correction re-aims the interpolation of the tick being drawn.
   if (mDelta.dt != 0.0f)
   {
      // Works out where the player is drawn now and aims the new vector so that this point holds.
      // With position 10, vector -2 and dt 0.5 it is drawn at 9; for a new position of 10.1 the
      // vector becomes -2.2, which again gives 9.
      const Point3F current = mDelta.pos + mDelta.posVec * mDelta.dt;
      mDelta.posVec = (current - pos) / mDelta.dt;
      const F32 currentRot = mDelta.rot.z + mDelta.rotVec.z * mDelta.dt;
      mDelta.rotVec.set(0.0f, 0.0f, wrapPi(currentRot - rot.z) / mDelta.dt);
   }
   else
   {
      mDelta.posVec.set(0.0f, 0.0f, 0.0f);
      mDelta.rotVec.set(0.0f, 0.0f, 0.0f);
   }
   mDelta.pos = pos;
   mDelta.rot = rot;
   if (!mPuppet)
      setPosition(pos, rot);
}

// The field order is the contract with readPacketData. The floats are written in full, unlike in
// packUpdate, so the client predicts from the same numbers as the server.
void Player::writePacketData(GameConnection* connection, BitStream* stream)
{
   Parent::writePacketData(connection, stream);
   stream->writeInt(U32(mState), StateBits);
   if (stream->writeFlag(mState == RecoverState))
      stream->writeInt(mRecoverTicks > PlayerData::MaxRecoverDelay ? U32(PlayerData::MaxRecoverDelay) : mRecoverTicks,
                       PlayerData::RecoverDelayBits);
   if (stream->writeFlag(mJumpDelay > 0))
      stream->writeInt(U32(mJumpDelay > PlayerData::MaxJumpDelay ? PlayerData::MaxJumpDelay : mJumpDelay),
                       PlayerData::JumpDelayBits);
   const Point3F pos = getPosition();
   // A mounted player takes its place from the mount, so neither position nor velocity is sent.
   if (stream->writeFlag(!isMounted()))
   {
      // The reader sets the same compression point, which later compressed points in the stream
      // depend on.
      stream->setCompressionPoint(pos);
      stream->write(pos.x);
      stream->write(pos.y);
      stream->write(pos.z);
      stream->write(mVelocity.x);
      stream->write(mVelocity.y);
      stream->write(mVelocity.z);
      // The counter has no upper bound in the air, so it is capped to fit 4 bits.
      stream->writeInt(mJumpSurfaceLastContact > 15 ? 15 : mJumpSurfaceLastContact, 4);
   }
   stream->write(mHead.x);
   stream->write(mHead.z);
   stream->write(mRot.z);
   ShapeBase* control = mControlObject;
   // A controlled object that this client has no ghost of gives -1 and is left out, because the
   // client could not name it.
   const S32 ghostIndex = control && connection ? connection->getGhostIndex(control) : -1;
   if (stream->writeFlag(ghostIndex != -1))
   {
      stream->writeInt(U32(ghostIndex), NetConnection::GhostIdBitSize);
      control->writePacketData(connection, stream);
   }
}

void Player::readPacketData(GameConnection* connection, BitStream* stream)
{
   Parent::readPacketData(connection, stream);
   const U32 state = stream->readInt(StateBits);
   const U32 recoverTicks = stream->readFlag() ? stream->readInt(PlayerData::RecoverDelayBits) : 0;
   const S32 jumpDelay = stream->readFlag() ? S32(stream->readInt(PlayerData::JumpDelayBits)) : 0;
   // For a mounted player these current values pass through the checks and are stored back
   // unchanged.
   Point3F pos = mDelta.pos;
   Point3F velocity = mVelocity;
   U32 lastContact = mJumpSurfaceLastContact;
   const bool notMounted = stream->readFlag();
   if (notMounted)
   {
      stream->read(&pos.x);
      stream->read(&pos.y);
      stream->read(&pos.z);
      stream->read(&velocity.x);
      stream->read(&velocity.y);
      stream->read(&velocity.z);
      lastContact = stream->readInt(4);
   }
   Point3F head(0.0f, 0.0f, 0.0f);
   F32 rotZ = 0.0f;
   stream->read(&head.x);
   stream->read(&head.z);
   stream->read(&rotZ);
   // Raw floats from the peer reach the position and velocity only when finite.
   if (!stream->isValid() || state >= U32(NumStates) || !finitePoint(pos) || !finitePoint(velocity) ||
       !std::isfinite(head.x) || !std::isfinite(head.z) || !std::isfinite(rotZ))
   {
      Con::errorf("%s", InvalidPacketData);
      NetConnection::setLastError("%s", InvalidPacketData);
      return;
   }
   // Set only after the checks, so a bad position does not become the reference for compressed
   // points.
   if (notMounted)
      stream->setCompressionPoint(pos);
   // Assigned directly instead of through setState, so a correction does not start the landing
   // animation again.
   mState = ActionState(state);
   mRecoverTicks = recoverTicks;
   mJumpDelay = jumpDelay;
   mVelocity = velocity;
   mJumpSurfaceLastContact = lastContact;
   mDelta.pos = pos;
   mHead = head;
   mRot.set(0.0f, 0.0f, rotZ);
   if (!mPuppet)
      setPosition(pos, mRot);
   // Makes the interpolation end at the corrected pose instead of the one predicted before it.
   mDelta.head = mHead;
   mDelta.rot = mRot;

   if (stream->readFlag())
   {
      const S32 ghostIndex = S32(stream->readInt(NetConnection::GhostIdBitSize));
      ShapeBase* control = connection ? dynamic_cast<ShapeBase*>(connection->resolveGhost(ghostIndex)) : nullptr;
      // A control object this side does not have cannot be read: the packet is refused.
      if (!control || control == this)
      {
         Con::errorf("%s", InvalidPacketData);
         NetConnection::setLastError("%s", InvalidPacketData);
         return;
      }
      setControlObject(control);
      // The nested data is read by the object's own class, matching the nested write on the other
      // side.
      control->readPacketData(connection, stream);
   }
   else
      setControlObject(nullptr);
}

void Player::setControllingClient(GameConnection* client)
{
   Parent::setControllingClient(client);
   // The controlled object answers to the same client, and a null client is passed on too.
   if (ShapeBase* object = mControlObject)
      object->setControllingClient(client);
}

void Player::setControlObject(ShapeBase* object)
{
   // Ticks, interpolation and packets are all handed on to the control object, so a player
   // controlling itself would recurse forever.
   Parent::setControlObject(object == this ? nullptr : object);
}

void Player::scopeForCamera(NetConnection* connection, CameraScopeQuery* query)
{
   ShapeBase* control = mControlObject;
   // With no control object, or with the mount as control object, the parent's scoping is enough.
   // Otherwise the view belongs to the remote object, and the player and its mount are put in
   // scope explicitly.
   if (!control || control == getObjectMount())
   {
      Parent::scopeForCamera(connection, query);
      return;
   }
   connection->objectInScope(this);
   if (ShapeBase* mount = getObjectMount())
      connection->objectInScope(mount);
   control->scopeForCamera(connection, query);
}

void Player::setTransform(const MatrixF& transform)
{
   // The yaw of the matrix; the player never pitches or rolls.
   const F32 yaw = -mAtan(-transform[1], transform[5]);
   setPosition(transform.getPosition(), Point3F(0.0f, 0.0f, yaw));
   // Ghosts receive the new position and jump to it instead of gliding there.
   setMaskBits(MoveMask | NoWarpMask);
}

// While mounted the given position is ignored and the yaw is relative to the mount node. Only the
// yaw enters the matrix, though mRot keeps the whole rotation. No mask bit is set here, so network
// updates are up to the caller.
void Player::setPosition(const Point3F& position, const Point3F& rotation)
{
   MatrixF transform;
   if (isMounted())
   {
      mMount.object->getMountTransform(U32(mMount.node), &transform);
      transform.mul(MatrixF(Point3F(0.0f, 0.0f, rotation.z)));
   }
   else
   {
      transform.set(Point3F(0.0f, 0.0f, rotation.z));
      transform.setPosition(position);
   }
   SceneObject::setTransform(transform);
   mRot = rotation;
}

// The drawn counterpart of setPosition: it uses the mount's render transform and leaves mRot and
// the simulation transform alone.
void Player::setRenderPosition(const Point3F& position, const Point3F& rotation, F32 fraction)
{
   MatrixF transform;
   if (isMounted())
   {
      mMount.object->getRenderMountTransform(U32(mMount.node), &transform);
      transform.mul(MatrixF(Point3F(0.0f, 0.0f, rotation.z)));
   }
   else
   {
      transform.set(Point3F(0.0f, 0.0f, rotation.z));
      transform.setPosition(position);
      // A dead body settles onto the ground under it.
      MatrixF settled;
      // settled is used only when the call reports success; otherwise the upright transform
      // stands. Half the box width serves as the radius.
      if (inDeathAnim() && mPlayerData &&
          settleDeadBody(fraction, position, rotation.z, mPlayerData->boxSize.x * 0.5f, &settled))
         transform = settled;
   }
   setRenderTransform(transform);
}

void Player::onUnmount(ShapeBase* mount, S32 node)
{
   setActionThread(PlayerData::RootAnim, true, false, false, false, true);
   if (!mPuppet)
   {
      const MatrixF& transform = getTransform();
      // On a mount mRot.z was relative to it, so the world yaw is taken from the transform to keep
      // the player facing the same way.
      mRot.z = -mAtan(-transform[1], transform[5]);
      setPosition(transform.getPosition(), mRot);
   }
   Parent::onUnmount(mount, node);
}

void Player::updateDamageLevel()
{
   // The server alone derives the state from the damage; reaching maxDamage exactly already
   // disables the player.
   if (isServerObject() && mPlayerData)
      setDamageState(mDamage >= mPlayerData->maxDamage ? Disabled : Enabled);
   // The damage animation is posed rather than played: 30 damage with a destroyed level of 120
   // puts it at 0.25.
   if (mDamageThread && mShapeInstance && mPlayerData && mPlayerData->destroyedLevel > 0.0f)
      mShapeInstance->setThreadPos(mDamageThread, mClampF(mDamage / mPlayerData->destroyedLevel, 0.0f, 1.0f));
}

void Player::updateDamageState()
{
   // A dead player is a corpse: player searches no longer find it.
   if (mDamageState == Enabled)
   {
      mTypeMask &= ~CorpseObjectType;
      mTypeMask |= PlayerObjectType;
   }
   else
   {
      mTypeMask &= ~PlayerObjectType;
      mTypeMask |= CorpseObjectType;
   }
   Parent::updateDamageState();
}

void Player::getDamageLocation(const Point3F& point, const char*& region, const char*& quadrant) const
{
   Point3F local;
   MatrixF worldToObject = getTransform();
   worldToObject.inverse();
   // In object space the box starts at height 0 and y points forward. With height 2.3 and the
   // default shares, legs reach 1.265, the torso 1.955, and all above is head.
   worldToObject.mulP(point, &local);
   const PlayerData* data = mPlayerData;
   const Point3F size = data ? data->boxSize : Point3F(1.0f, 1.0f, 2.3f);
   const F32 torso = data ? data->boxTorsoPercentage : 0.55f;
   const F32 head = data ? data->boxHeadPercentage : 0.85f;
   if (local.z <= torso * size.z)
      region = "legs";
   else if (local.z <= head * size.z)
      region = "torso";
   else
      region = "head";

   // Of the three region names only "head" begins with h, so this letter separates the four body
   // quadrants from the head zones. A new region name must respect that.
   if (region[0] != 'h')
   {
      if (local.y >= 0.0f)
         quadrant = local.x <= 0.0f ? "front_left" : "front_right";
      else
         quadrant = local.x <= 0.0f ? "back_left" : "back_right";
      return;
   }
   // The head's nine zones: the left and right bounds come from the box depth, the back and
   // front bounds from its width.
   const F32 left = (F32(data ? data->boxHeadLeftPercentage : 0) - 0.5f) * size.y;
   const F32 right = (F32(data ? data->boxHeadRightPercentage : 1) - 0.5f) * size.y;
   const F32 back = (F32(data ? data->boxHeadBackPercentage : 0) - 0.5f) * size.x;
   const F32 front = (F32(data ? data->boxHeadFrontPercentage : 1) - 0.5f) * size.x;
   static const char* const zones[3][3] = {
      {"left_back", "middle_back", "right_back"},
      {"left_middle", "middle_middle", "right_middle"},
      {"left_front", "middle_front", "right_front"},
   };
   const S32 row = local.y < back ? 0 : (local.y > front ? 2 : 1);
   const S32 column = local.x < left ? 0 : (local.x > right ? 2 : 1);
   quadrant = zones[row][column];
}

// Tests the way out and then the place itself. The box is tested only when the ray between the two
// positions is free.
bool Player::checkDismountPosition(const MatrixF& oldTransform, const MatrixF& newTransform)
{
   Container* container = getContainer();
   if (!container)
      return false;
   ShapeBase* mount = getObjectMount();
   // The player and its mount overlap the tested space and would block it themselves. Past this
   // point there is no early return, because both must get their collision back.
   disableCollision();
   if (mount)
      mount->disableCollision();
   RayInfo info;
   bool clear = !container->castRay(oldTransform.getPosition(), newTransform.getPosition(), MoveMaskTypes, &info);
   if (clear)
   {
      const Point3F pos = newTransform.getPosition();
      // The box is moved but not turned, so the rotation of the new transform has no effect on the
      // result.
      Box3F box(mObjectBox.min + pos, mObjectBox.max + pos);
      EarlyOutPolyList polyList;
      polyList.mNormal.set(0.0f, 0.0f, 0.0f);
      polyList.mPlaneList.clear();
      addBoxPlanes(polyList.mPlaneList, box);
      // A single polygon in the box is enough to reject the place.
      clear = !container->buildPolyList(box, MoveMaskTypes, &polyList);
   }
   if (mount)
      mount->enableCollision();
   enableCollision();
   return clear;
}
