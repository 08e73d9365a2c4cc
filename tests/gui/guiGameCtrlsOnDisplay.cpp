// The game screens' controls in a real window: a Theora video with its sound (on OpenAL's null
// device) played into a video control and read back from the frame (its first second red; after the end the background, and "onStop"
// from the second ended frame on), a control whose video is missing, and a progress
// bar whose fill follows its variable, fade-in bitmaps without fade times, and a tiled chunked
// bitmap away from the origin.
#include "../audioConfig.h"
#include "guiDisplayFixture.h"
#include "audio/audio.h"
#include "dgl/gChunkedTexManager.h"
#include "gui/controls/guiTheoraCtrl.h"

#include <filesystem>
#include <unistd.h>

namespace
{
::testing::AssertionResult near(ColorI color, ColorI expected, S32 tolerance)
{
   if (std::abs(color.red - expected.red) > tolerance || std::abs(color.green - expected.green) > tolerance ||
       std::abs(color.blue - expected.blue) > tolerance)
      return ::testing::AssertionFailure() << "colour " << U32(color.red) << " " << U32(color.green) << " "
                                           << U32(color.blue) << ", expected " << U32(expected.red) << " "
                                           << U32(expected.green) << " " << U32(expected.blue);
   return ::testing::AssertionSuccess();
}

const ColorI Red(198, 39, 38);
const ColorI Background(0, 255, 0);
const ColorI Panel(12, 34, 56);

class GuiGameCtrlsDisplayTest : public GuiDisplayTest
{
protected:
   static void SetUpTestSuite()
   {
      GuiDisplayTest::SetUpTestSuite();
      // The video in a mod directory of this process, where the resource manager finds it.
      sMod = "videoMod_" + std::to_string(::getpid());
      std::filesystem::create_directories(sMod);
      std::filesystem::copy_file(VELMAR_TEST_DATA "/../../dgl/data/colours.ogv", sMod + "/colours.ogv",
                                 std::filesystem::copy_options::overwrite_existing);
      ResourceManager->setModPathsFromText(sMod.c_str());
      useAudioConfig("alsoft-null.conf");
      Audio::initDriver();
   }

   static void TearDownTestSuite()
   {
      Audio::shutdownDriver();
      GuiDisplayTest::TearDownTestSuite();
      std::filesystem::remove_all(sMod);
   }

   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      Con::evaluate("if (isObject(Screen)) Screen.delete();"
                    "if (!isObject(BarProfile)) new GuiControlProfile(BarProfile) { fillColor = \"200 0 0 255\";"
                    "  fontType = \"DejaVu Sans\"; fontSize = 14; fontColor = \"0 0 0 255\"; };");
   }

   static inline std::string sMod;
};

