// The graph control's plots without drawing: the newest 200 samples newest first, the maxima
// and matched scales, the graph types by name, and the errors for bad plots and samples.
#include "guiControlsFixture.h"
#include "gui/editor/guiGraphCtrl.h"

namespace
{
// Each test gets one graph control made from script and reached both by console calls and through
// mGraph, so script results can be checked against the plot's own state. Console lines are
// captured from setup to teardown for the error checks.
class GuiGraphCtrlTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      PrintedLines::start();
      run("new GuiGraphCtrl(Graph) { extent = \"400 100\"; };");
      mGraph = find<GuiGraphCtrl>("Graph");
   }
   void TearDown() override
   {
      PrintedLines::stop();
      GuiControlsTest::TearDown();
   }
   GuiGraphCtrl* mGraph = nullptr;
};
} // namespace

TEST_F(GuiGraphCtrlTest, KeepsTheNewest200SamplesNewestFirst)
{
   // 201 samples go into a plot that keeps 200, so the first one, 1, drops out: index 0 holds 201
   // and index 199 holds 201 - 199 = 2.
   run("for ($i = 1; $i <= 201; $i++) Graph.addDatum(0, $i);");
   EXPECT_EQ(eval("Graph.getDatum(0, 0)"), "201");
   EXPECT_EQ(eval("Graph.getDatum(0, 199)"), "2");
   EXPECT_EQ(mGraph->getPlot(0).samples.size(), 200u);
   EXPECT_EQ(mGraph->getPlot(0).maximum, 201.0f);
   EXPECT_EQ(eval("Graph.getDatum(0, 200)"), "-1");
   EXPECT_TRUE(PrintedLines::printed("Invalid sample.", ConsoleLogEntry::Error));
   EXPECT_EQ(eval("Graph.getDatum(0, -1)"), "-1");
   // Untouched plots hold zeros under a maximum of 1.
   EXPECT_EQ(eval("Graph.getDatum(1, 0)"), "0");
   EXPECT_EQ(mGraph->getPlot(1).maximum, 1.0f);
}

TEST_F(GuiGraphCtrlTest, BadPlotIdsAreErrorsWithNoEffect)
{
   // Plot ids run from 0 to 5, so 6 is the first bad one. The matchScale call has a good first id,
   // which shows that the later ids are checked too.
   const char* calls[] = {"Graph.addDatum(6, 1);", "Graph.getDatum(-1, 0);", "Graph.setGraphType(6, \"Bar\");",
                          "Graph.addAutoPlot(9, \"$v\", 10);", "Graph.removeAutoPlot(6);", "Graph.matchScale(0, 7);"};
   for (const char* call : calls)
   {
      // Without this, the error from the previous call would satisfy the check for this one.
      PrintedLines::sLines.clear();
      run(call);
      EXPECT_TRUE(PrintedLines::printed("Invalid plotID.", ConsoleLogEntry::Error)) << call;
   }
   EXPECT_EQ(eval("Graph.getDatum(-1, 0)"), "-1");
}

TEST_F(GuiGraphCtrlTest, GraphTypesByNameAndMatchedScales)
{
   EXPECT_EQ(mGraph->getPlot(2).type, GuiGraphCtrl::Polyline);
   run("Graph.setGraphType(2, \"bar\");");
   EXPECT_EQ(mGraph->getPlot(2).type, GuiGraphCtrl::Bar);
   // An unknown type name leaves the plot's type as it was, here Bar.
   run("Graph.setGraphType(2, \"Pie\");");
   EXPECT_EQ(mGraph->getPlot(2).type, GuiGraphCtrl::Bar);
   run("Graph.setGraphType(2, \"FILLED\"); Graph.setGraphType(3, \"Point\");");
   EXPECT_EQ(mGraph->getPlot(2).type, GuiGraphCtrl::Filled);
   EXPECT_EQ(mGraph->getPlot(3).type, GuiGraphCtrl::Point);

   // Matched plots all take the largest maximum among them, max(50, 8, 1) = 50. Plot 0 is not
   // named in the call and keeps 1.
   run("Graph.addDatum(1, 50); Graph.addDatum(4, 8); Graph.matchScale(1, 4, 5);");
   EXPECT_EQ(mGraph->getPlot(1).maximum, 50.0f);
   EXPECT_EQ(mGraph->getPlot(4).maximum, 50.0f);
   EXPECT_EQ(mGraph->getPlot(5).maximum, 50.0f);
   EXPECT_EQ(mGraph->getPlot(0).maximum, 1.0f);

   run("$v = 5; Graph.addAutoPlot(3, \"$v\", 100);");
   EXPECT_EQ(eval("$v"), "0");
}

TEST_F(GuiGraphCtrlTest, SamplesSpreadAcrossAWideControl)
{
   // x(j) = (int)(w / 200.0 * j): a float division, so 300 pixels spread 1.5 per sample.
   EXPECT_EQ(GuiGraphCtrl::sampleX(300, 3), 4);
   // 1.5 * 199 = 298.5, cut to 298. An integer 300 / 200 would give 1 and place this sample at
   // 199.
   EXPECT_EQ(GuiGraphCtrl::sampleX(300, 199), 298);
   // Below 200 pixels the step stays at one pixel per sample: 120 stays 120 and is not squeezed to
   // 90.
   EXPECT_EQ(GuiGraphCtrl::sampleX(150, 120), 120);
   EXPECT_EQ(GuiGraphCtrl::sampleX(200, 7), 7);
}
