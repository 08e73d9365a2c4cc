/*
 * Keeps an object's placement consistent with everything derived from it: the inverse matrix, the
 * world box and sphere, the render copies, and its filing in scene zones and container bins. The
 * matrices carry no scale; it is held apart and applied whenever boxes are computed. A placement
 * change rebuilds the box first, then refiles the object, then updates the render state, and on a
 * ghost it also marks the cached ambient colour stale. That colour is sampled from the surface
 * below on the next request and smoothed over time. The remaining code supplies defaults for
 * derived classes, streams lighting settings and exposes placement to scripts.
 */
#include "sim/sceneObject.h"

#include "console/console.h"
#include "console/finiteArgs.h"
#include "core/bitStream.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "math/mathTypes.h"
#include "math/mathUtils.h"
#include "math/mQuat.h"
#include "platform/platform.h"
#include "platform/platformAssert.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "interior/interiorInstance.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneState.h"
#include "sim/objectTypes.h"
#include "terrain/terrData.h"

IMPLEMENT_CO_NETOBJECT(SceneObject);

// Raised only for the duration of the ray cast and surface sampling in sampleAmbientBelow.
bool SceneObject::smAmbientProbe = false;

namespace
{
/// How far below the world box centre the ambient probe looks, in world units.
const F32 AmbientProbeDepth = 100.0f;

const char* const PureZoneText = "Pure virtual (essentially) function called.  Should never execute this";
const char* const PurePortalText =
   "Error, (essentially) pure virtual function called.  Any object this is called on should override this function";

/// Appends the ghost indices on the connection of the lights that the named object stands
/// for: the object itself or the members of a group that are light objects. Objects that are
/// not lights add nothing.
void appendLightGhosts(SimObject* object, NetConnection* connection, Vector<S32>& indices)
{
   if (SceneObject* light = dynamic_cast<SceneObject*>(object))
   {
      if (light->isLightObject())
         indices.push_back(connection->getGhostIndex(light));
      return;
   }
   // A group is searched one level deep: a group nested inside it is no SceneObject, so its lights
   // are not collected.
   if (SimSet* group = dynamic_cast<SimSet*>(object))
      for (U32 i = 0; i < group->size(); i++)
      {
         SceneObject* member = dynamic_cast<SceneObject*>(group->at(i));
         if (member && member->isLightObject())
            indices.push_back(connection->getGhostIndex(member));
      }
}

/// One channel moved from previous towards target by at most step.
F32 smoothChannel(F32 previous, F32 target, F32 step)
{
   // Example: from 0.2 towards 0.9 with a step of 0.1 gives 0.3. A rising channel is never
   // returned below 0.
   if (target > previous)
      return getMax(getMin(target, previous + step), 0.0f);
   // A falling channel re-enters the normal range at once: from 1.5 towards 0.5 with a step of
   // 0.1, 1.4 is cut to 1.0.
   if (target < previous)
      return getMax(target, getMin(previous - step, 1.0f));
   return target;
}
} // namespace

SceneObject::SceneObject() : mContainerLink(this), mLightGroupName(nullptr), mObjectScale(1.0f, 1.0f, 1.0f)
{
   mObjectToWorld.identity();
   mWorldToObject.identity();
   mRenderObjectToWorld.identity();
   mRenderWorldToObject.identity();
   mObjectBox.set(Point3F(0, 0, 0), Point3F(0, 0, 0));
   mWorldBox = mObjectBox;
   mRenderWorldBox = mObjectBox;
}

SceneObject::~SceneObject()
{
   // An object destroyed while still filed would leave its bin and zone references, and the
   // zones it manages, pointing at freed memory.
   if (mSceneGraph)
   {
      // Zones are unregistered while the object is still in the scene. Virtual calls made on the
      // object from here reach SceneObject's own versions, because the derived parts are already
      // destroyed.
      if (mFirstZone != -1)
         mSceneGraph->unregisterZones(this);
      mSceneGraph->removeObjectFromScene(this);
   }
   if (mContainer)
      mContainer->removeObject(this);
   mContainerLink.unlink();
}

namespace
{
/// Whether a scale has an axis of 0, which no placement can divide by.
bool hasZeroAxis(const Point3F& scale)
{
   // The comparison is exact: -0 counts as 0, while negative and very small scales pass.
   return scale.x == 0.0f || scale.y == 0.0f || scale.z == 0.0f;
}

void refuseZeroScale(const SimObject* object, const char* where, const char* text)
{
   Con::errorf("%s - %s %s(%d): scale \"%s\" has an axis of 0; nothing changed", where, object->getClassName(),
               object->getName() ? object->getName() : "unnamed", S32(object->getId()), text);
}

// Stores nothing itself; it only returns the verdict on the text.
bool setScaleField(ConsoleObject* object, const char* data)
{
   SceneObject* sceneObject = static_cast<SceneObject*>(object);
   return SceneObject::checkScaleText(sceneObject, "scale", sceneObject->getScale(), data);
}
} // namespace

