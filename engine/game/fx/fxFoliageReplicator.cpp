// fxFoliageReplicator: the fields, adding and removal, the settings' update, the client's
// replication and the culling quad tree it builds.
#include "game/fx/fxFoliageReplicator.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/fx/fxWire.h"
#include "game/ghostPoint.h"
#include "math/mMathFn.h"
#include "math/mathUtils.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/missionEditor.h"
#include "sim/objectTypes.h"
#include "sim/netConnection.h"
#include <cinttypes>
#include <cmath>

// Keeps foliage settings on a server object, sends them to its ghosts, and lets each client ghost
// grow billboards from them. Settings arrive in unpackUpdate, but nothing grows until the started
// flag is set, by StartFoliageReplication or by onAdd while the mission editor is active.
// replicateFoliage then clears the old result, checks the settings, seeds the generator, places
// the billboards, gives them sway and light phases, and sorts them into a quad tree. The tree's
// nodes point into the billboard list, so the two are dropped together and the tree is built once
// the list is final.
IMPLEMENT_CO_NETOBJECT(fxFoliageReplicator);

namespace
{
const char* const InvalidUpdate = "Invalid packet fxFoliageReplicator::unpackUpdate()";

/// The set every replicator joins; null when script deleted it (or named something else so).
SimSet* foliageSet()
{
   return dynamic_cast<SimSet*>(Sim::findObject("fxFoliageSet"));
}
} // namespace

fxFoliageReplicator::fxFoliageReplicator()
   : mSeed(MRandom::scriptGenerator().randI() % 1000000001), mFoliageFile(StringTable->insert(""))
{
   mTypeMask |= StaticObjectType | StaticTSObjectType | StaticRenderedObjectType;
   mNetFlags |= Ghostable | ScopeAlways;
}

fxFoliageReplicator::~fxFoliageReplicator()
{
   // An object that went through onRemove has nothing left to free here, and clearing empty lists
   // a second time does no harm.
   clearFoliage();
   mFoliageTexture.unlock();
}

