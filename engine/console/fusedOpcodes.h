// Fused instructions: short sequences of opcodes that the compiler emits over and over (a local
// loaded, a local stored and dropped, a loop counter stepped), which the interpreter runs as one
// instruction. They live only in a block's decoded copy of its code words (CodeBlock::decoded),
// never in the code words themselves or in compiled files. A fused instruction replaces the
// first opcode of its sequence there and leaves the rest as it was (but for CALL_WITH_NUMBERS,
// whose first argument's opcode holds its site, and which no jump reaches there), so a jump
// into the middle of a sequence, and a run that finds its variable not cached yet, run the
// opcodes one by one; so does a store of one local, or of a float, into a field of the object
// a local names whose object site misses (CodeBlock::ObjectSite), and a call with its result's
// conversion or store when the call is not a plain one to a script function. A call's opcode may say
// either way whether its site was resolved: both forms match a sequence's CALL_UNRESOLVED,
// which matches function calls only; of method calls only a CALL_WITH_NUMBERS fuses, and a
// parent call never does.
#pragma once

#include "console/opcodes.h"

// X(name, the opcodes of the sequence, first to last).
#define SCRIPT_FUSED_OPCODES(X)                                                                         \
   X(LOCAL_FLOAT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT)                                                 \
   X(LOCAL_INT, SELECT_VARIABLE, LOAD_VARIABLE_INT)                                                     \
   X(LOCAL_STRING, SELECT_VARIABLE, LOAD_VARIABLE_STRING)                                               \
   X(OBJECT_FROM_LOCAL, SELECT_VARIABLE, LOAD_VARIABLE_STRING, SELECT_OBJECT)                           \
   X(LOAD_FIELD_STRING_NAMED, SELECT_FIELD, LOAD_FIELD_STRING)                                          \
   X(LOAD_FIELD_FLOAT_NAMED, SELECT_FIELD, LOAD_FIELD_FLOAT)                                            \
   X(STORE_FIELD_NAMED, SELECT_FIELD, STRING_DROP, STORE_FIELD_STRING, STRING_TO_NONE)                  \
   X(FIELD_OF_LOCAL_STRING, SELECT_VARIABLE, LOAD_VARIABLE_STRING, SELECT_OBJECT, SELECT_FIELD,         \
     LOAD_FIELD_STRING)                                                                                 \
   X(FIELD_OF_LOCAL_INTO_LOCAL, SELECT_VARIABLE, LOAD_VARIABLE_STRING, SELECT_OBJECT, SELECT_FIELD,     \
     LOAD_FIELD_STRING, SELECT_OR_CREATE_VARIABLE, STORE_VARIABLE_STRING, STRING_TO_NONE)               \
   X(FIELD_OF_LOCAL_FLOAT, SELECT_VARIABLE, LOAD_VARIABLE_STRING, SELECT_OBJECT, SELECT_FIELD,          \
     LOAD_FIELD_FLOAT)                                                                                  \
   X(STORE_FIELD_OF_LOCAL, SELECT_VARIABLE, LOAD_VARIABLE_STRING, SELECT_OBJECT, SELECT_FIELD,          \
     STRING_DROP, STORE_FIELD_STRING, STRING_TO_NONE)                                                   \
   X(STORE_LOCAL_IN_FIELD_OF_LOCAL, SELECT_VARIABLE, LOAD_VARIABLE_STRING, STRING_PUSH, SELECT_VARIABLE, \
     LOAD_VARIABLE_STRING, SELECT_OBJECT, SELECT_FIELD, STRING_DROP, STORE_FIELD_STRING, STRING_TO_NONE)  \
   X(STORE_FLOAT_IN_FIELD_OF_LOCAL, FLOAT_TO_STRING, STRING_PUSH, SELECT_VARIABLE, LOAD_VARIABLE_STRING, \
     SELECT_OBJECT, SELECT_FIELD, STRING_DROP, STORE_FIELD_STRING, STRING_TO_NONE)                     \
   X(STORE_LOCAL_INT, SELECT_OR_CREATE_VARIABLE, STORE_VARIABLE_INT, INT_TO_NONE)                       \
   X(STORE_LOCAL_FLOAT, SELECT_OR_CREATE_VARIABLE, STORE_VARIABLE_FLOAT, FLOAT_TO_NONE)                 \
   X(STORE_LOCAL_STRING, SELECT_OR_CREATE_VARIABLE, STORE_VARIABLE_STRING, STRING_TO_NONE)              \
   X(CONSTANT_AND_LOCAL_FLOAT, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT)               \
   X(LOCAL_PLUS_CONSTANT, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_ADD)          \
   X(LOCAL_MINUS_CONSTANT, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_SUBTRACT)    \
   X(LOCAL_TIMES_CONSTANT, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_MULTIPLY)    \
   X(LOCAL_OVER_CONSTANT, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_DIVIDE)      \
   X(UNLESS_LOCAL_BELOW_CONSTANT_JUMP, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT,        \
     FLOAT_LESS, JUMP_IF_INT_ZERO)                                                                      \
   X(IF_LOCAL_BELOW_CONSTANT_JUMP, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT,           \
     FLOAT_LESS, JUMP_IF_INT_NONZERO)                                                                   \
   X(LOCAL_ARGUMENT, SELECT_VARIABLE, LOAD_VARIABLE_STRING, ARGUMENT_PUSH)                              \
   X(LOCAL_PLUS_CONSTANT_ARGUMENT, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_ADD,  \
     FLOAT_TO_STRING, ARGUMENT_PUSH)                                                                    \
   X(LOCAL_MINUS_CONSTANT_ARGUMENT, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT,          \
     FLOAT_SUBTRACT, FLOAT_TO_STRING, ARGUMENT_PUSH)                                                    \
   X(FLOAT_ARGUMENT, FLOAT_TO_STRING, ARGUMENT_PUSH)                                                    \
   X(CONSTANT_ARGUMENT, LOAD_STRING_CONSTANT, ARGUMENT_PUSH)                                            \
   X(RETURN_FLOAT, FLOAT_TO_STRING, RETURN)                                                             \
   X(CALL_WITH_LOCAL, ARGUMENT_FRAME, SELECT_VARIABLE, LOAD_VARIABLE_STRING, ARGUMENT_PUSH, CALL_UNRESOLVED) \
   X(CALL_WITH_LOCAL_PLUS_CONSTANT, ARGUMENT_FRAME, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, \
     FLOAT_ADD, FLOAT_TO_STRING, ARGUMENT_PUSH, CALL_UNRESOLVED)                                         \
   X(CALL_WITH_LOCAL_MINUS_CONSTANT, ARGUMENT_FRAME, LOAD_FLOAT_CONSTANT, SELECT_VARIABLE,              \
     LOAD_VARIABLE_FLOAT, FLOAT_SUBTRACT, FLOAT_TO_STRING, ARGUMENT_PUSH, CALL_UNRESOLVED)               \
   X(CALL_TO_FLOAT, CALL_UNRESOLVED, STRING_TO_FLOAT)                                                   \
   X(CALL_STORED_IN_LOCAL, CALL_UNRESOLVED, SELECT_OR_CREATE_VARIABLE, STORE_VARIABLE_STRING,           \
     STRING_TO_NONE)                                                                                    \
   X(RETURN_LOCAL, SELECT_VARIABLE, LOAD_VARIABLE_STRING, RETURN)                                       \
   X(STEP_LOCAL_FLOAT, LOAD_FLOAT_CONSTANT, SELECT_OR_CREATE_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_ADD,   \
     STORE_VARIABLE_FLOAT, FLOAT_TO_NONE)                                                               \
   X(STEP_LOCAL_AND_LOOP_BELOW_CONSTANT, LOAD_FLOAT_CONSTANT, SELECT_OR_CREATE_VARIABLE,               \
     LOAD_VARIABLE_FLOAT, FLOAT_ADD, STORE_VARIABLE_FLOAT, FLOAT_TO_NONE, LOAD_FLOAT_CONSTANT,          \
     SELECT_VARIABLE, LOAD_VARIABLE_FLOAT, FLOAT_LESS, JUMP_IF_INT_NONZERO)                             \
   X(ELEMENT_OF_LOCAL, LOAD_IDENTIFIER, STRING_PUSH, SELECT_VARIABLE, LOAD_VARIABLE_STRING, STRING_JOIN, \
     SELECT_ARRAY_VARIABLE)                                                                             \
   X(ELEMENT_OF_LOCAL_CREATE, LOAD_IDENTIFIER, STRING_PUSH, SELECT_VARIABLE, LOAD_VARIABLE_STRING,      \
     STRING_JOIN, SELECT_OR_CREATE_ARRAY_VARIABLE)                                                      \
   X(COPY_LOCAL, SELECT_VARIABLE, LOAD_VARIABLE_STRING, SELECT_OR_CREATE_VARIABLE, STORE_VARIABLE_STRING, \
     STRING_TO_NONE)                                                                                    \
   X(NUMBER_ELEMENT, FLOAT_TO_STRING, STRING_JOIN, SELECT_ARRAY_VARIABLE)                               \
   X(NUMBER_ELEMENT_CREATE, FLOAT_TO_STRING, STRING_JOIN, SELECT_OR_CREATE_ARRAY_VARIABLE)              \
   X(INTEGER_ELEMENT, INT_TO_STRING, STRING_JOIN, SELECT_ARRAY_VARIABLE)                                \
   X(INTEGER_ELEMENT_CREATE, INT_TO_STRING, STRING_JOIN, SELECT_OR_CREATE_ARRAY_VARIABLE)              \
   X(STORE_IN_ELEMENT_OF_LOCAL, LOAD_VARIABLE_STRING, STRING_PUSH, LOAD_IDENTIFIER, STRING_PUSH,       \
     SELECT_VARIABLE, LOAD_VARIABLE_STRING, STRING_JOIN, SELECT_OR_CREATE_ARRAY_VARIABLE, STRING_DROP,  \
     STORE_VARIABLE_STRING, STRING_TO_NONE)                                                             \
   X(STORE_LOCAL_IN_ELEMENT_OF_LOCAL, SELECT_VARIABLE, LOAD_VARIABLE_STRING, STRING_PUSH,              \
     LOAD_IDENTIFIER, STRING_PUSH, SELECT_VARIABLE, LOAD_VARIABLE_STRING, STRING_JOIN,                  \
     SELECT_OR_CREATE_ARRAY_VARIABLE, STRING_DROP, STORE_VARIABLE_STRING, STRING_TO_NONE)

