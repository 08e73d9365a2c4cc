// WheeledVehicle: adding and removing, a new datablock, moves, the wheel rays and the force
// model, the wheel polygons, the ghost update and packet data, and the script methods.
#include "game/vehicles/wheeledVehicle.h"

#include "audio/audio.h"
#include "collision/abstractPolyList.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include "game/gameConnection.h"
#include "math/mMathFn.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cmath>

// Simulates a vehicle on sprung, rolling wheels and keeps its ghosts in step. In updateForces,
// castWheelRays first finds each fitted wheel's ground contact and spring extension; suspension,
// tire friction, drive and brakes then act on mRigid and on the wheel spin. Wheels have no tire or
// spring after onNewDataBlock, and rays, forces and polygons skip them until the setters or
// unpackUpdate supply both. The setters raise WheelSetupMask, which makes packUpdate send the
// setup, while spin and tire deformation travel with the pose or the control packet.
IMPLEMENT_CO_NETOBJECT(WheeledVehicle);

namespace
{
const F32 Gravity = -20.0f;
const U32 CollisionMask = TerrainObjectType | InteriorObjectType | StaticShapeObjectType | PlayerObjectType |
                          VehicleObjectType | VehicleBlockerObjectType | StaticTSObjectType;
const char* const InvalidUpdate = "Invalid packet WheeledVehicle::unpackUpdate()";

// Guards values read from the network: one not-a-number in a wheel's spin or deformation would
// spread through updateForces into the body's momentum.
bool finite(F32 a, F32 b, F32 c)
{
   return std::isfinite(a) && std::isfinite(b) && std::isfinite(c);
}
} // namespace

WheeledVehicle::WheeledVehicle()
{
   mNetFlags |= Ghostable;
}

WheeledVehicle::~WheeledVehicle()
{
   releaseWheels();
   stopSounds();
}

void WheeledVehicle::stopSounds()
{
   for (U32* handle : {&mJetSound, &mEngineSound, &mSquealSound})
      stopSound(*handle);
}

void WheeledVehicle::releaseWheels()
{
   for (WheeledVehicleWheel& wheel : mWheel)
   {
      releaseEmitter(wheel.emitter);
      delete wheel.shapeInstance;
      wheel.shapeInstance = nullptr;
   }
}

void WheeledVehicle::visitDataBlocks(DataBlockVisit visit, void* context)
{
   Parent::visitDataBlocks(visit, context);
   for (const WheeledVehicleWheel& wheel : mWheel)
   {
      if (wheel.tire)
         visit(wheel.tire, context);
      if (wheel.spring)
         visit(wheel.spring, context);
   }
}

bool WheeledVehicle::onAdd()
{
   if (!Parent::onAdd())
      return false;
   addToScene();
   if (isServerObject())
      scriptOnAdd();
   return true;
}

// Script is called while the object is still in the scene; the scene and then the parent are
// undone after it, the reverse of onAdd.
void WheeledVehicle::onRemove()
{
   releaseWheels();
   stopSounds();
   scriptOnRemove();
   removeFromScene();
   Parent::onRemove();
}

