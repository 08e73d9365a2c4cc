/*
 * Draws text at world positions over a 3D view, from two sources: the names of shapes known to the
 * server connection, and a list of effect texts shared by the whole program. Effects fill the list
 * through addText between renders; onRender builds one camera record, passes both sources through
 * the same distance, cone, occlusion and projection tests, and empties the list at the end. A text
 * is held as an offset into one character pool, so records and pool must be filled and cleared
 * together.
 */
#include "zph/zphGuiTextHud.h"

#include "collision/rayInfo.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "game/gameConnection.h"
#include "game/player.h"
#include "game/shapeBase.h"
#include "gui/core/guiTSControl.h"
#include "math/mMathFn.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/objectTypes.h"

#include <cstring>
#include <vector>

IMPLEMENT_CONOBJECT(zphGuiTextHud);

namespace
{
/// What hides a label: terrain, interiors and shapes.
constexpr U32 kOcclusionMask = TerrainObjectType | InteriorObjectType | ShapeBaseObjectType;
/// The distance past the fade distance over which an effect text fades out.
constexpr F32 kEffectTextFadeRange = 25.0f;
/// An effect text is drawn only above this opacity.
constexpr F32 kEffectTextMinOpacity = 0.01f;

/// One effect text of this frame; the text lives in the shared character pool.
struct TextRecord
{
   Point3F position;
   // An offset rather than a pointer, because the pool may move its storage when a later text
   // makes it grow.
   U32 textStart;
   ColorF color;
   // Becomes null when the object is deleted before the render, so the record cannot keep a
   // dangling pointer.
   SimObjectPtr<SceneObject> object;
};

/// The shared list; cleared, not freed, so its storage serves the next frame.
struct SharedTexts
{
   std::vector<TextRecord> records;
   std::vector<char> pool;
};

SharedTexts& sharedTexts()
{
   // Created at the first call and shared by the static methods and every HUD.
   static SharedTexts texts;
   return texts;
}

/// The camera of this frame as the labels see it.
struct LabelCamera
{
   Point3F position;
   Point3F direction;
   F32 halfFov;
   F32 visibleDistance;
   F32 fadeDistance;
};

/// The distance from the camera when the point is in view range and inside the view cone;
/// a negative value otherwise.
F32 viewDistance(const LabelCamera& camera, const Point3F& position)
{
   Point3F delta = position - camera.position;
   const F32 lengthSquared = mDot(delta, delta);
   // A point exactly at the camera has no direction, and dividing by its length would be a
   // division by zero. Comparing squares spares the root for points out of range.
   if (lengthSquared == 0.0f || lengthSquared > camera.visibleDistance * camera.visibleDistance)
      return -1.0f;
   const F32 distance = mSqrt(lengthSquared);
   delta /= distance;
   if (!zphGuiTextHud::inView(mDot(delta, camera.direction), camera.halfFov))
      return -1.0f;
   return distance;
}

/// Whether the ray from the camera to the point hits something solid, with the given objects
/// (any may be null) made transparent for the cast.
bool occluded(const Point3F& from, const Point3F& to, SceneObject* first, SceneObject* second)
{
   // The object's own collision would otherwise stop the ray just before its label. Both must be
   // enabled again before the function returns, whatever the ray finds.
   if (first)
      first->disableCollision();
   if (second)
      second->disableCollision();
   RayInfo info;
   const bool hit = gClientContainer.castRay(from, to, kOcclusionMask, &info);
   if (second)
      second->enableCollision();
   if (first)
      first->enableCollision();
   return hit;
}
} // namespace

zphGuiTextHud::zphGuiTextHud()
   : mFillColor(0.25f, 0.25f, 0.25f, 0.25f), mFrameColor(0.0f, 0.0f, 0.0f, 1.0f),
     mTextColor(0.0f, 1.0f, 0.0f, 1.0f)
{
}

