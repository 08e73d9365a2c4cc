// Textures against the real driver under Xvfb, with the window and context made by the video
// layer and the game object passing its texture kill and resurrect to the texture manager:
// textures made before the window reach GL when it appears, a device change (a new window and
// context) keeps every texture's picture, and a screen region copied into a dynamic texture
// draws back the same pixels. Pictures are checked by drawing at 1:1 and reading the back
// buffer before any swap.
#include "../printedLines.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "dgl/gBitmap.h"
#include "dgl/gChunkedTexManager.h"
#include "dgl/gDynamicTexture.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "platform/glApi.h"
#include "platform/platformFile.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const S32 Width = 800;
const S32 Height = 600;

/// A picture whose pixel (x, y) is x, y, x + y (mod 256).
GBitmap* gradient(U32 width, U32 height)
{
   GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::RGB);
   for (U32 y = 0; y < height; y++)
      for (U32 x = 0; x < width; x++)
      {
         U8* p = bitmap->getAddress(S32(x), S32(y));
         p[0] = U8(x * 2);
         p[1] = U8(y * 3);
         p[2] = U8(x + y);
      }
   return bitmap;
}

/// Draws the texture's picture at (x, y) from the top-left at 1:1; flipped draws its rows bottom
/// up (a screen copy holds the bottom row first).
void drawTexture(const TextureHandle& texture, S32 x, S32 y, bool flipped = false)
{
   const F32 s = F32(texture.getWidth()) / F32(texture.getTexWidth());
   const F32 t = F32(texture.getHeight()) / F32(texture.getTexHeight());
   const F32 top = flipped ? t : 0.0f;
   const F32 bottom = flipped ? 0.0f : t;
   const F32 w = F32(texture.getWidth());
   const F32 h = F32(texture.getHeight());
   glViewport(0, 0, Width, Height);
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   glOrtho(0, Width, Height, 0, -1, 1);
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   glDisable(GL_BLEND);
   glDisable(GL_DEPTH_TEST);
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, texture.getGLName());
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   glBegin(GL_QUADS);
   glTexCoord2f(0, top);
   glVertex2f(F32(x), F32(y));
   glTexCoord2f(s, top);
   glVertex2f(F32(x) + w, F32(y));
   glTexCoord2f(s, bottom);
   glVertex2f(F32(x) + w, F32(y) + h);
   glTexCoord2f(0, bottom);
   glVertex2f(F32(x), F32(y) + h);
   glEnd();
   glDisable(GL_TEXTURE_2D);
}

/// The RGB pixels of a rectangle (top-left coordinates), rows top first.
std::vector<U8> readBack(S32 x, S32 y, S32 w, S32 h)
{
   std::vector<U8> rows(size_t(w) * size_t(h) * 3);
   glPixelStorei(GL_PACK_ALIGNMENT, 1);
   glReadBuffer(GL_BACK);
   glReadPixels(x, Height - y - h, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
   std::vector<U8> flipped(rows.size());
   const size_t rowBytes = size_t(w) * 3;
   for (S32 r = 0; r < h; r++)
      std::copy_n(&rows[size_t(h - 1 - r) * rowBytes], rowBytes, &flipped[size_t(r) * rowBytes]);
   return flipped;
}

/// Level 0 of an RGB bitmap as rows top first.
std::vector<U8> pixelsOf(const GBitmap& bitmap)
{
   return std::vector<U8>(bitmap.getBits(), bitmap.getBits() + bitmap.getWidth() * bitmap.getHeight() * 3);
}

void clearScreen()
{
   glDisable(GL_SCISSOR_TEST);
   glClearColor(0, 0, 0, 1);
   glClear(GL_COLOR_BUFFER_BIT);
}

/// Fills a rectangle (top-left coordinates) with a colour.
void fill(S32 x, S32 y, S32 w, S32 h, U8 r, U8 g, U8 b)
{
   glEnable(GL_SCISSOR_TEST);
   glScissor(x, Height - y - h, w, h);
   glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 1);
   glClear(GL_COLOR_BUFFER_BIT);
   glDisable(GL_SCISSOR_TEST);
}