bool WheeledVehicle::onNewDataBlock(GameBaseData* dataBlock)
{
   releaseWheels();
   WheeledVehicleData* data = dynamic_cast<WheeledVehicleData*>(dataBlock);
   // The threads live on the shape instance, which a new datablock replaces.
   for (WheeledVehicleWheel& wheel : mWheel)
      wheel.springThread = nullptr;
   mSteeringThread = mBrakeLightThread = nullptr;
   // mWheeledData changes once Parent has accepted the datablock. The hub pointers set below refer
   // into it, so it must outlive their use.
   if (!data || !Parent::onNewDataBlock(dataBlock))
      return false;
   mWheeledData = data;

   // A mass box with a zero or negative side counts as unset, and the object box then gives the
   // inertia.
   const Point3F& box = data->massBox;
   if (box.x > 0.0f && box.y > 0.0f && box.z > 0.0f)
      mRigid.setBoxInertia(box);
   else
      mRigid.setBoxInertia(mObjectBox.max - mObjectBox.min);

   for (S32 i = 0; i < data->hubCount; i++)
   {
      WheeledVehicleWheel& wheel = mWheel[i];
      wheel.hub = &data->hub[i];
      // The setters, or the setup update on a ghost, have to supply tire and spring before this
      // wheel carries any load.
      wheel.tire = nullptr;
      wheel.spring = nullptr;
      wheel.avel = wheel.apos = 0.0f;
      wheel.extension = 1.0f;
      wheel.slip = 0.0f;
      wheel.contact = false;
      wheel.surfaceObject = nullptr;
      // Hubs ahead of the origin steer by default; the others keep the factor they had.
      if (wheel.hub->pos.y > 0.0f)
         wheel.steering = 1.0f;
      if (mShapeInstance && wheel.hub->springSequence >= 0)
         if ((wheel.springThread = mShapeInstance->addThread()))
            mShapeInstance->setSequence(wheel.springThread, wheel.hub->springSequence, 0.0f);
      if (data->tireEmitter)
         wheel.emitter = createEmitter(data->tireEmitter, "tire");
   }
   const auto thread = [this](S32 sequence) -> TSThread* {
      TSThread* made = sequence >= 0 && mShapeInstance ? mShapeInstance->addThread() : nullptr;
      if (made)
         mShapeInstance->setSequence(made, sequence, 0.0f);
      return made;
   };
   mSteeringThread = thread(data->steeringSequence);
   mBrakeLightThread = thread(data->brakeLightSequence);
   // The brake light plays back (stays off) until a move brakes.
   if (mBrakeLightThread)
      mBrakeLightThread->setScale(mBraking ? 1.0f : -1.0f);

   stopSounds();
   if (isGhost() && data->sound[WheeledVehicleData::EngineSound])
      mEngineSound = alxPlay(data->sound[WheeledVehicleData::EngineSound], &getTransform());
   scriptOnNewDataBlock();
   return true;
}

U32 WheeledVehicle::getCollisionMask()
{
   return CollisionMask;
}

// ---- Moves, wheel rays and forces -------------------------------------------------------------------------

void WheeledVehicle::updateMove(const Move* move)
{
   Parent::updateMove(move);
   mBraking = move->trigger[2];
   if (mBrakeLightThread)
      mBrakeLightThread->setScale(mBraking ? 1.0f : -1.0f);
}

// With useRenderPose the rays start from the pose being drawn, otherwise from the physics pose.
// Without a datablock or container no wheel is touched, so the last results stand.
void WheeledVehicle::castWheelRays(bool useRenderPose)
{
   Container* container = getContainer();
   if (!mWheeledData || !container)
      return;
   // The vehicle's own shape must not catch the rays. The early return lies above this line, so
   // enableCollision at the end matches each disable.
   disableCollision();
   MatrixF pose;
   if (useRenderPose)
      pose = getRenderTransform();
   else
      mRigid.getTransform(&pose);
   for (S32 i = 0; i < mWheeledData->hubCount; i++)
   {
      WheeledVehicleWheel& wheel = mWheel[i];
      if (!wheel.tire || !wheel.spring)
         continue;
      wheel.extension = 1.0f;
      Point3F sp, vec;
      pose.mulP(wheel.hub->pos, &sp);
      pose.mulV(Point3F(0.0f, 0.0f, -wheel.spring->length), &vec);
      // The ray covers the spring length plus the tire radius, and ts becomes the radius' share of
      // it. With length 1 and radius 0.5 the ray is 1.5 long and ts is 1/3; a hit at t = 2/3 gives
      // extension (2/3 - 1/3) / (2/3) = 0.5, while a hit nearer than ts means the spring is fully
      // compressed.
      F32 ts = wheel.tire->radius / wheel.spring->length;
      const Point3F ep = sp + vec * (1.0f + ts);
      ts = ts / (1.0f + ts);

      RayInfo hit;
      if (container->castRay(sp, ep, CollisionMask & ~PlayerObjectType, &hit))
      {
         wheel.contact = true;
         wheel.extension = hit.t < ts ? 0.0f : (hit.t - ts) / (1.0f - ts);
         wheel.surfaceNormal = hit.normal;
         wheel.surfacePoint = hit.point;
         wheel.surfaceMaterial = hit.material;
         wheel.surfaceObject = hit.object;
      }
      else
      {
         wheel.contact = false;
         // Makes a wheel that lands start with kinetic friction until its force fits the friction
         // circle again.
         wheel.slipping = true;
      }
   }
   enableCollision();
}

