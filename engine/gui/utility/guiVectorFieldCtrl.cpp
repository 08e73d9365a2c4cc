/*
 * Builds a swirled vector field sized to a test texture and draws a green rectangle under blending
 * state. onAdd() creates the field and onRemove() frees it, so the pointer from getVectorField()
 * is good only between the two. resize() is what applies swirlField() to the grid.
 */
#include "gui/utility/guiVectorFieldCtrl.h"

#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"
#include "platform/glCapabilities.h"

IMPLEMENT_CONOBJECT(GuiVectorFieldCtrl);

bool GuiVectorFieldCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // Freeing any earlier field first lets the object be added again without leaking one.
   delete mVectorField;
   mVectorField = new VectorField(Point2I(16, 21), 1.0f, 1.0f, VectorField::FlipNone, nullptr);
   mTexture = TextureHandle("creator/TestMap", TexBitmap, false);
   mScreenTexture.setUpdateRect(mBounds);
   mBorderColor = ColorF(1.0f, 0.0f, 0.0f, 1.0f);
   return true;
}

void GuiVectorFieldCtrl::onRemove()
{
   delete mVectorField;
   mVectorField = nullptr;
   mTexture = TextureHandle();
   Parent::onRemove();
}

void GuiVectorFieldCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Parent::resize(newPosition, newExtent);
   mScreenTexture.setUpdateRect(mBounds);
   // The control can be resized before onAdd() has made the field; only the screen texture's
   // rectangle is updated then.
   if (!mVectorField)
      return;
   // The part of the texture the image fills; the whole of it without a texture.
   const F32 width = mTexture ? F32(mTexture.getWidth()) / F32(mTexture.getTexWidth()) : 1.0f;
   // An image 192 texels high in a texture 256 high gives 0.75.
   const F32 height = mTexture ? F32(mTexture.getHeight()) / F32(mTexture.getTexHeight()) : 1.0f;
   mVectorField->initVectorField(width, height, VectorField::FlipNone, swirlField);
}

void GuiVectorFieldCtrl::swirlField(S32 x, S32 y, const VectorField* field, F32, F32, Point2F* vector)
{
   const Point2I& resolution = field->getResolution();
   // For a 16 by 21 grid the centre is (8, 10.5). Grid point (0, 0) lies about 13.2 cells from it
   // and turns by about 0.65 radians, or 37 degrees.
   const F32 dx = F32(x) - F32(resolution.x) / 2.0f;
   const F32 dy = F32(y) - F32(resolution.y) / 2.0f;
   const F32 angle = mSqrt(dx * dx + dy * dy) * M_PI_F / 64.0f;
   const F32 s = mSin(angle);
   const F32 c = mCos(angle);
   // Both offsets are taken before either component is written, because the y result needs the old
   // x as well.
   const F32 u = vector->x - 0.5f;
   const F32 v = vector->y - 0.5f;
   vector->x = u * c - v * s + 0.5f;
   vector->y = u * s + v * c + 0.5f;
}

void GuiVectorFieldCtrl::onRender(Point2I offset, const RectI&)
{
   glDisable(GL_LIGHTING);
   glEnable(GL_BLEND);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
   glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
   // OpenGL reads four floats from this address, so ColorF must keep its components contiguous,
   // starting with red.
   glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, &mBorderColor.red);
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
   // The extension entry points may be called only where the driver offers them, hence the
   // capability checks.
   if (gGLCaps.blendMinMax)
      glBlendEquationEXT(GL_FUNC_ADD);
   if (gGLCaps.blendColor)
   {
      glBlendColorEXT(0.1f, 0.1f, 0.1f, 0.0f);
      glBlendFunc(GL_CONSTANT_COLOR, GL_ONE);
   }
   dglDrawRectFill(offset, offset + mBounds.extent, ColorI(0, 128, 0, 255));
   glDisable(GL_TEXTURE_2D);
   glDisable(GL_BLEND);
}
