// The texture manager without a window: the file search, the counted cache, what reaches GL
// (recorded by the stand-in GL) and when, and the flush and resurrect bookkeeping.
#include "textureTestFixture.h"

#include <algorithm>
#include <set>

namespace
{
// Looks for a texture by address alone. The object passed in is not dereferenced, so tests may ask
// about one that has already been freed.
bool inList(const TextureObject* object)
{
   for (TextureObject* walk = TextureManager::getTextureList(); walk; walk = walk->next)
      if (walk == object)
         return true;
   return false;
}

/// A bitmap whose pixel (x, y) holds the bytes x, y, x ^ y.
GBitmap* coordinateBitmap(U32 width, U32 height)
{
   // Each pixel tells its own coordinates, so a shifted, stretched or swapped upload can be told
   // from a right one. Coordinates below 256 fit their byte without wrapping.
   GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::RGB);
   for (U32 y = 0; y < height; y++)
      for (U32 x = 0; x < width; x++)
      {
         U8* p = bitmap->getAddress(S32(x), S32(y));
         p[0] = U8(x);
         p[1] = U8(y);
         p[2] = U8(x ^ y);
      }
   return bitmap;
}

std::string eval(const char* text) { return Con::evaluate(text); }
} // namespace

// ---- The file search -------------------------------------------------------------------------

struct SearchCase
{
   const char* label;
   const char* name;                                 ///< looked up, inside the mod directory
   std::vector<std::pair<const char*, U8>> files;    ///< file and its fill byte
   bool palettedMode;                                ///< the preference and the device allow it
   bool palettedDevice;
   S32 expectedFill;                                 ///< -1: nothing found
};

class TextureSearchTest : public TextureTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(TextureSearchTest, FindsTheFirstFileOfTheExtensionList)
{
   const SearchCase& c = GetParam();
   // Each file is filled with a byte of its own, so the first byte of the loaded bitmap tells
   // which file was chosen.
   for (const auto& file : c.files)
      writeImage(file.first, 2, 2, GBitmap::RGB, file.second);
   // The files are written first and scanned afterwards, so that the resource manager knows them
   // when the search runs.
   scan();
   // The palette order applies only if the device and the preference both allow it; one case
   // switches on the preference alone and still expects the jpg.
   gGLCaps.palettedTexture = c.palettedDevice;
   Con::setBoolVariable("$pref::OpenGL::forcePalettedTexture", c.palettedMode);
   GBitmap* bitmap = TextureManager::loadBitmapInstance(at(c.name).c_str(), false);
   if (c.expectedFill < 0)
      EXPECT_EQ(bitmap, nullptr);
   else
   {
      ASSERT_NE(bitmap, nullptr);
      EXPECT_EQ(bitmap->getBits()[0], c.expectedFill);
   }
   // The loaded bitmap belongs to the caller. In the cases that find nothing this deletes null,
   // which has no effect.
   delete bitmap;
}

// Taken together the cases fix the order jpg, png, gif, bmp, with the name as written tried before
// any added extension. In palette mode bm8 and bmp both come ahead of jpg.
INSTANTIATE_TEST_SUITE_P(
   Extensions, TextureSearchTest,
   ::testing::Values(SearchCase{"JpgBeforePng", "x", {{"x.png", 1}, {"x.jpg", 2}}, false, false, 2},
                     SearchCase{"PngBeforeGif", "x", {{"x.gif", 3}, {"x.png", 1}}, false, false, 1},
                     SearchCase{"GifBeforeBmp", "x", {{"x.bmp", 4}, {"x.gif", 3}}, false, false, 3},
                     SearchCase{"NameAsWrittenFirst", "x.bmp", {{"x.bmp", 4}, {"x.bmp.jpg", 2}}, false, false, 4},
                     SearchCase{"PalettedModeTriesBm8First", "x", {{"x.jpg", 2}, {"x.bm8", 5}}, true, true, 5},
                     SearchCase{"PalettedModeTriesBmpBeforeJpg", "x", {{"x.jpg", 2}, {"x.bmp", 4}}, true, true, 4},
                     SearchCase{"PalettedModeNeedsTheDevice", "x", {{"x.jpg", 2}, {"x.bm8", 5}}, true, false, 2},
                     SearchCase{"NormalModeSkipsBm8", "x", {{"x.bm8", 5}}, false, false, -1},
                     SearchCase{"NoWalkUpWithoutTheFlag", "a/b/x", {{"a/x.png", 1}}, false, false, -1}),
   [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.label); });

// A companion's width and format, and whether it should be merged. The picture is always 4 by 4
// RGB, so a width of 2 makes the sizes differ.
struct AlphaCase
{
   const char* label;
   U32 alphaWidth;
   GBitmap::BitmapFormat alphaFormat;
   bool combined;
};

class AlphaCompanionTest : public TextureTest, public ::testing::WithParamInterface<AlphaCase>
{
};

