// EditTSCtrl: the 3D view every world-editing tool is built on. It looks through the local
// client's control camera with the editor's own far plane ($pref::Editor::visibleDistance),
// turns each GUI mouse event into an Editor3DMouseEvent (the ray from the camera through the
// cursor) for the concrete editor's operations, and draws the world, the mission area's walls,
// the "onEditorRender" decorations of "MissionGroup" and the editor's own overlays, in that
// order. Script draws spheres, circles, triangles and lines only from inside "onEditorRender".
// Holding the right button hides the cursor and locks the mouse, so the game's movement
// bindings steer the camera; releasing it, or the view going to sleep, gives the cursor back.
//
// Every camera query writes the editors' shared camera (gEditorCamera): the drop and gizmo code
// of the world editor read it.
#pragma once

#include "collision/sphere.h"
#include "core/color.h"
#include "gui/core/guiTSControl.h"

/// One mouse event of the 3D view: the GUI event's modifier, point and click count, and the
/// ray from the camera through the point.
struct Editor3DMouseEvent
{
   U8 modifier = 0;
   Point2I mousePoint;
   S32 mouseClickCount = 0;
   Point3F vec; ///< unit direction of the ray; zero before the view has a camera
   Point3F pos; ///< start of the ray: the camera position
};

class EditTSCtrl : public GuiTSCtrl
{
   typedef GuiTSCtrl Parent;

public:
   static constexpr F32 CameraFov = 1.57075f;
   static constexpr F32 CameraNearPlane = 0.1f;
   static constexpr F32 MinFarPlane = 50.0f;
   static constexpr F32 CameraStepSeconds = 0.032f;
   static constexpr S32 MaxCircleSegments = 1024;

   EditTSCtrl();
   ~EditTSCtrl() override;
   DECLARE_CONOBJECT(EditTSCtrl);
   static void registerFields();

   // The concrete editors' operations; the defaults do nothing.
   virtual void updateGuiInfo() {}
   virtual void renderScene(const RectI&) {}
   virtual void on3DMouseUp(const Editor3DMouseEvent&) {}
   virtual void on3DMouseDown(const Editor3DMouseEvent&) {}
   virtual void on3DMouseMove(const Editor3DMouseEvent&) {}
   virtual void on3DMouseDragged(const Editor3DMouseEvent&) {}
   virtual void on3DMouseEnter(const Editor3DMouseEvent&) {}
   virtual void on3DMouseLeave(const Editor3DMouseEvent&) {}
   virtual void on3DRightMouseDown(const Editor3DMouseEvent&) {}
   virtual void on3DRightMouseUp(const Editor3DMouseEvent&) {}
   virtual void on3DRightMouseDragged(const Editor3DMouseEvent&) {}
   virtual void get3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent& event);

   void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   void onRightMouseUp(const GuiEvent& event) override;
   void onRightMouseDragged(const GuiEvent& event) override;
   bool onInputEvent(const InputEvent& event) override;
   void onSleep() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   bool queryCamera(CameraQuery* query) override;
   void renderWorld(const RectI& updateRect) override;

   /// The far plane a query gives for a visible distance: the distance, at least 50.
   static F32 farPlaneFor(F32 visibleDistance);
   /// Copies a camera into the editors' shared camera state.
   static void recordCamera(const MatrixF& transform);

   /// Builds the 3D event of a GUI event from the view's saved matrices.
   void make3DMouseEvent(Editor3DMouseEvent& out, const GuiEvent& event) const;
   const Editor3DMouseEvent& getLast3DEvent() const { return mLastEvent; }
   bool hasCamera() const { return mHasCamera; }
   bool isMouseLooking() const { return mMouseLooking; }

   // The script drawing methods; each does nothing outside the "onEditorRender" pass.
   void renderSphere(const Point3F& centre, F32 radius, S32 level);
   void renderCircle(const Point3F& centre, const Point3F& normal, F32 radius, S32 segments);
   void renderTriangle(const Point3F& a, const Point3F& b, const Point3F& c);
   void renderLine(const Point3F& start, const Point3F& end, S32 width);

   /// The corners of a circle as renderCircle draws it; empty for fewer than 3 segments, at
   /// most 1,024 corners.
   static void circlePoints(const Point3F& centre, const Point3F& normal, F32 radius, S32 segments,
                            Vector<Point3F>& points);

   S32 getSphereLevel() const { return mConsoleSphereLevel; }
   S32 getCircleSegments() const { return mConsoleCircleSegments; }
   S32 getLineWidth() const { return mConsoleLineWidth; }
   /// True only while the "onEditorRender" pass runs.
   static bool isConsoleRenderingActive() { return smConsoleRenderingActive; }

   static F32 smVisibleDistance;

protected:
   /// Draws the translucent walls of the mission area, or turns renderMissionArea off when
   /// the mission has no "MissionArea" or no "Terrain".
   void renderMissionArea();
   /// Calls "onEditorRender" on every object inside "MissionGroup", sets included.
   void renderEditorDecorations();
   void startMouseLook();
   void endMouseLook();
   /// Sets line width and blending for a script drawing; false when nothing is to be drawn.
   bool beginConsoleDraw(bool needsOutline) const;

   bool mRenderMissionArea = true;
   ColorI mMissionAreaFillColor = ColorI(255, 0, 0, 20);
   ColorI mMissionAreaFrameColor = ColorI(255, 0, 0, 128);
   ColorI mConsoleFrameColor = ColorI(255, 0, 0, 255);
   ColorI mConsoleFillColor = ColorI(255, 0, 0, 120);
   S32 mConsoleSphereLevel = 1;
   S32 mConsoleCircleSegments = 32;
   S32 mConsoleLineWidth = 1;

   Editor3DMouseEvent mLastEvent;
   bool mMouseLooking = false;
   Sphere* mSphere = nullptr;

   static bool smConsoleRenderingActive;

};
