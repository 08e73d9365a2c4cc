/*
 * Paints a colour field with OpenGL quads and learns the picked colour by reading one pixel back.
 * Mouse handlers and script calls move the selector through setSelectorPos, which only raises
 * mPositionChanged; the next onRender draws field and selector, clears the flag and reads the
 * pixel. mPickColor therefore changes during rendering, not at the moment of the move. The
 * clamping, the gap in the cross-hair and the position of the read depend on each other and must
 * be changed together.
 */
#include "gui/controls/guiColorPickerCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "platform/glApi.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiColorPickerCtrl);

namespace
{
const EnumTable::Enums sModeEnums[] = {
   {GuiColorPickerCtrl::Pallet, "Pallet"},
   {GuiColorPickerCtrl::HorizColor, "HorizColor"},
   {GuiColorPickerCtrl::VertColor, "VertColor"},
   {GuiColorPickerCtrl::HorizBrightnessColor, "HorizBrightnessColor"},
   {GuiColorPickerCtrl::VertBrightnessColor, "VertBrightnessColor"},
   {GuiColorPickerCtrl::BlendColor, "BlendColor"},
   {GuiColorPickerCtrl::HorizAlpha, "HorizAlpha"},
   {GuiColorPickerCtrl::VertAlpha, "VertAlpha"},
   {GuiColorPickerCtrl::Dropper, "Dropper"},
};
// The 9 has to match the number of rows above, so a new mode needs both changed.
const EnumTable sModeTable(9, sModeEnums);

// Seven stops make six segments, the last fading from red to black. drawField passes the count as
// a literal.
const ColorI HueStops[] = {
   ColorI(255, 0, 255), ColorI(0, 0, 255), ColorI(0, 255, 255), ColorI(0, 255, 0),
   ColorI(255, 255, 0), ColorI(255, 0, 0), ColorI(0, 0, 0),
};
// White appears twice, so the first of the eight segments is plain white before the hues begin.
const ColorI BrightnessStops[] = {
   ColorI(255, 255, 255), ColorI(255, 255, 255), ColorI(255, 0, 255), ColorI(0, 0, 255), ColorI(0, 255, 255),
   ColorI(0, 255, 0),     ColorI(255, 255, 0),   ColorI(255, 0, 0),   ColorI(0, 0, 0),
};
const ColorF White(1, 1, 1, 1);
const ColorF Black(0, 0, 0, 1);
const ColorF Transparent(0, 0, 0, 0);
const ColorI SelectorColor(255, 255, 255, 191); ///< white at 0.75 alpha

/// One Gouraud-shaded quad: colours at the corners (x1, y1), (x2, y1), (x2, y2), (x1, y2).
void shadedQuad(S32 x1, S32 y1, S32 x2, S32 y2, const ColorF& c1, const ColorF& c2, const ColorF& c3,
                const ColorF& c4)
{
   // OpenGL gives each vertex the colour current at that moment, so every glColor4f must precede
   // its glVertex2i.
   glBegin(GL_QUADS);
   glColor4f(c1.red, c1.green, c1.blue, c1.alpha);
   glVertex2i(x1, y1);
   glColor4f(c2.red, c2.green, c2.blue, c2.alpha);
   glVertex2i(x2, y1);
   glColor4f(c3.red, c3.green, c3.blue, c3.alpha);
   glVertex2i(x2, y2);
   glColor4f(c4.red, c4.green, c4.blue, c4.alpha);
   glVertex2i(x1, y2);
   glEnd();
}

void beginBlend()
{
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   // With texturing left on, the bound texture would tint the quads.
   glDisable(GL_TEXTURE_2D);
}

/// Stops spread along one direction, each segment one step long; the last one runs step - 1
/// pixels past the far edge, where the clip rectangle cuts it.
void drawBlendRange(const RectI& r, bool vertical, const ColorI* stops, S32 count)
{
   beginBlend();
   const S32 start = vertical ? r.point.y : r.point.x;
   const S32 farEdge = start + (vertical ? r.extent.y : r.extent.x) - 1;
   // The count must be at least 2, because this divides by count - 1.
   const S32 step = (farEdge - start) / (count - 1);
   const S32 x2 = r.point.x + r.extent.x, y2 = r.point.y + r.extent.y;
   for (S32 i = 0; i < count - 1; i++)
   {
      const S32 from = start + i * step;
      // The last segment also absorbs the remainder of the division. With start 1, farEdge 139 and
      // nine stops, step is 138 / 8 = 17; the last segment starts at 120 and gets 17 + 19 - 1 = 35
      // pixels, ending at 155.
      const S32 length = i == count - 2 ? step + (farEdge - from) - 1 : step;
      const ColorF a = stops[i].toColorF(), b = stops[i + 1].toColorF();
      if (vertical)
         shadedQuad(r.point.x, from, x2, from + length, a, a, b, b);
      else
         shadedQuad(from, r.point.y, from + length, y2, a, b, b, a);
   }
}

/// c1 top-left, c2 top-right, c3 bottom-right, c4 bottom-left, with one-pixel strips along the
/// top and the bottom.
void drawBlendBox(const RectI& r, const ColorF& c1, const ColorF& c2, const ColorF& c3, const ColorF& c4)
{
   beginBlend();
   const S32 x = r.point.x, y = r.point.y;
   const S32 right = x + r.extent.x - 1, bottom = y + r.extent.y - 1;
   // The two strips have no vertical gradient, so the field's first and last rows show the pure
   // corner colours and the selector can reach them.
   shadedQuad(x, y, right, y + 1, c1, c2, c2, c1);
   shadedQuad(x, y + 1, right, bottom - 1, c1, c2, c3, c4);
   shadedQuad(x, bottom - 1, right, bottom, c4, c3, c3, c4);
}
} // namespace

