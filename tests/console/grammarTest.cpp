/*
 * Feeds short script texts to the compiler's two grammars and checks what each parse leaves
 * behind: its result, the statement list held by Compiler, the lines logged to sLines() and, for
 * errors, the $ScriptError variables. The name passed to Compiler::parse picks the grammar, so a
 * null name gets cs and a name ending in .bas gets bas. The statement list and the log are shared
 * state, so a test reads the list right after its own parse and clears the log before a parse
 * whose messages it checks. The closing tests exercise collapseEscape and expandEscape directly,
 * without the fixture.
 */
#include "compilerTestUtil.h"
#include "console/stringEscape.h"

namespace
{
// The helpers take no text: they look at the list the latest Compiler::parse left, so call them
// before parsing anything else.
class GrammarTest : public CompilerTest
{
protected:
   /// The first statement of the parse as an s-expression.
   static std::string firstExpr()
   {
      // The cast yields null when the list is empty or begins with a statement that is no
      // expression, such as an if, so use this on texts that begin with an expression.
      return printExpr(dynamic_cast<ExprNode*>(Compiler::getStatementList()));
   }
   // Counts top-level statements by following next. Statements inside a body are not counted, so a
   // function declaration is one, whatever it holds.
   static U32 statementCount()
   {
      U32 n = 0;
      for (StmtNode* s = Compiler::getStatementList(); s; s = s->next)
         n++;
      return n;
   }
};

// Apart from the empty text, each entry must give at least one statement, because the test expects
// a non-null list for it. The do loops carry no semicolon after the condition: a lone ";" is not a
// statement, which is why the same loop with one stands in sCsFails.
const char* const sCsParses[] = {
   "",
   "%x = 5;",
   "$x = 5;",
   "$pref::Video::mode = 1;",
   "%x:y = 1;",
   "Foo::bar();",
   "Parent::onAdd(%this);",
   "echo(break);",
   "new SimObject();",
   "new SimObject(Foo : Bar, 1, 2) { a = 1; b[1, 2] = 2; datablock = x; new ScriptObject() { c = 3; }; };",
   "new (%cls)(%name) { new A(); new B(); };",
   "datablock Foo(Bar : Baz) { a = 1; b[2] = 3; };",
   "do { %i++; } while (%i < 3)",
   "do %i++; while (%i < 3)",
   "for (;;) break;",
   "for (%i = 0;;) break;",
   "for (; %i < 3;) %i++;",
   "for (;; %i++) break;",
   "for (%i = 0; %i < 3; %i++) { continue; }",
   "switch (%a) { case 1 or 2: echo(1); case 3: echo(3); default: echo(4); }",
   "switch$ (%a) { case \"x\": }",
   "package P { function a() {} function b::c(%x, %y) { return %x; } };",
   "function f() { return; }",
   "if (%a) %b = 1; else { %c = 2; }",
   "if (%a) if (%b) %c = 1; else %c = 2;",
   "while (%a) {}",
   "%a = %b ? 1 : 2;",
   "%obj.field[1] = 2;",
   "%obj.f = { 1, 2 };",
   "%obj.f += 2;",
   "%a = 'tag';",
   "%a = .5 + 1e5 + 1.5e-3 + 0x1F;",
   "/* comment\n over lines */ %a = 1; // trailing",
   "\"abc\".foo = 1;",
   "%a = %b--;",
   "(%a).foo();",
   "%a.b.c();",
   "%a = new SimObject();",
   "%x[1, 2] = 3;",
   "%a <<= 2; %a >>= 1; %a |= 1; %a ^= 1; %a &= 1; %a %= 3; %a /= 2; %a *= 2; %a -= 1;",
   "%a = %b NL %c TAB %d SPC %e @ %f;",
   "%a = %b $= %c; %a = %b !$= %c;",
   "%a = *%b;",
   "%a = -%b + !%c + ~%d;",
   "%a = 1;\n%b = 2;\n",
};

struct FailCase
{
   const char* text;
   S32 line; // of the reported error
};

// Several entries are valid expressions that may not stand alone as statements, such as "5;" and
// "%x;". Others lack a required part: a switch with nothing but a default, or a datablock without
// fields.
const FailCase sCsFails[] = {
   {"x = 5;", 1},
   {"5;", 1},
   {"%x;", 1},
   {";", 1},
   {"{ }", 1},
   {"do { %i++; } while (%i < 3);", 1},
   {"switch (%a) { default: echo(1); }", 1},
   {"datablock Foo(Bar) { };", 1},
   {"%a = 1;\n%b = (;\n%c = 3;\n", 2},
   {"namespace Foo;", 1},
   {"%a = $;", 1},
   {"%a = %1b;", 1},
   {"%a = 1.;", 1},
   {"new SimObject() end", 1},
   {"function f() { return }", 1},
   {"if (%a) { }\nelse", 2},
   {"%a = \"\\x4g\";", 1},
   {"%a = \"\\cz\";", 1},
};

// Semicolons between statements are optional here and may be doubled after one, but sBasFails
// shows that a text may not start with one. Blocks close with end, also for objects nested in a
// new.
const char* const sBasParses[] = {
   "",
   "%a = 1",
   "%a = 1;;",
   "%a = 1 %b = 2",
   "if %a then %b = 1 else %b = 2 end",
   "if %a then end",
   "while %i < 3 do %i++ end",
   "while %i < 3 begin %i++; end",
   "for %i = 0, %i < 3, %i++ do echo(%i) end",
   "function f(%a) return %a end",
   "sub f() end",
   "function A::f() return end",
   "package P function a() end sub b() end end",
   "new SimObject() end",
   "new SimObject(Foo) a = 1 b = 2 new ScriptObject() end; new ScriptObject() end end",
   "datablock Foo(Bar : Baz) a = 1; b = 2 end",
   "switch %a case 1 or 2: echo(1) case 3: echo(3) default: echo(2) end",
   "switch$ %a case \"x\": echo(1) end",
   "rem this is a comment\n%a = 1",
   "%a = namespace",
   "%a = 1 // comment",
   "%a = 1.5e3 + 2e2",
   "%a.b = { 1, 2 }",
};

// Holds forms that cs accepts and bas does not, such as ".5", block comments and braces, beside
// reserved words used as values and blocks left unclosed.
const FailCase sBasFails[] = {
   {"new SimObject();", 1},
   {"; %a = 1", 1},
   {"%a = .5", 1},
   {"cfor", 1},
   {"%a = to", 1},
   {"step", 1},
   {"do %a = 1 end", 1},
   {"/* x */", 1},
   {"if (%a) { %b = 1; }", 1},
   {"while %a do", 1},
   {"for %i = 0, %i < 3 do end", 1},
   {"%a = 1\n%b = (\n", 3},
   {"package P end", 1},
};
} // namespace