bool SceneObject::checkScaleText(SimObject* object, const char* field, const Point3F& current, const char* text)
{
   // Parsing goes into a copy, so the object's scale is untouched whatever the text holds, and a
   // component the parser does not write keeps its current value.
   Point3F scale = current;
   const char* argv[] = {text};
   MathTypes::setPoint3F(scale, 1, argv);
   if (!hasZeroAxis(scale))
      return true;
   char where[128];
   Platform::sprintf(where, sizeof(where), "%s::%s", object->getClassName(), field);
   refuseZeroScale(object, where, text);
   return false;
}

void SceneObject::registerFields()
{
   Parent::registerFields();
   addGroup("Transform");
   // Position and rotation are two views of the same matrix. A write through either field leaves
   // the inverse, boxes and filing as they were until onAdd or afterInspectorApply rebuilds them.
   addField("position", TypeMatrixPosition, Offset(mObjectToWorld, SceneObject));
   addField("rotation", TypeMatrixRotation, Offset(mObjectToWorld, SceneObject));
   addProtectedField("scale", TypePoint3F, Offset(mObjectScale, SceneObject), setScaleField);
   endGroup("Transform");
}

void SceneObject::addLightingFields()
{
   addGroup("Lighting");
   addField("receiveSunLight", TypeBool, Offset(mReceiveSunLight, SceneObject));
   addField("receiveLMLighting", TypeBool, Offset(mReceiveLMLighting, SceneObject));
   addField("useAdaptiveSelfIllumination", TypeBool, Offset(mUseAdaptiveSelfIllumination, SceneObject));
   addField("useCustomAmbientLighting", TypeBool, Offset(mUseCustomAmbientLighting, SceneObject));
   addField("customAmbientSelfIllumination", TypeBool, Offset(mCustomAmbientSelfIllumination, SceneObject));
   addField("customAmbientLighting", TypeColorF, Offset(mCustomAmbientLighting, SceneObject));
   addField("lightGroupName", TypeString, Offset(mLightGroupName, SceneObject));
   addField("useLightingOcclusion", TypeBool, Offset(mUseLightingOcclusion, SceneObject));
   endGroup("Lighting");
}

bool SceneObject::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Fields may have written the matrix directly, so the values derived from it are computed here.
   // No refiling happens at this point; addToScene does the filing.
   mWorldToObject = mObjectToWorld;
   mWorldToObject.inverse();
   resetWorldBox();
   setRenderTransform(mObjectToWorld);
   return true;
}

void SceneObject::onRemove()
{
   SceneGraph::objectUnregistered(this);
   Parent::onRemove();
}

void SceneObject::afterInspectorApply()
{
   if (isGhost())
      return;
   // Passing the stored values back through the setters brings the inverse, boxes, bins and zones
   // in line with the edited fields. setScale adds the scale notification and the mask bit.
   setTransform(mObjectToWorld);
   setScale(mObjectScale);
}

// ---- Virtual operations ---------------------------------------------------------------------------

void SceneObject::disableCollision()
{
   // A count rather than a flag, so nested disable and enable pairs work; collision is back only
   // after the last matching enable.
   mCollisionDisableCount++;
}

void SceneObject::enableCollision()
{
   if (mCollisionDisableCount)
      mCollisionDisableCount--;
}

bool SceneObject::isDisplacable() const
{
   return false;
}

Point3F SceneObject::getMomentum() const
{
   return Point3F(0, 0, 0);
}

void SceneObject::setMomentum(const Point3F&)
{
}

F32 SceneObject::getMass() const
{
   return 1.0f;
}

bool SceneObject::displaceObject(const Point3F&)
{
   return false;
}

void SceneObject::rotateObject(const Point3F& angles)
{
   // The offset from the box centre to the origin, in object axes: the rotation turns about
   // the centre, T(-d) R T(d).
   Point3F offset = getPosition() - mWorldBox.getCenter();
   // The offset was measured in world axes, but the turn is multiplied on the object side of the
   // matrix, so it has to be in object axes.
   mWorldToObject.mulV(offset);

   MatrixF centreToOrigin(true);
   centreToOrigin.setPosition(offset);
   MatrixF originToCentre(true);
   originToCentre.setPosition(-offset);
   const MatrixF rotation(angles);

   // The rightmost factor applies first. With the box centre at (0, 0, 1) in object space the
   // offset is (0, 0, -1): the centre moves to the origin, the rotation leaves it there, and the
   // last step returns it to (0, 0, 1).
   const MatrixF turn = originToCentre * rotation * centreToOrigin;
   setTransform(mObjectToWorld * turn);
}

