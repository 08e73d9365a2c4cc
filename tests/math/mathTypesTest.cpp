/*
 * Checks how points, rectangles, boxes and matrix parts are set from strings and written back as
 * text. A setter gets a count and an array, which may be one string with all the values or, for
 * most types here, one string per value; a getter fills the caller's buffer. A count that fits
 * neither form prints a message. The fixture collects console lines for the whole test, so a count
 * of lines covers all the calls made before it.
 */
#include "math/mathTypes.h"
#include "../printedLines.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Deriving from PrintedLines as well gives the tests direct access to sLines.
struct MathTypesText : ::testing::Test, PrintedLines
{
   char text[MathTypes::TextSize];
   void SetUp() override { start(); }
   void TearDown() override { stop(); }
};
} // namespace

TEST_F(MathTypesText, PointsFromOneTextOrSeparateValues)
{
   Point3F p(7, 8, 9);
   const char* oneText[] = {"1 2"};
   MathTypes::setPoint3F(p, 1, oneText); // z not supplied: keeps its value
   EXPECT_TRUE(p.equal(Point3F(1, 2, 9)));
   const char* three[] = {"4", "5.5", "-6"};
   MathTypes::setPoint3F(p, 3, three);
   MathTypes::getPoint3F(p, text);
   EXPECT_STREQ(text, "4 5.5 -6");
   const char* two[] = {"1", "2"};
   MathTypes::setPoint3F(p, 2, two);
   EXPECT_TRUE(p.equal(Point3F(4, 5.5f, -6)));
   // A single line in total: the short text "1 2" was accepted silently, and only the call with
   // two separate values complained, leaving the point as it was.
   ASSERT_EQ(sLines.size(), 1u);
   EXPECT_EQ(sLines[0].text, "Point3F must be set as { x, y, z } or \"x y z\"");

   Point2I i(0, 0);
   const char* ints[] = {"3 -4"};
   MathTypes::setPoint2I(i, 1, ints);
   MathTypes::getPoint2I(i, text);
   EXPECT_STREQ(text, "3 -4");

   RectI r;
   const char* rect[] = {"1", "2", "30", "40"};
   MathTypes::setRectI(r, 4, rect);
   MathTypes::getRectI(r, text);
   EXPECT_STREQ(text, "1 2 30 40");

   Point4F q(0, 0, 0, 0);
   // Exponents survive the round trip: the getter prints a million as 1e+06 again.
   const char* four[] = {"0.25 1e+06 -1 2"};
   MathTypes::setPoint4F(q, 1, four);
   MathTypes::getPoint4F(q, text);
   EXPECT_STREQ(text, "0.25 1e+06 -1 2");
}

TEST_F(MathTypesText, MatrixPosition)
{
   MatrixF m(Point3F(0, 0, 0), Point3F(1, 2, 3));
   MathTypes::getMatrixPosition(m, text);
   EXPECT_STREQ(text, "1 2 3");
   // The fourth number is printed only when that element differs from 1.
   m[15] = 2.0f;
   MathTypes::getMatrixPosition(m, text);
   EXPECT_STREQ(text, "1 2 3 2");

   // One string sets the whole position: missing y and z become 0 and the last element returns to
   // 1, unlike setPoint3F, which keeps what is not supplied.
   const char* five[] = {"5"};
   MathTypes::setMatrixPosition(m, 1, five);
   EXPECT_EQ(m[3], 5.0f);
   EXPECT_EQ(m[7], 0.0f);
   EXPECT_EQ(m[11], 0.0f);
   EXPECT_EQ(m[15], 1.0f);

   m.setPosition(Point3F(1, 2, 3));
   // Separate values replace only the elements they name, so z stays 3.
   const char* two[] = {"5", "6"};
   MathTypes::setMatrixPosition(m, 2, two);
   EXPECT_TRUE(m.getPosition().equal(Point3F(5, 6, 3)));

   const char* tooMany[] = {"1", "2", "3", "4", "5"};
   MathTypes::setMatrixPosition(m, 5, tooMany);
   EXPECT_TRUE(m.getPosition().equal(Point3F(5, 6, 3)));
   ASSERT_EQ(sLines.size(), 1u);
   EXPECT_EQ(sLines[0].text, "Matrix position must be set as { x, y, z, w } or \"x y z w\"");
}

TEST_F(MathTypesText, MatrixRotation)
{
   MatrixF m(Point3F(0, 0, 0), Point3F(7, 8, 9));
   const char* rotation[] = {"0 0 1 90"};
   MathTypes::setMatrixRotation(m, 1, rotation);
   // The angle is in degrees. A quarter turn about z sends the y axis to +x, and only the rotation
   // part is rewritten, so the position stays.
   const Point3F c1 = m.getColumn(1);
   EXPECT_NEAR(c1.x, 1.0f, 1e-6f);
   EXPECT_NEAR(c1.y, 0.0f, 1e-6f);
   EXPECT_TRUE(m.getPosition().equal(Point3F(7, 8, 9)));
   MathTypes::getMatrixRotation(m, text);
   EXPECT_STREQ(text, "0 0 1 90");

   // A wrong count still rebuilds the rotation, from the zero angle-axis: the identity.
   const char* two[] = {"1", "2"};
   MathTypes::setMatrixRotation(m, 2, two);
   EXPECT_EQ(sLines.back().text, "Matrix rotation must be set as { x, y, z, angle } or \"x y z angle\"");
   EXPECT_TRUE(m.getColumn(0).equal(Point3F(1, 0, 0)));
   EXPECT_TRUE(m.getColumn(1).equal(Point3F(0, 1, 0)));
   EXPECT_TRUE(m.getPosition().equal(Point3F(7, 8, 9)));
   MathTypes::getMatrixRotation(m, text);
   // The identity has no axis of its own; it is written as the x axis with angle 0.
   EXPECT_STREQ(text, "1 0 0 0");
}

TEST_F(MathTypesText, Box)
{
   Box3F b(0, 0, 0, 1, 1, 1);
   // A box takes only the single-string form. Six separate values are refused and the box keeps
   // its corners.
   const char* six[] = {"1", "2", "3", "4", "5", "6"};
   MathTypes::setBox3F(b, 6, six);
   EXPECT_TRUE(b.max.equal(Point3F(1, 1, 1)));
   ASSERT_EQ(sLines.size(), 1u);
   EXPECT_EQ(sLines[0].text, "Box3F must be set as \"xMin yMin zMin xMax yMax zMax\"");
   const char* one[] = {"-1 -2 -3 4 5 6"};
   MathTypes::setBox3F(b, 1, one);
   MathTypes::getBox3F(b, text);
   EXPECT_STREQ(text, "-1 -2 -3 4 5 6");
}
