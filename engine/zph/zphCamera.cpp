// The kit's camera: placing and turning it, fly, orbit and third-person motion, the tick and the
// client's interpolation and follow, the ghost update and the control packet, the view queries
// and the script methods.
#include "zph/zphCamera.h"

#include "collision/rayInfo.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/finiteArgs.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "game/camera.h"
#include "game/gameConnection.h"
#include "game/player.h"
#include "game/processList.h"
#include "game/trigger.h"
#include "math/mMathFn.h"
#include "math/mathUtils.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/netConnection.h"

#include <cmath>

// Drives one camera in four modes, with mMode choosing the path that places it. A tick with a move
// flies or orbits the camera, while the third-person follow runs in updateThirdPerson, from
// processTick on the server and from advanceTime on the client. mRot holds pitch in x and yaw in z
// and must agree with the transform, because the packets send these angles and not the matrix. On
// a ghost, mDelta carries a tick's result to interpolateBetweenTicks. The subject and the orbited
// object are raw pointers kept valid by delete notices, so they change through the take and
// release methods.
IMPLEMENT_CO_DATABLOCK(zphCameraData);
IMPLEMENT_CO_NETOBJECT(zphCamera);

// Signed because the console variable is bound as TypeS32; the ray casts convert it to the
// unsigned mask they take.
S32 zphCamera::smCollisionMask = TerrainObjectType | InteriorObjectType;

namespace
{
/// One tick, in seconds.
constexpr F32 kTickSec = F32(ProcessList::TickMs) / 1000.0f;
/// The client's follow jumps to its target after a step longer than this (seconds).
constexpr F32 kSnapStep = 0.125f;
/// The follow covers this many times the step's seconds of the remaining way.
constexpr F32 kFollowRate = 8.0f;
/// How far in front of a surface in the way the third-person camera stops.
constexpr F32 kWallGap = 0.4f;
/// The snap counters saturate here.
constexpr S32 kMaxSnaps = 127;

const char* const kInvalidUpdate = "Invalid packet zphCamera::unpackUpdate()";
const char* const kInvalidPacketData = "Invalid packet zphCamera::readPacketData()";

// NaN and infinity both fail here, so one bad component is enough to refuse a received point.
bool finitePoint(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The sum is made in 32 bits and capped before it is narrowed: 126 + 2 gives 127, where 128 would
// not fit the S8 counter.
void addSnaps(S8& counter, S32 count)
{
   counter = S8(getMin(S32(counter) + count, kMaxSnaps));
}

// Three raw floats in the order x, y, z; readPoint must keep the same order.
void writePoint(BitStream* stream, const Point3F& p)
{
   stream->write(p.x);
   stream->write(p.y);
   stream->write(p.z);
}

void readPoint(BitStream* stream, Point3F* p)
{
   stream->read(&p->x);
   stream->read(&p->y);
   stream->read(&p->z);
}

/// The unit vector of v, or (0, 1, 0) for a vector of no length.
Point3F safeNormal(const Point3F& v)
{
   const F32 length = v.len();
   // The finite test also catches a length that overflowed or is NaN, so callers can divide
   // nothing by zero and still get a usable direction.
   return length > 0.0f && std::isfinite(length) ? v / length : Point3F(0.0f, 1.0f, 0.0f);
}
} // namespace

void zphCamera::bindVariables()
{
   Con::addVariable("$pref::zphCamera::collisionMask", TypeS32, &smCollisionMask);
}

zphCamera::zphCamera()
{
   mTypeMask |= CameraObjectType;
   // Keeps the camera from being ghosted until onEditorEnable sets the flag again.
   mNetFlags &= ~Ghostable;
   // Starts the transform from the same default as the tick delta, (0, 0, 100), so that the two
   // agree before the first tick.
   placeAt(mDelta.pos, mRot);
}

zphCamera::~zphCamera() = default;

Container& zphCamera::container() const
{
   // A client and a server can share one process, each with its own container; rays and
   // registration have to stay on the camera's own side.
   return isGhost() ? gClientContainer : gServerContainer;
}

// ---- Placing -----------------------------------------------------------------------------------------------

void zphCamera::placeAt(const Point3F& position, const Point3F& rotation)
{
   // Calls the base version by name: the camera's own setTransform comes back to placeAt and would
   // recurse without end.
   SceneObject::setTransform(Camera::viewTransform(position, rotation));
   mRot = rotation;
}

void zphCamera::setTransform(const MatrixF& transform)
{
   // The matrix is reduced to view angles and rebuilt from them, which keeps mRot in step with the
   // transform.
   placeAt(transform.getPosition(), Camera::viewAngles(transform));
}

void zphCamera::lookFrom(const Point3F& position)
{
   // With nothing to look at, the camera takes the position with an unrotated view and leaves mRot
   // as it was.
   if (!mSubject)
   {
      MatrixF identity(true);
      identity.setPosition(position);
      SceneObject::setTransform(identity);
      return;
   }
   Point3F target;
   // The offset is taken through the subject's transform, so the point looked at turns with the
   // subject.
   mSubject->getRenderTransform().mulP(mCoiOffset, &target);
   const Point3F direction = safeNormal(target - position);
   // Yaw and pitch are recovered from the direction so that mRot matches the matrix built below. A
   // direction of (1, 0, 0) gives a yaw of +pi/2 and no pitch; straight up, (0, 0, 1), gives a
   // pitch of -pi/2, so looking up is negative.
   mRot.z = -mAtan(-direction.x, direction.y);
   mRot.x = -mAtan(direction.z, mSqrt(direction.x * direction.x + direction.y * direction.y));
   MatrixF view = MathUtils::createOrientFromDir(direction);
   view.setPosition(position);
   SceneObject::setTransform(view);
}

// ---- Adding, removing, notices -----------------------------------------------------------------------------

bool zphCamera::onNewDataBlock(GameBaseData* dataBlock)
{
   // The type is tested first, so a datablock of another class is refused before the parent takes
   // it.
   if (!dynamic_cast<zphCameraData*>(dataBlock) || !Parent::onNewDataBlock(dataBlock))
      return false;
   // A camera has no health of its own: the shape's new datablock would enable it.
   mDamageState = Disabled;
   return true;
}

bool zphCamera::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The box reaches one scale to either side of the origin: a scale of (1, 1, 1) gives a cube two
   // units wide. It has to be set before the world box is computed from it, and both before the
   // container receives the object.
   const Point3F& scale = getScale();
   mObjectBox.min.set(-scale.x, -scale.y, -scale.z);
   mObjectBox.max = scale;
   resetWorldBox();
   container().addObject(this);
   return true;
}

