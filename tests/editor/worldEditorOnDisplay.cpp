// The world editor in a real window, looking from (0, 0, 10) along +y through a fixed camera
// over boxes of side 2 in the server container: the colours of selected and hovered boxes and
// of the gizmo's axes, the grabbed axis, a drag of the gizmo's x axis, clicks, shift-clicks and
// clicks on nothing, the rectangle selection, hidden objects' handles, the GUI update, rotating
// and scaling drags, drops, the pop-up beside the mouse and a selected path's arrows.
#include "../gui/guiDisplayFixture.h"
#include "fixedCameraEditor.h"

#include "core/fileStream.h"
#include "dgl/gBitmap.h"

#include <filesystem>
#include <unistd.h>

namespace
{

class WorldEditorOnDisplay : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      // Relative to the working directory, where the resource manager reads.
      mDirectory = "worldEditorHandles" + std::to_string(getpid());
      std::filesystem::create_directories(mDirectory);
      writeHandle("handle.png");
      const std::string handle = (mDirectory / "handle.png").string();
      Con::evaluate(("new GuiCursor(EditorHandCursor); new GuiCursor(EditorRotateCursor);"
                     "new GuiCursor(EditorMoveCursor); new GuiCursor(EditorArrowCursor); new GuiCursor(DefaultCursor);"
                     "new GuiControlProfile(BlackProfile) { opaque = true; fillColor = \"0 0 0 255\"; };"
                     "new GuiControl(Screen) { profile = BlackProfile; extent = \"800 600\";"
                     "  new FixedCameraWorldEditor(Editor) { profile = GuiDefaultProfile; extent = \"800 600\";"
                     "    renderSelectionBox = false; renderObjText = false; renderPlane = false; renderPlaneHashes = false;"
                     "    selectHandle = \"" + handle + "\"; defaultHandle = \"" + handle + "\"; lockedHandle = \"" +
                     handle + "\"; }; };"
                     "Canvas.setContent(Screen);"
                     "new EditorTestBox(Near) { position = \"0 20 10\"; };"
                     "new EditorTestBox(Left) { position = \"-6 30 10\"; };"
                     "function Editor::onSelect(%this, %id) { $events = $events @ \"select \" @ %id.getName() @ \";\"; }"
                     "function Editor::onUnSelect(%this, %id) { $events = $events @ \"unselect \" @ %id.getName() @ \";\"; }"
                     "function Editor::onClick(%this, %id) { $events = $events @ \"click \" @ %id.getName() @ \";\"; }"
                     "function Editor::onDblClick(%this, %id) { $events = $events @ \"double \" @ %id.getName() @ \";\"; }"
                     "function Editor::onClearSelection(%this) { $events = $events @ \"clear;\"; }"
                     "$events = \"\";")
                        .c_str());
      Sim::findObject("Editor", mEditor);
      ASSERT_NE(mEditor, nullptr);
      pixelAt(0, 0); // the first frame gives the view its camera
   }

   void TearDown() override
   {
      Con::evaluate("Screen.delete(); Near.delete(); Left.delete(); BlackProfile.delete();"
                    "EditorHandCursor.delete(); EditorRotateCursor.delete(); EditorMoveCursor.delete();"
                    "EditorArrowCursor.delete(); DefaultCursor.delete();");
      std::filesystem::remove_all(mDirectory);
   }

   /// A 4 x 4 handle picture of the colour (10, 200, 30).
   void writeHandle(const char* name) const
   {
      GBitmap bitmap(4, 4, false, GBitmap::RGBA);
      for (U32 i = 0; i < 16; i++)
      {
         U8* pixel = bitmap.getWritableBits() + i * 4;
         pixel[0] = 10, pixel[1] = 200, pixel[2] = 30, pixel[3] = 255;
      }
      FileStream stream;
      ASSERT_TRUE(stream.open((mDirectory / name).string().c_str(), FileStream::Write));
      ASSERT_TRUE(bitmap.writePNG(stream));
      stream.close();
      ResourceManager->addCreatedPath((mDirectory / name).string().c_str());
   }

   Point2I screenOf(const Point3F& point) const
   {
      Point3F screen;
      EXPECT_TRUE(mEditor->project(point, &screen));
      return Point2I(S32(screen.x), S32(screen.y));
   }

   /// Whether a pixel of the colour lies within a pixel of the world point's projection.
   bool colourNear(const Point3F& point, const ColorI& colour) const
   {
      const Point2I at = screenOf(point);
      for (S32 dy = -1; dy <= 1; dy++)
         for (S32 dx = -1; dx <= 1; dx++)
            if (nearColour(pixelAt(at.x + dx, at.y + dy), colour, 0))
               return true;
      return false;
   }

   static GuiEvent eventAt(const Point2I& point, U8 modifier = 0, U8 clicks = 1)
   {
      GuiEvent event;
      event.mousePoint = point;
      event.modifier = modifier;
      event.mouseClickCount = clicks;
      return event;
   }

   void click(const Point2I& point, U8 modifier = 0, U8 clicks = 1)
   {
      mEditor->onMouseMove(eventAt(point, modifier));
      mEditor->onMouseDown(eventAt(point, modifier, clicks));
      mEditor->onMouseUp(eventAt(point, modifier, clicks));
   }

   static std::string events()
   {
      const std::string out = Con::getVariable("$events");
      Con::setVariable("$events", "");
      return out;
   }

   std::filesystem::path mDirectory;
   WorldEditor* mEditor = nullptr;
};

