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
