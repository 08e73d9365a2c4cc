/*
 * Runs small scripts through the interpreter and compares what they echo, what they log and what
 * state they leave behind. A table of cases goes through both ways of running a script, while the
 * single tests look at warnings, traces, interrupts and the limits that stop a script. Output
 * gathers in sOut, which runDirect and runCompiled clear before they run; Con::evaluate called on
 * its own does not. Neither of them clears the log, so a test that counts messages has to empty it
 * first.
 */
#include "interpreterTestFixture.h"
#include "console/stringStack.h"

namespace
{
struct ScriptCase
{
   const char* name;
   // Runs twice within one test, with no SetUp in between, so it has to set whatever it reads.
   // Packages, for example, ends with greet returning "redefined" but begins by declaring it as
   // "base" again.
   const char* script;
   const char* expected; // echo output, one line per echo
};

/// A failing case is reported by its name.
void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }

// Each case runs twice: compiled in memory and through a compiled file.
const ScriptCase kCases[] = {
   {"IntegerOperators",
    "echo(3 - 5); echo(0xFFFFFFFF >> 28); %w = -1; echo(%w >> 28); echo(7 % 0); echo(-7 % 3);"
    "echo(5 & 3, 5 | 3, 5 ^ 3); echo(~0); echo(!0, !7); echo(1 << 31); echo(1 << 64); echo(-1 >> 64);"
    "%m = 1 << 31; echo(%m % -1); echo(%m);",
    "-2\n15\n-1\n0\n-1\n176\n-1\n10\n-2147483648\n0\n-1\n0\n-2147483648\n"},
   {"FloatOperatorsAndTextForms",
    "echo(1.5 * 2); echo(1 / 3); echo(1e20 * 1); echo(1 / 0); echo(-1 / 0); %a = 1 / 0; echo(%a);"
    "echo(0.1 + 0.2); echo(-(2.5)); echo(1 < 2, 2 <= 1, 3 == 3, 3 != 3, 2 >= 2, 1 > 2);"
    "echo((0 / 0) | 0); echo(1e40 * 1e10);",
    "3\n0.333333\n1e+20\ninf\n-inf\ninf\n0.3\n-2.5\n101010\n0\n1e+50\n"},
   {"TextToNumberConversions",
    "%a = \"99999999999\"; %b = \"-99999999999\"; %c = \"0x10\"; %d = \"1e3\"; %e = \"abc\"; %f = \"nan\";"
    "%g = \"inf\"; %h = \"  42xyz\"; %i = \"12.7\"; %j = \"-0x8\";"
    "echo(%a | 0); echo(%b | 0); echo(%c + 0); echo(%d + 1); echo(%e + 1); echo(%f * 1); echo(%g + 0);"
    "echo(%h | 0); echo(%i | 0); echo(%j + 0);",
    "2147483647\n-2147483648\n0\n1001\n1\n0\n0\n42\n12\n0\n"},
   {"StringOperators",
    "%s = \"a\" @ \"b\"; echo(%s); echo(\"x\" SPC \"y\"); echo(\"x\" TAB \"y\"); echo(\"ABC\" $= \"abc\");"
    "echo(\"a\" !$= \"b\"); echo(\"n\" @ 1 + 2); $arr[1, 2] = \"cell\"; echo($arr1_2); $arr[\"k\"] = 5; echo($arrk);"
    "%t = \"p\"; %t = %t @ %t @ %t; echo(%t); echo(upper(\"mixed\"));",
    "ab\nx y\nx\ty\n1\n1\nn3\ncell\n5\nppp\nMIXED\n"},
   {"ControlFlow",
    "for (%i = 0; %i < 5; %i++) { if (%i == 1) continue; if (%i == 4) break; %s = %s @ %i; } echo(%s);"
    "%n = 0; while (%n < 3) %n++; echo(%n); echo(1 ? \"yes\" : \"no\"); echo(0 && nosuch(), 1 || nosuch());"
    "if (\"\") echo(\"bad\"); else echo(\"empty is false\"); %k = 10; %k += 5; %k *= 2; echo(%k); %k--; echo(%k);",
    "023\n3\nyes\n01\nempty is false\n30\n29\n"},
   {"Switch",
    "function sw(%v) { switch (%v) { case 1: return \"one\"; case 2 or 3: return \"two-three\"; default: return \"other\"; } }"
    "echo(sw(1), \",\", sw(3), \",\", sw(9));"
    "function sws(%v) { switch$ (%v) { case \"B\": return \"bee\"; case \"c\" or \"d\": return \"cd\"; default: return \"?\"; } }"
    "echo(sws(\"b\"), \",\", sws(\"D\"), \",\", sws(\"x\"));",
    "one,two-three,other\nbee,cd,?\n"},
   {"Functions",
    "function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); } echo(fib(15));"
    "function args(%a, %b) { return \"[\" @ %a @ \"|\" @ %b @ \"]\"; } echo(args(1)); echo(args(1, 2, 3));"
    "function setGlobal($g) { return; } setGlobal(7); echo($g); function noResult() { } echo(\"<\" @ noResult() @ \">\");"
    "function local() { %x = \"inner\"; } %x = \"outer\"; local(); echo(%x);",
    "610\n[1|]\n[1|2]\n7\n<>\nouter\n"},
   {"NamespacesAndParents",
    "function Animal::speak(%this) { return \"...\"; } function Dog::speak(%this) { return \"woof\" @ Parent::speak(%this); }"
    "echo(Animal::speak(0)); echo(Dog::speak(0));",
    "...\nwoof\n"},
   {"Packages",
    "function greet() { return \"base\"; } function show() { echo(greet()); }"
    "package Loud { function greet() { return \"loud-\" @ Parent::greet(); } };"
    "package Louder { function greet() { return \"louder-\" @ Parent::greet(); } };"
    "show(); activatePackage(Loud); show(); activatePackage(Louder); show(); deactivatePackage(Louder); show();"
    "deactivatePackage(Loud); show(); function greet() { return \"redefined\"; } show();",
    "base\nloud-base\nlouder-loud-base\nloud-base\nbase\nredefined\n"},
   {"NumberCallbacks",
    "echo(twice(21)); echo(twice(4) + 1); %h = half(3); echo(%h); echo(half(3) * 2); echo(isBig(500), isBig(5));"
    "twice(1); if (isBig(200)) echo(\"big\");",
    "42\n9\n1.5\n3\n10\nbig\n"},
   {"ArgumentsByName",
    "function viaEval(%a, %b) { eval(\"%c = %a @ %b; %a = 5;\"); return %a @ %c; } echo(viaEval(\"x\", \"y\"));"
    "function dup(%a, %a) { return %a; } echo(dup(1, 2));"
    "function fromEval(%n) { return eval(\"return %n * 2;\"); } echo(fromEval(21));",
    "5xy\n2\n42\n"},
   {"ArrayVariableNames",
    "for (%k = 0; %k < 40; %k++) $cacheArr[%k] = %k * 2; %s = 0; for (%k = 0; %k < 40; %k++) %s += $CACHEARR[%k];"
    "echo(%s, \" \", $cachearr7); $x[12] = \"a\"; echo($x1[2]);"
    "$abcdefgh[1] = \"one\"; $abcdefgh[2] = \"two\"; echo($abcdefgh[1], $abcdefgh[2]);"
    "$base_of_an_array_name_longer_than_any_cached_text[5] = \"long\";"
    "echo($base_of_an_array_name_longer_than_any_cached_text[5], $base_of_an_array_name_longer_than_any_cached_text5);"
    "function loc() { %l[3] = \"l\"; return %l3 @ %L[3]; } echo(loc());",
    "1560 14\na\nonetwo\nlonglong\nll\n"},
   {"FailedCallsYieldEmpty",
    "%x = \"old\"; %x = nosuch(); echo(\"[\" @ %x @ \"]\"); %y = \"old\"; %y = twice(1, 2); echo(\"[\" @ %y @ \"]\");"
    "%z = Nowhere::thing(); echo(\"[\" @ %z @ \"]\");",
    "[]\n[]\n[]\n"},
};

