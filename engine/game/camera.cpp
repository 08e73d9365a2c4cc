// The free camera: fly and orbit motion, the tick and the client's interpolation, the ghost
// update and the control packet, the view queries and the script methods.
#include "game/camera.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "console/finiteArgs.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "dgl/dgl.h"
#include "game/game.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/processList.h"
#include "game/trigger.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include <cmath>

// Moves a camera by one client move per tick, places it, draws it between ticks and carries its
// state across the network. Pitch and yaw in mRot are the source of the view: placeAt builds the
// object transform from them, and any matrix handed in is first reduced to them. processTick
// records the end of a tick in mDelta with vectors back to its start, and interpolateBetweenTicks
// blends along these. In orbit the camera is first placed at the centre, then fitOrbitDistance
// moves the eye back. Writers and readers of the stream must keep the same field order.
IMPLEMENT_CO_DATABLOCK(CameraData);
IMPLEMENT_CO_NETOBJECT(Camera);

F32 Camera::smMovementSpeed = 40.0f;
const U32 Camera::OrbitCollisionMask = TerrainObjectType | InteriorObjectType | WaterObjectType |
                                       StaticShapeObjectType | PlayerObjectType | ItemObjectType |
                                       VehicleObjectType;

namespace
{
/// One tick, in seconds.
const F32 TickSec = F32(ProcessList::TickMs) / 1000.0f;

const char* const InvalidUpdate = "Invalid packet Camera::unpackUpdate()";
const char* const InvalidPacketData = "Invalid packet Camera::readPacketData()";

// False for NaN as well as for either infinity. The readers below test their points with it before
// they store anything.
bool isFinitePoint(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

// The value has seven bits set, 2 to 4 and 13 to 16, for the seven kinds. If a type constant is
// renumbered the build stops, instead of the orbit ray silently meeting other objects.
static_assert(Camera::OrbitCollisionMask == 0x1E01C, "the orbit ray's object kinds");

void Camera::bindVariables()
{
   // The variable is bound to the static member itself, so one speed serves every camera and a
   // change shows in the next flyStep.
   Con::addVariable("Camera::movementSpeed", TypeF32, &smMovementSpeed);
}

Camera::Camera()
{
   mTypeMask |= CameraObjectType;
   // Cameras are ghosted only while the world editor is active.
   mNetFlags &= ~Ghostable;
   // The member defaults are already set here, so the transform and the interpolation state both
   // start at (0, 0, 100) with a level view.
   placeAt(mDelta.pos, mRot);
}

// ---- The motion ------------------------------------------------------------------------------------------

MatrixF Camera::viewTransform(const Point3F& position, const Point3F& rotation)
{
   const MatrixF pitch(Point3F(rotation.x, 0.0f, 0.0f));
   const MatrixF yaw(Point3F(0.0f, 0.0f, rotation.z));
   MatrixF result;
   // The pitch turns about the camera's own x axis and the yaw then about the world's z axis,
   // which keeps the horizon level. Swapping the factors would tilt it.
   result.mul(yaw, pitch);
   result.setPosition(position);
   return result;
}

void Camera::wrapYaw(Point3F& rotation)
{
   // A yaw of 3.5 becomes about -2.783. One turn is taken at most, so a yaw beyond three half
   // turns is still outside the range afterwards.
   if (rotation.z > M_PI_F)
      rotation.z -= M_2PI_F;
   else if (rotation.z < -M_PI_F)
      rotation.z += M_2PI_F;
}

void Camera::addMoveRotation(Point3F& rotation, const Move& move)
{
   rotation.x += move.pitch;
   // At pitch 1.3 a move of 0.2 gives 1.5, which is cut to 1.3962. Stopping short of a quarter
   // turn keeps the view from tipping over the vertical.
   if (F64(rotation.x) > F64(MaxPitch))
      rotation.x = MaxPitch;
   else if (F64(rotation.x) < -F64(MaxPitch))
      rotation.x = -MaxPitch;
   rotation.z += move.yaw;
}

Point3F Camera::flyStep(const MatrixF& transform, const Move& move)
{
   // With the default speed of 40, a move of 1 on one axis covers 40 * TickSec units, or 80 *
   // TickSec with a trigger held. Holding both triggers doubles only once.
   const F32 scale = smMovementSpeed * ((move.trigger[0] || move.trigger[1]) ? 2.0f : 1.0f);
   const F32 amounts[3] = {move.x, move.y, move.z};
   Point3F position = transform.getPosition();
   for (S32 axis = 0; axis < 3; axis++)
   {
      Point3F column;
      // Columns 0, 1 and 2 of the matrix are the camera's own x, y and z axes in world space; y is
      // forward.
      transform.getColumn(axis, &column);
      position += column * amounts[axis] * TickSec * scale;
   }
   return position;
}

Point3F Camera::viewAngles(const MatrixF& transform)
{
   Point3F forward;
   transform.getColumn(1, &forward);
   // Undoes viewTransform for pitches short of the vertical. Looking down gives a positive pitch,
   // and a forward axis of (1, 0, 0) gives pitch 0 and yaw pi/2. The pitch is not held to MaxPitch
   // here; that happens when the next move is added.
   const F32 pitch = -mAtan(forward.z, mSqrt(forward.x * forward.x + forward.y * forward.y));
   const F32 yaw = -mAtan(-forward.x, forward.y);
   return Point3F(pitch, 0.0f, yaw);
}

void Camera::placeAt(const Point3F& position, const Point3F& rotation)
{
   // The base class version is named on purpose: this class's own setTransform calls placeAt, so a
   // plain call would recurse without end. Setting mRot here as well keeps the angles and the
   // matrix in step.
   SceneObject::setTransform(viewTransform(position, rotation));
   mRot = rotation;
}

void Camera::placeRenderAt(const Point3F& position, const Point3F& rotation)
{
   // mRot and the object transform stay as they are, so drawing between ticks does not disturb the
   // angles that the next tick starts from.
   SceneObject::setRenderTransform(viewTransform(position, rotation));
}

void Camera::setTransform(const MatrixF& transform)
{
   placeAt(transform.getPosition(), viewAngles(transform));
}

void Camera::setRenderTransform(const MatrixF& transform)
{
   placeRenderAt(transform.getPosition(), viewAngles(transform));
}

// ---- Adding, removing, notices ------------------------------------------------------------------------------

bool Camera::onNewDataBlock(GameBaseData* dataBlock)
{
   // The cast gives null for a null datablock and for one of another kind; both are refused before
   // the parent sees them.
   return dynamic_cast<CameraData*>(dataBlock) && Parent::onNewDataBlock(dataBlock);
}

bool Camera::onAdd()
{
   if (!Parent::onAdd())
      return false;
   const Point3F& scale = getScale();
   // The box reaches one scale to each side of the origin, so scale (1, 1, 1) gives a cube of side
   // 2, the same one the editor draws.
   mObjectBox.min.set(-scale.x, -scale.y, -scale.z);
   mObjectBox.max = scale;
   // A rotation given by the mission's fields becomes the camera's view.
   placeAt(getPosition(), viewAngles(getTransform()));
   (isGhost() ? gClientContainer : gServerContainer).addObject(this);
   return true;
}

void Camera::onRemove()
{
   // There is no container to leave if the camera was never put into one.
   if (mContainer)
      mContainer->removeObject(this);
   Parent::onRemove();
}

void Camera::onDeleteNotify(SimObject* object)
{
   Parent::onDeleteNotify(object);
   // mOrbitObject is a plain pointer, so it must be dropped here before the object is gone.
   // mOrbitPosition is left alone and becomes the fixed centre.
   if (object == mOrbitObject)
   {
      // Keep circling the place where the object was.
      mOrbitObject = nullptr;
      if (mMode == OrbitObjectMode)
         mMode = OrbitPointMode;
   }
}

void renderCameraEditorCube(const SceneObject& camera)
{
   if (!gEditorActive)
      return;
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglMultMatrix(camera.getTransform());
   const Point3F& scale = camera.getScale();
   glScalef(scale.x, scale.y, scale.z);
   GameDrawDebugCube(1.0f, 0.0f, 0.0f, 0.0f);
   glPopMatrix();
}

void Camera::renderImage(SceneState*, SceneRenderImage*) { renderCameraEditorCube(*this); }

void Camera::onEditorEnable()
{
   mNetFlags |= Ghostable;
}

void Camera::onEditorDisable()
{
   mNetFlags &= ~Ghostable;
}

// ---- Modes --------------------------------------------------------------------------------------------------

void Camera::releaseOrbitObject()
{
   // Leaves mMode as it is, so the caller has to set a mode that fits. Does nothing when no object
   // is held, so it can be called at any time.
   if (mOrbitObject)
   {
      clearProcessAfter();
      clearNotify(mOrbitObject);
      mOrbitObject = nullptr;
   }
}

void Camera::takeOrbitObject(GameBase* object)
{
   // An object held before is not released here; callers run releaseOrbitObject first, or its
   // delete notice would stay registered.
   mOrbitObject = object;
   if (object)
   {
      // The object ticks before the camera, so the orbit centre is read after the object has moved
      // in this tick.
      processAfter(object);
      deleteNotify(object);
   }
}

void Camera::enterFly()
{
   mMode = FlyMode;
   // The position and view are not touched, so flying goes on from where the orbit left the eye.
   releaseOrbitObject();
}

void Camera::enterOrbit(GameBase* object, const Point3F& position, const AngAxisF& rotation, F32 minDistance,
                        F32 maxDistance, F32 currentDistance, bool observing)
{
   mObservingClientObject = observing;
   releaseOrbitObject();
   takeOrbitObject(object);
   if (object)
   {
      mOrbitPosition = object->getWorldBox().getCenter();
      mMode = OrbitObjectMode;
   }
   else
   {
      mOrbitPosition = position;
      mMode = OrbitPointMode;
   }
   MatrixF view;
   QuatF(rotation).setMatrix(&view);
   // The camera sits at the orbit centre for now. The next tick with a move, or the next
   // interpolation, pulls the eye back through fitOrbitDistance.
   placeAt(mOrbitPosition, view.toEuler());
   mMinOrbitDist = minDistance;
   mMaxOrbitDist = maxDistance;
   mCurOrbitDist = currentDistance;
}

void Camera::refreshOrbitPosition()
{
   // For a fixed point, or once the object is gone, the stored centre must survive, so it is not
   // recomputed.
   if (mMode != OrbitObjectMode || !mOrbitObject)
      return;
   if (ShapeBase* shape = dynamic_cast<ShapeBase*>(mOrbitObject))
   {
      MatrixF eye;
      shape->getRenderEyeTransform(&eye);
      mOrbitPosition = eye.getPosition();
   }
   else
      mOrbitPosition = mOrbitObject->getWorldBox().getCenter();
}

void Camera::fitOrbitDistance(F32 fraction)
{
   if (fraction == 0.0f)
      return;
   // The direction comes from the object transform and the ray's start from the render position,
   // so callers must have placed the camera at the orbit centre first.
   Point3F dir;
   getTransform().getColumn(1, &dir);
   // With distances 2 and 10 and fraction 1 the eye goes 8 units behind the centre.
   const F32 dist = fraction * (mMaxOrbitDist - mMinOrbitDist);
   const Point3F start = getRenderPosition();

   // The ray starts at or inside the orbited object and would hit it at once. Both objects get
   // their collision back below, so no return may be added in between.
   if (mOrbitObject)
      mOrbitObject->disableCollision();
   disableCollision();
   RayInfo hit;
   Container& container = isGhost() ? gClientContainer : gServerContainer;
   Point3F end = start - dir * dist;
   // The ray runs 2.5 times further than the eye goes, so a surface just behind the eye's place is
   // found too and the gap to it is kept.
   if (container.castRay(start, start - dir * 2.5f * dist, OrbitCollisionMask, &hit))
   {
      const F32 d = mDot(dir, hit.normal);
      // Surfaces seen nearly edge on, or from behind, are passed over; this also keeps 1 / d from
      // growing without bound.
      if (d > 0.01f)
      {
         // Stop a little in front of the surface the ray met.
         F32 colDist = mDot(start - hit.point, dir) - (1.0f / d) * 0.05f;
         // The gap of 0.05 is measured along the surface normal. A wall 6 units behind the centre
         // with d = 0.5 gives 6 - 0.1 = 5.9. One at 15 is cut to the full distance of 8, and one
         // closer than its gap gives 0.
         colDist = getMax(getMin(colDist, dist), 0.0f);
         end = start - dir * colDist;
      }
   }
   enableCollision();
   if (mOrbitObject)
      mOrbitObject->enableCollision();

   // The eye moves; the render transform stays at the orbit centre.
   const MatrixF render = getRenderTransform();
   MatrixF placed = getTransform();
   placed.setPosition(end);
   SceneObject::setTransform(placed);
   // Set again after the object transform, so that the render position is still the centre when
   // the next call starts its ray there.
   SceneObject::setRenderTransform(render);
}

// ---- Ticks --------------------------------------------------------------------------------------------------

void Camera::processTick(const Move* move)
{
   // The parent's tick may delete this camera. The guarded pointer turns null then, and no member
   // may be touched afterwards.
   SimObjectPtr<Camera> self(this);
   Parent::processTick(move);
   if (!self.getObject() || !isAlive())
      return;
   if (move)
   {
      if (gEditorActive && mMode != FlyMode)
         enterFly();
      // The yaw comes back into -pi..pi before this move's is added, so it may lie outside
      // until the next tick.
      wrapYaw(mRot);
      // Taken after the wrap, so rotVec holds only this move's turn. A yaw of 3.2 wraps to about
      // -3.083 first; without that order the drawn view would spin through a whole turn.
      const Point3F startRot = mRot;
      Point3F startPos = getPosition();
      addMoveRotation(mRot, *move);
      Point3F position;
      if (isOrbiting())
      {
         refreshOrbitPosition();
         placeAt(mOrbitPosition, mRot);
         fitOrbitDistance(1.0f);
         // Start and end are both the centre, so posVec is zero in orbit; interpolation reads the
         // centre afresh instead.
         startPos = mOrbitPosition;
         position = mOrbitPosition;
      }
      else
      {
         // The transform still has the view from before this move, so the step goes along the old
         // axes and the turn shows from the next tick on. Client and server must keep this order
         // to agree.
         position = flyStep(getTransform(), *move);
         placeAt(position, mRot);
      }
      if (isGhost())
      {
         mDelta.pos = position;
         mDelta.rot = mRot;
         // The vectors point from the end of the tick back to its start, as
         // interpolateBetweenTicks expects.
         mDelta.posVec = startPos - position;
         mDelta.rotVec = startRot - mRot;
      }
      setMaskBits(MoveMask);
   }
   if (getControllingClient() && mContainer)
      updateContainer();
}

void Camera::interpolateBetweenTicks(F32 delta)
{
   Parent::interpolateBetweenTicks(delta);
   // delta runs from 1 at the start of the tick to 0 at its end. A yaw that ended at 0.5 with
   // rotVec -0.2 is drawn at 0.45 for delta 0.25.
   const Point3F rot = mDelta.rot + mDelta.rotVec * delta;
   if (isOrbiting())
   {
      refreshOrbitPosition();
      placeRenderAt(mOrbitPosition, rot);
      fitOrbitDistance(1.0f);
   }
   else
      placeRenderAt(mDelta.pos + mDelta.posVec * delta, rot);
}

// ---- Networking ---------------------------------------------------------------------------------------------

void Camera::placeReceived(const Point3F& position, const Point3F& rotation)
{
   placeAt(position, rotation);
   mDelta.pos = position;
   mDelta.rot = rotation;
   // With zero vectors every delta gives exactly the received state, until the next tick fills
   // them again.
   mDelta.posVec.set(0.0f, 0.0f, 0.0f);
   mDelta.rotVec.set(0.0f, 0.0f, 0.0f);
}

U32 Camera::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   Parent::packUpdate(connection, mask, stream);
   // The controlling client has the whole state from the control packet.
   const bool controlled = connection && static_cast<NetConnection*>(getControllingClient()) == connection;
   // A set flag tells the reader to stop here. The initial update carries on even for the
   // controlling client, which may have had no control packet yet.
   if (stream->writeFlag(controlled && !(mask & InitialUpdateMask)))
      return 0;
   if (stream->writeFlag((mask & MoveMask) != 0))
   {
      const Point3F position = getPosition();
      stream->write(position.x);
      stream->write(position.y);
      stream->write(position.z);
      stream->write(mRot.x);
      stream->write(mRot.z);
   }
   // Nothing stays dirty, not even what the shape part asked for.
   return 0;
}

void Camera::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   // The two flags are read in the order they were written: a set first one means nothing follows,
   // a clear second one means the camera did not move.
   if (NetConnection::hasLastError() || stream->readFlag() || !stream->readFlag())
      return;
   Point3F position, rotation(0.0f, 0.0f, 0.0f);
   stream->read(&position.x);
   stream->read(&position.y);
   stream->read(&position.z);
   stream->read(&rotation.x);
   stream->read(&rotation.z);
   // The values are still in locals, so a refused update leaves the camera's place and view as
   // they were.
   if (!stream->isValid() || !isFinitePoint(position) || !isFinitePoint(rotation))
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   placeReceived(position, rotation);
}

