// Zodiac planes: a free-standing textured square an effect places in the world, facing one of
// the six axis directions of its own transform (a glyph floating over a caster, a ring standing
// in front of a target). zphZodiacPlaneData is its look; zphZodiacPlane is the client-only
// scene object the zodiac-plane adapter creates and moves every frame, drawn as one
// translucent quad. Front faces wind clockwise, as the shape renderer's do, so a one-sided
// plane shows the face that looks along its facing direction.
#pragma once

#include "core/color.h"
#include "dgl/gTexManager.h"
#include "game/gameBase.h"

class zphZodiacPlaneData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum FaceDir : S32
   {
      FaceUp = 0,
      FaceDown = 1,
      FaceForward = 2,
      FaceBackward = 3,
      FaceRight = 4,
      FaceLeft = 5,
   };
   enum : U32
   {
      BlendBits = 0x3,
      TrackOrientConstraint = 0x100,
   };

   zphZodiacPlaneData();
   /// A per-effect copy: the texture name and a counted reference to its texture, every field
   /// and the flags word (spread into the fields).
   zphZodiacPlaneData(const zphZodiacPlaneData& source, bool clone);
   DECLARE_CONOBJECT(zphZodiacPlaneData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   bool preload(bool server, char errorBuffer[256]) override;
   /// Any field set by script rebuilds the flags word, which drawing reads.
   void onFieldModified(const char* slotName) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;

   void fieldsToFlags();
   void flagsToFields();
   U32 getFlags() const { return mFlags; }
   const TextureHandle& getTexture() const { return mTexture; }
   /// fmod(rotationRate * elapsed * rateFactor + startAngle, 360), degrees.
   F32 calcRotationAngle(F32 elapsed, F32 rateFactor) const;

   StringTableEntry texture;
   F32 radius = 1.0f; ///< half the side of the quad
   F32 startAngle = 0.0f;
   F32 rotationRate = 0.0f;
   F32 growInTime = 0.0f;
   F32 shrinkOutTime = 0.0f;
   F32 growthRate = 0.0f;
   ColorF color = ColorF(1, 1, 1, 1);
   S32 blend = 0;
   bool trackOrientConstraint = false;
   bool doubleSided = true;
   S32 faceDir = FaceUp;
   bool useFullTransform = false;

private:
   TextureHandle mTexture;
   U32 mFlags = 0;
   bool mBadPacket = false;
};

DefineConsoleType(TypezphZodiacPlaneDataPtr)

class zphZodiacPlane : public GameBase
{
   typedef GameBase Parent;

public:
   zphZodiacPlane();
   DECLARE_CONOBJECT(zphZodiacPlane);

   bool onAdd() override;
   void onRemove() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// The point of the quad nearest the camera position (world space): the translucent sort
   /// point.
   Point3F sortPoint(const Point3F& camera) const;

   /// What the adapter sets every frame.
   ColorF color = ColorF(1, 1, 1, 1);
   F32 currentRadius = 1.0f;
   bool visible = true;

private:
   void renderBegin() const;
   void renderQuad() const;
   void renderEnd() const;

   zphZodiacPlaneData* mData = nullptr;
   SceneState* mLastRenderState = nullptr;
   U32 mLastTraversalKey = 0;
};
