// Helpers of the grammar and code generation tests: a console fixture with the script
// grammars registered and console lines captured, a printer of expression trees as
// s-expressions, and a disassembler of compiled code.
#pragma once

#include "consoleTestFixture.h"
#include "console/ast.h"
#include "console/compiler.h"
#include "console/consoleParser.h"
#include "console/opcodes.h"
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

class CompilerTest : public ConsoleTest
{
protected:
   void SetUp() override
   {
      ConsoleTest::SetUp();
      ConsoleParser::registerScriptGrammars();
      sLines().clear();
      Con::addConsumer(capture);
   }
   void TearDown() override
   {
      Con::removeConsumer(capture);
      Compiler::freeArena();
      ConsoleTest::TearDown();
   }

   struct Line
   {
      S32 level;
      std::string text;
   };
   static std::vector<Line>& sLines()
   {
      static std::vector<Line> lines;
      return lines;
   }
   static void capture(S32 level, const char* text) { sLines().push_back({level, text}); }
   static std::vector<std::string> lines()
   {
      std::vector<std::string> out;
      for (const Line& l : sLines())
         out.push_back(l.text);
      return out;
   }
   static bool printed(const std::string& text)
   {
      for (const Line& l : sLines())
         if (l.text == text)
            return true;
      return false;
   }
};

/// An expression tree as an s-expression: (op left right), string constants as written, names
/// in lower case (see lowerCase).
inline std::string printExpr(ExprNode* e);

inline std::string nameText(StringTableEntry name)
{
   return lowerCase(name ? name : "");
}

inline std::string opName(S32 op)
{
   switch (op)
   {
   case opEQ: return "==";
   case opNE: return "!=";
   case opGE: return ">=";
   case opLE: return "<=";
   case opAND: return "&&";
   case opOR: return "||";
   case opSHL: return "<<";
   case opSHR: return ">>";
   case opSTREQ: return "$=";
   case opSTRNE: return "!$=";
   default: return std::string(1, char(op));
   }
}

inline std::string printList(StmtNode* list)
{
   std::string out;
   for (StmtNode* walk = list; walk; walk = walk->next)
      out += " " + printExpr(dynamic_cast<ExprNode*>(walk));
   return out;
}

inline std::string printExpr(ExprNode* e)
{
   if (!e)
      return "null";
   if (auto* n = dynamic_cast<IntNode*>(e))
      return std::to_string(n->value);
   if (auto* n = dynamic_cast<FloatNode*>(e))
   {
      char buf[64];
      snprintf(buf, sizeof(buf), "%gf", n->value);
      return buf;
   }
   if (auto* n = dynamic_cast<StrConstNode*>(e))
      return (n->tag ? "'" : "\"") + std::string(n->str) + (n->tag ? "'" : "\"");
   if (auto* n = dynamic_cast<ConstantNode*>(e))
      return nameText(n->value);
   if (auto* n = dynamic_cast<VarNode*>(e))
      return nameText(n->varName) + (n->arrayIndex ? "[" + printExpr(n->arrayIndex) + "]" : "");
   if (auto* n = dynamic_cast<StrcatExprNode*>(e))
      return "(@" + std::to_string(n->appendChar) + " " + printExpr(n->left) + " " + printExpr(n->right) + ")";
   if (auto* n = dynamic_cast<CommaCatExprNode*>(e))
      return "(, " + printExpr(n->left) + " " + printExpr(n->right) + ")";
   if (auto* n = dynamic_cast<BinaryExprNode*>(e))
      return "(" + opName(n->op) + " " + printExpr(n->left) + " " + printExpr(n->right) + ")";
   if (auto* n = dynamic_cast<IntUnaryExprNode*>(e))
      return "(" + opName(n->op) + " " + printExpr(n->expr) + ")";
   if (auto* n = dynamic_cast<FloatUnaryExprNode*>(e))
      return "(neg " + printExpr(n->expr) + ")";
   if (auto* n = dynamic_cast<TTagDerefNode*>(e))
      return "(deref " + printExpr(n->expr) + ")";
   if (auto* n = dynamic_cast<ConditionalExprNode*>(e))
      return "(? " + printExpr(n->testExpr) + " " + printExpr(n->trueExpr) + " " + printExpr(n->falseExpr) + ")";
   if (auto* n = dynamic_cast<AssignExprNode*>(e))
      return "(= " + nameText(n->varName) + (n->arrayIndex ? "[" + printExpr(n->arrayIndex) + "]" : "") + " " +
             printExpr(n->expr) + ")";
   if (auto* n = dynamic_cast<AssignOpExprNode*>(e))
      return "(" + opName(n->op) + "= " + nameText(n->varName) +
             (n->arrayIndex ? "[" + printExpr(n->arrayIndex) + "]" : "") + " " + printExpr(n->expr) + ")";
   if (auto* n = dynamic_cast<FuncCallExprNode*>(e))
      return "(call" + std::to_string(n->callType) + " " + (n->nameSpace ? nameText(n->nameSpace) + "::" : "") +
             nameText(n->funcName) + printList(n->args) + ")";
   if (auto* n = dynamic_cast<SlotAccessNode*>(e))
      return "(. " + printExpr(n->objectExpr) + " " + nameText(n->slotName) +
             (n->arrayExpr ? "[" + printExpr(n->arrayExpr) + "]" : "") + ")";
   if (auto* n = dynamic_cast<SlotAssignNode*>(e))
      return "(.= " + (n->objectExpr ? printExpr(n->objectExpr) : std::string("new")) + " " + nameText(n->slotName) +
             (n->arrayExpr ? "[" + printExpr(n->arrayExpr) + "]" : "") + " " + printExpr(n->valueExpr) + ")";
   if (auto* n = dynamic_cast<SlotAssignOpNode*>(e))
      return "(." + opName(n->op) + "= " + printExpr(n->objectExpr) + " " + nameText(n->slotName) + " " +
             printExpr(n->valueExpr) + ")";
   if (auto* n = dynamic_cast<ObjectDeclNode*>(e))
   {
      std::string out = std::string(n->structDecl ? "(datablock " : "(new ") + printExpr(n->classNameExpr) + " " +
                        printExpr(n->objectNameExpr);
      if (n->parentObject)
         out += " :" + nameText(n->parentObject);
      out += printList(n->argList);
      for (StmtNode* s = n->slotDecls; s; s = s->next)
         out += " " + printExpr(static_cast<ExprNode*>(s));
      for (StmtNode* s = n->subObjects; s; s = s->next)
         out += " " + printExpr(static_cast<ExprNode*>(s));
      return out + ")";
   }
   return "?";
}

