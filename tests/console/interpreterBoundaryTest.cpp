// The places where the interpreter's inner forms of values, frames and code meet what a script
// can observe: numbers crossing a call as text, array variables beside plain ones, text
// evaluated inside a running function's frame, long argument lists, breakpoints over every
// statement, and objects that go away between two runs of the same code.
#include "boundaryCase.h"
#include "compiledRun.h"
#include "interpreterTestFixture.h"
#include "simTestFixture.h"

namespace
{

const char* const kTwentyTwoParameters =
   "function many(%a1, %a2, %a3, %a4, %a5, %a6, %a7, %a8, %a9, %a10, %a11, %a12, %a13, %a14, %a15, %a16, %a17,"
   " %a18, %a19, %a20, %a21, %a22) { return %a1 @ \"-\" @ %a20 @ \"-\" @ %a21 @ \"-\" @ %a22 @ \"-\"; }";

// Each case runs twice: compiled in memory and through a compiled file.
const BoundaryCase kCases[] = {
   {"NumbersAtTheTextBoundariesPassedAndReturned",
    "function id(%x) { return %x; } function add(%a, %b) { return %a + %b; }"
    "echo(id(999999), \" \", id(1000000), \" \", id(16777217), \" \", id(-0), \" \", id(\"-0\"));"
    "echo(id(999998 + 1), \" \", id(999999 + 1), \" \", id(16777216 + 1), \" \", id(-0.0 * 1));"
    "echo(add(999999, 1), \" \", add(16777216, 1), \" \", add(0.5, 0.25), \" \", add(\"-0\", 0));"
    "echo(add(add(832040, 514229), 832040));"
    "echo(id(999999) + 1, \" \", id(1000000) + 1, \" \", id(16777217) | 0, \" \", id(-0) * 1);",
    "999999 1000000 16777217 -0 -0\n"
    "999999 1e+06 1.67772e+07 -0\n"
    "1e+06 1.67772e+07 0.75 0\n"
    "2.17831e+06\n"
    "1e+06 1e+06 16777217 -0\n"},
   {"ArgumentsAndResultsMadeFromNumbersReadAsTheirText",
    "function show(%v) { return %v @ \"|\" @ %v + 0 @ \"|\" @ (%v | 0); } function id(%x) { return %x; }"
    "function half(%x) { return %x / 2; } function plus0(%x) { return %x + 0; }"
    "echo(show(\"1e3\"), \" \", show(\"0x10\"), \" \", show(\" 5\"), \" \", show(\"5abc\"), \" \", show(\"-0\"), \" \","
    " show(\"1.0\"));"
    "echo(show(1e3), \" \", show(2 * 8), \" \", show(-1 * 5), \" \", show(0.5 * 3), \" \", show(3000000 * 1));"
    "%k = -5 | 0; echo(%k + 0, \" \", plus0(%k), \" \", id(%k) + 0, \" \", show(%k));"
    "echo(half(7) @ \"\", \" \", half(8) + 0.25, \" \", half(half(9)) * 4, \" \", id(2147483647 | 0) + 1);"
    "function byName(%n) { evalHere(\"%m = %n + 1; %n = %n @ \\\"!\\\";\"); return %m @ \",\" @ %n; }"
    "echo(byName(41 + 1), \" \", byName(0.5 + 0.25));",
    "1e3|1000|1 0x10|0|0  5|5|5 5abc|5|5 -0|0|0 1.0|1|1\n"
    "1000|1000|1000 16|16|16 -5|-5|-5 1.5|1.5|1 3e+06|3e+06|3\n"
    "4.29497e+09 -5 -5 -5|-5|-5\n"
    "3.5 4.25 9 2.14748e+09\n"
    "43,42! 1.75,0.75!\n"},
   {"FloatVariablesKeepThirtyTwoBits",
    "%f = 16777216 + 1; echo(%f); %i = 16777217; echo(%i, \" \", %i + 0, \" \", %i | 0); %g = 0.1 + 0.2;"
    "echo(%g * 10000000); %n = -0.0 * 1; echo(%n, \" \", %n + 0); %m = 999999 + 1; echo(%m, \" \", %m - 1);"
    "function fl(%v) { %w = %v * 1; return %w; } echo(fl(16777217), \" \", fl(999999), \" \", fl(\"-0\"));",
    "1.67772e+07\n16777217 1.67772e+07 16777217\n3e+06\n-0 0\n1e+06 999999\n1.67772e+07 999999 -0\n"},
   {"RecursionReturnsTextBetweenCalls",
    "function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); }"
    "function fibTo(%n) { %a = 0; %b = 1; for (%i = 0; %i < %n; %i++) { %t = %a + %b; %a = %b; %b = %t; } return %a; }"
    "echo(fib(20), \" \", fibTo(30), \" \", fibTo(31));",
    "6765 832040 1.34627e+06\n"},
   {"ArrayLocalsBesideNumberedOnes",
    "function arr(%k) { %a[1] = \"cell\"; %a1 = %a1 @ \"+\"; %a[%k] = %a[%k] @ \"k\"; %a[1, 2] = \"pair\";"
    " for (%i = 0; %i < 3; %i++) %a[%i] = %a[%i] + %i + 10;"
    " return %a1 @ \"|\" @ %a[1] @ \"|\" @ %a1_2 @ \"|\" @ %a[%k] @ \"|\" @ %a0 @ %a2 @ \"|\" @ %ak; }"
    "echo(arr(1)); echo(arr(\"k\")); %a[3] = 3; %a3 = %a3 + 1; echo(%a[3], \" \", %a3);"
    "$g[2] = \"two\"; $g2 = $g2 @ \"!\"; echo($g[2], \" \", $g[1 + 1]);",
    "11|11|pair|11|1012|\n11|11|pair|k|1012|k\n4 4\ntwo! two!\n"},
   {"GlobalArrayElementsDeletedAndMadeAgain",
    "deleteVariables(\"$ga*\"); function bump(%k) { $ga[%k] = $ga[%k] + 1; return $ga[%k]; }"
    "echo(bump(1), bump(1), bump(2), $GA[1], $ga1); deleteVariables(\"$ga*\");"
    "echo(\"[\" @ $ga[1] @ \"]\", bump(1), bump(1)); $ga[1] = \"x\"; echo(bump(1));",
    "12122\n[]12\n1\n"},
   // A global array's element by a local that holds an integer (or a float that prints as
   // one) is the element of the index's text, whatever the spelling of the base, and is gone
   // once deleted; other indices go by their text.
   {"GlobalElementsByNumberLocals",
    "deleteVariables(\"$ge*\"); function fill(%n) { for (%i = 0; %i < %n; %i++) $ge[%i] = %i * 10; }"
    "function read(%k) { %j = %k | 0; %f = %k * 1; return $ge[%j] @ \",\" @ $ge[%f] @ \",\" @ $GE[%j]; }"
    "function more() { %m = 0 - 1; $ge[%m] = \"neg\"; %h = 1.5; $ge[%h] = \"half\"; %z = -0; $ge[%z] = \"negzero\";"
    " return $ge[%m] @ $ge[\"-1\"] @ \"|\" @ $ge[\"1.5\"] @ $ge[%h] @ \"|\" @ $ge[\"-0\"] @ \"|\" @ $ge0; }"
    "fill(3); echo(read(1), \" \", read(2), \" \", $ge1, \" \", $ge2); echo(more());"
    "deleteVariables(\"$ge1\"); echo(\"[\" @ read(1) @ \"]\"); $ge1 = \"back\"; echo(read(1));",
    "10,10,10 20,20,20 10 20\nnegneg|halfhalf|negzero|0\n[,,]\nback,back,back\n"},
   {"EvaluationInsideAFrame",
    "function inside(%a) { %b = %a * 2; evalHere(\"%c = %a + %b; %a = 100;\"); return %a @ \",\" @ %b @ \",\" @ %c; }"
    "echo(inside(5)); echo(inside(1));"
    "function deeper(%x) { %r = inside(%x); evalHere(\"%x = %x + 1;\"); return %r @ \"/\" @ %x; } echo(deeper(2));",
    "100,10,15\n100,2,3\n100,4,6/3\n"},
   {"LocalsOfEveryKindThroughCommonSequences",
    "function kinds(%s) { %t = \"\"; for (%i = %s; %i < 3; %i++) %t = %t @ %i @ \",\";"
    " %h = %s / 2; %m = %s - 1; %p = %s * 3; %q = %s + 0.5; %n = %s | 0; %u = 16777216;"
    " %u++; %w = %undefined - 1; $gl = 1; $gl++; %o = $gl + %s;"
    " return %t @ %h @ \" \" @ %m @ \" \" @ %p @ \" \" @ %q @ \" \" @ %n @ \" \" @ %u @ \" \" @ %w @ \" \" @ %o; }"
    "echo(kinds(1)); echo(kinds(\"1.5\")); echo(kinds(\"x\")); echo(kinds(-0)); echo(kinds(2147483647 | 0));"
    "function count(%from) { %c = 0; while (%from < 0) { %from++; %c++; } return %c @ \"/\" @ %from; }"
    "echo(count(-3), \" \", count(\"-2.5\"), \" \", count(5));",
    "1,2,0.5 0 3 1.5 1 1.67772e+07 -1 3\n"
    "1.5,2.5,0.75 0.5 4.5 2 1 1.67772e+07 -1 3.5\n"
    "x,1,2,0 -1 0 0.5 0 1.67772e+07 -1 2\n"
    "-0,1,2,-0 -1 -0 0.5 0 1.67772e+07 -1 2\n"
    "1.07374e+09 2.14748e+09 6.44245e+09 2.14748e+09 2147483647 1.67772e+07 -1 2.14748e+09\n"
    "3/0 3/0.5 0/5\n"},
   // Calls at one depth share a frame, whose entries keep the names of the call before.
   // A float local read as text at every step of a count, across digit counts, into the
   // printed exponent and through fractions; and a local read as "0", then as -0.
   {"FloatCountersReadAsText",
    "function countedText(%from, %to) { %r = \"\"; for (%i = %from; %i < %to; %i++) %r = %r @ %i @ \",\"; return %r; }"
    "function zeros() { %z = 0 * 1; %r = %z @ \" \"; %z = -%z; return %r @ %z; }"
    "echo(countedText(-2, 12)); echo(countedText(999997, 1000001)); echo(countedText(8.5, 11), countedText(98, 101)); echo(zeros());",
    "-2,-1,0,1,2,3,4,5,6,7,8,9,10,11,\n999997,999998,999999,1e+06,\n8.5,9.5,10.5,98,99,100,\n0 -0\n"},
   // Loops whose counter is stepped and tested against a constant at the bottom, by whole
   // steps and by fractions a float of 32 bits rounds, up to the last exact integer; a loop
   // that tests another local; a loop left by continue and break.
   {"LoopsSteppingTheirCounterToAConstant",
    "function upTo() { %r = \"\"; for (%i = 0; %i < 5; %i++) %r = %r @ %i; return %r; }"
    "function halves() { %n = 0; for (%x = 0; %x < 3; %x += 0.5) %n++; return %n @ \" \" @ %x; }"
    "function tenths() { %n = 0; for (%x = 0; %x < 1; %x += 0.1) %n++; return %n @ \" \" @ %x; }"
    "function other() { %j = 0; for (%i = 0; %j < 3; %i++) %j++; return %i @ \" \" @ %j; }"
    "function large() { %n = 0; for (%x = 16777210; %x < 16777216; %x++) %n++; return %n @ \" \" @ %x; }"
    "function leaves() { for (%i = 0; %i < 10; %i++) { if (%i == 3) continue; if (%i == 6) break; %r = %r @ %i; }"
    " return %r @ \" \" @ %i; }"
    "echo(upTo(), \"|\", halves(), \"|\", tenths(), \"|\", other(), \"|\", large(), \"|\", leaves());",
    "01234|6 3|10 1|3 3|6 1.67772e+07|01245 6\n"},
   {"ArgumentsBoundIntoTheFrameOfTheCallBefore",
    "function two(%p, %q) { return %p @ %q; } function dupe(%q, %q) { return %q; }"
    "function mixed(%q, $boundArg, %p) { return %q @ $boundArg @ %p; }"
    "function one(%q) { %p = \"[\" @ %q @ \"]\"; return %p; }"
    "function named(%p, %q) { evalHere(\"%r = %p @ %q;\"); return %r; } function swap(%q, %p) { return %p @ %q; }"
    "echo(two(1, 2), dupe(3, 4), two(5, 6), mixed(7, 8, 9), dupe(\"a\", \"b\"), one(10), named(11, 12), two(13, 14),"
    " swap(15, 16), one(17), $boundArg);",
    "12456789b[10]111213141615[17]8\n"},
   // A call of the same function at the same depth finds its arguments still bound, and
   // nothing else of the call before: not its other locals, not the names of other arguments.
   {"ArgumentsKeptBoundFromTheCallBefore",
    "function opt(%a) { if (%a) %b = %a; return %b; } echo(opt(1), opt(0), opt(2), opt(0));"
    "function made(%a) { if (%a) evalHere(\"%m = %a;\"); return %m; } echo(made(1), made(0), made(2), made(0));"
    "function look(%a) { evalHere(\"$seen = %a @ %b;\"); return $seen; }"
    "function other(%b) { evalHere(\"$seen = %a @ %b;\"); return $seen; }"
    "for (%i = 0; %i < 3; %i++) echo(look(%i), other(%i + 10), look(%i * 2), look(\"t\" @ %i));"
    "function pair(%p, %q) { return %p @ \",\" @ %q; }"
    "echo(pair(1, 2), \" \", pair(3), \" \", pair(4, 5), \" \", pair());"
    "function len(%s) { return strlen(%s) @ %s; }"
    "echo(len(\"a text longer than fits in an entry\"), len(7), len(\"\"));"
    "function rn(%x) { evalHere(\"$seen = %x @ %y;\"); return $seen; } echo(rn(1), rn(2));"
    "function rn(%y) { evalHere(\"$seen = %x @ %y;\"); return $seen; } echo(rn(3), rn(4));",
    "12\n12\n0100t0\n1112t1\n2124t2\n1,2 3, 4,5 ,\n35a text longer than fits in an entry170\n12\n34\n"},
   // Numbers go into and out of script calls without their text until something reads it:
   // a bare return reads the result a conversion took as a number.
   {"NumbersPassedWithoutTheirTextReadAsText",
    "function num(%x) { return %x; } function twice(%x) { return %x * 2; }"
    "function dead() { %f = 5; %f++; %a = num(%f) + 1; } function deadFloat() { %a = twice(3) + 1; }"
    "function viaText(%i) { %s = num(%i); return %s @ \"|\" @ num(%i) @ \"|\" @ num(num(%i)) + 1; }"
    "echo(\"[\" @ dead() @ \"][\" @ deadFloat() @ \"]\");"
    "for (%i = 0; %i < 2; %i++) echo(viaText(%i * 7));"
    "%j = 7 | 0; %k = -5 | 0; echo(num(%j), \" \", num(%k), \" \", twice(%j) - 1, \" \", num(%k) + 0);",
    "[6][6]\n0|0|1\n7|7|8\n7 -5 13 -5\n"},
   // A call's result stored in a variable keeps its text as far as script can tell: as a
   // number, passed on, joined, returned bare, and negative.
   {"StoredResultsReadAsText",
    "function num(%x) { return %x; } function neg(%x) { return -%x; }"
    "function bare(%x) { %s = num(%x); return; }"
    "function stored(%i) { %s = num(%i); %t = neg(%i); $storedGlobal = num(%i); %u = num(%s);"
    " return %s @ \"|\" @ %t @ \"|\" @ %s + 1 @ \"|\" @ %t + 1 @ \"|\" @ strlen(%s) @ \"|\" @ num(%s) @ %u @ \"|\""
    " @ bare(%i); }"
    "echo(stored(3 + 4)); echo(stored(1 - 1)); echo(bare(1 + 2) + 1, \" \", bare(0 - 4));"
    "%j = 16777217 | 0; %big = num(%j); echo(%big, \" \", %big + 0);",
    "7|-7|8|-6|1|77|7\n0|-0|1|1|1|00|0\n4 -4\n16777217 1.67772e+07\n"},
   // A local's sum or difference with a constant, passed straight as an argument, reads as
   // the text its float prints as.
   {"LocalArithmeticPassedAsArguments",
    "function num(%x) { return %x; }"
    "function around(%v) { return num(%v - 1) @ \" \" @ num(%v + 1) @ \" \" @ num(%v - 0) @ \" \" @ strlen(%v + 0.5); }"
    "echo(around(0)); echo(around(-0)); echo(around(1.5)); echo(around(999999)); echo(around(1000000));"
    "echo(around(\"x\")); echo(around(16777216));",
    "-1 1 0 3\n-1 1 -0 3\n0.5 2.5 1.5 1\n999998 1e+06 999999 5\n999999 1e+06 1e+06 5\n"
    "-1 1 0 3\n1.67772e+07 1.67772e+07 1.67772e+07 11\n"},
   // A negative number pushed without its text is written in its place when bound, and is
   // then as long as its text, wherever it is joined.
   {"NegativeArgumentsJoinAtTheLengthOfTheirText",
    "function num(%x) { return %x; } function txt(%x) { return \"t\" @ %x; }"
    "function glob($argGlobal) { return $argGlobal @ \"|\"; }"
    "function joined(%a) { %r = %a @ \",\"; return %r @ strlen(%a) @ \",\" @ (\"\" @ %a @ \"|\"); }"
    "echo(num(-1) @ \" \" @ num(1)); echo(num(-1) @ \" \" @ \"b\"); echo(txt(-1) @ \" \" @ txt(1));"
    "echo(num(2 - 3) SPC num(-999999)); echo(glob(1 + 1) @ glob(-2));"
    "echo(joined(-2), \" \", joined(0 - 123), \" \", joined(-999999), \" \", joined(-0.5 * 2));",
    "-1 1\n-1 b\nt-1 t1\n-1 -999999\n2|-2|\n-2,2,-2| -123,4,-123| -999999,7,-999999| -1,2,-1|\n"},
   // A function redefined with other kinds of arguments binds them as its new definition
   // says: a global argument, a name given twice, fewer and more arguments than declared.
   {"ArgumentsOfARedefinedFunction",
    "function re(%a, %b) { return %a @ %b; } echo(re(1, 2), re(3));"
    "function re($reGlobal, %b) { return $reGlobal @ %b; } echo(re(4, 5), $reGlobal);"
    "function re(%b, %b) { return %b; } echo(re(6, 7), re(8));"
    "function re(%a) { return %a; } echo(re(9, 10), $reGlobal);",
    "123\n454\n78\n94\n"},
   // A call whose one argument is a local, or a local with a constant, in every use of its
   // result and into every kind of function: the number goes without its text where it can,
   // and reads as the text either way.
   {"OneArgumentCallsOfEveryShape",
    "function num(%x) { return %x; } function glob($oneGlobal) { return $oneGlobal @ \"g\"; }"
    "function none() { return \"n\"; } function two(%a, %b) { return %a @ \",\" @ %b; }"
    "function dup(%a, %a) { return %a; }"
    "function shapes(%v) { %s = num(%v); %f = num(%v - 1) + 0; %i = num(%v + 1) | 0;"
    " return %s @ \"|\" @ %f @ \"|\" @ %i @ \"|\" @ num(%v) @ \"/\" @ num(%v - 1) @ \"/\" @ num(%v + 1)"
    " @ \"|\" @ glob(%v) @ glob(%v - 1) @ $oneGlobal @ \"|\" @ none(%v) @ two(%v) @ two(%v + 1) @ dup(%v - 1)"
    " @ \"|\" @ strlen(%v) @ strlen(%v - 1) @ \"|\" @ undefinedOne(%v) @ \"|\" @ num(%v - 1) * 2; }"
    "echo(shapes(0)); echo(shapes(5)); echo(shapes(-3)); echo(shapes(0.5)); echo(shapes(-0));"
    "echo(shapes(999999)); echo(shapes(\"x\")); echo(shapes(16777217 | 0));",
    "0|-1|1|0/-1/1|0g-1g-1|n0,1,-1|12||-2\n5|4|6|5/4/6|5g4g4|n5,6,4|11||8\n"
    "-3|-4|-2|-3/-4/-2|-3g-4g-4|n-3,-2,-4|22||-8\n0.5|-0.5|1|0.5/-0.5/1.5|0.5g-0.5g-0.5|n0.5,1.5,-0.5|34||-1\n"
    "-0|-1|1|-0/-1/1|-0g-1g-1|n-0,1,-1|22||-2\n"
    "999999|999998|1|999999/999998/1e+06|999999g999998g999998|n999999,1e+06,999998|66||2e+06\n"
    "x|-1|1|x/-1/1|xg-1g-1|nx,1,-1|12||-2\n"
    "16777217|1.67772e+07|1|16777217/1.67772e+07/1.67772e+07|16777217g1.67772e+07g1.67772e+07"
    "|n16777217,1.67772e+07,1.67772e+07|811||3.35544e+07\n"},
   // Calls whose arguments are locals, constants and locals with constants, into script
   // functions of every kind and into natives: numbers go without their text where each one
   // is an integer, and every argument reads as its text either way.
   {"NumberArgumentsOfEveryKind",
    "function list(%a, %b, %c) { return %a @ \",\" @ %b @ \",\" @ %c; }"
    "function g2($numGlobal, %b) { return $numGlobal @ %b; } function zero() { return \"z\"; }"
    "function kinds(%v) { %r = list(%v, 1, 2); %t = list(%v - 1, %v + 1, %v) + 0;"
    " return %r @ \"|\" @ %t @ \"|\" @ list(007, 12345678, 123456789) @ \"|\" @ list(0, %v - 5, %v + 0.5)"
    " @ \"|\" @ g2(%v, 3) @ $numGlobal @ \"|\" @ zero() @ zero(1, 2) @ list() @ list(%v) @ \"|\" @ mPow(%v, 2)"
    " @ \"|\" @ list(%v, %v, %v) * 2; }"
    "echo(kinds(0)); echo(kinds(3)); echo(kinds(-2)); echo(kinds(0.25)); echo(kinds(-0)); echo(kinds(999999));"
    "echo(kinds(\"w\"));",
    "0,1,2|-1|7,12345678,123456789|0,-5,0.5|030|zz,,0,,|0|0\n"
    "3,1,2|2|7,12345678,123456789|0,-2,3.5|333|zz,,3,,|9|6\n"
    "-2,1,2|-3|7,12345678,123456789|0,-7,-1.5|-23-2|zz,,-2,,|4|-4\n"
    "0.25,1,2|-0.75|7,12345678,123456789|0,-4.75,0.75|0.2530.25|zz,,0.25,,|0.0625|0.5\n"
    "-0,1,2|-1|7,12345678,123456789|0,-5,0.5|-03-0|zz,,-0,,|0|-0\n"
    "999999,1,2|999998|7,12345678,123456789|0,999994,1e+06|9999993999999|zz,,999999,,|9.99998e+11|2e+06\n"
    "w,1,2|-1|7,12345678,123456789|0,-5,0.5|w3w|zz,,w,,|0|0\n"},
   // A frame searched by name (a local array element goes by its joined name) gives its
   // arguments to its chains; the next call into that frame binds its own arguments whatever
   // the frame kept.
   {"ArgumentsAfterAFrameWasSearchedByName",
    "function three(%a, %b, %c) { return %a @ %b @ %c; } function one(%a) { %z[%a] = %a; return %z[%a]; }"
    "echo(three(1, 2, 3), one(4), three(5, 6, 7), one(8), three(9, 10, 11), three(12, 13, 14));",
    "1234567891011121314\n"},
   {"MoreThanTwentyArguments",
    "echo(many(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22));"
    "echo(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22);"
    "echo(many(\"x\"), \"|\", 9);",
    "1-20---\n1234567891011121314151617181920\nx----|9\n"},
};

/// Checks the probes' output, one line per value: groups split by '/', each of readings split
/// by '#' that must all equal its first; the last group's readings must all be "1".
template <size_t N>
void expectRoutesAgree(const std::string& out, const char* const (&values)[N], const char* how)
{
   SCOPED_TRACE(how);
   std::vector<std::string> lines;
   for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(out.substr(at, end - at));
   ASSERT_EQ(lines.size(), N) << out;
   for (size_t i = 0; i < N; i++)
   {
      SCOPED_TRACE(std::string(values[i]) + " -> " + lines[i]);
      std::vector<std::string> groups;
      for (size_t at = 0;;)
      {
         const size_t end = lines[i].find('/', at);
         groups.push_back(lines[i].substr(at, end == std::string::npos ? std::string::npos : end - at));
         if (end == std::string::npos)
            break;
         at = end + 1;
      }
      for (size_t g = 0; g < groups.size(); g++)
      {
         const std::string& readings = groups[g];
         const std::string first = readings.substr(0, readings.find('#'));
         for (size_t at = 0; at <= readings.size();)
         {
            const size_t next = std::min(readings.find('#', at), readings.size());
            EXPECT_EQ(readings.substr(at, next - at), g + 1 == groups.size() ? std::string("1") : first) << "group " << g;
            at = next + 1;
         }
      }
   }
}

class BoundaryTest : public InterpreterTest
{
protected:
   /// Runs its text in the caller's frame, as the console does for text without a file.
   static void evalHereCb(SimObject*, S32, const char* argv[]) { Con::evaluate(argv[1], false, nullptr); }

