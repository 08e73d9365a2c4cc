// The restricted evaluation of text a peer sent: one table of expressions over an owner object
// with fields, an engine getter and methods defined in script, and a world where a canary
// function, script functions and a package that takes over a listed function would mark that
// they ran. Reads, arithmetic, the joins and the listed functions evaluate; every other call,
// every method but the owner's engine getters, assignments, declarations and tagged strings are
// refused before anything runs; text that is not one expression is a syntax error.
#include "simTestFixture.h"
#include "console/restrictedEval.h"
#include "core/bitStream.h"

namespace
{
// Shared by all cases, so SetUp clears it before each one.
bool sCanaryCalled = false;

void canary(SimObject*, S32, const char**)
{
   sCanaryCalled = true;
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct RestrictedCase
{
   const char* name;
   const char* text; ///< "%%" stands for the owner's id
   RestrictedEval::Outcome outcome;
   const char* result; ///< for Evaluated
};

// Found by GoogleTest through the argument's namespace; without it a failure would print the
// struct's raw bytes.
void PrintTo(const RestrictedCase& c, std::ostream* out)
{
   *out << c.name;
}

// Some results worked out: fieldReads is 21 * 2 - 2 = 40, mathFunctions is 4 + 5 + 2 = 11, and
// stringFunctions joins b, X, 4 and 2. ownGetters gives "Owner" and 1: isMethod may report a
// script method, since it does not run it. Two strreplace calls side by side pass, but one inside
// the other is refused, because the growth multiplies: "aa" becomes 8 letters, then 32.
const RestrictedCase Cases[] = {
   {"arithmetic", "2 * 3 + 1", RestrictedEval::Evaluated, "7"},
   {"logicAndChoice", "(1 < 2) && !0 ? \"yes\" : \"no\"", RestrictedEval::Evaluated, "yes"},
   {"joins", "\"a\" @ \"b\" SPC \"c\" TAB \"d\" NL \"e\"", RestrictedEval::Evaluated, "ab c\td\ne"},
   {"globalRead", "$Restricted::x + 1", RestrictedEval::Evaluated, "5"},
   {"fieldReads", "%%.fieldX * 2 - %%.list[1]", RestrictedEval::Evaluated, "40"},
   {"mathFunctions", "mSqrt(16) + VectorLen(\"3 4 0\") + mFloor(2.5)", RestrictedEval::Evaluated, "11"},
   {"stringFunctions", "getWord(\"a b c\", 1) @ strupr(\"x\") @ strlen(\"four\") @ getFieldCount(\"a\tb\")",
    RestrictedEval::Evaluated, "bX42"},
   {"ownGetters", "%%.getName() @ %%.isMethod(\"scriptGetter\")", RestrictedEval::Evaluated, "Owner1"},
   {"stringCompare", "\"Owner\" $= %%.getName()", RestrictedEval::Evaluated, "1"},
   {"canaryCall", "restrictedCanary()", RestrictedEval::Refused, ""},
   {"quit", "quit()", RestrictedEval::Refused, ""},
   {"eval", "eval(\"restrictedCanary();\")", RestrictedEval::Refused, ""},
   {"schedule", "schedule(1, 0, restrictedCanary)", RestrictedEval::Refused, ""},
   {"scriptFunction", "scriptFunction()", RestrictedEval::Refused, ""},
   {"packagedListedFunction", "trim(\" a \")", RestrictedEval::Refused, ""}, // a package made it a script function
   {"deleteMethod", "%%.delete()", RestrictedEval::Refused, ""},
   {"scriptMethod", "%%.scriptGetter()", RestrictedEval::Refused, ""},
   {"scriptGetter", "%%.getScripted()", RestrictedEval::Refused, ""},
   {"otherObjectGetter", "Other.getName()", RestrictedEval::Refused, ""},
   {"namespacedCall", "SimObject::getName(%%)", RestrictedEval::Refused, ""},
   {"canaryInArguments", "mSqrt(restrictedCanary())", RestrictedEval::Refused, ""},
   {"canaryInChoice", "1 + (2 ? restrictedCanary() : 3)", RestrictedEval::Refused, ""},
   {"assignment", "$Restricted::y = 5", RestrictedEval::Refused, ""},
   {"increment", "$Restricted::y++", RestrictedEval::Refused, ""},
   {"canaryInIndex", "$Restricted::y[restrictedCanary()]", RestrictedEval::Refused, ""},
   {"fieldAssignment", "%%.fieldX = 1", RestrictedEval::Refused, ""},
   {"fieldOperatorAssignment", "%%.fieldX += 1", RestrictedEval::Refused, ""},
   {"declaration", "new ScriptObject(Made)", RestrictedEval::Refused, ""},
   {"taggedString", "'tagged'", RestrictedEval::Refused, ""},
   {"oneTextMultiplier", "strreplace(\"aa\", \"a\", \"bbb\") @ strreplace(\"a\", \"a\", \"c\")",
    RestrictedEval::Evaluated, "bbbbbbc"},
   {"nestedTextMultipliers", "strreplace(strreplace(\"aa\", \"a\", \"aaaa\"), \"a\", \"aaaa\")",
    RestrictedEval::Refused, ""},
   {"twoStatements", "1; restrictedCanary()", RestrictedEval::SyntaxError, ""},
   {"trailingSemicolon", "1 + 1;", RestrictedEval::SyntaxError, ""},
   {"functionDeclaration", "function f() { restrictedCanary(); }", RestrictedEval::SyntaxError, ""},
   {"unbalanced", "(((", RestrictedEval::SyntaxError, ""},
};

// Builds the whole world anew for each case, so a case that did change something could not affect
// the next.
class RestrictedEvalTest : public SimTest, public ::testing::WithParamInterface<RestrictedCase>
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      sCanaryCalled = false;
      // The limits count the function's own name, so 1, 1 means a call without arguments. The
      // canaryCall case is therefore well formed and can only be stopped by the refusal.
      Namespace::global()->addCommand(StringTable->insert("restrictedCanary"), canary, "", 1, 1);
      // Every script function here sets $Restricted::ran before returning, so a single global
      // shows whether one of them ran. The package redefines trim, a listed function, to show that
      // being on the list is not enough once script has taken the name over.
      run("$Restricted::x = 4;"
          "new ScriptObject(Owner) { class = \"RestrictedOwner\"; fieldX = 21; list[1] = 2; };"
          "new ScriptObject(Other);"
          "function RestrictedOwner::scriptGetter(%this) { $Restricted::ran = 1; return 9; }"
          "function RestrictedOwner::getScripted(%this) { $Restricted::ran = 1; return 9; }"
          "function scriptFunction() { $Restricted::ran = 1; return 9; }"
          "package RestrictedPackage { function trim(%s) { $Restricted::ran = 1; return %s; } };"
          "activatePackage(RestrictedPackage);");
      mOwner = Sim::findObject("Owner");
      // A fatal failure in SetUp keeps the test's body from running, so the body and expanded may
      // use mOwner unchecked.
      ASSERT_NE(mOwner, nullptr);
   }

