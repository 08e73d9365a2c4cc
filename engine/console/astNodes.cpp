// Code generation of every node: the size pass (precompile) and the emit pass (compile).
// Each pair must agree word for word; jump operands are absolute code positions.
#include "console/ast.h"
#include "console/compiler.h"
#include "console/console.h"
#include "console/opcodes.h"
#include "platform/platform.h"
#include <cstdlib>

using namespace Compiler;

namespace
{
// Any mismatch costs one word, including a request for TypeReqNone, so a discarded result still
// gets a conversion opcode. The test must stay the same as in emitConversion.
U32 conversionSize(TypeReq produced, TypeReq requested)
{
   return produced != requested ? 1 : 0;
}

U32 emitConversion(U32* codeStream, U32 ip, TypeReq produced, TypeReq requested)
{
   if (produced != requested)
      codeStream[ip++] = conversionOp(produced, requested);
   return ip;
}

// The emit pass hands over the position of the operand word along with the name. Each name emitted
// here is first announced with precompileIdent in the size pass of its node.
U32 emitIdent(U32* codeStream, U32 ip, StringTableEntry name)
{
   codeStream[ip] = compileIdent(name, ip);
   return ip + 1;
}

/// A float truncated toward zero through a 64-bit integer, kept to its low 32 bits; NaN gives
/// 0 and values beyond the 64-bit range saturate.
U32 truncateToWord(F64 value)
{
   // NaN is the only value unequal to itself, and converting it to an integer would be undefined.
   if (value != value)
      return 0;
   // The literal rounds to 2 to the power 63, the first value that no longer fits. The saturated
   // integer has all low bits set, so the result is 0xFFFFFFFF.
   if (value >= 9223372036854775807.0)
      return U32(U64(S64(0x7FFFFFFFFFFFFFFFll)));
   // The smallest 64-bit integer has a low word of 0, so saturation gives 0 here.
   if (value <= -9223372036854775808.0)
      return 0;
   // Going through 64 bits keeps negative and large values defined: -1.5 becomes -1 and then
   // 0xFFFFFFFF, and 4294967301 becomes 5.
   return U32(U64(S64(value)));
}

/// The number a text stands for in a numeric context; warns (once, in the size pass) when a
/// text that is neither a number nor "true" or "false" silently becomes 0.
F64 textNumber(const StmtNode& node, const char* text)
{
   // strtod reads the longest numeric start of the text, so "3 apples" counts as 3.
   const F64 value = std::strtod(text, nullptr);
   if (value != 0)
      return value;
   if (Platform::stricmp(text, "true") == 0)
      return 1;
   if (Platform::stricmp(text, "false") != 0 && node.dbgFileName)
      Con::warnf("%s (%d): string always evaluates to 0.", node.dbgFileName, node.dbgLineNumber);
   return 0;
}

/// Size pass of a constant requested as a number: a float request takes a float table slot.
U32 precompileNumber(TypeReq type, F64 value, U32& index)
{
   // An integer request leaves index alone, because the value itself is written into the code;
   // both forms take an opcode and one operand.
   if (type == TypeReqFloat)
      index = getCurrentFloatTable().add(value);
   return 2;
}

/// Loads a number computed at compile time as the requested type (not string).
U32 emitNumber(U32* codeStream, U32 ip, TypeReq type, F64 value, U32 floatIndex)
{
   if (type == TypeReqUInt)
   {
      codeStream[ip++] = Opcode::LOAD_INT_CONSTANT;
      codeStream[ip++] = truncateToWord(value);
   }
   else
   {
      codeStream[ip++] = Opcode::LOAD_FLOAT_CONSTANT;
      codeStream[ip++] = floatIndex;
   }
   return ip;
}

/// Loads a constant kept as a string table entry (stringOp with its offset) or as a number.
U32 emitConstant(U32* codeStream, U32 ip, TypeReq type, U32 stringOp, F64 value, U32 index)
{
   // Matches the size of 0 that the constant nodes report when nothing is requested.
   if (type == TypeReqNone)
      return ip;
   if (type != TypeReqString)
      return emitNumber(codeStream, ip, type, value, index);
   codeStream[ip++] = stringOp;
   codeStream[ip++] = index;
   return ip;
}

/// The opcode and operand type of an arithmetic assignment operator.
void getAssignOpTypeOp(S32 op, TypeReq& type, U32& operand)
{
   switch (op)
   {
   case '+': type = TypeReqFloat; operand = Opcode::FLOAT_ADD; break;
   case '-': type = TypeReqFloat; operand = Opcode::FLOAT_SUBTRACT; break;
   case '*': type = TypeReqFloat; operand = Opcode::FLOAT_MULTIPLY; break;
   case '/': type = TypeReqFloat; operand = Opcode::FLOAT_DIVIDE; break;
   case '%': type = TypeReqUInt; operand = Opcode::INT_MODULO; break;
   case '&': type = TypeReqUInt; operand = Opcode::INT_AND_BITS; break;
   case '|': type = TypeReqUInt; operand = Opcode::INT_OR_BITS; break;
   case '^': type = TypeReqUInt; operand = Opcode::INT_XOR; break;
   case opSHL: type = TypeReqUInt; operand = Opcode::INT_SHIFT_LEFT; break;
   // Anything not listed is taken for a right shift, so a new operator needs its own case here.
   default: type = TypeReqUInt; operand = Opcode::INT_SHIFT_RIGHT; break;
   }
}

/// Test type of if, loops and the conditional: integer when the test prefers it, else float.
TypeReq testType(ExprNode* test)
{
   // A variable states no preference, so if (%x) tests it as a float, and a value of 0.5 counts as
   // true instead of being cut to 0.
   return test->getPreferredType() == TypeReqUInt ? TypeReqUInt : TypeReqFloat;
}

// The varName itself is not announced here; the callers do that with precompileIdent before the
// emit pass needs it.
U32 precompileArrayName(ExprNode* arrayIndex)
{
   // LOAD_IDENTIFIER name, STRING_PUSH, index, STRING_JOIN, SELECT_*_ARRAY_VARIABLE
   return 5 + arrayIndex->precompile(TypeReqString);
}

U32 compileArrayName(U32* codeStream, U32 ip, StringTableEntry varName, ExprNode* arrayIndex, U32 selectOp)
{
   codeStream[ip++] = Opcode::LOAD_IDENTIFIER;
   ip = emitIdent(codeStream, ip, varName);
   codeStream[ip++] = Opcode::STRING_PUSH;
   // The base name is pushed first because evaluating the index replaces the current string;
   // STRING_JOIN then puts the two together for the selection.
   ip = arrayIndex->compile(codeStream, ip, TypeReqString);
   codeStream[ip++] = Opcode::STRING_JOIN;
   codeStream[ip++] = selectOp;
   return ip;
}

/// Size of a variable selection by name (2) or by built array name.
U32 precompileVariableSelect(ExprNode* arrayIndex)
{
   // The results stand for the words compileVariableSelect writes: an opcode and a name, or the
   // five words of the array form plus the index. Create or not makes no difference to the size.
   return arrayIndex ? precompileArrayName(arrayIndex) : 2;
}

/// Selects the variable varName, or varName joined with the index (an array element); create
/// selects the forms that make a missing variable.
U32 compileVariableSelect(U32* codeStream, U32 ip, StringTableEntry varName, ExprNode* arrayIndex, bool create)
{
   if (arrayIndex)
      return compileArrayName(codeStream, ip, varName, arrayIndex,
                              create ? Opcode::SELECT_OR_CREATE_ARRAY_VARIABLE : Opcode::SELECT_ARRAY_VARIABLE);
   codeStream[ip++] = create ? Opcode::SELECT_OR_CREATE_VARIABLE : Opcode::SELECT_VARIABLE;
   return emitIdent(codeStream, ip, varName);
}

/// The integer, float or string form of a load or store; any other request takes the string form.
U32 typedOpcode(TypeReq type, U32 intOp, U32 floatOp, U32 stringOp)
{
   return type == TypeReqUInt ? intOp : type == TypeReqFloat ? floatOp : stringOp;
}

/// The type an arithmetic assignment operator works in.
TypeReq assignOpType(S32 op)
{
   // Only the type is wanted here; the opcode is computed and dropped so that one table serves
   // both uses.
   TypeReq type;
   U32 opcode;
   getAssignOpTypeOp(op, type, opcode);
   return type;
}

/// A joined string turns into a number only when a number is requested.
U32 joinResultSize(TypeReq type)
{
   // Unlike conversionSize, this gives 0 for TypeReqNone: a joined string nobody uses is left
   // without a conversion word.
   return type == TypeReqUInt || type == TypeReqFloat ? 1 : 0;
}

/// The right side of a string join, once the left side has been pushed, then the join and the
/// conversion the request needs.
U32 compileJoinRight(U32* codeStream, U32 ip, ExprNode* right, TypeReq type)
{
   ip = right->compile(codeStream, ip, TypeReqString);
   codeStream[ip++] = Opcode::STRING_JOIN;
   if (type == TypeReqUInt)
      codeStream[ip++] = Opcode::STRING_TO_INT;
   else if (type == TypeReqFloat)
      codeStream[ip++] = Opcode::STRING_TO_FLOAT;
   return ip;
}

// Each argument costs its string form plus one ARGUMENT_PUSH. For two integer constants that is (2
// + 1) + (2 + 1) = 6 words.
U32 precompileArgs(ExprNode* args)
{
   U32 size = 0;
   for (StmtNode* walk = args; walk; walk = walk->next)
      size += static_cast<ExprNode*>(walk)->precompile(TypeReqString) + 1;
   return size;
}

U32 compileArgs(U32* codeStream, U32 ip, ExprNode* args)
{
   for (StmtNode* walk = args; walk; walk = walk->next)
   {
      ip = static_cast<ExprNode*>(walk)->compile(codeStream, ip, TypeReqString);
      codeStream[ip++] = Opcode::ARGUMENT_PUSH;
   }
   return ip;
}
} // namespace

