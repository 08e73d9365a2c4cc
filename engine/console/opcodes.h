// The instruction set of compiled script: one list, expanded by the code generator (which
// emits the words), the interpreter (which dispatches on them) and the disassembler of the
// tests. Every opcode and operand is one 32-bit code word; operands that name something
// (a variable, field, function, namespace or package) are 1-based indices into the code
// block's identifier table, 0 meaning none. The numbers are stored in compiled files, so the
// order of the list never changes.
#pragma once

#include "platform/types.h"

// X(name, operand count); -1 marks DECLARE_FUNCTION, whose length depends on its argument
// count (6 fixed operands, then one per argument).
#define SCRIPT_OPCODES(X)              \
   X(DECLARE_FUNCTION, -1)             \
   X(NEW_OBJECT, 3)                    \
   X(REGISTER_OBJECT, 1)               \
   X(FINISH_OBJECT, 1)                 \
   X(JUMP_IF_FLOAT_ZERO, 1)            \
   X(JUMP_IF_INT_ZERO, 1)              \
   X(JUMP_IF_FLOAT_NONZERO, 1)         \
   X(JUMP_IF_INT_NONZERO, 1)           \
   X(JUMP_IF_INT_ZERO_KEEP, 1)         \
   X(JUMP_IF_INT_NONZERO_KEEP, 1)      \
   X(JUMP, 1)                          \
   X(RETURN, 0)                        \
   X(FLOAT_EQUAL, 0)                   \
   X(FLOAT_GREATER, 0)                 \
   X(FLOAT_GREATER_EQUAL, 0)           \
   X(FLOAT_LESS, 0)                    \
   X(FLOAT_LESS_EQUAL, 0)              \
   X(FLOAT_NOT_EQUAL, 0)               \
   X(INT_XOR, 0)                       \
   X(INT_MODULO, 0)                    \
   X(INT_AND_BITS, 0)                  \
   X(INT_OR_BITS, 0)                   \
   X(INT_NOT, 0)                       \
   X(FLOAT_NOT, 0)                     \
   X(INT_COMPLEMENT, 0)                \
   X(INT_SHIFT_RIGHT, 0)               \
   X(INT_SHIFT_LEFT, 0)                \
   X(INT_LOGICAL_AND, 0)               \
   X(INT_LOGICAL_OR, 0)                \
   X(FLOAT_ADD, 0)                     \
   X(FLOAT_SUBTRACT, 0)                \
   X(FLOAT_MULTIPLY, 0)                \
   X(FLOAT_DIVIDE, 0)                  \
   X(FLOAT_NEGATE, 0)                  \
   X(SELECT_VARIABLE, 1)               \
   X(SELECT_OR_CREATE_VARIABLE, 1)     \
   X(SELECT_ARRAY_VARIABLE, 0)         \
   X(SELECT_OR_CREATE_ARRAY_VARIABLE, 0) \
   X(LOAD_VARIABLE_INT, 0)             \
   X(LOAD_VARIABLE_FLOAT, 0)           \
   X(LOAD_VARIABLE_STRING, 0)          \
   X(STORE_VARIABLE_INT, 0)            \
   X(STORE_VARIABLE_FLOAT, 0)          \
   X(STORE_VARIABLE_STRING, 0)         \
   X(SELECT_OBJECT, 0)                 \
   X(SELECT_NEW_OBJECT, 0)             \
   X(SELECT_FIELD, 1)                  \
   X(SELECT_FIELD_INDEX, 0)            \
   X(LOAD_FIELD_INT, 0)                \
   X(LOAD_FIELD_FLOAT, 0)              \
   X(LOAD_FIELD_STRING, 0)             \
   X(STORE_FIELD_INT, 0)               \
   X(STORE_FIELD_FLOAT, 0)             \
   X(STORE_FIELD_STRING, 0)            \
   X(STRING_TO_INT, 0)                 \
   X(STRING_TO_FLOAT, 0)               \
   X(STRING_TO_NONE, 0)                \
   X(FLOAT_TO_INT, 0)                  \
   X(FLOAT_TO_STRING, 0)               \
   X(FLOAT_TO_NONE, 0)                 \
   X(INT_TO_FLOAT, 0)                  \
   X(INT_TO_STRING, 0)                 \
   X(INT_TO_NONE, 0)                   \
   X(LOAD_INT_CONSTANT, 1)             \
   X(LOAD_FLOAT_CONSTANT, 1)           \
   X(LOAD_TAGGED_STRING, 1)            \
   X(LOAD_STRING_CONSTANT, 1)          \
   X(LOAD_IDENTIFIER, 1)               \
   X(CALL_UNRESOLVED, 3)               \
   X(CALL, 3)                          \
   X(STRING_PUSH, 0)                   \
   X(STRING_PUSH_WITH_CHAR, 1)         \
   X(STRING_PUSH_WITH_UNDERSCORE, 0)   \
   X(STRING_PUSH_WITH_NUL, 0)          \
   X(STRING_JOIN, 0)                   \
   X(STRING_DROP, 0)                   \
   X(STRING_COMPARE, 0)                \
   X(ARGUMENT_PUSH, 0)                 \
   X(ARGUMENT_FRAME, 0)                \
   X(BREAKPOINT, 0)                    \
   X(INVALID, 0)

namespace Opcode
{
enum Type : U32
{
#define SCRIPT_OPCODE_ENUM(name, operands) name,
   SCRIPT_OPCODES(SCRIPT_OPCODE_ENUM)
#undef SCRIPT_OPCODE_ENUM
   Count
};
static_assert(INVALID == 80 && RETURN == 11 && LOAD_INT_CONSTANT == 63 && ARGUMENT_FRAME == 78,
              "opcode numbers are stored in compiled files");

/// Fixed operands of DECLARE_FUNCTION before the argument names.
const U32 DeclareFunctionFixedOperands = 6;

/// True for the jumps, whose one operand is the word they go to.
inline bool isJump(U32 op)
{
   return op >= JUMP_IF_FLOAT_ZERO && op <= JUMP;
}
static_assert(JUMP_IF_FLOAT_ZERO == 4 && JUMP == 10, "the jumps are the opcodes from 4 to 10");

/// The opcode's name ("INVALID" for any number past the list).
const char* getName(U32 op);
/// Operand words that follow the opcode; -1 for DECLARE_FUNCTION (see above).
S32 getOperandCount(U32 op);
} // namespace Opcode