TEST_F(GrammarTest, CsTextsThatParse)
{
   for (const char* text : sCsParses)
   {
      // The log keeps growing across parses, so without this a message from one text would be
      // blamed on the texts after it.
      sLines().clear();
      EXPECT_TRUE(Compiler::parse(nullptr, text)) << text;
      EXPECT_FALSE(Compiler::hasSyntaxError()) << text;
      // The empty text parses successfully but leaves a null list; text[0] != 0 is false for it
      // alone.
      EXPECT_EQ(text[0] != 0, Compiler::getStatementList() != nullptr) << text;
      EXPECT_TRUE(sLines().empty()) << text << ": " << (sLines().empty() ? "" : sLines()[0].text);
   }
}

TEST_F(GrammarTest, CsTextsThatFailReportParseErrorAtTheirLine)
{
   for (const FailCase& c : sCsFails)
   {
      sLines().clear();
      EXPECT_FALSE(Compiler::parse("scripts/test.cs", c.text)) << c.text;
      EXPECT_TRUE(Compiler::hasSyntaxError()) << c.text;
      // Stops the test here, since indexing an empty log below would be undefined.
      ASSERT_FALSE(sLines().empty()) << c.text;
      // Compares the first line alone, because a cs error in a named file can be followed by the
      // lines of the advanced report.
      EXPECT_EQ(sLines()[0].text, "scripts/test.cs Line: " + std::to_string(c.line) + " - parse error") << c.text;
      EXPECT_EQ(sLines()[0].level, ConsoleLogEntry::Error);
   }
}