//------------------------------------------------------------------------------------------
// Statements

void StmtNode::addBreakCount()
{
   Compiler::addBreakCount();
}

// Each call here in the emit pass answers one addBreakCount in the size pass; a statement that
// made only one of the two calls would throw the counts off.
void StmtNode::addBreakLine(U32 ip)
{
   Compiler::addBreakLine(dbgLineNumber, ip);
}

const char* StmtNode::getFileForMessages() const
{
   return dbgFileName ? dbgFileName : "<input>";
}

namespace
{
/// break and continue: a JUMP inside a loop; outside one a warning and no code.
U32 precompileLoopJump(StmtNode& node, U32 loopCount, const char* keyword)
{
   if (loopCount)
   {
      // Counted only when code will be emitted, because compileLoopJump records a line only in
      // that case.
      node.addBreakCount();
      return 2;
   }
   Con::warnf("%s (%d): %s outside of loop... ignoring.", node.getFileForMessages(), node.dbgLineNumber, keyword);
   return 0;
}

U32 compileLoopJump(StmtNode& node, U32* codeStream, U32 ip, U32 target)
{
   // Zero means "outside a loop". It cannot be a real target: the jump itself puts at least two
   // words into the loop body, so the continue and break positions both lie beyond the start of
   // the code.
   if (target)
   {
      node.addBreakLine(ip);
      codeStream[ip++] = Opcode::JUMP;
      codeStream[ip++] = target;
   }
   return ip;
}
} // namespace

U32 BreakStmtNode::precompileStmt(U32 loopCount)
{
   return precompileLoopJump(*this, loopCount, "break");
}

U32 BreakStmtNode::compileStmt(U32* codeStream, U32 ip, U32, U32 breakPoint)
{
   return compileLoopJump(*this, codeStream, ip, breakPoint);
}

U32 ContinueStmtNode::precompileStmt(U32 loopCount)
{
   return precompileLoopJump(*this, loopCount, "continue");
}

