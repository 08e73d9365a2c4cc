/*
 * Moves a camera along a sliding window of spline knots and turns it toward a look point. A tick
 * advances the path position, reports a changed knot number to script, then evaluates the spline
 * there; frames between ticks evaluate the same path at a blend of the last two positions. The
 * console methods at the end parse script arguments and call the setters, which store state and
 * mark it for sending. packUpdate writes that state and unpackUpdate reads it in the same bit
 * order, checking all of it before applying any. Knots, node base, node count and position
 * describe one path together, so a change to one usually needs the others adjusted.
 */
#include "game/pathCamera.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "console/finiteArgs.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "console/simManager.h"
#include "game/camera.h"
#include "game/cameraFXMgr.h"
#include "game/gameConnection.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_DATABLOCK(PathCameraData);
IMPLEMENT_CO_NETOBJECT(PathCamera);

namespace
{
const char* const InvalidUpdate = "Invalid packet PathCamera::unpackUpdate()";

// Field widths shared by packUpdate and unpackUpdate, so changing one changes the format for both
// ends. Three bits carry 0..7 and two bits carry 0..3, which is wider than the enums need, so the
// reader still has to range-check what it gets.
const U32 StateBits = 3;
const U32 HeadingModeBits = 3;
const U32 HeadingAxisBits = 4;
const U32 KnotTypeBits = 2;
/// Bits of one knot in the window section: position, rotation, speed, type and smoothing.
const U32 KnotBits = (3 + 4 + 1) * 32 + KnotTypeBits + 1;

/// The largest coordinate and speed a camera takes: beyond them the spline and heading
/// arithmetic could overflow to a transform that is not finite.
const F32 MaxCoordinate = 1e9f;
const F32 MaxSpeed = 1e6f;

/// The largest node base a window may arrive with: path positions stay exact to the knot (and
/// the window's end inside S32) below it.
const S32 MaxNodeBase = 1 << 24;

bool usable(F32 v, F32 limit) { return std::isfinite(v) && std::fabs(v) <= limit; }

bool usable(const Point3F& p)
{
   return usable(p.x, MaxCoordinate) && usable(p.y, MaxCoordinate) && usable(p.z, MaxCoordinate);
}

bool finite(const QuatF& q)
{
   return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// The integer part, truncated toward zero, of a path position (which stays far inside S32).
S32 wholePart(F32 position)
{
   // Written as a negated range test so that NaN, which fails every comparison, also returns 0
   // instead of reaching the cast. The bound is the largest F32 below 2^31, since converting a
   // float outside S32 is undefined.
   if (!(position > -2147483520.0f && position < 2147483520.0f))
      return 0;
   return S32(position);
}

/// A received rotation as a unit quaternion: one that already is one keeps its bits; a zero
/// one is the identity.
QuatF unitRotation(QuatF q)
{
   const F32 lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
   if (lengthSquared == 0.0f)
      return QuatF(0.0f, 0.0f, 0.0f, 1.0f);
   // The tolerance is on the squared length, so ordinary rounding passes untouched and both ends
   // hold identical bits.
   if (std::fabs(lengthSquared - 1.0f) > 1e-4f)
      q.normalize();
   return q;
}

/// The rotation matrix of Euler angles built through a quaternion and an angle-axis.
MatrixF eulerMatrix(const Point3F& angles)
{
   MatrixF m;
   AngAxisF(QuatF(angles)).setMatrix(&m);
   return m;
}

/// "%g %g %g" read into a point; missing numbers are 0.
Point3F scanPoint(const char* text)
{
   Point3F p(0.0f, 0.0f, 0.0f);
   std::sscanf(text, "%g %g %g", &p.x, &p.y, &p.z);
   return p;
}
} // namespace

// ---- PathCamera ----

PathCamera::PathCamera()
{
   mTypeMask |= CameraObjectType;
   // The camera starts out not ghosted; the editor hooks below set and clear this flag.
   mNetFlags &= ~Ghostable;
   MatrixF transform(true);
   transform.setPosition(Point3F(0.0f, 0.0f, 700.0f));
   setTransform(transform);
}

bool PathCamera::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The window must hold at least one knot, since evaluation and the position limits (base to
   // base + count - 1) rely on it. The first knot is made from the current transform, so a fresh
   // camera stays where it was placed.
   if (mSpline.isEmpty())
   {
      const MatrixF& transform = getTransform();
      mSpline.pushBack(new CameraSpline::Knot(transform.getPosition(), QuatF(transform), 1.0f,
                                              CameraSpline::Knot::Normal, CameraSpline::Knot::Spline));
      mNodeCount = 1;
   }
   mObjectBox.min = -mObjectScale;
   mObjectBox.max = mObjectScale;
   resetWorldBox();
   return true;
}

void PathCamera::onRemove()
{
   if (Container* container = getContainer())
      container->removeObject(this);
   Parent::onRemove();
}

void PathCamera::onEditorEnable() { mNetFlags |= Ghostable; }

void PathCamera::renderImage(SceneState*, SceneRenderImage*) { renderCameraEditorCube(*this); }

void PathCamera::onEditorDisable() { mNetFlags &= ~Ghostable; }

void PathCamera::setRenderTransform(const MatrixF& mat)
{
   // Column 1 is the view direction. Both angles come from it alone, so any roll in the matrix is
   // lost.
   const Point3F f = mat.getColumn(1);
   // Both signs are opposite to those in lookFromKnot, which builds its matrices through
   // eulerMatrix and not MatrixF::set. The formulas cannot be swapped between the two.
   const F32 pitch = -mAtan(f.z, mSqrt(f.x * f.x + f.y * f.y));
   const F32 yaw = -mAtan(-f.x, f.y);
   MatrixF yawMatrix, pitchMatrix;
   yawMatrix.set(Point3F(0.0f, 0.0f, yaw));
   pitchMatrix.set(Point3F(pitch, 0.0f, 0.0f));
   MatrixF render;
   render.mul(yawMatrix, pitchMatrix);
   render.setPosition(mat.getPosition());
   Parent::setRenderTransform(render);
}

bool PathCamera::onNewDataBlock(GameBaseData* dataBlock)
{
   // A datablock of another class gives null here. The pointer is cleared on either failure, and
   // setCameraShake tests it before use.
   mPathData = dynamic_cast<PathCameraData*>(dataBlock);
   if (!mPathData || !Parent::onNewDataBlock(dataBlock))
   {
      mPathData = nullptr;
      return false;
   }
   scriptOnNewDataBlock();
   return true;
}

// ---- The knot window ----

void PathCamera::pushBack(CameraSpline::Knot* knot)
{
   // The window takes ownership of the knot. When full it drops the oldest and raises the base, so
   // the remaining knots keep their global numbers: base 0 with knots 0..19 becomes base 1 with
   // knots 1..20.
   if (mNodeCount == NodeWindow)
   {
      delete mSpline.remove(mSpline.front());
      mNodeBase++;
   }
   else
      mNodeCount++;
   mSpline.pushBack(knot);
   setMaskBits(WindowMask);
   // The dropped knot may have been under the camera: at position 0.4 with the base now 1, the
   // camera is moved up to 1.
   if (F32(mNodeBase) > mPosition)
   {
      mPosition = F32(mNodeBase);
      setMaskBits(PositionMask);
   }
}

void PathCamera::pushFront(CameraSpline::Knot* knot)
{
   // A full window gives up its last knot here. The base falls by one in either case, so existing
   // knots keep their global numbers and the new one takes the number below them.
   if (mNodeCount == NodeWindow)
      delete mSpline.remove(mSpline.back());
   else
      mNodeCount++;
   mNodeBase--;
   mSpline.pushFront(knot);
   setMaskBits(WindowMask);
   // Keeps the camera off the stretch that went with the last knot: with a full window going from
   // base 0 to -1 the last knot is 18, so a position of 18.5 becomes 18.
   if (mPosition > F32(mNodeBase + NodeWindow - 1))
   {
      mPosition = F32(mNodeBase + NodeWindow - 1);
      setMaskBits(PositionMask);
   }
}

void PathCamera::popFront()
{
   // The last remaining knot is kept, because the spline must have something to evaluate.
   if (mNodeCount < 2)
      return;
   mNodeCount--;
   delete mSpline.remove(mSpline.front());
   // Unlike pushBack this leaves the base alone, so the remaining knots are renumbered one lower
   // and the position follows them: with base 0, position 2.5 becomes 1.5, the same place on the
   // path.
   if (mPosition > 0.0f)
      mPosition -= 1.0f;
}

void PathCamera::reset(F32 speed)
{
   // The current place must be read off the spline before removeAll, as the new knot is the only
   // thing that carries it over.
   CameraSpline::Knot* knot = new CameraSpline::Knot;
   mSpline.value(mPosition - F32(mNodeBase), knot);
   // Zero means keep the speed interpolated at the current position.
   if (speed != 0.0f)
      knot->speed = speed;
   mSpline.removeAll();
   mSpline.pushBack(knot);

   mPosition = 0.0f;
   mNodeBase = 0;
   mNodeCount = 1;
   mState = Forward;
   mTargetSet = false;
   mHeadingPosition.set(0.0f, 0.0f, 0.0f);
   mHeadingRotation = 0.0f;
   mHeadingOffset.set(0.0f, 0.0f, 0.0f);
   mLastEvaluatedPoint.set(0.0f, 0.0f, 0.0f);
   mLastLookPoint.set(0.0f, 0.0f, 0.0f);
   mHeadingObject = 0;
   mHeadingMode = Direction;
   mHeadingAxis = 0;
   setMaskBits(ResetMask);
}

// ---- Movement ----

void PathCamera::setPosition(F32 position)
{
   const F32 first = F32(mNodeBase);
   const F32 last = F32(mNodeBase + mNodeCount - 1);
   // A position that is not finite goes to the first knot. With base 5 and 4 knots the range is
   // 5..8, so 12 becomes 8.
   mPosition = std::isfinite(position) ? mClampF(position, first, last) : first;
   MatrixF transform;
   // Evaluated at once, so the transform is right before the next tick.
   evaluateAt(mPosition, &transform);
   setTransform(transform);
   setMaskBits(PositionMask);
}

void PathCamera::setTarget(F32 target)
{
   // The target is not limited to the window. If it lies past the last knot the camera waits
   // there, still in Forward, and goes on when pushBack adds more path.
   mTarget = target;
   mTargetSet = true;
   if (target > mPosition)
      mState = Forward;
   else if (target < mPosition)
      mState = Backward;
   else
   {
      // Already there: the target counts as reached, so nothing is left to travel to.
      mTargetSet = false;
      mState = Stop;
   }
   setMaskBits(StateMask);
}

void PathCamera::setState(State state)
{
   mState = state;
   setMaskBits(StateMask);
}

void PathCamera::advanceAlongPath()
{
   const F32 oldPosition = mPosition;
   bool clamped = false;
   const F32 base = F32(mNodeBase);
   if (mState == Forward)
   {
      F32 local = mSpline.advanceTime(mPosition - base, TickMs);
      // The spline works in window-relative parameters, where the last knot is count - 1. At this
      // end the camera just holds, and since its whole part no longer changes it reports nothing
      // more.
      const F32 last = F32(mNodeCount - 1);
      if (local > last)
         local = last;
      mPosition = base + local;
      if (mTargetSet && mPosition >= mTarget)
      {
         // A tick can overshoot, so the position snaps back to the exact target before the camera
         // stops.
         mTargetSet = false;
         mPosition = mTarget;
         mState = Stop;
      }
   }
   else if (mState == Backward)
   {
      F32 local = mSpline.advanceTime(mPosition - base, -TickMs);
      if (local < 0.0f)
      {
         local = 0.0f;
         clamped = true;
      }
      mPosition = base + local;
      if (mTargetSet && mPosition <= mTarget)
      {
         mTargetSet = false;
         mPosition = mTarget;
         mState = Stop;
      }
   }
   // Running off the start is reported as the knot before the first: from 0.3 with base 0 the
   // position is held at 0 and script hears -1, which tells it to feed another knot at the front.
   const F32 reported = clamped ? mPosition - 1.0f : mPosition;
   mDeltaTime = mPosition;
   // Stored as old minus new, to suit interpolateBetweenTicks, where a delta of 1 is the previous
   // tick and 0 the latest.
   mDeltaStep = oldPosition - mPosition;
   // A tick that crosses several knots reports just the one it lands on: 1.8 to 4.2 reports 4. The
   // clamped case is tested separately because 0.3 to 0 leaves the whole part unchanged. This call
   // must stay last, since the script may delete the camera.
   if (wholePart(mPosition) != wholePart(oldPosition) || clamped)
      reportNode(wholePart(reported));
}

void PathCamera::reportNode(S32 node)
{
   // Clients move their own copy of the camera, so without this test the callback would run there
   // as well as on the server.
   if (isGhost() || !mDataBlock)
      return;
   char nodeText[16];
   Platform::sprintf(nodeText, sizeof(nodeText), "%d", node);
   Con::executef(mDataBlock, 3, "onNode", getIdString(), nodeText);
}

void PathCamera::processTick(const Move* move)
{
   // This pointer becomes null when the object is deleted, so it has to be set up before any call
   // that may run script; members may not be touched until it has been tested again.
   SimObjectPtr<PathCamera> self(this);
   Parent::processTick(move);
   if (!self.getObject() || !isAlive())
      return;
   advanceAlongPath();
   // The script that heard "onNode" may have deleted the camera.
   if (!self.getObject() || !isAlive())
      return;
   MatrixF transform;
   evaluateAt(mPosition, &transform);
   setTransform(transform);
}

void PathCamera::interpolateBetweenTicks(F32 delta)
{
   Parent::interpolateBetweenTicks(delta);
   MatrixF transform;
   // Moving from 2.0 to 2.5 stores a step of -0.5 and a time of 2.5, so a delta of 0.5 evaluates
   // at 2.25.
   evaluateAt(mDeltaStep * delta + mDeltaTime, &transform);
   setRenderTransform(transform);
}

void PathCamera::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   // The camera effects are one shared manager. Advancing it from just the controlled ghost keeps
   // several path cameras from running it more than once a frame. The connection can be null.
   const GameConnection* connection = isGhost() ? GameConnection::getServerConnection() : nullptr;
   if (connection && connection->getControlObject() == this)
      gCamFXMgr.update(seconds);
}

