// The editor 3D view: camera query, 3D mouse events and mouse look, the world render with the
// mission-area walls and the "onEditorRender" pass, and the script drawing methods.
#include "editor/editTSCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simSet.h"
#include "dgl/dgl.h"
#include "game/gameConnection.h"
#include "game/missionArea.h"
#include "gui/core/guiCanvas.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "platform/glApi.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/missionEditor.h"
#include "terrain/terrData.h"

#include <algorithm>
#include <cstdio>

IMPLEMENT_CONOBJECT(EditTSCtrl);

// Static, so one script preference serves every view; queryCamera reads it anew on each call.
F32 EditTSCtrl::smVisibleDistance = 2100.0f;
// True only while renderEditorDecorations runs its callbacks. The script drawing methods do
// nothing at other times, when the world matrices are not set up for them.
bool EditTSCtrl::smConsoleRenderingActive = false;

EditTSCtrl::EditTSCtrl() = default;

// The sphere is made on first use by renderSphere, so it may still be null here, which delete
// accepts.
EditTSCtrl::~EditTSCtrl() { delete mSphere; }

void EditTSCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("Mission Area");
   addField("renderMissionArea", TypeBool, Offset(mRenderMissionArea, EditTSCtrl));
   addField("missionAreaFillColor", TypeColorI, Offset(mMissionAreaFillColor, EditTSCtrl));
   addField("missionAreaFrameColor", TypeColorI, Offset(mMissionAreaFrameColor, EditTSCtrl));
   endGroup("Mission Area");
   addGroup("Misc");
   addField("consoleFrameColor", TypeColorI, Offset(mConsoleFrameColor, EditTSCtrl));
   addField("consoleFillColor", TypeColorI, Offset(mConsoleFillColor, EditTSCtrl));
   addField("consoleSphereLevel", TypeS32, Offset(mConsoleSphereLevel, EditTSCtrl));
   addField("consoleCircleSegments", TypeS32, Offset(mConsoleCircleSegments, EditTSCtrl));
   addField("consoleLineWidth", TypeS32, Offset(mConsoleLineWidth, EditTSCtrl));
   endGroup("Misc");
   // Binds the script variable to the static itself, so a change made in script needs no further
   // call to take effect.
   Con::addVariable("pref::Editor::visibleDistance", TypeF32, &smVisibleDistance);
}

// ---------------------------------------------------------------------------------------------
// Camera

F32 EditTSCtrl::farPlaneFor(F32 visibleDistance)
{
   // NaN fails the comparison and gives the floor too.
   return visibleDistance > MinFarPlane ? visibleDistance : MinFarPlane;
}

// Keeps the camera for code that runs between queries: make3DMouseEvent takes the ray's start from
// it and renderSphere its facet order. Column 3 of the matrix is the translation. The record is
// global, so with several views the latest query counts.
void EditTSCtrl::recordCamera(const MatrixF& transform)
{
   gEditorCamera.transform = transform;
   transform.getColumn(3, &gEditorCamera.position);
}

// Takes the camera from the server's side of the connection. On either failure both the query and
// the recorded camera are left untouched; on success the camera is recorded along with the query,
// so that later mouse rays match the view.
bool EditTSCtrl::queryCamera(CameraQuery* query)
{
   GameConnection* connection = GameConnection::getServerConnection();
   if (!connection)
      return false;
   MatrixF transform;
   if (!connection->getControlCameraTransform(CameraStepSeconds, &transform))
      return false;
   query->object = connection->getControlObject();
   query->cameraMatrix = transform;
   query->nearPlane = CameraNearPlane;
   query->farPlane = farPlaneFor(smVisibleDistance);
   query->fov = CameraFov;
   query->ortho = false;
   recordCamera(transform);
   return true;
}

// ---------------------------------------------------------------------------------------------
// Mouse