// The order matters: refiling works from the world box, so the box has to be rebuilt from the new
// matrix first. The render transform is set to the same placement, which drops any separate render
// position.
void SceneObject::setTransform(const MatrixF& mat)
{
   mObjectToWorld = mat;
   mWorldToObject = mat;
   mWorldToObject.inverse();
   resetWorldBox();
   refileAfterPlacement();
   setRenderTransform(mat);
}

// A short path for objects without rotation: any rotation the object had is discarded, unlike in
// setPosition. It calls neither setTransform nor setRenderTransform, so a derived class that
// extends those does not see this move.
void SceneObject::setTranslation(const Point3F& position)
{
   static const MatrixF Identity(true);
   mObjectToWorld = Identity;
   mObjectToWorld.setPosition(position);
   // The general inverse of an unturned matrix, its terms kept: the cofactors come out the
   // identity (+0 off the diagonal) and the determinant 1, and the zero products stay in the
   // sums so a -0 or a non-finite coordinate gives what the general inverse gives.
   mWorldToObject = Identity;
   // Example: an infinite x gives -infinity in x and NaN in y and z, because 0 times infinity is
   // NaN.
   mWorldToObject.setPosition(Point3F(-(position.x + 0.0f * position.y + 0.0f * position.z),
                                      -(0.0f * position.x + position.y + 0.0f * position.z),
                                      -(0.0f * position.x + 0.0f * position.y + position.z)));
   // The scaled object box moved: each corner's coordinate is the scaled one plus the
   // position's, as the general box transform gives it for an unturned matrix (which adds the
   // zero products too: only a coordinate that comes out exactly 0 may differ in its sign).
   for (U32 axis = 0; axis < 3; axis++)
   {
      const F32 a = mObjectBox.min[axis] * mObjectScale[axis], b = mObjectBox.max[axis] * mObjectScale[axis];
      // A negative scale swaps the ends, hence the min and max: a box from -1 to 2 with scale -2
      // gives 2 and -4, and at position 10 the world range is 6 to 12.
      mWorldBox.min[axis] = getMin(a, b) + position[axis];
      mWorldBox.max[axis] = getMax(a, b) + position[axis];
   }
   mWorldSphere.center = mWorldBox.getCenter();
   mWorldSphere.radius = (mWorldBox.max - mWorldSphere.center).len();
   refileAfterPlacement();
   // The render matrices and bounds are copies here, since they would be computed from the same
   // placement and scale.
   mRenderObjectToWorld = mObjectToWorld;
   mRenderWorldToObject = mWorldToObject;
   mRenderWorldBox = mWorldBox;
   mRenderWorldSphere = mWorldSphere;
}

void SceneObject::refileAfterPlacement()
{
   // An object that is in no zone stays out of them; one that is filed is taken out and inserted
   // again, so its zone references match the new box.
   if (mSceneGraph && mZoneCount != 0)
   {
      zoneRemove();
      zoneInsert();
   }
   // Bins follow the world box wherever the object is filed, so container queries never see a
   // stale position.
   if (mContainer)
      mContainer->checkBins(this);

   if (isGhost())
   {
      mTransformChangeCount++;
      // Only flags the sample. The ray is cast at the next colour request, so several moves
      // between two requests cost one cast, and an object that stays still costs none.
      mAmbientCache.dirty = true;
   }
}

void SceneObject::setScale(const Point3F& scale)
{
   // The scale is stored first because setTransform rebuilds the boxes from it. It must have no
   // axis of 0, since meetsObjectBox divides by it; the script method and the field setter check
   // this beforehand.
   mObjectScale = scale;
   // A copy, so that the argument does not refer to the very member setTransform overwrites.
   const MatrixF placement = mObjectToWorld;
   setTransform(placement);
   // Called once boxes and filing already reflect the new scale, so an override can rely on them.
   onScaleChanged();
   setMaskBits(1);
}

// The fourth value is a marker and not a colour channel: above 0 it stops getLightingAmbientColor
// from reading the preference over these values.
void SceneObject::setLightingOffset(const F32 offset[4])
{
   for (U32 i = 0; i < 4; i++)
      mLightingOffset[i] = offset[i];
}

// Changes only what is drawn. The world box, bins and zones stay with the simulation placement, so
// this can be called without refiling.
void SceneObject::setRenderTransform(const MatrixF& mat)
{
   mRenderObjectToWorld = mat;
   mRenderWorldToObject = mat;
   mRenderWorldToObject.inverse();
   resetRenderWorldBox();
}

