// Projectile: a fired shot, and ProjectileData, its datablock.
//
// Script makes a projectile on the server with a start position (initialPosition), a velocity
// (initialVelocity) and the shape that fired it (sourceObject). Every 32 ms tick it moves in a
// straight line, under gravity when ballistic, and casts one ray from its old to its new
// position against players, vehicles, static objects, terrain and interiors; the source is left
// out of that ray for the first 7 ticks. Once armed (past armingDelay ticks) a hit calls the
// datablock's "onCollision" and explodes the projectile ("onExplode"); an unarmed ballistic
// projectile bounces instead. The server deletes it at the end of its lifetime, or 500 ms after
// it exploded.
//
// A client receives only the launch state (position, velocity as a 10-bit direction and a
// 13-bit speed, so at most 255.97 units per second, the tick count and the source) and flies the
// projectile itself; the server sends the explosion and the bounces off moving objects. On
// clients it plays the shape's "activate" then "maintain" sequences, leaves trails of particles
// in air and under water with a splash where the trail crosses the surface, carries an optional
// point light and a looping sound, and shows an explosion and a decal where it hits. Its drawing
// (projectileRender.cpp) fades it out after fadeDelay ticks.
//
// The datablock's three tick fields (lifetime, armingDelay, fadeDelay) are set in milliseconds
// and kept, and read back, in ticks: the value / 32, within 0..4095.
#pragma once

#include "game/gameBase.h"
#include "lightingSystem/lightManager.h"
#include "core/resManager.h"

class AudioProfile;
class BitStream;
class DecalData;
class ExplosionData;
class ParticleEmitter;
class ParticleEmitterData;
class ShapeBase;
class SplashData;
class TSShape;
class TSShapeInstance;
class TSThread;

/// A projectile datablock's lights on the wire: a flag, then the radius / 20 in 8 bits and the
/// colour in 7 bits a channel; a flag, then the colour under water. Shared by every datablock that
/// sends a projectile's lights.
void writeProjectileLights(BitStream* stream, bool hasLight, F32 radius, const ColorF& color, bool hasWaterLight,
                           const ColorF& waterColor);
void readProjectileLights(BitStream* stream, bool& hasLight, F32& radius, ColorF& color, bool& hasWaterLight,
                          ColorF& waterColor);
/// At a flying object's removal: its emitters are left to empty and delete themselves, and its
/// flight sound stops.
void releaseProjectileTrail(SimObjectPtr<ParticleEmitter>& emitter, SimObjectPtr<ParticleEmitter>& waterEmitter,
                            U32& soundHandle);

class ProjectileData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum
   {
      NumDecals = 6,
      TickFieldBits = 12,
      MaxTickField = (1 << TickFieldBits) - 1, ///< 4095 ticks
      ShapeNameLength = 255,
   };

   ProjectileData();
   /// Every field, an extra reference on the shape and both decal arrays; with clone set, a
   /// temporary per-effect copy (GameBaseData's clone mark).
   ProjectileData(const ProjectileData& other, bool clone = false);
   ~ProjectileData() override;
   DECLARE_CONOBJECT(ProjectileData);
   static void registerFields();

   /// Resolves references held as ids and clamps the light colours.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Loads the shape and finds "activate" and "maintain"; a missing shape fails.
   bool preload(bool server, char errorBuffer[256]) override;

   TSShape* getShape() const;

   ParticleEmitterData* particleEmitter = nullptr;
   ParticleEmitterData* particleWaterEmitter = nullptr;
   StringTableEntry projectileShapeName;
   Point3F scale = Point3F(1.0f, 1.0f, 1.0f);
   AudioProfile* sound = nullptr;
   ExplosionData* explosion = nullptr;
   ExplosionData* waterExplosion = nullptr;
   SplashData* splash = nullptr;
   DecalData* decals[NumDecals] = {};
   bool hasLight = false;
   F32 lightRadius = 1.0f;
   ColorF lightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   bool hasWaterLight = false;
   ColorF waterLightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   bool isBallistic = false;
   F32 velInheritFactor = 1.0f;
   F32 muzzleVelocity = 50.0f;
   S32 lifetime = 625;    ///< ticks
   S32 armingDelay = 0;   ///< ticks
   S32 fadeDelay = 625;   ///< ticks
   F32 bounceElasticity = 0.999f;
   F32 bounceFriction = 0.3f;
   F32 gravityMod = 1.0f;

   // ---- Derived, or carried over the wire ----
   bool faceViewer = false; ///< no field sets it; still sent
   ResourceHandle<TSShape> projectileShape;
   S32 activateSeq = -1;
   S32 maintainSeq = -1;
   S32 decalCount = 0; ///< clients: decals present after packing them to the front

   // Ids a client received, until onAdd or preload resolves them.
   S32 particleEmitterId = 0;
   S32 particleWaterEmitterId = 0;
   S32 soundId = 0;
   S32 explosionId = 0;
   S32 waterExplosionId = 0;
   S32 splashId = 0;
   S32 decalId[NumDecals] = {};

private:
   bool mBadPacket = false; // unpackData read a value the datablock refuses
};

DefineConsoleType(TypeProjectileDataPtr)