// With no file name the message loses its "Line:" prefix and no advanced report follows, hence
// exactly one log line.
TEST_F(GrammarTest, CsErrorWithoutFileNameIsTheBareMessage)
{
   EXPECT_FALSE(Compiler::parse(nullptr, "%a = ;"));
   ASSERT_EQ(sLines().size(), 1u);
   EXPECT_EQ(sLines()[0].text, "parse error");
   EXPECT_EQ(sLines()[0].level, ConsoleLogEntry::Error);
}

TEST_F(GrammarTest, BasTextsThatParse)
{
   for (const char* text : sBasParses)
   {
      sLines().clear();
      EXPECT_TRUE(Compiler::parse("test.bas", text)) << text;
      EXPECT_EQ(text[0] != 0, Compiler::getStatementList() != nullptr) << text;
      EXPECT_TRUE(sLines().empty()) << text << ": " << (sLines().empty() ? "" : sLines()[0].text);
   }
}

TEST_F(GrammarTest, BasTextsThatFailReportSyntaxErrorAtTheirLine)
{
   // Emptied first so that the check at the end of the test proves the failing bas parses left the
   // variable untouched.
   Con::setVariable("$ScriptError", "");
   for (const FailCase& c : sBasFails)
   {
      sLines().clear();
      EXPECT_FALSE(Compiler::parse("a/test.bas", c.text)) << c.text;
      // Exactly one line: unlike cs, a bas error brings no advanced report even when the file is
      // named.
      ASSERT_EQ(sLines().size(), 1u) << c.text;
      EXPECT_EQ(sLines()[0].text, "a/test.bas Line: " + std::to_string(c.line) + " - Syntax error.") << c.text;
   }
   sLines().clear();
   Compiler::parse("noname.bas", "%a = ");
   EXPECT_EQ(lines(), std::vector<std::string>({"noname.bas Line: 1 - Syntax error."}));
   EXPECT_STREQ(Con::getVariable("$ScriptError"), "");
}

TEST_F(GrammarTest, BasErrorOfNamelessTextIsSyntaxErrorInInput)
{
   // Nameless text goes to the default grammar; bas is reached only through a name, so the
   // nameless report is reached through the entry points directly.
   ConsoleParser* bas = ConsoleParser::getParserForFile("x.bas");
   bas->setScanBuffer("%a = ;", nullptr);
   bas->restart(nullptr);
   // This entry point signals failure by a nonzero result, the reverse of the bool that
   // Compiler::parse returns.
   EXPECT_NE(bas->parse(), 0);
   EXPECT_EQ(lines(), std::vector<std::string>({"Syntax error in input."}));
}

// The last extension decides and its case is ignored: "foo.bas.cs" is cs and "X.BAS" is bas. A dot
// in a directory does not count, so "a.bas/b" has no extension and, like unknown ones, falls back
// to cs.
TEST_F(GrammarTest, GrammarIsChosenByExtension)
{
   ConsoleParser* cs = ConsoleParser::getDefaultParser();
   ASSERT_NE(cs, nullptr);
   EXPECT_STREQ(cs->extension, "cs");
   const struct
   {
      const char* name;
      const char* extension;
   } cases[] = {
      {"X.BAS", "bas"}, {"dir/x.bas", "bas"}, {"foo.bas.cs", "cs"}, {"foo", "cs"},
      {"x.gui", "cs"},  {"x.mis", "cs"},      {"a.bas/b", "cs"},
   };
   for (const auto& c : cases)
      EXPECT_STREQ(ConsoleParser::getParserForFile(c.name)->extension, c.extension) << c.name;
   EXPECT_EQ(ConsoleParser::getParserForFile(nullptr), cs);
}

