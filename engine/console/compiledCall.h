// The interpreter's common call, a plain one to a resolved script function, in line wherever
// the interpreter makes it: the dispatch loop's fused calls and callFunction. Made in line, it
// saves a function's entry and exit on every script call.
#pragma once

#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"

__attribute__((always_inline)) inline bool CodeBlock::callScriptFunction(U32 ip, const Interpreter::Run& run)
{
   // A function call whose site is resolved under the current lookup sequence to a script
   // function.
   const CallSite& site = callSites[code[ip + 1] - 1];
   Namespace::Entry* const entry = site.script;
   if (!entry || site.sequence != Namespace::getCacheSequence() || run.noCalls)
      return false;
   // The calling frame records where it calls from, for the debugger and error messages: the
   // run's own frame, the innermost one while it runs.
   if (VariableDictionary* frame = run.frame)
   {
      frame->code = this;
      frame->ip = ip - 1;
   }
   entry->mCode->callWithStackArguments(entry->mFunctionOffset, getRequiredIdent(code[ip]), entry->mNamespace,
                                        entry->mPackage, entry->mPlainArguments);
   return true;
}