// Integrates one step of forces into the body's momentum; mWheeledData must be set. All rays are
// cast before the wheel loop, because anti-sway reads the opposite wheel's contact and extension,
// and that wheel may come later in the array.
void WheeledVehicle::updateForces(F32 dt)
{
   castWheelRays(false);
   const WheeledVehicleData& d = *mWheeledData;
   MatrixF pose;
   mRigid.getTransform(&pose);
   const Point3F bx = pose.getColumn(0);
   const Point3F by = pose.getColumn(1);
   const Point3F bz = pose.getColumn(2);

   // Each wheel turns against its share of the mass; without hubs no wheel needs one.
   const F32 a = d.hubCount > 0 ? mMass / F32(d.hubCount) : 0.0f;
   // Squares the input but keeps a sign, which gives finer control near the centre: 0.5 becomes
   // -0.25 and -0.5 becomes 0.25.
   const F32 steeringAngle = -(mSteering.x * mFabs(mSteering.x));
   const F32 sinA = mSin(steeringAngle);
   const F32 cosA = mCos(steeringAngle);

   F32 brakeVel = 0.0f;
   F32 engineDrive = 0.0f;
   // Brake, engine brake and drive exclude each other, and the brake wins over the throttle.
   // brakeVel is the spin a wheel may lose in this step; jets double the drive when going forward.
   if (mBraking)
      brakeVel = a > 0.0f ? dt * d.brakeTorque / a : 0.0f;
   else if (mThrottle == 0.0f)
      brakeVel = a > 0.0f ? dt * d.engineBrake / a : 0.0f;
   else
   {
      engineDrive = mThrottle * d.engineTorque;
      if (mThrottle > 0.0f && mJetting)
         engineDrive *= 2.0f;
   }

   // The force on the body and its turning moment about the centre of mass, summed over the wheels.
   Point3F force(0.0f, 0.0f, 0.0f);
   Point3F moment(0.0f, 0.0f, 0.0f);
   mRigid.clearForces();
   for (S32 i = 0; i < d.hubCount; i++)
   {
      WheeledVehicleWheel& wheel = mWheel[i];
      if (!wheel.tire || !wheel.spring)
         continue;
      const WheeledVehicleTire& tire = *wheel.tire;
      const WheeledVehicleSpring& spring = *wheel.spring;
      F32 Fy = 0.0f;
      if (wheel.contact)
      {
         Point3F pos;
         pose.mulP(wheel.hub->pos, &pos);
         const Point3F r = mRigid.leverArm(pos);
         const Point3F v = mRigid.pointVelocity(r);

         const F32 springForce = spring.force * (1.0f - wheel.extension);
         // n is the hub's downward speed. With no spring travel left to absorb it, the body gets
         // an extra upward push that grows with restitution.
         const F32 n = -v.z;
         if (wheel.extension == 0.0f && n >= 0.0f)
            force.z += n * (1.0f + mRigid.restitution) * mRigid.effectiveMass(r, Point3F(0.0f, 0.0f, 1.0f));
         // Positive while the hub moves down along the body's z axis; getMax drops the term on
         // rebound, so damping does not pull the body down.
         const F32 damping = getMax(0.0f, spring.damping * -mDot(bz, v) / spring.length);
         F32 antiSway = 0.0f;
         const S32 opposite = wheel.hub->opposite;
         // Lifts the more compressed side: extensions 0.2 here and 0.6 opposite with antiSwayForce
         // 100 give 40 here, and with the same spring the other wheel's -40 is cut to 0.
         if (opposite >= 0 && mWheel[opposite].contact)
            antiSway = getMax(0.0f, (mWheel[opposite].extension - wheel.extension) * spring.antiSwayForce);
         const Point3F lift = bz * (springForce + damping + antiSway);
         force += lift;
         moment += mCross(r, lift);

         // The tire's rolling direction and its side, in the plane of the surface.
         const Point3F side = bx * cosA + by * sinA * wheel.steering;
         // A wheel's steering of 1 follows the steering angle and -1 turns the opposite way; 0
         // leaves side as bx * cosA, and normalizing takes the cosA out again.
         Point3F tireY = mCross(wheel.surfaceNormal, side);
         tireY.normalize();
         Point3F tireX = mCross(tireY, wheel.surfaceNormal);
         tireX.normalize();
         const Point3F vc = mRigid.pointVelocity(mRigid.leverArm(wheel.surfacePoint));

         // Dy is the tire's stretch along the rolling direction. It grows while the tread runs
         // faster than the ground and relaxes in proportion to the wheel's spin, so a steady slip
         // on a turning wheel settles at a finite stretch. Dx works the same way sideways.
         const F32 ddy = wheel.avel * tire.radius - mDot(vc, tireY) -
                         tire.longitudinalRelaxation * mFabs(wheel.avel) * wheel.Dy;
         wheel.Dy += ddy * dt;
         Fy = tire.longitudinalForce * wheel.Dy + tire.longitudinalDamping * ddy;
         const F32 ddx = mDot(vc, tireX) - tire.lateralRelaxation * mFabs(wheel.avel) * wheel.Dx;
         wheel.Dx += ddx * dt;
         F32 Fx = -(tire.lateralForce * wheel.Dx + tire.lateralDamping * ddx);

         // The friction circle.
         const F32 load = getMax(0.0f, springForce + damping + antiSway);
         const F32 mu = wheel.slipping ? tire.kineticFriction : tire.staticFriction;
         const F32 limit = (mu * load) * (mu * load);
         const F32 sq = Fx * Fx + Fy * Fy;
         // Squares are compared, so the root is taken just when the tire slips. With Fx 3, Fy 4
         // and mu * load 2.5, 25 exceeds 6.25, so k is 0.5 and the force shrinks to 1.5 and 2 with
         // slip 0.5. Scaling Dx and Dy too keeps the stretch from building up beyond what the
         // ground can hold.
         if (sq > limit)
         {
            const F32 k = mSqrt(limit / sq);
            Fx *= k;
            Fy *= k;
            wheel.Dx *= k;
            wheel.Dy *= k;
            wheel.slip = 1.0f - k;
            wheel.slipping = true;
         }
         else
         {
            wheel.slipping = false;
            wheel.slip = 0.0f;
         }
         const Point3F tireForce = tireY * Fy + tireX * Fx;
         const Point3F center = pos - bz * (spring.length * wheel.extension);
         force += tireForce;
         moment += mCross(mRigid.leverArm(center), tireForce);
      }
      else
      {
         wheel.slip = 0.0f;
         // Off the ground the stretch fades as the wheel turns; Fy stays 0, so drive and brakes
         // alone change the spin below.
         wheel.Dy -= dt * tire.longitudinalRelaxation * mFabs(wheel.avel) * wheel.Dy;
         wheel.Dx -= dt * tire.lateralRelaxation * mFabs(wheel.avel) * wheel.Dx;
      }

      // A wheel that may not turn at all (maxWheelSpeed 0 or less) takes no drive, rather than
      // dividing nothing by nothing.
      const F32 topSpin = d.maxWheelSpeed / tire.radius;
      // Drive fades linearly with spin: maxWheelSpeed 40 and radius 0.5 give a topSpin of 80, so a
      // spin of 60 leaves 0.25. The test is written as !(topSpin > 0) so that not-a-number gives
      // no drive as well.
      wheel.driveFactor = !wheel.powered || !(topSpin > 0.0f) || mFabs(wheel.avel) > topSpin
                             ? 0.0f
                             : 1.0f - mFabs(wheel.avel) / topSpin;
      wheel.avel += dt * (wheel.driveFactor * engineDrive - tire.radius * Fy) / a;
      // Stops at zero instead of overshooting: spin 0.3 with brakeVel 0.5 becomes 0, not -0.2,
      // which would make a braked wheel rock back and forth.
      if (brakeVel > mFabs(wheel.avel))
         wheel.avel = 0.0f;
      else
         wheel.avel += wheel.avel > 0.0f ? -brakeVel : brakeVel;
   }

   if (mJetting)
      force += by * d.jetForce;
   force.z += -mBuoyancy * Gravity * mRigid.mass;
   force -= mRigid.linearVelocity * mDrag;
   moment -= mRigid.angularMomentum * mDrag;
   // Gravity is added after this test; being nonzero on its own, it would otherwise wake a resting
   // body at each step.
   if (mRigid.atRest && (!force.isZero() || !moment.isZero()))
      mRigid.atRest = false;
   force.z += Gravity * mRigid.mass;

   mRigid.linearMomentum += force * dt;
   mRigid.angularMomentum += moment * dt;
   mRigid.updateVelocity();
   mRigid.clearForces();
   if (mRigid.atRest)
      mRigid.setAtRest();
}