void EditTSCtrl::make3DMouseEvent(Editor3DMouseEvent& out, const GuiEvent& event) const
{
   out.modifier = event.modifier;
   out.mousePoint = event.mousePoint;
   out.mouseClickCount = event.mouseClickCount;
   out.pos = gEditorCamera.position;
   // A zero direction tells handlers that there is no ray; both early returns below leave it so.
   out.vec.set(0.0f, 0.0f, 0.0f);
   // Before the first camera the saved matrices are zero and would give a NaN ray.
   if (!mHasCamera)
      return;
   Point3F far;
   // Depth 1 is the far plane, so the ray runs from the camera through the mouse point to the far
   // end of the view.
   if (!unproject(Point3F(F32(event.mousePoint.x), F32(event.mousePoint.y), 1.0f), &far))
      return;
   Point3F direction = far - out.pos;
   // Normalising a zero vector would divide by zero, so the direction then stays zero.
   if (direction.len() > 0.0f)
   {
      direction.normalize();
      out.vec = direction;
   }
}

// Default choice: no special cursor, but a visible one.
void EditTSCtrl::get3DCursor(GuiCursor*& cursor, bool& visible, const Editor3DMouseEvent&)
{
   cursor = nullptr;
   visible = true;
}

// Refreshes mLastEvent as well, so a cursor query leaves the stored event at the current mouse
// position.
void EditTSCtrl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event)
{
   make3DMouseEvent(mLastEvent, event);
   get3DCursor(cursor, showCursor, mLastEvent);
}

namespace
{
/// The four texts of the 3D mouse callbacks: modifier, ray direction, camera, mouse point.
void call3DMouseScript(EditTSCtrl* control, const char* method, const Editor3DMouseEvent& event)
{
   // snprintf cuts a text that does not fit instead of writing past the buffer. Two 32-bit
   // integers with a space need at most 24 bytes including the terminator, so the mouse point fits
   // in 32.
   char modifier[16], vec[96], pos[96], point[32];
   std::snprintf(modifier, sizeof(modifier), "%d", event.modifier);
   std::snprintf(vec, sizeof(vec), "%f %f %f", event.vec.x, event.vec.y, event.vec.z);
   std::snprintf(pos, sizeof(pos), "%f %f %f", event.pos.x, event.pos.y, event.pos.z);
   std::snprintf(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
   // The count of 5 takes in the method name and the four texts.
   Con::executef(control, 5, method, modifier, vec, pos, point);
}
} // namespace

// Release, drag, enter and leave go only to the C++ handler; press, move and right press also call
// the script.
void EditTSCtrl::onMouseUp(const GuiEvent& event)
{
   make3DMouseEvent(mLastEvent, event);
   on3DMouseUp(mLastEvent);
}

void EditTSCtrl::onMouseDown(const GuiEvent& event)
{
   // The handler or the script may delete this control. The guard keeps the object usable until
   // the function returns, and isRegistered tells whether it is still live.
   SimObjectUse use(this);
   make3DMouseEvent(mLastEvent, event);
   // A handler can cause further mouse events that overwrite mLastEvent; the copy gives the
   // handler and the script the same data.
   const Editor3DMouseEvent copy = mLastEvent;
   on3DMouseDown(copy);
   if (isRegistered())
      call3DMouseScript(this, "on3DMouseDown", copy);
}

void EditTSCtrl::onMouseMove(const GuiEvent& event)
{
   SimObjectUse use(this);
   make3DMouseEvent(mLastEvent, event);
   const Editor3DMouseEvent copy = mLastEvent;
   on3DMouseMove(copy);
   if (isRegistered())
      call3DMouseScript(this, "on3DMouseMove", copy);
}

void EditTSCtrl::onMouseDragged(const GuiEvent& event)
{
   make3DMouseEvent(mLastEvent, event);
   on3DMouseDragged(mLastEvent);
}

void EditTSCtrl::onMouseEnter(const GuiEvent& event)
{
   make3DMouseEvent(mLastEvent, event);
   on3DMouseEnter(mLastEvent);
}

void EditTSCtrl::onMouseLeave(const GuiEvent& event)
{
   make3DMouseEvent(mLastEvent, event);
   on3DMouseLeave(mLastEvent);
}

void EditTSCtrl::onRightMouseDown(const GuiEvent& event)
{
   SimObjectUse use(this);
   make3DMouseEvent(mLastEvent, event);
   // Copied for the same reason as in onMouseDown.
   const Editor3DMouseEvent copy = mLastEvent;
   on3DRightMouseDown(copy);
   if (!isRegistered())
      return;
   call3DMouseScript(this, "on3DRightMouseDown", copy);
   // Asked again because the script has just run. Mouse look takes the keyboard focus, so a
   // profile that refuses focus gets no mouse look.
   if (isRegistered() && mProfile && mProfile->mCanKeyFocus)
      startMouseLook();
}

void EditTSCtrl::onRightMouseUp(const GuiEvent& event)
{
   make3DMouseEvent(mLastEvent, event);
   on3DRightMouseUp(mLastEvent);
}

void EditTSCtrl::onRightMouseDragged(const GuiEvent& event)
{
   make3DMouseEvent(mLastEvent, event);
   on3DRightMouseDragged(mLastEvent);
}

// Locks the mouse, hides the cursor and takes the keyboard. The flag set here is what lets
// endMouseLook undo it.
void EditTSCtrl::startMouseLook()
{
   Platform::setMouseLocked(true);
   if (GuiCanvas* root = getRoot())
      root->setCursorON(false);
   mMouseLooking = true;
   setFirstResponder();
}

void EditTSCtrl::endMouseLook()
{
   // Both the button release and onSleep call this, so a second call, or one without a start, must
   // change nothing.
   if (!mMouseLooking)
      return;
   mMouseLooking = false;
   // The cursor comes back whether or not the lock was taken.
   if (Platform::isMouseLocked())
      Platform::setMouseLocked(false);
   if (GuiCanvas* root = getRoot())
      root->setCursorON(true);
}

// Watches the raw release of the second mouse button, the one whose press began the look. It
// returns false even then, so the event is not reported as handled.
bool EditTSCtrl::onInputEvent(const InputEvent& event)
{
   if (event.deviceType == MouseDeviceType && event.objectInstance == KEY_BUTTON0 + 1 &&
       event.action == BreakAction)
      endMouseLook();
   return false;
}

void EditTSCtrl::onSleep()
{
   // A view put to sleep with the button still down would otherwise leave the mouse locked and the
   // cursor hidden.
   endMouseLook();
   Parent::onSleep();
}

// ---------------------------------------------------------------------------------------------
// Rendering

void EditTSCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   SimObjectUse use(this);
   // May lead to the deletion of this control, hence the check after it.
   updateGuiInfo();
   if (!isRegistered())
      return;
   Parent::onRender(offset, updateRect);
   if (isRegistered() && !mApplyFilterToChildren)
      renderChildren(offset, updateRect);
}

