// GuiChunkedBitmapCtrl: a full-screen sized image (loading screens, backgrounds) shown through a
// chunked texture, since such images are larger than one texture should be. The image is
// stretched over the control or tiled at its own size; it is loaded on wake and let go on sleep,
// so a control that is not shown holds no texture memory.
#pragma once

#include "dgl/gChunkedTexManager.h"
#include "gui/core/guiControl.h"

class GuiChunkedBitmapCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiChunkedBitmapCtrl();
   DECLARE_CONOBJECT(GuiChunkedBitmapCtrl);
   static void registerFields();

   /// Stores the name; an awake control sleeps and wakes around it to load the new image.
   void setBitmap(const char* name);
   const ChunkedTextureHandle& getTexture() const { return mTexHandle; }

   bool onWake() override;
   void onSleep() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   /// Draws the whole image stretched into the rectangle, tile by tile.
   void renderRegion(const Point2I& position, const Point2I& size);

private:
   StringTableEntry mBitmapName;
   bool mUseVariable = false;
   bool mTile = false;
   ChunkedTextureHandle mTexHandle;
};
