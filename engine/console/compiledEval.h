// The interpreter's state and the services it needs from outside the console. Runs of code
// blocks nest (a script call runs the callee inside the caller, a console function may call
// back into script) and all share the registers below: the integer and float stacks, the
// field selection, the objects being created and the call depth. The flag of a script error
// that stops the runs sits beside the string stack's overflow flag (StringStack::Stops), so
// that each checkpoint of the dispatch loop reads both at once.
//
// Everything a script can make deep is bounded: the stacks (1024 slots each), the string
// stack's start and frame stacks, nested object declarations and the call depth. The integer
// and float stacks are checked once per run: loaded code was followed path by path for its
// deepest point (CodeBlock::checkStackDepths), so a run that starts with that much room never
// leaves a stack and no instruction checks its own. Hitting a bound is a script error: the message names the code position, every run in progress
// unwinds to the state it began with and returns "", and the outermost run clears the flag.
//
// Objects are reached through the installed ScriptObjectSystem.
#pragma once

#include "console/namespace.h"
#include "console/variableDictionary.h"
#include "core/stringTable.h"
#include "platform/types.h"

class CodeBlock;
class SimObject;
class VariableDictionary;

namespace Interpreter
{
struct Tables;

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
   U32 intTop;   ///< the stack tops at the declaration, which its failure restores
   U32 floatTop;
   U32 callDepth; ///< the run that made it; no other run registers or fails it
   bool registered; ///< the object it makes was registered (it then belongs to the simulation)
};

/// What one run of a code block works with, fixed when it begins.
struct Run
{
   const char* functionName; ///< the called name; the file name for top-level code
   Namespace* thisNamespace; ///< the called function's namespace, or null
   bool noCalls;             ///< declarations and calls are skipped
   const Tables* tables;     ///< the string and float tables of the running code
   VariableDictionary* frame; ///< the frame this run pushed, or null
};

/// A script call that the dispatch loop makes inside itself (CodeBlock::enterCallInLoop): the
/// callee's body runs in the caller's loop, and its return takes the caller's state back
/// from here. The record of the call made at call depth d is gLoopCalls[d]. The callee's run
/// comes first: the loop finds the record by it (of), and knows a run as a record's by its
/// address (isCallee).
struct LoopCall
{
   Run callee;
   const Run* caller;
   VariableDictionary::Entry* callerVar; ///< the local the call's argument selected last
   StringTableEntry package;             ///< the called function's package, for its trace
   U32 resumeIp;                         ///< the call's first operand in the caller's code
   U32 intTop, floatTop, creationTop;    ///< as the call found them
   SimObject* newObject;

   static const LoopCall& of(const Run* callee) { return *reinterpret_cast<const LoopCall*>(callee); }
   static inline bool isCallee(const Run* run);
};
static_assert(__builtin_offsetof(LoopCall, callee) == 0, "a record is found by its callee's run");

extern LoopCall gLoopCalls[MaxCallDepth];

inline bool LoopCall::isCallee(const Run* run)
{
   // Any other run lives on the machine stack, never in the records.
   return reinterpret_cast<uintptr_t>(run) - reinterpret_cast<uintptr_t>(gLoopCalls) < sizeof(gLoopCalls);
}

/// The registers shared by every run.
struct Registers
{
   S64 intStack[StackSize];
   F64 floatStack[StackSize];
   /// The dispatch loop keeps the tops in registers and writes them here, one store each,
   /// before it calls out (readTops).
   U32 intTop = 0;
   U32 floatTop = 0;
   SimObject* curObject = nullptr;
   StringTableEntry curField = nullptr;
   char curFieldArray[FieldArraySize] = {};
   SimObject* newObject = nullptr; ///< the object being created
   Creation creations[MaxObjectNesting];
   U32 creationTop = 0;
   U32 callDepth = 0;
   U32 scriptRuns = 0; ///< outermost runs ended (Con::getScriptRuns)
   bool stopped = false; ///< the last file, text or outermost call run ended in a script error
   /// The names reportLocalOutsideFunction warned of in this run of top-level code.
   StringTableEntry localsReported[8] = {};
   U32 localsReportedCount = 0;
};

extern Registers gRegisters;

/// Ends the declarations a stopped run left open above `creationTop`, deleting the objects they
/// made that were never registered.
void dropDeclarationsAbove(U32 creationTop);

/// The stack tops as a call out of the dispatch loop finds them. Side by side, the compiler
/// would read them as one 8-byte load, which the processor cannot feed from the loop's two
/// 4-byte stores: the load would wait for both to reach the cache, on every call. The empty
/// statement makes the second value unknown to the compiler, which then reads each alone.
inline void readTops(U32* intTop, U32* floatTop)
{
   U32 ftop = gRegisters.floatTop;
   asm("" : "+r"(ftop));
   *intTop = gRegisters.intTop;
   *floatTop = ftop;
}

/// Prints "<position>: <what>; the script is stopped." once and makes the runs unwind up to
/// the file, text or outermost call that the engine started.
void raiseScriptError(const CodeBlock* block, U32 ip, const char* what);
/// The warning of a local selected for a store outside any function, printed once per name in
/// each run of top-level code (a statement at the console, a file), not once per pass of a loop.
void reportLocalOutsideFunction(StringTableEntry name);

/// Integer-stack value of a float: truncated; NaN gives 0 and values beyond the 64-bit range
/// saturate.
inline S64 floatToInt(F64 value)
{
   if (value != value)
      return 0;
   if (value >= 9223372036854775807.0)
      return S64(9223372036854775807LL);
   if (value <= -9223372036854775808.0)
      return S64(-9223372036854775807LL - 1);
   return S64(value);
}
/// A float kept as 32 bits: beyond the F32 range it becomes an infinity.
inline F32 toF32(F64 value)
{
   if (value > 3.4028234663852886e38)
      return __builtin_huge_valf();
   if (value < -3.4028234663852886e38)
      return -__builtin_huge_valf();
   return F32(value);
}

/// Runs in progress.
U32 getCallDepth();
/// True while the runs in progress unwind after a script error.
bool isAborting();
/// True when the last file, text or outermost call that ran was stopped by a script error.
bool lastRunStopped();
} // namespace Interpreter
