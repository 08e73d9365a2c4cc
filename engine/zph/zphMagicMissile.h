// zphMagicMissile: the projectile that carries a magic spell from its caster to its target, and
// zphMagicMissileData, its datablock. It flies in 32 ms ticks: straight, or ballistic (drag and
// gravity), with an acceleration window, homing on the target (with an optional hover before
// the dive), a wiggle about fixed axes, and on the server terrain following. The spell makes
// one missile on the server (never ghosted), which alone casts the collision ray and tells the
// spell of the impact through zphMagicMissileCallback, and one on each client that only shows
// the flight: a shape, particle trails in air and water with a splash where the trail crosses
// the surface, a looping sound and a light. A missile script makes with "new" is ghosted to
// every client; only a spell launches, so only spell missiles fly.
//
// The datablock's millisecond fields are kept, and read back, in ticks (the value / 32, within
// 0..4095). Its launch constraint specifications are parsed once at onAdd; the client's is sent,
// the server's is not, nor are the terrain-following fields (client missiles never follow
// terrain).
#pragma once

#include "core/resManager.h"
#include "game/gameBase.h"
#include "lightingSystem/lightManager.h"
#include "zph/zphConstraint.h"

class AudioProfile;
class ParticleEmitter;
class ParticleEmitterData;
class ShapeBase;
class SplashData;
class TSShape;
class TSShapeInstance;
class zphChoreographer;

class zphMagicMissileData : public GameBaseData
{
   typedef GameBaseData Parent;

public:
   enum
   {
      TickFieldBits = 12,
      MaxTickField = (1 << TickFieldBits) - 1, ///< 4095 ticks
   };

   zphMagicMissileData();
   /// The per-spell substitution copy: every member; the shape shared, the wiggle lists and axes
   /// copied.
   zphMagicMissileData(const zphMagicMissileData& source, bool clone);
   ~zphMagicMissileData() override;
   DECLARE_CONOBJECT(zphMagicMissileData);
   static void registerFields();
   bool allowSubstitutions() const override { return true; }

   /// Resolves references a client received as ids, clamps the colours, builds the wiggle axes
   /// (a wiggleAxis without a token refuses the datablock) and parses the launch constraints.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Loads the shape; a missing shape fails.
   bool preload(bool server, char errorBuffer[256]) override;

   /// A copy with the substitutions evaluated for the spell and index when the datablock holds
   /// any (owned by the caller), else this datablock.
   zphMagicMissileData* cloneAndPerformSubstitutions(const SimObject* owner, S32 index);
   TSShape* getShape() const;
   const Vector<Point3F>& getWiggleAxes() const { return mWiggleAxes; }
   const zphConstraintDef& getLaunchConstraint(bool server) const
   {
      return server ? mLaunchConstraintServer : mLaunchConstraintClient;
   }

   ParticleEmitterData* particleEmitter = nullptr;
   ParticleEmitterData* particleWaterEmitter = nullptr;
   StringTableEntry projectileShapeName;
   Point3F scale = Point3F(1.0f, 1.0f, 1.0f);
   AudioProfile* sound = nullptr;
   SplashData* splash = nullptr;
   bool hasLight = false;
   F32 lightRadius = 1.0f;
   ColorF lightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   bool hasWaterLight = false;
   ColorF waterLightColor = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
   bool isBallistic = false;
   F32 muzzleVelocity = 50.0f;
   S32 lifetime = MaxTickField; ///< ticks
   F32 gravityMod = 1.0f;
   Point3F startingVelocityVector = Point3F(0.0f, 0.0f, 0.0f);
   bool isGuided = false;
   F32 precision = 0.0f;
   S32 trackDelay = 0; ///< ticks
   F32 ballisticCoefficient = 1.0f;
   S32 collisionMask = 0;
   bool followTerrain = false;
   F32 followTerrainHeight = 0.1f;
   F32 followTerrainAdjustRate = 20.0f;
   S32 followTerrainAdjustDelay = 0; ///< ticks
   F32 acceleration = 0.0f;
   S32 accelDelay = 0;    ///< ticks
   S32 accelLifetime = 0; ///< ticks
   StringTableEntry launchNode;
   Point3F launchOffset = Point3F(0.0f, 0.0f, 0.0f);
   Point3F launchOffsetServer = Point3F(0.0f, 0.0f, 0.0f);
   Point3F launchOffsetClient = Point3F(0.0f, 0.0f, 0.0f);
   Point3F launchNodeOffset = Point3F(0.0f, 0.0f, 0.0f);
   F32 launchAimPitch = 0.0f;
   F32 launchAimPan = 0.0f; ///< degrees
   StringTableEntry launchConstraintServer;
   StringTableEntry launchConstraintClient;
   bool echoLaunchOffset = false;
   Vector<F32> wiggleMagnitudes;
   Vector<F32> wiggleSpeeds;
   StringTableEntry wiggleAxis;
   F32 hoverAltitude = 0.0f;
   F32 hoverAttackDistance = 0.0f;
   F32 hoverAttackGradient = 0.0f;
   S32 hoverTime = 0;         ///< ticks
   bool reverseTargeting = false;
   S32 casterSafetyTime = -1; ///< ticks, compared unsigned: -1 ignores the launcher for the whole flight

