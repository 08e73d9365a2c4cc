// The interpreter's procedures for function declarations and calls: a call pops its argument
// frame, finds its target (compiledCallTarget.cpp) and runs a script function inside this run's
// stacks or calls a console function, delivering a number result straight onto a value stack
// when the code converts it next. The common call, a plain one to a resolved script function,
// is in line in compiledCall.h.
#include "console/codeBlock.h"
#include "console/compiledCall.h"
#include "console/compiledEval.h"
#include "console/console.h"
#include "console/namespace.h"
#include "console/opcodes.h"
#include "console/scriptObjectSystem.h"
#include "console/simSet.h"
#include "console/stringStack.h"
#include "console/textKey.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"
#include <cstdio>

using namespace Interpreter;

namespace
{
/// "  Object %s(%d) %s": the object's name, id and namespace chain, after an unknown method.
void printObjectLine(SimObject* object)
{
   ScriptObjectSystem& objects = ScriptObjectSystem::get();
   const char* name = objects.getName(object);
   const U32 id = objects.getId(object);
   char chain[1024];
   U32 used = 0;
   chain[0] = 0;
   for (Namespace* ns = objects.getNamespace(object); ns; ns = ns->mParent)
   {
      const char* text = ns->mName ? ns->mName : "";
      const S32 n = std::snprintf(chain + used, sizeof(chain) - used, "%s%s", used ? " -> " : "", text);
      if (n < 0 || U32(n) >= sizeof(chain) - used)
         break;
      used += U32(n);
   }
   Con::warnf("  Object %s(%d) %s", name ? name : "", S32(id), chain);
}

/// The value of an integer, float or boolean callback where the code wants it: straight onto
/// a value stack when a conversion opcode follows the call (which is then skipped), else as
/// text. Returns how many extra words were consumed.
U32 deliverNumber(U32 next, S64 asInt, F64 asFloat, bool isFloat)
{
   Registers& reg = gRegisters;
   switch (next)
   {
   case Opcode::STRING_TO_INT:
      if (reg.intTop < StackSize - 1)
         reg.intStack[++reg.intTop] = asInt;
      else
         gStringStack.mStops.scriptError = true;
      return 1;
   case Opcode::STRING_TO_FLOAT:
      if (reg.floatTop < StackSize - 1)
         reg.floatStack[++reg.floatTop] = asFloat;
      else
         gStringStack.mStops.scriptError = true;
      return 1;
   case Opcode::STRING_TO_NONE:
      return 1;
   default:
      if (isFloat)
         gStringStack.setFloatValue(asFloat);
      else
         gStringStack.setIntValue(S32(asInt));
      return 0;
   }
}
/// The script function with a body that a text of len characters names, as call(name, ...)
/// finds it, or null. The call's site keeps the function its last name found, while no
/// function or package changed.
Namespace::Entry* functionCalledByName(CodeBlock::CallSite& site, const char* name, U32 len, bool constantName)
{
   // A constant name found before is known again by its place (findScriptCalledByName), ahead
   // of this: a constant of the code is the same text at the same place whenever its table
   // stands. Here the name is found by its text, and its place kept when it is a constant.
   const S32 sequence = Namespace::getCacheSequence();
   U64 key[2] = {0, 0};
   const bool keyed = len <= sizeof(key);
   if (keyed)
   {
      TextKey::make(name, len, key);
      if (site.called && site.calledSequence == sequence && site.calledLen == len && site.calledKey[0] == key[0] &&
          site.calledKey[1] == key[1])
      {
         site.calledText = constantName ? name : nullptr;
         return site.called;
      }
   }
   Namespace::Entry* target = Namespace::findGlobalFunction(name, len);
   target = target && target->isScriptWithBody() ? target : nullptr;
   if (keyed && target)
   {
      site.called = target;
      site.calledSequence = sequence;
      site.calledLen = len;
      site.calledKey[0] = key[0];
      site.calledKey[1] = key[1];
      site.calledText = constantName ? name : nullptr;
   }
   return target;
}

/// True when entry is the console function call(name, ...) and tracing is off: with tracing
/// on, the console way prints the function as the call names it.
bool callsByName(const Namespace::Entry* entry)
{
   return entry->mType == Namespace::Entry::StringCallbackType && entry->cb.mStringCallbackFunc == &Con::callByName &&
          !gEvalState.traceOn;
}

/// The script function that a call of call(name, ...) names in its open argument frame, when
/// it is one with a body; null for any other call, which goes the console way.
Namespace::Entry* scriptCalledByName(CodeBlock::CallSite& site, const Namespace::Entry* entry)
{
   if (!callsByName(entry))
      return nullptr;
   StringStack& ss = gStringStack;
   U32 len = 0;
   const char* const name = ss.getOpenArgumentCount() ? ss.peekFirstArgument(&len) : nullptr;
   if (!name || name[len] != 0)
      return nullptr;
   return functionCalledByName(site, name, len, false);
}

/// A method call of a set's getCount or getObject, whose argument frame is still open, made
/// with the numbers the frame holds and without the texts a console call needs: true, with the
/// words consumed past the call's operands (as deliverNumber gives them), when entry is one of
/// them and the frame holds the object and its arguments. A call of any other count goes the
/// console way, which says what is wrong. A member that getObject hands straight to an object
/// selection (%set.getObject(%i).field) is selected as it is: finding it again by its id gives
/// the member itself. The id stays the current text as the selection would leave it, unwritten
/// (the field selection and access after it set texts of their own).
__attribute__((always_inline)) inline bool answerSetMethod(const Namespace::Entry* entry, SimObject* object, U32 next,
                                                          U32* consumed)
{
   if (entry->mType != Namespace::Entry::IntCallbackType)
      return false;
   const bool getObject = entry->cb.mIntCallbackFunc == &SimSet::scriptGetObject;
   if (!getObject && entry->cb.mIntCallbackFunc != &SimSet::scriptGetCount)
      return false;
   StringStack& ss = gStringStack;
   if (ss.getOpenArgumentCount() != (getObject ? 2u : 1u))
      return false;
   SimSet* const set = static_cast<SimSet*>(object);
   const S32 index = getObject ? ss.getOpenArgumentInteger(1) : 0;
   const S32 result = getObject ? set->getObjectId(index) : S32(set->size());
   U32 dropped;
   ss.takeArguments(&dropped);
   if (getObject && next == Opcode::SELECT_OBJECT && result >= 0)
   {
      ss.setUnwrittenNumber(result);
      gRegisters.curObject = set->at(U32(index));
      *consumed = 1;
      return true;
   }
   *consumed = deliverNumber(next, result, result, false);
   return true;
}
} // namespace

