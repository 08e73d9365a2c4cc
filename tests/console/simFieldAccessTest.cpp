// Object fields and objects named in script code, as the interpreter reaches them: a field
// rewritten shorter or longer keeps exactly its new text, and a name written in the code finds
// whatever object holds that name when the code runs.
#include "simTestFixture.h"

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