void zphCamera::onRemove()
{
   // The camera leaves its container before the parent's removal; the pointer is null if it was
   // never put into one.
   if (mContainer)
      mContainer->removeObject(this);
   Parent::onRemove();
}

void zphCamera::onDeleteNotify(SimObject* object)
{
   Parent::onDeleteNotify(object);
   // The pointer is dropped without clearing the notice, since the object is going away.
   // mOrbitPosition keeps its last value, so an object orbit carries on as an orbit around that
   // point.
   if (object == mOrbitObject)
   {
      mOrbitObject = nullptr;
      if (mMode == OrbitObjectMode)
         mMode = OrbitPointMode;
   }
   // The mode may stay third-person: updateThirdPerson returns when there is no subject, so the
   // follow leaves the camera where it is.
   if (object == mSubject)
      mSubject = nullptr;
}

void zphCamera::onEditorEnable() { mNetFlags |= Ghostable; }

void zphCamera::onEditorDisable() { mNetFlags &= ~Ghostable; }

void zphCamera::renderImage(SceneState*, SceneRenderImage*) { renderCameraEditorCube(*this); }

// ---- Modes -------------------------------------------------------------------------------------------------

void zphCamera::releaseOrbitObject()
{
   // The orbited object and the subject can be the same object and then share one process order
   // and one delete notice. Those are undone here only when the subject does not need them;
   // otherwise releaseSubject does it later.
   if (!mOrbitObject)
      return;
   if (mOrbitObject != mSubject)
   {
      clearProcessAfter();
      clearNotify(mOrbitObject);
   }
   mOrbitObject = nullptr;
}

void zphCamera::takeOrbitObject(GameBase* object)
{
   // Null is accepted and just empties the pointer. Ticking after the object lets the camera read
   // where the object is after this tick, and the delete notice is what clears the raw pointer in
   // time.
   mOrbitObject = object;
   if (object)
   {
      processAfter(object);
      deleteNotify(object);
   }
}

void zphCamera::releaseSubject()
{
   if (!mSubject)
      return;
   // Mirrors releaseOrbitObject: an object that is still orbited keeps its order and notice.
   if (mSubject != mOrbitObject)
   {
      // Only a GameBase was given a process order in takeSubject, so a plain scene object has none
      // to undo.
      if (dynamic_cast<GameBase*>(mSubject))
         clearProcessAfter();
      clearNotify(mSubject);
   }
   mSubject = nullptr;
}

void zphCamera::takeSubject(SceneObject* subject)
{
   mSubject = subject;
   if (!subject)
      return;
   // A subject may be a scene object that does not tick; it still needs the delete notice below,
   // but no process order.
   if (GameBase* game = dynamic_cast<GameBase*>(subject))
      processAfter(game);
   deleteNotify(subject);
}

