// The magic spell datablock: its fields, the five effect lists, the network form and the
// client's preload.
#include "zph/zphMagicSpell.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/typeValidators.h"
#include "core/bitStream.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectGroup.h"
#include "zph/zphEffectWrapper.h"
#include "zph/zphMagicMissile.h"
#include <cstdio>

// Turns script assignments into the five effect lists, sends the datablock through a bit stream
// and gives the client its pointers back. Ids and pointers live side by side: unpackData leaves
// the missile as an id and sets mIdsPending, preload resolves the ids and clears the flag, and
// packData consults the flag to choose which form to write. A packet that fails to read is only
// remembered in mBadPacket; preload is where it becomes an error. The add-effect fields and the
// console methods both append through addEffect.
IMPLEMENT_CO_DATABLOCK(zphMagicSpellData);
ConsoleDatablockType(zphMagicSpellData)

namespace
{
// Both name tables are indexed by Phrase, so their order must follow the enum.
const char* const PhraseNames[zphMagicSpellDefs::PhraseCount] = {"casting", "launch", "delivery", "impact", "linger"};
// These strings serve as field names, as the method names in addEffectByName's error and as the
// labels handed to packEffectDataList.
const char* const AddFieldNames[zphMagicSpellDefs::PhraseCount] = {"addCastingEffect", "addLaunchEffect",
                                                                   "addDeliveryEffect", "addImpactEffect",
                                                                   "addLingerEffect"};

/// The validator of one add-effect field: appends what the scratch slot holds to its list and
/// clears the slot, so the field reads back "" and may be assigned again.
class AddEffectValidator : public TypeValidator
{
public:
   explicit AddEffectValidator(U32 phrase) : mPhrase(phrase) {}
   void validateType(SimObject* object, void* typePtr) override
   {
      // Taken by reference so that the member itself is cleared below, not a copy of it.
      zphEffectBaseData*& slot = *static_cast<zphEffectBaseData**>(typePtr);
      static_cast<zphMagicSpellData*>(object)->addEffect(mPhrase, slot);
      slot = nullptr;
   }

private:
   U32 mPhrase;
};

// Registration hands out the addresses of these objects, hence the static storage. Element i must
// carry phrase i, because registerFields pairs it with AddFieldNames[i].
AddEffectValidator sAddEffect[zphMagicSpellDefs::PhraseCount] = {
   AddEffectValidator(zphMagicSpellDefs::CastingPhrase), AddEffectValidator(zphMagicSpellDefs::LaunchPhrase),
   AddEffectValidator(zphMagicSpellDefs::DeliveryPhrase), AddEffectValidator(zphMagicSpellDefs::ImpactPhrase),
   AddEffectValidator(zphMagicSpellDefs::LingerPhrase)};
} // namespace

zphMagicSpellData::zphMagicSpellData() = default;

// A member missing from this initializer list would silently start at its default in the copy.
// addEffectSlot is left to its default of null, since it holds a value only during a field
// assignment. The ids and mIdsPending are copied together, so a copy taken before preload is still
// marked as unresolved.
zphMagicSpellData::zphMagicSpellData(const zphMagicSpellData& source, bool clone)
   : zphChoreographerData(source, clone), castingDur(source.castingDur), deliveryDur(source.deliveryDur),
     lingerDur(source.lingerDur), numCastingLoops(source.numCastingLoops), numDeliveryLoops(source.numDeliveryLoops),
     numLingerLoops(source.numLingerLoops), extraCastingTime(source.extraCastingTime),
     extraDeliveryTime(source.extraDeliveryTime), extraLingerTime(source.extraLingerTime),
     allowMovementInterrupts(source.allowMovementInterrupts), movementInterruptSpeed(source.movementInterruptSpeed),
     missile(source.missile), launchOnServerSignal(source.launchOnServerSignal),
     primaryTargetTypes(source.primaryTargetTypes), mMissileId(source.mMissileId), mIdsPending(source.mIdsPending),
     mDeliveryWaitsForMissile(source.mDeliveryWaitsForMissile), mBadPacket(source.mBadPacket)
{
   for (U32 i = 0; i < PhraseCount; i++)
      mLists[i] = source.mLists[i];
}