U32 ContinueStmtNode::compileStmt(U32* codeStream, U32 ip, U32 continuePoint, U32)
{
   return compileLoopJump(*this, codeStream, ip, continuePoint);
}

// An expression used as a statement requests TypeReqNone, which lets constants and plain variable
// reads vanish entirely, while assignments and calls still produce code.
U32 ExprNode::precompileStmt(U32)
{
   addBreakCount();
   return precompile(TypeReqNone);
}

U32 ExprNode::compileStmt(U32* codeStream, U32 ip, U32, U32)
{
   addBreakLine(ip);
   return compile(codeStream, ip, TypeReqNone);
}

U32 ReturnStmtNode::precompileStmt(U32)
{
   addBreakCount();
   // The value is returned as a string whatever its own type; the extra word is RETURN.
   return (expr ? expr->precompile(TypeReqString) : 0) + 1;
}

U32 ReturnStmtNode::compileStmt(U32* codeStream, U32 ip, U32, U32)
{
   addBreakLine(ip);
   if (expr)
      ip = expr->compile(codeStream, ip, TypeReqString);
   codeStream[ip++] = Opcode::RETURN;
   return ip;
}

U32 IfStmtNode::precompileStmt(U32 loopCount)
{
   addBreakCount();
   // The choice is stored because the emit pass must request the same type and pick the matching
   // jump.
   integer = testType(testExpr) == TypeReqUInt;
   const U32 exprSize = testExpr->precompile(integer ? TypeReqUInt : TypeReqFloat);
   const U32 ifSize = precompileBlock(ifBlock, loopCount);
   if (elseBlock)
   {
      // The 4 covers the conditional jump and the JUMP over the else block, two words each. With a
      // test of 3 words, an if block of 5 and an else block of 4, the else starts at 12 and the
      // end lies at 16.
      elseOffset = exprSize + ifSize + 4;
      endifOffset = elseOffset + precompileBlock(elseBlock, loopCount);
   }
   else
      endifOffset = exprSize + 2 + ifSize;
   // Without an else the same sizes give 3 + 2 + 5 = 10. The end offset doubles as the size of the
   // whole statement.
   return endifOffset;
}

U32 IfStmtNode::compileStmt(U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint)
{
   // The stored offsets count from here; adding start turns them into positions in the stream.
   const U32 start = ip;
   addBreakLine(ip);
   ip = testExpr->compile(codeStream, ip, integer ? TypeReqUInt : TypeReqFloat);
   codeStream[ip++] = integer ? Opcode::JUMP_IF_INT_ZERO : Opcode::JUMP_IF_FLOAT_ZERO;
   if (elseBlock)
   {
      // The test jumps when it is zero, so its target is the else block, just past the JUMP that
      // ends the if block.
      codeStream[ip++] = start + elseOffset;
      // An if is no loop, so the targets of the enclosing loop pass through unchanged to both
      // blocks.
      ip = compileBlock(ifBlock, codeStream, ip, continuePoint, breakPoint);
      codeStream[ip++] = Opcode::JUMP;
      codeStream[ip++] = start + endifOffset;
      ip = compileBlock(elseBlock, codeStream, ip, continuePoint, breakPoint);
   }
   else
   {
      codeStream[ip++] = start + endifOffset;
      ip = compileBlock(ifBlock, codeStream, ip, continuePoint, breakPoint);
   }
   return ip;
}

U32 LoopStmtNode::precompileStmt(U32 loopCount)
{
   addBreakCount();
   integer = testType(testExpr) == TypeReqUInt;
   const U32 initSize = initExpr ? initExpr->precompile(TypeReqNone) : 0;
   // Sized once but emitted twice in a for or while loop, so emitting the test a second time must
   // give the same number of words.
   const U32 testSize = testExpr->precompile(integer ? TypeReqUInt : TypeReqFloat);
   // The raised count is what allows break and continue in the body; the loop's own expressions
   // cannot hold statements.
   const U32 blockSize = precompileBlock(loopBlock, loopCount + 1);
   const U32 endLoopSize = endLoopExpr ? endLoopExpr->precompile(TypeReqNone) : 0;

   // A do loop enters the body directly, while the other form has a first test and its two-word
   // jump ahead of it.
   loopBlockStartOffset = isDoLoop ? initSize : initSize + testSize + 2;
   continueOffset = loopBlockStartOffset + blockSize;
   // With init 4, test 6, body 10 and end expression 5, the body starts at 12, continue goes to 22
   // and break to 22 + 5 + 6 + 2 = 35. A do loop without init or end expression gives 0, 10 and
   // 18.
   breakOffset = continueOffset + endLoopSize + testSize + 2;
   return breakOffset;
}

U32 LoopStmtNode::compileStmt(U32* codeStream, U32 ip, U32, U32)
{
   const U32 start = ip;
   const TypeReq type = integer ? TypeReqUInt : TypeReqFloat;
   addBreakLine(ip);
   if (initExpr)
      ip = initExpr->compile(codeStream, ip, TypeReqNone);
   if (!isDoLoop)
   {
      // This first test lets a loop whose condition fails at once skip its body; later rounds use
      // the test at the bottom, which saves a jump back to the top on each round.
      ip = testExpr->compile(codeStream, ip, type);
      codeStream[ip++] = integer ? Opcode::JUMP_IF_INT_ZERO : Opcode::JUMP_IF_FLOAT_ZERO;
      codeStream[ip++] = start + breakOffset;
   }
   // New targets replace those of any outer loop. Continue lands on the end expression, so a for
   // loop still steps its counter before the next test.
   ip = compileBlock(loopBlock, codeStream, ip, start + continueOffset, start + breakOffset);
   if (endLoopExpr)
      ip = endLoopExpr->compile(codeStream, ip, TypeReqNone);
   ip = testExpr->compile(codeStream, ip, type);
   codeStream[ip++] = integer ? Opcode::JUMP_IF_INT_NONZERO : Opcode::JUMP_IF_FLOAT_NONZERO;
   codeStream[ip++] = start + loopBlockStartOffset;
   return ip;
}

