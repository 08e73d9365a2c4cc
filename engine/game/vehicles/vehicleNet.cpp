// Vehicle: the ghost update with its warp, interpolation between ticks, the control packet
// data of the controlling client and the third-person camera.
#include "game/vehicles/vehicle.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/processList.h"
#include "game/rigidContacts.h"
#include "math/mMathFn.h"
#include "sim/netConnection.h"
#include "ts/tsShapeInstance.h"
#include <cmath>

namespace
{
// Carries a vehicle's state over the network and turns it into smooth motion on screen. packUpdate
// and unpackUpdate serve the ghosts, while writePacketData and readPacketData carry the state that
// the controlling client predicts from; in each pair, reads must match writes in order and width.
// A new ghost pose enters mDelta through startWarp, and interpolateBetweenTicks draws from mDelta
// and stores the fraction that the next startWarp begins from. The camera methods work from the
// rendered eye pose, not the tick pose.
const char* const InvalidUpdate = "Invalid packet Vehicle::unpackUpdate()";
const F32 TickSec = F32(ProcessList::TickMs) / 1000.0f;
/// A warp spends at most this many ticks more than the current fraction.
const F32 MaxWarpTicks = 3.0f;
} // namespace

// Maps -max..max onto 0..1 for writeFloat: steering 0.25 with max 0.5 gives 0.75, which
// unpackUpdate turns back into 0.75 * 1.0 - 0.5 = 0.25. A max of 0 gives the middle value and
// avoids dividing by zero.
F32 Vehicle::steeringToUnit(F32 steering, F32 max)
{
   return max != 0.0f ? (steering + max) / (2.0f * max) : 0.5f;
}

// ---- Ghost update -----------------------------------------------------------------------------------------

U32 Vehicle::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // Written ahead of the early return below, so the controlling client receives the jetting state
   // too.
   stream->writeFlag(mJetting);
   // The controlling client predicts its own vehicle from the packet data, but for the first update.
   if (stream->writeFlag(connection && getControllingClient() == connection && !(mask & InitialUpdateMask)))
      return retMask;

   const F32 max = mVehicleData ? mVehicleData->maxSteeringAngle : 0.0f;
   stream->writeFloat(steeringToUnit(mSteering.x, max), SteeringBits);
   stream->writeFloat(steeringToUnit(mSteering.y, max), SteeringBits);
   mDelta.move.pack(stream);
   if (stream->writeFlag((mask & PoseMask) != 0))
      RigidContacts::writeBodyState(stream, mRigid, true);

   // A rider whose client controls something else sees the vehicle's energy here.
   bool energy = false;
   // Looks for a rider controlled by this connection; the search ends at the first one, and the
   // energy goes out if the client's control object is not this vehicle.
   if ((mask & EnergyLevelMask) && connection)
      for (S32 i = 0; i < getMountedObjectCount(); i++)
         if (getMountedObject(i)->getControllingClient() == connection)
         {
            GameConnection* client = dynamic_cast<GameConnection*>(connection);
            energy = client && client->getControlObject() != this;
            break;
         }
   if (stream->writeFlag(energy))
      stream->writeFloat(mClampF(getEnergyPercent(), 0.0f, 1.0f), EnergyBits);
   return retMask;
}

void Vehicle::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   mJetting = stream->readFlag();
   if (stream->readFlag())
      return;

   const F32 max = mVehicleData ? mVehicleData->maxSteeringAngle : 0.0f;
   mSteering.x = stream->readFloat(SteeringBits) * 2.0f * max - max;
   mSteering.y = stream->readFloat(SteeringBits) * 2.0f * max - max;
   mDelta.move.unpack(stream);

   if (stream->readFlag())
   {
      // Reads into a copy, so a bad packet leaves mRigid as it was.
      RigidBody body = mRigid;
      if (!RigidContacts::readBodyState(stream, body, true))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mPredictionCount = PredictionTicks;
      const F32 oldSpeed = mRigid.linearVelocity.len();
      mRigid = body;
      if (isProperlyAdded())
         mDelta.startWarp(mRigid.position, mRigid.orientation, oldSpeed, mRigid.linearVelocity.len());
      else
      {
         // Before the ghost is added there is no drawn pose to warp from, so both ends of the
         // interpolation start at the received state with no warp pending.
         mDelta.dt = 0.0f;
         mDelta.pos = mRigid.position;
         mDelta.posVec.set(0.0f, 0.0f, 0.0f);
         mDelta.rot[0] = mDelta.rot[1] = mRigid.orientation;
         mDelta.warpTicks = mDelta.warpCount = 0;
         setPosition(mRigid.position, mRigid.orientation);
      }
      mRigid.updateCenterOfMass();
   }
   if (stream->readFlag())
   {
      const F32 fraction = stream->readFloat(EnergyBits);
      setEnergyLevel(fraction * (mVehicleData ? mVehicleData->maxEnergy : 0.0f));
   }
   if (!stream->isValid())
      NetConnection::setLastError(InvalidUpdate);
}

