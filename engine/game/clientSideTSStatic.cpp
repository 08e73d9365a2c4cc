// ClientSideTSStatic: adding on the client, the four threads, timed moves and the script's
// functions and methods.
#include "game/clientSideTSStatic.h"

#include "console/finiteArgs.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/stringTable.h"
#include "math/mMathFn.h"
#include "ts/tsDetailQueries.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cstdio>
#include <cstdlib>

// Animates and moves a shape that lives only on the client, driven by rendering: each submitted
// image first brings the threads and then the timed move up to the current sim time. A thread
// request changes a slot's record and passes it to the shape instance, and later advances carry
// the sequence on. A timed move keeps its start, target and absolute times, so a late frame lands
// where the clock says and not one step further. The override of setTransform cancels a move, so
// steps within a move go to the parent's version instead. The script functions at the end turn
// text into these calls and refuse values that are not finite.
IMPLEMENT_CONOBJECT(ClientSideTSStatic);

ClientSideTSStatic::ClientSideTSStatic()
{
   mTypeMask |= StaticObjectType | StaticShapeObjectType;
   // A client object everywhere: in the client's container and scene, never ghosted.
   mNetFlags = (mNetFlags & ~U32(Ghostable | ScopeAlways)) | IsGhost;
   mLastAnimateTime = Sim::getCurrentTime();
   mStartColor = mTargetColor = mCustomAmbientLighting;
}

// Parsing starts from the current transform, so values the text leaves out keep what they were: "1
// 2 3" moves the object and keeps its rotation.
MatrixF ClientSideTSStatic::parseTransform(const char* text, const MatrixF& current)
{
   Point3F position = current.getPosition();
   AngAxisF rotation(current);
   std::sscanf(text, "%g %g %g %g %g %g %g", &position.x, &position.y, &position.z, &rotation.axis.x,
               &rotation.axis.y, &rotation.axis.z, &rotation.angle);
   // A zero axis has no direction to normalize, so it is passed on as it is.
   if (!rotation.axis.isZero())
      rotation.axis.normalize();
   MatrixF transform(true);
   rotation.setMatrix(&transform);
   transform.setPosition(position);
   return transform;
}

bool ClientSideTSStatic::onAdd()
{
   // The scene object's part, then the shape as scenery loads it, with its textures.
   if (!SceneObject::onAdd())
      return false;
   // Restarts the animation clock, so time spent between construction and adding is not played by
   // the first advance.
   mLastAnimateTime = Sim::getCurrentTime();
   return loadShape(true, ClientLOSNameOffset);
}

void ClientSideTSStatic::onRemove()
{
   removeFromScene();
   Parent::onRemove();
}

// Places the object at once and drops any move in progress. Start and target are both set to the
// new pose, and the colours to the present ambient colour, so callers that want another colour
// must set it after this call.
void ClientSideTSStatic::setTransform(const MatrixF& transform)
{
   mMoving = false;
   mMoveStart = mMoveEnd = 0;
   mStartPosition = mTargetPosition = transform.getPosition();
   mStartRotation = mTargetRotation = QuatF(transform);
   mStartColor = mTargetColor = mCustomAmbientLighting;
   Parent::setTransform(transform);
}

bool ClientSideTSStatic::submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone,
                                           bool modifyBaseZoneState)
{
   // Must come before the parent's submission, so that the image shows this moment's pose and
   // colour.
   advanceTo(Sim::getCurrentTime());
   return Parent::submitRenderImage(state, traversalKey, startZone, modifyBaseZoneState);
}

void ClientSideTSStatic::advanceTo(U32 now)
{
   advanceThreads(now);
   advanceMove(now);
}

// ---- Threads -------------------------------------------------------------------------------------

void ClientSideTSStatic::changed(U32 slot, Thread& thread)
{
   ShapeBase::applyThreadState(mShapeInstance, thread);
   setMaskBits(ThreadMaskN << slot);
}

ClientSideTSStatic::Thread* ClientSideTSStatic::sequencedSlot(U32 slot)
{
   // The range test comes first, so an outside slot such as slotArg's 4 never indexes the array
   // and gives null.
   return slot < U32(MaxThreads) && mThreads[slot].sequence != -1 ? &mThreads[slot] : nullptr;
}