TEST_F(WorldEditorOnDisplay, SelectedAndHoveredBoxesAndTheGizmosColours)
{
   Con::evaluate("Editor.selectObject(Near);");
   // The near box's top edge, left of the gizmo's z axis, in the selected colour.
   EXPECT_TRUE(colourNear(Point3F(-0.5f, 19, 11), ColorI(255, 0, 0)));
   // The gizmo is 5 long here (20 away, 200 of 800 pixels): x red, z blue.
   EXPECT_FLOAT_EQ(mEditor->getGizmoLength(), 5.0f);
   EXPECT_TRUE(colourNear(Point3F(2.5f, 20, 10), ColorI(255, 0, 0)));
   EXPECT_TRUE(colourNear(Point3F(0, 20, 12.5f), ColorI(0, 0, 255)));

   // Hovering the other box draws it in the hover colour.
   mEditor->onMouseMove(eventAt(screenOf(Point3F(-6, 30, 10))));
   EXPECT_EQ(mEditor->getHitObject(), Sim::findObject("Left"));
   EXPECT_TRUE(colourNear(Point3F(-6.5f, 29, 11), ColorI(0, 255, 0)));

   // Over the x strip: the grabbed axis turns yellow.
   mEditor->onMouseMove(eventAt(screenOf(Point3F(2.5f, 20, 10))));
   EXPECT_EQ(mEditor->getGizmoAxis(), 0);
   EXPECT_TRUE(colourNear(Point3F(2.5f, 20, 10), ColorI(255, 255, 0)));
}

TEST_F(WorldEditorOnDisplay, DraggingTheGizmosXAxisFortyPixelsMovesEightUnits)
{
   Con::evaluate("Editor.selectObject(Near);");
   pixelAt(0, 0);
   const Point2I grab = screenOf(Point3F(2.5f, 20, 10));
   mEditor->onMouseMove(eventAt(grab));
   mEditor->onMouseDown(eventAt(grab));
   mEditor->onMouseDragged(eventAt(Point2I(grab.x + 20, grab.y)));
   mEditor->onMouseDragged(eventAt(Point2I(grab.x + 40, grab.y)));
   mEditor->onMouseUp(eventAt(Point2I(grab.x + 40, grab.y)));
   EXPECT_EQ(std::string(Con::evaluate("return Near.position;")), "8 20 10");
   EXPECT_EQ(mEditor->getUndoCount(), 1u);
   Con::evaluate("Editor.undo();");
   EXPECT_EQ(std::string(Con::evaluate("return Near.position;")), "0 20 10");

   // A locked selection does not move.
   Con::evaluate("Editor.lockSelection(1);");
   pixelAt(0, 0);
   mEditor->onMouseMove(eventAt(grab));
   mEditor->onMouseDown(eventAt(grab));
   mEditor->onMouseDragged(eventAt(Point2I(grab.x + 40, grab.y)));
   mEditor->onMouseUp(eventAt(Point2I(grab.x + 40, grab.y)));
   EXPECT_EQ(std::string(Con::evaluate("return Near.position;")), "0 20 10");
}