void PathCamera::getCameraTransform(F32*, MatrixF* transform)
{
   getRenderEyeTransform(transform);
   // Multiplied on the right, so the shake acts in the camera's own axes and not the world's. The
   // unnamed position argument is not written.
   transform->mul(gCamFXMgr.getTransform());
}

// ---- Heading ----

void PathCamera::setHeadingPosition(const Point3F& position, bool setMode)
{
   if (!usable(position))
   {
      Con::errorf("PathCamera::setHeadingPos - the position must be finite, within %g", MaxCoordinate);
      return;
   }
   // Stored even when the mode is left alone, so script can prepare a location and switch to it
   // later.
   mHeadingPosition = position;
   if (setMode)
      mHeadingMode = Location;
   setMaskBits(HeadingMask);
}

void PathCamera::setHeadingRotation(F32 degrees, S32 axis, bool setMode)
{
   mHeadingRotation = (degrees < -360.0f || degrees > 360.0f || !std::isfinite(degrees)) ? 0.0f : degrees;
   // Any axis but 1 and 2 turns in the horizontal plane. packUpdate limits the value to 0..15,
   // which leaves that choice the same: -1 is sent as 0 and 20 as 15, all horizontal.
   mHeadingAxis = axis;
   if (setMode)
      mHeadingMode = Direction;
   setMaskBits(HeadingMask);
}

