#include "Lumenforge/vertexBufferObject.h"

#include "platform/glApi.h"

VertexBufferObject::VertexBufferObject(Kind kind, U32 size) : mKind(kind), mSize(size) {}

VertexBufferObject::~VertexBufferObject()
{
   if (mName)
      glDeleteBuffersARB(1, &mName);
}

U32 VertexBufferObject::getGLTarget() const
{
   return mKind == VertexData ? GL_ARRAY_BUFFER_ARB : GL_ELEMENT_ARRAY_BUFFER_ARB;
}

void* VertexBufferObject::map()
{
   if (!gGLCaps.vertexBufferObjects || mMapped)
      return nullptr;
   if (!mName)
      glGenBuffersARB(1, &mName);
   glBindBufferARB(getGLTarget(), mName);
   glBufferDataARB(getGLTarget(), mSize, nullptr, GL_STATIC_DRAW_ARB);
   void* data = glMapBufferARB(getGLTarget(), GL_WRITE_ONLY_ARB);
   mMapped = data != nullptr;
   glBindBufferARB(getGLTarget(), 0);
   return data;
}

bool VertexBufferObject::unmap()
{
   if (!mMapped)
      return false;
   mMapped = false;
   glBindBufferARB(getGLTarget(), mName);
   const bool kept = glUnmapBufferARB(getGLTarget()) == GL_TRUE;
   glBindBufferARB(getGLTarget(), 0);
   return kept;
}

void VBOManager::bindVertexBuffer(VertexBufferObject* buffer)
{
   if (gGLCaps.vertexBufferObjects)
      glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer ? buffer->getGLName() : 0);
}

void VBOManager::bindIndexBuffer(VertexBufferObject* buffer)
{
   if (gGLCaps.vertexBufferObjects)
      glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer ? buffer->getGLName() : 0);
}
