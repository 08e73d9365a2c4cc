// The constituent effects that make the server act in the world at the effect's place: a
// machine gun firing a projectile datablock at a rate (zphMachineGunData) and a physical zone
// that pushes what enters it (zphPhysicalZoneData, server only: nothing of it is sent).
#pragma once

#include "math/mPoint.h"
#include "zph/ce/zphParamData.h"

class ProjectileData;

struct zphMachineGunFields
{
   ProjectileData* projectile = nullptr; ///< refuses "$$" statements
   S32 roundsPerMinute = 60;
};

class zphMachineGunData : public zphParamData, public zphMachineGunFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphMachineGunData, zphMachineGunFields)
   /// A datablock sent to clients refuses a projectile datablock that is not.
   bool onAdd() override;
   void packData(BitStream* stream) override;
   /// The projectile id is looked up at once; anything but a ProjectileData leaves null.
   void unpackData(BitStream* stream) override;
};
DefineConsoleType(TypezphMachineGunDataPtr)

struct zphPhysicalZoneFields
{
   enum ForceType : S32
   {
      Vector = 0,
      Spherical = 1,
      Cylindrical = 2,
   };
   F32 velocityMod = 1.0f;
   F32 gravityMod = 1.0f;
   Point3F appliedForce = Point3F(0, 0, 0);
   StringTableEntry polyhedron = StringTable->insert("");
   S32 forceType = Vector;
   bool orientForce = false;
   bool excludeConstraintObject = false;
};

/// Has no console pointer type.
class zphPhysicalZoneData : public zphParamData, public zphPhysicalZoneFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphPhysicalZoneData, zphPhysicalZoneFields)
};
