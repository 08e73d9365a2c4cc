// CodeBlock's check of loaded code: a file is checked whole before anything of it runs, and
// the operands of variable selections by name become variable references.
#include "console/codeBlock.h"
#include "console/console.h"
#include "console/opcodes.h"
#include "core/vector.h"

namespace
{
/// Lines above this cannot be kept in a line word beside their opcode.
const U32 MaxLine = (1u << (32 - CodeBlock::LineShift)) - 1;
} // namespace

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
      case Opcode::JUMP_IF_FLOAT_ZERO:
      case Opcode::JUMP_IF_INT_ZERO:
      case Opcode::JUMP_IF_FLOAT_NONZERO:
      case Opcode::JUMP_IF_INT_NONZERO:
      case Opcode::JUMP_IF_INT_ZERO_KEEP:
      case Opcode::JUMP_IF_INT_NONZERO_KEEP:
      case Opcode::JUMP:
         jumps.push_back({w[0], here, ip});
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
         else if (w[2] == 0 && !problem)
         {
            // A function call names a call site; the site keeps the namespace name.
            callSites.push_back({getIdent(w[1]), nullptr, -1});
            code[ip] = Opcode::CALL_UNRESOLVED;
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
   if (problem)
   {
      Con::errorf("CodeBlock::prepareCode - %s: corrupt code (%s at %d); not run.", who, problem, S32(ip));
      return false;
   }
   numberVariables();
   return true;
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
         for (U32 i = 0; i < count; i++)
         {
            const U32 word = code[ip + 7 + i];
            const StringTableEntry arg = getIdent(word);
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
}
