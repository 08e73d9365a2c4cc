// The effects kit's start-up, preferences and constants, registries, scope ids, the zone-in
// handshake, the frame hook, the clearing and the two byte-range console types.
#include "zph/zephrane.h"

#include "zph/zphEffectWrapper.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "game/gameBase.h"
#include "game/gameConnection.h"
#include "platform/platform.h"
#include "sim/netObject.h"
#include "zph/ce/zphZodiac.h"
#include "zph/ce/zphZodiacMgr.h"
#include "zph/zphCamera.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectDefs.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphGuiTextHud.h"
#include "zph/zphResidueMgr.h"
#include "zph/zphSelectron.h"
#include "zph/zphSpellButton.h"
#include <cstdio>
#include <cstdlib>

// Holds the kit's global state and the functions that other code reaches it through.
// initEffectsKit fills the preferences, constants and residue manager and must run before the rest
// is used; clearLists undoes the client side at shutdown. In between, objects and choreographers
// enter and leave plain pointer lists, and an object coming into scope is offered to the client
// choreographers that wait for a source. The frame hook reports the client's zone-in once, and the
// event's arrival on the server makes the server choreographers announce themselves to the
// newcomer.
IMPLEMENT_CO_NETEVENT(ClientZoneInEvent, NetEvent::DirClientToServer);