void Vehicle::StateDelta::startWarp(const Point3F& position, const QuatF& orientation, F32 oldSpeed, F32 newSpeed)
{
   // Where the vehicle is drawn now, and how far that is from the new state.
   const Point3F cp = pos + posVec * dt;
   warpOffset = position - cp;
   const F32 step = (oldSpeed + newSpeed) * 0.5f * TickSec;
   const F32 off = warpOffset.len();
   F32 d;
   if (step == 0.0f || off / step > MaxWarpTicks)
      d = dt + MaxWarpTicks;
   else
   {
      const F32 n = off / step;
      d = n <= dt ? dt : mCeil(n - dt) + dt;
   }
   if (dt != 0.0f)
   {
      pos = cp + warpOffset * (dt / d);
      // Chosen so that pos + posVec * dt is still cp: drawing goes on from where the vehicle was
      // last seen. The rotations below are set up to the same end.
      posVec = (cp - pos) / dt;
      QuatF cr;
      cr.slerp(rot[1], rot[0], dt);
      rot[1].slerp(cr, orientation, dt / d);
      rot[0].extrapolate(rot[1], cr, dt);
   }
   warpCount = 0;
   warpTicks = S32(mFloor(d));
   if (warpTicks)
   {
      // From here on warpOffset is the share for one tick, measured from the adjusted pos.
      warpOffset = (position - pos) / F32(warpTicks);
      warpRot[0] = rot[1];
      warpRot[1] = orientation;
   }
}

// delta is the fraction back from the tick pose: 0 draws mDelta.pos and rot[1], while 1 would draw
// pos + posVec and rot[0].
void Vehicle::interpolateBetweenTicks(F32 delta)
{
   Parent::interpolateBetweenTicks(delta);
   if (delta == 0.0f)
      setRenderPosition(mDelta.pos, mDelta.rot[1]);
   else
   {
      QuatF rotation;
      rotation.slerp(mDelta.rot[1], mDelta.rot[0], delta);
      setRenderPosition(mDelta.pos + mDelta.posVec * delta, rotation);
   }
   mDelta.dt = delta;
}

// ---- Control packet ---------------------------------------------------------------------------------------

void Vehicle::writePacketData(GameConnection* connection, BitStream* stream)
{
   Parent::writePacketData(connection, stream);
   stream->write(mSteering.x);
   stream->write(mSteering.y);
   RigidContacts::writeBodyState(stream, mRigid, false);
   stream->writeFlag(mContactList.count == 0);
   stream->writeFlag(mDisableMove);
   stream->setCompressionPoint(mRigid.position);
}

void Vehicle::readPacketData(GameConnection* connection, BitStream* stream)
{
   Parent::readPacketData(connection, stream);
   Point2F steering;
   stream->read(&steering.x);
   stream->read(&steering.y);
   RigidBody body = mRigid;
   const bool valid = RigidContacts::readBodyState(stream, body, false);
   // All fields are read before the check, so the bits after them stay aligned even if this state
   // is dropped.
   const bool noContacts = stream->readFlag();
   const bool disableMove = stream->readFlag();
   if (!valid || !std::isfinite(steering.x) || !std::isfinite(steering.y))
   {
      Con::errorf("Vehicle::readPacketData: the body state is not finite; ignored");
      return;
   }
   const F32 max = mVehicleData ? mVehicleData->maxSteeringAngle : 0.0f;
   mSteering.set(mClampF(steering.x, -max, max), mClampF(steering.y, -max, max));
   mRigid = body;
   if (noContacts)
      mContactList.count = 0;
   mDisableMove = disableMove;
   // The writer sets the same point after its own fields; positions compressed later depend on
   // both ends agreeing.
   stream->setCompressionPoint(mRigid.position);
}

// ---- Camera ------------------------------------------------------------------------------------------------

void Vehicle::getCameraParameters(F32* min, F32* max, Point3F* offset, MatrixF* rotation)
{
   *min = mVehicleData ? mVehicleData->cameraMinDist : 0.0f;
   *max = mVehicleData ? mVehicleData->cameraMaxDist : 0.0f;
   offset->set(0.0f, 0.0f, mVehicleData ? mVehicleData->cameraOffset : 0.0f);
   rotation->identity();
}

void Vehicle::getCameraTransform(F32* position, MatrixF* transform)
{
   if (isServerObject() && mShapeInstance)
      mShapeInstance->animateSubtrees(true);
   if (*position == 0.0f || !mVehicleData)
   {
      getRenderEyeTransform(transform);
      return;
   }
   F32 min, max;
   Point3F offset;
   MatrixF rotation;
   getCameraParameters(&min, &max, &offset, &rotation);

   MatrixF eye;
   getRenderEyeTransform(&eye);
   *transform = RigidContacts::chaseFrame(eye, mVehicleData->cameraRoll, rotation);
   Point3F vec;
   // Points backwards along the eye's y axis; *position scales the range, so 0.5 with distances 2
   // and 10 gives 4 units.
   eye.mulV(Point3F(0.0f, -(max - min) * *position, 0.0f), &vec);

   const Point3F start = RigidContacts::chaseStart(mShapeInstance, mVehicleData->cameraNode, getScale(),
                                                   getRenderTransform(), eye.getPosition());
   // A zero vector has no share along the hit normal: the pull-in term is 0 then.
   const F32 length = vec.len();
   transform->setPosition(
      placeChaseCamera(start, vec, offset + mCameraOffset, eye.getPosition(), length > 0.0f ? length : 1.0f));
}
