// Declarations-only evaluation: how the editors run text that only describes objects (the
// world editor's clipboard, the GUI editor's clipboard files). The text must be either
// "return" and one object declaration, or a sequence of object declaration statements. Each
// declaration's class and name are literals, it has no constructor arguments, no parent to
// copy and is no datablock; its body holds nothing but assignments of literal values to its
// own fields (array indices literal too) and nested declarations of the same kind. Anything
// else (a call, a variable, an assignment to anything but a field, a loop, a tagged string)
// is refused whole: nothing of it runs and no compiled file is written. The check is made on
// the syntax tree, never on the text.
#pragma once

#include "platform/types.h"

namespace DeclarationEval
{
enum Outcome
{
   Evaluated,   ///< the declarations ran; result holds the return value ("" without return)
   SyntaxError, ///< the text does not parse (the parser printed its error)
   Refused,     ///< the text is more than declarations; nothing of it ran
};

/// Parses, checks and runs text; result is valid until the next script call. A refused text
/// prints an error naming the caller.
Outcome evaluate(const char* text, const char* caller, const char*& result);

/// Whether the text parses and passes the check; nothing runs.
bool isDeclarations(const char* text);
} // namespace DeclarationEval
