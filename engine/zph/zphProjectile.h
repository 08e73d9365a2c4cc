// zphProjectile: the engine's projectile as an effect launches it, and zphProjectileData, its
// datablock. By the datablock's "networking" a projectile flies on the server ghosted to every
// client, on the server ghosted by scope, on the server only, or on one client only (an
// is-ghost object nobody sends). A client ghost reports itself to its choreographer as the
// source of a named constraint on the first frame after the choreographer's identifier and the
// name arrived and the choreographer exists, as the mooring does. A client-only projectile
// deletes itself when its lifetime runs out and half a second after it explodes.
//
// The datablock adds to ProjectileData what the projectile adapter reads: the launch position's
// constraint spec (parsed into its definition, which the choreographer gathers), a bias added to
// the launch direction, how the direction is found, the source timeout switch and two collision
// masks the adapter gives the projectile when overrideCollisionMasks is set.
#pragma once

#include "game/projectile.h"
#include "zph/ce/zphComponentEffectData.h"
#include "zph/zphConstraint.h"
#include "zph/zphEffectDefs.h"
#include "zph/zphGhostSource.h"

class zphProjectileData : public ProjectileData, public zphEffectDefs, public zphComponentEffectData
{
   typedef ProjectileData Parent;

public:
   enum LaunchDirMethod : S32
   {
      TowardPos2Constraint = 0,
      OrientConstraint = 1,
      LaunchDirField = 2,
   };
   enum
   {
      ServerMask = SERVER_ONLY | SERVER_AND_CLIENT, ///< 0x11
      ClientMask = CLIENT_ONLY | SERVER_AND_CLIENT, ///< 0x18
      LaunchDirBits = 2,
   };

   zphProjectileData();
   /// Every field and the parsed definition; with clone set, a temporary per-effect copy.
   zphProjectileData(const zphProjectileData& other, bool clone);
   DECLARE_CONOBJECT(zphProjectileData);
   static void registerFields();

   /// ProjectileData's, then launchPosSpec parsed for the sides the networking names.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   /// A launchDirMethod past its table marks the datablock bad.
   void unpackData(BitStream* stream) override;
   /// ProjectileData's; a datablock marked bad fails with "Invalid packet zphProjectileData::unpackData()".
   bool preload(bool server, char errorBuffer[256]) override;
   bool allowSubstitutions() const override { return true; }
   void gatherConstraintDefs(Vector<zphConstraintDef>& definitions) override;

   const zphConstraintDef& getLaunchPosDef() const { return mLaunchPosDef; }

   S8 networking = S8(GHOSTABLE);
   StringTableEntry launchPosSpec;
   Point3F launchDirBias = Point3F(0.0f, 0.0f, 0.0f);
   bool ignoreSourceTimeout = false;
   S32 dynamicCollisionMask = 0;
   S32 staticCollisionMask = 0;
   bool overrideCollisionMasks = false;
   S32 launchDirMethod = TowardPos2Constraint;

private:
   zphConstraintDef mLaunchPosDef;
   bool mBadWire = false;
};
DefineConsoleType(TypezphProjectileDataPtr)

class zphProjectile : public Projectile
{
   typedef Projectile Parent;

public:
   /// A ghost arriving on a client: Projectile's network flags.
   zphProjectile();
   /// The adapter's projectile: network flags by the networking bits (see above).
   zphProjectile(U32 networking, U32 choreographerId, StringTableEntry constraintName);
   /// A per-effect datablock copy given before registration is the projectile's to delete,
   /// also when it never registered.
   ~zphProjectile() override;
   DECLARE_CONOBJECT(zphProjectile);

   /// Projectile's; then a client-only projectile joins "ClientMissionCleanup" (and fails
   /// without it), a server projectile joins "MissionCleanup" when it exists.
   bool onAdd() override;
   U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
   void unpackUpdate(NetConnection* connection, BitStream* stream) override;
   /// A client-only projectile deletes itself once its tick count reaches the lifetime.
   void processTick(const Move* move) override;
   /// A client-only projectile is not interpolated.
   void interpolateBetweenTicks(F32 delta) override;
   /// A pending report is retried every frame until the choreographer exists.
   void advanceTime(F32 dt) override;
   /// Nothing once hidden; a client-only projectile goes 500 ms after its explosion.
   void explode(const Point3F& position, const Point3F& normal, U32 collideType) override;

   /// The flight starts from the position with the velocity; a source given becomes the
   /// projectile's source (slot 0).
   void setLaunchState(const Point3F& position, const Point3F& velocity, ShapeBase* source);

   bool isClientOnly() const { return mClientOnly; }
   const zphGhostSource& getGhostSource() const { return mGhostSource; }

private:
   zphGhostSource mGhostSource;
   bool mClientOnly = false;
};