U32 FunctionDeclStmtNode::precompileStmt(U32)
{
   // Constants met in the body go to the function's tables. The switch must be undone before
   // returning, or the code after the function would enter its constants there too.
   setCurrentTablesToFunction(true);
   precompileIdent(fnName);
   precompileIdent(nameSpace);
   precompileIdent(package);
   for (StmtNode* walk = args; walk; walk = walk->next)
      precompileIdent(static_cast<VarNode*>(walk)->varName);
   // A loop count of 0 starts the body afresh, so a break in it does not reach a loop that
   // surrounds the declaration.
   const U32 subSize = precompileBlock(stmts, 0);
   // Stands for the line record that compileStmt makes at the closing RETURN.
   addBreakCount();
   setCurrentTablesToFunction(false);
   // Seven words come before the argument names: opcode, three names, body flag, end position and
   // argument count. The eighth is the final RETURN, so two arguments and a body of 20 words give
   // 30.
   endOffset = subSize + argc + 8;
   return endOffset;
}

U32 FunctionDeclStmtNode::compileStmt(U32* codeStream, U32 ip, U32, U32)
{
   const U32 start = ip;
   codeStream[ip++] = Opcode::DECLARE_FUNCTION;
   ip = emitIdent(codeStream, ip, fnName);
   ip = emitIdent(codeStream, ip, nameSpace);
   ip = emitIdent(codeStream, ip, package);
   codeStream[ip++] = stmts ? 1 : 0;
   // This is the first position after the function, which lets the code that declares it pass over
   // the body.
   codeStream[ip++] = start + endOffset;
   codeStream[ip++] = argc;
   for (StmtNode* walk = args; walk; walk = walk->next)
      ip = emitIdent(codeStream, ip, static_cast<VarNode*>(walk)->varName);
   // Zero targets match the loop count of 0 used when the body was sized.
   ip = compileBlock(stmts, codeStream, ip, 0, 0);
   addBreakLine(ip);
   // Emitted even after an explicit return, so a body that runs off its end still returns.
   codeStream[ip++] = Opcode::RETURN;
   return ip;
}

//------------------------------------------------------------------------------------------
// Constants and variables

U32 IntNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   if (type != TypeReqString)
      return precompileNumber(type, value, index);
   // The decimal text goes into the string table, so using the number as a string needs no
   // conversion when the code runs.
   index = getCurrentStringTable().addIntString(value);
   return 2;
}

// The index means a float table slot or a string offset depending on the type of the last size
// pass, so both passes must request the same type.
U32 IntNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   return emitConstant(codeStream, ip, type, Opcode::LOAD_STRING_CONSTANT, value, index);
}

TypeReq IntNode::getPreferredType()
{
   return TypeReqUInt;
}

U32 FloatNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   if (type != TypeReqString)
      return precompileNumber(type, value, index);
   index = getCurrentStringTable().addFloatString(value);
   return 2;
}

U32 FloatNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   return emitConstant(codeStream, ip, type, Opcode::LOAD_STRING_CONSTANT, value, index);
}

TypeReq FloatNode::getPreferredType()
{
   return TypeReqFloat;
}

U32 StrConstNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   if (type != TypeReqString)
   {
      // The parsed value is kept for the emit pass, so a warning from the conversion is not
      // repeated there.
      fVal = textNumber(*this, str);
      return precompileNumber(type, fVal, index);
   }
   // The tag takes part in the table entry as well as in the choice of load opcode, so it must not
   // change between the passes.
   index = getCurrentStringTable().add(str, true, tag);
   return 2;
}

U32 StrConstNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   return emitConstant(codeStream, ip, type, tag ? Opcode::LOAD_TAGGED_STRING : Opcode::LOAD_STRING_CONSTANT, fVal,
                       index);
}

TypeReq StrConstNode::getPreferredType()
{
   return TypeReqString;
}

U32 ConstantNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   if (type != TypeReqString)
   {
      fVal = textNumber(*this, value);
      return precompileNumber(type, fVal, index);
   }
   // The text is announced as a name rather than put in the string table directly, which is why
   // compile emits it with emitIdent.
   precompileIdent(value);
   return 2;
}

U32 ConstantNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   if (type == TypeReqString)
   {
      codeStream[ip++] = Opcode::LOAD_IDENTIFIER;
      return emitIdent(codeStream, ip, value);
   }
   return emitNumber(codeStream, ip, type, fVal, index);
}

TypeReq ConstantNode::getPreferredType()
{
   return TypeReqString;
}

U32 VarNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   precompileIdent(varName);
   // The added word is the load. A plain %x takes 2 + 1 = 3 words; %x[1] takes 5 + 2 + 1 = 8.
   return precompileVariableSelect(arrayIndex) + 1;
}

U32 VarNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   // Reading uses the forms that do not create, so looking at a missing variable does not bring it
   // into being.
   ip = compileVariableSelect(codeStream, ip, varName, arrayIndex, false);
   codeStream[ip++] =
      typedOpcode(type, Opcode::LOAD_VARIABLE_INT, Opcode::LOAD_VARIABLE_FLOAT, Opcode::LOAD_VARIABLE_STRING);
   return ip;
}

// No preference leaves the type to the surrounding code: an assignment then takes the type
// requested of it, and a test falls back to float.
TypeReq VarNode::getPreferredType()
{
   return TypeReqNone;
}

//------------------------------------------------------------------------------------------
// Operators

U32 IntUnaryExprNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   const TypeReq prefer = expr->getPreferredType();
   // Only '!' on a float or string operand works on floats: !0.5 must be 0, while cutting 0.5 to
   // an integer first would give 1. The complement stays with integers.
   integer = !(op == '!' && (prefer == TypeReqFloat || prefer == TypeReqString));
   return expr->precompile(integer ? TypeReqUInt : TypeReqFloat) + 1 + conversionSize(TypeReqUInt, type);
}

