// volumeLight: a light object that also draws a visible shaft of light: a textured, additively
// blended rectangle (the face, Xextent by Yextent, lying in the object's x-y plane) from whose
// rim sheets fan out along the object's local +Z axis, away from a virtual light point lpDistance
// behind the face, ShootDistance long, fading from the foot colour at the face to the tail colour
// at their far end. It registers its light exactly as a qfLightObject does.
//
// Every ghost update carries the shaft's whole state after the light object's; the object box
// (+-Xextent, +-Yextent, +-ShootDistance) follows every change at once. SubdivideU and SubdivideV
// (sheet slices across x and y) stay within 1..256 wherever they are set.
#pragma once

#include "dgl/gTexManager.h"
#include "lightingSystem/qfLightObject.h"

class volumeLight : public qfLightObject
{
   typedef qfLightObject Parent;

public:
   enum
   {
      ShaftMask = 1 << 0, ///< the setters' bit: every update carries the shaft anyway
      MinSubdivide = 1,
      MaxSubdivide = 256,
   };

   volumeLight();
   DECLARE_CONOBJECT(volumeLight);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void afterInspectorApply() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   // ---- The setters of script and of the effects kit; the server marks the update ----
   void setTexture(const char* name);
   void setLPDistance(F32 distance);
   void setShootDistance(F32 distance);
   void setXExtent(F32 extent);
   void setYExtent(F32 extent);
   void setSubdivideU(S32 count);
   void setSubdivideV(S32 count);
   void setFootColour(const ColorF& colour);
   void setTailColour(const ColorF& colour);

   static S32 clampSubdivision(S32 count);
   S32 getSubdivideU() const { return mSubdivideU; }
   S32 getSubdivideV() const { return mSubdivideV; }
   bool hasTexture() const { return bool(mTexture); }

private:
   struct Shaft
   {
      F32 lpDistance;
      F32 shootDistance;
      F32 xExtent;
      F32 yExtent;
   };
   Shaft finiteShaft() const;
   /// The object box from the extents and the shoot distance, and the world box from it.
   void updateBoxes();
   void loadTexture();
   void markShaft();
   /// The face and the sheets, in the shaft's space.
   void renderShaft();

   StringTableEntry mTextureName;
   F32 mLPDistance = 8.0f;
   F32 mShootDistance = 15.0f;
   F32 mXExtent = 6.0f;
   F32 mYExtent = 6.0f;
   S32 mSubdivideU = 32;
   S32 mSubdivideV = 32;
   ColorF mFootColour = ColorF(1.0f, 1.0f, 1.0f, 0.2f);
   ColorF mTailColour = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
   TextureHandle mTexture;
   bool mAddedToScene = false;
};