bool WheeledVehicle::buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF& sphere)
{
   Parent::buildPolyList(polyList, box, sphere);
   if (mWheeledData)
   {
      const MatrixF& transform = getTransform();
      for (S32 i = 0; i < mWheeledData->hubCount; i++)
      {
         const WheeledVehicleWheel& wheel = mWheel[i];
         if (!wheel.tire || !wheel.spring)
            continue;
         Point3F hub, drop;
         transform.mulP(wheel.hub->pos, &hub);
         transform.mulV(Point3F(0.0f, 0.0f, -wheel.spring->length), &drop);
         MatrixF at = transform;
         at.setPosition(hub + drop * wheel.extension);
         polyList->setTransform(&at, Point3F(1.0f, 1.0f, 1.0f));
         polyList->setCurrentObject(this);
         const F32 r = wheel.tire->radius;
         // A box replaces the round tire: as wide as the radius, and one radius out in y and z. It
         // sits where the last ray cast left the extension.
         polyList->addBox(Box3F(-r / 2.0f, -r, -r, r / 2.0f, r, r));
      }
   }
   return !polyList->isEmpty();
}

// ---- Network ----------------------------------------------------------------------------------------------

U32 WheeledVehicle::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // The hub count is not sent: both ends loop to getWheelCount, so the reader needs the same
   // datablock for the bits to line up.
   const S32 hubs = getWheelCount();
   // Comes before the early return because the controlling client needs tires, springs and
   // steering for its prediction too.
   if (stream->writeFlag(mask & WheelSetupMask))
      for (S32 i = 0; i < hubs; i++)
      {
         const WheeledVehicleWheel& wheel = mWheel[i];
         if (stream->writeFlag(wheel.tire && wheel.spring))
         {
            stream->writeInt(wheel.tire->getId() - DataBlockObjectIdFirst, GameBase::DataBlockIdBits);
            stream->writeInt(wheel.spring->getId() - DataBlockObjectIdFirst, GameBase::DataBlockIdBits);
            stream->writeFlag(wheel.powered);
            stream->write(wheel.steering);
         }
      }
   if (stream->writeFlag(connection && getControllingClient() == connection && !(mask & InitialUpdateMask)))
      return retMask;
   stream->writeFlag(mBraking);
   if (stream->writeFlag(mask & PoseMask))
      for (S32 i = 0; i < hubs; i++)
      {
         stream->write(mWheel[i].avel);
         stream->write(mWheel[i].Dy);
         stream->write(mWheel[i].Dx);
      }
   return retMask;
}

