// Node factories and the tree-building helpers that both grammars share. Every node lives in
// the compiler's arena.
#include "console/ast.h"
#include "console/compiler.h"
#include "console/consoleParser.h"
#include "platform/platform.h"
#include <new>

namespace
{
// The parentheses after T matter: for a node type without a constructor of its own they zero its
// fields before StmtNode's constructor runs, while a plain T could leave them unset. Nothing here
// runs a node's destructor.
template <class T> T* allocNode()
{
   return new (Compiler::consoleAlloc(sizeof(T))) T();
}

// Null stands for an absent child, such as the index of a plain variable, and counts as 0, so the
// factories can pass optional operands without testing them.
U32 depthOf(const ExprNode* node)
{
   return node ? node->depth : 0;
}

/// Deepest member of a list of expressions.
U32 listDepth(const ExprNode* list)
{
   U32 depth = 0;
   // The cast relies on each link being an expression; a plain statement in the list would be read
   // through the wrong type.
   for (const StmtNode* walk = list; walk; walk = walk->next)
      depth = getMax(depth, depthOf(static_cast<const ExprNode*>(walk)));
   return depth;
}

/// Sets a new node's depth from its children's.
void setDepth(ExprNode* node, U32 deepestChild)
{
   // For a + b * c with plain variables, each variable gets 0 + 1 = 1, the product gets 2 and the
   // sum 3. Children must be finished before their parent is made, because a later change below is
   // not carried upward.
   node->depth = deepestChild + 1;
   // Reporting happens while the tree is still being built, before the size and emit passes
   // recurse into it.
   Compiler::noteTreeDepth(node->depth);
}

U32 deepest(const ExprNode* a, const ExprNode* b, const ExprNode* c = nullptr)
{
   return getMax(depthOf(a), getMax(depthOf(b), depthOf(c)));
}

/// A unary operator node with its operand.
template <class T> T* allocUnary(S32 op, ExprNode* expr)
{
   T* node = allocNode<T>();
   node->op = op;
   node->expr = expr;
   setDepth(node, depthOf(expr));
   return node;
}

/// A binary operator node with its operands.
template <class T> T* allocBinary(S32 op, ExprNode* left, ExprNode* right)
{
   T* node = allocNode<T>();
   node->op = op;
   node->left = left;
   node->right = right;
   setDepth(node, deepest(left, right));
   return node;
}
} // namespace

StmtNode::StmtNode()
{
   ConsoleParser* parser = Compiler::getCurrentParser();
   dbgFileName = parser ? parser->getCurrentFile() : nullptr;
   dbgLineNumber = parser ? parser->getCurrentLine() : 0;
}

// The walk to the end makes repeated appends cost more as the list grows; AstBuild::append avoids
// this by keeping the tail. A null list changes nothing, but a node that is already in this list
// would close a ring, and the next walk would not end.
void StmtNode::append(StmtNode* list)
{
   StmtNode* walk = this;
   while (walk->next)
      walk = walk->next;
   walk->next = list;
}

// The base version ignores the name, so packageBlock can make the same call on each statement of a
// block; FunctionDeclStmtNode stores it.
void StmtNode::setPackage(StringTableEntry)
{
}

BreakStmtNode* BreakStmtNode::alloc()
{
   return allocNode<BreakStmtNode>();
}

ContinueStmtNode* ContinueStmtNode::alloc()
{
   return allocNode<ContinueStmtNode>();
}

ReturnStmtNode* ReturnStmtNode::alloc(ExprNode* expr)
{
   ReturnStmtNode* node = allocNode<ReturnStmtNode>();
   node->expr = expr;
   return node;
}

