// The boundaries that game code crosses most, where the interpreter keeps values in forms of
// its own: floats whose text does not read back as the same number, passed to and returned
// from calls and stored in fields and array variables; numbers kept beside a text that a string
// operation then changes; array variables keyed by texts, by numbers and by several indices;
// calls by name; fields and methods of objects that go, or that a set walk adds and removes.
// Each case runs compiled in memory and through a compiled file, and both must echo the same.
#include "boundaryCase.h"
#include "compiledRun.h"
#include "interpreterTestFixture.h"
#include "simTestFixture.h"
#include "console/numberCallback.h"
#include "console/stringStack.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
const BoundaryCase kCases[] = {
   // A function whose code sets no text returns "", as text and as a number, whatever text was
   // current when its call was made: a run of digits longer than a variable keeps in line was
   // read back as a number past the variable's storage. Called with no argument, with a
   // local's number, from a native by name, stored in a local and in a global.
   {"ACallThatSetsNoTextReturnsNothingOfTheTextBeforeIt",
    "function setsNoText(%n) { %z = %n + 1; }"
    "%a = \"12345678901234567890123\"; %x = setsNoText(); echo(\"[\" @ %x @ \"]\", %x + 1, strlen(%x));"
    "%k = 4; %a = \"98765432109876543210987\"; %y = setsNoText(%k); echo(\"[\" @ %y @ \"]\", %y + 1);"
    "$a = \"55555555555555555555555\"; $g = setsNoText(); echo(\"[\" @ $g @ \"]\", $g + 1);"
    "%a = \"44444444444444444444444\"; %c = call(\"setsNoText\", 2); echo(\"[\" @ %c @ \"]\", %c * 2);",
    "[]10\n[]1\n[]1\n[]0\n"},
   // A float crosses a call as its "%g" text and a variable keeps it as an F32: 1234567.891
   // passes as 1.23457e+06, which reads back as 1234570; 2/3 times 1.5 is 1 in an F32.
   {"FloatsThatDoNotReadBackExactlyCrossEachBoundaryAsTheirText",
    "function pass(%x) { return %x; } function twice(%x) { return pass(pass(%x)); }"
    "%f = 0.1 + 0.2; echo(%f, \" \", pass(%f), \" \", pass(0.1 + 0.2), \" \", pass(1 / 3), \" \", pass(2 / 3) * 3, \" \","
    " twice(1 / 7));"
    "$fa[1] = 2 / 3; $fa[2] = $fa[1] * 1.5; $fa[\"x\"] = 0.1 * 3;"
    "echo($fa[1], \" \", $fa[2], \" \", $fa[1] + $fa[2], \" \", $fa[x], \" \", $fax + 0);"
    "%big = 1234567.891; echo(%big, \" \", pass(%big), \" \", pass(%big) + 0.5, \" \", pass(1234567.891 * 2), \" \","
    " pass(%big * 1) - 1234567);"
    "%a[1] = 1 / 3; %a[1] = %a[1] * 3; echo(%a[1], \" \", %a1 - 1);",
    "0.3 0.3 0.3 0.333333 2 0.142857\n0.666667 1 1.66667 0.3 0.3\n1.23457e+06 1.23457e+06 1.23457e+06 2.46914e+06 3\n"
    "1 0\n"},
   // A number known beside its text (a call's result, an integer, a float) is the text's own
   // no more once a join, a native or a word list makes a new text of it.
   {"NumbersBesideTheirTextGoWhenAStringOperationChangesIt",
    "function id(%x) { return %x; }"
    "%n = 12; %t = %n @ \"5\"; %m = id(7); %m = %m @ \"\"; %k = 3; %k = strreplace(%k, \"3\", \"40\");"
    "echo(%t + 1, \" \", %m + 1, \" \", %k * 2);"
    "%f = 0.5; %g = %f @ \"1\"; %v = id(41); %v = getSubStr(%v, 1, 1); %p = id(2); %p = %p SPC 3;"
    "echo(%g + 0, \" \", %v + 1, \" \", %p + 0, \" \", getWord(%p, 1));"
    "$gn[1] = 9; $gn[1] = $gn[1] @ \"9\"; %q = id(5) @ id(6); %r = id(-3); %r = %r @ 1;"
    "echo($gn[1] + 1, \" \", %q + 1, \" \", %r - 1, \" \", id(\"4\" @ 2) + 1);",
    "126 8 80\n0.51 2 2 3\n100 57 -32 43\n"},
   // An element is the variable of its joined name, found without regard to case: the keys
   // "1" and "01" name two variables, the number 01 the first; two and three indices join
   // with "_", as does an index that holds one itself.
   {"ArrayVariablesByCaseByNumbersAndBySeveralIndices",
    "$ak[\"Sword\"] = 1; $ak[\"sword\"] = $ak[\"sword\"] + 1; %w = \"SWORD\"; $ak[%w] += 3;"
    "echo($ak[\"SWORD\"], \" \", $akSword, \" \", $ak[%w]);"
    "$an[1] = \"one\"; $an[\"01\"] = \"zero-one\"; %s = \"01\"; %i = 1;"
    "echo($an[1], \" \", $an[\"01\"], \" \", $an[01], \" \", $an1, \" \", $an01, \" \", $an[%s], \" \", $an[%i], \" \","
    " $an[%s + 0]);"
    "$inv[2, \"Ammo\"] = 5; $inv[2, \"ammo\"]++; $inv[1 + 1, \"AMMO\"] += 1; $inv[2, 3, 4] = \"x\";"
    "echo($inv[2, \"Ammo\"], \" \", $inv2_ammo, \" \", $inv2_3_4, \" \", $inv[1 + 1, 3, \"4\"], \" \", $inv[2, 3 @ \"_\" @ 4]);"
    "function loc(%p, %n) { %h[%p, %n] = %p * 10 + %n; %h[%p, %n, %n] = \"t\";"
    " return %h[%p, %n] @ %h[%p, %n, %n] @ %h[%p @ \"_\" @ %n] @ %h[%p, %n @ \"_\" @ %n]; }"
    "echo(loc(3, 4), \" \", loc(\"a\", \"B\"));",
    "5 5 5\none zero-one one one zero-one zero-one one one\n7 7 x x x\n34t34t 0t0t\n"},
   // An element is the variable of its joined name on every path that finds variables by name:
   // getVariable, eval, the plain name in code, deleteVariables. One site that
   // meets keys differing only in case finds one variable, "1" and "01" two, whichever comes
   // first; a key holding "_" or a space joins as it stands, so ("a", "b_c") and ("a_b", "c")
   // name one variable; an index worked out as a remainder or as a float that prints as no
   // integer names the element of its text; a deleted element is missing at the sites that
   // found it before.
   {"ElementsAreTheVariablesOfTheirJoinedNamesOnEveryPath",
    "function bump(%a, %b) { $held[%a, %b] = $held[%a, %b] + 1; return $held[%a, %b]; }"
    "function count(%k) { $seen[%k]++; %l[%k] = $seen[%k]; return %l[%k]; }"
    "function paths() { for (%r = 0; %r < 2; %r++) {"
    " bump(\"Ada\", \"Sword\"); bump(\"ADA\", \"sword\"); %n = bump(\"a\", \"b_c\"); %m = bump(\"a_b\", \"c\");"
    " %long = \"a key longer than a short text\"; bump(%long, 2); bump(%long, 1 + 1);"
    " echo($heldAda_Sword, \" \", getVariable(\"$HELDada_SWORD\"), \" \", %n, \" \", %m, \" \", $held[\"a\", \"b\", \"c\"], \" \","
    " $held[\"A KEY LONGER THAN A SHORT TEXT_2\"]);"
    " $held[1, \"x y\"] = \"set\" @ %r; eval(\"$held[1, \\\"X Y\\\"] = $held[1, \\\"x y\\\"] @ \\\"+\\\";\");"
    " %s = \"x y\"; %neg = -7; $held[%neg % 3, %neg % 0] = \"m\" @ %r; $held[%neg * 0.5, %neg - 0.5] = \"f\";"
    " echo(getVariable(\"$held1_x Y\"), \" \", $held[1, %s], \" \", $held[\"1_X Y\"], \" \", $held1_x_y, \"|\","
    " $held[\"-1_0\"], \" \", $held[\"-3.5\", -7.5]);"
    " for (%i = 0; %i < 6; %i++) { %k = %i % 3 == 0 ? \"Key\" : (%i % 3 == 1 ? \"KEY\" : (%i % 2 ? \"01\" : 1)); count(%k); }"
    " echo($seenkey, \" \", $seen1, \" \", $seen01, \" \", $seen[\"01\"], \" \", $seen[01], \" \", count(\"01\"));"
    " deleteVariables(\"$held*\"); deleteVariables(\"$seen*\"); echo(\"[\" @ $held[\"Ada\", \"Sword\"] @ $seen[\"key\"] @ \"]\"); } }"
    "paths();",
    "2 2 1 2 2 2\nset0+ set0+ set0+ |m0 f\n4 1 1 1 1 2\n[]\n2 2 1 2 2 2\nset1+ set1+ set1+ |m1 f\n4 1 1 1 1 2\n[]\n"},
   // Elements by a local holding an integer, at one site for three arrays whose names differ
   // in case from their uses, more of them than the interpreter keeps at hand: each is the
   // variable of its joined name, and one deleted between two runs of the sites is missing
   // there and made again.
   {"ElementsByIntegerLocalsAreTheirJoinedNamesAfterDeletion",
    "function ci(%n) { for (%i = 0; %i < %n; %i++) { $ciA[%i] = $ciA[%i] + 1; $CIB[%i] = $cia[%i] @ \"b\";"
    " $ciC[%i] = $cib[%i] @ \"c\"; } }"
    "function runCi() { for (%r = 0; %r < 2; %r++) { ci(600); echo($ciA0, \" \", $CIA599, \" \", $cib[599], \" \","
    " getVariable(\"$CIC300\"), \" \", $cia[600]); deleteVariables(\"$cia*\"); } }"
    "runCi();",
    "1 1 1b 1bc \n1 1 1b 1bc \n"},
   // A float local that prints as an integer (a counter worked out by float arithmetic, one
   // more than it, two of them as two indices) names the element of its integer's text
   // through the integer cache, also after a deletion; minus zero is not zero.
   {"ElementsByFloatLocalsThatPrintAsIntegersAfterDeletion",
    "function fl() { %h = 0.5; for (%r = 0; %r < 2; %r++) { for (%i = 0; %i < 300; %i++) { %c = %i * 2 + 1;"
    " $fl[%c] = $fl[%c] + 1; $fl[%c + 1] = %c; $fg[%i, %c - 1] = $fg[%i, %c - 1] + 1; } %z = -%h * 0;"
    " $fl[%z] = \"negzero\"; echo($fl1, \" \", $fl599, \" \", $FL[600], \" \", $fl[\"-0\"], \" \", $fl0, \".\");"
    " echo($fg299_598, \" \", $FG[\"0_0\"], \" \", $fg[1, 3], \".\"); deleteVariables(\"$fl*\"); deleteVariables(\"$fg*\"); } }"
    "fl();",
    "1 1 599 negzero .\n1 1 .\n1 1 599 negzero .\n1 1 .\n"},
   // An index worked out as a number names the element its text names: a float that prints
   // as an integer, a negative one, one that does not, one past 10^6 ("%g" text), an integer
   // past it, whatever the base's case; "1" is not "01"; an element deleted between two runs
   // of a site is missing there and made again; a long base, a local array and a number as
   // the last of two indices join the same way.
   {"ArrayIndicesWorkedOutAsNumbers",
    "function fill(%n) { for (%i = 0; %i < %n; %i++) { $ni[%i + 1] = \"v\" @ %i + 1; $NI[%i - 2] = %i; } }"
    "function idx() { fill(3); echo($ni1, \" \", $ni3, \" \", $ni[0 + 1], \" \", $ni[\"01\"], \" \", $ni[\"-2\"], \" \", $ni[0 - 1]);"
    " %h = 0.5; $ni[%h + 1] = \"half\"; $ni[%h * 4000000] = \"big\"; $ni[%h | 2000000] = \"int\";"
    " echo($ni[\"1.5\"], \" \", $ni[\"2e+06\"], \" \", $ni2000000, \" \", $ni[2 * 1000000], \" \", $ni[1 + 1999999 | 0]);"
    " for (%r = 0; %r < 2; %r++) { echo(\"[\" @ $nd[%r * 2 + 1] @ \"]\"); $nd[%r * 2 + 1] = %r; $nd[%r * 2 + 1 | 0] += 10;"
    " echo($nd[%r * 2 + 1] @ \",\" @ $nd[%r * 2 + 1 | 0]); deleteVariables(\"$nd*\"); }"
    " $aVeryLongArrayBaseName[%h + 2.5] = \"long\"; %la[%h + 0.5] = \"local\"; $inv[2, %h + 3.5] = \"two\";"
    " echo($aVeryLongArrayBaseName3, \" \", %la1, \" \", $inv2_4, \" \", $inv[1 + 1, 4 | 0]); }"
    "idx();",
    "v1 v3 v1  0 1\nhalf big int big int\n[]\n10,10\n[]\n11,11\nlong local two two\n"},
   // A text stored into an element from another variable, or from a number, reads as that
   // text reads: a float's "%g" text with and without an exponent, minus zero, a text with
   // an exponent whose integer is its first digit, one changed by a join after the copy.
   {"ElementsGivenTextsOfNumbersReadAsThoseTexts",
    "function copyNumbers() { $e[1] = 2.5; $e[2] = $e[1]; $e[2] = $e[2] @ \"1\"; $e[3] = \"1e3\"; %x = $e[3] + 0;"
    " $e[4] = $e[3]; %h = 0.5; $e[5] = %h * 3; $e[6] = %h / 3 * 0.00001; $e[7] = %h * -1; $e[8] = %h * 0; $e[9] = $e[7];"
    " $e[10] = %h * 2469134; $e[11] = 0 - %x;"
    " echo($e[2] + 0, \" \", $e[4] + 1, \" \", $e[4] | 0, \" \", $e[5] | 0, \" \", $e[5] * 2, \" \", $e[6], \" \","
    " $e[6] * 1000000, \" \", $e[6] | 0, \" \", $e[9]); echo($e[9] | 0, \" \", $e[9] * 4, \" \", $e[8], \" \", $e[10], \" \","
    " $e[10] | 0, \" \", $e[11] | 0, \" \", $e[11] - 1); $e[12] = $e[6]; $e[13] = $e[11];"
    " echo($e[12] | 0, \" \", $e[12] * 2, \" \", $e[13] | 0, \" \", $e[13] @ \"5\", \" \", ($e[13] @ \"5\") + 1); }"
    "copyNumbers();",
    "2.51 1001 1 1 3 1.66667e-06 1.66667 0 -0.5\n0 -2 0 1.23457e+06 1234567 -1000 -1001\n"
    "1 3.33334e-06 -1000 -10005 -10004\n"},
   // A local's value copied into another local is its text, whatever it holds: a whole
   // number, a negative one, a float, one past 10^6 as a float and as an integer, a text
   // of digits.
   {"LocalsCopiedIntoLocalsKeepTheirText",
    "function copies() { %n = 7; %m = 0 - 3; %f = 2.5; %g = 2000000 * 1.5; %b = 3000000 | 0; %t = \"007\";"
    " %a = %n; %c = %m; %d = %f; %e = %g; %h = %b; %s = %t;"
    " echo(%a, \" \", %c, \" \", %d, \" \", %e, \" \", %h, \" \", %s, \" \", %s + 1, \" \", %e + 1, \" \", %a @ \"x\"); }"
    "copies();",
    "7 -3 2.5 3e+06 3000000 007 8 3e+06 7x\n"},
   // A variable stored into an element by a local's value gives it the variable's text, run
   // after run: an element's short, empty, long and missing texts and texts of numbers, a
   // local's integer, negative integer, float and text, into elements that held other kinds
   // before and that are deleted between runs; the text index "01" is not "1"; a function
   // whose last statement is such a store returns the stored text.
   {"StoresInElementsByLocalsGiveThemTheTextsTheyCopy",
    "function fillSources() { $cpS[0] = \"MarkA\"; $cpS[1] = \"\"; $cpS[2] = \"a text well past fifteen bytes\";"
    " $cpS[3] = 0.5 * 5; $cpS[4] = 0 - 12; $cpS[5] = \"1e3\"; }"
    "function lastCopy(%i, %j) { $cpL[%i] = $cpS[%j]; } function lastStore(%i, %v) { $cpL[%i] = %v; }"
    "function copyRound(%r) { for (%k = 0; %k < 7; %k++) { %j = (%k + %r) % 7; $cpD[%k] = $cpS[%j]; }"
    " %n = 0 - 7; %f = 0.5 * 5; %w = %f * 2; %e = %f * 1000000; %s = \"Quarry\"; %z = \"\"; %i = 0;"
    " $cpV[%i] = %n; %i++; $cpV[%i] = %f; %i++; $cpV[%i] = %w; %i++; $cpV[%i] = %e; %i++; $cpV[%i] = %s; %i++;"
    " $cpV[%i] = %z; %key = \"01\"; $cpK[%key] = $cpS[%r % 6]; %key = \"1\"; $cpK[%key] = %s;"
    " echo($cpD0, \"|\", $cpD1, \"|\", $cpD2, \"|\", $cpD3, \"|\", $cpD4, \"|\", $cpD5, \"|\", $cpD6, \"|\", $cpD[%r] + 1,"
    " \" \", $cpD[6 - %r] | 0);"
    " echo($cpV0 - 1, \" \", $cpV1 * 2, \" \", $cpV2 | 0, \" \", $cpV3, \" \", $cpV3 + 1, \" \", $cpV[4], \" [\", $cpV5, \"] \","
    " $cpK01, \" \", $cpK1); echo($cpV0 @ \"x\", \" \", $cpV1 @ \"x\", \" \", $cpV2 @ \"x\", \" \", $cpV3 @ \"x\");"
    " echo(\"[\", lastCopy(%r, 2), \"][\", lastCopy(%r, %r + 3), \"][\", lastStore(%r, %f), \"][\", lastStore(%r, %n), \"] \","
    " $cpL[%r] - 1); }"
    "function copyRounds() { fillSources(); for (%r = 0; %r < 3; %r++) { copyRound(%r);"
    " if (%r == 1) { deleteVariables(\"$cpD*\"); deleteVariables(\"$cpV*\"); } } }"
    "copyRounds();",
    "MarkA||a text well past fifteen bytes|2.5|-12|1e3||1 0\n"
    "-8 5 5 2.5e+06 2.5e+06 Quarry [] MarkA Quarry\n-7x 2.5x 5x 2.5e+06x\n"
    "[a text well past fifteen bytes][2.5][2.5][-7] -8\n"
    "|a text well past fifteen bytes|2.5|-12|1e3||MarkA|1 0\n-8 5 5 2.5e+06 2.5e+06 Quarry []  Quarry\n"
    "-7x 2.5x 5x 2.5e+06x\n[a text well past fifteen bytes][-12][2.5][-7] -8\n"
    "a text well past fifteen bytes|2.5|-12|1e3||MarkA||-11 0\n"
    "-8 5 5 2.5e+06 2.5e+06 Quarry [] a text well past fifteen bytes Quarry\n-7x 2.5x 5x 2.5e+06x\n"
    "[a text well past fifteen bytes][1e3][2.5][-7] -8\n"},
   // Elements copied from elements over three runs (the later ones find both at once): a text
   // whose numbers a read worked out, an integer's and a float's texts, a text that reads as
   // another number, one whose numbers no read has worked out yet, and an element copied onto
   // itself; each copy read as text, as numbers and by its joined name in another case.
   {"ElementsCopiedFromElementsKeepTheirTextsAndNumbers",
    "function copyElementRuns() { $cnS[0] = \"1e3\"; %x = $cnS[0] + 1; $cnS[1] = 0 - 12; $cnS[2] = 0.5 * 5;"
    " $cnS[3] = \"007\"; %y = $cnS[3] * 2; $cnS[4] = \"2e1\"; for (%r = 0; %r < 3; %r++) {"
    " for (%k = 0; %k < 5; %k++) $cnD[%k] = $cnS[%k]; %k = 1; $cnS[%k] = $cnS[%k];"
    " echo($cnD0, \" \", $cnD0 + 1, \" \", $cnD1, \" \", $cnD1 * 2, \" \", $cnD1 | 0, \" \", $cnD2 + 0.25, \" \","
    " $cnD3, \" \", $cnD3 + 1, \" \", getVariable(\"$CND3\"), \" \", $cnS1 - 1);"
    " echo($cnD4 + 1, \" \", $cnD4, \" \", $cnD4 | 0); } echo(%x + %y); }"
    "copyElementRuns();",
    "1e3 1001 -12 -24 -12 2.75 007 8 007 -13\n21 2e1 2\n1e3 1001 -12 -24 -12 2.75 007 8 007 -13\n21 2e1 2\n"
    "1e3 1001 -12 -24 -12 2.75 007 8 007 -13\n21 2e1 2\n1015\n"},
   // A call by name reaches the function as it is defined when it is made: redefined, named
   // in another case, overridden by a package and uncovered again.
   {"ACallByNameFindsTheFunctionAsItIsDefinedNow",
    "function cb(%x) { return \"first\" @ %x; } echo(call(\"cb\", 1));"
    "eval(\"function cb(%x) { return \\\"second\\\" @ %x; }\"); echo(call(\"cb\", 2)); %name = \"CB\"; echo(call(%name, 3));"
    "package CbPackage { function cb(%x) { return \"pkg\" @ %x; } }; activatePackage(CbPackage); echo(call(\"cb\", 4));"
    "deactivatePackage(CbPackage); echo(call(\"cb\", 5));",
    "first1\nsecond2\nsecond3\npkg4\nsecond5\n"},
   // Calls by name in a loop, the name a constant or a local that changes from call to call,
   // with number arguments, none, a negative one and a float: each reaches the function its
   // name names then, a redefined one at once; a name of no function gives "".
   {"CallsByNameInALoopFollowTheNameEachTime",
    "function nA(%x, %y) { return \"a\" @ %x @ %y; } function nB(%x) { return \"b\" @ %x; } function nC() { return \"c\"; }"
    "function loop() { for (%i = 0; %i < 4; %i++) { %f = %i % 2 ? \"nB\" : \"NA\"; %r = %r @ call(%f, %i, 7) @ call(\"nB\", %i)"
    " @ call(\"nC\") @ call(\"nA\", %i - 5, 0.5) @ \",\"; if (%i == 1) eval(\"function nB(%x) { return \\\"B\\\" @ %x; }\"); }"
    " %n = 12; echo(%r, \"[\", call(\"nD\", 1), call(%n, 1), \"]\"); }"
    "loop();",
    "a07b0ca-50.5,b1b1ca-40.5,a27B2ca-30.5,B3B3ca-20.5,[]\n"},
   // A site of call(name, ...) that knows its constant name again follows call itself when a
   // package's script function takes its name, and the function it named once that is gone.
   {"ACallSiteByNameFollowsCallOverridden",
    "function nE(%x) { return \"e\" @ %x; }"
    "package CallPkg { function call(%n, %x) { return \"mine\" @ %n @ %x; } };"
    "function loopCall() { for (%i = 0; %i < 4; %i++) { %r = %r @ call(\"nE\", %i) @ \",\";"
    " if (%i == 1) activatePackage(CallPkg); if (%i == 2) deactivatePackage(CallPkg); } echo(%r); }"
    "loopCall();",
    "e0,e1,minenE2,e3,\n"},
};

