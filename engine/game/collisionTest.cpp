// The collision test tool: its variables, its queries and its drawing.
#include "game/collisionTest.h"
#include "console/console.h"
#include "console/consoleTypes.h"
#include "game/game.h"
#include "math/mSphere.h"
#include "platform/glApi.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

// Probes the collision queries around the camera. collide rebuilds the test box, prepares the
// structures whose switch is on and runs one container query, whose callback feeds each object
// found into them; render later draws what they hold. The switches sit in one static settings
// block bound to console variables. A list whose test is off is not cleared, so renderAlways draws
// what it last held. The order of the set-up steps in collide matters, because the swept test
// widens the shared box.
CollisionTest gCollisionTest;
CollisionTest::Settings CollisionTest::smSettings;

namespace
{
/// How far ahead of the camera the swept test moves its box.
const F32 SweepLength = 3.0f;
} // namespace

void CollisionTest::bindVariables()
{
   Settings& s = smSettings;
   Con::addVariable("Collision::boxSize", TypeF32, &s.boxSize);
   Con::addVariable("Collision::testPolytope", TypeBool, &s.testPolytope);
   Con::addVariable("Collision::testClippedPolyList", TypeBool, &s.testClippedPolyList);
   Con::addVariable("Collision::testExtrudedPolyList", TypeBool, &s.testExtrudedPolyList);
   Con::addVariable("Collision::testDepthSortList", TypeBool, &s.testDepthSortList);
   Con::addVariable("Collision::depthSort", TypeBool, &s.depthSort);
   Con::addVariable("Collision::depthRender", TypeBool, &s.depthRender);
   Con::addVariable("Collision::renderAlways", TypeBool, &s.renderAlways);
}

bool CollisionTest::anyTestOn()
{
   const Settings& s = smSettings;
   return s.testPolytope || s.testClippedPolyList || s.testExtrudedPolyList || s.testDepthSortList;
}

void CollisionTest::setUpClippedList()
{
   mClippedList.clear();
   mClippedList.mPlaneList.clear();
   addBoxPlanes(mClippedList.mPlaneList, mBox);
}

void CollisionTest::setUpDepthSortList(const MatrixF& camera)
{
   mDepthSortList.clear();
   // A copy is inverted because the camera matrix itself still supplies the world axes below.
   MatrixF worldToCamera = camera;
   worldToCamera.inverse();
   mDepthSortList.set(worldToCamera, mDepthExtent);

   // The world box of the extent's corners about the camera, in the camera's orientation.
   const Point3F x = camera.getColumn(0) * (mDepthExtent.x * 0.5f);
   const Point3F y = camera.getColumn(1) * (mDepthExtent.y * 0.5f);
   const Point3F z = camera.getColumn(2) * (mDepthExtent.z * 0.5f);
   mDepthBox = Box3F(mTestPos, mTestPos);
   for (U32 k = 0; k < 8; k++)
   {
      // Each bit of k picks the sign of one axis: k = 5 gives +x, -y, +z. With the extent 5, 20, 5
      // and an unturned camera at the origin the box runs from (-2.5, -10, -2.5) to (2.5, 10,
      // 2.5), and the sphere radius comes to about 10.6.
      const Point3F corner =
         mTestPos + ((k & 1) ? x : -x) + ((k & 2) ? y : -y) + ((k & 4) ? z : -z);
      mDepthBox.extend(corner);
   }
   mDepthBox.getCenter(&mDepthSphereCenter);
   mDepthSphereRadius = (mDepthBox.max - mDepthSphereCenter).len();
}