IfStmtNode* IfStmtNode::alloc(S32 lineNumber, ExprNode* testExpr, StmtNode* ifBlock, StmtNode* elseBlock,
                              bool propagate)
{
   IfStmtNode* node = allocNode<IfStmtNode>();
   // The line given by the caller replaces the one the constructor took from the parser, which may
   // already have read past the start of a statement spanning several lines.
   node->dbgLineNumber = lineNumber;
   node->testExpr = testExpr;
   node->ifBlock = ifBlock;
   node->elseBlock = elseBlock;
   node->integer = false;
   // Both offsets and the integer flag are placeholders until precompileStmt computes them, so
   // compileStmt must not run first.
   node->elseOffset = 0;
   node->endifOffset = 0;
   // For a switch this flag says that elseBlock holds the next case, itself an IfStmtNode;
   // finishSwitch casts on the strength of it.
   node->propagate = propagate;
   return node;
}

LoopStmtNode* LoopStmtNode::alloc(S32 lineNumber, ExprNode* initExpr, ExprNode* testExpr, ExprNode* endLoopExpr,
                                  StmtNode* loopBlock, bool isDoLoop)
{
   LoopStmtNode* node = allocNode<LoopStmtNode>();
   node->dbgLineNumber = lineNumber;
   node->testExpr = testExpr;
   node->initExpr = initExpr;
   node->endLoopExpr = endLoopExpr;
   node->loopBlock = loopBlock;
   node->isDoLoop = isDoLoop;
   // The three offsets are filled in by the size pass, counted from the first word of the loop.
   node->breakOffset = 0;
   node->continueOffset = 0;
   node->loopBlockStartOffset = 0;
   node->integer = false;
   return node;
}

FunctionDeclStmtNode* FunctionDeclStmtNode::alloc(StringTableEntry fnName, StringTableEntry nameSpace, VarNode* args,
                                                  StmtNode* stmts)
{
   FunctionDeclStmtNode* node = allocNode<FunctionDeclStmtNode>();
   node->fnName = fnName;
   node->args = args;
   node->stmts = stmts;
   node->nameSpace = nameSpace;
   // The package stays null unless packageBlock later calls setPackage on this declaration.
   node->package = nullptr;
   node->endOffset = 0;
   // The count becomes both an operand of DECLARE_FUNCTION and part of the function's size, so the
   // argument list must not change after this point.
   node->argc = 0;
   for (StmtNode* walk = args; walk; walk = walk->next)
      node->argc++;
   return node;
}

void FunctionDeclStmtNode::setPackage(StringTableEntry packageName)
{
   package = packageName;
}

IntUnaryExprNode* IntUnaryExprNode::alloc(S32 op, ExprNode* expr)
{
   IntUnaryExprNode* node = allocUnary<IntUnaryExprNode>(op, expr);
   // Only a starting value: precompile decides again once the operand's preferred type is known.
   node->integer = true;
   return node;
}

FloatUnaryExprNode* FloatUnaryExprNode::alloc(S32 op, ExprNode* expr)
{
   return allocUnary<FloatUnaryExprNode>(op, expr);
}

VarNode* VarNode::alloc(StringTableEntry varName, ExprNode* arrayIndex)
{
   VarNode* node = allocNode<VarNode>();
   node->varName = varName;
   node->arrayIndex = arrayIndex;
   // A plain variable gets depth 1, and an element gets one more than its index expression.
   setDepth(node, depthOf(arrayIndex));
   return node;
}

IntNode* IntNode::alloc(S32 value)
{
   IntNode* node = allocNode<IntNode>();
   node->value = value;
   node->index = 0;
   return node;
}

FloatNode* FloatNode::alloc(F64 value)
{
   FloatNode* node = allocNode<FloatNode>();
   node->value = value;
   node->index = 0;
   return node;
}

StrConstNode* StrConstNode::alloc(const char* str, bool tag)
{
   StrConstNode* node = allocNode<StrConstNode>();
   // The node holds its own arena copy, so the caller may reuse its text buffer afterwards.
   node->str = AstBuild::copyLiteral(str);
   node->fVal = 0;
   node->index = 0;
   node->tag = tag;
   return node;
}

ConstantNode* ConstantNode::alloc(StringTableEntry value)
{
   ConstantNode* node = allocNode<ConstantNode>();
   node->value = value;
   node->fVal = 0;
   node->index = 0;
   return node;
}