void zphCamera::enterFly()
{
   mMode = FlyMode;
   // Returns to the place stored by enterThirdPerson, looking at the subject if there is one.
   // Nothing clears the flag, so later switches to flying go back to the latest stored place too.
   if (mHasSavedPosition)
      lookFrom(mSavedPosition);
   releaseOrbitObject();
}

void zphCamera::enterOrbit(GameBase* object, const Point3F& position, const AngAxisF& rotation, F32 minDistance,
                           F32 maxDistance, F32 currentDistance, bool ownClientObject)
{
   mOwnClientObject = ownClientObject;
   // The old object is released before the new one is taken, since clearing its process order
   // afterwards would undo the new one's.
   releaseOrbitObject();
   takeOrbitObject(object);
   if (object)
   {
      // A first centre from the box; for a shape, refreshOrbitPosition moves it to the eye on the
      // next tick or frame. The position argument counts only when there is no object.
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
   const Point3F column = view.getColumn(1);
   placeAt(mOrbitPosition, Point3F(column.x, 0.0f, column.z));
   mMinOrbitDist = minDistance;
   mMaxOrbitDist = maxDistance;
   mCurOrbitDist = currentDistance;
}

void zphCamera::setSubject(SceneObject* subject)
{
   // Releasing comes first for the same reason as in enterOrbit, and passing the present subject
   // again simply renews its order and notice.
   releaseSubject();
   takeSubject(subject);
   mMode = subject ? ThirdPersonMode : FlyMode;
   // Marks the subject for the ghosts, null included, so that a client also learns that it is
   // gone.
   setMaskBits(SubjectMask);
}

void zphCamera::enterThirdPerson()
{
   mMode = ThirdPersonMode;
   // Kept for enterFly, which puts the camera back here.
   mSavedPosition = getPosition();
   mHasSavedPosition = true;
   // The snap travels with the control packet and lets the client jump to the new view instead of
   // gliding there.
   addSnaps(mSnapsToSend, 1);
}

// Counts on the sending side: writePacketData takes one snap per packet, so the two requested here
// reach the client in two packets.
void zphCamera::requestSnaps()
{
   if (mMode == ThirdPersonMode)
      addSnaps(mSnapsToSend, 2);
}

// Counts on the receiving side, where updateThirdPerson uses up one snap per step; nothing is
// sent.
void zphCamera::snapThirdPerson()
{
   if (mMode == ThirdPersonMode)
      addSnaps(mSnapCounter, 1);
}

void zphCamera::setThirdPersonDistance(F32 distance)
{
   mThirdPersonDistance = distance;
   // Makes the next control packet carry the distance together with the angle and both offsets, as
   // they go out as one group.
   mThirdPersonDirty = true;
}

void zphCamera::setThirdPersonAngle(F32 degrees)
{
   mThirdPersonAngle = degrees;
   mThirdPersonDirty = true;
}

// Null for the centre-of-interest offset keeps the present one. The first-person choice has to be
// made before the new offset is stored, because it compares the two.
void zphCamera::setThirdPersonOffset(const Point3F& offset, const Point3F* coiOffset)
{
   if (coiOffset)
      mCoiOffset = *coiOffset;
   GameConnection* connection = isGhost() ? GameConnection::getServerConnection() : nullptr;
   if (connection)
   {
      // Starts from the present choice, so an offset whose y has not changed leaves the player's
      // view alone.
      bool firstPerson = connection->wantsFirstPerson();
      // A positive distance decides by itself: 0.5 means first person, 3 means third. Without one,
      // a changed y decides: -0.5 means first person, -4 means third.
      if (mThirdPersonDistance > 0.0f)
         firstPerson = mThirdPersonDistance < 1.0f;
      else if (offset.y != mThirdPersonOffset.y)
         firstPerson = offset.y > -1.0f;
      if (firstPerson != connection->wantsFirstPerson())
         connection->setFirstPerson(firstPerson);
   }
   mThirdPersonOffset = offset;
   mThirdPersonDirty = true;
}

const char* zphCamera::getModeName() const
{
   // An orbit around a point has no case of its own and reads "Unknown", which is also what a
   // script sees after the orbited object was deleted.
   switch (mMode)
   {
   case ThirdPersonMode:
      return "ThirdPerson";
   case FlyMode:
      return "Fly";
   case OrbitObjectMode:
      return "Orbit";
   default:
      return "Unknown";
   }
}

// ---- Orbit -------------------------------------------------------------------------------------------------

void zphCamera::refreshOrbitPosition()
{
   // An orbit around a point, or around an object no longer known, keeps the position it has.
   if (mMode != OrbitObjectMode || !mOrbitObject)
      return;
   // A shape is orbited at its rendered eye, which moves smoothly between ticks; other objects
   // have no eye and use their box centre.
   if (ShapeBase* shape = dynamic_cast<ShapeBase*>(mOrbitObject))
   {
      MatrixF eye;
      shape->getRenderEyeTransform(&eye);
      mOrbitPosition = eye.getPosition();
   }
   else
      mOrbitPosition = mOrbitObject->getWorldBox().getCenter();
}

// Expects the camera to stand on the orbit point already, as it measures from its own position;
// callers run placeAt with mOrbitPosition just before.
void zphCamera::pullBack(F32 fraction)
{
   if (fraction == 0.0f)
      return;
   const Point3F direction = getTransform().getColumn(1);
   // With orbit distances of 2 and 10 and a fraction of 1, the camera goes back 8 units.
   const F32 distance = fraction * (mMaxOrbitDist - mMinOrbitDist);
   const Point3F start = getPosition();
   // The ray starts inside the orbited object and at the camera itself, so both are taken out of
   // collision for the cast and put back after it. A return between the two would leave them
   // without collision.
   if (mOrbitObject)
      mOrbitObject->disableCollision();
   disableCollision();
   RayInfo hit;
   Point3F end = start - direction * distance;
   // The ray reaches 2.5 times as far as the camera goes, so that a slanted surface just beyond
   // the end point can still hold it off.
   if (container().castRay(start, start - direction * 2.5f * distance, U32(smCollisionMask), &hit))
   {
      const F32 facing = mDot(hit.normal, direction);
      // The ray runs against the view direction, so a surface met from the front has a normal
      // along it. At a grazing angle the value nears zero and the division below would grow
      // without bound; the full distance is used then.
      if (facing > 0.01f)
      {
         // Dividing by the cosine keeps 0.05 units square to the surface. A hit 4 units back with
         // a facing of 0.5 allows 4 - 0.1 = 3.9 units, cut to the orbit distance if that is
         // shorter and to 0 if the surface is too close.
         const F32 back = getMax(getMin(mDot(start - hit.point, direction) - 0.05f / facing, distance), 0.0f);
         end = start - direction * back;
      }
   }
   enableCollision();
   if (mOrbitObject)
      mOrbitObject->enableCollision();
   // Only the position changes, so the orientation still matches mRot.
   MatrixF placed = getTransform();
   placed.setPosition(end);
   SceneObject::setTransform(placed);
}

// ---- Third person ------------------------------------------------------------------------------------------

void zphCamera::updateThirdPerson(F32 seconds, bool server)
{
   if (mMode != ThirdPersonMode || !mSubject)
      return;
   const Point3F current = getRenderPosition();
   const MatrixF subject = mSubject->getRenderTransform();
   const Point3F interest = mSubject->getRenderPosition() + mCoiOffset;

   Point3F wanted;
   if (Player* player = dynamic_cast<Player*>(mSubject))
   {
      const Point3F& head = player->getHeadRotation();
      MatrixF turn(true);
      // With a distance set, the camera circles the player: the head's yaw less the set angle,
      // then the head's pitch. An angle of 0 stands straight behind the head's view and 90 stands
      // to its side. Without a distance only the pitch is applied.
      if (mThirdPersonDistance > 0.0f)
         turn.mul(MatrixF(Point3F(0.0f, 0.0f, head.z - mDegToRad(mThirdPersonAngle))),
                  MatrixF(Point3F(head.x, 0.0f, 0.0f)));
      else
         turn = MatrixF(Point3F(head.x, 0.0f, 0.0f));
      MatrixF view;
      // The turn is applied inside the subject's space, so the camera also follows the body's own
      // rotation.
      view.mul(subject, turn);
      const Point3F forward = view.getColumn(1);
      if (mThirdPersonDistance > 0.0f)
         wanted = view.getPosition() - forward * mThirdPersonDistance + mThirdPersonOffset;
      else
      {
         // Here the offset's y is a distance along the view, so -4 stands 4 units behind the
         // player, and z raises the camera along the world's up axis.
         wanted = view.getPosition() + forward * mThirdPersonOffset.y;
         wanted.z += mThirdPersonOffset.z;
      }
   }
   else
      subject.mulP(mThirdPersonOffset, &wanted);

   RayInfo hit;
   // Cast from the subject outwards, so the first surface met is the one that hides the subject. A
   // wall 3 units away puts the camera 2.6 units from the point of interest.
   const bool blocked = container().castRay(interest, wanted, U32(smCollisionMask), &hit);
   if (blocked)
      wanted = hit.point + safeNormal(interest - hit.point) * kWallGap;
   // The server needs the place itself and no smooth path to it, so the snap counter and the step
   // length play no part there.
   if (server)
   {
      lookFrom(wanted);
      return;
   }
   // A second surface between the present and the wanted place means a glide would pass through
   // it; one snap takes the camera across.
   if (blocked && container().castRay(current, wanted, U32(smCollisionMask), &hit))
      addSnaps(mSnapCounter, 1);
   // One snap is used per step. A long step jumps without using any, as the counter is lowered
   // only when it is above zero.
   if (mSnapCounter > 0 || seconds > kSnapStep)
   {
      lookFrom(wanted);
      if (mSnapCounter > 0)
         --mSnapCounter;
      return;
   }
   // The share of the way covered: a step of 1/32 s covers a quarter of it. The longest step that
   // gets here, 0.125 s, gives exactly 1, so glide and jump meet without a break.
   const F32 f = getMin(seconds * kFollowRate, 1.0f);
   lookFrom(current * (1.0f - f) + wanted * f);
}

// ---- Ticks -------------------------------------------------------------------------------------------------

void zphCamera::processTick(const Move* move)
{
   // The parent's tick may delete the camera; the reference then reads null and no member is
   // touched afterwards.
   SimObjectPtr<zphCamera> self(this);
   Parent::processTick(move);
   if (!self.getObject())
      return;
   // A tick without a move (no controlling client) still follows the orbited object.
   if (move && gEditorActive && mMode != FlyMode)
      enterFly();
   if (move || isOrbiting())
   {
      // Taken after a possible enterFly, which can move the camera, so the interpolation below
      // starts from where this tick really began.
      const Point3F startRot = mRot;
      const Point3F startPos = getPosition();
      const MatrixF startTransform = getTransform();
      Point3F rotation = mRot;
      if (move)
         Camera::addMoveRotation(rotation, *move);
      Point3F position = startPos;
      if (isOrbiting())
      {
         // The camera goes to the orbit point with the new angles first, and is pulled back from
         // there along its new view.
         refreshOrbitPosition();
         placeAt(mOrbitPosition, rotation);
         pullBack(1.0f);
         position = getPosition();
      }
      else
      {
         // The move cannot be null here: without one, this block is entered only when orbiting.
         // The step follows the view from before this tick's turn.
         position = Camera::flyStep(startTransform, *move);
         placeAt(position, rotation);
      }
      if (isGhost())
      {
         // Stores the end of the tick and the way back to its start. Moving from x = 10 to 12
         // gives pos 12 and posVec -2, so a delta of 1 shows 10, 0.5 shows 11 and 0 shows 12.
         mDelta.pos = position;
         mDelta.rot = mRot;
         mDelta.posVec = startPos - position;
         mDelta.rotVec = startRot - mRot;
      }
      else
         setMaskBits(MoveMask);
   }
   // A client's own follow runs per frame in advanceTime, so the tick does it for the server
   // alone.
   if (!move && !isGhost())
      updateThirdPerson(kTickSec, true);
   if (getControllingClient() && mContainer)
      updateContainer();
}

void zphCamera::interpolateBetweenTicks(F32 delta)
{
   Parent::interpolateBetweenTicks(delta);
   // The follow places the camera in this mode; interpolating as well would pull it back to the
   // last tick's place.
   if (mMode == ThirdPersonMode)
      return;
   const Point3F rotation = mDelta.rot + mDelta.rotVec * delta;
   if (isOrbiting())
   {
      // Only the angles are interpolated in an orbit. The position is worked out again from the
      // object as rendered, so the camera does not lag behind it between ticks.
      refreshOrbitPosition();
      placeAt(mOrbitPosition, rotation);
      pullBack(1.0f);
   }
   else
      placeAt(mDelta.pos + mDelta.posVec * delta, rotation);
}

void zphCamera::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   updateThirdPerson(seconds, false);
}