TEST_P(AlphaCompanionTest, JpgTakesAOneByteCompanionOfItsSizeAsAlpha)
{
   const AlphaCase& c = GetParam();
   writeImage("x.jpg", 4, 4, GBitmap::RGB, 10);
   // The companion is found by its name, the picture's name with ".alpha" before the extension.
   // Its fill of 200 must turn up as alpha while the picture's 10 stays in the colour.
   writeImage("x.alpha.jpg", c.alphaWidth, 4, c.alphaFormat, 200);
   scan();
   GBitmap* bitmap = TextureManager::loadBitmapInstance(at("x").c_str(), false);
   ASSERT_NE(bitmap, nullptr);
   ColorI colour;
   ASSERT_TRUE(bitmap->getColor(3, 3, colour));
   EXPECT_EQ(colour.red, 10);
   // A companion that does not match is ignored without failing the load: the picture then comes
   // back as plain RGB.
   if (c.combined)
   {
      EXPECT_EQ(bitmap->getFormat(), GBitmap::RGBA);
      EXPECT_EQ(colour.alpha, 200);
   }
   else
      EXPECT_EQ(bitmap->getFormat(), GBitmap::RGB);
   delete bitmap;
}

INSTANTIATE_TEST_SUITE_P(Companions, AlphaCompanionTest,
                         ::testing::Values(AlphaCase{"SameSizeAlpha", 4, GBitmap::Alpha, true},
                                           AlphaCase{"SameSizeLuminance", 4, GBitmap::Luminance, true},
                                           AlphaCase{"OtherSize", 2, GBitmap::Alpha, false},
                                           AlphaCase{"ThreeBytesAPixel", 4, GBitmap::RGB, false}),
                         [](const ::testing::TestParamInfo<AlphaCase>& info) { return std::string(info.param.label); });

TEST_F(TextureTest, MissingTextureIsLookedUpHigherAndCachedUnderTheShorterName)
{
   writeImage("art/x.png", 2, 2, GBitmap::RGB, 7);
   scan();
   // Without the flag only the named directory is searched. With it, the next call climbs from
   // art/sub/dir to art and finds the file there.
   EXPECT_EQ(TextureManager::loadBitmapInstance(at("art/sub/dir/x").c_str(), false), nullptr);
   GBitmap* walked = TextureManager::loadBitmapInstance(at("art/sub/dir/x").c_str(), true);
   ASSERT_NE(walked, nullptr);
   delete walked;

   TextureObject* found = TextureManager::loadTexture(at("art/sub/dir/x").c_str(), TexBitmap, false);
   ASSERT_NE(found, nullptr);
   // The object is cached under the name where the file was found, not the one asked for. Later
   // requests from art itself or from another directory below it therefore arrive at the same
   // object and load nothing twice.
   EXPECT_STREQ(found->texFileName, at("art/x").c_str());
   EXPECT_EQ(TextureManager::loadTexture(at("art/x").c_str(), TexBitmap, false), found);
   EXPECT_EQ(TextureManager::loadTexture(at("art/other/x").c_str(), TexBitmap, false), found);
   EXPECT_FALSE(printedPrefix("Could not locate texture"));
}

TEST_F(TextureTest, MissingTextureWarnsOnceAndGivesNull)
{
   scan();
   const std::string name = at("deep/er/none");
   EXPECT_EQ(TextureManager::loadTexture(name.c_str(), TexBitmap, false), nullptr);
   // The search tries several directories on the way up but warns once, with the name that was
   // asked for.
   EXPECT_EQ(countPrinted("Could not locate texture: " + name), 1u);
   EXPECT_EQ(TextureManager::loadTexture(nullptr, TexBitmap, false), nullptr);
   EXPECT_EQ(TextureManager::loadTexture("", TexBitmap, false), nullptr);
   // Nothing is cached for a name that was not found.
   EXPECT_EQ(TextureManager::getTextureList(), nullptr);
}

TEST_F(TextureTest, AFileItsReaderRefusesIsNotReportedAsMissing)
{
   // The reader has said why it refused the file (the stand-in reader refuses this text).
   std::filesystem::create_directories(at("art"));
   std::ofstream(at("art/broken.png")) << "not a picture";
   scan();
   const std::string name = at("art/broken");
   EXPECT_EQ(TextureManager::loadTexture(name.c_str(), TexBitmap, false), nullptr);
   EXPECT_FALSE(printedPrefix("Could not locate texture"));
}

TEST_F(TextureTest, AnOptionalTextureThatIsMissingIsNoError)
{
   writeImage("art/here.png", 2, 2, GBitmap::RGB, 7);
   scan();
   // The same search as loadTexture makes, except that a miss is left for the caller to handle and
   // nothing is printed.
   EXPECT_EQ(TextureManager::loadOptionalTexture(at("art/none").c_str(), TexBitmap, false), nullptr);
   EXPECT_NE(TextureManager::loadOptionalTexture(at("art/here").c_str(), TexBitmap, false), nullptr);
   EXPECT_FALSE(printedPrefix("Could not locate texture"));
}

// ---- The counted cache -----------------------------------------------------------------------

TEST_F(TextureTest, SameNameKindAndClampShareOneCountedObject)
{
   writeImage("ui/frame.png", 8, 8, GBitmap::RGB, 1);
   scan();
   const std::string name = at("ui/frame");
   // Declared outside the block so that its address can still be looked up after all the handles
   // are gone.
   TextureObject* object;
   {
      TextureHandle first(name.c_str(), TexBitmap, false);
      TextureHandle second(name.c_str(), TexBitmap, false);
      object = first.getObject();
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(second.getObject(), object);
      EXPECT_EQ(object->refCount, 2);

      // Clamping and kind are part of the cache key along with the name, so each of these two
      // handles gets an object of its own.
      TextureHandle clamped(name.c_str(), TexBitmap, true);
      EXPECT_NE(clamped.getObject(), object);
      TextureHandle keep(name.c_str(), TexBitmapKeep, false);
      EXPECT_NE(keep.getObject(), object);

      TextureHandle copy = first;
      EXPECT_EQ(object->refCount, 3);
      // Assigning releases the texture held before, so the count goes from 3 back to 2.
      copy = clamped;
      EXPECT_EQ(object->refCount, 2);
   }
   // The last handle freed it.
   EXPECT_FALSE(inList(object));
   EXPECT_EQ(TextureManager::getTextureList(), nullptr);
}

