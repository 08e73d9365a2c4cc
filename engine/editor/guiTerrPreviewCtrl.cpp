/*
 * Draws a terrain picture that scrolls with the camera, lays marks and a heading wedge over it,
 * and lets script move the view. A frame starts in updateView, which stores the camera and the
 * tile's side; the drawing steps after it depend on both through wrap, textureCoordinate and
 * screenPosition. The root shifts the picture and the origin shifts the marks, until setRoot folds
 * the origin into the root.
 */
#include "editor/guiTerrPreviewCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "dgl/dgl.h"
#include "game/game.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "terrain/terrData.h"

#include <cmath>

IMPLEMENT_CONOBJECT(GuiTerrPreviewCtrl);

namespace
{
/// The wedge's half-angle: tan(0.5 rad).
const F32 WedgeSpread = 0.54630249f;
const F32 MarkAlpha = 0.7f;

/// The offsets' pixel distances between repeated marks: one copy of a 256-pixel preview.
constexpr S32 MarkRepeat = 256;
constexpr S32 CornerArm = 128;

/// An offset that is not finite counts as 0.
F32 finiteOrZero(F32 value) { return std::isfinite(value) ? value : 0.0f; }
Point2F finiteOrZero(const Point2F& p) { return Point2F(finiteOrZero(p.x), finiteOrZero(p.y)); }
} // namespace

// The centre offset is half of the default 2048 tile. With that tile and a zero origin,
// screenPosition wraps the camera's own point from -1024 to 1024, the middle of the control's
// width.
GuiTerrPreviewCtrl::GuiTerrPreviewCtrl()
   : mRoot(0.0f, 0.0f), mOrigin(0.0f, 0.0f), mCentreOffset(1024.0f, 1024.0f), mCamera(0.0f, 0.0f)
{
}

void GuiTerrPreviewCtrl::setBitmap(const TextureHandle& texture)
{
   mTexture = texture;
   setUpdate();
}

void GuiTerrPreviewCtrl::reset()
{
   mRoot.set(0.0f, 0.0f);
   mOrigin.set(0.0f, 0.0f);
}

void GuiTerrPreviewCtrl::setRoot()
{
   mRoot.set(mRoot.x + mOrigin.x, mRoot.y + mOrigin.y);
   mOrigin.set(0.0f, 0.0f);
}

void GuiTerrPreviewCtrl::setValue(const char* text)
{
   // Parsing starts from the current offsets in world orientation, so a short text such as "10 20"
   // changes the root, and the origin passes through two negations unchanged.
   Point2F root = getRoot(), origin = getOrigin();
   Platform::sscanf(text, "%g %g %g %g", &root.x, &root.y, &origin.x, &origin.y);
   mRoot = worldOriented(root);
   mOrigin = worldOriented(origin);
}

F32 GuiTerrPreviewCtrl::wrap(F32 value) const
{
   if (!std::isfinite(value))
      return 0.0f;
   // fmod keeps the sign of its first operand, so a negative remainder is moved up by one tile:
   // with a side of 2048, -3000 gives -952 and then 1096.
   const F32 wrapped = std::fmod(value, mWorldSize);
   return wrapped < 0.0f ? wrapped + mWorldSize : wrapped;
}

Point2F GuiTerrPreviewCtrl::textureCoordinate(const Point2F& point) const
{
   const Point2F root = finiteOrZero(mRoot);
   return Point2F(wrap(root.x + point.x) / mWorldSize, wrap(root.y + point.y) / mWorldSize);
}

Point2F GuiTerrPreviewCtrl::screenPosition(const Point2F& point) const
{
   const F32 scale = F32(mBounds.extent.x) / mWorldSize;
   const Point2F origin = finiteOrZero(mOrigin), camera = finiteOrZero(mCamera);
   return Point2F(wrap(origin.x + (point.x - camera.x) - mCentreOffset.x) * scale,
                  wrap(origin.y + (point.y - camera.y) - mCentreOffset.y) * scale);
}

