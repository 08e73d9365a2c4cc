// The GUI controller and GUI text adapters.
#include "zph/ea/zphEA_Gui.h"

#include "console/simManager.h"
#include "game/gameBase.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphGuiTextHud.h"
#include "zph/zphProgressBars.h"

#include <cstdio>

// The controller finds its control once in ea_start(), then each update places it and writes the
// progress, and ea_finish() writes full progress and hides it. The text adapter keeps no GUI
// object: it settles colour and text source at the start and hands its line to the overlay again
// on every update.
IMPLEMENT_CONOBJECT(zphEA_GuiController);
IMPLEMENT_CONOBJECT(zphEA_GuiText);

Point2I zphEA_GuiController::centredAt(const Point3F& point, const Point2I& extent)
{
   // The extent is halved in integers and the result truncated: point (100.5, 50) with extent (33,
   // 20) gives (84, 40).
   return Point2I(S32(point.x - F32(extent.x / 2)), S32(point.y - F32(extent.y / 2)));
}

bool zphEA_GuiController::ea_start()
{
   if (!startData())
      return false;
   if (mData->controllingClientOnly)
   {
      zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
      GameBase* object = position ? dynamic_cast<GameBase*>(position->getSceneObject()) : nullptr;
      if (!object || !object->getControllingClient())
         return false;
   }
   if (!*mData->controlName)
   {
      Con::errorf("zphEA_GuiController::ea_start() -- empty control name.");
      return false;
   }
   // An object of that name that is no GuiControl becomes null in the cast and fails like a
   // missing one.
   mControl = dynamic_cast<GuiControl*>(Sim::findObject(mData->controlName));
   if (!mControl)
   {
      Con::errorf("zphEA_GuiController::ea_start() -- failed to find control \"%s\".", mData->controlName);
      return false;
   }
   // Waking the control may run script, which may delete it.
   mControl->setVisible(true);
   // The start still succeeds without the control; later updates and the finish then do nothing.
   if (!mControl)
      return true;
   if (zphProgressBase* bar = dynamic_cast<zphProgressBase*>(mControl.getObject()))
      bar->setProgress(0.0f);
   else
      mControl->setScriptValue("");
   mView = nullptr;
   // Walks outward from the control, so the nearest enclosing 3D view wins. With none, mView stays
   // null and the control is never moved.
   for (GuiControl* parent = mControl->getParent(); parent && !mView; parent = parent->getParent())
      mView = dynamic_cast<GuiTSCtrl*>(parent);
   return true;
}

bool zphEA_GuiController::ea_update(F32)
{
   if (!mControl)
      return true;
   if (mView && !mData->preservePosition)
   {
      Point3F projected;
      // The view projects to window pixels; the control is placed in its parent's frame.
      if (mView->project(mUpdatedPosition, &projected))
      {
         GuiControl* parent = mControl->getParent();
         const Point2I origin = parent ? parent->localToGlobalCoord(Point2I(0, 0)) : Point2I(0, 0);
         // A centred window position of (300, 200) under a parent whose origin is (50, 20) becomes
         // (250, 180).
         mControl->setPosition(centredAt(projected, mControl->getExtent()) - origin);
      }
   }
   // One second of a four second lifetime gives 0.25. A lifetime of zero or less has no fraction:
   // a bar is held at 0 and another control's value is left alone.
   if (zphProgressBase* bar = dynamic_cast<zphProgressBase*>(mControl.getObject()))
      bar->setProgress(mTiming.lifetime > 0.0f ? mLifeElapsed / mTiming.lifetime : 0.0f);
   else if (mTiming.lifetime > 0.0f)
   {
      char value[32];
      std::snprintf(value, sizeof(value), "%g", mLifeElapsed / mTiming.lifetime);
      mControl->setScriptValue(value);
   }
   if (mFadeChanging && mControl)
      mControl->setFadeValue(mFade);
   return true;
}

void zphEA_GuiController::ea_finish(bool)
{
   if (!mControl)
      return;
   // Full progress is written even when the effect was stopped early.
   if (zphProgressBase* bar = dynamic_cast<zphProgressBase*>(mControl.getObject()))
      bar->setProgress(1.0f);
   else
      mControl->setScriptValue("1");
   if (mControl)
      mControl->setVisible(false);
   mControl = nullptr;
   mView = nullptr;
}

bool zphEA_GuiText::ea_start()
{
   if (!startData())
      return false;
   if (!*mData->text)
   {
      Con::errorf("zphEA_GuiText::ea_start() -- empty text string.");
      return false;
   }
   mColor = mData->color;
   mShowsShapeName = Platform::stricmp(mData->text, "#shapeName") == 0;
   return true;
}

ShapeBase* zphEA_GuiText::getNamedShape() const
{
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   return position ? dynamic_cast<ShapeBase*>(position->getSceneObject()) : nullptr;
}

bool zphEA_GuiText::ea_update(F32)
{
   // Works on a copy so mColor keeps the datablock's alpha. The fade replaces that alpha rather
   // than scaling it: alpha 0.5 with fade 0.8 draws at 0.8.
   ColorF color = mColor;
   if (mFadeChanging)
      color.alpha = mFade;
   // The shape is looked up anew on each update; while the position follows none, no line is
   // added.
   if (!mShowsShapeName)
      zphGuiTextHud::addText(mUpdatedPosition, mData->text, color);
   else if (ShapeBase* shape = getNamedShape())
      zphGuiTextHud::addText(mUpdatedPosition, shape->getShapeName(), color, shape);
   return true;
}
