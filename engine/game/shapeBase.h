// ShapeBase: the world objects a player can drive or look through. What the game connection
// relies on lives here: the camera (its field of view in degrees and its transform between the
// eye, position 0, and the chase view, position 1), the control chain (an object may control
// another: a player its vehicle; the controlled one knows its controlling object), and the
// damage flash and white-out levels its controlling client is sent.
//
// ShapeBaseData is the datablock of every shape-based object; the game connection reads its two
// camera flags and the default and limits of the field of view.
#pragma once

#include "game/gameBase.h"

class ShapeBaseData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   DECLARE_CONOBJECT(ShapeBaseData);
   static void registerFields();

   bool firstPersonOnly = false; // the view always stays at the eye
   bool useEyePoint = false;     // a controlling object looks from this object's eye
   F32 cameraDefaultFov = 90.0f; // degrees
   F32 cameraMinFov = 5.0f;
   F32 cameraMaxFov = 120.0f;
   F32 cameraMaxDist = 0.0f;     // chase distance behind the eye at camera position 1
};

class ShapeBase : public GameBase
{
   typedef GameBase Parent;

public:
   /// The type bit every shape-based object carries ("$TypeMasks::ShapeBaseObjectType").
   static constexpr U32 ShapeBaseObjectType = 1 << 11;

   ShapeBase();
   ~ShapeBase() override;
   DECLARE_CONOBJECT(ShapeBase);

   void onRemove() override;
   /// As a connection's scope object: the camera is the object's eye, and what the server's
   /// scene graph sees from there within its visible distance is in scope, with the object.
   void scopeForCamera(NetConnection* connection, CameraScopeQuery* query) override;

   /// Takes only a ShapeBaseData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   ShapeBaseData* getDataBlock() const { return mShapeData; }
   bool isFirstPersonOnly() const { return mShapeData && mShapeData->firstPersonOnly; }
   bool usesEyePoint() const { return mShapeData && mShapeData->useEyePoint; }

   // ---- Camera ----
   F32 getCameraFov() const { return mCameraFov; }
   F32 getDefaultCameraFov() const;
   /// Keeps the value within the datablock's limits (1..179 without a datablock).
   void setCameraFov(F32 fov);
   bool isValidCameraFov(F32 fov) const;
   /// The view for a camera position between the eye (0) and the chase view (1); the position
   /// may be narrowed by the object.
   virtual void getCameraTransform(F32* position, MatrixF* transform);

   // ---- Control chain ----
   ShapeBase* getControlObject() const { return mControlObject; }
   /// Takes control of the object (none: null); the object learns its controlling object.
   virtual void setControlObject(ShapeBase* object);
   ShapeBase* getControllingObject() const { return mControllingObject; }

   // ---- Levels sent to the controlling client ----
   F32 getDamageFlash() const { return mDamageFlash; }
   void setDamageFlash(F32 level);
   F32 getWhiteOut() const { return mWhiteOut; }
   void setWhiteOut(F32 level);
   /// The strength of the invincibility tint over the controlling client's view, 0..1.
   F32 getInvincibleEffect() const { return mInvincibleEffect; }

protected:
   ShapeBaseData* mShapeData = nullptr; // the datablock, once applied
   F32 mCameraFov = 90.0f;
   SimObjectPtr<ShapeBase> mControlObject;
   SimObjectPtr<ShapeBase> mControllingObject;
   F32 mDamageFlash = 0.0f; // 0..1
   F32 mWhiteOut = 0.0f;    // 0..1.5
   F32 mInvincibleEffect = 0.0f;
};
