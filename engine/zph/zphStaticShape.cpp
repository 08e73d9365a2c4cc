// The kit's static shape datablock (fields, wire) and the shape (sequence, ambient colour,
// visibility, the ghost's report).
#include "zph/zphStaticShape.h"

#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "zph/zphWire.h"

IMPLEMENT_CO_DATABLOCK(zphStaticShapeData);
ConsoleDatablockType(zphStaticShapeData)
IMPLEMENT_CO_NETOBJECT(zphStaticShape);

// An unset sequence is the string table's empty entry, not null, so packData has a string to write
// and the name[0] test in onNewDataBlock takes it for no sequence.
zphStaticShapeData::zphStaticShapeData() : sequence(StringTable->insert("")) {}

// Each field of this class has to be listed here by hand: one left out would fall back to its
// default in the copy, and the effect would show something other than its datablock says.
zphStaticShapeData::zphStaticShapeData(const zphStaticShapeData& other, bool clone)
   : StaticShapeData(other, clone), sequence(other.sequence), ignoreSceneAmbient(other.ignoreSceneAmbient),
     useCustomSceneAmbient(other.useCustomSceneAmbient), customSceneAmbient(other.customSceneAmbient),
     doSpawn(other.doSpawn)
{
}

void zphStaticShapeData::registerFields()
{
   Parent::registerFields();
   addField("sequence", TypeFilename, Offset(sequence, zphStaticShapeData));
   addField("ignoreSceneAmbient", TypeBool, Offset(ignoreSceneAmbient, zphStaticShapeData));
   addField("useCustomSceneAmbient", TypeBool, Offset(useCustomSceneAmbient, zphStaticShapeData));
   addField("customSceneAmbient", TypeColorF, Offset(customSceneAmbient, zphStaticShapeData));
   addField("doSpawn", TypeBool, Offset(doSpawn, zphStaticShapeData));
}

// unpackData reads in exactly this order. A field added, moved or dropped here needs the same
// change there, or everything behind it in the stream is misread.
void zphStaticShapeData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->writeString(sequence);
   stream->writeFlag(ignoreSceneAmbient);
   if (stream->writeFlag(useCustomSceneAmbient))
      zphWriteColour(stream, customSceneAmbient);
   stream->writeFlag(doSpawn);
}

void zphStaticShapeData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   char text[BitStream::StringBufferSize];
   stream->readString(text);
   // The text lives in a local buffer, so the field takes the string table's entry, which outlives
   // this call.
   sequence = StringTable->insert(text);
   ignoreSceneAmbient = stream->readFlag();
   useCustomSceneAmbient = stream->readFlag();
   if (useCustomSceneAmbient)
      customSceneAmbient = zphReadColour(stream);
   doSpawn = stream->readFlag();
}

// ---- Shape --------------------------------------------------------------------------------------

zphStaticShape::~zphStaticShape()
{
   // Only a temporary clone is deleted; an ordinary datablock is shared with other shapes and
   // stays.
   GameBaseData* data = getDataBlock();
   if (data && data->isTempClone())
      delete data;
}

void zphStaticShape::setGhostConstraintSource(U32 choreographerId, StringTableEntry name)
{
   mGhostSource.choreographerId = choreographerId;
   mGhostSource.name = name ? name : StringTable->insert("");
}

bool zphStaticShape::onNewDataBlock(GameBaseData* dataBlock)
{
   // The type is tested first, so a foreign datablock is refused before the parent takes anything
   // from it.
   if (!dynamic_cast<StaticShapeData*>(dataBlock) || !Parent::onNewDataBlock(dataBlock))
      return false;
   // Null for a plain StaticShapeData; getLightingAmbientColor chooses its branch by this pointer
   // as well.
   mKitData = dynamic_cast<zphStaticShapeData*>(dataBlock);
   TSShapeInstance* instance = getShapeInstance();
   // Without a shape instance there is no thread to set, but the datablock itself has been
   // accepted.
   if (!instance)
      return true;
   const char* name = nullptr;
   // The server's own copy plays nothing with a kit datablock, and a ghost gets no name from a
   // plain one.
   if (mKitData)
      name = isGhost() ? mKitData->sequence : nullptr;
   else if (isServerObject())
      name = dataBlock->getDataField(StringTable->insert("sequence"), nullptr);
   if (name && name[0])
   {
      const S32 index = instance->getShape()->findSequenceByName(name);
      // A name the shape doesn't have leaves thread 0 as the parent set it up.
      if (index >= 0)
         setThreadSequence(0, index, true);
   }
   return true;
}

bool zphStaticShape::getLightingAmbientColor(ColorF* color)
{
   if (mKitData)
   {
      // Tested first, so it wins when both ambient flags are set.
      if (mKitData->ignoreSceneAmbient)
         return false;
      if (mKitData->useCustomSceneAmbient)
      {
         mAmbientCache.dirty = false;
         *color = mKitData->customSceneAmbient;
         return true;
      }
      return Parent::getLightingAmbientColor(color);
   }
   // Cleared before the parent runs, since the parent's answer depends on the cache.
   mAmbientCache.dirty = false;
   return Parent::getLightingAmbientColor(color);
}

bool zphStaticShape::submitRenderImage(SceneState* state, U32 traversalKey, U32 startZone, bool modifyBaseZoneState)
{
   return mVisible && Parent::submitRenderImage(state, traversalKey, startZone, modifyBaseZoneState);
}

void zphStaticShape::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
   mGhostSource.report(this);
}

U32 zphStaticShape::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // Written on every update, not just the initial one, because unpackUpdate reads it every time;
   // the flag only says whether this is the initial update.
   mGhostSource.pack(stream, (mask & InitialUpdateMask) != 0);
   return retMask;
}

void zphStaticShape::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   mGhostSource.unpack(stream);
}
