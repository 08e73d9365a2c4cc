// The float leaves: telling them from a function's code words, and running their steps.
#include "console/floatLeaf.h"
#include "console/codeBlock.h"
#include "console/opcodes.h"
#include <cstring>

namespace
{
/// The jump that a comparison opcode followed by JUMP_IF_INT_ZERO (unless) or
/// JUMP_IF_INT_NONZERO (if) makes; false for any other opcode.
bool comparisonJump(U32 op, bool unless, FloatLeaf::Op* out)
{
   static constexpr struct
   {
      U32 op;
      FloatLeaf::Op jumpIf, jumpUnless;
   } kJumps[] = {
      {Opcode::FLOAT_EQUAL, FloatLeaf::JumpIfEqual, FloatLeaf::JumpUnlessEqual},
      {Opcode::FLOAT_GREATER, FloatLeaf::JumpIfGreater, FloatLeaf::JumpUnlessGreater},
      {Opcode::FLOAT_GREATER_EQUAL, FloatLeaf::JumpIfGreaterEqual, FloatLeaf::JumpUnlessGreaterEqual},
      {Opcode::FLOAT_LESS, FloatLeaf::JumpIfLess, FloatLeaf::JumpUnlessLess},
      {Opcode::FLOAT_LESS_EQUAL, FloatLeaf::JumpIfLessEqual, FloatLeaf::JumpUnlessLessEqual},
      {Opcode::FLOAT_NOT_EQUAL, FloatLeaf::JumpIfNotEqual, FloatLeaf::JumpUnlessNotEqual},
   };
   for (const auto& jump : kJumps)
      if (jump.op == op)
      {
         *out = unless ? jump.jumpUnless : jump.jumpIf;
         return true;
      }
   return false;
}

bool isJumpStep(FloatLeaf::Op op)
{
   return op >= FloatLeaf::Jump && op <= FloatLeaf::JumpUnlessZero;
}

/// What one instruction of the body does, with the instructions it takes along: a float
/// variable load after its selection, a jump after a comparison, a return after its value.
struct Instruction
{
   enum Kind
   {
      Unsupported,
      PushConstant, ///< operand: the function's float constant
      PushArgument, ///< argument
      Unary,        ///< op
      Binary,       ///< op
      CompareJump,  ///< op, operand: the target
      ZeroJump,     ///< op, operand: the target
      Jump,         ///< operand: the target
      Return,       ///< op; operand: ReturnText's offset; argument: ReturnArgument's
   } kind = Unsupported;
   FloatLeaf::Op op = FloatLeaf::Move;
   U32 operand = 0;
   U8 argument = 0;
   U32 next = 0; ///< where the next instruction starts
   U32 ret = 0;  ///< a return's own code position
};
} // namespace