void zphMagicSpellData::registerFields()
{
   Parent::registerFields();
   addField("castingDur", TypeF32, Offset(castingDur, zphMagicSpellData));
   addField("deliveryDur", TypeF32, Offset(deliveryDur, zphMagicSpellData));
   addField("lingerDur", TypeF32, Offset(lingerDur, zphMagicSpellData));
   addField("numCastingLoops", TypeS32, Offset(numCastingLoops, zphMagicSpellData));
   addField("numDeliveryLoops", TypeS32, Offset(numDeliveryLoops, zphMagicSpellData));
   addField("numLingerLoops", TypeS32, Offset(numLingerLoops, zphMagicSpellData));
   addField("extraCastingTime", TypeF32, Offset(extraCastingTime, zphMagicSpellData));
   addField("extraDeliveryTime", TypeF32, Offset(extraDeliveryTime, zphMagicSpellData));
   addField("extraLingerTime", TypeF32, Offset(extraLingerTime, zphMagicSpellData));
   addField("allowMovementInterrupts", TypeBool, Offset(allowMovementInterrupts, zphMagicSpellData));
   addField("movementInterruptSpeed", TypeF32, Offset(movementInterruptSpeed, zphMagicSpellData));
   addField("missile", TypezphMagicMissileDataPtr, Offset(missile, zphMagicSpellData));
   onlyKeepClearSubstitutions("missile");
   addField("launchOnServerSignal", TypeBool, Offset(launchOnServerSignal, zphMagicSpellData));
   addField("primaryTargetTypes", TypeS32, Offset(primaryTargetTypes, zphMagicSpellData));
   for (U32 i = 0; i < PhraseCount; i++)
   {
      // All five fields share the offset of addEffectSlot, so only the validator tells them apart.
      // Assigning addImpactEffect writes the slot, then sAddEffect[3] moves the value into
      // mLists[3].
      addValidatedField(AddFieldNames[i], TypezphEffectBaseDataPtr, Offset(addEffectSlot, zphMagicSpellData),
                        &sAddEffect[i]);
      disableFieldSubstitutions(AddFieldNames[i]);
   }
}

const char* zphMagicSpellData::getPhraseName(U32 phrase)
{
   // An index of 5 or more gives "" instead of reading past the table.
   return phrase < PhraseCount ? PhraseNames[phrase] : "";
}

bool zphMagicSpellData::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Only an exact 0 together with a missile is rewritten; a deliveryDur of 0.5 stays a timed
   // delivery. The -1 travels in packData but the flag does not. On a received datablock the
   // missile is null until preload, so this branch is not taken there.
   if (missile && deliveryDur == 0.0f)
   {
      deliveryDur = -1.0f;
      mDeliveryWaitsForMissile = true;
   }
   return true;
}

// Empties pointers and ids alike. Without this, running the datablock's script again would append
// its effects behind the old ones, because an add-effect assignment never replaces anything.
void zphMagicSpellData::reloadReset()
{
   for (zphEffectDataList& list : mLists)
   {
      list.effects.clear();
      list.ids.clear();
   }
}

// Reads the pointers and not the ids, so received effects count only once preload has resolved
// them.
void zphMagicSpellData::gatherConstraintDefs(Vector<zphConstraintDef>& definitions)
{
   for (const zphEffectDataList& list : mLists)
      collectConstraintDefs(definitions, list.effects);
}

void zphMagicSpellData::packData(BitStream* stream)
{
   Parent::packData(stream);
   // Once preload has cleared mIdsPending, the pointers are what gets written, even for a
   // datablock that came from a packet.
   const bool asReceived = isPacked() && mIdsPending;
   stream->write(castingDur);
   stream->write(deliveryDur);
   stream->write(lingerDur);
   stream->write(numCastingLoops);
   stream->write(numDeliveryLoops);
   stream->write(numLingerLoops);
   stream->write(extraCastingTime);
   stream->write(extraDeliveryTime);
   stream->write(extraLingerTime);
   stream->writeFlag(allowMovementInterrupts);
   stream->write(movementInterruptSpeed);
   // The id is sent relative to the first datablock id, which the header gives as 3, so id 10 goes
   // out as 7. No missile, or an id outside the datablock range, writes just a clear flag.
   const SimObjectId missileId = asReceived ? mMissileId : (missile ? missile->getId() : 0);
   if (stream->writeFlag(missileId >= DataBlockObjectIdFirst && missileId <= DataBlockObjectIdLast))
      stream->writeInt(missileId - DataBlockObjectIdFirst, GameBase::DataBlockIdBits);
   // A whole byte, not a flag: unpackData reads a U8 here, and a change of width on one side would
   // shift everything after it.
   stream->write(U8(launchOnServerSignal ? 1 : 0));
   stream->write(primaryTargetTypes);
   for (U32 i = 0; i < PhraseCount; i++)
      packEffectDataList(stream, mLists[i], asReceived, this, AddFieldNames[i]);
}

