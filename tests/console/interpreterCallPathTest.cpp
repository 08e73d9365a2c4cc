// The call paths that skip the general call: method calls whose object and arguments are
// locals' numbers or constants (the object found by its id or its name, its method a script
// method or a set's count or member), and the engine's calls by name (executef), which keep
// the function a name's text found at its address and bind a number's digits as that number.
// Each must reach, say and give what the general way does.
#include "boundaryCase.h"
#include "compiledRun.h"
#include "simTestFixture.h"
#include "console/compiledEval.h"
#include "console/console.h"
#include "console/stringStack.h"
#include "console/variableDictionary.h"
#include <algorithm>
#include <cstring>

namespace
{
// Cases with objects, whose code runs in functions: text without a file runs in no frame.
const BoundaryCase kCases[] = {
   // A script method called with the object's id and numbers, constants or locals: the id
   // binds as %this, the numbers as their texts; a float local, one that does not read back
   // exactly from its text, a negative one and a text go the general way and give the same;
   // so does the method of an object named by its name, whose %this is that name.
   {"ScriptMethodsCalledWithNumbers",
    "function ScriptObject::add(%this, %a, %b) { return %this.n + %a + %b @ \":\" @ %a @ \":\" @ %b; }"
    "function ScriptObject::self(%this) { return %this $= %this.getId(); }"
    "function calls() { %o = new ScriptObject() { n = 10; }; %id = %o.getId(); %k = 3; %f = 1.5; %m = 0 - 4;"
    " %t = \"07\"; %q = 1234567.891; echo(%id.add(1, 2), \" \", %id.add(%k, %k), \" \", %id.add(%f, %k), \" \","
    " %id.add(%m, 0), \" \", %id.add(%t, %k), \" \", %id.add(%k), \" \", %id.self(), \" \", %id.add(%q, 0));"
    " %o.setName(AddObject); echo(AddObject.add(1, %k), \" \", AddObject.self(), \" \", \"AddObject\".add(%k, 1)); %o.delete(); }"
    "calls();",
    "13:1:2 16:3:3 14.5:1.5:3 6:-4:0 20:07:3 13:3: 1 1.23458e+06:1.23457e+06:0\n14:1:3 0 14:3:1\n"},
   // A set's count and members through locals and through the set's name: a member by an
   // index out of range, a float index, a member handed to a field read, and the count after
   // the set changes.
   {"SetMethodsCalledWithNumbers",
    "function walk() { new SimSet(NumSet); for (%i = 0; %i < 3; %i++) NumSet.add(new ScriptObject() { n = %i * 5; });"
    " %s = NumSet.getId(); %f = 1.5; %r = NumSet.getCount() SPC %s.getCount();"
    " for (%i = 0; %i < 4; %i++) %r = %r SPC (%s.getObject(%i) $= NumSet.getObject(%i)) @ %s.getObject(%i).n;"
    " %r = %r SPC %s.getObject(%f).n SPC NumSet.getObject(2).n; NumSet.getObject(0).delete();"
    " echo(%r, \" \", %s.getCount(), NumSet.getCount()); while (NumSet.getCount()) NumSet.getObject(0).delete();"
    " NumSet.delete(); }"
    "walk();",
    "3 3 10 15 110 1 5 10 22\n"},
   // A set's member or count stored in a local or a global as a statement: the id and the count
   // read back as the same texts and numbers the general call leaves, also for an index out of
   // range, and a local copied from one.
   {"SetMethodResultsStoredInVariables",
    "function keep() { new SimSet(KeepSet); for (%i = 0; %i < 3; %i++) KeepSet.add(new ScriptObject() { n = %i + 7; });"
    " %s = KeepSet.getId(); %r = \"\"; for (%i = -1; %i < 4; %i++) { %o = KeepSet.getObject(%i);"
    " $KeptMember = %s.getObject(%i); %r = %r @ (%o $= $KeptMember) @ (%o $= %o + 0) @ %o.n @ \",\"; }"
    " %c = KeepSet.getCount(); %d = %s.getCount(); %r = %r SPC %c @ %d @ strlen(%c);"
    " %o = KeepSet.getObject(1); %p = %o; %r = %r SPC (%p == KeepSet.getObject(1).getId()) @ ((%o @ \"x\") $= (%s.getObject(1) @ \"x\"))"
    " @ (%o.getId() - %p) @ (strlen(%o) - strlen(KeepSet.getObject(1).getId()));"
    " while (KeepSet.getCount()) KeepSet.getObject(0).delete(); KeepSet.delete(); echo(%r); }"
    "keep();",
    "11,117,118,119,11, 331 1100\n"},
   // A fused site whose object goes between two of its runs finds it missing (an object of
   // the same name made since is found by that name), and its method redefined between runs
   // is the new one.
   {"AFusedMethodSiteMissesAnObjectDeletedBetweenItsRuns",
    "function ScriptObject::tag(%this, %k) { return \"<\" @ %this.n @ %k @ \">\"; }"
    "function tagOf(%id) { return \"[\" @ %id.tag(1) @ \"]\"; } function countOf() { return GoneSet.getCount(); }"
    "function gone() { %a = new ScriptObject() { n = 4; }; %id = %a.getId(); %r = tagOf(%id);"
    " %a.delete(); %b = new ScriptObject() { n = 5; }; %b.setName(%id); %r = %r @ tagOf(%id) @ tagOf(%b.getId());"
    " eval(\"function ScriptObject::tag(%this, %k) { return \\\"{\\\" @ %k @ \\\"}\\\"; }\"); %r = %r @ tagOf(%b.getId());"
    " %b.delete(); new SimSet(GoneSet); GoneSet.add(new ScriptObject()); %r = %r SPC countOf(); GoneSet.getObject(0).delete();"
    " GoneSet.delete(); new SimSet(GoneSet); %r = %r SPC countOf() @ \"|\" @ isObject(%id); GoneSet.delete(); echo(%r); }"
    "gone();",
    "[<41>][][<51>][{1}] 1 0|0\n"},
   // A set that a fused site names by an identifier, by a constant text or by a path is the
   // object of that name at each run: after the set is deleted and another takes its name,
   // after it is renamed, and after it leaves the group a path goes through.
   {"AMethodSiteNamingItsObjectFindsTheObjectOfThatNameNow",
    "function countNamed() { return NamedSite.getCount() @ \"/\" @ \"NamedSite\".getCount() @ \"/\""
    " @ \"PathGroup/NamedSite\".getCount(); }"
    "function named() { new SimGroup(PathGroup); %a = new SimSet(NamedSite); PathGroup.add(%a);"
    " %a.add(%x = new ScriptObject()); %r = countNamed(); %a.delete(); %b = new SimSet(NamedSite); %b.add(%x);"
    " %b.add(%y = new ScriptObject()); %r = %r SPC countNamed(); %b.setName(\"OtherSite\"); %c = new SimSet(NamedSite);"
    " PathGroup.add(%c); %r = %r SPC countNamed() SPC OtherSite.getCount(); PathGroup.remove(%c);"
    " %r = %r SPC countNamed(); %x.delete(); %y.delete(); %b.delete(); %c.delete(); PathGroup.delete(); echo(%r); }"
    "named();",
    "1/1/1 2/2/ 0/0/0 2 0/0/\n"},
   // Floats among a call's numbers go as the floats they are: a constant, a local's float,
   // a local plus a constant, one that does not read back exactly from its text, into a
   // global argument (kept as its text), to a function and to a method; a text constant that
   // reads as a float ("0.10") goes as that text.
   {"FloatsAmongTheNumbersOfACall",
    "function f3(%a, %b, %c) { return %a @ \"|\" @ %b @ \"|\" @ %c @ \"|\" @ %a + %b + %c; }"
    "function fg($fgA, %b) { return $fgA @ \",\" @ %b @ \",\" @ $fgA * 3; }"
    "function ScriptObject::scale(%this, %f) { %this.x = %this.x * %f; return %this.x @ \"/\" @ %f; }"
    "function floats() { %i = 2; %g = 1 / 3; %big = 1234567.891; %o = new ScriptObject() { x = 3; };"
    " echo(f3(%i, 0.37, 2), \" \", f3(%g, 1, 0.5), \" \", f3(%big, 0.1, %i), \" \", f3(%i + 0.5, 2.5e-05, 1));"
    " echo(f3(%i - 0.25, \"0.10\", %g), \" \", fg(0.37, %g), \" \", $fgA, \" \", %o.scale(0.5), \" \", %o.scale(%g),"
    " \" \", %o.scale(%i + 0.5)); %o.delete(); }"
    "floats();",
    "2|0.37|2|4.37 0.333333|1|0.5|1.83333 1.23457e+06|0.1|2|1.23457e+06 2.5|2.5e-05|1|3.50002\n"
    "1.75|0.10|0.333333|2.18333 0.37,0.333333,1.11 0.37 1.5/0.5 0.499999/0.333333 1.25/2.5\n"},
   // Float constants of a method call and of a call by name whose F32 differs from the
   // constant (0.37, 29.3, 0.1), one with an exponent and one past the integers a float keeps,
   // bound into a full method, a method of its arguments alone, one returning its argument and
   // a function called by name, each twice (a site's first run resolves it).
   {"FloatConstantsOfMethodAndNamedCalls",
    "function ScriptObject::mixF(%this, %a, %b) { %this.n = %this.n + 1; return %a @ \"|\" @ %b @ \"|\" @ %a * 3 + %b @ \"|\" @ %a - 0.37 @ \"|\" @ %this.n; }"
    "function ScriptObject::leafF(%this, %a) { return %a * 3; } function ScriptObject::backF(%this, %a) { return %a; }"
    "function namedF(%a, %b) { return %a * 10 + %b @ \"|\" @ %b; }"
    "function known() { %o = new ScriptObject() { n = 0; }; %id = %o.getId(); for (%r = 0; %r < 2; %r++)"
    " echo(%id.mixF(0.37, 29.3), \" \", %id.leafF(0.1), \" \", %id.backF(29.3), \" \", %id.backF(2.5e-05), \" \","
    " %id.mixF(1234567.891, 0.1), \" \", call(\"namedF\", 0.37, 29.3), \" \", call(\"namedF\", 0.1, 1234567.891)); %o.delete(); }"
    "known();",
    "0.37|29.3|30.41|4.76837e-09|1 0.3 29.3 2.5e-05 1.23457e+06|0.1|3.70371e+06|1.23457e+06|2 33|29.3 1.23457e+06|1.23457e+06\n"
    "0.37|29.3|30.41|4.76837e-09|3 0.3 29.3 2.5e-05 1.23457e+06|0.1|3.70371e+06|1.23457e+06|4 33|29.3 1.23457e+06|1.23457e+06\n"},
   // Products and quotients of a local and a constant or of two locals go as the floats they
   // are, each line the call with the product next to the same call with the product's text:
   // a product that does not read back exactly, one past the largest float, a division by
   // zero, a text that reads as no number, negative zero, and another call's result, a text.
   {"ProductsAmongTheNumbersOfACall",
    "function p2(%a, %b) { return %a @ \"|\" @ %b @ \"|\" @ %a * 3 + %b; }"
    "function label(%v) { return \"v\" @ %v; }"
    "function products() { %i = 7; %g = 1 / 3; %big = 1234567.891; %z = 0; %m = 0 - 1; %t = \"abc\";"
    " echo(p2(%i * 0.37, %g * %big), \" \", p2(%i * 0.37 @ \"\", %g * %big @ \"\"));"
    " echo(p2(%big * 1e+35, %i / 0), \" \", p2(%big * 1e+35 @ \"\", %i / 0 @ \"\"));"
    " echo(p2(%z / %z, %t * 2), \" \", p2(%z / %z @ \"\", %t * 2 @ \"\"));"
    " echo(p2(%z * %m, %z / %m), \" \", p2(%z * %m @ \"\", %z / %m @ \"\"));"
    " echo(p2(%i / %g, label(%i * 0.37)), \" \", p2(%i / %g @ \"\", label(%i * 0.37 @ \"\"))); }"
    "products();",
    "2.59|411523|411531 2.59|411523|411531\n1.23457e+41|inf|inf 1.23457e+41|inf|inf\n-nan|0|0 -nan|0|0\n"
    "-0|-0|-0 -0|-0|-0\n21|v2.59|63 21|v2.59|63\n"},
   // A member's field read as a value through %set.getObject(%i), as text and as a number,
   // and the count of %set.getCount() follow the methods the set's namespace holds at each
   // run: a package over them, taken
   // away again, and a script method of the set's own namespace (its name's, which differs
   // from run to run), which another set does not see; one site walks two sets in turn, one
   // of them with the script method.
   {"SetMemberFieldsFollowGetObjectAsDefinedNow",
    "function walkN(%set, %n) { %r = \"\"; for (%i = 0; %i < %n; %i++) %r = %r @ %set.getObject(%i).n @ \",\"; return %r; }"
    "function sumN(%set, %n) { %s = 0; for (%i = 0; %i < %n; %i++) %s = %s + %set.getObject(%i).n; return %s; }"
    "function walkAll(%set) { for (%i = 0; %i < %set.getCount(); %i++) %r = %r @ %set.getObject(%i).n @ \"/\"; return %r; }"
    "function both(%set) { return walkN(%set, 3) @ sumN(%set, 3) @ \":\" @ walkAll(%set); }"
    "package SwapMembers { function SimSet::getObject(%this, %i) { return Parent::getObject(%this, 2 - %i); }"
    " function SimSet::getCount(%this) { return Parent::getCount(%this) - 1; } };"
    "function redefined() { $walkRun++; %name = \"WalkGroup\" @ $walkRun; %g = new ScriptGroup(%name);"
    " %p = new SimSet(); for (%i = 0; %i < 3; %i++) { %g.add(new ScriptObject() { n = %i + 1; });"
    " %p.add(new ScriptObject() { n = %i * 10; }); }"
    " new ScriptObject(OtherA0) { n = 100; }; new ScriptObject(OtherA1) { n = 101; };"
    " new ScriptObject(OtherA2) { n = 102; };"
    " %r = both(%g) SPC both(%p); activatePackage(SwapMembers); %r = %r SPC both(%g) SPC both(%p);"
    " deactivatePackage(SwapMembers); %r = %r SPC both(%g);"
    " eval(\"function \" @ %name @ \"::getObject(%this, %i) { return \\\"OtherA\\\" @ %i; }\");"
    " %r = %r SPC both(%g) SPC both(%p);"
    " for (%i = 0; %i < 6; %i++) { %w = %i % 2 ? %g : %p; %k = %i >> 1; %t = %t @ %w.getObject(%k).n @ \";\"; }"
    " OtherA0.delete(); OtherA1.delete(); OtherA2.delete(); %g.delete();"
    " while (%p.getCount()) %p.getObject(0).delete(); %p.delete(); echo(%r); echo(%t); }"
    "redefined();",
    "1,2,3,6:1/2/3/ 0,10,20,30:0/10/20/ 3,2,1,6:3/2/ 20,10,0,30:20/10/ 1,2,3,6:1/2/3/"
    " 100,101,102,303:100/101/102/ 0,10,20,30:0/10/20/\n0;100;10;101;20;102;\n"},
   // A member read through a set held as an id finds the set missing once it is deleted,
   // even where an object takes the id's text as its name, and the member by the set it is
   // in now; a member deleted is gone from its set.
   {"ASetMemberReadMissesASetDeletedBetweenItsRuns",
    "function memberN(%set, %i) { return \"[\" @ %set.getObject(%i).n @ \"]\"; }"
    "function gone() { %s = new SimSet(); %m = new ScriptObject() { n = 4; }; %s.add(%m); %id = %s.getId(); %z = 0;"
    " %r = memberN(%id, %z) @ memberN(%id, %z); %s.delete(); %o = new ScriptObject() { n = 5; }; %o.setName(%id);"
    " %r = %r @ memberN(%id, %z) @ memberN(%o.getId(), %z) @ memberN(%o.getName(), %z); %o.delete();"
    " %q = new SimSet(); %q.add(%m); %r = %r @ memberN(%q, %z); %m.delete(); %r = %r @ memberN(%q, %z) @ %q.getCount();"
    " %q.delete(); echo(%r); }"
    "gone();",
    "[4][4][][][][4][]0\n"},
   // A walk whose members' method changes the set: the last member removed, a member added
   // at the end and the member itself deleted; each read is of the set as it is then.
   {"ASetMemberReadOverASetItsMembersChange",
    "function ScriptObject::shake(%this, %set) { if (%this.n == 2) %set.remove(%set.getObject(%set.getCount() - 1));"
    " if (%this.n == 3) { %set.add(new ScriptObject() { n = 7; }); %this.delete(); } }"
    "function changing() { %s = new SimSet(); for (%i = 1; %i <= 5; %i++) %s.add(%m[%i] = new ScriptObject() { n = %i; });"
    " for (%i = 0; %i < %s.getCount(); %i++) { %r = %r @ %s.getObject(%i).n @ \",\"; %s.getObject(%i).shake(%s);"
    " %x = %x + %s.getObject(%i).n; } echo(%r, %x, \" \", %s.getCount()); %m[5].delete();"
    " while (%s.getCount()) %s.getObject(0).delete(); %s.delete(); }"
    "changing();",
    "1,2,3,7,14 4\n"},
   // The index and the set as a walk's locals may hold them: in range, past the end,
   // negative, a text of no number, one that starts with digits or a space, "", floats, a
   // number past the integers; the set by its name in either case, by its id's text and by a
   // float's text, which names the object of the id its digits start with; objects that are
   // no sets, of a class or a name that is the set class's, have neither method. A member without the field reads "" and 0, one whose field is no number 0.
   {"SetMemberReadsOfEveryIndexAndSet",
    "function at(%set, %i) { return \"[\" @ %set.getObject(%i).n @ \"|\" @ %set.getObject(%i).n * 2 @ \"]\"; }"
    "function indices() { %s = new SimSet(IndexSet); %s.add(new ScriptObject() { n = 5; });"
    " %s.add(new ScriptObject() { m = 1; }); %s.add(new ScriptObject() { n = \"x7\"; });"
    " echo(at(%s, 0), at(%s, 1), at(%s, 2), at(%s, 3), at(%s, -1), at(%s, \"abc\"), at(%s, \"2x\"), at(%s, \" 2\"));"
    " echo(at(%s, \"\"), at(%s, 1.5), at(%s, 0.99999), at(%s, 65536 * 65536), at(%s, 0 - 65536 * 65536));"
    " echo(at(\"IndexSet\", 0), at(%s @ \"\", 2), at(%s + 0.5, 0), at(\"indexset\", 0));"
    " %a = new ScriptObject() { class = \"SimSet\"; n = 1; }; %c = new ScriptObject(SimSet) { n = 3; };"
    " echo(at(%a, 0), at(%c, 0), %a.getCount() + 0, %c.getCount() + 0); %a.delete(); %c.delete();"
    " while (%s.getCount()) %s.getObject(0).delete(); %s.delete(); }"
    "indices();",
    "[5|10][|0][x7|0][|0][|0][5|10][x7|0][x7|0]\n[5|10][|0][5|10][|0][|0]\n[5|10][x7|0][5|10][5|10]\n[|0][|0]00\n"},
   // A call whose one argument is another call's result takes the result as the general way
   // does: an integer, a text, a function's last text for a result, a negative number, an
   // infinity (whose text reads as 0), an inner call without arguments, a constant's float
   // read back as text, a console function outside, a global argument; the same calls given
   // the results' texts beside two of them. Floats that do not read back exactly from their
   // text, past 10^6 and NaN are each compared with the same call given the result's text
   // (=), into a local and into a global argument. Each runs twice: a site's first run
   // resolves its call.
   {"ACallOfAnotherCallsResult",
    "function nPlus(%a, %b) { return %a + %b; } function nDiv(%a, %b) { return %a / %b; }"
    "function nCat(%a, %b) { return %a @ %b; } function nNone(%a, %b) { %c = %a; } function nZero() { return 0; }"
    "function nFirst(%a, %b) { return %a; } function nPower(%a, %b) { return %a * 1234567.5; }"
    "function nShow(%v) { return \"[\" @ %v @ \"|\" @ %v * 2 @ \"|\" @ strlen(%v) @ \"]\"; }"
    "function nText(%v) { return %v @ \":\" @ strlen(%v); } function nGlobal($nestG) { return $nestG @ \":\" @ strlen($nestG); }"
    "function nSame(%a, %b) { return %a $= %b ? \"=\" : %a @ \"!=\" @ %b; }"
    "function nested() { %i = 4; %z = 0; %k = 3; for (%pass = 0; %pass < 2; %pass++) {"
    " echo(nShow(nPlus(%i, 1)), nShow(nCat(%i, \"t\")), nShow(nNone(%i, 1)), nShow(nPlus(0, -4)), nShow(nDiv(%i, %z)),"
    " nShow(nZero()), nText(nFirst(29.3, %i)), nText(nFirst(2.5e-05, 1)), strlen(nDiv(%i, %k)), \" \", nGlobal(nPlus(%i, %i)));"
    " echo(nShow(nNone(%i, 1) @ \"\"), nShow(nDiv(%i, %z) @ \"\"));"
    " echo(nSame(nShow(nDiv(%i, %k)), nShow(nDiv(%i, %k) @ \"\")), nSame(nShow(nPower(%i, 0)), nShow(nPower(%i, 0) @ \"\")),"
    " nSame(nShow(nDiv(%i * 0.37, 3)), nShow(nDiv(%i * 0.37, 3) @ \"\")), nSame(nShow(nDiv(%z, %z)), nShow(nDiv(%z, %z) @ \"\")),"
    " nSame(nGlobal(nDiv(%i, %k)), nGlobal(nDiv(%i, %k) @ \"\")), nSame(nGlobal(nPower(%k, 0)), nGlobal(nPower(%k, 0) @ \"\")),"
    " nSame(nText(nDiv(1, 0.37)), nText(nDiv(1, 0.37) @ \"\"))); } }"
    "nested();",
    "[5|10|1][4t|8|2][4|8|1][-4|-8|2][inf|0|3][0|0|1]29.3:42.5e-05:77 8:1\n[4|8|1][inf|0|3]\n=======\n"
    "[5|10|1][4t|8|2][4|8|1][-4|-8|2][inf|0|3][0|0|1]29.3:42.5e-05:77 8:1\n[4|8|1][inf|0|3]\n=======\n"},
   // A call of another call's result that cannot go on as a number opens its argument frame
   // under the result: a text longer than the frame's reserve, and texts that read as numbers.
   {"ACallOfAnotherCallsLongOrNumericTextResult",
    "function nLong(%n) { %s = \"0123456789\"; for (%k = 0; %k < %n; %k++) %s = %s @ %s; return %s; }"
    "function nTail(%v) { return strlen(%v) SPC getSubStr(%v, strlen(%v) - 5, 5); }"
    "function nNum(%v) { return %v + 1 SPC %v @ \"|\"; } function nJoin(%a, %b) { return %a @ %b; }"
    "function longNested() { for (%pass = 0; %pass < 2; %pass++) echo(nTail(nLong(7)), \" \", nTail(nLong(%pass)),"
    " \" \", nNum(nJoin(0, \"07\")), \" \", nNum(nJoin(%pass, 2.5))); }"
    "longNested();",
    "1280 56789 10 56789 8 007| 3.5 02.5|\n1280 56789 20 56789 8 007| 13.5 12.5|\n"},
   // Float constants bound into locals whose entries held long texts at the last call, and
   // long texts bound where floats were, read back as their texts.
   {"FloatsBoundWhereLongTextsWere",
    "function fLong(%a, %b) { return %a @ \"/\" @ %b; }"
    "function longs() { %t = \"a text longer than sixteen bytes\"; for (%r = 0; %r < 2; %r++)"
    " echo(fLong(%t, %t), \" \", fLong(29.3, 0.37), \" \", fLong(%t, 1.5), \" \", fLong(2.5e-05, %t)); }"
    "longs();",
    "a text longer than sixteen bytes/a text longer than sixteen bytes 29.3/0.37 a text longer than sixteen bytes/1.5"
    " 2.5e-05/a text longer than sixteen bytes\n"
    "a text longer than sixteen bytes/a text longer than sixteen bytes 29.3/0.37 a text longer than sixteen bytes/1.5"
    " 2.5e-05/a text longer than sixteen bytes\n"},
   // The same calls, each run three times (the first run of a site resolves it), while their
   // functions change between the runs and inside them: the inner function redefined, one only
   // a package defines taken away again, the outer function overridden by a package and
   // redefined by the inner call itself, which the outer call then reaches; each inner call
   // runs once.
   {"ACallOfAnotherCallsResultWhileTheirFunctionsChange",
    "$nestRuns = 0; function nInner(%x, %y) { $nestRuns++; return %x + %y; } function nOuter(%v) { return \"o\" @ %v; }"
    "function nChanger(%x, %y) { $nestRuns++;"
    " if (%x > 0) eval(\"function nOuter(%v) { return \\\"new\\\" @ %v; }\"); return %x * %y; }"
    "package NestLate { function nLate(%x, %y) { $nestRuns++; return %x * 10 + %y; } };"
    "package NestOver { function nOuter(%v) { return \"p\" @ Parent::nOuter(%v); } };"
    "function nRuns(%i) { %s = \"\"; for (%r = 0; %r < 3; %r++)"
    " %s = %s @ nOuter(nInner(%i, %r)) @ \",\" @ nOuter(nLate(%i, %r)) @ \";\"; return %s; }"
    "function nChange() { %s = \"\"; for (%r = 0; %r < 3; %r++) %s = %s @ nOuter(nChanger(%r, 2)) @ \";\"; return %s; }"
    "echo(nRuns(1)); activatePackage(NestLate); echo(nRuns(2)); activatePackage(NestOver); echo(nRuns(3));"
    " deactivatePackage(NestOver); deactivatePackage(NestLate); eval(\"function nInner(%x, %y) { $nestRuns++; return %x - %y; }\");"
    " echo(nRuns(4)); echo(nChange(), \" \", $nestRuns);",
    "o1,o;o2,o;o3,o;\no2,o20;o3,o21;o4,o22;\npo3,po30;po4,po31;po5,po32;\no4,o;o3,o;o2,o;\no0;new2;new4; 21\n"},
   // A recursive function calling itself with a local's number (its frame kept for the next
   // call at each depth) reaches the function defined at each call: overridden by a package
   // activated between runs (its Parent:: the function itself, whose calls reach the override
   // again), the package taken away, the function redefined between runs, and redefined by
   // its own run, which goes on in the code it began in while its deeper calls reach the new
   // one; a function whose code only its own definition holds goes on so too.
   {"ARecursiveNumberCallWhileItsFunctionChanges",
    "function rFib(%n) { if (%n < 2) return %n; return rFib(%n - 1) + rFib(%n - 2); }"
    "package RecOver { function rFib(%n) { if (%n < 2) return %n * 10; return Parent::rFib(%n); } };"
    "function rSwap(%n) { if (%n == 3) eval(\"function rSwap(%n) { return 100 + %n; }\");"
    " if (%n < 1) return 0; return %n @ \".\" @ rSwap(%n - 1); }"
    "eval(\"function rSelf(%n) { if (%n == 2) eval(\\\"function rSelf(%n) { return \\\\\\\"new\\\\\\\" @ %n; }\\\");"
    " if (%n < 1) return \\\"end\\\"; return %n @ \\\".\\\" @ rSelf(%n - 1); }\");"
    "function rRuns() { %s = rFib(10); activatePackage(RecOver); %s = %s SPC rFib(10); deactivatePackage(RecOver);"
    " %s = %s SPC rFib(10); eval(\"function rFib(%n) { if (%n < 2) return 1; return rFib(%n - 1) + rFib(%n - 2); }\");"
    " return %s SPC rFib(10); }"
    "echo(rRuns()); echo(rSwap(5), \" \", rSwap(5), \" \", rSelf(4), \" \", rSelf(4));",
    "55 550 55 89\n5.4.3.102 105 4.3.2.new1 new4\n"},
   // A recursive call with fewer arguments than the function declares leaves the rest empty,
   // though the frame it takes held them at the call before at that depth; arguments past the
   // declared ones are dropped; a call with none binds none.
   {"ARecursiveNumberCallWithTooFewOrTooManyArguments",
    "function rDown(%n, %tag) { if (%n < 1) return \"(\" @ %tag @ \")\"; return %n @ %tag @ rDown(%n - 1); }"
    "function rOne(%n) { if (%n < 1) return \".\" @ %n; return %n @ rOne(%n - 1, \"extra\", 7); }"
    "function rBoth(%n) { return rDown(%n, \"t\") @ \"/\" @ rDown(%n) @ \"/\" @ rDown(%n - 1, %n); }"
    "echo(rDown(3, \"x\"), \" \", rDown(3, \"y\"), \" \", rBoth(2), \" \", rOne(3), \" \", rOne());",
    "3x21() 3y21() 2t1()/21()/12() 321.0 .\n"},
   // Deep recursion short of the depth limit, whose frames are kept and taken again by calls
   // of other values at the same depths.
   {"DeepRecursionOfNumberCalls",
    "function rSum(%n) { if (%n < 1) return 0; return %n + rSum(%n - 1); }"
    "function rHalf(%n) { if (%n < 1) return 0.5; return rHalf(%n - 2) + %n * 0.5; }"
    "echo(rSum(1000), \" \", rSum(500), \" \", rSum(1000), \" \", rHalf(199), \" \", rSum(3));",
    "500500 125250 500500 5000.5 6\n"},
   // A recursive number call's locals read and written by name inside it (eval runs in the
   // callee's frame) and its caller's locals after it returns, the call's result stored in a
   // local and taken in an expression; a call by name of another function with its own
   // locals between.
   {"LocalsOfARecursiveNumberCallByName",
    "function rEval(%n) { %m = %n * 2; if (%n < 1) return eval(\"return %n @ \\\"e\\\" @ %m;\");"
    " %r = rEval(%n - 1); eval(\"%m = %m + 1;\"); return %r @ \",\" @ eval(\"return %n;\") @ \":\" @ %m; }"
    "function rMix(%n) { %k = %n + 10; if (%n < 1) return call(\"rOther\", %k); return rMix(%n - 1) @ \"/\" @ %k @ eval(\"return %k - %n;\"); }"
    "function rOther(%v) { %k = \"other\"; return %k @ %v; }"
    "echo(rEval(3), \" \", rEval(1), \" \", rMix(2));",
    "0e0,1:3,2:5,3:7 0e0,1:3 other10/1110/1210\n"},
   // A script error deep inside recursive number calls (the depth limit) stops the script
   // after what it echoed before; the next run (through the compiled file) starts clean.
   {"AnErrorInsideRecursiveNumberCallsStopsTheScript",
    "function rDepth(%n) { %keep = %n; return rDepth(%n + 1); }"
    "function rTally(%n) { if (%n < 1) return 0; return rTally(%n - 1) + 1; }"
    "echo(rTally(4)); echo(rDepth(0)); echo(\"never\");",
    "4\n"},
};

class CallPathSuite : public SimTest, public ::testing::WithParamInterface<BoundaryCase>
{
protected:
   /// The lines of the log since the count of them was before.
   static std::vector<std::string> logSince(size_t before)
   {
      std::vector<std::string> lines = logBufferTexts();
      lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(std::min(before, lines.size())));
      return lines;
   }
   static S32 countOf(const std::vector<std::string>& lines, const std::string& part)
   {
      return S32(std::count_if(lines.begin(), lines.end(),
                               [&](const std::string& line) { return line.find(part) != std::string::npos; }));
   }
};
} // namespace

