// GuiCrossHairHud: the crosshair image over the game view, drawn while the client's control
// object is a player or a vehicle seen from its own eye. Under the crosshair it shows the
// health of a named shape: a ray from the control camera along its view, as far as the client
// scene is visible, finds the first terrain, interior or shape; a hit shape that carries a
// name gets a small framed bar below the crosshair, filled in proportion to 1 - its damage.
#pragma once

#include "core/color.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "math/mPoint.h"

class ShapeBase;

class GuiCrossHairHud : public GuiBitmapCtrl
{
   typedef GuiBitmapCtrl Parent;

public:
   GuiCrossHairHud();
   DECLARE_CONOBJECT(GuiCrossHairHud);
   static void registerFields();

   void onRender(Point2I offset, const RectI& updateRect) override;

   /// The named shape under the crosshair, or null: the control camera's ray against terrain,
   /// interiors and shapes, with the control object left out.
   static ShapeBase* findTarget(ShapeBase* control, const MatrixF& camera);
   /// The fill of the damage bar for a frame at frameLeftTop: width (frame width - 1) x health
   /// truncated, a width of 1 drawn as 2; an empty extent when nothing is filled.
   RectI getFillRect(const Point2I& frameLeftTop, F32 health) const;

private:
   void renderDamage(const Point2I& at, F32 damage);

   ColorF mDamageFillColor = ColorF(0.0f, 1.0f, 0.0f, 1.0f);
   ColorF mDamageFrameColor = ColorF(1.0f, 0.6f, 0.0f, 1.0f);
   Point2I mDamageRect = Point2I(50, 4);
   Point2I mDamageOffset = Point2I(0, 32);
};
