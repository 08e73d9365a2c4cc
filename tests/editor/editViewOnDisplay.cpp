// The editor 3D view in a real window, looking from (0, 0, 10) along +y through a fixed camera:
// the ray of a press at the view's centre, the script drawing methods inside and outside the
// "onEditorRender" pass, and a circle's corner on the screen.
#include "../gui/guiDisplayFixture.h"

#include "fixedCamera.h"
#include "sim/missionEditor.h"

namespace
{
/// An editor view with the fixed camera, without a connection.
class FixedCameraEditView : public FixedCamera<EditTSCtrl>
{
   typedef EditTSCtrl Parent;

public:
   DECLARE_CONOBJECT(FixedCameraEditView);
};

IMPLEMENT_CONOBJECT(FixedCameraEditView);

class EditViewOnDisplay : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      Con::evaluate("function Decorated::onEditorRender(%this, %view, %selected, %expanded) {}"
                    "new GuiControlProfile(BlackProfile) { opaque = true; fillColor = \"0 0 0 255\"; };"
                    "new GuiControl(Screen) { profile = BlackProfile; extent = \"800 600\";"
                    "  new FixedCameraEditView(View) { profile = BlackProfile; extent = \"800 600\";"
                    "    consoleFrameColor = \"0 0 0 0\"; consoleFillColor = \"0 255 0 255\"; }; };"
                    "new SimGroup(MissionGroup) { new ScriptObject(Marker) { class = Decorated; }; };"
                    "Canvas.setContent(Screen);");
      Sim::findObject("View", mView);
      ASSERT_NE(mView, nullptr);
   }

   void TearDown() override
   {
      Con::evaluate("Screen.delete(); MissionGroup.delete(); BlackProfile.delete();");
   }

   FixedCameraEditView* mView = nullptr;
};

TEST_F(EditViewOnDisplay, APressAtTheCentreLooksAlongTheCamerasForwardAxis)
{
   pixelAt(0, 0);
   ASSERT_TRUE(mView->hasCamera());
   EXPECT_EQ(gEditorCamera.position, Point3F(0, 0, 10));
   Con::evaluate("function View::on3DMouseDown(%this, %mod, %vec, %pos, %point) {"
                 "  $pressed = %mod TAB %vec TAB %pos TAB %point; }");
   GuiEvent event;
   event.mousePoint.set(400, 300);
   event.mouseClickCount = 1;
   mView->onMouseDown(event);
   const Editor3DMouseEvent& last = mView->getLast3DEvent();
   EXPECT_NEAR(last.vec.x, 0.0f, 1e-5f);
   EXPECT_NEAR(last.vec.y, 1.0f, 1e-5f);
   EXPECT_NEAR(last.vec.z, 0.0f, 1e-5f);
   EXPECT_EQ(last.pos, Point3F(0, 0, 10));
   const std::string pressed = Con::getVariable("$pressed");
   EXPECT_EQ(pressed.substr(0, 2), "0\t");
   EXPECT_NE(pressed.find("\t0.000000 0.000000 10.000000\t400 300"), std::string::npos) << pressed;
}

TEST_F(EditViewOnDisplay, ASphereDrawsOnlyFromInsideTheDecorationPass)
{
   // A sphere of radius 1 at (0, 20, 10) covers the view's centre.
   Con::evaluate("function drawMarker() { View.renderSphere(\"0 20 10\", 1); }");
   EXPECT_TRUE(nearColour(pixelAt(400, 300), ColorI(0, 0, 0), 0));
   Con::evaluate("schedule(0, 0, drawMarker);");
   pump(100);
   EXPECT_TRUE(nearColour(pixelAt(400, 300), ColorI(0, 0, 0), 0));

   Con::evaluate("function Decorated::onEditorRender(%this, %view, %selected, %expanded) {"
                 "  $decorated = %view SPC %selected SPC %expanded; drawMarker(); }");
   EXPECT_TRUE(nearColour(pixelAt(400, 300), ColorI(0, 255, 0), 0));
   EXPECT_EQ(Con::getVariable("$decorated"), std::to_string(mView->getId()) + " false false");
}

TEST_F(EditViewOnDisplay, AFourSegmentCircleHasItsFirstCornerAtAngleZero)
{
   // Outline only: a square whose first corner lies at centre + r (1, 0, 0).
   Con::evaluate("View.consoleFrameColor = \"255 255 255 255\"; View.consoleFillColor = \"0 0 0 0\";"
                 "function Decorated::onEditorRender(%this) { View.renderCircle(\"0 20 10\", \"0 -1 0\", 4, 4); }");
   Point3F corner;
   pixelAt(0, 0);
   ASSERT_TRUE(mView->project(Point3F(4, 20, 10), &corner));
   bool found = false;
   for (S32 dy = -1; dy <= 1; dy++)
      for (S32 dx = -1; dx <= 1; dx++)
         found |= nearColour(pixelAt(S32(corner.x) + dx, S32(corner.y) + dy), ColorI(255, 255, 255), 0);
   EXPECT_TRUE(found) << corner.x << " " << corner.y;
   // The middle of the square is empty.
   EXPECT_TRUE(nearColour(pixelAt(400, 300), ColorI(0, 0, 0), 0));
}
} // namespace
