// zphCamera: the effects kit's camera, a shape a client uses as its control or camera object,
// and zphCameraData, its datablock (ShapeBaseData's fields only). Besides flying and orbiting an
// object or a point as the engine's camera does (and with its motion), it has a third-person
// mode that follows a subject from behind at a distance, angle and offset, pulls in front of
// terrain and interiors in the way, catches up smoothly on the client, and switches the client
// between first and third person by distance.
//
// The server moves it from the controlling client's moves; the control packet carries the whole
// state (position, view, third-person values, mode, orbit) and the ghost update the position,
// view and subject. Cameras are not ghosted unless the world editor is active. Every ray it
// casts uses $pref::zphCamera::collisionMask (terrain and interiors by default). Received
// values are checked: a non-finite float, a mode outside 1-4 or an orbit object or subject that
// is no game object fails the packet.
#pragma once

#include "game/orbitCameraView.h"
#include "math/mQuat.h"

class zphCameraData : public ShapeBaseData
{
   typedef ShapeBaseData Parent;

public:
   DECLARE_CONOBJECT(zphCameraData);
};

class zphCamera : public OrbitCameraView<zphCamera>
{
   typedef ShapeBase Parent;

public:
   enum MaskBits
   {
      MoveMask = Parent::NextFreeMask,          ///< 1 << 26: position and view
      SubjectMask = Parent::NextFreeMask << 1,  ///< 1 << 27: the subject
      NextFreeMask = Parent::NextFreeMask << 2,
   };

   enum Mode
   {
      ThirdPersonMode = 1,
      FlyMode = 2,
      OrbitObjectMode = 3,
      OrbitPointMode = 4,
      ModeBits = 3,
   };

   enum
   {
      SubjectGhostIndexBits = 13,
      OrbitGhostIndexBits = 12,
   };

   /// The type mask of every ray the camera casts ($pref::zphCamera::collisionMask).
   static S32 smCollisionMask;
   static void bindVariables();

   zphCamera();
   ~zphCamera() override;
   DECLARE_CONOBJECT(zphCamera);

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
   /// The checksum of the packet data as written, leaving what the writing takes (the pending
   /// third-person values, a snap to send) for the packet that follows.
   U32 getPacketDataChecksum(GameConnection* connection) override;
   void scopeForCamera(NetConnection* connection, CameraScopeQuery* query) override;

   /// Keeps the view direction and the position of the matrix.
   void setTransform(const MatrixF& transform) override;
   bool isCameraObject() const override { return true; }

   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;
   void advanceTime(F32 seconds) override;

   void renderImage(SceneState* state, SceneRenderImage* image) override;

   // ---- Modes and third-person values ----
   void enterFly();
   /// Orbits the object (its box centre) or, without one, the position, looking along the
   /// angle-axis rotation.
   void enterOrbit(GameBase* object, const Point3F& position, const AngAxisF& rotation, F32 minDistance,
                   F32 maxDistance, F32 currentDistance, bool ownClientObject);
   /// Follows the object in third-person mode; null flies.
   void setSubject(SceneObject* subject);
   void enterThirdPerson();
   /// Asks for two snaps of the controlling client's camera to its target (third-person only).
   void requestSnaps();
   /// One snap of this client's camera to its target (third-person only); the camera-puppet
   /// effect asks for it when it ends.
   void snapThirdPerson();
   void setThirdPersonDistance(F32 distance);
   void setThirdPersonAngle(F32 degrees);
   /// Stores the offsets; on a client the connection switches between first and third person.
   void setThirdPersonOffset(const Point3F& offset, const Point3F* coiOffset);

   S32 getMode() const { return mMode; }
   GameBase* getOrbitObject() const { return mOrbitObject; }
   /// "ThirdPerson", "Fly", "Orbit" or "Unknown".
   const char* getModeName() const;
   F32 getThirdPersonDistance() const { return mThirdPersonDistance; }
   F32 getThirdPersonAngle() const { return mThirdPersonAngle; }
   const Point3F& getThirdPersonOffset() const { return mThirdPersonOffset; }
   const Point3F& getCoiOffset() const { return mCoiOffset; }
   const Point3F& getRotation() const { return mRot; }
   S32 getSnapCounter() const { return mSnapCounter; }

private:
   /// The transform of yaw times pitch at the position; the rotation is stored.
   void placeAt(const Point3F& position, const Point3F& rotation);
   /// Looks from the position at the subject's centre of interest (identity view without one).
   void lookFrom(const Point3F& position);
   /// The third-person follow of one step (seconds); the server places the camera at once.
   void updateThirdPerson(F32 seconds, bool server);
   void refreshOrbitPosition();
   /// Pulls the camera back from the orbit point along its view by the fraction of the orbit
   /// distances, in front of what a ray meets.
   void pullBack(F32 fraction);
   void releaseOrbitObject();
   void takeOrbitObject(GameBase* object);
   void releaseSubject();
   void takeSubject(SceneObject* subject);
   bool isOrbiting() const { return mMode == OrbitObjectMode || mMode == OrbitPointMode; }
   void placeReceived(const Point3F& position, const Point3F& rotation);
   Container& container() const;

   struct TickDelta
   {
      Point3F pos = Point3F(0.0f, 0.0f, 100.0f);
      Point3F rot = Point3F(0.0f, 0.0f, 0.0f);
      Point3F posVec = Point3F(0.0f, 0.0f, 0.0f);
      Point3F rotVec = Point3F(0.0f, 0.0f, 0.0f);
   };

   S32 mMode = FlyMode;
   Point3F mRot = Point3F(0.0f, 0.0f, 0.0f);
   TickDelta mDelta;
   GameBase* mOrbitObject = nullptr; ///< cleared by its delete notice
   F32 mMinOrbitDist = 0.0f;
   F32 mMaxOrbitDist = 0.0f;
   F32 mCurOrbitDist = 0.0f;
   Point3F mOrbitPosition = Point3F(0.0f, 0.0f, 0.0f);
   bool mOwnClientObject = false;
   SceneObject* mSubject = nullptr;  ///< cleared by its delete notice
   Point3F mThirdPersonOffset = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mCoiOffset = Point3F(0.0f, 0.0f, 2.0f);
   F32 mThirdPersonDistance = 0.0f;
   F32 mThirdPersonAngle = 0.0f;
   bool mThirdPersonDirty = false;
   bool mHasSavedPosition = false;
   Point3F mSavedPosition = Point3F(0.0f, 0.0f, 0.0f);
   S8 mSnapCounter = 1;
   S8 mSnapsToSend = 1;
};
