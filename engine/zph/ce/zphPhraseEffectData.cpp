// The phrase effect datablock: fields, the addEffect field and methods, the network form.
#include "zph/ce/zphPhraseEffectData.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectGroup.h"

#include <cstdio>

// Holds the settings and the effect list of a phrase effect and moves them between script and
// network. Script appends effects through the addEffect field or method, and both end in mList. On
// the receiving side unpackData stores the list and marks its ids as unresolved, and preload turns
// them into effects, unless the packet was marked bad. Constraint definitions are gathered from
// the listed effects, with a depth limit because phrase effects can nest.
IMPLEMENT_CO_DATABLOCK(zphPhraseEffectData);
ConsoleDatablockType(zphPhraseEffectData)

namespace
{
const EnumTable::Enums MatchTypes[] = {
   {zphPhraseEffectData::MatchAny, "any"},
   {zphPhraseEffectData::MatchAll, "all"},
};
const EnumTable MatchTypeTable(2, MatchTypes);
const EnumTable::Enums MatchStates[] = {
   {zphPhraseEffectData::StateOn, "on"},
   {zphPhraseEffectData::StateOff, "off"},
   {zphPhraseEffectData::StateBoth, "both"},
};
const EnumTable MatchStateTable(3, MatchStates);
const EnumTable::Enums PhraseTypes[] = {
   {zphPhraseEffectData::Triggered, "triggered"},
   {zphPhraseEffectData::Continuous, "continuous"},
};
const EnumTable PhraseTypeTable(2, PhraseTypes);

/// Phrase effects gathering inside phrase effects (the list may name itself).
U32 sGatherDepth = 0;
} // namespace

void zphPhraseEffectData::registerFields()
{
   Parent::registerFields();
   typedef zphPhraseEffectData D;
   addField("duration", TypeF32, Offset(duration, D));
   addField("numLoops", TypeS32, Offset(numLoops, D));
   addField("triggerMask", TypeS32, Offset(triggerMask, D));
   addField("matchType", TypeEnum, Offset(matchType, D), 1, &MatchTypeTable);
   addField("matchState", TypeEnum, Offset(matchState, D), 1, &MatchStateTable);
   addField("phraseType", TypeEnum, Offset(phraseType, D), 1, &PhraseTypeTable);
   addField("ignoreChoreographerTriggers", TypeBool, Offset(ignoreChoreographerTriggers, D));
   addField("ignoreConstraintTriggers", TypeBool, Offset(ignoreConstraintTriggers, D));
   addField("ignorePlayerTriggers", TypeBool, Offset(ignorePlayerTriggers, D));
   addField("onTriggerCommand", TypeString, Offset(onTriggerCommand, D));
   // The field is only a landing place for an assignment: onFieldModified moves the value into the
   // list and empties the field.
   addField("addEffect", TypezphEffectBaseDataPtr, Offset(addEffectField, D));
   disableFieldSubstitutions("addEffect");
}

void zphPhraseEffectData::onFieldModified(const char* slotName)
{
   Parent::onFieldModified(slotName);
   // This compares pointers, so slotName has to be the interned string.
   if (slotName == StringTable->insert("addEffect"))
   {
      mList.effects.push_back(addEffectField);
      addEffectField = nullptr;
   }
}

void zphPhraseEffectData::reset()
{
   mList.effects.clear();
   mList.ids.clear();
}

void zphPhraseEffectData::reloadReset()
{
   reset();
}

void zphPhraseEffectData::clearPeerMarks()
{
   Parent::clearPeerMarks();
   // The parent's marks are cleared as well; this one belongs to onTriggerCommand and is set by
   // unpackData.
   mCommandFromPeer = false;
}

void zphPhraseEffectData::gatherConstraintDefs(Vector<zphConstraintDef>& definitions)
{
   // The counter is shared by all phrase effects, so a list that leads back to itself stops too.
   // Eight nested calls proceed; the ninth logs the error and adds nothing.
   if (sGatherDepth >= MaxGatherDepth)
   {
      Con::errorf("zphEffectVector::effects_init() -- group %s nests too deeply.", getName() ? getName() : "");
      return;
   }
   sGatherDepth++;
   collectConstraintDefs(definitions, mList.effects);
   sGatherDepth--;
}

void zphPhraseEffectData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(duration);
   // Signed values travel as their 32-bit pattern and are cast back on reading, so -1 arrives as
   // -1.
   stream->write(U32(numLoops));
   stream->write(U32(triggerMask));
   // The widths follow the enums: matchType and phraseType are 0 or 1 and fit one bit, while
   // matchState goes up to 3 and needs two. unpackData must use the same widths and order.
   stream->writeInt(U32(matchType) & 1, 1);
   stream->writeInt(U32(matchState) & 3, 2);
   stream->writeInt(U32(phraseType) & 1, 1);
   stream->writeFlag(ignoreChoreographerTriggers);
   stream->writeFlag(ignoreConstraintTriggers);
   stream->writeFlag(ignorePlayerTriggers);
   stream->writeString(onTriggerCommand, 255);
   packEffectDataList(stream, mList, isPacked() && mIdsToResolve, this, "addEffect");
}

void zphPhraseEffectData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&duration);
   U32 word = 0;
   stream->read(&word);
   numLoops = S32(word);
   word = 0;
   stream->read(&word);
   triggerMask = S32(word);
   matchType = S32(stream->readInt(1));
   matchState = S32(stream->readInt(2));
   phraseType = S32(stream->readInt(1));
   ignoreChoreographerTriggers = stream->readFlag();
   ignoreConstraintTriggers = stream->readFlag();
   ignorePlayerTriggers = stream->readFlag();
   onTriggerCommand = stream->readSTString(true);
   mCommandFromPeer = true;
   // Of the four values two bits can hold, 0 is the only one that names no state. A usable state
   // is stored, and the packet is still marked bad.
   if (matchState == 0)
   {
      matchState = StateOn;
      mBadPacket = true;
   }
   if (!unpackEffectDataList(stream, mList) || !stream->isValid())
      mBadPacket = true;
   mIdsToResolve = true;
}

bool zphPhraseEffectData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // Tested before the ids are resolved, so a list from a bad packet is never looked up.
   if (!server && mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphPhraseEffectData::unpackData()");
      return false;
   }
   if (!server && mIdsToResolve)
   {
      resolveEffectDataList(mList, "zphPhraseEffectData::preload() -- bad datablockId: 0x%x");
      // Cleared so that a later preload does not resolve the same list again.
      mIdsToResolve = false;
   }
   return true;
}

ConsoleMethod(zphPhraseEffectData, addEffect, void, 3, 3)
{
   zphEffectBaseData* effect = nullptr;
   if (!Sim::findObject(argv[2], effect))
   {
      Con::errorf("zphPhraseEffectData::addEffect() -- failed to find zphEffectWrapperData [%s].", argv[2]);
      return;
   }
   // Appends without looking for duplicates, so adding an effect twice lists it twice.
   object->addEffect(effect);
}

ConsoleMethod(zphPhraseEffectData, reset, void, 2, 2)
{
   object->reset();
}