void Camera::writePacketData(GameConnection* connection, BitStream* stream)
{
   Parent::writePacketData(connection, stream);
   const Point3F position = getPosition();
   stream->write(position.x);
   stream->write(position.y);
   stream->write(position.z);
   // writeCompressedPoint below packs relative to this point, so the reader must set the same one
   // before it reads the orbit centre.
   stream->setCompressionPoint(position);
   stream->write(mRot.x);
   stream->write(mRot.z);

   // An orbited object the client has no ghost of goes out as its centre point.
   S32 mode = mMode;
   Point3F orbitPosition = mOrbitPosition;
   S32 ghostIndex = -1;
   if (mode == OrbitObjectMode)
   {
      ghostIndex = mOrbitObject ? connection->getGhostIndex(mOrbitObject) : -1;
      // Only the local copies change: the camera itself goes on orbiting the object, and a later
      // packet can name it once it has a ghost.
      if (ghostIndex == -1)
      {
         mode = OrbitPointMode;
         if (mOrbitObject)
            orbitPosition = mOrbitObject->getWorldBox().getCenter();
      }
   }
   stream->writeInt(U32(mode), ModeBits);
   if (mode == OrbitObjectMode || mode == OrbitPointMode)
   {
      stream->write(mMinOrbitDist);
      stream->write(mMaxOrbitDist);
      stream->write(mCurOrbitDist);
   }
   if (mode == OrbitObjectMode)
   {
      stream->writeFlag(mObservingClientObject);
      // Twelve bits hold 0 to 4095. The -1 for no ghost cannot get here, because it has changed
      // the mode above.
      stream->writeInt(U32(ghostIndex), OrbitGhostIndexBits);
   }
   if (mode == OrbitPointMode)
      stream->writeCompressedPoint(orbitPosition);
}