void fxFoliageReplicator::registerFields()
{
   // The fields below write straight into the members and set no mask bit, so changing one does
   // not by itself send it to clients; afterInspectorApply does that for edits made in the
   // inspector.
   Parent::registerFields();
   addGroup("Debugging");
   addField("UseDebugInfo", TypeBool, Offset(mUseDebugInfo, fxFoliageReplicator));
   addField("DebugBoxHeight", TypeF32, Offset(mDebugBoxHeight, fxFoliageReplicator));
   addField("HideFoliage", TypeBool, Offset(mHideFoliage, fxFoliageReplicator));
   addField("ShowPlacementArea", TypeBool, Offset(mShowPlacementArea, fxFoliageReplicator));
   addField("PlacementAreaHeight", TypeS32, Offset(mPlacementAreaHeight, fxFoliageReplicator));
   addField("PlacementColour", TypeColorF, Offset(mPlacementColour, fxFoliageReplicator));
   endGroup("Debugging");
   addGroup("Media");
   addField("Seed", TypeS32, Offset(mSeed, fxFoliageReplicator));
   addField("FoliageFile", TypeFilename, Offset(mFoliageFile, fxFoliageReplicator));
   addField("FoliageCount", TypeS32, Offset(mFoliageCount, fxFoliageReplicator));
   addField("FoliageRetries", TypeS32, Offset(mFoliageRetries, fxFoliageReplicator));
   endGroup("Media");
   addGroup("Area");
   addField("InnerRadiusX", TypeS32, Offset(mInnerRadiusX, fxFoliageReplicator));
   addField("InnerRadiusY", TypeS32, Offset(mInnerRadiusY, fxFoliageReplicator));
   addField("OuterRadiusX", TypeS32, Offset(mOuterRadiusX, fxFoliageReplicator));
   addField("OuterRadiusY", TypeS32, Offset(mOuterRadiusY, fxFoliageReplicator));
   endGroup("Area");
   addGroup("Dimensions");
   addField("MinWidth", TypeF32, Offset(mMinWidth, fxFoliageReplicator));
   addField("MaxWidth", TypeF32, Offset(mMaxWidth, fxFoliageReplicator));
   addField("MinHeight", TypeF32, Offset(mMinHeight, fxFoliageReplicator));
   addField("MaxHeight", TypeF32, Offset(mMaxHeight, fxFoliageReplicator));
   addField("FixAspectRatio", TypeBool, Offset(mFixAspectRatio, fxFoliageReplicator));
   addField("FixSizeToMax", TypeBool, Offset(mFixSizeToMax, fxFoliageReplicator));
   addField("OffsetZ", TypeF32, Offset(mOffsetZ, fxFoliageReplicator));
   addField("RandomFlip", TypeBool, Offset(mRandomFlip, fxFoliageReplicator));
   endGroup("Dimensions");
   addGroup("Culling");
   addField("UseCulling", TypeBool, Offset(mUseCulling, fxFoliageReplicator));
   addField("CullResolution", TypeS32, Offset(mCullResolution, fxFoliageReplicator));
   addField("ViewDistance", TypeF32, Offset(mViewDistance, fxFoliageReplicator));
   addField("ViewClosest", TypeF32, Offset(mViewClosest, fxFoliageReplicator));
   addField("FadeInRegion", TypeF32, Offset(mFadeInRegion, fxFoliageReplicator));
   addField("FadeOutRegion", TypeF32, Offset(mFadeOutRegion, fxFoliageReplicator));
   addField("AlphaCutoff", TypeF32, Offset(mAlphaCutoff, fxFoliageReplicator));
   addField("GroundAlpha", TypeF32, Offset(mGroundAlpha, fxFoliageReplicator));
   endGroup("Culling");
   addGroup("Animation");
   addField("SwayOn", TypeBool, Offset(mSwayOn, fxFoliageReplicator));
   addField("SwaySync", TypeBool, Offset(mSwaySync, fxFoliageReplicator));
   addField("SwayMagSide", TypeF32, Offset(mSwayMagSide, fxFoliageReplicator));
   addField("SwayMagFront", TypeF32, Offset(mSwayMagFront, fxFoliageReplicator));
   addField("MinSwayTime", TypeF32, Offset(mMinSwayTime, fxFoliageReplicator));
   addField("MaxSwayTime", TypeF32, Offset(mMaxSwayTime, fxFoliageReplicator));
   endGroup("Animation");
   addGroup("Lighting");
   addField("LightOn", TypeBool, Offset(mLightOn, fxFoliageReplicator));
   addField("LightSync", TypeBool, Offset(mLightSync, fxFoliageReplicator));
   addField("MinLuminance", TypeF32, Offset(mMinLuminance, fxFoliageReplicator));
   addField("MaxLuminance", TypeF32, Offset(mMaxLuminance, fxFoliageReplicator));
   addField("LightTime", TypeF32, Offset(mLightTime, fxFoliageReplicator));
   endGroup("Lighting");
   addGroup("Restrictions");
   addField("IsSquareArea", TypeBool, Offset(mIsSquareArea, fxFoliageReplicator));
   addField("AllowOnTerrain", TypeBool, Offset(mAllowOnTerrain, fxFoliageReplicator));
   addField("AllowOnInteriors", TypeBool, Offset(mAllowOnInteriors, fxFoliageReplicator));
   addField("AllowOnStatics", TypeBool, Offset(mAllowOnStatics, fxFoliageReplicator));
   addField("AllowOnWater", TypeBool, Offset(mAllowOnWater, fxFoliageReplicator));
   addField("AllowWaterSurface", TypeBool, Offset(mAllowWaterSurface, fxFoliageReplicator));
   addField("AllowedTerrainSlope", TypeS32, Offset(mAllowedTerrainSlope, fxFoliageReplicator));
   endGroup("Restrictions");
}

// ---- Script ---------------------------------------------------------------------------------------------

ConsoleFunction(StartFoliageReplication, void, 1, 1)
{
   SimSet* set = foliageSet();
   if (!set)
   {
      Con::warnf("fxFoliageReplicator - Cannot locate the 'fxFoliageSet', this is bad!");
      return;
   }
   // The ghosts first: a replication's callback may change the set.
   Vector<SimObjectId> ghosts;
   // The set can hold server objects and ghosts side by side when both run in one process, so only
   // client objects are picked.
   for (SimSetIterator member(set); *member; ++member)
      if (fxFoliageReplicator* replicator = dynamic_cast<fxFoliageReplicator*>(*member))
         if (replicator->isClientObject())
            ghosts.push_back(replicator->getId());
   for (const SimObjectId id : ghosts)
   {
      fxFoliageReplicator* replicator = nullptr;
      // Looking the id up again skips a replicator that an earlier one's failure callback deleted;
      // a stored pointer would dangle.
      if (Sim::findObject(id, replicator))
         replicator->startReplication();
   }
   Con::printf("fxFoliageReplicator - Client Foliage Replication Startup is complete.");
}

