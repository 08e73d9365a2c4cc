#pragma once
// The view of a camera that can orbit an object, shared by the game's camera and the effects
// kit's camera.
#include "game/shapeBase.h"

/// While the camera orbits a shape whose datablock says to observe through it, the camera shows
/// that shape's eye and field of view; while it orbits any shape on the server, it reports that
/// shape's damage flash and white-out. `CameraClass` derives from this class and gives
/// `getOrbitObject()`, `getMode()` and its `OrbitObjectMode`.
template <class CameraClass> class OrbitCameraView : public ShapeBase
{
public:
   /// The orbited object as a shape that the camera looks through, or null.
   ShapeBase* getObservedShape() const
   {
      ShapeBase* shape = dynamic_cast<ShapeBase*>(camera().getOrbitObject());
      return shape && shape->getDataBlock() && shape->getDataBlock()->observeThroughObject ? shape : nullptr;
   }

   void getCameraTransform(F32* position, MatrixF* transform) override
   {
      if (ShapeBase* observed = getObservedShape())
         observed->getCameraTransform(position, transform);
      else
         getEyeTransform(transform);
   }

   F32 getCameraFov() const override
   {
      const ShapeBase* observed = getObservedShape();
      return observed ? observed->getCameraFov() : ShapeBase::getCameraFov();
   }

   F32 getDefaultCameraFov() const override
   {
      const ShapeBase* observed = getObservedShape();
      return observed ? observed->getDefaultCameraFov() : ShapeBase::getDefaultCameraFov();
   }

   void setCameraFov(F32 fov) override
   {
      if (ShapeBase* observed = getObservedShape())
         observed->setCameraFov(fov);
      else
         ShapeBase::setCameraFov(fov);
   }

   bool isValidCameraFov(F32 fov) const override
   {
      const ShapeBase* observed = getObservedShape();
      return observed ? observed->isValidCameraFov(fov) : ShapeBase::isValidCameraFov(fov);
   }

   F32 getDamageFlash() const override
   {
      const ShapeBase* orbited = orbitedOnServer();
      return orbited ? orbited->getDamageFlash() : ShapeBase::getDamageFlash();
   }

   F32 getWhiteOut() const override
   {
      const ShapeBase* orbited = orbitedOnServer();
      return orbited ? orbited->getWhiteOut() : ShapeBase::getWhiteOut();
   }

private:
   const CameraClass& camera() const { return static_cast<const CameraClass&>(*this); }

   /// The orbited shape, on the server in the orbit-object mode only.
   const ShapeBase* orbitedOnServer() const
   {
      if (camera().getMode() != CameraClass::OrbitObjectMode || !isServerObject())
         return nullptr;
      return dynamic_cast<const ShapeBase*>(camera().getOrbitObject());
   }
};
