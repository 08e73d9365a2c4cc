// Render textures on frame buffer objects, and their manager.
#include "Lumenforge/renderTexture.h"

#include "Lumenforge/shaderKit.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "math/mRect.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include "platform/platformWindow.h"

// Creates off-screen colour and depth targets, switches rendering between them and the window, and
// carries them across a loss of the GL context. The manager owns each texture through its list and
// tracks the one being drawn into; setRenderTarget pairs beginRender with endRender. For a device
// change killTextures runs while the old context is current and resurrectTextures once the new one
// is, each texture rebuilding itself from its kept size and format. GL calls need a current
// context throughout.
RenderTextureManager* gRenderTextureManager = nullptr;

namespace
{
/// The side of the driver check's texture.
const S32 CheckSide = 128;

GLenum colorFormat(S32 bits)
{
   // Zero stands for no buffer, and create tests for it before making the texture.
   switch (bits)
   {
   case 16: return GL_RGB5_A1;
   case 32: return GL_RGBA8;
   default: return 0;
   }
}

GLenum depthFormat(S32 bits)
{
   switch (bits)
   {
   case 16: return GL_DEPTH_COMPONENT16;
   case 24: return GL_DEPTH_COMPONENT24;
   case 32: return GL_DEPTH_COMPONENT32;
   default: return 0;
   }
}

GLint boundFrameBuffer()
{
   GLint frameBuffer = 0;
   glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &frameBuffer);
   return frameBuffer;
}
} // namespace

FBORenderTexture::~FBORenderTexture()
{
   kill();
}

void FBORenderTexture::create(U32 width, U32 height, const RenderTextureFormat& format)
{
   // Objects from an earlier create are deleted first, as their names would be overwritten below.
   // After a kill this does nothing.
   kill();
   // A texture made while another one is the target leaves that target bound.
   const GLint previous = boundFrameBuffer();
   glGenFramebuffersEXT(1, &mFrameBuffer);
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFrameBuffer);

   const GLenum color = colorFormat(format.colorBits);
   mMipmapped = false;
   if (color)
   {
      glGenTextures(1, &mTexture);
      glBindTexture(GL_TEXTURE_2D, mTexture);
      // The GL default minifying filter expects mipmaps, so a texture without them would be
      // incomplete and could not be sampled.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, format.mipmap ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GLint(color), GLsizei(width), GLsizei(height), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   nullptr);
      if (format.mipmap)
      {
         // Generating once now gives the lower levels storage, so the texture is complete before
         // its first render.
         glGenerateMipmapEXT(GL_TEXTURE_2D);
         mMipmapped = true;
      }
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, mTexture, 0);
      glBindTexture(GL_TEXTURE_2D, 0);
   }

   const GLenum depth = depthFormat(format.depthBits);
   if (depth)
   {
      glGenRenderbuffersEXT(1, &mDepthBuffer);
      glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mDepthBuffer);
      glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, depth, GLsizei(width), GLsizei(height));
   }
   // Without a depth format mDepthBuffer is 0, which attaches nothing.
   glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, mDepthBuffer);
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(previous));
   glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);

   mFormat = format;
   mHasDepth = depth != 0;
   mWidth = width;
   mHeight = height;
   mValid = true;
}

void FBORenderTexture::beginRender()
{
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFrameBuffer);
   if (mDepthBuffer)
      glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mDepthBuffer);
   dglSetViewport(RectI(0, 0, S32(mWidth), S32(mHeight)));
   // This call comes last, so the GL viewport covers the whole texture whatever dglSetViewport
   // worked out.
   glViewport(0, 0, GLsizei(mWidth), GLsizei(mHeight));
}

void FBORenderTexture::endRender()
{
   // Rendering changed level 0 only; the smaller levels would still show the previous picture. The
   // viewport is not restored here, so the caller sets the one it needs next.
   if (mMipmapped)
   {
      glBindTexture(GL_TEXTURE_2D, mTexture);
      glGenerateMipmapEXT(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, 0);
   }
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
   glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
}

void FBORenderTexture::bind(U32 unit) const
{
   if (gGLCaps.multitexture)
      glActiveTextureARB(GL_TEXTURE0_ARB + unit);
   glBindTexture(GL_TEXTURE_2D, mTexture);
}

GBitmap* FBORenderTexture::toBitmap() const
{
   if (!mTexture)
      return nullptr;
   // RGBA takes four bytes a pixel: a 128 x 128 texture has rows of 512 bytes and needs 65536 in
   // all.
   const size_t rowBytes = size_t(mWidth) * 4;
   const size_t bytes = rowBytes * size_t(mHeight);
   U8* pixels = static_cast<U8*>(Memory::malloc(bytes));
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glBindTexture(GL_TEXTURE_2D, mTexture);
   glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
   glBindTexture(GL_TEXTURE_2D, 0);
   GBitmap* bitmap = new GBitmap(mWidth, mHeight, false, GBitmap::RGBA);
   // Copying row by row through getAddress leaves the placement of rows to the bitmap.
   for (U32 row = 0; row < mHeight; row++)
      Platform::memcpy(bitmap->getAddress(0, S32(row)), pixels + rowBytes * row, rowBytes);
   Memory::free(pixels);
   return bitmap;
}