namespace FusedOpcode
{
enum Type : U32
{
   First = Opcode::Count,
   Before = First - 1,
#define SCRIPT_FUSED_ENUM(name, ...) name,
   SCRIPT_FUSED_OPCODES(SCRIPT_FUSED_ENUM)
#undef SCRIPT_FUSED_ENUM
   /// A function call of at most StringStack::MaxArgs arguments, each of them the sequence of
   /// LOCAL_ARGUMENT, CONSTANT_ARGUMENT, LOCAL_PLUS_CONSTANT_ARGUMENT or
   /// LOCAL_MINUS_CONSTANT_ARGUMENT: ARGUMENT_FRAME, the arguments, CALL_UNRESOLVED, where no
   /// listed sequence starts; or a method call of one or more such arguments, the first its
   /// object. Its length varies, so it has no entry in the list.
   CALL_WITH_NUMBERS,
   /// A CALL_WITH_NUMBERS that is a method call, or has a constant argument that is a float's
   /// "%g" text (CodeBlock::NumberArgument::FloatConstant): made by its own procedure, which
   /// takes floats and method calls.
   CALL_WITH_NUMBERS_EXTENDED,
   /// A CALL_WITH_NUMBERS_EXTENDED that reads a set member's field as a value,
   /// %set.getObject(%i).field: the method call getObject of two locals (the object, then the
   /// index), SELECT_OBJECT, SELECT_FIELD and LOAD_FIELD_FLOAT or LOAD_FIELD_STRING. The call's
   /// site is the number call's, which runs whenever the member is not selected straight from
   /// the set (CodeBlock::selectSetMember).
   SET_MEMBER_FIELD_FLOAT,
   SET_MEMBER_FIELD_STRING,
   /// A CALL_WITH_NUMBERS_EXTENDED of a set's count read as a number, %set.getCount() (a
   /// loop's bound): the method call getCount of one local, the object, then STRING_TO_FLOAT;
   /// the number call runs whenever the count is not taken straight from the set
   /// (CodeBlock::selectSetCount).
   SET_COUNT_FLOAT,
   /// A function call whose one argument is the result of a function call that fuses as
   /// CALL_WITH_NUMBERS or CALL_WITH_NUMBERS_EXTENDED (the next instruction start): ARGUMENT_FRAME,
   /// the inner call, ARGUMENT_PUSH, CALL_UNRESOLVED. A number result goes to the outer call as
   /// a number argument, without the outer call's argument frame.
   CALL_WITH_NESTED_CALL,
   /// An element of a global array indexed by one part or two joined with "_", where no
   /// listed sequence starts: LOAD_IDENTIFIER, STRING_PUSH, the parts (a local's text, a
   /// local's float with a constant as LOCAL_PLUS_CONSTANT and its kin make it, then
   /// FLOAT_TO_STRING, or LOAD_STRING_CONSTANT), STRING_PUSH_WITH_UNDERSCORE between two and
   /// STRING_JOIN after the second, STRING_JOIN, SELECT_ARRAY_VARIABLE or
   /// SELECT_OR_CREATE_ARRAY_VARIABLE (CodeBlock::ElementSite).
   ELEMENT_OF_PARTS,
   End
};
} // namespace FusedOpcode