GuiColorPickerCtrl::GuiColorPickerCtrl() : mBaseColor(1, 0, 1, 1), mPickColor(0, 0, 0, 1)
{
   mBounds.extent.set(140, 30);
   mActive = true;
}

void GuiColorPickerCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("ColorPicker");
   addField("BaseColor", TypeColorF, Offset(mBaseColor, GuiColorPickerCtrl));
   addField("PickColor", TypeColorF, Offset(mPickColor, GuiColorPickerCtrl));
   addField("SelectorGap", TypeS32, Offset(mSelectorGap, GuiColorPickerCtrl));
   addField("DisplayMode", TypeEnum, Offset(mDisplayMode, GuiColorPickerCtrl), 1, &sModeTable);
   addField("ActionOnMove", TypeBool, Offset(mActionOnMove, GuiColorPickerCtrl));
   endGroup("ColorPicker");
}

void GuiColorPickerCtrl::setSelectorPos(const Point2I& point)
{
   const S32 w = mBounds.extent.x, h = mBounds.extent.y;
   if (mDisplayMode == Dropper)
      mSelectorPos.set(mClamp(point.x, 0, w - 1), mClamp(point.y, 0, h - 1));
   else
      mSelectorPos.set(mClamp(point.x, 1, w - 3), mClamp(point.y, 1, h - 2));
   mPositionChanged = true;
   setUpdate();
}

const char* GuiColorPickerCtrl::getScriptValue()
{
   // Pallet mode never reads a pixel back, so its value is the base colour.
   const ColorF& c = mDisplayMode == Pallet ? mBaseColor : mPickColor;
   char* result = Con::getReturnBuffer(256);
   Platform::sprintf(result, 256, "%f %f %f %f", c.red, c.green, c.blue, c.alpha);
   return result;
}

void GuiColorPickerCtrl::setScriptValue(const char* value)
{
   // Components missing from the text stay 0, so "1 0 0" yields a fully transparent red. The base
   // colour is set in every mode, and no new read is requested; updateColor does that.
   F32 r = 0, g = 0, b = 0, a = 0;
   Platform::sscanf(value ? value : "", "%f %f %f %f", &r, &g, &b, &a);
   mBaseColor.set(r, g, b, a);
}

