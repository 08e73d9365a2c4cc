// The effect group datablock: fields, the addEffect field and method, the network form.
#include "zph/zphEffectGroup.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "zph/zphConstraintMgr.h"
#include <cstdio>

// Keeps a list of effect datablocks and carries it from server to client. Script appends pointers
// to the list; packData() writes the fields and the list, and unpackData() has to read them in
// exactly the same order. A received list holds ids, which preload() turns into pointers on the
// client, so its effects are usable only after that. The list refers to its effects and does not
// delete them.
IMPLEMENT_CO_DATABLOCK(zphEffectGroupData);

zphEffectGroupData::zphEffectGroupData() = default;

// The copy shares the effect pointers with its source. The expanding mark, the addEffect field and
// the bad-packet mark are not copied and begin at their defaults.
zphEffectGroupData::zphEffectGroupData(const zphEffectGroupData& source, bool clone)
   : zphEffectBaseData(source, clone), groupEnabled(source.groupEnabled), count(source.count),
     indexOffset(source.indexOffset), assignIndices(source.assignIndices), delay(source.delay),
     lifetime(source.lifetime), fadeInTime(source.fadeInTime), fadeOutTime(source.fadeOutTime), mList(source.mList),
     mIdsToResolve(source.mIdsToResolve)
{
}

void zphEffectGroupData::registerFields()
{
   Parent::registerFields();
   typedef zphEffectGroupData D;
   addField("groupEnabled", TypeBool, Offset(groupEnabled, D));
   addField("count", TypeS32, Offset(count, D));
   addField("indexOffset", TypeS8, Offset(indexOffset, D));
   addField("assignIndices", TypeBool, Offset(assignIndices, D));
   addField("delay", TypeF32, Offset(delay, D));
   addField("lifetime", TypeF32, Offset(lifetime, D));
   addField("fadeInTime", TypeF32, Offset(fadeInTime, D));
   addField("fadeOutTime", TypeF32, Offset(fadeOutTime, D));
   addField("addEffect", TypezphEffectBaseDataPtr, Offset(addEffectField, D));
   disableFieldSubstitutions("addEffect");
}

void zphEffectGroupData::onFieldModified(const char* slotName)
{
   Parent::onFieldModified(slotName);
   // Names are compared as interned pointers, so slotName has to come from the string table.
   // Assigning null appends nothing; assigning one datablock twice appends it twice.
   if (addEffectField && slotName == StringTable->insert("addEffect"))
   {
      mList.effects.push_back(addEffectField);
      addEffectField = nullptr;
   }
}

// Both vectors are emptied together because resolveEffectDataList() pairs effects and ids by
// position.
void zphEffectGroupData::reset()
{
   mList.effects.clear();
   mList.ids.clear();
}

void zphEffectGroupData::gatherConstraintDefs(Vector<zphConstraintDef>& definitions)
{
   // A group met again inside itself adds nothing more: the ring is refused where it is
   // expanded, with its error.
   if (expanding)
      return;
   // The effect vector uses the same mark, so it has to be down again on return: a group left
   // marked would add no definitions next time and would be refused when expanded.
   expanding = true;
   collectConstraintDefs(definitions, mList.effects);
   expanding = false;
}

void zphEffectGroupData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeFlag(groupEnabled);
   stream->write(count);
   // The offset travels as a raw byte: -1 is written as 255, and S8() in unpackData() makes it -1
   // again.
   stream->write(U8(indexOffset));
   stream->writeFlag(assignIndices);
   stream->write(delay);
   stream->write(lifetime);
   stream->write(fadeInTime);
   stream->write(fadeOutTime);
   packEffectDataList(stream, mList, isPacked() && mIdsToResolve, this, "addEffect");
}

void zphEffectGroupData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   groupEnabled = stream->readFlag();
   stream->read(&count);
   U8 offset = 0;
   stream->read(&offset);
   indexOffset = S8(offset);
   assignIndices = stream->readFlag();
   stream->read(&delay);
   stream->read(&lifetime);
   stream->read(&fadeInTime);
   stream->read(&fadeOutTime);
   // This method returns nothing, so a bad list is only marked here and preload() reports it.
   if (!unpackEffectDataList(stream, mList) || !stream->isValid())
      mBadPacket = true;
   mIdsToResolve = true;
}

void resolveEffectDataList(zphEffectDataList& list, const char* message)
{
   for (U32 i = 0; i < list.effects.size(); i++)
   {
      // Entries keep their positions. With ids 12 and 0 for three entries, the first is looked up,
      // while the second (id 0) and the third (no id) stay null without a message.
      list.effects[i] = nullptr;
      const SimObjectId id = i < list.ids.size() ? list.ids[i] : 0;
      if (id && !Sim::findObject(id, list.effects[i]))
         Con::errorf(message, id);
   }
}

bool zphEffectGroupData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphEffectGroupData::unpackData()");
      return false;
   }
   // An id that finds nothing does not fail the preload: its entry stays null and the effect
   // vector skips it.
   if (!server && mIdsToResolve)
   {
      resolveEffectDataList(mList, "zphEffectGroupData::preload() -- bad datablockId: 0x%x");
      mIdsToResolve = false;
   }
   return true;
}

ConsoleMethod(zphEffectGroupData, addEffect, void, 3, 3)
{
   // The typed lookup also fails for an existing object that is not an effect wrapper, such as
   // another group; groups are nested through the addEffect field.
   zphEffectWrapperData* effect = nullptr;
   if (!Sim::findObject(argv[2], effect))
   {
      Con::errorf("zphEffectGroupData::addEffect() -- failed to find zphEffectWrapperData [%s].", argv[2]);
      return;
   }
   object->addEffect(effect);
}

ConsoleMethod(zphEffectGroupData, reset, void, 2, 2)
{
   object->reset();
}