const FloatLeaf* CodeBlock::floatLeafOf(U32 ip)
{
   for (const FloatLeaf* leaf : floatLeaves)
      if (leaf->functionIp == ip)
         return leaf;
   const U32 declared = code[ip + 5];
   const U32 start = ip + 6 + declared;
   const U32 end = code[ip + 4];
   if (declared > FloatLeaf::MaxArguments || end > codeSize || start >= end)
      return nullptr;

   // The argument a selection names, when it names one.
   const auto argumentOf = [&](U32 at, U8* argument) {
      if (at + 1 >= end || code[at + 1] >= variableRefs.size())
         return false;
      const U32 local = variableRefs[code[at + 1]].local;
      if (local == VariableRef::Global || local >= declared)
         return false;
      *argument = U8(local);
      return true;
   };
   // The instruction starts, for the jumps a return takes.
   Vector<bool> starts;
   starts.setSize(end - start);
   for (U32 i = 0; i < end - start; i++)
      starts[i] = false;
   for (U32 at = start; at < end;)
   {
      starts[at - start] = true;
      const S32 operands = Opcode::getOperandCount(code[at]);
      if (operands < 0)
         return nullptr;
      at += 1 + U32(operands);
   }
   // A value's text, then the return at pos or at the end of the forward jumps from pos (a
   // conditional expression's way to its return): true, with the return's position and where
   // the code after it starts.
   const auto returnAt = [&](U32 pos, U32* ret, U32* after) {
      if (pos >= end)
         return false;
      if (code[pos] == Opcode::RETURN)
      {
         *ret = pos;
         *after = pos + 1;
         return true;
      }
      for (U32 from = pos; code[from] == Opcode::JUMP && from + 1 < end;)
      {
         const U32 target = code[from + 1];
         if (target <= from || target >= end || !starts[target - start])
            return false;
         if (code[target] == Opcode::RETURN)
         {
            *ret = target;
            *after = pos + 2;
            return true;
         }
         from = target;
      }
      return false;
   };
   const auto decode = [&](U32 at) {
      Instruction in;
      const U32 op = code[at];
      const S32 operands = Opcode::getOperandCount(op);
      if (operands < 0)
         return in;
      const U32 next = at + 1 + U32(operands);
      if (next > end)
         return in;
      const U32 following = next < end ? code[next] : U32(Opcode::INVALID);
      in.next = next;
      switch (op)
      {
      case Opcode::LOAD_FLOAT_CONSTANT:
         if (code[at + 1] < functionFloatCount)
         {
            in.kind = Instruction::PushConstant;
            in.operand = code[at + 1];
         }
         break;
      case Opcode::SELECT_VARIABLE:
         if (!argumentOf(at, &in.argument))
            break;
         if (following == Opcode::LOAD_VARIABLE_FLOAT)
         {
            in.kind = Instruction::PushArgument;
            in.next = next + 1;
         }
         else if (following == Opcode::LOAD_VARIABLE_STRING && returnAt(next + 1, &in.ret, &in.next))
         {
            in.kind = Instruction::Return;
            in.op = FloatLeaf::ReturnArgument;
         }
         break;
      case Opcode::FLOAT_ADD:
      case Opcode::FLOAT_SUBTRACT:
      case Opcode::FLOAT_MULTIPLY:
      case Opcode::FLOAT_DIVIDE:
         in.kind = Instruction::Binary;
         in.op = op == Opcode::FLOAT_ADD        ? FloatLeaf::Add
                 : op == Opcode::FLOAT_SUBTRACT ? FloatLeaf::Subtract
                 : op == Opcode::FLOAT_MULTIPLY ? FloatLeaf::Multiply
                                                : FloatLeaf::Divide;
         break;
      case Opcode::FLOAT_NEGATE:
         in.kind = Instruction::Unary;
         in.op = FloatLeaf::Negate;
         break;
      case Opcode::JUMP_IF_FLOAT_ZERO:
      case Opcode::JUMP_IF_FLOAT_NONZERO:
         in.kind = Instruction::ZeroJump;
         in.op = op == Opcode::JUMP_IF_FLOAT_ZERO ? FloatLeaf::JumpIfZero : FloatLeaf::JumpUnlessZero;
         in.operand = code[at + 1];
         break;
      case Opcode::JUMP:
         in.kind = Instruction::Jump;
         in.op = FloatLeaf::Jump;
         in.operand = code[at + 1];
         break;
      case Opcode::FLOAT_TO_STRING:
         if (returnAt(next, &in.ret, &in.next))
         {
            in.kind = Instruction::Return;
            in.op = FloatLeaf::ReturnFloat;
         }
         break;
      case Opcode::LOAD_STRING_CONSTANT:
         if (code[at + 1] < functionTables.stringsSize && returnAt(next, &in.ret, &in.next))
         {
            in.kind = Instruction::Return;
            in.op = FloatLeaf::ReturnText;
            in.operand = code[at + 1];
         }
         break;
      case Opcode::RETURN:
         in.kind = Instruction::Return;
         in.op = FloatLeaf::ReturnNothing;
         in.ret = at;
         break;
      default:
         // A comparison only as a jump's condition: the integer it pushes is taken by the jump
         // at once.
         if ((following == Opcode::JUMP_IF_INT_ZERO || following == Opcode::JUMP_IF_INT_NONZERO) && next + 1 < end &&
             comparisonJump(op, following == Opcode::JUMP_IF_INT_ZERO, &in.op))
         {
            in.kind = Instruction::CompareJump;
            in.operand = code[next + 1];
            in.next = next + 2;
         }
         break;
      }
      return in;
   };

   FloatLeaf leaf;
   std::memset(&leaf, 0, sizeof(leaf));
   leaf.functionIp = ip;
   leaf.argumentCount = declared;
   constexpr U32 Unknown = ~0u;
   const U32 length = end - start;
   // Per instruction of the body: the step it starts, and the stack depth the jumps to it
   // bring (Unknown while none does).
   Vector<U32> stepAt, depthAt;
   stepAt.setSize(length);
   depthAt.setSize(length);
   for (U32 i = 0; i < length; i++)
      stepAt[i] = depthAt[i] = Unknown;

   // The registers the opcodes' float stack holds, and its depth (Unknown where no way
   // reaches: after a jump or a return, until a jump's target).
   U8 stack[FloatLeaf::MaxDepth];
   U32 depth = 0;
   const auto place = [](U32 at) { return U8(FloatLeaf::MaxArguments + FloatLeaf::MaxConstants + at); };
   bool fits = true;
   const auto emit = [&](const FloatLeaf::Step& step) {
      if (leaf.stepCount == FloatLeaf::MaxSteps)
         fits = false;
      else
         leaf.steps[leaf.stepCount++] = step;
   };
   // The values moved to their places, as a jump's target finds them.
   const auto settle = [&]() {
      for (U32 i = 0; i < depth; i++)
         if (stack[i] != place(i))
         {
            emit({FloatLeaf::Move, place(i), stack[i], 0, 0, 0});
            stack[i] = place(i);
         }
   };
   const auto jumpTo = [&](U32 target, U32 at) {
      if (target <= at || target >= end)
         return false;
      U32& there = depthAt[target - start];
      if (there != Unknown && there != depth)
         return false;
      there = depth;
      return true;
   };

   for (U32 at = start; at < end && fits;)
   {
      const Instruction in = decode(at);
      if (in.kind == Instruction::Unsupported)
         return nullptr;
      const U32 joined = depthAt[at - start];
      if (joined != Unknown)
      {
         if (depth != Unknown)
         {
            if (depth != joined)
               return nullptr;
            settle();
         }
         depth = joined;
         for (U32 i = 0; i < depth; i++)
            stack[i] = place(i);
      }
      stepAt[at - start] = leaf.stepCount;
      const U32 here = at;
      at = in.next;
      // What no way reaches is never run: it makes no steps.
      if (depth == Unknown)
         continue;
      switch (in.kind)
      {
      case Instruction::PushConstant:
      {
         if (depth == FloatLeaf::MaxDepth)
            return nullptr;
         const F64 value = functionTables.floats[in.operand];
         U32 index = 0;
         while (index < leaf.constantCount && std::memcmp(&leaf.constants[index], &value, sizeof(value)) != 0)
            index++;
         if (index == leaf.constantCount)
         {
            if (index == FloatLeaf::MaxConstants)
               return nullptr;
            leaf.constants[leaf.constantCount++] = value;
         }
         stack[depth++] = U8(FloatLeaf::MaxArguments + index);
         break;
      }
      case Instruction::PushArgument:
         if (depth == FloatLeaf::MaxDepth)
            return nullptr;
         stack[depth++] = in.argument;
         leaf.readArguments |= 1u << in.argument;
         break;
      case Instruction::Unary:
         if (depth < 1)
            return nullptr;
         emit({in.op, place(depth - 1), stack[depth - 1], 0, 0, 0});
         stack[depth - 1] = place(depth - 1);
         break;
      case Instruction::Binary:
         if (depth < 2)
            return nullptr;
         emit({in.op, place(depth - 2), stack[depth - 1], stack[depth - 2], 0, 0});
         depth--;
         stack[depth - 1] = place(depth - 1);
         break;
      case Instruction::CompareJump:
      case Instruction::ZeroJump:
      {
         const U32 pops = in.kind == Instruction::CompareJump ? 2 : 1;
         if (depth < pops)
            return nullptr;
         const U8 left = stack[depth - 1];
         const U8 right = pops == 2 ? stack[depth - 2] : 0;
         depth -= pops;
         // The places the settling writes lie below the compared values'.
         settle();
         if (!jumpTo(in.operand, here))
            return nullptr;
         emit({in.op, 0, left, right, in.operand, 0});
         break;
      }
      case Instruction::Jump:
         settle();
         if (!jumpTo(in.operand, here))
            return nullptr;
         emit({FloatLeaf::Jump, 0, 0, 0, in.operand, 0});
         depth = Unknown;
         break;
      case Instruction::Return:
         if (in.op == FloatLeaf::ReturnFloat && depth < 1)
            return nullptr;
         if (in.op == FloatLeaf::ReturnArgument)
            leaf.returnedArguments |= 1u << in.argument;
         emit({in.op, 0, in.op == FloatLeaf::ReturnFloat ? stack[depth - 1] : in.argument, 0, in.operand, in.ret});
         depth = Unknown;
         break;
      case Instruction::Unsupported: return nullptr;
      }
   }
   // The code must not run off the end of the body, and each jump's target begins a step.
   if (!fits || depth != Unknown)
      return nullptr;
   for (U32 i = 0; i < leaf.stepCount; i++)
   {
      FloatLeaf::Step& step = leaf.steps[i];
      if (!isJumpStep(step.op))
         continue;
      const U32 target = stepAt[step.operand - start];
      if (target == Unknown || target >= leaf.stepCount)
         return nullptr;
      step.operand = target;
   }
   FloatLeaf* const made = new FloatLeaf(leaf);
   floatLeaves.push_back(made);
   return made;
}

