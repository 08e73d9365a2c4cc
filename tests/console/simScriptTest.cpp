// Simulation objects as scripts see them: declarations, names, ids and paths, fields,
// saving, scheduling, sets, groups and datablocks, all run through the interpreter.
#include "simTestFixture.h"

namespace
{
/// Counts the objects of its class alive, registered or not.
class SimTestCountedDeclaration : public SimObject
{
   typedef SimObject Parent;

public:
   // Raised by the constructor and lowered by the destructor, so it also counts objects that were
   // built but never registered, which no lookup by name or id could reveal.
   static int sAlive;
   SimTestCountedDeclaration() { sAlive++; }
   ~SimTestCountedDeclaration() override { sAlive--; }
   DECLARE_CONOBJECT(SimTestCountedDeclaration);
   // Adds no field of its own, so `depth`, which the declarations below set, is not declared by
   // this class.
   static void registerFields() { Parent::registerFields(); }
};
int SimTestCountedDeclaration::sAlive = 0;
IMPLEMENT_CONOBJECT(SimTestCountedDeclaration);
} // namespace

TEST_F(SimTest, ScriptObjectsFoundByNameIdAndPath)
{
   // run() hands back what the script echoed, one line per echo, and echo joins its arguments with
   // no separator: five true results read 11111. Foo is created outside a group, so getGroup()
   // gives -1, the same value nameToID gives for a name it can't find. RootGroup is not found by
   // name, while GuiGroup is found both as a path and as a bare name. The class name given to
   // isMemberOfClass matches regardless of case.
   EXPECT_EQ(run("$sim_o = new SimObject(Foo) { a = 1; };"
                 "echo($sim_o == Foo.getId(), nameToID(Foo) == $sim_o, isObject(Foo), isObject($sim_o), Foo.a);"
                 "echo(Foo.getName(), \" \", $sim_o.getClassName(), \" \", Foo.getGroup());"
                 "echo(isObject(0), isObject(\"\"), isObject(NoSuchSimThing), nameToID(NoSuchSimThing));"
                 "echo(nameToID(RootGroup), \" \", nameToID(\"/GuiGroup\"), \" \", nameToID(\"GuiGroup\"));"
                 "Foo.setName(Bar); echo(isObject(Foo), isObject(Bar));"
                 "echo(Bar.isMemberOfClass(simobject), Bar.isMemberOfClass(SimSet));"),
             "11111\n"
             "Foo SimObject -1\n"
             "000-1\n"
             "-1 8203 8203\n"
             "01\n"
             "10\n");
   // Two live objects may share a name, and the lookup finds the newer one. Twin.delete()
   // therefore removes the object with n = 2, after which the name leads to the older one again:
   // 2, then 1.
   EXPECT_EQ(run("new SimObject(Twin) { n = 1; }; new SimObject(Twin) { n = 2; };"
                 "echo(Twin.n); Twin.delete(); echo(Twin.n);"),
             "2\n1\n");
}

TEST_F(SimTest, ScriptFieldsAndDynamicFields)
{
   // An indexed dynamic field is kept under its name with the index appended, so list[2] and list2
   // read the same value. The count goes from 2 (alpha, list2) to 3 with beta, then back to 2,
   // because assigning an empty string removes a dynamic field. Setting canSaveDynamicFields
   // leaves the count at 2, since it is not a dynamic field. Folding the case keeps the check
   // independent of how names are capitalised in the output.
   EXPECT_EQ(lowerCase(run("new SimObject(F) { alpha = \"one\"; list[2] = \"x\"; };"
                 "echo(F.getDynamicFieldCount(), \" \", F.list[2], \" \", F.list2, \" \", F.getFieldValue(alpha));"
                 "F.setFieldValue(beta, \"b\"); echo(F.beta, F.getDynamicFieldCount());"
                 "F.alpha = \"\"; echo(F.getDynamicFieldCount());"
                 "F.setInternalName(inner); echo(F.getInternalName(), \" \", F.internalName);"
                 "F.canSaveDynamicFields = 0; echo(F.canSaveDynamicFields, F.getDynamicFieldCount());")),
             "2 x x one\n"
             "b3\n"
             "2\n"
             "inner inner\n"
             "02\n");
   // Emptied so that the message looked for below can only come from the next call.
   Con::clearLogBuffer();
   // Two dynamic fields are left, so index 5 is past the end: the call yields an empty string and
   // logs the error.
   EXPECT_EQ(eval("F.getDynamicField(5)"), "");
   EXPECT_TRUE(logContains("Invalid dynamic field index passed to SimObject::getDynamicField!"));
   // The text is the name, a tab and the value. The order of dynamic fields is not part of the
   // contract, so either remaining field may come first.
   const std::string first = lowerCase(eval("F.getDynamicField(0)"));
   EXPECT_TRUE(first == "beta\tb" || first == "list2\tx") << first;
}