TEST_F(TextureTest, MeshTextureStaysCachedUntilItsHoldIsCleared)
{
   writeImage("shape/skin.png", 4, 4, GBitmap::RGB, 1);
   writeImage("shape/other.png", 4, 4, GBitmap::RGB, 2);
   scan();
   TextureObject* released;
   {
      TextureHandle skin(at("shape/skin").c_str(), TexMesh, false);
      released = skin.getObject();
      ASSERT_NE(released, nullptr);
      // A mesh texture is held by the cache itself. That hold, and not a reference, keeps it in
      // the list with a count of 0 after the block.
      EXPECT_TRUE(released->holding);
   }
   EXPECT_TRUE(inList(released));
   EXPECT_EQ(released->refCount, 0);

   TextureHandle held(at("shape/other").c_str(), TexMesh, false);
   // Both textures are held at this point, but the answer is 1: the one without references goes at
   // once, and the other is still used by a handle.
   EXPECT_EQ(eval("return clearTextureHolds();"), "1");
   EXPECT_FALSE(inList(released));
   // A referenced one only loses its hold and goes with its last handle.
   TextureObject* other = held.getObject();
   EXPECT_TRUE(inList(other));
   EXPECT_FALSE(other->holding);
   held.unlock();
   EXPECT_FALSE(inList(other));
}

TEST_F(TextureTest, SetChangesTheTextureOnlyWhenAnotherIsFound)
{
   writeImage("a.png", 2, 2, GBitmap::RGB, 1);
   writeImage("b.png", 2, 2, GBitmap::RGB, 2);
   scan();
   TextureHandle handle;
   ASSERT_TRUE(handle.set(at("a").c_str()));
   TextureObject* a = handle.getObject();
   // Setting the name already held succeeds and leaves the count at 1; an extra reference here
   // would keep the texture alive after the next set.
   EXPECT_TRUE(handle.set(at("a").c_str()));
   EXPECT_EQ(a->refCount, 1);
   ASSERT_TRUE(handle.set(at("b").c_str()));
   EXPECT_FALSE(inList(a));
   // A failed set does not keep the old texture: the handle is null afterwards.
   EXPECT_FALSE(handle.set(at("missing").c_str()));
   EXPECT_TRUE(handle.isNull());
}

// ---- What reaches GL ---------------------------------------------------------------------------

TEST_F(TextureTest, TexturesMadeBeforeTheContextWaitWithTheirBitmaps)
{
   TextureHandle plain("plain", countingBitmap(4, 4, GBitmap::RGB), TexBitmap);
   TextureHandle anonymous(nullptr, countingBitmap(4, 4, GBitmap::RGB), TexBitmap);
   TextureHandle kept("kept", countingBitmap(4, 4, GBitmap::RGB), TexBitmapKeep);
   TextureHandle only(nullptr, countingBitmap(4, 4, GBitmap::RGB), TexBitmapOnly);
   // This bitmap lives on the stack, so the manager must not take it over and delete it later as
   // it may with the others.
   GBitmap terrain(4, 4, false, GBitmap::RGB);
   TextureHandle ground(nullptr, &terrain, TexTerrain);
   // Without a context nothing may reach GL. Each texture has the name 0 and waits with its bitmap
   // in memory.
   EXPECT_EQ(gl.calls, 0u);
   for (const TextureHandle* h : {&plain, &anonymous, &kept, &only, &ground})
   {
      EXPECT_EQ(h->getGLName(), 0u);
      EXPECT_NE(h->getBitmap(), nullptr);
   }
   // The terrain object waits with a copy: the caller's bitmap stays the caller's.
   EXPECT_NE(ground.getBitmap(), &terrain);

   // Now the waiting textures are uploaded, and the kind decides what happens to the bitmap: the
   // plain named one and the terrain copy drop it, while TexBitmapKeep retains it.
   contextAppears();
   EXPECT_NE(plain.getGLName(), 0u);
   EXPECT_EQ(plain.getBitmap(), nullptr);
   // An anonymous texture keeps its bitmap: it has no file to be read again from.
   EXPECT_NE(anonymous.getGLName(), 0u);
   EXPECT_NE(anonymous.getBitmap(), nullptr);
   EXPECT_NE(kept.getGLName(), 0u);
   EXPECT_NE(kept.getBitmap(), nullptr);
   // A TexBitmapOnly texture is for use in memory alone and gets no GL name, with or without a
   // context.
   EXPECT_EQ(only.getGLName(), 0u);
   EXPECT_NE(only.getBitmap(), nullptr);
   EXPECT_NE(ground.getGLName(), 0u);
   EXPECT_EQ(ground.getBitmap(), nullptr);
   ASSERT_EQ(gl.uploadsOf(plain.getGLName()).size(), 1u);
   // 4 by 4 pixels of three bytes make 48, and they count up from 0 to 47.
   std::vector<U8> counting(48);
   for (U32 i = 0; i < counting.size(); i++)
      counting[i] = U8(i);
   EXPECT_EQ(gl.uploadsOf(plain.getGLName())[0].pixels, counting);
}