const FloatLeaf::Step* FloatLeaf::run(F64 r[MaxRegisters], F64* result) const
{
   for (U32 i = 0; i < constantCount; i++)
      r[MaxArguments + i] = constants[i];
   // Each step's code ends by jumping straight to the next one's, so that each has a jump of
   // its own to be foreseen by.
   static void* const kSteps[] = {&&Move, &&Add, &&Subtract, &&Multiply, &&Divide, &&Negate, &&Jump,
      &&JumpIfEqual, &&JumpIfGreater, &&JumpIfGreaterEqual, &&JumpIfLess, &&JumpIfLessEqual, &&JumpIfNotEqual,
      &&JumpUnlessEqual, &&JumpUnlessGreater, &&JumpUnlessGreaterEqual, &&JumpUnlessLess, &&JumpUnlessLessEqual,
      &&JumpUnlessNotEqual, &&JumpIfZero, &&JumpUnlessZero, &&ReturnFloat, &&Ends, &&Ends, &&Ends};
   static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == ReturnNothing + 1, "a label for every step");
   const Step* step = steps;
#define NEXT() goto* kSteps[step->op]
#define BINARY(op)                          \
   r[step->to] = r[step->a] op r[step->b];  \
   step++;                                  \
   NEXT();
#define COMPARE_JUMP(holds)                                   \
   {                                                         \
      const F64 left = r[step->a];                           \
      const F64 right = r[step->b];                          \
      step = (holds) ? steps + step->operand : step + 1;     \
      NEXT();                                                \
   }
   NEXT();