TEST_F(WorldEditorOnDisplay, ClicksSelectShiftClicksUnselectAndNothingClears)
{
   const Point2I near = screenOf(Point3F(0, 20, 10));
   // A press that selects, then a drag: nothing moves.
   mEditor->onMouseMove(eventAt(near));
   mEditor->onMouseDown(eventAt(near));
   EXPECT_EQ(events(), "select Near;click Near;");
   mEditor->onMouseDragged(eventAt(Point2I(near.x + 30, near.y)));
   mEditor->onMouseUp(eventAt(Point2I(near.x + 30, near.y)));
   EXPECT_EQ(std::string(Con::evaluate("return Near.position;")), "0 20 10");
   click(near, 0, 2);
   EXPECT_EQ(events(), "double Near;");
   click(near, 0x01);
   EXPECT_EQ(events(), "unselect Near;click Near;");
   EXPECT_EQ(mEditor->selection().size(), 0u);
   click(near);
   events();
   // The sky: the press clears the selection without callbacks; its release ends an empty
   // rectangle, which clears through the script's clear and selects nothing.
   click(Point2I(400, 40));
   EXPECT_EQ(events(), "clear;");
   EXPECT_EQ(mEditor->selection().size(), 0u);
   // Alt rotates, Ctrl+Alt scales.
   mEditor->onMouseMove(eventAt(near, 0x10));
   EXPECT_EQ(std::string(Con::evaluate("return Editor.getMode();")), "rotate");
   mEditor->onMouseMove(eventAt(near, 0x14));
   EXPECT_EQ(std::string(Con::evaluate("return Editor.getMode();")), "scale");
}

TEST_F(WorldEditorOnDisplay, TheRectangleSelectsTheObjectsWhoseHandlesLieInside)
{
   Con::evaluate("new EditorTestBox(Ignored) { position = \"-3 25 10\"; }; Editor.ignoreObjClass(Nothing);");
   const Point2I near = screenOf(Point3F(0, 20, 10)), left = screenOf(Point3F(-6, 30, 10));
   // From above the left box's handle to below the near one's: both inside.
   const Point2I from(left.x - 10, 100), to(near.x + 10, 500);
   mEditor->onMouseDown(eventAt(from));
   mEditor->onMouseDragged(eventAt(to));
   pixelAt(0, 0);
   EXPECT_EQ(mEditor->dragSelection().size(), 3u);
   Con::evaluate("Editor.ignoreObjClass(EditorTestBox); Editor.clearIgnoreList();"
                 "Ignored.delete();");
   pixelAt(0, 0);
   EXPECT_EQ(mEditor->dragSelection().size(), 2u);
   events();
   mEditor->onMouseUp(eventAt(to));
   EXPECT_EQ(events(), "clear;select Left;select Near;click Left;");
   EXPECT_EQ(mEditor->selection().size(), 2u);
}

TEST_F(WorldEditorOnDisplay, AHiddenObjectKeepsItsBoxAndLosesItsHandle)
{
   const Point2I left = screenOf(Point3F(-6, 30, 10));
   EXPECT_TRUE(nearColour(pixelAt(left.x, left.y), ColorI(10, 200, 30), 0));
   Con::evaluate("Editor.selectObject(Left); Left.setFieldValue(hidden, true);");
   EXPECT_FALSE(nearColour(pixelAt(left.x, left.y), ColorI(10, 200, 30), 0));
   EXPECT_TRUE(colourNear(Point3F(-6.5f, 29, 11), ColorI(255, 0, 0)));
}

