// The transform modifier bases.
#include "zph/xm/zphXfmModifier.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "zph/zphEffectWrapper.h"

IMPLEMENT_CO_DATABLOCK(zphXM_BaseData);
ConsoleDatablockType(zphXM_BaseData)

zphXM_BaseData::zphXM_BaseData(const zphXM_BaseData& source, bool clone)
   : GameBaseData(source, clone), ignoreTimeFactor(source.ignoreTimeFactor)
{
}

void zphXM_BaseData::registerFields()
{
   Parent::registerFields();
   addField("ignoreTimeFactor", TypeBool, Offset(ignoreTimeFactor, zphXM_BaseData));
   Con::setIntVariable("$zphXfmMod::POS", POS);
   Con::setIntVariable("$zphXfmMod::ORI", ORI);
   Con::setIntVariable("$zphXfmMod::POS2", POS2);
   Con::setIntVariable("$zphXfmMod::SCALE", SCALE);
   Con::setIntVariable("$zphXfmMod::ALL_BUT_SCALE", ALL_BUT_SCALE);
   Con::setIntVariable("$zphXfmMod::ALL", ALL);
}

void zphXM_BaseData::packData(BitStream* stream)
{
   Parent::packData(stream);
   stream->write(U8(ignoreTimeFactor ? 1 : 0));
}

void zphXM_BaseData::unpackData(BitStream* stream)
{
   Parent::unpackData(stream);
   U8 flag = 0;
   stream->read(&flag);
   ignoreTimeFactor = flag != 0;
}

zphXM_Base* zphXM_BaseData::create(zphEffectWrapper*, bool)
{
   return nullptr;
}

zphXM_Base::zphXM_Base(zphXM_BaseData* dataBlock, zphEffectWrapper* wrapper)
   : mWrapper(wrapper), mDataBlock(dataBlock),
     mTimeFactor(dataBlock->ignoreTimeFactor || !wrapper ? 1.0f : wrapper->getTimeFactor())
{
}

zphXM_Base::~zphXM_Base()
{
   if (mDataBlock && mDataBlock->isTempClone())
      delete mDataBlock;
}

void zphXM_Base::start(F32) {}

void zphXM_Base::updateParams(F32 step, F32 elapsed, zphXM_Params& params)
{
   update(step, elapsed, params.position, params.orientation, params.position2, params.scale);
}

void zphXM_Base::update(F32, F32, Point3F&, MatrixF&, Point3F&, Point3F&) {}