class GameCodeSuite : public InterpreterTest, public ::testing::WithParamInterface<BoundaryCase>
{
};

// Cases with objects, whose code runs in functions: text without a file runs in no frame.
const BoundaryCase kObjectCases[] = {
   // A field site that held an object keeps nothing of it once it is deleted: the id's text
   // names no object, not even one that takes that text as its name.
   {"AFieldSiteMissesAnObjectDeletedBetweenItsRuns",
    "function readN(%o) { return \"[\" @ %o.n @ \"]\"; } function bumpN(%o) { %o.n = %o.n + 1; }"
    "function sites() { %a = new ScriptObject() { n = 1; }; %id = %a.getId(); bumpN(%id); echo(readN(%id));"
    " %a.delete(); %b = new ScriptObject() { n = 7; }; bumpN(%id); echo(readN(%id), readN(%b), isObject(%id));"
    " %b.setName(%id); echo(readN(%id), readN(%b)); %b.delete(); }"
    "sites();",
    "[2]\n[][7]0\n[][7]\n"},
   // A field read into a local as a statement, its text a decimal integer read once and
   // taken as that integer at the next reads, follows every later write: a text of the same
   // length that is no such integer ("07"), a word, a number, a float, a write through
   // setFieldValue and through the name in another case, the field removed and set again;
   // the same site over another object's field of that name, a deleted object's id, and a new
   // object whose field takes the deleted one's storage. Its text and number read as before.
   {"AFieldReadIntoALocalFollowsEveryWrite",
    "function intoLocal(%o) { %v = 0; %v = %o.count; return %v @ \"|\" @ (%v + 1); }"
    "function marks() { %o = new ScriptObject() { count = 12; }; echo(intoLocal(%o), \" \", intoLocal(%o), \" \","
    " %o.count, \" \", %o.getFieldValue(\"count\"), \" \", %o.count * 2);"
    " %o.count = \"07\"; %r = intoLocal(%o); %o.count = \"Quarry\"; %r = %r SPC intoLocal(%o);"
    " %o.count = 41; %r = %r SPC intoLocal(%o) SPC intoLocal(%o); %o.count = %o.count * 2.5;"
    " %r = %r SPC intoLocal(%o); echo(%r); %o.setFieldValue(\"count\", \"58\"); %r = intoLocal(%o);"
    " %o.COUNT = \"66\"; %r = %r SPC intoLocal(%o) SPC %o.count; %o.count = \"\"; %r = %r SPC intoLocal(%o);"
    " %o.count = 5; echo(%r SPC intoLocal(%o)); %p = new ScriptObject() { count = 31; };"
    " %r = intoLocal(%p) SPC intoLocal(%o); %id = %o.getId(); %o.delete();"
    " %q = new ScriptObject() { count = \"Quarry7\"; }; echo(%r SPC intoLocal(%id) SPC intoLocal(%q));"
    " %p.delete(); %q.delete(); }"
    "marks();",
    "12|13 12|13 12 12 24\n07|8 Quarry|1 41|42 41|42 102.5|103.5\n58|59 66|67 66 |1 5|6\n31|32 5|6 |1 Quarry7|1\n"},
   // The method a walk calls removes its own object, adds one at the end and deletes itself:
   // the walk by index goes on over the set as it is then.
   {"ASetChangedByTheMethodWalkingIt",
    "function ScriptObject::visit(%this, %set) { if (%this.n == 1) %set.remove(%this);"
    " if (%this.n == 3) %set.add(new ScriptObject() { n = 9; }); if (%this.n == 4) %this.delete(); return %this.n; }"
    "function walk() { new SimSet(WalkSet); for (%i = 1; %i <= 5; %i++) WalkSet.add(new ScriptObject() { n = %i; });"
    " for (%i = 0; %i < WalkSet.getCount(); %i++) %r = %r @ WalkSet.getObject(%i).visit(WalkSet) @ \",\";"
    " echo(%r, WalkSet.getCount()); for (%i = 0; %i < WalkSet.getCount(); %i++) %s = %s @ WalkSet.getObject(%i).n;"
    " echo(%s); }"
    "walk();",
    "1,3,,9,4\n2359\n"},
   // A member that getObject gives straight to a field read or write is that member: written
   // and read back, its id the text the call gives, and after a member goes, the one now at
   // that place.
   {"AMemberFromGetObjectIsTheObjectAtThatPlace",
    "function handed() { new SimSet(HandSet); for (%i = 0; %i < 3; %i++) HandSet.add(new ScriptObject() { n = %i; });"
    " for (%i = 0; %i < 3; %i++) HandSet.getObject(%i).n = HandSet.getObject(%i).n + 10;"
    " HandSet.getObject(1).same = HandSet.getObject(1) $= HandSet.getObject(1).getId();"
    " echo(HandSet.getObject(0).n, \" \", HandSet.getObject(2).n, \" \", HandSet.getObject(1).same);"
    " HandSet.getObject(0).delete(); echo(HandSet.getObject(0).n, \" \", HandSet.getCount()); HandSet.delete(); }"
    "handed();",
    "10 12 1\n11 2\n"},
   // One field read over a walk of a set held as its id, run three times: a member without
   // the field reads "", a field added to one member and removed from another between runs is
   // read as it is then, a member deleted and replaced by a new one is missing and the new
   // one read; an index past the end and an object that is no set give the console's errors.
   {"AFieldReadOverEachMemberOfAWalkedSet",
    "function sumOf(%set) { %r = \"\"; for (%i = 0; %i < %set.getCount(); %i++) %r = %r @ \"[\" @ %set.getObject(%i).n @ \"]\";"
    " return %r; }"
    "function walkFields() { %set = new SimSet(); for (%i = 0; %i < 4; %i++) %set.add(%m[%i] = new ScriptObject() { n = %i * 3; });"
    " %m[2].n = \"\"; echo(sumOf(%set)); %m[2].n = 7; %m[1].n = \"\"; %m[3].extra = 1; echo(sumOf(%set));"
    " %m[0].delete(); %set.add(new ScriptObject() { n = 11; }); echo(sumOf(%set));"
    " echo(\"<\" @ %set.getObject(%set.getCount()).n @ \">\"); %plain = new ScriptObject() { n = 5; };"
    " echo(\"<\" @ %plain.getObject(0).n @ \">\" @ %plain.getCount()); %plain.delete(); %set.delete(); }"
    "walkFields();",
    "[0][3][][9]\n[0][][7][9]\n[][7][9][11]\n<>\n<>\n"},
   // One field site over members of two classes, where the name is a declared field of one
   // and a dynamic field of the other: each member's own field is read and written.
   {"AFieldSiteOverMembersOfTwoClasses",
    "function mixed() { new SimSet(MixSet); MixSet.add(new SimObject() { superClass = \"dynA\"; });"
    " MixSet.add(new ScriptObject() { superClass = \"BaseA\"; }); MixSet.add(new SimObject() { superClass = \"dynB\"; });"
    " MixSet.add(new ScriptObject() { superClass = \"BaseB\"; }); MixSet.add(new SimObject());"
    " for (%r = 0; %r < 2; %r++) for (%i = 0; %i < MixSet.getCount(); %i++) { %o = MixSet.getObject(%i);"
    " %s = %s @ %o.superClass @ \",\"; if (%r == 0) %o.superClass = %o.superClass @ \"1\"; }"
    " echo(%s); while (MixSet.getCount()) MixSet.getObject(0).delete(); MixSet.delete(); }"
    "mixed();",
    "dynA,BaseA,dynB,BaseB,,dynA1,BaseA1,dynB1,BaseB1,1,\n"},
   // The field sites of one method called on each member of a set in turn: a declared field
   // of one class that is a dynamic field of another, a field that some members lack (read
   // as ""), a member whose class has its own method, and a field given to one member between
   // two walks. The fields the method made list as those of an object given the same fields
   // by name in the same order.
   {"FieldSitesInAMethodCalledOnEachMemberOfASet",
    "function SimObject::touch(%this, %d) { %this.superClass = %this.superClass @ \"x\"; %this.w = %this.w + %d;"
    " %this.seen = %this.superClass @ \":\" @ %this.w @ \":\" @ %this.k; }"
    "function TouchB::touch(%this, %d) { %this.w = %this.w - %d; %this.seen = \"B\" @ %this.w @ \":\" @ %this.k; }"
    "function fieldList(%o) { for (%i = 0; %i < %o.getDynamicFieldCount(); %i++) %l = %l @ %o.getDynamicField(%i) @ \";\";"
    " return %l; }"
    "function touchAll() { new SimSet(TouchSet); TouchSet.add(new SimObject() { superClass = \"dynA\"; });"
    " TouchSet.add(new ScriptObject() { superClass = \"BaseA\"; }); TouchSet.add(new ScriptObject() { k = 1; });"
    " TouchSet.add(new ScriptObject() { class = TouchB; }); TouchSet.add(%last = new ScriptObject());"
    " for (%r = 0; %r < 2; %r++) { %s = \"\"; for (%i = 0; %i < TouchSet.getCount(); %i++) {"
    " %m = TouchSet.getObject(%i); %m.touch(0.5); %s = %s @ %m.seen @ \",\"; } echo(%s); %last.k = \"added\"; }"
    " %same = new ScriptObject(); %same.setFieldValue(\"w\", %last.w); %same.setFieldValue(\"seen\", %last.seen);"
    " %same.setFieldValue(\"k\", \"added\"); echo(fieldList(%last) $= fieldList(%same), \" \", %last.getDynamicFieldCount());"
    " %same.delete(); while (TouchSet.getCount()) TouchSet.getObject(0).delete(); TouchSet.delete(); }"
    "touchAll();",
    "dynAx:0.5:,BaseAx:0.5:,x:0.5:1,B-0.5:,x:0.5:,\ndynAxx:1:,BaseAxx:1:,xx:1:1,B-1:,xx:1:added,\n1 3\n"},
   // A method that deletes its own object goes on with the object missing: its field sites
   // read "" and write nothing, the walk goes on over the set as it is then, and a call on
   // the deleted object's id again finds no object.
   {"AMethodDeletingItsObjectFindsItMissingAtItsFieldSites",
    "function ScriptObject::drop(%this, %d) { %this.n = %this.n + %d; if (%this.n > 2) %this.delete();"
    " %this.after = %this.n; return \"[\" @ %this.n @ \"]\"; }"
    "function drops() { new SimSet(DropSet); for (%i = 0; %i < 3; %i++) DropSet.add(new ScriptObject() { n = %i; });"
    " %gone = DropSet.getObject(2); for (%r = 0; %r < 2; %r++) { %s = \"\";"
    " for (%i = 0; %i < DropSet.getCount(); %i++) { %m = DropSet.getObject(%i); %s = %s @ %m.drop(1); } echo(%s); }"
    " echo(\"<\" @ %gone.drop(1) @ \">\", DropSet.getCount(), \" \", DropSet.getObject(0).n, \" \","
    " DropSet.getObject(0).after, \" \", isObject(%gone)); DropSet.getObject(0).delete(); DropSet.delete(); }"
    "drops();",
    "[1][2][]\n[2][]\n<>1 2 2 0\n"},
   // A method called on an object named by its id as a number: found by the id while it
   // lives, missing once deleted (with the console's warning), and never an object whose
   // name is that id's text; a negative number names no id.
   {"MethodsOfObjectsNamedByTheirIdsAsNumbers",
    "function ScriptObject::tag(%this) { return \"<\" @ %this.n @ \">\"; }"
    "function byId() { %a = new ScriptObject() { n = 4; }; %id = %a.getId(); %r = %id.tag() @ %id.tag();"
    " %a.delete(); %b = new ScriptObject() { n = 5; }; %b.setName(%id); %r = %r @ \"[\" @ %id.tag() @ \"]\";"
    " %m = 0 - 1; %r = %r @ \"[\" @ %m.tag() @ \"]\" @ %b.tag(); %b.delete(); echo(%r); }"
    "byId();",
    "<4><4>[][]<5>\n"},
   // A number stored in a field is read back as the text its store makes: an integer past
   // 10^6 as its digits, a float past it, a third and minus zero as "%g" prints them, through
   // echo, a join, natives, an integer read, the field list (in whatever order) and a copy; a store of a text, of
   // "" (which removes the field) and of a longer text replaces it, and a number goes in again.
   {"NumbersStoredInFieldsReadAsTheTextTheirStoreMakes",
    "function nums() { %o = new ScriptObject(FieldNums) { a = 0; b = 0; c = 0; e = 0; g = 5; h = 1; };"
    " %big = 2000000 | 0; %o.a = %big; %f = 2000000 * 1.5; %o.b = %f; %o.c = 1 / 3; %z = -1 * 0; %o.e = %z;"
    " %o.g |= 2000000; %o.h *= 1000000; %o.k = 0.5; %o.k += 0.25; %o.m = -1 * 0;"
    " echo(%o.a, \" \", %o.b, \" \", %o.c, \" \", %o.e, \" \", %o.g, \" \", %o.h, \" \", %o.k, \" \", %o.m);"
    " echo(%o.c @ \"1\", \" \", strlen(%o.c), \" \", getSubStr(%o.b, 1, 4), \" \", %o.b | 0, \" \", %o.c * 3, \" \","
    " %o.getFieldValue(\"c\"), \" \", %o.a + 1);"
    " for (%i = 0; %i < %o.getDynamicFieldCount(); %i++) { %d = %o.getDynamicField(%i); %l[getField(%d, 0)] = getField(%d, 1); }"
    " echo(%l[a], \",\", %l[b], \",\", %l[c], \",\", %l[e], \",\", %l[g], \",\", %l[h], \",\", %l[k], \",\", %l[m]); %p = new ScriptObject(FieldCopy : FieldNums); echo(%p.c, \" \", %p.b, \" \", %p.a);"
    " %o.c = %o.c @ \"9\"; echo(%o.c, \" \", %o.c * 1); %o.c = \"\"; echo(\"[\" @ %o.c @ \"]\", %o.getDynamicFieldCount());"
    " %o.b = 2 / 3; %o.setFieldValue(\"b\", \"abcdefghijklmnopqrstuvwxyz\"); echo(%o.b); %o.b = %o.b @ 1 / 7;"
    " echo(%o.b); %o.b = 0.1 * 3; echo(%o.b + 1, \" \", %o.b); %p.delete(); %o.delete(); }"
    "nums();",
    "2000000 3e+06 0.333333 -0 2000005 1e+06 0.75 -0\n"
    "0.3333331 8 e+06 3 0.999999 0.333333 2e+06\n"
    "2000000,3e+06,0.333333,-0,2000005,1e+06,0.75,-0\n"
    "0.333333 3e+06 2000000\n"
    "0.3333339 0.333334\n"
    "[]7\n"
    "abcdefghijklmnopqrstuvwxyz\n"
    "abcdefghijklmnopqrstuvwxyz0.142857\n"
    "1.3 0.3\n"},
   // A field's value copied into a local is its text, whatever the field holds: an integer,
   // written or still pending, digits with a leading zero, a negative one, a float, nothing;
   // the local changes with the field no more, and a function ending on the copy returns it.
   {"FieldsCopiedIntoLocalsKeepTheirText",
    "function endsOnFieldCopy(%o) { %x = %o.a; }"
    "function fieldCopies() { %o = new ScriptObject() { a = 5; b = \"007\"; c = -3; d = 2.5; }; %o.e = 12 * 2;"
    " %a = %o.a; %b = %o.b; %c = %o.c; %d = %o.d; %e = %o.e; %f = %o.none;"
    " echo(%a, \" \", %b, \" \", %c, \" \", %d, \" \", %e, \" [\", %f, \"] \", %b + 1, \" \", %e @ \"x\");"
    " %o.a = 6; echo(%a, \" \", %o.a, \" \", endsOnFieldCopy(%o) + 1);"
    " for (%i = 0; %i < 3; %i++) { %o.n = %i * 2; %k = %o.n; %t = %t @ %k; } echo(%t); %o.delete(); }"
    "fieldCopies();",
    "5 007 -3 2.5 24 [] 8 24x\n5 6 7\n024\n"},
   // A function that ends on a copy of a local, or on a number stored in a field, returns
   // the text that statement leaves: the number's.
   {"AFunctionEndingOnACopyOrAFieldStoreReturnsItsText",
    "function endsOnCopy(%x) { %y = %x; } function endsOnField(%o, %x) { %o.n = %x * 1.5; }"
    "function endsOnIntField(%o, %x) { %o.k = %x; }"
    "function ends() { %o = new ScriptObject() { n = 0; k = 0; }; echo(endsOnCopy(5), \" \", endsOnCopy(-5), \" \","
    " endsOnCopy(\"text\"), \" \", endsOnField(%o, 7), \" \", endsOnField(%o, 2), \" \", endsOnIntField(%o, 12) + 1,"
    " \" \", %o.n, \" \", %o.k); %o.delete(); }"
    "ends();",
    "5 -5 text 10.5 3 13 3 12\n"},
   // call(name, ...) reaches script functions, natives and nothing the same way, its arguments
   // numbers or texts, however many.
   {"CallsByNameOfEveryKind",
    "function sum3(%a, %b, %c) { return %a + %b + %c; } function texts(%a, %b) { return %a @ \"|\" @ %b; }"
    "function byName() { %f = \"sum3\"; %x = 2; echo(call(%f, %x, 3.5, \"4\"), \" \", call(\"texts\", \"a b\", %x * 1.5),"
    " \" \", call(\"strlen\", \"four\"), \" [\", call(\"noSuchFunctionHere\", 1), \"] \", call(\"SUM3\", 1),"
    " \" \", call(\"sum3\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21)); }"
    "byName();",
    "9.5 a b|3 4 [] 1 6\n"},
};

