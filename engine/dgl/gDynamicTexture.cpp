/*
 * Keeps a texture that receives a rectangle of the back buffer. setUpdateRect must come first: it
 * makes or resizes the texture, converts the rectangle to GL coordinates and passes it down the
 * chain; update then copies the pixels for this texture alone. The texture manager's events drop
 * the texture on a flush and make it again from the remembered size on a resurrect.
 */
#include "dgl/gDynamicTexture.h"

#include "dgl/gBitmap.h"
#include "platform/glApi.h"
#include "platform/platformWindow.h"

// The callback holds this object's address, so the destructor unregisters it before anything is
// torn down.
DynamicTexture::DynamicTexture() : mEventKey(TextureManager::registerEventCallback(onTextureEvent, this)) {}

DynamicTexture::~DynamicTexture()
{
   TextureManager::unregisterEventCallback(mEventKey);
   releaseTexture();
   delete mChained;
}

TextureHandle DynamicTexture::getTextureHandle() const
{
   return mTextureHandle ? *mTextureHandle : TextureHandle();
}

void DynamicTexture::releaseTexture()
{
   delete mTextureHandle;
   mTextureHandle = nullptr;
}

void DynamicTexture::makeTexture(U32 width, U32 height)
{
   releaseTexture();
   // A bitmap has at least one pixel a side.
   width = width ? width : 1;
   height = height ? height : 1;
   mTextureHandle = new TextureHandle(nullptr, new GBitmap(width, height, false, GBitmap::RGBA), TexBitmapKeep, true);
   mWidth = width;
   mHeight = height;
}

void DynamicTexture::setChainedTexture(DynamicTexture* chained)
{
   if (chained == mChained)
      return;
   // Deleting a chained texture deletes its own chained one too, so the chain must not loop back.
   delete mChained;
   mChained = chained;
}

void DynamicTexture::setUpdateRect(const RectI& rect)
{
   const U32 width = rect.extent.x > 0 ? U32(rect.extent.x) : 0;
   const U32 height = rect.extent.y > 0 ? U32(rect.extent.y) : 0;
   mHasUpdateRect = true;
   if (!mTextureHandle)
      makeTexture(width, height);
   // The chained texture gets the rectangle as given, from the top of the window, because it does
   // its own flip.
   if (mChained)
      mChained->setUpdateRect(rect);

   const S32 windowHeight = Platform::getWindowSize().y;
   // GL counts y from the bottom: in a window 600 high, a rectangle at y 100 and 200 high starts
   // at 600 - 200 - 100 = 300.
   const RectI glRect(rect.point.x, windowHeight - rect.extent.y - rect.point.y, rect.extent.x, rect.extent.y);
   if (glRect.extent != mUpdateRect.extent)
   {
      mUpdateRect = glRect;
      TextureObject* texture = mTextureHandle->getObject();
      // An uploaded texture that is large enough is reused by changing the recorded picture size;
      // otherwise a new one is made.
      if (texture && texture->downloadedWidth >= width && texture->downloadedHeight >= height)
      {
         texture->bitmapWidth = width;
         texture->bitmapHeight = height;
      }
      else
         makeTexture(width, height);
   }
   else
      mUpdateRect.point = glRect.point;

   // Fetched again, since makeTexture may have replaced the object. A picture 640 wide in a
   // texture 1024 wide ends at 0.625.
   const TextureObject* texture = mTextureHandle->getObject();
   if (texture)
      mTexCoordExtent.set(F32(rect.extent.x) / F32(texture->texWidth), F32(rect.extent.y) / F32(texture->texHeight));
}

void DynamicTexture::update()
{
   if (!mHasUpdateRect || !mTextureHandle || !mUpdateRect.isValidRect() || !TextureManager::uploadsAllowed())
      return;
   const U32 name = mTextureHandle->getGLName();
   if (!name)
      return;
   // glCopyTexSubImage2D reads from the buffer selected here.
   glReadBuffer(GL_BACK);
   glBindTexture(GL_TEXTURE_2D, name);
   glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, mUpdateRect.point.x, mUpdateRect.point.y, mUpdateRect.extent.x,
                       mUpdateRect.extent.y);
}

void DynamicTexture::onTextureEvent(U32 code, void* self)
{
   DynamicTexture* texture = static_cast<DynamicTexture*>(self);
   if (code == TextureManager::EventFlush)
      texture->releaseTexture();
   else if (code == TextureManager::EventResurrect && texture->mWidth && texture->mHeight)
      texture->makeTexture(texture->mWidth, texture->mHeight);
}
