// A leaf function whose body only works out floats from its arguments and constants, and
// returns one such float, a constant text, an argument's text or nothing, compiled once to a
// few steps that run on the arguments' floats: no frame, no argument entries, no dispatch
// loop. Its results are the ones the body's opcodes give; CodeBlock::floatLeafOf tells such a
// body, and the dispatch loop's number calls and the engine's calls run it
// (CodeBlock::runFloatLeaf).
//
// The steps work on registers: the arguments' floats first, then the constants, then one
// register per place of the opcodes' float stack, which a step's result takes where the
// opcodes would leave it. A float pushed and taken at once by an operation is read where it
// lies. Where two ways meet (a jump and the code before its target), the stack's values are
// moved to their places first. Only forward jumps are taken, so every run ends.
#pragma once

#include "platform/types.h"

struct FloatLeaf
{
   enum
   {
      MaxSteps = 32,
      MaxDepth = 8,
      MaxArguments = 8,
      MaxConstants = 16,
      MaxRegisters = MaxArguments + MaxConstants + MaxDepth,
   };
   enum Op : U8
   {
      Move,   ///< to = a
      Add,    ///< to = a + b, a being the opcodes' left operand (the top of their stack)
      Subtract,
      Multiply,
      Divide,
      Negate, ///< to = -a
      Jump,
      // A comparison of a (left) with b (right), and the jump after it: taken where the
      // comparison holds (If) or fails (Unless).
      JumpIfEqual,
      JumpIfGreater,
      JumpIfGreaterEqual,
      JumpIfLess,
      JumpIfLessEqual,
      JumpIfNotEqual,
      JumpUnlessEqual,
      JumpUnlessGreater,
      JumpUnlessGreaterEqual,
      JumpUnlessLess,
      JumpUnlessLessEqual,
      JumpUnlessNotEqual,
      // A jump on a against zero.
      JumpIfZero,
      JumpUnlessZero,
      // The steps that end a run.
      ReturnFloat,    ///< a, as its text
      ReturnText,     ///< the function's constant text at operand
      ReturnArgument, ///< argument a's text, as its local reads as text
      ReturnNothing,  ///< the current text as the call left it (empty)
   };
   struct Step
   {
      Op op;
      U8 to, a, b;
      U32 operand; ///< a jump's step; ReturnText's offset in the function's strings
      U32 ip;      ///< the code position of a return, for an error at it
   };

   /// Runs the steps on registers whose first argumentCount hold the arguments' floats: the
   /// step that ends the run, with the float a ReturnFloat returns in result.
   const Step* run(F64 registers[MaxRegisters], F64* result) const;

   U32 functionIp;    ///< the function's declaration, for finding the steps again
   U32 argumentCount; ///< those the function declares
   U32 readArguments;     ///< a bit for each argument whose float a step reads
   U32 returnedArguments; ///< a bit for each argument a step returns
   U32 constantCount;
   U32 stepCount;
   F64 constants[MaxConstants];
   Step steps[MaxSteps];
};