   ResourceHandle<TSShape> missileShape;

private:
   Vector<Point3F> mWiggleAxes;
   zphConstraintDef mLaunchConstraintServer;
   zphConstraintDef mLaunchConstraintClient;
   // Ids a client received, until onAdd resolves them.
   S32 mParticleEmitterId = 0;
   S32 mParticleWaterEmitterId = 0;
   S32 mSoundId = 0;
   S32 mSplashId = 0;
   bool mBadPacket = false; ///< unpackData read what the datablock refuses
   char mBadPacketReason[160] = "";
};

DefineConsoleType(TypezphMagicMissileDataPtr)

class zphMagicMissile : public GameBase
{
   typedef GameBase Parent;

public:
   enum MissileMasks
   {
      UpdateMask = 1 << 6,     ///< position and velocity of a script-made missile
      DoneMask = 1 << 8,       ///< the flight ended
   };
   enum
   {
      DeleteWaitMs = 500, ///< a finished missile lives this long
      SpeedBits = 13,
      MaxPackedSpeed = (1 << SpeedBits) - 1, ///< speed x 32 on the wire
      DirectionBits = 10,
      TickBits = 12,
      GhostIndexBits = 13,
   };

   /// The constructor script "new" uses: ghosted and scoped to every client.
   zphMagicMissile();
   /// A spell's missile: server-only (never ghosted) or client-only.
   zphMagicMissile(bool onServer, bool onClient);
   ~zphMagicMissile() override;
   DECLARE_CONOBJECT(zphMagicMissile);
   static void registerFields();

   bool onAdd() override;
   void onRemove() override;
   bool onNewDataBlock(GameBaseData* dataBlock) override;
   void processTick(const Move* move) override;
   void interpolateBetweenTicks(F32 delta) override;
   void registerLights(LightManager* manager, bool lightingScene) override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// One translucent image per scene state and key while the missile flies and is seen
   /// (zphMagicMissileRender.cpp).
   bool submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState) override;
   /// The shape at the render transform and the datablock's scale, fogged.
   void renderObject(SceneState* state, SceneRenderImage* image) override;

   /// The spell that owns the missile and hears of its impact. The choreographer, target and
   /// launcher are held so that their deletion clears them.
   void setChoreographer(zphChoreographer* choreographer);
   /// The emitters' substitution copies are made for this owner and index.
   void setSubstitutionOwner(SimObject* owner, U8 index);
   /// Starts the flight from the launcher towards the target (swapped with reverseTargeting).
   void launch(SceneObject* target, SceneObject* launcher);

   F32 getStartingSpeed() const { return mStartingSpeed; }
   const Point3F& getStartingVector() const { return mStartingVector; }
   void setStartingSpeed(F32 speed) { mStartingSpeed = speed; }
   void setStartingVector(const Point3F& vector) { mStartingVector = vector; }
   const Point3F& getCurrPosition() const { return mCurrPosition; }
   Point3F getVelocity() const override { return mCurrVelocity; }
   U32 getTickCount() const { return mTickCount; }
   bool isLaunched() const { return mLaunched; }
   bool isDone() const { return mDone; }
   zphMagicMissileData* getMissileData() const { return mMissileData; }
   ParticleEmitter* getEmitter(bool water) const;

private:
   /// The launch position and velocity into the current ones; false (with an error) when a
   /// constraint or launch object is missing.
   bool computeLaunch();
   bool computeConstraintLaunch(const zphConstraintDef& definition);
   void computeObjectLaunch(SceneObject* launchObject);
   void echoOffset(const Point3F& position, SceneObject* launchObject) const;
   /// The flight steps of one tick on the velocity: ballistic, acceleration, homing, wiggle.
   void steer();
   void home();
   /// Terrain following of the new position (server missile).
   void followTerrain(Point3F& position) const;
   /// The server's collision ray; true when it hit (the missile is then done).
   bool castCollisionRay(const Point3F& to);
   /// Done: the state bit, the callback, the deletion 500 ms later.
   void finish(const Point3F& position, const Point3F& normal, SceneObject* object);
   void emitTrail(const Point3F& from, const Point3F& to);
   void updateSound();
   void placeAt(const Point3F& position);

   zphMagicMissileData* mMissileData = nullptr;
   SimObjectPtr<ParticleEmitter> mEmitter;
   SimObjectPtr<ParticleEmitter> mWaterEmitter;
   U32 mSoundHandle = 0;
   Point3F mCurrPosition = Point3F(0.0f, 0.0f, 0.0f); ///< field "initialPosition"
   Point3F mCurrVelocity = Point3F(0.0f, 0.0f, 0.0f); ///< field "initialVelocity"
   U32 mTickCount = 0;
   TSShapeInstance* mShapeInstance = nullptr;
   LightRecord mLight;
   Point3F mTickPosition = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mBackDelta = Point3F(0.0f, 0.0f, 0.0f);
   SimObjectPtr<zphChoreographer> mChoreographer;
   bool mClientOnly = false;
   bool mServerOnly = false;
   bool mAccelerating = false;
   U32 mCollisionMask = 0;
   F32 mPrecisionBoost = 0.0f;
   bool mLaunched = false;
   bool mDone = false;
   SimObjectPtr<SceneObject> mTarget;
   SimObjectPtr<SceneObject> mLauncher;
   bool mHovering = false;
   U32 mHoverTicks = 0;
   F32 mStartingSpeed = 0.0f;
   Point3F mStartingVector = Point3F(0.0f, 0.0f, 0.0f);
   SimObjectPtr<SimObject> mSubstitutionOwner;
   U8 mSubstitutionIndex = 0;
   SceneState* mLastRenderState = nullptr;
   U32 mLastTraversalKey = 0;
};
