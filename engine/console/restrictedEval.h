// Restricted evaluation: how a client runs script text that came from a peer (a datablock's
// "$$" substitution statement received from a server, a demo or the datablock cache). The text
// must parse as one expression, and the expression may only read: variables and fields,
// literals, arithmetic, comparison, logic, "?:", the joins ("@", SPC, TAB, NL), calls of the
// pure functions of one list (the m* math functions, the Vector* functions, a few string
// functions and the word, field and record getters), and on the object the text belongs to
// its engine methods whose names begin with "get" or "is". Anything else (another call, a
// method defined in script, an assignment of any kind, an object declaration, a tagged
// string, a strreplace inside another strreplace's arguments) is refused before any of it
// runs. The check is made on the syntax tree the compiler
// builds, never on the text, and no text is ever built around the expression.
#pragma once

#include "platform/types.h"

class SimObject;

namespace RestrictedEval
{
enum Outcome
{
   Evaluated,   ///< the expression ran; the result text is set
   SyntaxError, ///< the text is not one expression (the parser printed its error)
   Refused,     ///< the expression does more than reading; nothing of it ran
};

/// Compiles text as one expression, checks it against the restricted mode with self as the
/// only object whose methods may be called (null: none), and runs it when it passes. result
/// is the expression's value, valid until the next script call; "" unless Evaluated.
Outcome evaluate(const char* text, const SimObject* self, const char*& result);

/// Whether a global function of that name (without regard to case) may be called.
bool isListedFunction(const char* name);
} // namespace RestrictedEval