void WheeledVehicle::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   const S32 hubs = getWheelCount();
   if (stream->readFlag())
      for (S32 i = 0; i < hubs; i++)
      {
         if (!stream->readFlag())
            continue;
         WheeledVehicleTire* tire = nullptr;
         WheeledVehicleSpring* spring = nullptr;
         const SimObjectId tireId = stream->readInt(GameBase::DataBlockIdBits) + DataBlockObjectIdFirst;
         const SimObjectId springId = stream->readInt(GameBase::DataBlockIdBits) + DataBlockObjectIdFirst;
         const bool powered = stream->readFlag();
         F32 steering = 0.0f;
         stream->read(&steering);
         // The whole wheel is read before it is checked, and none of it is stored unless both ids
         // name datablocks of the right type.
         if (!Sim::findObject(tireId, tire) || !Sim::findObject(springId, spring) || !std::isfinite(steering))
         {
            NetConnection::setLastError(InvalidUpdate);
            return;
         }
         WheeledVehicleWheel& wheel = mWheel[i];
         wheel.powered = powered;
         wheel.steering = mClampF(steering, -1.0f, 1.0f);
         wheel.spring = spring;
         if (wheel.tire != tire)
         {
            wheel.tire = tire;
            makeTireInstance(wheel);
         }
      }
   if (stream->readFlag())
      return;
   mBraking = stream->readFlag();
   if (stream->readFlag())
      for (S32 i = 0; i < hubs; i++)
      {
         F32 avel = 0.0f, dy = 0.0f, dx = 0.0f;
         stream->read(&avel);
         stream->read(&dy);
         stream->read(&dx);
         if (!finite(avel, dy, dx))
         {
            NetConnection::setLastError(InvalidUpdate);
            return;
         }
         mWheel[i].avel = avel;
         mWheel[i].Dy = dy;
         mWheel[i].Dx = dx;
      }
   if (!stream->isValid())
      NetConnection::setLastError(InvalidUpdate);
}