namespace
{
// The registries hold plain pointers and own nothing, so an entry has to be unregistered before
// its object is deleted.
Vector<zphChoreographer*> sServerChoreographers;
Vector<zphChoreographer*> sClientChoreographers;
Vector<zphSelectronData*> sSelectronData;
Vector<GameBase*> sScopedObjects;
// Owned here: created by initEffectsKit, deleted by clearLists, null outside that time.
zphResidueMgr* sResidueMgr = nullptr;
U32 sNextChoreographerId = 1;
U16 sNextScopeId = 1;
// True from the start, so the kit counts as shut down until initEffectsKit has run.
bool sShutDown = true;
Zephrane::Preferences sPreferences;

/// The highest scope id: ids fit the 14-bit fields of the network forms.
const U16 MaxScopeId = 0x3FFF;

// One script constant with an integer value; setConstants walks the table of these.
struct Constant
{
   const char* name;
   S32 value;
};
// A new integer constant needs no more than a row here. A float one also needs a case in
// setConstants.
const Constant sConstants[] = {
   {"$ZPH::TARGETING_OFF", 0},
   {"$ZPH::TARGETING_STANDARD", 1},
   {"$ZPH::TARGETING_FREE", 2},
   {"$ZPH::TARGET_CHECK_POLL", 0},
   {"$ZPH::TARGET_CHECK_ON_MOUSE_MOVE", 1},
   {"$ZPH::IMPACTED_SOMETHING", S32(zphEffectDefs::IMPACTED_SOMETHING)},
   {"$ZPH::IMPACTED_TARGET", S32(zphEffectDefs::IMPACTED_TARGET)},
   {"$ZPH::IMPACTED_PRIMARY", S32(zphEffectDefs::IMPACTED_PRIMARY)},
   {"$ZPH::IMPACT_IN_WATER", S32(zphEffectDefs::IMPACT_IN_WATER)},
   {"$ZPH::CASTER_IN_WATER", S32(zphEffectDefs::CASTER_IN_WATER)},
   {"$ZPH::SERVER_ONLY", zphEffectDefs::SERVER_ONLY},
   {"$ZPH::SCOPE_ALWAYS", zphEffectDefs::SCOPE_ALWAYS},
   {"$ZPH::GHOSTABLE", zphEffectDefs::GHOSTABLE},
   {"$ZPH::CLIENT_ONLY", zphEffectDefs::CLIENT_ONLY},
   {"$ZPH::SERVER_AND_CLIENT", zphEffectDefs::SERVER_AND_CLIENT},
   {"$ZPH::DELAY", zphEffectDefs::DELAY},
   {"$ZPH::LIFETIME", zphEffectDefs::LIFETIME},
   {"$ZPH::FADE_IN_TIME", zphEffectDefs::FADE_IN_TIME},
   {"$ZPH::FADE_OUT_TIME", zphEffectDefs::FADE_OUT_TIME},
   {"$ZPH::INFINITE_TIME", 0}, // a float, set on its own below
   {"$ZPH::INFINITE_REPEATS", zphEffectDefs::INFINITE_REPEATS},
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

/// The six lighting models, short name and the lighting kit's long name, in table order.
const char* const sLightingModels[][2] = {
   {"Original Advanced", "QF - Original Advanced (Glowmere)"},
   {"Original Stock", "QF - Original Stock (Glowmere)"},
   {"Inverse Square", "QF - Inverse Square (Glowmere)"},
   {"Inverse Square Fast Falloff", "QF - Inverse Square Fast Falloff (Glowmere)"},
   {"Near Linear", "QF - Near Linear (Glowmere)"},
   {"Near Linear Fast Falloff", "QF - Near Linear Fast Falloff (Glowmere)"},
};
const U32 LightingModelCount = sizeof(sLightingModels) / sizeof(sLightingModels[0]);
// Both arrays follow the order of sLightingModels, so one index names the same model in each.
StringTableEntry sShortModelNames[LightingModelCount] = {};
StringTableEntry sLongModelNames[LightingModelCount] = {};
U32 sModelNamesTable = 0; ///< the string table the names were interned in

void bindPreferences()
{
   Zephrane::Preferences& p = sPreferences;
   zphCamera::bindVariables();
   zphSpellButton::forgetPreferences();
   // The console is given addresses inside sPreferences, so a script assignment shows at once
   // through getPreferences. That object must therefore stay where it is; initEffectsKit assigns
   // to it rather than making a new one.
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
   Con::addVariable("$pref::zphZodiac::preferDestinationGradients", TypeBool, &zphZodiacData::smPreferDestinationGradients);
}

void setConstants()
{
   for (const Constant& constant : sConstants)
   {
      // The infinite time is a float variable; every other constant is an integer.
      if (Platform::strcmp(constant.name, "$ZPH::INFINITE_TIME") == 0)
         Con::setFloatVariable(constant.name, zphEffectDefs::INFINITE_TIME);
      else
         Con::setIntVariable(constant.name, constant.value);
   }
}

void internLightingModelNames()
{
   // Interned pointers are good for one string table only. The names are kept while the creation
   // count is unchanged and interned again once a new table has been made.
   if (sLongModelNames[0] && sModelNamesTable == StringTableImpl::getCreations())
      return;
   sModelNamesTable = StringTableImpl::getCreations();
   for (U32 i = 0; i < LightingModelCount; i++)
      sLongModelNames[i] = StringTable->insert(sLightingModels[i][1]);
   for (U32 i = 0; i < LightingModelCount; i++)
      sShortModelNames[i] = StringTable->insert(sLightingModels[i][0]);
}

/// Removes the first occurrence by copying the last entry into its place; false when absent.
template <class T> bool removeSwappingLast(Vector<T*>& list, T* item)
{
   // Removing B from A, B, C, D leaves A, D, C. This avoids shifting the tail but changes the
   // order, so callers must not rely on registration order.
   for (U32 i = 0; i < list.size(); i++)
      if (list[i] == item)
      {
         // If the item is itself the last entry, it is copied onto itself and then dropped.
         list[i] = list.last();
         list.pop_back();
         return true;
      }
   return false;
}

/// The client registries emptied, their members' marks cleared first so that their later
/// removal neither searches the lists nor reports anything.
void clearClientRegistries()
{
   for (GameBase* object : sScopedObjects)
      object->setInScopedList(false);
   sScopedObjects.clear();
   // An id of 0 makes a later unregisterClientChoreographer return before its search, so no error
   // is printed for a choreographer that is no longer listed.
   for (zphChoreographer* choreographer : sClientChoreographers)
      choreographer->setChoreographerId(0);
   sClientChoreographers.clear();
   for (zphSelectronData* dataBlock : sSelectronData)
      dataBlock->registered = false;
   sSelectronData.clear();
}
} // namespace

// ---- Start-up, frame, clearing ----------------------------------------------------------------------

void initEffectsKit()
{
   StringTable->insert("");
   // The defaults are restored before binding, so a second start-up does not carry over values
   // from the first.
   sPreferences = Zephrane::Preferences();
   sPreferences.parameterFieldPrefix = StringTable->insert("_");
   bindPreferences();
   setConstants();
   // Allows start-up to be repeated: an earlier manager is released, and on the first run deleting
   // null does nothing.
   delete sResidueMgr;
   sResidueMgr = new zphResidueMgr;
   sNextScopeId = 1;
   sNextChoreographerId = 1;
   sShutDown = false;
   internLightingModelNames();
   zphEffectAdapterDesc::registerAll();
}

void effectsKitFrameUpdate()
{
   GameConnection* connection = GameConnection::getServerConnection();
   // Zone-in waits until the connection has a view object to look through.
   if (connection && !connection->isZonedIn() && connection->getViewObject())
   {
      // Marked before posting, so the next frame finds the connection zoned in and does not send a
      // second event.
      connection->setZonedIn();
      connection->postNetEvent(new ClientZoneInEvent);
   }
   zphZodiacMgr::clear();
   zphGuiTextHud::clearTexts();
   // The hook may still run after clearLists, when there is no manager.
   if (sResidueMgr)
      sResidueMgr->update();
}

namespace Zephrane
{
const Preferences& getPreferences()
{
   return sPreferences;
}

StringTableEntry getParameterFieldPrefix()
{
   // Callers get an interned string and need not check for null.
   return sPreferences.parameterFieldPrefix ? sPreferences.parameterFieldPrefix : StringTable->insert("");
}

U32 registerChoreographer(zphChoreographer* choreographer)
{
   // Ids start at 1, which leaves 0 to mean not registered. The id is returned, not stored in the
   // choreographer, so the caller has to keep it.
   if (!choreographer)
      return 0;
   sServerChoreographers.push_back(choreographer);
   return sNextChoreographerId++;
}

void unregisterChoreographer(zphChoreographer* choreographer)
{
   // Null is ignored silently, while a choreographer that is not in the list is reported.
   if (choreographer && !removeSwappingLast(sServerChoreographers, choreographer))
      Con::errorf("Zephrane::unregisterChoreographer() -- failed to find choreographer in list.");
}

const Vector<zphChoreographer*>& getServerChoreographers()
{
   return sServerChoreographers;
}

void registerClientChoreographer(zphChoreographer* choreographer)
{
   // The id must be set before this call, since a choreographer with id 0 is not taken in.
   // Registering the same one twice has no effect.
   if (!choreographer || choreographer->getChoreographerId() == 0 || sClientChoreographers.contains(choreographer))
      return;
   sClientChoreographers.push_back(choreographer);
}

void unregisterClientChoreographer(zphChoreographer* choreographer)
{
   if (!choreographer || choreographer->getChoreographerId() == 0)
      return;
   if (!removeSwappingLast(sClientChoreographers, choreographer))
      Con::errorf("Zephrane::unregisterClientChoreographer() -- failed to find choreographer in list.");
}

zphChoreographer* findClientChoreographer(U32 id)
{
   for (zphChoreographer* choreographer : sClientChoreographers)
      if (choreographer->getChoreographerId() == id)
         return choreographer;
   // Null means that no registered client choreographer has this id.
   return nullptr;
}

const Vector<zphChoreographer*>& getClientChoreographers()
{
   return sClientChoreographers;
}

void registerSelectronData(zphSelectronData* dataBlock)
{
   if (dataBlock)
      sSelectronData.push_back(dataBlock);
}

void unregisterSelectronData(zphSelectronData* dataBlock)
{
   // A datablock dropped by clearClientRegistries is no longer in the list, so calling this for it
   // would report an error; its registered mark has been cleared to tell the caller so.
   if (dataBlock && !removeSwappingLast(sSelectronData, dataBlock))
      Con::errorf("Zephrane::unregisterSelectronData() -- failed to find selectron in list.");
}

// Finds a selectron by exact style and by an overlap of type bits. The first match in list order
// wins, and removals can change that order.
zphSelectronData* findSelectronData(U32 objectTypeMask, U8 style)
{
   for (zphSelectronData* dataBlock : sSelectronData)
   {
      if (dataBlock->selectionTypeStyle != style)
         continue;
      const U32 mask = U32(dataBlock->selectionTypeMask);
      // A mask of 6 matches an object mask of 4, because 6 & 4 is 4. A mask of 0 overlaps nothing,
      // so it serves just the request whose own mask is 0.
      if ((mask == 0 && objectTypeMask == 0) || (mask & objectTypeMask) != 0)
         return dataBlock;
   }
   return nullptr;
}

// Takes a non-null object, and it does not check for duplicates, so it should be called once per
// stay in scope.
void addScopedObject(GameBase* object)
{
   // The object is listed before any choreographer hears of it, so a findScopedObject made during
   // the restore can already return it.
   sScopedObjects.push_back(object);
   object->setInScopedList(true);
   for (U32 i = 0; i < sClientChoreographers.size(); i++)
   {
      zphChoreographer* choreographer = sClientChoreographers[i];
      zphConstraintMgr* manager = choreographer->getConstraintMgr();
      // Most choreographers wait for nothing and are in order: two reads each.
      if (manager->getMissingCount())
         manager->restoreMissingSources(object, choreographer);
      // Tested after the restore, so an order that became stale through it is dealt with in the
      // same pass.
      if (manager->isOrderStale())
         manager->processAfterSources(choreographer);
   }
}

void removeScopedObject(GameBase* object)
{
   // The index is unsigned, so the test comes before the decrement: three entries visit 2, 1, 0
   // and an empty list visits none. Going backwards finds recent additions first.
   for (U32 i = sScopedObjects.size(); i-- > 0;)
   {
      if (sScopedObjects[i] != object)
         continue;
      sScopedObjects[i] = sScopedObjects.last();
      sScopedObjects.pop_back();
      // The mark changes only when an entry was found; for an object not in the list the call does
      // nothing.
      object->setInScopedList(false);
      return;
   }
}

GameBase* findScopedObject(U16 scopeId)
{
   // Ids are reused after wrapping, so should two objects share one, the entry nearest the end of
   // the list is returned.
   for (U32 i = sScopedObjects.size(); i-- > 0;)
      if (sScopedObjects[i]->getScopeId() == scopeId)
         return sScopedObjects[i];
   return nullptr;
}

U16 nextGhostIdentifier()
{
   // Hands out 1 to 16383 and then starts again at 1, so 0 is never given out. No check is made
   // whether an id is still in use.
   const U16 id = sNextScopeId;
   sNextScopeId = id >= MaxScopeId ? 1 : U16(id + 1);
   return id;
}

StringTableEntry mapLightingModeName(StringTableEntry name)
{
   // Names are compared by pointer, so the argument must come from the string table; equal text
   // stored elsewhere does not match. The null test matters before interning, when the entries are
   // null themselves.
   for (U32 i = 0; i < LightingModelCount; i++)
      if (name && name == sShortModelNames[i])
         return sLongModelNames[i];
   // A name that is not one of the short names, including a long one, passes through unchanged.
   return name;
}

void notifyNewClient(GameConnection* connection)
{
   // Set before the announcements, so a zone-in event that arrives afterwards is ignored by
   // ClientZoneInEvent::process.
   if (connection)
      connection->setZonedIn();
   // A choreographer told here may remove itself (and so reorder the list): the count is read
   // each pass.
   for (U32 i = 0; i < sServerChoreographers.size(); i++)
      sServerChoreographers[i]->notifyNewClient();
}

void endMission()
{
   // The manager itself is kept and merely emptied, ready for the next mission; the server
   // choreographers stay registered.
   clearClientRegistries();
   if (sResidueMgr)
      sResidueMgr->clear();
}

void clearLists()
{
   // Raised first, so code that runs during the clearing and asks isShutDown already gets true.
   sShutDown = true;
   clearClientRegistries();
   delete sResidueMgr;
   // Reset so that the frame hook, endMission and a repeated clearLists do not touch the deleted
   // manager.
   sResidueMgr = nullptr;
}

bool isShutDown()
{
   return sShutDown;
}

zphResidueMgr* getResidueMgr()
{
   // Null before start-up and after clearLists, so callers have to check it.
   return sResidueMgr;
}
} // namespace Zephrane

// ---- The zone-in event ------------------------------------------------------------------------------

ClientZoneInEvent::ClientZoneInEvent()
{
   // The client posts this event once per connection, so a lost packet must lead to a resend.
   mGuaranteeType = Guaranteed;
}

void ClientZoneInEvent::process(NetConnection* connection)
{
   GameConnection* client = dynamic_cast<GameConnection*>(connection);
   // A repeated event, or one from a connection that is not a GameConnection, has no effect.
   if (client && !client->isZonedIn())
      Zephrane::notifyNewClient(client);
}

// ---- Script functions -------------------------------------------------------------------------------

ConsoleFunction(zphNewClientNotify, void, 2, 2)
{
   // An unknown object and one of another class both end in null here and are reported. Unlike the
   // event, this call does not ask whether the client is zoned in already, so script can repeat
   // the announcements.
   if (GameConnection* connection = dynamic_cast<GameConnection*>(Sim::findObject(argv[1])))
      Zephrane::notifyNewClient(connection);
   else
      Con::errorf("zphNewClientNotify() -- failed to find client object [%s].", argv[1]);
}

ConsoleFunction(zphEndMissionNotify, void, 1, 1)
{
   Zephrane::endMission();
}

// ---- Byte ranges ------------------------------------------------------------------------------------

namespace
{
/// Reads up to two unsigned numbers from the text as "%u %u" does; the count read.
U32 readTwoNumbers(const char* text, unsigned long& first, unsigned long& second)
{
   char* end = nullptr;
   first = std::strtoul(text, &end, 10);
   // strtoul leaves end at the start when it finds no number, which tells a missing number from a
   // real 0. "12 40" returns 2, "12" returns 1 and "abc" returns 0.
   if (end == text)
      return 0;
   const char* rest = end;
   second = std::strtoul(rest, &end, 10);
   return end == rest ? 1 : 2;
}

/// Sets a byte range from one text; highDefaultsToLow picks TypeByteRange2's rule.
void setByteRange(void* dptr, S32 argc, const char** argv, bool highDefaultsToLow)
{
   // Anything but a single text is refused and the range keeps its value; two separate arguments
   // are not accepted as low and high.
   if (argc != 1)
   {
      Con::printf("ByteRange must be set as \"low\" or \"low high\"");
      return;
   }
   unsigned long first = 0, second = 0;
   const U32 count = readTwoNumbers(argv[0], first, second);
   ByteRange& range = *static_cast<ByteRange*>(dptr);
   // From "12", TypeByteRange makes 12 to 255 and TypeByteRange2 makes 12 to 12. A text without a
   // number sets low to 0, and high to 255 or 0 by the same rule. The ends are not put in order
   // here.
   range.low = U8(count >= 1 ? first : 0);
   if (count >= 2)
      range.high = U8(second);
   else
      range.high = highDefaultsToLow ? range.low : 255;
}

const char* getByteRange(void* dptr)
{
   const ByteRange& range = *static_cast<ByteRange*>(dptr);
   // The longest text, "255 255", takes eight bytes with its terminator, so 16 are enough.
   char* buffer = Con::getReturnBuffer(16);
   std::snprintf(buffer, 16, "%u %u", unsigned(range.low), unsigned(range.high));
   return buffer;
}
} // namespace

// Both console types store a ByteRange and print it alike; they differ in the high end they assume
// when one number is given.
ConsoleType(TypeByteRange, ByteRange, "ByteRange")
ConsoleSetType(TypeByteRange)
{
   setByteRange(dptr, argc, argv, false);
}
ConsoleGetType(TypeByteRange)
{
   return getByteRange(dptr);
}

ConsoleType(TypeByteRange2, ByteRange, "ByteRange2")
ConsoleSetType(TypeByteRange2)
{
   // The true flag makes a lone number a range of one value, the rule the wave counts use.
   setByteRange(dptr, argc, argv, true);
}
ConsoleGetType(TypeByteRange2)
{
   return getByteRange(dptr);
}
