// The world editor's overlays: object and selection boxes, the scale face, the plane and its
// grid, the axis gizmo and its labels, selected paths, object handles and texts (which also
// refill a rectangle's drag selection), the pop-up text and the rectangle; and the GUI update.
#include "editor/worldEditor.h"

#include "console/console.h"
#include "console/namespace.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "game/cameraSpline.h"
#include "gui/core/guiCanvas.h"
#include "lightingSystem/qfRelightFilter.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/sceneObject.h"
#include "sim/simPath.h"

#include <cstdio>

namespace
{
// Draws in two passes driven by renderScene: first lines and faces at world positions, then, once
// the clip rectangle is set, labels, handles, pop-up text and the drag rectangle at pixel
// positions. The world helpers build their corners through boxCorners or objectCorners and hand
// OpenGL state on to each other, so their order counts: renderScaleFace relies on the culling that
// renderObjectBox turned off. renderSelectionBox needs a non-empty selection and the gizmo drawing
// needs updateAxisGizmo before it; renderScene sees to both. renderObjectHandles does more than
// draw: during a rectangle drag it rebuilds the drag selection.
constexpr S32 MaxGridLines = 1000;
// Distance handed to advanceDist between one arrow of a path and the next.
constexpr F32 PathArrowStep = 2.0f;
// Bounds the arrows of one path, so that a spline parameter that creeps forward in tiny steps
// cannot hold up the frame.
constexpr U32 MaxPathArrows = 10000;

void colour(const ColorI& c) { glColor4ub(c.red, c.green, c.blue, c.alpha); }

/// The eight corners of a box (bit 0 x, bit 1 y, bit 2 z set: the maximum).
void boxCorners(const Box3F& box, Point3F corners[8])
{
   // The bits of i pick the corner: i = 5 is binary 101, so maximum x, minimum y, maximum z.
   // FaceCorners depends on this numbering.
   for (S32 i = 0; i < 8; i++)
      corners[i].set((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                     (i & 4) ? box.max.z : box.min.z);
}

/// The corner indices of the six faces: -x, +x, -y, +y, -z, +z.
const U8 FaceCorners[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};

// Each face is a closed loop of its own, so the 12 edges come out as 24 segments, each edge once
// for either face it borders.
void drawBoxLines(const Point3F corners[8])
{
   for (const auto& face : FaceCorners)
   {
      glBegin(GL_LINE_LOOP);
      for (U8 index : face)
         glVertex3fv(&corners[index].x);
      glEnd();
   }
}

/// The corners of an object's box, scaled and in world space.
void objectCorners(const SceneObject* object, Point3F corners[8])
{
   boxCorners(object->getObjBox(), corners);
   const Point3F& scale = object->getScale();
   for (S32 i = 0; i < 8; i++)
   {
      // Scale goes in before the transform, because it applies along the object's own axes. For an
      // unrotated object at x = 10 with scale 2, a corner at x = 1 lands at 12; the other order
      // would give 22.
      corners[i].set(corners[i].x * scale.x, corners[i].y * scale.y, corners[i].z * scale.z);
      object->getTransform().mulP(corners[i]);
   }
}

// Callback for findObjectsInBox. The key must point to a Vector<SimObjectId>, since the cast is
// unchecked. Ids are kept rather than pointers, so the caller looks each object up again before
// using it.
void collectObject(SceneObject* object, void* key)
{
   static_cast<Vector<SimObjectId>*>(key)->push_back(object->getId());
}
} // namespace

void WorldEditor::updateGuiInfo()
{
   // The count 2 covers the method name and its one argument.
   Con::executef(callbackTarget(), 2, "onGuiUpdate", "");
}

void WorldEditor::renderObjectBox(const SceneObject* object, const ColorI& c) const
{
   Point3F corners[8];
   objectCorners(object, corners);
   // Culling stays off after this returns; renderScaleFace, called next for the hit object, draws
   // its quad in that state.
   glDisable(GL_CULL_FACE);
   colour(c);
   drawBoxLines(corners);
}

// Finds the box face under the mouse by taking the hit normal into the object's frame and choosing
// the axis it follows most closely, then fills that face from the same corners as the object's
// box.
void WorldEditor::renderScaleFace(const SceneObject* object)
{
   MatrixF toObject = object->getTransform();
   toObject.inverse();
   Point3F normal = mHitInfo.normal;
   // mulV turns a direction and leaves the translation out, which is what a normal needs.
   toObject.mulV(normal);
   S32 axis = 0;
   for (S32 i = 1; i < 3; i++)
      if (mFabs((&normal.x)[i]) >= mFabs((&normal.x)[axis]))
         axis = i;
   // FaceCorners holds two faces per axis, minimum side first. A normal of (0, -1, 0) gives axis 1
   // and face 1 * 2 + 0 = 2, the -y face; (0, 1, 0) gives face 3.
   const S32 face = axis * 2 + ((&normal.x)[axis] > 0.0f ? 1 : 0);
   Point3F corners[8];
   objectCorners(object, corners);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   // The face shows through whatever stands in front of it. The test is turned on again below,
   // because the overlays drawn after this one expect it.
   glDisable(GL_DEPTH_TEST);
   colour(mFaceSelectColor);
   glBegin(GL_QUADS);
   for (U8 index : FaceCorners[face])
      glVertex3fv(&corners[index].x);
   glEnd();
   glEnable(GL_DEPTH_TEST);
   glDisable(GL_BLEND);
}

// Joins the members' world boxes, so the result stays aligned to the world axes however the
// members are turned. The first member seeds the union, which is why the selection must not be
// empty.
void WorldEditor::renderSelectionBox() const
{
   Selection& selected = const_cast<WorldEditor*>(this)->selection();
   Box3F box = selected[0]->getWorldBox();
   for (U32 i = 1; i < selected.size(); i++)
   {
      const Box3F& other = selected[i]->getWorldBox();
      box.min.setMin(other.min);
      box.max.setMax(other.max);
   }
   Point3F corners[8];
   boxCorners(box, corners);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_CULL_FACE);
   colour(mSelectionBoxColor);
   drawBoxLines(corners);
   glDisable(GL_BLEND);
}