TEST_P(CallPathSuite, DirectAndCompiledFileGiveTheSameOutput)
{
   const BoundaryCase& c = GetParam();
   EXPECT_EQ(run(c.script), c.expected) << "direct run";
   sOut.clear();
   ASSERT_TRUE(runThroughCompiledFile(c.script, at("callPath.cs.dso").c_str(), StringTable->insert("callPath.cs")));
   EXPECT_EQ(sOut, c.expected) << "compiled file";
}

INSTANTIATE_TEST_SUITE_P(Interpreter, CallPathSuite, ::testing::ValuesIn(kCases), boundaryCaseName);

// A set's getObject and getCount called with locals' numbers but too few or too many of them
// say so with the usage line at every run of the site, as the general call says it, a
// method of no such name says so with the object's line, and a set named by its name is
// found missing once it is deleted.
TEST_F(CallPathSuite, SetMethodsWithTheWrongCountSayItAtEveryRun)
{
   run("new SimSet(CountSet); CountSet.add(new ScriptObject());"
       "function wrong(%s, %i) { return %s.getObject() @ %s.getObject(%i, %i) @ %s.getCount(%i) @ \"|\"; }"
       "function unknown(%s, %i) { return %s.noSuchMethodHere(%i) @ \"|\"; }"
       "function countByName() { return CountSet.getCount(); }");
   EXPECT_EQ(eval("countByName()"), "1");
   SimObject* const set = Sim::findObject("CountSet");
   ASSERT_NE(set, nullptr);
   const std::string id = std::to_string(set->getId());
   const size_t before = logBufferTexts().size();
   EXPECT_EQ(eval("wrong(" + id + ", 0) @ wrong(" + id + ", 0)"), "||");
   const std::vector<std::string> lines = logSince(before);
   EXPECT_EQ(countOf(lines, "SimSet::getObject - wrong number of arguments."), 4);
   EXPECT_EQ(countOf(lines, "SimSet::getCount - wrong number of arguments."), 2);
   EXPECT_EQ(countOf(lines, "usage:"), 6);
   EXPECT_EQ(eval("unknown(" + id + ", 0) @ unknown(" + id + ", 0)"), "||");
   const std::vector<std::string> after = logSince(before + lines.size());
   EXPECT_EQ(countOf(after, "Unknown command noSuchMethodHere."), 2);
   EXPECT_EQ(countOf(after, "Object CountSet(" + std::to_string(set->getId())), 2);
   set->deleteObject();
   EXPECT_EQ(eval("countByName() @ \"|\" @ countByName()"), "|");
   EXPECT_EQ(countOf(logSince(before), "Unable to find object: 'CountSet' attempting to call function 'getCount'"), 2);
}

