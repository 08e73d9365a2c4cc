/*
 * Checks the script compiler's output word by word: programs go through Compiler::parse and
 * Compiler::generate, and the resulting CompiledCode is compared as disassembly text or table by
 * table. The fixture's compile helper runs parse, generate and disassemble in that order, because
 * generate takes no tree and works on what the last parse left behind. Later tests replace
 * hand-written programs with random and damaged ones, for which they require only that generate
 * succeeds and, for the random ones, that jumps stay inside the code. Warnings are checked through
 * the console lines that the base fixture captures.
 */
#include "compilerTestUtil.h"
#include "core/memStream.h"

namespace
{
// GoogleTest builds a new fixture for each test, so mCode starts fresh there. Within one test it
// is reused by successive compiles, and the goldens rely on generate replacing the old contents:
// their offsets start at 0 again each time.
class CodeGenTest : public CompilerTest
{
protected:
   /// Parses and generates; the disassembly. Fails the test on a syntax error or when the size
   /// and emit passes disagree.
   std::string compile(const char* text, const char* fileName = nullptr)
   {
      // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A failed parse
      // therefore still goes on to generate and disassemble, and the caller's comparison fails as
      // well.
      EXPECT_TRUE(Compiler::parse(fileName, text)) << text;
      EXPECT_TRUE(Compiler::generate(mCode)) << text;
      return disassemble(mCode);
   }
   // Result of the latest generate. Tests that look past the disassembly read its tables,
   // identifier records and line entries after calling compile.
   CompiledCode mCode;
};

// Source text paired with the exact disassembly it must give. The number opening each disassembly
// line is the offset of that instruction in code words, so it also pins instruction sizes:
// LOAD_INT_CONSTANT at 0 followed by an instruction at 2 means one opcode word and one operand
// word.
struct Golden
{
   const char* program;
   // Jump operands are absolute offsets in the same numbering. In the program "while (1) { break;
   // }" the condition is emitted twice, at 0 to skip the loop and at 6 to repeat it, and the break
   // at 4 jumps to 10, just past the second test.
   const char* code;
};

// The words emitted for small programs. A change here is a change of the compiled format that
// the interpreter and stored compiled files rely on.
const Golden sGolden[] = {
   {"%a = 5;",
    "0 LOAD_INT_CONSTANT 5\n"
    "2 SELECT_OR_CREATE_VARIABLE %a\n"
    "4 STORE_VARIABLE_INT\n"
    "5 INT_TO_NONE\n"
    "6 RETURN\n"},
   {"$b = \"x\" @ %a;",
    "0 LOAD_STRING_CONSTANT \"x\"\n"
    "2 STRING_PUSH\n"
    "3 SELECT_VARIABLE %a\n"
    "5 LOAD_VARIABLE_STRING\n"
    "6 STRING_JOIN\n"
    "7 SELECT_OR_CREATE_VARIABLE $b\n"
    "9 STORE_VARIABLE_STRING\n"
    "10 STRING_TO_NONE\n"
    "11 RETURN\n"},
   {"%x[1, 2] = %y[3] SPC %z.f[4];",
    "0 LOAD_IDENTIFIER %y\n"
    "2 STRING_PUSH\n"
    "3 LOAD_STRING_CONSTANT \"3\"\n"
    "5 STRING_JOIN\n"
    "6 SELECT_ARRAY_VARIABLE\n"
    "7 LOAD_VARIABLE_STRING\n"
    "8 STRING_PUSH_WITH_CHAR 32\n"
    "10 LOAD_STRING_CONSTANT \"4\"\n"
    "12 STRING_PUSH\n"
    "13 SELECT_VARIABLE %z\n"
    "15 LOAD_VARIABLE_STRING\n"
    "16 SELECT_OBJECT\n"
    "17 SELECT_FIELD f\n"
    "19 STRING_DROP\n"
    "20 SELECT_FIELD_INDEX\n"
    "21 LOAD_FIELD_STRING\n"
    "22 STRING_JOIN\n"
    "23 STRING_PUSH\n"
    "24 LOAD_IDENTIFIER %x\n"
    "26 STRING_PUSH\n"
    "27 LOAD_STRING_CONSTANT \"1\"\n"
    "29 STRING_PUSH_WITH_UNDERSCORE\n"
    "30 LOAD_STRING_CONSTANT \"2\"\n"
    "32 STRING_JOIN\n"
    "33 STRING_JOIN\n"
    "34 SELECT_OR_CREATE_ARRAY_VARIABLE\n"
    "35 STRING_DROP\n"
    "36 STORE_VARIABLE_STRING\n"
    "37 STRING_TO_NONE\n"
    "38 RETURN\n"},
   {"%i++; %i[2] += 1; %o.f |= 3;",
    "0 LOAD_FLOAT_CONSTANT 1\n"
    "2 SELECT_OR_CREATE_VARIABLE %i\n"
    "4 LOAD_VARIABLE_FLOAT\n"
    "5 FLOAT_ADD\n"
    "6 STORE_VARIABLE_FLOAT\n"
    "7 FLOAT_TO_NONE\n"
    "8 LOAD_FLOAT_CONSTANT 1\n"
    "10 LOAD_IDENTIFIER %i\n"
    "12 STRING_PUSH\n"
    "13 LOAD_STRING_CONSTANT \"2\"\n"
    "15 STRING_JOIN\n"
    "16 SELECT_OR_CREATE_ARRAY_VARIABLE\n"
    "17 LOAD_VARIABLE_FLOAT\n"
    "18 FLOAT_ADD\n"
    "19 STORE_VARIABLE_FLOAT\n"
    "20 FLOAT_TO_NONE\n"
    "21 LOAD_INT_CONSTANT 3\n"
    "23 SELECT_VARIABLE %o\n"
    "25 LOAD_VARIABLE_STRING\n"
    "26 SELECT_OBJECT\n"
    "27 SELECT_FIELD f\n"
    "29 LOAD_FIELD_INT\n"
    "30 INT_OR_BITS\n"
    "31 STORE_FIELD_INT\n"
    "32 INT_TO_NONE\n"
    "33 RETURN\n"},
   {"echo(\"hi\", 1, 2.5); %obj.go(); Parent::onAdd(%this); Foo::bar();",
    "0 ARGUMENT_FRAME\n"
    "1 LOAD_STRING_CONSTANT \"hi\"\n"
    "3 ARGUMENT_PUSH\n"
    "4 LOAD_STRING_CONSTANT \"1\"\n"
    "6 ARGUMENT_PUSH\n"
    "7 LOAD_STRING_CONSTANT \"2.5\"\n"
    "9 ARGUMENT_PUSH\n"
    "10 CALL_UNRESOLVED echo - 0\n"
    "14 STRING_TO_NONE\n"
    "15 ARGUMENT_FRAME\n"
    "16 SELECT_VARIABLE %obj\n"
    "18 LOAD_VARIABLE_STRING\n"
    "19 ARGUMENT_PUSH\n"
    "20 CALL go - 1\n"
    "24 STRING_TO_NONE\n"
    "25 ARGUMENT_FRAME\n"
    "26 SELECT_VARIABLE %this\n"
    "28 LOAD_VARIABLE_STRING\n"
    "29 ARGUMENT_PUSH\n"
    "30 CALL onadd parent 2\n"
    "34 STRING_TO_NONE\n"
    "35 ARGUMENT_FRAME\n"
    "36 CALL_UNRESOLVED bar foo 0\n"
    "40 STRING_TO_NONE\n"
    "41 RETURN\n"},
   {"while (1) { break; }",
    "0 LOAD_INT_CONSTANT 1\n"
    "2 JUMP_IF_INT_ZERO 10\n"
    "4 JUMP 10\n"
    "6 LOAD_INT_CONSTANT 1\n"
    "8 JUMP_IF_INT_NONZERO 4\n"
    "10 RETURN\n"},
   {"for (%i = 0; %i < 3; %i++) continue;",
    "0 LOAD_INT_CONSTANT 0\n"
    "2 SELECT_OR_CREATE_VARIABLE %i\n"
    "4 STORE_VARIABLE_INT\n"
    "5 INT_TO_NONE\n"
    "6 LOAD_FLOAT_CONSTANT 3\n"
    "8 SELECT_VARIABLE %i\n"
    "10 LOAD_VARIABLE_FLOAT\n"
    "11 FLOAT_LESS\n"
    "12 JUMP_IF_INT_ZERO 32\n"
    "14 JUMP 16\n"
    "16 LOAD_FLOAT_CONSTANT 1\n"
    "18 SELECT_OR_CREATE_VARIABLE %i\n"
    "20 LOAD_VARIABLE_FLOAT\n"
    "21 FLOAT_ADD\n"
    "22 STORE_VARIABLE_FLOAT\n"
    "23 FLOAT_TO_NONE\n"
    "24 LOAD_FLOAT_CONSTANT 3\n"
    "26 SELECT_VARIABLE %i\n"
    "28 LOAD_VARIABLE_FLOAT\n"
    "29 FLOAT_LESS\n"
    "30 JUMP_IF_INT_NONZERO 14\n"
    "32 RETURN\n"},
   {"do { break; } while (%k)",
    "0 JUMP 7\n"
    "2 SELECT_VARIABLE %k\n"
    "4 LOAD_VARIABLE_FLOAT\n"
    "5 JUMP_IF_FLOAT_NONZERO 0\n"
    "7 RETURN\n"},
   {"if (%a) %b = 1; else %b = 2;",
    "0 SELECT_VARIABLE %a\n"
    "2 LOAD_VARIABLE_FLOAT\n"
    "3 JUMP_IF_FLOAT_ZERO 13\n"
    "5 LOAD_INT_CONSTANT 1\n"
    "7 SELECT_OR_CREATE_VARIABLE %b\n"
    "9 STORE_VARIABLE_INT\n"
    "10 INT_TO_NONE\n"
    "11 JUMP 19\n"
    "13 LOAD_INT_CONSTANT 2\n"
    "15 SELECT_OR_CREATE_VARIABLE %b\n"
    "17 STORE_VARIABLE_INT\n"
    "18 INT_TO_NONE\n"
    "19 RETURN\n"},
   {"switch (%a) { case 1 or 2: echo(1); default: echo(2); }",
    "0 LOAD_FLOAT_CONSTANT 1\n"
    "2 SELECT_VARIABLE %a\n"
    "4 LOAD_VARIABLE_FLOAT\n"
    "5 FLOAT_EQUAL\n"
    "6 JUMP_IF_INT_NONZERO_KEEP 14\n"
    "8 LOAD_FLOAT_CONSTANT 2\n"
    "10 SELECT_VARIABLE %a\n"
    "12 LOAD_VARIABLE_FLOAT\n"
    "13 FLOAT_EQUAL\n"
    "14 JUMP_IF_INT_ZERO 27\n"
    "16 ARGUMENT_FRAME\n"
    "17 LOAD_STRING_CONSTANT \"1\"\n"
    "19 ARGUMENT_PUSH\n"
    "20 CALL_UNRESOLVED echo - 0\n"
    "24 STRING_TO_NONE\n"
    "25 JUMP 36\n"
    "27 ARGUMENT_FRAME\n"
    "28 LOAD_STRING_CONSTANT \"2\"\n"
    "30 ARGUMENT_PUSH\n"
    "31 CALL_UNRESOLVED echo - 0\n"
    "35 STRING_TO_NONE\n"
    "36 RETURN\n"},
   {"switch$ (%a) { case \"x\": echo(1); case \"y\": echo(2); }",
    "0 SELECT_VARIABLE %a\n"
    "2 LOAD_VARIABLE_STRING\n"
    "3 STRING_PUSH_WITH_NUL\n"
    "4 LOAD_STRING_CONSTANT \"x\"\n"
    "6 STRING_COMPARE\n"
    "7 JUMP_IF_INT_ZERO 20\n"
    "9 ARGUMENT_FRAME\n"
    "10 LOAD_STRING_CONSTANT \"1\"\n"
    "12 ARGUMENT_PUSH\n"
    "13 CALL_UNRESOLVED echo - 0\n"
    "17 STRING_TO_NONE\n"
    "18 JUMP 38\n"
    "20 SELECT_VARIABLE %a\n"
    "22 LOAD_VARIABLE_STRING\n"
    "23 STRING_PUSH_WITH_NUL\n"
    "24 LOAD_STRING_CONSTANT \"y\"\n"
    "26 STRING_COMPARE\n"
    "27 JUMP_IF_INT_ZERO 38\n"
    "29 ARGUMENT_FRAME\n"
    "30 LOAD_STRING_CONSTANT \"2\"\n"
    "32 ARGUMENT_PUSH\n"
    "33 CALL_UNRESOLVED echo - 0\n"
    "37 STRING_TO_NONE\n"
    "38 RETURN\n"},
   {"new SimObject(Obj : Par, 7) { a = 1; b[1] = 2; new ScriptObject(); };",
    "0 LOAD_INT_CONSTANT 0\n"
    "2 ARGUMENT_FRAME\n"
    "3 LOAD_IDENTIFIER simobject\n"
    "5 ARGUMENT_PUSH\n"
    "6 LOAD_IDENTIFIER obj\n"
    "8 ARGUMENT_PUSH\n"
    "9 LOAD_STRING_CONSTANT \"7\"\n"
    "11 ARGUMENT_PUSH\n"
    "12 NEW_OBJECT par 0 fail=58\n"
    "16 LOAD_STRING_CONSTANT \"1\"\n"
    "18 STRING_PUSH\n"
    "19 SELECT_NEW_OBJECT\n"
    "20 SELECT_FIELD a\n"
    "22 STRING_DROP\n"
    "23 STORE_FIELD_STRING\n"
    "24 STRING_TO_NONE\n"
    "25 LOAD_STRING_CONSTANT \"2\"\n"
    "27 STRING_PUSH\n"
    "28 LOAD_STRING_CONSTANT \"1\"\n"
    "30 STRING_PUSH\n"
    "31 SELECT_NEW_OBJECT\n"
    "32 SELECT_FIELD b\n"
    "34 STRING_DROP\n"
    "35 SELECT_FIELD_INDEX\n"
    "36 STRING_DROP\n"
    "37 STORE_FIELD_STRING\n"
    "38 STRING_TO_NONE\n"
    "39 REGISTER_OBJECT 1\n"
    "41 ARGUMENT_FRAME\n"
    "42 LOAD_IDENTIFIER scriptobject\n"
    "44 ARGUMENT_PUSH\n"
    "45 LOAD_STRING_CONSTANT \"\"\n"
    "47 ARGUMENT_PUSH\n"
    "48 NEW_OBJECT - 0 fail=56\n"
    "52 REGISTER_OBJECT 0\n"
    "54 FINISH_OBJECT 0\n"
    "56 FINISH_OBJECT 1\n"
    "58 INT_TO_NONE\n"
    "59 RETURN\n"},
   {"%o = new (%c)(%n);",
    "0 LOAD_INT_CONSTANT 0\n"
    "2 ARGUMENT_FRAME\n"
    "3 SELECT_VARIABLE %c\n"
    "5 LOAD_VARIABLE_STRING\n"
    "6 ARGUMENT_PUSH\n"
    "7 SELECT_VARIABLE %n\n"
    "9 LOAD_VARIABLE_STRING\n"
    "10 ARGUMENT_PUSH\n"
    "11 NEW_OBJECT - 0 fail=19\n"
    "15 REGISTER_OBJECT 1\n"
    "17 FINISH_OBJECT 1\n"
    "19 SELECT_OR_CREATE_VARIABLE %o\n"
    "21 STORE_VARIABLE_INT\n"
    "22 INT_TO_NONE\n"
    "23 RETURN\n"},
   {"datablock Data(Name) { x = 1; };",
    "0 LOAD_INT_CONSTANT 0\n"
    "2 ARGUMENT_FRAME\n"
    "3 LOAD_IDENTIFIER data\n"
    "5 ARGUMENT_PUSH\n"
    "6 LOAD_IDENTIFIER name\n"
    "8 ARGUMENT_PUSH\n"
    "9 NEW_OBJECT - 1 fail=26\n"
    "13 LOAD_STRING_CONSTANT \"1\"\n"
    "15 STRING_PUSH\n"
    "16 SELECT_NEW_OBJECT\n"
    "17 SELECT_FIELD x\n"
    "19 STRING_DROP\n"
    "20 STORE_FIELD_STRING\n"
    "21 STRING_TO_NONE\n"
    "22 REGISTER_OBJECT 1\n"
    "24 FINISH_OBJECT 1\n"
    "26 INT_TO_NONE\n"
    "27 RETURN\n"},
   {"function ns::f(%a, %b, %c) { return %a + 1.5; }",
    "0 DECLARE_FUNCTION f ns - body=1 end=19 %a %b %c\n"
    "10 LOAD_FLOAT_CONSTANT 1.5\n"
    "12 SELECT_VARIABLE %a\n"
    "14 LOAD_VARIABLE_FLOAT\n"
    "15 FLOAT_ADD\n"
    "16 FLOAT_TO_STRING\n"
    "17 RETURN\n"
    "18 RETURN\n"
    "19 RETURN\n"},
   {"package Pk { function g() {} };",
    "0 DECLARE_FUNCTION g - pk body=0 end=8\n"
    "7 RETURN\n"
    "8 RETURN\n"},
   {"%a = 1 && 7 || 0;",
    "0 LOAD_INT_CONSTANT 1\n"
    "2 JUMP_IF_INT_ZERO_KEEP 6\n"
    "4 LOAD_INT_CONSTANT 7\n"
    "6 JUMP_IF_INT_NONZERO_KEEP 10\n"
    "8 LOAD_INT_CONSTANT 0\n"
    "10 SELECT_OR_CREATE_VARIABLE %a\n"
    "12 STORE_VARIABLE_INT\n"
    "13 INT_TO_NONE\n"
    "14 RETURN\n"},
   {"%a = %b ? \"s\" : 3;",
    "0 SELECT_VARIABLE %b\n"
    "2 LOAD_VARIABLE_FLOAT\n"
    "3 JUMP_IF_FLOAT_ZERO 9\n"
    "5 LOAD_STRING_CONSTANT \"s\"\n"
    "7 JUMP 11\n"
    "9 LOAD_STRING_CONSTANT \"3\"\n"
    "11 SELECT_OR_CREATE_VARIABLE %a\n"
    "13 STORE_VARIABLE_STRING\n"
    "14 STRING_TO_NONE\n"
    "15 RETURN\n"},
   {"%a = !\"abc\" + ~5 + -%b + 2.7 % 2;",
    "0 LOAD_INT_CONSTANT 2\n"
    "2 LOAD_INT_CONSTANT 2\n"
    "4 INT_MODULO\n"
    "5 INT_TO_FLOAT\n"
    "6 SELECT_VARIABLE %b\n"
    "8 LOAD_VARIABLE_FLOAT\n"
    "9 FLOAT_NEGATE\n"
    "10 LOAD_INT_CONSTANT 5\n"
    "12 INT_COMPLEMENT\n"
    "13 INT_TO_FLOAT\n"
    "14 LOAD_FLOAT_CONSTANT 0\n"
    "16 FLOAT_NOT\n"
    "17 INT_TO_FLOAT\n"
    "18 FLOAT_ADD\n"
    "19 FLOAT_ADD\n"
    "20 FLOAT_ADD\n"
    "21 SELECT_OR_CREATE_VARIABLE %a\n"
    "23 STORE_VARIABLE_FLOAT\n"
    "24 FLOAT_TO_NONE\n"
    "25 RETURN\n"},
   {"%a = %b !$= 'tag';",
    "0 SELECT_VARIABLE %b\n"
    "2 LOAD_VARIABLE_STRING\n"
    "3 STRING_PUSH_WITH_NUL\n"
    "4 LOAD_TAGGED_STRING \"tag\"\n"
    "6 STRING_COMPARE\n"
    "7 INT_NOT\n"
    "8 SELECT_OR_CREATE_VARIABLE %a\n"
    "10 STORE_VARIABLE_INT\n"
    "11 INT_TO_NONE\n"
    "12 RETURN\n"},
};
} // namespace

