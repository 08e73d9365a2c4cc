// The dispatch loop's number calls that are not the common one (CodeBlock::callWithNumbers
// hands them here): method calls, whose object is a local's id, a constant or an identifier,
// and calls with float arguments, which go as the floats they are, as a float pushed as an
// argument goes, without the argument frame; and a call whose one argument is such a call's
// number result.
#include "console/codeBlock.h"
#include "console/compiledCall.h"
#include "console/compiledEval.h"
#include "console/compiledEvalAccess.h"
#include "console/fusedOpcodes.h"

using namespace EvalAccess;
using namespace Interpreter;

CodeBlock::NumberCall CodeBlock::callWithNumbersExtended(U32 ip, const Run& run)
{
   S32 numbers[StringStack::MaxArgs];
   // The arguments that are floats printing as no integer, each marked in realMask, go as
   // those floats, as a float argument goes on the string stack.
   F64 reals[StringStack::MaxArgs];
   U32 realMask = 0;
   // Those whose F32 a local keeps of them is known have it in numbers (knownMask).
   U32 knownMask = 0;
   static_assert(StringStack::MaxArgs <= 32, "one bit of realMask per argument");
   VariableDictionary::Entry* var = nullptr;
   const char* name = nullptr;
   U32 nameLen = 0;
   bool constantName = false;
   const char* objectName = nullptr;
   U32 objectNameLen = 0;
   // A call without arguments has its call opcode at ip; any other the site its fusion decoded,
   // whose locals are read as the dispatch loop reads them (CACHED_LOCAL).
   U32 call = ip;
   U32 count = 0;
   if (code[ip] != Opcode::CALL_UNRESOLVED && code[ip] != Opcode::CALL)
   {
      const NumberCallSite& site = numberCalls[decoded[ip]];
      call += site.callAt;
      count = site.count;
      VariableDictionary::Entry* const* const slots =
         (run.frame ? run.frame->getSlots() : noFrameSlots.address() + 1) - 1;
      const NumberArgument* argument = numberArguments.address() + site.first;
      if (site.byName)
      {
         // The name comes first; the numbers after it are the called function's arguments.
         if (argument->kind == NumberArgument::Name)
         {
            name = run.tables->strings + argument->number;
            nameLen = run.tables->stringLengths[argument->number];
            constantName = true;
         }
         else if ((var = slots[argument->slotWord]) && var->type == VariableDictionary::Entry::TypeInternalString)
         {
            name = var->sval;
            nameLen = var->textLen;
         }
         if (!name || nameLen >= 255)
            return {0, nullptr};
         argument++;
         count--;
      }
      for (U32 i = 0; i < count; i++, argument++)
      {
         F64 value;
         switch (argument->kind)
         {
         case NumberArgument::Constant:
            numbers[i] = argument->number;
            continue;
         case NumberArgument::PlainFloatConstant:
            // The F32 a local keeps of it goes beside the float.
            numbers[i] = argument->number;
            knownMask |= 1u << i;
            value = argument->constant;
            break;
         case NumberArgument::FloatConstant:
            value = argument->constant;
            break;
         case NumberArgument::Identifier:
            // A method call's object named by an identifier (the fusion allows it first).
            objectName = identifiers.address()[argument->number - 1];
            objectNameLen = identifierLengths.address()[argument->number - 1];
            numbers[i] = -1;
            continue;
         case NumberArgument::Name:
            // A method call's object named by a constant text (the fusion allows it first).
            objectName = run.tables->strings + argument->number;
            objectNameLen = run.tables->stringLengths[argument->number];
            if (objectNameLen >= 255)
               return {0, nullptr};
            numbers[i] = -1;
            continue;
         case NumberArgument::Local:
            if (!(var = slots[argument->slotWord]))
               return {0, nullptr};
            if (integerTextOf(var, &numbers[i]))
               continue;
            // A float goes as the float it holds, as a local's push takes it.
            if (var->type != VariableDictionary::Entry::TypeInternalFloat)
               return {0, nullptr};
            value = F64(var->fval);
            break;
         default:
         {
            // Worked out as the float opcodes work it out, on the operands' floats.
            if (!(var = slots[argument->slotWord]))
               return {0, nullptr};
            const F64 left = F64(var->getFloatValue());
            switch (argument->kind)
            {
            case NumberArgument::LocalPlusConstant: value = left + argument->constant; break;
            case NumberArgument::LocalMinusConstant: value = left - argument->constant; break;
            case NumberArgument::LocalTimesConstant: value = left * argument->constant; break;
            case NumberArgument::LocalOverConstant: value = left / argument->constant; break;
            default:
            {
               VariableDictionary::Entry* const right = slots[argument->rightSlotWord];
               if (!right)
                  return {0, nullptr};
               const F64 rightValue = F64(right->getFloatValue());
               value = argument->kind == NumberArgument::LocalTimesLocal ? left * rightValue : left / rightValue;
               break;
            }
            }
            // As a float's push takes it: a number that prints as an integer goes as that integer.
            if (integerOf(value, &numbers[i]))
               continue;
            break;
         }
         }
         // A float that prints as no integer goes as itself.
         if (!((knownMask >> i) & 1))
            numbers[i] = 0;
         reals[i] = value;
         realMask |= 1u << i;
      }
   }
   if (code[call + 3] == CallMethod)
   {
      const U32 next = callMethodWithNumbers(call + 1, run, numbers, count, objectName, objectNameLen, reals, realMask,
                                                    knownMask);
      return {next ? next | NumberCall::TakenBit : 0, next ? var : nullptr};
   }
   if (name)
   {
      Namespace::Entry* const target = findScriptCalledByName(call + 1, run, name, nameLen, constantName);
      if (!target)
         return {0, nullptr};
      target->mCode->callWithNumberAndFloatArguments(target, numbers, count, reals, realMask, knownMask);
      return {call + 1, var};
   }
   Namespace::Entry* const entry = findScriptCall(call + 1, run);
   if (!entry)
      return {0, nullptr};
   entry->mCode->callWithNumberAndFloatArguments(entry, numbers, count, reals, realMask, knownMask);
   return {call + 1, var};
}

