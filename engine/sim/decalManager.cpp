// Decals: the datablock and the client's decal manager.
#include "sim/decalManager.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "math/mMathFn.h"
#include "platform/platform.h"

IMPLEMENT_CO_DATABLOCK(DecalData);
IMPLEMENT_CONOBJECT(DecalManager);
ConsoleDatablockType(DecalData)

DecalManager* gDecalManager = nullptr;

namespace
{
bool sDecalsOn = true;
S32 sMaxNumDecals = 256;
S32 sDecalTimeout = 5000; // ms
F32 sDecalOffset = 0.016f;

/// Normalised, unless too short to have a direction.
Point3F normalised(const Point3F& v)
{
   const F32 length = v.len();
   return length > 0.0001f ? v / length : v;
}
} // namespace

Box3F decalManagerBox()
{
   const F32 extent = 10000000.0f;
   return Box3F(Point3F(-extent, -extent, -extent), Point3F(extent, extent, extent));
}

DecalData::DecalData() : lifeSpan(sDecalTimeout) {}

void DecalData::registerFields()
{
   Parent::registerFields();
   addField("sizeX", TypeF32, Offset(sizeX, DecalData));
   addField("sizeY", TypeF32, Offset(sizeY, DecalData));
   addField("LifeSpan", TypeS32, Offset(lifeSpan, DecalData));
}

DecalManager::DecalManager()
{
   mTypeMask |= DecalManagerObjectType;
   mObjectBox = decalManagerBox();
   mWorldBox = mObjectBox;
}

DecalManager::~DecalManager() = default;

void DecalManager::registerFields()
{
   Parent::registerFields();
   Con::addVariable("$pref::decalsOn", TypeBool, &sDecalsOn);
   Con::addVariable("$pref::Decal::maxNumDecals", TypeS32, &sMaxNumDecals);
   Con::addVariable("$pref::Decal::decalTimeout", TypeS32, &sDecalTimeout);
   Con::addVariable("$pref::Decal::decalOffset", TypeF32, &sDecalOffset);
}

void DecalManager::dropSoonestDecal()
{
   const U32 now = Platform::getVirtualMilliseconds();
   U32 soonest = 0;
   S32 least = 0;
   for (U32 i = 0; i < mDecals.size(); i++)
   {
      const DecalRecord& decal = mDecals[i];
      // Signed, so that a decal past its life counts as the soonest.
      const S32 left = S32(U32(decal.dataBlock->lifeSpan) + decal.creationTime - now);
      if (i == 0 || left < least)
      {
         least = left;
         soonest = i;
      }
   }
   mDecals[soonest] = mDecals.last();
   mDecals.pop_back();
}

void DecalManager::addDecal(const Point3F& position, const Point3F& normal, DecalData* dataBlock)
{
   if (sMaxNumDecals <= 0 || !dataBlock)
      return;
   if (!mDecals.empty() && mDecals.size() >= U32(sMaxNumDecals))
      dropSoonestDecal();
   DecalRecord decal;
   decal.dataBlock = dataBlock;
   decal.creationTime = Platform::getVirtualMilliseconds();
   // The side axis lies in the surface, across the world's up (or its y for a flat surface).
   Point3F side = mFabs(normal.z) > 0.9f ? Point3F(-normal.z, 0.0f, normal.x) : Point3F(normal.y, -normal.x, 0.0f);
   Point3F second = mCross(side, normal);
   const Point3F center = position + normalised(normal) * sDecalOffset;
   side = normalised(side) * dataBlock->sizeX;
   second = normalised(second) * dataBlock->sizeY;
   decal.corners[0] = center + side + second;
   decal.corners[1] = center + side - second;
   decal.corners[2] = center - side - second;
   decal.corners[3] = center - side + second;
   mDecals.push_back(decal);
}