TEST_F(CodeGenTest, GoldenCode)
{
   // EXPECT lets the remaining programs run after a mismatch, so one changed instruction shows
   // every golden it affects.
   for (const Golden& g : sGolden)
      EXPECT_EQ(compile(g.program), g.code) << g.program;
}

TEST_F(CodeGenTest, BasBuildsTheSameCodeAsCs)
{
   // The extension of the file name passed to compile selects the grammar: the same fixture reads
   // "t.bas" with then/do/end blocks and "t.cs" with braces.
   const struct
   {
      const char* cs;
      const char* bas;
   } pairs[] = {
      {"if (%a) { %b = 1; } else { %b = 2; }", "if %a then %b = 1 else %b = 2 end"},
      {"while (%i < 3) { %i++; }", "while %i < 3 do %i++ end"},
      {"for (%i = 0; %i < 3; %i++) { echo(%i); }", "for %i = 0, %i < 3, %i++ do echo(%i) end"},
      {"function f(%x) { return %x; }", "sub f(%x) return %x end"},
      {"package P { function g() { } };", "package P function g() end end"},
      {"new SimObject(N) { a = 1; new SimSet(); };", "new SimObject(N) a = 1 new SimSet() end end"},
      {"switch (%a) { case 1: echo(1); default: echo(2); }", "switch %a case 1: echo(1) default: echo(2) end"},
   };
   // Both calls overwrite mCode, and C++ leaves open which argument runs first. That does no harm
   // here, because compile returns its own string and nothing reads mCode afterwards.
   for (const auto& p : pairs)
      EXPECT_EQ(compile(p.bas, "t.bas"), compile(p.cs, "t.cs")) << p.bas;
}