// A member read through a set's getObject with its index out of range says so at every run
// of the site, as the console call says it, with tracing off and on; tracing shows the walk's
// frames, none for the built-in method, and a frame for each call of a script getObject
// defined while the site is in use.
TEST_F(CallPathSuite, SetMemberReadsOutOfRangeSayItAtEveryRun)
{
   run("function fillRange() { new SimSet(RangeSet); for (%i = 0; %i < 3; %i++)"
       " RangeSet.add(new ScriptObject() { n = %i + 1; }); } fillRange();"
       "function rangeWalk(%set) { %r = \"\"; for (%i = -1; %i < 5; %i++) %r = %r @ %set.getObject(%i).n @ \",\";"
       " return %r; }");
   SimObject* const set = Sim::findObject("RangeSet");
   ASSERT_NE(set, nullptr);
   const std::string walks = "rangeWalk(" + std::to_string(set->getId()) + ") @ rangeWalk(" +
                             std::to_string(set->getId()) + ")";
   for (const bool traced : {false, true})
   {
      const size_t before = logBufferTexts().size();
      run(traced ? "trace(1);" : "trace(0);");
      EXPECT_EQ(eval(walks), ",1,2,3,,,,1,2,3,,,") << traced;
      run("trace(0);");
      const std::vector<std::string> lines = logSince(before);
      EXPECT_EQ(countOf(lines, "Set::getObject index out of range."), 6) << traced;
      EXPECT_EQ(countOf(lines, "Entering rangeWalk("), traced ? 2 : 0);
      EXPECT_EQ(countOf(lines, "getObject("), 0) << traced;
   }
   const size_t before = logBufferTexts().size();
   run("function SimSet::getObject(%this, %i) { return \"\"; } trace(1);");
   EXPECT_EQ(eval(walks), ",,,,,,,,,,,,");
   run("trace(0);");
   const std::vector<std::string> lines = logSince(before);
   EXPECT_EQ(countOf(lines, "Entering SimSet::getObject("), 12);
   EXPECT_EQ(countOf(lines, "Set::getObject index out of range."), 0);
}

