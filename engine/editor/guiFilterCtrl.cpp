/*
 * Lets the user shape a curve by dragging its control points, and runs the console command, if
 * there is one, on release. The values and their count are separate fields, so they are brought
 * into line on waking, before drawing and on a press. A press picks the point nearest in x and
 * locks the mouse; drags then change only that point's height.
 */
#include "editor/guiFilterCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"

#include <cstdio>

IMPLEMENT_CONOBJECT(GuiFilterCtrl);

GuiFilterCtrl::GuiFilterCtrl()
{
   matchPointCount();
}

// Stores the clamped count itself; by Torque's convention, returning false keeps the raw text from
// being written over it. The curve is left alone until matchPointCount runs.
bool GuiFilterCtrl::setControlPointsField(ConsoleObject* object, const char* data)
{
   GuiFilterCtrl* control = static_cast<GuiFilterCtrl*>(object);
   control->mControlPoints = mClamp(Platform::atoi(data), 0, MaxControlPoints);
   return false;
}

void GuiFilterCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("Filter");
   addProtectedField("controlPoints", TypeS32, Offset(mControlPoints, GuiFilterCtrl), &setControlPointsField);
   addField("filter", TypeF32Vector, Offset(mFilter, GuiFilterCtrl));
   endGroup("Filter");
}

// The count wins over the list: with controlPoints 7 and a filter of 5 values, all five are
// replaced by an even ramp.
void GuiFilterCtrl::matchPointCount()
{
   if (mFilter.size() != U32(mControlPoints))
      identity();
}

void GuiFilterCtrl::identity()
{
   FilterCurve ramp;
   ramp.setIdentity(U32(mControlPoints));
   mFilter = ramp.values();
}

void GuiFilterCtrl::set(const Vector<F32>& values)
{
   mFilter = values;
   if (mFilter.size() > U32(MaxControlPoints))
      mFilter.setSize(MaxControlPoints);
   // Here the list decides the count. Without this line the next matchPointCount would replace the
   // new values with a ramp.
   mControlPoints = S32(mFilter.size());
   setUpdate();
}

bool GuiFilterCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   matchPointCount();
   return true;
}

void GuiFilterCtrl::onPreRender() { matchPointCount(); }

// Two points are needed because the press divides by the point count less one, and dragTo divides
// by the height.
bool GuiFilterCtrl::takesMouse() const { return mFilter.size() >= 2 && mBounds.extent.y > 0; }

void GuiFilterCtrl::dragTo(const Point2I& canvasPoint)
{
   const S32 y = globalToLocalCoord(canvasPoint).y;
   const S32 height = mBounds.extent.y;
   // The top edge is 1 and the bottom 0: at height 100, y = 25 gives 0.75, and a drag below the
   // control stays at 0.
   mFilter[mDragPoint] = 1.0f - F32(getMin(getMax(y, 0), height)) / F32(height);
   setUpdate();
}

void GuiFilterCtrl::onMouseDown(const GuiEvent& event)
{
   matchPointCount();
   if (!takesMouse())
      return;
   mouseLock();
   setFirstResponder();
   const S32 x = globalToLocalCoord(event.mousePoint).x;
   const F32 spacing = F32(mBounds.extent.x - 4) / F32(mFilter.size() - 1);
   // A control too narrow for its points gives an infinite or undefined quotient: the
   // conversion saturates and the clamp picks an end point.
   const S32 point = mF32ToS32((0.5f * spacing + F32(x)) / spacing);
   mDragPoint = U32(mClamp(point, 0, S32(mFilter.size()) - 1));
   dragTo(event.mousePoint);
}

void GuiFilterCtrl::onMouseDragged(const GuiEvent& event)
{
   // The curve can be replaced by a shorter one during a drag, so the point picked at the press is
   // checked again.
   if (!takesMouse() || !isMouseLocked() || mDragPoint >= mFilter.size())
      return;
   dragTo(event.mousePoint);
}

void GuiFilterCtrl::onMouseUp(const GuiEvent&)
{
   if (!isMouseLocked())
      return;
   mouseUnlock();
   if (!*mConsoleCommand)
      return;
   SimObjectUse use(this);
   // Set before the command runs, so that its script can find this control by id.
   Con::setIntVariable("$ThisControl", S32(getId()));
   Con::evaluate(mConsoleCommand, false);
}

void GuiFilterCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI bounds(offset, mBounds.extent);
   dglDrawRectFill(bounds, ColorI(255, 255, 255));
   dglDrawRect(bounds, ColorI(0, 0, 0));
   const S32 width = mBounds.extent.x - 4;
   const S32 height = mBounds.extent.y - 4;
   const S32 left = offset.x + 2, top = offset.y + 2;
   dglDrawLine(left, top + height, left + width, top, ColorF(0.9f, 0.9f, 0.9f).toColorI());

   // The curve, one vertex per column, at pixel centres as the line calls draw.
   const ColorI curve = ColorF(0.4f, 0.4f, 0.4f).toColorI();
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_TEXTURE_2D);
   glColor4ub(curve.red, curve.green, curve.blue, 255);
   glBegin(GL_LINE_STRIP);
   for (S32 i = 0; i < width; i++)
   {
      const F32 v = getValue(F32(i) / F32(width));
      glVertex2f(F32(left + i) + 0.5f, F32(top + mF32ToS32((1.0f - v) * F32(height))) + 0.5f);
   }
   glEnd();

   const U32 count = mFilter.size();
   if (count >= 2)
   {
      const F32 spacing = F32(width) / F32(count - 1);
      for (U32 k = 0; k < count; k++)
      {
         // The square starts at the control's edge, not at the curve's inset of 2, so the middle
         // of its 5 pixels falls on the curve's point.
         const S32 x = offset.x + mF32ToS32(spacing * F32(k));
         const S32 y = offset.y + mF32ToS32(F32(height) - F32(height) * mFilter[k]);
         dglDrawRectFill(RectI(x, y, 5, 5), ColorI(255, 0, 0));
      }
   }
   renderChildren(offset, updateRect);
}

// Returns the values with five decimals and a blank after each, a form setValue reads back; an
// empty curve gives an empty text.
ConsoleMethod(GuiFilterCtrl, getValue, const char*, 2, 2)
{
   const Vector<F32>& values = object->getFilter();
   // "%1.5f " of the largest float is 48 characters.
   const U32 size = values.size() * 48 + 1;
   char* buffer = Con::getReturnBuffer(size);
   U32 length = 0;
   buffer[0] = 0;
   for (F32 value : values)
   {
      const int written = std::snprintf(buffer + length, size - length, "%1.5f ", value);
      if (written < 0 || U32(written) >= size - length)
         break;
      length += U32(written);
   }
   return buffer;
}

ConsoleMethod(GuiFilterCtrl, setValue, void, 3, 20)
{
   FilterCurve curve;
   // A single argument is read as a whole list, several as one value each: "1 0.5 0" and 1, 0.5, 0
   // give the same curve.
   if (argc == 3)
      curve.set(argv[2], GuiFilterCtrl::MaxControlPoints);
   else
      for (S32 i = 2; i < argc; i++)
         curve.values().push_back(Platform::atof(argv[i]));
   object->set(curve.values());
}

ConsoleMethod(GuiFilterCtrl, identity, void, 2, 2) { object->identity(); }
