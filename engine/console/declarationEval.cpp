// Declarations-only evaluation: the check of the syntax tree and the run.
#include "console/declarationEval.h"

#include "console/ast.h"
#include "console/codeBlock.h"
#include "console/compiler.h"
#include "console/console.h"

namespace
{
// Null is no literal, so a caller with an optional expression tests for null first. The unary case
// looks one level deep: -5 passes, a unary around another unary does not.
bool isLiteral(const ExprNode* node)
{
   if (!node)
      return false;
   if (dynamic_cast<const IntNode*>(node) || dynamic_cast<const FloatNode*>(node) ||
       dynamic_cast<const ConstantNode*>(node))
      return true;
   // A tagged string enters the network string table when it runs.
   if (const StrConstNode* text = dynamic_cast<const StrConstNode*>(node))
      return !text->tag;
   // A negative number.
   if (const FloatUnaryExprNode* minus = dynamic_cast<const FloatUnaryExprNode*>(node))
      return dynamic_cast<const IntNode*>(minus->expr) || dynamic_cast<const FloatNode*>(minus->expr);
   return false;
}

bool isDeclaration(const StmtNode* node);

bool isFieldAssignment(const SlotAssignNode* slot)
{
   // No object expression: the field of the object being declared.
   return !slot->objectExpr && (!slot->arrayExpr || isLiteral(slot->arrayExpr)) && isLiteral(slot->valueExpr);
}

// Works as an allow list, calling itself for nested declarations: a node kind it does not
// recognise fails the whole tree, so a new kind stays refused until admitted here.
bool isDeclaration(const StmtNode* node)
{
   const ObjectDeclNode* decl = dynamic_cast<const ObjectDeclNode*>(node);
   if (!decl || decl->structDecl || decl->parentObject || decl->argList)
      return false;
   // The class name is required, since isLiteral rejects null; a missing object name is accepted.
   if (!isLiteral(decl->classNameExpr) || (decl->objectNameExpr && !isLiteral(decl->objectNameExpr)))
      return false;
   for (const StmtNode* slot = decl->slotDecls; slot; slot = slot->next)
   {
      const SlotAssignNode* assign = dynamic_cast<const SlotAssignNode*>(slot);
      if (!assign || !isFieldAssignment(assign))
         return false;
   }
   for (const StmtNode* sub = decl->subObjects; sub; sub = sub->next)
      if (!isDeclaration(sub))
         return false;
   return true;
}

bool passes(const StmtNode* list)
{
   if (!list)
      return false;
   // A return passes only as the sole statement. After a declaration it reaches the loop below and
   // fails as no ObjectDeclNode; a bare return fails because its null expression casts to null.
   if (const ReturnStmtNode* statement = dynamic_cast<const ReturnStmtNode*>(list))
      return !statement->next && isDeclaration(statement->expr);
   for (const StmtNode* walk = list; walk; walk = walk->next)
      if (!isDeclaration(walk))
         return false;
   return true;
}

/// Parses and checks; with out set, also compiles into it.
DeclarationEval::Outcome parseAndCheck(const char* text, CompiledCode* out)
{
   if (!Compiler::parse(nullptr, text))
   {
      Compiler::resetTables();
      Compiler::freeArena();
      return DeclarationEval::SyntaxError;
   }
   // The check and the generation read the syntax tree, so both come before the reset and the
   // freeing below; the bool carries the answer past them.
   const bool accepted = passes(Compiler::getStatementList());
   if (accepted && out)
      Compiler::generate(*out);
   Compiler::resetTables();
   Compiler::freeArena();
   return accepted ? DeclarationEval::Evaluated : DeclarationEval::Refused;
}
} // namespace

namespace DeclarationEval
{
Outcome evaluate(const char* text, const char* caller, const char*& result)
{
   // Set first, so the failing outcomes leave the caller an empty string instead of a stale
   // pointer.
   result = "";
   CompiledCode compiled;
   const Outcome outcome = parseAndCheck(text, &compiled);
   if (outcome == Refused)
      Con::errorf("%s: the text holds more than object declarations; nothing of it ran.", caller);
   if (outcome != Evaluated)
      return outcome;
   // No frame: the declarations see no caller's locals.
   CodeBlock* block = new CodeBlock;
   result = block->execCompiled(nullptr, compiled, false, -1);
   return Evaluated;
}

// A null output skips code generation, and a refusal prints nothing because evaluate owns that
// message.
bool isDeclarations(const char* text) { return parseAndCheck(text, nullptr) == Evaluated; }
} // namespace DeclarationEval
