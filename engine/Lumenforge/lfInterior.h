// LFInterior: the shader kit's data of one interior and the four hooks of its draw loop.
//
// At preparation the kit finds a Material for every texture of the interior's material list by
// its mapTo "<interior directory>/<texture name>"; a texture without one gets a generated
// normal-and-height map ("<name>_height_auto.png" beside the interior, written once) and a
// material text that is appended to "autogenMatList.cs" in the same directory and evaluated.
// At the first draw the interior computes a tangent frame per surface (computeSurfaceFrame)
// and hands the kit one 64-byte vertex per winding entry; the kit keeps them in a vertex buffer
// with an index buffer of 4,096 U16 indices for the renderer's batches. Without buffer objects
// the vertices stay in client memory and the arrays point there.
//
// Material path: while the kit is up, no reflection pass runs, the interior has at most 65,536
// winding entries and every texture of it has a material, beginRender points the arrays of the
// material's programs (units 0, 1, 2, 4 with stride 64, fog coordinates on unit 3) and
// bindMaterial binds a surface group's material with the eye position "EyePos". Otherwise
// beginRender points the fixed-function arrays (light-map coordinates on unit 0, base
// coordinates on unit 1), the renderer binds its own textures and endRender answers false.
#pragma once

#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "math/mPoint.h"

class Material;
class MaterialList;
class PlaneF;
class Stream;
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
      Point3F tangent;       ///< byte 28
      Point3F binormal;      ///< byte 40
      Point3F normal;        ///< byte 52
   };
   static_assert(sizeof(Vertex) == 64, "interior vertices are 64 bytes");

   /// A surface's tangent frame: tangent and binormal along the base texture's s and t, their
   /// normal facing the plane's side, and the plane's normal.
   struct SurfaceFrame
   {
      Point3F tangent;
      Point3F binormal;
      Point3F normal;
      Point3F faceNormal;
   };

   /// Room of the index buffer, in U16 indices.
   static constexpr U32 IndexBufferSize = 4096;
   /// Interiors with more winding entries draw fixed-function (16-bit indices reach no further).
   static constexpr U32 MaxMaterialPathEntries = 65536;
   /// Room of one generated material text, in bytes with the NUL.
   static constexpr U32 MaterialTextRoom = 2048;

   /// The map passes of generateMaps: renders the normal-and-height map of a texture of the size
   /// and gives the map's bitmap (the caller deletes it), or null when no map can be made (the
   /// map-making materials missing or without shader, no render texture). Tests replace it.
   using MapRenderer = GBitmap* (*)(const TextureHandle& texture, U32 width, U32 height);

   /// The empty data an interior starts with.
   static LFInterior* initData();
   /// Frees an interior's data: its textures unlocked, its buffers back to the kit.
   static void destroyData(LFInterior* data);
   LFInterior(const LFInterior&) = delete;
   LFInterior& operator=(const LFInterior&) = delete;

   /// Finds (or generates) the material of every material-list entry; false while the kit is
   /// down or no texture has one.
   bool loadMaterials(MaterialList* materials, const char* directory);
   /// Generates the map and material text of one texture, appended to stream (when open) and
   /// evaluated. False when nothing was generated.
   static bool generateMaps(const TextureHandle& texture, const char* textureName, const char* directory,
                            Stream* stream);
   /// The material text generated for a texture, names escaped as script string literals; false
   /// (out set to "") when it does not fit MaterialTextRoom bytes.
   static bool formatMaterialText(char* out, const char* directory, const char* textureName);
   /// Replaces the map passes; null restores the real ones.
   static void setMapRenderer(MapRenderer renderer);

   /// The tangent frame of a surface from its first three points and base texgen planes; the
   /// face normal is given already flipped to the surface's side.
   static SurfaceFrame computeSurfaceFrame(const Point3F& faceNormal, const Point3F points[3], const PlaneF& sPlane,
                                           const PlaneF& tPlane);
   /// Copies the vertices (one per winding entry) into the vertex buffer and makes the index
   /// buffer; false when buffer objects are not available, the vertices then kept in client
   /// memory.
   bool buildVertexData(const Vertex* vertices, U32 count);

   /// Whether the material path draws.
   bool isEnabled() const;
   /// Binds the buffers and points the vertex arrays (see the header's block). With fog the
   /// fog-coordinate buffer is filled from fogCoords (one pair per point) through windings (the
   /// point of each winding entry) and fogTexture is bound on unit 3. False (nothing bound)
   /// before the vertices were built.
   bool beginRender(bool fog, const Point2F* fogCoords, const U32* windings, U32 fogTexture, const Point3F& eye);
   /// Binds the material of an entry of the material list with "EyePos"; false (nothing bound)
   /// off the material path, past the list or for an entry without material.
   bool bindMaterial(U32 materialIndex);
   /// Undoes a beginRender of the material path and answers true; false and nothing else on the
   /// fixed-function path, whose state the renderer undoes itself.
   bool endRender();

   VertexBufferObject* getVertexBuffer() const { return mVertexBuffer; }
   /// The index buffer, null when the vertices live in client memory.
   VertexBufferObject* getIndexBuffer() const { return mClientVertices.empty() ? mIndexBuffer : nullptr; }
   VertexBufferObject* getFogCoordBuffer() const { return mFogCoordBuffer; }
   U32 getVertexCount() const { return mVertexCount; }
   U32 getMaterialCount() const { return mMaterials.size(); }
   /// The material of a material-list entry; null when it has none (or it was deleted).
   Material* getMaterial(U32 index) const;
   /// Whether the current draw (between beginRender and endRender) uses the material path.
   bool drawsMaterials() const { return mMaterialPath; }
   /// What array pointers are relative to: null for offsets into the bound vertex buffer, else
   /// the client copy.
   const U8* getArrayBase() const
   {
      return mClientVertices.empty() ? nullptr : reinterpret_cast<const U8*>(mClientVertices.address());
   }

private:
   LFInterior() {}
   ~LFInterior();

   /// Fills the fog-coordinate buffer in winding order; false when it cannot be made or mapped.
   bool buildFogCoordBuffer(const Point2F* fogCoords, const U32* windings);

   TextureHandle mBlack;
   TextureHandle mWhite;
   Vector<U32> mMaterials;        ///< the material's object id per material-list entry, 0: none
   bool mAllTexturesHaveMaterials = false;
   VertexBufferObject* mVertexBuffer = nullptr;
   VertexBufferObject* mIndexBuffer = nullptr;
   VertexBufferObject* mFogCoordBuffer = nullptr;
   Vector<Vertex> mClientVertices; ///< the vertices, while buffer objects are not available
   U32 mVertexCount = 0;
   bool mMaterialPath = false;     ///< set while a draw uses the material path
   Point3F mEye = Point3F(0, 0, 0); ///< the eye position of the current draw, in object space
};
