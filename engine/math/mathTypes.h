// The text forms of the math records as script fields and variables see them: for each of the
// nine math console types, the text its getData prints and the rules its setData follows (one
// text parsed with the print format, or one value per argument; a wrong count prints the
// type's message and changes nothing, except the rotation, which falls back to identity).
// The console types themselves wrap these, in the order of MATH_CONSOLE_TYPE_LIST.
#pragma once

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mRect.h"

namespace MathTypes
{
/// Size of the text buffers the getters print into.
const U32 TextSize = 256;

void getPoint2I(const Point2I& p, char* text);
void setPoint2I(Point2I& p, S32 argc, const char* const* argv);
void getPoint2F(const Point2F& p, char* text);
void setPoint2F(Point2F& p, S32 argc, const char* const* argv);
void getPoint3F(const Point3F& p, char* text);
void setPoint3F(Point3F& p, S32 argc, const char* const* argv);
void getPoint4F(const Point4F& p, char* text);
void setPoint4F(Point4F& p, S32 argc, const char* const* argv);
void getRectI(const RectI& r, char* text);
void setRectI(RectI& r, S32 argc, const char* const* argv);
void getRectF(const RectF& r, char* text);
void setRectF(RectF& r, S32 argc, const char* const* argv);
/// Elements 3, 7, 11 (and 15 when it is not 1) of the matrix.
void getMatrixPosition(const MatrixF& m, char* text);
void setMatrixPosition(MatrixF& m, S32 argc, const char* const* argv);
/// The rotation as axis and angle in degrees; only elements 0-2, 4-6 and 8-10 are written.
void getMatrixRotation(const MatrixF& m, char* text);
void setMatrixRotation(MatrixF& m, S32 argc, const char* const* argv);
void getBox3F(const Box3F& b, char* text);
void setBox3F(Box3F& b, S32 argc, const char* const* argv);
} // namespace MathTypes

// The nine math console types in registration order: (type, class name, record, type name,
// getter, setter).
#define MATH_CONSOLE_TYPE_LIST(TYPE)                                                                 \
   TYPE(TypePoint2I, ConsoleTypeTypePoint2I, Point2I, "Point2I", MathTypes::getPoint2I, MathTypes::setPoint2I) \
   TYPE(TypePoint2F, ConsoleTypeTypePoint2F, Point2F, "Point2F", MathTypes::getPoint2F, MathTypes::setPoint2F) \
   TYPE(TypePoint3F, ConsoleTypeTypePoint3F, Point3F, "Point3F", MathTypes::getPoint3F, MathTypes::setPoint3F) \
   TYPE(TypePoint4F, ConsoleTypeTypePoint4F, Point4F, "Point4F", MathTypes::getPoint4F, MathTypes::setPoint4F) \
   TYPE(TypeRectI, ConsoleTypeTypeRectI, RectI, "RectI", MathTypes::getRectI, MathTypes::setRectI)             \
   TYPE(TypeRectF, ConsoleTypeTypeRectF, RectF, "RectF", MathTypes::getRectF, MathTypes::setRectF)             \
   TYPE(TypeMatrixPosition, ConsoleTypeTypeMatrixPosition, MatrixF, "MatrixPosition",                        \
        MathTypes::getMatrixPosition, MathTypes::setMatrixPosition)                                         \
   TYPE(TypeMatrixRotation, ConsoleTypeTypeMatrixRotation, MatrixF, "MatrixRotation",                        \
        MathTypes::getMatrixRotation, MathTypes::setMatrixRotation)                                         \
   TYPE(TypeBox3F, ConsoleTypeTypeBox3F, Box3F, "Box3F", MathTypes::getBox3F, MathTypes::setBox3F)

// The ids of the nine console types (registered in order by the math console file).
#define MATH_CONSOLE_TYPE_ID(type, ...) extern S32 type;
MATH_CONSOLE_TYPE_LIST(MATH_CONSOLE_TYPE_ID)
#undef MATH_CONSOLE_TYPE_ID
