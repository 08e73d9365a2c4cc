// The drawing layer against the software rasteriser: lines, rectangles, bitmap blits and text
// are read back from the back buffer and checked pixel by pixel; the viewport, clip rectangle
// and projection helpers against GL's own state.
#include "../platform/glWindowTest.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "platform/platformWindow.h"
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Pixel = std::pair<S32, S32>; // x, y in screen coordinates

class DrawTest : public GLWindowTest
{
protected:
   static void SetUpTestSuite()
   {
      GLWindowTest::SetUpTestSuite();
      setenv("FONTCONFIG_FILE", VELMAR_TEST_DATA "/fonts.conf", 1);
   }

   void SetUp() override
   {
      GLWindowTest::SetUp();
      FrameAllocator::init();
      ResourceManagerImpl::create();
      ResourceManager->registerExtension(".uft", GFont::createFromStream);
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect(); // the context is here: textures may upload
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      Platform::setWindowSize(Size, Size);
      dglSetCanonicalState();
      dglSetClipRect(RectI(0, 0, Size, Size));
      dglClearBitmapModulation();
      clear();
   }

   void TearDown() override
   {
      ResourceManagerImpl::destroy();
      TextureManager::destroy();
      GLWindowTest::TearDown();
   }

   static void clear()
   {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
   }

   /// The back buffer, as screen rows from the top.
   static std::vector<ColorI> readBack()
   {
      std::vector<U8> bytes(Size * Size * 4);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, Size, Size, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
      std::vector<ColorI> pixels(Size * Size);
      for (S32 y = 0; y < Size; y++)
         for (S32 x = 0; x < Size; x++)
         {
            const U8* p = &bytes[((Size - 1 - y) * Size + x) * 4];
            pixels[y * Size + x] = ColorI(p[0], p[1], p[2], 255);
         }
      return pixels;
   }

   /// The pixels that are not black.
   static std::set<Pixel> litPixels()
   {
      const std::vector<ColorI> pixels = readBack();
      std::set<Pixel> lit;
      for (S32 y = 0; y < Size; y++)
         for (S32 x = 0; x < Size; x++)
         {
            const ColorI& c = pixels[y * Size + x];
            if (c.red || c.green || c.blue)
               lit.insert({x, y});
         }
      return lit;
   }

   static std::set<Pixel> box(S32 x0, S32 y0, S32 x1, S32 y1, bool outlineOnly)
   {
      std::set<Pixel> pixels;
      for (S32 y = y0; y <= y1; y++)
         for (S32 x = x0; x <= x1; x++)
            if (!outlineOnly || x == x0 || x == x1 || y == y0 || y == y1)
               pixels.insert({x, y});
      return pixels;
   }

   /// An RGBA texture (no mips, the given filter) whose pixel (x, y) is colorAt(x, y).
   static TextureHandle makeTexture(U32 width, U32 height, const std::function<ColorI(U32, U32)>& colorAt,
                                    bool nearest)
   {
      GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::RGBA);
      for (U32 y = 0; y < height; y++)
         for (U32 x = 0; x < width; x++)
            bitmap->setColor(x, y, colorAt(x, y));
      TextureHandle handle(nullptr, bitmap, TexBitmap, true);
      if (nearest)
         handle.setFilterNearest();
      return handle;
   }

   /// A distinct opaque colour per texel.
   static ColorI texel(U32 x, U32 y) { return ColorI(U8(40 + 50 * x), U8(30 + 40 * y), 200, 255); }
};
} // namespace

TEST_F(DrawTest, LinesLightThePixelsFromTheirStartToTheirEnd)
{
   struct Case
   {
      const char* name;
      Point2I from, to;
      std::set<Pixel> expected;
   } cases[] = {
      {"horizontal", {2, 3}, {10, 3}, box(2, 3, 9, 3, false)},
      {"vertical", {5, 5}, {5, 12}, box(5, 5, 5, 11, false)},
      {"diagonal", {20, 20}, {24, 24}, {{20, 20}, {21, 21}, {22, 22}, {23, 23}}},
   };
   for (const Case& c : cases)
   {
      clear();
      dglDrawLine(c.from, c.to, ColorI(255, 255, 255, 255));
      EXPECT_EQ(litPixels(), c.expected) << c.name;
   }
   EXPECT_TRUE(glIsEnabled(GL_BLEND)); // lines leave blending on
}