void Camera::readPacketData(GameConnection* connection, BitStream* stream)
{
   Parent::readPacketData(connection, stream);
   if (NetConnection::hasLastError())
      return;
   Point3F position, rotation(0.0f, 0.0f, 0.0f);
   stream->read(&position.x);
   stream->read(&position.y);
   stream->read(&position.z);
   stream->setCompressionPoint(position);
   stream->read(&rotation.x);
   stream->read(&rotation.z);
   S32 mode = S32(stream->readInt(ModeBits));
   // Modes outside the three move as fly mode.
   if (mode != OrbitObjectMode && mode != OrbitPointMode)
      mode = FlyMode;

   // Starting from the current values lets fly mode, which sends no distances, keep them through
   // the checks and the assignments below.
   F32 distances[3] = {mMinOrbitDist, mMaxOrbitDist, mCurOrbitDist};
   bool observing = false;
   GameBase* orbitObject = nullptr;
   bool validObject = true;
   Point3F orbitPosition = mOrbitPosition;
   if (mode == OrbitObjectMode || mode == OrbitPointMode)
      for (F32& distance : distances)
         stream->read(&distance);
   if (mode == OrbitObjectMode)
   {
      observing = stream->readFlag();
      NetObject* ghost = connection->resolveGhost(S32(stream->readInt(OrbitGhostIndexBits)));
      // An unknown index leaves the camera without an object; another kind or the camera
      // itself is no orbit target.
      orbitObject = dynamic_cast<GameBase*>(ghost);
      validObject = !ghost || (orbitObject && orbitObject != this);
   }
   if (mode == OrbitPointMode)
      orbitPosition = stream->readCompressedPoint();

   const bool finite = isFinitePoint(position) && isFinitePoint(rotation) && isFinitePoint(orbitPosition) &&
                       std::isfinite(distances[0]) && std::isfinite(distances[1]) && std::isfinite(distances[2]);
   // Everything has been read into locals up to here, so a bad packet changes none of this class's
   // fields.
   if (!stream->isValid() || !finite || !validObject)
   {
      NetConnection::setLastError(InvalidPacketData);
      return;
   }

   mObservingClientObject = observing;
   mMinOrbitDist = distances[0];
   mMaxOrbitDist = distances[1];
   mCurOrbitDist = distances[2];
   mOrbitPosition = orbitPosition;
   // The same object arrives packet after packet; its process order and notice are renewed only on
   // a change. A null here, as in the other two modes, drops the old object.
   if (orbitObject != mOrbitObject)
   {
      releaseOrbitObject();
      takeOrbitObject(orbitObject);
   }
   mMode = mode;
   placeReceived(position, rotation);
}

