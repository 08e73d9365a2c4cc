// The editor 3D view and the edit manager without a window: preferences and field defaults,
// the far plane, the circle's corners, the drawing methods outside their pass, the 3D mouse
// callbacks before any camera, right-button mouse look through the canvas, the editing flag
// and its notifications, and the camera bookmarks over a local connection.
#include "../game/localGame.h"
#include "../game/testShapeData.h"
#include "editorTestFixture.h"

#include "editor/editManager.h"
#include "editor/editTSCtrl.h"
#include "game/moveManager.h"
#include "platform/event.h"
#include "platform/platformInput.h"
#include "sim/missionEditor.h"
#include "sim/netStringTable.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
class EditViewTest : public EditorTest
{
protected:
   // The base fixture comes first because run() needs its console. ViewProfile can take the key
   // focus, which mouse look depends on.
   void SetUp() override
   {
      EditorTest::SetUp();
      run("new GuiControlProfile(ViewProfile) { canKeyFocus = true; };");
   }

   /// An editor view under a windowless canvas, awake; echoes its 3D callbacks.
   EditTSCtrl* makeView(const char* profile = "ViewProfile")
   {
      makeCanvas();
      // The callbacks echo their arguments, so a test can compare sOut with the exact text of a
      // press.
      run(std::string("Screen.add(new EditTSCtrl(View) { profile = ") + profile + "; extent = \"640 480\"; });"
          "function View::on3DMouseDown(%this, %mod, %vec, %pos, %point) { echo(\"down|\" @ %mod @ \"|\" @ %vec @ \"|\" @ %point); }"
          "function View::on3DRightMouseDown(%this, %mod, %vec, %pos, %point) { echo(\"right|\" @ %point); }");
      return find<EditTSCtrl>("View");
   }

   // Feeds the event to the canvas and not to the view, so the canvas's own routing is tested too.
   // Button 0 is KEY_BUTTON0 and the tests pass 1 for the right button. The event carries no
   // position; the canvas's cursor supplies it.
   static bool sendButton(U32 button, U8 action)
   {
      InputEvent event;
      event.deviceType = MouseDeviceType;
      event.objectType = ButtonObject;
      event.objectInstance = U16(KEY_BUTTON0 + button);
      event.action = action;
      event.value = action == MakeAction ? 1.0f : 0.0f;
      return find<GuiCanvas>("TestCanvas")->processInputEvent(&event);
   }
};

TEST_F(EditViewTest, PreferenceAndFieldDefaults)
{
   // Read before makeView(), so the preference has its default without any view having been
   // created.
   EXPECT_EQ(eval("$pref::Editor::visibleDistance"), "2100");
   makeView();
   EXPECT_EQ(eval("View.missionAreaFillColor SPC View.consoleSphereLevel SPC View.consoleCircleSegments"),
             "255 0 0 20 1 32");
   // Joined by tabs because each colour is itself four numbers separated by spaces.
   EXPECT_EQ(eval("View.missionAreaFrameColor TAB View.consoleFrameColor TAB View.consoleFillColor"),
             "255 0 0 128\t255 0 0 255\t255 0 0 120");
   EXPECT_EQ(eval("View.renderMissionArea SPC View.consoleLineWidth"), "1 1");
}

TEST_F(EditViewTest, TheFarPlaneIsTheVisibleDistanceAndAtLeastFifty)
{
   const struct
   {
      // The cases sit on both sides of the limit of 50. NaN is listed because every ordered
      // comparison with it is false, so a minimum written with the test the other way round could
      // pass it on as the far plane.
      F32 distance, far;
   } cases[] = {{2100.0f, 2100.0f}, {50.5f, 50.5f}, {50.0f, 50.0f}, {10.0f, 50.0f}, {-5.0f, 50.0f}, {NAN, 50.0f}};
   for (const auto& c : cases)
      EXPECT_EQ(EditTSCtrl::farPlaneFor(c.distance), c.far) << c.distance;
}

