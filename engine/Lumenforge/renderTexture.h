// Render textures: off-screen render targets whose colour buffer is a GL texture that later
// passes sample (the water reflection first of all). Each is a frame buffer object with a
// colour texture and, when asked, a depth render buffer. The manager makes every render
// texture and owns it, keeps them in one list so that all can be dropped before the GL context
// goes and made again in the new one, and keeps the current render target: the window while
// it is null. The drawing layer's viewport arithmetic follows the target's size.
//
// Textures are made only once a GL context with frame buffer objects exists; without one the
// manager makes none and every caller goes on without an off-screen target.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class RenderTexture
{
public:
   RenderTexture(U32 width, U32 height, U32 colorBits, U32 depthBits);
   ~RenderTexture();
   RenderTexture(const RenderTexture&) = delete;
   RenderTexture& operator=(const RenderTexture&) = delete;

   U32 getWidth() const { return mWidth; }
   U32 getHeight() const { return mHeight; }
   bool isValid() const { return mValid; }
   /// The GL name of the colour texture (0 without one).
   U32 getTextureName() const { return mTexture; }
   /// Binds the colour texture to texture unit 0 + unit (the active unit stays changed).
   void bind(U32 unit) const;

   /// Directs rendering into the texture: its frame buffer, and a viewport over all of it.
   void beginRender();
   /// Back to the window's frame buffer.
   void endRender();
   /// Deletes the GL objects and keeps the size and format.
   void kill();
   /// Makes the GL objects again (new names, undefined contents).
   void resurrect();

private:
   void create();

   U32 mWidth, mHeight;
   U32 mColorBits; // 16 or 32 make a colour texture, anything else none
   U32 mDepthBits; // 16, 24 or 32 make a depth buffer, anything else none
   U32 mTexture = 0, mFrameBuffer = 0, mDepthBuffer = 0;
   bool mValid = false;
};

class RenderTextureManager
{
public:
   /// A texture of the size raised to powers of two; null without frame buffer objects.
   static RenderTexture* createTexture(U32 width, U32 height, U32 colorBits, U32 depthBits);
   /// Deletes a texture of the list; anything else is left alone.
   static void releaseTexture(RenderTexture* texture);
   /// Ends rendering into the current target and begins the new one (null: the window).
   static void setRenderTarget(RenderTexture* target);
   static RenderTexture* getRenderTarget() { return smTarget; }
   static void killTextures();
   static void resurrectTextures();
   /// Deletes every texture (shutdown).
   static void destroy();

private:
   static Vector<RenderTexture*> smTextures;
   static RenderTexture* smTarget;
};