void zphGuiTextHud::registerFields()
{
   Parent::registerFields();
   addGroup("Colors");
   addField("fillColor", TypeColorF, Offset(mFillColor, zphGuiTextHud));
   addField("frameColor", TypeColorF, Offset(mFrameColor, zphGuiTextHud));
   addField("textColor", TypeColorF, Offset(mTextColor, zphGuiTextHud));
   endGroup("Colors");
   addGroup("Misc");
   addField("showFill", TypeBool, Offset(mShowFill, zphGuiTextHud));
   addField("showFrame", TypeBool, Offset(mShowFrame, zphGuiTextHud));
   addField("verticalOffset", TypeF32, Offset(mVerticalOffset, zphGuiTextHud));
   addField("distanceFade", TypeF32, Offset(mDistanceFade, zphGuiTextHud));
   addField("labelAllShapes", TypeBool, Offset(mLabelAllShapes, zphGuiTextHud));
   addField("enableControlObjectOcclusion", TypeBool, Offset(mEnableControlObjectOcclusion, zphGuiTextHud));
   endGroup("Misc");
}

U32 zphGuiTextHud::addText(const Point3F& position, const char* text, const ColorF& color, SceneObject* object)
{
   if (!text || !*text)
      return 0;
   SharedTexts& texts = sharedTexts();
   const U32 start = U32(texts.pool.size());
   // The extra character is the terminating zero, which lets getText hand out a pointer into the
   // pool as a plain C string. The start offset has to be taken before this insert.
   texts.pool.insert(texts.pool.end(), text, text + std::strlen(text) + 1);
   texts.records.push_back(TextRecord{position, start, color, object});
   return U32(texts.records.size());
}

void zphGuiTextHud::clearTexts()
{
   sharedTexts().records.clear();
   sharedTexts().pool.clear();
}

U32 zphGuiTextHud::getTextCount()
{
   return U32(sharedTexts().records.size());
}

const char* zphGuiTextHud::getText(U32 index)
{
   const SharedTexts& texts = sharedTexts();
   // The pointer is good until the next addText or clearTexts, since both change the pool.
   return index < texts.records.size() ? &texts.pool[texts.records[index].textStart] : nullptr;
}

bool zphGuiTextHud::getTextPlacement(U32 index, Point3F* position, ColorF* color, SceneObject** object)
{
   const SharedTexts& texts = sharedTexts();
   if (index >= texts.records.size())
      return false;
   const TextRecord& record = texts.records[index];
   *position = record.position;
   *color = record.color;
   *object = record.object.getObject();
   return true;
}

F32 zphGuiTextHud::shapeNameOpacity(F32 distance, F32 fadeDistance, F32 visibleDistance)
{
   if (distance < fadeDistance)
      return 1.0f;
   // With a fade distance of 100 and a visible distance of 1000, a shape at 550 gets 1 - 450 / 900
   // = 0.5. Callers pass distances already limited to the visible distance, which keeps the result
   // from going below 0.
   return 1.0f - (distance - fadeDistance) / (visibleDistance - fadeDistance);
}

F32 zphGuiTextHud::effectTextOpacity(F32 distance, F32 fadeDistance)
{
   if (distance < fadeDistance)
      return 1.0f;
   // With a fade distance of 100, a text at 110 gets 1 - 10 / 25 = 0.6. Beyond 125 the result is
   // negative; onRender drops such texts by its minimum opacity.
   return 1.0f - (distance - fadeDistance) / kEffectTextFadeRange;
}

void zphGuiTextHud::drawLabel(const Point3F& screen, const char* text, F32 opacity, const ColorF& color)
{
   GFont* font = mProfile ? mProfile->mFont.getObject() : nullptr;
   if (!font)
      return;
   // The screen point is the middle of the label's lower edge: a text 60 wide and 14 high at (200,
   // 100) starts at (170, 86).
   const Point2I at(S32(screen.x) - S32(font->getStrWidth(reinterpret_cast<const UTF8*>(text))) / 2,
                    S32(screen.y) - S32(font->getHeight()));
   ColorF modulation = color;
   // Multiplied rather than replaced, so a colour that is already half transparent stays so when
   // near.
   modulation.alpha *= opacity;
   dglSetBitmapModulation(modulation);
   dglDrawText(font, at, reinterpret_cast<const UTF8*>(text));
   dglClearBitmapModulation();
}