U32 IntUnaryExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   ip = expr->compile(codeStream, ip, integer ? TypeReqUInt : TypeReqFloat);
   if (op == '!')
      codeStream[ip++] = integer ? Opcode::INT_NOT : Opcode::FLOAT_NOT;
   else
      codeStream[ip++] = Opcode::INT_COMPLEMENT;
   // Both forms of not leave an integer, whatever type the operand had, so the conversion starts
   // from there.
   return emitConversion(codeStream, ip, TypeReqUInt, type);
}

TypeReq IntUnaryExprNode::getPreferredType()
{
   return TypeReqUInt;
}

U32 FloatUnaryExprNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   // One word for the negation. Negating a constant 2 as a float takes 2 + 1 = 3 words, and one
   // more if an integer or string is requested.
   return expr->precompile(TypeReqFloat) + 1 + conversionSize(TypeReqFloat, type);
}

U32 FloatUnaryExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   ip = expr->compile(codeStream, ip, TypeReqFloat);
   codeStream[ip++] = Opcode::FLOAT_NEGATE;
   return emitConversion(codeStream, ip, TypeReqFloat, type);
}

TypeReq FloatUnaryExprNode::getPreferredType()
{
   return TypeReqFloat;
}

U32 FloatBinaryExprNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   // Operands are sized one statement at a time: the size pass enters strings into the tables,
   // so its order fixes the compiled file's bytes and must not be left to the compiler.
   U32 size = right->precompile(TypeReqFloat);
   // The right side is entered first, as in compile. Swapping the two would keep the size but
   // change the order of table entries.
   size += left->precompile(TypeReqFloat);
   return size + 1 + conversionSize(TypeReqFloat, type);
}

U32 FloatBinaryExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   // The left value is produced last, so for a - b the subtraction finds a on top of b. Exchanging
   // these lines would change the result of minus and divide.
   ip = right->compile(codeStream, ip, TypeReqFloat);
   ip = left->compile(codeStream, ip, TypeReqFloat);
   switch (op)
   {
   case '+': codeStream[ip++] = Opcode::FLOAT_ADD; break;
   case '-': codeStream[ip++] = Opcode::FLOAT_SUBTRACT; break;
   case '*': codeStream[ip++] = Opcode::FLOAT_MULTIPLY; break;
   default: codeStream[ip++] = Opcode::FLOAT_DIVIDE; break;
   }
   return emitConversion(codeStream, ip, TypeReqFloat, type);
}

TypeReq FloatBinaryExprNode::getPreferredType()
{
   return TypeReqFloat;
}

namespace
{
void getIntBinaryTypeOp(S32 op, TypeReq& type, U32& operand)
{
   switch (op)
   {
   // Ordering and equality compare as floats, so 1.5 < 1.7 holds although both cut to 1. The
   // result is an integer all the same.
   case '<': type = TypeReqFloat; operand = Opcode::FLOAT_LESS; return;
   case '>': type = TypeReqFloat; operand = Opcode::FLOAT_GREATER; return;
   case opLE: type = TypeReqFloat; operand = Opcode::FLOAT_LESS_EQUAL; return;
   case opGE: type = TypeReqFloat; operand = Opcode::FLOAT_GREATER_EQUAL; return;
   case opEQ: type = TypeReqFloat; operand = Opcode::FLOAT_EQUAL; return;
   case opNE: type = TypeReqFloat; operand = Opcode::FLOAT_NOT_EQUAL; return;
   // For the logical operators the operand is a jump opcode, which skips the right side once the
   // left decides the result.
   case opAND: type = TypeReqUInt; operand = Opcode::JUMP_IF_INT_ZERO_KEEP; return;
   case opOR: type = TypeReqUInt; operand = Opcode::JUMP_IF_INT_NONZERO_KEEP; return;
   default: getAssignOpTypeOp(op, type, operand); return;
   }
}
} // namespace

U32 IntBinaryExprNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   // Stores the operand type and the opcode for the emit pass, which does not work them out again.
   getIntBinaryTypeOp(op, subType, operand);
   U32 size;
   if (op == opAND || op == opOR)
   {
      size = left->precompile(TypeReqUInt);
      // The two words are the jump and its target.
      size += right->precompile(TypeReqUInt) + 2;
   }
   else
   {
      // Right before left, the same order the emit pass uses for operators that are not
      // short-circuiting.
      size = right->precompile(subType);
      size += left->precompile(subType) + 1;
   }
   return size + conversionSize(TypeReqUInt, type);
}

U32 IntBinaryExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   if (op == opAND || op == opOR)
   {
      // The left side must come first here, since its value decides whether the right side runs at
      // all.
      ip = left->compile(codeStream, ip, TypeReqUInt);
      codeStream[ip++] = operand;
      // The target word is left open, because the position after the right side is known only once
      // that side has been emitted.
      const U32 jumpIp = ip++;
      ip = right->compile(codeStream, ip, TypeReqUInt);
      // Both paths meet here with an integer result, so the conversion below applies to either.
      codeStream[jumpIp] = ip;
   }
   else
   {
      ip = right->compile(codeStream, ip, subType);
      ip = left->compile(codeStream, ip, subType);
      codeStream[ip++] = operand;
   }
   return emitConversion(codeStream, ip, TypeReqUInt, type);
}

TypeReq IntBinaryExprNode::getPreferredType()
{
   return TypeReqUInt;
}

U32 StreqExprNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   U32 size = left->precompile(TypeReqString);
   size += right->precompile(TypeReqString);
   // The push and the compare make two words, and a not-equal test adds INT_NOT.
   return size + 2 + (eq ? 0 : 1) + conversionSize(TypeReqUInt, type);
}

U32 StreqExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   ip = left->compile(codeStream, ip, TypeReqString);
   // The left string is put aside before the right side runs, because that side builds its own
   // result as the current string.
   codeStream[ip++] = Opcode::STRING_PUSH_WITH_NUL;
   ip = right->compile(codeStream, ip, TypeReqString);
   codeStream[ip++] = Opcode::STRING_COMPARE;
   // STRING_COMPARE yields the answer for equality, so the not-equal form flips it.
   if (!eq)
      codeStream[ip++] = Opcode::INT_NOT;
   return emitConversion(codeStream, ip, TypeReqUInt, type);
}

