// The constituent effects that act on a camera or a player: a camera shake felt near the effect
// (zphCameraShakeData), the camera or a player handed to the effect's constraint
// (zphCameraPuppetData, zphPlayerPuppetData: the spec names the puppet's target and networking
// says on which sides the puppet runs) and a player's movement changed while the effect runs
// (zphPlayerMovementData).
#pragma once

#include "math/mPoint.h"
#include "zph/ce/zphComponentEffectData.h"
#include "zph/ce/zphParamData.h"
#include "zph/zphConstraint.h"

struct zphCameraShakeFields
{
   Point3F frequency = Point3F(10, 10, 10);
   Point3F amplitude = Point3F(1, 1, 1);
   F32 radius = 10.0f;
   F32 falloff = 10.0f;
};

class zphCameraShakeData : public zphParamData, public zphCameraShakeFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphCameraShakeData, zphCameraShakeFields)
};
DefineConsoleType(TypezphCameraShakeDataPtr)

/// The puppets' shared part: the target spec, the sides and the parsed definition.
struct zphPuppetFields
{
   enum
   {
      ServerMask = zphEffectDefs::SERVER_ONLY | zphEffectDefs::SERVER_AND_CLIENT, ///< 0x11
      ClientMask = zphEffectDefs::CLIENT_ONLY | zphEffectDefs::SERVER_AND_CLIENT, ///< 0x18
   };
   StringTableEntry spec = StringTable->insert("");
   S8 networking = 0;
};

/// A puppet datablock: the spec parsed at onAdd into its constraint definition, which it adds
/// to the choreographer's definitions; a copy keeps the spec and networking and leaves the
/// definition empty.
class zphPuppetData : public zphParamData, public zphPuppetFields, public zphComponentEffectData
{
   typedef zphParamData Parent;

public:
   zphPuppetData() = default;
   zphPuppetData(const zphPuppetData& source, bool clone) : zphParamData(source, clone), zphPuppetFields(source) {}
   DECLARE_CONOBJECT(zphPuppetData);
   bool onAdd() override;
   void gatherConstraintDefs(Vector<zphConstraintDef>& definitions) override;
   bool runsOnServer() const { return (U8(networking) & ServerMask) != 0; }
   bool runsOnClient() const { return (U8(networking) & ClientMask) != 0; }
   const zphConstraintDef& getDefinition() const { return mDefinition; }

private:
   zphConstraintDef mDefinition;
};

class zphCameraPuppetData : public zphPuppetData
{
   typedef zphPuppetData Parent;

public:
   zphCameraPuppetData() { networking = SERVER_AND_CLIENT; }
   zphCameraPuppetData(const zphCameraPuppetData& source, bool clone) : zphPuppetData(source, clone) {}
   DECLARE_CONOBJECT(zphCameraPuppetData);
   static void registerFields() { GameBaseData::registerFields(); registerRows(rows()); }
   static zphParamRows rows();
   zphParamRows getRows() const override { return rows(); }
};
DefineConsoleType(TypezphCameraPuppetDataPtr)

class zphPlayerPuppetData : public zphPuppetData
{
   typedef zphPuppetData Parent;

public:
   zphPlayerPuppetData() { networking = SERVER_ONLY; }
   zphPlayerPuppetData(const zphPlayerPuppetData& source, bool clone) : zphPuppetData(source, clone) {}
   DECLARE_CONOBJECT(zphPlayerPuppetData);
   static void registerFields() { GameBaseData::registerFields(); registerRows(rows()); }
   static zphParamRows rows();
   zphParamRows getRows() const override { return rows(); }
};
DefineConsoleType(TypezphPlayerPuppetDataPtr)

struct zphPlayerMovementFields
{
   enum Op : S32
   {
      OpAdd = 0,
      OpMultiply = 1,
      OpReplace = 2,
   };
   static constexpr F32 Unset = 3.40282347e+38f; ///< the largest finite float: no movement given
   F32 speedBias = 1.0f;
   Point3F movement = Point3F(Unset, Unset, Unset);
   S32 movementOp = OpMultiply;
};

class zphPlayerMovementData : public zphParamData, public zphPlayerMovementFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphPlayerMovementData, zphPlayerMovementFields)
   bool checkCopy() override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   /// Any component differs from the unset value.
   bool hasMovement() const;
};
DefineConsoleType(TypezphPlayerMovementDataPtr)