// Breakpoints over a walk's member reads, on every line at once and on each line alone (a
// line's first instruction is the read's own argument frame), leave what the walk gives as it
// was, and so does taking them away again.
TEST_F(CallPathSuite, BreakpointsOverSetMemberReadsRunWhatTheyCover)
{
   const char* const script = "function memberWalk(%set) {\n"
                              "   %s = 0;\n"
                              "   %t = \"\";\n"
                              "   for (%i = 0; %i < 4; %i++) {\n"
                              "      %s = %s + %set.getObject(%i).n;\n"
                              "      %t = %t @ %set.getObject(%i).n;\n"
                              "      %u = %set.getObject(%i).n;\n"
                              "   }\n"
                              "   return %s @ \",\" @ %t @ \",\" @ %u;\n"
                              "}\n";
   const StringTableEntry file = StringTable->insert("memberWalk.cs");
   Con::evaluate(script, false, file);
   CodeBlock* const block = CodeBlock::find(file);
   ASSERT_NE(block, nullptr);
   run("function fillBreakSet() { new SimSet(BreakSet); for (%i = 0; %i < 3; %i++)"
       " BreakSet.add(new ScriptObject() { n = %i + 2; }); } fillBreakSet();");
   SimObject* const set = Sim::findObject("BreakSet");
   ASSERT_NE(set, nullptr);
   const std::string walk = "memberWalk(" + std::to_string(set->getId()) + ")";
   const std::string expected = "9,234,";
   EXPECT_EQ(eval(walk), expected);
   block->setAllBreaks();
   EXPECT_EQ(eval(walk), expected) << "every line";
   EXPECT_EQ(eval(walk), expected) << "every line, again";
   block->clearAllBreaks();
   for (U32 line = 2; line <= 9; line++)
   {
      const bool placed = block->setBreakpoint(line);
      EXPECT_EQ(eval(walk), expected) << "line " << line << (placed ? "" : " (no code)");
      block->clearBreakpoint(line);
   }
   EXPECT_EQ(eval(walk), expected) << "all cleared";
}