void CodeBlock::declareFunction(U32 ip, bool noCalls)
{
   if (noCalls)
      return;
   const StringTableEntry fnName = getIdent(code[ip]);
   const StringTableEntry nsName = getIdent(code[ip + 1]);
   const StringTableEntry package = getIdent(code[ip + 2]);
   const bool hasBody = code[ip + 3] != 0;
   Namespace::unlinkPackages();
   Namespace::find(nsName, package)->addFunction(fnName, this, hasBody ? ip : 0);
   Namespace::relinkPackages();
}

U32 CodeBlock::callNative(Namespace::Entry* entry, U32 ip, U32 argc, const char** argv, const char* functionName,
                          bool isMethod)
{
   const U32 opIp = ip - 1;
   const StringTableEntry fnName = argv[0];
   if ((entry->mMinArgs && S32(argc) < entry->mMinArgs) || (entry->mMaxArgs && S32(argc) > entry->mMaxArgs))
   {
      const char* at = getFileLine(opIp);
      const char* nsName = isMethod && entry->mNamespace && entry->mNamespace->mName ? entry->mNamespace->mName : "";
      Con::warnf(ConsoleLogEntry::Script, "%s: %s::%s - wrong number of arguments.", at, nsName, fnName);
      Con::warnf(ConsoleLogEntry::Script, "%s: usage: %s", at, entry->mUsage ? entry->mUsage : "");
      gStringStack.setStringValue("");
      return 0;
   }
   SimObject* const object = gEvalState.thisObject;
   const U32 next = ip + 3 < codeSize ? code[ip + 3] : U32(Opcode::INVALID);
   switch (entry->mType)
   {
   case Namespace::Entry::StringCallbackType:
   {
      const char* result = entry->cb.mStringCallbackFunc(object, S32(argc), argv);
      if (result == gStringStack.getCurrent())
         gStringStack.setLength(U32(Platform::strlen(result)));
      else
         gStringStack.setStringValue(result);
      return 0;
   }
   case Namespace::Entry::IntCallbackType:
   {
      const S32 result = entry->cb.mIntCallbackFunc(object, S32(argc), argv);
      return deliverNumber(next, S64(result), F64(result), false);
   }
   case Namespace::Entry::FloatCallbackType:
   {
      const F32 result = entry->cb.mFloatCallbackFunc(object, S32(argc), argv);
      return deliverNumber(next, floatToInt(result), F64(result), true);
   }
   case Namespace::Entry::BoolCallbackType:
   {
      const bool result = entry->cb.mBoolCallbackFunc(object, S32(argc), argv);
      return deliverNumber(next, result ? 1 : 0, result ? 1.0 : 0.0, false);
   }
   case Namespace::Entry::VoidCallbackType:
      entry->cb.mVoidCallbackFunc(object, S32(argc), argv);
      if (next != Opcode::STRING_TO_NONE)
         Con::warnf(ConsoleLogEntry::General, "%s: Call to %s in %s uses result of void function call.",
                    getFileLine(opIp), fnName, functionName ? functionName : "");
      gStringStack.setStringValue("");
      return 0;
   default:
      gStringStack.setStringValue("");
      return 0;
   }
}