void SceneObject::buildConvex(const Box3F&, Convex*)
{
}

bool SceneObject::buildPolyList(AbstractPolyList*, const Box3F&, const SphereF&)
{
   return false;
}

BSPNode* SceneObject::buildCollisionBSP(BSPTree*, const Box3F&, const SphereF&)
{
   return nullptr;
}

bool SceneObject::castRay(const Point3F&, const Point3F&, RayInfo*)
{
   return false;
}

// Clips the segment against the box one axis at a time, keeping the latest entry and the earliest
// exit as fractions of its length. The box is used unscaled and untransformed, so both points must
// be given in that same object space. On a hit it fills in t, object, normal and material, but not
// the point; on a miss info is left untouched.
bool SceneObject::collideBox(const Point3F& start, const Point3F& end, RayInfo* info)
{
   static const Point3F faceNormals[6] = {Point3F(1, 0, 0), Point3F(-1, 0, 0), Point3F(0, 1, 0),
                                          Point3F(0, -1, 0), Point3F(0, 0, 1),  Point3F(0, 0, -1)};
   // -1 stands for "no entry yet". If no axis raises it, the start lies within the box on all
   // three axes.
   F32 latestEntry = -1.0f;
   F32 earliestExit = 1.0f;
   U32 face = 0;

   for (U32 i = 0; i < 3; i++)
   {
      const F32 s = start[i];
      const F32 e = end[i];
      const F32 lo = mObjectBox.min[i];
      const F32 hi = mObjectBox.max[i];
      F32 entry;
      F32 exit;
      U32 entered;
      // Equal coordinates take this branch without a division by 0: after the range test s lies
      // between lo and hi, so both conditions below choose their constants.
      if (e <= s)
      {
         // Moving down the axis: the segment enters through the +i face.
         if (lo > s || hi < e)
            return false;
         // Example: from 5 to -5 against a box from -1 to 1, entry is 4 / 10 = 0.4 and exit 6 / 10
         // = 0.6, through face 0 with normal (1, 0, 0).
         entry = s > hi ? (s - hi) / (s - e) : -1.0f;
         exit = e < lo ? (s - lo) / (s - e) : 1.0f;
         entered = i * 2;
      }
      else
      {
         if (lo > e || hi < s)
            return false;
         entry = s < lo ? (lo - s) / (e - s) : -1.0f;
         exit = e > hi ? (hi - s) / (e - s) : 1.0f;
         entered = i * 2 + 1;
      }
      if (entry > latestEntry)
      {
         latestEntry = entry;
         face = entered;
      }
      if (exit < earliestExit)
         earliestExit = exit;
      // The segment has left one pair of planes before entering another, so it passes beside the
      // box.
      if (earliestExit < latestEntry)
         return false;
   }
   // A segment that starts inside the box, or a box behind the start, is no hit.
   if (latestEntry < 0.0f)
      return false;

   info->t = latestEntry;
   info->object = this;
   mObjectToWorld.mulV(faceNormals[face], &info->normal);
   info->material = 0;
   return true;
}

Point3F SceneObject::getVelocity() const
{
   return Point3F(0, 0, 0);
}

void SceneObject::setVelocity(const Point3F&)
{
}

bool SceneObject::getOverlappingZones(SceneObject*, U32*, U32* numZones)
{
   // Classes that manage zones or portals must override this group of functions. The values
   // returned after the assert are neutral fallbacks for when it does not stop the program.
   AssertFatal(false, PureZoneText);
   *numZones = 0;
   return false;
}

U32 SceneObject::getPointZone(const Point3F&)
{
   AssertFatal(false, PurePortalText);
   return 0;
}

bool SceneObject::scopeObject(const Point3F&, F32, bool*)
{
   return false;
}

void SceneObject::renderObject(SceneState*, SceneRenderImage*)
{
}

void SceneObject::reservedOperation(void*, void*)
{
}

bool SceneObject::submitRenderImage(SceneState*, U32, U32, bool)
{
   return false;
}

bool SceneObject::submitOpaqueImage(SceneState* state, U32 traversalKey)
{
   // The same object can be reached more than once in a traversal; the state and key pair lets
   // only the first visit insert an image. The return value is false either way, so it does not
   // tell whether an image was added.
   if (mLastRenderState == state && mLastTraversalKey == traversalKey)
      return false;
   mLastRenderState = state;
   mLastTraversalKey = traversalKey;
   if (state->isObjectRendered(this))
   {
      SceneRenderImage* image = new SceneRenderImage;
      image->obj = this;
      image->sortType = SceneRenderImage::SortNormal;
      state->insertRenderImage(image);
   }
   return false;
}