void EditTSCtrl::renderWorld(const RectI& updateRect)
{
   SimObjectUse use(this);
   glEnable(GL_CULL_FACE);
   glCullFace(GL_BACK);
   glEnable(GL_DEPTH_TEST);
   glDepthFunc(GL_LEQUAL);
   // Clears depth only: the colours already on screen stay, while old depth values cannot hide the
   // world.
   glClear(GL_DEPTH_BUFFER_BIT);
   glDisable(GL_CULL_FACE);

   // Saves both matrices, since the scene and the callbacks may change them; the pops below must
   // match these pushes.
   glMatrixMode(GL_PROJECTION);
   glPushMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPushMatrix();
   dglSetCanonicalState();

   if (gClientSceneGraph)
      gClientSceneGraph->renderScene(0xFFFFFFFF);
   // Drawn while the depth test is still on, so nearer parts of the scene hide the walls.
   if (mRenderMissionArea)
      renderMissionArea();
   // renderEditorDecorations turns the test on for its callbacks and off again, so renderScene
   // below runs without it in either case.
   glDisable(GL_DEPTH_TEST);
   renderEditorDecorations();
   // A decoration callback may have deleted this control. Only this call is skipped then: the
   // matrix pops and the clip rectangle are still needed by whatever draws next.
   if (isRegistered())
      renderScene(updateRect);

   glMatrixMode(GL_PROJECTION);
   glPopMatrix();
   glMatrixMode(GL_MODELVIEW);
   glPopMatrix();
   dglSetClipRect(updateRect);
}