   void SetUp() override
   {
      InterpreterTest::SetUp();
      Namespace::global()->addCommand(StringTable->insert("evalHere"), evalHereCb, "evalHere(text)", 2, 2);
   }
};

class BoundarySuite : public BoundaryTest, public ::testing::WithParamInterface<BoundaryCase>
{
};
} // namespace

TEST_F(BoundaryTest, CallResultStoredInAGlobalExportsAsText)
{
   runDirect("function seven() { return 3 + 4; } function keep() { $storedGlobal = seven(); } keep();"
             "export(\"$storedGlobal\");");
   EXPECT_TRUE(logContains("$storedGlobal = \"7\";"));
}

// Every value, made by the ways the interpreter makes numbers and texts, reads the same
// whichever way it travels: as it is, stored in a local or a global, passed to a function and
// returned, returned from a local, through two calls. Each probe prints groups of readings
// that must agree: its text joined on both sides, twice with a space between, the number its
// text reads as, its length, and its comparisons (all true).
TEST_F(BoundaryTest, AValueReadsTheSameOnEveryRouteThroughCalls)
{
   const char* const values[] = {"0",           "-0",          "1 - 1",         "0 - 1",      "-1",
                                 "2 * 3",       "7 / 2",       "999999 + 0",    "1000000 - 1", "999999 + 1",
                                 "-999999 - 1", "-999999",     "16777216 + 1",  "16777217 | 0", "-2147483647 | 0",
                                 "\"x\"",      "\"\"",       "\"007\"",      "\"-0\"",     "\" 5\"",
                                 "%fl",         "%in",         "-%in",          "%in * 2",    "%fl - 5",
                                 "%fl @ \"\"", "%in + %fl",   "%big",          "%neg",       "1",
                                 "9",           "10",          "12345678",      "123456789",  "1.0",
                                 "1e3",         "\"7\"",     "\"01\"",      "\"0\"",    "'1'"};
   std::string script = "function id(%x) { return %x; } function viaLocal(%x) { %y = %x; return %y; }"
                        "function twoCalls(%x) { return id(id(%x)); }";
   for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); i++)
   {
      const std::string e = std::string("(") + values[i] + ")";
      script += "function probe" + std::to_string(i) +
                "() { %fl = 2.5 * 2; %in = 7 | 0; %big = 16777217 | 0; %neg = -8 | 0;"
                " %v = " + e + "; %r = id(" + e + "); %s = id(%v); %w = viaLocal(" + e + "); $probeGlobal = id(" + e + ");"
                " echo(\"[\" @ " + e + " @ \"]#[\" @ %v @ \"]#[\" @ id(" + e + ") @ \"]#[\" @ id(%v) @ \"]#[\" @ %r"
                " @ \"]#[\" @ %s @ \"]#[\" @ %w @ \"]#[\" @ $probeGlobal @ \"]#[\" @ twoCalls(" + e + ") @ \"]/[\""
                " @ id(" + e + ") SPC id(" + e + ") @ \"]#[\" @ %v SPC %v @ \"]#[\" @ %r SPC %w @ \"]#[\" @ " + e + " SPC "
                + e + " @ \"]/\" @ (" + e + " @ \"\") + 0 @ \"#\" @ (%v @ \"\") + 0 @ \"#\" @ id(" + e + ") + 0"
                " @ \"#\" @ %r + 0 @ \"#\" @ %w + 0 @ \"#\" @ twoCalls(" + e + ") + 0 @ \"/\" @ strlen(" + e + ")"
                " @ \"#\" @ strlen(id(" + e + ")) @ \"#\" @ strlen(%r) @ \"#\" @ strlen(%w) @ \"#\" @ strlen($probeGlobal)"
                " @ \"/\" @ (id(" + e + ") $= %v) @ \"#\" @ (%r $= " + e + ") @ \"#\" @ (%w $= %s)); }"
                " probe" + std::to_string(i) + "();";
   }
   expectRoutesAgree(runDirect(script), values, "direct run");
   expectRoutesAgree(runCompiled(script), values, "compiled file");
}

