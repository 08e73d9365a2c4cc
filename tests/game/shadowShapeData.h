// ShadowShapeData: a static shape's datablock with the shadow levels of a walking character
// (a simple shadow from detail level 0.4 down, none below 0.01), for the window tests of
// projected shadows: the game's own static shapes keep the shape base's levels, which draw none.
#pragma once

#include "game/staticShape.h"

class ShadowShapeData : public StaticShapeData
{
   typedef StaticShapeData Parent;

public:
   ShadowShapeData();
   DECLARE_CONOBJECT(ShadowShapeData);
};