// Draws a horizontal square of side mPlaneDim around the centre, at the centre's height, with the
// fill and the grid lines switched separately.
void WorldEditor::renderPlane(const Point3F& centre) const
{
   if (!mRenderPlane && !mRenderPlaneHashes)
      return;
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_CULL_FACE);
   colour(mGridColor);
   const F32 half = mPlaneDim / 2.0f;
   const F32 x0 = centre.x - half, y0 = centre.y - half;
   if (mRenderPlane)
   {
      glBegin(GL_QUADS);
      glVertex3f(x0, y0, centre.z);
      glVertex3f(x0 + mPlaneDim, y0, centre.z);
      glVertex3f(x0 + mPlaneDim, y0 + mPlaneDim, centre.z);
      glVertex3f(x0, y0 + mPlaneDim, centre.z);
      glEnd();
   }
   if (mRenderPlaneHashes)
   {
      // Lifts the lines just above the fill, so that the two do not compete for the same depth.
      const F32 z = centre.z + 0.001f;
      for (S32 axis = 0; axis < 2; axis++)
      {
         const F32 step = (&mGridSize.x)[axis];
         // Written as a negated test so that a NaN spacing is skipped along with zero and negative
         // ones, before the division below.
         if (!(step > 0.0f))
            continue;
         // Rounded down so that no line leaves the square: the first line lies less than one step
         // inside the edge, and count - 1 further steps stay short of the opposite edge.
         const F32 count = mFloor(mPlaneDim / step);
         // Too many lines to draw is no grid a user could read: skipped.
         if (!(count <= F32(MaxGridLines)))
            continue;
         const F32 start = axis == 0 ? x0 : y0;
         // Starts on a multiple of the step, so the lines hold their place in the world while the
         // square moves with the selection. With a side of 10, a step of 3 and an edge at -5,
         // count is 3 and first is ceil(-1.67) * 3 = -3, giving lines at -3, 0 and 3.
         const F32 first = mCeil(start / step) * step;
         glBegin(GL_LINES);
         for (S32 i = 0; i < S32(count); i++)
         {
            const F32 at = first + F32(i) * step;
            if (axis == 0)
            {
               glVertex3f(at, y0, z);
               glVertex3f(at, y0 + mPlaneDim, z);
            }
            else
            {
               glVertex3f(x0, at, z);
               glVertex3f(x0 + mPlaneDim, at, z);
            }
         }
         glEnd();
      }
   }
   glDisable(GL_BLEND);
}