class ScriptSuite : public InterpreterTest, public ::testing::WithParamInterface<ScriptCase>
{
};
} // namespace

TEST_P(ScriptSuite, DirectAndCompiledFileGiveTheSameOutput)
{
   const ScriptCase& c = GetParam();
   const std::string direct = runDirect(c.script);
   // A mismatch here does not end the test, so the compiled run is still made and a failure shows
   // whether one way or both are wrong. If the file cannot be written or read, the second result
   // is "<refused>", which matches no case.
   EXPECT_EQ(direct, c.expected) << "direct run";
   const std::string compiled = runCompiled(c.script);
   EXPECT_EQ(compiled, c.expected) << "compiled file";
}

// The case name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Interpreter, ScriptSuite, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST_F(InterpreterTest, UndefinedVariableWarnsOnlyWhenAsked)
{
   runDirect("echo(%nothing);");
   EXPECT_FALSE(logContains("Variable referenced before assignment"));
   // Stays on until TearDown sets it back to false; otherwise later tests would log extra
   // warnings.
   Con::setBoolVariable("Con::warnUndefinedVariables", true);
   // At the top level without a file name no frame exists: the local is not found either.
   sOut.clear();
   Con::evaluate("echo(%x);", false, nullptr);
   EXPECT_EQ(sOut, "\n");
   EXPECT_TRUE(logContains("Variable referenced before assignment: %x"));
}