TEST_F(EditViewTest, CircleCornersLieOnTheCircleInThePlaneOfTheNormal)
{
   Vector<Point3F> points;
   // The normal has length 5 on purpose: it gives only a direction, and the radius must stay 2.
   EditTSCtrl::circlePoints(Point3F(1, 2, 3), Point3F(0, 0, 5), 2.0f, 4, points);
   ASSERT_EQ(points.size(), 4u);
   // The first corner is at angle 0: centre + r (1, 0, 0).
   EXPECT_NEAR(points[0].x, 3.0f, 1e-5f);
   EXPECT_NEAR(points[0].y, 2.0f, 1e-5f);
   EXPECT_NEAR(points[0].z, 3.0f, 1e-5f);
   // With four segments the second corner is a quarter turn on: y = 2 + 2 = 4. This also fixes the
   // winding, from +x towards +y for a normal along +z.
   EXPECT_NEAR(points[1].y, 4.0f, 1e-5f);

   // These include a normal along x, the direction in which the first corner lay above, as well as
   // negative, slanted and non-unit ones. Every corner must be 3 from the centre and have no
   // component along the normal.
   for (const Point3F normal : {Point3F(1, 0, 0), Point3F(0, -3, 0), Point3F(1, 1, 1), Point3F(0, 0, -1)})
   {
      EditTSCtrl::circlePoints(Point3F(0, 0, 0), normal, 3.0f, 12, points);
      ASSERT_EQ(points.size(), 12u);
      Point3F unit = normal;
      unit.normalize();
      for (const Point3F& p : points)
      {
         EXPECT_NEAR(p.len(), 3.0f, 1e-4f);
         EXPECT_NEAR(mDot(p, unit), 0.0f, 1e-4f) << normal.x << " " << normal.y << " " << normal.z;
      }
   }
}

TEST_F(EditViewTest, CircleSegmentsOutsideThreeTo1024)
{
   Vector<Point3F> points;
   // Fewer than three corners enclose no area, so the list is empty. The upper end is treated
   // differently: a count above 1024 is cut to 1024 and still gives a circle.
   for (S32 segments : {-4, 0, 1, 2})
   {
      EditTSCtrl::circlePoints(Point3F(0, 0, 0), Point3F(0, 0, 1), 1.0f, segments, points);
      EXPECT_TRUE(points.empty()) << segments;
   }
   EditTSCtrl::circlePoints(Point3F(0, 0, 0), Point3F(0, 0, 1), 1.0f, 1 << 30, points);
   EXPECT_EQ(points.size(), 1024u);
}

TEST_F(EditViewTest, DrawingOutsideTheRenderPassDoesNothing)
{
   // There is no GL context here: a drawing method that reached GL would crash.
   makeView();
   run("View.renderSphere(\"0 0 0\", 1, 9); View.renderCircle(\"0 0 0\", \"0 0 1\", 1, 1000000);"
       "View.renderTriangle(\"0 0 0\", \"1 0 0\", \"0 1 0\"); View.renderLine(\"0 0 0\", \"1 1 1\", 4);");
   EXPECT_FALSE(EditTSCtrl::isConsoleRenderingActive());
}

TEST_F(EditViewTest, APressBeforeAnyCameraGivesAZeroRay)
{
   EditTSCtrl* view = makeView();
   GuiEvent event;
   // 0x12 is 18 in decimal, which is how the script callback prints it below.
   event.modifier = 0x12;
   event.mousePoint.set(320, 240);
   event.mouseClickCount = 1;
   view->onMouseDown(event);
   EXPECT_EQ(sOut, "down|18|0.000000 0.000000 0.000000|320 240\n");
   const Editor3DMouseEvent& last = view->getLast3DEvent();
   EXPECT_EQ(last.modifier, 0x12);
   EXPECT_EQ(last.mouseClickCount, 1);
   // Without a camera the ray has no length, and normalizing it by a plain division would give
   // NaN.
   EXPECT_FALSE(std::isnan(last.vec.x));
}