/// The code words as text, one instruction a line: "ip NAME operands". Identifier operands
/// show their names, string operands their text (from the function table inside function
/// bodies), float operands their value; jump targets and other words are numbers.
inline std::string disassemble(const CompiledCode& code)
{
   std::string out;
   U32 functionEnd = 0;
   const U32* words = code.code.address();
   auto ident = [&](U32 w) -> std::string {
      StringTableEntry name = code.getIdent(w);
      return lowerCase(w == 0 ? "-" : name ? std::string(name) : "?" + std::to_string(w));
   };
   for (U32 ip = 0; ip < code.getCodeSize();)
   {
      const bool inFunction = ip < functionEnd;
      const U32 op = words[ip];
      std::string line = std::to_string(ip) + " " + Opcode::getName(op);
      ip++;
      switch (op)
      {
      case Opcode::DECLARE_FUNCTION:
      {
         line += " " + ident(words[ip]) + " " + ident(words[ip + 1]) + " " + ident(words[ip + 2]) + " body=" +
                 std::to_string(words[ip + 3]) + " end=" + std::to_string(words[ip + 4]);
         const U32 argc = words[ip + 5];
         for (U32 i = 0; i < argc; i++)
            line += " " + ident(words[ip + 6 + i]);
         functionEnd = words[ip + 4];
         ip += 6 + argc;
         break;
      }
      case Opcode::SELECT_VARIABLE:
      case Opcode::SELECT_OR_CREATE_VARIABLE:
      case Opcode::SELECT_FIELD:
      case Opcode::LOAD_IDENTIFIER: line += " " + ident(words[ip++]); break;
      case Opcode::NEW_OBJECT:
         line += " " + ident(words[ip]) + " " + std::to_string(words[ip + 1]) + " fail=" + std::to_string(words[ip + 2]);
         ip += 3;
         break;
      case Opcode::CALL:
      case Opcode::CALL_UNRESOLVED:
         line += " " + ident(words[ip]) + " " + ident(words[ip + 1]) + " " + std::to_string(words[ip + 2]);
         ip += 3;
         break;
      case Opcode::LOAD_STRING_CONSTANT:
      case Opcode::LOAD_TAGGED_STRING:
      {
         const Vector<char>& table = inFunction ? code.functionStrings : code.globalStrings;
         const U32 offset = words[ip++];
         line += " \"" + std::string(offset < table.size() ? &table[offset] : "?") + "\"";
         break;
      }
      case Opcode::LOAD_FLOAT_CONSTANT:
      {
         const Vector<F64>& table = inFunction ? code.functionFloats : code.globalFloats;
         const U32 index = words[ip++];
         char buf[64];
         snprintf(buf, sizeof(buf), " %g", index < table.size() ? table[index] : -999.0);
         line += buf;
         break;
      }
      default:
      {
         const S32 operands = Opcode::getOperandCount(op);
         for (S32 i = 0; i < operands; i++)
            line += " " + std::to_string(words[ip++]);
         break;
      }
      }
      out += line + "\n";
   }
   return out;
}