TEST_F(TextureTest, PaddingRepeatsTheLastColumnAndRow)
{
   contextAppears();
   // Sides are padded to the next power of two, so 100 by 60 becomes 128 by 64. The handle still
   // reports the original size apart from the texture size.
   TextureHandle handle(nullptr, coordinateBitmap(100, 60), TexBitmap);
   EXPECT_EQ(handle.getTexWidth(), 128u);
   EXPECT_EQ(handle.getTexHeight(), 64u);
   EXPECT_EQ(handle.getWidth(), 100u);
   EXPECT_EQ(handle.getHeight(), 60u);
   const std::vector<FakeGL::Upload> uploads = gl.uploadsOf(handle.getGLName());
   ASSERT_EQ(uploads.size(), 1u);
   const FakeGL::Upload& up = uploads[0];
   ASSERT_EQ(up.width, 128);
   ASSERT_EQ(up.height, 64);
   for (U32 y = 0; y < 64; y++)
      for (U32 x = 0; x < 128; x++)
      {
         const U8* p = &up.pixels[(y * 128 + x) * 3];
         // Past the picture's edge the last column, 99, or the last row, 59, is expected again.
         // The texel at 120, 62 therefore holds 99, 59 and 99 ^ 59, which is 88.
         const U32 sx = x < 100 ? x : 99;
         const U32 sy = y < 60 ? y : 59;
         ASSERT_EQ(p[0], U8(sx)) << x << "," << y;
         ASSERT_EQ(p[1], U8(sy)) << x << "," << y;
         ASSERT_EQ(p[2], U8(sx ^ sy)) << x << "," << y;
      }
}

TEST_F(TextureTest, TheTexelCounterAddsEveryLevelMadeInGL)
{
   contextAppears();
   // The counter goes on over all textures, so only the difference from this value is compared.
   const S32 before = *TextureManager::getTexelCounter();
   TextureHandle handle(nullptr, coordinateBitmap(100, 60), TexBitmap);
   S32 made = 0;
   for (const FakeGL::Upload& up : gl.uploadsOf(handle.getGLName()))
      made += up.subImage ? 0 : up.width * up.height;
   EXPECT_EQ(made, 128 * 64);
   EXPECT_EQ(*TextureManager::getTexelCounter() - before, made);
}

TEST_F(TextureTest, PaddedMipChainStaysInsideThePicture)
{
   // A chain of 100x60 does not halve into power-of-two levels; the padded copy gets its own.
   contextAppears();
   TextureHandle handle(nullptr, coordinateBitmap(100, 60), TexDetail);
   const std::vector<FakeGL::Upload> uploads = gl.uploadsOf(handle.getGLName());
   // The longer side halves from 128 to 1 in eight levels. The shorter one reaches 1 a level
   // earlier and stays there: 64 >> 7 is 0, which max raises to 1.
   ASSERT_EQ(uploads.size(), 8u);
   for (U32 level = 0; level < uploads.size(); level++)
   {
      EXPECT_EQ(uploads[level].level, GLint(level));
      EXPECT_EQ(uploads[level].width, std::max(1, 128 >> level));
      EXPECT_EQ(uploads[level].height, std::max(1, 64 >> level));
   }
   // The highest level is the last one uploaded, 7, so GL regards the chain as complete.
   EXPECT_EQ(gl.parameters[handle.getGLName()][GL_TEXTURE_MAX_LEVEL], 7);
   EXPECT_EQ(gl.parameters[handle.getGLName()][GL_TEXTURE_MIN_FILTER], GL_LINEAR_MIPMAP_NEAREST);
}

TEST_F(TextureTest, MeshMipReductionDropsLevelsAndMakesALowResolutionCopy)
{
   // The reduction is set before the texture is made, since it decides which levels are uploaded.
   // Dropping two levels turns 256 into 64.
   eval("setOpenGLMipReduction(2);");
   contextAppears();
   TextureHandle handle(nullptr, countingBitmap(256, 256, GBitmap::RGBA), TexMesh);
   TextureObject* object = handle.getObject();
   EXPECT_EQ(object->downloadedWidth, 64u);
   EXPECT_EQ(object->downloadedHeight, 64u);
   const std::vector<FakeGL::Upload> main = gl.uploadsOf(object->texGLName);
   ASSERT_EQ(main.size(), 7u); // levels 2..8 as GL levels 0..6
   EXPECT_EQ(main.front().width, 64);
   EXPECT_EQ(main.back().width, 1);
   ASSERT_NE(object->smallTexGLName, 0u);
   const std::vector<FakeGL::Upload> small = gl.uploadsOf(object->smallTexGLName);
   // The small copy consists of the sides 4, 2 and 1. They are numbered from 0 again because the
   // copy is a GL texture of its own.
   ASSERT_EQ(small.size(), 3u); // levels 6..8
   EXPECT_EQ(small.front().width, 4);
   EXPECT_EQ(small.front().level, 0);

   // Renderers that ask for the low-resolution copies get it.
   TextureManager::setLowResRendering(true);
   EXPECT_EQ(handle.getGLName(), object->smallTexGLName);
   // The preference overrules the manager's switch: the full texture is used although
   // low-resolution rendering is still on.
   Con::setBoolVariable("$pref::OpenGL::textureDisableLoRes", true);
   EXPECT_EQ(handle.getGLName(), object->texGLName);
   // The preference and the switch are not tied to this handle, so both are put back.
   Con::setBoolVariable("$pref::OpenGL::textureDisableLoRes", false);
   TextureManager::setLowResRendering(false);
}

