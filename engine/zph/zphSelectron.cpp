// The selectron datablock's place in the kit's registry.
#include "zph/zphSelectron.h"

#include "zph/zephrane.h"

zphSelectronData::~zphSelectronData()
{
   if (registered && !isTempClone())
      Zephrane::unregisterSelectronData(this);
}