// ---- Networking --------------------------------------------------------------------------------------------

void zphCamera::placeReceived(const Point3F& position, const Point3F& rotation)
{
   // Zero vectors make interpolation hold the received place until the next tick sets a new path.
   placeAt(position, rotation);
   mDelta.pos = position;
   mDelta.rot = rotation;
   mDelta.posVec.set(0.0f, 0.0f, 0.0f);
   mDelta.rotVec.set(0.0f, 0.0f, 0.0f);
}

U32 zphCamera::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & MoveMask) != 0))
   {
      writePoint(stream, getPosition());
      // Only pitch and yaw are sent; the reader leaves the y angle at zero.
      stream->write(mRot.x);
      stream->write(mRot.z);
   }
   if (stream->writeFlag((mask & SubjectMask) != 0))
   {
      // A subject this client has no ghost of yet cannot be named, so its bit stays in the
      // returned mask and is tried again in a later update. With no subject at all, the cleared
      // flag is the whole message and nothing is retried.
      NetObject* subject = dynamic_cast<NetObject*>(mSubject);
      const S32 index = subject && connection ? connection->getGhostIndex(subject) : -1;
      if (stream->writeFlag(index != -1))
         stream->writeInt(U32(index), SubjectGhostIndexBits);
      else if (mSubject)
         retMask |= SubjectMask;
   }
   return retMask;
}