TEST_F(WorldEditorOnDisplay, TheGuiUpdateComesOncePerFrameToTheRedirectObject)
{
   Con::evaluate("function Editor::onGuiUpdate(%this) { $editorUpdates++; }"
                 "function Redirected::onGuiUpdate(%this) { $redirectUpdates++; }"
                 "new ScriptObject(Redirect) { class = Redirected; };"
                 "$editorUpdates = 0; $redirectUpdates = 0;");
   pixelAt(0, 0);
   pixelAt(0, 0);
   EXPECT_EQ(std::string(Con::getVariable("$editorUpdates")), "2");
   Con::evaluate("Editor.redirectConsole(Redirect.getId());");
   pixelAt(0, 0);
   EXPECT_EQ(std::string(Con::getVariable("$editorUpdates")), "2");
   EXPECT_EQ(std::string(Con::getVariable("$redirectUpdates")), "1");
   Con::evaluate("Redirect.delete();");
}
} // namespace

namespace
{
TEST_F(WorldEditorOnDisplay, AltDragsRotateAboutZAndCtrlAltGizmoDragsScaleWithinTheLimits)
{
   Con::evaluate("Editor.selectObject(Near);");
   pixelAt(0, 0);
   // Off the gizmo's strips, on the box's face.
   const Point2I near = screenOf(Point3F(-0.5f, 19, 9.5f));
   // Alt: 50 pixels at 0.01 radians each turn the object 0.5 about z.
   mEditor->onMouseMove(eventAt(near, 0x10));
   mEditor->onMouseDown(eventAt(near, 0x10));
   mEditor->onMouseDragged(eventAt(Point2I(near.x + 25, near.y), 0x10));
   mEditor->onMouseDragged(eventAt(Point2I(near.x + 50, near.y), 0x10));
   mEditor->onMouseUp(eventAt(Point2I(near.x + 50, near.y), 0x10));
   SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject("Near"));
   ASSERT_NE(object, nullptr);
   EXPECT_NEAR(object->getTransform().toEuler().z, 0.5f, 1e-5f);
   EXPECT_EQ(object->getPosition(), Point3F(0, 20, 10));
   Con::evaluate("Editor.undo();");
   EXPECT_NEAR(object->getTransform().toEuler().z, 0.0f, 1e-6f);

   // Ctrl+Alt on the x strip: each pixel left grows x by 1 %, and no drag leaves 0.1..4000.
   pixelAt(0, 0);
   const Point2I grab = screenOf(Point3F(2.5f, 20, 10));
   mEditor->onMouseMove(eventAt(grab, 0x14));
   mEditor->onMouseDown(eventAt(grab, 0x14));
   mEditor->onMouseDragged(eventAt(Point2I(grab.x - 50, grab.y), 0x14));
   EXPECT_FLOAT_EQ(object->getScale().x, 1.5f);
   mEditor->onMouseDragged(eventAt(Point2I(grab.x + 500, grab.y), 0x14));
   EXPECT_NEAR(object->getScale().x, 0.1f, 1e-6f);
   for (S32 step = 1; step <= 4; step++)
      mEditor->onMouseDragged(eventAt(Point2I(grab.x + 500 - step * 5000, grab.y), 0x14));
   EXPECT_NEAR(object->getScale().x, 4000.0f, 1e-3f);
   EXPECT_EQ(object->getScale().y, 1.0f);
   mEditor->onMouseUp(eventAt(grab, 0x14));
}
} // namespace

