// Object fields and objects named in script code, as the interpreter reaches them: a field
// rewritten shorter or longer keeps exactly its new text, and a name written in the code finds
// whatever object holds that name when the code runs.
#include "simTestFixture.h"
#include "console/scriptObjectSystem.h"

TEST_F(SimTest, FieldsRewrittenShorterAndLongerKeepTheirText)
{
   EXPECT_EQ(run("new SimObject(FieldRewrite) { v = \"a first value\"; };"
                 "FieldRewrite.v = \"x\"; echo(FieldRewrite.v);"
                 "FieldRewrite.v = \"a value longer than the first one\"; echo(FieldRewrite.v);"
                 "FieldRewrite.v = getSubStr(FieldRewrite.v, 2, 5); echo(FieldRewrite.v);"
                 "for ($sim_i = 8; $sim_i < 12; $sim_i++) FieldRewrite.n = FieldRewrite.n + $sim_i;"
                 "echo(FieldRewrite.n);"
                 "FieldRewrite.v = \"\"; echo(\"[\", FieldRewrite.v, \"]\", FieldRewrite.getDynamicFieldCount());"),
             "x\n"
             "a value longer than the first one\n"
             "value\n"
             "38\n"
             "[]1\n");
}

TEST_F(SimTest, ObjectsNamedInCodeFollowRenamesAndDeletes)
{
   EXPECT_EQ(run("function sim_readNamed() { return NamedFirst.tag @ \"|\" @ NamedSecond.tag; }"
                 "new SimObject(NamedFirst) { tag = \"one\"; }; echo(sim_readNamed());"
                 "NamedFirst.setName(NamedSecond); echo(sim_readNamed());"
                 "new SimObject(NamedFirst) { tag = \"two\"; }; echo(sim_readNamed());"
                 "NamedSecond.delete(); echo(sim_readNamed()); namedfirst.tag = \"any case\"; echo(NAMEDFIRST.tag);"),
             "one|\n"
             "|one\n"
             "two|one\n"
             "two|\n"
             "any case\n");
}

// The interpreter keeps the entries of plain dynamic fields it reached; each must be dropped
// before it could name freed memory or a field that getDataField no longer reaches.
TEST_F(SimTest, KeptFieldEntriesLastOnlyWhileTheirFieldIsReachedTheSameWay)
{
   ScriptObjectSystem& objects = ScriptObjectSystem::get();
   const StringTableEntry count = StringTable->insert("count");
   SimObject* object = new SimObject;
   ASSERT_TRUE(object->registerObject());
   EXPECT_EQ(objects.findFieldEntryCached(object, count), nullptr) << "unset";
   object->setDataField(count, nullptr, "7");
   SimFieldDictionary::Entry* entry = objects.findFieldEntryCached(object, count);
   ASSERT_NE(entry, nullptr);
   EXPECT_STREQ(entry->text(), "7");
   EXPECT_EQ(entry->length(), 1u);

   object->setModDynamicFields(false);
   EXPECT_EQ(objects.findFieldEntryCached(object, count), nullptr) << "no dynamic access";
   object->setModDynamicFields(true);
   EXPECT_EQ(objects.findFieldEntryCached(object, count), entry);
   object->setDataField(count, nullptr, "");
   EXPECT_EQ(objects.findFieldEntryCached(object, count), nullptr) << "emptied";

   object->setDataField(count, nullptr, "8");
   ASSERT_NE(objects.findFieldEntryCached(object, count), nullptr);
   const U64 before = SimFieldDictionary::getLayoutSequence();
   object->deleteObject();
   EXPECT_NE(SimFieldDictionary::getLayoutSequence(), before) << "an object gone with its fields";

   // A declared field is never handed out, even over a dynamic one of its name written while
   // declared fields were out of reach: it is read through its type.
   SimObject* other = new SimObject;
   ASSERT_TRUE(other->registerObject());
   const StringTableEntry internalName = StringTable->insert("internalName");
   other->setModStaticFields(false);
   other->setDataField(internalName, nullptr, "dynamic");
   EXPECT_NE(objects.findFieldEntryCached(other, internalName), nullptr);
   other->setModStaticFields(true);
   EXPECT_EQ(objects.findFieldEntryCached(other, internalName), nullptr);
   other->deleteObject();
}
