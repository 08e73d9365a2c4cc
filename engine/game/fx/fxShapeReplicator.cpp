// fxShapeReplicator and its copies: the fields, adding and removal, the editor's hooks, the
// two update blocks, the placement and the editor's placement band.
#include "game/fx/fxShapeReplicator.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "game/fx/fxWire.h"
#include "game/ghostPoint.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "math/mathTypes.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneState.h"
#include "sim/objectTypes.h"
#include "sim/container.h"
#include "sim/missionEditor.h"
#include "sim/netConnection.h"
#include <cmath>

// The copies' script namespace lies under SceneObject's; their fields are the static shape's.
ConcreteClassRep<fxShapeReplicatedStatic> fxShapeReplicatedStatic::dynClassRep(
   "fxShapeReplicatedStatic", AbstractClassRep::ClassGroupGameMask, AbstractClassRep::ClassTypeObject, 0,
   SceneObject::getStaticClassRep());
// Registered as a network class, unlike the copies above: only the replicator is ghosted, and each
// client builds its own copies from the settings it receives.
IMPLEMENT_CO_NETOBJECT(fxShapeReplicator);

namespace
{
const char* const InvalidUpdate = "Invalid packet fxShapeReplicator::unpackUpdate()";

/// The set every replicator joins; null when script deleted it (or named something else so).
SimSet* replicatorSet()
{
   // The cast gives null both for a missing object and for one of another class, so callers need a
   // single null test.
   return dynamic_cast<SimSet*>(Sim::findObject("fxReplicatorSet"));
}

/// A signed 32-bit field's value within what 31 magnitude bits carry.
S32 signedField(S32 value)
{
   // Only -2147483648 changes, to -2147483647: its magnitude needs a 32nd bit, and the field keeps
   // one bit for the sign.
   return value < -0x7FFFFFFF ? -0x7FFFFFFF : value;
}
} // namespace

// ---- The copies ----------------------------------------------------------------------------------------

void fxShapeReplicatedStatic::setTransform(const MatrixF& transform)
{
   // Both transforms are set together, so a copy is drawn where it collides as soon as placeShapes
   // moves it.
   SceneObject::setTransform(transform);
   setRenderTransform(transform);
}

// Takes a snapshot that must be complete before the copy is registered. Later changes to the
// replicator reach a copy only when replicateShapes throws it away and makes a new one.
void fxShapeReplicatedStatic::takeSettingsOf(const fxShapeReplicator& replicator)
{
   mReceiveLMLighting = replicator.mReceiveLMLighting;
   mReceiveSunLight = replicator.mReceiveSunLight;
   mUseAdaptiveSelfIllumination = replicator.mUseAdaptiveSelfIllumination;
   mUseCustomAmbientLighting = replicator.mUseCustomAmbientLighting;
   mCustomAmbientSelfIllumination = replicator.mCustomAmbientSelfIllumination;
   mCustomAmbientLighting = replicator.mCustomAmbientLighting;
   mLightGroupName = replicator.mLightGroupName;
   mUseLightingOcclusion = replicator.mUseLightingOcclusion;
   mAlphaLODStart = replicator.mAlphaLODStart;
   mAlphaLODEnd = replicator.mAlphaLODEnd;
   mAlphaLODInverse = replicator.mAlphaLODInverse;
   mShapeName = replicator.mShapeFile;
   // The copy belongs to the same side as its replicator. A client's copy counts as a ghost
   // although no server object stands behind it; a server's copy loses the flags that would send
   // it to clients, which would otherwise show it beside their own.
   if (replicator.isClientObject())
      mNetFlags |= IsGhost;
   else
      mNetFlags &= ~U32(Ghostable | ScopeAlways);
}

// ---- Fields ----------------------------------------------------------------------------------------------

