// Profiles and their bitmap arrays: values copied from the default profile, the use count that
// loads and releases the font once for every user, and cutting a bitmap into its pieces.
#include "guiTestFixture.h"
#include "dgl/gBitmap.h"
#include "dgl/gFont.h"

namespace
{
// Opaque magenta that no piece uses. Left unpainted at the corner (0, 0), it is the colour the cut
// takes as the border between pieces.
const ColorI Separator(255, 0, 255, 255);

/// A bitmap of the width and height filled with the colour.
GBitmap* filledBitmap(U32 width, U32 height, const ColorI& color, GBitmap::BitmapFormat format = GBitmap::RGBA)
{
   GBitmap* bitmap = new GBitmap(width, height, false, format);
   for (U32 y = 0; y < height; y++)
      for (U32 x = 0; x < width; x++)
         if (format == GBitmap::RGBA)
         {
            U8* p = bitmap->getAddress(S32(x), S32(y));
            p[0] = color.red;
            p[1] = color.green;
            p[2] = color.blue;
            p[3] = color.alpha;
         }
   return bitmap;
}

// Fills columns x0 to x0 + w - 1 and rows y0 to y0 + h - 1, so 7, 1, 3, 3 covers columns 7 to 9
// and rows 1 to 3. The bitmap must be RGBA and the rectangle must lie inside it, since neither is
// checked here.
void paint(GBitmap* bitmap, U32 x0, U32 y0, U32 w, U32 h, const ColorI& color)
{
   for (U32 y = y0; y < y0 + h; y++)
      for (U32 x = x0; x < x0 + w; x++)
      {
         U8* p = bitmap->getAddress(S32(x), S32(y));
         p[0] = color.red;
         p[1] = color.green;
         p[2] = color.blue;
         p[3] = color.alpha;
      }
}
} // namespace

TEST_F(GuiTest, AProfileCopiesTheDefaultButNotItsUseOrHighlightChoice)
{
   // The default is changed before Copy is created, because the values are taken at creation. The
   // colours and border checked below are not set here, so they must already be in the default
   // profile.
   run("GuiDefaultProfile.fontType = \"DejaVu Sans\"; GuiDefaultProfile.fontSize = 13;"
       "GuiDefaultProfile.mouseOverSelected = true; GuiDefaultProfile.tab = true;"
       "GuiDefaultProfile.bitmap = \"frame\"; GuiDefaultProfile.borderThickness = 3;"
       "new GuiControlProfile(Copy);");
   GuiControlProfile* copy = find<GuiControlProfile>("Copy");
   ASSERT_NE(copy, nullptr);
   EXPECT_TRUE(copy->mFillColor == ColorI(10, 20, 30, 255));
   EXPECT_TRUE(copy->mBorderColor == ColorI(200, 100, 50, 255));
   EXPECT_EQ(copy->mBorder, 1);
   EXPECT_EQ(copy->mBorderThickness, 3);
   EXPECT_TRUE(copy->mOpaque);
   EXPECT_TRUE(copy->mTabable);
   EXPECT_STREQ(copy->mFontType, "DejaVu Sans");
   EXPECT_EQ(copy->mFontSize, 13);
   EXPECT_STREQ(copy->mBitmapName, "frame");
   // The default holds true at this point, so false shows that the field was left out of the copy.
   EXPECT_FALSE(copy->mMouseOverSelected);
   EXPECT_EQ(copy->getRefCount(), 0);
   EXPECT_EQ(eval("Copy.getGroup()"), eval("GuiDataGroup.getId()"));
}

TEST_F(GuiTest, TwoControlsShareOneFontLoadedOnceAndReleasedByTheLast)
{
   // A profile field counts as a use of its own. Emptying both fields and then calling setProfile
   // leaves the count at 0, so the 2 seen later comes from waking alone.
   run("new GuiControlProfile(Shared) { fontType = \"DejaVu Sans\"; fontSize = 12; };"
       "new GuiControl(Screen) { new GuiControl(One) { profile = Shared; }; new GuiControl(Two) { profile = Shared; }; };"
       "One.profile = \"\"; Two.profile = \"\";"
       "One.setProfile(Shared); Two.setProfile(Shared);");
   GuiControlProfile* shared = find<GuiControlProfile>("Shared");
   EXPECT_EQ(shared->getRefCount(), 0);
   GuiCanvas* canvas = makeCanvas();
   canvas->setContent(find("Screen"));
   EXPECT_EQ(shared->getRefCount(), 2);
   EXPECT_FALSE(shared->mFont.isNull());
   find("One")->sleep();
   EXPECT_EQ(shared->getRefCount(), 1);
   EXPECT_FALSE(shared->mFont.isNull());
   find("Two")->sleep();
   EXPECT_EQ(shared->getRefCount(), 0);
   EXPECT_TRUE(shared->mFont.isNull());
   // One release too many leaves the count at 0 instead of taking it to -1.
   shared->decRefCount();
   EXPECT_EQ(shared->getRefCount(), 0);
}