TEST_F(DrawTest, FramedAndFilledRectanglesCoverTheSamePixels)
{
   dglDrawRect(RectI(10, 10, 5, 5), ColorI(0, 255, 0, 255));
   EXPECT_EQ(litPixels(), box(10, 10, 14, 14, true));
   EXPECT_TRUE(glIsEnabled(GL_BLEND));

   clear();
   dglDrawRectFill(RectI(10, 10, 5, 5), ColorI(0, 0, 255, 255));
   EXPECT_EQ(litPixels(), box(10, 10, 14, 14, false));
   const std::vector<ColorI> pixels = readBack();
   EXPECT_EQ(pixels[12 * Size + 12], ColorI(0, 0, 255, 255));

   // A half-transparent fill blends with what is there.
   dglDrawRectFill(RectI(10, 10, 5, 5), ColorI(255, 0, 0, 128));
   const ColorI blended = readBack()[12 * Size + 12];
   EXPECT_NEAR(blended.red, 128, 1);
   EXPECT_NEAR(blended.blue, 127, 1);
}

TEST_F(DrawTest, BitmapBlitsCopyTexelsOneToOne)
{
   // 3 x 5 pixels in a 4 x 8 texture: the texture coordinates end inside it.
   TextureHandle texture = makeTexture(3, 5, texel, false);
   ASSERT_NE(texture.getGLName(), 0u);
   struct Case
   {
      const char* name;
      U32 flip;
      RectI source;
      std::function<ColorI(S32, S32)> expected; // by destination offset
      S32 width, height;
   } cases[] = {
      {"whole", GFlip_None, RectI(0, 0, 3, 5), [](S32 x, S32 y) { return texel(x, y); }, 3, 5},
      {"mirrored", GFlip_X, RectI(0, 0, 3, 5), [](S32 x, S32 y) { return texel(2 - x, y); }, 3, 5},
      {"upside down", GFlip_Y, RectI(0, 0, 3, 5), [](S32 x, S32 y) { return texel(x, 4 - y); }, 3, 5},
      {"sub-region", GFlip_None, RectI(1, 2, 2, 2), [](S32 x, S32 y) { return texel(x + 1, y + 2); }, 2, 2},
   };
   for (const Case& c : cases)
   {
      clear();
      const Point2I at(7, 9);
      if (c.source == RectI(0, 0, 3, 5))
         dglDrawBitmap(texture, at, c.flip);
      else
         dglDrawBitmapSR(texture, at, c.source, c.flip);
      const std::vector<ColorI> pixels = readBack();
      for (S32 y = 0; y < c.height; y++)
         for (S32 x = 0; x < c.width; x++)
            EXPECT_EQ(pixels[(at.y + y) * Size + at.x + x], c.expected(x, y)) << c.name << " at " << x << "," << y;
      EXPECT_EQ(litPixels(), box(at.x, at.y, at.x + c.width - 1, at.y + c.height - 1, false)) << c.name;
   }
   EXPECT_FALSE(glIsEnabled(GL_BLEND)); // bitmaps leave blending off
   EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(DrawTest, StretchedBitmapScalesEachTexelToABlock)
{
   TextureHandle texture = makeTexture(2, 2, texel, true);
   dglDrawBitmapStretch(texture, RectI(20, 24, 8, 8));
   const std::vector<ColorI> pixels = readBack();
   for (S32 y = 0; y < 8; y++)
      for (S32 x = 0; x < 8; x++)
         EXPECT_EQ(pixels[(24 + y) * Size + 20 + x], texel(U32(x / 4), U32(y / 4))) << x << "," << y;
   EXPECT_EQ(litPixels(), box(20, 24, 27, 31, false));

   // The modulation colour tints: blue off leaves red and green.
   clear();
   dglSetBitmapModulation(ColorF(1, 1, 0, 1));
   dglDrawBitmapStretch(texture, RectI(20, 24, 8, 8));
   EXPECT_EQ(readBack()[24 * Size + 20], ColorI(texel(0, 0).red, texel(0, 0).green, 0, 255));
}

TEST_F(DrawTest, ClipRectangleMapsScreenPixelsAndClipsTheRest)
{
   dglSetClipRect(RectI(16, 8, 32, 40));
   EXPECT_EQ(dglGetClipRect(), RectI(16, 8, 32, 40));
   dglDrawRectFill(RectI(0, 0, Size, Size), ColorI(255, 255, 255, 255));
   EXPECT_EQ(litPixels(), box(16, 8, 47, 47, false));

   clear();
   dglDrawRectFill(RectI(20, 10, 2, 3), ColorI(255, 255, 255, 255));
   EXPECT_EQ(litPixels(), box(20, 10, 21, 12, false));
}

TEST_F(DrawTest, ViewportSetsGLAndTheScales)
{
   dglSetViewport(RectI(10, 20, 30, 40));
   GLint viewport[4];
   glGetIntegerv(GL_VIEWPORT, viewport);
   EXPECT_EQ(viewport[0], 10);
   EXPECT_EQ(viewport[1], Size - 20 - 40); // y counted from the bottom of the window
   EXPECT_EQ(viewport[2], 30);
   EXPECT_EQ(viewport[3], 40);

   dglSetViewport(RectI(0, 0, 1280, 1024));
   EXPECT_FLOAT_EQ(dglGetPixelScale(), 2.0f);
   // A reflection pass into a texture of the shader kit keeps the scale.
   RenderTextureManager::create();
   ShaderKitRenderState::create();
   RenderTexture* reflection = gRenderTextureManager->createTexture(256, 256, RenderTextureFormat());
   ASSERT_NE(reflection, nullptr);
   MatrixF camera(true);
   ShaderKitRenderState::setReflection(&camera, PlaneF(0, 0, 1, 0), reflection);
   ASSERT_TRUE(ShaderKitRenderState::beginReflectionRender());
   dglSetViewport(RectI(0, 0, 320, 240));
   EXPECT_FLOAT_EQ(dglGetPixelScale(), 2.0f);
   ShaderKitRenderState::endReflectionRender();
   ShaderKitRenderState::destroy();
   RenderTextureManager::destroy();

   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   dglSetViewport(RectI(0, 0, 640, 480));
   dglSetFrustum(-1, 1, -0.75, 0.75, 1, 100, false);
   EXPECT_FLOAT_EQ(dglProjectRadius(10, 1), 32.0f);
   F64 l, r, b, t, n, f;
   dglGetFrustum(&l, &r, &b, &t, &n, &f);
   EXPECT_EQ(r - l, 2.0);
   EXPECT_EQ(n, 1.0);
   EXPECT_FALSE(dglIsOrtho());
}

TEST_F(DrawTest, FrustumLooksAlongWorldYWithZUp)
{
   dglSetViewport(RectI(0, 0, Size, Size));
   glMatrixMode(GL_PROJECTION);
   glLoadIdentity();
   dglSetFrustum(-1, 1, -1, 1, 1, 100, false);
   glMatrixMode(GL_MODELVIEW);
   glLoadIdentity();
   // Straight ahead lands in the centre; up (z) is up the screen, that is a smaller y.
   Point3F ahead, above;
   ASSERT_TRUE(dglPointToScreen(Point3F(0, 10, 0), ahead));
   ASSERT_TRUE(dglPointToScreen(Point3F(0, 10, 5), above));
   EXPECT_NEAR(ahead.x, Size / 2, 1e-3);
   EXPECT_NEAR(ahead.y, Size / 2, 1e-3);
   EXPECT_NEAR(above.x, Size / 2, 1e-3);
   EXPECT_NEAR(above.y, Size / 2 - Size / 2 * 0.5, 1e-3);

   MatrixF projection;
   dglGetProjection(&projection);
   // The perspective divide takes the depth from world y, through the axis swap.
   EXPECT_FLOAT_EQ(projection(3, 1), 1.0f);
   EXPECT_FLOAT_EQ(projection(3, 2), 0.0f);
}

TEST_F(DrawTest, TextInksTheMeasuredBoxInTheModulationColour)
{
   ResourceHandle<GFont> font = GFont::create("DejaVu Sans", 20, "fontDisplayTest");
   ASSERT_FALSE(font.isNull());
   const char* text = "Hg";
   const Point2I at(4, 10);
   dglSetBitmapModulation(ColorF(1, 0, 0, 1));
   const U32 advance = dglDrawText(font, at, text);
   EXPECT_EQ(advance, font->getStrWidth(text));
   EXPECT_FALSE(glIsEnabled(GL_BLEND));

   // Every inked pixel lies inside the glyph quads, which the ink fills to within a pixel.
   const GlyphInfo& h = font->getCharInfo('H');
   const GlyphInfo& g = font->getCharInfo('g');
   const S32 baseline = at.y + S32(font->getBaseline());
   const S32 left = at.x + h.xOrigin;
   const S32 right = at.x + h.xIncrement + g.xOrigin + S32(g.width) - 1;
   const S32 top = baseline - getMax(h.yOrigin, g.yOrigin);
   const S32 bottom = baseline - g.yOrigin + S32(g.height) - 1;
   ASSERT_LT(right, Size);
   const std::vector<ColorI> pixels = readBack();
   S32 inkLeft = Size, inkRight = -1, inkTop = Size, inkBottom = -1;
   for (S32 y = 0; y < Size; y++)
      for (S32 x = 0; x < Size; x++)
      {
         const ColorI& c = pixels[y * Size + x];
         if (!c.red && !c.green && !c.blue)
            continue;
         EXPECT_EQ(c.green, 0);
         EXPECT_EQ(c.blue, 0);
         inkLeft = getMin(inkLeft, x);
         inkRight = getMax(inkRight, x);
         inkTop = getMin(inkTop, y);
         inkBottom = getMax(inkBottom, y);
      }
   EXPECT_NEAR(inkLeft, left, 1);
   EXPECT_NEAR(inkRight, right, 1);
   EXPECT_NEAR(inkTop, top, 1);
   EXPECT_NEAR(inkBottom, bottom, 1);
   // From the cap height to the descender, within the font's cell.
   EXPECT_LE(inkBottom + 1 - inkTop, S32(font->getHeight()));
   std::filesystem::remove_all("fontDisplayTest");
}

TEST_F(DrawTest, FontMadeWithoutAContextDrawsOnceItsSheetsUpload)
{
   // As before the first window: the glyph sheets are only bitmaps.
   TextureManager::flush();
   ResourceHandle<GFont> font = GFont::create("DejaVu Sans", 20, "fontDisplayTest");
   ASSERT_FALSE(font.isNull());
   font->getStrWidth("Hg");
   EXPECT_EQ(font->getTextureHandle(0).getGLName(), 0u);
   dglDrawText(font, Point2I(4, 10), "Hg"); // no sheet to draw from: no boxes either
   EXPECT_TRUE(litPixels().empty());

   TextureManager::resurrect();
   ASSERT_NE(font->getTextureHandle(0).getGLName(), 0u);
   dglDrawText(font, Point2I(4, 10), "Hg");
   EXPECT_GT(litPixels().size(), 40u);
   std::filesystem::remove_all("fontDisplayTest");
}

TEST_F(DrawTest, SquareIsCentredOnItsPointAndTurnsAboutIt)
{
   TextureHandle texture = makeTexture(2, 2, texel, true);
   glEnable(GL_TEXTURE_2D);
   glBindTexture(GL_TEXTURE_2D, texture.getGLName());
   glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
   dglDraw2DSquare(Point2F(32, 20), 8);
   EXPECT_EQ(litPixels(), box(28, 16, 35, 23, false));
   // Texture coordinates (0, 0) at the top-left corner, (1, 1) at the bottom-right.
   std::vector<ColorI> pixels = readBack();
   EXPECT_EQ(pixels[16 * Size + 28], texel(0, 0));
   EXPECT_EQ(pixels[23 * Size + 35], texel(1, 1));

   // A quarter turn moves the top-left texel to the top-right corner.
   clear();
   dglDraw2DSquare(Point2F(32, 20), 8, 3.1415927f / 2);
   pixels = readBack();
   EXPECT_EQ(pixels[16 * Size + 35], texel(0, 0));
   glDisable(GL_TEXTURE_2D);
}
