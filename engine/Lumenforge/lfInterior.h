// LFInterior: the shader kit's data of one interior: a vertex buffer of one 64-byte vertex per
// winding entry and an index buffer for batches of 16-bit indices, and the kit's materials for
// the interior's textures. The interior makes it empty; its first draw fills it; the interior
// renderer draws through it. Without buffer objects the vertices stay in client memory and the
// arrays point there.
//
// The kit's material path draws only once the kit has materials for the interior and no
// reflection pass runs; until then isEnabled answers false, bindMaterial and endRender do
// nothing, and the renderer's fixed-function passes draw from the arrays that beginRender sets.
#pragma once

#include "core/vector.h"
#include "math/mPoint.h"

class MaterialList;
class VertexBufferObject;

class LFInterior
{
public:
   /// One vertex of the interior's buffer.
   struct Vertex
   {
      Point2F lightMapCoord; ///< byte 0
      Point2F baseCoord;     ///< byte 8
      Point3F position;      ///< byte 16
      F32 tangentData[9];    ///< the kit's tangent frame
   };
   static_assert(sizeof(Vertex) == 64, "interior vertices are 64 bytes");

   /// Room of the index buffer, in U16 indices.
   static constexpr U32 IndexBufferSize = 4096;

   /// The empty data an interior starts with.
   static LFInterior* initData();
   ~LFInterior();
   LFInterior(const LFInterior&) = delete;
   LFInterior& operator=(const LFInterior&) = delete;

   /// Makes the kit's materials for the interior's textures; false while the kit makes none.
   bool loadMaterials(MaterialList* materials, const char* path);
   /// Copies the vertices (one per winding entry) into the vertex buffer and makes the index
   /// buffer; false when buffer objects are not available, the vertices then kept in client
   /// memory.
   bool buildVertexData(const Vertex* vertices, U32 count);

   /// Whether the kit's materials draw (they exist and no reflection pass runs).
   bool isEnabled() const;
   /// Binds the buffers and points the vertex arrays into them (or into the client copy):
   /// positions, light-map coordinates on texture unit 0, base coordinates on unit 1. False
   /// (nothing bound) before the vertices were built.
   bool beginRender();
   void bindMaterial(U32 materialIndex);
   /// Undoes a beginRender that answered true; true when the kit's material path drew.
   bool endRender();

   VertexBufferObject* getVertexBuffer() const { return mVertexBuffer; }
   /// The index buffer, null when the vertices live in client memory.
   VertexBufferObject* getIndexBuffer() const { return mClientVertices.empty() ? mIndexBuffer : nullptr; }
   U32 getVertexCount() const { return mVertexCount; }
   /// What array pointers are relative to: null for offsets into the bound vertex buffer, else
   /// the client copy.
   const U8* getArrayBase() const
   {
      return mClientVertices.empty() ? nullptr : reinterpret_cast<const U8*>(mClientVertices.address());
   }

private:
   LFInterior() {}

   VertexBufferObject* mVertexBuffer = nullptr;
   VertexBufferObject* mIndexBuffer = nullptr;
   Vector<Vertex> mClientVertices; ///< the vertices, while buffer objects are not available
   U32 mVertexCount = 0;
   bool mHasMaterials = false;
};
