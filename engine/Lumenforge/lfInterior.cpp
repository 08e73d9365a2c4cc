/*
 * Draws interiors through shader materials, generating missing ones, and falls back to
 * fixed-function arrays where that path cannot run. loadMaterials resolves textures to material
 * ids and notes whether one is missing, while buildVertexData puts the vertices into a buffer
 * object or a client copy. isEnabled weighs both results, and beginRender keeps its answer in
 * mMaterialPath, which bindMaterial and endRender obey, so a draw stays on one path. Materials and
 * vertices therefore come first, then beginRender, the bindMaterial calls and endRender. The
 * function that renders the maps is shared by all interiors.
 */
#include "Lumenforge/lfInterior.h"

#include "Lumenforge/material.h"
#include "Lumenforge/materialManager.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/shaderManager.h"
#include "Lumenforge/vertexBufferObject.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/stringEscape.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "math/mMathFn.h"
#include "math/mPlane.h"
#include "platform/glApi.h"
#include "platform/platform.h"

#include <cstdint>
#include <cstdio>

namespace
{
// Bound on unit 3 when the material path draws without fog, so the unit does not keep whatever
// texture was there before.
const char* const BlackTexture = "QMV/data/lighting/black";
const char* const WhiteTexture = "QMV/data/lighting/whiteAlpha255";

/// The generated material, with the escaped "<directory>/<texture>" three times (the third with
/// the map's suffix).
const char* const MaterialText = "new Material()\n{\n   mapTo = \"%s\";\n   Shader20 = InteriorParallax20;\n"
                                 "   textures[0] = \"Lightmap\";\n   textures[1] = \"%s\";\n"
                                 "   textures[2] = \"%s_height_auto\";\n   textures[3] = \"Fog\";\n\n"
                                 "   samplers[0] = \"LightMap\";\n   samplers[1] = \"BaseTexture\";\n"
                                 "   samplers[2] = \"NormalMap\";\n   samplers[3] = \"FogTexture\";\n};\n\n";

/// A byte offset into the bound buffer or the client copy, as the GL array pointers take it.
const void* arrayAt(const U8* base, uintptr_t bytes)
{
   // With a buffer bound, GL reads the pointer argument as an offset. The tangent at byte 28 is
   // thus passed as the bare value 28, or as base + 28 for the client copy.
   return base ? static_cast<const void*>(base + bytes) : reinterpret_cast<const void*>(bytes);
}

/// Both the active and the client-active texture unit.
void selectUnit(U32 unit)
{
   // GL keeps two separate selectors: the active unit steers glBindTexture, the client-active unit
   // steers glTexCoordPointer and the coordinate array's enable. Moving just one would leave the
   // other call on the old unit.
   glActiveTextureARB(GL_TEXTURE0_ARB + unit);
   glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

void bindBuffer(VertexBufferObject* buffer)
{
   if (gVBOManager)
      gVBOManager->bindVertexBuffer(buffer);
}

/// Zero becomes (0, 0, 1): a frame that does not vary stays a usable direction.
Point3F safeNormalize(const Point3F& v)
{
   const F32 length = mSqrt(v.x * v.x + v.y * v.y + v.z * v.z);
   // Written as a negated comparison so that a NaN length also takes the fallback; "length <= 0"
   // would let it through to the division.
   if (!(length > 0.0f))
      return Point3F(0, 0, 1);
   return Point3F(v.x / length, v.y / length, v.z / length);
}

/// Opens a file of the interior's directory through the resource manager's write open; the
/// path is checked first. False with "Failed to open file '%s'." (and the refusal's reason).
bool openForWrite(FileStream& stream, const char* path, FileStream::AccessMode mode)
{
   // The path is tested before the resource manager sees it, so a refused path opens nothing.
   if (!Platform::isSafePath(path))
   {
      Con::errorf("LFInterior - refused \"%s\": %s.", path, Platform::unsafePathReason(path));
      Con::errorf("Failed to open file '%s'.", path);
      return false;
   }
   if (!ResourceManager || !ResourceManager->openFileForWrite(stream, path, mode))
   {
      Con::errorf("Failed to open file '%s'.", path);
      return false;
   }
   return true;
}

/// The full-target quad of the map passes, clockwise.
void drawMapQuad()
{
   // The corners are clip-space positions, so the quad fills the target while both matrices are
   // identity, as renderMapsOnGPU sets them.
   glBegin(GL_QUADS);
   glTexCoord2f(0, 0);
   glVertex2f(-1, -1);
   glTexCoord2f(0, 1);
   glVertex2f(-1, 1);
   glTexCoord2f(1, 1);
   glVertex2f(1, 1);
   glTexCoord2f(1, 0);
   glVertex2f(1, -1);
   glEnd();
}

/// The map passes on the GPU: the height pass from the texture, the normal pass from the height.
GBitmap* renderMapsOnGPU(const TextureHandle& texture, U32 width, U32 height)
{
   if (!gRenderTextureManager || !gMaterialManager || !gShaderManager)
      return nullptr;
   RenderTextureFormat requested;
   requested.colorBits = 32;
   requested.depthBits = 16;
   requested.extra[2] = 4;
   requested.request = 1;
   requested.mipmap = 0;
   RenderTextureFormat format;
   gRenderTextureManager->chooseFormat(requested, format);
   // Two targets are needed because the normal pass samples the height result while it draws, and
   // a texture should not be read and rendered to at once.
   RenderTexture* heightTarget = gRenderTextureManager->createTexture(S32(width), S32(height), format);
   RenderTexture* mapTarget = gRenderTextureManager->createTexture(S32(width), S32(height), format);
   Material* heightMaker = gMaterialManager->findByName("heightmapCreator");
   Material* mapMaker = gMaterialManager->findByName("nmapCreator");
   GBitmap* bitmap = nullptr;
   // Everything needed is checked before any GL state is changed, so the failure path has nothing
   // to restore and just releases the targets.
   if (heightTarget && mapTarget && heightMaker && heightMaker->getShader() && mapMaker && mapMaker->getShader())
   {
      // The quads cover the target in normalised coordinates, whatever the caller's state.
      glPushAttrib(GL_ENABLE_BIT);
      glDisable(GL_CULL_FACE);
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glDisable(GL_ALPHA_TEST);
      glDisable(GL_FOG);
      glDisable(GL_LIGHTING);
      // The attribute push covers the enables above but not the matrices, so these are pushed on
      // their own stacks and popped in step below.
      glMatrixMode(GL_PROJECTION);
      glPushMatrix();
      glLoadIdentity();
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      glLoadIdentity();

      gRenderTextureManager->setRenderTarget(heightTarget);
      heightMaker->bind();
      gShaderManager->setParameter2f("TextureSize", F32(width), F32(height));
      glActiveTextureARB(GL_TEXTURE0_ARB);
      glBindTexture(GL_TEXTURE_2D, texture.getGLName());
      drawMapQuad();

      gRenderTextureManager->setRenderTarget(mapTarget);
      // The height texture is bound for reading after the render target has moved on to the map.
      heightTarget->bind(0);
      mapMaker->bind();
      // Set again because a second material has been bound since the first pass.
      gShaderManager->setParameter2f("TextureSize", F32(width), F32(height));
      drawMapQuad();

      gRenderTextureManager->setRenderTarget(nullptr);
      gShaderManager->unbindShader();
      glActiveTextureARB(GL_TEXTURE0_ARB);
      glBindTexture(GL_TEXTURE_2D, 0);
      glMatrixMode(GL_PROJECTION);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
      glPopMatrix();
      glPopAttrib();
      // The pixels have to be fetched before the targets are released below; the bitmap outlives
      // them and belongs to the caller.
      bitmap = mapTarget->toBitmap();
   }
   gRenderTextureManager->releaseTexture(heightTarget);
   gRenderTextureManager->releaseTexture(mapTarget);
   return bitmap;
}

LFInterior::MapRenderer sMapRenderer = renderMapsOnGPU;
} // namespace

// Constructor and destructor are private, so data is made here and freed through destroyData.
LFInterior* LFInterior::initData()
{
   return new LFInterior;
}

void LFInterior::destroyData(LFInterior* data)
{
   delete data;
}

LFInterior::~LFInterior()
{
   // The buffers leave the kit with their interior (a kit already shut down freed them).
   if (gVBOManager)
   {
      gVBOManager->releaseBuffer(mVertexBuffer);
      gVBOManager->releaseBuffer(mIndexBuffer);
      gVBOManager->releaseBuffer(mFogCoordBuffer);
   }
}

void LFInterior::setMapRenderer(MapRenderer renderer)
{
   sMapRenderer = renderer ? renderer : renderMapsOnGPU;
}

// ---- Materials ------------------------------------------------------------------------------

bool LFInterior::loadMaterials(MaterialList* materials, const char* directory)
{
   // Resetting both first means that an early return leaves no stale ids and keeps the material
   // path off.
   mMaterials.clear();
   mAllTexturesHaveMaterials = false;
   if (!materials || !gMaterialManager)
      return false;
   glActiveTextureARB(GL_TEXTURE0_ARB);
   mBlack = TextureHandle(BlackTexture, TexMesh, false);
   mWhite = TextureHandle(WhiteTexture, TexMesh, false);

   GLint viewport[4] = {0, 0, 0, 0};
   // Saved here and put back after the loop, since generating maps renders to targets of the
   // textures' sizes.
   glGetIntegerv(GL_VIEWPORT, viewport);
   // The list of generated materials is opened for appending at the first texture without a
   // material, so an interior whose textures all have theirs writes nothing beside itself.
   char path[1024];
   std::snprintf(path, sizeof(path), "%s/autogenMatList.cs", directory);
   FileStream list;
   Stream* out = nullptr;
   bool listOpened = false;

   bool any = false;
   mAllTexturesHaveMaterials = true;
   mMaterials.setSize(materials->size());
   for (U32 i = 0; i < materials->size(); i++)
   {
      // Written before the name is checked, so a nameless entry reads as having no material.
      mMaterials[i] = 0;
      const char* name = materials->getMaterialName(i);
      if (!name || !*name)
         continue;
      char mapTo[1024];
      std::snprintf(mapTo, sizeof(mapTo), "%s/%s", directory, name);
      Material* material = gMaterialManager->findByMapTo(mapTo);
      if (!material && !listOpened)
      {
         // Set before the attempt, so a list that cannot be opened is tried once and not again for
         // later textures. Their materials are then still generated and evaluated, just not
         // recorded.
         listOpened = true;
         if (openForWrite(list, path, FileStream::WriteAppend))
         {
            // Moves to the end explicitly so that new texts follow those already in the list.
            list.setPosition(list.getStreamSize());
            out = &list;
         }
      }
      // The script text evaluated by generateMaps creates the material, so it is looked up by the
      // same mapTo again. If it still cannot be found, the texture counts as having none.
      if (!material && generateMaps(materials->getMaterial(i), name, directory, out))
         material = gMaterialManager->findByMapTo(mapTo);
      if (material)
      {
         // The id is kept rather than the pointer, so a material deleted later is noticed in
         // getMaterial instead of leaving a dangling pointer.
         mMaterials[i] = material->getId();
         any = true;
      }
      else if (materials->getMaterial(i))
         mAllTexturesHaveMaterials = false;
   }
   // A list of nameless entries never clears the flag in the loop; requiring one found material
   // keeps such an interior on the fixed-function path.
   mAllTexturesHaveMaterials = mAllTexturesHaveMaterials && any;
   glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
   if (out)
   {
      list.close();
      ResourceManager->addCreatedPath(path);
   }
   return any;
}

// The out buffer must hold MaterialTextRoom bytes, as that size is not passed in but assumed for
// the write.
bool LFInterior::formatMaterialText(char* out, const char* directory, const char* textureName)
{
   out[0] = 0;
   const size_t joinedLength = Platform::strlen(directory) + 1 + Platform::strlen(textureName);
   char* joined = static_cast<char*>(Memory::malloc(joinedLength + 1));
   // Leaves room for four bytes per input byte and the NUL: the 3 bytes of "a/b" get 13.
   char* escaped = static_cast<char*>(Memory::malloc(joinedLength * 4 + 1));
   std::snprintf(joined, joinedLength + 1, "%s/%s", directory, textureName);
   // The names end up inside quoted script strings that are evaluated, so a quote or backslash in
   // one must not end or change the literal.
   expandEscape(escaped, joined);
   const int written = std::snprintf(out, MaterialTextRoom, MaterialText, escaped, escaped, escaped);
   Memory::free(escaped);
   Memory::free(joined);
   // snprintf returns the length the whole text would have, without the NUL. A text of 2047 bytes
   // fits, while one of 2048 has already lost its last byte.
   if (written < 0 || U32(written) >= MaterialTextRoom)
   {
      // A cut text would be broken script, so the caller is left with an empty string.
      out[0] = 0;
      Con::errorf("LFInterior::formatMaterialText - the material text of \"%s\" does not fit %u bytes.", textureName,
                  MaterialTextRoom);
      return false;
   }
   return true;
}

bool LFInterior::generateMaps(const TextureHandle& texture, const char* textureName, const char* directory,
                              Stream* stream)
{
   char mapFile[1024];
   std::snprintf(mapFile, sizeof(mapFile), "%s/%s_height_auto.png", directory, textureName);
   const bool exists = ResourceManager && ResourceManager->find(mapFile);
   const U32 width = texture.getWidth();
   const U32 height = texture.getHeight();
   if (!width || !height)
      return false;
   if (!exists)
      Con::printf("Generating material for texture %s, width %i, height %i", textureName, S32(width), S32(height));

   // The passes run even when the map file exists; a null result then still ends the generation,
   // so no material is made where maps cannot be rendered.
   GBitmap* map = sMapRenderer(texture, width, height);
   if (!map)
      return false;
   // A file already there counts as written and is left as it is.
   bool written = exists;
   if (!exists)
   {
      FileStream file;
      if (openForWrite(file, mapFile, FileStream::Write))
      {
         written = map->writePNG(file);
         file.close();
         ResourceManager->addCreatedPath(mapFile);
         if (!written)
            Con::errorf("LFInterior::generateMaps - could not write '%s'.", mapFile);
      }
   }
   // Freed ahead of the returns below, which then need no cleanup of their own.
   delete map;
   if (!written)
      return false;

   // The material refers to the map file by name, so its text is made only once that file is in
   // place.
   char text[MaterialTextRoom];
   if (!formatMaterialText(text, directory, textureName))
      return false;
   // Without an open list the material is still evaluated, and so exists for this run.
   if (stream)
      stream->write(U32(Platform::strlen(text)), text);
   Con::evaluate(text);
   return true;
}

// ---- Vertex data ----------------------------------------------------------------------------

LFInterior::SurfaceFrame LFInterior::computeSurfaceFrame(const Point3F& faceNormal, const Point3F points[3],
                                                         const PlaneF& sPlane, const PlaneF& tPlane)
{
   F32 s[3], t[3];
   for (U32 i = 0; i < 3; i++)
   {
      // The distances to the two texgen planes are the point's base texture coordinates s and t.
      s[i] = sPlane.distToPlane(points[i]);
      t[i] = tPlane.distToPlane(points[i]);
   }
   const Point3F& a = points[0];
   const Point3F& b = points[1];
   const Point3F& c = points[2];
   F32 tangent[3], binormal[3];
   // For one axis, the points (position, s, t) span a plane with normal k, and its slopes -k.y /
   // k.x and -k.z / k.x tell how the position changes along s and t. With points (0,0,0), (1,0,0),
   // (0,1,0) and s = x, t = y, the x axis gives k = (1,-1,0), hence tangent x 1 and binormal x 0.
   for (U32 axis = 0; axis < 3; axis++)
   {
      const Point3F e1((&b.x)[axis] - (&a.x)[axis], s[1] - s[0], t[1] - t[0]);
      const Point3F e2((&c.x)[axis] - (&a.x)[axis], s[2] - s[0], t[2] - t[0]);
      const Point3F k = mCross(e1, e2);
      // k.x depends on s and t alone, so it is the same for the three axes. When the points nearly
      // coincide or line up in texture space, both vectors become zero, safeNormalize makes both
      // (0,0,1), and the normal falls back to the face normal.
      const bool varies = mFabs(k.x) > 0.0001f;
      tangent[axis] = varies ? -k.y / k.x : 0.0f;
      binormal[axis] = varies ? -k.z / k.x : 0.0f;
   }
   SurfaceFrame frame;
   frame.tangent = safeNormalize(Point3F(tangent[0], tangent[1], tangent[2]));
   frame.binormal = safeNormalize(Point3F(binormal[0], binormal[1], binormal[2]));
   Point3F normal = mCross(frame.tangent, frame.binormal);
   // A mirrored mapping turns the cross product around: with s = -x and t = y it is (0,0,-1),
   // which is flipped to (0,0,1) for a face looking up.
   if (mDot(normal, faceNormal) < 0.0f)
      normal = -normal;
   // A tangent along the binormal spans nothing: the face normal stands in.
   frame.normal = normal.lenSquared() > 0.0f ? safeNormalize(normal) : safeNormalize(faceNormal);
   frame.faceNormal = faceNormal;
   return frame;
}

bool LFInterior::buildVertexData(const Vertex* vertices, U32 count)
{
   const U32 bytes = count * U32(sizeof(Vertex));
   mVertexCount = count;
   // An empty client copy is what makes getArrayBase answer null, so the arrays will be pointed
   // into the buffer.
   mClientVertices.clear();
   // A buffer of the same size is refilled in place and the index buffer stays as it is; if that
   // fails, both are made anew below.
   if (mVertexBuffer && mVertexBuffer->getSize() == bytes && mVertexBuffer->setData(bytes, 0, vertices))
      return true;
   if (gVBOManager)
   {
      gVBOManager->releaseBuffer(mVertexBuffer);
      gVBOManager->releaseBuffer(mIndexBuffer);
      mVertexBuffer = gVBOManager->createVertexBuffer(bytes, VertexBufferObject::StaticDraw, vertices);
      // Always the full 4,096 indices: the renderer's batches take up to 4,095 whatever the
      // interior's size.
      mIndexBuffer = mVertexBuffer ? gVBOManager->createIndexBuffer(IndexBufferSize * U32(sizeof(U16)),
                                                                    VertexBufferObject::StreamDraw, nullptr)
                                   : nullptr;
      if (mVertexBuffer)
         return true;
   }
   mVertexBuffer = mIndexBuffer = nullptr;
   // For a non-zero count this copy switches getArrayBase to client memory and makes isEnabled
   // answer false, so such an interior draws fixed-function.
   mClientVertices.setSize(count);
   Platform::memcpy(mClientVertices.address(), vertices, size_t(count) * sizeof(Vertex));
   return false;
}

// ---- Drawing ----------------------------------------------------------------------------------

bool LFInterior::isEnabled() const
{
   // The answer can change between draws, as the reflection state is part of it; beginRender
   // therefore asks anew for each draw.
   return gShaderManager && mAllTexturesHaveMaterials && mVertexBuffer && mClientVertices.empty() &&
          mVertexCount <= MaxMaterialPathEntries && !ShaderKitRenderState::isReflectionActive();
}

// Expects a live buffer manager, which holds on the material path because a vertex buffer exists
// there.
bool LFInterior::buildFogCoordBuffer(const Point2F* fogCoords, const U32* windings)
{
   const U32 bytes = mVertexCount * U32(sizeof(Point2F));
   // The size follows the vertex count, 8 bytes per entry, so vertices rebuilt with another count
   // get a new buffer.
   if (mFogCoordBuffer && mFogCoordBuffer->getSize() != bytes)
   {
      gVBOManager->releaseBuffer(mFogCoordBuffer);
      mFogCoordBuffer = nullptr;
   }
   if (!mFogCoordBuffer)
      mFogCoordBuffer = gVBOManager->createVertexBuffer(bytes, VertexBufferObject::StreamDraw, nullptr);
   if (!mFogCoordBuffer)
      return false;
   Point2F* mapped = static_cast<Point2F*>(mFogCoordBuffer->map());
   if (!mapped)
   {
      Con::errorf("Out of memory");
      mFogCoordBuffer->unmap();
      return false;
   }
   // One index addresses all arrays at once, so the per-point values are spread out to match the
   // vertices: windings 4, 7, 4 store the pairs of points 4, 7 and 4 again.
   for (U32 i = 0; i < mVertexCount; i++)
      mapped[i] = fogCoords[windings[i]];
   // GL may not draw from a buffer while it is mapped.
   mFogCoordBuffer->unmap();
   return true;
}

bool LFInterior::beginRender(bool fog, const Point2F* fogCoords, const U32* windings, U32 fogTexture,
                             const Point3F& eye)
{
   if (!mVertexCount)
      return false;
   const U8* base = getArrayBase();
   // Client pointers need the buffers unbound, otherwise GL would take the addresses for offsets
   // into them.
   bindBuffer(base ? nullptr : mVertexBuffer);
   if (gVBOManager)
      gVBOManager->bindIndexBuffer(base ? nullptr : mIndexBuffer);
   // Decided once and kept for the whole draw, so bindMaterial and endRender match the arrays set
   // here.
   mMaterialPath = isEnabled();
   glEnableClientState(GL_VERTEX_ARRAY);
   // GL notes the bound buffer together with the pointer, so the vertex buffer has to be bound
   // before this call.
   glVertexPointer(3, GL_FLOAT, sizeof(Vertex), arrayAt(base, offsetof(Vertex, position)));
   if (mMaterialPath)
   {
      mEye = eye;
      // Light-map and base coordinates as one four-component set, the frame on units 1, 2, 4.
      struct Array
      {
         U32 unit, components;
         uintptr_t offset;
      };
      // Unit 0 reads four floats from byte 0, which covers lightMapCoord and the baseCoord right
      // after it. Unit 3 is left out because its coordinates come from the fog buffer.
      const Array arrays[] = {{0, 4, offsetof(Vertex, lightMapCoord)},
                              {1, 3, offsetof(Vertex, tangent)},
                              {2, 3, offsetof(Vertex, binormal)},
                              {4, 3, offsetof(Vertex, normal)}};
      for (const Array& array : arrays)
      {
         glClientActiveTextureARB(GL_TEXTURE0_ARB + array.unit);
         glEnableClientState(GL_TEXTURE_COORD_ARRAY);
         glTexCoordPointer(GLint(array.components), GL_FLOAT, sizeof(Vertex), arrayAt(base, array.offset));
      }
      selectUnit(3);
      if (fog && fogCoords && windings)
      {
         glBindTexture(GL_TEXTURE_2D, fogTexture);
         bindBuffer(nullptr);
         // If the buffer cannot be filled, the fog texture stays bound but the unit's coordinate
         // array is not enabled here.
         if (buildFogCoordBuffer(fogCoords, windings))
         {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            bindBuffer(mFogCoordBuffer);
            // The null pointer means offset 0 in the fog buffer bound just before.
            glTexCoordPointer(2, GL_FLOAT, sizeof(Point2F), nullptr);
         }
         // Binding the vertex buffer again does not disturb unit 3, whose pointer keeps the fog
         // buffer it was set with.
         bindBuffer(mVertexBuffer);
      }
      else
         glBindTexture(GL_TEXTURE_2D, mBlack ? mBlack.getGLName() : 0);
   }
   else
   {
      // The fixed-function arrays: the light map's coordinates on unit 0, the base texture's on
      // unit 1; the renderer sets the units' texturing and combine itself.
      glClientActiveTextureARB(GL_TEXTURE0_ARB);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), arrayAt(base, offsetof(Vertex, lightMapCoord)));
      glClientActiveTextureARB(GL_TEXTURE1_ARB);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, sizeof(Vertex), arrayAt(base, offsetof(Vertex, baseCoord)));
   }
   // Both selectors go back to unit 0, so the caller's next texture calls do not land on the last
   // unit used here.
   selectUnit(0);
   return true;
}