bool SceneObject::onSceneAdd(SceneGraph* graph)
{
   // The pointer is set first because zoneInsert does nothing without a graph. onSceneRemove goes
   // the other way round for the same reason.
   mSceneGraph = graph;
   zoneInsert();
   return true;
}

void SceneObject::onSceneRemove()
{
   zoneRemove();
   mSceneGraph = nullptr;
}

void SceneObject::onScaleChanged()
{
}

void SceneObject::transformModelview(U32, const MatrixF&, MatrixF*)
{
   AssertFatal(false, PurePortalText);
}

void SceneObject::transformPosition(U32, Point3F&)
{
   AssertFatal(false, PurePortalText);
}

bool SceneObject::computeNewFrustum(U32, const F64*, F64, F64, const RectI&, F64*, RectI&, bool)
{
   AssertFatal(false, PurePortalText);
   return false;
}

void SceneObject::openPortal(U32, SceneState*, SceneState*)
{
   AssertFatal(false, PurePortalText);
}

void SceneObject::closePortal(U32, SceneState*, SceneState*)
{
   AssertFatal(false, PurePortalText);
}

void SceneObject::getPortalPlane(U32, PlaneF*)
{
   AssertFatal(false, PurePortalText);
}

// Returns the ambient colour in four stages: resample if the object has moved, replace or limit
// the sample, smooth it against the last result, and remember what was handed out. It returns true
// in all cases, including when no surface was found.
bool SceneObject::getLightingAmbientColor(ColorF* color)
{
   if (mAmbientCache.dirty)
      sampleAmbientBelow();

   if (!mAmbientCache.valid)
   {
      // With no usable surface the last colour is repeated. Clearing this flag makes the next
      // valid sample take effect at once instead of being blended from an old value.
      mAmbientCache.hasPrevious = 0;
      *color = mAmbientCache.previousColor;
      return true;
   }

   ColorF target = mAmbientCache.sampledColor;
   // Without light-map lighting the target is black, but it still goes through the smoothing, so
   // switching the setting off fades the colour out.
   if (!mReceiveLMLighting)
      target.set(0.0f, 0.0f, 0.0f, 1.0f);
   else
   {
      // The preference is read on every call until an offset marked as set is stored.
      if (!(mLightingOffset[3] > 0.0f))
         Platform::sscanf(Con::getVariable("$pref::Object::lightingOffset"), "%f %f %f %f", &mLightingOffset[0],
                          &mLightingOffset[1], &mLightingOffset[2], &mLightingOffset[3]);
      // The offset is a floor that applies only when all three channels are below it. With 0.2 in
      // each, (0.1, 0.1, 0.1) is raised to the offset, while (0.1, 0.1, 0.3) stays as it is. The
      // upper limit works alike: (0.9, 0.5, 0.5) becomes grey 0.4, and (0.9, 0.5, 0.3) is kept.
      if (target.red < mLightingOffset[0] && target.green < mLightingOffset[1] && target.blue < mLightingOffset[2])
      {
         target.red = mLightingOffset[0];
         target.green = mLightingOffset[1];
         target.blue = mLightingOffset[2];
      }
      else if (target.red > 0.4f && target.green > 0.4f && target.blue > 0.4f)
         target.red = target.green = target.blue = 0.4f;
   }

   // Smoothing: each channel moves at most 0.2 per 100 ms from what was handed out last.
   const U32 now = Platform::getVirtualMilliseconds();
   if (mAmbientCache.hasPrevious)
   {
      // Example: 50 ms since the last call allows a change of 0.1 per channel, and 500 ms allows
      // the full range of 1.
      const F32 step = F32(now - mAmbientCache.previousTime) / 100.0f * 0.2f;
      const ColorF& previous = mAmbientCache.previousColor;
      target.red = smoothChannel(previous.red, target.red, step);
      target.green = smoothChannel(previous.green, target.green, step);
      target.blue = smoothChannel(previous.blue, target.blue, step);
   }
   // The smoothed colour is stored, not the sample, so the next call continues from what was last
   // shown.
   mAmbientCache.previousColor = target;
   mAmbientCache.hasPrevious = 1;
   mAmbientCache.previousTime = now;
   *color = target;
   return true;
}

bool SceneObject::isCameraObject() const
{
   return false;
}

bool SceneObject::isLightObject() const
{
   return false;
}

// ---- Placement, membership and lighting -------------------------------------------------------------

void SceneObject::setPosition(const Point3F& position)
{
   // Only the translation of the copy changes, so the rotation survives, and setTransform does the
   // rebuilding and refiling.
   MatrixF placement = mObjectToWorld;
   placement.setPosition(position);
   setTransform(placement);
}