TypeReq StreqExprNode::getPreferredType()
{
   return TypeReqUInt;
}

U32 StrcatExprNode::precompile(TypeReq type)
{
   // There is no early exit for TypeReqNone, so both sides are evaluated even when the joined
   // string goes unused; compile must do likewise.
   U32 size = left->precompile(TypeReqString);
   size += right->precompile(TypeReqString);
   // A separator character costs one extra operand word: 3 for push, character and join, against 2
   // for push and join.
   return size + (appendChar ? 3 : 2) + joinResultSize(type);
}

U32 StrcatExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   ip = left->compile(codeStream, ip, TypeReqString);
   if (appendChar)
   {
      codeStream[ip++] = Opcode::STRING_PUSH_WITH_CHAR;
      codeStream[ip++] = U32(appendChar);
   }
   else
      codeStream[ip++] = Opcode::STRING_PUSH;
   return compileJoinRight(codeStream, ip, right, type);
}

TypeReq StrcatExprNode::getPreferredType()
{
   return TypeReqString;
}

U32 CommaCatExprNode::precompile(TypeReq type)
{
   U32 size = left->precompile(TypeReqString);
   size += right->precompile(TypeReqString) + 2;
   // The warning belongs in the size pass, as it would otherwise appear again when the code is
   // emitted.
   if (joinResultSize(type))
      Con::warnf("%s (%d): converting comma string to a number... probably wrong.", getFileForMessages(),
                 dbgLineNumber);
   return size + joinResultSize(type);
}

U32 CommaCatExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   ip = left->compile(codeStream, ip, TypeReqString);
   // The underscore joins the parts, so an index of 1, 2 becomes "1_2"; nested commas build longer
   // names in the same way.
   codeStream[ip++] = Opcode::STRING_PUSH_WITH_UNDERSCORE;
   return compileJoinRight(codeStream, ip, right, type);
}

TypeReq CommaCatExprNode::getPreferredType()
{
   return TypeReqString;
}

U32 ConditionalExprNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   integer = testType(testExpr) == TypeReqUInt;
   U32 size = testExpr->precompile(integer ? TypeReqUInt : TypeReqFloat);
   // Both branches are sized for the requested type, so they leave the same kind of result and no
   // conversion follows them.
   size += trueExpr->precompile(type);
   size += falseExpr->precompile(type);
   // Four words for two jumps with their targets: the test to the false branch, and the end of the
   // true branch past the false one.
   return size + 4;
}

U32 ConditionalExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   ip = testExpr->compile(codeStream, ip, integer ? TypeReqUInt : TypeReqFloat);
   codeStream[ip++] = integer ? Opcode::JUMP_IF_INT_ZERO : Opcode::JUMP_IF_FLOAT_ZERO;
   const U32 jumpToFalse = ip++;
   ip = trueExpr->compile(codeStream, ip, type);
   codeStream[ip++] = Opcode::JUMP;
   const U32 jumpToEnd = ip++;
   // Filled in after the JUMP has been written, so a failed test lands on the first word of the
   // false branch.
   codeStream[jumpToFalse] = ip;
   ip = falseExpr->compile(codeStream, ip, type);
   codeStream[jumpToEnd] = ip;
   return ip;
}

TypeReq ConditionalExprNode::getPreferredType()
{
   // Only the true branch is asked. In x ? 1 : "abc" the preference is integer, so an assignment
   // of it requests the false branch as a number too.
   return trueExpr->getPreferredType();
}

// Adds no code of its own; size, code and preferred type are those of the operand.
U32 TTagDerefNode::precompile(TypeReq type)
{
   return expr->precompile(type);
}

U32 TTagDerefNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   return expr->compile(codeStream, ip, type);
}

TypeReq TTagDerefNode::getPreferredType()
{
   return expr->getPreferredType();
}

//------------------------------------------------------------------------------------------
// Assignments

U32 AssignExprNode::precompile(TypeReq type)
{
   subType = expr->getPreferredType();
   // The value's own preference comes first, then the type requested from outside, and last
   // string. So %a = %b used as a statement copies a string, while %a = 3 stores an integer.
   if (subType == TypeReqNone)
      subType = type;
   if (subType == TypeReqNone)
      subType = TypeReqString;
   precompileIdent(varName);
   U32 size = expr->precompile(subType);
   // For %a[1] = "x" as a statement: value 2, array name 5 + 2, push and drop 2, store 1 and
   // conversion 1, giving 13 words.
   size += precompileVariableSelect(arrayIndex) + (arrayIndex && subType == TypeReqString ? 2 : 0);
   return size + 1 + conversionSize(subType, type);
}

U32 AssignExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   ip = expr->compile(codeStream, ip, subType);
   // A string value is kept on the string stack while an array name is built behind it.
   const bool keepString = arrayIndex && subType == TypeReqString;
   // compileArrayName builds the name with the same string operations and would overwrite the
   // value if it were not pushed first. Numbers need no such care.
   if (keepString)
      codeStream[ip++] = Opcode::STRING_PUSH;
   // Selection follows the value because the value's code may itself select other variables. The
   // creating form is used so that assigning to a new name works.
   ip = compileVariableSelect(codeStream, ip, varName, arrayIndex, true);
   // Brings the value back as the current string after the selection, ready for the store.
   if (keepString)
      codeStream[ip++] = Opcode::STRING_DROP;
   codeStream[ip++] =
      typedOpcode(subType, Opcode::STORE_VARIABLE_INT, Opcode::STORE_VARIABLE_FLOAT, Opcode::STORE_VARIABLE_STRING);
   return emitConversion(codeStream, ip, subType, type);
}

TypeReq AssignExprNode::getPreferredType()
{
   return expr->getPreferredType();
}

U32 AssignOpExprNode::precompile(TypeReq type)
{
   getAssignOpTypeOp(op, subType, operand);
   precompileIdent(varName);
   U32 size = expr->precompile(subType);
   size += precompileVariableSelect(arrayIndex);
   // The three words are load, operator and store. %i++ as a statement takes 2 for the constant, 2
   // for the selection, 3 here and 1 conversion: 8 words.
   return size + 3 + conversionSize(subType, type);
}

