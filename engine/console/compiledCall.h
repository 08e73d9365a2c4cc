// The interpreter's common call, a plain one to a resolved script function, in line wherever
// the interpreter makes it: the dispatch loop's fused calls and callFunction. Made in line, it
// saves a function's entry and exit on every script call. The taking of its result is here too.
#pragma once

#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/namespace.h"
#include "console/opcodes.h"
#include "console/scriptObjectSystem.h"
#include "console/simObject.h"
#include "console/stringStack.h"
#include "console/telnetDebugger.h"
#include "console/variableDictionary.h"
#include <cstring>

__attribute__((always_inline)) inline Namespace::Entry* CodeBlock::findScriptCall(U32 ip, const Interpreter::Run& run)
{
   // A function call whose site is resolved under the current lookup sequence to a script
   // function.
   const CallSite& site = callSites[code[ip + 1] - 1];
   Namespace::Entry* const entry = site.script;
   if (!entry || site.sequence != Namespace::getCacheSequence() || run.noCalls)
      return nullptr;
   recordCallFrom(ip, run);
   return entry;
}

__attribute__((always_inline)) inline void CodeBlock::recordCallFrom(U32 ip, const Interpreter::Run& run)
{
   if (VariableDictionary* frame = run.frame)
   {
      frame->code = this;
      frame->ip = ip - 1;
   }
}

__attribute__((always_inline)) inline Namespace::Entry* CodeBlock::findScriptCalledByName(U32 ip, const Interpreter::Run& run,
                                                                                       const char* name, U32 len,
                                                                                       bool constantName)
{
   // A constant name the site found under the sequence its entry was resolved under: the
   // entry was call(name, ...) then, and nothing changes it while the sequence stands still.
   const CallSite& site = callSites[code[ip + 1] - 1];
   const S32 sequence = Namespace::getCacheSequence();
   if (constantName && site.calledText == name && site.called && site.calledSequence == sequence &&
       site.sequence == sequence && !run.noCalls && !gEvalState.traceOn)
   {
      recordCallFrom(ip, run);
      return site.called;
   }
   return findScriptCalledByNameGeneral(ip, run, name, len, constantName);
}

__attribute__((always_inline)) inline bool CodeBlock::callScriptFunction(U32 ip, const Interpreter::Run& run)
{
   Namespace::Entry* const entry = findScriptCall(ip, run);
   if (!entry)
      return false;
   entry->mCode->callWithStackArguments(entry);
   return true;
}

__attribute__((always_inline)) inline bool CodeBlock::callScriptFunctionWithNumber(U32 ip, const Interpreter::Run& run,
                                                                                   S32 number)
{
   Namespace::Entry* const entry = findScriptCall(ip, run);
   if (!entry)
      return false;
   entry->mCode->callWithNumberArgument(entry, number);
   return true;
}

__attribute__((always_inline)) inline bool CodeBlock::callScriptFunctionWithNumbers(U32 ip, const Interpreter::Run& run,
                                                                                    const S32* numbers, U32 count)
{
   Namespace::Entry* const entry = findScriptCall(ip, run);
   if (!entry)
      return false;
   entry->mCode->callWithNumberArguments(entry, numbers, count);
   return true;
}

__attribute__((always_inline)) inline U32 CodeBlock::enterCallInLoop(const Namespace::Entry* entry, S32 number,
                                                                  U32 intTop, U32 floatTop, U32 resumeIp,
                                                                  VariableDictionary::Entry* callerVar,
                                                                  const Interpreter::Run*& run)
{
   using namespace Interpreter;
   // The run's refusal of too deep a call or too little stack room: the limits are one power
   // of two, so the three values or'ed together reach it when any of them does.
   static_assert(MaxCallDepth == StackSize && (StackSize & (StackSize - 1)) == 0, "one power-of-two limit");
   Registers& registers = gRegisters;
   if (__builtin_expect(gEvalState.traceOn ||
                           (registers.callDepth | (intTop + maxIntDepth) | (floatTop + maxFloatDepth)) >= StackSize,
                        false))
      return 0;
   if (__builtin_expect(TelDebugger && TelDebugger->isConnected(), false))
      return 0;
   gStringStack.setEmpty();
   LoopCall& call = gLoopCalls[registers.callDepth++];
   call.intTop = intTop;
   call.floatTop = floatTop;
   call.creationTop = registers.creationTop;
   call.newObject = registers.newObject;
   call.package = entry->mPackage;
   call.caller = run;
   call.callerVar = callerVar;
   call.resumeIp = resumeIp;
   gStringStack.mArgumentOffset = 0;
   const U32 ip = entry->mFunctionOffset;
   const U32 declared = code[ip + 5];
   const U32 used = declared < 1 ? declared : 1;
   VariableDictionary* const frame = gEvalState.pushCallFrame(entry->mFunctionName, entry->mNamespace);
   frame->reserveSlots(localSlotCount);
   // The argument still bound where the last call at this depth left it gets its value in
   // line; any other binding is the run's.
   const auto setNumber = [number](VariableDictionary::Entry* var, U32) { return var->setIntValueQuickly(U32(number)); };
   if (!(entry->mPlainArguments && number >= 0 && frame->keepsArguments(used, entry->mArgumentNames) &&
         frame->bindKept(0, used, entry->mArgumentNames, true, setNumber) == used))
      bindNumberArgument(frame, entry, number, used, ip);
   call.callee = {entry->mFunctionName, entry->mNamespace, false, &functionTables, frame};
   run = &call.callee;
   return ip + 6 + declared;
}

