/*
 * Shows one texture, either stretched to the control's extent or repeated as tiles shifted by a
 * start point. The texture comes from a stored file name or from a handle passed in; sleeping
 * drops it and waking loads the stored name again. Scripts can change the image and scroll the
 * tiles, and a control with no usable image still draws an outline and its children.
 */
#include "gui/controls/guiBitmapCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiBitmapCtrl);

namespace
{
const EnumTable::Enums sFlipEnums[] = {
   {GFlip_None, "None"},
   {GFlip_X, "Flip X"},
   {GFlip_Y, "Flip Y"},
   {GFlip_X | GFlip_Y, "Flip Both"},
};
const EnumTable sFlipTable(4, sFlipEnums);

/// The non-negative remainder of 256.
S32 wrapByte(S32 value) { return ((value % 256) + 256) % 256; }
} // namespace

GuiBitmapCtrl::GuiBitmapCtrl() : mBitmapName(StringTable->insert("")), mStartPoint(0, 0) {}

bool GuiBitmapCtrl::setBitmapField(ConsoleObject* object, const char* data)
{
   static_cast<GuiBitmapCtrl*>(object)->setBitmap(data);
   return false;
}

void GuiBitmapCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addProtectedField("bitmap", TypeFilename, Offset(mBitmapName, GuiBitmapCtrl), &setBitmapField);
   addField("wrap", TypeBool, Offset(mWrap, GuiBitmapCtrl));
   addField("flip", TypeEnum, Offset(mFlip, GuiBitmapCtrl), 1, &sFlipTable);
   addField("spin", TypeF32, Offset(mSpin, GuiBitmapCtrl));
   endGroup("Misc");
}

void GuiBitmapCtrl::sizeToBitmap()
{
   mBounds.extent.set(S32(mTextureHandle.getWidth()), S32(mTextureHandle.getHeight()));
   // Old and new parent extents are the same, so the parent's size counts as unchanged while the
   // control's sizing rules are applied to its new extent.
   if (GuiControl* parent = getParent())
      parentResized(parent->getExtent(), parent->getExtent());
}

void GuiBitmapCtrl::setBitmap(const char* name, bool resize)
{
   mBitmapName = StringTable->insert(name ? name : "");
   if (*mBitmapName)
   {
      mTextureHandle = TextureHandle(mBitmapName, TexBitmap, true);
      if (resize && mTextureHandle)
         sizeToBitmap();
   }
   else
      mTextureHandle = TextureHandle();
   setUpdate();
}

// The stored file name is left alone, so a handle set here lasts only until the next sleep or
// wake; the wake then loads whatever the name says.
void GuiBitmapCtrl::setBitmapHandle(const TextureHandle& handle, bool resize)
{
   mTextureHandle = handle;
   if (resize && mTextureHandle)
      sizeToBitmap();
   setUpdate();
}

void GuiBitmapCtrl::setStartPoint(S32 x, S32 y)
{
   // With a 64 by 64 image, (240, 10) becomes (272, 42) and wraps to (16, 42). The image present
   // at the time of the call decides, so a later change of image does not adjust the point.
   if (mTextureHandle)
   {
      x += S32(mTextureHandle.getWidth() / 2);
      y += S32(mTextureHandle.getHeight() / 2);
   }
   mStartPoint.set(wrapByte(x), wrapByte(y));
}

bool GuiBitmapCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!isRegistered() || !mProfile)
      return true; // the wake callback deleted the control or its profile
   setActive(true);
   setBitmap(mBitmapName);
   return true;
}

void GuiBitmapCtrl::onSleep()
{
   mTextureHandle = TextureHandle();
   Parent::onSleep();
}

void GuiBitmapCtrl::afterInspectorApply()
{
   Parent::afterInspectorApply();
   // A tiled control keeps its 0 by 0 extent, as its size is not tied to that of the image.
   if (!mWrap && mBounds.extent.x == 0 && mBounds.extent.y == 0 && mTextureHandle)
      mBounds.extent.set(S32(mTextureHandle.getWidth()), S32(mTextureHandle.getHeight()));
}

void GuiBitmapCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const S32 w = S32(mTextureHandle.getWidth());
   const S32 h = S32(mTextureHandle.getHeight());
   // The size test also protects the divisions and remainders by w and h in the tiling below.
   const bool hasImage = mTextureHandle && w > 0 && h > 0;
   if (hasImage)
   {
      dglClearBitmapModulation();
      if (!mWrap)
         dglDrawBitmapStretch(mTextureHandle, RectI(offset, mBounds.extent), U32(mFlip), mSpin);
      else
      {
         // The extra tile makes up for the shift, which moves the first one up to w - 1 pixels to
         // the left. For a 100-pixel control, 64-pixel tiles and a start of 70, the shift is 6 and
         // tiles land at -6 and 58; the next, at 122, is past the end.
         const F32 columns = F32(mBounds.extent.x) / F32(w) + 1.0f;
         const F32 rows = F32(mBounds.extent.y) / F32(h) + 1.0f;
         const Point2I shift(mStartPoint.x % w, mStartPoint.y % h);
         // Only the tiles that reach the update rectangle: a huge control with a tiny image
         // costs no more than the screen it covers.
         const Point2I origin(offset.x - shift.x, offset.y - shift.y);
         const Point2I updateEnd = updateRect.point + updateRect.extent;
         // Tiles wholly before the update rectangle are skipped: with the origin at -6 and an
         // update starting at 80, 86 / 64 begins at column 1. The lower limit of 0 covers an
         // update that starts before the origin.
         const S32 firstColumn = getMax(0, (updateRect.point.x - origin.x) / w);
         const S32 firstRow = getMax(0, (updateRect.point.y - origin.y) / h);
         for (S32 r = firstRow; F32(r) < rows && origin.y + r * h < updateEnd.y; r++)
            for (S32 c = firstColumn; F32(c) < columns && origin.x + c * w < updateEnd.x; c++)
               dglDrawBitmapStretch(mTextureHandle, RectI(origin.x + c * w, origin.y + r * h, w, h), U32(mFlip),
                                    mSpin);
      }
   }
   GuiControlProfile* profile = mProfile;
   if (profile && (profile->mBorder || !hasImage))
      dglDrawRect(RectI(offset, mBounds.extent), profile->mBorderColor);
   renderChildren(offset, updateRect);
}

ConsoleMethod(GuiBitmapCtrl, setBitmap, void, 3, 3) { object->setBitmap(argv[2]); }

// For scripts, this control's value is its tiling start point, given as two integers, x and y.
ConsoleMethod(GuiBitmapCtrl, setValue, void, 4, 4)
{
   object->setStartPoint(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
}