void zphCamera::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;
   // Everything is read and checked before any of it is applied.
   const bool moved = stream->readFlag();
   // Zeros stand in for values that are not sent, so the finite check below holds for them too.
   Point3F position(0.0f, 0.0f, 0.0f), rotation(0.0f, 0.0f, 0.0f);
   if (moved)
   {
      readPoint(stream, &position);
      stream->read(&rotation.x);
      stream->read(&rotation.z);
   }
   const bool subjectSent = stream->readFlag();
   GameBase* subject = nullptr;
   bool validSubject = true;
   if (subjectSent && stream->readFlag())
   {
      NetObject* ghost = connection->resolveGhost(S32(stream->readInt(SubjectGhostIndexBits)));
      subject = dynamic_cast<GameBase*>(ghost);
      // An index that resolves to nothing counts as no subject. A ghost that is no game object, or
      // the camera itself, fails the update.
      validSubject = !ghost || (subject && subject != this);
   }
   if (!stream->isValid() || !finitePoint(position) || !finitePoint(rotation) || !validSubject)
   {
      NetConnection::setLastError(kInvalidUpdate);
      return;
   }
   if (moved)
      placeReceived(position, rotation);
   // An unchanged subject keeps its process order and notice untouched.
   if (subjectSent && subject != mSubject)
   {
      releaseSubject();
      takeSubject(subject);
   }
}