__attribute__((always_inline)) inline void CodeBlock::leaveCallInLoop(const Interpreter::LoopCall& call)
{
   using namespace Interpreter;
   Registers& registers = gRegisters;
   if (__builtin_expect(gStringStack.mStops.scriptError, false))
      gStringStack.setStringValue(""); // the result of a stopped run, as run leaves it
   else
   {
      gEvalState.popFrame();
      // A declaration left open (only hand-made code does) ends with the run that made it.
      if (registers.creationTop > call.creationTop)
      {
         registers.creationTop = call.creationTop;
         registers.newObject = call.newObject;
      }
   }
   if (__builtin_expect(gEvalState.traceOn, false))
      traceLeaveInLoop(call);
   registers.callDepth--;
}

__attribute__((always_inline)) inline bool CodeBlock::storesAndDropsResult(U32 ip) const
{
   return ip + 6 < codeSize && code[ip + 3] == Opcode::SELECT_OR_CREATE_VARIABLE &&
          code[ip + 5] == Opcode::STORE_VARIABLE_STRING && code[ip + 6] == Opcode::STRING_TO_NONE;
}

__attribute__((always_inline)) inline U32 CodeBlock::takeScriptResult(U32 ip)
{
   // A number result left unwritten stays so only for a conversion to a number, which reads
   // the number (StringStack::getNumber), for a drop of the result, after which the statement
   // ends and the next one sets its own text, and for a variable's store that drops the text
   // at once, which stores the number; whatever else follows may read the text.
   const U32 next = ip + 3 < codeSize ? code[ip + 3] : U32(Opcode::INVALID);
   if (next == Opcode::STRING_TO_FLOAT || next == Opcode::STRING_TO_INT || next == Opcode::STRING_TO_NONE)
      return 0;
   if (storesAndDropsResult(ip))
      return 0;
   // Pushed as an argument of the next call, it goes as a number argument does, unwritten.
   if (next == Opcode::ARGUMENT_PUSH && gStringStack.pushUnwrittenResult())
      return 1;
   gStringStack.writeUnwrittenText();
   return 0;
}

__attribute__((always_inline)) inline SimObject* CodeBlock::siteObjectById(CallSite& site, U32 id)
{
   ScriptObjectSystem& objects = ScriptObjectSystem::get();
   const U64 sequence = objects.getFindSequence();
   SimObject* object = site.object;
   if (__builtin_expect(!object || site.objectId != id || site.objectSequence != sequence || site.objectSystem != &objects,
                        false))
   {
      object = objects.findObjectByIdCached(id);
      site.object = sequence == ScriptObjectSystem::NoFindSequence ? nullptr : object;
      site.objectSystem = &objects;
      site.objectId = id;
      site.objectSequence = sequence;
   }
   return object;
}

__attribute__((always_inline)) inline Namespace::Entry* CodeBlock::siteMethod(const CallSite& site, U32 ip, Namespace* space)
{
   return site.objectNamespace == space && site.sequence == Namespace::getCacheSequence() ? site.entry
                                                                                          : findMethodEntry(ip, space);
}

__attribute__((always_inline)) inline U32 CodeBlock::callMethodWithNumbers(U32 ip, const Interpreter::Run& run,
                                                                           const S32* numbers, U32 count,
                                                                           const char* objectName, U32 objectNameLen,
                                                                           const F64* floats, U32 floatMask,
                                                                           U32 knownMask)
{
   // Tracing prints the call as the general way names it; an object named by a float is
   // found by its text.
   if (run.noCalls || gEvalState.traceOn || count == 0 || (floatMask & 1))
      return 0;
   CallSite& site = callSites[code[ip + 1] - 1];
   ScriptObjectSystem& objects = ScriptObjectSystem::get();
   SimObject* object;
   if (objectName)
   {
      // The site's name is the same at every run: the object it names is kept in the site
      // under the find sequence, marked as named (an id's site holds no such id), unless the
      // name is a path, whose answer depends on group membership as well.
      const U64 sequence = objects.getFindSequence();
      object = site.object;
      if (__builtin_expect(!object || site.objectId != NamedSiteObject || site.objectSequence != sequence ||
                              site.objectSystem != &objects,
                           false))
      {
         object = objects.findObjectCached(objectName, objectNameLen);
         const bool kept = sequence != ScriptObjectSystem::NoFindSequence && !std::memchr(objectName, '/', objectNameLen);
         site.object = kept ? object : nullptr;
         site.objectSystem = &objects;
         site.objectId = NamedSiteObject;
         site.objectSequence = sequence;
      }
   }
   else
   {
      if (numbers[0] < 0)
         return 0;
      object = siteObjectById(site, U32(numbers[0]));
   }
   // A missing object or method is reported by the general way.
   if (!object)
      return 0;
   Namespace::Entry* const entry =
      siteMethod(site, ip, objects.simObjects() ? object->getNamespace() : objects.getNamespace(object));
   if (!entry)
      return 0;
   if (!entry->isScriptWithBody())
      return floatMask ? 0 : answerSetMethodWithNumbers(ip, run, entry, object, numbers, count);
   // The script method's first argument is the object as the code names it: only an id
   // binds as the number it is.
   if (objectName)
      return 0;
   // The calling frame records where it calls from, as the general call records it.
   recordCallFrom(ip, run);
   SimObject* const savedThis = gEvalState.thisObject;
   gEvalState.thisObject = object;
   if (floatMask)
      entry->mCode->callWithNumberAndFloatArguments(entry, numbers, count, floats, floatMask, knownMask);
   else
      entry->mCode->callWithNumberArguments(entry, numbers, count);
   gEvalState.thisObject = savedThis;
   return ip + 3 + takeScriptResult(ip);
}