ConditionalExprNode* ConditionalExprNode::alloc(ExprNode* testExpr, ExprNode* trueExpr, ExprNode* falseExpr)
{
   ConditionalExprNode* node = allocNode<ConditionalExprNode>();
   node->testExpr = testExpr;
   node->trueExpr = trueExpr;
   node->falseExpr = falseExpr;
   node->integer = false;
   setDepth(node, deepest(testExpr, trueExpr, falseExpr));
   return node;
}

AssignExprNode* AssignExprNode::alloc(StringTableEntry varName, ExprNode* arrayIndex, ExprNode* expr)
{
   AssignExprNode* node = allocNode<AssignExprNode>();
   node->varName = varName;
   node->expr = expr;
   node->arrayIndex = arrayIndex;
   // The working type depends on what the surrounding expression requests, which is not known
   // until precompile.
   node->subType = TypeReqNone;
   setDepth(node, deepest(expr, arrayIndex));
   return node;
}

AssignOpExprNode* AssignOpExprNode::alloc(StringTableEntry varName, ExprNode* arrayIndex, ExprNode* expr, S32 op)
{
   AssignOpExprNode* node = allocNode<AssignOpExprNode>();
   node->varName = varName;
   node->expr = expr;
   node->arrayIndex = arrayIndex;
   node->op = op;
   node->operand = 0;
   node->subType = TypeReqNone;
   setDepth(node, deepest(expr, arrayIndex));
   return node;
}

TTagDerefNode* TTagDerefNode::alloc(ExprNode* expr)
{
   TTagDerefNode* node = allocNode<TTagDerefNode>();
   node->expr = expr;
   setDepth(node, depthOf(expr));
   return node;
}

FuncCallExprNode* FuncCallExprNode::alloc(StringTableEntry funcName, StringTableEntry nameSpace, ExprNode* args,
                                          bool dot)
{
   FuncCallExprNode* node = allocNode<FuncCallExprNode>();
   node->funcName = funcName;
   node->nameSpace = nameSpace;
   node->args = args;
   // The dot form wins over any namespace. Otherwise "Parent", in any letter case, selects
   // ParentCall, and another namespace or none gives FunctionCall; the null test must come before
   // the comparison.
   if (dot)
      node->callType = MethodCall;
   else if (nameSpace && Platform::stricmp(nameSpace, "Parent") == 0)
      node->callType = ParentCall;
   else
      node->callType = FunctionCall;
   // For a method call the object is the first member of args, so its depth is counted here as
   // well.
   setDepth(node, listDepth(args));
   return node;
}

SlotAccessNode* SlotAccessNode::alloc(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName)
{
   SlotAccessNode* node = allocNode<SlotAccessNode>();
   node->objectExpr = objectExpr;
   node->arrayExpr = arrayExpr;
   node->slotName = slotName;
   setDepth(node, deepest(objectExpr, arrayExpr));
   return node;
}

SlotAssignNode* SlotAssignNode::alloc(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName,
                                      ExprNode* valueExpr)
{
   SlotAssignNode* node = allocNode<SlotAssignNode>();
   node->objectExpr = objectExpr;
   node->arrayExpr = arrayExpr;
   node->slotName = slotName;
   node->valueExpr = valueExpr;
   setDepth(node, deepest(objectExpr, arrayExpr, valueExpr));
   return node;
}

SlotAssignOpNode* SlotAssignOpNode::alloc(ExprNode* objectExpr, StringTableEntry slotName, ExprNode* arrayExpr, S32 op,
                                          ExprNode* valueExpr)
{
   SlotAssignOpNode* node = allocNode<SlotAssignOpNode>();
   node->objectExpr = objectExpr;
   node->arrayExpr = arrayExpr;
   node->slotName = slotName;
   node->op = op;
   node->valueExpr = valueExpr;
   node->operand = 0;
   node->subType = TypeReqNone;
   setDepth(node, deepest(objectExpr, arrayExpr, valueExpr));
   return node;
}

