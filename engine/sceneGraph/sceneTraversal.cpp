// The scene traversal: which objects a state draws. The zone managers around the camera open
// their visible zones, one container query collects the objects inside the view, the visible
// distance and the fog, each submits its render images (managers before the objects inside
// their zones, small outdoor objects hidden behind the terrain skipped), and every mirror-like
// portal a manager queued gets a child state traversed the same way, three portals deep at most.
#include "console/console.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sgUtil.h"
#include "sim/container.h"
#include "terrain/terrData.h"

namespace
{
/// Height below which an object's box lies outside the world, for the terrain occlusion test.
const F32 OutsideWorld = -100000.0f;
/// Objects wider than this in both horizontal directions are never hidden by terrain.
const F32 LargeObjectExtent = 85.0f;
/// Units the query box grows on every side.
const F32 QueryBoxMargin = 5.0f;

const char* nameOf(const SceneObject* object)
{
   return object->getName() ? object->getName() : object->getClassName();
}

// Only the overshoot on each axis counts, so a point inside the box gets 0. For a box from 0 to 10
// on every axis and p = (13, 5, -4) the sum is 9 + 0 + 16 = 25.
F32 boxDistanceSquared(const Box3F& box, const Point3F& p)
{
   F32 sum = 0.0f;
   for (U32 i = 0; i < 3; i++)
   {
      const F32 below = box.min[i] - p[i], above = p[i] - box.max[i];
      const F32 d = below > 0.0f ? below : (above > 0.0f ? above : 0.0f);
      sum += d * d;
   }
   return sum;
}
} // namespace

// What collectCandidate needs to know, handed through the container query as an untyped key. It
// lives on the stack of traverseScene for one call. The planes must have the inside of the view in
// front, because a box wholly behind one of them is rejected.
struct SceneGraph::TraversalQuery
{
   Point3F farCorners[4];
   Point3F cameraPosition;
   Box3F queryBox;
   Vector<SceneObject*> candidates;
   F32 visibleDistance;
   F32 visibleDistanceSquared;
   PlaneF frustumPlanes[5];
   SceneState* state;
};

// Container callback that only gathers; nothing is submitted here, because the traversal marks of
// all candidates have to be cleared before the first submit. The distance and fog tests come
// before the box is held against five planes. Objects with global bounds skip every test and are
// always gathered.
void SceneGraph::collectCandidate(SceneObject* object, void* key)
{
   TraversalQuery& query = *static_cast<TraversalQuery*>(key);
   if (!object->isGlobalBounds())
   {
      const Box3F& box = object->getWorldBox();
      const F32 dist2 = boxDistanceSquared(box, query.cameraPosition);
      // Written as a negated "less than", so a box exactly at the visible distance is dropped, and
      // so is one whose distance is not a number.
      if (!(dist2 < query.visibleDistanceSquared))
         return;
      if (!query.state->isBoxVisibleThroughFog(mSqrt(dist2), box.max.z, box.min.z))
         return;
      Point3F centre, axes[3];
      SceneState::getRenderBox(object, centre, axes);
      for (const PlaneF& plane : query.frustumPlanes)
         if (SGUtil::boxSide(plane, centre, axes) == -1)
            return;
   }
   query.candidates.push_back(object);
}

// Tries to prove that the top face of the object's box is hidden, working in the terrain's space.
// A true result drops the object, so any doubt has to end in false. The caller checks
// mCurrentTerrain for null first; it is dereferenced here without a test.
bool SceneGraph::isTerrainOccluded(const SceneObject* object, const Point3F& cameraWorld) const
{
   TerrainBlock* terrain = mCurrentTerrain;
   const MatrixF& toTerrain = terrain->getWorldTransform();
   Point3F camera;
   toTerrain.mulP(cameraWorld, &camera);
   // Over a hole, or below the ground, the terrain hides nothing.
   F32 ground;
   if (!terrain->getHeight(Point2F(camera.x, camera.y), &ground) || camera.z < ground)
      return false;
   const Box3F& objectBox = object->getObjBox();
   // The smaller side decides: an object 200 by 20 is still tested, one 90 by 90 is not. The sides
   // come from the object's own box, not the world box.
   if (getMin(objectBox.lenX(), objectBox.lenY()) > LargeObjectExtent)
      return false;

   const Box3F& box = object->getWorldBox();
   Point3F corners[4] = {
      Point3F(box.min.x, box.min.y, box.max.z), // A
      Point3F(box.min.x, box.max.y, box.max.z), // B
      Point3F(box.max.x, box.min.y, box.max.z), // C
      Point3F(box.max.x, box.max.y, box.max.z), // D
   };
   for (Point3F& corner : corners)
      toTerrain.mulP(corner);

   // Each step shrinks the top face towards the camera, so a sight line through a corner passes
   // through the matching q. With the camera at height 10 and a corner at height 2, t = 0.5 puts q
   // at height 6. One distance at which the whole shrunken face is underground is enough.
   for (const F32 t : {0.75f, 0.5f, 0.25f})
   {
      Point3F q[4];
      for (U32 i = 0; i < 4; i++)
         q[i] = camera + (corners[i] - camera) * t;
      RayInfo hit;
      // A diagonal that does not cross the surface lies wholly on one side of it, and the height
      // of q[0] then tells which side. Only a diagonal entirely below the ground goes on.
      if (terrain->castRay(q[0], q[3], &hit))
         continue;
      F32 height;
      if (!terrain->getHeight(Point2F(q[0].x, q[0].y), &height) || !(q[0].z < height))
         continue;
      // Both diagonals share their midpoint, already known to be underground, so if this one does
      // not cross the surface either, it is below as well. The last ray confirms that the ground
      // really lies between the camera and that midpoint.
      if (terrain->castRay(q[1], q[2], &hit))
         continue;
      if (terrain->castRay(camera, (q[1] + q[2]) * 0.5f, &hit))
         return true;
   }
   return false;
}