// Pins how operators group, which differs from C in places. Chained conditionals group to the
// left: with %a = 1, %b = 0 and %c = 1, "%a ? %b : %c ? %d : %e" tests (1 ? 0 : 1), which is 0,
// and gives %e, where C would give %b. Likewise $= binds tighter than ==.
TEST_F(GrammarTest, PrecedenceAndTreeShapes)
{
   const struct
   {
      const char* text;
      // Prefix form as printExpr writes it. The number after @ is the code of the joining
      // character: 10 for NL, 9 for TAB, 32 for SPC and 0 for a plain join. A trailing f marks a
      // float constant, so %a++ appears as adding 1f. Hex constants keep their low 32 bits as a
      // signed number, so 0x1FFFFFFFF prints as -1.
      const char* tree;
   } cases[] = {
      {"%x = 1 < 2 == 1;", "(= %x (== (< 1 2) 1))"},
      {"%x = %a @ %b == %c;", "(= %x (== (@0 %a %b) %c))"},
      {"%x = %a == %b $= %c;", "(= %x (== %a ($= %b %c)))"},
      {"%x = %a ? %b : %c ? %d : %e;", "(= %x (? (? %a %b %c) %d %e))"},
      {"%x = %a ? %b : %c + %d;", "(= %x (? %a %b (+ %c %d)))"},
      {"%x = 1 + 2 * 3 - 4;", "(= %x (- (+ 1 (* 2 3)) 4))"},
      {"%x = -%a.b;", "(= %x (neg (. %a b)))"},
      {"%x = %a || %b && %c;", "(= %x (|| %a (&& %b %c)))"},
      {"%x = %a | %b ^ %c & %d;", "(= %x (| %a (^ %b (& %c %d))))"},
      {"%x = 1 << 2 + 3;", "(= %x (<< 1 (+ 2 3)))"},
      {"%x = %a @ %b << 1;", "(= %x (@0 %a (<< %b 1)))"},
      {"%x = %a NL %b TAB %c SPC %d;", "(= %x (@32 (@9 (@10 %a %b) %c) %d))"},
      {"%x = !%a == %b;", "(= %x (== (! %a) %b))"},
      {"%x = %a = %b + 1;", "(= %x (= %a (+ %b 1)))"},
      {"%a = %b--;", "(= %a (-= %b 1f))"},
      {"%a++;", "(+= %a 1f)"},
      {"%a[1] += 2;", "(+= %a[1] 2)"},
      {"%a <<= 2;", "(<<= %a 2)"},
      {"%x[1, 2] = 3;", "(= %x[(, 1 2)] 3)"},
      {"%o.f[1, 2] = 3;", "(.= %o f[(, 1 2)] 3)"},
      {"%o.f = { 4, 5 };", "(.= %o f 4)"},
      {"%o.f *= 2;", "(.*= %o f 2)"},
      {"getThing(%a).bar(1);", "(call1 bar (call0 getthing %a) 1)"},
      {"Parent::onAdd(%this);", "(call2 parent::onadd %this)"},
      {"PARENT::onAdd(%this);", "(call2 parent::onadd %this)"},
      {"Foo::bar();", "(call0 foo::bar)"},
      {"echo(break);", "(call0 echo break)"},
      {"%a = 'tag';", "(= %a 'tag')"},
      {"%a = *%b;", "(= %a (deref %b))"},
      {"%a = e+5;", "(= %a 0f)"},
      {"%a = 1e5 + e5;", "(= %a (+ 100000f e5))"},
      {"%a = true - false;", "(= %a (- 1 0))"},
      {"%a = 0xFFFFFFFF + 0x1FFFFFFFF + 007;", "(= %a (+ (+ -1 -1) 7))"},
      {"%a = %b ? %c:%d;", "(= %a (? %b %c %d))"},
      {"%a = $a::b:c;", "(= %a $a::b:c)"},
      {"new ClassA(objA : ParentA, 1) { x = 1; new ClassB(); };",
       "(new classa obja :parenta 1 (.= new x 1) (new classb \"\"))"},
      {"datablock DataC(myDataC) { datablock = 2; };", "(datablock datac mydatac (.= new datablock 2))"},
   };
   for (const auto& c : cases)
   {
      ASSERT_TRUE(Compiler::parse(nullptr, c.text)) << c.text;
      EXPECT_EQ(firstExpr(), c.tree) << c.text;
   }
}