CodeBlock::NumberCall CodeBlock::callWithNestedCall(U32 ip, const Run& run)
{
   StringStack& ss = gStringStack;
   // The outer call's frame is opened only where the call cannot go on without it, under the
   // inner call's result (pushFrameUnderCurrent), as if its opcode had opened it first: whatever
   // cannot go on here goes on from there as the opcodes would.
   const U32 inner = decoded[ip];
   if (ss.mStops.any() || (inner != FusedOpcode::CALL_WITH_NUMBERS && inner != FusedOpcode::CALL_WITH_NUMBERS_EXTENDED))
   {
      ss.pushFrame();
      return {0, nullptr};
   }
   const NumberCall made =
      inner == FusedOpcode::CALL_WITH_NUMBERS ? callWithNumbers(ip + 1, run) : callWithNumbersExtended(ip + 1, run);
   // Not made: the inner call runs from its fused frame opcode, the outer frame open.
   if (!made.next)
   {
      ss.pushFrame();
      return made;
   }
   // A script error stops the run, which puts the stacks back.
   if (ss.mStops.any())
      return made;
   // The fusion's inner call is a function call, whose result is never taken with the call (only
   // a method call's is); should one be, the result goes on as the general way takes it.
   if (made.next & NumberCall::TakenBit)
   {
      ss.pushFrameUnderCurrent();
      return made;
   }
   // The inner call's result pushed (made.next + 3) and the outer call's opcode behind it.
   const U32 outer = made.next + 5;
   S32 numbers[1];
   F64 reals[1];
   U32 realMask = 0;
   Namespace::Entry* entry = nullptr;
   if (ss.getUnwrittenNumber(&numbers[0]))
      entry = findScriptCall(outer, run);
   else if (ss.getUnwrittenFloat(&reals[0]))
   {
      numbers[0] = 0;
      realMask = 1;
      entry = findScriptCall(outer, run);
   }
   if (!entry)
   {
      ss.pushFrameUnderCurrent();
      return made;
   }
   // The result goes as a number argument, as pushing it would take it, with no frame to
   // hold it.
   ss.mUnwrittenAt = StringStack::NoNumber;
   if (realMask)
      entry->mCode->callWithNumberAndFloatArguments(entry, numbers, 1, reals, realMask);
   else
      entry->mCode->callWithNumberArguments(entry, numbers, 1);
   return {outer, made.selected};
}