TEST_F(InterpreterTest, CallMessagesNameTheCodePosition)
{
   // A position after the last line entry (inside the file's last statement) has that entry's line.
   runDirect("\n\nnosuch();\necho();");
   EXPECT_TRUE(logContains("game/scripts/case.cs (3): Unable to find function nosuch"));
   // Argument limits count the function name as argv[0]. upper is registered with 2 to 3, so a
   // call without arguments counts as 1 and is refused before upperCb can read argv[1].
   runDirect("upper(); echo();");
   EXPECT_TRUE(logContains("game/scripts/case.cs (1): ::upper - wrong number of arguments."));
   EXPECT_TRUE(logContains("game/scripts/case.cs (1): usage: upper(text)"));
   // With no file name given, the position is reported under <input>.
   Con::evaluate("nosuch2();", false, nullptr);
   EXPECT_TRUE(logContains("<input> (1): Unable to find function nosuch2"));
   // %o was never set, so the object name in the message is empty.
   runDirect("%o.method();");
   EXPECT_TRUE(logContains("Unable to find object: '' attempting to call function 'method'"));
}

TEST_F(InterpreterTest, AFunctionDefinedLaterIsFoundByTheSameCallSite)
{
   // The call to later() is compiled once and reached twice. A failed lookup must not be
   // remembered at that call site, or the second echo would print an empty line. The first result
   // also shows that a function exists only from the moment its declaration is executed.
   runDirect("function callLater() { return later(); } echo(\"[\" @ callLater() @ \"]\");"
             "function later() { return \"found\"; } echo(callLater());");
   EXPECT_EQ(sOut, "[]\nfound\n");
}

TEST_F(InterpreterTest, VoidResultUsedWarns)
{
   Namespace::global()->addCommand(StringTable->insert("nothing"), echoCb, "", 0, 0);
   // The first call drops the result and the second stores it; the warning is about the second.
   runDirect("nothing(); %x = nothing();");
   EXPECT_TRUE(logContains("Call to nothing in game/scripts/case.cs uses result of void function call."));
}

TEST_F(InterpreterTest, TracePrintsEnteringAndLeaving)
{
   gEvalState.traceOn = true;
   runDirect("function traced(%a, %b) { return %a + %b; } traced(1, 2);"
             "package TracePkg { function traced(%a, %b) { return 0; } }; activatePackage(TracePkg); traced(3, 4);"
             "function one(%a) { return %a; } function calls(%v) { one(%v); one(%v - 7); one(%v + 2); }"
             "calls(5); calls(4);"
             // The trace names a function as it was declared, however a call spells it.
             "function TraceMixedCaseFn(%x) { return %x; }"
             "function callsMixed(%v) { tracemixedcasefn(%v); TRACEMIXEDCASEFN(\"t\" @ %v); }"
             "callsMixed(8); callsMixed(9);");
   gEvalState.traceOn = false;
   // A call of one number argument passes it without its text (once its site is resolved,
   // in the second run of each), which the trace writes.
   EXPECT_TRUE(logContains("Entering one(4)"));
   // These values come from calls(4): 4 - 7 is -3 and 4 + 2 is 6. The earlier calls(5) passes 5,
   // -2 and 7, so its trace lines cannot satisfy the checks, and the second run of each call site
   // is what gets tested.
   EXPECT_TRUE(logContains("Entering one(-3)"));
   EXPECT_TRUE(logContains("Entering one(6)"));
   EXPECT_TRUE(logContains("Leaving one() - return -3"));
   EXPECT_TRUE(logContains("Entering traced(1, 2)"));
   EXPECT_TRUE(logContains("Leaving traced() - return 3"));
   // A function that comes from a package is traced with the package name in front, which tells it
   // apart from the plain traced above.
   EXPECT_TRUE(logContains("Entering [TracePkg]traced(3, 4)"));
   EXPECT_TRUE(logContains("Leaving [TracePkg]traced() - return 0"));
   EXPECT_TRUE(logContains("Entering TraceMixedCaseFn(9)"));
   EXPECT_TRUE(logContains("Leaving TraceMixedCaseFn() - return 9"));
   // The argument "t" @ 9 is text, so this covers the call that passes text next to the one that
   // passes a number.
   EXPECT_TRUE(logContains("Entering TraceMixedCaseFn(t9)"));
   EXPECT_TRUE(logContains("Leaving TraceMixedCaseFn() - return t9"));
}