TEST_F(GrammarTest, BasScansFloatsAndCommentsItsOwnWay)
{
   // The cs scanner takes "e+5" as a single float constant of value 0; here it is the word e plus
   // 5.
   ASSERT_TRUE(Compiler::parse("t.bas", "%a = e+5"));
   EXPECT_EQ(firstExpr(), "(= %a (+ e 5))");
   ASSERT_TRUE(Compiler::parse("t.bas", "%a = 1.5 + 2e1 rem %b = 1\n%c = remark"));
   // The rem comment runs to the end of its line, so "%b = 1" yields no statement and the next one
   // is the assignment to %c. There "remark" stays a whole word although it begins with rem.
   EXPECT_EQ(firstExpr(), "(= %a (+ 1.5f 20f))");
   EXPECT_EQ(printExpr(static_cast<ExprNode*>(Compiler::getStatementList()->next)), "(= %c remark)");
}

TEST_F(GrammarTest, StringLiteralsAreCollapsed)
{
   ASSERT_TRUE(Compiler::parse(nullptr, "%a = \"\\c0Hello\\n\\x41\\\"\";"));
   auto* assign = dynamic_cast<AssignExprNode*>(Compiler::getStatementList());
   ASSERT_NE(assign, nullptr);
   // A \c0 at the very start of a literal becomes two bytes, \x02 and then \x01. Elsewhere in a
   // text it is \x01 alone, as CollapseTable shows.
   EXPECT_STREQ(static_cast<StrConstNode*>(assign->expr)->str, "\x02\x01Hello\nA\"");
}

TEST_F(GrammarTest, BadEscapeEndsTheInputAtThatString)
{
   // With a declaration open the early end is a syntax error ...
   EXPECT_FALSE(Compiler::parse("t.cs", "%a = 1;\n%b = \"\\x4g\";\n%c = 2;"));
   // The assignment to %a survives; the one to %b was still open when the input ended, and %c was
   // never reached.
   EXPECT_EQ(statementCount(), 1u);
   EXPECT_EQ(sLines()[0].text, "t.cs Line: 2 - parse error");
   // ... but a string that starts a statement ends the input cleanly.
   sLines().clear();
   EXPECT_TRUE(Compiler::parse("t.cs", "%a = 1;\n\"\\x4g\".f = 2;\n%c = 3;"));
   // A true result here does not mean the whole text was read: the assignment to %c is missing
   // from the list.
   EXPECT_EQ(statementCount(), 1u);
   EXPECT_TRUE(sLines().empty());
}

TEST_F(GrammarTest, BytesAbove127AreText)
{
   // UTF-8 in strings and comments; a stray high byte elsewhere is an illegal token.
   ASSERT_TRUE(Compiler::parse(nullptr, "%a = \"caf\xc3\xa9\"; // \xe2\x82\xac\n/* \xff */ %b = 1;"));
   auto* assign = dynamic_cast<AssignExprNode*>(Compiler::getStatementList());
   ASSERT_NE(assign, nullptr);
   EXPECT_STREQ(static_cast<StrConstNode*>(assign->expr)->str, "caf\xc3\xa9");
   EXPECT_FALSE(Compiler::parse(nullptr, "%a = 1 \xb3;"));
   EXPECT_FALSE(Compiler::parse("t.bas", "%a = \"\xff\" \xb3"));
}

TEST_F(GrammarTest, DeclarationsBeforeAnErrorAreKept)
{
   EXPECT_FALSE(Compiler::parse(nullptr, "%a = 1; function f() {} %b = (;"));
   // The assignment and the function were complete before the error and stay in the list, so a
   // failed parse does not imply an empty one.
   EXPECT_EQ(statementCount(), 2u);
}

TEST_F(GrammarTest, UnterminatedBlockCommentIsReported)
{
   EXPECT_FALSE(Compiler::parse("t.cs", "%a = 1;\n/* never\nclosed"));
   EXPECT_EQ(statementCount(), 1u);
   ASSERT_FALSE(sLines().empty());
   EXPECT_EQ(sLines()[0].text, "t.cs Line: 3 - unexpected end of file found in comment");
   // The scanner starts the next text outside the comment.
   EXPECT_TRUE(Compiler::parse("t.cs", "%a = 1;"));
}