TEST_F(CodeGenTest, EveryIdentifierIsInTheGlobalStringsAtItsPositions)
{
   // Every kind of identifier word, including argument names, assignment targets and fields
   // that are only assigned: a reader that knows only the global strings and the identifier
   // records must rebuild the same names at the same positions.
   compile("function NS::fn(%argOne, %argTwo) { %local = %argOne; %argTwo += 1; %o.only = 1; %o.opField *= 2; }\n"
           "$glob = 1; $arr[1] = 2; new Cls(Nm : Par) { fieldOnly = 1; };\n"
           "%x = Ident; call(%y.read);");
   // Without this, an empty list would let the loop below pass having checked nothing.
   ASSERT_FALSE(mCode.identifiers.empty());
   // One counter per code word, raised whenever an identifier record claims that word.
   std::vector<U32> seen(mCode.getCodeSize(), 0);
   for (U32 i = 0; i < mCode.identifiers.size(); i++)
   {
      const CompiledIdent& ident = mCode.identifiers[i];
      // The offset must be in range before the next line takes an address inside the table, hence
      // ASSERT.
      ASSERT_LT(ident.offset, mCode.globalStrings.size()) << ident.name;
      // Interning the text found at the recorded offset must lead back to the entry the record
      // names; this is what a reader holding only the string table would do.
      EXPECT_EQ(StringTable->insert(&mCode.globalStrings[ident.offset]), ident.name);
      for (U32 pos : ident.positions)
      {
         ASSERT_LT(pos, mCode.getCodeSize());
         // Code words hold the record's index plus one: the record at index 0 appears as 1, so a
         // word of 0 never refers to an identifier.
         EXPECT_EQ(mCode.code[pos], i + 1) << ident.name << " at " << pos;
         seen[pos]++;
      }
   }
   // Names from each role in the script above, among them %local, only and opField, which are
   // assigned but never read on their own. The list is a subset, so further identifiers do not
   // fail the test.
   const char* expected[] = {"fn", "NS", "%argOne", "%argTwo", "%local", "only", "opField", "$glob", "$arr",
                             "Cls", "Nm", "Par", "fieldOnly", "Ident", "call", "read", "%o", "%y", "%x"};
   for (const char* name : expected)
   {
      bool found = false;
      // The expected name is interned first, so the comparison is between string table entries and
      // not between raw literals.
      for (const CompiledIdent& ident : mCode.identifiers)
         found = found || ident.name == StringTable->insert(name);
      EXPECT_TRUE(found) << name;
   }
   // Two records claiming one word would mean that a reader patching identifiers overwrites one
   // with the other. Zero is normal, for opcodes and for operands that are not identifiers.
   for (U32 count : seen)
      EXPECT_LE(count, 1u);
}

