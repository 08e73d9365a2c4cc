// CodeBlock's check of loaded code: a file is checked whole before anything of it runs, and
// the operands of variable selections by name become variable references.
#include "console/codeBlock.h"
#include "console/compiledEval.h"
#include "console/console.h"
#include "console/opcodes.h"
#include "console/variableDictionary.h"
#include "core/vector.h"

namespace
{
/// Lines above this cannot be kept in a line word beside their opcode.
const U32 MaxLine = (1u << (32 - CodeBlock::LineShift)) - 1;

/// What an instruction needs on the integer and float stacks and how it changes them.
struct StackEffect
{
   U32 needInt, needFloat;
   S32 intDelta, floatDelta;
};

StackEffect stackEffect(U32 op, const U32* operands)
{
   switch (op)
   {
   case Opcode::REGISTER_OBJECT: return {1, 0, operands[0] ? 0 : 1, 0}; // a sub-object's id joins its parent's
   case Opcode::FINISH_OBJECT: return {operands[0] ? 0u : 1u, 0, operands[0] ? 0 : -1, 0};
   case Opcode::JUMP_IF_FLOAT_ZERO:
   case Opcode::JUMP_IF_FLOAT_NONZERO:
   case Opcode::FLOAT_TO_STRING:
   case Opcode::FLOAT_TO_NONE: return {0, 1, 0, -1};
   case Opcode::JUMP_IF_INT_ZERO:
   case Opcode::JUMP_IF_INT_NONZERO:
   case Opcode::INT_TO_STRING:
   case Opcode::INT_TO_NONE: return {1, 0, -1, 0};
   case Opcode::JUMP_IF_INT_ZERO_KEEP:
   case Opcode::JUMP_IF_INT_NONZERO_KEEP: return {1, 0, -1, 0}; // the jump keeps the value
   case Opcode::FLOAT_EQUAL:
   case Opcode::FLOAT_GREATER:
   case Opcode::FLOAT_GREATER_EQUAL:
   case Opcode::FLOAT_LESS:
   case Opcode::FLOAT_LESS_EQUAL:
   case Opcode::FLOAT_NOT_EQUAL: return {0, 2, 1, -2};
   case Opcode::INT_XOR:
   case Opcode::INT_MODULO:
   case Opcode::INT_AND_BITS:
   case Opcode::INT_OR_BITS:
   case Opcode::INT_SHIFT_RIGHT:
   case Opcode::INT_SHIFT_LEFT:
   case Opcode::INT_LOGICAL_AND:
   case Opcode::INT_LOGICAL_OR: return {2, 0, -1, 0};
   case Opcode::INT_NOT:
   case Opcode::INT_COMPLEMENT:
   case Opcode::STORE_VARIABLE_INT:
   case Opcode::STORE_FIELD_INT: return {1, 0, 0, 0};
   case Opcode::FLOAT_NOT:
   case Opcode::FLOAT_TO_INT: return {0, 1, 1, -1};
   case Opcode::FLOAT_ADD:
   case Opcode::FLOAT_SUBTRACT:
   case Opcode::FLOAT_MULTIPLY:
   case Opcode::FLOAT_DIVIDE: return {0, 2, 0, -1};
   case Opcode::FLOAT_NEGATE:
   case Opcode::STORE_VARIABLE_FLOAT:
   case Opcode::STORE_FIELD_FLOAT: return {0, 1, 0, 0};
   case Opcode::LOAD_VARIABLE_INT:
   case Opcode::LOAD_FIELD_INT:
   case Opcode::STRING_TO_INT:
   case Opcode::STRING_COMPARE:
   case Opcode::LOAD_INT_CONSTANT: return {0, 0, 1, 0};
   case Opcode::LOAD_VARIABLE_FLOAT:
   case Opcode::LOAD_FIELD_FLOAT:
   case Opcode::STRING_TO_FLOAT:
   case Opcode::LOAD_FLOAT_CONSTANT: return {0, 0, 0, 1};
   case Opcode::INT_TO_FLOAT: return {1, 0, -1, 1};
   default: return {0, 0, 0, 0};
   }
}
} // namespace