// Draws three lines from the gizmo's centre and a cone near the end of each, with the axis
// numbered mGizmoAxis in yellow. The depth test is off throughout, so the gizmo shows through the
// objects around it.
void WorldEditor::renderAxisGizmo() const
{
   static const ColorI AxisColours[3] = {ColorI(255, 0, 0), ColorI(0, 255, 0), ColorI(0, 0, 255)};
   const ColorI grabbed(255, 255, 0);
   glDisable(GL_CULL_FACE);
   glDisable(GL_DEPTH_TEST);
   glBegin(GL_LINES);
   for (S32 i = 0; i < 3; i++)
   {
      colour(i == mGizmoAxis ? grabbed : AxisColours[i]);
      const Point3F tip = mGizmoCentre + mGizmoAxes[i] * mGizmoLength;
      glVertex3fv(&mGizmoCentre.x);
      glVertex3fv(&tip.x);
   }
   glEnd();

   // A 12-sided cone pointing along +x, turned onto each axis.
   Selection& selected = const_cast<WorldEditor*>(this)->selection();
   // The cones follow the object's own axes only when a single object is selected, and not while a
   // modifier in the mask is held in Move mode; otherwise they follow the world axes. This choice
   // has to agree with the directions in mGizmoAxes, which place the lines and the cone bases.
   const bool localAxes = selected.size() == 1 && !((mLastMouseEvent.modifier & 0x03) && mMode == Move);
   // With the depth test off, culling is what hides the far side of each cone. The triangles below
   // therefore run counter-clockwise as seen from outside.
   glEnable(GL_CULL_FACE);
   const F32 rim = 0.23784f, tipX = 1.43976f;
   // Kept positive, since a negative scale on all three axes would mirror the cone and reverse its
   // winding, and culling would then drop the wrong side.
   const F32 size = mFabs(mGizmoLength * 0.15f);
   for (S32 i = 0; i < 3; i++)
   {
      glPushMatrix();
      // For a length of 10 the base sits at 8.5 and the size is 1.5, so the tip reaches 8.5 + 1.5
      // * 1.43976, about 10.66, just past the end of the line.
      const Point3F base = mGizmoCentre + mGizmoAxes[i] * mGizmoLength * 0.85f;
      glTranslatef(base.x, base.y, base.z);
      if (localAxes)
      {
         MatrixF rotation = selected[0]->getTransform();
         // The translation is dropped because the base position has already been applied; only the
         // object's rotation may be added here.
         rotation.setColumn(3, Point3F(0.0f, 0.0f, 0.0f));
         dglMultMatrix(rotation);
      }
      // A quarter turn about z takes +x to +y, and a negative quarter turn about y takes +x to +z.
      // The x cone needs no turn. Being issued after the object's rotation, these turns act within
      // the object's frame.
      if (i == 1)
         glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
      else if (i == 2)
         glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
      glScalef(size, size, size);
      colour(i == mGizmoAxis ? grabbed : AxisColours[i]);
      glBegin(GL_TRIANGLES);
      for (S32 k = 0; k < 12; k++)
      {
         const F32 a0 = F32(k) * M_2PI_F / 12.0f, a1 = F32(k + 1) * M_2PI_F / 12.0f;
         const Point3F p0(0.0f, rim * mCos(a0), rim * mSin(a0)), p1(0.0f, rim * mCos(a1), rim * mSin(a1));
         // Two triangles for each of the 12 sectors: a slice of the base disc facing -x, then a
         // slice of the side running up to the tip. The rim points swap order between them so that
         // both face outward.
         glVertex3f(0.0f, 0.0f, 0.0f);
         glVertex3fv(&p1.x);
         glVertex3fv(&p0.x);
         glVertex3f(tipX, 0.0f, 0.0f);
         glVertex3fv(&p0.x);
         glVertex3fv(&p1.x);
      }
      glEnd();
      glPopMatrix();
   }
   glDisable(GL_CULL_FACE);
   glEnable(GL_DEPTH_TEST);
}