bool ClientSideTSStatic::playThread(U32 slot, const char* sequenceName)
{
   const TSShape* shape = getShape();
   if (slot >= U32(MaxThreads) || !shape || !mShapeInstance)
      return false;
   const S32 sequence = shape->findSequence(shape->findName(sequenceName));
   if (sequence < 0 || sequence > ShapeBase::MaxSequenceIndex)
      return false;
   Thread& thread = mThreads[slot];
   // Asking again for the sequence already playing succeeds without restarting it. After a stop or
   // pause the same request does start it again from position 0, whereas playThread without a name
   // only sets the state back to Play.
   if (thread.thread && thread.sequence == sequence && thread.state == Thread::Play)
      return true;
   thread.sequence = sequence;
   thread.state = Thread::Play;
   thread.atEnd = false;
   thread.forward = true;
   // The instance's thread is made on the slot's first use and reused for later sequences.
   if (!thread.thread)
      thread.thread = mShapeInstance->addThread();
   if (thread.thread)
      mShapeInstance->setSequence(thread.thread, sequence, 0.0f);
   changed(slot, thread);
   return true;
}

bool ClientSideTSStatic::setThreadState(U32 slot, U32 state)
{
   Thread* thread = sequencedSlot(slot);
   // A request for the state the slot is already in returns false, just like a slot without a
   // sequence.
   if (!thread || thread->state == state)
      return false;
   thread->state = state;
   changed(slot, *thread);
   return true;
}

bool ClientSideTSStatic::playThread(U32 slot)
{
   return setThreadState(slot, Thread::Play);
}

bool ClientSideTSStatic::stopThread(U32 slot)
{
   return setThreadState(slot, Thread::Stop);
}

bool ClientSideTSStatic::pauseThread(U32 slot)
{
   return setThreadState(slot, Thread::Pause);
}

bool ClientSideTSStatic::setThreadDir(U32 slot, bool forward)
{
   Thread* thread = sequencedSlot(slot);
   if (!thread)
      return false;
   if (thread->forward != forward)
   {
      thread->forward = forward;
      // Turned round, the sequence has its other end ahead, so that end must be detected afresh.
      thread->atEnd = false;
      changed(slot, *thread);
   }
   return true;
}

void ClientSideTSStatic::advanceThreads(U32 now)
{
   const F32 dt = F32(now - mLastAnimateTime) / 1000.0f;
   // Stored even without a shape instance, so the time that passes meanwhile is not played in one
   // jump later.
   mLastAnimateTime = now;
   if (!mShapeInstance)
      return;
   for (U32 slot = 0; slot < U32(MaxThreads); slot++)
   {
      Thread& thread = mThreads[slot];
      if (!thread.thread)
         continue;
      // A sequence that does not loop stops at the end it runs towards.
      const bool cyclic = thread.thread->getSequence().testFlags(TSShape::Sequence::Cyclic);
      const F32 position = thread.thread->getPos();
      // The position tested is the one the previous advance left, so an end is noticed one advance
      // after it is reached. The atEnd flag keeps it from being reported again.
      if (!cyclic && !thread.atEnd && (thread.forward ? position >= 1.0f : position <= 0.0f))
      {
         thread.atEnd = true;
         changed(slot, thread);
      }
      mShapeInstance->advanceThreadTime(thread.thread, dt);
   }
}

// ---- Timed moves ---------------------------------------------------------------------------------

void ClientSideTSStatic::moveTo(const MatrixF& target, S32 ms, const ColorF& colour)
{
   if (ms <= 0)
   {
      setTransform(target);
      // Set after setTransform, which has just copied the old ambient colour into the start and
      // target colours.
      mCustomAmbientLighting = colour;
      mStartColor = mTargetColor = colour;
      return;
   }
   const U32 now = Sim::getCurrentTime();
   // A move begun during another starts from the pose and colour reached so far, so nothing jumps
   // back.
   mStartPosition = getPosition();
   mStartRotation = QuatF(getTransform());
   mStartColor = mCustomAmbientLighting;
   mTargetPosition = target.getPosition();
   mTargetRotation = QuatF(target);
   mTargetColor = colour;
   mMoveStart = now;
   mMoveEnd = now + U32(ms);
   mMoving = true;
}

void ClientSideTSStatic::advanceMove(U32 now)
{
   if (!mMoving)
      return;
   if (now >= mMoveEnd)
   {
      MatrixF target(true);
      mTargetRotation.setMatrix(&target);
      target.setPosition(mTargetPosition);
      // Copied first because setTransform overwrites mTargetColor with the colour of the last
      // step.
      const ColorF colour = mTargetColor;
      setTransform(target);
      mCustomAmbientLighting = colour;
      mStartColor = mTargetColor = colour;
      return;
   }
   // The divisor is not zero, since moveTo starts a move only for ms above 0. For example, 250 ms
   // into a 1000 ms move t is 0.25, and a red going from 0.2 to 1.0 stands at 0.4.
   const F32 t = F32(now - mMoveStart) / F32(mMoveEnd - mMoveStart);
   QuatF rotation;
   rotation.slerp(mStartRotation, mTargetRotation, t);
   MatrixF transform(true);
   rotation.setMatrix(&transform);
   transform.setPosition(mStartPosition + (mTargetPosition - mStartPosition) * t);
   mCustomAmbientLighting.set(mStartColor.red + (mTargetColor.red - mStartColor.red) * t,
                              mStartColor.green + (mTargetColor.green - mStartColor.green) * t,
                              mStartColor.blue + (mTargetColor.blue - mStartColor.blue) * t,
                              mStartColor.alpha + (mTargetColor.alpha - mStartColor.alpha) * t);
   // The class's own setTransform would clear mMoving and end the move at its first step.
   Parent::setTransform(transform);
}