void SceneObject::resetWorldBox()
{
   MathUtils::transformBoundingBox(mObjectBox, mObjectToWorld, mObjectScale, mWorldBox);
   mWorldSphere.center = mWorldBox.getCenter();
   // The distance from the centre to a corner, so the sphere encloses the whole world box.
   mWorldSphere.radius = (mWorldBox.max - mWorldSphere.center).len();
}

bool SceneObject::meetsObjectBox(const Box3F& worldBox) const
{
   Box3F local;
   // A turned box is enclosed in an axis-aligned one in object space, so the test errs towards
   // true: boxes that come close without touching can be reported as meeting.
   MathUtils::transformBoundingBox(worldBox, mWorldToObject, Point3F(1.0f, 1.0f, 1.0f), local);
   for (U32 axis = 0; axis < 3; axis++)
   {
      // The matrix holds no scale, so it is divided out here. A negative scale reverses the ends:
      // 2 to 4 with scale -2 gives -1 and -2, which are sorted into -2 to -1.
      const F32 a = local.min[axis] / mObjectScale[axis], b = local.max[axis] / mObjectScale[axis];
      local.min[axis] = getMin(a, b);
      local.max[axis] = getMax(a, b);
   }
   return local.isOverlapped(mObjectBox);
}

void SceneObject::resetRenderWorldBox()
{
   MathUtils::transformBoundingBox(mObjectBox, mRenderObjectToWorld, mObjectScale, mRenderWorldBox);
   mRenderWorldSphere.center = mRenderWorldBox.getCenter();
   mRenderWorldSphere.radius = (mRenderWorldBox.max - mRenderWorldSphere.center).len();
}

void SceneObject::addToScene()
{
   // Ghosts are filed on the client side and other objects on the server side. The container
   // always receives the object, the scene graph only if that side has one.
   Container& container = isGhost() ? gClientContainer : gServerContainer;
   container.addObject(this);
   if (SceneGraph* graph = isGhost() ? gClientSceneGraph : gServerSceneGraph)
      graph->addObjectToScene(this);
}

void SceneObject::removeFromScene()
{
   if (mSceneGraph)
      mSceneGraph->removeObjectFromScene(this);
   if (mContainer)
      mContainer->removeObject(this);
}

void SceneObject::zoneInsert()
{
   if (mSceneGraph)
      mSceneGraph->zoneInsert(this);
}

void SceneObject::zoneRemove()
{
   if (mSceneGraph)
      mSceneGraph->zoneRemove(this);
}

void SceneObject::sampleAmbientBelow()
{
   // Cleared before the cast, so a probe that finds nothing is not repeated on every request but
   // only after the next move.
   mAmbientCache.dirty = false;
   const Point3F centre = mWorldBox.getCenter();
   // The ray starts at the object's own centre, so without this it could hit the object itself.
   // The matching enable below must be reached on every path, or the object would stay without
   // collision.
   disableCollision();

   // Stays false when the ray misses or the surface has no light map to read; the earlier sampled
   // colour is kept but not used.
   mAmbientCache.valid = false;
   RayInfo hit;
   hit.material = 0;
   smAmbientProbe = true;
   if (gClientContainer.castRay(centre, centre - Point3F(0, 0, AmbientProbeDepth),
                                TerrainObjectType | InteriorObjectType, &hit))
      mAmbientCache.valid = sampleLitSurface(hit, &mAmbientCache.sampledColor);

   enableCollision();
   smAmbientProbe = false;
}