// Submits an object after the managers of all zones it lies in, by recursing into them first. The
// mark is 0 for not yet visited, 1 while its managers are being visited and 2 when done. Setting
// it to 1 before the recursion stops managers that lie in each other's zones from recursing
// forever. An object in no zone is marked done without being submitted.
void SceneGraph::submitCandidate(SceneState* state, SceneObject* object, U32 key)
{
   if (object->mZoneCount == 0)
   {
      object->mTraversalMark = 2;
      return;
   }
   object->mTraversalMark = 1;
   bool outdoorsOnly = true;
   for (const SceneZoneRef* ref = object->mZoneRefs; ref; ref = ref->nextOfObject)
   {
      outdoorsOnly = outdoorsOnly && ref->zone == 0;
      const SceneZoneRef* head = getZoneList(U32(ref->zone));
      if (head && head->object->mTraversalMark == 0)
         submitCandidate(state, head->object, key);
   }
   object->mTraversalMark = 2;

   // Terrain can hide only what lies in zone 0 alone; an object that also reaches into another
   // zone is submitted without the test. The managers visited above stay submitted even when this
   // object is skipped.
   if (mCurrentTerrain && outdoorsOnly && object->getWorldBox().min.x > OutsideWorld && !object->isGlobalBounds() &&
       isTerrainOccluded(object, state->getCameraPosition()))
      return;
   object->submitRenderImage(state, key, U32(-1), false);
}