fxShapeReplicator::fxShapeReplicator()
   : mShapeFile(StringTable->insert("")), mSeed(MRandom::scriptGenerator().randI() % 1000000001)
{
   mTypeMask |= StaticObjectType | StaticTSObjectType | StaticRenderedObjectType;
   // ScopeAlways keeps the replicator ghosted to every client wherever the player stands, since
   // its copies may lie far from its own position.
   mNetFlags |= Ghostable | ScopeAlways;
}

// The copy list holds references that own nothing, so the copies are deleted by clearShapes in
// onRemove and not here.
fxShapeReplicator::~fxShapeReplicator() = default;

// Fields write straight into the members with no range check, so script can store negative counts,
// huge radii or non-finite points. The checks sit where the values are used: in packUpdate,
// placeShapes and copyScale.
void fxShapeReplicator::registerFields()
{
   Parent::registerFields();
   addGroup("Debugging");
   addField("HideReplications", TypeBool, Offset(mHideReplications, fxShapeReplicator));
   addField("ShowPlacementArea", TypeBool, Offset(mShowPlacementArea, fxShapeReplicator));
   addField("PlacementAreaHeight", TypeS32, Offset(mPlacementAreaHeight, fxShapeReplicator));
   addField("PlacementColour", TypeColorF, Offset(mPlacementColour, fxShapeReplicator));
   endGroup("Debugging");
   addGroup("Media");
   addField("ShapeFile", TypeFilename, Offset(mShapeFile, fxShapeReplicator));
   endGroup("Media");
   addGroup("Replications");
   addField("Seed", TypeS32, Offset(mSeed, fxShapeReplicator));
   addField("ShapeCount", TypeS32, Offset(mShapeCount, fxShapeReplicator));
   addField("ShapeRetries", TypeS32, Offset(mShapeRetries, fxShapeReplicator));
   endGroup("Replications");
   addGroup("Placement Radius");
   addField("InnerRadiusX", TypeS32, Offset(mInnerRadiusX, fxShapeReplicator));
   addField("InnerRadiusY", TypeS32, Offset(mInnerRadiusY, fxShapeReplicator));
   addField("OuterRadiusX", TypeS32, Offset(mOuterRadiusX, fxShapeReplicator));
   addField("OuterRadiusY", TypeS32, Offset(mOuterRadiusY, fxShapeReplicator));
   endGroup("Placement Radius");
   addGroup("Patterns");
   addField("IsPattern", TypeBool, Offset(mIsPattern, fxShapeReplicator));
   addField("Rows", TypeS32, Offset(mRows, fxShapeReplicator));
   addField("Columns", TypeS32, Offset(mColumns, fxShapeReplicator));
   endGroup("Patterns");
   addGroup("Restraints");
   addField("IsSquareArea", TypeBool, Offset(mIsSquareArea, fxShapeReplicator));
   addField("AllowOnTerrain", TypeBool, Offset(mAllowOnTerrain, fxShapeReplicator));
   addField("AllowOnInteriors", TypeBool, Offset(mAllowOnInteriors, fxShapeReplicator));
   addField("AllowOnStatics", TypeBool, Offset(mAllowOnStatics, fxShapeReplicator));
   addField("AllowOnWater", TypeBool, Offset(mAllowOnWater, fxShapeReplicator));
   addField("AllowWaterSurface", TypeBool, Offset(mAllowWaterSurface, fxShapeReplicator));
   addField("AlignToTerrain", TypeBool, Offset(mAlignToTerrain, fxShapeReplicator));
   addField("Interactions", TypeBool, Offset(mInteractions, fxShapeReplicator));
   addField("AllowedTerrainSlope", TypeS32, Offset(mAllowedTerrainSlope, fxShapeReplicator));
   addField("TerrainAlignment", TypePoint3F, Offset(mTerrainAlignment, fxShapeReplicator));
   endGroup("Restraints");
   addGroup("Object Transforms");
   addField("FixShapeAspect", TypeBool, Offset(mFixShapeAspect, fxShapeReplicator));
   addField("ShapeScaleMin", TypePoint3F, Offset(mShapeScaleMin, fxShapeReplicator));
   addField("ShapeScaleMax", TypePoint3F, Offset(mShapeScaleMax, fxShapeReplicator));
   addField("ShapeRotateMin", TypePoint3F, Offset(mShapeRotateMin, fxShapeReplicator));
   addField("ShapeRotateMax", TypePoint3F, Offset(mShapeRotateMax, fxShapeReplicator));
   addField("OffsetZ", TypeS32, Offset(mOffsetZ, fxShapeReplicator));
   endGroup("Object Transforms");
   addLightingFields();
   // These three travel in the lighting block, under LightingMask, and not with the placement
   // settings.
   addGroup("AlphaLOD");
   addField("ALODStart", TypeF32, Offset(mAlphaLODStart, fxShapeReplicator));
   addField("ALODEnd", TypeF32, Offset(mAlphaLODEnd, fxShapeReplicator));
   addField("ALODInverse", TypeBool, Offset(mAlphaLODInverse, fxShapeReplicator));
   endGroup("AlphaLOD");
}

