// zphComponentEffectData: the interface of constituent effect datablocks that are made of
// further effects (phrase effects, puppets). An effect wrapper datablock whose effect is one
// lets it add its own constraint definitions when the choreographer gathers them.
#pragma once

#include "core/vector.h"

struct zphConstraintDef;

class zphComponentEffectData
{
public:
   virtual ~zphComponentEffectData() = default;
   /// Appends the constituent effect's own constraint definitions.
   virtual void gatherConstraintDefs(Vector<zphConstraintDef>& definitions) = 0;
};