void PathCamera::setHeadingObject(SimObjectId id, const Point3F& offset, bool setMode)
{
   if (!usable(offset))
   {
      Con::errorf("PathCamera::setHeadingObj - the offset must be finite, within %g", MaxCoordinate);
      return;
   }
   // The offset is kept even if the id turns out to name nothing. evaluateAt adds it for plain
   // scene objects, but not for shapes, whose eye point is used.
   mHeadingOffset = offset;
   if (dynamic_cast<SceneObject*>(Sim::findObject(id)))
   {
      mHeadingObject = S32(id);
      if (setMode)
         mHeadingMode = Object;
   }
   else
      mHeadingObject = 0;
   setMaskBits(HeadingMask);
}

void PathCamera::setHeadingMode(HeadingMode mode)
{
   mHeadingMode = mode;
   setMaskBits(HeadingMask);
}

void PathCamera::resetHeading()
{
   mHeadingPosition.set(0.0f, 0.0f, 0.0f);
   mHeadingRotation = 0.0f;
   mHeadingOffset.set(0.0f, 0.0f, 0.0f);
   mLastEvaluatedPoint.set(0.0f, 0.0f, 0.0f);
   mLastLookPoint.set(0.0f, 0.0f, 0.0f);
   mHeadingObject = 0;
   mHeadingAxis = 0;
   mHeadingMode = Direction;
   setMaskBits(LookPointMask);
}

