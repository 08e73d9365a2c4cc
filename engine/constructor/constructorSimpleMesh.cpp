/*
 * Loads a static mesh from an interior record's cursor and draws it with fixed-function OpenGL
 * client arrays. The fields are taken in file order, the material list is built on the way, and
 * the result is accepted only after a consistency check, which lets the drawing code index its
 * arrays without tests of its own. Light-map indices are not part of that check, so lightMapsFit
 * has to be asked separately, with the number of light maps, before rendering. The mesh owns its
 * material list.
 */
#include "constructor/constructorSimpleMesh.h"

#include "dgl/gBitmap.h"
#include "dgl/gTexManager.h"
#include "interior/difRead.h"
#include "interior/interiorLMManager.h"
#include "platform/glApi.h"
#include "ts/tsMaterialList.h"
#include "ts/tsShape.h"

namespace
{
// One primitive takes 73 bytes in the file: the alpha byte, six 32-bit numbers, two planes of four
// floats and 16 bytes of light-map data. Keep the sum in step with the reads in read's callback;
// sizeof(Primitive) would be larger because of padding after the bool.
const U64 PrimitiveBytes = 1 + 6 * 4 + 2 * 16 + 4 * 4;

/// The GL wrap modes a primitive may name: repeat, clamp, clamp to edge, clamp to border and
/// mirrored repeat.
bool isWrapMode(U32 mode)
{
   return mode == 0x2901 || mode == 0x2900 || mode == 0x812F || mode == 0x812D || mode == 0x8370;
}

void readPoints(TSReadCursor& cursor, Vector<Point3F>& points, const char* what)
{
   DifRead::list(cursor, points, 12, what, [](TSReadCursor& c, Point3F& p) { p = DifRead::point(c); });
}

void readUVs(TSReadCursor& cursor, Vector<Point2F>& uvs, const char* what)
{
   DifRead::list(cursor, uvs, 8, what, [](TSReadCursor& c, Point2F& uv) {
      // Two statements fix the order of the reads; as arguments of a single call they could run in
      // either order.
      uv.x = c.read<F32>("texture coordinate");
      uv.y = c.read<F32>("texture coordinate");
   });
}
} // namespace

ConstructorSimpleMesh::ConstructorSimpleMesh()
   : mBounds(-1, -1, -1, 1, 1, 1), mTransform(true), mScale(1, 1, 1)
{
}

ConstructorSimpleMesh::~ConstructorSimpleMesh()
{
   clear();
}

// The pointer is nulled after the delete because the destructor calls clear once more, and because
// check and render take null to mean a mesh without materials.
void ConstructorSimpleMesh::clear()
{
   mPrimitives.clear();
   mIndices.clear();
   mVertices.clear();
   mNormals.clear();
   mDiffuseUVs.clear();
   mLightMapUVs.clear();
   delete mMaterialList;
   mMaterialList = nullptr;
}

