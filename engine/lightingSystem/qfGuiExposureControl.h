// qfGuiExposureControl: a GUI control that brightens or darkens what lies beneath it (or its
// own children, with "filterChildren") by a colour factor per channel, optionally shaped by a
// mask texture ("maskTextureName", loaded while the control is awake). The picture is
// multiplied by twice the exposure: 0.5 leaves it unchanged, 1 doubles it, 0 blacks it out; an
// exposure above 1 takes a second pass (so 1.5 triples a channel).
#pragma once

#include "dgl/gTexManager.h"
#include "gui/core/guiControl.h"

class qfGuiExposureControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   qfGuiExposureControl();
   DECLARE_CONOBJECT(qfGuiExposureControl);
   static void registerFields();

   bool onWake() override;
   void onSleep() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

private:
   bool mFilterChildren = false;
   ColorF mExposure = ColorF(0.5f, 0.5f, 0.5f, 0.5f);
   StringTableEntry mMaskTextureName;
   TextureHandle mMask;
};