void zphGuiTextHud::onRender(Point2I, const RectI& updateRect)
{
   // Drawn before the labels so that it lies beneath them; the frame is drawn after them.
   if (mShowFill)
      dglDrawRectFill(updateRect, mFillColor.toColorI());

   // The parent must be the 3D view, because its projection turns world positions into screen
   // positions.
   GuiTSCtrl* view = dynamic_cast<GuiTSCtrl*>(getParent());
   GameConnection* connection = GameConnection::getServerConnection();
   ShapeBase* control = connection ? connection->getControlObject() : nullptr;
   if (!view || !control || !gClientSceneGraph)
      return;

   MatrixF cameraTransform(true);
   F32 fovDegrees = 90.0f;
   if (!connection->getControlCameraTransform(0.0f, &cameraTransform))
      return;
   connection->getControlCameraFov(&fovDegrees);
   LabelCamera camera;
   camera.position = cameraTransform.getPosition();
   camera.direction = cameraTransform.getColumn(1);
   // Half the angle, in radians: 90 degrees gives about 0.785.
   camera.halfFov = fovDegrees * (M_PI_F / 180.0f) * 0.5f;
   camera.visibleDistance = gClientSceneGraph->getVisibleDistance();
   camera.fadeDistance = camera.visibleDistance * mDistanceFade;

   // The camera may sit inside the controlled object, whose collision would then stop the label
   // rays. This is undone after both loops, so no return may be added in between.
   if (!mEnableControlObjectOcclusion)
      control->disableCollision();

   if (mLabelAllShapes)
   {
      for (U32 i = 0; i < connection->size(); ++i)
      {
         ShapeBase* shape = dynamic_cast<ShapeBase*>(connection->at(i));
         if (!shape || shape == control)
            continue;
         const char* name = shape->getShapeName();
         if (!name || !*name)
            continue;
         MatrixF render(true);
         // A player's label is anchored at the eyes, that of other shapes at their origin.
         if (dynamic_cast<Player*>(shape))
            shape->getRenderEyeTransform(&render);
         else
            render = shape->getRenderTransform();
         Point3F position = render.getPosition();
         const F32 distance = viewDistance(camera, position);
         // The object a shape is mounted on is made transparent too, or a vehicle could hide its
         // rider's name.
         if (distance < 0.0f || occluded(camera.position, position, shape, shape->getObjectMount()))
            continue;
         // Raised after the tests, so range and occlusion are judged at the anchor point itself
         // and the offset just moves the drawn text.
         position.z += mVerticalOffset;
         Point3F screen;
         if (!view->project(position, &screen))
            continue;
         drawLabel(screen, name, shapeNameOpacity(distance, camera.fadeDistance, camera.visibleDistance),
                   mTextColor);
      }
   }

   const SharedTexts& texts = sharedTexts();
   for (const TextRecord& record : texts.records)
   {
      const char* text = &texts.pool[record.textStart];
      if (!*text)
         continue;
      const F32 distance = viewDistance(camera, record.position);
      if (distance < 0.0f || occluded(camera.position, record.position, record.object, nullptr))
         continue;
      Point3F screen;
      if (!view->project(record.position, &screen))
         continue;
      const F32 opacity = effectTextOpacity(distance, camera.fadeDistance);
      if (opacity > kEffectTextMinOpacity)
         drawLabel(screen, text, opacity, record.color);
   }

   if (!mEnableControlObjectOcclusion)
      control->enableCollision();
   if (mShowFrame)
      dglDrawRect(updateRect, mFrameColor.toColorI());
   // Emptied once drawn, so a second text HUD in the same frame does not draw the effect texts
   // again.
   clearTexts();
}
