// Restricted evaluation: the allow-list, the check of the syntax tree and the run.
#include "console/restrictedEval.h"

#include "console/ast.h"
#include "console/codeBlock.h"
#include "console/compiler.h"
#include "console/namespace.h"
#include "console/simObject.h"
#include "platform/platform.h"

namespace
{
/// The pure functions a restricted expression may call: they read their arguments and
/// return a value, and touch nothing else.
const char* const ListedFunctions[] = {
   // math
   "mAbs", "mAcos", "mAsin", "mAtan", "mCeil", "mCos", "mDegToRad", "mFloatLength", "mFloor", "mLog", "mPow",
   "mRadToDeg", "mRoundToNearest", "mSin", "mSolveCubic", "mSolveQuadratic", "mSolveQuartic", "mSqrt", "mTan",
   // vectors
   "VectorAdd", "VectorCross", "VectorDist", "VectorDot", "VectorLen", "VectorNormalize", "VectorOrthoBasis",
   "VectorScale", "VectorSub",
   // strings
   "getSubStr", "strlen", "strlwr", "strpos", "strreplace", "strstr", "strupr", "trim",
   // words, fields and records
   "getField", "getFieldCount", "getFields", "getRecord", "getRecordCount", "getRecords", "getWord",
   "getWordCount", "getWords",
};

/// An entry that runs engine code, not script.
bool isEngineEntry(const Namespace::Entry* entry)
{
   return entry && entry->mType != Namespace::Entry::ScriptFunctionType &&
          entry->mType != Namespace::Entry::InvalidFunctionType;
}

bool hasPrefix(const char* name, const char* prefix)
{
   return Platform::strnicmp(name, prefix, Platform::strlen(prefix)) == 0;
}

/// The one listed function whose result can be many times longer than its arguments: one
/// inside another's arguments could make a text of billions of characters.
bool multipliesText(StringTableEntry name)
{
   return Platform::stricmp(name, "strreplace") == 0;
}

class Checker
{
public:
   explicit Checker(const SimObject* self) : mSelf(self) {}

   bool allowed(ExprNode* node) const
   {
      if (!node)
         return true;
      if (dynamic_cast<IntNode*>(node) || dynamic_cast<FloatNode*>(node) || dynamic_cast<ConstantNode*>(node))
         return true;
      // A tagged string enters the network string table when it runs.
      if (const StrConstNode* text = dynamic_cast<StrConstNode*>(node))
         return !text->tag;
      if (const VarNode* var = dynamic_cast<VarNode*>(node))
         return allowed(var->arrayIndex);
      if (const SlotAccessNode* slot = dynamic_cast<SlotAccessNode*>(node))
         return allowed(slot->objectExpr) && allowed(slot->arrayExpr);
      if (const IntUnaryExprNode* unary = dynamic_cast<IntUnaryExprNode*>(node))
         return allowed(unary->expr);
      if (const FloatUnaryExprNode* unary = dynamic_cast<FloatUnaryExprNode*>(node))
         return allowed(unary->expr);
      // Arithmetic, comparison, logic, string comparison and the joins.
      if (const BinaryExprNode* binary = dynamic_cast<BinaryExprNode*>(node))
         return allowed(binary->left) && allowed(binary->right);
      if (const ConditionalExprNode* choice = dynamic_cast<ConditionalExprNode*>(node))
         return allowed(choice->testExpr) && allowed(choice->trueExpr) && allowed(choice->falseExpr);
      if (const FuncCallExprNode* call = dynamic_cast<FuncCallExprNode*>(node))
         return allowedCall(*call);
      // Assignments of every kind, object declarations, tag dereferences.
      return false;
   }

private:
   const SimObject* mSelf;
   mutable bool mInMultiplier = false; ///< checking the arguments of a strreplace

   /// Each argument of a call's chain.
   bool allowedArguments(ExprNode* first) const
   {
      for (StmtNode* walk = first; walk; walk = walk->next)
         if (!allowed(static_cast<ExprNode*>(walk)))
            return false;
      return true;
   }

   bool allowedCall(const FuncCallExprNode& call) const
   {
      if (call.callType == FuncCallExprNode::FunctionCall && !call.nameSpace)
      {
         if (!RestrictedEval::isListedFunction(call.funcName) ||
             !isEngineEntry(Namespace::findGlobalFunction(call.funcName, U32(Platform::strlen(call.funcName)))))
            return false;
         const bool multiplier = multipliesText(call.funcName);
         if (multiplier && mInMultiplier)
            return false;
         const bool outer = mInMultiplier;
         mInMultiplier = outer || multiplier;
         const bool allowed = allowedArguments(call.args);
         mInMultiplier = outer;
         return allowed;
      }
      if (call.callType != FuncCallExprNode::MethodCall || !mSelf || !mSelf->getNamespace())
         return false;
      // The object is the first argument: only the id of the object the text belongs to.
      const IntNode* object = dynamic_cast<IntNode*>(call.args);
      if (!object || object->value != S32(mSelf->getId()))
         return false;
      if (!hasPrefix(call.funcName, "get") && !hasPrefix(call.funcName, "is"))
         return false;
      return isEngineEntry(mSelf->getNamespace()->lookup(call.funcName)) &&
             allowedArguments(static_cast<ExprNode*>(call.args->next));
   }
};
} // namespace

namespace RestrictedEval
{
bool isListedFunction(const char* name)
{
   for (const char* listed : ListedFunctions)
      if (Platform::stricmp(listed, name) == 0)
         return true;
   return false;
}

Outcome evaluate(const char* text, const SimObject* self, const char*& result)
{
   result = "";
   if (!Compiler::parseExpression(text))
   {
      Compiler::resetTables();
      Compiler::freeArena();
      return SyntaxError;
   }
   const ReturnStmtNode* statement = dynamic_cast<ReturnStmtNode*>(Compiler::getStatementList());
   const bool passes = statement && !statement->next && Checker(self).allowed(statement->expr);
   CompiledCode compiled;
   if (passes)
      Compiler::generate(compiled);
   Compiler::resetTables();
   Compiler::freeArena();
   if (!passes)
      return Refused;
   // No frame: the expression sees no caller's locals.
   CodeBlock* block = new CodeBlock;
   result = block->execCompiled(nullptr, compiled, false, -1);
   return Evaluated;
}
} // namespace RestrictedEval
