// Feeds arbitrary bytes to the compiled-file reader. Whatever it accepts must be safe to run:
// accepted code whose jumps all go forward is run with calls suppressed (so it ends). Each run
// starts with a long run of digits as the string stack's current text, as earlier scripts may
// leave it, so that code which reads a text it never set meets the worst of them at once.
#include "console/opcodes.h"
#include "console/stringStack.h"
#include "core/memStream.h"
#include "../consoleStart.h"
#include "console/codeBlock.h"
#include "console/floatLeaf.h"
#include <vector>

namespace
{
bool loopFree(const CodeBlock& block)
{
   for (U32 ip = 0; ip < block.codeSize;)
   {
      const U32 op = block.code[ip];
      S32 operands = Opcode::getOperandCount(op);
      if (op == Opcode::DECLARE_FUNCTION)
         operands = S32(Opcode::DeclareFunctionFixedOperands + block.code[ip + 6]);
      const bool jump = (op >= Opcode::JUMP_IF_FLOAT_ZERO && op <= Opcode::JUMP) || op == Opcode::NEW_OBJECT;
      const U32 target = op == Opcode::NEW_OBJECT ? block.code[ip + 3] : block.code[ip + 1];
      if (jump && target <= ip)
         return false;
      if (op == Opcode::DECLARE_FUNCTION && block.code[ip + 5] <= ip)
         return false;
      ip += 1 + U32(operands);
   }
   return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   gStringStack.setStringValue("1234567890123456789012345678901234567890123456789012345678901234");
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   CodeBlock* block = new CodeBlock;
   if (!block->read(StringTable->insert("fuzz/input.cs"), stream))
   {
      delete block;
      return 0;
   }
   // Every leaf declared gets its float steps made, if it has them, and run on arguments of
   // each sign: they must stay in the registers and end.
   for (U32 ip = 0; ip < block->codeSize;)
   {
      const U32 op = block->code[ip];
      if (op == Opcode::DECLARE_FUNCTION)
      {
         // A declaration's operands start after its opcode, where a function's offset is.
         const U32 function = ip + 1;
         if (block->code[function + 3] && block->hasPlainArguments(function) && block->isLeafFunction(function))
            if (const FloatLeaf* leaf = block->floatLeafOf(function))
            {
               F64 registers[FloatLeaf::MaxRegisters] = {};
               for (U32 i = 0; i < leaf->argumentCount; i++)
                  registers[i] = i % 2 ? -1.5 : 2.0;
               F64 result = 0;
               leaf->run(registers, &result);
            }
         ip += 1 + Opcode::DeclareFunctionFixedOperands + block->code[ip + 6];
         continue;
      }
      ip += 1 + U32(Opcode::getOperandCount(op));
   }
   if (loopFree(*block))
      block->exec(0, block->name, nullptr, 0, nullptr, true, nullptr, -1);
   else
      delete block;
   return 0;
}