void GuiColorPickerCtrl::drawField(const RectI& bounds)
{
   const RectI inner(bounds.point.x + 1, bounds.point.y + 1, bounds.extent.x - 1, bounds.extent.y - 1);
   switch (mDisplayMode)
   {
   case Pallet:
      dglDrawRectFill(inner, mBaseColor.toColorI());
      break;
   case HorizColor:
   case VertColor:
      drawBlendRange(inner, mDisplayMode == VertColor, HueStops, 7);
      break;
   case HorizBrightnessColor:
   {
      // One row is spared at the top and bottom. In a control 30 high the range covers rows 2 to
      // 28, and the black line below covers rows 28 and 29.
      const RectI range(inner.point.x, inner.point.y + 1, inner.extent.x, inner.extent.y - 2);
      drawBlendRange(range, false, BrightnessStops, 9);
      // The overlay must follow the range: its alpha rises from 0 at the top to 1 at the bottom,
      // darkening the hues already drawn.
      drawBlendBox(range, Transparent, Transparent, Black, Black);
      dglDrawRect(RectI(range.point.x, range.point.y + range.extent.y - 1, range.extent.x, 2), ColorI(0, 0, 0));
      break;
   }
   case VertBrightnessColor:
      drawBlendRange(inner, true, BrightnessStops, 9);
      drawBlendBox(inner, Transparent, Black, Black, Transparent);
      break;
   case BlendColor: drawBlendBox(inner, White, mBaseColor, Black, Black); break;
   case HorizAlpha: drawBlendBox(inner, Black, White, White, Black); break;
   case VertAlpha: drawBlendBox(inner, Black, Black, White, White); break;
   default: break;
   }
}

void GuiColorPickerCtrl::drawSelector(const RectI& bounds)
{
   // A vertical line marks modes where x selects the colour, a horizontal one those where y does;
   // two-dimensional modes get both.
   const bool vertical = mDisplayMode == HorizColor || mDisplayMode == HorizAlpha ||
                         mDisplayMode == HorizBrightnessColor || mDisplayMode == VertBrightnessColor ||
                         mDisplayMode == BlendColor;
   const bool horizontal = mDisplayMode == VertColor || mDisplayMode == VertAlpha ||
                           mDisplayMode == HorizBrightnessColor || mDisplayMode == VertBrightnessColor ||
                           mDisplayMode == BlendColor;
   const Point2I s(bounds.point.x + mSelectorPos.x + 1, bounds.point.y + mSelectorPos.y + 1);
   // The gap keeps the selector off the pixel that is read. With bounds at (0, 0), selector (10,
   // 10) and mSelectorGap 1, the horizontal arms stop at column 9 and resume at 12, while the read
   // takes column 11. A gap of 0 would start the right arm at column 10 and the read would return
   // a colour mixed with the selector's.
   const S32 gap = 2 * mSelectorGap;
   const S32 top = bounds.point.y, bottom = bounds.point.y + bounds.extent.y;
   const S32 left = bounds.point.x, right = bounds.point.x + bounds.extent.x;
   if (vertical)
   {
      dglDrawLine(s.x, top, s.x, s.y - gap - 1, SelectorColor);
      dglDrawLine(s.x, s.y + gap, s.x, bottom, SelectorColor);
   }
   if (horizontal)
   {
      dglDrawLine(left, s.y - 1, s.x - gap, s.y - 1, SelectorColor);
      dglDrawLine(mSelectorPos.x + bounds.point.x + gap, s.y - 1, right, s.y - 1, SelectorColor);
   }
}

bool GuiColorPickerCtrl::readPickColor(const Point2I& offset)
{
   GuiCanvas* root = getRoot();
   if (!root)
      return false;
   F32 rgba[4] = {};
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   // OpenGL counts rows from the bottom, hence the flip: on a canvas 480 high, row 100 is read as
   // 480 - 1 - 100 = 379.
   glReadPixels(offset.x + mSelectorPos.x + 1, root->getExtent().y - 1 - (offset.y + mSelectorPos.y), 1, 1, GL_RGBA,
                GL_FLOAT, rgba);
   mPickColor.set(rgba[0], rgba[1], rgba[2], rgba[3]);
   return true;
}

void GuiColorPickerCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI bounds(offset, mBounds.extent);
   GuiControlProfile* profile = mProfile;
   if (profile && profile->mBorder)
      dglDrawRect(bounds, profile->mBorderColor);
   drawField(bounds);
   drawSelector(bounds);
   if (mPositionChanged)
   {
      // Cleared before the action runs, so a script that moves the selector from there still gets
      // a read on the next render.
      mPositionChanged = false;
      // The read comes before the mActionOnMove test, so the colour is updated even when no action
      // follows. It also precedes renderChildren, so child controls are not picked up.
      if (mDisplayMode != Pallet && readPickColor(offset) && mActionOnMove)
      {
         SimObjectUse use(this);
         onAction();
         // The action may have deleted this control, in which case its children must not be drawn.
         if (!isRegistered())
            return;
      }
   }
   renderChildren(offset, updateRect);
}

void GuiColorPickerCtrl::evaluateAltCommand()
{
   if (!mAltConsoleCommand || !*mAltConsoleCommand)
      return;
   Con::setIntVariable("$ThisControl", S32(getId()));
   Con::evaluate(mAltConsoleCommand, false);
}

void GuiColorPickerCtrl::onMouseDown(const GuiEvent& event)
{
   if (!mActive || mDisplayMode == Dropper)
      return;
   // The lock keeps drags coming when the mouse leaves the control; clamping then holds the
   // selector at the edge.
   mouseLock();
   if (mProfile && mProfile->mCanKeyFocus)
      setFirstResponder();
   if (mDisplayMode != Pallet)
      setSelectorPos(globalToLocalCoord(event.mousePoint));
   mMouseDown = true;
}

void GuiColorPickerCtrl::onMouseDragged(const GuiEvent& event)
{
   if (!mActive)
      return;
   // The dropper never sets mMouseDown, so it needs its own way through this test.
   if (mDisplayMode != Pallet && (mMouseDown || mDisplayMode == Dropper))
      setSelectorPos(globalToLocalCoord(event.mousePoint));
   if (!mActionOnMove)
      evaluateAltCommand();
}

void GuiColorPickerCtrl::onMouseMove(const GuiEvent& event)
{
   if (mActive && mDisplayMode == Dropper)
      setSelectorPos(globalToLocalCoord(event.mousePoint));
   else
      Parent::onMouseMove(event);
}

void GuiColorPickerCtrl::onMouseUp(const GuiEvent&)
{
   if (!mActive)
      return;
   SimObjectUse use(this);
   // A release without a press on this control runs no action; the dropper runs the alternate
   // command instead.
   if (mMouseDown && mDisplayMode != Dropper)
   {
      mMouseDown = false;
      onAction();
   }
   else if (mDisplayMode == Dropper)
      evaluateAltCommand();
   if (isRegistered())
      mouseUnlock();
}

void GuiColorPickerCtrl::onMouseEnter(const GuiEvent&)
{
   if (mActive)
      mMouseOver = true;
}

void GuiColorPickerCtrl::onMouseLeave(const GuiEvent&)
{
   if (mActive)
      mMouseOver = false;
}

ConsoleMethod(GuiColorPickerCtrl, getSelectorPos, const char*, 2, 2)
{
   const Point2I& pos = object->getSelectorPos();
   char* result = Con::getReturnBuffer(32);
   Platform::sprintf(result, 32, "%d %d", pos.x, pos.y);
   return result;
}

ConsoleMethod(GuiColorPickerCtrl, setSelectorPos, void, 3, 3)
{
   // A missing number stays 0 and is then clamped: "5" ends up as (5, 1) in every mode but
   // Dropper.
   Point2I pos(0, 0);
   Platform::sscanf(argv[2], "%d %d", &pos.x, &pos.y);
   object->setSelectorPos(pos);
}

ConsoleMethod(GuiColorPickerCtrl, updateColor, void, 2, 2) { object->updateColor(); }