TEST_F(CodeGenTest, LineEntriesInEmitOrder)
{
   compile("%a = 1; %b = 2;\nfunction f()\n{\n  while (1) { break; }\n}\n%c = 3;\n");
   const std::vector<std::pair<U32, U32>> expected = {
      {1, 0}, {1, 6}, {4, 19}, {4, 23}, {5, 29}, {6, 30},
   };
   // The loop indexes up to the expected count, so a shorter table must stop the test here.
   ASSERT_EQ(mCode.getLineBreakPairCount(), expected.size());
   for (U32 i = 0; i < expected.size(); i++)
   {
      // The table is flat: entry i keeps its line at i * 2 and its code offset at i * 2 + 1. For i
      // = 2 these are elements 4 and 5, holding 4 and 19.
      EXPECT_EQ(mCode.lineBreakPairs[i * 2], expected[i].first) << i;
      EXPECT_EQ(mCode.lineBreakPairs[i * 2 + 1], expected[i].second) << i;
   }
}

TEST_F(CodeGenTest, CompileTimeWarnings)
{
   compile("break;\ncontinue;\n%a = 1 + \"abc\" + \"false\" + \"true\";\n%b = \"5x\" * 2;", "w.cs");
   EXPECT_TRUE(printed("w.cs (1): break outside of loop... ignoring."));
   EXPECT_TRUE(printed("w.cs (2): continue outside of loop... ignoring."));
   EXPECT_TRUE(printed("w.cs (3): string always evaluates to 0."));
   // The three lines are exactly those matched above; any extra warning raises the count.
   EXPECT_EQ(sLines().size(), 3u) << "false, true and 5x must not warn";
   // break and continue outside loops emit nothing.
   EXPECT_EQ(mCode.code[0], U32(Opcode::LOAD_FLOAT_CONSTANT));
}