TEST_F(EditViewTest, RightButtonLookHidesTheCursorUntilTheReleaseReachesTheView)
{
   EditTSCtrl* view = makeView();
   GuiCanvas* canvas = find<GuiCanvas>("TestCanvas");
   // The button event has no coordinates, so this cursor position is what the right-button
   // callback reports.
   canvas->setCursorPos(Point2I(100, 50));
   EXPECT_TRUE(sendButton(1, MakeAction));
   EXPECT_EQ(sOut, "right|100 50\n");
   EXPECT_TRUE(view->isMouseLooking());
   EXPECT_FALSE(canvas->isCursorON());
   // The release arrives although the cursor is off: the first responder sees it first.
   sendButton(1, BreakAction);
   EXPECT_FALSE(view->isMouseLooking());
   EXPECT_TRUE(canvas->isCursorON());

   // Going to sleep ends the look too.
   sendButton(1, MakeAction);
   EXPECT_FALSE(canvas->isCursorON());
   // Removing the view from the awake screen puts it to sleep but does not delete it, hence the
   // separate delete afterwards. No release was sent here, so only the sleep can bring the cursor
   // back.
   run("Screen.remove(View);");
   EXPECT_TRUE(canvas->isCursorON());
   run("View.delete();");
}

TEST_F(EditViewTest, AViewThatCannotTakeKeyFocusKeepsItsCursor)
{
   // The release finds a looking view through its place as first responder, which this profile
   // does not allow it to take. The press must therefore leave the cursor on.
   makeView("GuiDefaultProfile");
   sendButton(1, MakeAction);
   EXPECT_TRUE(find<GuiCanvas>("TestCanvas")->isCursorON());
}

/// Counts the editor notifications; may delete another object from inside one.
class NotifiedObject : public SimObject
{
public:
   void onEditorEnable() override
   {
      enables++;
      // Records the global flag as it stands during the notification. The field starts as true, so
      // a false value also proves that the callback ran.
      flagSeen = gMissionEditorActive;
      if (SimObject* victim = Sim::findObject(target))
         victim->deleteObject();
   }
   void onEditorDisable() override { disables++; }
   S32 enables = 0, disables = 0;
   bool flagSeen = true;
   SimObjectId target = 0;
};

TEST_F(EditViewTest, WakeAndSleepNotifyEveryGroupMemberAndKeepTheFlag)
{
   makeCanvas();
   run("new SimGroup(Outer) { new SimGroup(Inner); }; new SimSet(PlainSet);");
   auto* outer = new NotifiedObject;
   auto* inner = new NotifiedObject;
   auto* inSetOnly = new NotifiedObject;
   auto* victim = new NotifiedObject;
   for (NotifiedObject* object : {outer, inner, inSetOnly, victim})
      ASSERT_TRUE(object->registerObject());
   find<SimGroup>("Outer")->addObject(outer);
   find<SimGroup>("Inner")->addObject(inner);
   find<SimGroup>("Inner")->addObject(victim);
   // A plain set is not descended: its member is in no group but the root.
   find<SimSet>("PlainSet")->addObject(inSetOnly);
   // Left in the root group, the object could be reached without going through the set, and its
   // count of zero would say nothing about plain sets.
   Sim::getRootGroup()->removeObject(inSetOnly);
   // The outer object deletes a member of the inner group from inside its own notification, so the
   // walk has to survive its members changing under it.
   outer->target = victim->getId();
   // This pointer becomes null when the object is deleted, while the raw victim pointer would
   // dangle; use only this one after the wake.
   SimObjectPtr<SimObject> victimPtr(victim);

   ASSERT_FALSE(gMissionEditorActive);
   // Adding the manager to the awake screen wakes it, and that sets the flag and sends the enable
   // notifications.
   run("Screen.add(new EditManager(Editing));");
   EXPECT_TRUE(gMissionEditorActive);
   EXPECT_EQ(outer->enables, 1);
   EXPECT_EQ(inner->enables, 1);
   EXPECT_EQ(inSetOnly->enables, 0);
   EXPECT_FALSE(outer->flagSeen); // the flag is set after the walk
   EXPECT_TRUE(victimPtr.isNull());

   run("Screen.remove(Editing);");
   EXPECT_FALSE(gMissionEditorActive);
   EXPECT_EQ(outer->disables, 1);
   EXPECT_EQ(inner->disables, 1);
   run("Editing.delete();");
   // Taken out of its group above, so the test deletes it by hand.
   inSetOnly->deleteObject();
}