const char* fxShapeReplicator::warningName() const
{
   // An unnamed object has a null name, which must not reach a %s in the warnings.
   return getName() ? getName() : "(null)";
}

// ---- Script ---------------------------------------------------------------------------------------------

ConsoleFunction(StartClientReplication, void, 1, 1)
{
   SimSet* set = replicatorSet();
   if (!set)
      return;
   // The ghosts first: a replication's callback may change the set.
   Vector<SimObjectId> ghosts;
   for (SimSetIterator member(set); *member; ++member)
      if (fxShapeReplicator* replicator = dynamic_cast<fxShapeReplicator*>(*member))
         if (replicator->isClientObject())
            ghosts.push_back(replicator->getId());
   for (const SimObjectId id : ghosts)
   {
      // Looked up again by id, because the callback of an earlier replicator may have deleted this
      // one since the list was made.
      fxShapeReplicator* replicator = nullptr;
      if (Sim::findObject(id, replicator))
         replicator->startReplication();
   }
   Con::printf("Client Replication Startup has Happened!");
}

void fxShapeReplicator::startReplication()
{
   // The flag outlives this call: from now on each replication block that unpackUpdate accepts
   // places the copies anew.
   mReplicationStarted = true;
   replicateShapes();
}

void fxShapeReplicator::replicateShapes()
{
   // Clearing comes first and without condition, so a server replicator whose Interactions was
   // just switched off ends with no copies. A client makes copies either way, as it has to draw
   // them.
   clearShapes();
   if (isClientObject() || mInteractions)
      placeShapes();
}

void fxShapeReplicator::clearShapes()
{
   // The list first: a copy's removal must not find itself still listed.
   std::vector<SimObjectPtr<fxShapeReplicatedStatic>> copies;
   copies.swap(mCopies);
   // A copy that something else has already deleted reads as null here and is skipped.
   for (SimObjectPtr<fxShapeReplicatedStatic>& copy : copies)
      if (fxShapeReplicatedStatic* object = copy)
      {
         // Undoes the lock placeShapes set on the copy.
         object->setLocked(false);
         object->deleteObject();
      }
}

// ---- Adding, removal and the editor --------------------------------------------------------------------

bool fxShapeReplicator::onAdd()
{
   if (!Parent::onAdd())
      return false;
   if (SimSet* set = replicatorSet())
      set->addObject(this);
   // A one-unit box around the replicator's own position; it does not cover the placement area.
   // The world box is computed from it, so resetWorldBox must follow.
   mObjectBox.min.set(-0.5f, -0.5f, -0.5f);
   mObjectBox.max.set(0.5f, 0.5f, 0.5f);
   resetWorldBox();
   // The replicator itself draws only the editor's band, so it enters the scene only while the
   // editor is on. mInScene records that, to pair each addToScene with one removeFromScene.
   if (gMissionEditorActive)
   {
      setRenderTransform(mObjectToWorld);
      addToScene();
      mInScene = true;
      // A ghost added under the editor counts as started without StartClientReplication. Nothing
      // is placed on the client here; the next replication block does that.
      if (isClientObject())
         mReplicationStarted = true;
   }
   if (isServerObject())
      replicateShapes();
   return true;
}