void PathCamera::evaluateAt(F32 position, MatrixF* out)
{
   CameraSpline::Knot k;
   mSpline.value(position - F32(mNodeBase), &k);

   Point3F look;
   if (mHeadingMode == Object)
   {
      SceneObject* object = mHeadingObject > 1 ? dynamic_cast<SceneObject*>(Sim::findObject(SimObjectId(mHeadingObject)))
                                               : nullptr;
      if (ShapeBase* shape = dynamic_cast<ShapeBase*>(object))
      {
         MatrixF eye;
         shape->getRenderEyeTransform(&eye);
         // Kept in the member and not a local, so that when the object disappears the camera goes
         // on looking at its last known place.
         mHeadingPosition = eye.getPosition();
      }
      else if (object)
         mHeadingPosition = object->getPosition() + mHeadingOffset;
      look = mHeadingPosition;
   }
   else if (mHeadingMode == Location)
      look = mHeadingPosition;
   else if (mHeadingMode == Ahead)
   {
      // This is the place from the last transform set, not the knot just evaluated, so during a
      // tick the motion it measures is the one that ended with the previous tick.
      const Point3F v = getPosition();
      // With no movement there is no direction to extend, so the last look point is reused;
      // otherwise it would collapse onto the camera. These two members are shared with the
      // Direction branch below.
      if (v == mLastEvaluatedPoint)
         look = mLastLookPoint;
      else
      {
         const Point3F d = v - mLastEvaluatedPoint;
         mLastEvaluatedPoint = v;
         // Extends the motion by twice the knot's speed: going from x = 10 to x = 11 at speed 5
         // gives a look point at x = 21.
         look = v + d * (2.0f * k.speed);
         mLastLookPoint = look;
      }
   }
   else
   {
      const Point3F v = k.position;
      if (v == mLastEvaluatedPoint)
         look = mLastLookPoint;
      else
      {
         const F32 s = 8.0f * k.speed;
         F32 a = mHeadingRotation;
         // Folds the angle into -120..240 without changing the direction: 270 becomes -90 and -150
         // becomes 210.
         if (a > 240.0f)
            a -= 360.0f;
         else if (a < -120.0f)
            a += 360.0f;
         a = mDegToRad(a);
         // In the two vertical planes a negative heading turns the other way.
         const F32 sign = mHeadingRotation < 0.0f ? -1.0f : 1.0f;
         // With axis 1, a heading of 30 looks toward +x and up, at about 0.87 s across and 0.5 s
         // up; -30 negates both terms and looks toward -x, still up. Axis 2 does the same along y.
         // In the horizontal case 0 faces +y and 90 faces +x, with no sign needed.
         if (mHeadingAxis == 1)
            look.set(v.x + sign * (mCos(a) * s), v.y, v.z + sign * (mSin(a) * s));
         else if (mHeadingAxis == 2)
            look.set(v.x, v.y + sign * (mCos(a) * s), v.z + sign * (mSin(a) * s));
         else
            look.set(v.x + mSin(a) * s, v.y + mCos(a) * s, v.z);
         mLastEvaluatedPoint = v;
         mLastLookPoint = look;
      }
   }
   lookFromKnot(look, out, k);
   // The modes that reuse the stored points send them, so a client's copy works from the same
   // ones. Object and Location do not use them.
   if (mHeadingMode != Object && mHeadingMode != Location && isServerObject())
      setMaskBits(LookPointMask);
}