TEST_F(EditViewTest, SleepGivesTheKeyboardToTheFirstTabbableControl)
{
   makeCanvas();
   // The field is the only control here with a tab profile, so it is the one expected to get the
   // keyboard when the manager sleeps.
   run("new GuiControlProfile(TabProfile) { tab = true; canKeyFocus = true; };"
       "Screen.add(new GuiTextEditCtrl(Field) { profile = TabProfile; extent = \"50 20\"; });"
       "Screen.add(new EditManager(Editing));");
   run("Screen.remove(Editing);");
   EXPECT_EQ(find<GuiCanvas>("TestCanvas")->getFirstResponder(), find<GuiControl>("Field"));
   run("Editing.delete();");
}

TEST_F(EditViewTest, ANamedManagerTakesScriptMethodsOfItsName)
{
   // The object's name links it to the script functions declared under that name, while its class
   // name stays EditManager. A manager without a name must also be creatable.
   run("function Editing::where(%this) { return \"named\"; }"
       "new EditManager(Editing); new EditManager();");
   EXPECT_EQ(eval("Editing.where()"), "named");
   EXPECT_EQ(eval("Editing.getClassName()"), "EditManager");
}

bool sameMatrix(const MatrixF& a, const MatrixF& b)
{
   // Compares exactly, without a tolerance: a bookmark is expected to give back the very same 16
   // numbers, not a recomputed transform.
   for (S32 i = 0; i < 16; i++)
      if (a[i] != b[i])
         return false;
   return true;
}

class EditManagerWorldTest : public EditorTest
{
protected:
   void SetUp() override
   {
      EditorTest::SetUp();
      NetStringTable::create();
      MoveManager::init();
   }

   void TearDown() override
   {
      // The connections are closed while the net string table still exists, the reverse of the
      // setup order. This also runs for a test that stopped before connecting, when both pointers
      // are still null.
      closeLocalGame(mClient, mServer);
      NetStringTable::destroy();
      EditorTest::TearDown();
   }

   SimObjectPtr<GameConnection> mClient, mServer;
};

TEST_F(EditManagerWorldTest, BookmarksStoreAndRestoreTheLocalClientsCamera)
{
   run("new EditManager(Editing);");
   // Without a local connection nothing happens.
   run("Editing.setBookmark(0); Editing.gotoBookmark(0);");

   connectLocalGame(mClient, mServer);
   TestShape* camera = newTestShape();
   ASSERT_TRUE(camera->registerObject());
   Sim::getRootGroup()->addObject(camera);
   // The editor camera is the control object of the local connection, so it must be set before any
   // bookmark can be stored.
   mServer->setControlObject(camera);
   ASSERT_EQ(EditManager::getEditorCamera(), camera);

   // A turn about z together with a position, so a bookmark that kept only one of the two would
   // fail the comparison.
   const MatrixF placed(Point3F(0, 0, 1.5f), Point3F(10, 20, 30));
   camera->setTransform(placed);
   // Slots run from 0 to 9, so only the first call stores anything.
   run("Editing.setBookmark(3); Editing.setBookmark(10); Editing.setBookmark(-1);");
   // Moves the camera away first; otherwise a gotoBookmark that did nothing would pass.
   camera->setTransform(MatrixF(Point3F(0, 0, 0), Point3F(-5, -5, -5)));
   run("Editing.gotoBookmark(3);");
   EXPECT_TRUE(sameMatrix(camera->getTransform(), placed));

   // A bookmark never set is the identity; indices outside 0..9 change nothing.
   run("Editing.gotoBookmark(7);");
   EXPECT_TRUE(sameMatrix(camera->getTransform(), MatrixF(true)));
   run("Editing.gotoBookmark(10); Editing.gotoBookmark(-1);");
   EXPECT_TRUE(sameMatrix(camera->getTransform(), MatrixF(true)));
   // Slot 3 can be used a second time: neither the earlier jump nor the calls with bad indices
   // have changed it.
   run("Editing.gotoBookmark(3);");
   EXPECT_TRUE(sameMatrix(camera->getTransform(), placed));
}
} // namespace
