// PathCamera: a scripted camera that travels along a window of at most 20 spline knots at the
// knots' speeds, forward, backward or not at all, optionally up to a target position, and
// looks in one of four heading modes: along a compass-like direction, ahead along its motion,
// at an object, or at a fixed location. Scripts feed knots at either end of the window, hear
// "onNode" on the datablock when the camera reaches or passes a knot, and can shake the view.
// The server ticks it and sends the knot window and state to clients, which tick and
// interpolate their own copy.
//
// Path positions are global: node base + the parameter on the window's spline. Every dirty
// constant the camera marks is 1 << 26 plus a small number, so any marking sends every section
// (and the low bits resend the base classes' parts); peers rely on that format.
#pragma once

#include "game/cameraSpline.h"
#include "game/shapeBase.h"

class PathCameraData : public ShapeBaseData
{
   typedef ShapeBaseData Parent;

public:
   DECLARE_CONOBJECT(PathCameraData);

   // The shake settings have no script fields and are not sent; they keep these values.
   Point3F shakeFrequency = Point3F(10.0f, 10.0f, 10.0f);
   Point3F shakeAmplitude = Point3F(1.0f, 1.0f, 1.0f);
   F32 shakeFalloff = 10.0f;
};

class PathCamera : public ShapeBase
{
   typedef ShapeBase Parent;

public:
   enum
   {
      NodeWindow = 20, ///< the most knots the window holds
      TickMs = 32,
   };

   enum State
   {
      Forward = 0,
      Backward = 1,
      Stop = 2,
   };

   enum HeadingMode
   {
      Direction = 0,
      Ahead = 1,
      Object = 2,
      Location = 3,
   };

   /// The dirty constants: each is 1 << 26 plus a small number, not a bit of its own.
   enum PathCameraMasks
   {
      WindowMask = Parent::NextFreeMask,
      PositionMask = Parent::NextFreeMask + 1,
      TargetMask = Parent::NextFreeMask + 2,
      StateMask = Parent::NextFreeMask + 3,
      HeadingMask = Parent::NextFreeMask + 4,
      LookPointMask = Parent::NextFreeMask + 5,
      ResetMask = Parent::NextFreeMask + 7,
   };

   PathCamera();
   DECLARE_CONOBJECT(PathCamera);

   bool onAdd() override;
   void onRemove() override;
   void onEditorEnable() override;
   void onEditorDisable() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   /// Refuses a window count outside 1..20 or beyond the bits left, and positions or
   /// rotations that are not finite; a position is kept inside the window it arrived with.
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// Keeps only the pitch and yaw of the matrix.
   void setRenderTransform(const MatrixF& mat) override;
   /// The client's frame: while this camera is the local control object it advances the camera
   /// effects, so a shake moves the view it gives.
   void advanceTime(F32 seconds) override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;
   /// The render eye transform times the camera effects' combined transform.
   void getCameraTransform(F32* position, MatrixF* transform) override;
   /// Only the editor's wire cube, while the editor is active.
   void renderImage(SceneState* state, SceneRenderImage* image) override;

   // ---- The knot window ----
   void pushBack(CameraSpline::Knot* knot);
   void pushFront(CameraSpline::Knot* knot);
   /// Drops the first knot (not the last one); marks nothing.
   void popFront();
   /// One knot at the path's values at the current position; every state back to its start.
   void reset(F32 speed);
   S32 getNodeBase() const { return mNodeBase; }
   S32 getNodeCount() const { return mNodeCount; }
   CameraSpline& getSpline() { return mSpline; }

   // ---- Movement ----
   void setPosition(F32 position);
   void setTarget(F32 target);
   void setState(State state);
   F32 getPathPosition() const { return mPosition; }
   State getState() const { return State(mState); }
   bool isTargetSet() const { return mTargetSet; }
   F32 getTarget() const { return mTarget; }

   // ---- Heading ----
   void setHeadingPosition(const Point3F& position, bool setMode);
   /// A rotation outside -360..360 degrees becomes 0.
   void setHeadingRotation(F32 degrees, S32 axis, bool setMode);
   /// An id that names no scene object becomes 0 and leaves the mode alone.
   void setHeadingObject(SimObjectId id, const Point3F& offset, bool setMode);
   void setHeadingMode(HeadingMode mode);
   void resetHeading();
   HeadingMode getHeadingMode() const { return HeadingMode(mHeadingMode); }

   /// The camera's transform at a global path position.
   void evaluateAt(F32 position, MatrixF* out);
   /// The knot's place, turned to look at the target (pitch at most 45 degrees either way).
   static void lookFromKnot(const Point3F& target, MatrixF* out, const CameraSpline::Knot& knot);

   /// A shake of the view for that many seconds with the datablock's settings; nothing when
   /// not positive.
   void setCameraShake(F32 duration);

   static const char* getStateName(S32 state);
   static const char* getHeadingModeName(S32 mode);

private:
   void advanceAlongPath();
   void reportNode(S32 node);

   F32 mDeltaTime = 0.0f; ///< the position at the last tick
   F32 mDeltaStep = 0.0f; ///< the position before the last tick minus the one after it
   PathCameraData* mPathData = nullptr;
   CameraSpline mSpline;
   S32 mNodeBase = 0;
   S32 mNodeCount = 0;
   F32 mPosition = 0.0f;
   S32 mState = Forward;
   F32 mTarget = 0.0f;
   bool mTargetSet = false;
   Point3F mHeadingPosition = Point3F(0.0f, 0.0f, 0.0f);
   F32 mHeadingRotation = 0.0f;
   S32 mHeadingObject = 0;
   Point3F mHeadingOffset = Point3F(0.0f, 0.0f, 0.0f);
   S32 mHeadingMode = Direction;
   Point3F mLastEvaluatedPoint = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mLastLookPoint = Point3F(0.0f, 0.0f, 0.0f);
   S32 mHeadingAxis = 0;
};
