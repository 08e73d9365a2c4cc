// GL buffer objects and their manager.
#include "Lumenforge/vertexBufferObject.h"

#include "Lumenforge/shaderKit.h"
#include "console/console.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"

// Keeps geometry in GL buffers whose storage is made on first use, and carries their contents over
// a device change. VBOManager creates the buffers, owns them and tracks the current vertex and
// index buffer, while VertexBufferObject makes the GL calls. A buffer is in one of three states:
// not made (mName 0), made, or killed (mName 0, mKilled set, contents in mCopy). killBuffers needs
// the old context still current, because it reads the contents back from GL; resurrectBuffers
// needs the new one.
VBOManager* gVBOManager = nullptr;

namespace
{
// Indexed by Usage, so the order must match that enum.
const GLenum sGLUsages[3] = {GL_STATIC_DRAW_ARB, GL_DYNAMIC_DRAW_ARB, GL_STREAM_DRAW_ARB};
} // namespace

VertexBufferObject::VertexBufferObject(Kind kind, Usage usage, U32 size)
   : mKind(kind), mUsage(usage), mGLUsage(sGLUsages[usage]), mSize(size),
     mTarget(kind == VertexData ? GL_ARRAY_BUFFER_ARB : GL_ELEMENT_ARRAY_BUFFER_ARB)
{
}

VertexBufferObject::~VertexBufferObject()
{
   if (mName)
      glDeleteBuffersARB(1, &mName);
   Memory::free(mCopy);
}

void VertexBufferObject::makeStorage(const void* data)
{
   // Leaves the new buffer bound; bind relies on this, and resurrect has to bind 0 afterwards.
   glGenBuffersARB(1, &mName);
   glBindBufferARB(mTarget, mName);
   glBufferDataARB(mTarget, GLsizeiptrARB(mSize), data, mGLUsage);
}

void VertexBufferObject::bind()
{
   // Making storage here would generate a name that resurrect then overwrites, leaking the GL
   // buffer.
   if (mKilled)
      return;
   if (mName)
      glBindBufferARB(mTarget, mName);
   else
      makeStorage(nullptr);
}

void VertexBufferObject::unbind() const
{
   glBindBufferARB(mTarget, 0);
}

bool VertexBufferObject::setData(U32 size, U32 offset, const void* data)
{
   // The offset is checked first so the subtraction cannot wrap, as offset + size could. In a
   // buffer of 100 bytes, 50 bytes at offset 60 are refused because only 40 remain.
   if (!data || offset > mSize || size > mSize - offset)
   {
      Con::errorf("VertexBufferObject::setData - %u bytes at %u do not fit a buffer of %u bytes.", size, offset, mSize);
      return false;
   }
   if (mKilled)
   {
      // mCopy exists here: mKilled is set only by kill, after the copy is allocated. resurrect
      // then uploads these bytes.
      Platform::memcpy(mCopy + offset, data, size);
      return true;
   }
   if (!mName)
   {
      // A buffer not made yet gets its whole storage from the data.
      if (offset != 0 || size != mSize)
      {
         Con::errorf("VertexBufferObject::setData - a buffer not made yet takes all of its %u bytes at once.", mSize);
         return false;
      }
      makeStorage(data);
      return true;
   }
   glBindBufferARB(mTarget, mName);
   glBufferSubDataARB(mTarget, GLintptrARB(offset), GLsizeiptrARB(size), data);
   glBindBufferARB(mTarget, 0);
   return true;
}

void* VertexBufferObject::map()
{
   if (mKilled)
      return nullptr;
   if (!mName)
      glGenBuffersARB(1, &mName);
   glBindBufferARB(mTarget, mName);
   // Null data detaches the old storage, so the driver need not wait for draws still reading it.
   // Callers must therefore write all the bytes they will draw from.
   glBufferDataARB(mTarget, GLsizeiptrARB(mSize), nullptr, mGLUsage);
   return glMapBufferARB(mTarget, GL_WRITE_ONLY_ARB);
}

