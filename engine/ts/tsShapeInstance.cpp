#include "ts/tsShapeInstance.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "sceneGraph/detailManager.h"

bool TSShapeInstance::smSkipFog = false;
bool TSShapeInstance::smFogTexture = false;
F32 TSShapeInstance::smDetailAdjust = 1.0f;
S32 TSShapeInstance::smNumSkipLoadDetails = 0;
S32 TSShapeInstance::smNumSkipRenderDetails = 0;
bool TSShapeInstance::smSkipFirstFog = false;
F32 TSShapeInstance::smScreenError = 5.0f;
bool TSShapeInstance::smUseTriangles = false;

void TSShapeInstance::init()
{
   Con::addVariable("$pref::TS::fogTexture", TypeBool, &smFogTexture);
   Con::addVariable("$pref::TS::detailAdjust", TypeF32, &smDetailAdjust);
   Con::addVariable("$pref::TS::skipLoadDLs", TypeS32, &smNumSkipLoadDetails);
   Con::addVariable("$pref::TS::skipRenderDLs", TypeS32, &smNumSkipRenderDetails);
   Con::addVariable("$pref::TS::skipFirstFog", TypeBool, &smSkipFirstFog);
   Con::addVariable("$pref::TS::screenError", TypeF32, &smScreenError);
   Con::addVariable("$pref::TS::UseTriangles", TypeBool, &smUseTriangles);
}

U32 TSDetailLevels::getPolyCount(S32 detail) const
{
   return detail >= 0 && U32(detail) < mLevels.size() ? mLevels[detail].polyCount : 0;
}

S32 TSDetailLevels::select(F32 pixelSize, F32* intraDetail) const
{
   for (U32 i = 0; i < mLevels.size(); i++)
   {
      if (pixelSize < mLevels[i].minPixelSize)
         continue;
      const F32 top = i ? mLevels[i - 1].minPixelSize : mLevels[i].minPixelSize;
      const F32 span = top - mLevels[i].minPixelSize;
      *intraDetail = span > 0 ? 1.0f - (pixelSize - mLevels[i].minPixelSize) / span : 1.0f;
      if (*intraDetail < 0.0f)
         *intraDetail = 0.0f;
      return S32(i);
   }
   *intraDetail = 0.0f;
   return -1;
}

TSShapeInstance::~TSShapeInstance()
{
   if (mDetailRecord && gDetailManager)
      gDetailManager->forgetInstance(mDetailRecord, this, nullptr);
}

TSPartInstance::~TSPartInstance()
{
   if (mDetailRecord && gDetailManager)
      gDetailManager->forgetInstance(mDetailRecord, nullptr, this);
}

S32 TSDetailState::selectCurrentDetail(F32 pixelSize)
{
   mCurrentDetail = mLevels.select(pixelSize, &mCurrentIntraDetail);
   return mCurrentDetail;
}

void TSDetailState::setCurrentDetail(S32 detail, F32 intraDetail)
{
   mCurrentDetail = detail;
   mCurrentIntraDetail = intraDetail;
}
