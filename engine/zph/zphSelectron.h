// zphSelectronData: the datablock of a selectron, the client-only performance that marks the
// object or point a player selects. What the kit's registry needs of it: the selection style
// and the object kinds it applies to, and whether it is in the kit's list (a client lists it
// once, at its first preload; a listed datablock that is no per-instance copy leaves the list
// when it is destroyed). Its phrases, durations and effect lists belong to the selectron.
#pragma once

#include "zph/zphChoreographer.h"

class zphSelectronData : public zphChoreographerData
{
   typedef zphChoreographerData Parent;

public:
   zphSelectronData() = default;
   ~zphSelectronData() override;

   bool registered = false;     ///< in the kit's selectron datablock list
   U8 selectionTypeStyle = 0;   ///< the style number a selection asks for
   S32 selectionTypeMask = 0;   ///< type mask bits of the objects it applies to; 0 for no object
};