void EditTSCtrl::renderMissionArea()
{
   MissionArea* area = dynamic_cast<MissionArea*>(Sim::findObject("MissionArea"));
   TerrainBlock* terrain = dynamic_cast<TerrainBlock*>(Sim::findObject("Terrain"));
   if (!area || !terrain)
   {
      // Turns the option off, so the two look-ups are not repeated each frame. It stays off until
      // the field is set again, even if the objects appear later.
      mRenderMissionArea = false;
      return;
   }
   const RectI& rect = area->getArea();
   const F32 x0 = F32(rect.point.x), x1 = F32(rect.point.x + rect.extent.x);
   const F32 y0 = F32(rect.point.y), y1 = F32(rect.point.y + rect.extent.y);
   // The factor is 1/32: a maximum height of 6400 gives 200, plus 10 is 210. The walls start at
   // height 0.
   const F32 top = F32(terrain->getMaxHeight()) * 0.03125f + 10.0f;
   // Each side as bottom-start, bottom-end, top-end, top-start.
   const Point2F sides[4][2] = {{{x0, y0}, {x1, y0}}, {{x0, y1}, {x1, y1}}, {{x0, y0}, {x0, y1}}, {{x1, y0}, {x1, y1}}};

   // The walls must show from inside the area as well as from outside.
   glDisable(GL_CULL_FACE);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   // First the four outlines, then the four filled sides, both blended with the alpha of their
   // colour.
   for (S32 pass = 0; pass < 2; pass++)
   {
      const ColorI& colour = pass == 0 ? mMissionAreaFrameColor : mMissionAreaFillColor;
      glColor4ub(colour.red, colour.green, colour.blue, colour.alpha);
      for (const auto& side : sides)
      {
         glBegin(pass == 0 ? GL_LINE_LOOP : GL_QUADS);
         glVertex3f(side[0].x, side[0].y, 0.0f);
         glVertex3f(side[1].x, side[1].y, 0.0f);
         glVertex3f(side[1].x, side[1].y, top);
         glVertex3f(side[0].x, side[0].y, top);
         glEnd();
      }
   }
   glDisable(GL_BLEND);
}

namespace
{
/// The ids of every object inside the set, sets included, depth first, so that callbacks may
/// delete members.
void collectDepthFirst(SimSet* set, Vector<SimObjectId>& out)
{
   // An object that belongs to two nested sets is listed twice and gets two callbacks.
   for (SimObject* object : *set)
   {
      out.push_back(object->getId());
      if (SimSet* inner = dynamic_cast<SimSet*>(object))
         collectDepthFirst(inner, out);
   }
}
} // namespace

void EditTSCtrl::renderEditorDecorations()
{
   SimSet* group = dynamic_cast<SimSet*>(Sim::findObject("MissionGroup"));
   if (!group)
      return;
   Vector<SimObjectId> objects;
   collectDepthFirst(group, objects);
   char id[16];
   std::snprintf(id, sizeof(id), "%u", getId());
   // Opens the script drawing methods for the callbacks. Nothing returns between here and the
   // reset, so the flag cannot stay set.
   smConsoleRenderingActive = true;
   glEnable(GL_DEPTH_TEST);
   glDepthFunc(GL_LEQUAL);
   for (SimObjectId objectId : objects)
   {
      SimObject* object = Sim::findObject(objectId);
      // The id no longer resolves when an earlier callback deleted the object. If this view was
      // deleted, the rest are skipped one by one, so that the state below is still reset.
      if (!object || !isRegistered())
         continue;
      Con::executef(object, 4, "onEditorRender", id, object->isSelected() ? "true" : "false",
                    object->isExpanded() ? "true" : "false");
   }
   glDisable(GL_DEPTH_TEST);
   smConsoleRenderingActive = false;
}

// ---------------------------------------------------------------------------------------------
// Script drawing

bool EditTSCtrl::beginConsoleDraw(bool needsOutline) const
{
   // A false result has changed no GL state, so callers return at once without endConsoleDraw; a
   // true one must be paired with it.
   if (!smConsoleRenderingActive)
      return false;
   // A line uses the frame colour alone. The other shapes are worth drawing while either colour
   // has some alpha.
   if (needsOutline ? mConsoleFrameColor.alpha == 0
                    : mConsoleFrameColor.alpha == 0 && mConsoleFillColor.alpha == 0)
      return false;
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   return true;
}

namespace
{
// Returns to the state other drawing code expects: width 1 and no blending.
void endConsoleDraw()
{
   glLineWidth(1.0f);
   glDisable(GL_BLEND);
}

void setColour(const ColorI& colour) { glColor4ub(colour.red, colour.green, colour.blue, colour.alpha); }
} // namespace