   /// The text with every "%%" replaced by the owner's id, as a datablock's statement is.
   std::string expanded(const char* text) const
   {
      std::string out = text;
      // The search goes on from where the id was put in. An id holds no percent sign, so the loop
      // moves ahead and ends. With id 1042, "%%.fieldX * 2 - %%.list[1]" becomes "1042.fieldX * 2
      // - 1042.list[1]".
      for (size_t at = out.find("%%"); at != std::string::npos; at = out.find("%%", at))
         out.replace(at, 2, mOwner->getIdString());
      return out;
   }

   // Found by name in SetUp; evaluate takes it as the object whose getters may run.
   SimObject* mOwner = nullptr;
};

std::string caseName(const ::testing::TestParamInfo<RestrictedCase>& info)
{
   return info.param.name;
}

class RestrictedEvalPlainTest : public SimTest
{
};
} // namespace

TEST_P(RestrictedEvalTest, OnlyReadsArithmeticAndListedFunctionsRun)
{
   const RestrictedCase& c = GetParam();
   // Starts as null so that the check for "" below holds only if evaluate sets the result on
   // refusals and syntax errors too.
   const char* result = nullptr;
   // The expanded text is a temporary that is gone after this statement, while the result is read
   // in the next one, so the result must not point into the text.
   EXPECT_EQ(RestrictedEval::evaluate(expanded(c.text).c_str(), mOwner, result), c.outcome);
   EXPECT_STREQ(result, c.outcome == RestrictedEval::Evaluated ? c.result : "");
   // From here on the checks are the same for every outcome: an expression that evaluates may
   // leave no trace either.
   EXPECT_FALSE(sCanaryCalled);
   EXPECT_EQ(eval("$Restricted::ran"), "");
   // The assignment case would leave 5 here and the increment case 1.
   EXPECT_EQ(eval("$Restricted::y"), "");
   // 1 for Owner, which the deleteMethod case would remove, and 0 for Made, which the declaration
   // case would create.
   EXPECT_EQ(eval("isObject(Owner) @ isObject(Made)"), "10");
   // The two field assignments would leave 1 or 22.
   EXPECT_EQ(eval("Owner.fieldX"), "21");
}

