// Chunked textures (tiles of at most 256 pixels) and dynamic textures (screen copies) through a
// flush and a resurrect, without a window.
#include "dgl/gChunkedTexManager.h"
#include "dgl/gDynamicTexture.h"
#include "textureTestFixture.h"

namespace
{
/// A bitmap whose pixel (x, y) holds x and y in its bytes (low bytes first).
GBitmap* positionBitmap(U32 width, U32 height)
{
   // Splitting each coordinate over two bytes keeps positions above 255 distinct. Pixel (300, 5)
   // holds 44, 1, 5, 0, since 300 = 1 * 256 + 44.
   GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::RGBA);
   for (U32 y = 0; y < height; y++)
      for (U32 x = 0; x < width; x++)
      {
         U8* p = bitmap->getAddress(S32(x), S32(y));
         p[0] = U8(x);
         p[1] = U8(x >> 8);
         p[2] = U8(y);
         p[3] = U8(y >> 8);
      }
   return bitmap;
}

// Compares addresses and never dereferences the object passed in, so a test can still ask about an
// object after its last handle has let go.
bool inChunkedList(const ChunkedTextureObject* object)
{
   for (ChunkedTextureObject* walk = ChunkedTextureManager::getList(); walk; walk = walk->next)
      if (walk == object)
         return true;
   return false;
}
} // namespace

using ChunkedTextureTest = TextureTest;

TEST_F(ChunkedTextureTest, BitmapIsCutIntoTilesOfAtMost256Pixels)
{
   // With the context present before the handle is made, the tiles are uploaded at once and their
   // pixels can be examined below.
   contextAppears();
   ChunkedTextureHandle handle("backdrop", positionBitmap(640, 480), false);
   ASSERT_FALSE(handle.isNull());
   ASSERT_EQ(handle.getTextureCountWidth(), 3u);
   ASSERT_EQ(handle.getTextureCountHeight(), 2u);
   EXPECT_EQ(handle.getWidth(), 640u);
   EXPECT_EQ(handle.getHeight(), 480u);
   // 640 = 256 + 256 + 128 and 480 = 256 + 224: the last column and the last row take the
   // remainder and aren't padded to 256.
   const U32 widths[] = {256, 256, 128};
   const U32 heights[] = {256, 224};
   for (U32 row = 0; row < 2; row++)
      for (U32 column = 0; column < 3; column++)
      {
         SCOPED_TRACE(testing::Message() << "tile " << column << "," << row);
         TextureHandle tile = handle.getSubTexture(column, row);
         ASSERT_FALSE(tile.isNull());
         EXPECT_EQ(tile.getWidth(), widths[column]);
         EXPECT_EQ(tile.getHeight(), heights[row]);
         EXPECT_TRUE(tile.getObject()->clamp);
         // The tile's first pixel is the source pixel at its corner.
         const std::vector<FakeGL::Upload> uploads = gl.uploadsOf(tile.getGLName());
         // Guards the uploads[0] accesses below, and also states that a tile is sent to GL exactly
         // once.
         ASSERT_EQ(uploads.size(), 1u);
         // Tile (2, 1) starts at pixel (512, 256), so its first four bytes are 0, 2, 0, 1. Corners
         // are multiples of 256, which makes both low bytes 0 for each tile; the high bytes are
         // what tell the tiles apart.
         const U32 x = column * 256, y = row * 256;
         EXPECT_EQ(uploads[0].pixels[0], U8(x));
         EXPECT_EQ(uploads[0].pixels[1], U8(x >> 8));
         EXPECT_EQ(uploads[0].pixels[2], U8(y));
         EXPECT_EQ(uploads[0].pixels[3], U8(y >> 8));
      }
   // Valid columns are 0 to 2 and valid rows 0 to 1. The first index past either end gives a null
   // handle.
   EXPECT_TRUE(handle.getSubTexture(3, 0).isNull());
   EXPECT_TRUE(handle.getSubTexture(0, 2).isNull());
   // Without the keep flag the bitmap went once the tiles were uploaded.
   EXPECT_EQ(handle.getObject()->bitmap, nullptr);
}