bool SceneObject::sampleLitSurface(const RayInfo& hit, ColorF* color)
{
   if (TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(hit.object))
   {
      if (!terrain->getLightMap())
         return false;
      // Four light-map texels around the hit (two per grid square), blended by the hit's
      // position between them.
      const F32 half = terrain->getSquareSize() * 0.5f;
      const Point3F origin = terrain->getPosition();
      // Position in texels, each half a grid square wide. With squares of 8 units, a hit 10 units
      // from the origin gives 2.5, which blends texels 2 and 3 equally.
      const F32 gx = (hit.point.x - origin.x) / half, gy = (hit.point.y - origin.y) / half;
      ColorF samples[4];
      for (U32 k = 0; k < 4; k++)
      {
         // The mask wraps coordinates around the light map, so -1 becomes the last texel. It works
         // only while LightMapSize is a power of two.
         const S32 x = S32(mFloor(gx + ((k & 1) ? 1.0f : 0.0f))) & (TerrainBlock::LightMapSize - 1);
         const S32 y = S32(mFloor(gy + ((k & 2) ? 1.0f : 0.0f))) & (TerrainBlock::LightMapSize - 1);
         ColorI texel;
         terrain->getLightMap()->getColorBGR(U32(x), U32(y), texel);
         // Channels run from 0 to 31, so 31 maps to 1.0.
         samples[k].set(texel.red / 31.0f, texel.green / 31.0f, texel.blue / 31.0f, 1.0f);
      }
      const F32 fx = gx - mFloor(gx), fy = gy - mFloor(gy);
      auto lerp = [](const ColorF& a, const ColorF& b, F32 f) {
         return ColorF(a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f,
                       a.blue + (b.blue - a.blue) * f, 1.0f);
      };
      *color = lerp(lerp(samples[0], samples[1], fx), lerp(samples[2], samples[3], fx), fy);
      return true;
   }
   if (InteriorInstance* interior = dynamic_cast<InteriorInstance*>(hit.object))
   {
      if (hit.face == -1)
         return false;
      Point3F local;
      // Takes the world hit point into the object's axes; the scale is then divided out
      // separately, because the matrix does not contain it.
      interior->getWorldTransform().mulP(hit.point, &local);
      const Point3F& scale = interior->getScale();
      local.set(local.x / scale.x, local.y / scale.y, local.z / scale.z);
      // The old colour stays when no triangle holds the point; the sampling still counts.
      interior->sampleSurface(hit.face, local, color);
      return true;
   }
   return false;
}

// readLightingFields must read in exactly this order, because nothing in the stream labels the
// values and one misplaced flag would shift all that follow. The light group name is not sent;
// writeLightGhosts sends the lights it stands for.
void SceneObject::writeLightingFields(BitStream* stream) const
{
   stream->writeFlag(mReceiveSunLight);
   stream->writeFlag(mUseAdaptiveSelfIllumination);
   stream->writeFlag(mUseCustomAmbientLighting);
   stream->writeFlag(mCustomAmbientSelfIllumination);
   stream->write(mCustomAmbientLighting);
   stream->writeFlag(mReceiveLMLighting);
   stream->writeFlag(mUseLightingOcclusion);
}

void SceneObject::readLightingFields(BitStream* stream)
{
   mReceiveSunLight = stream->readFlag();
   mUseAdaptiveSelfIllumination = stream->readFlag();
   mUseCustomAmbientLighting = stream->readFlag();
   mCustomAmbientSelfIllumination = stream->readFlag();
   stream->read(&mCustomAmbientLighting);
   mReceiveLMLighting = stream->readFlag();
   mUseLightingOcclusion = stream->readFlag();
}

void SceneObject::writeLightGhosts(NetConnection* connection, BitStream* stream)
{
   // Ghost indices belong to one connection, so the list is resolved anew for each. Without a
   // connection the list already held is written.
   if (connection)
      resolveLightGhostList(connection);
   // An index outside the 12-bit field would arrive as another ghost: it is left out.
   S32 sent[MaxSentLightGhosts];
   U32 count = 0;
   // Skipped indices do not use up a place, so the limit applies to the lights actually sent. The
   // count must be known before writing, as it goes ahead of the indices.
   for (U32 i = 0; i < mLightGhostIndices.size() && count < MaxSentLightGhosts; i++)
      if (mLightGhostIndices[i] >= 0 && mLightGhostIndices[i] < (1 << NetConnection::GhostIdBitSize))
         sent[count++] = mLightGhostIndices[i];
   stream->writeInt(count, LightGhostCountBits);
   for (U32 i = 0; i < count; i++)
      stream->writeInt(U32(sent[i]), NetConnection::GhostIdBitSize);
}

void SceneObject::readLightGhosts(BitStream* stream)
{
   const U32 count = stream->readInt(LightGhostCountBits);
   // The received list replaces the old one, so a count of 0 removes every light.
   mLightGhostIndices.clear();
   for (U32 i = 0; i < count; i++)
      mLightGhostIndices.push_back(S32(stream->readInt(NetConnection::GhostIdBitSize)));
}

void SceneObject::resolveLightGhostList(NetConnection* connection)
{
   mLightGhostIndices.clear();
   if (!mLightGroupName || !*mLightGroupName)
      return;

   // Names are separated by ';'; an empty name between two separators finds nothing.
   const char* cursor = mLightGroupName;
   while (*cursor)
   {
      const char* end = Platform::strchr(cursor, ';');
      const U32 length = end ? U32(end - cursor) : U32(Platform::strlen(cursor));
      if (length)
      {
         // The name is copied because the lookup needs a terminated string and the separator
         // cannot be overwritten in the shared text.
         Vector<char> name;
         name.setSize(length + 1);
         Platform::memcpy(name.address(), cursor, length);
         name[length] = 0;
         if (SimObject* found = Sim::findObject(name.address()))
            appendLightGhosts(found, connection, mLightGhostIndices);
      }
      cursor += length;
      // Steps over a separator but never over the terminator. For "a;;b" the lengths found are 1,
      // 0 and 1, and the empty name is skipped.
      if (*cursor == ';')
         cursor++;
   }
}

