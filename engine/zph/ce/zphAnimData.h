// The constituent effects that act on a shape's animation: a clip played on the constrained
// shape (zphAnimClipData), the shape's own animation locked while the effect runs
// (zphAnimLockData) and a player's footstep effects switched off (zphFootSwitchData).
//
// The clip's six booleans are also kept in one condensed byte, the form they travel in: the
// byte is rebuilt whenever a field changes and before packing, the booleans from the byte after
// unpacking and in a copy.
#pragma once

#include "zph/ce/zphParamData.h"

struct zphAnimClipFields
{
   enum Flags : U8
   {
      IgnoreDisabled = 1,
      IgnoreEnabled = 2,
      TreatAsDeathAnim = 4,
      LockAnimation = 8,
      IgnoreFirstPerson = 16,
      IgnoreThirdPerson = 32,
   };
   StringTableEntry clipName = StringTable->insert("");
   F32 rate = 1.0f;
   F32 posOffset = 0.0f;
   F32 transitionTime = 0.12f;
   bool ignoreDisabled = false; ///< also "ignoreCorpse"
   bool ignoreEnabled = false;  ///< also "ignoreLiving"
   bool treatAsDeathAnim = false;
   bool lockAnimation = false;
   bool ignoreFirstPerson = false;
   bool ignoreThirdPerson = false;
   U8 flags = 0; ///< the condensed booleans
};

class zphAnimClipData : public zphParamData, public zphAnimClipFields
{
   typedef zphParamData Parent;

public:
   zphAnimClipData() = default;
   zphAnimClipData(const zphAnimClipData& source, bool clone);
   DECLARE_CONOBJECT(zphAnimClipData);
   static void registerFields() { GameBaseData::registerFields(); registerRows(rows()); }
   static zphParamRows rows();
   zphParamRows getRows() const override { return rows(); }
   void onFieldModified(const char* slotName) override;
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
   void condenseFlags();
   void expandFlags();
};
DefineConsoleType(TypezphAnimClipDataPtr)

/// No fields and no "$$" statements: every run uses the shared datablock.
class zphAnimLockData : public zphParamData
{
   typedef zphParamData Parent;

public:
   DECLARE_CONOBJECT(zphAnimLockData);
   bool allowSubstitutions() const override { return false; }
};
DefineConsoleType(TypezphAnimLockDataPtr)

struct zphFootSwitchFields
{
   bool overrideAll = false;
   bool overrideDecals = false;
   bool overrideSounds = false;
   bool overrideDust = false;
};

class zphFootSwitchData : public zphParamData, public zphFootSwitchFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphFootSwitchData, zphFootSwitchFields)
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
};
DefineConsoleType(TypezphFootSwitchDataPtr)
