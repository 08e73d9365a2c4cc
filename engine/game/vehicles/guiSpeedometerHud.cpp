// The speedometer: its fields, the needle's angle and pivot, and the drawing.
#include "game/vehicles/guiSpeedometerHud.h"
#include "console/consoleTypes.h"
#include "game/gameConnection.h"
#include "game/vehicles/vehicle.h"
#include "math/mathTypes.h"
#include "platform/glApi.h"

// Draws a dial and a needle for the vehicle the client controls. On each render the vehicle's
// speed is read and limited, getNeedleAngle turns it into degrees, and getPivot gives the point
// the needle turns about.
IMPLEMENT_CONOBJECT(GuiSpeedometerHud);

GuiSpeedometerHud::GuiSpeedometerHud() = default;

void GuiSpeedometerHud::registerFields()
{
   Parent::registerFields();
   addGroup("Needle");
   addField("maxSpeed", TypeF32, Offset(mMaxSpeed, GuiSpeedometerHud));
   addField("minAngle", TypeF32, Offset(mMinAngle, GuiSpeedometerHud));
   addField("maxAngle", TypeF32, Offset(mMaxAngle, GuiSpeedometerHud));
   addField("color", TypeColorF, Offset(mColor, GuiSpeedometerHud));
   addField("center", TypePoint2F, Offset(mCenter, GuiSpeedometerHud));
   addField("length", TypeF32, Offset(mLength, GuiSpeedometerHud));
   addField("width", TypeF32, Offset(mWidth, GuiSpeedometerHud));
   addField("tail", TypeF32, Offset(mTail, GuiSpeedometerHud));
   endGroup("Needle");
}

// The angles may run either way. With the defaults, 200 down to 0 over a speed of 100, a speed of
// 50 gives 200 - 200 * 50 / 100 = 100.
F32 GuiSpeedometerHud::getNeedleAngle(F32 speed) const
{
   // No scale to divide by: the needle rests.
   if (!(mMaxSpeed > 0.0f))
      return mMinAngle;
   // Written as a negation so that a NaN speed also rests the needle.
   if (!(speed > 0.0f))
      speed = 0.0f;
   if (speed > mMaxSpeed)
      speed = mMaxSpeed;
   return mMinAngle + (mMaxAngle - mMinAngle) * speed / mMaxSpeed;
}

Point2F GuiSpeedometerHud::getPivot() const
{
   // A center of (0, 0) means unset. The halving is in integers, so an extent of 101 gives 50.
   if (mCenter.x == 0.0f && mCenter.y == 0.0f)
      return Point2F(F32(mBounds.extent.x / 2), F32(mBounds.extent.y / 2));
   return mCenter;
}

void GuiSpeedometerHud::onRender(Point2I offset, const RectI& updateRect)
{
   GameConnection* connection = GameConnection::getServerConnection();
   Vehicle* vehicle = connection ? dynamic_cast<Vehicle*>(connection->getControlObject()) : nullptr;
   if (!vehicle)
      return;

   // Draws the dial, so it must come before the needle, which would otherwise be covered.
   Parent::onRender(offset, updateRect);

   mSpeed = vehicle->getVelocity().len();
   if (mMaxSpeed > 0.0f && mSpeed > mMaxSpeed)
      mSpeed = mMaxSpeed;
   const Point2F pivot = getPivot();

   // The needle goes by the control's place in its parent, not by the render offset.
   glPushMatrix();
   // The rotation is applied to the vertices before this translation, so the needle turns about
   // its pivot. At angle 0 it points along +x.
   glTranslatef(F32(mBounds.point.x) + pivot.x, F32(mBounds.point.y) + pivot.y, 0.0f);
   glRotatef(getNeedleAngle(mSpeed), 0.0f, 0.0f, -1.0f);
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_TEXTURE_2D);
   glColor4f(mColor.red, mColor.green, mColor.blue, mColor.alpha);
   glBegin(GL_LINE_LOOP);
   // mWidth is half the needle's thickness: the defaults outline a shape 15 long, tail included,
   // and 6 thick.
   glVertex2f(mLength, -mWidth);
   glVertex2f(mLength, mWidth);
   glVertex2f(-mTail, mWidth);
   glVertex2f(-mTail, -mWidth);
   glEnd();
   glDisable(GL_BLEND);
   glPopMatrix();
}
