// Explosions: ExplosionData, the datablock script declares for an explosion's look, and
// Explosion, the one-shot client-side object that plays it at a point.
//
// Projectiles, shapes being destroyed, debris, splashes and the effects kit make an explosion
// on a client: a datablock (its per-instance copy from cloneWithSubstitutions when it holds
// "$$" statements), a transform, the initial state (position, the surface normal and a fade),
// then registration. After its delay the explosion explodes: it throws its debris, starts its
// sub-explosions, plays its animated shape (whose "ambient" sequence then sets its life), its
// sound, a burst of particles and up to four emitters that emit while it lives; it may shake
// the camera of a nearby player and lights its surroundings with a light whose radius and
// colour change over its life. Its life counts from its creation, in 32 ms ticks.
//
// The datablock's links (sub-explosions, debris and the explosions debris makes) must not lead
// back to itself: preload refuses such a datablock on both sides.
//
// calcExplosionCoverage answers on the server whether an object is exposed to a blast.
#pragma once

#include "core/color.h"
#include "core/resManager.h"
#include "game/fx/fxObject.h"
#include "lightingSystem/lightManager.h"
#include "sim/objectTypes.h"

class AudioProfile;
class DebrisData;
class ParticleEmitter;
class ParticleEmitterData;
class TSShape;
class TSShapeInstance;
class TSThread;

class ExplosionData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum
   {
      EmitterCount = 4,
      SubExplosionCount = 5,
      KeyCount = 4,
      MaxDebris = 1000,
      ShapeNameLength = 255,
      TimeShift = 5, ///< times travel in units of 32 ms
   };

   ExplosionData();
   /// A temporary per-instance copy: every field, the received ids and the shape (locked once
   /// more).
   ExplosionData(const ExplosionData& source, bool clone);
   ExplosionData& operator=(const ExplosionData&) = delete;
   DECLARE_CONOBJECT(ExplosionData);
   static void registerFields();

   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Loads the shape and finds its "ambient" sequence; refuses a datablock whose links lead
   /// back to itself.
   bool preload(bool server, char errorBuffer[256]) override;
   bool allowSubstitutions() const override { return true; }
   /// A copy's substituted values take the repairs of onAdd.
   void onPerformSubstitutions() override;

   /// The datablock itself when the source is null or it holds no "$$" statements, otherwise
   /// a temporary copy with the statements applied for the source and index; the caller owns
   /// a copy.
   ExplosionData* cloneWithSubstitutions(SimObject* source, S32 index = 0);
   /// Preload found that its links lead back to itself: no explosion takes it.
   bool isRefused() const { return mRefused; }
   /// The datablock whose link leads back to this one (this one itself for a direct link), or
   /// null when none does.
   const SimDataBlock* findCycle() const;

   const ResourceHandle<TSShape>& getShape() const { return mShape; }
   S32 getAmbientSequence() const { return mAmbientSequence; }

   // Script fields, in declaration order.
   StringTableEntry explosionShapeName;
   AudioProfile* soundProfile = nullptr;
   bool faceViewer = false;
   ParticleEmitterData* particleEmitter = nullptr;
   S32 particleDensity = 10;
   F32 particleRadius = 1.0f;
   Point3F explosionScale = Point3F(1.0f, 1.0f, 1.0f);
   F32 playSpeed = 1.0f;
   ParticleEmitterData* emitterList[EmitterCount] = {};
   DebrisData* debrisList = nullptr; ///< "debris"
   F32 debrisThetaMin = 0.0f;
   F32 debrisThetaMax = 90.0f;
   F32 debrisPhiMin = 0.0f;
   F32 debrisPhiMax = 360.0f;
   S32 debrisNum = 1;
   S32 debrisNumVariance = 0;
   F32 debrisVelocity = 2.0f;
   F32 debrisVelocityVariance = 0.0f;
   ExplosionData* explosionList[SubExplosionCount] = {}; ///< "subExplosion"
   S32 delayMS = 0;
   S32 delayVariance = 0;
   S32 lifetimeMS = 1000;
   S32 lifetimeVariance = 0;
   F32 offset = 0.0f;
   F32 times[KeyCount] = {0.0f, 1.0f, 1.0f, 1.0f};
   Point3F sizes[KeyCount] = {Point3F(1.0f, 1.0f, 1.0f), Point3F(1.0f, 1.0f, 1.0f), Point3F(1.0f, 1.0f, 1.0f),
                              Point3F(1.0f, 1.0f, 1.0f)};
   bool shakeCamera = false;
   Point3F camShakeFreq = Point3F(10.0f, 10.0f, 10.0f);
   Point3F camShakeAmp = Point3F(1.0f, 1.0f, 1.0f);
   F32 camShakeDuration = 1.5f;
   F32 camShakeRadius = 10.0f;
   F32 camShakeFalloff = 10.0f;
   F32 lightStartRadius = 0.0f;
   F32 lightEndRadius = 0.0f;
   ColorF lightStartColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   ColorF lightEndColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);

   // Ids as received, resolved by onAdd; 0 for none.
   S32 soundProfileId = 0;
   S32 particleEmitterId = 0;
   S32 emitterIds[EmitterCount] = {};
   S32 debrisId = 0;
   S32 explosionIds[SubExplosionCount] = {};