TEST_F(SimTest, ScriptSaveWritesTheBlock)
{
   const std::string file = at("mission.cs");
   run("new SimGroup(Mission) { new SimObject(Spawn) { team = \"1\"; }; new SimObject() { }; };"
       "$sim_ok = Mission.save(\"" + file + "\", false, false);");
   // The std::string makes this a comparison of characters instead of addresses.
   EXPECT_EQ(Con::getVariable("$sim_ok"), std::string("1"));
   // Compared byte for byte, CRLF line ends included. The isObject line lets the text run while an
   // old Mission still exists. Each nesting level indents by three spaces and dynamic fields go
   // three deeper than declared ones, so inside Spawn canSaveDynamicFields has six spaces and team
   // has nine. An object without a name gets empty parentheses.
   EXPECT_EQ(readFile(file.c_str()), "//--- OBJECT WRITE BEGIN ---\r\n"
                                     "if (isObject(Mission)) Mission.delete();\r\n"
                                     "new SimGroup(Mission) {\r\n"
                                     "   canSaveDynamicFields = \"1\";\r\n"
                                     "\r\n"
                                     "   new SimObject(Spawn) {\r\n"
                                     "      canSaveDynamicFields = \"1\";\r\n"
                                     "         team = \"1\";\r\n"
                                     "   };\r\n"
                                     "   new SimObject() {\r\n"
                                     "      canSaveDynamicFields = \"1\";\r\n"
                                     "   };\r\n"
                                     "};\r\n"
                                     "//--- OBJECT WRITE END ---\r\n");
   // The saved text recreates the objects.
   run("Mission.delete();");
   // Mission was deleted just before, so what the next check finds must come from the saved text.
   run(readFile(file.c_str()));
   EXPECT_EQ(run("echo(Mission.getCount(), \" \", Spawn.team, \" \", Spawn.getGroup() == Mission.getId());"),
             "2 1 1\n");
}

TEST_F(SimTest, NamesThatAreNotIdentifiersAreWrittenAsStrings)
{
   // Such a name written bare would be script: the text comes back only as the object.
   run("new SimGroup(Mission) { new SimObject(\"y) {}; echo(\\\"RAN\\\"); new SimObject(z\") { }; };");
   // The script's escapes are resolved by now, so the object's name holds plain quotes. Written
   // bare, it would turn one declaration into three statements: an object y, an echo, and an
   // object z.
   SimObject* inner = Sim::findObject("y) {}; echo(\"RAN\"); new SimObject(z");
   ASSERT_NE(inner, nullptr);
   inner->setDataField(StringTable->insert("good"), nullptr, "1");
   // Written as it stands, this field name would give `bad = 1; echo("RAN"); x = "1";`. Unlike an
   // object name, it is not put in quotes: the writer leaves the field out and logs that it did.
   inner->setDataField(StringTable->insert("bad = 1; echo(\"RAN\"); x"), nullptr, "1");
   const std::string file = at("names.cs");
   run("Mission.save(\"" + file + "\");");
   const std::string text = readFile(file.c_str());
   EXPECT_NE(text.find("   new SimObject(\"y) {}; echo(\\\"RAN\\\"); new SimObject(z\") {\r\n"), std::string::npos) << text;
   EXPECT_NE(text.find("good = \"1\";"), std::string::npos);
   // No part of the skipped field may reach the file, while the ordinary field next to it must
   // still be there.
   EXPECT_EQ(text.find("bad"), std::string::npos);
   EXPECT_TRUE(logContains("SimObject::writeFields: skipped the field 'bad = 1; echo(\"RAN\"); x'"));
   run("Mission.delete();");
   // Empty output shows that the echo inside the name did not run when the text was read back.
   EXPECT_EQ(run(readFile(file.c_str())), "");
   EXPECT_NE(Sim::findObject("y) {}; echo(\"RAN\"); new SimObject(z"), nullptr);
}

