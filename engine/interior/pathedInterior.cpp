/*
 * Moves one sub-interior along a path, in step on server and client. A script sets a time or a
 * target; processTick moves mCurrentPosition toward the target, and placeOnPath turns that time
 * into a transform through the cached spline and, on the server, shifts what stands on top.
 * packUpdate sends the path index with the creation state and later just the changed positions or
 * targets, which unpackUpdate checks against the client's path table. mInterior is null until
 * onAdd has passed its checks, so collision and drawing test it. The datablock class carries sound
 * references as ids, which preload turns into pointers on clients.
 */
#include "interior/pathedInterior.h"

#include "audio/audioDataBlock.h"
#include "collision/abstractPolyList.h"
#include "collision/convex.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/bitStream.h"
#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "game/dataBlockRefs.h"
#include "interior/interior.h"
#include "interior/interiorConvex.h"
#include "interior/interiorResource.h"
#include "lightingSystem/lightManager.h"
#include "math/mathTypes.h"
#include "platform/glApi.h"
#include "platform/glCapabilities.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/simPath.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CO_DATABLOCK(PathedInteriorData);
IMPLEMENT_CO_NETOBJECT(PathedInterior);

Vector<PathedInterior*> PathedInterior::smClientList;

namespace
{
const char* const InvalidUpdate = "Invalid packet PathedInterior::unpackUpdate()";
/// What rides a moving part: the objects that stand on things.
const U32 RiderTypes = ItemObjectType | PlayerObjectType | VehicleObjectType;
/// How far above a part's top an object's bottom may be and still ride it.
const F32 RideGap = 0.1f;
const U32 InteriorDrawCategory = 2;

bool isFinite(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Tells whether the cached spline still fits the path. The sizes are compared first so that the
// loops can index both entries with one counter. totalTime is left out because neither building
// nor evaluating the spline uses it.
bool sameKnots(const PathManager::PathEntry& a, const PathManager::PathEntry& b)
{
   if (a.positions.size() != b.positions.size() || a.smoothingTypes.size() != b.smoothingTypes.size() ||
       a.msToNext.size() != b.msToNext.size())
      return false;
   for (U32 i = 0; i < a.positions.size(); i++)
      if (a.positions[i] != b.positions[i])
         return false;
   for (U32 i = 0; i < a.smoothingTypes.size(); i++)
      if (a.smoothingTypes[i] != b.smoothingTypes[i])
         return false;
   for (U32 i = 0; i < a.msToNext.size(); i++)
      if (a.msToNext[i] != b.msToNext[i])
         return false;
   return true;
}

// Refills the spline from the path's positions. The old knots go first, or a rebuild would append
// to them. Rotation and speed are fixed fillers, since evaluate() takes only the position from the
// result.
void buildSpline(CameraSpline& spline, const PathManager::PathEntry& path)
{
   spline.removeAll();
   for (U32 i = 0; i < path.positions.size(); i++)
   {
      const S32 smoothing = i < path.smoothingTypes.size() && path.smoothingTypes[i] == CameraSpline::Knot::Spline
                               ? CameraSpline::Knot::Spline
                               : CameraSpline::Knot::Linear;
      spline.pushBack(new CameraSpline::Knot(path.positions[i], QuatF(0, 0, 0, 1), 0.0f,
                                             CameraSpline::Knot::Normal, smoothing));
   }
}
} // namespace

// ---- PathedInteriorData ----

void PathedInteriorData::registerFields()
{
   addField("StartSound", TypeAudioProfilePtr, Offset(sound[StartSound], PathedInteriorData));
   addField("SustainSound", TypeAudioProfilePtr, Offset(sound[SustainSound], PathedInteriorData));
   addField("StopSound", TypeAudioProfilePtr, Offset(sound[StopSound], PathedInteriorData));
   Parent::registerFields();
}

void PathedInteriorData::packData(BitStream* stream)
{
   for (U32 i = 0; i < NumSounds; i++)
   {
      // A client's copy whose ids are not resolved yet sends the ids it holds.
      const S32 id = sound[i] ? S32(sound[i]->getId()) : soundId[i];
      // An id of 0 costs one flag and means no sound. Any other goes as its distance from
      // DataBlockObjectIdFirst: were that 3, id 10 would be sent as 7. The clamp keeps the number
      // within DataBlockIdBits bits.
      if (stream->writeFlag(id != 0))
         stream->writeInt(U32(std::clamp<S32>(id - S32(DataBlockObjectIdFirst), 0, (1 << GameBase::DataBlockIdBits) - 1)),
                          GameBase::DataBlockIdBits);
   }
   Parent::packData(stream);
}

void PathedInteriorData::unpackData(BitStream* stream)
{
   for (U32 i = 0; i < NumSounds; i++)
   {
      sound[i] = nullptr;
      soundId[i] = readDataBlockRef(stream);
   }
   Parent::unpackData(stream);
}

bool PathedInteriorData::preload(bool server, char errorBuffer[256])
{
   if (!Parent::preload(server, errorBuffer))
      return false;
   // A failed lookup is not an error: the pointer stays null, soundId keeps the number so that
   // packData can still send it, and preload returns true.
   if (!server)
      for (U32 i = 0; i < NumSounds; i++)
         if (!sound[i] && soundId[i] != 0 && !Sim::findObject(SimObjectId(soundId[i]), sound[i]))
            sound[i] = nullptr;
   return true;
}

// ---- PathedInterior ----

PathedInterior::PathedInterior() : mConvexList(new Convex)
{
   mNetFlags |= Ghostable;
   mTypeMask |= InteriorObjectType;
}

PathedInterior::~PathedInterior()
{
   delete mConvexList;
}

void PathedInterior::registerFields()
{
   Parent::registerFields();
   addProtectedField("interiorResource", TypeFilename, Offset(mInteriorResource, PathedInterior),
                     [](ConsoleObject* object, const char* data) { return setOnlyBeforeAdd(object, "interiorResource", data); });
   addProtectedField("interiorIndex", TypeS32, Offset(mInteriorIndex, PathedInterior),
                     [](ConsoleObject* object, const char* data) { return setOnlyBeforeAdd(object, "interiorIndex", data); });
   addField("basePosition", TypeMatrixPosition, Offset(mBaseTransform, PathedInterior));
   addField("baseRotation", TypeMatrixRotation, Offset(mBaseTransform, PathedInterior));
   addProtectedField("baseScale", TypePoint3F, Offset(mBaseScale, PathedInterior),
                     [](ConsoleObject* object, const char* data) {
                        PathedInterior* pathed = static_cast<PathedInterior*>(object);
                        return SceneObject::checkScaleText(pathed, "baseScale", pathed->mBaseScale, data);
                     });
}

bool PathedInterior::onNewDataBlock(GameBaseData* dataBlock)
{
   mPathedData = dynamic_cast<PathedInteriorData*>(dataBlock);
   return Parent::onNewDataBlock(dataBlock);
}

bool PathedInterior::onAdd()
{
   if (!Parent::onAdd())
      return false;

   // Drops a handle left from an earlier add. The new resource stays in a local handle until every
   // check has passed, so an early return releases it and leaves mResource empty.
   mResource.purge();
   ResourceHandle<InteriorResource> handle(ResourceManager && mInteriorResource
                                              ? ResourceManager->load(mInteriorResource, false)
                                              : nullptr);
   InteriorResource* resource = handle.getEntry() ? dynamic_cast<InteriorResource*>(handle.getEntry()->instance) : nullptr;
   if (!resource)
      return false;
   if (mInteriorIndex < 0 || U32(mInteriorIndex) >= resource->getNumSubObjects() ||
       !resource->getSubObject(U32(mInteriorIndex)))
      return false;
   // A base placement that is not finite, or a zero scale, would reach the container.
   bool finite = isFinite(mBaseScale) && mBaseScale.x != 0.0f && mBaseScale.y != 0.0f && mBaseScale.z != 0.0f;
   for (U32 i = 0; i < 16 && finite; i++)
      finite = std::isfinite(mBaseTransform[i]);
   if (!finite)
   {
      Con::errorf("PathedInterior::onAdd: the base transform or scale of %s is not usable", getIdString());
      return false;
   }
   // mInterior is a plain pointer obtained from the resource, so this handle has to be held for as
   // long as the pointer is used.
   mResource = handle;
   mInterior = resource->getSubObject(U32(mInteriorIndex));

   mObjectBox = mInterior->getBoundingBox();
   resetWorldBox();
   setScale(mBaseScale);
   setTransform(mBaseTransform);

   if (isClientObject())
   {
      smClientList.push_back(this);
      mInterior->prepForRender(mResource.getFilePath());
   }
   // Runs before addToScene so that the part enters the scene at its place on the path. A client
   // has its index and time from the first update by now. On a server whose path is not resolved
   // yet this does nothing and the base transform stands, which is also the place for time 0.
   placeOnPath();

   addToScene();
   return true;
}

void PathedInterior::onRemove()
{
   if (isClientObject())
   {
      const S32 at = smClientList.indexOf(this);
      if (at >= 0)
         smClientList.erase(U32(at));
   }
   mConvexList->nukeList();
   removeFromScene();
   Parent::onRemove();
}

PathManager* PathedInterior::pathManager() const
{
   return isServerObject() ? gServerPathManager : gClientPathManager;
}

const PathManager::PathEntry* PathedInterior::pathEntry() const
{
   PathManager* manager = pathManager();
   return manager && mPathIndex >= 0 ? manager->getPath(U32(mPathIndex)) : nullptr;
}

void PathedInterior::resolvePathIndex()
{
   // A client's index comes from unpackUpdate alone. On the server an index once found is kept, so
   // reordering the group later has no effect; with no group or no Path in it the index stays
   // NoPath and the next call looks again.
   if (!isServerObject() || mPathIndex != NoPath)
      return;
   SimGroup* group = getGroup();
   if (!group)
      return;
   for (SimObject* member : *group)
      if (Path* path = dynamic_cast<Path*>(member))
      {
         mPathIndex = path->getPathIndex();
         return;
      }
}

// Walks the knots, adding up their times. With times 1000, 2000 and 0 for three positions, 2000 ms
// passes the first span and falls halfway into the second, giving 1.5; 3000 ms gives the last
// knot, 2. Were the last time 500, 3500 ms would give 3, the way back to the first knot completed.
// A span of 0 is passed over, which also avoids dividing by it, and a negative time gives the
// start of the first span longer than 0.
F32 PathedInterior::pathParameter(const PathManager::PathEntry& path, F64 ms)
{
   const U32 count = path.positions.size();
   if (count == 0)
      return 0.0f;
   F64 start = 0.0;
   for (U32 i = 0; i < count && i < path.msToNext.size(); i++)
   {
      const F64 span = path.msToNext[i];
      if (span > 0.0 && ms < start + span)
         return F32(F64(i) + getMax(ms - start, 0.0) / span);
      start += span;
   }
   // At or past the end: the first knot again when the last knot leads back to it, else the
   // last knot.
   return !path.msToNext.empty() && path.msToNext.last() > 0 ? F32(count) : F32(count - 1);
}

Point3F PathedInterior::evaluate(const PathManager::PathEntry& path, F64 ms)
{
   if (path.positions.empty())
      return Point3F(0, 0, 0);
   // The entry under an index may change, so the knots are compared at each call and the spline is
   // rebuilt only on a difference. mSplineKnots has to be a copy: a pointer would compare the
   // entry with itself.
   if (!mSplineBuilt || !sameKnots(path, mSplineKnots))
   {
      buildSpline(mSpline, path);
      mSplineKnots = path;
      mSplineBuilt = true;
   }
   CameraSpline::Knot knot;
   mSpline.value(pathParameter(path, ms), &knot, true);
   return knot.position;
}

void PathedInterior::placeOnPath()
{
   const PathManager::PathEntry* path = pathEntry();
   if (!path || !mInterior)
      return;
   // The offset takes path coordinates to world coordinates. With the base at (10, 0, 0) and the
   // path starting at (4, 0, 0) it is (6, 0, 0), so a path point of (4, 0, 5) puts the part at
   // (10, 0, 5). It is worked out anew here each time, replacing a value given to setOffset.
   mOffset = mBaseTransform.getPosition() - evaluate(*path, 0.0);
   const Point3F position = evaluate(*path, mCurrentPosition) + mOffset;
   if (!isFinite(position))
      return;
   const Point3F delta = position - getTransform().getPosition();
   if (delta.isZero())
      return;
   // Copied before setTransform changes it: the riders have not moved yet and still stand on the
   // old top.
   const Box3F oldWorldBox = getWorldBox();
   MatrixF transform = mBaseTransform;
   transform.setPosition(position);
   setTransform(transform);
   setRenderTransform(transform);
   if (isServerObject())
      carryRiders(delta, oldWorldBox);
}

void PathedInterior::carryRiders(const Point3F& delta, const Box3F& oldWorldBox)
{
   Container* container = getContainer();
   if (!container)
      return;
   // The objects whose bottom lies on the part's old top, gathered before any moves.
   Box3F above(oldWorldBox.min.x, oldWorldBox.min.y, oldWorldBox.max.z - RideGap, oldWorldBox.max.x,
               oldWorldBox.max.y, oldWorldBox.max.z + RideGap);
   // Held by SimObjectPtr because moving one rider may delete another, which then reads as null in
   // the loop below. Moving riders inside the search callback could change the container while it
   // is being searched.
   Vector<SimObjectPtr<SceneObject>> riders;
   struct Found
   {
      Vector<SimObjectPtr<SceneObject>>* riders;
      const Box3F* above;
      SceneObject* self;
   } found{&riders, &above, this};
   container->findObjectsInBox(above, RiderTypes, [](SceneObject* object, void* key) {
      Found& f = *static_cast<Found*>(key);
      // The search finds what touches the thin slab, so the object's own bottom is tested as well.
      // With the old top at z 5, a bottom at 4.95 or 5.05 rides, but an object standing at z 3 and
      // reaching up through the slab does not.
      const Box3F& box = object->getWorldBox();
      if (object != f.self && box.min.z >= f.above->min.z && box.min.z <= f.above->max.z)
         f.riders->push_back(object);
   }, &found);
   for (SimObjectPtr<SceneObject>& rider : riders)
   {
      SceneObject* object = rider.getObject();
      if (!object || !object->isProperlyAdded())
         continue;
      MatrixF transform = object->getTransform();
      transform.setPosition(transform.getPosition() + delta);
      object->setTransform(transform);
   }
}

S32 PathedInterior::resolvedTotalTime()
{
   resolvePathIndex();
   const PathManager::PathEntry* path = pathEntry();
   return path ? S32(getMin<U32>(path->totalTime, 0x7FFFFFFF)) : -1;
}

void PathedInterior::setPathPosition(S32 ms)
{
   const S32 total = resolvedTotalTime();
   if (total < 0)
      return;
   // The target has to follow the jump, or the next tick would start moving the part back toward
   // the old one.
   mCurrentPosition = std::clamp(ms, 0, total);
   mTargetPosition = S32(mCurrentPosition);
   setMaskBits(TargetMask | PositionMask);
   placeOnPath();
}

void PathedInterior::setTargetPosition(S32 ms)
{
   const S32 total = resolvedTotalTime();
   if (total < 0)
      return;
   // The two endless targets pass through getMin unchanged, since total is at least 0 here. On a
   // path of 5000 ms, -1 stays -1, -3 becomes 0 and 9000 becomes 5000.
   const S32 target = ms < BackwardForever ? 0 : getMin(ms, total);
   if (target == mTargetPosition)
      return;
   mTargetPosition = target;
   setMaskBits(TargetMask);
}

void PathedInterior::processTick(const Move* move)
{
   Parent::processTick(move);
   resolvePathIndex();
   const PathManager::PathEntry* path = pathEntry();
   // The position is never negative, so an endless target cannot equal it and the part keeps
   // moving.
   if (!path || F64(mTargetPosition) == mCurrentPosition)
      return;
   // A finite target is approached by at most TickMS, and the last step is whatever remains: from
   // 0 to 100 the position goes 32, 64, 96, 100. It lands exactly, which is what lets the equality
   // test above stop the part.
   F64 step;
   if (mTargetPosition == ForwardForever)
      step = TickMS;
   else if (mTargetPosition == BackwardForever)
      step = -TickMS;
   else
      step = std::clamp<F64>(std::trunc(F64(mTargetPosition) - mCurrentPosition), -TickMS, TickMS);
   // Wrapping with a total of 1000: 990 forward becomes 1022 and then 22, while 10 backward
   // becomes -22 and then 978. Going forward keeps the total itself and going backward keeps 0,
   // because on an open path the two times are different places.
   const F64 total = path->totalTime;
   F64 position = mCurrentPosition + step;
   if (total <= 0.0)
      position = 0.0;
   else if (position > total)
   {
      // Past the end by whole laps: what stays lies in (0, total].
      position = std::fmod(position, total);
      if (position == 0.0)
         position = total;
   }
   else if (position < 0.0)
   {
      // Before the start: what stays lies in [0, total).
      position = std::fmod(position, total) + total;
      if (position >= total)
         position = 0.0;
   }
   mCurrentPosition = position;
   placeOnPath();
}

U32 PathedInterior::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   // The path index goes out with the creation state, so it has to be looked up before anything is
   // written.
   resolvePathIndex();
   PathManager* manager = pathManager();
   const bool hasPath = mPathIndex != NoPath && manager && manager->getPath(U32(mPathIndex));
   const U32 bits = hasPath ? manager->getTotalTimeBits(U32(mPathIndex)) : 1;
   // The largest time that fits the field: 10 bits give 1023. Shifting a 32-bit value by 32 is
   // undefined, so that width is handled apart.
   const U32 limit = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;