private:
   /// The repairs of onAdd, with their warnings.
   void repairFields();

   ResourceHandle<TSShape> mShape;
   S32 mAmbientSequence = -1;
   bool mRefused = false;
};

DefineConsoleType(TypeExplosionDataPtr)

class Explosion : public FxObject
{
   typedef FxObject Parent;

public:
   Explosion();
   ~Explosion() override;
   DECLARE_CONOBJECT(Explosion);

   bool onAdd() override;
   void onRemove() override;
   void registerLights(LightManager* manager, bool lightingScene) override;
   void renderObject(SceneState* state, SceneRenderImage* image) override;
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// Takes only an ExplosionData that preload did not refuse; a temporary copy becomes the
   /// explosion's to delete.
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void advanceTime(F32 seconds) override;

   /// Where it explodes, against which surface (its normal) and how faded; set before
   /// registration. The position places the object; a normal that is zero or not finite
   /// counts as straight up.
   void setInitialState(const Point3F& position, const Point3F& normal, F32 fade = 1.0f);

   /// Throws the debris, starts the sub-explosions, the shape, the sound, the burst and the
   /// emitters. False without a connection to a server.
   bool explode();
   /// The object scale from the size keys at the current share of the life.
   void updateSizes();

   ExplosionData* getExplosionData() const { return mData; }
   const Point3F& getInitialNormal() const { return mInitialNormal; }
   F32 getFade() const { return mFade; }
   bool hasExploded() const { return mExploded; }
   U32 getCurrentTime() const { return mCurrentMs; }
   U32 getEndingTime() const { return mEndingMs; }
   S32 getDelay() const { return mDelayMs; }
   F32 getRandomRoll() const { return mRandomRoll; }
   TSShapeInstance* getShapeInstance() const { return mShapeInstance; }
   ParticleEmitter* getEmitter(U32 slot) const;
   const LightRecord& getLight() const { return mLight; }

   /// The shake's amplitude for a camera at distance from an explosion whose shake reaches
   /// radius: amplitude x 1 / (1 + 10 distance / radius)^2; false (no shake) at or beyond it.
   static bool shakeAmplitude(const Point3F& amplitude, F32 distance, F32 radius, Point3F& out);

private:
   /// The offset in the normal's hemisphere, from the explosion generator.
   void applyOffset();
   void shakeNearbyCamera();
   void launchDebris();
   void spawnSubExplosions();
   void startShape();
   void playSound();
   void startBurst();
   void startEmitters();
   void releaseSound();

   ExplosionData* mData = nullptr;
   bool mOwnsData = false;
   TSShapeInstance* mShapeInstance = nullptr;
   TSThread* mThread = nullptr;
   SimObjectPtr<ParticleEmitter> mEmitters[ExplosionData::EmitterCount];
   U32 mCurrentMs = 0;
   U32 mEndingMs = 1000;
   F32 mRandomRoll = 0.0f;
   LightRecord mLight;
   Point3F mInitialNormal = Point3F(0.0f, 0.0f, 1.0f);
   F32 mFade = 1.0f;
   F32 mFog = 0.0f;
   bool mExploded = false;
   S32 mDelayMs = 0;
   AudioProfile* mSoundProfile = nullptr; ///< a temporary copy is the explosion's to delete
};
