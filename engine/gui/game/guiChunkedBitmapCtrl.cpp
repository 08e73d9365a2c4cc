/*
 * Loads an image in tiles on wake and draws those tiles scaled into one rectangle or repeated
 * across the control. onWake picks the name and fills the texture handle, onRender reads that
 * handle, and onSleep empties it. setBitmap reuses the same sleep and wake pair to swap images.
 */
#include "gui/game/guiChunkedBitmapCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"

IMPLEMENT_CONOBJECT(GuiChunkedBitmapCtrl);

GuiChunkedBitmapCtrl::GuiChunkedBitmapCtrl() : mBitmapName(StringTable->insert("")) {}

void GuiChunkedBitmapCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("bitmap", TypeFilename, Offset(mBitmapName, GuiChunkedBitmapCtrl));
   addField("useVariable", TypeBool, Offset(mUseVariable, GuiChunkedBitmapCtrl));
   addField("tile", TypeBool, Offset(mTile, GuiChunkedBitmapCtrl));
   endGroup("Misc");
}

void GuiChunkedBitmapCtrl::setBitmap(const char* name)
{
   // Read before onSleep so that both halves of the reload agree. A sleeping control just stores
   // the name and loads it on its next wake.
   const bool awake = isAwake();
   if (awake)
      onSleep();
   mBitmapName = StringTable->insert(name ? name : "");
   if (awake)
      onWake();
   setUpdate();
}

bool GuiChunkedBitmapCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // The variable is read only here, so a change to it while awake shows after the next wake. An
   // empty name leaves a null handle, and onRender then falls back to the parent's drawing.
   const char* name = mUseVariable ? getVariable() : mBitmapName;
   mTexHandle = name && *name ? ChunkedTextureHandle(name) : ChunkedTextureHandle();
   return true;
}

void GuiChunkedBitmapCtrl::onSleep()
{
   mTexHandle = ChunkedTextureHandle();
   Parent::onSleep();
}

void GuiChunkedBitmapCtrl::renderRegion(const Point2I& position, const Point2I& size)
{
   const U32 columns = mTexHandle.getTextureCountWidth();
   const U32 rows = mTexHandle.getTextureCountHeight();
   const U32 width = mTexHandle.getWidth();
   const U32 height = mTexHandle.getHeight();
   // Guards the two divisions below.
   if (width == 0 || height == 0)
      return;
   dglClearBitmapModulation();
   // Scale from image to region: an 800 wide image in a 400 wide region gives 0.5, so a tile that
   // starts at 256 in the image is drawn 128 from the left.
   const F32 sx = F32(size.x) / F32(width);
   const F32 sy = F32(size.y) / F32(height);
   const F32 tile = F32(ChunkedTextureObject::TileSize);
   for (U32 j = 0; j < rows; j++)
      for (U32 i = 0; i < columns; i++)
      {
         const TextureHandle texture = mTexHandle.getSubTexture(i, j);
         if (!texture)
            continue;
         // The last column and row end exactly at the region's edge, whatever the rounding.
         const S32 x0 = S32(F32(position.x) + sx * tile * F32(i));
         const S32 y0 = S32(F32(position.y) + sy * tile * F32(j));
         const S32 x1 = i + 1 == columns ? position.x + size.x
                                         : S32(F32(position.x) + sx * (tile * F32(i) + F32(texture.getWidth())));
         const S32 y1 = j + 1 == rows ? position.y + size.y
                                      : S32(F32(position.y) + sy * (tile * F32(j) + F32(texture.getHeight())));
         dglDrawBitmapStretch(texture, RectI(x0, y0, x1 - x0, y1 - y0));
      }
}

void GuiChunkedBitmapCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (mTexHandle.isNull())
   {
      Parent::onRender(offset, updateRect);
      return;
   }
   if (mTile)
   {
      const Point2I imageSize(S32(mTexHandle.getWidth()), S32(mTexHandle.getHeight()));
      // Steps by the image's own size. A control 300 wide with a 128 wide image draws at 0, 128
      // and 256, the last copy reaching past the edge.
      for (S32 y = 0; y < mBounds.extent.y; y += imageSize.y)
         for (S32 x = 0; x < mBounds.extent.x; x += imageSize.x)
            renderRegion(offset + Point2I(x, y), imageSize);
   }
   else
      renderRegion(offset, mBounds.extent);
   // Children are drawn last so that they appear over the image.
   renderChildren(offset, updateRect);
}

ConsoleMethod(GuiChunkedBitmapCtrl, setBitmap, void, 3, 3) { object->setBitmap(argv[2]); }