TEST_F(SimTest, ScriptScheduleAndCancel)
{
   // The second argument of schedule is the object the event belongs to, with 0 for none. A name
   // that finds no object makes schedule return 0 and queue nothing. $sim_x is cancelled before
   // time moves, so its "x" must never show up in the log.
   run("$sim_log = \"\"; function note(%x) { $sim_log = $sim_log @ %x; }"
       "function SimObject::ping(%this, %x) { $sim_log = $sim_log @ %this.getName() @ %x; }"
       "new SimObject(Pinger);"
       "$sim_a = schedule(100, 0, note, \"a\");"
       "$sim_b = schedule(100, 0, note, \"b\");"
       "$sim_c = schedule(50, 0, note, \"c\");"
       "$sim_p = Pinger.schedule(100, ping, \"!\");"
       "$sim_dead = Pinger.schedule(10, ping, \"?\");"
       "$sim_gone = schedule(10, NoSuchSimObject, note, \"x\");"
       "$sim_x = schedule(20, 0, note, \"x\"); cancel($sim_x);");
   EXPECT_EQ(Con::getVariable("$sim_gone"), std::string("0"));
   EXPECT_EQ(eval("isEventPending($sim_x)"), "0");
   EXPECT_EQ(eval("getEventTimeLeft($sim_a)"), "100");
   EXPECT_EQ(eval("getScheduleDuration($sim_a)"), "100");
   // Time moves only through these calls. At 40 only the ping due at 10 has fired, and the event
   // due at 100 has 60 left with 40 behind it.
   Sim::advanceTime(40);
   EXPECT_EQ(eval("getEventTimeLeft($sim_a) SPC getTimeSinceStart($sim_a)"), "60 40");
   EXPECT_EQ(Con::getVariable("$sim_log"), std::string("Pinger?"));
   // Reaches 100. The event due at 50 runs first, then the three due at 100 in the order they were
   // scheduled: c, a, b, then Pinger's "!".
   Sim::advanceTime(60);
   EXPECT_EQ(Con::getVariable("$sim_log"), std::string("Pinger?cabPinger!"));

   // An event dies with the object that carries it.
   run("$sim_e = schedule(30, Pinger, note, \"never\"); $sim_m = Pinger.schedule(30, ping, \"never\"); Pinger.delete();"
       "$sim_pending = isEventPending($sim_e) @ isEventPending($sim_m);");
   // Covers both ways of tying an event to an object: schedule() with Pinger as its second
   // argument, and the schedule method called on Pinger.
   EXPECT_EQ(Con::getVariable("$sim_pending"), std::string("00"));
   // Goes well past the 30 at which both events were due, so an unchanged log proves they were
   // dropped and not merely late.
   Sim::advanceTime(100);
   EXPECT_EQ(Con::getVariable("$sim_log"), std::string("Pinger?cabPinger!"));
}

TEST_F(SimTest, ScriptObjectDeletingItselfInACall)
{
   // The method deletes its own object and still runs to its end: %this no longer names an object,
   // which echoes 0, yet the return value 5 reaches the caller.
   EXPECT_EQ(run("function SimObject::selfDestruct(%this) { %this.delete(); echo(isObject(%this)); return 5; }"
                 "new SimObject(Doomed); echo(Doomed.selfDestruct()); echo(isObject(Doomed));"),
             "0\n5\n0\n");
   // Scheduled on itself: runs once, deletes, and nothing else fires.
   run("function SimObject::tick(%this) { $sim_ticks++; %this.schedule(10, tick); if ($sim_ticks == 3) %this.delete(); }"
       "$sim_ticks = 0; new SimObject(Ticker); Ticker.tick();");
   // The direct call is tick 1, and the events at 10 and 20 are ticks 2 and 3. Tick 3 has already
   // scheduled another event for 30 when it deletes the object, and that event goes with it, so
   // the count stays at 3.
   Sim::advanceTime(100);
   EXPECT_EQ(Con::getVariable("$sim_ticks"), std::string("3"));
   EXPECT_EQ(Sim::getPendingEventCount(), 0u);
}