void fxFoliageReplicator::startReplication()
{
   // The flag stays set, so every later settings update grows the foliage again. It is not part of
   // packUpdate: setting it on a server object starts nothing on the clients.
   mReplicationStarted = true;
   if (isClientObject())
      replicateFoliage();
}

// ---- Adding and removal ------------------------------------------------------------------------------

bool fxFoliageReplicator::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (SimSet* set = foliageSet())
      set->addObject(this);
   // A one-unit box stands in until replicateFoliage has grown the real one, and it must be set
   // before the world box is derived from it and the object enters the scene.
   mObjectBox.min.set(-0.5f, -0.5f, -0.5f);
   mObjectBox.max.set(0.5f, 0.5f, 0.5f);
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   addToScene();
   if (isClientObject())
   {
      loadFoliageTexture();
      // Only the flag is set here. The billboards grow when the next settings update arrives or
      // StartFoliageReplication runs.
      if (gMissionEditorActive)
         mReplicationStarted = true;
   }
   return true;
}

void fxFoliageReplicator::onRemove()
{
   if (SimSet* set = foliageSet())
      set->removeObject(this);
   // The object leaves the scene before its billboards and texture go, so the scene never holds it
   // half emptied.
   removeFromScene();
   if (isClientObject())
   {
      clearFoliage();
      mFoliageTexture.unlock();
   }
   Parent::onRemove();
}

void fxFoliageReplicator::afterInspectorApply()
{
   Parent::afterInspectorApply();
   // One bit covers all settings, so any edit sends the whole block again and each started ghost
   // regrows everything.
   setMaskBits(FoliageReplicationMask);
}

void fxFoliageReplicator::loadFoliageTexture()
{
   // Released first, so that changing to an empty file name also drops the old texture.
   mFoliageTexture.unlock();
   if (mFoliageFile && *mFoliageFile)
      mFoliageTexture.set(mFoliageFile, TexMesh, false);
}

// ---- Networking ----------------------------------------------------------------------------------------

U32 fxFoliageReplicator::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 result = Parent::packUpdate(connection, mask, stream);
   // The settings travel as one block behind this flag. unpackUpdate must read the same values in
   // the same order and widths, so a field added here needs its read at the same place there.
   if (!stream->writeFlag((mask & FoliageReplicationMask) != 0))
      return result;
   // A value script made unusable goes as 0: no peer receives a non-finite value.
   const auto send = [stream](F32 value) { stream->write(fxFinite(value, 0.0f)); };
   // These switches take a whole byte while others take a single bit through writeFlag; readByte
   // on the other side matches this one, and mixing the two shifts everything that follows.
   const auto sendByte = [stream](bool value) { stream->write(U8(value ? 1 : 0)); };
   stream->writeAffineTransform(mObjectToWorld);
   stream->writeFlag(mUseDebugInfo);
   send(mDebugBoxHeight);
   stream->write(mSeed);
   stream->write(mFoliageCount);
   stream->write(mFoliageRetries);
   stream->writeString(mFoliageFile);
   for (const S32 radius : {mInnerRadiusX, mInnerRadiusY, mOuterRadiusX, mOuterRadiusY})
      stream->write(radius);
   for (const F32 size : {mMinWidth, mMaxWidth, mMinHeight, mMaxHeight})
      send(size);
   sendByte(mFixAspectRatio);
   sendByte(mFixSizeToMax);
   send(mOffsetZ);
   sendByte(mRandomFlip);
   sendByte(mUseCulling);
   stream->write(mCullResolution);
   for (const F32 value : {mViewDistance, mViewClosest, mFadeInRegion, mFadeOutRegion, mAlphaCutoff, mGroundAlpha})
      send(value);
   stream->writeFlag(mSwayOn);
   stream->writeFlag(mSwaySync);
   for (const F32 value : {mSwayMagSide, mSwayMagFront, mMinSwayTime, mMaxSwayTime})
      send(value);
   stream->writeFlag(mLightOn);
   stream->writeFlag(mLightSync);
   for (const F32 value : {mMinLuminance, mMaxLuminance, mLightTime})
      send(value);
   // The order within this list is part of the format and is repeated in unpackUpdate.
   for (const bool flag : {mIsSquareArea, mAllowOnTerrain, mAllowOnInteriors, mAllowOnStatics, mAllowOnWater,
                           mAllowWaterSurface})
      stream->writeFlag(flag);
   stream->write(mAllowedTerrainSlope);
   stream->writeFlag(mHideFoliage);
   stream->writeFlag(mShowPlacementArea);
   stream->write(mPlacementAreaHeight);
   fxWriteColour(stream, mPlacementColour);
   return result;
}

