// Non-finite values in a datablock's declaration: a field that the class's own validation
// repairs keeps the value until that validation has run, so the repair (and its message) wins;
// what the validation leaves non-finite takes the value from before the declaration set it,
// with the field's refusal; every other float field refuses the value where it is set, and so
// does every field once the datablock is registered.
#include "simTestFixture.h"
#include "console/consoleTypes.h"
#include <cmath>
#include <ostream>

namespace
{
class DeclaredValuesBlock : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   F32 repaired = 2.0f;   ///< onAdd makes a non-finite value 1, with a warning
   F32 unrepaired = 7.0f; ///< kept for onAdd, which leaves it alone
   F32 plain = 5.0f;      ///< refused where it is set
   bool sawNonFinitePlain = false;
   static void registerFields()
   {
      Parent::registerFields();
      addField("repaired", TypeF32, Offset(repaired, DeclaredValuesBlock));
      addField("unrepaired", TypeF32, Offset(unrepaired, DeclaredValuesBlock));
      addField("plain", TypeF32, Offset(plain, DeclaredValuesBlock));
      repairNonFiniteInValidation("repaired");
      repairNonFiniteInValidation("unrepaired");
   }
   bool onAdd() override
   {
      if (!Parent::onAdd())
         return false;
      sawNonFinitePlain = !std::isfinite(plain);
      if (!std::isfinite(repaired))
      {
         Con::warnf("DeclaredValuesBlock(%s) repaired is not a number; using 1", getName());
         repaired = 1.0f;
      }
      return true;
   }
   DECLARE_CONOBJECT(DeclaredValuesBlock);
};
IMPLEMENT_CO_DATABLOCK(DeclaredValuesBlock);

struct DeclarationCase
{
   const char* name;
   const char* script; ///< declares the datablock DvSubject
   const char* field;
   const char* value;   ///< the field's value afterwards
   const char* message; ///< a line printed, "" for none
   const char* absent;  ///< a line that must not be printed, "" for none
};

void PrintTo(const DeclarationCase& c, std::ostream* out)
{
   *out << c.name;
}

const DeclarationCase DeclarationCases[] = {
   {"repairedByItsValidation", "datablock DeclaredValuesBlock(DvSubject) { repaired = \"nan\"; };", "repaired", "1",
    "DeclaredValuesBlock(DvSubject) repaired is not a number; using 1", "invalid value for repaired"},
   {"leftByItsValidation", "datablock DeclaredValuesBlock(DvSubject) { unrepaired = \"inf\"; };", "unrepaired", "7",
    "invalid value for unrepaired: \"inf\" is not finite; the field keeps its value", ""},
   {"leftTakesTheParentsValue",
    "datablock DeclaredValuesBlock(DvBase) { unrepaired = 3; };"
    "datablock DeclaredValuesBlock(DvSubject : DvBase) { unrepaired = \"-inf\"; };",
    "unrepaired", "3", "invalid value for unrepaired: \"-inf\" is not finite; the field keeps its value", ""},
   {"setTwiceTakesTheValueFromBeforeBoth", "datablock DeclaredValuesBlock(DvSubject) { unrepaired = \"nan\"; unrepaired = \"1e39\"; };",
    "unrepaired", "7", "invalid value for unrepaired: \"1e39\" is not finite; the field keeps its value", ""},
   {"aFieldWithoutARepair", "datablock DeclaredValuesBlock(DvSubject) { plain = \"nan\"; };", "plain", "5",
    "invalid value for plain: \"nan\" is not finite; the field keeps its value", ""},
   {"registeredRefusesEvenARepairedField", "datablock DeclaredValuesBlock(DvSubject) { repaired = 4; }; DvSubject.repaired = \"nan\";",
    "repaired", "4", "invalid value for repaired: \"nan\" is not finite; the field keeps its value",
    "DeclaredValuesBlock(DvSubject) repaired is not a number; using 1"},
};

class DeclaredValuesTest : public SimTest, public testing::WithParamInterface<DeclarationCase>
{
};
} // namespace

TEST_P(DeclaredValuesTest, TheRepairWinsElseTheValueFromBeforeStands)
{
   const DeclarationCase& c = GetParam();
   run(c.script);
   DeclaredValuesBlock* block = nullptr;
   ASSERT_TRUE(Sim::findObject("DvSubject", block));
   EXPECT_EQ(eval(std::string("DvSubject.") + c.field), c.value);
   EXPECT_FALSE(block->sawNonFinitePlain) << "onAdd never sees a value its validation does not repair";
   if (*c.message)
   {
      EXPECT_TRUE(logContains(c.message)) << c.message;
   }
   if (*c.absent)
   {
      EXPECT_FALSE(logContains(c.absent)) << c.absent;
   }
   // The datablock's value is finite as the rest of the world reads it.
   for (const F32 value : {block->repaired, block->unrepaired, block->plain})
      EXPECT_TRUE(std::isfinite(value));
}

INSTANTIATE_TEST_SUITE_P(Declarations, DeclaredValuesTest, testing::ValuesIn(DeclarationCases),
                         [](const testing::TestParamInfo<DeclarationCase>& info) { return std::string(info.param.name); });