ObjectDeclNode* ObjectDeclNode::alloc(ExprNode* classNameExpr, ExprNode* objectNameExpr, ExprNode* argList,
                                      StringTableEntry parentObject, SlotAssignNode* slotDecls,
                                      ObjectDeclNode* subObjects, bool structDecl)
{
   ObjectDeclNode* node = allocNode<ObjectDeclNode>();
   node->classNameExpr = classNameExpr;
   node->parentObject = parentObject;
   node->objectNameExpr = objectNameExpr;
   node->argList = argList;
   node->slotDecls = slotDecls;
   node->subObjects = subObjects;
   node->structDecl = structDecl;
   node->failOffset = 0;
   // All five children count, three of them as lists, because code generation recurses into each
   // argument, slot assignment and nested object.
   setDepth(node, getMax(deepest(classNameExpr, objectNameExpr), getMax(listDepth(argList), getMax(listDepth(slotDecls), listDepth(subObjects)))));
   return node;
}

FloatBinaryExprNode* FloatBinaryExprNode::alloc(S32 op, ExprNode* left, ExprNode* right)
{
   return allocBinary<FloatBinaryExprNode>(op, left, right);
}

IntBinaryExprNode* IntBinaryExprNode::alloc(S32 op, ExprNode* left, ExprNode* right)
{
   IntBinaryExprNode* node = allocBinary<IntBinaryExprNode>(op, left, right);
   node->subType = TypeReqNone;
   node->operand = 0;
   return node;
}

StreqExprNode* StreqExprNode::alloc(ExprNode* left, ExprNode* right, bool eq)
{
   // Code generation reads the eq flag rather than the operator, so the two must say the same.
   StreqExprNode* node = allocBinary<StreqExprNode>(eq ? opSTREQ : opSTRNE, left, right);
   node->eq = eq;
   return node;
}

StrcatExprNode* StrcatExprNode::alloc(ExprNode* left, ExprNode* right, S32 appendChar)
{
   StrcatExprNode* node = allocBinary<StrcatExprNode>('@', left, right);
   node->appendChar = appendChar;
   return node;
}

CommaCatExprNode* CommaCatExprNode::alloc(ExprNode* left, ExprNode* right)
{
   return allocBinary<CommaCatExprNode>(',', left, right);
}

//------------------------------------------------------------------------------------------