void PathCamera::lookFromKnot(const Point3F& target, MatrixF* out, const CameraSpline::Knot& knot)
{
   const Point3F d = target - knot.position;
   const F32 yaw = -mAtan(d.x, d.y);
   // Divides by the full length and not the horizontal distance, which is what limits the pitch: a
   // target 3 ahead and 4 up gives the arctangent of 4/5, about 39 degrees, not 53.
   const F32 pitch = mAtan(d.z, d.len());
   MatrixF turn;
   turn.mul(eulerMatrix(Point3F(0.0f, 0.0f, yaw)), eulerMatrix(Point3F(pitch, 0.0f, 0.0f)));
   // Must come first, as it fills the matrix that the next lines partly replace. Column 2 stays
   // the knot's own.
   knot.rotation.setMatrix(out);
   out->setColumn(0, turn.getColumn(0));
   out->setColumn(1, turn.getColumn(1));
   out->setPosition(knot.position);
}

void PathCamera::setCameraShake(F32 duration)
{
   // The negated test also turns away NaN.
   if (!(duration > 0.0f))
      return;
   CameraShake* shake = new CameraShake;
   shake->setDuration(duration);
   // Without a datablock the shake keeps its own default settings.
   if (mPathData)
   {
      shake->setFrequency(mPathData->shakeFrequency);
      shake->setAmplitude(mPathData->shakeAmplitude);
      shake->setFalloff(mPathData->shakeFalloff);
   }
   shake->init();
   gCamFXMgr.addFX(shake);
}

const char* PathCamera::getStateName(S32 state)
{
   return state == Stop ? "Stop" : state == Backward ? "Backward" : "Forward";
}

const char* PathCamera::getHeadingModeName(S32 mode)
{
   return mode == Ahead ? "Ahead" : mode == Object ? "Object" : mode == Location ? "Location" : "Direction";
}

// ---- Networking ----