Namespace::Entry* CodeBlock::findScriptCalledByNameGeneral(U32 ip, const Run& run, const char* name, U32 len,
                                                           bool constantName)
{
   CallSite& site = callSites[code[ip + 1] - 1];
   if (!site.entry || site.sequence != Namespace::getCacheSequence() || run.noCalls || !callsByName(site.entry))
      return nullptr;
   Namespace::Entry* const target = functionCalledByName(site, name, len, constantName);
   if (target)
      recordCallFrom(ip, run);
   return target;
}

U32 CodeBlock::callKeptSetMethod(U32 ip, const Run& run)
{
   const CallSite& site = callSites[code[ip + 1] - 1];
   SimObject* const object = site.object;
   const Namespace::Entry* const entry = site.entry;
   if (site.sequence != Namespace::getCacheSequence() || run.noCalls)
      return 0;
   ScriptObjectSystem& objects = ScriptObjectSystem::get();
   S32 id;
   if (site.objectSystem != &objects || site.objectSequence != objects.getFindSequence() ||
       !gStringStack.getFirstArgumentNumber(&id) || id < 0 || U32(id) != site.objectId ||
       site.objectNamespace != objects.getNamespace(object))
      return 0;
   // The calling frame records where it calls from, as the general call records it.
   recordCallFrom(ip, run);
   U32 answered;
   if (!answerSetMethod(entry, object, ip + 3 < codeSize ? code[ip + 3] : U32(Opcode::INVALID), &answered))
      return 0;
   return ip + 3 + answered;
}

U32 CodeBlock::callFunction(U32 ip, const Run& run)
{
   if (code[ip + 2] == CallFunction && callScriptFunction(ip, run))
      return ip + 3 + takeScriptResult(ip);
   // Only a native method can be a set's; a script method, the common one, goes on at once.
   if (code[ip + 2] == CallMethod)
   {
      const CallSite& site = callSites[code[ip + 1] - 1];
      if (site.object && site.entry && site.entry->mType == Namespace::Entry::IntCallbackType)
         if (const U32 next = callKeptSetMethod(ip, run))
            return next;
   }
   return callFunctionGeneral(ip, run);
}