TEST_F(CodeGenTest, StringAndFloatTables)
{
   // A joined number is stored as text, so 1.5 and 7 in the return go to the string table, while
   // the sums on the next line fill the float table.
   compile("return 'tg' @ \"Ab\" @ \"ab\" @ \"Ab\" @ 'tg' @ 1.5 @ 7;\n%f = 1.5 + 1.5 + 2.5;\n"
           "function f() { %s = \"ab\"; %x = 2.5; }");
   // Tagged strings reserve 7 bytes for the tag id written over them at run time; equal
   // texts share one entry per table and tag flag.
   const char global[] = "tg\0\0\0\0\0Ab\0ab\0" "1.5\0" "7\0";
   // The expected bytes are 7 + 3 + 3 + 4 + 2 = 19, and only that prefix is compared because
   // identifier names share the table. The literal is split before 1.5 and 7 since "\0" followed
   // by a digit would be read as one octal escape. Both strings get an explicit length, as they
   // contain zero bytes.
   ASSERT_GE(mCode.globalStrings.size(), sizeof(global) - 1);
   EXPECT_EQ(std::string(mCode.globalStrings.address(), sizeof(global) - 1), std::string(global, sizeof(global) - 1));
   // Function bodies have their own tables.
   ASSERT_EQ(mCode.functionStrings.size(), 3u);
   // The size of 3 is "ab" with its terminator. The body gets its own copy although the global
   // table already holds the same text.
   EXPECT_STREQ(mCode.functionStrings.address(), "ab");
   // Three constants give two entries because the equal 1.5 values share one. 2.5 comes first
   // since the right operand of + is emitted before the left one.
   ASSERT_EQ(mCode.globalFloats.size(), 2u);
   EXPECT_EQ(mCode.globalFloats[0], 2.5);
   EXPECT_EQ(mCode.globalFloats[1], 1.5);
   // 2.5 is stored again here for the function body, even though the global table has it.
   ASSERT_EQ(mCode.functionFloats.size(), 1u);
   EXPECT_EQ(mCode.functionFloats[0], 2.5);
}

TEST_F(CodeGenTest, CompilerStringTableMatchesCaseAsAsked)
{
   // Each result is a byte offset, so the sizes can be followed: "Name" and "name" take 5 bytes
   // each, giving 0 and 5. "NAME" without case matching finds the entry at 0. The tagged "Name" is
   // a separate entry at 10, and with 7 bytes reserved the tagged "x" lands at 17 and the next
   // text at 24.
   CompilerStringTable table;
   EXPECT_EQ(table.add("Name"), 0u);
   EXPECT_EQ(table.add("name"), 5u);
   EXPECT_EQ(table.add("NAME", false), 0u);
   EXPECT_EQ(table.add("Name", true, true), 10u);
   EXPECT_EQ(table.add("x", true, true), 17u);
   // "-3" takes 3 bytes and puts "0.25" at 27; that takes 5, for a total of 32. Adding "-3" as
   // plain text then returns 24 again, so numbers and strings share entries.
   EXPECT_EQ(table.addIntString(-3), 24u);
   EXPECT_EQ(table.addFloatString(0.25), 27u);
   EXPECT_EQ(table.add("-3"), 24u);
   EXPECT_EQ(table.getTotalLen(), 32u);
   Compiler::freeArena();
}

TEST_F(CodeGenTest, ConversionOpcodes)
{
   using namespace Compiler;
   // The expected values are plain numbers on purpose of the format: inserting or reordering
   // opcodes ahead of these changes the emitted words and fails here, even where code that uses
   // the names would still agree with itself.
   EXPECT_EQ(conversionOp(TypeReqString, TypeReqUInt), 54u);
   EXPECT_EQ(conversionOp(TypeReqString, TypeReqFloat), 55u);
   EXPECT_EQ(conversionOp(TypeReqString, TypeReqNone), 56u);
   EXPECT_EQ(conversionOp(TypeReqFloat, TypeReqUInt), 57u);
   EXPECT_EQ(conversionOp(TypeReqFloat, TypeReqString), 58u);
   EXPECT_EQ(conversionOp(TypeReqFloat, TypeReqNone), 59u);
   EXPECT_EQ(conversionOp(TypeReqUInt, TypeReqFloat), 60u);
   EXPECT_EQ(conversionOp(TypeReqUInt, TypeReqString), 61u);
   EXPECT_EQ(conversionOp(TypeReqUInt, TypeReqNone), 62u);
   EXPECT_EQ(conversionOp(TypeReqNone, TypeReqString), 80u);
}