void EditTSCtrl::renderSphere(const Point3F& centre, F32 radius, S32 level)
{
   if (!beginConsoleDraw(false))
      return;
   if (!mSphere)
      mSphere = new Sphere(Sphere::Icosahedron);
   // The level may come straight from a script, so it is clamped: -3 gives level 0.
   const Sphere::LevelMesh* mesh = mSphere->getMesh(U32(mClamp(level, 0, S32(Sphere::MaxLevel))));

   // Direction from the sphere's centre to the camera. With the camera exactly at the centre it
   // stays zero, every facet compares equal and the stable sort keeps the mesh order.
   Point3F eye = gEditorCamera.position - centre;
   if (eye.len() > 0.0f)
      eye.normalize();
   Vector<const Sphere::Facet*> facets;
   facets.reserve(mesh->facetCount);
   for (U32 i = 0; i < mesh->facetCount; i++)
      facets.push_back(&mesh->facets[i]);
   // Puts facets that face away first, so a translucent near side blends over the far side. With
   // the camera straight above, a normal of (0, 0, -1) gives -1 and is drawn before (0, 0, 1),
   // which gives 1.
   std::stable_sort(facets.begin(), facets.end(), [&](const Sphere::Facet* a, const Sphere::Facet* b) {
      return mDot(a->normal, eye) < mDot(b->normal, eye);
   });
   auto drawFacets = [&]() {
      glBegin(GL_TRIANGLES);
      for (const Sphere::Facet* facet : facets)
         for (const Point3F& corner : facet->p)
         {
            const Point3F p = centre + corner * radius;
            glVertex3f(p.x, p.y, p.z);
         }
      glEnd();
   };
   if (mConsoleFrameColor.alpha)
   {
      glLineWidth(F32(mConsoleLineWidth));
      setColour(mConsoleFrameColor);
      // Draws the same triangles as outlines. The mode is global GL state and has to go back to
      // fill, for the second pass and for all later drawing.
      glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      drawFacets();
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
   }
   if (mConsoleFillColor.alpha)
   {
      setColour(mConsoleFillColor);
      drawFacets();
   }
   endConsoleDraw();
}

// Lays the points on a circle in the XY plane, turns them so that the circle faces along the
// normal, then scales and moves them. With normal (0, 0, 1), radius 2 and 4 segments the offsets
// from the centre are (2, 0, 0), (0, 2, 0), (-2, 0, 0) and (0, -2, 0). Fewer than 3 segments leave
// the list empty.
void EditTSCtrl::circlePoints(const Point3F& centre, const Point3F& normal, F32 radius, S32 segments,
                              Vector<Point3F>& points)
{
   points.clear();
   if (segments < 3)
      return;
   // The upper limit bounds the work and memory a script can ask for.
   segments = getMin(segments, MaxCircleSegments);
   Point3F n = normal;
   if (n.len() > 0.0f)
      n.normalize();
   Point3F axis = mCross(n, Point3F(0.0f, 0.0f, 1.0f));
   if (axis.len() > 0.0001f)
      axis.normalize();
   // Rounding can push n.z slightly past 1, for which the arc cosine is not defined.
   const F32 angle = mAcos(mClampF(n.z, -1.0f, 1.0f));
   // A normal along Z, or a zero one, gives no usable cross product. Turning about Z instead
   // leaves the circle in the XY plane, whatever the angle.
   if (angle == 0.0f || axis.len() <= 0.0001f)
      axis.set(0.0f, 0.0f, 1.0f);
   MatrixF rotation(true);
   AngAxisF(axis, angle).setMatrix(&rotation);
   points.reserve(segments);
   const F32 step = M_2PI_F / F32(segments);
   for (S32 k = 0; k < segments; k++)
   {
      Point3F p(mCos(F32(k) * step), mSin(F32(k) * step), 0.0f);
      rotation.mulV(p);
      points.push_back(centre + p * radius);
   }
}