TEST_F(TextureTest, MipReductionFunctionsClampToZeroToFive)
{
   const struct
   {
      const char* call;
      U32 (*get)();
   } functions[] = {{"setOpenGLMipReduction", TextureManager::getMipReduction},
                    {"setOpenGLSkyMipReduction", TextureManager::getSkyMipReduction},
                    {"setOpenGLInteriorMipReduction", TextureManager::getInteriorMipReduction}};
   // Values past either end are pulled to the nearest limit, so 9 gives 5 and -3 gives 0. Text
   // that is not a number counts as 0.
   const std::pair<const char*, U32> values[] = {{"9", 5}, {"-3", 0}, {"3", 3}, {"x", 0}};
   for (const auto& f : functions)
      for (const auto& v : values)
      {
         SCOPED_TRACE(std::string(f.call) + " " + v.first);
         eval((std::string(f.call) + "(\"" + v.first + "\");").c_str());
         EXPECT_EQ(f.get(), v.second);
      }
}

// One bitmap format under certain settings, with the three values GL must be given: how it stores
// the texels, then the layout and the type of the data handed over.
struct FormatCase
{
   const char* label;
   GBitmap::BitmapFormat format;
   TextureHandleType type;
   const char* preference; ///< a bool preference set for the case, or null
   bool compressionDevice;
   GLint internal;
   GLenum glFormat;
   GLenum glType;
};

class TextureFormatTest : public TextureTest, public ::testing::WithParamInterface<FormatCase>
{
};

TEST_P(TextureFormatTest, UploadsWithTheFormatsOfTheTable)
{
   const FormatCase& c = GetParam();
   // The preference and the device's abilities are set before the texture is made, because the
   // formats are chosen at the upload.
   if (c.preference)
      Con::setBoolVariable(c.preference, true);
   gGLCaps.textureCompression = c.compressionDevice;
   contextAppears();
   GBitmap* bitmap = countingBitmap(4, 4, c.format);
   // An indexed bitmap has no colours of its own and needs a palette before it can be expanded.
   if (c.format == GBitmap::Palettized)
      bitmap->setPalette(new GPalette);
   TextureHandle handle(nullptr, bitmap, c.type);
   const std::vector<FakeGL::Upload> uploads = gl.uploadsOf(handle.getGLName());
   ASSERT_FALSE(uploads.empty());
   // Only the first upload is looked at, so the cases with a mip chain are judged by their top
   // level.
   EXPECT_EQ(uploads[0].internal, c.internal);
   EXPECT_EQ(uploads[0].format, c.glFormat);
   EXPECT_EQ(uploads[0].type, c.glType);
}