void zphCamera::writePacketData(GameConnection* connection, BitStream* stream)
{
   Parent::writePacketData(connection, stream);
   const Point3F position = getPosition();
   // Compressed points are coded relative to this position. The reader sets the same point after
   // reading the position, so both have to happen before the orbit point below.
   stream->setCompressionPoint(position);
   writePoint(stream, position);
   stream->write(mRot.x);
   stream->write(mRot.z);
   // The group goes out once per change; clearing the flag here is why getPacketDataChecksum has
   // to restore it.
   if (stream->writeFlag(mThirdPersonDirty))
   {
      writePoint(stream, mThirdPersonOffset);
      writePoint(stream, mCoiOffset);
      stream->write(mThirdPersonDistance);
      stream->write(mThirdPersonAngle);
      mThirdPersonDirty = false;
   }

   // An orbited object the client has no ghost of goes out as its centre point.
   S32 mode = mMode;
   Point3F orbitPosition = mOrbitPosition;
   S32 ghostIndex = -1;
   if (mode == OrbitObjectMode)
   {
      // The replacement concerns this packet only: mMode stays an object orbit, and once the
      // client has the ghost a later packet names the object.
      ghostIndex = mOrbitObject ? connection->getGhostIndex(mOrbitObject) : -1;
      if (ghostIndex == -1)
      {
         mode = OrbitPointMode;
         if (mOrbitObject)
            orbitPosition = mOrbitObject->getWorldBox().getCenter();
      }
   }
   stream->writeInt(U32(mode), ModeBits);
   if (mode == ThirdPersonMode)
   {
      // One snap per packet: two pending snaps are sent as 1 in two packets, and later ones carry
      // 0.
      const U8 snap = mSnapsToSend > 0 ? 1 : 0;
      if (snap)
         --mSnapsToSend;
      stream->write(snap);
   }
   if (mode == OrbitObjectMode || mode == OrbitPointMode)
   {
      stream->write(mMinOrbitDist);
      stream->write(mMaxOrbitDist);
      stream->write(mCurOrbitDist);
   }
   if (mode == OrbitObjectMode)
   {
      stream->writeFlag(mOwnClientObject);
      stream->writeInt(U32(ghostIndex), OrbitGhostIndexBits);
   }
   if (mode == OrbitPointMode)
      stream->writeCompressedPoint(orbitPosition, 0.01f);
}