void fxFoliageReplicator::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (!stream->readFlag())
      return;
   MatrixF transform;
   // A bad transform is only noted here; reading goes on so that all checks can be made in one
   // place after the last field.
   const bool placed = fxReadAffineTransform(stream, &transform);
   const auto readByte = [stream]() {
      U8 value = 0;
      stream->read(&value);
      return value != 0;
   };
   mUseDebugInfo = stream->readFlag();
   stream->read(&mDebugBoxHeight);
   stream->read(&mSeed);
   stream->read(&mFoliageCount);
   stream->read(&mFoliageRetries);
   mFoliageFile = stream->readSTString();
   for (S32* radius : {&mInnerRadiusX, &mInnerRadiusY, &mOuterRadiusX, &mOuterRadiusY})
      stream->read(radius);
   for (F32* size : {&mMinWidth, &mMaxWidth, &mMinHeight, &mMaxHeight})
      stream->read(size);
   mFixAspectRatio = readByte();
   mFixSizeToMax = readByte();
   stream->read(&mOffsetZ);
   mRandomFlip = readByte();
   mUseCulling = readByte();
   stream->read(&mCullResolution);
   for (F32* value : {&mViewDistance, &mViewClosest, &mFadeInRegion, &mFadeOutRegion, &mAlphaCutoff, &mGroundAlpha})
      stream->read(value);
   mSwayOn = stream->readFlag();
   mSwaySync = stream->readFlag();
   for (F32* value : {&mSwayMagSide, &mSwayMagFront, &mMinSwayTime, &mMaxSwayTime})
      stream->read(value);
   mLightOn = stream->readFlag();
   mLightSync = stream->readFlag();
   for (F32* value : {&mMinLuminance, &mMaxLuminance, &mLightTime})
      stream->read(value);
   for (bool* flag : {&mIsSquareArea, &mAllowOnTerrain, &mAllowOnInteriors, &mAllowOnStatics, &mAllowOnWater,
                      &mAllowWaterSurface})
      *flag = stream->readFlag();
   stream->read(&mAllowedTerrainSlope);
   mHideFoliage = stream->readFlag();
   mShowPlacementArea = stream->readFlag();
   stream->read(&mPlacementAreaHeight);
   stream->readColorF(&mPlacementColour);

   // Every float places, sizes, fades or times the billboards.
   bool finite = true;
   // Checked on arrival although packUpdate already replaces non-finite values, because the bytes
   // come from the other end of a connection.
   for (const F32 value : {mDebugBoxHeight, mMinWidth, mMaxWidth, mMinHeight, mMaxHeight, mOffsetZ, mViewDistance,
                           mViewClosest, mFadeInRegion, mFadeOutRegion, mAlphaCutoff, mGroundAlpha, mSwayMagSide,
                           mSwayMagFront, mMinSwayTime, mMaxSwayTime, mMinLuminance, mMaxLuminance, mLightTime})
      finite = finite && std::isfinite(value);
   // By now the members already hold the received values, so dropping the foliage and clearing the
   // started flag is what keeps them from being used. Growth then needs the flag set again, for
   // example by StartFoliageReplication.
   if (!placed || !finite || !stream->isValid())
   {
      // Nothing is grown from settings the update could not give whole.
      clearFoliage();
      mReplicationStarted = false;
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   // Turns the later division into a multiplication: a region of 10 gives 0.1. A region of 0 or
   // less gives 0 instead of dividing by zero.
   mFadeInRegionInverse = mFadeInRegion > 0.0f ? 1.0f / mFadeInRegion : 0.0f;
   mFadeOutRegionInverse = mFadeOutRegion > 0.0f ? 1.0f / mFadeOutRegion : 0.0f;
   // The transform has to be in place before replicateFoliage, which places the billboards around
   // the object's position.
   setTransform(transform);
   loadFoliageTexture();
   // The frustum keeps its own copy, so it has to be refreshed with each update.
   mFrustum.debugBoxHeight = mDebugBoxHeight;
   // Before the start the settings are only stored; afterwards each update replaces the whole
   // placement.
   if (mReplicationStarted)
      replicateFoliage();
}

// ---- Replication ----------------------------------------------------------------------------------------