   if (stream->writeFlag((mask & StaticStateMask) != 0))
   {
      stream->writeString(mInteriorResource ? mInteriorResource : "");
      stream->write(mInteriorIndex);
      stream->writeAffineTransform(mBaseTransform);
      stream->write(mBaseScale.x);
      stream->write(mBaseScale.y);
      stream->write(mBaseScale.z);
      stream->write(mPathIndex);
   }
   // The creation state has to come first in the stream, since the reader needs its path index to
   // know how many bits a time takes.
   if (stream->writeFlag((mask & PositionMask) && hasPath))
      stream->writeInt(getMin(U32(mCurrentPosition), limit), bits);
   if (stream->writeFlag((mask & TargetMask) && hasPath))
   {
      if (stream->writeFlag(mTargetPosition < 0))
         stream->writeFlag(mTargetPosition == ForwardForever);
      else
         stream->writeInt(getMin(U32(mTargetPosition), limit), bits);
   }
   return retMask;
}

void PathedInterior::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   const auto fail = [] { NetConnection::setLastError(InvalidUpdate); };

   if (stream->readFlag())
   {
      // The block is read into locals and tested before this class stores any of it, so a bad one
      // leaves the placement and path index as they were.
      const StringTableEntry file = stream->readSTString();
      S32 index = 0, pathIndex = 0;
      MatrixF base;
      Point3F scale;
      stream->read(&index);
      stream->readAffineTransform(&base);
      stream->read(&scale.x);
      stream->read(&scale.y);
      stream->read(&scale.z);
      stream->read(&pathIndex);
      bool valid = stream->isValid() && isFinite(scale) && scale.x != 0.0f && scale.y != 0.0f && scale.z != 0.0f;
      for (U32 i = 0; i < 16 && valid; i++)
         valid = std::isfinite(base[i]);
      // The path must be one the client was sent (or none at all).
      const bool knownPath = pathIndex == NoPath || (gClientPathManager && pathIndex >= 0 &&
                                                     gClientPathManager->getPath(U32(pathIndex)));
      if (!valid || !knownPath)
         return fail();
      // Once the object is added its interior is loaded and placed, so these fields are taken only
      // while onAdd has yet to use them.
      if (!isProperlyAdded())
      {
         mInteriorResource = file;
         mInteriorIndex = index;
         mBaseTransform = base;
         mBaseScale = scale;
      }
      mPathIndex = pathIndex;
   }

   // Updates are read on clients, against the client's table.
   const PathManager::PathEntry* path =
      gClientPathManager && mPathIndex >= 0 ? gClientPathManager->getPath(U32(mPathIndex)) : nullptr;
   const U32 bits = path ? gClientPathManager->getTotalTimeBits(U32(mPathIndex)) : 1;
   if (stream->readFlag())
   {
      // The width alone does not bound the time: bits enough for a total of 1000 can also carry
      // 1023. Before the object is added the position is just stored, and onAdd places the part.
      const U32 position = stream->readInt(bits);
      if (!path || !stream->isValid() || position > path->totalTime)
         return fail();
      mCurrentPosition = position;
      if (isProperlyAdded())
         placeOnPath();
   }
   if (stream->readFlag())
   {
      if (stream->readFlag())
         mTargetPosition = stream->readFlag() ? ForwardForever : BackwardForever;
      else
      {
         const U32 target = stream->readInt(bits);
         if (!path || !stream->isValid() || target > path->totalTime)
            return fail();
         mTargetPosition = S32(target);
      }
      // An endless target carries no time, so it has not been tested against a path until here.
      if (!path || !stream->isValid())
         return fail();
   }
}

