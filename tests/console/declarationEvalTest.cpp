// The declarations-only evaluation: one table of texts in a world where a canary function and
// script functions mark that they ran. Declarations with literal names and literal field
// values (nested ones too) run; a call, a variable, a global or foreign assignment, a loop, a
// method call in a field value, constructor arguments, a parent to copy, a datablock and a
// tagged string are refused whole, with nothing of the text run.
#include "simTestFixture.h"
#include "console/declarationEval.h"

namespace
{
// The command is a plain function with no test object to write to, so the mark is static; it
// outlives each case and SetUp must clear it.
bool sCanaryCalled = false;

void canary(SimObject*, S32, const char**) { sCanaryCalled = true; }

struct DeclarationCase
{
   // Becomes part of the test's name through caseName, so it must be unique and hold only letters,
   // digits or underscores.
   const char* name;
   const char* text;
   DeclarationEval::Outcome outcome;
   const char* check; ///< an expression that must give "1" afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DeclarationCase; without it a failure prints the struct's raw bytes.
void PrintTo(const DeclarationCase& c, std::ostream* out) { *out << c.name; }

// Rows whose check is just 1 lean on the common expectations in the test body. Some refused texts
// put a valid declaration before the forbidden part, as callStatement does, so running statement
// by statement would leave Made behind. In quotedName the brackets and semicolons lie inside one
// quoted name and must not end it. An index joins the field's name, so b[2] = 3 is read back as
// Made.b2.
const DeclarationCase Cases[] = {
   {"returnedDeclaration", "return new ScriptObject(Made) { a = \"1\"; b[2] = 3; c = -4.5; };",
    DeclarationEval::Evaluated, "Made.a == 1 && Made.b2 == 3 && Made.c == -4.5"},
   {"statements", "new ScriptObject(Made) { a = 1; }; new ScriptObject(Second);", DeclarationEval::Evaluated,
    "isObject(Made) && isObject(Second)"},
   {"nested", "return new SimGroup(Made) { new ScriptObject(Second) { x = \"y\"; }; };", DeclarationEval::Evaluated,
    "Second.getGroup() == Made.getId() && Second.x $= \"y\""},
   {"quotedName", "return new ScriptObject(\"y) {}; echo(1); new ScriptObject(z\") { };", DeclarationEval::Evaluated,
    "isObject(\"y) {}; echo(1); new ScriptObject(z\")"},
   {"unnamed", "return new ScriptObject() { a = 1; };", DeclarationEval::Evaluated, "1"},
   {"callInField", "return new ScriptObject(Made) { a = declarationCanary(); };", DeclarationEval::Refused, "1"},
   {"methodCallInField", "return new ScriptObject(Made) { a = Other.delete(); };", DeclarationEval::Refused, "isObject(Other)"},
   {"variableInField", "return new ScriptObject(Made) { a = $Declaration::x; };", DeclarationEval::Refused, "1"},
   {"computedField", "return new ScriptObject(Made) { a = 1 + 2; };", DeclarationEval::Refused, "1"},
   {"computedIndex", "return new ScriptObject(Made) { a[declarationCanary()] = 1; };", DeclarationEval::Refused, "1"},
   {"globalAssignment", "$Declaration::ran = 1; new ScriptObject(Made);", DeclarationEval::Refused, "1"},
   {"callStatement", "new ScriptObject(Made); declarationCanary();", DeclarationEval::Refused, "1"},
   {"loop", "for (%i = 0; %i < 2; %i++) new ScriptObject(Made);", DeclarationEval::Refused, "1"},
   {"computedName", "return new ScriptObject(\"M\" @ declarationCanary());", DeclarationEval::Refused, "1"},
   {"computedClass", "return new (declarationCanary())(Made);", DeclarationEval::Refused, "1"},
   {"constructorArguments", "return new ScriptObject(Made, declarationCanary());", DeclarationEval::Refused, "1"},
   {"parentCopy", "return new ScriptObject(Made : Other);", DeclarationEval::Refused, "1"},
   {"datablock", "datablock SimDataBlock(Made) { a = 1; };", DeclarationEval::Refused, "1"},
   {"taggedField", "return new ScriptObject(Made) { a = 'tag'; };", DeclarationEval::Refused, "1"},
   {"functionDefinition", "function declarationScript() { declarationCanary(); }", DeclarationEval::Refused,
    "!isFunction(declarationScript)"},
   {"returnOfCall", "return declarationCanary();", DeclarationEval::Refused, "1"},
   {"returnAndMore", "return new ScriptObject(Made); declarationCanary();", DeclarationEval::Refused, "1"},
   {"empty", "", DeclarationEval::Refused, "1"},
   {"syntaxError", "new ScriptObject(Made) {", DeclarationEval::SyntaxError, "1"},
};

class DeclarationEvalTest : public SimTest, public ::testing::WithParamInterface<DeclarationCase>
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      sCanaryCalled = false;
      // Without this command a call that slipped through would never reach canary, and the flag
      // would stay false.
      Namespace::global()->addCommand(StringTable->insert("declarationCanary"), canary, "", 1, 1);
      // Gives Other.delete() and the copy from Other a real target, so those rows are refused for
      // their form and not for a missing object.
      run("new ScriptObject(Other);");
   }
};

std::string caseName(const ::testing::TestParamInfo<DeclarationCase>& info) { return info.param.name; }
} // namespace

TEST_P(DeclarationEvalTest, OnlyLiteralDeclarationsRun)
{
   const DeclarationCase& c = GetParam();
   // Starts null, which EXPECT_STREQ tells apart from an empty text: evaluate must set it even
   // when nothing ran.
   const char* result = nullptr;
   EXPECT_EQ(DeclarationEval::evaluate(c.text, "DeclarationEvalTest", result), c.outcome);
   // The check that runs nothing must agree with the evaluation; a text with a syntax error does
   // not count as declarations either.
   EXPECT_EQ(DeclarationEval::isDeclarations(c.text), c.outcome == DeclarationEval::Evaluated);
   EXPECT_FALSE(sCanaryCalled);
   // An unset global reads as empty text; globalAssignment would leave 1 here if its first
   // statement ran.
   EXPECT_EQ(eval("$Declaration::ran"), "");
   EXPECT_EQ(eval(c.check), "1");
   // Syntax errors come here as well as refusals: both must give an empty result and leave no
   // object behind.
   if (c.outcome != DeclarationEval::Evaluated)
   {
      EXPECT_STREQ(result, "");
      EXPECT_EQ(eval("isObject(Made) || isObject(Second)"), "0");
   }
   if (c.outcome == DeclarationEval::Refused)
   {
      EXPECT_TRUE(logContains("DeclarationEvalTest: the text holds more than object declarations; nothing of it ran."));
   }
}

INSTANTIATE_TEST_SUITE_P(Texts, DeclarationEvalTest, ::testing::ValuesIn(Cases), caseName);

// A fixture of its own, since this test takes no parameter and needs neither the canary nor Other.
class DeclarationEvalPlainTest : public SimTest
{
};

TEST_F(DeclarationEvalPlainTest, AReturnedDeclarationGivesTheNewId)
{
   const char* result = nullptr;
   ASSERT_EQ(DeclarationEval::evaluate("return new ScriptObject(Made);", "Test", result), DeclarationEval::Evaluated);
   EXPECT_EQ(std::string(result), eval("Made.getId()"));
}