Material* LFInterior::getMaterial(U32 index) const
{
   if (index >= mMaterials.size() || !mMaterials[index])
      return nullptr;
   // Resolved at each call; an id whose object is gone, or is no Material, gives null.
   return dynamic_cast<Material*>(Sim::findObject(SimObjectId(mMaterials[index])));
}

bool LFInterior::bindMaterial(U32 materialIndex)
{
   if (!mMaterialPath)
      return false;
   Material* material = getMaterial(materialIndex);
   if (!material || !material->bind())
      return false;
   // Set after each bind, since parameters belong to a program and the next material may bring
   // another one.
   gShaderManager->setParameter3f("EyePos", mEye.x, mEye.y, mEye.z);
   return true;
}

bool LFInterior::endRender()
{
   if (!mMaterialPath)
      return false;
   // Cleared first, so a second call without a new beginRender answers false and touches nothing.
   mMaterialPath = false;
   if (gShaderManager)
      gShaderManager->unbindShader();
   // Units 5 and 6 are included although beginRender does not enable them; disabling an array that
   // is off changes nothing in GL.
   for (U32 unit : {2u, 3u, 4u, 5u, 6u, 1u, 0u})
   {
      glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   }
   glDisableClientState(GL_VERTEX_ARRAY);
   selectUnit(3);
   // Takes the fog or black texture off unit 3 again.
   glBindTexture(GL_TEXTURE_2D, 0);
   selectUnit(0);
   return true;
}