// The cursor's state is tested once, after the last field, so check sees only a completely read
// record. A false return does not call clear, so the mesh may keep part of the data.
bool ConstructorSimpleMesh::read(TSReadCursor& cursor)
{
   DifRead::list(cursor, mPrimitives, PrimitiveBytes, "static mesh primitives", [](TSReadCursor& c, Primitive& p) {
      p.alpha = c.read<U8>("primitive") != 0;
      p.wrapS = c.read<U32>("primitive");
      p.wrapT = c.read<U32>("primitive");
      p.diffuseIndex = c.read<U32>("primitive");
      p.lightMapIndex = c.read<U32>("primitive");
      p.start = c.read<U32>("primitive");
      p.count = c.read<U32>("primitive");
      p.lightMapTexGenS = DifRead::plane(c);
      p.lightMapTexGenT = DifRead::plane(c);
      c.take(p.lightMapData, sizeof(p.lightMapData), "primitive");
   });
   DifRead::list(cursor, mIndices, "static mesh indices");
   readPoints(cursor, mVertices, "static mesh vertices");
   readPoints(cursor, mNormals, "static mesh normals");
   readUVs(cursor, mDiffuseUVs, "static mesh texture coordinates");
   readUVs(cursor, mLightMapUVs, "static mesh light-map coordinates");
   readMaterials(cursor);
   mFlagA = cursor.read<U8>("static mesh flags") != 0;
   mFlagB = cursor.read<U8>("static mesh flags") != 0;
   // The stored box is read only to move the cursor past its 24 bytes; mBounds is computed from
   // the vertices at the end.
   F32 bounds[6];
   cursor.take(bounds, sizeof(bounds), "static mesh bounds");
   cursor.take(mTransform.m, sizeof(mTransform.m), "static mesh transform");
   mScale = DifRead::point(cursor);
   if (!cursor.ok())
      return false;
   if (const char* failure = check())
   {
      cursor.fail("static mesh: %s", failure);
      return false;
   }
   calculateBounds();
   return true;
}

void ConstructorSimpleMesh::readMaterials(TSReadCursor& cursor)
{
   // Frees the list of an earlier read, so that reading into the same mesh twice does not leak it.
   delete mMaterialList;
   mMaterialList = nullptr;
   if (cursor.read<U8>("static mesh material flag"))
   {
      mMaterialList = new TSMaterialList;
      DifRead::throughStream(cursor, "static mesh materials",
                             [&](Stream& stream) { return mMaterialList->read(stream, TSShape::smVersion); });
   }
   // Embedded pictures replace the textures of existing materials.
   U32 count = 0;
   if (!DifRead::count(cursor, &count, 1, "static mesh textures"))
      return;
   for (U32 i = 0; i < count && cursor.ok(); i++)
   {
      // A zero flag keeps the material's own texture. Without a material list the entries are
      // still accepted as long as all their flags are zero.
      if (!cursor.read<U8>("static mesh texture flag"))
         continue;
      if (!mMaterialList || i >= mMaterialList->size())
      {
         cursor.fail("static mesh picture %u replaces no material", i);
         return;
      }
      GBitmap* bitmap = new GBitmap;
      // Until it is registered the bitmap belongs to this function, so a picture that fails to
      // decode is deleted here; after registerTexture it is not touched again.
      if (!DifRead::png(cursor, *bitmap, "static mesh picture"))
      {
         delete bitmap;
         return;
      }
      mMaterialList->getMaterial(i) =
         TextureHandle(TextureManager::registerTexture(mMaterialList->getMaterialName(i), bitmap, false));
   }
}

// Returns at the first broken rule. The four lists must match in length because glDrawElements
// takes position, normal and both coordinates with the same index, so one test of an index against
// the vertex count covers all four arrays.
const char* ConstructorSimpleMesh::check() const
{
   const U32 vertices = mVertices.size();
   if (mNormals.size() != vertices || mDiffuseUVs.size() != vertices || mLightMapUVs.size() != vertices)
      return "its vertex, normal and coordinate lists differ in length";
   for (U16 index : mIndices)
      if (index >= vertices)
         return "an index names no vertex";
   const U32 materials = mMaterialList ? mMaterialList->size() : 0;
   for (const Primitive& p : mPrimitives)
   {
      // The subtraction cannot wrap, since start is already known to be within the list, whereas
      // start + count could: start 4 with count 0xFFFFFFFF would add up to 3. With 10 indices,
      // start 8 allows a count of 2 at most.
      if (p.start > mIndices.size() || p.count > mIndices.size() - p.start)
         return "a strip runs past the indices";
      if (!isWrapMode(p.wrapS) || !isWrapMode(p.wrapT))
         return "a primitive names no GL wrap mode";
      // Without a material list the index stays untested, which is harmless to render because it
      // returns early in that case.
      if (mMaterialList && p.diffuseIndex >= materials)
         return "a primitive names no material";
   }
   return nullptr;
}