TEST_P(BoundarySuite, DirectAndCompiledFileGiveTheSameOutput)
{
   const BoundaryCase& c = GetParam();
   const std::string script = std::string(kTwentyTwoParameters) + c.script;
   EXPECT_EQ(runDirect(script), c.expected) << "direct run";
   EXPECT_EQ(runCompiled(script), c.expected) << "compiled file";
}

INSTANTIATE_TEST_SUITE_P(Interpreter, BoundarySuite, ::testing::ValuesIn(kCases), boundaryCaseName);

TEST_F(BoundaryTest, BreakpointsOnEveryLineRunWhatTheyCover)
{
   // One short statement per line, so every instruction that starts a statement carries a
   // line entry and may hold a break instruction.
   const char* const script = "function work(%n) {\n"
                              "   %s = 0;\n"
                              "   %t = \"\";\n"
                              "   for (%i = 0; %i < %n; %i++) {\n"
                              "      %s = %s + %i;\n"
                              "      %s++;\n"
                              "      %t = %t @ %i;\n"
                              "      %u[%i] = %s;\n"
                              "      twice(%i);\n"
                              "   }\n"
                              "   %v = twice(%s);\n"
                              "   return %s @ \",\" @ %t @ \",\" @ %u[2] @ \",\" @ %v;\n"
                              "}\n";
   runDirect(script);
   CodeBlock* block = CodeBlock::find(scriptName());
   ASSERT_NE(block, nullptr);
   const std::string expected = "10,0123,6,20\n";
   EXPECT_EQ(runDirect("echo(work(4));"), expected);
   block->setAllBreaks();
   EXPECT_EQ(runDirect("echo(work(4));"), expected) << "every line";
   EXPECT_EQ(runDirect("echo(work(4));"), expected) << "every line, again";
   block->clearAllBreaks();
   for (U32 line = 2; line <= 12; line++)
   {
      const bool placed = block->setBreakpoint(line);
      EXPECT_EQ(runDirect("echo(work(4));"), expected) << "line " << line << (placed ? "" : " (no code)");
      block->clearBreakpoint(line);
   }
   EXPECT_EQ(runDirect("echo(work(4));"), expected) << "all cleared";
}