TEST_F(ChunkedTextureTest, ReRegisteringAKeptNameRebuildsTheSameObject)
{
   contextAppears();
   // 300 x 100 makes two columns and one row. The second bitmap swaps the sides, so both counts
   // have to change when the name is registered again.
   ChunkedTextureHandle first("backdrop", positionBitmap(300, 100), true);
   ChunkedTextureObject* object = first.getObject();
   const U32 oldTile = first.getSubTexture(0, 0).getGLName();
   ChunkedTextureHandle second("backdrop", positionBitmap(100, 300), true);
   EXPECT_EQ(second.getObject(), object);
   // One reference for each of the two handles, which now share the object.
   EXPECT_EQ(object->refCount, 2);
   // The sides follow the new bitmap: one column, two rows.
   EXPECT_EQ(second.getTextureCountWidth(), 1u);
   EXPECT_EQ(second.getTextureCountHeight(), 2u);
   // The second row holds what is left of the height: 300 - 256 = 44.
   EXPECT_EQ(second.getSubTexture(0, 1).getHeight(), 44u);
   EXPECT_NE(second.getSubTexture(0, 0).getGLName(), oldTile);

   // The first unlock leaves one reference, so the object stays listed; the second releases the
   // last one and removes it.
   first.unlock();
   EXPECT_TRUE(inChunkedList(object));
   second.unlock();
   EXPECT_FALSE(inChunkedList(object));
   // Its tiles went with it.
   EXPECT_EQ(TextureManager::getTextureList(), nullptr);
}

TEST_F(ChunkedTextureTest, TilesAreRemadeAfterAResurrect)
{
   // 300 x 20 gives two tiles, 256 and 44 pixels wide. The value 77 marks pixels that come from
   // this file.
   writeImage("ui/background.png", 300, 20, GBitmap::RGB, 77);
   scan();
   ChunkedTextureHandle fromFile(at("ui/background").c_str());
   // A texture without a name has no file to be read from again, so its kept bitmap is what the
   // tiles are remade from after the flush.
   ChunkedTextureHandle kept(nullptr, positionBitmap(20, 20), true);
   ASSERT_FALSE(fromFile.isNull());
   EXPECT_EQ(ChunkedTextureHandle(at("ui/background").c_str()).getObject(), fromFile.getObject());
   // Before the context the tiles wait, and the file texture keeps its bitmap for them.
   EXPECT_EQ(fromFile.getSubTexture(0, 0).getGLName(), 0u);
   EXPECT_NE(fromFile.getObject()->bitmap, nullptr);

   // The arrival of the context uploads the waiting tiles. After that the file texture drops its
   // bitmap, while the kept one still gets its tiles back later.
   contextAppears();
   const U32 firstName = fromFile.getSubTexture(1, 0).getGLName();
   EXPECT_NE(firstName, 0u);
   EXPECT_EQ(fromFile.getObject()->bitmap, nullptr);
   EXPECT_NE(kept.getSubTexture(0, 0).getGLName(), 0u);

   // The flush takes the tiles away but leaves the chunked object itself, so fromFile stays usable
   // and has tiles again after the resurrect.
   TextureManager::flush();
   EXPECT_TRUE(fromFile.getSubTexture(0, 0).isNull());
   TextureManager::resurrect();
   // The tile handle is fetched anew, since the earlier tiles went with the flush. The bitmap was
   // already gone by then, so the 77 found below has to come from the file again.
   const TextureHandle tile = fromFile.getSubTexture(1, 0);
   ASSERT_NE(tile.getGLName(), 0u);
   EXPECT_EQ(tile.getWidth(), 44u);
   EXPECT_EQ(gl.uploadsOf(tile.getGLName())[0].pixels[0], 77);
   EXPECT_NE(kept.getSubTexture(0, 0).getGLName(), 0u);
}