void fxShapeReplicator::onRemove()
{
   if (SimSet* set = replicatorSet())
      set->removeObject(this);
   if (mInScene)
   {
      removeFromScene();
      mInScene = false;
   }
   // The copies are objects of their own and would stay in the world after the replicator has
   // gone.
   clearShapes();
   Parent::onRemove();
}

void fxShapeReplicator::afterInspectorApply()
{
   // The copies on this side are rebuilt at once, and both blocks are marked so that clients
   // receive the edited settings and rebuild theirs.
   Parent::afterInspectorApply();
   replicateShapes();
   setMaskBits(ReplicationMask | LightingMask);
}

void fxShapeReplicator::onEditorEnable()
{
   // Makes repeated calls harmless, also after onAdd has already entered the scene because the
   // editor was on.
   if (mInScene)
      return;
   setRenderTransform(mObjectToWorld);
   addToScene();
   mInScene = true;
}

void fxShapeReplicator::onEditorDisable()
{
   if (!mInScene)
      return;
   removeFromScene();
   mInScene = false;
}

// ---- Networking ----------------------------------------------------------------------------------------

U32 fxShapeReplicator::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   // The stream carries no field names: the order, the widths and the two leading flags must match
   // unpackUpdate exactly, so a change here needs the same change there.
   const U32 result = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag((mask & LightingMask) != 0))
   {
      writeLightingFields(stream);
      // The receiver refuses the update if either distance arrives non-finite.
      stream->write(fxFinite(mAlphaLODStart, 100.0f));
      stream->write(fxFinite(mAlphaLODEnd, 150.0f));
      stream->write(U8(mAlphaLODInverse ? 1 : 0));
      writeLightGhosts(connection, stream);
   }
   if (stream->writeFlag((mask & ReplicationMask) != 0))
   {
      // A point script made unusable goes as its default: no peer receives a non-finite value.
      const auto sendPoint = [stream](const Point3F& p, const Point3F& fallback) {
         stream->writePoint3F(isFinitePoint(p) ? p : fallback);
      };
      stream->writeAffineTransform(mObjectToWorld);
      // The cast keeps all 32 bits, so a seed of -1 travels as 4294967295 and the cast back to S32
      // in unpackUpdate restores -1.
      stream->writeInt(U32(mSeed), 32);
      stream->writeInt(U32(mShapeCount), 32);
      stream->writeInt(U32(mShapeRetries), 32);
      stream->writeString(mShapeFile);
      for (const S32 radius : {mInnerRadiusX, mInnerRadiusY, mOuterRadiusX, mOuterRadiusY})
         stream->writeInt(U32(radius), 32);
      stream->writeFlag(mFixShapeAspect);
      sendPoint(mShapeScaleMin, Point3F(1.0f, 1.0f, 1.0f));
      sendPoint(mShapeScaleMax, Point3F(1.0f, 1.0f, 1.0f));
      sendPoint(mShapeRotateMin, Point3F(0.0f, 0.0f, 0.0f));
      sendPoint(mShapeRotateMax, Point3F(0.0f, 0.0f, 0.0f));
      // Signed fields go as a sign and a magnitude, which is why they pass through signedField
      // first.
      stream->writeSignedInt(signedField(mOffsetZ), 32);
      stream->writeFlag(mIsPattern);
      stream->writeSignedInt(signedField(mRows), 32);
      stream->writeSignedInt(signedField(mColumns), 32);
      for (const bool flag :
           {mIsSquareArea, mAllowOnTerrain, mAllowOnInteriors, mAllowOnStatics, mAllowOnWater, mAllowWaterSurface})
         stream->writeFlag(flag);
      stream->writeSignedInt(signedField(mAllowedTerrainSlope), 32);
      stream->writeFlag(mAlignToTerrain);
      sendPoint(mTerrainAlignment, Point3F(1.0f, 1.0f, 1.0f));
      stream->writeFlag(mHideReplications);
      stream->writeFlag(mInteractions);
      stream->writeFlag(mShowPlacementArea);
      stream->writeInt(U32(mPlacementAreaHeight), 32);
      fxWriteColour(stream, mPlacementColour);
   }
   return result;
}

