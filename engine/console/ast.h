// The syntax tree of script. Both grammars build these nodes; the compiler walks the tree
// twice: precompile (the size pass) returns how many code words a node will emit and enters
// its strings, floats, identifiers and line entries in the compiler's tables, and compile
// (the emit pass) writes exactly that many words. Nodes live in the compiler's arena and die
// with it at the end of a compilation; a node may be referenced from several places (a
// switch value, a loop test) and is then sized and emitted once per reference.
#pragma once

#include "platform/types.h"
#include "core/stringTable.h"

/// The kind of value an expression must leave behind.
enum TypeReq
{
   TypeReqNone = 0,   // the value is dropped
   TypeReqUInt = 1,   // on the integer stack
   TypeReqFloat = 2,  // on the float stack
   TypeReqString = 3, // the current string of the string stack
};

/// Operator identities shared by both grammars. A single-byte operator or punctuator is
/// identified by its byte.
enum ScriptOperator
{
   opEQ = 256, // ==
   opNE,       // !=
   opGE,       // >=
   opLE,       // <=
   opAND,      // &&
   opOR,       // ||
   opCOLONCOLON,
   opMINUSMINUS,
   opPLUSPLUS,
   opSTREQ, // $=
   opSTRNE, // !$=
   opSHL,
   opSHR,
   opPLASN, // +=
   opMIASN,
   opMLASN,
   opDVASN,
   opMODASN,
   opANDASN,
   opXORASN,
   opORASN,
   opSLASN, // <<=
   opSRASN, // >>=
};

struct StmtNode
{
   StmtNode* next = nullptr;           // next statement of its list
   StringTableEntry dbgFileName;       // from the grammar in use when the node was built
   S32 dbgLineNumber;

   StmtNode();
   /// Appends a list behind the last node of this list.
   void append(StmtNode* list);

   virtual U32 precompileStmt(U32 loopCount) = 0;
   virtual U32 compileStmt(U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint) = 0;
   virtual void setPackage(StringTableEntry packageName);

   /// Size pass: one more line entry.
   void addBreakCount();
   /// Emit pass: (this node's line, ip) as the next line entry.
   void addBreakLine(U32 ip);
   /// The file name for messages ("<input>" for nameless text).
   const char* getFileForMessages() const;
};

/// Lists of statements and declarations are built front to back; the tail keeps appending
/// constant time in long files.
struct NodeList
{
   StmtNode* head;
   StmtNode* tail;
};

struct BreakStmtNode : StmtNode
{
   static BreakStmtNode* alloc();
   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

struct ContinueStmtNode : StmtNode
{
   static ContinueStmtNode* alloc();
   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

struct ExprNode : StmtNode
{
   /// Levels of expression nodes down to the deepest leaf (1 for a leaf). The passes recurse
   /// this deep; the grammars refuse trees deeper than Compiler::MaxTreeDepth.
   U32 depth = 1;

   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint) override;

   virtual U32 precompile(TypeReq type) = 0;
   virtual U32 compile(U32* codeStream, U32 ip, TypeReq type) = 0;
   virtual TypeReq getPreferredType() = 0;
};

struct ReturnStmtNode : StmtNode
{
   ExprNode* expr; // may be null

   static ReturnStmtNode* alloc(ExprNode* expr);
   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

struct IfStmtNode : StmtNode
{
   ExprNode* testExpr;
   StmtNode* ifBlock;
   StmtNode* elseBlock;  // may be null
   bool integer;         // the test is evaluated as an integer (else as a float)
   U32 elseOffset;
   U32 endifOffset;
   bool propagate;       // the else block is the next case of the same switch

   static IfStmtNode* alloc(S32 lineNumber, ExprNode* testExpr, StmtNode* ifBlock, StmtNode* elseBlock, bool propagate);
   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

struct LoopStmtNode : StmtNode
{
   ExprNode* testExpr;
   ExprNode* initExpr; // may be null
   ExprNode* endLoopExpr; // the step; may be null
   StmtNode* loopBlock;
   bool isDoLoop;
   U32 breakOffset;
   U32 continueOffset;
   U32 loopBlockStartOffset;
   bool integer;

   static LoopStmtNode* alloc(S32 lineNumber, ExprNode* initExpr, ExprNode* testExpr, ExprNode* endLoopExpr,
                              StmtNode* loopBlock, bool isDoLoop);
   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint) override;
};

struct VarNode;

struct FunctionDeclStmtNode : StmtNode
{
   StringTableEntry fnName;
   VarNode* args;
   StmtNode* stmts;
   StringTableEntry nameSpace;   // may be null
   StringTableEntry package;     // may be null
   U32 endOffset;
   U32 argc;