class TextureDisplayTest : public ::testing::Test, protected PrintedLines
{
protected:
   static void SetUpTestSuite()
   {
      StringTableImpl::create();
      Con::init();
      start();
      sGame = new DemoGame;
      std::filesystem::current_path(Platform::getWorkingDirectory());
      sMod = "texDisplay_" + std::to_string(::getpid());
      std::filesystem::create_directories(sMod + "/art");
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".png", constructBitmapPNG);
      sFilePicture = gradient(40, 30);
      writePicture("art/picture.png", *sFilePicture);
      GBitmap wide(300, 20, false, GBitmap::RGB);
      writePicture("art/wide.png", wide);
      ResourceManager->setModPathsFromText(sMod.c_str());
      TextureManager::create();

      // Before any window: nothing may reach GL yet.
      sPicture = gradient(100, 60);
      sBefore = new TextureHandle(nullptr, new GBitmap(*sPicture), TexBitmap);
      sBefore->setFilterNearest();
      sFromFile = new TextureHandle((sMod + "/art/sub/picture").c_str(), TexBitmap);
      sFromFile->setFilterNearest();
      sKept = new TextureHandle(TextureManager::registerTexture(nullptr, gradient(64, 64), true));
      sKept->setFilterNearest();
      sChunked = new ChunkedTextureHandle((sMod + "/art/wide").c_str());
      sNamesBeforeWindow = sBefore->getGLName() + sFromFile->getGLName() + sKept->getGLName();

      Con::setVariable("$pref::Video::resolution", "800 600 32");
      Con::setBoolVariable("$pref::Video::fullScreen", false);
      Con::setBoolVariable("$pref::Video::allowOpenGL", true);
      Con::setBoolVariable("$DisableSystemProfiling", true);
      // The video start-up installs the devices and activates the first one.
      sStarted = Platform::initVideo(Point2I(Width, Height), "texture test");
   }

   static void TearDownTestSuite()
   {
      delete sChunked;
      delete sKept;
      delete sFromFile;
      delete sBefore;
      delete sPicture;
      delete sFilePicture;
      TextureManager::preDestroy();
      Video::destroy();
      Platform::shutdown();
      TextureManager::destroy();
      ResourceManagerImpl::destroy();
      std::filesystem::remove_all(sMod);
      delete sGame;
      Game = nullptr;
      stop();
   }

   static void writePicture(const char* name, const GBitmap& picture)
   {
      FileStream file;
      ASSERT_TRUE(file.open((sMod + "/" + name).c_str(), FileStream::Write));
      ASSERT_TRUE(picture.writePNG(file));
   }

   /// Every texture of the suite draws its own picture.
   static void expectPicturesDraw()
   {
      clearScreen();
      drawTexture(*sBefore, 10, 10);
      EXPECT_EQ(readBack(10, 10, 100, 60), pixelsOf(*sPicture));
      drawTexture(*sFromFile, 200, 10);
      EXPECT_EQ(readBack(200, 10, 40, 30), pixelsOf(*sFilePicture));
      drawTexture(*sKept, 300, 10);
      EXPECT_EQ(readBack(300, 10, 64, 64), pixelsOf(*sKept->getBitmap()));
      for (U32 column = 0; column < sChunked->getTextureCountWidth(); column++)
         EXPECT_TRUE(glIsTexture(sChunked->getSubTexture(column, 0).getGLName()));
   }

   static inline DemoGame* sGame = nullptr;
   static inline bool sStarted = false;
   static inline std::string sMod;
   static inline GBitmap* sPicture = nullptr;
   static inline GBitmap* sFilePicture = nullptr;
   static inline TextureHandle* sBefore = nullptr;
   static inline TextureHandle* sFromFile = nullptr;
   static inline TextureHandle* sKept = nullptr;
   static inline ChunkedTextureHandle* sChunked = nullptr;
   static inline U32 sNamesBeforeWindow = 0;
};
} // namespace

