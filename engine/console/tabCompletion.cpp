#include "console/tabCompletion.h"
#include "platform/platform.h"

TabCompletion::TabCompletion(const char* currentText, S32 baseLen, bool forward)
   : mCurrent(currentText), mBaseLen(baseLen), mForward(forward),
     mAtBase(Platform::strlen(currentText) == size_t(baseLen))
{
}

void TabCompletion::offer(const char* name)
{
   if (Platform::strnicmp(name, mCurrent, size_t(mBaseLen)) != 0)
      return;
   if (mForward)
   {
      if (Platform::stricmp(name, mCurrent) > 0 && (!mBest || Platform::stricmp(name, mBest) < 0))
         mBest = name;
      return;
   }
   if ((mAtBase || Platform::stricmp(name, mCurrent) < 0) && (!mBest || Platform::stricmp(name, mBest) > 0))
      mBest = name;
}