namespace
{
TEST_F(WorldEditorOnDisplay, ScalingByTheTopFaceKeepsTheBottomStillAndTheLimits)
{
   Con::evaluate("new EditorTestBox(Low) { position = \"3 20 6\"; }; Editor.selectObject(Low);");
   SceneObject* low = dynamic_cast<SceneObject*>(Sim::findObject("Low"));
   ASSERT_NE(low, nullptr);
   pixelAt(0, 0);
   auto bottom = [&]() { return low->getPosition().z - low->getScale().z; };
   // On the top face (z 7), off the gizmo's strips.
   const Point2I press = screenOf(Point3F(2.4f, 20.6f, 7));
   mEditor->onMouseMove(eventAt(press, 0x14));
   mEditor->onMouseDown(eventAt(press, 0x14));
   ASSERT_EQ(mEditor->getHitObject(), low);
   ASSERT_EQ(mEditor->getGizmoAxis(), -1);
   mEditor->onMouseDragged(eventAt(Point2I(press.x, press.y - 30), 0x14));
   EXPECT_GT(low->getScale().z, 1.0f);
   EXPECT_EQ(low->getScale().x, 1.0f);
   EXPECT_NEAR(bottom(), 5.0f, 1e-4f);
   // Far below the box: the scale stops at the smallest factor, the bottom where it was.
   mEditor->onMouseDragged(eventAt(Point2I(press.x, press.y + 250), 0x14));
   EXPECT_NEAR(low->getScale().z, 0.1f, 1e-6f);
   EXPECT_NEAR(bottom(), 5.0f, 1e-4f);
   mEditor->onMouseUp(eventAt(Point2I(press.x, press.y + 250), 0x14));
   Con::evaluate("Low.delete();");
}
} // namespace

namespace
{
TEST_F(WorldEditorOnDisplay, DropsAtTheViewsCentreAndToTheGround)
{
   // The view's centre looks along +y onto the near box's face at y 19.
   Con::evaluate("Editor.selectObject(Left); Editor.dropType = screenCenter; Editor.dropSelection();");
   SceneObject* left = dynamic_cast<SceneObject*>(Sim::findObject("Left"));
   ASSERT_NE(left, nullptr);
   EXPECT_NEAR(left->getPosition().x, 0.0f, 1e-3f);
   EXPECT_NEAR(left->getPosition().y, 19.0f, 1e-3f);
   EXPECT_NEAR(left->getPosition().z, 10.0f, 1e-3f);
   // No ground under it: one object alone goes to the camera.
   Con::evaluate("Editor.dropType = toGround; Editor.dropSelection();");
   EXPECT_EQ(left->getPosition(), Point3F(0, 0, 10));
}
} // namespace