class Projectile : public GameBase
{
   typedef GameBase Parent;

public:
   enum ProjectileMasks
   {
      BounceMask = Parent::NextFreeMask,         // 1 << 6
      ExplosionMask = Parent::NextFreeMask << 1, // 1 << 7
      NextFreeMask = Parent::NextFreeMask << 2,
   };

   enum
   {
      SourceIdTimeoutTicks = 7, ///< the source is ignored for this many ticks
      DeleteWaitMs = 500,       ///< an exploded projectile lives this long
      SourceIndexBits = 13,
      SourceSlotBits = 2,
      SpeedBits = 13,
      MaxPackedSpeed = (1 << SpeedBits) - 1, ///< speed x 32 on the wire: at most 255.97
      DirectionBits = 10,
      TickBits = 12,
   };

   static constexpr U32 DynamicCollisionMask = PlayerObjectType | VehicleObjectType;
   static constexpr U32 StaticCollisionMask = StaticObjectType | TerrainObjectType | InteriorObjectType;

   Projectile();
   ~Projectile() override;
   DECLARE_CONOBJECT(Projectile);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   void registerLights(LightManager* manager, bool lightingScene) override;
   F32 computeGhostPriority(CameraScopeQuery* focus, U32 updateMask, S32 updateSkips) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   Point3F getVelocity() const override { return mCurrVelocity; }
   /// Takes only a ProjectileData.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;
   void advanceTime(F32 dt) override;
   /// One translucent image per view while the projectile flies and can be seen
   /// (projectileRender.cpp).
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// The shape, fogged, or faded and unfogged near the end of its life; without a shape its
   /// object box in magenta and its world box in cyan.
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// Server: the datablock's "onCollision" for a hit object.
   virtual void onCollision(const Point3F& hitPosition, const Point3F& hitNormal, SceneObject* hitObject);
   /// Once: hides the projectile; the client shows the explosion, the server tells its script
   /// and clients and deletes the projectile 500 ms later.
   virtual void explode(const Point3F& position, const Point3F& normal, U32 collideType);
   /// Never used: warns and reports no impact.
   virtual bool calculateImpact(F32 simTime, Point3F& pointOfImpact, F32& impactTime);

   ProjectileData* getProjectileData() const { return mProjData; }
   U32 getCurrentTick() const { return mCurrTick; }
   bool isHidden() const { return mHidden; }
   F32 getFadeValue() const { return mFadeValue; }
   ShapeBase* getSourceObject() const;
   const Point3F& getCurrPosition() const { return mCurrPosition; }
   const Point3F& getExplosionPosition() const { return mExplosionPosition; }
   ParticleEmitter* getEmitter(U32 which) const;
   /// Keeps the source for the whole flight instead of ignoring it after a few ticks.
   void setIgnoreSourceTimeout(bool ignore) { mIgnoreSourceTimeout = ignore; }
   /// The object types the flight's ray hits (the moving and the static kinds); by default
   /// DynamicCollisionMask and StaticCollisionMask.
   void setCollisionMasks(U32 dynamicMask, U32 staticMask);
   U32 getDynamicCollisionMask() const { return mDynamicCollisionMask; }
   U32 getStaticCollisionMask() const { return mStaticCollisionMask; }

protected:
   void setSourceObject(ShapeBase* source);

   // Script fields
   Point3F mCurrPosition = Point3F(0.0f, 0.0f, 0.0f); ///< field "initialPosition"
   Point3F mCurrVelocity = Point3F(0.0f, 0.0f, 1.0f); ///< field "initialVelocity"
   S32 mSourceObjectId = -1;
   S32 mSourceObjectSlot = -1;
   bool mIgnoreSourceTimeout = false;

private:
   /// Trails from one point to another: the air or water emitter, or both with a splash at
   /// the water surface.
   void emitTrail(const Point3F& from, const Point3F& to, const Point3F& velocity, U32 ms);
   void updateSound();
   void placeAt(const Point3F& position);

   ProjectileData* mProjData = nullptr;
   U32 mDynamicCollisionMask = DynamicCollisionMask;
   U32 mStaticCollisionMask = StaticCollisionMask;

   // The source by id, looked up when used: one gun fires many shots, and a safe pointer each
   // would make the gun's list of watchers as long as its shots in flight.
   SimObjectId mSourceId = 0;
   U32 mCurrTick = 0;
   bool mHidden = false;
   F32 mFadeValue = 1.0f;
   Point3F mCurrDeltaBase = Point3F(0.0f, 0.0f, 0.0f); ///< position at the end of the last tick
   Point3F mCurrBackDelta = Point3F(0.0f, 0.0f, 0.0f); ///< start minus end of the last tick
   Point3F mExplosionPosition = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mExplosionNormal = Point3F(0.0f, 0.0f, 1.0f);
   U32 mCollideHitType = 0;

   // Clients
   TSShapeInstance* mProjectileShape = nullptr;
   TSThread* mActivateThread = nullptr;
   TSThread* mMaintainThread = nullptr;
   F32 mActivateElapsed = 0.0f;
   SimObjectPtr<ParticleEmitter> mEmitter;
   SimObjectPtr<ParticleEmitter> mWaterEmitter;
   Point3F mLastEmitPos = Point3F(0.0f, 0.0f, 0.0f);
   U32 mSoundHandle = 0;
   LightRecord mLight;
};
