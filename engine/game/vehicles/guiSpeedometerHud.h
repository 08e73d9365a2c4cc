// GuiSpeedometerHud: the speedometer of the vehicle the client controls. The control's bitmap
// is the dial; over it a needle, an outlined quadrilateral about a pivot, turns from minAngle
// (at rest) to maxAngle (at maxSpeed or faster) in proportion to the vehicle's speed. Nothing
// at all is drawn, the dial included, unless the client's control object is a vehicle.
//
// The needle is placed by the control's position inside its parent, while the dial is drawn
// where the control lies on the screen; the two coincide only while the parent sits at the
// screen's origin. Dials laid out for that placement rely on it, so it is kept.
#pragma once

#include "core/color.h"
#include "gui/controls/guiBitmapCtrl.h"
#include "math/mPoint.h"

class GuiSpeedometerHud : public GuiBitmapCtrl
{
   typedef GuiBitmapCtrl Parent;

public:
   GuiSpeedometerHud();
   DECLARE_CONOBJECT(GuiSpeedometerHud);
   static void registerFields();

   void onRender(Point2I offset, const RectI& updateRect) override;

   /// The needle's angle in degrees for a speed: speeds are limited to maxSpeed, and a
   /// maxSpeed of 0 or less leaves the needle at minAngle.
   F32 getNeedleAngle(F32 speed) const;
   /// The pivot inside the control: center, or the control's middle when center is (0, 0).
   Point2F getPivot() const;
   /// The speed the needle showed last.
   F32 getSpeed() const { return mSpeed; }

private:
   F32 mSpeed = 0.0f;
   F32 mMaxSpeed = 100.0f;
   F32 mMaxAngle = 0.0f;
   F32 mMinAngle = 200.0f;
   Point2F mCenter = Point2F(0.0f, 0.0f);
   ColorF mColor = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
   F32 mLength = 10.0f;
   F32 mWidth = 3.0f;
   F32 mTail = 5.0f;
};
