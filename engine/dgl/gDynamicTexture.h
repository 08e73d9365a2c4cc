// A texture filled by copying a rectangle of the back buffer after rendering, for screen effects
// (the effect canvas, the vector-field control). Its texture is an anonymous, clamped
// TexBitmapKeep RGBA texture that grows only when a larger rectangle is asked for; the texture
// manager's flush and resurrect events make it drop and re-make the texture at the same size.
#pragma once

#include "dgl/gTexManager.h"
#include "math/mPoint.h"
#include "math/mRect.h"

class DynamicTexture
{
public:
   DynamicTexture();
   ~DynamicTexture();
   DynamicTexture(const DynamicTexture&) = delete;
   DynamicTexture& operator=(const DynamicTexture&) = delete;

   /// A counted copy of the current texture's handle (empty before the first rectangle).
   TextureHandle getTextureHandle() const;
   /// The screen rectangle to copy, y from the top of the window. Also sets the chained texture's.
   void setUpdateRect(const RectI& rect);
   /// Copies the rectangle from the back buffer into level 0 of the texture.
   void update();

   /// A texture that follows every rectangle change of this one; owned from now on.
   void setChainedTexture(DynamicTexture* chained);
   DynamicTexture* getChainedTexture() const { return mChained; }

   /// The copied rectangle in GL window coordinates (y from the bottom).
   const RectI& getUpdateRect() const { return mUpdateRect; }
   /// Texture coordinates where the copied picture ends.
   const Point2F& getTexCoordExtent() const { return mTexCoordExtent; }
   bool hasUpdateRect() const { return mHasUpdateRect; }

private:
   static void onTextureEvent(U32 code, void* self);
   /// A new texture of that size in place of the current one.
   void makeTexture(U32 width, U32 height);
   void releaseTexture();

   TextureHandle* mTextureHandle = nullptr;
   U32 mWidth = 0; ///< sides of the bitmap the current texture was made from
   U32 mHeight = 0;
   U32 mEventKey;
   RectI mUpdateRect = RectI(0, 0, 0, 0);
   Point2F mTexCoordExtent = Point2F(0.0f, 0.0f);
   bool mHasUpdateRect = false;
   DynamicTexture* mChained = nullptr;
};