   static FunctionDeclStmtNode* alloc(StringTableEntry fnName, StringTableEntry nameSpace, VarNode* args,
                                      StmtNode* stmts);
   U32 precompileStmt(U32 loopCount) override;
   U32 compileStmt(U32* codeStream, U32 ip, U32 continuePoint, U32 breakPoint) override;
   void setPackage(StringTableEntry packageName) override;
};

struct IntUnaryExprNode : ExprNode
{
   S32 op; // '!' or '~'
   ExprNode* expr;
   bool integer;

   static IntUnaryExprNode* alloc(S32 op, ExprNode* expr);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct FloatUnaryExprNode : ExprNode
{
   S32 op; // '-'
   ExprNode* expr;

   static FloatUnaryExprNode* alloc(S32 op, ExprNode* expr);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct VarNode : ExprNode
{
   StringTableEntry varName; // with its sigil
   ExprNode* arrayIndex;     // may be null

   static VarNode* alloc(StringTableEntry varName, ExprNode* arrayIndex);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct IntNode : ExprNode
{
   S32 value;
   U32 index; // string offset or float index, by the request of the size pass

   static IntNode* alloc(S32 value);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct FloatNode : ExprNode
{
   F64 value;
   U32 index;

   static FloatNode* alloc(F64 value);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct StrConstNode : ExprNode
{
   char* str; // arena copy
   F64 fVal;
   U32 index;
   bool tag;

   static StrConstNode* alloc(const char* str, bool tag);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct ConstantNode : ExprNode
{
   StringTableEntry value;
   F64 fVal;
   U32 index;

   static ConstantNode* alloc(StringTableEntry value);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct ConditionalExprNode : ExprNode
{
   ExprNode* testExpr;
   ExprNode* trueExpr;
   ExprNode* falseExpr;
   bool integer;

   static ConditionalExprNode* alloc(ExprNode* testExpr, ExprNode* trueExpr, ExprNode* falseExpr);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct AssignExprNode : ExprNode
{
   StringTableEntry varName;
   ExprNode* expr;
   ExprNode* arrayIndex; // may be null
   TypeReq subType;      // the type the value is evaluated and stored as

   static AssignExprNode* alloc(StringTableEntry varName, ExprNode* arrayIndex, ExprNode* expr);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

/// The right side of "+=", "++" and the rest: the operator and its operand.
struct AssignOperation
{
   S32 token;
   ExprNode* expr;
};

struct AssignOpExprNode : ExprNode
{
   StringTableEntry varName;
   ExprNode* expr;
   ExprNode* arrayIndex; // may be null
   S32 op;
   U32 operand;          // the operation's opcode
   TypeReq subType;

   static AssignOpExprNode* alloc(StringTableEntry varName, ExprNode* arrayIndex, ExprNode* expr, S32 op);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

/// The unary tag dereference "*" expr. It yields the value of its operand unchanged, which
/// keeps the value stacks balanced.
struct TTagDerefNode : ExprNode
{
   ExprNode* expr;

   static TTagDerefNode* alloc(ExprNode* expr);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct FuncCallExprNode : ExprNode
{
   enum CallType
   {
      FunctionCall = 0,
      MethodCall = 1,  // the first argument names the object
      ParentCall = 2,
   };
   StringTableEntry funcName;
   StringTableEntry nameSpace; // may be null
   ExprNode* args;
   U32 callType;

   static FuncCallExprNode* alloc(StringTableEntry funcName, StringTableEntry nameSpace, ExprNode* args, bool dot);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

/// The parts of a slot access while the grammar builds it.
struct SlotAccessParts
{
   ExprNode* object;
   StringTableEntry slotName;
   ExprNode* array;
};

struct SlotAccessNode : ExprNode
{
   ExprNode* objectExpr;
   ExprNode* arrayExpr; // may be null
   StringTableEntry slotName;

   static SlotAccessNode* alloc(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct SlotAssignNode : ExprNode
{
   ExprNode* objectExpr; // null: the object being created
   ExprNode* arrayExpr;  // may be null
   StringTableEntry slotName;
   ExprNode* valueExpr;

   static SlotAssignNode* alloc(ExprNode* objectExpr, ExprNode* arrayExpr, StringTableEntry slotName,
                                ExprNode* valueExpr);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct SlotAssignOpNode : ExprNode
{
   ExprNode* objectExpr;
   ExprNode* arrayExpr; // may be null
   StringTableEntry slotName;
   S32 op;
   ExprNode* valueExpr;
   U32 operand;
   TypeReq subType;

   static SlotAssignOpNode* alloc(ExprNode* objectExpr, StringTableEntry slotName, ExprNode* arrayExpr, S32 op,
                                  ExprNode* valueExpr);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct ObjectDeclNode : ExprNode
{
   ExprNode* classNameExpr;
   StringTableEntry parentObject; // null: no parent
   ExprNode* objectNameExpr;
   ExprNode* argList;
   SlotAssignNode* slotDecls;
   ObjectDeclNode* subObjects;
   bool structDecl; // a datablock
   U32 failOffset;  // size of this object's code

   static ObjectDeclNode* alloc(ExprNode* classNameExpr, ExprNode* objectNameExpr, ExprNode* argList,
                                StringTableEntry parentObject, SlotAssignNode* slotDecls, ObjectDeclNode* subObjects,
                                bool structDecl);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
   /// The object's own code (creation, fields, registration, sub-objects, finish).
   U32 precompileSubObject(bool root);
   U32 compileSubObject(U32* codeStream, U32 ip, bool root);
};

/// The parts of an object body while the grammar builds it: fields come before sub-objects.
struct ObjectBody
{
   NodeList slots;
   NodeList decls;
};

struct BinaryExprNode : ExprNode
{
   S32 op;
   ExprNode* left;
   ExprNode* right;
};

struct FloatBinaryExprNode : BinaryExprNode
{
   static FloatBinaryExprNode* alloc(S32 op, ExprNode* left, ExprNode* right);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct IntBinaryExprNode : BinaryExprNode
{
   TypeReq subType; // operand type
   U32 operand;     // opcode

   static IntBinaryExprNode* alloc(S32 op, ExprNode* left, ExprNode* right);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct StreqExprNode : BinaryExprNode
{
   bool eq;

   static StreqExprNode* alloc(ExprNode* left, ExprNode* right, bool eq);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct StrcatExprNode : BinaryExprNode
{
   S32 appendChar; // the joining byte; 0 for none

   static StrcatExprNode* alloc(ExprNode* left, ExprNode* right, S32 appendChar);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

struct CommaCatExprNode : BinaryExprNode
{
   static CommaCatExprNode* alloc(ExprNode* left, ExprNode* right);
   U32 precompile(TypeReq type) override;
   U32 compile(U32* codeStream, U32 ip, TypeReq type) override;
   TypeReq getPreferredType() override;
};

// Tree building helpers shared by both grammars.
namespace AstBuild
{
/// Appends item (a node or a chain) to list.
void append(NodeList& list, StmtNode* item);
NodeList makeList(StmtNode* item);
/// The node of a binary operator token: float, integer, string-equality or join.
ExprNode* binary(S32 op, ExprNode* left, ExprNode* right);
/// A variable assignment with "=" (op 0) or an assignment operation.
ExprNode* assignVariable(StringTableEntry varName, ExprNode* arrayIndex, const AssignOperation* operation,
                         ExprNode* value);
/// "++", "--" or an operator assignment with its value, as an AssignOperation.
AssignOperation assignOperation(S32 token, ExprNode* value);
/// A namespace-qualified call; a parent call when the namespace is "Parent".
FuncCallExprNode* qualifiedCall(StringTableEntry nameSpace, StringTableEntry funcName, ExprNode* args);
/// A method call: the object expression becomes the first argument.
FuncCallExprNode* methodCall(ExprNode* object, StringTableEntry funcName, ExprNode* args);
/// One case of a switch: its values (chained through next) and statements, with the line of
/// its "case" keyword; the cases chain through the else blocks.
IfStmtNode* switchCase(S32 lineNumber, ExprNode* values, StmtNode* body, StmtNode* elseBlock, bool propagate);
/// Turns a chain of cases into the if statements that test the switch value.
StmtNode* finishSwitch(ExprNode* value, IfStmtNode* cases, bool stringSwitch);
/// Tells each function declaration of the list its package.
StmtNode* packageBlock(StringTableEntry packageName, StmtNode* functions);
/// An arena copy of a literal's text.
char* copyLiteral(const char* text);
} // namespace AstBuild