class GameCodeObjectSuite : public SimTest, public ::testing::WithParamInterface<BoundaryCase>
{
protected:
   /// Output of text run compiled in memory and, when compiled is set, through a compiled file.
   std::string runWay(const std::string& text, bool compiled)
   {
      if (!compiled)
         return run(text);
      sOut.clear();
      const std::string dso = at("gameCode.cs.dso");
      if (!runThroughCompiledFile(text, dso.c_str(), StringTable->insert("gameCode.cs")))
         return "<refused>";
      return sOut;
   }
};

/// "%g" of value, as a float's text is made.
std::string textOf(double value)
{
   char text[32];
   std::snprintf(text, sizeof(text), "%g", value);
   return text;
}
} // namespace

TEST_P(GameCodeSuite, DirectAndCompiledFileGiveTheSameOutput)
{
   const BoundaryCase& c = GetParam();
   EXPECT_EQ(runDirect(c.script), c.expected) << "direct run";
   EXPECT_EQ(runCompiled(c.script), c.expected) << "compiled file";
}

INSTANTIATE_TEST_SUITE_P(Interpreter, GameCodeSuite, ::testing::ValuesIn(kCases), boundaryCaseName);

// export writes elements as the variables of their joined names, in the spelling each was made in
// first, whether the sites that made them were keyed by texts, by numbers or by several indices.
TEST_F(GameCodeSuite, ExportWritesElementsByTheirJoinedNames)
{
   const char* const script = "function fill() { for (%i = 0; %i < 2; %i++) { %who = %i ? \"Bob\" : \"Ada\";"
                              " $kept[%who, \"x y\"] = %i + 3; $kept[%i, %i + 1, \"a_b\"] = %i * 0.5; $KEPT[%who] = \"w\" @ %i; } }"
                              "fill(); export(\"$kept*\");";
   for (const bool compiled : {false, true})
   {
      Con::clearLogBuffer();
      if (compiled)
         runCompiled(script);
      else
         runDirect(script);
      std::vector<std::string> exported;
      for (const std::string& line : logBufferTexts())
         if (line.rfind("$", 0) == 0)
            exported.push_back(line);
      EXPECT_EQ(exported, (std::vector<std::string>{"$kept0_1_a_b = 0;", "$kept1_2_a_b = 0.5;", "$keptAda = \"w0\";",
                                                    "$keptAda_x y = 3;", "$keptBob = \"w1\";", "$keptBob_x y = 4;"}))
         << (compiled ? "compiled file" : "direct run");
      Con::evaluate("deleteVariables(\"$kept*\");", false, nullptr);
   }
}

