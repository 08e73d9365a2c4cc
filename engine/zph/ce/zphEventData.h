// The constituent effects that make something happen rather than show something: a console
// line (zphConsoleMessageData), a script method called on the choreographer's datablock
// (zphScriptEventData), damage to the constrained object and around it (zphDamageData), damage
// to everything in a radius (zphAreaDamageData) and a script method called when the constrained
// object collides (zphCollisionEventData). Their texts may carry "$$" statements, evaluated into
// a per-effect copy when the effect starts. The damage kinds act on the server only and send
// what a client needs of them (area damage: nothing).
#pragma once

#include "zph/ce/zphParamData.h"

struct zphConsoleMessageFields
{
   StringTableEntry message = StringTable->insert(""); ///< the text printed
};

class zphConsoleMessageData : public zphParamData, public zphConsoleMessageFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphConsoleMessageData, zphConsoleMessageFields)
};
DefineConsoleType(TypezphConsoleMessageDataPtr)

struct zphScriptEventFields
{
   StringTableEntry methodName = StringTable->insert(""); ///< called on the choreographer's datablock
   StringTableEntry scriptData = StringTable->insert(""); ///< its one text argument
};

class zphScriptEventData : public zphParamData, public zphScriptEventFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphScriptEventData, zphScriptEventFields)
};
DefineConsoleType(TypezphScriptEventDataPtr)

struct zphDamageFields
{
   StringTableEntry label = StringTable->insert("");
   StringTableEntry flavor = StringTable->insert("");
   F32 directDamage = 0.0f;
   S8 directDamageRepeats = 1; ///< below 1 counts as 1
   F32 areaDamage = 0.0f;
   F32 areaDamageRadius = 0.0f;
   F32 areaDamageImpulse = 0.0f;
};

class zphDamageData : public zphParamData, public zphDamageFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphDamageData, zphDamageFields)
};
DefineConsoleType(TypezphDamageDataPtr)

struct zphAreaDamageFields
{
   StringTableEntry flavor = StringTable->insert("");
   F32 damage = 0.0f;
   F32 radius = 0.0f;
   F32 impulse = 0.0f;
   bool notifyDamageSource = false;
   bool excludeConstraintObject = false;
};

class zphAreaDamageData : public zphParamData, public zphAreaDamageFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphAreaDamageData, zphAreaDamageFields)
};
DefineConsoleType(TypezphAreaDamageDataPtr)

struct zphCollisionEventFields
{
   StringTableEntry methodName = StringTable->insert("");
   StringTableEntry scriptData = StringTable->insert("");
   bool generateTrigger = false;
   S8 triggerBit = 0; ///< 0..31; a negative bit raises nothing
};

class zphCollisionEventData : public zphParamData, public zphCollisionEventFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphCollisionEventData, zphCollisionEventFields)
   void packData(BitStream* stream) override;
   void unpackData(BitStream* stream) override;
};
DefineConsoleType(TypezphCollisionEventDataPtr)