INSTANTIATE_TEST_SUITE_P(Expressions, RestrictedEvalTest, ::testing::ValuesIn(Cases), caseName);

TEST_F(RestrictedEvalPlainTest, WithoutAnOwnerNoMethodRuns)
{
   SimObject* owner = makeObject("Lone");
   const std::string text = std::string(owner->getIdString()) + ".getName()";
   const char* result = nullptr;
   // The same text is evaluated with the owner and refused without one. The object exists both
   // times, so the refusal comes from the missing owner alone.
   EXPECT_EQ(RestrictedEval::evaluate(text.c_str(), owner, result), RestrictedEval::Evaluated);
   EXPECT_STREQ(result, "Lone");
   EXPECT_EQ(RestrictedEval::evaluate(text.c_str(), nullptr, result), RestrictedEval::Refused);
}

TEST_F(RestrictedEvalPlainTest, StatementsReadFromTheNetworkFormCarryThePeerMark)
{
   SimDataBlock* local = new SimDataBlock;
   local->assignId();
   ASSERT_TRUE(local->registerObject("LocalBlock"));
   local->addSubstitution(StringTable->insert("internalName"), 0, "$$ 1 + 1");
   ASSERT_EQ(local->getSubstitutionCount(), 1u);
   EXPECT_FALSE(local->getSubstitutions()[0]->fromPeer);

   U8 buffer[512];
   BitStream out(buffer, sizeof(buffer));
   local->packData(&out);
   // A second stream over the same buffer starts at its first bit, so unpackData reads just what
   // packData wrote.
   BitStream in(buffer, sizeof(buffer));
   SimDataBlock received;
   received.unpackData(&in);
   ASSERT_EQ(received.getSubstitutionCount(), 1u);
   // The sender's own statement was unmarked, so the mark is set by the reading and does not
   // depend on what the sender says.
   EXPECT_TRUE(received.getSubstitutions()[0]->fromPeer);
   SimDataBlock copied;
   copied.copySubstitutionsFrom(&received);
   EXPECT_TRUE(copied.getSubstitutions()[0]->fromPeer) << "a copy keeps where its statements came from";
   // A local game's in-place transfer: the statements are the server's own again.
   received.clearPeerMarks();
   EXPECT_FALSE(received.getSubstitutions()[0]->fromPeer);
}