TEST_F(CodeGenTest, SizeAndEmitPassesAgreeOnALargerScript)
{
   // Covers forms the goldens lack, such as a field named by the keyword datablock, objects nested
   // three deep, hexadecimal and exponent constants, and a switch$ inside a loop inside a package
   // function.
   const char* script =
      "package MatchPkg {\n"
      "function GameConnection::onConnect(%client, %name)\n"
      "{\n"
      "   %client.score[%name, 1] = 0;\n"
      "   for (%i = 0; %i < ClientGroup.getCount(); %i++)\n"
      "   {\n"
      "      %cl = ClientGroup.getObject(%i);\n"
      "      if (%cl == %client) continue;\n"
      "      switch$ (%cl.team) { case \"red\" or \"blue\": %cl.count += 1; default: break; }\n"
      "      %msg = %cl.name @ \": \" @ (%cl.score > 10 ? \"lead\" : \"trail\") NL %i;\n"
      "   }\n"
      "   do { %k--; } while (%k > 0 && !%done)\n"
      "   return Parent::onConnect(%client, %name) + 0x10 - ~%k;\n"
      "}\n"
      "};\n"
      "datablock PlayerData(LightArmor : DefaultArmor) { mass = 90; datablock = Base; list[0, 1] = \"a\"; };\n"
      "new SimGroup(MissionGroup) { new SimSet(A) { x = 1; }; new ScriptObject() { y = %z; new SimObject(); }; };\n"
      "$x = -1.5e3 * 2 / 3 % 4 << 1 >> 2 ^ 3 & 4 | 5;\n"
      "$y = $x $= \"1\" ? $a[1] @ $b::c : 'msg';\n";
   EXPECT_TRUE(Compiler::parse("big.cs", script));
   EXPECT_TRUE(Compiler::generate(mCode));
   // The message is looked for separately from the return value, so a mismatch that is only
   // reported on the console fails too.
   EXPECT_FALSE(printed("Compiler::generate - precompile size mismatch, a precompile/compile function pair is "
                        "probably mismatched."));
   // Top-level code ends in RETURN, whatever declarations and statements came before.
   EXPECT_EQ(mCode.code[mCode.getCodeSize() - 1], U32(Opcode::RETURN));
}

TEST_F(CodeGenTest, CompletedDeclarationsOfAFailedParseStillGenerate)
{
   // Calls compileText directly because the compile helper treats a failed parse as a test
   // failure. The result is false, yet mCode holds the first statement in full and nothing of the
   // broken second one.
   EXPECT_FALSE(Compiler::compileText(nullptr, "%a = 1; %b = (;", mCode));
   EXPECT_EQ(disassemble(mCode), "0 LOAD_INT_CONSTANT 1\n"
                                 "2 SELECT_OR_CREATE_VARIABLE %a\n"
                                 "4 STORE_VARIABLE_INT\n"
                                 "5 INT_TO_NONE\n"
                                 "6 RETURN\n");
}

TEST_F(CodeGenTest, EmptyTextIsOneReturn)
{
   EXPECT_EQ(compile(""), "0 RETURN\n");
   // The closing top-level RETURN has no line entry, so no statements means no entries.
   EXPECT_EQ(mCode.getLineBreakPairCount(), 0u);
}

TEST_F(CodeGenTest, TablesWriteTheCompiledFileForm)
{
   // %v occurs three times, which gives the position list enough entries for its order to matter.
   // 2.5 is joined as text, so the float table stays empty.
   ASSERT_TRUE(Compiler::parse(nullptr, "%v = 'tg' @ 2.5; %w = %v; %v = 1;"));
   ASSERT_TRUE(Compiler::generate(mCode));
   std::vector<U8> bytes(1024);
   MemStream stream(U32(bytes.size()), bytes.data());
   // Strings, floats, identifiers: the reads below rely on this order, as nothing in the stream
   // marks where one table ends.
   Compiler::getGlobalStringTable().write(stream);
   Compiler::getGlobalFloatTable().write(stream);
   Compiler::getIdentTable().write(stream);
   const U32 written = stream.getPosition();
   // Both calls come after the last write and before the comparison, so mCode must hold its own
   // data: it is still read below, once the compiler's tables and arena are gone.
   Compiler::resetTables();
   Compiler::freeArena();

   // The reader is limited to the bytes actually written, so reading beyond them fails instead of
   // returning the buffer's zero filling.
   MemStream in(written, bytes.data());
   U32 size = 0;
   ASSERT_TRUE(in.read(&size));
   // The length is stored ahead of the bytes and sizes the buffer and the memcmp, so a wrong value
   // has to stop the test before either is used.
   ASSERT_EQ(size, mCode.globalStrings.size());
   std::vector<char> strings(size);
   ASSERT_TRUE(in.read(size, strings.data()));
   EXPECT_EQ(0, memcmp(strings.data(), mCode.globalStrings.address(), size));
   // Starts at 1 so that a read leaving the variable untouched cannot pass for an empty table.
   U32 floats = 1;
   ASSERT_TRUE(in.read(&floats));
   EXPECT_EQ(floats, 0u);

   // Identifiers newest first; positions: the first recorded, then the rest newest first.
   U32 count = 0;
   ASSERT_TRUE(in.read(&count));
   ASSERT_EQ(count, mCode.identifiers.size());
   // Counts down without going below zero in unsigned arithmetic: the test precedes the decrement,
   // so a count of 3 visits 2, 1, 0 and a count of 0 visits nothing.
   for (U32 i = count; i-- > 0;)
   {
      const CompiledIdent& ident = mCode.identifiers[i];
      U32 offset = 0, positions = 0;
      ASSERT_TRUE(in.read(&offset));
      ASSERT_TRUE(in.read(&positions));
      EXPECT_EQ(offset, ident.offset);
      ASSERT_EQ(positions, ident.positions.size());
      // Rebuilds the written order: recorded positions a, b, c become a, c, b. The loop stops
      // before index 0, already placed, so a record with a single position adds nothing more.
      // Taking element 0 relies on each identifier having at least one position.
      std::vector<U32> order = {ident.positions[0]};
      for (U32 p = ident.positions.size(); p-- > 1;)
         order.push_back(ident.positions[p]);
      for (U32 expected : order)
      {
         U32 pos = 0;
         ASSERT_TRUE(in.read(&pos));
         EXPECT_EQ(pos, expected);
      }
   }
   // All written bytes must be consumed; trailing data would mean the layout differs from the one
   // read here.
   EXPECT_EQ(in.getPosition(), written);
}