// The engine names a function from a buffer of its own that it fills again between calls:
// each call reaches the function the text names then, in either case, and a text of no
// function says so, in the function and the method form.
TEST_F(CallPathSuite, ExecutefFollowsTheTextAtTheSameAddress)
{
   run("function cbFirst(%x) { return \"first\" @ %x; } function cbSecond(%x) { return \"second\" @ %x; }"
       "function ScriptObject::cbFirst(%this, %x) { return \"mfirst\" @ %x; }"
       "function ScriptObject::cbSecond(%this, %x) { return \"msecond\" @ %x; }"
       "new ScriptObject(CbObject);");
   SimObject* const object = Sim::findObject("CbObject");
   ASSERT_NE(object, nullptr);
   char name[32];
   std::string calls;
   const char* const names[] = {"cbFirst", "cbFirst", "cbSecond", "CBSECOND", "cbFirst", "cbNone", "cbSecond"};
   for (const char* text : names)
   {
      std::strcpy(name, text);
      calls += Con::executef(2, name, "1");
      calls += ",";
      calls += Con::executef(object, 2, name, "2");
      calls += ";";
   }
   EXPECT_EQ(calls, "first1,mfirst2;first1,mfirst2;second1,msecond2;second1,msecond2;first1,mfirst2;,;second1,msecond2;");
   EXPECT_TRUE(logContains("cbNone: Unknown command."));
   object->deleteObject();
}

