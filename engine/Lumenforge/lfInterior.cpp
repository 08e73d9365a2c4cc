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
   delete mVertexBuffer;
   delete mIndexBuffer;
}

bool LFInterior::loadMaterials(MaterialList*, const char*)
{
   mHasMaterials = false;
   return false;
}

bool LFInterior::buildVertexData(const Vertex* vertices, U32 count)
{
   delete mVertexBuffer;
   delete mIndexBuffer;
   mVertexBuffer = new VertexBufferObject(VertexBufferObject::VertexData, count * U32(sizeof(Vertex)));
   mIndexBuffer = new VertexBufferObject(VertexBufferObject::IndexData, IndexBufferSize * U32(sizeof(U16)));
   mClientVertices.clear();
   mVertexCount = count;
   void* data = mVertexBuffer->map();
   if (data)
   {
      Platform::memcpy(data, vertices, size_t(count) * sizeof(Vertex));
      if (mVertexBuffer->unmap())
         return true;
   }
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
   VBOManager::bindVertexBuffer(base ? nullptr : mVertexBuffer);
   VBOManager::bindIndexBuffer(base ? nullptr : mIndexBuffer);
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
   VBOManager::bindVertexBuffer(nullptr);
   VBOManager::bindIndexBuffer(nullptr);
   return false;
}
