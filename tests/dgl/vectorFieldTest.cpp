// The vector field's grid, strip indices, fill callback and flips.
#include "../printedLines.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "dgl/gVectorField.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Copying into a std::vector lets one EXPECT_EQ compare the length and all elements with a braced
// list.
std::vector<Point2F> asList(const Vector<Point2F>& points)
{
   return std::vector<Point2F>(points.begin(), points.end());
}

// Row by row with x running fastest, so index = y * 3 + x. Over an extent of 1 the step in x is 1
// / (3 - 1) = 0.5, and index 4 (x 1, y 1) is (0.5, 1).
const std::vector<Point2F> ThreeByTwo = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 1}, {0.5f, 1}, {1, 1}};
} // namespace

TEST(VectorField, WithoutACallbackEachVectorIsItsGridPoint)
{
   VectorField field(Point2I(3, 2), 1, 1, VectorField::FlipNone, nullptr);
   EXPECT_EQ(asList(field.getPositions()), ThreeByTwo);
   EXPECT_EQ(asList(field.getVectors()), ThreeByTwo);
   // The strip zigzags between the two rows: column x gives x, then x + 3 below it.
   EXPECT_EQ(std::vector<U16>(field.getIndices().begin(), field.getIndices().end()),
             (std::vector<U16>{0, 3, 1, 4, 2, 5}));
   EXPECT_EQ(field.gridPoint(2, 1), Point2F(1, 1));
}

TEST(VectorField, TheCallbackGetsEachGridPointAndMayMoveIt)
{
   auto swirl = [](S32 x, S32 y, const VectorField*, F32 extentX, F32 extentY, Point2F* vector) {
      EXPECT_EQ(*vector, Point2F(x * extentX / 2, y * extentY / 1));
      vector->x += 0.25f * F32(y);
   };
   VectorField field(Point2I(3, 2), 4, 2, VectorField::FlipNone, swirl);
   // Index 4 is x 1, y 1: its grid point is (1 * 4 / 2, 1 * 2 / 1) = (2, 2), and the callback adds
   // 0.25 * 1 to x. The positions keep the unmoved point.
   EXPECT_EQ(field.getVectors()[4], Point2F(2.25f, 2));
   EXPECT_EQ(field.getInitialVectors()[4], Point2F(2.25f, 2));
   EXPECT_EQ(field.getPositions()[4], Point2F(2, 2));
}

TEST(VectorField, FlipsTakeEachCoordinateFromTheMirroredPointAndKeepTheInitialVectors)
{
   VectorField flipX(Point2I(3, 2), 1, 1, VectorField::FlipX, nullptr);
   VectorField flipBoth(Point2I(3, 2), 1, 1, VectorField::FlipX | VectorField::FlipY, nullptr);
   for (U32 i = 0; i < 6; i++)
   {
      // 5 - i mirrors both column and row, but FlipX takes only x from there: vector 0 gets x 1
      // from point 5 and keeps its own y 0.
      EXPECT_EQ(flipX.getVectors()[i], Point2F(ThreeByTwo[5 - i].x, ThreeByTwo[i].y)) << i;
      EXPECT_EQ(flipBoth.getVectors()[i], ThreeByTwo[5 - i]) << i;
   }
   EXPECT_EQ(asList(flipX.getInitialVectors()), ThreeByTwo);
}

TEST(VectorField, AResolutionWithoutCellsIsClampedAndReported)
{
   // The clamp is reported on the console, so the console and the line capture must be running
   // before the field is constructed.
   if (!StringTable)
      StringTableImpl::create();
   Con::init();
   PrintedLines::start();
   VectorField field(Point2I(1, 0), 1, 1, VectorField::FlipNone, nullptr);
   EXPECT_EQ(field.getResolution(), Point2I(2, 2));
   EXPECT_EQ(field.getVectors().size(), 4u);
   EXPECT_TRUE(PrintedLines::printed("VectorField::allocVectorField - resolution 1 x 0 is outside 2 to 32767; clamped"));
   PrintedLines::stop();
   Con::shutdown();
}