void CollisionTest::setUpExtrudedList(const MatrixF& camera)
{
   // Must come before mBox is extended below: the polyhedron is the unswept shape that extrude
   // moves along the view axis.
   mPolyhedron.buildBox(MatrixF(true), mBox);
   mSweep = camera.getColumn(1) * SweepLength;
   mExtrudedList.extrude(mPolyhedron, mSweep);
   mExtrudedList.setVelocity(mSweep);
   mExtrudedList.setCollisionList(&mCollisionList);

   // The query box holds the box's whole sweep.
   const F32 s = smSettings.boxSize;
   const Point3F end = mBoxCenter + mSweep;
   mBox.extend(Box3F(end - Point3F(s, s, s), end + Point3F(s, s, s)));
   // The sphere stays centred on the start box and grows by the sweep: with boxSize 2 its radius
   // goes from 3 to 6.
   mSphereRadius += mSweep.len();
}

void CollisionTest::collide(const MatrixF& camera)
{
   const Settings& s = smSettings;
   mTestPos = camera.getPosition();
   mBox = Box3F(mTestPos - Point3F(s.boxSize, s.boxSize, s.boxSize),
                mTestPos + Point3F(s.boxSize, s.boxSize, s.boxSize));
   mBox.getCenter(&mBoxCenter);
   mSphereRadius = 1.5f * s.boxSize;

   if (s.testPolytope)
   {
      mPlaneHull.buildBox(MatrixF(true), mBox);
      mTree.clear();
   }
   if (s.testClippedPolyList)
      setUpClippedList();
   if (s.testDepthSortList)
      setUpDepthSortList(camera);
   // Comes last because it widens mBox; the hull and the clip planes are taken from the box before
   // the sweep.
   if (s.testExtrudedPolyList)
      setUpExtrudedList(camera);

   // Tested only after the set-up, so the box, its centre and its radius follow the camera even
   // with every test off.
   if (!anyTestOn())
      return;
   gClientContainer.findObjectsInBox(mBox, 0xFFFFFFFF, queryObject, this);
   if (s.testExtrudedPolyList)
      mExtrudedList.adjustCollisionTime();
}

void CollisionTest::queryObject(SceneObject* object, void* key)
{
   CollisionTest* test = static_cast<CollisionTest*>(key);
   const Settings& s = smSettings;
   const SphereF sphere(test->mBoxCenter, test->mSphereRadius);
   if (s.testPolytope)
   {
      // The tree holds one object's nodes at a time, so the hull has to be built from them before
      // the next object clears it.
      test->mTree.clear();
      if (BSPNode* root = object->buildCollisionBSP(&test->mTree, test->mBox, sphere))
         test->mPlaneHull.buildFromObject(object, root);
   }
   if (s.testClippedPolyList)
      object->buildPolyList(&test->mClippedList, test->mBox, sphere);
   if (s.testExtrudedPolyList)
      object->buildPolyList(&test->mExtrudedList, test->mBox, sphere);
   if (s.testDepthSortList)
      object->buildPolyList(&test->mDepthSortList, test->mDepthBox,
                            SphereF(test->mDepthSphereCenter, test->mDepthSphereRadius));
}

void CollisionTest::render()
{
   const Settings& s = smSettings;
   const bool always = s.renderAlways;
   bool hit = false;
   if ((s.testPolytope || always) && mPlaneHull.mVolumeList.size() > 1)
      mPlaneHull.render();
   if (s.testClippedPolyList || always)
   {
      mClippedList.render();
      hit = hit || !mClippedList.mPolyList.empty();
   }
   if (s.testExtrudedPolyList || always)
   {
      mExtrudedList.render();
      glPushAttrib(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      mPolyhedron.renderExtrusion(mSweep, mCollisionList.t);
      glPopAttrib();
      hit = hit || mCollisionList.count > 0;
   }
   if (s.testDepthSortList || always)
   {
      // Sorting needs the test itself to be on; renderAlways alone draws the list in the order it
      // already has.
      if (s.depthSort && s.testDepthSortList)
         mDepthSortList.sortByDepth();
      DepthSortList::debugDepthWrite = s.depthRender;
      mDepthSortList.render();
   }
   if (hit || always)
      GameDrawDebugCube(s.boxSize, mBoxCenter.x, mBoxCenter.y, mBoxCenter.z);
}
