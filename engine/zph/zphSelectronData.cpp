// The selectron datablock: its fields, the three effect lists, the network form, the client's
// preload that lists it with the kit, and its place in that list.
#include "zph/zphSelectron.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/typeValidators.h"
#include "core/bitStream.h"
#include "zph/zephrane.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectGroup.h"
#include "zph/zphEffectWrapper.h"
#include <cstdio>

IMPLEMENT_CO_DATABLOCK(zphSelectronData);
ConsoleDatablockType(zphSelectronData)

namespace
{
// Both name tables are indexed by Phrase, so their order has to follow the enum: main, select,
// deselect. ListNames only fills in the preload message, while AddFieldNames gives the script
// field names and is also handed to packEffectDataList.
const char* const ListNames[zphSelectronData::PhraseCount] = {"main", "select", "deselect"};
const char* const AddFieldNames[zphSelectronData::PhraseCount] = {"addMainEffect", "addSelectEffect",
                                                                  "addDeselectEffect"};

/// The validator of one add-effect field: appends what the scratch slot holds to its list and
/// clears the slot, so the field reads back "" and may be assigned again.
class AddEffectValidator : public TypeValidator
{
public:
   explicit AddEffectValidator(U32 phrase) : mPhrase(phrase) {}
   void validateType(SimObject* object, void* typePtr) override
   {
      zphEffectBaseData*& slot = *static_cast<zphEffectBaseData**>(typePtr);
      // The cast holds because registerFields attaches this validator only to fields of
      // zphSelectronData.
      static_cast<zphSelectronData*>(object)->addEffect(mPhrase, slot);
      slot = nullptr;
   }

private:
   U32 mPhrase;
};

// One static element per list: the three fields share a single slot, so only the validator's own
// phrase tells them apart. The elements must outlive registerFields, which passes their addresses
// to addValidatedField.
AddEffectValidator sAddEffect[zphSelectronData::PhraseCount] = {
   AddEffectValidator(zphSelectronData::MainPhrase), AddEffectValidator(zphSelectronData::SelectPhrase),
   AddEffectValidator(zphSelectronData::DeselectPhrase)};
} // namespace

// Leaves registered false and addEffectSlot null in the copy. The copy is therefore not taken for
// a listed datablock, and no half-finished field assignment comes along with it.
zphSelectronData::zphSelectronData(const zphSelectronData& source, bool clone)
   : zphChoreographerData(source, clone), mainDur(source.mainDur), selectDur(source.selectDur),
     deselectDur(source.deselectDur), mainRepeats(source.mainRepeats), selectRepeats(source.selectRepeats),
     deselectRepeats(source.deselectRepeats), selectionTypeStyle(source.selectionTypeStyle),
     selectionTypeMask(source.selectionTypeMask), mIdsPending(source.mIdsPending), mBadPacket(source.mBadPacket)
{
   for (U32 i = 0; i < PhraseCount; i++)
      mLists[i] = source.mLists[i];
}

zphSelectronData::~zphSelectronData()
{
   // Only a client preload sets registered, so a datablock that never got that far has no list
   // entry to remove.
   if (registered && !isTempClone())
      Zephrane::unregisterSelectronData(this);
}

void zphSelectronData::registerFields()
{
   Parent::registerFields();
   addField("mainDur", TypeF32, Offset(mainDur, zphSelectronData));
   addField("selectDur", TypeF32, Offset(selectDur, zphSelectronData));
   addField("deselectDur", TypeF32, Offset(deselectDur, zphSelectronData));
   addField("mainRepeats", TypeS32, Offset(mainRepeats, zphSelectronData));
   addField("selectRepeats", TypeS32, Offset(selectRepeats, zphSelectronData));
   addField("deselectRepeats", TypeS32, Offset(deselectRepeats, zphSelectronData));
   addField("selectionTypeMask", TypeS32, Offset(selectionTypeMask, zphSelectronData));
   addField("selectionTypeStyle", TypeS8, Offset(selectionTypeStyle, zphSelectronData));
   for (U32 i = 0; i < PhraseCount; i++)
   {
      // Each assignment passes through the shared slot and is appended, so assigning addMainEffect
      // twice leaves two effects in the main list, in script order.
      addValidatedField(AddFieldNames[i], TypezphEffectBaseDataPtr, Offset(addEffectSlot, zphSelectronData),
                        &sAddEffect[i]);
      // These fields append and then read back empty. They hold no lasting value that a
      // substitution could replace.
      disableFieldSubstitutions(AddFieldNames[i]);
   }
   // Second names for the three repeat members. Setting mainRepeats to 2 and then numMainLoops to
   // 5 leaves 5, since both write the same storage.
   addField("numMainLoops", TypeS32, Offset(mainRepeats, zphSelectronData));
   addField("numSelectLoops", TypeS32, Offset(selectRepeats, zphSelectronData));
   addField("numDeselectLoops", TypeS32, Offset(deselectRepeats, zphSelectronData));
}