U32 AssignOpExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   // The right side is computed before the variable is selected and loaded, so the current value
   // arrives last, as the left operand does in a binary operator.
   ip = expr->compile(codeStream, ip, subType);
   ip = compileVariableSelect(codeStream, ip, varName, arrayIndex, true);
   const bool isFloat = subType == TypeReqFloat;
   codeStream[ip++] = isFloat ? Opcode::LOAD_VARIABLE_FLOAT : Opcode::LOAD_VARIABLE_INT;
   codeStream[ip++] = operand;
   codeStream[ip++] = isFloat ? Opcode::STORE_VARIABLE_FLOAT : Opcode::STORE_VARIABLE_INT;
   return emitConversion(codeStream, ip, subType, type);
}

// Worked out from the operator rather than read from subType, because a parent may ask before this
// node has been sized.
TypeReq AssignOpExprNode::getPreferredType()
{
   return assignOpType(op);
}

//------------------------------------------------------------------------------------------
// Fields

namespace
{
/// SELECT_FIELD name and, with an index, the index selection: the index string lies below the
/// object's string, which is dropped to reach it.
U32 precompileFieldSelect(StringTableEntry slotName, ExprNode* arrayExpr)
{
   precompileIdent(slotName);
   return 2 + (arrayExpr ? 2 : 0);
}

U32 compileFieldSelect(U32* codeStream, U32 ip, StringTableEntry slotName, ExprNode* arrayExpr)
{
   codeStream[ip++] = Opcode::SELECT_FIELD;
   ip = emitIdent(codeStream, ip, slotName);
   if (arrayExpr)
   {
      // Without the drop the current string would still be the object's, and SELECT_FIELD_INDEX
      // would take that for the index.
      codeStream[ip++] = Opcode::STRING_DROP;
      codeStream[ip++] = Opcode::SELECT_FIELD_INDEX;
   }
   return ip;
}

// The index is evaluated and pushed before the object, which is the order compileFieldSelect
// depends on.
U32 precompilePushedIndex(ExprNode* arrayExpr)
{
   return arrayExpr ? arrayExpr->precompile(TypeReqString) + 1 : 0;
}

U32 compilePushedIndex(U32* codeStream, U32 ip, ExprNode* arrayExpr)
{
   if (arrayExpr)
   {
      ip = arrayExpr->compile(codeStream, ip, TypeReqString);
      codeStream[ip++] = Opcode::STRING_PUSH;
   }
   return ip;
}
} // namespace

U32 SlotAccessNode::precompile(TypeReq type)
{
   if (type == TypeReqNone)
      return 0;
   U32 size = precompilePushedIndex(arrayExpr);
   size += objectExpr->precompile(TypeReqString);
   size += precompileFieldSelect(slotName, arrayExpr);
   // The two words are SELECT_OBJECT and the load. %o.x takes 3 for the object, 2 for the field
   // and these 2: 7 in all.
   return size + 2;
}

U32 SlotAccessNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   if (type == TypeReqNone)
      return ip;
   // Evaluating the index first also means that an index reading another object's field cannot
   // disturb the object selected below.
   ip = compilePushedIndex(codeStream, ip, arrayExpr);
   ip = objectExpr->compile(codeStream, ip, TypeReqString);
   codeStream[ip++] = Opcode::SELECT_OBJECT;
   ip = compileFieldSelect(codeStream, ip, slotName, arrayExpr);
   codeStream[ip++] = typedOpcode(type, Opcode::LOAD_FIELD_INT, Opcode::LOAD_FIELD_FLOAT, Opcode::LOAD_FIELD_STRING);
   return ip;
}

// The type of a field is not known at compile time, so the request decides which load is used.
TypeReq SlotAccessNode::getPreferredType()
{
   return TypeReqNone;
}

U32 SlotAssignNode::precompile(TypeReq type)
{
   U32 size = valueExpr->precompile(TypeReqString) + 1;
   size += precompilePushedIndex(arrayExpr);
   // An assignment without an object expression costs only the one word of its select opcode.
   size += objectExpr ? objectExpr->precompile(TypeReqString) + 1 : 1;
   size += precompileFieldSelect(slotName, arrayExpr);
   return size + 2 + conversionSize(TypeReqString, type);
}

U32 SlotAssignNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   ip = valueExpr->compile(codeStream, ip, TypeReqString);
   // The value goes to the bottom of the string stack, with the index above it if there is one.
   // The drops come in the reverse order: index first, then value.
   codeStream[ip++] = Opcode::STRING_PUSH;
   ip = compilePushedIndex(codeStream, ip, arrayExpr);
   if (objectExpr)
   {
      ip = objectExpr->compile(codeStream, ip, TypeReqString);
      codeStream[ip++] = Opcode::SELECT_OBJECT;
   }
   else
      codeStream[ip++] = Opcode::SELECT_NEW_OBJECT;
   ip = compileFieldSelect(codeStream, ip, slotName, arrayExpr);
   // The index is already gone by now, so this drop recovers the value that STORE_FIELD_STRING
   // needs.
   codeStream[ip++] = Opcode::STRING_DROP;
   codeStream[ip++] = Opcode::STORE_FIELD_STRING;
   return emitConversion(codeStream, ip, TypeReqString, type);
}

TypeReq SlotAssignNode::getPreferredType()
{
   return TypeReqString;
}

U32 SlotAssignOpNode::precompile(TypeReq type)
{
   getAssignOpTypeOp(op, subType, operand);
   U32 size = valueExpr->precompile(subType);
   size += precompilePushedIndex(arrayExpr);
   size += objectExpr->precompile(TypeReqString);
   // The added word is SELECT_OBJECT; the 3 on the next line are load, operator and store.
   size += precompileFieldSelect(slotName, arrayExpr) + 1;
   return size + 3 + conversionSize(subType, type);
}