namespace
{
/// Cosines and sines of i x pi / 360 for i = 0..719, filled at the first replication.
F32 sCosTable[fxFoliageReplicator::TableSize];
F32 sSinTable[fxFoliageReplicator::TableSize];
bool sTablesFilled = false;

void fillTables()
{
   if (sTablesFilled)
      return;
   for (U32 i = 0; i < fxFoliageReplicator::TableSize; i++)
   {
      // Half a degree per entry: index 180 is 90 degrees, where the sine is 1 and the cosine about
      // 0, and the last index, 719, is 359.5 degrees.
      const F32 angle = F32(i) * M_PI_F / 360.0f;
      sCosTable[i] = mCos(angle);
      sSinTable[i] = mSin(angle);
   }
   sTablesFilled = true;
}
} // namespace

const F32* fxFoliageReplicator::getCosTable()
{
   // Filling on demand lets a caller ask for the table before any replication has run.
   fillTables();
   return sCosTable;
}

const F32* fxFoliageReplicator::getSinTable()
{
   fillTables();
   return sSinTable;
}

// Doubles the resolution until it reaches the extent and counts the steps. Extent 256 with
// resolution 64 goes 64, 128, 256 and gives 2; extent 300 needs one more doubling and gives 3.
// Integer steps avoid the rounding of a logarithm at exact powers of two. A resolution of 0 would
// never grow, so callers must rule it out.
U32 fxFoliageReplicator::cullDepth(U64 extent, U32 resolution)
{
   U32 depth = 0;
   for (U64 reach = resolution; reach < extent; reach *= 2)
      depth++;
   return depth;
}

// Shared by the hole test in replicateFoliage and the drawing in placeBillboards, so both judge
// the same shape.
fxPlacement::Area fxFoliageReplicator::area() const
{
   fxPlacement::Area area;
   area.square = mIsSquareArea;
   area.innerX = U32(mInnerRadiusX);
   area.innerY = U32(mInnerRadiusY);
   area.outerX = U32(mOuterRadiusX);
   area.outerY = U32(mOuterRadiusY);
   return area;
}

fxPlacement::GroundRules fxFoliageReplicator::groundRules() const
{
   fxPlacement::GroundRules rules;
   rules.onTerrain = mAllowOnTerrain;
   rules.onInteriors = mAllowOnInteriors;
   rules.onStatics = mAllowOnStatics;
   rules.onWater = mAllowOnWater;
   rules.onWaterSurface = mAllowWaterSurface;
   rules.slope = mAllowedTerrainSlope;
   return rules;
}