TEST_F(CodeGenTest, TreesDeeperThanTheParserStackAreRefused)
{
   // Left-associative chains never fill the parser stack, but the passes recurse per level.
   std::string text = "%a = 1;\n%b = 1";
   // Each " @ %c" wraps the chain so far in one more node, so this many joins alone use up the
   // permitted depth.
   for (U32 i = 0; i < Compiler::MaxTreeDepth; i++)
      text += " @ %c";
   text += ";\n%d = 1;";
   EXPECT_FALSE(Compiler::parse(nullptr, text.c_str()));
   // The exact list shows that the refusal is reported once, in the words used for a parser stack
   // overflow.
   EXPECT_EQ(lines(), std::vector<std::string>({"parser stack overflow"}));
   ASSERT_NE(Compiler::getStatementList(), nullptr);
   // One statement remains, %a = 1. The deep one is dropped, and %d = 1 after it is not kept
   // either.
   EXPECT_EQ(Compiler::getStatementList()->next, nullptr);

   std::string deepButAllowed = "%a = 1";
   // Running from 2 to MaxTreeDepth - 2 adds MaxTreeDepth - 3 joins, three fewer than the refused
   // text, which leaves room for the nodes around the chain.
   for (U32 i = 2; i < Compiler::MaxTreeDepth - 1; i++)
      deepButAllowed += " @ %c";
   deepButAllowed += ";";
   EXPECT_TRUE(Compiler::parse(nullptr, deepButAllowed.c_str()));
   EXPECT_TRUE(Compiler::generate(mCode));
}

namespace
{
/// Random programs of the "cs" grammar, built from a fixed seed: every node kind in many
/// combinations and every type request, to hold the size pass to the emit pass.
class ProgramGenerator
{
public:
   // The seed is the generator's entire state, so a failing program can be produced again from its
   // seed alone.
   explicit ProgramGenerator(U32 seed) : mState(seed) {}

   std::string program(U32 statements)
   {
      std::string out;
      for (U32 i = 0; i < statements; i++)
      {
         // About one line in four is a function. Functions appear only here, at top level, since
         // neither block nor statement produces them. The bodies start outside any loop.
         if (next(4) == 0)
            out += "function f" + std::to_string(next(50)) + "(%a, %b) " + block(3, false) + "\n";
         else
            out += statement(3, false) + "\n";
      }
      return out;
   }

private:
   // Returns a value from 0 to n - 1; n must not be zero.
   U32 next(U32 n)
   {
      // A linear congruential step that relies on U32 wrapping at 2^32. The low bits of such a
      // sequence repeat quickly, so the low 8 are dropped. From seed 1 the state becomes
      // 1015568748, shifted 3967065, and next(4) gives 1.
      mState = mState * 1664525u + 1013904223u;
      return (mState >> 8) % n;
   }

   // Only four locals and three globals exist, so names recur within a program and identifier
   // records collect several positions.
   std::string var() { return next(2) ? "%v" + std::to_string(next(4)) : "$g" + std::to_string(next(3)); }

   std::string expr(U32 depth)
   {
      static const char* const binaries[] = {"+", "-", "*", "/", "%", "&", "|", "^", "<<", ">>", "<", ">", "<=",
                                             ">=", "==", "!=", "&&", "||", "$=", "!$=", "@", "NL", "TAB", "SPC"};
      // Ends the recursion: the leaves call nothing deeper than var, and each recursive form below
      // passes depth - 1.
      if (depth == 0)
      {
         switch (next(7))
         {
         case 0: return std::to_string(next(300));
         case 1: return "1.5";
         case 2: return "\"s" + std::to_string(next(3)) + "\"";
         case 3: return "'t'";
         case 4: return "ident";
         case 5: return var() + "[" + std::to_string(next(3)) + ", " + var() + "]";
         default: return var();
         }
      }
      switch (next(12))
      {
      // 24 is the length of binaries and has to change with it. The parentheses keep the drawn
      // tree shape, whatever the precedence of the operators inside.
      case 0: return "(" + expr(depth - 1) + " " + binaries[next(24)] + " " + expr(depth - 1) + ")";
      // Parenthesised so that one negation inside another does not put two minus signs together,
      // which would read as the decrement operator.
      case 1: return "-(" + expr(depth - 1) + ")";
      case 2: return "!" + expr(depth - 1);
      case 3: return "~" + expr(depth - 1);
      case 4: return "(" + expr(depth - 1) + " ? " + expr(depth - 1) + " : " + expr(depth - 1) + ")";
      case 5: return "fn(" + expr(depth - 1) + ", " + expr(depth - 1) + ")";
      case 6: return "(" + expr(depth - 1) + ").field";
      case 7: return "(" + expr(depth - 1) + ").m(" + expr(depth - 1) + ")";
      case 8: return "(" + var() + " = " + expr(depth - 1) + ")";
      case 9: return "(" + var() + " += " + expr(depth - 1) + ")";
      case 10: return "new SimObject(" + expr(depth - 1) + ") { f = " + expr(depth - 1) + "; }";
      default: return expr(0);
      }
   }

