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

// ---- Keeping and ageing -------------------------------------------------------------------------

void DecalList::dropSoonest()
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

DecalRecord* DecalList::add(DecalData* dataBlock, S32 maxCount)
{
   if (maxCount <= 0 || !dataBlock)
      return nullptr;
   if (!mDecals.empty() && mDecals.size() >= U32(maxCount))
      dropSoonest();
   DecalRecord decal;
   decal.dataBlock = dataBlock;
   decal.creationTime = Platform::getVirtualMilliseconds();
   mDecals.push_back(decal);
   return &mDecals.last();
}

void DecalList::age(const SceneState* state, U32 traversalKey)
{
   if (state == mAgedState && traversalKey == mAgedKey)
      return;
   mAgedState = state;
   mAgedKey = traversalKey;
   const U32 now = Platform::getVirtualMilliseconds();
   for (S32 i = S32(mDecals.size()) - 1; i >= 0; i--)
   {
      DecalRecord& decal = mDecals[i];
      const U32 age = now - decal.creationTime;
      const U32 life = U32(decal.dataBlock->lifeSpan);
      if (age > life)
      {
         mDecals.erase(U32(i));
         continue;
      }
      const U32 solid = life / 4 * 3 + life % 4 * 3 / 4; // 3 life / 4 without overflow
      const U32 fade = life / 4;
      // A life of under 4 ms has no fade to speak of: past its solid part it is clear.
      decal.alpha = age <= solid ? 1.0f : fade == 0 ? 0.0f : 1.0f - F32(age - solid) / F32(fade);
   }
}

// ---- Placement ------------------------------------------------------------------------------------

namespace
{
/// Corners 0 to 3 around the centre: + side + second, + side - second, - side - second,
/// - side + second.
void setCorners(DecalRecord& decal, const Point3F& center, const Point3F& side, const Point3F& second)
{
   decal.corners[0] = center + side + second;
   decal.corners[1] = center + side - second;
   decal.corners[2] = center - side - second;
   decal.corners[3] = center - side + second;
}

/// Normalised by the math kernels, then scaled component by component and by the size.
Point3F scaledAxis(Point3F axis, const Point3F& scale, F32 size)
{
   axis.normalize();
   axis.convolve(scale);
   return axis * size;
}
} // namespace

bool canOrientDecal(const Point3F& up, const Point3F& normal)
{
   return mDot(up, normal) < 0.98f;
}

void placeOrientedDecal(DecalRecord& decal, const Point3F& position, const Point3F& up, const Point3F& normal,
                        const Point3F& scale, F32 offset)
{
   const Point3F side = mCross(up, normal);
   const Point3F second = mCross(normal, side);
   Point3F lift = normal;
   lift.normalize();
   setCorners(decal, position + lift * offset, scaledAxis(side, scale, decal.dataBlock->sizeX),
              scaledAxis(second, scale, decal.dataBlock->sizeY));
}

// ---- The manager ----------------------------------------------------------------------------------

void DecalManager::addDecal(const Point3F& position, const Point3F& normal, DecalData* dataBlock)
{
   DecalRecord* decal = mDecals.add(dataBlock, sMaxNumDecals);
   if (!decal)
      return;
   // The side axis lies in the surface, across the world's up (or its y for a flat surface).
   Point3F side = mFabs(normal.z) > 0.9f ? Point3F(-normal.z, 0.0f, normal.x) : Point3F(normal.y, -normal.x, 0.0f);
   Point3F second = mCross(side, normal);
   const Point3F center = position + normalised(normal) * sDecalOffset;
   side = normalised(side) * dataBlock->sizeX;
   second = normalised(second) * dataBlock->sizeY;
   setCorners(*decal, center, side, second);
}

bool DecalManager::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   if (sDecalsOn)
      mDecals.age(state, traversalKey);
   return false;
}