void fxFoliageReplicator::replicateFoliage()
{
   if (!mFoliageFile || !*mFoliageFile)
      return;
   // AllowWaterSurface is not counted: turned on alone, it does not get past this test.
   if (!mAllowOnTerrain && !mAllowOnInteriors && !mAllowOnStatics && !mAllowOnWater)
   {
      Con::warnf("fxFoliageReplicator - Could not place Foliage, All alloweds are off!");
      return;
   }
   // From here on the old foliage is gone, so the refusals below leave the object with no
   // billboards and no nodes.
   clearFoliage();
   // Only a notice: the tree is built all the same.
   if (!mUseCulling)
      Con::printf("fxFoliageReplicator - Culling has been disabled!");

   // The full width of the larger axis, in 64 bits because doubling a 32-bit radius could
   // overflow.
   const U64 extent = 2 * U64(getMax(U32(mOuterRadiusX), U32(mOuterRadiusY)));
   const U32 resolution = U32(mCullResolution);
   // The lower bound keeps cullDepth from looping on 0. The upper bound makes the depth at least
   // 1, which the tree needs: buildCullQuadrant stops at a child of level 0, and a root already at
   // 0 would have children at -1. With the default radius of 128 the extent is 256, so resolutions
   // from 8 to 128 pass.
   if (resolution > extent / 2 || resolution < 8)
   {
      Con::warnf("fxFoliageReplicator - Could create Foliage, invalid Culling Resolution!");
      Con::warnf("fxFoliageReplicator - Culling Resolution *must* be >=8 or <= %0.2f!", F64(extent) / 2.0);
      return;
   }
   if (fxPlacement::holeCoversArea(area()))
   {
      Con::warnf("fxFoliageReplicator - Could not place Foliage, inner area covers the outer area!");
      return;
   }

   const U32 start = Platform::getRealMilliseconds();
   mTreeDepth = cullDepth(extent, resolution);
   mPotentialNodes = 0;
   // Sums 4 to the power of each level, the size of a full tree: depth 2 gives 1 + 4 + 16 = 21.
   // The number is only reported; the real tree leaves out empty quadrants.
   for (U32 level = 0; level <= mTreeDepth; level++)
      mPotentialNodes += U64(1) << (2 * level);

   // Seeded anew each time, so the same settings repeat the same sequence. Positions, sizes, flips
   // and phases all draw from this one generator, so an added, removed or reordered draw changes
   // everything after it.
   mRandom.setSeed(mSeed);
   fillTables();

   Point3F minimum(-0.5f, -0.5f, -0.5f), maximum(0.5f, 0.5f, 0.5f);
   // False means the callback deleted this object, so no member may be touched after it.
   if (!placeBillboards(getRenderPosition(), &minimum, &maximum))
      return;

   if (mLightOn)
      for (FoliageBillboard& billboard : mBillboards)
      {
         if (mLightSync)
         {
            mSyncLightPhase = 0.0f;
            // Crosses the table once in mLightTime seconds: 5 seconds gives 719 / 5 = 143.8 steps
            // per second. The synchronised case draws no random numbers.
            mSyncLightRate = 719.0f / mLightTime;
            continue;
         }
         // A random start within the table keeps the billboards from pulsing in step.
         billboard.lightPhase = mRandom.randF() * 719.0f;
         billboard.lightRate = 719.0f / mLightTime;
      }
   if (mSwayOn)
      for (FoliageBillboard& billboard : mBillboards)
      {
         if (mSwaySync)
         {
            mSyncSwayPhase = 0.0f;
            // Each pass draws again and overwrites the rate, so the last billboard's draw is the
            // one that stays. With times of 3 to 10 seconds, a draw of 0.5 gives 6.5 seconds,
            // about 110.6 steps per second.
            mSyncSwayRate = 719.0f / (mMinSwayTime + mRandom.randF() * (mMaxSwayTime - mMinSwayTime));
            continue;
         }
         billboard.swayPhase = mRandom.randF() * 719.0f;
         billboard.swayRate = 719.0f / (mMinSwayTime + mRandom.randF() * (mMaxSwayTime - mMinSwayTime));
      }

   // Sizes near the ends of the float range would carry the object's box out of finite space.
   Box3F world;
   MathUtils::transformBoundingBox(Box3F(minimum, maximum), mObjectToWorld, mObjectScale, world);
   if (!isFinitePoint(world.min) || !isFinitePoint(world.max))
   {
      Con::warnf("fxFoliageReplicator(%s) billboards beyond the world; none placed",
                 getName() ? getName() : getIdString());
      // The tree was already emptied by clearFoliage, so no node points at the billboards dropped
      // here; buildCullTree then makes a lone root.
      mBillboards.clear();
      minimum.set(-0.5f, -0.5f, -0.5f);
      maximum.set(0.5f, 0.5f, 0.5f);
   }
   mObjectBox.min = minimum;
   mObjectBox.max = maximum;
   // Same transform, new object box: setting it again refreshes the world box, which buildCullTree
   // takes as the root's box.
   setTransform(mObjectToWorld);
   buildCullTree();

   // The root is left out of the used count. Objs counts leaf entries, so a billboard lying in
   // several leaves is counted in each.
   Con::printf("fxFoliageReplicator - Lev: %u  PotNodes: %" PRIu64 "  Used: %u  Objs: %u  Time: %0.4fs.", mTreeDepth,
               mPotentialNodes, mUsedNodes - 1, mLeafEntries, F64(Platform::getRealMilliseconds() - start) * 0.001);
   // An estimate that allows one pointer per billboard, whatever the number of leaves it lies in.
   Con::printf("fxFoliageReplicator - Approx. %0.2fMb allocated.",
               (F64(mUsedNodes - 1) * sizeof(FoliageCullNode) +
                F64(mBillboards.size()) * (sizeof(FoliageBillboard) + sizeof(FoliageBillboard*))) /
                  1048576.0);
   mLastRenderTime = Platform::getVirtualMilliseconds();
}

