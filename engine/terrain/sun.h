// Sun: the mission's directional light. It turns an azimuth (compass degrees) and an elevation
// (degrees above the horizon) into a light direction and carries the light's colour, its
// ambient colour and whether it casts shadows. The server computes the direction each time it
// sends the light and normalises and clamps what it sends; a client ghost joins the light set,
// so that the light manager gets the sun every frame as its special light 0 (what terrain,
// interiors, shapes and water use for direct light and highlights), and, while the scene is
// being relit, as a global light that always casts shadows. The sun has no place in the world
// and is never drawn.
#pragma once

#include "lightingSystem/lightManager.h"
#include "sim/netObject.h"

class Sun : public NetObject
{
   typedef NetObject Parent;

public:
   enum
   {
      InitMask = 1 << 0,
   };

   Sun();
   DECLARE_CONOBJECT(Sun);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   void registerLights(LightManager* lightManager, bool relight) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;

   /// The light's direction from the angles: the azimuth held to 0-359 and the elevation to
   /// -360-360 (not wrapped; NaN as 0), pointing from the sun into the world.
   static Point3F directionFrom(F32 azimuth, F32 elevation);
   /// The direction normalised, colour and ambient clamped to 0-1.
   void conformLight();

   const LightRecord& getLight() const { return mLight; }
   /// What the light manager was handed last.
   const LightRecord& getRegisteredLight() const { return mRegisteredLight; }

private:
   LightRecord mLight;
   LightRecord mRegisteredLight;
   F32 mAzimuth = 0.0f;
   F32 mElevation = 35.0f;
};