U32 SlotAssignOpNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   // The value is a number here, so it needs no push on the string stack, unlike the value of a
   // plain field assignment.
   ip = valueExpr->compile(codeStream, ip, subType);
   ip = compilePushedIndex(codeStream, ip, arrayExpr);
   ip = objectExpr->compile(codeStream, ip, TypeReqString);
   codeStream[ip++] = Opcode::SELECT_OBJECT;
   ip = compileFieldSelect(codeStream, ip, slotName, arrayExpr);
   const bool isFloat = subType == TypeReqFloat;
   // Load and store act on the same selected field, so nothing that selects another object or
   // field may be emitted between them.
   codeStream[ip++] = isFloat ? Opcode::LOAD_FIELD_FLOAT : Opcode::LOAD_FIELD_INT;
   codeStream[ip++] = operand;
   codeStream[ip++] = isFloat ? Opcode::STORE_FIELD_FLOAT : Opcode::STORE_FIELD_INT;
   return emitConversion(codeStream, ip, subType, type);
}

TypeReq SlotAssignOpNode::getPreferredType()
{
   return assignOpType(op);
}

//------------------------------------------------------------------------------------------
// Calls and objects

U32 FuncCallExprNode::precompile(TypeReq type)
{
   precompileIdent(funcName);
   precompileIdent(nameSpace);
   // One word opens the argument frame, and four make the call: opcode, function name, namespace
   // and call type. foo(1, 2) as a statement takes 1 + 6 + 4 + 1 = 12.
   return 1 + precompileArgs(args) + 4 + conversionSize(TypeReqString, type);
}

U32 FuncCallExprNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   // The frame is opened before the arguments, so a call nested in an argument gathers its own
   // arguments in a separate frame.
   codeStream[ip++] = Opcode::ARGUMENT_FRAME;
   ip = compileArgs(codeStream, ip, args);
   // Plain function calls start in the unresolved form; method and parent calls use CALL directly.
   codeStream[ip++] = callType == FunctionCall ? Opcode::CALL_UNRESOLVED : Opcode::CALL;
   ip = emitIdent(codeStream, ip, funcName);
   ip = emitIdent(codeStream, ip, nameSpace);
   codeStream[ip++] = callType;
   return emitConversion(codeStream, ip, TypeReqString, type);
}

TypeReq FuncCallExprNode::getPreferredType()
{
   return TypeReqString;
}

// The root flag has no name because it changes only the value of operand words, not their number.
U32 ObjectDeclNode::precompileSubObject(bool)
{
   precompileIdent(parentObject);
   U32 size = classNameExpr->precompile(TypeReqString);
   // Three words for the frame and the pushes of the class name and the object name, which travel
   // as the first two arguments.
   size += objectNameExpr->precompile(TypeReqString) + 3;
   size += precompileArgs(argList);
   size += 4; // NEW_OBJECT parent, datablock flag, fail position
   for (StmtNode* walk = slotDecls; walk; walk = walk->next)
      size += static_cast<ExprNode*>(walk)->precompile(TypeReqNone);
   size += 2; // REGISTER_OBJECT root flag
   for (StmtNode* walk = subObjects; walk; walk = walk->next)
      size += static_cast<ObjectDeclNode*>(walk)->precompileSubObject(false);
   size += 2; // FINISH_OBJECT keep flag
   // The offset equals the full size, nested objects and FINISH_OBJECT included, so a failed
   // creation skips the whole declaration.
   failOffset = size;
   return size;
}

U32 ObjectDeclNode::compileSubObject(U32* codeStream, U32 ip, bool root)
{
   const U32 start = ip;
   codeStream[ip++] = Opcode::ARGUMENT_FRAME;
   ip = classNameExpr->compile(codeStream, ip, TypeReqString);
   codeStream[ip++] = Opcode::ARGUMENT_PUSH;
   ip = objectNameExpr->compile(codeStream, ip, TypeReqString);
   codeStream[ip++] = Opcode::ARGUMENT_PUSH;
   ip = compileArgs(codeStream, ip, argList);
   codeStream[ip++] = Opcode::NEW_OBJECT;
   ip = emitIdent(codeStream, ip, parentObject);
   codeStream[ip++] = structDecl ? 1 : 0;
   // Counted from this object's own first word, so a nested object that fails is skipped alone,
   // and its parent goes on with the next one.
   codeStream[ip++] = start + failOffset;
   // Slot assignments run before REGISTER_OBJECT, so the fields are already set when the object is
   // registered.
   for (StmtNode* walk = slotDecls; walk; walk = walk->next)
      ip = static_cast<ExprNode*>(walk)->compile(codeStream, ip, TypeReqNone);
   codeStream[ip++] = Opcode::REGISTER_OBJECT;
   codeStream[ip++] = root ? 1 : 0;
   // Nested objects come after their parent's registration and before its FINISH_OBJECT, so the
   // parent stays open around them.
   for (StmtNode* walk = subObjects; walk; walk = walk->next)
      ip = static_cast<ObjectDeclNode*>(walk)->compileSubObject(codeStream, ip, false);
   codeStream[ip++] = Opcode::FINISH_OBJECT;
   // The flag is set for the outermost object, whose value is the result of the expression, and
   // for struct declarations at any depth.
   codeStream[ip++] = (root || structDecl) ? 1 : 0;
   return ip;
}

U32 ObjectDeclNode::precompile(TypeReq type)
{
   // The two words are the integer constant that compile loads ahead of the outermost object;
   // nested objects do not get one.
   return 2 + precompileSubObject(true) + conversionSize(TypeReqUInt, type);
}

U32 ObjectDeclNode::compile(U32* codeStream, U32 ip, TypeReq type)
{
   codeStream[ip++] = Opcode::LOAD_INT_CONSTANT;
   // The 0 is on the stack before creation starts, so an integer is present even when the failure
   // jump skips everything up to the conversion.
   codeStream[ip++] = 0;
   ip = compileSubObject(codeStream, ip, true);
   return emitConversion(codeStream, ip, TypeReqUInt, type);
}

TypeReq ObjectDeclNode::getPreferredType()
{
   return TypeReqUInt;
}