TEST_F(ChunkedTextureTest, MissingFileGivesNoChunkedTexture)
{
   scan();
   EXPECT_TRUE(ChunkedTextureHandle(at("none").c_str()).isNull());
   EXPECT_TRUE(ChunkedTextureHandle(nullptr).isNull());
   // A handle without an object answers with a null tile, so callers needn't test it first.
   EXPECT_TRUE(ChunkedTextureHandle().getSubTexture(0, 0).isNull());
}

using DynamicTextureTest = TextureTest;

TEST_F(DynamicTextureTest, GrowsOnlyForALargerRectangle)
{
   contextAppears();
   DynamicTexture texture;
   EXPECT_TRUE(texture.getTextureHandle().isNull());
   // The texture sides are the next powers of two, 128 x 64 for 100 x 50. The extent of the
   // texture coordinates is the used share of each side.
   texture.setUpdateRect(RectI(10, 20, 100, 50));
   TextureObject* first = texture.getTextureHandle().getObject();
   ASSERT_NE(first, nullptr);
   EXPECT_EQ(first->type, TexBitmapKeep);
   EXPECT_TRUE(first->clamp);
   EXPECT_EQ(texture.getUpdateRect().extent, Point2I(100, 50));
   EXPECT_EQ(texture.getUpdateRect().point.x, 10);
   EXPECT_FLOAT_EQ(texture.getTexCoordExtent().x, 100.0f / 128.0f);
   EXPECT_FLOAT_EQ(texture.getTexCoordExtent().y, 50.0f / 64.0f);

   // 60 x 40 fits into 128 x 64, so the object stays and just the used size changes; the divisor
   // in the extent remains 128.
   texture.setUpdateRect(RectI(0, 0, 60, 40));
   EXPECT_EQ(texture.getTextureHandle().getObject(), first);
   EXPECT_EQ(first->bitmapWidth, 60u);
   EXPECT_FLOAT_EQ(texture.getTexCoordExtent().x, 60.0f / 128.0f);

   // Taken as a number before the growth, so that the comparison doesn't depend on the old object
   // still existing.
   const U32 firstName = texture.getTextureHandle().getGLName();
   // One side is enough to force a new texture: 200 exceeds 128 and leads to 256, although 40
   // would still fit the old height.
   texture.setUpdateRect(RectI(0, 0, 200, 40));
   TextureObject* grown = texture.getTextureHandle().getObject();
   EXPECT_NE(grown->texGLName, firstName);
   EXPECT_EQ(grown->texWidth, 256u);
   EXPECT_EQ(grown->bitmapWidth, 200u);
   EXPECT_FLOAT_EQ(texture.getTexCoordExtent().x, 200.0f / 256.0f);
}

TEST_F(DynamicTextureTest, FlushAndResurrectRemakeATextureOfTheSameSize)
{
   contextAppears();
   DynamicTexture texture;
   DynamicTexture* chained = new DynamicTexture;
   texture.setChainedTexture(chained);
   // The rectangle is passed on to the chained texture, which is how that one gets a texture of
   // its own to lose and regain below.
   texture.setUpdateRect(RectI(0, 0, 100, 50));
   EXPECT_EQ(chained->getUpdateRect().extent, Point2I(100, 50));
   const U32 oldName = texture.getTextureHandle().getGLName();

   // The script call does both the flush and the resurrect, so the handle has to be read again
   // afterwards. The new GL name proves that the texture was remade, and the size shows that the
   // update rectangle survived.
   Con::evaluate("flushTextureCache();");
   const TextureHandle after = texture.getTextureHandle();
   ASSERT_FALSE(after.isNull());
   EXPECT_NE(after.getGLName(), 0u);
   EXPECT_NE(after.getGLName(), oldName);
   EXPECT_EQ(after.getWidth(), 100u);
   EXPECT_EQ(after.getHeight(), 50u);
   // The chained texture comes back as well, not just the one at the head of the chain.
   EXPECT_FALSE(chained->getTextureHandle().isNull());
}
