// The effectron datablock: its fields, effect list, network form and script methods.
#include "zph/zphEffectron.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectGroup.h"
#include "zph/zphEffectWrapper.h"
#include <cstdio>

// Holds the effectron's duration, loop count and effect list, and carries them from server to
// client. Effects are added by script through the addEffect field or method. On a client,
// unpackData leaves ids in the list and preload turns them into datablocks, so the effects are
// usable only after preload has succeeded.
IMPLEMENT_CO_DATABLOCK(zphEffectronData);

// The copy gets its own list, but the entries point to the same effect datablocks as the source's.
zphEffectronData::zphEffectronData(const zphEffectronData& source, bool clone)
   : zphChoreographerData(source, clone), duration(source.duration), numLoops(source.numLoops), mList(source.mList),
     mIdsToResolve(source.mIdsToResolve)
{
}

void zphEffectronData::registerFields()
{
   Parent::registerFields();
   addField("duration", TypeF32, Offset(duration, zphEffectronData));
   addField("numLoops", TypeS32, Offset(numLoops, zphEffectronData));
   addField("addEffect", TypezphEffectBaseDataPtr, Offset(addEffectField, zphEffectronData));
   disableFieldSubstitutions("addEffect");
}

void zphEffectronData::onFieldModified(const char* slotName)
{
   Parent::onFieldModified(slotName);
   // The field works as a command: each assignment appends to the list and clears the field, so
   // repeated assignments collect effects. The pointer comparison relies on slotName being an
   // interned string.
   if (addEffectField && slotName == StringTable->insert("addEffect"))
   {
      mList.effects.push_back(addEffectField);
      addEffectField = nullptr;
   }
}

void zphEffectronData::reset()
{
   mList.effects.clear();
   mList.ids.clear();
}

void zphEffectronData::gatherConstraintDefs(Vector<zphConstraintDef>& definitions)
{
   collectConstraintDefs(definitions, mList.effects);
}

void zphEffectronData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(duration);
   stream->write(numLoops);
   packEffectDataList(stream, mList, isPacked() && mIdsToResolve, this, "addEffect");
}

void zphEffectronData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&duration);
   stream->read(&numLoops);
   // A failure can't be returned from here, so it is remembered and preload refuses the datablock.
   if (!unpackEffectDataList(stream, mList) || !stream->isValid())
      mBadPacket = true;
   mIdsToResolve = true;
}

bool zphEffectronData::preload(bool server, char errorBuffer[256])
{
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphEffectronData::unpackData()");
      return false;
   }
   if (!Parent::preload(server, errorBuffer))
      return false;
   // The server's list already holds pointers. Clearing the flag keeps a second preload from
   // resolving the list again.
   if (!server && mIdsToResolve)
   {
      resolveEffectDataList(mList, "zphEffectronData::preload() -- bad datablockId: 0x%x");
      mIdsToResolve = false;
   }
   return true;
}

ConsoleMethod(zphEffectronData, addEffect, void, 3, 3)
{
   // A failed lookup returns before the list is touched, so no null entry gets in this way.
   zphEffectBaseData* effect = nullptr;
   if (!Sim::findObject(argv[2], effect))
   {
      Con::errorf("zphEffectronData::addEffect() -- failed to find zphEffectWrapperData [%s].", argv[2]);
      return;
   }
   object->addEffect(effect);
}

ConsoleMethod(zphEffectronData, reset, void, 2, 2)
{
   // Empties only the effect list; duration and numLoops keep their values.
   object->reset();
}