void fxShapeReplicator::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   if (stream->readFlag())
   {
      readLightingFields(stream);
      // Read into locals, so a refused update leaves the old distances in place. The light ghosts
      // are read before the check because they follow in the stream.
      F32 start = 0.0f, end = 0.0f;
      U8 inverse = 0;
      stream->read(&start);
      stream->read(&end);
      stream->read(&inverse);
      readLightGhosts(stream);
      if (!stream->isValid() || !std::isfinite(start) || !std::isfinite(end))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mAlphaLODStart = start;
      mAlphaLODEnd = end;
      mAlphaLODInverse = inverse != 0;
   }
   // A lighting block alone leaves standing copies as they are. afterInspectorApply marks both
   // blocks, so edited lighting reaches the copies through the rebuild at the end.
   if (!stream->readFlag())
      return;
   // The transform waits in a local until everything has been checked. The other settings go
   // straight into the members, so the failure path below has to drop the copies and stop
   // replication.
   MatrixF transform;
   const bool placed = fxReadAffineTransform(stream, &transform);
   mSeed = S32(stream->readInt(32));
   mShapeCount = S32(stream->readInt(32));
   mShapeRetries = S32(stream->readInt(32));
   mShapeFile = stream->readSTString();
   for (S32* radius : {&mInnerRadiusX, &mInnerRadiusY, &mOuterRadiusX, &mOuterRadiusY})
      *radius = S32(stream->readInt(32));
   mFixShapeAspect = stream->readFlag();
   for (Point3F* point : {&mShapeScaleMin, &mShapeScaleMax, &mShapeRotateMin, &mShapeRotateMax})
      stream->readPoint3F(point);
   mOffsetZ = stream->readSignedInt(32);
   mIsPattern = stream->readFlag();
   mRows = stream->readSignedInt(32);
   mColumns = stream->readSignedInt(32);
   for (bool* flag : {&mIsSquareArea, &mAllowOnTerrain, &mAllowOnInteriors, &mAllowOnStatics, &mAllowOnWater,
                      &mAllowWaterSurface})
      *flag = stream->readFlag();
   mAllowedTerrainSlope = stream->readSignedInt(32);
   mAlignToTerrain = stream->readFlag();
   stream->readPoint3F(&mTerrainAlignment);
   mHideReplications = stream->readFlag();
   mInteractions = stream->readFlag();
   mShowPlacementArea = stream->readFlag();
   mPlacementAreaHeight = S32(stream->readInt(32));
   stream->readColorF(&mPlacementColour);
   // The ranges and the alignment turn and scale every copy.
   const bool finite = isFinitePoint(mShapeScaleMin) && isFinitePoint(mShapeScaleMax) &&
                       isFinitePoint(mShapeRotateMin) && isFinitePoint(mShapeRotateMax) &&
                       isFinitePoint(mTerrainAlignment);
   if (!placed || !finite || !stream->isValid())
   {
      // No copies stand on settings the update could not give whole.
      clearShapes();
      // Without this a later update would place copies by itself; now startReplication has to be
      // called again.
      mReplicationStarted = false;
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   setTransform(transform);
   // Until replication has started, an update only stores the settings.
   if (mReplicationStarted)
      replicateShapes();
}

// ---- Placement -----------------------------------------------------------------------------------------

