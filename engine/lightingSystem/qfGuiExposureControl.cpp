/*
 * Multiplies the pixels already in the frame buffer by a colour, so whether the children are
 * affected depends on whether onRender draws them before or after its quads. onWake loads the mask
 * that onSleep lets go, and onRender hands it to the quad helper in one pass or two. Blend,
 * texture and colour state are set back to fixed values before unfiltered children are drawn.
 */
#include "lightingSystem/qfGuiExposureControl.h"

#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"

IMPLEMENT_CONOBJECT(qfGuiExposureControl);

qfGuiExposureControl::qfGuiExposureControl() : mMaskTextureName(StringTable->insert("")) {}

void qfGuiExposureControl::registerFields()
{
   Parent::registerFields();
   addField("filterChildren", TypeBool, Offset(mFilterChildren, qfGuiExposureControl));
   addField("exposure", TypeColorF, Offset(mExposure, qfGuiExposureControl));
   addField("maskTextureName", TypeFilename, Offset(mMaskTextureName, qfGuiExposureControl));
}

bool qfGuiExposureControl::onWake()
{
   if (!Parent::onWake())
      return false;
   // With an empty name no mask is loaded and the quad is drawn untextured. The name is read only
   // here, so a change made while awake shows after the next wake.
   if (mMaskTextureName && *mMaskTextureName)
      mMask = TextureHandle(mMaskTextureName, TexBitmap, false);
   return true;
}

void qfGuiExposureControl::onSleep()
{
   mMask = TextureHandle();
   Parent::onSleep();
}

namespace
{
/// The control's rectangle in one colour, through the mask when there is one.
void drawExposureQuad(const RectI& rect, const TextureHandle& mask, F32 r, F32 g, F32 b)
{
   if (mask)
   {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, mask.getGLName());
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   }
   else
      glDisable(GL_TEXTURE_2D);
   const F32 x0 = F32(rect.point.x), y0 = F32(rect.point.y);
   const F32 x1 = x0 + F32(rect.extent.x), y1 = y0 + F32(rect.extent.y);
   glColor4f(r, g, b, 1.0f);
   glBegin(GL_QUADS);
   glTexCoord2f(0, 0);
   glVertex2f(x0, y0);
   glTexCoord2f(1, 0);
   glVertex2f(x1, y0);
   glTexCoord2f(1, 1);
   glVertex2f(x1, y1);
   glTexCoord2f(0, 1);
   glVertex2f(x0, y1);
   glEnd();
}
} // namespace

void qfGuiExposureControl::onRender(Point2I offset, const RectI& updateRect)
{
   if (mFilterChildren)
      renderChildren(offset, updateRect);
   dglSetClipRect(RectI(offset, updateRect.extent));
   glEnable(GL_BLEND);
   // 2 x source x destination.
   glBlendFunc(GL_DST_COLOR, GL_SRC_COLOR);
   const RectI rect(offset, mBounds.extent);
   drawExposureQuad(rect, mMask, mExposure.red, mExposure.green, mExposure.blue);
   // OpenGL clamps the colour to 1, so the first pass can at most double. The second multiplies by
   // 2 x (e / 2 + 0.5) = 1 + e: exposure 1.5 gives 2 x 1.5 = 3, and the cap on e stops the product
   // at 4.
   const F32 er = mClampF(mExposure.red - 1.0f, 0.0f, 1.0f);
   const F32 eg = mClampF(mExposure.green - 1.0f, 0.0f, 1.0f);
   const F32 eb = mClampF(mExposure.blue - 1.0f, 0.0f, 1.0f);
   if (er + eg + eb > 0.0f)
      drawExposureQuad(rect, mMask, er * 0.5f + 0.5f, eg * 0.5f + 0.5f, eb * 0.5f + 0.5f);
   glBlendFunc(GL_ONE, GL_ZERO);
   glDisable(GL_BLEND);
   glDisable(GL_TEXTURE_2D);
   glColor4f(1, 1, 1, 1);
   if (!mFilterChildren)
      renderChildren(offset, updateRect);
}