// An engine callback's argument binds as the text it is handed, whether or not it is a
// number's digits: the same as a script call with that text gives, read as text, as a number
// and as an array index.
TEST_F(CallPathSuite, ExecutefArgumentsBindAsTheirTexts)
{
   run("function back(%x) { $backArr[%x] = 1; return strlen(%x) @ \":\" @ %x @ \":\" @ %x + 1 @ \":\" @ %x * 0.5 @ \":\""
       " @ ($backArr[%x @ \"\"] + 0) @ \":\" @ (%x $= \"0\"); }");
   const char* const texts[] = {"0",   "7",         "42",         "007",         "-3",          "12x", "2147483647",
                                "999999999", "1234567890", "99999999999", " 5",          "",    "1e3", "16777217"};
   for (const char* text : texts)
   {
      const std::string called = Con::executef(2, "back", text);
      EXPECT_EQ(called, eval(std::string("back(\"") + text + "\")")) << text;
   }
}

// A call whose arguments are floats among numbers gives what the engine's call with the
// arguments' texts gives: the callee sees each float as its "%g" text reads, whether the call
// goes with the numbers or with the texts.
TEST_F(CallPathSuite, FloatArgumentsGiveWhatTheirTextsGive)
{
   run("function f3(%a, %b, %c) { return %a @ \"|\" @ %b @ \"|\" @ %c @ \"|\" @ %a * %b - %c @ \"|\" @ (%a $= %b); }");
   const char* const argumentLists[] = {"%i, 0.37, 2",          "%g, 0.37, %g",         "%big, 0.1, %i",
                                        "%i + 0.5, 2.5e-05, %g", "%i - 0.25, 1e+10, 7", "%g + 1, %big - 1, 0.37",
                                        "0.37, 0.37, 1 / 3",     "%i * 0.37, %g * %big, %big / 0.37",
                                        "%big * 1e+35, %i / %z, %z / %z", "%t * 2, %z * %m, %z / %m",
                                        "%i * %g, %big / %g, %g / 7"};
   const std::string locals = "%i = 2; %g = 1 / 3; %big = 1234567.891; %z = 0; %m = 0 - 1; %t = \"abc\";";
   for (const char* arguments : argumentLists)
   {
      const std::string list = arguments;
      run("function viaNumbers() { " + locals + " return f3(" + list + "); }");
      // Each argument's expression, and its text as the caller makes it.
      std::string texts[3];
      size_t from = 0;
      for (std::string& text : texts)
      {
         const size_t comma = list.find(',', from);
         text = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
         from = comma == std::string::npos ? list.size() : comma + 1;
      }
      std::string values[3];
      for (U32 i = 0; i < 3; i++)
      {
         run("function argumentText() { " + locals + " return " + texts[i] + "; }");
         values[i] = eval("argumentText()");
      }
      const std::string byTexts = Con::executef(4, "f3", values[0].c_str(), values[1].c_str(), values[2].c_str());
      EXPECT_EQ(eval("viaNumbers()"), byTexts) << arguments;
   }
}