TEST_F(InterpreterTest, TaggedStringsCarryTheirTableId)
{
   runDirect("%t = 'hello'; echo(%t); echo('hello');");
   const size_t split = sOut.find('\n');
   ASSERT_NE(split, std::string::npos);
   const std::string first = sOut.substr(0, split);
   // The marker byte must be followed by at least one character of the id; stopping here also
   // keeps the index below in range.
   ASSERT_GE(first.size(), 2u);
   EXPECT_EQ(first[0], '\x01');
   // Both literals have the same text and must print the same id, and nothing else may be echoed.
   EXPECT_EQ(sOut, first + "\n" + first + "\n");
}

TEST_F(InterpreterTest, RunawayRecursionStopsTheScriptAndTheNextRunWorks)
{
   runDirect("function down(%n) { return down(%n + 1); } echo(\"before\"); down(0); echo(\"after\");");
   // The whole script stops, not just the recursive call, so "after" is missing.
   EXPECT_EQ(sOut, "before\n");
   EXPECT_TRUE(logContains("call depth limit reached; the script is stopped."));
   EXPECT_EQ(Interpreter::getCallDepth(), 0u);
   // An abort flag left set would also stop the next script, which the last check runs to prove.
   EXPECT_FALSE(Interpreter::isAborting());
   EXPECT_EQ(runDirect("echo(1 + 1);"), "2\n");
}

// A script error deep in script calls of every kind stops the run an eval started, which puts
// every stack back; the function that called eval goes on with its own values intact.
TEST_F(InterpreterTest, ErrorDeepInScriptCallsUnwindsToTheEvalThatRanThem)
{
   gEvalState.traceOn = false;
   // Each recursion leaves something different unfinished at every level: byNumber a local and a
   // text join, byText a growing text argument, byTwo two arguments and a pending addition. mid
   // and outer hold locals and half-built text around the eval, which the unwinding must not
   // disturb.
   const char* const script =
      "function byNumber(%n) { %k = %n @ \"k\"; return byNumber(%n + 1) @ %k; }"
      "function byText(%t) { return byText(%t @ \"x\"); }"
      "function byTwo(%a, %b) { return byTwo(%a + 1, %b) + 1; }"
      "function mid(%which) { %kept = \"m\"; %r = 1 + eval(%which); return %kept @ %r; }"
      "function outer(%which) { %local = \"o\"; %f = 0.5; %s = \"a\" @ \"b\";"
      " %got = \"[\" @ mid(%which) @ \"]\"; return %local @ %f * 2 @ %s @ (1 + 2) @ %got @ strlen(%s @ %s); }"
      "echo(outer(\"byNumber(0);\")); echo(outer(\"byText(\\\"\\\");\")); echo(outer(\"byTwo(0, 1);\"));"
      "echo(outer(\"1;\"));";
   runDirect(script);
   // Traced for one line: %local is o, %f * 2 is 1, %s is ab, 1 + 2 is 3, mid gives m1 in
   // brackets, and strlen of abab is 4. In mid the stopped eval yields empty text, which counts as
   // 0, so %r is 1. The fourth call evaluates "1;" without an error and must print the same line
   // as the three that failed.
   EXPECT_EQ(sOut, "o1ab3[m1]4\no1ab3[m1]4\no1ab3[m1]4\no1ab3[m1]4\n");
   EXPECT_TRUE(logContains("call depth limit reached; the script is stopped."));
   EXPECT_EQ(Interpreter::getCallDepth(), 0u);
   EXPECT_FALSE(Interpreter::isAborting());
   // Anything left on these stacks would stay below the values of every later run, so each must be
   // back at zero and not merely usable.
   EXPECT_EQ(gEvalState.stack.size(), 0u);
   EXPECT_EQ(gStringStack.mStartStackSize, 0u);
   EXPECT_EQ(gStringStack.mFrameStackSize, 0u);
   EXPECT_EQ(runDirect("echo(\"x\" @ 1 + 1);"), "x2\n");
}