TEST_F(SimTest, ScriptSetsAndGroups)
{
   // A group owns its members, so G2.add(M) takes M out of G1, giving counts 0 and 1.
   // isChildOfGroup answers 1 for G2's id but 0 for the bare name G2, and also 0 for an id that is
   // not a group. A set takes M without changing its owner and holds it once even when it is added
   // twice. Deleting M empties both containers.
   EXPECT_EQ(run("new SimGroup(G1); new SimGroup(G2); new SimObject(M);"
                 "G1.add(M); G2.add(M);"
                 "echo(G1.getCount(), G2.getCount(), M.getGroup() == G2.getId(), M.isChildOfGroup(G2.getId()));"
                 "echo(M.isChildOfGroup(M.getId()), M.isChildOfGroup(G1.getId()), M.isChildOfGroup(G2));"
                 "new SimSet(S); S.add(M); S.add(M); echo(S.getCount(), S.isMember(M));"
                 "M.delete(); echo(S.getCount(), G2.getCount());"),
             "0111\n"
             "000\n"
             "11\n"
             "00\n");

   // An object declared inside a set's block becomes a member but gets no owner, hence getGroup()
   // -1; inside a group's block it gets both. With one member, the indexes -1 and 1 are both out
   // of range and give -1.
   EXPECT_EQ(run("new SimSet(S2) { new SimObject(InSet); };"
                 "new SimGroup(G3) { new SimObject(InGroup); };"
                 "echo(S2.isMember(InSet), InSet.getGroup(), \" \", G3.isMember(InGroup), InGroup.getGroup() == "
                 "G3.getId());"
                 "echo(G3.getObject(0) == InGroup.getId(), G3.getObject(-1), G3.getObject(1));"
                 "echo(S2.isMember(NoSuchSimMember));"
                 "G3.add(NoSuchSimMember); S2.remove(InGroup);"),
             "1-1 11\n"
             "1-1-1\n"
             "0\n");
   // The script carries on after each of these failures, so the log is where the reason shows.
   EXPECT_TRUE(logContains("Set::getObject index out of range."));
   EXPECT_TRUE(logContains("SimSet::isMember: NoSuchSimMember is not an object."));
   EXPECT_TRUE(logContains("Set::add: Object \"NoSuchSimMember\" doesn't exist"));
   EXPECT_TRUE(logContains("Set::remove: Object \"InGroup\" does not exist in set"));

   // Starting from O1 O2 O3, bringToFront(O3) gives O3 O1 O2, pushToBack(O1) gives O3 O2 O1, and
   // reorder(O2, O3) puts O2 ahead of O3: O2 O3 O1. clear() empties the set but leaves the objects
   // alive.
   EXPECT_EQ(run("new SimSet(Order); new SimObject(O1); new SimObject(O2); new SimObject(O3);"
                 "Order.add(O1, O2, O3); Order.bringToFront(O3); Order.pushToBack(O1); Order.reorder(O2, O3);"
                 "for ($sim_i = 0; $sim_i < Order.getCount(); $sim_i++) echo(Order.getObject($sim_i).getName());"
                 "Order.clear(); echo(Order.getCount(), isObject(O1));"),
             "O2\nO3\nO1\n01\n");

   // Deleting a group deletes what it owns.
   EXPECT_EQ(run("new SimGroup(Outer) { new SimGroup(Inner) { new SimObject(Leaf); }; };"
                 "Outer.delete(); echo(isObject(Inner), isObject(Leaf));"),
             "00\n");

   // An object moved from a group into one of that group's own groups is owned by the inner one
   // alone, and goes with the outer group's deletion through it.
   EXPECT_EQ(run("new SimGroup(NestOuter) { new SimGroup(NestInner); new SimObject(NestMover); };"
                 "NestInner.add(NestMover);"
                 "echo(NestOuter.getCount(), NestInner.getCount(), NestMover.getGroup() == NestInner.getId());"
                 "NestOuter.add(NestMover); echo(NestOuter.getCount(), NestInner.getCount());"
                 "NestInner.add(NestMover); NestOuter.delete(); echo(isObject(NestInner), isObject(NestMover));"),
             "111\n"
             "20\n"
             "00\n");

   Con::clearLogBuffer();
   run("new SimGroup(Listed) { new SimSet(); new SimObject(ListedChild); }; Listed.listObjects();");
   const std::vector<std::string> lines = logBufferTexts();
   // Must stop the test here: with fewer than two lines, size() - 2 would wrap around to a huge
   // index.
   ASSERT_GE(lines.size(), 2u);
   // An unnamed object is listed by id alone, while a named one has its quoted name after a comma.
   // The space at the end of the SimObject line is part of the format.
   EXPECT_EQ(lines[lines.size() - 2], "   " + eval("Listed.getObject(0)") + ": SimSet (g)");
   EXPECT_EQ(lines[lines.size() - 1], "   " + eval("ListedChild.getId()") + ",\"ListedChild\": SimObject ");
}

TEST_F(SimTest, ScriptInternalNameSearch)
{
   // With true the search goes down into nested groups and finds the object two levels below.
   // Without it only direct members are looked at, and the result is 0.
   EXPECT_EQ(run("new SimGroup(Top) { new SimGroup() { new SimObject() { internalName = \"deep\"; }; }; };"
                 "$sim_found = Top.findObjectByInternalName(deep, true);"
                 "echo($sim_found.getInternalName(), Top.findObjectByInternalName(deep));"),
             "deep0\n");
}

