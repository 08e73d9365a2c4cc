// ClientSideTSStatic: static scenery that exists only on the client whose script creates it
// (addClientSideTSStatic): never ghosted, it lives in the client's container and scene graph
// and is a TSStatic in every other respect. It adds four animation threads and timed moves: a
// new transform (and ambient colour) reached smoothly over a given time.
//
// Both advance on simulation time only while the object is drawn: each render pass first runs
// the threads for the time since the last pass, then places the object on its move. A
// transform set any other way ends the move at once.
#pragma once

#include "game/shapeBase.h"
#include "game/tsStatic.h"
#include "math/mQuat.h"

class ClientSideTSStatic : public TSStatic
{
   typedef TSStatic Parent;

public:
   enum
   {
      MaxThreads = 4,
      /// The line-of-sight detail of collision detail i is named "LOS-<i + 1>".
      ClientLOSNameOffset = 1,
      ThreadMaskN = ShapeBase::ThreadMaskN, ///< one state bit per thread slot
   };
   typedef ShapeBase::Thread Thread;

   /// A transform as script gives it: position, rotation axis and angle (radians); values the
   /// text leaves out keep the object's current ones.
   static MatrixF parseTransform(const char* text, const MatrixF& current);

   ClientSideTSStatic();
   DECLARE_CONOBJECT(ClientSideTSStatic);

   bool onAdd() override;
   void onRemove() override;
   /// Ends any move, then places the object.
   void setTransform(const MatrixF& transform) override;
   /// Advances the threads and the move to the simulation time, then submits as scenery does.
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;

   // ---- Threads: slots 0-3 (another slot, or a slot without a sequence, gives false) ----
   /// Plays the named sequence on the slot from its start, forward; true also when it already
   /// plays it. False for a name the shape lacks or a sequence index above 62.
   bool playThread(U32 slot, const char* sequenceName);
   bool playThread(U32 slot);
   bool stopThread(U32 slot);
   bool pauseThread(U32 slot);
   bool setThreadDir(U32 slot, bool forward);
   const Thread& getThread(U32 slot) const { return mThreads[slot]; }

   // ---- Timed moves ----
   /// Moves to the transform over ms milliseconds of simulation time, fading the ambient
   /// colour to colour; ms of 0 or less places it at once.
   void moveTo(const MatrixF& target, S32 ms, const ColorF& colour);
   bool isMoving() const { return mMoving; }
   const ColorF& getAmbientColor() const { return mCustomAmbientLighting; }
   /// What a render pass does first: the threads and the move brought to the time (ms).
   void advanceTo(U32 now);

private:
   void advanceThreads(U32 now);
   void advanceMove(U32 now);
   /// The slot's thread, or null for a slot out of range or without a sequence.
   Thread* sequencedSlot(U32 slot);
   /// The slot's state changed to state; false when it had no sequence or was in it already.
   bool setThreadState(U32 slot, U32 state);
   void changed(U32 slot, Thread& thread);

   U32 mLastAnimateTime = 0;
   Thread mThreads[MaxThreads];

   bool mMoving = false;
   U32 mMoveStart = 0;
   U32 mMoveEnd = 0;
   Point3F mStartPosition = Point3F(0.0f, 0.0f, 0.0f);
   QuatF mStartRotation = QuatF(0.0f, 0.0f, 0.0f, 1.0f);
   ColorF mStartColor;
   Point3F mTargetPosition = Point3F(0.0f, 0.0f, 0.0f);
   QuatF mTargetRotation = QuatF(0.0f, 0.0f, 0.0f, 1.0f);
   ColorF mTargetColor;
};