// ---- Script -------------------------------------------------------------------------------------------------

ConsoleMethod(Camera, getPosition, const char*, 2, 2)
{
   const Point3F position = object->getPosition();
   char* result = Con::getReturnBuffer(128);
   // %g keeps six significant digits, so 1234.5678 reaches the script as 1234.57.
   Platform::sprintf(result, 128, "%g %g %g", position.x, position.y, position.z);
   return result;
}

ConsoleMethod(Camera, setOrbitMode, void, 7, 8)
{
   GameBase* orbited = nullptr;
   // An unknown object does not leave the old orbit running: the camera drops it and flies.
   if (!Sim::findObject(argv[2], orbited))
   {
      Con::warnf("Cannot orbit non-existing object.");
      object->enterFly();
      return;
   }
   const char* const method = "Camera::setOrbitMode";
   Point3F position(0.0f, 0.0f, 0.0f);
   AngAxisF rotation(Point3F(0.0f, 0.0f, 1.0f), 0.0f);
   // Reading stops at the first missing number and the rest keep their defaults, so "1 2 3" means
   // that position without rotation.
   Platform::sscanf(argv[3], "%g %g %g %g %g %g %g", &position.x, &position.y, &position.z, &rotation.axis.x,
                    &rotation.axis.y, &rotation.axis.z, &rotation.angle);
   MatrixF placement;
   rotation.setMatrix(&placement);
   placement.setPosition(position);
   // The matrix is built only for this test, which covers the position and the rotation together;
   // enterOrbit gets the values themselves.
   if (!FiniteArgs::isFinite(placement))
   {
      FiniteArgs::refuse(object, method, "transform", argv[3]);
      return;
   }
   F32 minDistance, maxDistance, distance;
   if (!FiniteArgs::readF32(object, method, "minimum distance", argv[4], &minDistance) ||
       !FiniteArgs::readF32(object, method, "maximum distance", argv[5], &maxDistance) ||
       !FiniteArgs::readF32(object, method, "distance", argv[6], &distance))
      return;
   // Reached only when every argument was accepted, so a refused one leaves the current mode and
   // distances alone. The last argument may be left out and then counts as false.
   object->enterOrbit(orbited, position, rotation, minDistance, maxDistance, distance,
                      argc == 8 && Platform::atob(argv[7]));
}

ConsoleMethod(Camera, setFlyMode, void, 2, 2)
{
   object->enterFly();
}