namespace
{
TEST_F(WorldEditorOnDisplay, ThePopUpShowsTheCentreTheAngleOrTheSizeWhileTheButtonIsDown)
{
   Con::evaluate("Editor.selectObject(Near);");
   pixelAt(0, 0);
   char text[256];
   // Moving: nothing until the drag, then the selection's centre, drawn below the mouse on the
   // pop-up's grey (the fixture's cursors have no picture to step over).
   const Point2I grab = screenOf(Point3F(2.5f, 20, 10));
   mEditor->onMouseMove(eventAt(grab));
   mEditor->onMouseDown(eventAt(grab));
   EXPECT_FALSE(mEditor->mousePopupText(text, sizeof text));
   const Point2I to(grab.x + 40, grab.y);
   mEditor->onMouseDragged(eventAt(to));
   ASSERT_TRUE(mEditor->mousePopupText(text, sizeof text));
   EXPECT_STREQ(text, "x: 8.000, y: 20.000, z: 10.000");
   const S32 half = S32(mEditor->getControlProfile()->mFont->getStrWidth(text)) / 2;
   EXPECT_TRUE(nearColour(pixelAt(to.x - half - 1, to.y + 2), ColorI(100, 100, 100), 0));
   mEditor->onMouseUp(eventAt(to));
   pixelAt(0, 0);
   EXPECT_FALSE(nearColour(pixelAt(to.x - half - 1, to.y + 2), ColorI(100, 100, 100), 0));
   Con::evaluate("Editor.undo();");

   // Alt: the hit object's axis and angle in degrees, before and during the turn.
   pixelAt(0, 0);
   const Point2I face = screenOf(Point3F(-0.5f, 19, 9.5f));
   mEditor->onMouseMove(eventAt(face, 0x10));
   mEditor->onMouseDown(eventAt(face, 0x10));
   mEditor->onMouseDragged(eventAt(Point2I(face.x + 50, face.y), 0x10));
   ASSERT_TRUE(mEditor->mousePopupText(text, sizeof text));
   EXPECT_STREQ(text, "x: 0.000, y: 0.000, z: 1.000, a: 28.648");
   mEditor->onMouseUp(eventAt(Point2I(face.x + 50, face.y), 0x10));
   Con::evaluate("Editor.undo();");

   // Ctrl+Alt: the box's scaled size (a side of 2, x grown by half).
   pixelAt(0, 0);
   mEditor->onMouseMove(eventAt(grab, 0x14));
   mEditor->onMouseDown(eventAt(grab, 0x14));
   mEditor->onMouseDragged(eventAt(Point2I(grab.x - 50, grab.y), 0x14));
   ASSERT_TRUE(mEditor->mousePopupText(text, sizeof text));
   EXPECT_STREQ(text, "w: 3.000, h: 2.000, d: 2.000");
   mEditor->onMouseUp(eventAt(Point2I(grab.x - 50, grab.y), 0x14));
}

TEST_F(WorldEditorOnDisplay, ASelectedPathsArrowsLieEveryTwoUnitsAlongIt)
{
   // Markers turned to face the camera, 4 above the boxes' row, from x -4 to x 4; a second path
   // of one marker.
   Con::evaluate("new SimGroup(MissionGroup) {"
                 "  new Path(Line) {"
                 "    new Marker(First) { position = \"-4 20 14\"; rotation = \"1 0 0 90\"; seqNum = 1; smoothingType = Linear; };"
                 "    new Marker(Last) { position = \"4 20 14\"; rotation = \"1 0 0 90\"; seqNum = 2; smoothingType = Linear; }; };"
                 "  new Path(Lone) {"
                 "    new Marker(Only) { position = \"0 20 16\"; rotation = \"1 0 0 90\"; seqNum = 1; }; }; };");
   auto greenAt = [&](const Point3F& point) {
      const Point2I at = screenOf(point);
      for (S32 dy = -2; dy <= 2; dy++)
         for (S32 dx = -2; dx <= 2; dx++)
         {
            const ColorI p = pixelAt(at.x + dx, at.y + dy);
            if (p.green > 40 && p.red < 10 && p.blue < 10)
               return true;
         }
      return false;
   };
   const Point3F arrows[] = {Point3F(-4, 20, 14), Point3F(-2, 20, 14), Point3F(0, 20, 14), Point3F(2, 20, 14)};
   pixelAt(0, 0);
   EXPECT_FALSE(greenAt(arrows[1])) << "an unselected path draws no arrows";

   // A selected marker selects its path's arrows: one every 2 units, none between them or past
   // the end.
   Con::evaluate("Editor.selectObject(Last);");
   pixelAt(0, 0);
   for (const Point3F& arrow : arrows)
      EXPECT_TRUE(greenAt(arrow)) << arrow.x;
   EXPECT_FALSE(greenAt(Point3F(-3, 20, 14)));
   EXPECT_FALSE(greenAt(Point3F(5, 20, 14)));

   // A path of one marker has no spline: nothing about its marker.
   Con::evaluate("Editor.clearSelection(); Editor.selectObject(Only);");
   pixelAt(0, 0);
   EXPECT_FALSE(greenAt(Point3F(0, 20, 16)));
   EXPECT_FALSE(greenAt(arrows[1]));
   Con::evaluate("Editor.clearSelection(); MissionGroup.delete();");
}
} // namespace
