/*
 * Registers the datablock with the console and sets its two shadow level defaults.
 */
#include "shadowShapeData.h"

IMPLEMENT_CO_DATABLOCK(ShadowShapeData);

ShadowShapeData::ShadowShapeData()
{
   shadowFactor1 = 0.4f;
   shadowFactor2 = 0.01f;
}