// Forcing 16 bits changes only how GL stores the texture; the data handed over keeps its format.
// Compression needs three things at once: the preference, the device and a mip chain. The cases
// take away the last two in turn.
INSTANTIATE_TEST_SUITE_P(
   Formats, TextureFormatTest,
   ::testing::Values(
      FormatCase{"RGBA", GBitmap::RGBA, TexBitmap, nullptr, false, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
      FormatCase{"RGB", GBitmap::RGB, TexBitmap, nullptr, false, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
      FormatCase{"RGBAForced16Bit", GBitmap::RGBA, TexBitmap, "$pref::OpenGL::force16BitTexture", false, GL_RGBA4,
                 GL_RGBA, GL_UNSIGNED_BYTE},
      FormatCase{"RGBForced16Bit", GBitmap::RGB, TexBitmap, "$pref::OpenGL::force16BitTexture", false, GL_RGB5, GL_RGB,
                 GL_UNSIGNED_BYTE},
      FormatCase{"CompressedWithMips", GBitmap::RGBA, TexDetail, "$pref::OpenGL::allowCompression", true,
                 GL_COMPRESSED_RGBA_ARB, GL_RGBA, GL_UNSIGNED_BYTE},
      FormatCase{"NotCompressedWithoutMips", GBitmap::RGBA, TexBitmap, "$pref::OpenGL::allowCompression", true,
                 GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
      FormatCase{"NotCompressedWithoutTheDevice", GBitmap::RGB, TexDetail, "$pref::OpenGL::allowCompression", false,
                 GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
      FormatCase{"RGB5551", GBitmap::RGB5551, TexBitmap, nullptr, false, GL_RGB5_A1, GL_RGBA,
                 GL_UNSIGNED_SHORT_5_5_5_1},
      FormatCase{"RGB565", GBitmap::RGB565, TexBitmap, nullptr, false, GL_RGB5_A1, GL_RGBA,
                 GL_UNSIGNED_SHORT_5_5_5_1},
      FormatCase{"Alpha", GBitmap::Alpha, TexBitmap, nullptr, false, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE},
      FormatCase{"Intensity", GBitmap::Intensity, TexBitmap, nullptr, false, GL_INTENSITY, GL_INTENSITY,
                 GL_UNSIGNED_BYTE},
      FormatCase{"Luminance", GBitmap::Luminance, TexBitmap, nullptr, false, GL_LUMINANCE, GL_LUMINANCE,
                 GL_UNSIGNED_BYTE},
      FormatCase{"PalettizedExpanded", GBitmap::Palettized, TexBitmap, nullptr, false, GL_RGB8, GL_RGB,
                 GL_UNSIGNED_BYTE}),
   [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.label); });

TEST_F(TextureTest, PaletteBitmapsAreExpandedWhereGLHasNoPalettes)
{
   contextAppears();
   // Makes two pixels with the indices 1 and 2. Type 0 is expanded to three bytes a pixel and
   // loses the alpha, while type 1 keeps it as a fourth byte. The entries have different alphas, 0
   // and 255, to show this.
   const auto makePalettized = [](U32 paletteType) {
      GBitmap* bitmap = new GBitmap(2, 1, false, GBitmap::Palettized);
      bitmap->getAddress(0, 0)[0] = 1;
      bitmap->getAddress(1, 0)[0] = 2;
      GPalette* palette = new GPalette;
      palette->setPaletteType(paletteType);
      palette->getColor(1).set(10, 20, 30, 0);
      palette->getColor(2).set(40, 50, 60, 255);
      bitmap->setPalette(palette);
      return bitmap;
   };
   TextureHandle opaque(nullptr, makePalettized(0), TexBitmap);
   TextureHandle transparent(nullptr, makePalettized(1), TexBitmap);
   // Sides of 2 by 1 need no padding.
   ASSERT_EQ(gl.uploadsOf(opaque.getGLName()).size(), 1u);
   EXPECT_EQ(gl.uploadsOf(opaque.getGLName())[0].pixels, (std::vector<U8>{10, 20, 30, 40, 50, 60}));
   ASSERT_EQ(gl.uploadsOf(transparent.getGLName()).size(), 1u);
   EXPECT_EQ(gl.uploadsOf(transparent.getGLName())[0].format, GLenum(GL_RGBA));
   EXPECT_EQ(gl.uploadsOf(transparent.getGLName())[0].pixels,
             (std::vector<U8>{10, 20, 30, 0, 40, 50, 60, 255}));
   // Expanded textures need no colour table, so none may have been sent so far.
   EXPECT_TRUE(gl.colorTables.empty());

   // A device with paletted textures takes the indices and the colour table.
   gGLCaps.palettedTexture = true;
   TextureHandle indexed(nullptr, makePalettized(0), TexBitmap);
   ASSERT_EQ(gl.uploadsOf(indexed.getGLName()).size(), 1u);
   EXPECT_EQ(gl.uploadsOf(indexed.getGLName())[0].format, GLenum(GL_COLOR_INDEX));
   // The table is sent once, for the indexed texture alone; the two expanded earlier stay as they
   // were.
   EXPECT_EQ(gl.colorTables, std::vector<GLuint>{indexed.getGLName()});
}

TEST_F(TextureTest, BumpTexturesHalveAndInvertedBumpsComplementFirst)
{
   contextAppears();
   const auto bytes = [] {
      GBitmap* bitmap = new GBitmap(1, 1, false, GBitmap::RGB);
      U8* p = bitmap->getAddress(0, 0);
      p[0] = 0;
      p[1] = 100;
      p[2] = 255;
      return bitmap;
   };
   TextureHandle bump(nullptr, bytes(), TexBump);
   TextureHandle inverted(nullptr, bytes(), TexInvertedBump);
   // Each byte is halved and rounded down, so 0, 100, 255 become 0, 50, 127. For the inverted kind
   // each is first taken from 255, giving 255, 155, 0 and then 127, 77, 0. Halving before
   // inverting would give other numbers.
   EXPECT_EQ(gl.uploadsOf(bump.getGLName())[0].pixels, (std::vector<U8>{0, 50, 127}));
   EXPECT_EQ(gl.uploadsOf(inverted.getGLName())[0].pixels, (std::vector<U8>{127, 77, 0}));
   EXPECT_EQ(gl.parameters[bump.getGLName()][GL_TEXTURE_MIN_FILTER], GL_LINEAR);
}

TEST_F(TextureTest, TextureLargerThanTheDeviceTakesIsShrunkByLevels)
{
   // The limit is in place before the context appears, so it holds for both textures made below.
   gl.maxTextureSize = 64;
   contextAppears();
   TextureHandle gui(nullptr, countingBitmap(256, 128, GBitmap::RGB), TexBitmap);
   std::vector<FakeGL::Upload> uploads = gl.uploadsOf(gui.getGLName());
   ASSERT_EQ(uploads.size(), 1u);
   // 256 by 128 is halved twice, until the longer side fits into 64. The downloaded size tells
   // what reached GL, while getWidth still gives the size of the picture.
   EXPECT_EQ(uploads[0].width, 64);
   EXPECT_EQ(uploads[0].height, 32);
   EXPECT_EQ(gui.getDownloadedWidth(), 64u);
   EXPECT_EQ(gui.getWidth(), 256u);

   TextureHandle detail(nullptr, countingBitmap(256, 256, GBitmap::RGB), TexDetail);
   uploads = gl.uploadsOf(detail.getGLName());
   // The chain now starts at 64, so it has the seven levels from 64 down to 1.
   ASSERT_EQ(uploads.size(), 7u);
   EXPECT_EQ(uploads[0].width, 64);
}

TEST_F(TextureTest, ClampAndNearestFilteringReachEveryGLName)
{
   contextAppears();
   TextureHandle handle(nullptr, countingBitmap(4, 4, GBitmap::RGB), TexBitmap);
   const GLuint name = handle.getGLName();
   EXPECT_EQ(gl.parameters[name][GL_TEXTURE_WRAP_S], GL_REPEAT);
   handle.setClamp(true);
   EXPECT_EQ(gl.parameters[name][GL_TEXTURE_WRAP_S], GL_CLAMP_TO_EDGE);
   EXPECT_EQ(gl.parameters[name][GL_TEXTURE_WRAP_T], GL_CLAMP_TO_EDGE);
   // Without edge clamping on the device the older GL_CLAMP is used. The handle is clamped
   // already, so this also shows that a repeated setClamp sends the parameter again.
   gGLCaps.edgeClamp = false;
   handle.setClamp(true);
   EXPECT_EQ(gl.parameters[name][GL_TEXTURE_WRAP_S], GL_CLAMP);
   handle.setFilterNearest();
   EXPECT_EQ(gl.parameters[name][GL_TEXTURE_MAG_FILTER], GL_NEAREST);
   EXPECT_EQ(gl.parameters[name][GL_TEXTURE_MIN_FILTER], GL_NEAREST);
}

TEST_F(TextureTest, RefreshUpdatesTheTextureInPlaceUnlessSubImageIsOff)
{
   contextAppears();
   GBitmap* sheet = countingBitmap(8, 8, GBitmap::Alpha);
   TextureHandle handle(TextureManager::registerTexture("sheet", sheet, false));
   const GLuint name = handle.getGLName();
   // The texture holds the very bitmap that was registered, so writing through sheet changes what
   // the next refresh uploads.
   ASSERT_EQ(handle.getBitmap(), sheet);
   sheet->getAddress(0, 0)[0] = 99;
   handle.refresh();
   std::vector<FakeGL::Upload> uploads = gl.uploadsOf(name);
   // The first upload made the texture and the second is the refresh. It goes into the existing
   // storage under the same name, so users of that name see the new pixels.
   ASSERT_EQ(uploads.size(), 2u);
   EXPECT_TRUE(uploads[1].subImage);
   EXPECT_EQ(uploads[1].pixels[0], 99);
   EXPECT_EQ(handle.getGLName(), name);

   Con::setBoolVariable("$pref::OpenGL::disableSubImage", true);
   handle.refresh();
   uploads = gl.uploadsOf(name);
   ASSERT_EQ(uploads.size(), 3u);
   // With sub-images off, the refresh defines the whole image again, still under the same name.
   EXPECT_FALSE(uploads[2].subImage);
}

// ---- Flush and resurrect -------------------------------------------------------------------------

TEST_F(TextureTest, FlushDeletesEveryNameAtOnceAndResurrectMakesThemAgain)
{
   writeImage("ui/frame.png", 4, 4, GBitmap::RGB, 33);
   writeImage("shape/skin.png", 64, 64, GBitmap::RGB, 44);
   scan();
   contextAppears();
   TextureHandle fromFile(at("ui/frame").c_str(), TexBitmap);
   TextureHandle registered(TextureManager::registerTexture(nullptr, countingBitmap(4, 4, GBitmap::RGBA), true));
   TextureHandle mesh(at("shape/skin").c_str(), TexMesh);
   TextureHandle only(nullptr, countingBitmap(4, 4, GBitmap::RGB), TexBitmapOnly);
   // The mesh has two names, its main texture and its small copy, so three textures account for
   // four names. The bitmap-only texture has none to add.
   const std::set<GLuint> before = {fromFile.getGLName(), registered.getGLName(), mesh.getObject()->texGLName,
                                    mesh.getObject()->smallTexGLName};
   ASSERT_EQ(before.size(), 4u);
   ASSERT_EQ(before.count(0), 0u);
   // The plain pointers are kept to show later that flushing changes the GL names but leaves the
   // objects, and so the handles, in place.
   TextureObject* objects[] = {fromFile.getObject(), registered.getObject(), mesh.getObject(), only.getObject()};

   gl.deleteCalls.clear();
   TextureManager::flush();
   // All names go in a single delete call, the small copy's among them.
   ASSERT_EQ(gl.deleteCalls.size(), 1u);
   EXPECT_EQ(std::set<GLuint>(gl.deleteCalls[0].begin(), gl.deleteCalls[0].end()), before);
   EXPECT_TRUE(TextureManager::isFlushed());
   EXPECT_FALSE(TextureManager::uploadsAllowed());
   // A name left behind here would refer to a deleted texture, so both must be 0 in every object.
   for (TextureObject* object : objects)
   {
      EXPECT_EQ(object->texGLName, 0u);
      EXPECT_EQ(object->smallTexGLName, 0u);
   }
   // The registered texture has no file, so its bitmap has to outlast the flush; it is the only
   // source for making the texture again.
   EXPECT_NE(registered.getBitmap(), nullptr);
   // Textures made while flushed wait like those made before the first context.
   const U32 callsWhileFlushed = gl.calls;
   TextureHandle late(nullptr, countingBitmap(4, 4, GBitmap::RGB), TexBitmap);
   EXPECT_EQ(gl.calls, callsWhileFlushed);

   contextAppears();
   const TextureObject* after[] = {fromFile.getObject(), registered.getObject(), mesh.getObject(), only.getObject()};
   EXPECT_TRUE(std::equal(std::begin(objects), std::end(objects), std::begin(after)));
   for (const TextureHandle* h : {&fromFile, &registered, &mesh, &late})
   {
      EXPECT_NE(h->getGLName(), 0u);
      // The new names must not be among the deleted ones. That relies on the recording GL giving
      // out fresh names, whereas a real GL may use a deleted name again.
      EXPECT_EQ(before.count(h->getGLName()), 0u);
   }
   EXPECT_NE(mesh.getObject()->smallTexGLName, 0u);
   EXPECT_EQ(only.getGLName(), 0u);
   // The file texture was read again; the registered one came from the bitmap it keeps.
   EXPECT_EQ(gl.uploadsOf(fromFile.getGLName())[0].pixels[0], 33);
   EXPECT_EQ(gl.uploadsOf(registered.getGLName())[0].pixels, std::vector<U8>(registered.getBitmap()->getBits(),
                                                                            registered.getBitmap()->getBits() + 64));

   // flushTextureCache does both.
   const GLuint old = fromFile.getGLName();
   // The function flushes and resurrects in one call: the texture ends up with a new name while
   // its object stays the same.
   eval("flushTextureCache();");
   EXPECT_NE(fromFile.getGLName(), 0u);
   EXPECT_NE(fromFile.getGLName(), old);
   EXPECT_EQ(fromFile.getObject(), objects[0]);
}

TEST_F(TextureTest, ResurrectReportsATextureWhoseFileWentAway)
{
   writeImage("gone.png", 4, 4, GBitmap::RGB, 1);
   scan();
   contextAppears();
   TextureHandle handle(at("gone").c_str(), TexBitmap);
   ASSERT_NE(handle.getGLName(), 0u);
   TextureManager::flush();
   // The file is removed and the directory scanned again while the texture is flushed, so bringing
   // it back finds nothing to read.
   std::filesystem::remove(at("gone.png"));
   scan();
   contextAppears();
   EXPECT_TRUE(printed("Error resurrecting the texture cache.\n"
                       "Possible cause: a bitmap was deleted during the course of gameplay."));
   // The failure costs the texture its GL name, but the object stays, so the handle is not null
   // and has to be judged by its name.
   EXPECT_EQ(handle.getGLName(), 0u);
   EXPECT_FALSE(handle.isNull());
}

TEST_F(TextureTest, KeptTextureIsReadAgainFromItsChangedFile)
{
   writeImage("keep.png", 4, 4, GBitmap::RGB, 1);
   scan();
   contextAppears();
   TextureHandle fromFile(at("keep").c_str(), TexBitmapKeep);
   // This one has a name but no file behind it, so its kept bitmap is all there is to restore it
   // from.
   TextureHandle fromCaller("callers", countingBitmap(4, 4, GBitmap::RGB, 9), TexBitmapKeep);
   writeImage("keep.png", 8, 2, GBitmap::RGB, 2);
   scan();
   eval("flushTextureCache();");
   // Size and bitmap both follow the changed file, so the old 4 by 4 copy is replaced even though
   // this kind keeps its bitmap.
   EXPECT_EQ(fromFile.getWidth(), 8u);
   EXPECT_EQ(fromFile.getTexHeight(), 2u);
   ASSERT_NE(fromFile.getBitmap(), nullptr);
   EXPECT_EQ(fromFile.getBitmap()->getBits()[0], 2);
   EXPECT_EQ(gl.uploadsOf(fromFile.getGLName())[0].width, 8);
   // Without a file the kept bitmap is uploaded again.
   ASSERT_NE(fromCaller.getGLName(), 0u);
   EXPECT_EQ(gl.uploadsOf(fromCaller.getGLName())[0].pixels[0], 9);
   EXPECT_FALSE(printedPrefix("Error resurrecting"));
}

TEST_F(TextureTest, ListenersHearFlushAndResurrectInRegistrationOrder)
{
   // The callback is passed as a plain function pointer, which a lambda can become only if it
   // captures nothing. The record is therefore static, and it is cleared because it outlives a
   // single run of the test.
   static std::vector<std::pair<U32, int>> heard;
   heard.clear();
   const auto listener = [](U32 code, void* data) { heard.push_back({code, *static_cast<int*>(data)}); };
   int one = 1, two = 2, three = 3;
   const U32 k1 = TextureManager::registerEventCallback(listener, &one);
   const U32 k2 = TextureManager::registerEventCallback(listener, &two);
   const U32 k3 = TextureManager::registerEventCallback(listener, &three);
   EXPECT_EQ(k2, k1 + 1);
   EXPECT_EQ(k3, k2 + 1);
   // Taking out the middle listener shows that the others keep their order and their keys.
   TextureManager::unregisterEventCallback(k2);
   contextAppears();
   TextureManager::flush();
   // Code 1 announces the resurrect and code 0 the flush. The remaining listeners, one and three,
   // each hear both, in the order they registered.
   EXPECT_EQ(heard, (std::vector<std::pair<U32, int>>{{1, 1}, {1, 3}, {0, 1}, {0, 3}}));
   // Flushing twice tells nobody again.
   TextureManager::flush();
   EXPECT_EQ(heard.size(), 4u);
   // The listeners' data are local variables, so both must be unregistered before the test ends,
   // or a later event would read through dangling pointers.
   TextureManager::unregisterEventCallback(k1);
   TextureManager::unregisterEventCallback(k3);
}