// Elements stored from other variables by a local index, run after run, are what they were
// stored as: export writes each as the text or number the store left, and each compares as
// its text.
TEST_F(GameCodeSuite, ExportWritesElementsStoredFromVariablesAsTheirTexts)
{
   const char* const script =
      "function stores() { %n = 0 - 7; %f = 0.5 * 5; %s = \"Quarry\"; $xsS[0] = \"MarkA\"; $xsS[1] = 12;"
      " for (%r = 0; %r < 3; %r++) for (%i = 0; %i < 2; %i++) { $xsA[%i] = $xsS[%i]; $xsN[%i] = %n; $xsF[%i] = %f;"
      " $xsT[%i] = %s; } echo($xsN0 $= \"-7\", $xsF1 $= \"2.5\", $xsA1 $= \"12\", $xsT0 $= \"quarry\"); }"
      "stores(); export(\"$xs*\");";
   for (const bool compiled : {false, true})
   {
      Con::clearLogBuffer();
      const std::string echoed = compiled ? runCompiled(script) : runDirect(script);
      EXPECT_EQ(echoed, "1111\n") << (compiled ? "compiled file" : "direct run");
      std::vector<std::string> exported;
      for (const std::string& line : logBufferTexts())
         if (line.rfind("$", 0) == 0)
            exported.push_back(line);
      EXPECT_EQ(exported, (std::vector<std::string>{"$xsA0 = \"MarkA\";", "$xsA1 = \"12\";", "$xsF0 = \"2.5\";",
                                                    "$xsF1 = \"2.5\";", "$xsN0 = \"-7\";", "$xsN1 = \"-7\";",
                                                    "$xsS0 = \"MarkA\";", "$xsS1 = 12;", "$xsT0 = \"Quarry\";",
                                                    "$xsT1 = \"Quarry\";"}))
         << (compiled ? "compiled file" : "direct run");
      Con::evaluate("deleteVariables(\"$xs*\");", false, nullptr);
   }
}