void EditTSCtrl::renderCircle(const Point3F& centre, const Point3F& normal, F32 radius, S32 segments)
{
   // Leaves before any points are worked out; beginConsoleDraw tests the flag again along with the
   // colours.
   if (!smConsoleRenderingActive)
      return;
   Vector<Point3F> points;
   circlePoints(centre, normal, radius, segments, points);
   // The empty test comes first, so blending is not switched on for a circle that is never drawn.
   if (points.empty() || !beginConsoleDraw(false))
      return;
   if (mConsoleFrameColor.alpha)
   {
      glLineWidth(F32(mConsoleLineWidth));
      setColour(mConsoleFrameColor);
      glBegin(GL_LINE_LOOP);
      for (const Point3F& p : points)
         glVertex3f(p.x, p.y, p.z);
      glEnd();
   }
   if (mConsoleFillColor.alpha)
   {
      setColour(mConsoleFillColor);
      glBegin(GL_TRIANGLES);
      // Fills the circle with one triangle per segment, each meeting at the centre. The remainder
      // closes the ring: with 4 points, k = 3 joins point 3 to point 0.
      for (U32 k = 0; k < points.size(); k++)
      {
         const Point3F& a = points[k];
         const Point3F& b = points[(k + 1) % points.size()];
         glVertex3f(a.x, a.y, a.z);
         glVertex3f(b.x, b.y, b.z);
         glVertex3f(centre.x, centre.y, centre.z);
      }
      glEnd();
   }
   endConsoleDraw();
}

void EditTSCtrl::renderTriangle(const Point3F& a, const Point3F& b, const Point3F& c)
{
   if (!beginConsoleDraw(false))
      return;
   // Pointers let both passes walk the corners in the same order without copying them.
   const Point3F* corners[3] = {&a, &b, &c};
   if (mConsoleFrameColor.alpha)
   {
      glLineWidth(F32(mConsoleLineWidth));
      setColour(mConsoleFrameColor);
      glBegin(GL_LINE_LOOP);
      for (const Point3F* p : corners)
         glVertex3f(p->x, p->y, p->z);
      glEnd();
   }
   if (mConsoleFillColor.alpha)
   {
      setColour(mConsoleFillColor);
      glBegin(GL_TRIANGLES);
      for (const Point3F* p : corners)
         glVertex3f(p->x, p->y, p->z);
      glEnd();
   }
   endConsoleDraw();
}

void EditTSCtrl::renderLine(const Point3F& start, const Point3F& end, S32 width)
{
   // Asks for the outline colour only, so a visible fill colour alone draws no line.
   if (!beginConsoleDraw(true))
      return;
   // Uses the caller's width, not the field; the script method passes the field's value when no
   // width is given.
   glLineWidth(F32(width));
   setColour(mConsoleFrameColor);
   glBegin(GL_LINES);
   glVertex3f(start.x, start.y, start.z);
   glVertex3f(end.x, end.y, end.z);
   glEnd();
   endConsoleDraw();
}

// ---------------------------------------------------------------------------------------------
// Script methods

namespace
{
// Numbers that cannot be read stay 0: "1 2" gives (1, 2, 0).
Point3F readPoint(const char* text)
{
   Point3F p(0.0f, 0.0f, 0.0f);
   std::sscanf(text, "%g %g %g", &p.x, &p.y, &p.z);
   return p;
}
} // namespace

ConsoleMethod(EditTSCtrl, renderSphere, void, 4, 5)
{
   // argv[2] is the first script argument, so a count of 5 means that the optional third one, the
   // level, was given.
   const S32 level = argc == 5 ? Platform::atoi(argv[4]) : object->getSphereLevel();
   object->renderSphere(readPoint(argv[2]), Platform::atof(argv[3]), level);
}

ConsoleMethod(EditTSCtrl, renderCircle, void, 5, 6)
{
   // The segment count is optional and falls back to the control's field; circlePoints applies the
   // limits to either value.
   const S32 segments = argc == 6 ? Platform::atoi(argv[5]) : object->getCircleSegments();
   object->renderCircle(readPoint(argv[2]), readPoint(argv[3]), Platform::atof(argv[4]), segments);
}

ConsoleMethod(EditTSCtrl, renderTriangle, void, 5, 5)
{
   object->renderTriangle(readPoint(argv[2]), readPoint(argv[3]), readPoint(argv[4]));
}

ConsoleMethod(EditTSCtrl, renderLine, void, 4, 5)
{
   const S32 width = argc == 5 ? Platform::atoi(argv[4]) : object->getLineWidth();
   object->renderLine(readPoint(argv[2]), readPoint(argv[3]), width);
}
