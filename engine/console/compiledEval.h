// The interpreter's state and the services it needs from outside the console. Runs of code
// blocks nest (a script call runs the callee inside the caller, a console function may call
// back into script) and all share the registers below: the integer and float stacks, the
// field selection, the objects being created, the call depth and the abort flag.
//
// Everything a script can make deep is bounded: the stacks (1024 slots each), the string
// stack's start and frame stacks, nested object declarations and the call depth. Hitting a
// bound is a script error: the message names the code position, every run in progress
// unwinds to the state it began with and returns "", and the outermost run clears the flag.
//
// The simulation objects plug in through ScriptObjectHooks; until they do, no object is ever
// found, fields read as "" and every object declaration fails as an unknown class.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

class CodeBlock;
class Namespace;
class SimObject;

/// What the interpreter asks of the object system. Every member may be null.
struct ScriptObjectHooks
{
   SimObject* (*findObject)(const char* name);
   Namespace* (*getNamespace)(SimObject* object);
   U32 (*getId)(SimObject* object);
   /// The object's name, "" when unnamed.
   const char* (*getName)(SimObject* object);
   /// A field's text; array is "" for a plain field.
   const char* (*getDataField)(SimObject* object, StringTableEntry field, const char* array);
   void (*setDataField)(SimObject* object, StringTableEntry field, const char* array, const char* value);
   /// Makes the object of a declaration from its argument frame (argv[1] class, argv[2] name,
   /// then the creation arguments), copying the named parent's fields; a datablock flag asks
   /// for a datablock (an existing one of that name is reloaded). Null, after printing why,
   /// when the declaration fails. at is the code position text for messages.
   SimObject* (*createObject)(const char* at, U32 argc, const char** argv, StringTableEntry parent, bool datablock);
   /// Registers and places a declared object: a root one in its group or the instant group,
   /// a sub-object into the object whose id is enclosingId. The object's id, or 0 (after
   /// deleting it and printing why) when registration failed.
   U32 (*registerObject)(const char* at, SimObject* object, bool root, U32 enclosingId);
   /// findObject of an interned name, without interning its text again; when null, findObject
   /// is asked.
   SimObject* (*findNamedObject)(StringTableEntry name) = nullptr;
};

extern ScriptObjectHooks gScriptObjectHooks;

namespace Interpreter
{
enum
{
   StackSize = 1024,       ///< slots of the integer and of the float stack; slot 0 stays unused
   MaxCallDepth = 1024,    ///< nested runs of code blocks
   MaxObjectNesting = 256, ///< object declarations being created at once
   FieldArraySize = 256,   ///< array index text of a field, terminator included
   TraceBufferSize = 1024,
};

/// One object declaration being created: the object that was being created before it, put
/// back when this declaration finishes or fails, and where a failure jumps.
struct Creation
{
   SimObject* outer;
   U32 failIp;
};

/// The registers shared by every run.
struct Registers
{
   S64 intStack[StackSize];
   F64 floatStack[StackSize];
   U32 intTop = 0;
   U32 floatTop = 0;
   SimObject* curObject = nullptr;
   StringTableEntry curField = nullptr;
   char curFieldArray[FieldArraySize] = {};
   SimObject* newObject = nullptr; ///< the object being created
   Creation creations[MaxObjectNesting];
   U32 creationTop = 0;
   U32 callDepth = 0;
   bool abort = false;
   bool stopped = false; ///< the last file, text or outermost call run ended in a script error
};

extern Registers gRegisters;

/// Prints "<position>: <what>; the script is stopped." once and makes the runs unwind up to
/// the file, text or outermost call that the engine started.
void raiseScriptError(const CodeBlock* block, U32 ip, const char* what);

/// Integer-stack value of a float: truncated; NaN gives 0 and values beyond the 64-bit range
/// saturate.
S64 floatToInt(F64 value);
/// A float kept as 32 bits: beyond the F32 range it becomes an infinity.
F32 toF32(F64 value);

/// Runs in progress.
U32 getCallDepth();
/// True while the runs in progress unwind after a script error.
bool isAborting();
/// True when the last file, text or outermost call that ran was stopped by a script error.
bool lastRunStopped();
} // namespace Interpreter
