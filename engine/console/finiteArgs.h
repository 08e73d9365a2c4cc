// Numbers that script hands to the console methods that set positions, transforms, velocities,
// forces, scales, times and rates. Each method reads its texts through these and checks them
// before it changes anything: a value that is not finite (or a transform text that gives no
// finite matrix) is refused with one console error naming the method, the object and the
// argument, and the method leaves the object as it was. Values that travel to clients are thus
// never non-finite; fields of floats are checked the same way by SimObject::setFieldElement.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"

class SimObject;

namespace FiniteArgs
{
bool isFinite(F32 value);
bool isFinite(const Point3F& point);
bool isFinite(const MatrixF& matrix);
/// False when a word of the text reads as a number that is not finite as an F32 ("nan", "inf",
/// "1e39"): such a text is refused even where the field's own reading would make it 0.
bool isFiniteText(const char* text);

/// Prints "<method> - <class> <name or unnamed>(<id>): <what> "<text>" is not finite; nothing
/// changed" as a console error.
void refuse(const SimObject* object, const char* method, const char* what, const char* text);

/// Prints the refusal of a field's text: "<class> - <name or unnamed>(<id>) - invalid value for
/// <field>: "<text>" is not finite; the field keeps its value".
void refuseField(const SimObject* object, const char* field, const char* text);

/// The number of the text (atof); false, with the refusal, when it is not finite.
bool readF32(const SimObject* object, const char* method, const char* what, const char* text, F32* value);
/// "x y z" with missing components 0; false, with the refusal, when one is not finite.
bool readPoint(const SimObject* object, const char* method, const char* what, const char* text, Point3F* point);
/// A placement of "px py pz ax ay az angle" (radians) whose missing values keep those of the
/// current one; false, with the refusal, when the matrix it gives is not finite.
bool readPlacement(const SimObject* object, const char* method, const char* text, const MatrixF& current,
                   MatrixF* placement);
} // namespace FiniteArgs