TEST_P(GameCodeObjectSuite, DirectAndCompiledFileGiveTheSameOutput)
{
   const BoundaryCase& c = GetParam();
   EXPECT_EQ(runWay(c.script, false), c.expected) << "direct run";
   EXPECT_EQ(runWay(c.script, true), c.expected) << "compiled file";
}

INSTANTIATE_TEST_SUITE_P(Interpreter, GameCodeObjectSuite, ::testing::ValuesIn(kObjectCases), boundaryCaseName);

// 0.37 added 10^5 times where the sum lives: a local and a global array element keep an F32,
// a field keeps the "%g" text and reads it back as a double, a call's arguments and result go
// as their text and the callee reads its argument into an F32. The expected sums follow those
// rules here, step by step (the callee reads the constant argument into an F32 as well).
TEST_F(GameCodeObjectSuite, FloatStepsSummedWhereverTheSumLives)
{
   const int steps = 100000;
   float local = 0;
   std::string field = "0", called = "0";
   for (int i = 0; i < steps; i++)
   {
      local = float(double(local) + 0.37);
      field = textOf(std::strtod(field.c_str(), nullptr) + 0.37);
      called = textOf(double(float(std::strtod(called.c_str(), nullptr))) + double(0.37f));
   }
   const std::string expected = textOf(local) + " " + textOf(local) + " " + field + " " + called + "\n";
   const std::string script =
      "function add(%a, %b) { return %a + %b; }"
      "function sums(%n) { %o = new ScriptObject(); %o.x = 0; %s = 0; $sum[\"f\"] = 0; %c = 0;"
      " for (%i = 0; %i < %n; %i++) { %s = %s + 0.37; $sum[\"f\"] = $sum[\"f\"] + 0.37; %o.x = %o.x + 0.37;"
      " %c = add(%c, 0.37); } %r = %s SPC $sumF SPC %o.x SPC %c; %o.delete(); return %r; }"
      "echo(sums(" + std::to_string(steps) + "));";
   EXPECT_EQ(runWay(script, false), expected) << "direct run";
   EXPECT_EQ(runWay(script, true), expected) << "compiled file";
}