bool VertexBufferObject::unmap()
{
   if (!mName)
      return false;
   glBindBufferARB(mTarget, mName);
   return glUnmapBufferARB(mTarget) == GL_TRUE;
}

void VertexBufferObject::kill()
{
   if (!mName)
      return;
   // At least one byte is requested, so an empty buffer also gets a real pointer. Later kills
   // reuse the block, since mSize never changes.
   if (!mCopy)
      mCopy = static_cast<U8*>(Memory::malloc(mSize ? mSize : 1));
   glBindBufferARB(mTarget, mName);
   // The contents must be read before the delete below destroys them.
   glGetBufferSubDataARB(mTarget, 0, GLsizeiptrARB(mSize), mCopy);
   glBindBufferARB(mTarget, 0);
   glDeleteBuffersARB(1, &mName);
   mName = 0;
   mKilled = true;
}

void VertexBufferObject::resurrect()
{
   // Buffers never made were not killed either, and still get their storage on first use.
   if (!mKilled)
      return;
   makeStorage(mCopy);
   glBindBufferARB(mTarget, 0);
   mKilled = false;
}

void VBOManager::create()
{
   if (!gVBOManager)
      gVBOManager = new VBOManager;
}

void VBOManager::destroy()
{
   delete gVBOManager;
   gVBOManager = nullptr;
}

VBOManager::~VBOManager()
{
   for (VertexBufferObject* buffer : mBuffers)
      delete buffer;
   mBuffers.clear();
}

VertexBufferObject* VBOManager::createBuffer(VertexBufferObject::Kind kind, U32 size, VertexBufferObject::Usage usage,
                                             const void* data)
{
   if (!gGLCaps.vertexBufferObjects || !hasCurrentGLContext())
      return nullptr;
   VertexBufferObject* buffer = new VertexBufferObject(kind, usage, size);
   // Passing the full size at offset 0 meets setData's rule for a first fill. Without data the
   // buffer has no GL storage yet.
   if (data)
      buffer->setData(size, 0, data);
   mBuffers.push_back(buffer);
   return buffer;
}

VertexBufferObject* VBOManager::createVertexBuffer(U32 size, VertexBufferObject::Usage usage, const void* data)
{
   return createBuffer(VertexBufferObject::VertexData, size, usage, data);
}

VertexBufferObject* VBOManager::createIndexBuffer(U32 size, VertexBufferObject::Usage usage, const void* data)
{
   return createBuffer(VertexBufferObject::IndexData, size, usage, data);
}

void VBOManager::releaseBuffer(VertexBufferObject* buffer)
{
   // The pointer is looked up before it is used, so null or a buffer of another owner is ignored.
   const S32 index = mBuffers.indexOf(buffer);
   if (index < 0)
      return;
   // Unbinding before the delete keeps mCurrentVertex and mCurrentIndex from pointing at freed
   // memory.
   if (mCurrentVertex == buffer)
      bindVertexBuffer(nullptr);
   if (mCurrentIndex == buffer)
      bindIndexBuffer(nullptr);
   mBuffers.erase(U32(index));
   delete buffer;
}

void VBOManager::bindVertexBuffer(VertexBufferObject* buffer)
{
   if (buffer)
      buffer->bind();
   else if (mCurrentVertex)
      mCurrentVertex->unbind();
   mCurrentVertex = buffer;
}

void VBOManager::bindIndexBuffer(VertexBufferObject* buffer)
{
   if (buffer)
      buffer->bind();
   else if (mCurrentIndex)
      mCurrentIndex->unbind();
   mCurrentIndex = buffer;
}

void VBOManager::killBuffers()
{
   // After the rebuild nothing is current, so renderers must bind their buffers again.
   mCurrentVertex = mCurrentIndex = nullptr;
   for (VertexBufferObject* buffer : mBuffers)
      buffer->kill();
}

void VBOManager::resurrectBuffers()
{
   for (VertexBufferObject* buffer : mBuffers)
      buffer->resurrect();
}
