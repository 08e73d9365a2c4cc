// GuiBitmapBorderCtrl frames its children with eight pieces of its profile's bitmap array,
// drawn over them: 0 top-left, 1 top-right, 2 top edge, 3 left edge, 4 right edge,
// 5 bottom-left, 6 bottom edge, 7 bottom-right. A profile with fewer pieces fails the wake.
// GuiBackgroundCtrl is a plain holder that draws only its children.
#pragma once

#include "dgl/gTexManager.h"
#include "gui/core/guiControl.h"

class GuiBitmapBorderCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiBitmapBorderCtrl);
   bool onWake() override;
   void onSleep() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

private:
   TextureHandle mTextureHandle;
};

class GuiBackgroundCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiBackgroundCtrl);
   void onRender(Point2I offset, const RectI& updateRect) override { renderChildren(offset, updateRect); }
};