// Floats whose six-digit text lies on or beside a rounding tie of its last digit (10002.95,
// 100.0295, 1234505, 1000295), and ones whose text does not read back as themselves (0.1, 1e20,
// a float past the integers an F32 keeps), through each way a float crosses: a float argument
// (its callee keeps the F32 its text reads as), a field (its text, read back as a double) read
// as a number, as text, by getFieldValue and passed as an argument, and a local (which keeps
// the value's own F32); the field's
// object alternates between two members of a set, so that its site finds each by its id. The
// expected texts follow those rules in C++, with the C library's "%g" and strtod.
TEST_F(GameCodeObjectSuite, FloatsNearTiesCrossCallsFieldsAndLocalsAsTheirTextsRead)
{
   struct Value
   {
      int k;
      const char* factor;
   };
   const Value values[] = {{27035, "0.37"}, {27045, "0.37"}, {27055, "0.37"}, {30005, "0.37"}, {36015, "0.37"},
                           {27036, "0.37"}, {27035, "0.0037"}, {33365, "37"},  {27035, "37"},   {3, "0.1"},
                           {7, "0.1"},      {1, "1e20"},       {16777217, "1.5"}, {-27035, "0.37"}};
   std::string script = "function tenfold(%v) { return %v * 10; }"
                        "function ties() { new SimSet(TieSet); for (%j = 0; %j < 2; %j++) TieSet.add(new ScriptObject());";
   std::string expected;
   for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); i++)
   {
      const std::string k = std::to_string(values[i].k), f = values[i].factor;
      script += " %k = " + k + "; %o = TieSet.getObject(" + std::to_string(i % 2) + "); %o.x = %k * " + f +
                "; %l = %k * " + f + "; echo(tenfold(%k * " + f +
                "), \" \", %o.x * 10, \" \", tenfold(%o.x), \" \", %l * 10, \" \", %o.x, \" \", %o.getFieldValue(\"x\"));";
      const double value = double(float(values[i].k)) * std::strtod(f.c_str(), nullptr);
      const std::string text = textOf(value);
      const double read = std::strtod(text.c_str(), nullptr);
      const std::string kept = textOf(double(float(read)) * 10);
      expected += kept + " " + textOf(read * 10) + " " + kept + " " + textOf(double(float(value)) * 10) + " " + text +
                  " " + text + "\n";
   }
   // The field overwritten by a text and by a number again, which the object's file saves as
   // its text; a field of a member deleted.
   const std::string saved = at("ties.cs");
   script += " %o.x = \"Quarry\"; echo(%o.x, \" \", %o.x * 10); %o.x = %k * 0.37; echo(%o.x * 10); %o.save(\"" +
             saved + "\"); %gone = TieSet.getObject(1); %gone.delete(); %gone.x = 5; echo(\"[\" @ %gone.x @ \"]\");"
                     " TieSet.getObject(0).delete(); TieSet.delete(); } ties();";
   const std::string last = textOf(-27035.0 * 0.37);
   expected += "Quarry 0\n" + textOf(std::strtod(last.c_str(), nullptr) * 10) + "\n[]\n";
   for (const bool compiled : {false, true})
   {
      EXPECT_EQ(runWay(script, compiled), expected) << (compiled ? "compiled file" : "direct run");
      EXPECT_NE(readFile(saved.c_str()).find("x = \"" + last + "\";"), std::string::npos) << readFile(saved.c_str());
   }
}

