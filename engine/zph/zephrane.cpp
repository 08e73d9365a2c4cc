// The effects kit's start-up, preferences and constants, and its scoped-object list.
#include "zph/zephrane.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "core/vector.h"
#include "game/gameBase.h"

namespace
{
Vector<GameBase*> sScopedObjects;
bool sShutDown = true;

/// The kit's preferences, as script sees them.
struct Preferences
{
   S32 targetSelectionMask = 0;
   S32 freeTargetSelectionMask = 0;
   F32 targetSelectionRange = 200.0f;
   S32 targetSelectionTimeoutMS = 500;
   S32 missileCollisionMask = 0;
   bool clickToTargetSelf = false;
   StringTableEntry parameterFieldPrefix = nullptr; // parameters copied to ghosts begin with it
   F32 interiorZodiacZBias = -0.00002f;
   F32 interiorZodiacZBiasRange = 45.0f;
   F32 polysoupZodiacZBias = -0.00002f;
   F32 polysoupZodiacZBiasRange = 45.0f;
};
Preferences sPreferences;

struct Constant
{
   const char* name;
   S32 value;
};
const Constant sConstants[] = {
   {"$ZPH::TARGETING_OFF", 0},
   {"$ZPH::TARGETING_STANDARD", 1},
   {"$ZPH::TARGETING_FREE", 2},
   {"$ZPH::TARGET_CHECK_POLL", 0},
   {"$ZPH::TARGET_CHECK_ON_MOUSE_MOVE", 1},
   {"$ZPH::IMPACTED_SOMETHING", S32(0x80000000u)},
   {"$ZPH::IMPACTED_TARGET", 0x40000000},
   {"$ZPH::IMPACTED_PRIMARY", 0x20000000},
   {"$ZPH::IMPACT_IN_WATER", 0x10000000},
   {"$ZPH::CASTER_IN_WATER", 0x8000000},
   {"$ZPH::SERVER_ONLY", 1},
   {"$ZPH::SCOPE_ALWAYS", 2},
   {"$ZPH::GHOSTABLE", 4},
   {"$ZPH::CLIENT_ONLY", 8},
   {"$ZPH::SERVER_AND_CLIENT", 16},
   {"$ZPH::DELAY", 1},
   {"$ZPH::LIFETIME", 2},
   {"$ZPH::FADE_IN_TIME", 4},
   {"$ZPH::FADE_OUT_TIME", 8},
   {"$ZPH::INFINITE_TIME", -1},
   {"$ZPH::INFINITE_REPEATS", -1},
   {"$ZPH::PLAYER_MOVE_TRIGGER_0", 1},
   {"$ZPH::PLAYER_MOVE_TRIGGER_1", 2},
   {"$ZPH::PLAYER_MOVE_TRIGGER_2", 4},
   {"$ZPH::PLAYER_MOVE_TRIGGER_3", 8},
   {"$ZPH::PLAYER_MOVE_TRIGGER_4", 16},
   {"$ZPH::PLAYER_MOVE_TRIGGER_5", 32},
   {"$ZPH::PLAYER_FIRE_S_TRIGGER", 1},
   {"$ZPH::PLAYER_FIRE_ALT_S_TRIGGER", 2},
   {"$ZPH::PLAYER_LANDING_S_TRIGGER", 64},
   {"$ZPH::PLAYER_JUMP_S_TRIGGER", 128},
   {"$ZPH::PLAYER_LF_FOOT_C_TRIGGER", 0x10000},
   {"$ZPH::PLAYER_RT_FOOT_C_TRIGGER", 0x20000},
   {"$ZPH::PLAYER_LANDING_C_TRIGGER", 0x40000},
   {"$ZPH::PLAYER_IDLE_C_TRIGGER", 0x80000},
   {"$ZPH::ILLUM_TERRAIN", 0},
   {"$ZPH::ILLUM_ATLAS", 0},
   {"$ZPH::ILLUM_DIF", 0},
   {"$ZPH::ILLUM_DTS", 0},
   {"$ZPH::ILLUM_ALL", 0},
};

void bindPreferences()
{
   Preferences& p = sPreferences;
   Con::addVariable("$pref::ZPH::targetSelectionMask", TypeS32, &p.targetSelectionMask);
   Con::addVariable("$pref::ZPH::freeTargetSelectionMask", TypeS32, &p.freeTargetSelectionMask);
   Con::addVariable("$pref::ZPH::targetSelectionRange", TypeF32, &p.targetSelectionRange);
   Con::addVariable("$pref::ZPH::targetSelectionTimeoutMS", TypeS32, &p.targetSelectionTimeoutMS);
   Con::addVariable("$pref::ZPH::missileCollisionMask", TypeS32, &p.missileCollisionMask);
   Con::addVariable("$pref::ZPH::clickToTargetSelf", TypeBool, &p.clickToTargetSelf);
   Con::addVariable("$Pref::Server::ZPH::parameterFieldPrefix", TypeString, &p.parameterFieldPrefix);
   Con::addVariable("$pref::ZPH::interiorZodiacZBias", TypeF32, &p.interiorZodiacZBias);
   Con::addVariable("$pref::ZPH::interiorZodiacZBiasRange", TypeF32, &p.interiorZodiacZBiasRange);
   Con::addVariable("$pref::ZPH::polysoupZodiacZBias", TypeF32, &p.polysoupZodiacZBias);
   Con::addVariable("$pref::ZPH::polysoupZodiacZBiasRange", TypeF32, &p.polysoupZodiacZBiasRange);
}
} // namespace

void initEffectsKit()
{
   sPreferences = Preferences();
   StringTable->insert("");
   sPreferences.parameterFieldPrefix = StringTable->insert("_");
   bindPreferences();
   for (const Constant& constant : sConstants)
   {
      // The infinite time is a float variable; every other constant is an integer.
      if (constant.value == -1 && Platform::strcmp(constant.name, "$ZPH::INFINITE_TIME") == 0)
         Con::setFloatVariable(constant.name, -1.0f);
      else
         Con::setIntVariable(constant.name, constant.value);
   }
   sShutDown = false;
}

void effectsKitFrameUpdate()
{
   // The kit's per-frame work (the client's zone-in announcement, the frame's zodiacs and the
   // residue manager) runs here once those parts of the kit exist.
}

namespace Zephrane
{
void addScopedObject(GameBase* object)
{
   sScopedObjects.push_back(object);
   object->setInScopedList(true);
}

void removeScopedObject(GameBase* object)
{
   for (U32 i = sScopedObjects.size(); i-- > 0;)
   {
      if (sScopedObjects[i] != object)
         continue;
      sScopedObjects[i] = sScopedObjects.last();
      sScopedObjects.pop_back();
      object->setInScopedList(false);
      return;
   }
}

GameBase* findScopedObject(U16 scopeId)
{
   for (U32 i = sScopedObjects.size(); i-- > 0;)
      if (sScopedObjects[i]->getScopeId() == scopeId)
         return sScopedObjects[i];
   return nullptr;
}

void clearLists()
{
   for (GameBase* object : sScopedObjects)
      object->setInScopedList(false);
   sScopedObjects.clear();
   sShutDown = true;
}

bool isShutDown()
{
   return sShutDown;
}
} // namespace Zephrane