bool fxFoliageReplicator::placeBillboards(const Point3F& origin, Point3F* minimum, Point3F* maximum)
{
   // The cast turns a negative count into a very large one, which the limit below then cuts to
   // MaxBillboards.
   U32 count = U32(mFoliageCount);
   if (count > MaxBillboards)
   {
      fxPlacement::warnLimited(*this, "FoliageCount", MaxBillboards, &mWarnedCount);
      count = MaxBillboards;
   }
   // Zero still gives each billboard one attempt; a negative value becomes huge and is cut to
   // MaxRetries.
   U32 retries = U32(mFoliageRetries) > 0 ? U32(mFoliageRetries) : 1;
   if (retries > MaxRetries)
   {
      fxPlacement::warnLimited(*this, "FoliageRetries", MaxRetries, &mWarnedRetries);
      retries = MaxRetries;
   }
   const fxPlacement::Area placementArea = area();
   const fxPlacement::GroundRules rules = groundRules();
   // Halved as an integer, so a height of 25 gives 12, not 12.5.
   const F32 halfHeight = F32(U32(mPlacementAreaHeight) / 2);
   Container& container = isClientObject() ? gClientContainer : gServerContainer;
   // The engine's vectors grow by 16 elements at a time: room for every billboard at once.
   mBillboards.reserve(count);

   // One budget serves the whole placement, not each billboard, so settings that rarely hit ground
   // cannot multiply count by retries without limit.
   fxPlacement::DrawBudget budget;
   for (U32 placed = 0; placed < count; placed++)
   {
      RayInfo hit;
      bool grounded = false;
      for (U32 attempt = 0; attempt < retries && !grounded && !budget.spent(); attempt++)
      {
         Point3F local;
         // A draw that yields no point still uses up an attempt.
         if (!fxPlacement::drawLocalPoint(mRandom, placementArea, budget, &local))
            continue;
         Point3F world;
         getRenderTransform().mulP(local, &world);
         grounded = fxPlacement::findGround(container, world, halfHeight, rules, nullptr, &hit);
      }
      // A billboard that found ground with the last draw of the budget is still kept; the next one
      // ends the placement here.
      if (!grounded && budget.spent())
      {
         // The billboards placed so far stay.
         fxPlacement::warnLimited(*this, "placement draws", fxPlacement::MaxDraws, &mWarnedDraws);
         return true;
      }
      if (!grounded)
      {
         // The script callback may delete this object. The guarded pointer turns null in that
         // case, and nothing between the call and the return touches a member.
         SimObjectPtr<fxFoliageReplicator> self(this);
         Con::executef(this, 2, "onFoliageReplicatorFail", scriptThis());
         Con::warnf("fxFoliageReplicator - Could not find satisfactory position for Foliage!");
         // One billboard without ground ends the placement. If the object survives, those placed
         // before it are kept and the replication carries on with them.
         return self.getObject() != nullptr;
      }

      FoliageBillboard billboard;
      const Point3F base = hit.point + Point3F(0.0f, 0.0f, mOffsetZ);
      billboard.transform.setPosition(base);
      // Fixed sizes draw nothing. Otherwise the height is drawn first, and the width only when the
      // aspect ratio is free. With a fixed ratio the width equals the height and the width
      // settings go unused.
      if (mFixSizeToMax)
      {
         billboard.height = mMaxHeight;
         billboard.width = mFixAspectRatio ? billboard.height : mMaxWidth;
      }
      else
      {
         // Heights from 1 to 5 with a draw of 0.25 give 2.
         billboard.height = mMinHeight + mRandom.randF() * (mMaxHeight - mMinHeight);
         billboard.width = mFixAspectRatio ? billboard.height : mMinWidth + mRandom.randF() * (mMaxWidth - mMinWidth);
      }
      // An even chance. With RandomFlip off the draw is skipped altogether, so switching it also
      // changes the positions and sizes of later billboards.
      billboard.flipped = mRandomFlip && mRandom.randF() * 1000.0f >= 500.0f;

      const F32 halfWidth = billboard.width / 2.0f;
      // The sway reach widens the box, so a swaying top stays inside the area it is sorted and
      // culled by.
      const F32 side = mSwayOn ? mSwayMagSide : 0.0f;
      const F32 front = mSwayOn ? mSwayMagFront : 0.0f;
      const F32 top = base.z + billboard.height;
      // Flat, at the height of the billboard's top. A base at (10, 20, 5) with width and height 2
      // and no sway gives (9, 19.5, 7) to (11, 20.5, 7).
      billboard.flatBox.min.set(base.x - halfWidth - side, base.y - 0.5f - front, top);
      billboard.flatBox.max.set(base.x + halfWidth + side, base.y + 0.5f + front, top);
      // Taken relative to the origin, because the caller stores the result as the object's box.
      minimum->setMin(billboard.flatBox.min - origin);
      maximum->setMax(billboard.flatBox.max - origin);
      mBillboards.push_back(billboard);
   }
   return true;
}

// The nodes and the render list hold plain pointers into mBillboards, so all three are emptied
// together. mCullNodes owns every node; the child pointers inside them own nothing.
void fxFoliageReplicator::clearFoliage()
{
   mPotentialNodes = 0;
   mLeafEntries = 0;
   mUsedNodes = 0;
   for (FoliageCullNode* node : mCullNodes)
      delete node;
   mCullNodes.clear();
   mBillboards.clear();
   mFrustum.renderList.clear();
}

