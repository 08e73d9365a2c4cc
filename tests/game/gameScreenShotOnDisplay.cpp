// Screenshots of a 1366 x 768 canvas in a real window under a virtual X server: PNG unless the
// format is exactly "JPEG", read back by ImageMagick byte for byte (rows top first, and rows of
// 4098 bytes, which are no multiple of 4), and a name that cannot be opened.
#include "../gui/guiDisplayFixture.h"
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
class GameScreenShotDisplayTest : public GuiDisplayTest
{
protected:
   static constexpr S32 Width = 1366, Height = 768;

   static void SetUpTestSuite()
   {
      GuiDisplayTest::SetUpTestSuite();
      sResized = sCreated && eval("setScreenMode(1366, 768, 32, false)") == "1";
      // A band of 7 rows at the top and a solid fill below it.
      Con::evaluate("new GuiControlProfile(SolidProfile) { opaque = true; fillColor = \"30 140 220 255\"; };"
                    "new GuiControlProfile(BandProfile) { opaque = true; fillColor = \"250 10 90 255\"; };"
                    "new GuiControl(Shot) { profile = SolidProfile; extent = \"1366 768\";"
                    "  new GuiControl() { profile = BandProfile; extent = \"1366 7\"; }; };"
                    "Canvas.setContent(Shot); Canvas.hideCursor();");
      // The window takes its new size through the platform's events; a frame then sizes the
      // canvas to it.
      if (sResized)
         pump(300);
   }

   void SetUp() override
   {
      ASSERT_TRUE(sResized);
      ASSERT_EQ(Platform::getWindowSize(), Point2I(Width, Height));
      ASSERT_EQ(Canvas->getExtent(), Point2I(Width, Height));
   }

   static std::string fileBytes(const std::string& name)
   {
      std::ifstream in(name, std::ios::binary);
      std::stringstream all;
      all << in.rdbuf();
      return all.str();
   }

   static inline bool sResized = false;
};
} // namespace

TEST_F(GameScreenShotDisplayTest, OnlyTheFormatJPEGInCapitalsWritesAJPEG)
{
   Con::evaluate("screenShot(\"a.png\", \"jpeg\"); screenShot(\"b.jpg\", \"JPEG\");");
   EXPECT_EQ(fileBytes("a.png").substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
   EXPECT_EQ(fileBytes("b.jpg").substr(0, 3), "\xff\xd8\xff");
   std::remove("a.png");
   std::remove("b.jpg");
}

TEST_F(GameScreenShotDisplayTest, TheWholeCanvasReadsBackExactlyTopRowFirst)
{
   Con::evaluate("screenShot(\"shots/full.png\", \"PNG\");");
   ASSERT_EQ(std::system("convert shots/full.png -depth 8 rgb:shots/full.rgb"), 0);
   const std::string pixels = fileBytes("shots/full.rgb");
   ASSERT_EQ(pixels.size(), size_t(Width) * Height * 3);
   size_t wrong = 0;
   for (S32 y = 0; y < Height; y++)
      for (S32 x = 0; x < Width; x++)
      {
         const U8* p = reinterpret_cast<const U8*>(pixels.data()) + (size_t(y) * Width + x) * 3;
         const U8 want[3] = {U8(y < 7 ? 250 : 30), U8(y < 7 ? 10 : 140), U8(y < 7 ? 90 : 220)};
         wrong += p[0] != want[0] || p[1] != want[1] || p[2] != want[2];
      }
   EXPECT_EQ(wrong, 0u);
   std::remove("shots/full.png");
   std::remove("shots/full.rgb");
}

TEST_F(GameScreenShotDisplayTest, ANameThatCannotBeOpenedIsReported)
{
   for (const char* name : {"/tmp/outside.png", "../up.png", "shots/../../up.png"})
   {
      Con::evaluate((std::string("screenShot(\"") + name + "\", \"PNG\");").c_str());
      EXPECT_TRUE(printed(std::string("Failed to open file '") + name + "'.")) << name;
   }
}