TEST_F(TextureDisplayTest, TexturesMadeBeforeTheWindowAreUploadedWhenItAppears)
{
   ASSERT_TRUE(sStarted);
   EXPECT_EQ(sNamesBeforeWindow, 0u);
   ASSERT_FALSE(sFromFile->isNull());
   EXPECT_STREQ(sFromFile->getName(), (sMod + "/art/picture").c_str());
   for (const TextureHandle* texture : {sBefore, sFromFile, sKept})
      EXPECT_TRUE(glIsTexture(texture->getGLName()));
   EXPECT_EQ(sChunked->getTextureCountWidth(), 2u);
   expectPicturesDraw();
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureDisplayTest, DeviceChangeKeepsEveryTexture)
{
   ASSERT_TRUE(sStarted);
   TextureObject* objects[] = {sBefore->getObject(), sFromFile->getObject(), sKept->getObject()};
   sLines.clear();
   // Activating the device again tears the window and its context down and makes new ones.
   ASSERT_TRUE(Video::setDevice("OpenGL", Width, Height, 32, false));
   EXPECT_TRUE(printed("Killing the texture manager..."));
   EXPECT_TRUE(printed("Resurrecting the texture manager..."));
   EXPECT_FALSE(printedPrefix("Error resurrecting"));
   EXPECT_EQ(sBefore->getObject(), objects[0]);
   EXPECT_EQ(sFromFile->getObject(), objects[1]);
   EXPECT_EQ(sKept->getObject(), objects[2]);
   expectPicturesDraw();
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureDisplayTest, PaletteAndSixteenBitPicturesDrawTheirColours)
{
   ASSERT_TRUE(sStarted);
   // The driver has no paletted textures: the picture goes up as its palette's colours.
   GBitmap* indexed = new GBitmap(4, 2, false, GBitmap::Palettized);
   GPalette* palette = new GPalette;
   for (U32 i = 0; i < 8; i++)
   {
      indexed->getWritableBits()[i] = U8(i * 3);
      palette->getColor(i * 3).set(U8(i * 30), U8(255 - i * 30), U8(i * 7), 255);
   }
   indexed->setPalette(palette);
   std::vector<U8> expected;
   for (U32 i = 0; i < 8; i++)
      expected.insert(expected.end(), {U8(i * 30), U8(255 - i * 30), U8(i * 7)});
   TextureHandle paletted(nullptr, indexed, TexBitmap);
   paletted.setFilterNearest();

   // RGB5551 words: full red, full green, full blue, white.
   GBitmap* packed = new GBitmap(4, 1, false, GBitmap::RGB5551);
   const U16 words[] = {U16(31 << 11 | 1), U16(31 << 6 | 1), U16(31 << 1 | 1), 0xFFFF};
   std::memcpy(packed->getWritableBits(), words, sizeof(words));
   TextureHandle sixteen(nullptr, packed, TexBitmap);
   sixteen.setFilterNearest();

   clearScreen();
   drawTexture(paletted, 20, 200);
   drawTexture(sixteen, 20, 220);
   EXPECT_EQ(readBack(20, 200, 4, 2), expected);
   EXPECT_EQ(readBack(20, 220, 4, 1), (std::vector<U8>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}));
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TextureDisplayTest, ScreenRegionIsCopiedIntoADynamicTexture)
{
   ASSERT_TRUE(sStarted);
   clearScreen();
   // Four coloured quarters of a 64x32 region.
   fill(100, 100, 32, 16, 255, 0, 0);
   fill(132, 100, 32, 16, 0, 255, 0);
   fill(100, 116, 32, 16, 0, 0, 255);
   fill(132, 116, 32, 16, 255, 255, 0);
   const std::vector<U8> region = readBack(100, 100, 64, 32);

   DynamicTexture texture;
   texture.setUpdateRect(RectI(100, 100, 64, 32));
   EXPECT_EQ(texture.getUpdateRect().point.y, Height - 32 - 100);
   texture.update();
   clearScreen();
   TextureHandle copy = texture.getTextureHandle();
   copy.setFilterNearest();
   drawTexture(copy, 400, 300, true);
   EXPECT_EQ(readBack(400, 300, 64, 32), region);
   EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