U32 zphCamera::getPacketDataChecksum(GameConnection* connection)
{
   // The connection writes the data once for the checksum and again into the packet it sends:
   // the first writing must not use up the values that only go out once.
   const bool thirdPersonDirty = mThirdPersonDirty;
   const S8 snapsToSend = mSnapsToSend;
   const U32 checksum = Parent::getPacketDataChecksum(connection);
   mThirdPersonDirty = thirdPersonDirty;
   mSnapsToSend = snapsToSend;
   return checksum;
}

// Reads in exactly the order of writePacketData. Values go into locals first, so a refused packet
// leaves the camera's own fields unchanged.
void zphCamera::readPacketData(GameConnection* connection, BitStream* stream)
{
   Parent::readPacketData(connection, stream);
   if (NetConnection::hasLastError())
      return;
   Point3F position, rotation(0.0f, 0.0f, 0.0f);
   readPoint(stream, &position);
   stream->setCompressionPoint(position);
   stream->read(&rotation.x);
   stream->read(&rotation.z);
   const bool thirdPerson = stream->readFlag();
   // Starts from the present values, so what the packet leaves out passes the finite check
   // unchanged.
   Point3F offset = mThirdPersonOffset, coiOffset = mCoiOffset;
   F32 distance = mThirdPersonDistance, angle = mThirdPersonAngle;
   if (thirdPerson)
   {
      readPoint(stream, &offset);
      readPoint(stream, &coiOffset);
      stream->read(&distance);
      stream->read(&angle);
   }
   const S32 mode = S32(stream->readInt(ModeBits));
   U8 snap = 0;
   // Starting from the present distances lets the assignments further down run in every mode
   // without losing them.
   F32 distances[3] = {mMinOrbitDist, mMaxOrbitDist, mCurOrbitDist};
   bool own = mOwnClientObject;
   GameBase* orbitObject = nullptr;
   bool validObject = true;
   Point3F orbitPosition = mOrbitPosition;
   if (mode == ThirdPersonMode)
      stream->read(&snap);
   if (mode == OrbitObjectMode || mode == OrbitPointMode)
      for (F32& value : distances)
         stream->read(&value);
   if (mode == OrbitObjectMode)
   {
      own = stream->readFlag();
      NetObject* ghost = connection->resolveGhost(S32(stream->readInt(OrbitGhostIndexBits)));
      orbitObject = dynamic_cast<GameBase*>(ghost);
      // As in unpackUpdate, an unresolved ghost is accepted: the orbit then stays at the last
      // known position until a packet brings the object.
      validObject = !ghost || (orbitObject && orbitObject != this);
   }
   if (mode == OrbitPointMode)
      orbitPosition = stream->readCompressedPoint(0.01f);

   const bool finite = finitePoint(position) && finitePoint(rotation) && finitePoint(offset) &&
                       finitePoint(coiOffset) && std::isfinite(distance) && std::isfinite(angle) &&
                       finitePoint(orbitPosition) && std::isfinite(distances[0]) && std::isfinite(distances[1]) &&
                       std::isfinite(distances[2]);
   // Three bits can carry 0 to 7, so 0 and 5 to 7 are refused along with bad floats.
   if (!stream->isValid() || !finite || !validObject || mode < ThirdPersonMode || mode > OrbitPointMode)
   {
      NetConnection::setLastError(kInvalidPacketData);
      return;
   }

   if (thirdPerson)
   {
      // The distance must be stored before the setter runs, which uses it to choose between first
      // and third person. The setter marks the values as changed; that mark is taken back because
      // they came from the other side.
      mThirdPersonDistance = distance;
      mThirdPersonAngle = angle;
      setThirdPersonOffset(offset, &coiOffset);
      mThirdPersonDirty = false;
   }
   if (snap)
      addSnaps(mSnapCounter, 1);
   mOwnClientObject = own;
   mMinOrbitDist = distances[0];
   mMaxOrbitDist = distances[1];
   mCurOrbitDist = distances[2];
   mOrbitPosition = orbitPosition;
   // In the other modes the read object is null, so a former orbit object is let go here.
   if (orbitObject != mOrbitObject)
   {
      releaseOrbitObject();
      takeOrbitObject(orbitObject);
   }
   mMode = mode;
   // In third person the client's follow decides the place; applying the packet's position would
   // make the camera jump away from it.
   if (mode != ThirdPersonMode)
      placeReceived(position, rotation);
}

void zphCamera::scopeForCamera(NetConnection* connection, CameraScopeQuery* query)
{
   // Scoping the subject gives the client a ghost of it, which is what packUpdate needs before it
   // can name the subject.
   if (NetObject* subject = dynamic_cast<NetObject*>(mSubject))
      connection->objectInScope(subject);
   Parent::scopeForCamera(connection, query);
}

// ---- Script ------------------------------------------------------------------------------------------------