TEST_F(SimTest, ScriptDatablocksNumberedAndRedeclared)
{
   // Ids start at 3. Declaring D1 again with the same class changes the existing object: it keeps
   // id 3, takes the new note, and the group still counts 2. D3 : D1 starts from D1's fields as
   // they are at that moment, so its note is "again" and not "first".
   EXPECT_EQ(run("datablock SimDataBlock(D1) { note = \"first\"; };"
                 "datablock SimDataBlock(D2) { x = 1; };"
                 "echo(D1.getId(), D2.getId(), D1.getGroup() == DataBlockGroup.getId());"
                 "datablock SimDataBlock(D1) { note = \"again\"; };"
                 "echo(D1.getId(), D1.note, DataBlockGroup.getCount());"
                 "datablock SimDataBlock(D3 : D1) { y = 1; };"
                 "echo(D3.getId(), D3.note);"),
             "341\n"
             "3again2\n"
             "5again\n");
   run("datablock SimSet(D1) { x = 1; };");
   EXPECT_TRUE(logContains("Cannot re-declare data block D1 with a different class."));
   run("datablock SimObject(NotABlock) { x = 1; };");
   EXPECT_TRUE(logContains("Unable to instantiate non-datablock class SimObject."));

   // Deleting all datablocks also restarts the numbering, so the next one gets id 3 again.
   EXPECT_EQ(run("deleteDataBlocks(); echo(isObject(D1), DataBlockGroup.getCount());"
                 "datablock SimDataBlock(Fresh) { x = 1; }; echo(Fresh.getId());"),
             "00\n3\n");

   // A datablock saves with its own keyword.
   run("Fresh.save(\"" + at("block.cs") + "\");");
   // Besides the keyword, this differs from the group's text above in having no isObject line.
   EXPECT_EQ(lowerCase(readFile(at("block.cs").c_str())), lowerCase("//--- OBJECT WRITE BEGIN ---\r\n"
                                                                    "datablock SimDataBlock(Fresh) {\r\n"
                                                                    "   canSaveDynamicFields = \"1\";\r\n"
                                                                    "      x = \"1\";\r\n"
                                                                    "};\r\n"
                                                                    "//--- OBJECT WRITE END ---\r\n"));
}

// A script error inside a declaration's field values (here the limit of declarations open at
// once, reached by declarations nested through recursion) stops the script: the objects still being given their
// fields were never registered and go with it, while an object registered before (the group
// around them) stays, and the next declarations run as ever.
TEST_F(SimTest, ObjectsLeftUnfinishedByAStoppedScriptAreDeleted)
{
   // The checks below are relative to this count, so objects of the class left over from elsewhere
   // would not upset them.
   const int before = SimTestCountedDeclaration::sAlive;
   // The field value is worked out while its declaration is still open, so each level of recursion
   // leaves one more unregistered object waiting for its `depth`.
   run("function sdDeeper(%n) { return new SimTestCountedDeclaration() { depth = sdDeeper(%n + 1); }; }");
   Con::clearLogBuffer();
   EXPECT_EQ(eval("sdDeeper(0)"), "");
   EXPECT_TRUE(logContains("object declarations nested too deep"));
   EXPECT_EQ(SimTestCountedDeclaration::sAlive, before);

   Con::clearLogBuffer();
   // SdHolder and SdKept are registered before the third declaration starts its field value. Only
   // that third object is unfinished when the script stops, so the holder ends up with one member.
   run("new SimGroup(SdHolder) { new SimTestCountedDeclaration(SdKept); new SimTestCountedDeclaration() { depth = sdDeeper(0); }; };");
   EXPECT_TRUE(logContains("object declarations nested too deep"));
   EXPECT_EQ(run("echo(isObject(SdHolder), isObject(SdKept), SdHolder.getCount());"), "111\n");
   // The one extra object is SdKept.
   EXPECT_EQ(SimTestCountedDeclaration::sAlive, before + 1);

   // A declaration that works again shows that the stopped script left no declarations counted as
   // open. Deleting SdHolder takes SdKept with it, which brings the count back to where it began.
   EXPECT_EQ(run("$sdAfter = new SimTestCountedDeclaration(SdAfter) { depth = 2; }; echo($sdAfter.depth, SdHolder.getCount());"
                 "SdHolder.delete(); SdAfter.delete();"),
             "21\n");
   EXPECT_EQ(SimTestCountedDeclaration::sAlive, before);
}