// Makes the drawn tire match wheel.tire. The old instance goes first, so this handles a swap as
// well as a null tire; an object that is no ghost ends up with none.
void WheeledVehicle::makeTireInstance(WheeledVehicleWheel& wheel)
{
   delete wheel.shapeInstance;
   wheel.shapeInstance = nullptr;
   if (isGhost() && wheel.tire && !wheel.tire->shape.isNull())
      wheel.shapeInstance = new TSShapeInstance(wheel.tire->shape, true);
}

void WheeledVehicle::writePacketData(GameConnection* connection, BitStream* stream)
{
   Parent::writePacketData(connection, stream);
   stream->writeFlag(mBraking);
   for (S32 i = 0; i < getWheelCount(); i++)
   {
      const WheeledVehicleWheel& wheel = mWheel[i];
      stream->write(wheel.avel);
      stream->write(wheel.Dy);
      stream->write(wheel.Dx);
      // slipping goes along because it selects the friction for the next updateForces; the ghost
      // update leaves it out.
      stream->writeFlag(wheel.slipping);
   }
}

void WheeledVehicle::readPacketData(GameConnection* connection, BitStream* stream)
{
   Parent::readPacketData(connection, stream);
   mBraking = stream->readFlag();
   bool valid = true;
   for (S32 i = 0; i < getWheelCount(); i++)
   {
      WheeledVehicleWheel& wheel = mWheel[i];
      F32 avel = 0.0f, dy = 0.0f, dx = 0.0f;
      stream->read(&avel);
      stream->read(&dy);
      stream->read(&dx);
      const bool slipping = stream->readFlag();
      if (!finite(avel, dy, dx))
      {
         valid = false;
         // Goes on to the next wheel instead of returning, so the remaining bits are consumed in
         // order; this wheel keeps its old state.
         continue;
      }
      wheel.avel = avel;
      wheel.Dy = dy;
      wheel.Dx = dx;
      wheel.slipping = slipping;
   }
   if (!valid)
      Con::errorf("WheeledVehicle::readPacketData: a wheel's state is not finite; ignored");
   // The controlled vehicle is drawn at the received state at once.
   setPosition(mRigid.position, mRigid.orientation);
   // interpolateBetweenTicks draws pos and rot[1] at delta 0, so these must follow the body too.
   mDelta.pos = mRigid.position;
   mDelta.rot[1] = mRigid.orientation;
}

