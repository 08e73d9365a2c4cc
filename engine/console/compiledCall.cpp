// The interpreter's procedures for function declarations, calls and object declarations.
#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/console.h"
#include "console/namespace.h"
#include "console/opcodes.h"
#include "console/stringStack.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"
#include <cstdio>

using namespace Interpreter;

namespace
{
/// "  Object %s(%d) %s": the object's name, id and namespace chain, after an unknown method.
void printObjectLine(SimObject* object)
{
   const char* name = gScriptObjectHooks.getName ? gScriptObjectHooks.getName(object) : "";
   const U32 id = gScriptObjectHooks.getId ? gScriptObjectHooks.getId(object) : 0;
   char chain[1024];
   U32 used = 0;
   chain[0] = 0;
   Namespace* ns = gScriptObjectHooks.getNamespace ? gScriptObjectHooks.getNamespace(object) : nullptr;
   for (; ns; ns = ns->mParent)
   {
      const char* text = ns->mName ? ns->mName : "";
      const S32 n = std::snprintf(chain + used, sizeof(chain) - used, "%s%s", used ? " -> " : "", text);
      if (n < 0)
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
         reg.abort = true;
      return 1;
   case Opcode::STRING_TO_FLOAT:
      if (reg.floatTop < StackSize - 1)
         reg.floatStack[++reg.floatTop] = asFloat;
      else
         reg.abort = true;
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

U32 CodeBlock::callFunction(U32 ip, const char* functionName, Namespace* thisNamespace, bool noCalls)
{
   const U32 opIp = ip - 1;
   const StringTableEntry fnName = getIdent(code[ip]);
   const U32 callType = code[ip + 2];
   U32 consumed = 3;

   Namespace::Entry* entry = nullptr;
   if (callType == 0)
   {
      // A function call: the call site keeps the entry while no function or package changed.
      CallSite& site = callSites[code[ip + 1] - 1];
      const S32 sequence = Namespace::getCacheSequence();
      if (site.sequence != sequence)
      {
         Namespace* ns = site.nameSpace ? Namespace::find(site.nameSpace) : Namespace::global();
         site.entry = ns->lookup(fnName);
         site.sequence = sequence;
      }
      entry = site.entry;
      if (!entry)
      {
         code[opIp] = Opcode::CALL_UNRESOLVED;
         Con::warnf(ConsoleLogEntry::General, "%s: Unable to find function %s%s%s", getFileLine(opIp),
                    site.nameSpace ? site.nameSpace : "", site.nameSpace ? "::" : "", fnName);
         U32 argc;
         const char** argv;
         gStringStack.getArgcArgv(fnName, &argc, &argv);
         gStringStack.setStringValue("");
         ip += consumed;
         return ip;
      }
      code[opIp] = Opcode::CALL;
   }

   if (VariableDictionary* frame = gEvalState.stack.empty() ? nullptr : gEvalState.stack.last())
   {
      frame->code = this;
      frame->ip = opIp;
   }
   U32 argc;
   const char** argv;
   gStringStack.getArgcArgv(fnName, &argc, &argv);

   SimObject* const savedThis = gEvalState.thisObject;
   if (callType == 1)
   {
      SimObject* object = argc > 1 && gScriptObjectHooks.findObject ? gScriptObjectHooks.findObject(argv[1]) : nullptr;
      if (!object)
      {
         Con::warnf(ConsoleLogEntry::General, "%s: Unable to find object: '%s' attempting to call function '%s'",
                    getFileLine(opIp), argc > 1 ? argv[1] : "", fnName);
         gStringStack.setStringValue("");
         ip += consumed;
         return ip;
      }
      gEvalState.thisObject = object;
      Namespace* ns = gScriptObjectHooks.getNamespace ? gScriptObjectHooks.getNamespace(object) : nullptr;
      entry = ns ? ns->lookup(fnName) : nullptr;
   }
   else if (callType == 2)
   {
      Namespace* ns = thisNamespace ? thisNamespace->mParent : nullptr;
      entry = ns ? ns->lookup(fnName) : nullptr;
   }

   if (!entry || noCalls)
   {
      if (!noCalls)
      {
         Con::warnf(ConsoleLogEntry::General, "%s: Unknown command %s.", getFileLine(opIp), fnName);
         if (callType == 1)
            printObjectLine(gEvalState.thisObject);
      }
      gStringStack.setStringValue("");
   }
   else if (entry->mType == Namespace::Entry::ScriptFunctionType)
   {
      if (entry->mFunctionOffset && entry->mCode)
         entry->mCode->exec(entry->mFunctionOffset, fnName, entry->mNamespace, argc, argv, false, entry->mPackage, -1);
      else
         gStringStack.setStringValue("");
   }
   else if ((entry->mMinArgs && S32(argc) < entry->mMinArgs) || (entry->mMaxArgs && S32(argc) > entry->mMaxArgs))
   {
      const char* at = getFileLine(opIp);
      const char* nsName = callType != 0 && entry->mNamespace && entry->mNamespace->mName ? entry->mNamespace->mName : "";
      Con::warnf(ConsoleLogEntry::Script, "%s: %s::%s - wrong number of arguments.", at, nsName, fnName);
      Con::warnf(ConsoleLogEntry::Script, "%s: usage: %s", at, entry->mUsage ? entry->mUsage : "");
      gStringStack.setStringValue("");
   }
   else
   {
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
         break;
      }
      case Namespace::Entry::IntCallbackType:
      {
         const S32 result = entry->cb.mIntCallbackFunc(object, S32(argc), argv);
         consumed += deliverNumber(next, S64(result), F64(result), false);
         break;
      }
      case Namespace::Entry::FloatCallbackType:
      {
         const F32 result = entry->cb.mFloatCallbackFunc(object, S32(argc), argv);
         consumed += deliverNumber(next, floatToInt(result), F64(result), true);
         break;
      }
      case Namespace::Entry::BoolCallbackType:
      {
         const bool result = entry->cb.mBoolCallbackFunc(object, S32(argc), argv);
         consumed += deliverNumber(next, result ? 1 : 0, result ? 1.0 : 0.0, false);
         break;
      }
      case Namespace::Entry::VoidCallbackType:
         entry->cb.mVoidCallbackFunc(object, S32(argc), argv);
         if (next != Opcode::STRING_TO_NONE)
            Con::warnf(ConsoleLogEntry::General, "%s: Call to %s in %s uses result of void function call.",
                       getFileLine(opIp), fnName, functionName ? functionName : "");
         gStringStack.setStringValue("");
         break;
      default:
         gStringStack.setStringValue("");
         break;
      }
   }
   if (callType == 1)
      gEvalState.thisObject = savedThis;
   ip += consumed;
   return ip;
}

U32 CodeBlock::newObject(U32 ip, bool noCalls)
{
   Registers& reg = gRegisters;
   const StringTableEntry parent = getIdent(code[ip]);
   const bool datablock = code[ip + 1] != 0;
   const U32 failIp = code[ip + 2];
   if (reg.creationTop == MaxObjectNesting)
   {
      raiseScriptError(this, ip - 1, "object declarations nested too deep");
      return ip;
   }
   reg.creations[reg.creationTop++] = {reg.newObject, failIp};

   // The argument frame is closed on every path, so a skipped declaration leaves the string
   // stack as it found it.
   U32 argc;
   const char** argv;
   gStringStack.getArgcArgv(nullptr, &argc, &argv);
   reg.newObject = nullptr;
   if (noCalls)
   {
      return failObject();
   }
   SimObject* object = nullptr;
   if (gScriptObjectHooks.createObject)
      object = gScriptObjectHooks.createObject(getFileLine(ip - 1), argc, argv, parent, datablock);
   else
      Con::errorf(ConsoleLogEntry::General, "%s: Unable to instantiate non-conobject class %s.", getFileLine(ip - 1),
                  argc > 1 ? argv[1] : "");
   if (!object)
   {
      return failObject();
   }
   reg.newObject = object;
   ip += 3;
   return ip;
}

U32 CodeBlock::failObject()
{
   Registers& reg = gRegisters;
   const Creation creation = reg.creations[--reg.creationTop];
   reg.newObject = creation.outer;
   return creation.failIp;
}

U32 CodeBlock::registerObject(U32 ip)
{
   Registers& reg = gRegisters;
   const bool root = code[ip] != 0;
   if (reg.creationTop == 0 || !reg.newObject || reg.intTop == 0)
   {
      raiseScriptError(this, ip - 1, "object registration outside a declaration");
      return ip;
   }
   const U32 enclosing = root ? 0 : U32(reg.intStack[reg.intTop]);
   const U32 id = gScriptObjectHooks.registerObject
                     ? gScriptObjectHooks.registerObject(getFileLine(ip - 1), reg.newObject, root, enclosing)
                     : 0;
   if (!id)
   {
      return failObject();
   }
   if (root)
      reg.intStack[reg.intTop] = S64(id);
   else if (reg.intTop < StackSize - 1)
      reg.intStack[++reg.intTop] = S64(id);
   else
      raiseScriptError(this, ip - 1, "integer stack overflow");
   ip++;
   return ip;
}

void CodeBlock::finishObject()
{
   Registers& reg = gRegisters;
   if (reg.creationTop)
      reg.newObject = reg.creations[--reg.creationTop].outer;
}
