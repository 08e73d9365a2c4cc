// Profile bitmap arrays from image files in a real window: each control that draws pieces of
// its profile's bitmap array reads a file made with ImageMagick (data/pieces/makePieces.sh:
// piece i is the solid colour rgb(20 + 5i, 200 - 4i, 40 + 3i)), and the frame read back shows
// the right piece at each place: the check box's box in both states, the slider's track ends
// and middle, a button's nine-piece frame, the scroll bar's arrow and corner, the window's
// edges and corners, and the tab book's frame and active tab.
#include "guiDisplayFixture.h"
#include "core/fileStream.h"

#include <memory>
#include <vector>

namespace
{
ColorI pieceColour(S32 i) { return ColorI(U8(20 + 5 * i), U8(200 - 4 * i), U8(40 + 3 * i), 255); }

struct PieceSample
{
   const char* what;
   S32 x, y;
   S32 piece;
};

class GuiPiecesDisplayTest : public GuiDisplayTest
{
protected:
   static void SetUpTestSuite()
   {
      GuiDisplayTest::SetUpTestSuite();
      for (S32 count : {4, 5, 23, 28, 36, 39})
      {
         const std::string name = "pieces" + std::to_string(count);
         FileStream file;
         GBitmap* bitmap = new GBitmap;
         if (!file.open((VELMAR_TEST_DATA "/pieces/" + name + ".png").c_str(), FileStream::Read) ||
             !bitmap->readPNG(file))
         {
            delete bitmap;
            continue;
         }
         sTextures.push_back(std::make_unique<TextureHandle>(name.c_str(), bitmap, TexBitmapKeep));
      }
      Con::evaluate("new GuiControlProfile(CheckPieces) { bitmap = \"pieces4\"; };"
                    "new GuiControlProfile(SliderPieces) { bitmap = \"pieces5\"; fontType = \"DejaVu Sans\"; fontSize = 14; };"
                    "new GuiControlProfile(WindowPieces) { bitmap = \"pieces23\"; fontType = \"DejaVu Sans\"; fontSize = 14;"
                    "  fillColor = \"40 40 40 255\"; };"
                    "new GuiControlProfile(TabPieces) { bitmap = \"pieces28\"; fontType = \"DejaVu Sans\"; fontSize = 14; };"
                    "new GuiControlProfile(ButtonPieces) { bitmap = \"pieces36\"; fontType = \"DejaVu Sans\"; fontSize = 14; };"
                    "new GuiControlProfile(ScrollPieces) { bitmap = \"pieces39\"; borderThickness = 1; };");
   }

   static void TearDownTestSuite()
   {
      sTextures.clear();
      GuiDisplayTest::TearDownTestSuite();
   }

   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(Canvas, nullptr);
      ASSERT_EQ(sTextures.size(), 6u);
      Con::evaluate("if (isObject(Screen)) Screen.delete();"
                    "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new GuiCheckBoxCtrl(CheckOff) { profile = CheckPieces; position = \"50 50\"; extent = \"100 16\"; };"
                    "  new GuiCheckBoxCtrl(CheckOn) { profile = CheckPieces; position = \"50 80\"; extent = \"100 16\"; };"
                    "  new GuiSliderCtrl(Slider) { profile = SliderPieces; position = \"50 120\"; extent = \"200 40\";"
                    "    range = \"0 1\"; value = 1; };"
                    "  new GuiButtonCtrl(Button) { profile = ButtonPieces; position = \"300 50\"; extent = \"100 40\"; };"
                    "  new GuiScrollCtrl(Scroll) { profile = ScrollPieces; position = \"300 150\"; extent = \"200 200\";"
                    "    new GuiControl() { profile = PanelProfile; position = \"1 1\"; extent = \"400 400\"; }; };"
                    "  new GuiWindowCtrl(Win) { profile = WindowPieces; position = \"550 50\"; extent = \"200 150\"; };"
                    "  new GuiTabBookCtrl(Book) { profile = TabPieces; position = \"550 250\"; extent = \"200 150\";"
                    "    new GuiTabPageCtrl() { text = \"One\"; }; }; };"
                    "Canvas.setContent(Screen); CheckOn.setValue(1); Canvas.hideCursor();");
      // The mouse away from every control, so none draws its hovered pieces.
      xdo(windowRelative(790, 590));
      pump(300);
   }

   static inline std::vector<std::unique_ptr<TextureHandle>> sTextures;
};
} // namespace

TEST_F(GuiPiecesDisplayTest, EachPieceIsDrawnInItsPlace)
{
   const PieceSample samples[] = {
      {"check box off", 55, 55, 0},
      {"check box on", 55, 85, 1},
      {"slider track left end", 53, 133, 0},
      {"slider track middle", 150, 133, 1},
      {"button top-left corner", 303, 53, 0},
      {"button middle", 350, 70, 4},
      {"button bottom-right corner", 396, 86, 8},
      {"scroll up arrow", 300 + 183 + 5, 150 + 1 + 5, 0},
      {"scroll corner", 300 + 183 + 5, 150 + 182 + 5, 36},
      {"window left edge", 553, 120, 18},
      {"window bottom-left corner", 553, 50 + 150 - 4, 20},
      {"window bottom edge", 650, 50 + 150 - 4, 21},
      {"window bottom-right corner", 550 + 200 - 4, 50 + 150 - 4, 22},
      {"tab book frame bottom-left corner", 553, 250 + 150 - 4, 25},
      {"tab book frame middle", 650, 330, 23},
      {"active tab left end", 553, 254, 0},
      {"active tab middle", 550 + 32, 258, 1},
   };
   for (const PieceSample& sample : samples)
   {
      const ColorI got = pixelAt(sample.x, sample.y);
      const ColorI expected = pieceColour(sample.piece);
      EXPECT_TRUE(got == expected) << sample.what << " at " << sample.x << "," << sample.y << ": got "
                                   << int(got.red) << " " << int(got.green) << " " << int(got.blue)
                                   << ", piece " << sample.piece;
   }
}
