// Render textures: off-screen render targets whose colour buffer is a GL texture that later
// passes sample (the water reflection, the screen copy, the bloom pass's chain, the map
// generator of interior materials). FBORenderTexture, on the frame-buffer-object extension, is
// the only kind: a colour texture (16 or 32 bits) and, when asked, a depth render buffer (16,
// 24 or 32 bits); other bit counts leave that buffer out.
//
// The manager (gRenderTextureManager, one of the kit's singletons) makes every render texture
// and owns it, keeps them in one list so that all can be dropped before the GL context goes and
// made again in the new one (same sizes and format, new names, undefined contents), and keeps
// the current render target: the window while it is null. The drawing layer's viewport
// arithmetic follows the target's size (ShaderKitRenderState::getTargetSize).
//
// Sizes are raised to powers of two and clamped to GL_MAX_TEXTURE_SIZE. Without frame buffer
// objects (or without a GL context) the manager makes none: every creation answers null and
// callers go on without an off-screen target.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class GBitmap;

/// How a render texture is made; passed by value.
struct RenderTextureFormat
{
   S32 colorBits = 32;           ///< 16 or 32 make a colour texture, any other value none
   S32 depthBits = 0;            ///< 16, 24 or 32 make a depth buffer, any other value none
   S32 extra[3] = {0, 0, 0};     ///< kept and given back on resurrect; the frame-buffer kind ignores them
   U8 request = 0;               ///< the caller asks for the further integers to be honoured
   U8 unsupported = 0;           ///< set by chooseFormat only: no texture is made of it
   U8 mipmap = 0;                ///< the colour texture has mipmaps, rebuilt after each render
};

class RenderTexture
{
public:
   virtual ~RenderTexture() = default;
   RenderTexture(const RenderTexture&) = delete;
   RenderTexture& operator=(const RenderTexture&) = delete;

   /// Makes the GPU objects for the size and format and keeps both.
   virtual void create(U32 width, U32 height, const RenderTextureFormat& format) = 0;
   /// Directs rendering into the texture, with a viewport over all of it.
   virtual void beginRender() = 0;
   /// Back to the window's frame buffer (mipmaps rebuilt first when the texture has them).
   virtual void endRender() = 0;
   /// Binds the colour texture to texture unit 0 + unit (the active unit stays changed).
   virtual void bind(U32 unit) const = 0;
   /// Level 0 read back as a new RGBA bitmap of the texture's size, rows in GL order (the
   /// first row the texture's bottom one); the caller owns it. Null without a colour texture.
   virtual GBitmap* toBitmap() const = 0;
   /// Copies the window's back buffer (before the swap), from its lower left corner and at its
   /// client size, into level 0.
   virtual void copyFromFrameBuffer() = 0;
   /// Deletes the GPU objects and keeps the size and format.
   virtual void kill() = 0;
   /// create again with the kept size and format.
   void resurrect() { create(mWidth, mHeight, mFormat); }

   bool isValid() const { return mValid; }
   bool isMipmapped() const { return mMipmapped; }
   bool hasDepth() const { return mHasDepth; }
   U32 getWidth() const { return mWidth; }
   U32 getHeight() const { return mHeight; }
   /// The GL name of the colour texture (0 without one).
   U32 getTextureName() const { return mTexture; }
   const RenderTextureFormat& getFormat() const { return mFormat; }

protected:
   RenderTexture() = default;

   bool mValid = false;
   bool mMipmapped = false;
   U32 mTexture = 0;
   U32 mWidth = 0;
   U32 mHeight = 0;
   bool mHasDepth = false;
   RenderTextureFormat mFormat;
};

class FBORenderTexture : public RenderTexture
{
public:
   FBORenderTexture() = default;
   ~FBORenderTexture() override;

   void create(U32 width, U32 height, const RenderTextureFormat& format) override;
   void beginRender() override;
   void endRender() override;
   void bind(U32 unit) const override;
   GBitmap* toBitmap() const override;
   void copyFromFrameBuffer() override;
   void kill() override;

   U32 getFrameBuffer() const { return mFrameBuffer; }
   U32 getDepthBuffer() const { return mDepthBuffer; }

private:
   U32 mFrameBuffer = 0;
   U32 mDepthBuffer = 0;
};

class RenderTextureManager
{
public:
   /// Makes gRenderTextureManager and checks the driver once with a 128 x 128 texture made,
   /// read back and released.
   static void create();
   /// Deletes every render texture and the manager.
   static void destroy();

   /// The requested colour bits, depth bits and mipmap flag; a request that asks for the first
   /// or second further integer is marked unsupported and keeps all three, otherwise they are 0.
   void chooseFormat(const RenderTextureFormat& requested, RenderTextureFormat& result) const;
   /// A texture of the size raised to powers of two (and clamped to the driver's maximum); null
   /// for an unsupported format, without frame buffer objects or without a GL context.
   RenderTexture* createTexture(S32 width, S32 height, const RenderTextureFormat& format);
   /// Deletes a texture of the list (switching to the window first when it is the current
   /// target); anything else is left alone.
   void releaseTexture(RenderTexture* texture);
   /// Ends rendering into the current target and begins the new one (null: the window).
   void setRenderTarget(RenderTexture* target);
   RenderTexture* getRenderTarget() const { return mTarget; }
   /// Device change: the window becomes the target, then every texture drops its GPU objects.
   void killTextures();
   void resurrectTextures();
   U32 getTextureCount() const { return mTextures.size(); }

   /// The side a texture of that requested side gets: the next power of two, at least 1, at
   /// most GL_MAX_TEXTURE_SIZE.
   static U32 textureSide(S32 side);

private:
   RenderTextureManager() = default;
   ~RenderTextureManager();
   RenderTextureManager(const RenderTextureManager&) = delete;
   RenderTextureManager& operator=(const RenderTextureManager&) = delete;

   void checkDriver();

   RenderTexture* mTarget = nullptr;
   Vector<RenderTexture*> mTextures;
};

extern RenderTextureManager* gRenderTextureManager;