TEST_F(GrammarTest, AdvancedErrorReportAndScriptErrorVariables)
{
   // Errors are appended to this variable, so text left by an earlier test would break the exact
   // comparisons below.
   Con::setVariable("$ScriptError", "");
   const char* text = "%a = 1;\n%b = (;\n%c = 3;\n";
   EXPECT_FALSE(Compiler::parse("scripts/test.cs", text));
   const std::vector<std::string> expected = {
      "scripts/test.cs Line: 2 - parse error",
      ">>> Advanced script error report.  Line 2.",
      ">>> Some error context, with ## on sides of error halt:",
      " = 1;\n%b = (;\n##%##c = 3;\n",
      ">>> Error report complete.\n",
   };
   EXPECT_EQ(lines(), expected);
   ASSERT_EQ(sLines().size(), expected.size());
   EXPECT_EQ(sLines()[1].level, ConsoleLogEntry::Warning);
   EXPECT_EQ(sLines()[3].level, ConsoleLogEntry::Error);
   // The variable says "Syntax error." where the log says "parse error"; the two wordings are
   // separate and both are fixed by this test.
   EXPECT_STREQ(Con::getVariable("$ScriptError"), "scripts/test.cs Line: 2 - Syntax error.");
   const S32 hash = Con::getIntVariable("$ScriptErrorHash");
   EXPECT_GE(hash, 1000);

   EXPECT_FALSE(Compiler::parse("other.cs", "x = 1;"));
   EXPECT_STREQ(Con::getVariable("$ScriptError"),
                "scripts/test.cs Line: 2 - Syntax error.\nother.cs Line: 1 - Syntax error.");
   // The hash rises by one with the second error, so a caller can detect a new error by comparing
   // it with a saved value.
   EXPECT_EQ(Con::getIntVariable("$ScriptErrorHash"), hash + 1);
}

// The two depths bracket the limit without fixing it: 1000 nested parentheses must fit and 20000
// must not. Overflow has its own message in place of "parse error".
TEST_F(GrammarTest, ParserStackGrowsToItsLimitThenOverflows)
{
   std::string deep = "%a = " + std::string(1000, '(') + "1" + std::string(1000, ')') + ";";
   EXPECT_TRUE(Compiler::parse(nullptr, deep.c_str()));
   std::string tooDeep = "%a = " + std::string(20000, '(') + "1" + std::string(20000, ')') + ";";
   sLines().clear();
   EXPECT_FALSE(Compiler::parse(nullptr, tooDeep.c_str()));
   EXPECT_EQ(lines(), std::vector<std::string>({"parser stack overflow"}));
}

TEST_F(GrammarTest, NodesCarryFileAndKeywordLines)
{
   ASSERT_TRUE(Compiler::parse("lines.cs", "\n\nif (%a)\n{\n%b = 1;\n}\nwhile (%c)\n  %c--;\n"));
   StmtNode* ifNode = Compiler::getStatementList();
   ASSERT_NE(dynamic_cast<IfStmtNode*>(ifNode), nullptr);
   EXPECT_EQ(ifNode->dbgLineNumber, 3);
   EXPECT_STREQ(ifNode->dbgFileName, "lines.cs");
   EXPECT_EQ(static_cast<IfStmtNode*>(ifNode)->ifBlock->dbgLineNumber, 5);
   ASSERT_NE(dynamic_cast<LoopStmtNode*>(ifNode->next), nullptr);
   EXPECT_EQ(ifNode->next->dbgLineNumber, 7);
}

// No switch node remains in the tree. Each case is an if whose else block is the next case, and
// the default is the last else block. Values joined by "or" nest to the right, with the tested
// expression repeated in each comparison.
TEST_F(GrammarTest, SwitchBecomesChainedIfs)
{
   ASSERT_TRUE(Compiler::parse(nullptr, "switch (%a) { case 1 or 2 or 3: echo(1); case 4: echo(4); default: echo(5); }"));
   auto* first = dynamic_cast<IfStmtNode*>(Compiler::getStatementList());
   ASSERT_NE(first, nullptr);
   EXPECT_EQ(printExpr(first->testExpr), "(|| (== %a 1) (|| (== %a 2) (== %a 3)))");
   auto* second = dynamic_cast<IfStmtNode*>(first->elseBlock);
   ASSERT_NE(second, nullptr);
   EXPECT_EQ(printExpr(second->testExpr), "(== %a 4)");
   EXPECT_EQ(printExpr(static_cast<ExprNode*>(second->elseBlock)), "(call0 echo 5)");

   ASSERT_TRUE(Compiler::parse(nullptr, "switch$ (%a) { case \"x\" or \"y\": echo(1); }"));
   first = dynamic_cast<IfStmtNode*>(Compiler::getStatementList());
   EXPECT_EQ(printExpr(first->testExpr), "(|| ($= %a \"x\") ($= %a \"y\"))");
   // Without a default the chain ends in a null else block.
   EXPECT_EQ(first->elseBlock, nullptr);
}

