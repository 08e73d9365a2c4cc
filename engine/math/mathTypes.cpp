/*
 * Converts math records to and from the text that script fields use. Getters print into a buffer
 * of TextSize bytes. The point and rectangle setters copy the record's current values into a
 * four-element array, let setComponents overwrite what the script supplied, and store the array
 * back, so components left out of a single text survive. The matrix and box setters parse for
 * themselves because their rules for missing values or argument counts differ.
 */
#include "math/mathTypes.h"
#include "math/mQuat.h"
#include "console/console.h"
#include "platform/platform.h"
#include <cstdio>

namespace
{
/// Most components a record is set through setComponents with (a rectangle's four).
const U32 MaxComponents = 4;

// The unnamed second parameter is there only for its type: setComponents passes T(), which selects
// atoi for S32 and atof for F32.
S32 parseComponent(const char* text, S32) { return Platform::atoi(text); }
F32 parseComponent(const char* text, F32) { return Platform::atof(text); }

/// Up to four components of one type, set from one text (parsed with the print format, the
/// components it does not supply keep their values) or from `count` separate values.
template <class T>
void setComponents(T (&c)[MaxComponents], U32 count, S32 argc, const char* const* argv, const char* format,
                   const char* message)
{
   // The format must suit T, "%d" for S32 and "%g" for F32. All four addresses are passed whatever
   // the record's size; sscanf ignores those beyond the format's conversions. Setting a point (1,
   // 2) from the text "7" gives (7, 2).
   if (argc == 1)
      std::sscanf(argv[0], format, &c[0], &c[1], &c[2], &c[3]);
   else if (argc == S32(count))
      for (U32 i = 0; i < count; i++)
         c[i] = parseComponent(argv[i], T());
   else
      Con::printf("%s", message);
}
} // namespace