// ---- The quad tree -------------------------------------------------------------------------------------

void fxFoliageReplicator::buildCullTree()
{
   // Repeated here because this method can also be called on its own, with the billboards kept.
   for (FoliageCullNode* node : mCullNodes)
      delete node;
   mCullNodes.clear();
   mLeafEntries = 0;
   mTreeEntries = 0;
   FoliageCullNode* root = new FoliageCullNode;
   root->level = S32(mTreeDepth);
   root->box = getWorldBox();
   mCullNodes.push_back(root);
   // The root counts as a node, so the budget in splitCullNode includes it.
   mUsedNodes = 1;
   std::vector<FoliageBillboard*> all;
   all.reserve(mBillboards.size());
   // These addresses go into the leaves, so mBillboards must not grow or be reordered while the
   // tree exists.
   for (FoliageBillboard& billboard : mBillboards)
      all.push_back(&billboard);
   splitCullNode(root, all);
}

// Splits in x and y only and keeps the full height. Quadrants 0 and 1 are the high-y half, 2 and 3
// the low-y half, and odd numbers take the high-x side. A box from (0, 0) to (8, 8) gives (4, 4)
// to (8, 8) for quadrant 1.
Box3F fxFoliageReplicator::quadrantBox(const Box3F& box, U32 quadrant)
{
   const F32 halfX = (box.max.x - box.min.x) / 2.0f;
   const F32 halfY = (box.max.y - box.min.y) / 2.0f;
   Point3F minimum;
   switch (quadrant)
   {
   case 0:
      minimum.set(box.min.x, box.min.y + halfY, box.min.z);
      break;
   case 1:
      minimum.set(box.min.x + halfX, box.min.y + halfY, box.min.z);
      break;
   case 2:
      minimum.set(box.min.x, box.min.y, box.min.z);
      break;
   case 3:
      minimum.set(box.min.x + halfX, box.min.y, box.min.z);
      break;
   default:
      return box;
   }
   return Box3F(minimum, minimum + Point3F(halfX, halfY, box.max.z - box.min.z));
}

void fxFoliageReplicator::splitCullNode(FoliageCullNode* node, const std::vector<FoliageBillboard*>& list)
{
   // Past either budget the node holds its billboards as a leaf instead of splitting: billboards
   // as wide as the area would otherwise sit in every node of a deep tree.
   if (mUsedNodes >= MaxCullNodes || mTreeEntries >= MaxCullEntries)
   {
      if (mUsedNodes >= MaxCullNodes)
         fxPlacement::warnLimited(*this, "culling nodes", MaxCullNodes, &mWarnedNodes);
      else
         fxPlacement::warnLimited(*this, "culling entries", MaxCullEntries, &mWarnedEntries);
      // Level 0 marks a leaf, whatever depth the node really sits at.
      node->level = 0;
      node->billboards = list;
      mLeafEntries += list.size();
      mTreeEntries += list.size();
      return;
   }
   // Depth first: a quadrant is finished with all its descendants before the next begins, so when
   // a budget runs out it is the later quadrants that stay coarse.
   for (U32 quadrant = 0; quadrant < 4; quadrant++)
      buildCullQuadrant(node, list, quadrant);
}

void fxFoliageReplicator::buildCullQuadrant(FoliageCullNode* node, const std::vector<FoliageBillboard*>& list, U32 quadrant)
{
   const Box3F box = quadrantBox(node->box, quadrant);
   std::vector<FoliageBillboard*> sub;
   // A billboard across a shared edge goes to each quadrant it overlaps, so lists can hold more
   // entries in total than there are billboards.
   for (FoliageBillboard* billboard : list)
      if (billboard->flatBox.isOverlapped(box))
         sub.push_back(billboard);
   // An empty quadrant gets no node and its child pointer stays null, which anything walking the
   // tree has to expect.
   if (sub.empty())
      return;

   FoliageCullNode* child = new FoliageCullNode;
   child->level = node->level - 1;
   child->box = box;
   mCullNodes.push_back(child);
   mUsedNodes++;
   node->children[quadrant] = child;
   // An inner node stores no list of its own; its billboards are passed down and kept only in the
   // leaves.
   if (child->level != 0)
   {
      mTreeEntries += sub.size();
      splitCullNode(child, sub);
      return;
   }
   mLeafEntries += sub.size();
   mTreeEntries += sub.size();
   // Trims the spare room left by growing, which adds up over many leaves; the swap then hands the
   // list over without copying it.
   sub.shrink_to_fit();
   child->billboards.swap(sub);
}