fxPlacement::Area fxShapeReplicator::area() const
{
   // The radii are signed fields used as unsigned numbers, in keeping with the 32 plain bits they
   // are sent in.
   fxPlacement::Area area;
   area.square = mIsSquareArea;
   area.innerX = U32(mInnerRadiusX);
   area.innerY = U32(mInnerRadiusY);
   area.outerX = U32(mOuterRadiusX);
   area.outerY = U32(mOuterRadiusY);
   return area;
}

// Returns a registered copy that the caller must either list in mCopies or delete, or null after a
// warning. The settings go in first because registration needs the shape name and the side.
fxShapeReplicatedStatic* fxShapeReplicator::makeCopy()
{
   fxShapeReplicatedStatic* copy = new fxShapeReplicatedStatic;
   copy->takeSettingsOf(*this);
   if (copy->registerObject())
      return copy;
   Con::warnf("[%s] - Could not load shape file '%s'!", warningName(), mShapeFile);
   // Registration failed, so the object is freed directly and not through deleteObject.
   delete copy;
   return nullptr;
}

Point3F fxShapeReplicator::nextGridPoint(S32* row, S32* column) const
{
   // Spreads the points evenly and keeps them off the outer edge: with 3 rows and an outer X
   // radius of 10 the step is 20 / 4 = 5, so rows 3, 2 and 1 lie at 5, 0 and -5. The 1 is added in
   // F32 because adding it to the largest S32 would overflow.
   const F32 outerX = F32(U32(mOuterRadiusX)), outerY = F32(U32(mOuterRadiusY));
   const Point3F point(2.0f * outerX / (F32(mRows) + 1.0f) * F32(*row) - outerX,
                       2.0f * outerY / (F32(mColumns) + 1.0f) * F32(*column) - outerY, 0.0f);
   // Rows count down to 1, then start over in the next lower column. Every call uses up its point,
   // so a failed attempt moves on and does not try the same point again.
   if (*row > 1)
      (*row)--;
   else
   {
      *row = mRows;
      (*column)--;
   }
   return point;
}

MatrixF fxShapeReplicator::copyTransform(const RayInfo& ground)
{
   Point3F angles;
   // Alignment draws no random numbers, so switching it changes what every later draw of the run
   // receives.
   if (mAlignToTerrain)
      angles.set(ground.normal.x * mTerrainAlignment.x, ground.normal.y * mTerrainAlignment.y,
                 ground.normal.z * mTerrainAlignment.z);
   else
   {
      // A range too wide for F32 turns its axis by nothing.
      const auto draw = [this](F32 min, F32 max) {
         const F32 angle = mDegToRad(mRandom.randFRange(min, max));
         return std::isfinite(angle) ? angle : 0.0f;
      };
      // The draws are separate statements in a fixed order, z, y, x. Server and clients share the
      // seed and must take the numbers in the same sequence to agree on the layout.
      angles.z = draw(mShapeRotateMin.z, mShapeRotateMax.z);
      angles.y = draw(mShapeRotateMin.y, mShapeRotateMax.y);
      angles.x = draw(mShapeRotateMin.x, mShapeRotateMax.x);
   }
   MatrixF transform(true);
   QuatF(angles).setMatrix(&transform);
   // The offset runs along the world's z axis, not the ground's normal: -2 sinks the copy two
   // units below the point that was hit, even on a slope.
   transform.setPosition(ground.point + Point3F(0.0f, 0.0f, F32(mOffsetZ)));
   return transform;
}