// The package adds no statement of its own: its functions stand directly in the list, linked by
// next, and each one carries the package name.
TEST_F(GrammarTest, PackageTellsItsFunctions)
{
   ASSERT_TRUE(Compiler::parse(nullptr, "package P { function a() {} function NsOfB::b(%x, %y) { return %x; } };"));
   auto* a = dynamic_cast<FunctionDeclStmtNode*>(Compiler::getStatementList());
   ASSERT_NE(a, nullptr);
   auto* b = dynamic_cast<FunctionDeclStmtNode*>(a->next);
   ASSERT_NE(b, nullptr);
   // Names are interned without case: another test may have spelled them first.
   EXPECT_STRCASEEQ(a->package, "P");
   EXPECT_STRCASEEQ(b->package, "P");
   EXPECT_STRCASEEQ(b->nameSpace, "NsOfB");
   EXPECT_STRCASEEQ(b->fnName, "b");
   EXPECT_EQ(b->argc, 2u);
}

// The codes for \c0 to \c9 are not consecutive: \c6 gives \x07 but \c7 gives \x0b, and \c9 gives
// \x0e, stepping over tab, newline and carriage return. An unknown letter after a plain backslash
// stands for itself, while one after \c is a failure.
TEST(StringEscape, CollapseTable)
{
   const struct
   {
      const char* in;
      bool ok;
      const char* out;
   } cases[] = {
      {"a\\nb\\rc\\td", true, "a\nb\rc\td"},
      {"\\x41\\x7a\\xfF", true, "Az\xff"},
      {"\\x4g", false, nullptr},
      {"\\x", false, nullptr},
      {"\\cr\\cp\\co", true, "\x0f\x10\x11"},
      {"\\c0\\c1\\c6\\c7\\c8\\c9", true, "\x02\x01\x02\x07\x0b\x0c\x0e"},
      {"a\\c0", true, "a\x01"},
      {"\\x01x", true, "\x01x"},
      {"\\cq", false, nullptr},
      {"\\\\\\\"\\'\\q", true, "\\\"'q"},
   };
   for (const auto& c : cases)
   {
      char buf[64];
      // Collapsing rewrites the buffer in place, so the literal needs a writable copy. The result
      // is never longer than the input, as even a leading \c0 turns three characters into two
      // bytes.
      strcpy(buf, c.in);
      EXPECT_EQ(collapseEscape(buf), c.ok) << c.in;
      // After a failure the buffer's contents are not part of the contract tested here.
      if (c.ok)
      {
         EXPECT_STREQ(buf, c.out) << c.in;
      }
   }
}

TEST(StringEscape, ExpandIsTheInverse)
{
   const struct
   {
      const char* in;
      const char* out;
   } cases[] = {
      {"a\"b\\c'", "a\\\"b\\\\c\\'"},
      {"\r\n\t", "\\r\\n\\t"},
      {"\x01\x07\x0b\x0c\x0e", "\\c0\\c6\\c7\\c8\\c9"},
      {"\x0f\x10\x11", "\\cr\\cp\\co"},
      {"\x08\x1f", "\\x08\\x1F"},
      {"plain \xc3\xa9", "plain \xc3\xa9"},
   };
   for (const auto& c : cases)
   {
      // The output can be four times as long as the input, as \x08 becomes four characters, so buf
      // must leave room for that and the terminator.
      char buf[64];
      expandEscape(buf, c.in);
      EXPECT_STREQ(buf, c.out) << c.in;
      char back[64];
      strcpy(back, buf);
      ASSERT_TRUE(collapseEscape(back));
      // A leading \x01 does not survive the round trip: it expands to \c0, which collapses at the
      // start of a text to \x02\x01, one byte more than went in.
      if (c.in[0] != '\x01')
      {
         EXPECT_STREQ(back, c.in);
      }
   }
}