   std::string block(U32 depth, bool inLoop)
   {
      std::string out = "{ ";
      // Draws the count once, giving zero to two statements, so empty blocks occur. depth must be
      // at least 1, because depth - 1 is unsigned; program passes 3 and statement returns early at
      // 0.
      for (U32 i = next(3); i > 0; i--)
         out += statement(depth - 1, inLoop) + " ";
      return out + "}";
   }

   // inLoop is true only beneath a loop body; if and switch hand it on unchanged, and the three
   // loop forms set it.
   std::string statement(U32 depth, bool inLoop)
   {
      if (depth == 0)
         return var() + " = " + expr(2) + ";";
      switch (next(11))
      {
      case 0: return "if (" + expr(2) + ") " + block(depth, inLoop) + " else " + block(depth, inLoop);
      case 1: return "while (" + expr(2) + ") " + block(depth, true);
      case 2: return "for (" + var() + " = 0; " + expr(1) + "; " + var() + "++) " + block(depth, true);
      case 3: return "do " + block(depth, true) + " while (" + expr(1) + ")";
      case 4:
         return "switch" + std::string(next(2) ? "$" : "") + " (" + expr(1) + ") { case " + expr(1) + " or " +
                expr(0) + ": " + statement(depth - 1, inLoop) + " default: " + statement(depth - 1, inLoop) + " }";
      // Outside a loop this gives continue, which the compiler drops with a warning, so both
      // passes must agree that it takes no words.
      case 5: return inLoop ? "break;" : "continue;";
      case 6: return "return " + expr(2) + ";";
      case 7: return "(" + expr(1) + ").slot[" + expr(1) + "] = " + expr(2) + ";";
      case 8: return "(" + expr(1) + ").slot *= " + expr(1) + ";";
      case 9: return "new ScriptObject(N" + std::to_string(next(9)) + " : P, " + expr(1) + ") { a = " + expr(1) +
                     "; b[1] = 2; new SimObject() { c = " + expr(1) + "; }; };";
      default: return "echo(" + expr(3) + ");";
      }
   }

   U32 mState;
};
} // namespace

TEST_F(CodeGenTest, RandomProgramsSizeAndEmitAgree)
{
   for (U32 seed = 1; seed <= 300; seed++)
   {
      const std::string text = ProgramGenerator(seed).program(6);
      // ASSERT stops at the first failing seed and prints that program, before a broken result is
      // walked below.
      ASSERT_TRUE(Compiler::parse("random.cs", text.c_str())) << text;
      ASSERT_TRUE(Compiler::generate(mCode)) << text;
      // Every jump stays inside the code.
      for (U32 ip = 0; ip < mCode.getCodeSize();)
      {
         // The walk depends on each step landing on an opcode; one wrong operand count would make
         // it read an operand here, which this bound can catch.
         const U32 op = mCode.code[ip];
         ASSERT_LT(op, U32(Opcode::Count)) << text;
         // Relies on the jump opcodes being numbered without a gap from JUMP_IF_FLOAT_ZERO to
         // JUMP, with the target in the word after the opcode. A jump to the end still lands
         // inside the code, on the final RETURN.
         if (op >= Opcode::JUMP_IF_FLOAT_ZERO && op <= Opcode::JUMP)
         {
            EXPECT_LT(mCode.code[ip + 1], mCode.getCodeSize()) << text;
         }
         // A negative count marks the variable-length function declaration, whose last fixed
         // operand, at ip + 6, is the number of arguments. With the two arguments generated here
         // it spans 1 + 6 + 2 = 9 words; the golden with three arguments continues at 10.
         const S32 operands = Opcode::getOperandCount(op);
         ip += 1 + (operands < 0 ? Opcode::DeclareFunctionFixedOperands + mCode.code[ip + 6] : U32(operands));
      }
   }
}

TEST_F(CodeGenTest, MangledTextNeverBreaksTheCompiler)
{
   const std::string base = ProgramGenerator(7).program(8);
   U32 state = 12345;
   for (U32 round = 0; round < 400; round++)
   {
      // Each round damages a new copy of the same base, so edits do not pile up, while state runs
      // on and makes the rounds differ. A round applies one to five edits.
      std::string text = base;
      for (U32 edits = 1 + round % 5; edits > 0; edits--)
      {
         state = state * 1664525u + 1013904223u;
         // One draw supplies both choices, position from bit 8 up and replacement from bit 20 up.
         const U32 pos = (state >> 8) % text.size();
         const char bytes[] = "{}();:,.\"'\\/*%$@=<>!~?x1 \n";
         // The - 1 leaves out the literal's terminator, so no zero byte cuts the text short.
         text[pos] = bytes[(state >> 20) % (sizeof(bytes) - 1)];
      }
      // Drops the previous round's messages, which would otherwise build up over 400 rounds.
      sLines().clear();
      // The result is ignored because some edits leave a valid program. Either way, generate must
      // succeed on whatever statements were kept.
      Compiler::parse("mangled.cs", text.c_str());
      EXPECT_TRUE(Compiler::generate(mCode)) << text;
   }
}

TEST_F(CodeGenTest, BasIdentifierEIsAStringWorthZero)
{
   // "e+5" is a float constant in "cs" but the identifier e plus 5 in "bas".
   EXPECT_EQ(compile("%a = e+5", "t.bas"), "0 LOAD_FLOAT_CONSTANT 5\n"
                                           "2 LOAD_FLOAT_CONSTANT 0\n"
                                           "4 FLOAT_ADD\n"
                                           "5 SELECT_OR_CREATE_VARIABLE %a\n"
                                           "7 STORE_VARIABLE_FLOAT\n"
                                           "8 FLOAT_TO_NONE\n"
                                           "9 RETURN\n");
   // The identifier is folded to the constant 0 like the text "abc" in a sum, and brings the same
   // warning. It is loaded second because the right operand is emitted first.
   EXPECT_TRUE(printed("t.bas (1): string always evaluates to 0."));
}

TEST_F(CodeGenTest, TagDereferenceYieldsItsOperand)
{
   // Equal disassembly means the * adds no instruction of its own.
   EXPECT_EQ(compile("%a = *%b;"), compile("%a = %b;"));
}
