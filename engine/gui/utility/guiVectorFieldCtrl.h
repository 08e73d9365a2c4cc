// GuiVectorFieldCtrl: a test control on the tick control base that sets up a vector field over a
// test texture and a screen-copy texture, and draws a blended green rectangle with the GL state a
// warp effect uses. The field itself is kept for tools that draw it; the control does not.
#pragma once

#include "core/color.h"
#include "dgl/gDynamicTexture.h"
#include "dgl/gTexManager.h"
#include "dgl/gVectorField.h"
#include "gui/shiny/guiTickCtrl.h"

class GuiVectorFieldCtrl : public GuiTickCtrl
{
   typedef GuiTickCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiVectorFieldCtrl);

   bool onAdd() override;
   void onRemove() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// Turns each vector about the texture's centre by an angle that grows with the grid point's
   /// distance from the grid's centre (pi / 64 per cell).
   static void swirlField(S32 x, S32 y, const VectorField* field, F32 extentX, F32 extentY, Point2F* vector);

   const VectorField* getVectorField() const { return mVectorField; }

private:
   DynamicTexture mScreenTexture;
   VectorField* mVectorField = nullptr;
   TextureHandle mTexture;
   ColorF mBorderColor = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
};
