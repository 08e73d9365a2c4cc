// The effects kit's progress bars drawn in a real window: the cast bar's fill covers its
// fraction of the width in whole columns, takes the final colour at 1 once "fillColorFinal" was
// set, and clamps what script gives; a status bar that follows no shape draws nothing.
#include "../gui/guiDisplayFixture.h"

#include "zph/zphProgressBars.h"

namespace
{
const ColorI Fill(255, 0, 0);
const ColorI Final(0, 255, 0);
const ColorI Back(0, 0, 255);
const ColorI Panel(12, 34, 56);

class ProgressBarsOnDisplay : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      // A 200 by 20 bar at (100, 300): its border is columns 100 and 299, rows 300 and 319.
      Con::evaluate("new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new zphSpellCastBar(CastBar) { position = \"100 300\"; extent = \"200 20\";"
                    "    backgroundColor = \"0 0 1 1\"; fillColor = \"1 0 0 1\"; borderColor = \"1 1 1 1\"; };"
                    "  new zphStatusBar(HealthBar) { position = \"100 400\"; extent = \"200 20\"; };"
                    "};"
                    "Canvas.setContent(Screen);");
   }

   void TearDown() override { Con::evaluate("Screen.delete();"); }

   /// The colour of the bar's middle row at column x.
   static ColorI barAt(S32 x) { return pixelAt(x, 310); }
};

TEST_F(ProgressBarsOnDisplay, CastBarFillsItsFractionInWholeColumns)
{
   const struct
   {
      const char* progress;
      S32 lastFilled; ///< the last column in the fill colour; 100 (the border) for none
   } cases[] = {{"0.25", 149}, {"0.5", 199}, {"1.7", 298}, {"-3", 100}, {"0.004", 100}};
   for (const auto& c : cases)
   {
      Con::evaluate((std::string("CastBar.setProgress(") + c.progress + ");").c_str());
      if (c.lastFilled > 100)
      {
         EXPECT_TRUE(nearColour(barAt(101), Fill, 0)) << c.progress;
         EXPECT_TRUE(nearColour(barAt(c.lastFilled), Fill, 0)) << c.progress;
      }
      else
      {
         EXPECT_TRUE(nearColour(barAt(101), Back, 0)) << c.progress;
      }
      if (c.lastFilled < 298)
      {
         EXPECT_TRUE(nearColour(barAt(c.lastFilled + 1), Back, 0)) << c.progress;
      }
   }
}

TEST_F(ProgressBarsOnDisplay, CastBarTakesTheFinalColourOnlyOnceItWasSet)
{
   Con::evaluate("CastBar.setProgress(1);");
   EXPECT_TRUE(nearColour(barAt(200), Fill, 0));
   Con::evaluate("CastBar.fillColorFinal = \"0 1 0 1\";");
   EXPECT_TRUE(nearColour(barAt(200), Final, 0));
   Con::evaluate("CastBar.setProgress(0.99);");
   EXPECT_TRUE(nearColour(barAt(200), Fill, 0));
}

TEST_F(ProgressBarsOnDisplay, StatusBarWithoutAShapeDrawsNothing)
{
   Con::evaluate("HealthBar.setProgress(1); HealthBar.setShape(CastBar);");
   EXPECT_TRUE(nearColour(pixelAt(150, 410), Panel, 0));
   EXPECT_TRUE(nearColour(pixelAt(298, 410), Panel, 0));
}
} // namespace
