// CodeBlock's decoded copy of its code words, which the interpreter runs: the words as they
// are, with the first opcode of each sequence of fusedOpcodes.h replaced by its fused
// instruction, and the operands of variable selections marked with the local's slot or as a
// global's (CodeBlock::VariableRef). The sequences are found once, when the code is checked.
// The copy is made again whenever the code words change under a run (a breakpoint put or taken
// away), and a sequence with a breakpoint over any of its opcodes stays unfused there, so the
// break is met.
#include "console/codeBlock.h"
#include "console/fusedOpcodes.h"
#include "console/stringStack.h"
#include "platform/platformMemory.h"

namespace
{
enum
{
   MaxSequence = 11,
};

struct Sequence
{
   U32 fused;
   U32 count;
   U32 ops[MaxSequence];
};

template <class... Ops>
constexpr Sequence sequence(U32 fused, Ops... ops)
{
   static_assert(sizeof...(ops) <= MaxSequence, "a fused sequence has at most MaxSequence opcodes");
   return {fused, U32(sizeof...(ops)), {U32(ops)...}};
}

using namespace Opcode;
#define SCRIPT_FUSED_SEQUENCE(name, ...) sequence(FusedOpcode::name, __VA_ARGS__),
const Sequence kSequences[] = {SCRIPT_FUSED_OPCODES(SCRIPT_FUSED_SEQUENCE)};
#undef SCRIPT_FUSED_SEQUENCE

/// The words of the sequence's opcodes and operands from ip when the code holds it there,
/// else 0. No sequence holds DECLARE_FUNCTION, so every length is in the opcode list. The fused
/// instructions read their variables through the run's slots by the slot numbers of the decoded
/// words, which only locals of the lower slots have: a sequence that selects a global or
/// another local is left as it is, and runs its opcodes.
U32 matchLength(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip,
                const Sequence& sequence)
{
   U32 at = ip;
   for (U32 i = 0; i < sequence.count; i++)
   {
      if (at >= codeSize)
         return 0;
      const U32 op = code[at] == Opcode::CALL ? U32(Opcode::CALL_UNRESOLVED) : code[at];
      if (op != sequence.ops[i])
         return 0;
      // The fused calls make function calls only: a method or parent call runs as its opcode.
      if (op == Opcode::CALL_UNRESOLVED && (at + 3 >= codeSize || code[at + 3] != CodeBlock::CallFunction))
         return 0;
      if ((op == Opcode::SELECT_VARIABLE || op == Opcode::SELECT_OR_CREATE_VARIABLE) &&
          (at + 1 >= codeSize || code[at + 1] >= refs.size() ||
           refs[code[at + 1]].local >= CodeBlock::VariableRef::MaxWordSlot))
         return 0;
      at += 1 + U32(getOperandCount(sequence.ops[i]));
   }
   return at <= codeSize ? at - ip : 0;
}

const Sequence& sequenceOf(U32 fused)
{
   return kSequences[fused - FusedOpcode::First];
}

/// The words of a FusedOpcode::CALL_WITH_NUMBERS from ip when the code holds one there, else 0.
U32 matchCallWithNumbers(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip)
{
   static const Sequence call = sequence(0, Opcode::CALL_UNRESOLVED);
   const Sequence* const arguments[] = {
      &sequenceOf(FusedOpcode::LOCAL_ARGUMENT), &sequenceOf(FusedOpcode::CONSTANT_ARGUMENT),
      &sequenceOf(FusedOpcode::LOCAL_PLUS_CONSTANT_ARGUMENT), &sequenceOf(FusedOpcode::LOCAL_MINUS_CONSTANT_ARGUMENT)};
   if (code[ip] != Opcode::ARGUMENT_FRAME)
      return 0;
   U32 at = ip + 1;
   for (U32 count = 0; count <= StringStack::MaxArgs; count++)
   {
      if (const U32 length = matchLength(code, codeSize, refs, at, call))
         return at + length - ip;
      U32 length = 0;
      for (const Sequence* argument : arguments)
         if ((length = matchLength(code, codeSize, refs, at, *argument)) != 0)
            break;
      if (!length)
         return 0;
      at += length;
   }
   return 0;
}

/// The words the fused instruction covers from ip when the code holds its sequence there.
U32 matchFusion(const U32* code, U32 codeSize, const Vector<CodeBlock::VariableRef>& refs, U32 ip, U32 fused)
{
   if (fused == FusedOpcode::CALL_WITH_NUMBERS)
      return matchCallWithNumbers(code, codeSize, refs, ip);
   return matchLength(code, codeSize, refs, ip, sequenceOf(fused));
}
} // namespace

void CodeBlock::findFusions(const Vector<U8>& wordUse)
{
   fusions.clear();
   // Only an instruction start that no instruction reads as an operand is replaced: checked
   // code may overlap instructions on purpose, and the replaced word must mean nothing else.
   for (U32 ip = 0; ip < codeSize; ip++)
   {
      if (wordUse[ip] != WordStart)
         continue;
      const Sequence* longest = nullptr;
      for (const Sequence& candidate : kSequences)
      {
         if ((!longest || candidate.count > longest->count) &&
             matchLength(code, codeSize, variableRefs, ip, candidate))
            longest = &candidate;
      }
      // A call of one local argument has a fused instruction of its own; any other call of
      // number arguments is CALL_WITH_NUMBERS.
      if (longest)
         fusions.push_back({ip, longest->fused});
      else if (matchCallWithNumbers(code, codeSize, variableRefs, ip))
         fusions.push_back({ip, FusedOpcode::CALL_WITH_NUMBERS});
   }
   // The sites start empty: the first run of each fills it.
   objectSites.setSize(variableRefs.size());
   for (ObjectSite& site : objectSites)
      site = {};
   fieldSites.setSize(identifiers.size());
   for (FieldSite& site : fieldSites)
      site = {};
   numberTexts.setSize(variableRefs.size());
   for (NumberText& kept : numberTexts)
      kept = {};
   // A selection's operand word tells what it selects where no checked path reads the word, or
   // the opcode before it, as anything else.
   markedOperands.clear();
   for (U32 ip = 0; ip + 1 < codeSize; ip++)
   {
      if (wordUse[ip] == WordStart && wordUse[ip + 1] == WordOperand &&
          (code[ip] == Opcode::SELECT_VARIABLE || code[ip] == Opcode::SELECT_OR_CREATE_VARIABLE))
         markedOperands.push_back(ip + 1);
   }
   Memory::free(decoded);
   decoded = static_cast<U32*>(Memory::malloc(sizeof(U32) * (size_t(codeSize) + 1)));
   refreshDecoded();
}

void CodeBlock::refreshDecoded()
{
   if (!decoded)
      return;
   Platform::memcpy(decoded, code, sizeof(U32) * codeSize);
   decoded[codeSize] = Opcode::INVALID;
   for (const U32 at : markedOperands)
      decoded[at] = VariableRef::markedWord(code[at], variableRefs[code[at]].local);
   for (const Fusion& fusion : fusions)
   {
      if (matchFusion(code, codeSize, variableRefs, fusion.ip, fusion.fused))
         decoded[fusion.ip] = fusion.fused;
   }
}