void GuiTerrPreviewCtrl::updateView(Point2F* forward)
{
   forward->set(0.0f, 0.0f);
   CameraQuery query;
   if (GameProcessCameraQuery(&query))
   {
      const MatrixF& m = query.cameraMatrix;
      // Elements 3 and 7 hold the camera's x and y. For a camera turned only about z, -m[4] and
      // m[5] are the x and y of its forward axis, so an unturned camera gives (0, -40), 40 pixels
      // up on the control. Without a camera the last position stays and the zero forward shrinks
      // the wedge to a point.
      mCamera.set(m[3], 0.0f - m[7]);
      forward->set(-40.0f * m[4], -40.0f * m[5]);
   }
   TerrainBlock* terrain = nullptr;
   const F32 size = Sim::findObject("Terrain", terrain) ? F32(terrain->getSquareSize()) * 256.0f : DefaultWorldSize;
   // textureCoordinate and screenPosition divide by this side, so a size of zero or less falls
   // back to the default.
   mWorldSize = size > 0.0f ? size : DefaultWorldSize;
}

void GuiTerrPreviewCtrl::renderTexture(const Point2I& offset)
{
   const S32 w = mBounds.extent.x;
   if (!mTexture || !mTexture.getGLName())
   {
      dglDrawRectFill(RectI(offset, mBounds.extent), ColorI(0, 0, 0));
      return;
   }
   glDisable(GL_LIGHTING);
   glDisable(GL_BLEND);
   glEnable(GL_TEXTURE_2D);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glBindTexture(GL_TEXTURE_2D, mTexture.getGLName());
   // The coordinates run from t0 to t0 + 1, past the picture's edge: a camera at x 512 in a 2048
   // tile with a zero root spans 0.25 to 1.25, and repeating fills the part above 1.
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
   glDisable(GL_CULL_FACE);
   // One whole copy of the picture over a square as wide as the control, starting where the
   // camera is.
   const Point2F t0 = textureCoordinate(finiteOrZero(mCamera));
   const F32 left = F32(offset.x) - 0.5f, top = F32(offset.y) + 0.5f;
   glBegin(GL_QUADS);
   glTexCoord2f(t0.x, t0.y);
   glVertex2f(left, top);
   glTexCoord2f(t0.x + 1.0f, t0.y);
   glVertex2f(left + F32(w), top);
   glTexCoord2f(t0.x + 1.0f, t0.y + 1.0f);
   glVertex2f(left + F32(w), top + F32(w));
   glTexCoord2f(t0.x, t0.y + 1.0f);
   glVertex2f(left, top + F32(w));
   glEnd();
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   glDisable(GL_TEXTURE_2D);
}

void GuiTerrPreviewCtrl::renderOriginMarks(const Point2I& offset)
{
   // No colour is set here, so the translucent white from onRender must be current.
   const Point2F s = screenPosition(Point2F(0.0f, 0.0f));
   glBegin(GL_LINES);
   for (S32 i = -1; i <= 1; i++)
      for (S32 j = -1; j <= 1; j++)
      {
         const F32 x = F32(offset.x) + s.x + F32(MarkRepeat * j);
         const F32 y = F32(offset.y) + s.y + F32(MarkRepeat * i);
         glVertex2f(x, y - 5.0f);
         glVertex2f(x, y + 6.0f);
         glVertex2f(x - 5.0f, y);
         glVertex2f(x + 6.0f, y);
      }
   glEnd();
}