// A call of another call's result shows the same calls, arguments, results and frames to
// tracing and to the call stack whether it takes the result as a number or as its text (the
// calling function's name aside), with tracing on and off.
TEST_F(CallPathSuite, ACallOfAnotherCallsResultIsTracedAsTheGeneralWayTracesIt)
{
   run("function tInner(%x, %s) { return %x * %s + 0.25; } function tOuter(%v) { backtrace(); return %v @ \"|\"; }"
       "function tNumbers(%i) { for (%r = 0; %r < 2; %r++) %w = tOuter(tInner(%i * 0.37, 29.3)); return %w; }"
       "function tTexts(%i) { for (%r = 0; %r < 2; %r++) %w = tOuter(tInner(%i * 0.37, 29.3) @ \"\"); return %w; }");
   for (const char* trace : {"1", "0"})
   {
      SCOPED_TRACE(trace);
      const auto linesOf = [&](const std::string& caller) {
         const size_t before = logBufferTexts().size();
         run(std::string("trace(") + trace + "); echo(" + caller + "(7)); trace(0);");
         std::vector<std::string> lines = logSince(before);
         for (std::string& line : lines)
            for (size_t at = line.find(caller); at != std::string::npos; at = line.find(caller))
               line.replace(at, caller.size(), "caller");
         return lines;
      };
      const std::vector<std::string> byNumbers = linesOf("tNumbers");
      EXPECT_EQ(byNumbers, linesOf("tTexts"));
      EXPECT_EQ(countOf(byNumbers, "BackTrace: ->caller->tOuter"), 2);
      EXPECT_EQ(countOf(byNumbers, "Entering tOuter("), trace[0] == '1' ? 2 : 0);
   }
}