// A set's getCount and getObject give what their console calls give, whatever the argument
// (a number, a float, a text, out of range), and say the same when it is out of range; so do
// their call sites run again and again (each keeps the set and the method it found): a
// member's field read through the call, a call with too many arguments, which says so with
// the usage line each time, and a call on the set once it is deleted, which finds it missing.
TEST_F(GameCodeObjectSuite, SetMethodsGiveWhatTheirConsoleCallsGive)
{
   run("function fill() { new SimSet(NumberedSet); for (%i = 0; %i < 3; %i++)"
       " NumberedSet.add(new ScriptObject() { n = %i * 10; }); } fill();"
       "function countOf(%s) { return %s.getCount(); } function memberOf(%s, %i) { return %s.getObject(%i); }"
       "function fieldOf(%s, %i) { return %s.getObject(%i).n; }"
       "function tooMany(%s) { return %s.getObject(1, 2) @ \"|\"; }");
   SimObject* const set = Sim::findObject("NumberedSet");
   ASSERT_NE(set, nullptr);
   const std::string id = std::to_string(set->getId());
   EXPECT_EQ(eval("countOf(" + id + ")"), Con::executef(set, 1, "getCount"));
   const char* const indices[] = {"1", "1 + 1", "1.7", "\" 1\"", "\"2x\"", "3", "0 - 1", "\"\""};
   for (const char* index : indices)
   {
      const std::string text = eval(index);
      const std::string direct = eval("memberOf(" + id + ", " + index + ")");
      const std::string console = Con::executef(set, 2, "getObject", text.c_str());
      EXPECT_EQ(direct, console) << index;
   }
   EXPECT_TRUE(logContains("Set::getObject index out of range."));
   EXPECT_EQ(eval(id + ".getObject()"), "");
   EXPECT_TRUE(logContains("::getObject - wrong number of arguments."));
   EXPECT_EQ(eval("fieldOf(" + id + ", 0) SPC fieldOf(" + id + ", 2) SPC fieldOf(" + id + ", 1) SPC fieldOf(" + id +
                  ", 3) @ \"|\""),
             "0 20 10 |");
   const size_t linesBefore = logBufferTexts().size();
   EXPECT_EQ(eval("tooMany(" + id + ") @ tooMany(" + id + ") @ tooMany(" + id + ")"), "|||");
   std::vector<std::string> lines = logBufferTexts();
   lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(linesBefore));
   const auto count = [&](const char* part) {
      return std::count_if(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
   };
   EXPECT_EQ(count("SimSet::getObject - wrong number of arguments."), 3);
   EXPECT_EQ(count("usage:"), 3);
   EXPECT_EQ(eval("memberOf(" + id + ", 1)"), Con::executef(set, 2, "getObject", "1"));
   set->deleteObject();
   EXPECT_EQ(eval("memberOf(" + id + ", 1) @ \"|\" @ countOf(" + id + ")"), "|");
   EXPECT_TRUE(logContains("Unable to find object: '" + id + "' attempting to call function 'getObject'"));
}