namespace AstBuild
{
// The item may be a single node or the head of a chain. Appending a chain a, b to an empty list
// makes a the head and b the tail; a null item leaves the list as it was.
void append(NodeList& list, StmtNode* item)
{
   if (!item)
      return;
   if (list.tail)
      list.tail->next = item;
   else
      list.head = item;
   list.tail = item;
   // The tail must end on the last link of the chain, or the next append would overwrite a link
   // and lose the nodes behind it.
   while (list.tail->next)
      list.tail = list.tail->next;
}

NodeList makeList(StmtNode* item)
{
   NodeList list = {nullptr, nullptr};
   append(list, item);
   return list;
}

ExprNode* binary(S32 op, ExprNode* left, ExprNode* right)
{
   switch (op)
   {
   case '+':
   case '-':
   case '*':
   case '/': return FloatBinaryExprNode::alloc(op, left, right);
   case opSTREQ: return StreqExprNode::alloc(left, right, true);
   case opSTRNE: return StreqExprNode::alloc(left, right, false);
   // Comparisons, logical operators, modulo, bit operators and shifts all land here;
   // IntBinaryExprNode picks their operand type later from the operator.
   default: return IntBinaryExprNode::alloc(op, left, right);
   }
}

// Splits a compound assignment into its plain operator and right side: x += 5 becomes '+' with 5,
// and x++ becomes '+' with a new constant 1, whatever value was passed.
AssignOperation assignOperation(S32 token, ExprNode* value)
{
   AssignOperation result;
   result.expr = value;
   switch (token)
   {
   case opPLUSPLUS: result.token = '+'; result.expr = FloatNode::alloc(1); break;
   case opMINUSMINUS: result.token = '-'; result.expr = FloatNode::alloc(1); break;
   case opPLASN: result.token = '+'; break;
   case opMIASN: result.token = '-'; break;
   case opMLASN: result.token = '*'; break;
   case opDVASN: result.token = '/'; break;
   case opMODASN: result.token = '%'; break;
   case opANDASN: result.token = '&'; break;
   case opXORASN: result.token = '^'; break;
   case opORASN: result.token = '|'; break;
   case opSLASN: result.token = opSHL; break;
   case opSRASN: result.token = opSHR; break;
   default: result.token = token; break;
   }
   return result;
}

ExprNode* assignVariable(StringTableEntry varName, ExprNode* arrayIndex, const AssignOperation* operation,
                         ExprNode* value)
{
   // With an operation its own expression is the right side and the value argument is not looked
   // at, so callers of the compound form need not supply one.
   if (operation)
      return AssignOpExprNode::alloc(varName, arrayIndex, operation->expr, operation->token);
   return AssignExprNode::alloc(varName, arrayIndex, value);
}

FuncCallExprNode* qualifiedCall(StringTableEntry nameSpace, StringTableEntry funcName, ExprNode* args)
{
   return FuncCallExprNode::alloc(funcName, nameSpace, args, false);
}

FuncCallExprNode* methodCall(ExprNode* object, StringTableEntry funcName, ExprNode* args)
{
   // The object becomes the first argument. This overwrites its next link, so an object still
   // standing in another list would cut that list off.
   object->next = args;
   return FuncCallExprNode::alloc(funcName, nullptr, object, true);
}

// The case's value list is parked in testExpr, where an ordinary test would stand, because the
// switch value is not at hand yet; finishSwitch must turn it into a real test before any code is
// generated.
IfStmtNode* switchCase(S32 lineNumber, ExprNode* values, StmtNode* body, StmtNode* elseBlock, bool propagate)
{
   return IfStmtNode::alloc(lineNumber, values, body, elseBlock, propagate);
}

namespace
{
/// The test of one case: its values compared with the switch value, joined right-nested
/// with "||", the first value's comparison on the left.
ExprNode* caseTest(ExprNode* switchValue, ExprNode* values, bool stringSwitch)
{
   // Values stay linked through next even after they become operands; code generation of a
   // comparison does not follow that link.
   ExprNode* rest = static_cast<ExprNode*>(values->next);
   // The same switchValue node is placed under each comparison, so its code is emitted once per
   // case value. All of them request it as one type, string or float, which keeps the table index
   // stored in the node valid for each copy.
   ExprNode* compare = stringSwitch ? static_cast<ExprNode*>(StreqExprNode::alloc(switchValue, values, true))
                                    : static_cast<ExprNode*>(IntBinaryExprNode::alloc(opEQ, switchValue, values));
   if (!rest)
      return compare;
   // Values 1, 2, 3 give v == 1 || (v == 2 || v == 3), so they are tried in source order and the
   // first match ends the test.
   return IntBinaryExprNode::alloc(opOR, compare, caseTest(switchValue, rest, stringSwitch));
}
} // namespace

StmtNode* finishSwitch(ExprNode* value, IfStmtNode* cases, bool stringSwitch)
{
   for (IfStmtNode* walk = cases; walk;)
   {
      // This replaces the parked value list, so a chain may be finished only once; a second run
      // would treat the finished test as a case value.
      walk->testExpr = caseTest(value, walk->testExpr, stringSwitch);
      // Without propagate, elseBlock is null or an ordinary block such as a default body, and the
      // cast would be wrong.
      walk = walk->propagate ? static_cast<IfStmtNode*>(walk->elseBlock) : nullptr;
   }
   return cases;
}

StmtNode* packageBlock(StringTableEntry packageName, StmtNode* functions)
{
   // The list is changed in place and returned, so an empty block simply gives null back.
   for (StmtNode* walk = functions; walk; walk = walk->next)
      walk->setPackage(packageName);
   return functions;
}

char* copyLiteral(const char* text)
{
   const U32 length = U32(Platform::strlen(text));
   // The extra byte holds the terminating zero, which the copy below includes; an empty text still
   // takes one byte.
   char* copy = static_cast<char*>(Compiler::consoleAlloc(length + 1));
   Platform::memcpy(copy, text, length + 1);
   return copy;
}
} // namespace AstBuild