// A mesh without primitives fits any count, even 0.
bool ConstructorSimpleMesh::lightMapsFit(U32 count) const
{
   for (const Primitive& p : mPrimitives)
      if (p.lightMapIndex >= count)
         return false;
   return true;
}

void ConstructorSimpleMesh::calculateBounds()
{
   // Starting from an inverted box lets the first vertex set both corners, with no special case
   // for it.
   mBounds.min.set(3.4028235e38f, 3.4028235e38f, 3.4028235e38f);
   mBounds.max.set(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f);
   for (const Point3F& v : mVertices)
   {
      mBounds.min.setMin(v);
      mBounds.max.setMax(v);
   }
}

void ConstructorSimpleMesh::render(bool alphaPass, bool useTextures, bool useLightMaps, bool swapUnits,
                                   S32 lightMapHandle, S32 instanceHandle) const
{
   // Beyond the missing material list, an empty vertex list also ends the call before any GL state
   // is changed.
   if (!mMaterialList || mVertices.empty())
      return;
   const GLenum baseUnit = swapUnits ? GL_TEXTURE1_ARB : GL_TEXTURE0_ARB;
   const GLenum lightMapUnit = swapUnits ? GL_TEXTURE0_ARB : GL_TEXTURE1_ARB;
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, 0, mVertices.address());
   glEnableClientState(GL_NORMAL_ARRAY);
   glNormalPointer(GL_FLOAT, 0, mNormals.address());
   // The client unit selects which coordinate array the next calls set up, while
   // glActiveTextureARB in the loop selects where textures are bound. The two selections are
   // independent, so both must follow swapUnits.
   glClientActiveTextureARB(baseUnit);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, 0, mDiffuseUVs.address());
   glClientActiveTextureARB(lightMapUnit);
   glEnableClientState(GL_TEXTURE_COORD_ARRAY);
   glTexCoordPointer(2, GL_FLOAT, 0, mLightMapUVs.address());

   // A start value meant to match no texture name, so that the first primitive drawn binds its
   // textures. Later binds are skipped while the name stays the same.
   const U32 none = 0xFFFFFFFF;
   U32 lastBase = none, lastLightMap = none;
   for (const Primitive& primitive : mPrimitives)
   {
      if (primitive.alpha != alphaPass)
         continue;
      if (useTextures)
      {
         const U32 name = mMaterialList->getMaterial(primitive.diffuseIndex).getGLName();
         if (name != lastBase)
         {
            glActiveTextureARB(baseUnit);
            glBindTexture(GL_TEXTURE_2D, name);
            // Wrap modes belong to the bound texture object, so they are set after the bind.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(primitive.wrapS));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(primitive.wrapT));
            lastBase = name;
         }
      }
      if (useLightMaps)
      {
         const U32 name =
            gInteriorLMManager.lightMapTexture(lightMapHandle, instanceHandle, primitive.lightMapIndex).getGLName();
         if (name != lastLightMap)
         {
            glActiveTextureARB(lightMapUnit);
            glBindTexture(GL_TEXTURE_2D, name);
            lastLightMap = name;
         }
      }
      glDrawElements(GL_TRIANGLE_STRIP, GLsizei(primitive.count), GL_UNSIGNED_SHORT,
                     mIndices.address() + primitive.start);
   }

   // Both coordinate arrays are switched off whichever way the units were exchanged, and unit 0 is
   // left selected for client and server state. The textures stay bound.
   glClientActiveTextureARB(GL_TEXTURE1_ARB);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glClientActiveTextureARB(GL_TEXTURE0_ARB);
   glDisableClientState(GL_TEXTURE_COORD_ARRAY);
   glDisableClientState(GL_NORMAL_ARRAY);
   glDisableClientState(GL_VERTEX_ARRAY);
   glActiveTextureARB(GL_TEXTURE0_ARB);
}
