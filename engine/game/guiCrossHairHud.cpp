// The crosshair and its damage bar.
#include "game/guiCrossHairHud.h"
#include "collision/rayInfo.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "math/mathTypes.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

// Draws the crosshair image and, when a ray from the control camera first meets a named shape, a
// damage bar for that shape. onRender checks the control object and the view, lets the parent draw
// the image, then hands the camera to findTarget; the damage of the shape found goes to
// renderDamage, which frames the bar and sizes its fill with getFillRect. The target is looked up
// afresh in each frame, so no pointer to a shape is kept.
IMPLEMENT_CONOBJECT(GuiCrossHairHud);

namespace
{
/// What the crosshair's ray stops at.
const U32 TargetMask = TerrainObjectType | InteriorObjectType | ShapeBaseObjectType;
} // namespace

GuiCrossHairHud::GuiCrossHairHud() = default;

void GuiCrossHairHud::registerFields()
{
   Parent::registerFields();
   addGroup("Damage");
   addField("damageFillColor", TypeColorF, Offset(mDamageFillColor, GuiCrossHairHud));
   addField("damageFrameColor", TypeColorF, Offset(mDamageFrameColor, GuiCrossHairHud));
   addField("damageRect", TypePoint2I, Offset(mDamageRect, GuiCrossHairHud));
   addField("damageOffset", TypePoint2I, Offset(mDamageOffset, GuiCrossHairHud));
   endGroup("Damage");
}

ShapeBase* GuiCrossHairHud::findTarget(ShapeBase* control, const MatrixF& camera)
{
   const Point3F start = camera.getPosition();
   // Without a client scene graph the distance is 0 and the ray has no length.
   const F32 distance = gClientSceneGraph ? gClientSceneGraph->getVisibleDistance() : 0.0f;
   const Point3F end = start + camera.getColumn(1) * distance;
   // The ray starts inside the control object, which could otherwise stop it at once. Keep returns
   // out of the stretch up to enableCollision, or the object would stay without collision.
   control->disableCollision();
   RayInfo info;
   const bool hit = gClientContainer.castRay(start, end, TargetMask, &info);
   control->enableCollision();
   // The mask is no proof of class: only a real shape counts.
   ShapeBase* shape = hit ? dynamic_cast<ShapeBase*>(info.object) : nullptr;
   // A nameless shape still ends the ray, so a named one behind it is not reported.
   return shape && shape->getShapeName() ? shape : nullptr;
}

RectI GuiCrossHairHud::getFillRect(const Point2I& frameLeftTop, F32 health) const
{
   // Written so that NaN fails the first comparison and becomes 0.
   health = health > 0.0f ? (health < 1.0f ? health : 1.0f) : 0.0f;
   // With the default width of 50, health 0.5 gives 49 * 0.5 = 24 pixels, 0.03 gives 1 and so 2,
   // and 0.02 gives 0, an empty fill.
   S32 width = S32(F32(mDamageRect.x - 1) * health);
   if (width == 1)
      width = 2;
   if (width <= 0)
      return RectI(frameLeftTop, Point2I(0, 0));
   return RectI(frameLeftTop + Point2I(1, 1), Point2I(width, mDamageRect.y - 1));
}

void GuiCrossHairHud::renderDamage(const Point2I& at, F32 damage)
{
   // The fields themselves are overwritten, so an alpha set by script is lost at the first bar
   // drawn.
   mDamageFillColor.alpha = 1.0f;
   mDamageFrameColor.alpha = 1.0f;
   // The point passed in is the middle of the bar's top edge.
   const Point2I leftTop(at.x - mDamageRect.x / 2, at.y);
   dglDrawRect(RectI(leftTop, mDamageRect), mDamageFrameColor.toColorI());
   const RectI fill = getFillRect(leftTop, 1.0f - damage);
   if (fill.extent.x > 0 && fill.extent.y > 0)
      dglDrawRectFill(fill, mDamageFillColor.toColorI());
}

void GuiCrossHairHud::onRender(Point2I offset, const RectI& updateRect)
{
   GameConnection* connection = GameConnection::getServerConnection();
   ShapeBase* control = connection ? connection->getControlObject() : nullptr;
   if (!control || !(control->getType() & (PlayerObjectType | VehicleObjectType)) ||
       !connection->isFirstPerson())
      return;

   Parent::onRender(offset, updateRect);

   MatrixF camera;
   if (!connection->getControlCameraTransform(0.0f, &camera))
      return;
   if (ShapeBase* target = findTarget(control, camera))
      renderDamage(Point2I(updateRect.point.x + updateRect.extent.x / 2 + mDamageOffset.x,
                           updateRect.point.y + updateRect.extent.y / 2 + mDamageOffset.y),
                   target->getDamagePercent());
}