void SceneGraph::traverseScene(SceneState* state, SceneObject* startManager, U32 startZone, U32 depth,
                               U32 objectMask)
{
   const U32 key = nextTraversalKey();
   // Managers get the state during the walk and may change its base zone state. It is put back
   // afterwards, so the query below is built from the full view and not from what the last manager
   // left.
   const ZoneState savedBase = state->getBaseZoneState();

   // Outward from the start zone until a manager says the walk ends with it (the scene root
   // always does); each step at most once per manager.
   SceneObject* manager = startManager;
   SceneObject* outermost = manager;
   bool goOn = manager->submitRenderImage(state, key, startZone, true);
   // The count of managers bounds the walk, so zones that contain each other in a ring cannot keep
   // it going forever. Each step moves to the manager of the first zone that the current manager
   // lies in.
   for (U32 steps = 0; goOn && steps < mZoneManagers.size(); steps++)
   {
      if (manager->mZoneCount != 1)
         Con::errorf("Error, must have one and only one zone to be a traversal root.  %s has %d", nameOf(manager),
                     manager->mZoneCount);
      if (!manager->mZoneRefs)
         break;
      const U32 zone = U32(manager->mZoneRefs->zone);
      const SceneZoneRef* head = getZoneList(zone);
      if (!head)
         break;
      manager = head->object;
      outermost = manager;
      goOn = manager->submitRenderImage(state, key, zone, true);
   }
   state->getBaseZoneState() = savedBase;

   // The query: the view's far corners and the camera, clipped to the outermost manager.
   TraversalQuery query;
   query.state = state;
   query.cameraPosition = state->getCameraPosition();
   const ZoneState& base = state->getBaseZoneState();
   // The frustum edges are given at the near distance, and this ratio carries them to the far one.
   // With near 0.5, far 500 and a left edge of -0.4 the ratio is 1000 and the far corner lies at x
   // = -400.
   const F32 ratio = F32(state->getFarPlane() / state->getNearPlane());
   const F32 farDist = F32(state->getFarPlane());
   query.farCorners[0].set(ratio * F32(base.frustum[0]), farDist, ratio * F32(base.frustum[3]));
   query.farCorners[1].set(ratio * F32(base.frustum[0]), farDist, ratio * F32(base.frustum[2]));
   query.farCorners[2].set(ratio * F32(base.frustum[1]), farDist, ratio * F32(base.frustum[3]));
   query.farCorners[3].set(ratio * F32(base.frustum[1]), farDist, ratio * F32(base.frustum[2]));
   MatrixF cameraToWorld = state->getWorldToCamera();
   cameraToWorld.inverse();
   query.queryBox.set(query.cameraPosition, query.cameraPosition);
   for (Point3F& corner : query.farCorners)
   {
      cameraToWorld.mulP(corner);
      query.queryBox.extend(corner);
   }
   const Box3F& limit = outermost->getWorldBox();
   // Clipping comes before the margin, so the query box may reach the margin's width beyond the
   // outermost manager.
   query.queryBox.min.setMax(limit.min);
   query.queryBox.max.setMin(limit.max);
   query.queryBox.min -= Point3F(QueryBoxMargin, QueryBoxMargin, QueryBoxMargin);
   query.queryBox.max += Point3F(QueryBoxMargin, QueryBoxMargin, QueryBoxMargin);
   query.visibleDistance = mVisibleDistance * gVisibleDistanceMod;
   query.visibleDistanceSquared = query.visibleDistance * query.visibleDistance;
   // The corners go in as top left, top right, bottom left, bottom right, so the first and last
   // are diagonal opposites, as buildPyramidPlanes needs.
   SGUtil::buildPyramidPlanes(query.frustumPlanes, query.cameraPosition, query.farCorners[0], query.farCorners[2],
                              query.farCorners[1], query.farCorners[3]);

   Container& container = mIsClient ? gClientContainer : gServerContainer;
   container.findObjectsInBox(query.queryBox, objectMask, collectCandidate, &query);

   // All marks are cleared before any submit. Submitting one object can already submit a manager
   // further down the list; clearing marks in the same loop would draw that manager twice.
   for (SceneObject* object : query.candidates)
      object->mTraversalMark = 0;
   for (SceneObject* object : query.candidates)
      if (object->mTraversalMark == 0)
         submitCandidate(state, object, key);

   if (depth >= MaxTraversalDepth)
      return;
   for (U32 i = 0; i < state->getTransformPortals().size(); i++)
   {
      const SceneState::TransformPortal portal = state->getTransformPortals()[i];
      if (portal.zone >= state->getNumZoneStates())
         continue;
      Point3F camera = state->getCameraPosition();
      portal.owner->transformPosition(portal.portalIndex, camera);
      MatrixF modelview;
      portal.owner->transformModelview(portal.portalIndex, state->getWorldToCamera(), &modelview);

      const ZoneState& zone = state->getZoneState(portal.zone);
      F64 frustum[4];
      RectI viewport;
      // A false result means that nothing of the portal shows in its zone's view, and no child
      // state is made.
      if (!portal.owner->computeNewFrustum(portal.portalIndex, zone.frustum, state->getNearPlane(),
                                           state->getFarPlane(), zone.viewport, frustum, viewport,
                                           state->isFlipCull()))
         continue;

      SceneState* child = new SceneState(state, mZoneNumberCount, frustum[0], frustum[1], frustum[2], frustum[3],
                                         state->getNearPlane(), state->getFarPlane(), viewport, camera, modelview,
                                         mFogDistance, mVisibleDistance, mFogColor, mFogVolumeCount, mFogVolumes,
                                         state->getEnvironmentMap(), state->getVisibleDistanceMod());
      // Two mirrors cancel out: a mirroring portal seen in an already mirrored view gives true !=
      // true, so the child culls normally again.
      child->setFlipCull(portal.flipCull != state->isFlipCull());
      child->setPortal(portal.owner, S32(portal.portalIndex));

      // The child's view is the current modelview matrix while its objects are submitted. The
      // matrix mode is set again before the pop because the nested traversal may have left another
      // one active, and the pop would then hit the wrong stack.
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      dglLoadMatrix(modelview);
      SceneObject* childManager = nullptr;
      U32 childZone = 0;
      findZone(portal.traverseStart, childManager, childZone);
      if (childManager)
         traverseScene(child, childManager, childZone, depth + 1, objectMask);
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
      state->getChildStates().push_back(child);
   }
}

// Draws depth first: the views behind portals are finished before the state that shows them. A
// state without a parent draws directly; a child draws between openPortal and closePortal of the
// portal's owner, with viewport and projection saved around them.
void SceneGraph::renderState(SceneState* state)
{
   for (SceneState* child : state->getChildStates())
      renderState(child);

   SceneState* parent = state->getParent();
   if (!parent)
   {
      state->renderCurrentImages();
      return;
   }
   RectI viewport;
   dglGetViewport(&viewport);
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   SceneObject* owner = state->getPortalOwner();
   const U32 index = U32(state->getPortalIndex());
   owner->openPortal(index, state, parent);
   // A mirrored view reverses the winding of every polygon on screen, so the faces to cull swap.
   // Back-face culling is restored before closePortal, so the owner's closing work runs with the
   // usual setting.
   if (state->isFlipCull())
      glCullFace(GL_FRONT);
   state->renderCurrentImages();
   if (state->isFlipCull())
      glCullFace(GL_BACK);
   owner->closePortal(index, state, parent);
   dglSetViewport(viewport);
   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
}