namespace MathTypes
{
void getPoint2I(const Point2I& p, char* text) { Platform::sprintf(text, TextSize, "%d %d", p.x, p.y); }

void setPoint2I(Point2I& p, S32 argc, const char* const* argv)
{
   S32 c[MaxComponents] = {p.x, p.y};
   setComponents(c, 2, argc, argv, "%d %d", "Point2I must be set as { x, y } or \"x y\"");
   // Runs after a wrong count too, when it just stores the old values again.
   p.set(c[0], c[1]);
}

// "%g" keeps six significant digits, so reading the text back may not restore the exact value:
// 0.1234567 prints as 0.123457.
void getPoint2F(const Point2F& p, char* text) { Platform::sprintf(text, TextSize, "%g %g", p.x, p.y); }

void setPoint2F(Point2F& p, S32 argc, const char* const* argv)
{
   F32 c[MaxComponents] = {p.x, p.y};
   setComponents(c, 2, argc, argv, "%g %g", "Point2F must be set as { x, y } or \"x y\"");
   p.set(c[0], c[1]);
}

void getPoint3F(const Point3F& p, char* text)
{
   Platform::sprintf(text, TextSize, "%g %g %g", p.x, p.y, p.z);
}

void setPoint3F(Point3F& p, S32 argc, const char* const* argv)
{
   // The fourth element is zero-filled and never stored back; the array has a fixed size so that
   // one template serves every record.
   F32 c[MaxComponents] = {p.x, p.y, p.z};
   setComponents(c, 3, argc, argv, "%g %g %g", "Point3F must be set as { x, y, z } or \"x y z\"");
   p.set(c[0], c[1], c[2]);
}

void getPoint4F(const Point4F& p, char* text)
{
   Platform::sprintf(text, TextSize, "%g %g %g %g", p.x, p.y, p.z, p.w);
}

void setPoint4F(Point4F& p, S32 argc, const char* const* argv)
{
   F32 c[MaxComponents] = {p.x, p.y, p.z, p.w};
   setComponents(c, 4, argc, argv, "%g %g %g %g", "Point4F must be set as { x, y, z, w } or \"x y z w\"");
   p.set(c[0], c[1], c[2], c[3]);
}

// The last two values are the extent, a width and height, not the opposite corner.
void getRectI(const RectI& r, char* text)
{
   Platform::sprintf(text, TextSize, "%d %d %d %d", r.point.x, r.point.y, r.extent.x, r.extent.y);
}

void setRectI(RectI& r, S32 argc, const char* const* argv)
{
   S32 c[MaxComponents] = {r.point.x, r.point.y, r.extent.x, r.extent.y};
   setComponents(c, 4, argc, argv, "%d %d %d %d", "RectI must be set as { x, y, w, h } or \"x y w h\"");
   r.set(c[0], c[1], c[2], c[3]);
}

void getRectF(const RectF& r, char* text)
{
   Platform::sprintf(text, TextSize, "%g %g %g %g", r.point.x, r.point.y, r.extent.x, r.extent.y);
}

// The text "10 20" moves the rectangle and keeps its size, since the extent was loaded beforehand.
void setRectF(RectF& r, S32 argc, const char* const* argv)
{
   F32 c[MaxComponents] = {r.point.x, r.point.y, r.extent.x, r.extent.y};
   setComponents(c, 4, argc, argv, "%g %g %g %g", "RectF must be set as { x, y, w, h } or \"x y w h\"");
   r.set(c[0], c[1], c[2], c[3]);
}

void getMatrixPosition(const MatrixF& m, char* text)
{
   // The fourth value is left out when it is exactly 1; the one-text form of setMatrixPosition
   // puts that 1 back.
   if (m[15] == 1.0f)
      Platform::sprintf(text, TextSize, "%g %g %g", m[3], m[7], m[11]);
   else
      Platform::sprintf(text, TextSize, "%g %g %g %g", m[3], m[7], m[11], m[15]);
}

void setMatrixPosition(MatrixF& m, S32 argc, const char* const* argv)
{
   if (argc == 1)
   {
      // Unlike the point setters, a single text starts from defaults and not from the old values:
      // "5" gives position (5, 0, 0) with element 15 at 1.
      m[3] = m[7] = m[11] = 0.0f;
      m[15] = 1.0f;
      std::sscanf(argv[0], "%g %g %g %g", &m[3], &m[7], &m[11], &m[15]);
   }
   else if (argc >= 2 && argc <= 4)
   {
      // The index 4 * i + 3 walks elements 3, 7, 11 and 15. Elements with no argument keep their
      // values here, so two arguments change only x and y.
      for (S32 i = 0; i < argc; i++)
         m[4 * i + 3] = Platform::atof(argv[i]);
   }
   else
      Con::printf("Matrix position must be set as { x, y, z, w } or \"x y z w\"");
}

void getMatrixRotation(const MatrixF& m, char* text)
{
   AngAxisF aa(m);
   aa.axis.normalize();
   Platform::sprintf(text, TextSize, "%g %g %g %g", aa.axis.x, aa.axis.y, aa.axis.z, mRadToDeg(aa.angle));
}

void setMatrixRotation(MatrixF& m, S32 argc, const char* const* argv)
{
   AngAxisF aa(Point3F(0.0f, 0.0f, 0.0f), 0.0f);
   if (argc == 1)
      std::sscanf(argv[0], "%g %g %g %g", &aa.axis.x, &aa.axis.y, &aa.axis.z, &aa.angle);
   else if (argc == 4)
   {
      aa.axis.set(Platform::atof(argv[0]), Platform::atof(argv[1]), Platform::atof(argv[2]));
      aa.angle = Platform::atof(argv[3]);
   }
   else
      Con::printf("Matrix rotation must be set as { x, y, z, angle } or \"x y z angle\"");
   // Reached on every path. After a wrong count, axis and angle are still zero, and the code below
   // writes that empty rotation over the old one.
   aa.angle = mDegToRad(aa.angle);

   // Built in a separate matrix so that only the upper 3x3 is copied. Position and bottom row stay
   // untouched, so this setter and setMatrixPosition can run on the same matrix in either order.
   // Any scale held in the 3x3 part is replaced.
   MatrixF rotation;
   aa.setMatrix(&rotation);
   for (U32 r = 0; r < 3; r++)
      for (U32 c = 0; c < 3; c++)
         m(r, c) = rotation(r, c);
}

void getBox3F(const Box3F& b, char* text)
{
   Platform::sprintf(text, TextSize, "%g %g %g %g %g %g", b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z);
}

// Parses straight into the box, so values missing from the text keep their old contents: "0 0 0"
// changes only min. Six separate arguments are not accepted, only one text.
void setBox3F(Box3F& b, S32 argc, const char* const* argv)
{
   if (argc == 1)
      std::sscanf(argv[0], "%g %g %g %g %g %g", &b.min.x, &b.min.y, &b.min.z, &b.max.x, &b.max.y, &b.max.z);
   else
      Con::printf("Box3F must be set as \"xMin yMin zMin xMax yMax zMax\"");
}
} // namespace MathTypes
