// The effect base datablock and the base answers of a running effect.
#include "zph/zphEffectWrapper.h"

#include "zph/zphConstraint.h"

IMPLEMENT_CO_DATABLOCK(zphEffectBaseData);
IMPLEMENT_CONOBJECT(zphEffectWrapper);
ConsoleDatablockType(zphEffectBaseData)

void zphEffectBaseData::gatherConstraintDefs(Vector<zphConstraintDef>&) {}

Point3F zphEffectWrapper::getUpdatedPosition()
{
   return mUpdatedPosition;
}

TSShape* zphEffectWrapper::getTSShape()
{
   return nullptr;
}

TSShapeInstance* zphEffectWrapper::getTSShapeInstance()
{
   return nullptr;
}

U32 zphEffectWrapper::setAnimClip(const char*, F32, F32, F32, bool)
{
   return 0;
}

void zphEffectWrapper::resetAnimation(U32, bool) {}

F32 zphEffectWrapper::getAnimClipDuration(const char*)
{
   return 0.0f;
}