// Puts a letter at the projected end of each axis and sets the grabbed one on a filled, framed
// box. Without a font no letter or box is drawn.
void WorldEditor::renderAxisGizmoText()
{
   if (!mProfile)
      return;
   GFont* font = mProfile->mFont;
   static const char* const Letters[3] = {"x", "y", "z"};
   for (S32 i = 0; i < 3; i++)
   {
      Point3F screen;
      // An axis end that cannot be projected simply gets no label.
      if (!project(mGizmoCentre + mGizmoAxes[i] * mGizmoLength, &screen))
         continue;
      const Point2I at(S32(screen.x), S32(screen.y));
      if (i == mGizmoAxis && font)
      {
         const S32 height = S32(font->getHeight());
         dglDrawRectFill(Point2I(at.x - 3, at.y + 2), Point2I(at.x + 8, at.y + height + 3), mProfile->mFillColor);
         dglDrawRect(Point2I(at.x - 3, at.y + 2), Point2I(at.x + 8, at.y + height + 3), mProfile->mFontColorHL);
      }
      if (font)
      {
         dglSetBitmapModulation((i == mGizmoAxis ? mProfile->mFontColorHL : mProfile->mFontColor).toColorF());
         dglDrawText(font, at, Letters[i]);
      }
   }
   dglClearBitmapModulation();
}

void WorldEditor::renderPaths()
{
   SimSet* group = dynamic_cast<SimSet*>(Sim::findObject("MissionGroup"));
   if (!group)
      return;
   Vector<Path*> paths;
   struct Walk
   {
      // Walks nested sets depth first. A path is listed and then, as far as it is itself a set,
      // searched as well, so paths within paths are found too.
      static void collect(SimSet* set, Vector<Path*>& out)
      {
         for (SimObject* object : *set)
         {
            if (Path* path = dynamic_cast<Path*>(object))
               out.push_back(path);
            if (SimSet* inner = dynamic_cast<SimSet*>(object))
               collect(inner, out);
         }
      }
   };
   Walk::collect(group, paths);
   for (Path* path : paths)
   {
      bool selected = path->isSelected();
      Vector<Marker*> markers;
      for (SimObject* member : *path)
         if (Marker* marker = dynamic_cast<Marker*>(member))
         {
            markers.push_back(marker);
            // One selected marker is enough to show the whole path.
            selected |= marker->isSelected();
         }
      // A path of fewer than two markers has no spline to draw.
      if (!selected || markers.size() < 2)
         continue;
      CameraSpline spline;
      for (Marker* marker : markers)
      {
         // Knot types 1 and 2 pass through; any other value falls back to 0.
         const S32 type = marker->getKnotType() == 1 || marker->getKnotType() == 2 ? marker->getKnotType() : 0;
         spline.pushBack(new CameraSpline::Knot(marker->getPosition(), QuatF(marker->getTransform()), 1.0f, type,
                                                 marker->getSmoothingType() != 0 ? CameraSpline::Knot::Spline
                                                                                 : CameraSpline::Knot::Linear));
      }
      const bool looping = path->isLooping();
      // Repeats the first two knots at the end to close the loop. Four markers 0 1 2 3 become 0 1
      // 2 3 0 1, and the walk from t = 1 to t = 5 covers 1-2, 2-3, 3-0 and 0-1, each stretch once
      // with knots on both sides of it. An open path of four runs from 0 to 3.
      if (looping)
         for (U32 i = 0; i < 2; i++)
            spline.pushBack(new CameraSpline::Knot(*spline.getKnot(S32(i))));
      F32 t = looping ? 1.0f : 0.0f;
      const F32 end = F32(spline.size() - 1);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      // The arrows are flat, so with culling on they would vanish when seen from one side.
      glDisable(GL_CULL_FACE);
      for (U32 arrows = 0; t < end && arrows < MaxPathArrows; arrows++)
      {
         CameraSpline::Knot knot;
         spline.value(t, &knot);
         MatrixF placed;
         knot.rotation.setMatrix(&placed);
         placed.setColumn(3, knot.position);
         // A small triangle in the knot's local x-y plane whose point lies on +y, so each arrow
         // shows which way the knot's rotation faces along +y.
         Point3F corners[3] = {Point3F(-0.15f, -0.25f, 0.0f), Point3F(0.0f, 0.25f, 0.0f), Point3F(0.15f, -0.25f, 0.0f)};
         for (Point3F& corner : corners)
            placed.mulP(corner);
         glLineWidth(1.0f);
         glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
         glBegin(GL_LINE_LOOP);
         for (const Point3F& corner : corners)
            glVertex3fv(&corner.x);
         glEnd();
         glColor4f(0.0f, 1.0f, 0.0f, 0.2f);
         glBegin(GL_TRIANGLES);
         for (const Point3F& corner : corners)
            glVertex3fv(&corner.x);
         glEnd();
         // The parameter must grow: a spline that stops advancing ends the walk.
         const F32 next = spline.advanceDist(t, PathArrowStep);
         // The negated test also stops on NaN, which compares false with everything.
         if (!(next > t))
            break;
         t = next;
      }
      glDisable(GL_BLEND);
   }
}