// ---- Script --------------------------------------------------------------------------------------

ConsoleFunction(addClientSideTSStatic, S32, 5, 5)
{
   ClientSideTSStatic* object = new ClientSideTSStatic;
   // The fields are set before registering because onAdd loads the shape they name.
   object->setDataField(StringTable->insert("shapeName"), nullptr, argv[1]);
   object->setDataField(StringTable->insert("position"), nullptr, argv[2]);
   object->setDataField(StringTable->insert("rotation"), nullptr, argv[3]);
   object->setDataField(StringTable->insert("scale"), nullptr, argv[4]);
   if (!object->registerObject())
   {
      Con::errorf("Could not register a ClientSideTSStatic");
      delete object;
      return 0;
   }
   Sim::getRootGroup()->addObject(object);
   return 1;
}

namespace
{
/// The slot argument; 4 (no slot) for anything outside 0-3.
U32 slotArg(const char* text)
{
   // Text that does not start with a number reads as 0 and so means slot 0, while "7" or "-1"
   // gives 4, which the thread methods turn down.
   const S32 slot = S32(std::strtol(text, nullptr, 10));
   return slot >= 0 && slot < ClientSideTSStatic::MaxThreads ? U32(slot) : U32(ClientSideTSStatic::MaxThreads);
}

/// The move's time argument (32 ms when not given).
S32 msArg(S32 argc, const char** argv)
{
   return argc > 3 ? S32(std::strtol(argv[3], nullptr, 10)) : 32;
}

/// The transform text of a move, or false with the refusal when it gives no finite matrix.
bool moveTransform(ClientSideTSStatic* object, const char* method, const char* text, MatrixF* transform)
{
   *transform = ClientSideTSStatic::parseTransform(text, object->getTransform());
   if (FiniteArgs::isFinite(*transform))
      return true;
   FiniteArgs::refuse(object, method, "transform", text);
   return false;
}
} // namespace

ConsoleMethod(ClientSideTSStatic, setTransform2, void, 3, 4)
{
   MatrixF transform;
   // The target colour is the present one, so only the pose changes.
   if (moveTransform(object, "ClientSideTSStatic::setTransform2", argv[2], &transform))
      object->moveTo(transform, msArg(argc, argv), object->getAmbientColor());
}

ConsoleMethod(ClientSideTSStatic, setTransform3, void, 3, 5)
{
   MatrixF transform;
   if (!moveTransform(object, "ClientSideTSStatic::setTransform3", argv[2], &transform))
      return;
   // Without a colour argument the object fades to opaque black. Components missing from the text
   // stay 0, and alpha is 1 in either case.
   ColorF colour(0.0f, 0.0f, 0.0f, 1.0f);
   if (argc > 4)
      std::sscanf(argv[4], "%g %g %g", &colour.red, &colour.green, &colour.blue);
   // Checked before moveTo, so a refused colour leaves the object and any move in progress
   // untouched.
   if (argc > 4 && !FiniteArgs::isFiniteText(argv[4]))
   {
      FiniteArgs::refuse(object, "ClientSideTSStatic::setTransform3", "colour", argv[4]);
      return;
   }
   object->moveTo(transform, msArg(argc, argv), colour);
}

ConsoleMethod(ClientSideTSStatic, playThread, bool, 3, 4)
{
   const U32 slot = slotArg(argv[2]);
   return argc > 3 ? object->playThread(slot, argv[3]) : object->playThread(slot);
}

ConsoleMethod(ClientSideTSStatic, setThreadDir, bool, 4, 4)
{
   return object->setThreadDir(slotArg(argv[2]), Platform::atob(argv[3]));
}

ConsoleMethod(ClientSideTSStatic, stopThread, bool, 3, 3)
{
   return object->stopThread(slotArg(argv[2]));
}

ConsoleMethod(ClientSideTSStatic, pauseThread, bool, 3, 3)
{
   return object->pauseThread(slotArg(argv[2]));
}