namespace
{
// Script objects that leave between two runs of one code position: by name, by id and as the
// object of a method call, whose namespace may differ the second time.
const BoundaryCase kObjectCases[] = {
   // One position of each call kind, its result stored in a local or read as a number, while
   // the target changes between runs: a function defined by a package and taken away again, a
   // script function redefined and overridden; a method and a parent call beside them.
   {"CallResultsWhileTheirTargetsChange",
    "function val(%x) { return %x + 1; }"
    "function Base::n(%this, %x) { return %x * 2; } function Kid::n(%this, %x) { %r = Parent::n(%this, %x); return %r + 1; }"
    "package Late { function later(%x) { return %x * 10; } };"
    "package Up { function val(%x) { return Parent::val(%x) + 100; } };"
    "function probe(%o, %x) { %a = val(%x); %b = %o.n(%x); %c = later(%x);"
    " return %a + 0 @ \"|\" @ %b * 1 @ \"|\" @ %c + 0 @ \"|\" @ %o.n(%x) - 1; }"
    "new ScriptObject(Kiddo) { class = Kid; superClass = Base; }; echo(probe(Kiddo, 1));"
    "activatePackage(Late); echo(probe(Kiddo, 2)); function val(%x) { return %x - 1; } echo(probe(Kiddo, 3));"
    "activatePackage(Up); echo(probe(Kiddo, 4)); deactivatePackage(Up); deactivatePackage(Late);"
    "echo(probe(Kiddo, 5)); Kiddo.delete();",
    "2|3|0|2\n3|5|20|4\n2|7|30|6\n103|9|40|8\n4|11|0|10\n"},
   {"NamedObjectDeletedAndMadeAgain",
    "function touch(%o) { %o.v = %o.v + 1; return %o.v @ %o.getName(); }"
    "function touchNamed() { Quarry.w = Quarry.w + 1; return Quarry.w; }"
    "for ($r = 0; $r < 2; $r++) { new ScriptObject(Quarry); echo(touch(Quarry), \" \", touch(Quarry), \" \","
    " touchNamed(), touchNamed()); Quarry.delete(); }"
    "echo(\"[\" @ touch(Quarry) @ \"]\", \"[\" @ touchNamed() @ \"]\");",
    "1Quarry 2Quarry 12\n1Quarry 2Quarry 12\n[][]\n"},
   {"IdKeptAfterItsObjectIsGone",
    "function touch(%o) { %o.v = %o.v + 1; return %o.v; }"
    "$a = new ScriptObject(); echo(touch($a), touch($a)); $a.delete(); $b = new ScriptObject();"
    "echo(\"[\" @ touch($a) @ \"]\", touch($b), isObject($a));",
    "12\n[]10\n"},
   {"MethodSiteSeesTheNewObjectsNamespace",
    "function ClassOne::who(%this) { return \"one\" @ %this.tag; }"
    "function ClassTwo::who(%this) { return \"two\" @ %this.tag; }"
    "function ask(%o) { return %o.who(); }"
    "new ScriptObject(Asked) { class = ClassOne; tag = 1; }; echo(ask(Asked), ask(Asked));"
    "Asked.delete(); new ScriptObject(Asked) { class = ClassTwo; tag = 2; }; echo(ask(Asked), ask(Asked));"
    "Asked.delete(); echo(\"[\" @ ask(Asked) @ \"]\");",
    "one1one1\ntwo2two2\n[]\n"},
   {"MethodSiteAcrossPackageActivation",
    "function Packed::who(%this) { return \"plain\"; }"
    "package Loud { function Packed::who(%this) { return \"loud \" @ Parent::who(%this); } };"
    "function ask(%o) { return %o.who(); }"
    "new ScriptObject(Asked) { class = Packed; }; echo(ask(Asked)); activatePackage(Loud); echo(ask(Asked));"
    "deactivatePackage(Loud); echo(ask(Asked)); Asked.delete();",
    "plain\nloud plain\nplain\n"},
   // The class is new in each run, so that the second run meets no override left by the first.
   {"MethodSiteAfterTheChildOverridesItsParent",
    "$run++; $kind = \"Overriding\" @ $run;"
    "function ScriptObject::greet(%this) { return \"parent\"; }"
    "function ask(%o) { return %o.greet(); }"
    "new ScriptObject(Asked) { class = $kind; }; echo(ask(Asked), ask(Asked));"
    "eval(\"function \" @ $kind @ \"::greet(%this) { return \\\"child\\\" @ Parent::greet(%this); }\");"
    "echo(ask(Asked), ask(Asked)); Asked.delete();",
    "parentparent\nchildparentchildparent\n"},
   {"MethodSiteBetweenNativeAndScript",
    "$run++; $kind = \"Naming\" @ $run;"
    "function ask(%o) { return %o.getName(); }"
    "new ScriptObject(Asked) { class = $kind; }; echo(ask(Asked));"
    "eval(\"function \" @ $kind @ \"::getName(%this) { return \\\"named \\\" @ Parent::getName(%this); }\");"
    "echo(ask(Asked)); Asked.delete();",
    "Asked\nnamed Asked\n"},
   {"MethodOnAnIdPassedAsANumber",
    "new ScriptObject(Counted); function ScriptObject::who(%this, %n) { return %this.getName() @ %n; }"
    "function ask(%o) { %id = %o.getId() * 1; return %id.who(%id - %id) @ isObject(%id); }"
    "echo(ask(Counted), ask(Counted)); Counted.delete();",
    "Counted01Counted01\n"},
   {"ObjectsMadeAndDeletedInTurn",
    "function touch(%o) { %o.v = %o.v + 1; return %o.v; }"
    "for ($r = 0; $r < 3; $r++) { $x = new ScriptObject(); echo(touch($x), touch($x)); $x.delete(); }",
    "12\n12\n12\n"},
   // One local names, in turn, objects by name, by integer and by float id, one of them by a
   // name too long to be kept in line; then the names are swapped and one object is made anew.
   {"LocalNamingObjectsByEveryKindOfValue",
    "function each(%one, %two) { %r = \"\";"
    " for (%k = 0; %k < 6; %k++) {"
    "  %name = %k < 3 ? %one : %two; %m = %k % 3;"
    "  if (%m == 0) %o = %name; else if (%m == 1) %o = %name.getId() | 0; else %o = %name.getId() * 1;"
    "  %o.v = %o.v + 10; %r = %r @ %o.v @ \" \"; }"
    " return %r; }"
    "new ScriptObject(SiteOne) { v = 1; }; new ScriptObject(SiteTwoWithALongName) { v = 2; };"
    "echo(each(SiteOne, SiteTwoWithALongName));"
    "SiteOne.setName(SiteSwap); SiteTwoWithALongName.setName(SiteOne); SiteSwap.setName(SiteTwoWithALongName);"
    "echo(each(SiteOne, SiteTwoWithALongName));"
    "$gone = SiteOne.getId(); SiteOne.delete(); new ScriptObject(SiteOne) { v = 5; };"
    "echo(each(SiteOne, SiteTwoWithALongName), \"[\" @ $gone.v @ \"]\");"
    "SiteOne.delete(); SiteTwoWithALongName.delete();",
    "11 21 31 12 22 32 \n42 52 62 41 51 61 \n15 25 35 71 81 91 []\n"},
   {"SameTextNamesAnotherObjectAfterRenameAndDelete",
    "function readV(%n) { return %n.v; } function bumpV(%n) { %n.v = %n.v + 1; }"
    "new ScriptObject(Renamed) { v = 1; }; new ScriptObject(Other) { v = 2; };"
    "echo(readV(Renamed), readV(\"Renamed\")); Renamed.setName(Gone); Other.setName(Renamed);"
    "echo(readV(Renamed), readV(Gone)); Renamed.delete(); bumpV(Renamed); echo(\"[\" @ readV(Renamed) @ \"]\");"
    "new ScriptObject(Renamed) { v = 7; }; bumpV(Renamed); echo(readV(Renamed)); Gone.delete(); Renamed.delete();",
    "11\n21\n[]\n8\n"},
   // The field's entry is found by the first read (the field is set by other code, so that no
   // site of this code saw it missing) and goes when the field is emptied through the same
   // sites; the next field made may take its storage. A function without a return gives the
   // text its last statement left.
   {"FieldEntryGoneBetweenRunsOfOneSite",
    "function put(%o, %v) { %o.f = %v; } function get(%o) { return %o.f; }"
    "new ScriptObject(Kept); eval(\"Kept.f = \\\"first\\\";\"); echo(get(Kept), \" \", put(Kept, \"second\"), get(Kept));"
    "put(Kept, \"\"); Kept.g = \"other\"; echo(\"[\" @ get(Kept) @ \"]\", Kept.getDynamicFieldCount());"
    "put(Kept, \"third\"); echo(get(Kept), Kept.g, Kept.getDynamicFieldCount()); Kept.delete();",
    "first secondsecond\n[]1\nthirdother2\n"},
   {"FieldOfALocalObjectWrittenFromALocalAcrossADelete",
    "function fill(%name) { %r = \"\"; for (%i = 0; %i < 4; %i++) { %o = %name; %o.n = %i; %r = %r @ %name.n;"
    " if (%i == 1) { %o.delete(); new ScriptObject(%name); } } return %r @ \"|\" @ %name.n; }"
    "new ScriptObject(Filled); echo(fill(Filled)); Filled.delete();",
    "0123|3\n"},
   {"OneFieldSiteDeclaredAndDynamic",
    "function get(%o) { return %o.class; }"
    "new ScriptObject(Declared) { class = Kind; }; new SimSet(Dynamic); Dynamic.class = \"dyn\";"
    "echo(get(Declared), get(Dynamic), get(Declared), get(Dynamic));",
    "KinddynKinddyn\n"},
   {"FieldEmptiedAndSetAgain",
    "function put(%o, %v) { %o.f = %v; return \"[\" @ %o.f @ \"]\" @ %o.getDynamicFieldCount(); }"
    "new ScriptObject(Holder);"
    "echo(put(Holder, 1), put(Holder, \"\"), put(Holder, 2), put(Holder, \"a text longer than its first buffer\"),"
    " put(Holder, 3.5));",
    "[1]1[]0[2]1[a text longer than its first buffer]1[3.5]1\n"},
   // Floats stored in a field at one code position, through objects that take turns, -0 and
   // an integer past 32-bit float precision, a fraction, and a new object after a delete.
   {"FloatsStoredInAFieldAtOnePosition",
    "function store(%o, %x) { %o.f = %x * 1; return %o.f; }"
    "function floats() { %a = new ScriptObject(); %b = new ScriptObject(); %r = \"\";"
    " for (%k = 0; %k < 6; %k++) { if (%k % 2) %o = %a; else %o = %b; %r = %r @ store(%o, %k * 0.5 - 1) @ \",\"; }"
    " %r = %r @ %a.f @ \",\" @ %b.f @ \"|\" @ store(%a, 0 * -1) @ \",\" @ store(%a, 16777217) @ \",\" @ store(%a, 1 / 3);"
    " %a.delete(); %c = new ScriptObject(); %r = %r @ \"|\" @ store(%c, 2.5) @ \",\" @ %c.f; %b.delete(); %c.delete();"
    " return %r; }"
    "echo(floats());",
    "-1,-0.5,0,0.5,1,1.5,1.5,1|-0,1.67772e+07,0.333333|2.5,2.5\n"},
   // A field read as a number at one code position after every kind of write between the
   // reads: a number stored by script, a text, a text with leading zeros, a write by method
   // and by other code, a longer text that moves the value, the field emptied and set again
   // (its storage taken by another field), a negative number and one past eight digits.
   {"FieldReadAsANumberAfterEveryKindOfWrite",
    "function num(%o) { return %o.f + 1; }"
    "function writes() { %o = new ScriptObject(); %r = \"\";"
    " %o.f = 5; %r = %r @ num(%o) @ \",\"; %r = %r @ num(%o) @ \",\";"
    " %o.f = \"3x\"; %r = %r @ num(%o) @ \",\"; %o.f = \"007\"; %r = %r @ num(%o) @ \",\";"
    " %o.f = 6; %r = %r @ num(%o) @ \",\"; %o.setFieldValue(f, \"12\"); %r = %r @ num(%o) @ \",\";"
    " %o.f = 7; %r = %r @ num(%o) @ \",\"; eval(%o @ \".f = 40;\"); %r = %r @ num(%o) @ \",\";"
    " %o.f = 8; %r = %r @ num(%o) @ \",\"; %o.f = \"20 and a text longer than its buffer\";"
    " %r = %r @ num(%o) @ \",\"; %o.f = 9; %r = %r @ num(%o) @ \",\"; %o.f = \"\"; %o.g = 30;"
    " %r = %r @ num(%o) @ \",\"; %o.f = 50; %r = %r @ num(%o) @ \",\" @ %o.g + 1 @ \",\";"
    " %o.f = -5; %r = %r @ num(%o) @ \",\"; %o.f = 123456789; %r = %r @ num(%o) @ \",\";"
    " %o.f = 123456789 | 0; %r = %r @ num(%o); %o.delete(); return %r; }"
    "echo(writes());",
    "6,6,4,8,7,13,8,41,9,21,10,1,51,31,-4,1.23457e+08,1.23457e+08\n"},
   {"PathAfterItsObjectMovedOut",
    "function v(%p) { return \"[\" @ %p.v @ \"]\"; }"
    "new SimGroup(Outer) { new ScriptObject(Inner) { v = 1; }; }; new SimGroup(Other);"
    "echo(v(\"Outer/Inner\"), v(\"Outer/Inner\")); Other.add(Inner); echo(v(\"Outer/Inner\"), v(\"Other/Inner\"));",
    "[1][1]\n[][1]\n"},
};

class ObjectBoundaryTest : public SimTest
{
};

class ObjectBoundarySuite : public ObjectBoundaryTest, public ::testing::WithParamInterface<BoundaryCase>
{
};
} // namespace