Point3F fxShapeReplicator::copyScale()
{
   // A scale the copy's box could not take (0, or from a range too wide for F32) is made
   // usable alike on every side: the smallest scale of its sign, or 1.
   const auto draw = [this](F32 min, F32 max) {
      const F32 scale = mRandom.randFRange(min, max);
      // Tested first, because a NaN would pass the size comparison below and be returned as a
      // scale.
      if (!std::isfinite(scale))
         return 1.0f;
      // Examples: 0 becomes MinScale, and a tiny negative scale becomes -MinScale, so a mirrored
      // axis stays mirrored.
      if (mFabs(scale) < TSStatic::MinScale)
         return std::signbit(scale) ? -TSStatic::MinScale : TSStatic::MinScale;
      return scale;
   };
   const F32 x = draw(mShapeScaleMin.x, mShapeScaleMax.x);
   // One draw serves all three axes, and the y and z ranges are ignored.
   if (mFixShapeAspect)
      return Point3F(x, x, x);
   // Drawn in statements of their own: inside the constructor call C++ would leave the order of
   // the draws open, and two builds could then scale the same copy differently.
   const F32 y = draw(mShapeScaleMin.y, mShapeScaleMax.y);
   const F32 z = draw(mShapeScaleMin.z, mShapeScaleMax.z);
   return Point3F(x, y, z);
}