// Empties the pointers and the received ids together, so add-effect fields assigned afterwards
// build fresh lists instead of extending the old ones. Durations, repeats and the selection keys
// keep their values.
void zphSelectronData::reloadReset()
{
   for (zphEffectDataList& list : mLists)
   {
      list.effects.clear();
      list.ids.clear();
   }
}

void zphSelectronData::gatherConstraintDefs(Vector<zphConstraintDef>& definitions)
{
   for (const zphEffectDataList& list : mLists)
      collectConstraintDefs(definitions, list.effects);
}

// The order and width of these writes must match unpackData exactly, because the stream carries no
// field names.
void zphSelectronData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(mainDur);
   stream->write(selectDur);
   stream->write(deselectDur);
   stream->write(mainRepeats);
   stream->write(selectRepeats);
   stream->write(deselectRepeats);
   stream->write(selectionTypeStyle);
   stream->write(selectionTypeMask);
   // mIdsPending stays true from unpackData until a client preload resolves the ids. In that
   // interval the lists are known by id, and packEffectDataList is told so.
   const bool asReceived = isPacked() && mIdsPending;
   for (U32 i = 0; i < PhraseCount; i++)
      packEffectDataList(stream, mLists[i], asReceived, this, AddFieldNames[i]);
}

void zphSelectronData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   stream->read(&mainDur);
   stream->read(&selectDur);
   stream->read(&deselectDur);
   stream->read(&mainRepeats);
   stream->read(&selectRepeats);
   stream->read(&deselectRepeats);
   stream->read(&selectionTypeStyle);
   stream->read(&selectionTypeMask);
   // Cleared first so that an earlier failure does not outlast a good packet. One failed list or
   // an overrun stream marks the whole datablock bad, and preload reports it, since this method
   // has no result to return.
   mBadPacket = false;
   for (zphEffectDataList& list : mLists)
      if (!unpackEffectDataList(stream, list))
         mBadPacket = true;
   if (!stream->isValid())
      mBadPacket = true;
   mIdsPending = true;
}

bool zphSelectronData::preload(bool server, char errorBuffer[256])
{
   if (mBadPacket)
   {
      std::snprintf(errorBuffer, 256, "Invalid packet zphSelectronData::unpackData()");
      return false;
   }
   if (!Parent::preload(server, errorBuffer))
      return false;
   // A server stops here: it neither resolves ids nor lists the datablock with the kit.
   if (server)
      return true;
   if (mIdsPending)
   {
      // The spell datablock's text, as the kit has always printed it for these lists too.
      for (U32 i = 0; i < PhraseCount; i++)
      {
         char message[96];
         // The doubled percent sign survives this call as a single one. For the first list the
         // message ends in "0x%x (main)", still a format with a place for the id.
         std::snprintf(message, sizeof(message), "zphMagicSpellData::preload() -- bad datablockId: 0x%%x (%s)",
                       ListNames[i]);
         resolveEffectDataList(mLists[i], message);
      }
      mIdsPending = false;
   }
   // The flag keeps a repeated preload from listing the datablock twice, and the destructor reads
   // it to know whether there is an entry to remove.
   if (!registered)
   {
      Zephrane::registerSelectronData(this);
      registered = true;
   }
   return true;
}

ConsoleMethod(zphSelectronData, reset, void, 2, 2)
{
   object->reloadReset();
}