namespace
{
/// "%f %f %f" of the point in a return buffer.
const char* pointText(const Point3F& p)
{
   // The text outlives this call because it sits in the console's return buffer and not on the
   // stack.
   char* result = Con::getReturnBuffer(128);
   Platform::sprintf(result, 128, "%f %f %f", p.x, p.y, p.z);
   return result;
}
} // namespace

ConsoleMethod(zphCamera, setOrbitMode, void, 7, 8)
{
   GameBase* orbited = dynamic_cast<GameBase*>(Sim::findObject(argv[2]));
   if (!orbited)
   {
      Con::warnf("Cannot orbit non-existing object.");
      object->enterFly();
      return;
   }
   const char* const method = "zphCamera::setOrbitMode";
   // Numbers missing from the text stay 0, so a text with only a position gives a zero rotation.
   F32 values[7] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
   Platform::sscanf(argv[3], "%f %f %f %f %f %f %f", &values[0], &values[1], &values[2], &values[3], &values[4],
                    &values[5], &values[6]);
   for (F32 value : values)
      if (!std::isfinite(value))
      {
         FiniteArgs::refuse(object, method, "transform", argv[3]);
         return;
      }
   F32 minDistance, maxDistance, distance;
   if (!FiniteArgs::readF32(object, method, "minimum distance", argv[4], &minDistance) ||
       !FiniteArgs::readF32(object, method, "maximum distance", argv[5], &maxDistance) ||
       !FiniteArgs::readF32(object, method, "distance", argv[6], &distance))
      return;
   const AngAxisF rotation(Point3F(values[3], values[4], values[5]), values[6]);
   // The script arguments start at argv[2], so a count of 8 means that the optional own-object
   // flag was given.
   object->enterOrbit(orbited, Point3F(values[0], values[1], values[2]), rotation, minDistance, maxDistance,
                      distance, argc == 8 && Platform::atob(argv[7]));
}

ConsoleMethod(zphCamera, setFlyMode, void, 2, 2) { object->enterFly(); }

ConsoleMethod(zphCamera, getPosition, const char*, 2, 2) { return pointText(object->getPosition()); }

ConsoleMethod(zphCamera, setCameraSubject, bool, 3, 3)
{
   SceneObject* subject = dynamic_cast<SceneObject*>(Sim::findObject(argv[2]));
   if (!subject)
   {
      Con::errorf("Camera subject \"%s\" not found.", argv[2]);
      return false;
   }
   object->setSubject(subject);
   return true;
}

ConsoleMethod(zphCamera, setThirdPersonDistance, bool, 3, 3)
{
   F32 distance;
   if (!FiniteArgs::readF32(object, "zphCamera::setThirdPersonDistance", "distance", argv[2], &distance))
      return false;
   object->setThirdPersonDistance(distance);
   return true;
}

ConsoleMethod(zphCamera, getThirdPersonDistance, F32, 2, 2) { return object->getThirdPersonDistance(); }

ConsoleMethod(zphCamera, setThirdPersonAngle, bool, 3, 3)
{
   F32 degrees;
   if (!FiniteArgs::readF32(object, "zphCamera::setThirdPersonAngle", "angle", argv[2], &degrees))
      return false;
   object->setThirdPersonAngle(degrees);
   return true;
}

ConsoleMethod(zphCamera, getThirdPersonAngle, F32, 2, 2) { return object->getThirdPersonAngle(); }

ConsoleMethod(zphCamera, setThirdPersonOffset, void, 3, 4)
{
   const char* const method = "zphCamera::setThirdPersonOffset";
   Point3F offset, coiOffset;
   if (!FiniteArgs::readPoint(object, method, "offset", argv[2], &offset))
      return;
   if (argc == 4 && !FiniteArgs::readPoint(object, method, "centre-of-interest offset", argv[3], &coiOffset))
      return;
   // Null tells the setter to keep the present centre-of-interest offset when the script gave only
   // one point.
   object->setThirdPersonOffset(offset, argc == 4 ? &coiOffset : nullptr);
}

ConsoleMethod(zphCamera, getThirdPersonOffset, const char*, 2, 2)
{
   return pointText(object->getThirdPersonOffset());
}

ConsoleMethod(zphCamera, getThirdPersonCOIOffset, const char*, 2, 2) { return pointText(object->getCoiOffset()); }

ConsoleMethod(zphCamera, setThirdPersonMode, void, 2, 2) { object->enterThirdPerson(); }

ConsoleMethod(zphCamera, setThirdPersonSnap, void, 2, 2) { object->requestSnaps(); }

ConsoleMethod(zphCamera, getMode, const char*, 2, 2) { return object->getModeName(); }