TEST_P(ObjectBoundarySuite, DirectAndCompiledFileGiveTheSameOutput)
{
   const BoundaryCase& c = GetParam();
   EXPECT_EQ(run(c.script), c.expected) << "direct run";
   sOut.clear();
   const std::string dso = at("objects.cs.dso");
   ASSERT_TRUE(runThroughCompiledFile(c.script, dso.c_str(), StringTable->insert("objects.cs")));
   EXPECT_EQ(sOut, c.expected) << "compiled file";
}

// The same for the routes through objects: a value stored in a field and read back, passed to
// a method that stores and returns it, returned by a method, read through an id computed as a
// number, and stored by a function into the field of the object it was passed.
TEST_F(ObjectBoundaryTest, AValueReadsTheSameOnEveryRouteThroughObjects)
{
   const char* const values[] = {"0",   "-0",       "0 - 1",       "7 / 2",  "999999 + 1", "1000000 - 1",
                                 "-999999", "16777216 + 1", "\"x\"", "\"\"",   "\"-0\"",     "%in",
                                 "-%in", "%fl",      "%neg",        "%big"};
   std::string script = "function ScriptObject::keep(%this, %x) { %this.f = %x; return %this.f; }"
                        "function ScriptObject::give(%this) { return %this.f; }"
                        "function viaField(%o, %x) { %o.g = %x; return %o.g; }";
   for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); i++)
   {
      const std::string e = std::string("(") + values[i] + ")";
      script += "function probe" + std::to_string(i) +
                "() { %fl = 2.5 * 2; %in = 7 | 0; %big = 16777217 | 0; %neg = -8 | 0;"
                " %o = new ScriptObject(); %o.f = " + e + "; %idf = %o.getId() * 1;"
                " echo(\"[\" @ " + e + " @ \"]#[\" @ %o.f @ \"]#[\" @ %o.give() @ \"]#[\" @ %idf.give() @ \"]#[\""
                " @ %idf.f @ \"]#[\" @ %o.keep(" + e + ") @ \"]#[\" @ viaField(%o, " + e + ") @ \"]#[\" @ %o.g"
                " @ \"]#[\" @ viaField(%idf, %o.f) @ \"]/\" @ (" + e + " @ \"\") + 0 @ \"#\" @ %o.f + 0 @ \"#\""
                " @ %idf.f + 0 @ \"#\" @ %o.keep(" + e + ") + 0 @ \"#\" @ %o.give() + 0 @ \"/\" @ strlen(" + e + ")"
                " @ \"#\" @ strlen(%o.f) @ \"#\" @ strlen(%o.give()) @ \"#\" @ strlen(%idf.g)"
                " @ \"/\" @ (%o.f $= " + e + ") @ \"#\" @ (%o.give() $= %idf.f) @ \"#\" @ (%o.g $= %o.f));"
                " %o.delete(); }"
                " probe" + std::to_string(i) + "();";
   }
   expectRoutesAgree(run(script), values, "direct run");
   sOut.clear();
   const std::string dso = at("routes.cs.dso");
   ASSERT_TRUE(runThroughCompiledFile(script, dso.c_str(), StringTable->insert("routes.cs")));
   expectRoutesAgree(sOut, values, "compiled file");
}

INSTANTIATE_TEST_SUITE_P(Interpreter, ObjectBoundarySuite, ::testing::ValuesIn(kObjectCases), boundaryCaseName);