TEST_F(GuiGameCtrlsDisplayTest, VideoFramesShowThenTheEndIsReported)
{
   Con::evaluate(("$videoStops = 0; function Video::onStop(%this) { $videoStops++; }"
                  "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                  "  new GuiTheoraCtrl(Video) { position = \"100 100\"; extent = \"128 96\";"
                  "    backgroundColor = \"0 255 0 255\"; theoraFile = \"" + sMod + "/colours.ogv\"; };"
                  "  new GuiTheoraCtrl(Missing) { position = \"300 100\"; extent = \"64 48\";"
                  "    backgroundColor = \"0 255 0 255\"; theoraFile = \"" + sMod + "/none.ogv\"; };"
                  "};"
                  "Canvas.setContent(Screen);")
                    .c_str());
   GuiTheoraCtrl* video = nullptr;
   ASSERT_TRUE(Sim::findObject("Video", video));
   TheoraTexture& texture = video->getTheoraTexture();
   ASSERT_TRUE(texture.isPlaying());
   EXPECT_EQ(texture.hasAudio(), Audio::isActive());

   pump(400);
   ASSERT_TRUE(texture.isPlaying());
   EXPECT_TRUE(near(pixelAt(164, 148), Red, 6));
   EXPECT_TRUE(near(pixelAt(101, 101), Red, 6));

   // The last frame (blue, checked in the texture tests) ends the video at 1.1 s; the frames
   // drawn meanwhile feed the sound, whose progress times the video.
   const U32 start = Platform::getRealMilliseconds();
   while (texture.isPlaying() && texture.getCurrentTime() < 1.0f && Platform::getRealMilliseconds() - start < 5000)
      pump(5);
   while (texture.isPlaying() && Platform::getRealMilliseconds() - start < 5000)
      Platform::sleep(5);
   ASSERT_FALSE(texture.isPlaying());

   // The first frame after the end only marks it; each later one runs "onStop".
   EXPECT_TRUE(near(pixelAt(164, 148), Background, 0));
   EXPECT_EQ(eval("$videoStops"), "0");
   EXPECT_EQ(eval("Video.done"), "1");
   pixelAt(0, 0);
   EXPECT_EQ(eval("$videoStops"), "1");
   pixelAt(0, 0);
   EXPECT_EQ(eval("$videoStops"), "2");

   // A control whose file is missing shows its background and never ends.
   EXPECT_TRUE(near(pixelAt(330, 120), Background, 0));
   EXPECT_EQ(eval("Missing.done"), "0");
   EXPECT_TRUE(printed("TheoraTexture::setFile - Theora file '" + sMod + "/none.ogv' not found."));
   Con::evaluate("Screen.delete();");
}

TEST_F(GuiGameCtrlsDisplayTest, ProgressBarFillsItsFractionOfTheWidth)
{
   Con::evaluate("$progress = 0.25;"
                 "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                 "  new GuiProgressCtrl(Bar) { profile = BarProfile; position = \"100 300\"; extent = \"200 20\";"
                 "    variable = \"$progress\"; };"
                 "};"
                 "Canvas.setContent(Screen);");
   // A quarter of 200 pixels: columns 100 to 149.
   EXPECT_TRUE(near(pixelAt(100, 310), ColorI(200, 0, 0), 0));
   EXPECT_TRUE(near(pixelAt(149, 319), ColorI(200, 0, 0), 0));
   EXPECT_TRUE(near(pixelAt(150, 310), Panel, 0));
   EXPECT_EQ(eval("Bar.getValue()"), "0.25");

   Con::evaluate("$progress = 0.5;");
   EXPECT_TRUE(near(pixelAt(199, 310), ColorI(200, 0, 0), 0));
   EXPECT_TRUE(near(pixelAt(200, 310), Panel, 0));

   Con::evaluate("$progress = 0;");
   EXPECT_TRUE(near(pixelAt(100, 310), Panel, 0));
   Con::evaluate("Screen.delete();");
}

/// A solid bitmap of the colour.
GBitmap* solidBitmap(U32 width, U32 height, ColorI color)
{
   GBitmap* bitmap = new GBitmap(width, height, false, GBitmap::RGB);
   for (U32 y = 0; y < height; y++)
      for (U32 x = 0; x < width; x++)
         bitmap->setColor(x, y, color);
   return bitmap;
}

TEST_F(GuiGameCtrlsDisplayTest, FadeWithoutTimesEndsOnItsFirstFrame)
{
   TextureHandle image("fadeImage", solidBitmap(8, 8, ColorI(20, 120, 220)), TexBitmap, true);
   Con::evaluate("$fadeDone = 0; function Fade::onDone(%this) { $fadeDone++; }"
                 "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                 "  new GuiFadeinBitmapCtrl(Fade) { bitmap = \"fadeImage\"; position = \"500 100\"; extent = \"40 40\";"
                 "    fadeinTime = 0; waitTime = 0; fadeoutTime = 0; fadeColor = \"1 0 0 1\"; };"
                 "  new GuiFadeinBitmapCtrl(Hidden) { bitmap = \"fadeImage\"; position = \"600 100\"; extent = \"40 40\";"
                 "    fadeinTime = 0; waitTime = 0; fadeoutTime = 0; fadeColor = \"1 0 0 1\"; invert = true; };"
                 "};"
                 "Canvas.setContent(Screen);");
   EXPECT_TRUE(near(pixelAt(520, 120), ColorI(20, 120, 220), 0));
   EXPECT_TRUE(near(pixelAt(620, 120), ColorI(255, 0, 0), 0));
   pixelAt(0, 0);
   EXPECT_EQ(eval("$fadeDone"), "1");
   EXPECT_EQ(eval("Fade.done"), "1");
   Con::evaluate("Screen.delete();");
}

TEST_F(GuiGameCtrlsDisplayTest, TiledChunkedBitmapCoversItsControl)
{
   // Two tile columns (256 + 44 pixels) of one colour.
   ChunkedTextureHandle image("chunkImage", solidBitmap(300, 20, ColorI(200, 150, 50)), true);
   Con::evaluate("new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                 "  new GuiChunkedBitmapCtrl(Back) { bitmap = \"chunkImage\"; tile = true;"
                 "    position = \"50 400\"; extent = \"700 50\"; };"
                 "};"
                 "Canvas.setContent(Screen);");
   for (const Point2I& point : {Point2I(50, 400), Point2I(349, 419), Point2I(350, 420), Point2I(749, 449), Point2I(305, 430)})
      EXPECT_TRUE(near(pixelAt(point.x, point.y), ColorI(200, 150, 50), 0)) << point.x << "," << point.y;
   EXPECT_TRUE(near(pixelAt(49, 400), Panel, 0));
   Con::evaluate("Screen.delete();");
}
} // namespace