Move:
   r[step->to] = r[step->a];
   step++;
   NEXT();
Add: BINARY(+)
Subtract: BINARY(-)
Multiply: BINARY(*)
Divide: BINARY(/)
Negate:
   r[step->to] = -r[step->a];
   step++;
   NEXT();
Jump:
   step = steps + step->operand;
   NEXT();
JumpIfEqual: COMPARE_JUMP(left == right)
JumpIfGreater: COMPARE_JUMP(left > right)
JumpIfGreaterEqual: COMPARE_JUMP(left >= right)
JumpIfLess: COMPARE_JUMP(left < right)
JumpIfLessEqual: COMPARE_JUMP(left <= right)
JumpIfNotEqual: COMPARE_JUMP(left != right)
JumpUnlessEqual: COMPARE_JUMP(!(left == right))
JumpUnlessGreater: COMPARE_JUMP(!(left > right))
JumpUnlessGreaterEqual: COMPARE_JUMP(!(left >= right))
JumpUnlessLess: COMPARE_JUMP(!(left < right))
JumpUnlessLessEqual: COMPARE_JUMP(!(left <= right))
JumpUnlessNotEqual: COMPARE_JUMP(!(left != right))
JumpIfZero:
   step = r[step->a] == 0.0 ? steps + step->operand : step + 1;
   NEXT();
JumpUnlessZero:
   step = r[step->a] != 0.0 ? steps + step->operand : step + 1;
   NEXT();
ReturnFloat:
   *result = r[step->a];
Ends:
   return step;
#undef NEXT
#undef BINARY
#undef COMPARE_JUMP
}
