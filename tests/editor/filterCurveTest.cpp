// The filter curve and its control: the spline's values and clamps, the ends carried on, the
// control's texts, point counts, mouse editing and its command.
#include "editorTestFixture.h"

#include "editor/filterCurve.h"
#include "editor/guiFilterCtrl.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
const char* const SoftCurve = "1.000000 0.833333 0.666667 0.500000 0.333333 0.166667 0.000000";

struct CurveCase
{
   const char* name;
   const char* values;
   F32 t;
   F32 expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CurveCase. A failure then shows the case's name instead of the struct's raw bytes.
void PrintTo(const CurveCase& c, std::ostream* out) { *out << c.name; }

class FilterCurveValueTest : public testing::TestWithParam<CurveCase>
{
};

TEST_P(FilterCurveValueTest, GivesTheValue)
{
   const CurveCase& c = GetParam();
   EXPECT_NEAR(FilterCurve(c.values).getValue(c.t), c.expected, 1e-6);
}

// SoftCurve starts at 1 and ends at 0, so its rows show which end a bad t lands on: NaN gives 0,
// not the 1 of t = 0. In "0 1 1", t = 0.75 is halfway along the second segment: (-0 + 9 + 9 - 1) /
// 16 = 1.0625 before the clamp. "1 0 0" mirrors it with -0.0625.
const CurveCase sCurveCases[] = {
   {"SoftAtZero", SoftCurve, 0.0f, 1.0f},
   {"SoftAtQuarter", SoftCurve, 0.25f, 0.75f},
   {"SoftAtHalf", SoftCurve, 0.5f, 0.5f},
   {"SoftAtOne", SoftCurve, 1.0f, 0.0f},
   {"SoftAtNaN", SoftCurve, NAN, 0.0f},
   {"TBelowZeroIsZero", SoftCurve, -3.0f, 1.0f},
   {"TAboveOneIsOne", SoftCurve, 7.0f, 0.0f},
   {"InfinityIsOne", SoftCurve, INFINITY, 0.0f},
   {"OnePointIsZero", "0.7", 0.5f, 0.0f},
   {"NoPointsIsZero", "", 0.5f, 0.0f},
   // Before the first point the first segment runs on (p0 = 2 p1 - p2 = -1): 0.625, where
   // repeating the end point would give 0.5625.
   {"FirstSegmentCarriedOn", "0 1 0", 0.25f, 0.625f},
   {"LastSegmentCarriedOn", "0 1 0", 0.75f, 0.625f},
   // The spline overshoots to 1.0625 between equal points: clamped.
   {"OvershootClampedToOne", "0 1 1", 0.75f, 1.0f},
   {"UndershootClampedToZero", "1 0 0", 0.75f, 0.0f},
   {"WordsThatAreNoNumberReadZero", "one 1", 0.0f, 0.0f},
};

// The name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Curves, FilterCurveValueTest, testing::ValuesIn(sCurveCases),
                         [](const testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

TEST(FilterCurveTest, IdentityRisesEvenly)
{
   FilterCurve curve;
   curve.setIdentity(5);
   ASSERT_EQ(curve.size(), 5u);
   // Point i is i / (count - 1). Quarters are exact in binary, so these compare exactly, while the
   // values between points need a tolerance.
   EXPECT_EQ(curve.values()[1], 0.25f);
   EXPECT_EQ(curve.values()[4], 1.0f);
   for (F32 t : {0.1f, 0.37f, 0.9f})
      EXPECT_NEAR(curve.getValue(t), t, 1e-6);
}

class GuiFilterCtrlTest : public EditorTest
{
protected:
   // The extra fields go into the object's block, so they are set before the control joins Screen,
   // which makeCanvas must have made first.
   GuiFilterCtrl* makeFilter(const std::string& fields = "")
   {
      makeCanvas();
      run("new GuiFilterCtrl(Filter) { position = \"10 10\"; extent = \"104 104\"; " + fields +
          " }; Screen.add(Filter);");
      return find<GuiFilterCtrl>("Filter");
   }

   // Takes canvas coordinates, so tests add the control's own offset of 10. It hides the inherited
   // at() that builds scratch paths.
   static GuiEvent at(S32 x, S32 y)
   {
      GuiEvent event;
      event.mousePoint.set(x, y);
      return event;
   }
};

TEST_F(GuiFilterCtrlTest, ANewControlIsTheSevenPointIdentity)
{
   makeFilter();
   EXPECT_EQ(eval("Filter.controlPoints"), "7");
   EXPECT_EQ(eval("Filter.getValue()"), "0.00000 0.16667 0.33333 0.50000 0.66667 0.83333 1.00000 ");
}

TEST_F(GuiFilterCtrlTest, SetValueTakesOneTextOrSeparateValues)
{
   makeFilter();
   run("Filter.setValue(\"0 0.5 1\");");
   EXPECT_EQ(eval("Filter.controlPoints"), "3");
   EXPECT_EQ(eval("Filter.getValue()"), "0.00000 0.50000 1.00000 ");
   run("Filter.setValue(1, 0.25, 0.5, 0);");
   EXPECT_EQ(eval("Filter.controlPoints"), "4");
   EXPECT_EQ(eval("Filter.getValue()"), "1.00000 0.25000 0.50000 0.00000 ");
   // Keeps the current count of four points and only resets their values, in steps of a third.
   run("Filter.identity();");
   EXPECT_EQ(eval("Filter.getValue()"), "0.00000 0.33333 0.66667 1.00000 ");
}

TEST_F(GuiFilterCtrlTest, APointCountThatDisagreesGivesTheIdentityOnWakeAndRender)
{
   GuiFilterCtrl* filter = makeFilter("controlPoints = 3;");
   EXPECT_EQ(eval("Filter.getValue()"), "0.00000 0.50000 1.00000 ");
   // Writing the field leaves the three old values in place; preRender finds the mismatch and
   // rebuilds the curve. It is called by hand because no frame is drawn here.
   run("Filter.controlPoints = 2;");
   filter->preRender();
   EXPECT_EQ(eval("Filter.getValue()"), "0.00000 1.00000 ");
}

TEST_F(GuiFilterCtrlTest, ThePointCountIsClamped)
{
   GuiFilterCtrl* filter = makeFilter("controlPoints = 5000;");
   EXPECT_EQ(filter->getControlPoints(), GuiFilterCtrl::MaxControlPoints);
   EXPECT_EQ(filter->getFilter().size(), U32(GuiFilterCtrl::MaxControlPoints));
   run("Filter.controlPoints = -4;");
   filter->preRender();
   EXPECT_EQ(filter->getControlPoints(), 0);
   EXPECT_EQ(eval("Filter.getValue()"), "");
}

TEST_F(GuiFilterCtrlTest, APressPicksTheNearestPointAndDraggingSetsItsValue)
{
   GuiFilterCtrl* filter = makeFilter("command = \"$released = $ThisControl;\";");
   // Points are (104 - 4) / 6 apart; the control's top-left corner is at (10, 10).
   filter->onMouseDown(at(10, 10));
   EXPECT_TRUE(filter->isMouseLocked());
   EXPECT_EQ(filter->getFilter()[0], 1.0f);
   filter->onMouseDragged(at(500, 10 + 26));
   // The value is 1 - y / height, here 1 - 26 / 104. The far-off x doesn't matter: the point
   // picked by the press stays picked.
   EXPECT_EQ(filter->getFilter()[0], 0.75f);
   filter->onMouseDragged(at(10, 300));
   EXPECT_EQ(filter->getFilter()[0], 0.0f);
   // Dragging changes the curve without running the command; only the release runs it.
   EXPECT_EQ(eval("$released"), "");
   filter->onMouseUp(at(10, 300));
   EXPECT_FALSE(filter->isMouseLocked());
   EXPECT_EQ(eval("$released"), std::to_string(filter->getId()));

   filter->onMouseDown(at(10 + 103, 10 + 52));
   filter->onMouseUp(at(10 + 103, 10 + 52));
   EXPECT_EQ(filter->getFilter()[6], 0.5f);
   // 24 pixels in is nearer point 1 (16.7) than point 2 (33.3).
   filter->onMouseDown(at(10 + 24, 10 - 5));
   filter->onMouseUp(at(10 + 24, 10 - 5));
   // The press was 5 pixels above the control, which would give more than 1 without the clamp.
   EXPECT_EQ(filter->getFilter()[1], 1.0f);
}

TEST_F(GuiFilterCtrlTest, WithFewerThanTwoPointsTheMouseDoesNothing)
{
   GuiFilterCtrl* filter = makeFilter("controlPoints = 1; command = \"$released = 1;\";");
   filter->onMouseDown(at(20, 20));
   filter->onMouseDragged(at(20, 30));
   filter->onMouseUp(at(20, 30));
   EXPECT_FALSE(filter->isMouseLocked());
   // The release of a press that picked no point must not run the command either.
   EXPECT_EQ(eval("$released"), "");
   EXPECT_EQ(eval("Filter.getValue()"), "0.00000 ");
}

TEST_F(GuiFilterCtrlTest, TheCommandMayDeleteTheControl)
{
   GuiFilterCtrl* filter = makeFilter("command = \"$ThisControl.delete();\";");
   filter->onMouseDown(at(20, 20));
   // The control is deleted inside this call, so nothing may use the pointer afterwards; the check
   // below goes by name through the script.
   filter->onMouseUp(at(20, 20));
   EXPECT_EQ(eval("isObject(Filter)"), "0");
}
} // namespace