U32 PathCamera::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   // unpackUpdate mirrors this order bit for bit, so a field added, moved or resized here needs
   // the same change there.
   Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & StateMask) != 0))
      stream->writeInt(U32(mClamp(mState, 0, (1 << StateBits) - 1)), StateBits);
   if (stream->writeFlag((mask & HeadingMask) != 0))
   {
      stream->writeInt(U32(mClamp(mHeadingMode, 0, (1 << HeadingModeBits) - 1)), HeadingModeBits);
      stream->write(mHeadingPosition);
      stream->write(mHeadingRotation);
      stream->write(mHeadingOffset);
      stream->write(mHeadingObject);
      stream->writeInt(U32(mClamp(mHeadingAxis, 0, (1 << HeadingAxisBits) - 1)), HeadingAxisBits);
   }
   if (stream->writeFlag((mask & LookPointMask) != 0))
   {
      stream->write(mLastEvaluatedPoint);
      stream->write(mLastLookPoint);
   }
   if (stream->writeFlag((mask & PositionMask) != 0))
      stream->write(mPosition);
   // The second flag is written just when the first is true, because && stops early, and the value
   // just when both are. The reader nests its reads the same way.
   if (stream->writeFlag((mask & TargetMask) != 0) && stream->writeFlag(mTargetSet))
      stream->write(mTarget);
   if (stream->writeFlag((mask & WindowMask) != 0))
   {
      stream->write(mNodeBase);
      // The reader expects exactly this many knots, while the loop writes as many as the spline
      // holds, so mNodeCount has to match the spline's size whenever an update is packed.
      stream->write(mNodeCount);
      CameraSpline::Knot* knot = mSpline.front();
      for (S32 i = 0; knot && i < mSpline.size(); i++, knot = knot->next)
      {
         stream->write(knot->position);
         stream->write(knot->rotation.x);
         stream->write(knot->rotation.y);
         stream->write(knot->rotation.z);
         stream->write(knot->rotation.w);
         stream->write(knot->speed);
         stream->writeInt(U32(mClamp(knot->type, 0, (1 << KnotTypeBits) - 1)), KnotTypeBits);
         stream->writeInt(U32(mClamp(knot->smoothing, 0, 1)), 1);
      }
   }
   const bool controlled = connection && static_cast<NetConnection*>(getControllingClient()) == connection;
   // Has to be written although the reader discards it, since both sides must use the same number
   // of bits.
   stream->writeFlag(controlled && !(mask & InitialUpdateMask));
   // No mask bits are held back for a later update.
   return 0;
}

