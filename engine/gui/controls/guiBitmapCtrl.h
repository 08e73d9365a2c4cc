// GuiBitmapCtrl: one image from a file, stretched over the control or tiled at its own size
// from a scrolling start point (0 .. 255 on each axis). Without an image it outlines itself in
// the profile's border colour.
#pragma once

#include "dgl/gTexManager.h"
#include "gui/core/guiControl.h"

class GuiBitmapCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiBitmapCtrl();
   DECLARE_CONOBJECT(GuiBitmapCtrl);
   static void registerFields();

   /// Loads the named image (an empty name releases it); with resize the control takes the
   /// image's size and re-applies its sizing rules.
   void setBitmap(const char* name, bool resize = false);
   void setBitmapHandle(const TextureHandle& handle, bool resize = false);
   /// The tiling start point: with an image half its size is added; each axis wraps into 0 .. 255.
   void setStartPoint(S32 x, S32 y);
   const Point2I& getStartPoint() const { return mStartPoint; }
   const TextureHandle& getTexture() const { return mTextureHandle; }

   bool onWake() override;
   void onSleep() override;
   void afterInspectorApply() override;
   void onRender(Point2I offset, const RectI& updateRect) override;

private:
   static bool setBitmapField(ConsoleObject* object, const char* data);
   /// Takes the image's size and re-places the control under its parent.
   void sizeToBitmap();

   StringTableEntry mBitmapName;
   bool mWrap = false;
   S32 mFlip = 0;
   F32 mSpin = 0.0f;
   TextureHandle mTextureHandle;
   Point2I mStartPoint;
};