const char* SceneObject::scriptThis() const
{
   return getIdString();
}

// ---- Script methods -------------------------------------------------------------------------------

namespace
{
/// "px py pz ax ay az angle": a placement as position and axis-angle rotation (radians).
const char* formatPlacement(const MatrixF& m)
{
   const Point3F position = m.getPosition();
   const AngAxisF rotation(m);
   char* text = Con::getReturnBuffer(256);
   Platform::sprintf(text, 256, "%g %g %g %g %g %g %g", position.x, position.y, position.z, rotation.axis.x,
                     rotation.axis.y, rotation.axis.z, rotation.angle);
   return text;
}

const char* formatPoint(const Point3F& p)
{
   char* text = Con::getReturnBuffer(256);
   Platform::sprintf(text, 256, "%g %g %g", p.x, p.y, p.z);
   return text;
}

const char* formatBox(const Box3F& box)
{
   char* text = Con::getReturnBuffer(256);
   Platform::sprintf(text, 256, "%g %g %g %g %g %g", box.min.x, box.min.y, box.min.z, box.max.x, box.max.y,
                     box.max.z);
   return text;
}

} // namespace

ConsoleMethod(SceneObject, getTransform, const char*, 2, 2)
{
   return formatPlacement(object->getTransform());
}

ConsoleMethod(SceneObject, getWorldTransform, const char*, 2, 2)
{
   // This is the world-to-object matrix, the same one sampleLitSurface uses to bring a world point
   // into an object, and not the object's placement in the world.
   return formatPlacement(object->getWorldTransform());
}

ConsoleMethod(SceneObject, getPosition, const char*, 2, 2)
{
   return formatPoint(object->getPosition());
}

ConsoleMethod(SceneObject, getForwardVector, const char*, 2, 2)
{
   // Column 1 is the object's y axis expressed in world space.
   return formatPoint(object->getTransform().getColumn(1));
}

ConsoleMethod(SceneObject, RotateObj, void, 3, 3)
{
   Point3F angles;
   // Text that readPoint refuses leaves the object as it was.
   if (FiniteArgs::readPoint(object, "SceneObject::RotateObj", "rotation", argv[2], &angles))
      object->rotateObject(angles);
}

ConsoleMethod(SceneObject, setTransform, void, 3, 3)
{
   // Values the text leaves out keep the current placement's.
   MatrixF placement;
   if (FiniteArgs::readPlacement(object, "SceneObject::setTransform", argv[2], object->getTransform(), &placement))
      object->setTransform(placement);
}

ConsoleMethod(SceneObject, getScale, const char*, 2, 2)
{
   return formatPoint(object->getScale());
}

ConsoleMethod(SceneObject, setScale, void, 3, 3)
{
   Point3F scale;
   if (!FiniteArgs::readPoint(object, "SceneObject::setScale", "scale", argv[2], &scale))
      return;
   // Placements divide by the scale, and no peer takes an axis of 0.
   if (hasZeroAxis(scale))
      refuseZeroScale(object, "SceneObject::setScale", argv[2]);
   else
      object->setScale(scale);
}

ConsoleMethod(SceneObject, getLightingOffset, const char*, 2, 2)
{
   const F32* offset = object->getLightingOffset();
   char* text = Con::getReturnBuffer(256);
   Platform::sprintf(text, 256, "%f %f %f %f", offset[0], offset[1], offset[2], offset[3]);
   return text;
}

ConsoleMethod(SceneObject, setLightingOffset, void, 3, 3)
{
   // Values missing from the text become 0. With only three numbers the marker is 0, so
   // getLightingAmbientColor still reads the preference and can overwrite them.
   F32 offset[4] = {0, 0, 0, 0};
   Platform::sscanf(argv[2], "%f %f %f %f", &offset[0], &offset[1], &offset[2], &offset[3]);
   object->setLightingOffset(offset);
}

ConsoleMethod(SceneObject, getWorldBox, const char*, 2, 2)
{
   // Six numbers, minimum corner then maximum, with rotation and scale already applied.
   return formatBox(object->getWorldBox());
}

ConsoleMethod(SceneObject, getWorldBoxCenter, const char*, 2, 2)
{
   return formatPoint(object->getWorldBox().getCenter());
}

ConsoleMethod(SceneObject, getObjectBox, const char*, 2, 2)
{
   // The box in object space before scaling, so it does not change when the object is moved,
   // turned or rescaled.
   return formatBox(object->getObjBox());
}