// The engine's callbacks by name, to a function and to an object's method, each made several
// times between changes, reach what the name names at each call: the function redefined,
// named in another case, overridden by a package, redefined inside the active package and
// uncovered again, the method redefined, and a name of no function, which gives "" and says
// so. A number callback kept over all the changes answers as the text callback does.
TEST_F(GameCodeObjectSuite, EngineCallbacksFindTheFunctionAsItIsDefinedNow)
{
   run("function onPing(%x) { return \"a\" @ %x; } function ScriptObject::onPing(%this, %x) { return \"m\" @ %x; }"
       "new ScriptObject(PingObject);");
   SimObject* const object = Sim::findObject("PingObject");
   ASSERT_NE(object, nullptr);
   Con::NumberCallback lower("onPing"), upper("ONPING");
   std::string calls, numberCalls, methods;
   const auto callThrice = [&](const char* name, Con::NumberCallback& callback) {
      for (S32 i = 0; i < 3; i++)
      {
         calls += std::string(Con::executef(2, name, Con::getIntArg(i))) + ",";
         numberCalls += std::string(callback.call(i)) + ",";
      }
      methods += std::string(Con::executef(object, 2, "onPing", Con::getIntArg(7))) + ",";
   };
   callThrice("onPing", lower);
   run("function onPing(%x) { return \"b\" @ %x; } function ScriptObject::onPing(%this, %x) { return \"n\" @ %x; }");
   callThrice("onPing", lower);
   callThrice("ONPING", upper);
   run("package PingPackage { function onPing(%x) { return \"p\" @ %x; } }; activatePackage(PingPackage);");
   callThrice("onPing", lower);
   run("package PingPackage { function onPing(%x) { return \"q\" @ %x; } };");
   callThrice("onPing", lower);
   run("deactivatePackage(PingPackage);");
   callThrice("onPing", lower);
   EXPECT_EQ(calls, "a0,a1,a2,b0,b1,b2,b0,b1,b2,p0,p1,p2,q0,q1,q2,b0,b1,b2,");
   EXPECT_EQ(numberCalls, calls);
   EXPECT_EQ(methods, "m7,n7,n7,n7,n7,n7,");
   EXPECT_EQ(std::string(Con::executef(2, "noSuchPingHere", Con::getIntArg(1))), "");
   EXPECT_TRUE(logContains("noSuchPingHere: Unknown command."));
   Con::NumberCallback missing("noSuchPongHere");
   EXPECT_EQ(std::string(missing.call(1)), "");
   EXPECT_TRUE(logContains("noSuchPongHere: Unknown command."));
   object->deleteObject();
}

// A number callback binds its number as executef binds the number's text and gives back the
// same text: the number read as text, as a float and as an index; a negative one and the
// largest; a function with more arguments than given, one whose argument is a global, a
// float result and one that does not read back exactly, and a run stopped by a script error
// (too deep a recursion), after which the next callback runs. A function that sets no text
// gives "", as its call by name from script does (executef gives back the text its own
// argument left current there).
TEST_F(GameCodeObjectSuite, NumberCallbacksBindAndAnswerAsTextCallbacksDo)
{
   const char* const bodies[] = {
      "function cb(%x) { return strlen(%x) @ \":\" @ %x; }",
      "function cb(%x) { return %x * 0.37; }",
      "function cb(%x) { return %x / 3; }",
      "function cb(%x) { $cbArr[%x] = %x + 1; return $cbArr[%x] @ \"|\" @ $cbArr[%x @ \"\"]; }",
      "function cb(%x, %y) { return %x @ \"[\" @ %y @ \"]\"; }",
      "function cb($cbGlobal) { return $cbGlobal @ \"g\"; }",
      "function cb(%x) { if (%x > 100 || %x < -100) return %x; return cb(%x + 1) @ \".\"; }",
      "function cb(%x) { return cbDeep(%x); } function cbDeep(%n) { return cbDeep(%n + 1); }",
   };
   const S32 numbers[] = {0, 7, -3, 2147483647, -2147483647 - 1};
   for (const char* body : bodies)
   {
      run(body);
      Con::NumberCallback callback("cb");
      for (const S32 number : numbers)
      {
         const std::string text = Con::executef(2, "cb", Con::getIntArg(number));
         const std::string global = Con::getVariable("$cbGlobal");
         EXPECT_EQ(std::string(callback.call(number)), text) << body << " " << number;
         EXPECT_EQ(std::string(Con::getVariable("$cbGlobal")), global) << body << " " << number;
      }
      EXPECT_EQ(std::string(callback.call(5)), std::string(Con::executef(2, "cb", Con::getIntArg(5)))) << body;
   }
   run("function cb(%x) { %y = %x + 1; } function cbByName(%x) { return \"[\" @ call(\"cb\", %x) @ \"]\"; }");
   Con::NumberCallback setsNoText("cb");
   for (const S32 number : numbers)
      EXPECT_EQ("[" + std::string(setsNoText.call(number)) + "]",
                std::string(Con::executef(2, "cbByName", Con::getIntArg(number))))
         << number;
}
