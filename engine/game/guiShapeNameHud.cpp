// The floating shape names: which shapes are seen, where their names go and how they fade.
#include "game/guiShapeNameHud.h"
#include "collision/rayInfo.h"
#include "console/consoleTypes.h"
#include "console/simSet.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "gui/core/guiTSControl.h"
#include "math/mMathFn.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

// Writes the names of the shapes the client can see over the 3D view that is this control's
// parent. onRender gathers the camera data into a View, renderNames walks the server connection as
// a set of objects, and renderName tests one shape and adds its text to a shared batch. The batch
// is drawn once, after the walk. The tests run from cheap to costly, so that a ray is cast just
// for shapes inside the view cone and the visible distance.
IMPLEMENT_CONOBJECT(GuiShapeNameHud);

namespace
{
/// What hides a name from the camera.
const U32 LineOfSightMask = TerrainObjectType | InteriorObjectType | ShapeBaseObjectType;
} // namespace

GuiShapeNameHud::GuiShapeNameHud() = default;

void GuiShapeNameHud::registerFields()
{
   Parent::registerFields();
   addGroup("Colors");
   addField("fillColor", TypeColorF, Offset(mFillColor, GuiShapeNameHud));
   addField("frameColor", TypeColorF, Offset(mFrameColor, GuiShapeNameHud));
   addField("textColor", TypeColorF, Offset(mTextColor, GuiShapeNameHud));
   endGroup("Colors");
   addGroup("Misc");
   addField("showFill", TypeBool, Offset(mShowFill, GuiShapeNameHud));
   addField("showFrame", TypeBool, Offset(mShowFrame, GuiShapeNameHud));
   addField("verticalOffset", TypeF32, Offset(mVerticalOffset, GuiShapeNameHud));
   addField("distanceFade", TypeF32, Offset(mDistanceFade, GuiShapeNameHud));
   endGroup("Misc");
}

F32 GuiShapeNameHud::getOpacity(const View& view, F32 distance)
{
   // With the fade start at or beyond the visible distance there is no fade band.
   if (distance < view.fadeStart || view.visibleDistance <= view.fadeStart)
      return 1.0f;
   // With a visible distance of 500 and a fade start of 100, a shape at 300 gets 1 - 200 / 400 =
   // 0.5.
   const F32 opacity = 1.0f - (distance - view.fadeStart) / (view.visibleDistance - view.fadeStart);
   return opacity > 0.0f ? (opacity < 1.0f ? opacity : 1.0f) : 0.0f;
}

void GuiShapeNameHud::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI bounds(offset, mBounds.extent);
   if (mShowFill)
      dglDrawRectFill(bounds, mFillColor.toColorI());

   GuiTSCtrl* parent = dynamic_cast<GuiTSCtrl*>(getParent());
   GameConnection* connection = GameConnection::getServerConnection();
   ShapeBase* control = connection ? connection->getControlObject() : nullptr;
   MatrixF camera;
   F32 fov = 0.0f;
   // The order matters: a control object implies a connection, so the connection may be used after
   // that test.
   if (!parent || !control || !connection->getControlCameraTransform(0.0f, &camera) ||
       !connection->getControlCameraFov(&fov))
      return;

   View view;
   view.position = camera.getPosition();
   view.forward = camera.getColumn(1);
   // Kept as a cosine so that renderName can compare it with a ratio of lengths and needs no angle
   // per shape; a field of view of 90 degrees gives about 0.707.
   view.cosHalfFov = mCos(mDegToRad(fov) * 0.5f);
   view.visibleDistance = gClientSceneGraph ? gClientSceneGraph->getVisibleDistance() : 0.0f;
   view.fadeStart = view.visibleDistance * mDistanceFade;

   GuiControlProfile* const profile = mProfile;
   GFont* const font = profile ? static_cast<GFont*>(profile->mFont) : nullptr;
   if (font)
   {
      DglTextBatch batch(font);
      // All the rays start at the control object's camera, so its collision is switched off once
      // before the walk and back on after it.
      control->disableCollision();
      renderNames(parent, connection, control, view, batch);
      control->enableCollision();
      batch.draw();
   }

   if (mShowFrame)
      dglDrawRect(bounds, mFrameColor.toColorI());
   renderChildren(offset, updateRect);
}

void GuiShapeNameHud::renderNames(GuiTSCtrl* parent, SimSet* set, ShapeBase* control, const View& view,
                                  DglTextBatch& batch)
{
   for (SimObject* member : *set)
   {
      // Sets inside the set are walked too. The shape test still follows, as being a set does not
      // rule out being a shape.
      if (SimSet* inner = dynamic_cast<SimSet*>(member))
         renderNames(parent, inner, control, view, batch);
      ShapeBase* shape = dynamic_cast<ShapeBase*>(member);
      if (shape && shape != control && shape->getShapeName())
         renderName(parent, shape, view, batch);
   }
}

void GuiShapeNameHud::renderName(GuiTSCtrl* parent, ShapeBase* shape, const View& view, DglTextBatch& batch)
{
   Point3F point;
   // A player is tested at its eye, other shapes at their render position; the name is placed from
   // the same point.
   if (shape->getType() & PlayerObjectType)
   {
      MatrixF eye;
      shape->getRenderEyeTransform(&eye);
      point = eye.getPosition();
   }
   else
      point = shape->getRenderPosition();

   const Point3F toShape = point - view.position;
   const F32 forward = mDot(toShape, view.forward);
   // A negative projection on the view direction means the point lies behind the camera.
   if (forward < 0.0f)
      return;
   const F32 distance = toShape.len();
   // The zero test must stand before the division. For a 90 degree view, a shape 10 units away
   // with 7 of them forward gives 0.7, below 0.707, and is left out.
   if (distance == 0.0f || distance > view.visibleDistance || forward / distance < view.cosHalfFov)
      return;

   // The ray ends at a point within the shape, so the shape, or the object it is mounted on, would
   // block its own name.
   shape->disableCollision();
   ShapeBase* mount = shape->getObjectMount();
   if (mount)
      mount->disableCollision();
   RayInfo info;
   const bool blocked = gClientContainer.castRay(view.position, point, LineOfSightMask, &info);
   // Collision is restored before the result is looked at, so the return below cannot leave it
   // off.
   shape->enableCollision();
   if (mount)
      mount->enableCollision();
   if (blocked)
      return;

   Point3F screen;
   // The vertical offset moves the label along world z and has no part in the sight test.
   if (!parent->project(point + Point3F(0.0f, 0.0f, mVerticalOffset), &screen))
      return;
   // Profile and font need no test here, because onRender starts the walk only with a font.
   GFont* const font = static_cast<GFont*>(mProfile->mFont);
   const char* name = shape->getShapeName();
   const S32 width = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(name)));
   // A copy, so that the fade of one shape does not carry over to the next.
   ColorF color = mTextColor;
   color.alpha = getOpacity(view, distance);
   color.clamp();
   // The text is centred on the projected point and ends above it: at (300, 200), a name 80 wide
   // in a font 14 high starts at (260, 186).
   batch.add(Point2I(S32(screen.x) - width / 2, S32(screen.y) - S32(font->getHeight())),
             reinterpret_cast<const UTF8*>(name), color.toColorI());
}
