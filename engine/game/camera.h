// Camera: the free-flying observer a client controls when it drives no body, and CameraData,
// its datablock (which adds nothing to ShapeBaseData).
//
// The server runs the camera as the connection's control object and moves it once per tick
// from the client's move; the client predicts the same ticks and draws between them. The
// camera moves in one of two ways:
// - fly mode: it turns by the move's pitch (held within +-MaxPitch) and yaw (brought back
//   into -pi..pi once per tick) and moves along its own axes at $Camera::movementSpeed units
//   a second, twice as fast while trigger 0 or 1 is held;
// - orbit mode: it circles an object (the object's eye or box centre) or a fixed point at the
//   orbit distance behind the centre along its view, pulled in front of whatever a ray from
//   the centre meets (fitOrbitDistance).
// The rotation and fly step are static functions, so another camera can move the same way.
//
// Cameras are not ghosted unless the world editor is active (its enable and disable hooks
// switch the ghostable flag); while it is, every tick forces fly mode. The ghost update carries
// only the position and view, and nothing when the receiving connection controls the camera
// (the control packet carries its whole state then).
#pragma once

#include "game/orbitCameraView.h"
#include "math/mQuat.h"

class CameraData : public ShapeBaseData
{
   typedef ShapeBaseData Parent;

public:
   DECLARE_CONOBJECT(CameraData);
};

class Camera : public OrbitCameraView<Camera>
{
   typedef ShapeBase Parent;

public:
   enum CameraMasks
   {
      MoveMask = Parent::NextFreeMask, // 1 << 26: the position and view changed
      NextFreeMask = Parent::NextFreeMask << 1,
   };

   /// The modes travel in ModeBits; 0 and 1 are never set and move as fly mode.
   enum CameraMode
   {
      FlyMode = 2,
      OrbitObjectMode = 3,
      OrbitPointMode = 4,
      ModeBits = 3,
   };

   enum
   {
      OrbitGhostIndexBits = 12,
   };

   /// The furthest the camera pitches up or down, in radians.
   static constexpr F32 MaxPitch = 1.3962f;
   /// What the orbit ray stops at: terrain, interiors, water, static shapes, players, items
   /// and vehicles.
   static const U32 OrbitCollisionMask;

   Camera();
   DECLARE_CONOBJECT(Camera);
   /// Binds $Camera::movementSpeed.
   static void bindVariables();
   static F32 smMovementSpeed;

   bool onAdd() override;
   void onRemove() override;
   void onDeleteNotify(SimObject* object) override;
   void onEditorEnable() override;
   void onEditorDisable() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;

   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   void writePacketData(GameConnection* connection, BitStream* stream) override;
   void readPacketData(GameConnection* connection, BitStream* stream) override;

   /// Keep only the view direction and the position: any roll is lost.
   void setTransform(const MatrixF& transform) override;
   void setRenderTransform(const MatrixF& transform) override;
   bool isCameraObject() const override { return true; }

   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;

   /// Only the editor's wire cube, while the editor is active.
   void renderImage(SceneState* state, SceneRenderImage* image) override;

   // ---- Modes ----
   void enterFly();
   /// Orbits the object (its box centre; the position is then ignored), or the position when
   /// there is none, looking along the angle-axis rotation.
   void enterOrbit(GameBase* object, const Point3F& position, const AngAxisF& rotation, F32 minDistance,
                   F32 maxDistance, F32 currentDistance, bool observing);
   S32 getMode() const { return mMode; }
   GameBase* getOrbitObject() const { return mOrbitObject; }
   const Point3F& getOrbitPosition() const { return mOrbitPosition; }
   /// x pitch, z yaw.
   const Point3F& getRotation() const { return mRot; }

   // ---- The motion, shared with other cameras ----
   /// The camera matrix at the position looking along (pitch, yaw): yaw matrix times pitch
   /// matrix; the roll is not used.
   static MatrixF viewTransform(const Point3F& position, const Point3F& rotation);
   /// Brings the yaw back into -pi..pi by one turn.
   static void wrapYaw(Point3F& rotation);
   /// Adds a move's pitch, held within +-MaxPitch, and its yaw, unbounded.
   static void addMoveRotation(Point3F& rotation, const Move& move);
   /// Where a tick's fly move takes the camera from the transform: along its own axes at
   /// $Camera::movementSpeed (doubled by trigger 0 or 1).
   static Point3F flyStep(const MatrixF& transform, const Move& move);
   /// The view's (pitch, yaw) of a transform's forward axis.
   static Point3F viewAngles(const MatrixF& transform);

protected:
   void placeAt(const Point3F& position, const Point3F& rotation);
   void placeRenderAt(const Point3F& position, const Point3F& rotation);
   /// The orbit centre from the orbited object: its render eye when it is a shape, else its
   /// box centre. Without an object it stays.
   void refreshOrbitPosition();
   /// Puts the object transform's eye behind the render position along the view, at the
   /// fraction of the orbit distances, in front of anything a ray meets.
   void fitOrbitDistance(F32 fraction);
   /// Drops the orbited object's process order and notice.
   void releaseOrbitObject();
   /// Takes the object as the orbited one (null: none).
   void takeOrbitObject(GameBase* object);
   bool isOrbiting() const { return mMode == OrbitObjectMode || mMode == OrbitPointMode; }
   /// The received state: placed at the position and view, and the interpolation at rest.
   void placeReceived(const Point3F& position, const Point3F& rotation);

   struct StateDelta
   {
      Point3F pos = Point3F(0.0f, 0.0f, 100.0f);
      Point3F rot = Point3F(0.0f, 0.0f, 0.0f);
      Point3F posVec = Point3F(0.0f, 0.0f, 0.0f);
      Point3F rotVec = Point3F(0.0f, 0.0f, 0.0f);
   };

   Point3F mRot = Point3F(0.0f, 0.0f, 0.0f);
   StateDelta mDelta;
   GameBase* mOrbitObject = nullptr; // cleared by its delete notice
   F32 mMinOrbitDist = 0.0f;
   F32 mMaxOrbitDist = 0.0f;
   F32 mCurOrbitDist = 0.0f;
   Point3F mOrbitPosition = Point3F(0.0f, 0.0f, 0.0f);
   bool mObservingClientObject = false;
   S32 mMode = FlyMode;
};

/// How the editor shows a camera while it is active: the edges of the cube from -1 to +1 on each
/// axis in the camera's transform and scale, in place of its shape. The path camera draws the same.
void renderCameraEditorCube(const SceneObject& camera);