TEST_F(GuiTest, AProfileFieldHoldsAUseOfItsProfileAndADeletedProfileLeavesNothingBehind)
{
   // No canvas exists yet, so this use comes from the field assignment and not from waking.
   run("new GuiControlProfile(Held); new GuiControl(User) { profile = Held; };");
   GuiControlProfile* held = find<GuiControlProfile>("Held");
   EXPECT_EQ(held->getRefCount(), 1);
   run("User.profile = GuiDefaultProfile;");
   EXPECT_EQ(held->getRefCount(), 0);
   // Deleting a profile that is still in use empties the field that named it.
   run("User.profile = Held; Held.delete();");
   EXPECT_EQ(eval("User.profile"), "");
   // The control wakes with the default and draws nothing it no longer has.
   GuiCanvas* canvas = makeCanvas();
   canvas->setContent(find("User"));
   EXPECT_EQ(eval("User.profile"), "GuiDefaultProfile");
}

TEST_F(GuiTest, ABitmapIsCutIntoThePiecesBetweenSeparators)
{
   // A separator row on top, then three pieces in one row with separator columns between.
   GBitmap* bitmap = filledBitmap(10, 5, Separator);
   // Row 0 and columns 3 and 6 stay in the separator colour. The third piece is one row shorter
   // than the others, so each piece's height has to be measured separately.
   paint(bitmap, 0, 1, 3, 4, ColorI(1, 1, 1, 255));
   paint(bitmap, 4, 1, 2, 4, ColorI(2, 2, 2, 255));
   paint(bitmap, 7, 1, 3, 3, ColorI(3, 3, 3, 255));
   // Registers the bitmap under the name the profile asks for. The handle must outlive the
   // profile's use, as no image file backs the name.
   TextureHandle held("pieces", bitmap, TexBitmapKeep);
   run("new GuiControlProfile(Pieces) { bitmap = \"pieces\"; border = -2; };");
   GuiControlProfile* profile = find<GuiControlProfile>("Pieces");
   // The first use loads the bitmap and cuts it, so the array is read only after this call.
   profile->incRefCount();
   // Stops the test here on a wrong count, because the loop below indexes three entries.
   ASSERT_EQ(profile->mBitmapArrayRects.size(), 3u);
   const RectI expected[] = {{0, 1, 3, 4}, {4, 1, 2, 4}, {7, 1, 3, 3}};
   for (U32 i = 0; i < 3; i++)
   {
      EXPECT_EQ(profile->mBitmapArrayRects[i].point, expected[i].point) << i;
      EXPECT_EQ(profile->mBitmapArrayRects[i].extent, expected[i].extent) << i;
   }
   // The pieces stay when the last user goes; the texture does not.
   profile->decRefCount();
   EXPECT_EQ(profile->mBitmapArrayRects.size(), 3u);
   EXPECT_FALSE(profile->mTextureHandle);
}

TEST_F(GuiTest, ABitmapWhoseCornerCannotBeReadGivesNoPieces)
{
   // RGB565 packs a pixel into two bytes, and the corner's colour cannot be read from it as a
   // separator.
   TextureHandle held("blank565", new GBitmap(4, 4, false, GBitmap::RGB565), TexBitmapKeep);
   run("new GuiControlProfile(Unreadable) { bitmap = \"blank565\"; border = -1; };");
   GuiControlProfile* profile = find<GuiControlProfile>("Unreadable");
   profile->incRefCount();
   EXPECT_EQ(profile->mBitmapArrayRects.size(), 0u);
   // The text is matched as it is logged, spelling included.
   EXPECT_TRUE(logContains("Failed to create bitmap array from blank565 for profile Unreadable - "
                           "couldn't ascertain seperator color!"));
   profile->decRefCount();
}

TEST_F(GuiTest, AMissingFontOrBitmapIsReportedAndTheProfileStaysUsable)
{
   run("new GuiControlProfile(Lacking) { fontType = \"\"; fontSize = 0; bitmap = \"no/such/bitmap\"; };");
   GuiControlProfile* profile = find<GuiControlProfile>("Lacking");
   profile->incRefCount();
   EXPECT_TRUE(logContains("Failed to load profile bitmap (no/such/bitmap)"));
   // Asked directly with no bitmap loaded, the cut reports 0 pieces.
   EXPECT_EQ(profile->constructBitmapArray(), 0);
   // Giving back the last use must also work when neither font nor texture was loaded.
   profile->decRefCount();
}