// Copies the format and replaces $id$, $name$, $class$ and $namespace$, ignoring case. For an
// object with id 1234 and no name, "$id$: $name$" gives "1234: ". The result is cut at the buffer
// size or MaxObjectTextLength, whichever is less, and is terminated; a size of 0 writes nothing at
// all.
void WorldEditor::expandObjectText(const char* format, const SimObject* object, char* out, U32 size)
{
   if (!size)
      return;
   U32 length = 0;
   // One byte is held back for the terminator, so out[length] below stays inside the buffer even
   // when the text is cut.
   const U32 limit = getMin(size - 1, MaxObjectTextLength);
   auto append = [&](const char* text, U32 count) {
      for (U32 i = 0; i < count && text[i] && length < limit; i++)
         out[length++] = text[i];
   };
   for (const char* c = format; *c && length < limit;)
   {
      if (*c != '$')
      {
         out[length++] = *c++;
         continue;
      }
      const char* close = Platform::strchr(c + 1, '$');
      // A "$" without a closing one ends the text.
      if (!close)
         break;
      const U32 wordLength = U32(close - c - 1);
      // A word of 32 characters or more leaves this empty, matches no name and so expands to
      // nothing, like any unknown word. "$$" goes the same way and does not produce a dollar sign.
      char word[32] = "";
      if (wordLength < sizeof(word))
      {
         Platform::memcpy(word, c + 1, wordLength);
         word[wordLength] = 0;
      }
      // Declared outside the branch because value may point into it until the append. Ten digits
      // and a terminator are the most a 32-bit id needs.
      char id[16];
      const char* value = "";
      if (Platform::stricmp(word, "id") == 0)
      {
         std::snprintf(id, sizeof(id), "%u", object->getId());
         value = id;
      }
      else if (Platform::stricmp(word, "name") == 0)
         value = object->getName() ? object->getName() : "";
      else if (Platform::stricmp(word, "class") == 0)
         value = object->getClassName();
      else if (Platform::stricmp(word, "namespace") == 0)
         value = object->getNamespace() && object->getNamespace()->mName ? object->getNamespace()->mName : "";
      append(value, U32(Platform::strlen(value)));
      c = close + 1;
   }
   out[length] = 0;
}

