// The game screens' controls without a window: the progress value's clamp, the fade overlay's
// alpha through its phases, the chunked bitmap that holds its image only while awake, the movie
// placeholder that is done from the start, and the video control's stop on sleep.
#include "guiControlsFixture.h"
#include "dgl/gChunkedTexManager.h"
#include "gui/controls/guiTheoraCtrl.h"
#include "gui/game/guiChunkedBitmapCtrl.h"
#include "gui/game/guiFadeinBitmapCtrl.h"

namespace
{
// Adds nothing to its base; it only gives these tests a suite name of their own.
class GuiGameCtrlsTest : public GuiControlsPrintTest
{
};
} // namespace

TEST_F(GuiGameCtrlsTest, ProgressValueIsClampedToAFraction)
{
   run("new GuiProgressCtrl(Bar);");
   // Both halves are text, because the value goes in and comes back through script. The empty
   // string reads as 0, and "nan" needs its own case since it fails every ordered comparison, so a
   // clamp built from < and > alone would let it through.
   const std::pair<const char*, const char*> cases[] = {
      {"0.3", "0.3"}, {"1.5", "1"}, {"-2", "0"}, {"", "0"}, {"nan", "0"}, {"1", "1"},
   };
   for (const auto& [given, read] : cases)
   {
      run(std::string("Bar.setValue(\"") + given + "\");");
      EXPECT_EQ(eval("Bar.getValue()"), read) << given;
   }
}

TEST_F(GuiGameCtrlsTest, FadeOverlayAlphaThroughItsPhases)
{
   // The phases meet at 1000, 3000 and 4000. overlayAlpha takes the time as an argument, so the
   // controls need neither a canvas nor a running clock.
   run("new GuiFadeinBitmapCtrl(Fade) { fadeinTime = 1000; waitTime = 2000; fadeoutTime = 1000; };"
       "new GuiFadeinBitmapCtrl(Inverted) { fadeinTime = 1000; waitTime = 2000; fadeoutTime = 1000; invert = true; };"
       "new GuiFadeinBitmapCtrl(Quick) { fadeinTime = 0; waitTime = 0; fadeoutTime = 0; };"
       "new GuiFadeinBitmapCtrl(QuickInverted) { fadeinTime = 0; waitTime = 0; fadeoutTime = 0; invert = true; };");
   const GuiFadeinBitmapCtrl* fade = find<GuiFadeinBitmapCtrl>("Fade");
   const GuiFadeinBitmapCtrl* inverted = find<GuiFadeinBitmapCtrl>("Inverted");
   struct Case
   {
      U32 t, normal, invert;
   };
   // Alphas are cut to whole numbers, not rounded: at 250 a quarter of the fade-in has passed, so
   // 255 x 0.75 = 191.25 gives 191 and the inverted 63.75 gives 63. At 3500 both sides are 127.5
   // and read 127, so a pair need not add up to 255. Times past 4000 keep the final value.
   const Case cases[] = {
      {0, 255, 0}, {250, 191, 63}, {999, 0, 254}, {1000, 0, 255}, {2999, 0, 255},
      {3000, 0, 255}, {3500, 127, 127}, {3999, 254, 0}, {4000, 255, 0}, {100000, 255, 0},
   };
   for (const Case& c : cases)
   {
      EXPECT_EQ(fade->overlayAlpha(c.t), c.normal) << c.t;
      EXPECT_EQ(inverted->overlayAlpha(c.t), c.invert) << c.t;
   }
   // Without a fade-out the image stays: the overlay is clear (opaque when inverted).
   EXPECT_EQ(find<GuiFadeinBitmapCtrl>("Quick")->overlayAlpha(0), 0u);
   EXPECT_EQ(find<GuiFadeinBitmapCtrl>("QuickInverted")->overlayAlpha(0), 255u);
}

TEST_F(GuiGameCtrlsTest, ChunkedBitmapHoldsItsImageOnlyWhileAwake)
{
   // This handle keeps the image registered under its name for the whole test, so the controls can
   // find it without a file and their texture objects can be compared with it.
   ChunkedTextureHandle image("art/background", new GBitmap(300, 200, false, GBitmap::RGB), true);
   GuiCanvas* canvas = show("$screenImage = \"art/background\";"
                            "new GuiControl(Screen) { extent = \"640 480\";"
                            "  new GuiChunkedBitmapCtrl(Picture) { extent = \"640 480\"; bitmap = \"art/background\"; };"
                            "  new GuiChunkedBitmapCtrl(ByVariable) { useVariable = true; variable = \"$screenImage\"; };"
                            "  new GuiChunkedBitmapCtrl(Missing) { bitmap = \"art/none\"; };"
                            "};");
   GuiChunkedBitmapCtrl* picture = find<GuiChunkedBitmapCtrl>("Picture");
   EXPECT_EQ(picture->getTexture().getObject(), image.getObject());
   // 300 pixels of width split into tiles of 256 and 44.
   EXPECT_EQ(picture->getTexture().getTextureCountWidth(), 2u);
   EXPECT_EQ(find<GuiChunkedBitmapCtrl>("ByVariable")->getTexture().getObject(), image.getObject());
   EXPECT_TRUE(find<GuiChunkedBitmapCtrl>("Missing")->getTexture().isNull());

   // Asleep, a new name is only stored; the image loads at the next wake.
   canvas->removeObject(find("Screen"));
   EXPECT_TRUE(picture->getTexture().isNull());
   run("Picture.setBitmap(\"art/none\");");
   EXPECT_TRUE(picture->getTexture().isNull());
   EXPECT_EQ(eval("Picture.bitmap"), "art/none");
   // Back to a name that exists, so that the wake below has something to load.
   run("Picture.setBitmap(\"art/background\");");
   canvas->setContent(find("Screen"));
   EXPECT_EQ(picture->getTexture().getObject(), image.getObject());
   // Awake, setBitmap loads at once.
   run("Picture.setBitmap(\"art/none\");");
   EXPECT_TRUE(picture->getTexture().isNull());
}

TEST_F(GuiGameCtrlsTest, MoviePlaceholderIsDoneFromTheStart)
{
   // The control is never put on a canvas, so done cannot depend on waking or on a frame.
   run("new GuiAviBitmapCtrl(Movie);");
   EXPECT_EQ(eval("Movie.done"), "1");
}

TEST_F(GuiGameCtrlsTest, VideoControlWithoutFileStaysUndoneAndStopsOnSleep)
{
   // The callback records isAwake at the moment it runs, which shows whether the stop comes before
   // the control has gone to sleep.
   run("$stops = 0; function Video::onStop(%this) { $stops++; $awakeAtStop = %this.isAwake(); }"
       "new GuiControl(Screen) { extent = \"640 480\";"
       "  new GuiTheoraCtrl(Video) { theoraFile = \"none.ogv\"; stopOnSleep = true; };"
       "};");
   GuiCanvas* canvas = show("");
   EXPECT_TRUE(errorMentions("TheoraTexture::setFile - Theora file 'none.ogv' not found."));
   // A file that fails to load does not count as a finished video.
   EXPECT_EQ(eval("Video.done"), "0");
   // Taking the screen off the canvas puts the video to sleep; stopOnSleep then calls onStop once
   // and sets done, even though nothing ever played.
   canvas->removeObject(find("Screen"));
   EXPECT_EQ(eval("$stops"), "1");
   EXPECT_EQ(eval("$awakeAtStop"), "1");
   EXPECT_EQ(eval("Video.done"), "1");
   EXPECT_EQ(eval("Video.getCurrentTime()"), "0");
}