namespace
{
/// Stands for Ctrl-C arriving while the script runs.
void interruptCb(SimObject*, S32, const char**)
{
   // A script is running whenever this is called, so the request must be accepted; with none
   // running it is refused, as the test below checks first.
   EXPECT_TRUE(Con::interruptScript());
}

// Counts log entries that contain the text; an entry that holds it twice counts once. The log
// stays locked while the entries are read, and each lock needs its unlock.
U32 countInLog(const std::string& part)
{
   U32 count = 0;
   ConsoleLogEntry* entries;
   U32 entryCount;
   Con::lockLog(entries, entryCount);
   for (U32 i = 0; i < entryCount; i++)
      count += std::string(entries[i].text).find(part) != std::string::npos ? 1 : 0;
   Con::unlockLog();
   return count;
}
} // namespace

// An interrupt stops a loop that cannot end at its next jump with one error, as a script error
// does: the eval that ran it returns, the function that called the eval goes on; the next
// statement runs as ever. A local stored outside any function warns once per statement, not
// once per pass.
TEST_F(InterpreterTest, AnInterruptStopsTheScriptWithOneError)
{
   Namespace::global()->addCommand(StringTable->insert("interruptNow"), interruptCb, "", 1, 1);
   EXPECT_FALSE(Con::interruptScript()) << "no script runs";
   for (const bool compiled : {false, true})
   {
      // The second pass of the loop would otherwise also count the error logged by the first.
      Con::clearLogBuffer();
      const char* const script =
         "function spin() { for (%i = 0; %i >= 0; %i++) { if (%i == 1000) interruptNow(); } echo(\"spun\"); }"
         "function outer() { eval(\"spin(); echo(\\\"unreached\\\");\"); echo(\"outer goes on\"); }"
         "outer();";
      // Neither "spun" nor "unreached" appears: the interrupt ends spin and the rest of the eval
      // text, while outer carries on after its eval.
      EXPECT_EQ(compiled ? runCompiled(script) : runDirect(script), "outer goes on\n");
      EXPECT_EQ(countInLog("interrupted; the script is stopped."), 1u);
      EXPECT_EQ(runDirect("echo(\"next\");"), "next\n");

      // Text without a file runs in no frame, as a statement typed at the console does. Its
      // loop warned twice a pass (the store of %i and its step); an interrupt ends it.
      Con::clearLogBuffer();
      Con::evaluate("$passes = 0; for (%i = 0; %i < 200; %i++) { $passes++; if ($passes == 50) interruptNow(); }",
                    false, nullptr);
      // Without a frame %i cannot be stored, so it stays empty, counts as 0 and never reaches 200.
      // The interrupt asked for in pass 50 takes effect before another pass begins, which leaves
      // exactly 50.
      EXPECT_EQ(Con::getIntVariable("$passes"), 50);
      // Fifty passes tried to store %i again and again, yet one warning is expected because they
      // all belong to one statement.
      EXPECT_EQ(countInLog("Accessing local variable in global scope... failed: %i"), 1u);
      Con::evaluate("%i = 2;", false, nullptr);
      EXPECT_EQ(countInLog("Accessing local variable in global scope... failed: %i"), 2u) << "a new statement warns again";
   }
}

TEST_F(InterpreterTest, DeepExpressionNestingIsAScriptErrorNotAnOverflow)
{
   // 1100 nested joins hold 1100 string-stack starts: past the 1024-entry bound.
   std::string text = "%x = ";
   // Each open bracket leaves its "a" waiting on the string stack until the inner part is done, so
   // the depth grows by one per round.
   for (int i = 0; i < 1100; i++)
      text += "\"a\" @ (";
   text += "\"z\"";
   for (int i = 0; i < 1100; i++)
      text += ")";
   text += "; echo(\"unreached\");";
   runDirect(text);
   // The echo sits in the same script as the failing expression, so it must not run either.
   EXPECT_EQ(sOut, "");
   EXPECT_TRUE(logContains("string stack overflow; the script is stopped."));
   EXPECT_EQ(runDirect("echo(\"again\");"), "again\n");
}

// Relies on no object system being installed. InterpreterTest installs none, and ObjectTest
// removes its own in TearDown, so the order of the tests does not matter.
TEST_F(InterpreterTest, ObjectDeclarationsFailCleanlyUntilObjectsExist)
{
   // Without the object system every class is unknown; the declaration yields 0 and the
   // script goes on with balanced stacks.
   runDirect("%o = new SimObject(Thing) { field = 1; new SimObject(Inner); }; echo(\"[\" @ %o @ \"]\");");
   EXPECT_EQ(sOut, "[0]\n");
   EXPECT_TRUE(logContains("Unable to instantiate non-conobject class SimObject."));
}