bool CodeBlock::checkStackDepths(const char*& problem, U32& at, Vector<U8>& wordUse)
{
   // Every path through a function (or the top-level code) reaches each instruction with the
   // same stack depths, never takes from an empty stack, and a run needs no more room than
   // the deepest point: so the interpreter checks the room once per run, not per instruction.
   // A call leaves the stacks as it found them (a number result delivered straight onto a
   // stack stands in for the conversion that follows the call and is counted there).
   const S32 unseen = -1;
   Vector<S32> intDepth, floatDepth;
   intDepth.setSize(codeSize);
   floatDepth.setSize(codeSize);
   for (U32 i = 0; i < codeSize; i++)
      intDepth[i] = floatDepth[i] = unseen;
   wordUse.setSize(codeSize);
   for (U32 i = 0; i < codeSize; i++)
      wordUse[i] = WordUnreached;
   Vector<U32> pending;
   auto reach = [&](U32 ip, S32 ints, S32 floats) {
      if (intDepth[ip] == unseen)
      {
         intDepth[ip] = ints;
         floatDepth[ip] = floats;
         pending.push_back(ip);
      }
      else if (intDepth[ip] != ints || floatDepth[ip] != floats)
      {
         problem = "stack depths that differ where paths meet";
         at = ip;
      }
   };
   maxIntDepth = maxFloatDepth = 0;
   reach(0, 0, 0);
   while (!pending.empty() && !problem)
   {
      const U32 ip = pending.last();
      pending.pop_back();
      const U32 op = code[ip];
      const U32* w = code + ip + 1;
      const S32 ints = intDepth[ip], floats = floatDepth[ip];
      const StackEffect effect = stackEffect(op, w);
      if (ints < S32(effect.needInt) || floats < S32(effect.needFloat))
      {
         problem = "an instruction that takes from an empty stack";
         at = ip;
         break;
      }
      const S32 nextInts = ints + effect.intDelta, nextFloats = floats + effect.floatDelta;
      if (U32(nextInts) > maxIntDepth)
         maxIntDepth = U32(nextInts);
      if (U32(nextFloats) > maxFloatDepth)
         maxFloatDepth = U32(nextFloats);
      if (maxIntDepth >= Interpreter::StackSize || maxFloatDepth >= Interpreter::StackSize)
      {
         problem = "stacks deeper than the interpreter's";
         at = ip;
         break;
      }
      const U32 next = ip + 1 + (op == Opcode::DECLARE_FUNCTION ? Opcode::DeclareFunctionFixedOperands + w[5]
                                                                 : U32(Opcode::getOperandCount(op)));
      wordUse[ip] |= WordStart;
      for (U32 i = ip + 1; i < next && i < codeSize; i++)
         wordUse[i] |= WordOperand;
      switch (op)
      {
      case Opcode::RETURN: break;
      case Opcode::DECLARE_FUNCTION:
         reach(next, 0, 0); // the body runs from empty stacks of its own
         if (!problem)
            reach(w[4], ints, floats);
         break;
      case Opcode::NEW_OBJECT:
         reach(w[2], ints, floats);
         if (!problem)
            reach(next, ints, floats);
         break;
      case Opcode::JUMP: reach(w[0], ints, floats); break;
      case Opcode::JUMP_IF_INT_ZERO_KEEP:
      case Opcode::JUMP_IF_INT_NONZERO_KEEP:
         reach(w[0], ints, floats);
         if (!problem)
            reach(next, nextInts, nextFloats);
         break;
      case Opcode::JUMP_IF_FLOAT_ZERO:
      case Opcode::JUMP_IF_INT_ZERO:
      case Opcode::JUMP_IF_FLOAT_NONZERO:
      case Opcode::JUMP_IF_INT_NONZERO:
         reach(w[0], nextInts, nextFloats);
         if (!problem)
            reach(next, nextInts, nextFloats);
         break;
      default: reach(next, nextInts, nextFloats); break;
      }
   }
   return !problem;
}