void GuiTerrPreviewCtrl::renderTileCorners(const Point2I& offset)
{
   const Point2F corner = screenPosition(Point2F(-mWorldSize / 2.0f, -mWorldSize / 2.0f));
   const S32 cx = mF32ToS32(corner.x), cy = mF32ToS32(corner.y);
   for (S32 i = -MarkRepeat; i <= MarkRepeat; i += MarkRepeat)
      for (S32 j = -MarkRepeat; j <= MarkRepeat; j += MarkRepeat)
      {
         const F32 x = F32(offset.x + cx + j), y = F32(offset.y + cy + i);
         const F32 arm = F32(CornerArm);
         // One pass draws the arms going up and right, the other those going down and left, which
         // together form a cross. The arms fade out after 128 pixels, half of the repeat, where
         // the next mark's arm ends too.
         for (const F32 side : {1.0f, -1.0f})
         {
            glBegin(GL_LINE_STRIP);
            glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
            glVertex2f(x, y - side * arm);
            glColor4f(1.0f, 1.0f, 1.0f, MarkAlpha);
            glVertex2f(x, y);
            glColor4f(1.0f, 1.0f, 1.0f, 0.0f);
            glVertex2f(x + side * arm, y);
            glEnd();
         }
      }
}

void GuiTerrPreviewCtrl::renderCameraWedge(const Point2I& offset, const Point2F& v)
{
   const F32 cx = F32(offset.x) + F32(mBounds.extent.x) / 2.0f;
   const F32 cy = F32(offset.y) + F32(mBounds.extent.y) / 2.0f;
   const F32 t = WedgeSpread;
   glBegin(GL_LINE_STRIP);
   glColor4f(1.0f, 0.0f, 0.0f, MarkAlpha);
   // The ends are v plus and minus its perpendicular times the spread. With v at (0, -40) they lie
   // at about (21.9, -40) and (-21.9, -40) from the centre, a wedge opening upwards.
   glVertex2f(cx + (v.x - v.y * t), cy + (v.y + v.x * t));
   glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
   glVertex2f(cx, cy);
   glColor4f(1.0f, 0.0f, 0.0f, MarkAlpha);
   glVertex2f(cx + (v.x + v.y * t), cy + (v.y - v.x * t));
   glEnd();
}

void GuiTerrPreviewCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Point2F forward;
   updateView(&forward);
   renderTexture(offset);
   // Blending is turned on after the picture because renderTexture disables it on its textured
   // path, and the marks need it for their alpha.
   glEnable(GL_BLEND);
   glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
   glDisable(GL_TEXTURE_2D);
   glColor4f(1.0f, 1.0f, 1.0f, MarkAlpha);
   renderOriginMarks(offset);
   renderTileCorners(offset);
   renderCameraWedge(offset, forward);
   glDisable(GL_BLEND);
   renderChildren(offset, updateRect);
}

// ---- Script ------------------------------------------------------------------------------------

namespace
{
const char* formatPoints(const Point2F* points, U32 count)
{
   // Four %g numbers need at most 52 bytes here. A count other than 1 reads two points.
   char* buffer = Con::getReturnBuffer(128);
   if (count == 1)
      Platform::sprintf(buffer, 128, "%g %g", points[0].x, points[0].y);
   else
      Platform::sprintf(buffer, 128, "%g %g %g %g", points[0].x, points[0].y, points[1].x, points[1].y);
   return buffer;
}
} // namespace

ConsoleMethod(GuiTerrPreviewCtrl, reset, void, 2, 2) { object->reset(); }

ConsoleMethod(GuiTerrPreviewCtrl, setRoot, void, 2, 2) { object->setRoot(); }

ConsoleMethod(GuiTerrPreviewCtrl, getRoot, const char*, 2, 2)
{
   const Point2F root = object->getRoot();
   return formatPoints(&root, 1);
}

ConsoleMethod(GuiTerrPreviewCtrl, setOrigin, void, 4, 4)
{
   object->setOrigin(Point2F(Platform::atof(argv[2]), Platform::atof(argv[3])));
}

ConsoleMethod(GuiTerrPreviewCtrl, getOrigin, const char*, 2, 2)
{
   const Point2F origin = object->getOrigin();
   return formatPoints(&origin, 1);
}

ConsoleMethod(GuiTerrPreviewCtrl, getValue, const char*, 2, 2)
{
   const Point2F points[2] = {object->getRoot(), object->getOrigin()};
   return formatPoints(points, 2);
}

ConsoleMethod(GuiTerrPreviewCtrl, setValue, void, 3, 3) { object->setValue(argv[2]); }
