// The drawn push buttons: GuiButtonCtrl, a bordered box (a nine-piece bitmap frame when its
// profile's bitmap array has the four state frames) with its caption, and GuiBorderButtonCtrl,
// outlines only. Their behaviour is GuiButtonBaseCtrl's.
#pragma once

#include "gui/controls/guiButtonBaseCtrl.h"

class GuiButtonCtrl : public GuiButtonBaseCtrl
{
   typedef GuiButtonBaseCtrl Parent;

public:
   GuiButtonCtrl();
   DECLARE_CONOBJECT(GuiButtonCtrl);
   bool onWake() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

protected:
   /// The caption in the state's colour, justified in the rectangle and moved one pixel right
   /// and down while depressed.
   void renderCaption(Point2I offset, const Point2I& extent, const ColorI& color);

   bool mHasBitmapBorders = false;
};

class GuiBorderButtonCtrl : public GuiButtonBaseCtrl
{
   typedef GuiButtonBaseCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiBorderButtonCtrl);
   void onRender(Point2I offset, const RectI& updateRect) override;
};
