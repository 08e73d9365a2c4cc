// Debris: DebrisData, the datablock of pieces thrown out of an explosion, a shape that blows up
// or a gun's spent shell, and Debris, the client-side object of one piece.
//
// An owner makes a piece with its datablock (a per-instance copy from cloneWithSubstitutions
// when it holds "$$" statements), places it (setTransform), starts it with a position and a
// velocity (init) and registers it. Every frame the piece tumbles, falls under a scaled gravity
// (or flies capped at its terminal velocity), bounces off terrain and interiors (and water
// unless it ignores water) by one ray per frame, and trails up to two particle emitters; when
// its bounces are used up it may explode, snap flat or come to rest. It ends when its lifetime
// runs out (the next tick deletes it), fading over its last second.
//
// A piece of a broken shape draws one part instance (setPartInstance, before registration):
// the parts of one break share their source shape instance, which counts the pieces that draw
// it and is deleted with the last of them.
#pragma once

#include "core/resManager.h"
#include "dgl/gTexManager.h"
#include "game/fx/fxObject.h"
#include "sim/objectTypes.h"

class ExplosionData;
class ParticleEmitter;
class ParticleEmitterData;
class TSPartInstance;
class TSShape;
class TSShapeInstance;

class DebrisData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum
   {
      EmitterCount = 2,
      NameLength = 255,
   };

   DebrisData();
   /// A temporary per-instance copy: every field, the ids, the shape (locked once more) and
   /// the texture (referenced once more).
   DebrisData(const DebrisData& source, bool clone);
   DebrisData& operator=(const DebrisData&) = delete;
   DECLARE_CONOBJECT(DebrisData);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// On a client: loads the shape; a missing one fails.
   bool preload(bool server, char errorBuffer[256]) override;
   bool allowSubstitutions() const override { return true; }
   /// Loads the shape again (the substitution may have named another) and validates the copy.
   void onPerformSubstitutions() override;

   /// The datablock itself when the source is null or it holds no "$$" statements, otherwise
   /// a temporary copy with the statements applied; the caller owns a copy.
   DebrisData* cloneWithSubstitutions(SimObject* source, S32 index = 0);
   /// The checks and repairs of onAdd, with their warnings.
   void validate();

   const ResourceHandle<TSShape>& getShape() const { return mShape; }
   const TextureHandle& getTexture() const { return mTexture; }

   // Script fields, in declaration order.
   StringTableEntry textureName;
   StringTableEntry shapeName; ///< "shapeFile"
   bool render2D = false;
   ParticleEmitterData* emitterList[EmitterCount] = {}; ///< "emitters"
   ExplosionData* explosion = nullptr;
   F32 elasticity = 0.3f;
   F32 friction = 0.2f;
   S32 numBounces = 0;
   S32 bounceVariance = 0;
   F32 minSpinSpeed = 0.0f;
   F32 maxSpinSpeed = 0.0f;
   F32 gravModifier = 1.0f;
   F32 terminalVelocity = 0.0f;
   F32 velocity = 0.0f;
   F32 velocityVariance = 0.0f;
   F32 lifetime = 3.0f;
   F32 lifetimeVariance = 0.0f;
   bool useRadiusMass = false;
   F32 baseRadius = 1.0f;
   bool explodeOnMaxBounce = false;
   bool staticOnMaxBounce = false;
   bool snapOnMaxBounce = false;
   bool fade = true;
   bool ignoreWater = true;

   // Ids as received, resolved by onAdd; 0 for none.
   S32 emitterIds[EmitterCount] = {};
   S32 explosionId = 0;

private:
   /// Loads shapeName; false, with the shape released, when it cannot be.
   bool loadShape();

   ResourceHandle<TSShape> mShape;
   TextureHandle mTexture;
};

DefineConsoleType(TypeDebrisDataPtr)

class Debris : public FxObject
{
   typedef FxObject Parent;

public:
   enum
   {
      SizeKeys = 8, ///< particle size keys given to the emitters
   };

   Debris();
   ~Debris() override;
   DECLARE_CONOBJECT(Debris);
   static void registerFields();

   bool onAdd() override;
   /// Hands the emitters over to finish their particles and lets go of the part's share of
   /// its source instance.
   void onRemove() override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// Takes only a DebrisData; a temporary copy becomes the piece's to delete.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   /// Copies the render transform into the object transform; deletes the piece once its
   /// lifetime is used up.
   void processTick(const Move* move) override;
   void advanceTime(F32 seconds) override;

   /// Starts the piece at the position (the rotation stays) with the velocity.
   void init(const Point3F& position, const Point3F& velocity);
   void setVelocity(const Point3F& velocity) override { mVelocity = velocity; }
   Point3F getVelocity() const override { return mVelocity; }
   /// The debris owns the part from here on.
   void setPartInstance(TSPartInstance* part) { mPart = part; }
   TSPartInstance* getPartInstance() const { return mPart; }
   TSShapeInstance* getShapeInstance() const { return mShapeInstance; }

   DebrisData* getDebrisData() const { return mData; }
   F32 getLifetime() const { return mLifetime; }
   S32 getBounces() const { return mBounces; }
   const Point3F& getSpin() const { return mSpin; }
   F32 getRadius() const { return mRadius; }
   F32 getElasticity() const { return mElasticity; }
   F32 getFriction() const { return mFriction; }
   bool isStatic() const { return mStatic; }
   const Point3F& getLastPosition() const { return mLastPosition; }
   ParticleEmitter* getEmitter(U32 slot) const;
   /// The drawing's alpha: 1, or the remaining lifetime over the last second when it fades.
   F32 getFadeAlpha() const;

   /// The size keys of emitter slot k for a size value s: (0.5, 1, 1.5 x 6) x s for slot 0,
   /// (0, 0.5, 1 x 6) x s for slot 1.
   static void emitterSizes(U32 slot, F32 size, F32 sizes[SizeKeys]);

private:
   /// Casts the ray from the render position to the proposed end; true when it hit something
   /// and the piece rebounded, with the transform moved to where the rebound leaves it.
   bool bounce(const Point3F& end, F32 seconds, MatrixF& transform);
   /// The render transform turned by the spin over the time, at the render position.
   MatrixF spun(F32 seconds) const;
   void emitAlongPath(F32 seconds);
   /// The actions once the bounces are used up.
   void useUpBounce();
   void snap();
   void explode();

   DebrisData* mData = nullptr;
   bool mOwnsData = false;
   S32 mBounces = 0;
   F32 mSize = 2.0f;
   Point3F mLastPosition = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mVelocity = Point3F(0.0f, 0.0f, 4.0f);
   F32 mLifetime = 0.0f; ///< seconds left; the script field "lifetime"
   TSShapeInstance* mShapeInstance = nullptr;
   TSPartInstance* mPart = nullptr;
   Point3F mSpin = Point3F(0.0f, 0.0f, 0.0f); ///< degrees per second about x, y, z
   F32 mRadius = 0.2f;
   bool mStatic = false;
   F32 mElasticity = 0.3f;
   F32 mFriction = 0.2f;
   SimObjectPtr<ParticleEmitter> mEmitters[DebrisData::EmitterCount];
};
