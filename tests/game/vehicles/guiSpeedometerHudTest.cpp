// The speedometer without a window: the needle's angle for speeds below, at and past the top
// speed, with no top speed and with a speed that is no number; the pivot from the center field
// or the control's middle, and the fields as scripts name them.
#include "../../console/simTestFixture.h"
#include "game/vehicles/guiSpeedometerHud.h"
#include <cmath>
#include <limits>
#include <string>

namespace
{
class GuiSpeedometerHudTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      run("new GuiControlProfile(GuiDefaultProfile);");
   }

   /// A speedometer made by script with the given fields.
   GuiSpeedometerHud* make(const std::string& fields)
   {
      run("if (isObject(S)) S.delete(); new GuiSpeedometerHud(S) { " + fields + " };");
      return dynamic_cast<GuiSpeedometerHud*>(Sim::findObject("S"));
   }
};

struct AngleCase
{
   const char* name;
   const char* fields;
   F32 speed;
   F32 angle;
};
} // namespace

TEST_F(GuiSpeedometerHudTest, TheNeedleSweepsFromTheMinimumToTheMaximumAngle)
{
   const F32 nan = std::numeric_limits<F32>::quiet_NaN();
   const AngleCase cases[] = {
      {"at rest", "", 0.0f, 200.0f},
      {"half the top speed", "", 50.0f, 100.0f},
      {"the top speed", "", 100.0f, 0.0f},
      {"past the top speed", "", 150.0f, 0.0f},
      {"a speed that is no number", "", nan, 200.0f},
      {"no top speed", "maxSpeed = 0;", 50.0f, 200.0f},
      {"a negative top speed", "maxSpeed = -10;", 50.0f, 200.0f},
      {"a dial of its own", "maxSpeed = 200; minAngle = 0; maxAngle = 270;", 100.0f, 135.0f},
   };
   for (const AngleCase& c : cases)
   {
      GuiSpeedometerHud* hud = make(c.fields);
      ASSERT_NE(hud, nullptr) << c.name;
      EXPECT_EQ(hud->getNeedleAngle(c.speed), c.angle) << c.name;
   }
}

TEST_F(GuiSpeedometerHudTest, ThePivotIsTheCenterOrTheMiddleOfTheControl)
{
   GuiSpeedometerHud* hud = make("extent = \"101 99\";");
   ASSERT_NE(hud, nullptr);
   // The halves of the integer extent.
   EXPECT_EQ(hud->getPivot().x, 50.0f);
   EXPECT_EQ(hud->getPivot().y, 49.0f);
   // Only a center of exactly (0, 0) means the middle.
   hud = make("extent = \"101 99\"; center = \"10 0\";");
   ASSERT_NE(hud, nullptr);
   EXPECT_EQ(hud->getPivot().x, 10.0f);
   EXPECT_EQ(hud->getPivot().y, 0.0f);
}

TEST_F(GuiSpeedometerHudTest, TheNeedleFieldsKeepTheirDefaults)
{
   ASSERT_NE(make(""), nullptr);
   EXPECT_EQ(run("echo(S.maxSpeed SPC S.minAngle SPC S.maxAngle SPC S.length SPC S.width SPC S.tail);"),
             "100 200 0 10 3 5\n");
   EXPECT_EQ(run("echo(S.color);"), "1 0 0 1\n");
   EXPECT_EQ(run("echo(S.center);"), "0 0\n");
}