bool PathedInterior::castRay(const Point3F& start, const Point3F& end, RayInfo* info)
{
   if (!mInterior)
      return false;
   // Set before the test and therefore on a miss too; a caller has to go by the return value.
   info->object = this;
   return mInterior->castRay(start, end, info);
}

bool PathedInterior::buildPolyList(AbstractPolyList* polyList, const Box3F& box, const SphereF&)
{
   if (!mInterior)
      return false;
   polyList->setTransform(&mObjectToWorld, mObjectScale);
   polyList->setCurrentObject(this);
   return mInterior->buildPolyList(polyList, box, mWorldToObject, mObjectScale);
}

void PathedInterior::buildConvex(const Box3F& box, Convex* convex)
{
   if (mInterior)
      addInteriorHullConvexes(this, mInterior, mWorldToObject, mObjectScale, mObjectBox, *mConvexList, box, convex);
}

bool PathedInterior::submitRenderImage(SceneState* state, U32 traversalKey, U32, bool)
{
   // A part without a path is not drawn, although it still collides.
   if (mPathIndex == NoPath || !getZoneRefs())
      return false;
   return submitOpaqueImage(state, traversalKey);
}

void PathedInterior::renderObject(SceneState*, SceneRenderImage*)
{
   if (!mInterior)
      return;
   const U32 watermark = FrameAllocator::getWaterMark();
   gGLCaps.countCategory = InteriorDrawCategory;
   glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();

   const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
   glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
   glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
   // Lights are set up while the modelview matrix does not yet hold the part's transform. OpenGL
   // transforms a light's position by the matrix current when it is set, so after dglMultMatrix
   // the lights would move with the part.
   LightManager* lights = gClientSceneGraph ? &gClientSceneGraph->getLightManager() : nullptr;
   if (lights)
      lights->setupObjectLights(this);
   dglMultMatrix(getRenderTransform());
   glScalef(mObjectScale.x, mObjectScale.y, mObjectScale.z);
   glEnable(GL_CULL_FACE);
   mInterior->drawGLLit();
   if (lights)
      lights->resetGLLights();
   glDisable(GL_CULL_FACE);

   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   glPopAttrib();
   FrameAllocator::setWaterMark(watermark);
   gGLCaps.countCategory = 0;
   TextureManager::setLowResRendering(false);
}

ConsoleMethod(PathedInterior, setPathPosition, void, 3, 3)
{
   object->setPathPosition(Platform::atoi(argv[2]));
}

// A script passes -1 to run forward and -2 to run backward without end.
ConsoleMethod(PathedInterior, setTargetPosition, void, 3, 3)
{
   object->setTargetPosition(Platform::atoi(argv[2]));
}