U32 CodeBlock::callFunctionGeneral(U32 ip, const Run& run)
{
   const char* const functionName = run.functionName;
   const bool noCalls = run.noCalls;
   const U32 opIp = ip - 1;
   const StringTableEntry fnName = getCheckedIdent(code[ip]);
   const U32 callType = code[ip + 2];
   const U32 operands = 3;

   Namespace::Entry* entry = nullptr;
   if (callType == CallFunction)
   {
      // A site resolved under the current lookup sequence keeps its entry (and its CALL).
      CallSite& site = callSites[code[ip + 1] - 1];
      entry = site.entry && site.sequence == Namespace::getCacheSequence() ? site.entry : resolveFunctionSite(ip);
      if (!entry)
      {
         U32 argc;
         const char** argv;
         gStringStack.getArgcArgv(fnName, &argc, &argv);
         gStringStack.setStringValue("");
         return ip + operands;
      }
      // call(name, ...) of a script function: the function takes the arguments after the name.
      if (Namespace::Entry* const byName = noCalls ? nullptr : scriptCalledByName(site, entry))
      {
         if (VariableDictionary* frame = run.frame)
         {
            frame->code = this;
            frame->ip = opIp;
         }
         byName->mCode->callWithStackArguments(byName, 1);
         return ip + operands + takeScriptResult(ip);
      }
   }

   // The calling frame records where it calls from, for the debugger and error messages.
   if (VariableDictionary* frame = run.frame)
   {
      frame->code = this;
      frame->ip = opIp;
   }
   SimObject* savedThis = nullptr;
   if (callType != CallFunction)
   {
      const CallTarget target = findCallTarget(ip, run.thisNamespace);
      if (!target.found)
      {
         U32 dropped;
         gStringStack.takeArguments(&dropped);
         gStringStack.setStringValue("");
         return ip + operands;
      }
      entry = target.entry;
      if (callType == CallMethod)
      {
         savedThis = gEvalState.thisObject;
         gEvalState.thisObject = target.object;
      }
   }

   U32 consumed = operands;
   U32 answered = 0;
   if (entry && !noCalls && entry->isScriptWithBody())
   {
      // A script function takes its arguments straight from the string stack.
      entry->mCode->callWithStackArguments(entry);
      consumed += takeScriptResult(ip);
   }
   else if (entry && !noCalls && callType == CallMethod &&
            answerSetMethod(entry, gEvalState.thisObject, ip + 3 < codeSize ? code[ip + 3] : U32(Opcode::INVALID),
                            &answered))
      consumed += answered;
   else
   {
      U32 argc;
      const char** argv;
      gStringStack.getArgcArgv(fnName, &argc, &argv);
      if (!entry || noCalls)
      {
         if (!noCalls)
         {
            Con::warnf(ConsoleLogEntry::General, "%s: Unknown command %s.", getFileLine(opIp), fnName);
            if (callType == CallMethod)
               printObjectLine(gEvalState.thisObject);
         }
         gStringStack.setStringValue("");
      }
      else if (entry->mType == Namespace::Entry::ScriptFunctionType)
         gStringStack.setStringValue(""); // declared without a body
      else
         consumed += callNative(entry, ip, argc, argv, functionName, callType != CallFunction);
   }
   if (callType == CallMethod)
      gEvalState.thisObject = savedThis;
   return ip + consumed;
}

U32 CodeBlock::answerSetMethodWithNumbers(U32 ip, const Run& run, const Namespace::Entry* entry, SimObject* object,
                                          const S32* numbers, U32 count)
{
   // A set's two counting methods, given the arguments they take; any other native, and a
   // wrong count, which the general way reports with the usage line.
   if (entry->mType != Namespace::Entry::IntCallbackType)
      return 0;
   const bool getObject = entry->cb.mIntCallbackFunc == &SimSet::scriptGetObject;
   if ((!getObject && entry->cb.mIntCallbackFunc != &SimSet::scriptGetCount) || count != (getObject ? 2u : 1u))
      return 0;
   // The calling frame records where it calls from, as the general call records it.
   recordCallFrom(ip, run);
   // The current text is left empty, as taking an argument frame leaves it.
   gStringStack.setEmpty();
   SimSet* const set = static_cast<SimSet*>(object);
   const S32 index = getObject ? numbers[1] : 0;
   const S32 result = getObject ? set->getObjectId(index) : S32(set->size());
   const U32 next = ip + 3 < codeSize ? code[ip + 3] : U32(Opcode::INVALID);
   if (getObject && next == Opcode::SELECT_OBJECT && result >= 0)
   {
      gStringStack.setUnwrittenNumber(result);
      gRegisters.curObject = set->at(U32(index));
      return ip + 4;
   }
   // Stored in a variable as a statement (%o = %set.getObject(%i);), the number goes in as it
   // is, its text unwritten, as a script call's number result goes in.
   if (storesAndDropsResult(ip))
   {
      gStringStack.setUnwrittenNumber(result);
      return ip + 3;
   }
   return ip + 3 + deliverNumber(next, result, result, false);
}