bool CodeBlock::prepareCode(const char* source)
{
   // One walk over the instructions in order: every instruction lies whole inside the code,
   // names existing identifiers and table entries, and jumps only to the start of an
   // instruction of its own function (or of the top-level code). Function bodies end with
   // RETURN and so does the code, so a run never falls off either.
   const char* const who = source ? source : "<input>";
   if (codeSize == 0)
   {
      Con::errorf("CodeBlock::prepareCode - %s: no code.", who);
      return false;
   }
   // Each variable reference comes from a selection of two words, and its index must fit the
   // low bits of a decoded operand word (VariableRef::IndexBits).
   if (codeSize / 2 > VariableRef::IndexMask)
   {
      Con::errorf("CodeBlock::prepareCode - %s: more code than a block holds (%u words); not run.", who, codeSize);
      return false;
   }
   Vector<U32> region;   // per word: 0 operand, 1 top-level instruction, 2 + function start
   region.setSize(codeSize);
   for (U32 i = 0; i < codeSize; i++)
      region[i] = 0;
   struct Jump
   {
      U32 target;
      U32 region;
      U32 at;
   };
   Vector<Jump> jumps;
   callSites.clear();

   U32 functionStart = 0, functionEnd = 0; // 0: top-level
   U32 lastOp = Opcode::INVALID;
   const char* problem = nullptr;
   U32 ip = 0;
   while (ip < codeSize && !problem)
   {
      if (functionEnd && ip == functionEnd)
      {
         if (lastOp != Opcode::RETURN)
         {
            problem = "a function body does not end with RETURN";
            break;
         }
         functionStart = functionEnd = 0;
      }
      const U32 op = code[ip];
      const U32 here = functionEnd ? 2 + functionStart : 1;
      const U32 stringSize = functionEnd ? functionStringsSize : globalStringsSize;
      const U32 floatCount = functionEnd ? functionFloatCount : globalFloatCount;
      if (op >= Opcode::BREAKPOINT)
      {
         problem = "an invalid opcode";
         break;
      }
      U32 operands = U32(Opcode::getOperandCount(op));
      if (op == Opcode::DECLARE_FUNCTION)
      {
         if (ip + Opcode::DeclareFunctionFixedOperands >= codeSize || code[ip + 6] > codeSize)
         {
            problem = "a function declaration past the end";
            break;
         }
         operands = Opcode::DeclareFunctionFixedOperands + code[ip + 6];
      }
      if (size_t(ip) + 1 + operands > codeSize)
      {
         problem = "an instruction past the end";
         break;
      }
      region[ip] = here;
      const U32* w = code + ip + 1;
      auto needIdent = [&](U32 word, bool optional) {
         if ((word == 0 && !optional) || word > identifiers.size())
            problem = "an identifier outside the identifier table";
      };
      if (Opcode::isJump(op))
         jumps.push_back({w[0], here, ip});
      switch (op)
      {
      case Opcode::DECLARE_FUNCTION:
         if (functionEnd)
            problem = "a function declared inside a function";
         needIdent(w[0], false);
         needIdent(w[1], true);
         needIdent(w[2], true);
         for (U32 i = 0; i < w[5]; i++)
            needIdent(w[6 + i], true);
         if (w[4] <= ip + 1 + operands || w[4] >= codeSize)
            problem = "a function end outside the code";
         else
         {
            functionStart = ip + 1 + operands;
            functionEnd = w[4];
            jumps.push_back({w[4], 1, ip});
         }
         break;
      case Opcode::NEW_OBJECT:
         needIdent(w[0], true);
         jumps.push_back({w[2], here, ip});
         break;
      case Opcode::SELECT_VARIABLE:
      case Opcode::SELECT_OR_CREATE_VARIABLE:
      case Opcode::SELECT_FIELD:
      case Opcode::LOAD_IDENTIFIER:
         needIdent(w[0], false);
         break;
      case Opcode::LOAD_FLOAT_CONSTANT:
         if (w[0] >= floatCount)
            problem = "a float outside the float table";
         break;
      case Opcode::LOAD_TAGGED_STRING:
         // The id is written behind the tag byte: at least one byte of room.
         if (size_t(w[0]) + 2 > stringSize)
            problem = "a string outside the string table";
         break;
      case Opcode::LOAD_STRING_CONSTANT:
         if (w[0] >= stringSize)
            problem = "a string outside the string table";
         break;
      case Opcode::CALL_UNRESOLVED:
      case Opcode::CALL:
         needIdent(w[0], false);
         needIdent(w[1], true);
         if (w[2] > 2)
            problem = "an unknown call type";
         else if (w[2] == CallFunction && !problem)
         {
            // A function call names a call site; the site keeps the namespace name.
            callSites.push_back({getIdent(w[1]), nullptr, -1, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, -1, 0, {0, 0}, nullptr});
            code[ip] = Opcode::CALL_UNRESOLVED;
            code[ip + 2] = callSites.size();
         }
         else if (w[2] == CallMethod && !problem)
         {
            // A method call names a site of its own in place of its namespace, which it does
            // not use: the object's namespace decides.
            callSites.push_back({nullptr, nullptr, -1, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, -1, 0, {0, 0}, nullptr});
            code[ip + 2] = callSites.size();
         }
         break;
      default: break;
      }
      lastOp = op;
      ip += 1 + operands;
   }
   if (!problem && functionEnd)
      problem = "a function body runs past the end";
   if (!problem && lastOp != Opcode::RETURN)
      problem = "the code does not end with RETURN";
   for (U32 i = 0; i < jumps.size() && !problem; i++)
   {
      const Jump& jump = jumps[i];
      if (jump.target >= codeSize || region[jump.target] != jump.region)
         problem = "a jump outside its function or into an operand";
   }
   for (U32 i = 0; i < lineBreakPairCount && !problem; i++)
   {
      const U32 at = lineBreakPairs[i * 2 + 1];
      if (lineBreakPairs[i * 2] > MaxLine || at >= codeSize || region[at] == 0)
         problem = "a line entry outside the code";
      else if (i && at < lineBreakPairs[i * 2 - 1])
         problem = "line entries out of order";
   }
   Vector<U8> wordUse;
   if (!problem)
      checkStackDepths(problem, ip, wordUse);
   if (problem)
   {
      Con::errorf("CodeBlock::prepareCode - %s: corrupt code (%s at %d); not run.", who, problem, S32(ip));
      return false;
   }
   // The fusions ask where jumps land and which table an instruction reads.
   for (const Jump& jump : jumps)
      wordUse[jump.target] |= WordJumpTarget;
   for (U32 i = 0; i < codeSize; i++)
   {
      if (region[i] >= 2)
         wordUse[i] |= WordInFunction;
   }
   numberVariables();
   measureStrings(globalStrings, globalStringsSize, globalStringLengths);
   measureStrings(functionStrings, functionStringsSize, functionStringLengths);
   findFusions(wordUse);
   refreshTables();
   return true;
}