void FBORenderTexture::copyFromFrameBuffer()
{
   const Point2I window = Platform::getWindowSize();
   // Each side is the smaller of window and texture: a 1280 x 720 window and a 1024 x 1024 texture
   // copy 1024 x 720, and the rest of the texture keeps its contents. A window with no area copies
   // nothing.
   const GLsizei width = window.x < S32(mWidth) ? window.x : GLsizei(mWidth);
   const GLsizei height = window.y < S32(mHeight) ? window.y : GLsizei(mHeight);
   if (!mTexture || width <= 0 || height <= 0)
      return;
   // The window's back buffer, whatever target is bound; the frame is read before its swap.
   const GLint previous = boundFrameBuffer();
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
   // The read buffer is state of the bound frame buffer, and GL_BACK is valid only for the
   // window's, so the binding comes first.
   glReadBuffer(GL_BACK);
   glBindTexture(GL_TEXTURE_2D, mTexture);
   glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
   glBindTexture(GL_TEXTURE_2D, 0);
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(previous));
}

void FBORenderTexture::kill()
{
   // The flag makes a repeated kill harmless: the destructor of a texture already dropped by
   // killTextures makes no GL calls.
   if (!mValid)
      return;
   glDeleteFramebuffersEXT(1, &mFrameBuffer);
   if (mDepthBuffer)
      glDeleteRenderbuffersEXT(1, &mDepthBuffer);
   if (mTexture)
      glDeleteTextures(1, &mTexture);
   mFrameBuffer = mDepthBuffer = mTexture = 0;
   mValid = false;
}

void RenderTextureManager::create()
{
   if (gRenderTextureManager)
      return;
   gRenderTextureManager = new RenderTextureManager;
   gRenderTextureManager->checkDriver();
}

void RenderTextureManager::destroy()
{
   delete gRenderTextureManager;
   gRenderTextureManager = nullptr;
}

RenderTextureManager::~RenderTextureManager()
{
   // Ending the target calls into the texture, so it happens before the textures are deleted.
   setRenderTarget(nullptr);
   for (RenderTexture* texture : mTextures)
   {
      ShaderKitRenderState::forgetTexture(texture);
      delete texture;
   }
   mTextures.clear();
}

void RenderTextureManager::checkDriver()
{
   RenderTextureFormat requested;
   requested.colorBits = 32;
   // The further integers stay 0, so chooseFormat does not mark this request unsupported. Where
   // createTexture answers null, the check is passed over.
   requested.request = 1;
   RenderTextureFormat format;
   chooseFormat(requested, format);
   if (RenderTexture* texture = createTexture(CheckSide, CheckSide, format))
   {
      delete texture->toBitmap();
      releaseTexture(texture);
   }
}

void RenderTextureManager::chooseFormat(const RenderTextureFormat& requested, RenderTextureFormat& result) const
{
   result = RenderTextureFormat();
   result.colorBits = requested.colorBits;
   result.depthBits = requested.depthBits;
   result.mipmap = requested.mipmap;
   // The third integer alone does not count: extras of 0, 0, 5 leave the format supported and come
   // back as 0, 0, 0.
   if (requested.request && (requested.extra[0] != 0 || requested.extra[1] != 0))
   {
      result.unsupported = 1;
      for (U32 i = 0; i < 3; i++)
         result.extra[i] = requested.extra[i];
   }
}

U32 RenderTextureManager::textureSide(S32 side)
{
   GLint maximum = 0;
   if (hasCurrentGLContext())
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximum);
   // With no known maximum the limit is 2 to the power 30, which stops the doubling before it
   // overflows 32 bits.
   const U32 limit = maximum > 0 ? U32(maximum) : 1u << 30;
   U32 power = 1;
   // The sides are compared as 64-bit signed numbers, so zero or a negative side gives 1. A side
   // of 600 becomes 1024, 128 stays 128, and 5000 under a maximum of 4096 becomes 4096.
   while (S64(power) < S64(side) && power < limit)
      power <<= 1;
   return power < limit ? power : limit;
}

RenderTexture* RenderTextureManager::createTexture(S32 width, S32 height, const RenderTextureFormat& format)
{
   if (format.unsupported || !gGLCaps.framebufferObjects || !hasCurrentGLContext())
      return nullptr;
   RenderTexture* texture = new FBORenderTexture;
   texture->create(textureSide(width), textureSide(height), format);
   mTextures.push_back(texture);
   return texture;
}

void RenderTextureManager::releaseTexture(RenderTexture* texture)
{
   const S32 index = mTextures.indexOf(texture);
   // The pointer is only compared with the list until it is found there, so null or a foreign
   // texture is ignored.
   if (index < 0)
      return;
   if (mTarget == texture)
      setRenderTarget(nullptr);
   ShaderKitRenderState::forgetTexture(texture);
   mTextures.erase(U32(index));
   delete texture;
}

void RenderTextureManager::setRenderTarget(RenderTexture* target)
{
   // The old target ends first because endRender binds the window's frame buffer; in the other
   // order it would undo the new target's binding. Setting the same target again ends and restarts
   // it.
   if (mTarget)
      mTarget->endRender();
   mTarget = target;
   if (target)
      target->beginRender();
}

void RenderTextureManager::killTextures()
{
   // The target is not remembered: after resurrectTextures rendering goes to the window until a
   // caller sets a target again.
   setRenderTarget(nullptr);
   for (RenderTexture* texture : mTextures)
      texture->kill();
}

void RenderTextureManager::resurrectTextures()
{
   for (RenderTexture* texture : mTextures)
      texture->resurrect();
}
