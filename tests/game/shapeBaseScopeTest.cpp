// What a shape-based viewer sends its client: the priority of the viewer and of what it rides,
// and its scope: through the server's scene graph as distant as the sky lets it see (1000 units
// without a sky), or every ghostable object of the server's container when it is in no scene.
#include "shapeWorldTest.h"
#include "game/gameConnection.h"
#include "game/staticShape.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/netConnection.h"

namespace
{
class ShapeBaseScopeTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      run("datablock StaticShapeData(Plain) { category = \"tests\"; };");
   }

   static StaticShape* add(const char* name, const char* position)
   {
      run(std::string("new StaticShape(") + name + ") { dataBlock = Plain; position = \"" + position + "\"; };");
      return dynamic_cast<StaticShape*>(Sim::findObject(name));
   }

   /// Watches through the viewer until the ghosts have settled.
   void watchThrough(ShapeBase* viewer)
   {
      connectLocally();
      mServer->setControlObject(viewer);
      exchange(6);
      ASSERT_NE(mClient->getControlObject(), nullptr);
   }

   /// Ends the game and the objects before the scene graphs go.
   void endInScene(const char* deletions)
   {
      closeLocalGame(mClient, mServer);
      run(deletions);
      SceneGraphWorld::destroy();
   }
};
} // namespace

TEST_F(ShapeBaseScopeTest, TheViewerAndWhatItRidesComeFirstAndAPassengerByDistance)
{
   StaticShape* viewer = add("Viewer", "0 0 0");
   StaticShape* ride = add("Ride", "0 0 0");
   StaticShape* passenger = add("Passenger", "0 10 0");
   StaticShape* alone = add("Alone", "0 10 0");
   ASSERT_TRUE(viewer && ride && passenger && alone);
   ride->mountObject(viewer, 0);
   viewer->mountObject(passenger, 1);

   CameraScopeQuery focus;
   focus.camera = viewer;
   focus.visibleDistance = 100.0f;
   EXPECT_EQ(viewer->computeGhostPriority(&focus, 0, 0), 10.0f);
   EXPECT_EQ(ride->computeGhostPriority(&focus, 0, 0), 10.0f);
   // What rides on the viewer counts as any object at its place.
   const F32 passengerPriority = passenger->computeGhostPriority(&focus, 0, 0);
   EXPECT_LT(passengerPriority, 10.0f);
   EXPECT_EQ(passengerPriority, alone->computeGhostPriority(&focus, 0, 0));
}

TEST_F(ShapeBaseScopeTest, InTheSceneTheViewerSeesAThousandUnitsWithoutASkyAndTheSkysDistanceWithOne)
{
   SceneGraphWorld::create();
   StaticShape* viewer = add("Viewer", "0 0 0");
   StaticShape* nearby = add("Near", "0 700 0");
   StaticShape* distant = add("Far", "0 1200 0");
   ASSERT_TRUE(viewer && nearby && distant);
   watchThrough(viewer);
   EXPECT_NE(ghostOf<StaticShape>(nearby), nullptr);
   EXPECT_EQ(ghostOf<StaticShape>(distant), nullptr);

   // The distance the scene graph scopes to: the sky's own once there is one.
   CameraScopeQuery query;
   viewer->scopeForCamera(mServer, &query);
   EXPECT_EQ(query.camera, viewer);
   EXPECT_EQ(query.visibleDistance, 1000.0f);
   // A server sky takes the name "Sky" whatever it was given: it is kept by its id.
   run("$sky = new Sky() { visibleDistance = 300; };");
   viewer->scopeForCamera(mServer, &query);
   EXPECT_EQ(query.visibleDistance, 300.0f);
   endInScene("$sky.delete(); Viewer.delete(); Near.delete(); Far.delete();");
}

TEST_F(ShapeBaseScopeTest, OutsideAnySceneTheViewerScopesEveryGhostableObjectWhateverItsDistance)
{
   StaticShape* viewer = add("Viewer", "0 0 0");
   StaticShape* distant = add("Far", "0 50000 0");
   run("datablock CameraData(Observer) { category = \"tests\"; };"
       "new Camera(Unghosted) { dataBlock = Observer; };");
   ASSERT_TRUE(viewer && distant);
   watchThrough(viewer);
   EXPECT_NE(ghostOf<StaticShape>(distant), nullptr);
   // A camera is ghosted only while the editor is active.
   EXPECT_EQ(ghostOf<ShapeBase>(dynamic_cast<NetObject*>(Sim::findObject("Unghosted"))), nullptr);
}