void PathCamera::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (NetConnection::hasLastError())
      return;

   // Everything is read before anything is applied, so a refused update changes nothing.
   const bool hasState = stream->readFlag();
   // Sections that are absent fall back to the current values, so the checks and assignments at
   // the end can treat each field alike.
   const S32 state = hasState ? S32(stream->readInt(StateBits)) : mState;

   const bool hasHeading = stream->readFlag();
   S32 headingMode = mHeadingMode, headingObject = mHeadingObject, headingAxis = mHeadingAxis;
   Point3F headingPosition = mHeadingPosition, headingOffset = mHeadingOffset;
   F32 headingRotation = mHeadingRotation;
   if (hasHeading)
   {
      headingMode = S32(stream->readInt(HeadingModeBits));
      stream->read(&headingPosition);
      stream->read(&headingRotation);
      stream->read(&headingOffset);
      stream->read(&headingObject);
      headingAxis = S32(stream->readInt(HeadingAxisBits));
   }

   const bool hasLookPoints = stream->readFlag();
   Point3F lastEvaluated = mLastEvaluatedPoint, lastLook = mLastLookPoint;
   if (hasLookPoints)
   {
      stream->read(&lastEvaluated);
      stream->read(&lastLook);
   }

   const bool hasPosition = stream->readFlag();
   F32 position = mPosition;
   if (hasPosition)
      stream->read(&position);

   const bool hasTarget = stream->readFlag();
   bool targetSet = mTargetSet;
   F32 target = mTarget;
   if (hasTarget)
   {
      targetSet = stream->readFlag();
      if (targetSet)
         stream->read(&target);
   }

   const bool hasWindow = stream->readFlag();
   S32 nodeBase = mNodeBase, nodeCount = mNodeCount;
   std::vector<CameraSpline::Knot> knots;
   // Tested before the window is read, so that a stream already exhausted does not supply a count.
   bool valid = stream->isValid();
   if (valid && hasWindow)
   {
      stream->read(&nodeBase);
      stream->read(&nodeCount);
      const S32 bytes = stream->getReadByteSize();
      // The size is in whole bytes, so up to 7 further bits are allowed for. A knot takes 8 * 32 +
      // 3 = 259 bits: with 40 bytes left there are 327, room for one, and a count of 2 is refused
      // before any knot is read.
      const U32 bitsLeft = (bytes > 0 ? U32(bytes) * 8 : 0) + 7;
      valid = stream->isValid() && nodeCount >= 1 && nodeCount <= NodeWindow && U32(nodeCount) <= bitsLeft / KnotBits &&
              nodeBase >= -MaxNodeBase && nodeBase <= MaxNodeBase;
      for (S32 i = 0; valid && i < nodeCount; i++)
      {
         CameraSpline::Knot knot;
         stream->read(&knot.position);
         QuatF& q = knot.rotation;
         stream->read(&q.x);
         stream->read(&q.y);
         stream->read(&q.z);
         stream->read(&q.w);
         stream->read(&knot.speed);
         knot.type = S32(stream->readInt(KnotTypeBits));
         knot.smoothing = S32(stream->readInt(1));
         // Two bits can carry a type beyond the last one defined, so it is checked here. The loop
         // stops at the first bad knot.
         valid = stream->isValid() && usable(knot.position) && finite(q) && usable(knot.speed, MaxSpeed) &&
                 knot.type < CameraSpline::Knot::TypeCount;
         q = unitRotation(q);
         knots.push_back(knot);
      }
   }
   stream->readFlag(); // whether this connection controls the camera: nothing reads it here

   // Three bits can bring in values up to 7, hence the upper limits on state and mode. The target
   // is checked just when it is set.
   valid = valid && stream->isValid() && state <= Stop && headingMode <= Location && usable(headingPosition) &&
           usable(headingRotation, 360.0f) && usable(headingOffset) && usable(lastEvaluated) && usable(lastLook) &&
           std::isfinite(position) && (!targetSet || std::isfinite(target));
   if (!valid)
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }

   mState = state;
   mHeadingMode = headingMode;
   mHeadingPosition = headingPosition;
   mHeadingRotation = headingRotation;
   mHeadingOffset = headingOffset;
   mHeadingObject = headingObject;
   mHeadingAxis = headingAxis;
   mLastEvaluatedPoint = lastEvaluated;
   mLastLookPoint = lastLook;
   mTargetSet = targetSet;
   mTarget = target;
   if (hasWindow)
   {
      // The old knots go before the new base and count take effect, so the three describe the same
      // window. Each knot is copied to the heap because the spline's knots are later released with
      // delete.
      mSpline.removeAll();
      mNodeBase = nodeBase;
      mNodeCount = nodeCount;
      for (const CameraSpline::Knot& knot : knots)
         mSpline.pushBack(new CameraSpline::Knot(knot));
   }
   if (hasPosition)
   {
      mPosition = position;
      mDeltaTime = position;
      // A zero step makes the frames until the next tick rest at the received position instead of
      // sliding from a stale one.
      mDeltaStep = 0.0f;
   }
   // The position stays on the window it came with.
   const F32 first = F32(mNodeBase);
   const F32 last = F32(mNodeBase + mNodeCount - 1);
   // Also catches a new window that moved away from the current position: at 25 in a window of
   // 0..19 the camera goes to 19. The count test skips a camera that has no knots yet, whose last
   // would be below its first.
   if (mNodeCount > 0 && (mPosition < first || mPosition > last))
   {
      mPosition = mClampF(mPosition, first, last);
      mDeltaTime = mPosition;
      mDeltaStep = 0.0f;
   }
}

// ---- Script ----

