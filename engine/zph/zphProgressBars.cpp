/*
 * Draws two horizontal bars, each filled from the left by the fraction held in mProgress. Script
 * sets that fraction through the console methods at the end, and the clamp in
 * zphProgressBase::setProgress keeps it drawable. The status bar also overwrites it from its shape
 * on each render, so a value set by script lasts there only while no shape is followed. The cast
 * bar scales its colours by the control's fade, whereas the status bar draws opaque.
 */
#include "zph/zphProgressBars.h"

#include "console/console.h"
#include "console/simManager.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "game/shapeBase.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(zphSpellCastBar);
IMPLEMENT_CONOBJECT(zphStatusBar);

namespace
{
/// The colour with its alpha scaled by the control's fade, as bytes for drawing.
ColorI faded(const ColorF& color, F32 fade)
{
   ColorF out = color;
   out.alpha *= fade;
   return out.toColorI();
}

/// The rectangle from the control's left edge, width times the fraction in whole pixels.
RectI filledPart(Point2I offset, const Point2I& extent, F32 fraction)
{
   // The cast truncates: 25.5 pixels become 25, and less than one pixel becomes an empty
   // rectangle, which both callers skip.
   return RectI(offset, Point2I(S32(F32(extent.x) * fraction), extent.y));
}
} // namespace

void zphProgressBase::setProgress(F32 value)
{
   // NaN fails every comparison, so testing value > 0 first sends it to 0. Testing value < 0 first
   // would turn it into a full bar.
   mProgress = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
}

zphSpellCastBar::zphSpellCastBar()
   : zphProgressBase(0.5f), mBackgroundColor(0.0f, 0.0f, 0.0f, 0.5f),
     mBorderColor(0.5f, 0.5f, 0.5f, 1.0f), mFillColor(0.0f, 1.0f, 1.0f, 1.0f),
     mFillColorFinal(0.0f, 1.0f, 1.0f, 1.0f)
{
}

void zphSpellCastBar::registerFields()
{
   Parent::registerFields();
   addGroup("Colors");
   addField("backgroundColor", TypeColorF, Offset(mBackgroundColor, zphSpellCastBar));
   addField("borderColor", TypeColorF, Offset(mBorderColor, zphSpellCastBar));
   addField("fillColor", TypeColorF, Offset(mFillColor, zphSpellCastBar));
   addField("fillColorFinal", TypeColorF, Offset(mFillColorFinal, zphSpellCastBar));
   endGroup("Colors");
}

void zphSpellCastBar::onFieldModified(const char* fieldName)
{
   Parent::onFieldModified(fieldName);
   // The comparison ignores letter case, so any spelling of the field's name in script counts.
   if (fieldName && Platform::stricmp(fieldName, "fillColorFinal") == 0)
      mFinalColorGiven = true;
}

void zphSpellCastBar::onRender(Point2I offset, const RectI&)
{
   const RectI whole(offset, mBounds.extent);
   dglDrawRectFill(whole, faded(mBackgroundColor, mFadeValue));
   // A full bar changes colour only if script gave a final one; otherwise setting fillColor alone
   // would make the bar jump to the default final colour at the end.
   const ColorF& fill = (mProgress >= 1.0f && mFinalColorGiven) ? mFillColorFinal : mFillColor;
   const RectI part = filledPart(offset, mBounds.extent, mProgress);
   if (part.extent.x > 0)
      dglDrawRectFill(part, faded(fill, mFadeValue));
   // The border comes last so that the fill does not cover it.
   dglDrawRect(whole, faded(mBorderColor, mFadeValue));
}

zphStatusBar::zphStatusBar() : zphProgressBase(1.0f), mFillColor(0.0f, 1.0f, 1.0f, 1.0f) {}

void zphStatusBar::registerFields()
{
   Parent::registerFields();
   addField("fillColor", TypeColorF, Offset(mFillColor, zphStatusBar));
   addField("displayEnergy", TypeBool, Offset(mDisplayEnergy, zphStatusBar));
   addField("monitorPlayer", TypeBool, Offset(mMonitorPlayer, zphStatusBar));
}

void zphStatusBar::onRender(Point2I offset, const RectI&)
{
   ShapeBase* shape = mShape;
   if (!shape)
      return;
   // A shape in any state but Enabled shows an empty bar, for energy too. Otherwise a damage
   // fraction of 0.3 gives a health bar of 0.7.
   if (shape->getDamageState() != ShapeBase::Enabled)
      setProgress(0.0f);
   else
      setProgress(mDisplayEnergy ? shape->getEnergyPercent() : 1.0f - shape->getDamagePercent());
   const RectI part = filledPart(offset, mBounds.extent, mProgress);
   if (part.extent.x <= 0)
      return;
   ColorF fill = mFillColor;
   // Any alpha given in fillColor is ignored.
   fill.alpha = 1.0f;
   dglDrawRectFill(part, fill.toColorI());
}

void zphStatusBar::onMouseDown(const GuiEvent& event)
{
   if (GuiControl* parent = getParent())
      parent->onMouseDown(event);
}

ConsoleMethod(zphSpellCastBar, setProgress, void, 3, 3)
{
   object->setProgress(F32(Platform::atof(argv[2])));
}

ConsoleMethod(zphStatusBar, setProgress, void, 3, 3)
{
   object->setProgress(F32(Platform::atof(argv[2])));
}

ConsoleMethod(zphStatusBar, setShape, void, 3, 3)
{
   // An object that is not a ShapeBase becomes null in the cast, which makes the bar follow
   // nothing and draw nothing.
   object->setShape(dynamic_cast<ShapeBase*>(Sim::findObject(argv[2])));
}

ConsoleMethod(zphStatusBar, clearShape, void, 2, 2) { object->setShape(nullptr); }