void fxShapeReplicator::placeShapes()
{
   if (mHideReplications || !mShapeFile || !*mShapeFile)
      return;
   if (!mAllowOnTerrain && !mAllowOnInteriors && !mAllowOnStatics && !mAllowOnWater)
   {
      Con::warnf("[%s] - Could not place object, All alloweds are off!", warningName());
      return;
   }
   // Only a pattern in a square area becomes a grid. A pattern in a round area still makes Rows x
   // Columns copies, but at random points.
   const bool grid = mIsPattern && mIsSquareArea;
   // With no room left outside the hole, random draws could never succeed. A grid skips this test
   // since each of its points is checked against the hole in the loop.
   if (!grid && fxPlacement::holeCoversArea(area()))
   {
      Con::warnf("[%s] - Could not place object, inner area covers the outer area!", warningName());
      return;
   }
   // Seeding on every run makes the same settings over the same ground give the same layout, so
   // positions need not be sent.
   mRandom.setSeed(mSeed);

   // Multiplied in 64 bits, as 100000 x 100000 does not fit 32. Both factors are tested because -3
   // x -4 would otherwise ask for 12 copies.
   S64 total = mIsPattern ? (mRows >= 1 && mColumns >= 1 ? S64(mRows) * S64(mColumns) : 0) : S64(mShapeCount);
   if (total <= 0)
      return;
   if (total > MaxCopies)
   {
      fxPlacement::warnLimited(*this, mIsPattern ? "Rows x Columns" : "ShapeCount", MaxCopies, &mWarnedCount);
      total = MaxCopies;
   }
   // Zero or a negative count still gives each copy one attempt.
   U32 retries = mShapeRetries > 0 ? U32(mShapeRetries) : 1;
   if (retries > MaxRetries)
   {
      fxPlacement::warnLimited(*this, "ShapeRetries", MaxRetries, &mWarnedRetries);
      retries = MaxRetries;
   }
   mCopies.reserve(size_t(total));
   S32 row = mRows, column = mColumns;
   const fxPlacement::Area placementArea = area();
   fxPlacement::GroundRules rules;
   rules.onTerrain = mAllowOnTerrain;
   rules.onInteriors = mAllowOnInteriors;
   rules.onStatics = mAllowOnStatics;
   rules.onWater = mAllowOnWater;
   rules.onWaterSurface = mAllowWaterSurface;
   rules.slope = mAllowedTerrainSlope;
   // A whole-number division: a height of 25 gives 12.
   const F32 halfHeight = F32(U32(mPlacementAreaHeight) / 2);
   // Each side looks for ground among its own objects.
   Container& container = isClientObject() ? gClientContainer : gServerContainer;
   const F32 innerX = F32(placementArea.innerX), innerY = F32(placementArea.innerY);

   // One budget covers the whole run, not each copy, and so bounds the work when many copies each
   // use many retries.
   fxPlacement::DrawBudget budget;
   // Turns null if the replicator is deleted during the run, which lets the loop stop.
   SimObjectPtr<fxShapeReplicator> self(this);
   for (S64 placed = 0; placed < total; placed++)
   {
      // Made before its place is known because findGround needs the copy to leave it out. Until it
      // is listed, each early exit has to delete it.
      fxShapeReplicatedStatic* copy = makeCopy();
      if (!copy)
      {
         // Every further copy would use the same file, so the run ends and the copies already
         // placed go too.
         clearShapes();
         return;
      }
      RayInfo ground;
      bool grounded = false;
      for (U32 attempt = 0; attempt < retries && !grounded && !budget.spent(); attempt++)
      {
         Point3F local;
         if (grid)
         {
            // Grid points are counted here by hand; for random points the budget is handed to
            // drawLocalPoint.
            budget.take();
            // The hole test that follows is strict, so a point exactly on the hole's edge is
            // allowed, and an inner radius of 0 rejects nothing.
            local = nextGridPoint(&row, &column);
            // A grid point in the hole is a failed attempt.
            if (-innerX < local.x && local.x < innerX && -innerY < local.y && local.y < innerY)
               continue;
         }
         else if (!fxPlacement::drawLocalPoint(mRandom, placementArea, budget, &local))
            continue;
         // The point is local to the replicator, so turning or moving the replicator turns or
         // moves the whole layout.
         Point3F world;
         getRenderTransform().mulP(local, &world);
         // The copy stands where it was made until it is placed: its own box takes no part.
         grounded = fxPlacement::findGround(container, world, halfHeight, rules, copy, &ground);
      }
      // If the last draw of the budget finds ground, its copy is still placed; the next round then
      // stops here.
      if (budget.spent() && !grounded)
      {
         // The copies placed so far stay.
         fxPlacement::warnLimited(*this, "placement draws", fxPlacement::MaxDraws, &mWarnedDraws);
         copy->deleteObject();
         return;
      }
      // The first copy without ground ends the run, so fewer copies than asked for may stand;
      // those already placed stay.
      if (!grounded)
      {
         Con::warnf("[%s: %d] - Could not find satisfactory position for shape '%s' on %s!", warningName(),
                    S32(getId()), mShapeFile, isClientObject() ? "Client" : "Server");
         copy->deleteObject();
         // The callback comes last and nothing is touched after it, as script may change or delete
         // the replicator.
         Con::executef(this, 2, "onShapeReplicatorFail", scriptThis());
         return;
      }
      // The rotation is drawn before the scale. Swapping the two lines would change the layout of
      // every existing seed.
      copy->setTransform(copyTransform(ground));
      copy->setScale(copyScale());
      copy->setLocked(true);
      mCopies.push_back(copy);
      if (!self.getObject())
         return;
   }
}

// ---- Drawing (the editor's placement band) --------------------------------------------------------------

bool fxShapeReplicator::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // The scene may reach the object more than once in a traversal; the same state and key mean it
   // has already been handled.
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (!state->isObjectRendered(this))
      return false;
   SceneRenderImage* image = new SceneRenderImage;
   image->obj = this;
   image->sortType = SceneRenderImage::SortNormal;
   state->insertRenderImage(image);
   return false;
}

void fxShapeReplicator::renderObject(SceneState* state, SceneRenderImage*)
{
   if (!mShowPlacementArea)
      return;
   // The projection goes on the matrix stack, but the viewport is not part of it and is saved
   // separately. Both are put back after the band is drawn.
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   RectI viewport;
   dglGetViewport(&viewport);
   state->setupBaseProjection();
   fxPlacement::drawPlacementArea(getTransform(), area(), U32(mPlacementAreaHeight), mPlacementColour, mBandAngle);
   // The band turns one step per drawn frame, so its speed follows the frame rate; the remainder
   // keeps the angle below a full turn.
   mBandAngle = (mBandAngle + BandStep) % 360;
   // Selected again so that the pop takes the projection matrix pushed above, whatever mode the
   // band's drawing left.
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   dglSetViewport(viewport);
}