void CodeBlock::measureStrings(const char* strings, U32 size, Vector<U8>& lengths)
{
   lengths.setSize(size);
   if (!size)
      return;
   // A table ends with a NUL (the file check and the compiler see to it); a last byte that
   // were not one would count alone.
   lengths[size - 1] = strings[size - 1] ? 1 : 0;
   if (size > 1)
      remeasureStrings(strings, lengths.address(), 0, size - 2);
}

void CodeBlock::remeasureStrings(const char* strings, U8* lengths, U32 from, U32 to)
{
   // Back to front: a NUL measures 0, any other byte one more than the byte behind it.
   for (U32 i = to + 1; i-- > from;)
   {
      const U32 behind = strings[i] ? lengths[i + 1] : 0;
      lengths[i] = strings[i] ? U8(behind < 255 ? behind + 1 : 255) : 0;
   }
}

void CodeBlock::numberVariables()
{
   // Per identifier word: the reference made for it as a global, and the one made for it as a
   // local with the scope that made it (1 the top-level code, 2 + ip a function), so each
   // function numbers its own locals.
   const U32 none = 0xFFFFFFFFu;
   const U32 words = identifiers.size() + 1;
   Vector<U32> globalRef, localRef, localScope;
   globalRef.setSize(words);
   localRef.setSize(words);
   localScope.setSize(words);
   for (U32 i = 0; i < words; i++)
   {
      globalRef[i] = none;
      localRef[i] = none;
      localScope[i] = 0;
   }
   variableRefs.clear();
   argumentNames.clear();
   VariableDictionary::forgetArgumentNames();
   declarations.clear();
   auto addRef = [this](StringTableEntry refName, U32 local) {
      variableRefs.push_back({refName, local, nullptr, 0});
      return variableRefs.size() - 1;
   };

   U32 topSlots = 0, functionSlots = 0, functionScope = 0, functionEnd = 0;
   for (U32 ip = 0; ip < codeSize;)
   {
      if (functionEnd && ip == functionEnd)
         functionEnd = 0;
      const U32 op = code[ip];
      if (op == Opcode::DECLARE_FUNCTION)
      {
         // The arguments are bound to slots 0 on, in order (a repeated name keeps its first).
         const U32 count = code[ip + 6];
         functionEnd = code[ip + 5];
         functionScope = 2 + ip;
         functionSlots = count;
         declarations.push_back({ip + 1, argumentNames.size()});
         for (U32 i = 0; i < count; i++)
         {
            const U32 word = code[ip + 7 + i];
            const StringTableEntry arg = getIdent(word);
            argumentNames.push_back(arg);
            if (arg && arg[0] != '$' && localScope[word] != functionScope)
            {
               localScope[word] = functionScope;
               localRef[word] = addRef(arg, i);
            }
         }
         ip += 1 + Opcode::DeclareFunctionFixedOperands + count;
         continue;
      }
      if (op == Opcode::SELECT_VARIABLE || op == Opcode::SELECT_OR_CREATE_VARIABLE)
      {
         const U32 word = code[ip + 1];
         const StringTableEntry varName = identifiers[word - 1];
         if (varName[0] == '$')
         {
            if (globalRef[word] == none)
               globalRef[word] = addRef(varName, VariableRef::Global);
            code[ip + 1] = globalRef[word];
         }
         else
         {
            const U32 scope = functionEnd ? functionScope : 1;
            if (localScope[word] != scope)
            {
               localScope[word] = scope;
               localRef[word] = addRef(varName, functionEnd ? functionSlots++ : topSlots++);
            }
            code[ip + 1] = localRef[word];
         }
      }
      ip += 1 + U32(Opcode::getOperandCount(op));
   }
   localSlotCount = 1;
   for (const VariableRef& ref : variableRefs)
      if (ref.local != VariableRef::Global && ref.local >= localSlotCount)
         localSlotCount = ref.local + 1;
   noFrameSlots.setSize(localSlotCount + 1);
   for (VariableDictionary::Entry*& slot : noFrameSlots)
      slot = nullptr;
}
