/*
 * Expands the shared opcode list into two tables indexed by opcode number, for names and operand
 * counts.
 */
#include "console/opcodes.h"

namespace Opcode
{
const char* getName(U32 op)
{
   static const char* const sNames[] = {
#define SCRIPT_OPCODE_NAME(name, operands) #name,
      SCRIPT_OPCODES(SCRIPT_OPCODE_NAME)
#undef SCRIPT_OPCODE_NAME
   };
   return op < Count ? sNames[op] : "INVALID";
}

S32 getOperandCount(U32 op)
{
   static const S8 sOperands[] = {
#define SCRIPT_OPCODE_OPERANDS(name, operands) operands,
      SCRIPT_OPCODES(SCRIPT_OPCODE_OPERANDS)
#undef SCRIPT_OPCODE_OPERANDS
   };
   // A number past the list gives 0, just as RETURN does, so 0 alone doesn't prove an opcode
   // valid.
   return op < Count ? sOperands[op] : 0;
}
} // namespace Opcode
