// Image controls: the tiling start point, sizing to the image, the four button images and their
// fall-backs, and the bitmap border that needs all eight pieces to wake.
#include "guiControlsFixture.h"
#include "gui/controls/guiBitmapBorderCtrl.h"
#include "gui/controls/guiBitmapButtonCtrl.h"
#include "gui/controls/guiBitmapCtrl.h"

namespace
{
// One row of the table: whether the control has an image, the point passed to setValue, and the
// start point it must report afterwards.
struct StartCase
{
   const char* name;
   bool withImage;
   Point2I given;
   Point2I expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StartCase; without it a failing parameter would print as raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

// The image is 64 x 64, so half of it, 32, is added to each coordinate before the wrap at 256: 230
// + 32 = 262 becomes 6, and -40 + 32 = -8 becomes 248. Without an image the point is only wrapped:
// -10 gives 246, 300 gives 44, 255 stays and 256 gives 0.
const StartCase sStartCases[] = {
   {"ImageCentreAdded", true, {0, 0}, {32, 32}},
   {"NoImageWrapsNegativeAndLarge", false, {-10, 300}, {246, 44}},
   {"ImageThenWrap", true, {230, -40}, {6, 248}},
   {"NoImageExact", false, {255, 256}, {255, 0}},
};

class GuiBitmapStart : public GuiControlsTest, public ::testing::WithParamInterface<StartCase>
{
};
} // namespace

TEST_P(GuiBitmapStart, SetValueWrapsTheStartPointInto0To255)
{
   registerImage("art/tile", 64, 64, TexBitmap);
   const StartCase& c = GetParam();
   // The optional bitmap field is spliced in while the Picture block is still open, so it carries
   // its own semicolon and the closing braces come last.
   show(std::string("new GuiControl(Screen) { new GuiBitmapCtrl(Picture) { wrap = true; extent = \"100 100\";") +
        (c.withImage ? " bitmap = \"art/tile\";" : "") + " }; };");
   run("Picture.setValue(" + std::to_string(c.given.x) + ", " + std::to_string(c.given.y) + ");");
   EXPECT_EQ(find<GuiBitmapCtrl>("Picture")->getStartPoint(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Points, GuiBitmapStart, ::testing::ValuesIn(sStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuiControlsTest, BitmapControlSizesToItsImageAndReplacesItselfUnderItsParent)
{
   registerImage("art/wide", 40, 10, TexBitmap);
   show("new GuiControl(Screen) { extent = \"200 100\";"
        " new GuiBitmapCtrl(Picture) { horizSizing = \"center\"; vertSizing = \"center\"; extent = \"100 50\"; }; };");
   GuiBitmapCtrl* picture = find<GuiBitmapCtrl>("Picture");
   picture->setBitmap("art/wide", true);
   EXPECT_EQ(picture->getExtent(), Point2I(40, 10));
   // The control is centred again for its new size: (200 - 40) / 2 = 80 and (100 - 10) / 2 = 45.
   EXPECT_EQ(picture->getPosition(), Point2I(80, 45));
   run("Picture.setBitmap(\"\");");
   EXPECT_FALSE(picture->getTexture());
   // Dropping the image leaves the size it gave; the declared 100 x 50 does not come back.
   EXPECT_EQ(picture->getExtent(), Point2I(40, 10));
   run("Picture.setBitmap(\"art/missing\");");
   EXPECT_FALSE(picture->getTexture());
}

TEST_F(GuiControlsTest, BitmapButtonFallsBackAmongItsImages)
{
   // With just these two registered, the pressed image has to fall back to the highlighted one and
   // the inactive image to the normal one.
   registerImage("art/play_n", 20, 10, TexBitmapKeep);
   registerImage("art/play_h", 20, 10, TexBitmapKeep);
   show("new GuiControl(Screen) { new GuiBitmapButtonCtrl(Play) { bitmap = \"art/play\"; }; };");
   GuiBitmapButtonCtrl* play = find<GuiBitmapButtonCtrl>("Play");
   ASSERT_TRUE(play->getNormalTexture());
   EXPECT_STREQ(play->getNormalTexture().getName(), "art/play_n");
   EXPECT_STREQ(play->getHilightTexture().getName(), "art/play_h");
   EXPECT_STREQ(play->getDepressedTexture().getName(), "art/play_h");
   EXPECT_STREQ(play->getInactiveTexture().getName(), "art/play_n");
   run("Play.setBitmap(\"\");");
   EXPECT_FALSE(play->getNormalTexture());
   EXPECT_FALSE(play->getDepressedTexture());
}

TEST_F(GuiControlsPrintTest, BitmapButtonReportsOnlyAButtonLeftWithoutAnImage)
{
   // The highlighted, pressed and inactive images are optional; the normal one is not.
   registerImage("art/play_n", 20, 10, TexBitmapKeep);
   show("new GuiControl(Screen) { new GuiBitmapButtonCtrl(Play) { bitmap = \"art/play\"; };"
        "  new GuiBitmapButtonCtrl(Gone) { bitmap = \"art/gone\"; }; };");
   EXPECT_FALSE(printedPrefix("Could not locate texture"));
   // A count of exactly one also shows that a missing image is not reported once for each of the
   // button's four states.
   EXPECT_EQ(countPrinted("GuiBitmapButtonCtrl::setBitmap: no image art/gone or art/gone_n"), 1u);
}

TEST_F(GuiControlsTest, BitmapButtonLoadsOnlyWhileAwakeAndNamesTooLongLoadNothing)
{
   registerImage("art/quit", 20, 10, TexBitmapKeep);
   run("new GuiBitmapButtonCtrl(Quit) { bitmap = \"art/quit\"; };");
   GuiBitmapButtonCtrl* quit = find<GuiBitmapButtonCtrl>("Quit");
   EXPECT_FALSE(quit->getNormalTexture());
   // Still 140 x 30 and not the image's 20 x 10, because nothing has been loaded before the wake.
   EXPECT_EQ(quit->getExtent(), Point2I(140, 30));
   show("new GuiControl(Screen);");
   run("Screen.add(Quit);");
   // No art/quit_n is registered, so the plain name supplies the normal image, and the pressed one
   // falls back to it.
   EXPECT_STREQ(quit->getNormalTexture().getName(), "art/quit");
   EXPECT_STREQ(quit->getDepressedTexture().getName(), "art/quit");
   // The name that cannot be loaded also drops the images held before; the button does not keep
   // showing the old ones.
   quit->setBitmap(std::string(1100, 'n').c_str());
   EXPECT_FALSE(quit->getNormalTexture());
}

namespace
{
struct BorderCase
{
   const char* name;
   U32 pieces;
   bool wakes;
};

void PrintTo(const BorderCase& c, std::ostream* os) { *os << c.name; }

const BorderCase sBorderCases[] = {
   {"SixPiecesFail", 6, false},
   {"SevenPiecesFail", 7, false},
   {"EightPiecesWake", 8, true},
};

class GuiBitmapBorder : public GuiControlsTest, public ::testing::WithParamInterface<BorderCase>
{
};
} // namespace

TEST_P(GuiBitmapBorder, WakesOnlyWithAllEightPieces)
{
   registerPieces("art/border", GetParam().pieces, 4, 4);
   run("new GuiControlProfile(BorderProfile) { bitmap = \"art/border\"; };"
       "new GuiControl(Screen) { new GuiBitmapBorderCtrl(Border) { profile = \"BorderProfile\";"
       " new GuiBackgroundCtrl(Inside); }; };");
   GuiControlProfile* profile = find<GuiControlProfile>("BorderProfile");
   // Read before the canvas wakes the screen, so that the use taken by the border's wake shows up
   // as a difference of one.
   const S32 usesBefore = profile->getRefCount();
   makeCanvas()->setContent(find("Screen"));
   // A control whose wake fails is deleted, so its name no longer resolves; the profile is a
   // separate object and can still be asked for its count.
   EXPECT_EQ(find("Border") != nullptr, GetParam().wakes);
   EXPECT_EQ(logContains("failed onWake"), !GetParam().wakes);
   // A failed wake gives back the use its wake took.
   if (GetParam().wakes)
      EXPECT_EQ(profile->getRefCount(), usesBefore + 1);
   else
      EXPECT_LE(profile->getRefCount(), usesBefore);
}

INSTANTIATE_TEST_SUITE_P(Pieces, GuiBitmapBorder, ::testing::ValuesIn(sBorderCases),
                         [](const auto& info) { return std::string(info.param.name); });
