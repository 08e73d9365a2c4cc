// Substitution statements of an emitter datablock a client read from a server's bytes: the
// statements carry the peer mark, so a copy made for an owner runs them only in the restricted
// mode. One table of statements on the received datablock gives the copy's value or the line
// that refuses it; nothing refused runs (no variable set, the owner still there, no method of
// script called). The server's own datablock still runs its statements unrestricted.
#include "../../console/simTestFixture.h"
#include "../../printedLines.h"
#include "core/bitStream.h"
#include "game/fx/particleEmitter.h"
#include <string>

namespace
{
struct SubstitutionCase
{
   const char* name;
   const char* field;
   const char* statement; ///< the value after "$$ "
   S32 index;
   const char* value; ///< the copy's field afterwards
   const char* line;  ///< printed, with the statement in place of %s; null for none
};

void PrintTo(const SubstitutionCase& c, std::ostream* out)
{
   *out << c.name;
}

const char* const Refused = "Field Substitution Refused: datablock Received field=\"%s\" substitution=\"%s\" -- "
                            "only reads, arithmetic and listed functions run on a client";
const char* const SyntaxError = "Field Substitution Failed: field=\"%s\" substitution=\"%s\" -- syntax error";

const SubstitutionCase Cases[] = {
   {"indexArithmetic", "ejectionVelocity", "2 * ##", 3, "6", nullptr},
   {"listedFunctionAndOwnersField", "ejectionVelocity", "mSqrt(16) + %%.fieldX", 0, "11", nullptr},
   {"ownersEngineGetter", "textureName", "%%.getName()", 0, "Owner", nullptr},
   {"quit", "ejectionVelocity", "quit()", 0, "2", Refused},
   {"deleteTheOwner", "ejectionVelocity", "%%.delete()", 0, "2", Refused},
   {"methodDefinedInScript", "ejectionVelocity", "%%.scriptGetter()", 0, "2", Refused},
   {"assignment", "ejectionVelocity", "$x = 5", 0, "2", Refused},
   {"twoStatements", "ejectionVelocity", "1; quit()", 0, "2", SyntaxError},
   {"eval", "ejectionVelocity", "eval(\"quit();\")", 0, "2", Refused},
};

class ParticleSubstitutionTest : public SimTest,
                                 protected PrintedLines,
                                 public ::testing::WithParamInterface<SubstitutionCase>
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      run("datablock ParticleData(Mote) { lifetimeMS = 500; };"
          "datablock ParticleEmitterData(Spout) { particles = \"Mote\"; };"
          "new ScriptObject(Owner) { class = \"SpoutOwner\"; fieldX = 7; };"
          "function SpoutOwner::scriptGetter(%this) { $scriptGetterRan = 1; return 9; }");
      mSpout = dynamic_cast<ParticleEmitterData*>(Sim::findObject("Spout"));
      mOwner = Sim::findObject("Owner");
      ASSERT_NE(mSpout, nullptr);
      ASSERT_NE(mOwner, nullptr);
   }
   void TearDown() override
   {
      stop();
      SimTest::TearDown();
   }

   /// The server's datablock as a client reads it from its bytes, registered and prepared.
   ParticleEmitterData* receive()
   {
      U8 bytes[2048] = {};
      BitStream out(bytes, sizeof(bytes));
      mSpout->packData(&out);
      BitStream in(bytes, sizeof(bytes));
      ParticleEmitterData* received = new ParticleEmitterData;
      received->unpackData(&in);
      EXPECT_TRUE(received->registerObject("Received"));
      char error[256];
      EXPECT_TRUE(received->preload(false, error)) << error;
      return received;
   }

   ParticleEmitterData* mSpout = nullptr;
   SimObject* mOwner = nullptr;
};

std::string caseName(const ::testing::TestParamInfo<SubstitutionCase>& info)
{
   return info.param.name;
}
} // namespace

TEST_P(ParticleSubstitutionTest, AReceivedStatementRunsOnlyInTheRestrictedMode)
{
   const SubstitutionCase& c = GetParam();
   mSpout->setDataField(StringTable->insert(c.field), nullptr, (std::string("$$ ") + c.statement).c_str());
   ParticleEmitterData* received = receive();
   ASSERT_TRUE(received->getSubstitutions()[0]->fromPeer);

   ParticleEmitterData* copy = received->cloneWithSubstitutions(mOwner, c.index);
   ASSERT_NE(copy, received);
   EXPECT_EQ(std::string(copy->getDataField(StringTable->insert(c.field), nullptr)), c.value);
   if (c.line)
   {
      char line[512];
      std::snprintf(line, sizeof(line), c.line, c.field, c.statement);
      EXPECT_TRUE(printed(line)) << line;
   }
   else
   {
      EXPECT_FALSE(printedPrefix("Field Substitution"));
   }
   EXPECT_EQ(eval("$x"), "");
   EXPECT_EQ(eval("$scriptGetterRan"), "");
   EXPECT_EQ(eval("isObject(Owner)"), "1");
   delete copy;
   received->deleteObject();
}

INSTANTIATE_TEST_SUITE_P(Statements, ParticleSubstitutionTest, ::testing::ValuesIn(Cases), caseName);

TEST_F(ParticleSubstitutionTest, TheServersOwnStatementsRunUnrestricted)
{
   mSpout->setDataField(StringTable->insert("ejectionVelocity"), nullptr, "$$ %%.scriptGetter()");
   ParticleEmitterData* copy = mSpout->cloneWithSubstitutions(mOwner, 0);
   ASSERT_NE(copy, mSpout);
   EXPECT_EQ(copy->ejectionVelocity, 9.0f);
   EXPECT_EQ(eval("$scriptGetterRan"), "1");
   delete copy;
}