// A recursive number call that tracing sees as the general call does (a text argument, the
// same values): trace on from the start, turned on inside the deepest calls (whose callers'
// returns are traced though their entries were not) and turned off inside; the frames a
// backtrace shows at the bottom are the same.
TEST_F(CallPathSuite, ARecursiveNumberCallIsTracedAsTheGeneralWayTracesIt)
{
   const char* const body = "{ if (%n == 1) trace($rTraceInside); if (%n < 1) { backtrace(); return 0; }"
                            " return CALLER(NEXT) + 1; }";
   for (const char* caller : {"rTraceNumber", "rTraceText"})
   {
      std::string function = std::string("function ") + caller + "(%n) " + body;
      function.replace(function.find("CALLER"), 6, caller);
      function.replace(function.find("NEXT"), 4, caller[6] == 'N' ? "%n - 1" : "%n - 1 @ \"\"");
      run(function);
   }
   for (const char* mode : {"1 1", "0 1", "1 0"})
   {
      SCOPED_TRACE(mode);
      const auto linesOf = [&](const std::string& caller) {
         const size_t before = logBufferTexts().size();
         run(std::string("$rTraceInside = getWord(\"") + mode + "\", 1); trace(getWord(\"" + mode + "\", 0)); echo(" +
             caller + "(3)); trace(0);");
         std::vector<std::string> lines = logSince(before);
         for (std::string& line : lines)
            for (size_t at = line.find(caller); at != std::string::npos; at = line.find(caller))
               line.replace(at, caller.size(), "caller");
         return lines;
      };
      const std::vector<std::string> byNumber = linesOf("rTraceNumber");
      EXPECT_EQ(byNumber, linesOf("rTraceText"));
      EXPECT_EQ(countOf(byNumber, "BackTrace: ->caller->caller->caller->caller"), 1);
      EXPECT_EQ(countOf(byNumber, "Entering caller(0)"), mode[2] == '1' ? 1 : 0);
      EXPECT_EQ(countOf(byNumber, "Leaving caller() - return 3"), mode[2] == '1' ? 1 : 0);
   }
}

// A script error deep inside recursive number calls (the depth limit, the float stack full
// of each level's operand held over its call) stops the script with its message and unwinds
// every call: the frames and the call depth are as before, and the next calls and
// declarations run from a clean state.
TEST_F(CallPathSuite, AnErrorInsideRecursiveNumberCallsUnwindsThemAll)
{
   run("function rForever(%n) { %keep = %n; return rForever(%n + 1); }"
       "function rPile(%n) { %keep = %n; return rPile(%n + 1) + %keep; }"
       "function rCount(%n) { if (%n < 1) return 0; return rCount(%n - 1) + 1; }");
   const size_t frames = gEvalState.stack.size();
   struct Stop
   {
      const char* call;
      const char* message;
   };
   for (const Stop& stop : {Stop{"rForever(0)", "call depth limit reached"}, Stop{"rPile(0)", "float stack overflow"}})
   {
      SCOPED_TRACE(stop.call);
      const size_t before = logBufferTexts().size();
      EXPECT_EQ(eval(stop.call), "");
      EXPECT_EQ(countOf(logSince(before), stop.message), 1);
      EXPECT_EQ(gEvalState.stack.size(), frames);
      EXPECT_EQ(Interpreter::getCallDepth(), 0u);
      EXPECT_EQ(eval("rCount(600)"), "600");
      EXPECT_EQ(run("echo(rCount(5) @ \"|\" @ rCount(0));"), "5|0\n");
      EXPECT_EQ(run("$rNested = new ScriptObject() { depth = rCount(3); }; echo($rNested.depth); $rNested.delete();"), "3\n");
   }
}

// Events scheduled from inside recursive number calls carry each call's own values and fire
// once, in order, after the calls have all returned.
TEST_F(CallPathSuite, ScheduleFromInsideRecursiveNumberCalls)
{
   run("$rSchedLog = \"\"; function rNote(%v, %w) { $rSchedLog = $rSchedLog @ %v @ \":\" @ %w @ \",\"; }"
       "function rSched(%n) { %w = %n * %n; if (%n < 1) return 0; schedule(10 * %n, 0, rNote, %n, %w);"
       " return rSched(%n - 1) + 1; }");
   EXPECT_EQ(eval("rSched(4)"), "4");
   EXPECT_EQ(Con::getVariable("$rSchedLog"), std::string(""));
   Sim::advanceTime(100);
   EXPECT_EQ(Con::getVariable("$rSchedLog"), std::string("1:1,2:4,3:9,4:16,"));
   Sim::advanceTime(100);
   EXPECT_EQ(Con::getVariable("$rSchedLog"), std::string("1:1,2:4,3:9,4:16,"));
}
