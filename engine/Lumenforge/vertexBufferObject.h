// VertexBufferObject: a GL buffer of vertex or index data that a renderer fills through map and
// unmap; VBOManager binds one (or none) for drawing. The GL buffer is made on the first map and
// its storage given again on every map, so a map never waits for draws of the old contents.
// Without the buffer-object extension (or without a GL context) map answers null and nothing
// is made; renderers then draw from client memory.
#pragma once

#include "platform/types.h"

class VertexBufferObject
{
public:
   enum Kind
   {
      VertexData, ///< bound as the array buffer
      IndexData,  ///< bound as the element array buffer
   };

   VertexBufferObject(Kind kind, U32 size);
   ~VertexBufferObject();
   VertexBufferObject(const VertexBufferObject&) = delete;
   VertexBufferObject& operator=(const VertexBufferObject&) = delete;

   /// A pointer to write the whole buffer through; null without buffer objects.
   void* map();
   /// Ends the writing; false when GL reports the contents lost.
   bool unmap();

   Kind getKind() const { return mKind; }
   U32 getSize() const { return mSize; }
   /// The GL buffer's name; 0 before the first map.
   U32 getGLName() const { return mName; }
   U32 getGLTarget() const;

private:
   Kind mKind;
   U32 mSize;
   U32 mName = 0;
   bool mMapped = false;
};

class VBOManager
{
public:
   /// Binds the buffer as the vertex source; null binds none (client arrays).
   static void bindVertexBuffer(VertexBufferObject* buffer);
   /// Binds the buffer as the index source; null binds none.
   static void bindIndexBuffer(VertexBufferObject* buffer);
};
