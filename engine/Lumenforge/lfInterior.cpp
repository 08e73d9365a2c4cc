#include "Lumenforge/lfInterior.h"

#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/vertexBufferObject.h"
#include "platform/glApi.h"
#include "platform/platform.h"

#include <cstdint>

LFInterior* LFInterior::initData()
{
   return new LFInterior;
}

LFInterior::~LFInterior()
{
   // The buffers leave the kit with their interior (a kit already shut down freed them).
   if (gVBOManager)
   {
      gVBOManager->releaseBuffer(mVertexBuffer);
      gVBOManager->releaseBuffer(mIndexBuffer);
   }
}

bool LFInterior::loadMaterials(MaterialList*, const char*)
{
   mHasMaterials = false;
   return false;
}

bool LFInterior::buildVertexData(const Vertex* vertices, U32 count)
{
   const U32 bytes = count * U32(sizeof(Vertex));
   mVertexCount = count;
   mClientVertices.clear();
   if (mVertexBuffer && mVertexBuffer->getSize() == bytes && mVertexBuffer->setData(bytes, 0, vertices))
      return true;
   if (gVBOManager)
   {
      gVBOManager->releaseBuffer(mVertexBuffer);
      gVBOManager->releaseBuffer(mIndexBuffer);
      mVertexBuffer = gVBOManager->createVertexBuffer(bytes, VertexBufferObject::StaticDraw, vertices);
      mIndexBuffer = mVertexBuffer ? gVBOManager->createIndexBuffer(IndexBufferSize * U32(sizeof(U16)),
                                                                    VertexBufferObject::StreamDraw, nullptr)
                                   : nullptr;
      if (mVertexBuffer)
         return true;
   }
   mVertexBuffer = mIndexBuffer = nullptr;
   mClientVertices.setSize(count);
   Platform::memcpy(mClientVertices.address(), vertices, size_t(count) * sizeof(Vertex));
   return false;
}

bool LFInterior::isEnabled() const
{
   return mHasMaterials && !ShaderKitRenderState::isReflectionActive();
}

namespace
{
/// A byte offset into the bound buffer or the client copy, as the GL array pointers take it.
const void* arrayAt(const U8* base, uintptr_t bytes)
{
   return base ? static_cast<const void*>(base + bytes) : reinterpret_cast<const void*>(bytes);
}
} // namespace

bool LFInterior::beginRender()
{
   if (!mVertexCount)
      return false;
   const U8* base = getArrayBase();
   if (gVBOManager)
   {
      gVBOManager->bindVertexBuffer(base ? nullptr : mVertexBuffer);
      gVBOManager->bindIndexBuffer(base ? nullptr : mIndexBuffer);
   }
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, sizeof(Vertex), arrayAt(base, 16));
   glClientActiveTextureARB(GL_TEXTURE0_ARB);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), arrayAt(base, 0));
   glClientActiveTextureARB(GL_TEXTURE1_ARB);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), arrayAt(base, 8));
   glClientActiveTextureARB(GL_TEXTURE0_ARB);
   return true;
}

void LFInterior::bindMaterial(U32)
{
}

bool LFInterior::endRender()
{
   glClientActiveTextureARB(GL_TEXTURE1_ARB);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glClientActiveTextureARB(GL_TEXTURE0_ARB);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   if (gVBOManager)
   {
      gVBOManager->bindVertexBuffer(nullptr);
      gVBOManager->bindIndexBuffer(nullptr);
   }
   return false;
}