// Must read in exactly the order and widths of packData.
void zphMagicSpellData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&castingDur);
   stream->read(&deliveryDur);
   stream->read(&lingerDur);
   stream->read(&numCastingLoops);
   stream->read(&numDeliveryLoops);
   stream->read(&numLingerLoops);
   stream->read(&extraCastingTime);
   stream->read(&extraDeliveryTime);
   stream->read(&extraLingerTime);
   allowMovementInterrupts = stream->readFlag();
   stream->read(&movementInterruptSpeed);
   // Clearing the pointer keeps a missile from an earlier unpack from outliving the new id.
   missile = nullptr;
   mMissileId = stream->readFlag() ? stream->readInt(GameBase::DataBlockIdBits) + DataBlockObjectIdFirst : 0;
   U8 signal = 0;
   stream->read(&signal);
   launchOnServerSignal = signal != 0;
   stream->read(&primaryTargetTypes);
   mBadPacket = false;
   // The loop goes on after a failed list, and one failure is enough to mark the packet bad.
   for (zphEffectDataList& list : mLists)
      if (!unpackEffectDataList(stream, list))
         mBadPacket = true;
   if (!stream->isValid())
      mBadPacket = true;
   mIdsPending = true;
}

// The packet check comes first, so ids from a broken packet are never looked up.
bool zphMagicSpellData::preload(bool server, char errorBuffer[256])
{
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphMagicSpellData::unpackData()");
      return false;
   }
   if (!Parent::preload(server, errorBuffer))
      return false;
   // The server has its pointers from script, and a second preload on a client finds nothing left
   // to resolve.
   if (server || !mIdsPending)
      return true;
   // Id 0 means no missile and skips the lookup. An unknown id is logged and leaves the missile
   // null, which the spell treats as having none.
   if (mMissileId != 0 && !Sim::findObject(mMissileId, missile))
   {
      missile = nullptr;
      Con::errorf("zphMagicSpellData::preload() -- bad datablockId: 0x%x (missile)", mMissileId);
   }
   for (U32 i = 0; i < PhraseCount; i++)
   {
      char message[96];
      // Formatted in two stages: %%x survives as %x for resolveEffectDataList to fill with the id.
      // For phrase 4 the message ends in "0x%x (linger)".
      std::snprintf(message, sizeof(message), "zphMagicSpellData::preload() -- bad datablockId: 0x%%x (%s)",
                    PhraseNames[i]);
      resolveEffectDataList(mLists[i], message);
   }
   mIdsPending = false;
   return true;
}

// Gives script the same clearing as reloadReset; fields other than the effect lists keep their
// values.
ConsoleMethod(zphMagicSpellData, reset, void, 2, 2)
{
   object->reloadReset();
}

namespace
{
/// The add-effect methods' shared body: the effect found by name or id, else the error naming
/// the method.
void addEffectByName(zphMagicSpellData* spell, U32 phrase, const char* name)
{
   zphEffectBaseData* effect = nullptr;
   // A failed lookup returns before addEffect, so this path never appends a null entry.
   if (!Sim::findObject(name, effect))
   {
      Con::errorf("zphMagicSpellData::%s() -- failed to find zphEffectWrapperData [%s].", AddFieldNames[phrase],
                  name);
      return;
   }
   spell->addEffect(phrase, effect);
}
} // namespace

// The counts 3, 3 demand exactly one script argument; argv[0] and argv[1] are the method name and
// the object, so the effect is argv[2].
ConsoleMethod(zphMagicSpellData, addCastingEffect, void, 3, 3)
{
   addEffectByName(object, zphMagicSpellDefs::CastingPhrase, argv[2]);
}

ConsoleMethod(zphMagicSpellData, addLaunchEffect, void, 3, 3)
{
   addEffectByName(object, zphMagicSpellDefs::LaunchPhrase, argv[2]);
}

ConsoleMethod(zphMagicSpellData, addDeliveryEffect, void, 3, 3)
{
   addEffectByName(object, zphMagicSpellDefs::DeliveryPhrase, argv[2]);
}

ConsoleMethod(zphMagicSpellData, addImpactEffect, void, 3, 3)
{
   addEffectByName(object, zphMagicSpellDefs::ImpactPhrase, argv[2]);
}

ConsoleMethod(zphMagicSpellData, addLingerEffect, void, 3, 3)
{
   addEffectByName(object, zphMagicSpellDefs::LingerPhrase, argv[2]);
}
