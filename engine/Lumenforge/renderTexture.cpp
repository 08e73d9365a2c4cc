// Render textures on frame buffer objects, and their manager.
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "dgl/dgl.h"
#include "math/mRect.h"
#include "platform/glApi.h"
#include "platform/glCapabilities.h"

Vector<RenderTexture*> RenderTextureManager::smTextures;
RenderTexture* RenderTextureManager::smTarget = nullptr;

namespace
{
U32 nextPowerOfTwo(U32 value)
{
   U32 power = 1;
   while (power < value && power < 0x80000000u)
      power <<= 1;
   return power;
}

GLenum depthFormat(U32 bits)
{
   switch (bits)
   {
   case 16: return GL_DEPTH_COMPONENT16;
   case 24: return GL_DEPTH_COMPONENT24;
   case 32: return GL_DEPTH_COMPONENT32;
   default: return 0;
   }
}
} // namespace

RenderTexture::RenderTexture(U32 width, U32 height, U32 colorBits, U32 depthBits)
   : mWidth(width), mHeight(height), mColorBits(colorBits), mDepthBits(depthBits)
{
   create();
}

RenderTexture::~RenderTexture()
{
   kill();
}

void RenderTexture::create()
{
   glGenFramebuffersEXT(1, &mFrameBuffer);
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFrameBuffer);
   const GLenum colorFormat = mColorBits == 16 ? GL_RGB5_A1 : (mColorBits == 32 ? GL_RGBA8 : 0);
   if (colorFormat)
   {
      glGenTextures(1, &mTexture);
      glBindTexture(GL_TEXTURE_2D, mTexture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GLint(colorFormat), GLsizei(mWidth), GLsizei(mHeight), 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, mTexture, 0);
      glBindTexture(GL_TEXTURE_2D, 0);
   }
   if (const GLenum format = depthFormat(mDepthBits))
   {
      glGenRenderbuffersEXT(1, &mDepthBuffer);
      glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mDepthBuffer);
      glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, format, GLsizei(mWidth), GLsizei(mHeight));
   }
   glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, mDepthBuffer);
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
   glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
   mValid = true;
}

void RenderTexture::bind(U32 unit) const
{
   if (gGLCaps.multitexture)
      glActiveTextureARB(GL_TEXTURE0_ARB + unit);
   glBindTexture(GL_TEXTURE_2D, mTexture);
}

void RenderTexture::beginRender()
{
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mFrameBuffer);
   if (mDepthBuffer)
      glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mDepthBuffer);
   ShaderKitRenderState::setTargetSize(Point2I(S32(mWidth), S32(mHeight)));
   dglSetViewport(RectI(0, 0, S32(mWidth), S32(mHeight)));
}

void RenderTexture::endRender()
{
   glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
   glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
   ShaderKitRenderState::setTargetSize(Point2I(0, 0));
}

void RenderTexture::kill()
{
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

void RenderTexture::resurrect()
{
   if (!mValid)
      create();
}

RenderTexture* RenderTextureManager::createTexture(U32 width, U32 height, U32 colorBits, U32 depthBits)
{
   if (!gGLCaps.framebufferObjects)
      return nullptr;
   RenderTexture* texture = new RenderTexture(nextPowerOfTwo(width), nextPowerOfTwo(height), colorBits, depthBits);
   smTextures.push_back(texture);
   return texture;
}

void RenderTextureManager::releaseTexture(RenderTexture* texture)
{
   const S32 index = smTextures.indexOf(texture);
   if (index < 0)
      return;
   // A target released while rendering goes on into the window.
   if (smTarget == texture)
      setRenderTarget(nullptr);
   smTextures.erase(U32(index));
   delete texture;
}

void RenderTextureManager::setRenderTarget(RenderTexture* target)
{
   if (smTarget)
      smTarget->endRender();
   smTarget = target;
   if (target)
      target->beginRender();
}

void RenderTextureManager::killTextures()
{
   for (RenderTexture* texture : smTextures)
      texture->kill();
}

void RenderTextureManager::resurrectTextures()
{
   for (RenderTexture* texture : smTextures)
      texture->resurrect();
}

void RenderTextureManager::destroy()
{
   setRenderTarget(nullptr);
   for (RenderTexture* texture : smTextures)
      delete texture;
   smTextures.clear();
}