// ---- What script sets -------------------------------------------------------------------------------------

bool WheeledVehicle::checkWheel(const char* method, S32 wheel) const
{
   if (wheel >= 0 && wheel < getWheelCount())
      return true;
   Con::warnf("%s: wheel index out of bounds, vehicle has %d hubs", method, getWheelCount());
   return false;
}

bool WheeledVehicle::setWheelSteering(S32 wheel, F32 steering)
{
   if (!checkWheel("setWheelSteering", wheel))
      return false;
   // Text that is no number reads as 0; not-a-number is kept out of the forces.
   mWheel[wheel].steering = std::isfinite(steering) ? mClampF(steering, -1.0f, 1.0f) : 0.0f;
   setMaskBits(WheelSetupMask);
   return true;
}

bool WheeledVehicle::setWheelPowered(S32 wheel, bool powered)
{
   if (!checkWheel("setWheelPowered", wheel))
      return false;
   mWheel[wheel].powered = powered;
   setMaskBits(WheelSetupMask);
   return true;
}

bool WheeledVehicle::setWheelTire(S32 wheel, WheeledVehicleTire* tire)
{
   if (!checkWheel("setWheelTire", wheel))
      return false;
   mWheel[wheel].tire = tire;
   makeTireInstance(mWheel[wheel]);
   setMaskBits(WheelSetupMask);
   return true;
}

bool WheeledVehicle::setWheelSpring(S32 wheel, WheeledVehicleSpring* spring)
{
   if (!checkWheel("setWheelSpring", wheel))
      return false;
   mWheel[wheel].spring = spring;
   setMaskBits(WheelSetupMask);
   return true;
}

// argv[0] and argv[1] are the method name and the object, so the counts of 4 mean exactly two
// script arguments.
ConsoleMethod(WheeledVehicle, setWheelSteering, bool, 4, 4)
{
   return object->setWheelSteering(Platform::atoi(argv[2]), Platform::atof(argv[3]));
}

ConsoleMethod(WheeledVehicle, setWheelPowered, bool, 4, 4)
{
   return object->setWheelPowered(Platform::atoi(argv[2]), Platform::atob(argv[3]));
}

ConsoleMethod(WheeledVehicle, setWheelTire, bool, 4, 4)
{
   WheeledVehicleTire* tire = nullptr;
   // An unknown name stops here, so script cannot clear a wheel by passing a null tire.
   if (!Sim::findObject(argv[3], tire))
   {
      Con::warnf("setWheelTire: %s datablock does not exist (or is not a tire)", argv[3]);
      return false;
   }
   return object->setWheelTire(Platform::atoi(argv[2]), tire);
}

ConsoleMethod(WheeledVehicle, setWheelSpring, bool, 4, 4)
{
   WheeledVehicleSpring* spring = nullptr;
   if (!Sim::findObject(argv[3], spring))
   {
      Con::warnf("setWheelSpring: %s datablock does not exist (or is not a spring)", argv[3]);
      return false;
   }
   return object->setWheelSpring(Platform::atoi(argv[2]), spring);
}

ConsoleMethod(WheeledVehicle, getWheelCount, S32, 2, 2)
{
   return object->getWheelCount();
}