// Draws the object's icon centred on the point, then its text centred below. The local control
// object and hidden objects get neither.
void WorldEditor::renderObjectHandle(SceneObject* object, const Point2I& point)
{
   if (object == localControlObject() || object->isHidden())
      return;
   bool drewHandle = false;
   if (mRenderObjHandle)
      if (const TextureHandle& handle = handleFor(object))
      {
         TextureObject* texture = handle;
         // Clears any tint left by earlier text, so the icon keeps its own colours.
         dglClearBitmapModulation();
         dglDrawBitmap(texture, Point2I(point.x - S32(texture->bitmapWidth) / 2, point.y - S32(texture->bitmapHeight) / 2));
         drewHandle = true;
      }
   if (mRenderObjText && mProfile && mProfile->mFont)
   {
      // Sized so that expandObjectText can use the full MaxObjectTextLength.
      char text[MaxObjectTextLength + 1];
      expandObjectText(mObjTextFormat, object, text, sizeof(text));
      GFont* font = mProfile->mFont;
      const S32 width = S32(font->getStrWidth(text));
      // The text starts 3 pixels below the point when an icon was drawn, and at the point itself
      // otherwise.
      const Point2I at(point.x - width / 2, drewHandle ? point.y + 3 : point.y);
      dglSetBitmapModulation(mObjectTextColor.toColorF());
      dglDrawText(font, at, text);
      dglClearBitmapModulation();
   }
}

void WorldEditor::renderObjectHandles()
{
   // Emptied before the scan because the test below skips selected objects: members that carry the
   // selected flag from the last frame must lose it first, or they could not be gathered again.
   // Objects that have left the rectangle drop out the same way.
   if (mDragRectActive)
      dragSelection().clear();
   Vector<SimObjectId> ids;
   const Box3F everywhere(Point3F(-1e9f, -1e9f, -1e9f), Point3F(1e9f, 1e9f, 1e9f));
   // The query only collects ids; lookup, selection and drawing wait until it has finished.
   gServerContainer.findObjectsInBox(everywhere, 0xFFFFFFFF, collectObject, &ids);
   for (SimObjectId id : ids)
   {
      SceneObject* object = dynamic_cast<SceneObject*>(Sim::findObject(id));
      if (!object || !object->getType() || objClassIgnored(object))
         continue;
      const Point3F position = mObjectsUseBoxCenter ? getBoxCenter(object) : object->getPosition();
      Point3F screen;
      if (!project(position, &screen))
         continue;
      const Point2I point(S32(screen.x), S32(screen.y));
      // The left and top edges count as inside, the right and bottom ones do not: a rectangle at x
      // = 10 with a width of 5 takes pixels 10 to 14, and one of zero width takes nothing. Objects
      // selected already are left out of the drag selection.
      if (mDragRectActive && !object->isSelected() && point.x >= mDragRect.point.x &&
          point.x < mDragRect.point.x + mDragRect.extent.x && point.y >= mDragRect.point.y &&
          point.y < mDragRect.point.y + mDragRect.extent.y)
         dragSelection().addObject(object);
      renderObjectHandle(object, point);
   }
}

// Writes the line of numbers that fits the current mode. It returns false, with the text left
// unwritten, when there is nothing to report, so callers must check the result before reading the
// buffer.
bool WorldEditor::mousePopupText(char* text, U32 size)
{
   Selection& selected = selection();
   SceneObject* hit = mHitObject;
   switch (mMode)
   {
   case Move:
   {
      // Until the mouse has been dragged there is no move to report.
      if (!mMouseDragged || selected.empty())
         return false;
      const Point3F centre = selectionCentre();
      std::snprintf(text, size, "x: %0.3f, y: %0.3f, z: %0.3f", centre.x, centre.y, centre.z);
      break;
   }
   case Rotate:
   {
      if (!hit || selected.size() != 1)
         return false;
      const AngAxisF rotation(hit->getTransform());
      std::snprintf(text, size, "x: %0.3f, y: %0.3f, z: %0.3f, a: %0.3f", rotation.axis.x, rotation.axis.y,
                    rotation.axis.z, mRadToDeg(rotation.angle));
      break;
   }
   case Scale:
   {
      if (!hit || selected.size() != 1)
         return false;
      // The object box is unscaled, so the size shown is extent times scale: a box 2 wide with
      // scale 1.5 reads w: 3.000.
      const Point3F extent = hit->getObjBox().max - hit->getObjBox().min;
      const Point3F& scale = hit->getScale();
      std::snprintf(text, size, "w: %0.3f, h: %0.3f, d: %0.3f", extent.x * scale.x, extent.y * scale.y,
                    extent.z * scale.z);
      break;
   }
   default:
      return false;
   }
   return true;
}

