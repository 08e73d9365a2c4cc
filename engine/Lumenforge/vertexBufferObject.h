// Vertex buffer objects: the shader kit keeps geometry in GL buffer objects (the ARB
// vertex-buffer-object extension). A VertexBufferObject is one vertex-array or element-array
// buffer of fixed size and usage; its GL storage is made on its first bind, set-data or map.
// The manager (gVBOManager, one of the kit's singletons) makes and owns every buffer, binds one
// vertex and one index buffer at a time, and drops and rebuilds every buffer around a video
// device change: a kill reads the buffer's contents into a system-memory copy (made once and
// kept), and resurrect makes the storage again from it. Between the two a buffer has no GL
// storage, and bind, map and set-data make none.
//
// The interior renderer is the user: one static vertex buffer and one stream index buffer per
// interior, the index buffer mapped anew (old contents discarded) for every batch. Byte offsets
// into a bound buffer become array pointers only through uintptr_t. Without the extension (or
// without a GL context) the manager makes no buffers and renderers draw from client memory.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class VertexBufferObject
{
public:
   enum Kind
   {
      VertexData = 0, ///< bound as the array buffer
      IndexData = 1,  ///< bound as the element array buffer
   };
   enum Usage
   {
      StaticDraw = 0,
      DynamicDraw = 1,
      StreamDraw = 2,
   };

   VertexBufferObject(Kind kind, Usage usage, U32 size);
   ~VertexBufferObject();
   VertexBufferObject(const VertexBufferObject&) = delete;
   VertexBufferObject& operator=(const VertexBufferObject&) = delete;

   /// Binds the buffer on its target, making its storage (full size, no data) when missing.
   void bind();
   /// Binds 0 on its target.
   void unbind() const;
   /// Replaces size bytes at the offset. A buffer not yet made takes only the whole buffer
   /// (offset 0, full size) and stays bound; a range outside the buffer is refused. While
   /// killed, the kept copy takes the bytes. False when refused.
   bool setData(U32 size, U32 offset, const void* data);
   /// Binds the buffer, gives it fresh storage of the full size (earlier contents are
   /// discarded) and maps it write-only; null when mapping fails or while killed.
   void* map();
   /// Unmaps it; false when the driver reports the contents lost.
   bool unmap();
   /// Keeps the contents in system memory and deletes the GL buffer; a buffer never made is
   /// skipped.
   void kill();
   /// Makes the GL buffer again from the kept copy; only after a kill.
   void resurrect();

   Kind getKind() const { return mKind; }
   Usage getUsage() const { return mUsage; }
   U32 getSize() const { return mSize; }
   /// The GL buffer's name; 0 before it is made and while killed.
   U32 getGLName() const { return mName; }
   U32 getGLTarget() const { return mTarget; }
   bool isKilled() const { return mKilled; }
   /// The system-memory copy, null before the first kill.
   const U8* getKeptCopy() const { return mCopy; }

private:
   /// Generates the name, binds it and allocates the full size from data (null: undefined).
   void makeStorage(const void* data);

   Kind mKind;
   Usage mUsage;
   U32 mGLUsage;
   U8* mCopy = nullptr;
   U32 mSize;
   U32 mName = 0;
   U32 mTarget;
   bool mKilled = false;
};

class VBOManager
{
public:
   static void create();
   /// Deletes every buffer and the manager.
   static void destroy();

   /// A buffer of the kind, size and usage, filled from data when given; null without buffer
   /// objects or without a GL context.
   VertexBufferObject* createVertexBuffer(U32 size, VertexBufferObject::Usage usage, const void* data);
   VertexBufferObject* createIndexBuffer(U32 size, VertexBufferObject::Usage usage, const void* data);
   /// Deletes a buffer of the manager (unbinding it when current); anything else is left alone.
   void releaseBuffer(VertexBufferObject* buffer);
   /// Binds the buffer as the vertex source and makes it current; null unbinds the current one.
   void bindVertexBuffer(VertexBufferObject* buffer);
   /// The same for index buffers.
   void bindIndexBuffer(VertexBufferObject* buffer);
   VertexBufferObject* getCurrentVertexBuffer() const { return mCurrentVertex; }
   VertexBufferObject* getCurrentIndexBuffer() const { return mCurrentIndex; }
   /// Device change: no buffer stays current; every buffer made is killed, then resurrected.
   void killBuffers();
   void resurrectBuffers();
   U32 getBufferCount() const { return mBuffers.size(); }

private:
   VBOManager() = default;
   ~VBOManager();
   VBOManager(const VBOManager&) = delete;
   VBOManager& operator=(const VBOManager&) = delete;

   VertexBufferObject* createBuffer(VertexBufferObject::Kind kind, U32 size, VertexBufferObject::Usage usage,
                                    const void* data);

   VertexBufferObject* mCurrentVertex = nullptr;
   VertexBufferObject* mCurrentIndex = nullptr;
   Vector<VertexBufferObject*> mBuffers;
};

extern VBOManager* gVBOManager;