namespace
{
/// The knot of pushBack's and pushFront's arguments, or null (with an error naming the
/// method) for values that are not finite.
CameraSpline::Knot* knotFromArguments(const char* method, const char** argv)
{
   // Reads position, rotation axis and angle in that order. Numbers missing from the text stay 0,
   // so "1 2 3" is a place with no rotation.
   F32 v[7] = {0, 0, 0, 0, 0, 0, 0};
   std::sscanf(argv[2], "%g %g %g %g %g %g %g", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
   const F32 speed = Platform::atof(argv[3]);
   bool valid = usable(Point3F(v[0], v[1], v[2])) && usable(speed, MaxSpeed);
   for (F32 value : v)
      valid = valid && std::isfinite(value);
   if (!valid)
   {
      Con::errorf("PathCamera::%s - the knot's transform and speed must be finite, coordinates within %g and "
                  "the speed within %g",
                  method, MaxCoordinate, MaxSpeed);
      return nullptr;
   }
   const QuatF rotation(AngAxisF(Point3F(v[3], v[4], v[5]), v[6]));
   // Unrecognised words are not errors: the type falls back to Normal and the smoothing to Spline.
   // The comparisons ignore case.
   S32 type = CameraSpline::Knot::Normal;
   if (Platform::stricmp(argv[4], "Position Only") == 0)
      type = CameraSpline::Knot::PositionOnly;
   else if (Platform::stricmp(argv[4], "Kink") == 0)
      type = CameraSpline::Knot::Kink;
   const S32 smoothing =
      Platform::stricmp(argv[5], "Linear") == 0 ? CameraSpline::Knot::Linear : CameraSpline::Knot::Spline;
   return new CameraSpline::Knot(Point3F(v[0], v[1], v[2]), rotation, speed, type, smoothing);
}
} // namespace

ConsoleMethod(PathCamera, setPosition, void, 3, 3)
{
   F32 position;
   if (FiniteArgs::readF32(object, "PathCamera::setPosition", "position", argv[2], &position))
      object->setPosition(position);
}

ConsoleMethod(PathCamera, setTarget, void, 3, 3)
{
   F32 target;
   if (FiniteArgs::readF32(object, "PathCamera::setTarget", "target", argv[2], &target))
      object->setTarget(target);
}

ConsoleMethod(PathCamera, setState, void, 3, 3)
{
   // Any word other than the two below stops the camera.
   PathCamera::State state = PathCamera::Stop;
   if (Platform::stricmp(argv[2], "forward") == 0)
      state = PathCamera::Forward;
   else if (Platform::stricmp(argv[2], "backward") == 0)
      state = PathCamera::Backward;
   object->setState(state);
}

ConsoleMethod(PathCamera, reset, void, 2, 3)
{
   // Leaving the argument out sets the speed to 1, while passing 0 keeps the speed the path had at
   // that point.
   object->reset(argc >= 3 ? Platform::atof(argv[2]) : 1.0f);
}

ConsoleMethod(PathCamera, pushBack, void, 6, 6)
{
   // A refused knot comes back null and the window is left as it was. Otherwise the camera owns it
   // from here on.
   if (CameraSpline::Knot* knot = knotFromArguments("pushBack", argv))
      object->pushBack(knot);
}

ConsoleMethod(PathCamera, pushFront, void, 6, 6)
{
   if (CameraSpline::Knot* knot = knotFromArguments("pushFront", argv))
      object->pushFront(knot);
}

ConsoleMethod(PathCamera, popFront, void, 2, 2)
{
   object->popFront();
}

ConsoleMethod(PathCamera, setHeadingPos, void, 3, 4)
{
   // Leaving out the last argument switches the mode as well; passing false just stores the
   // position. The range check is in setHeadingPosition, since scanPoint does none.
   object->setHeadingPosition(scanPoint(argv[2]), argc < 4 || Platform::atob(argv[3]));
}

ConsoleMethod(PathCamera, setHeadingRot, void, 3, 5)
{
   F32 degrees;
   if (FiniteArgs::readF32(object, "PathCamera::setHeadingRot", "rotation", argv[2], &degrees))
      object->setHeadingRotation(degrees, argc >= 4 ? Platform::atoi(argv[3]) : 0, argc < 5 || Platform::atob(argv[4]));
}

ConsoleMethod(PathCamera, setHeadingObj, void, 3, 5)
{
   // A name or id that finds nothing is passed on as 0, which clears the heading object and leaves
   // the mode unchanged.
   SimObject* target = Sim::findObject(argv[2]);
   object->setHeadingObject(target ? target->getId() : 0, argc >= 4 ? scanPoint(argv[3]) : Point3F(0.0f, 0.0f, 0.0f),
                            argc < 5 || Platform::atob(argv[4]));
}

ConsoleMethod(PathCamera, setHeadingMode, void, 3, 3)
{
   // Unknown words select Direction.
   PathCamera::HeadingMode mode = PathCamera::Direction;
   if (Platform::stricmp(argv[2], "object") == 0)
      mode = PathCamera::Object;
   else if (Platform::stricmp(argv[2], "location") == 0)
      mode = PathCamera::Location;
   else if (Platform::stricmp(argv[2], "ahead") == 0)
      mode = PathCamera::Ahead;
   object->setHeadingMode(mode);
}

ConsoleMethod(PathCamera, getHeadingMode, const char*, 2, 2)
{
   return PathCamera::getHeadingModeName(object->getHeadingMode());
}

ConsoleMethod(PathCamera, getState, const char*, 2, 2)
{
   return PathCamera::getStateName(object->getState());
}

ConsoleMethod(PathCamera, resetHeading, void, 2, 2)
{
   object->resetHeading();
}

ConsoleMethod(PathCamera, setCameraShake, void, 3, 3)
{
   F32 duration;
   if (FiniteArgs::readF32(object, "PathCamera::setCameraShake", "duration", argv[2], &duration))
      object->setCameraShake(duration);
}