void WorldEditor::renderMousePopupInfo()
{
   char text[256];
   // The order matters: the font is checked first, and the text is used only after mousePopupText
   // has filled it.
   if (!mProfile || !mProfile->mFont || !mousePopupText(text, sizeof(text)))
      return;
   GFont* font = mProfile->mFont;
   const S32 half = S32(font->getStrWidth(text)) / 2;
   S32 top = mLastMouseEvent.mousePoint.y;
   if (GuiCursor* cursor = mCursors[mCurrentCursor])
      top += cursor->getExtent().y - cursor->getHotSpot().y;
   const S32 x = mLastMouseEvent.mousePoint.x;
   if (mRenderPopupBackground)
      dglDrawRectFill(Point2I(x - half - 2, top - 1), Point2I(x + half + 2, top + S32(font->getHeight()) + 1),
                      mPopupBackgroundColor);
   dglSetBitmapModulation(mPopupTextColor.toColorF());
   dglDrawText(font, Point2I(x - half, top), text);
   dglClearBitmapModulation();
}

void WorldEditor::renderScene(const RectI& updateRect)
{
   SimObjectUse use(this);
   glEnable(GL_DEPTH_TEST);
   // LEQUAL lets a line pass at a depth already written by an overlay, so a box drawn over the
   // same edges still shows.
   glDepthFunc(GL_LEQUAL);
   // The interiors that a relight from here would take, in the lighting kit's colour.
   qfRelightFilter::renderOutlines([this](SceneObject* object) { return objClassIgnored(object); },
                                   [this](SceneObject* object, const ColorI& colour) { renderObjectBox(object, colour); });
   renderPaths();

   Selection& selected = selection();
   SceneObject* hit = mHitObject;
   // The hit object is left to the block below, which gives it the colour for selected or
   // unselected under the mouse.
   for (U32 i = 0; i < selected.size(); i++)
      if (selected[i] != hit)
         renderObjectBox(selected[i], mObjSelectColor);
   // renderObjectHandles refills this set later in the frame, so the boxes here belong to the
   // members gathered before that.
   for (U32 i = 0; i < dragSelection().size(); i++)
      renderObjectBox(dragSelection()[i], mObjSelectColor);
   if (hit)
   {
      renderObjectBox(hit, selected.contains(hit) ? mObjMouseOverSelectColor : mObjMouseOverColor);
      // Scaling by a face applies to a single selected object, and not while the gizmo is in use.
      if (mMode == Scale && selected.size() == 1 && !mUsingAxisGizmo)
         renderScaleFace(hit);
   }
   if (!selected.empty())
   {
      if (mAxisGizmoActive)
      {
         // Must come before both gizmo drawings, the lines here and the letters after the clip
         // rectangle is set, so that they use the current centre and axes.
         updateAxisGizmo();
         renderAxisGizmo();
      }
      if (mRenderSelectionBox)
         renderSelectionBox();
      renderPlane(selectionCentre());
   }

   // Marks the change from world positions to pixel positions; world overlays belong above this
   // line.
   dglSetClipRect(updateRect);
   if (!selected.empty() && mAxisGizmoActive)
      renderAxisGizmoText();
   renderObjectHandles();
   if (mShowMousePopupInfo && mMouseDown)
      renderMousePopupInfo();
   if (mDragRectActive)
      dglDrawRect(mDragRect, mDragRectColor);
}
