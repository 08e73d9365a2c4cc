// The console types that hold simulation objects, the datablock-pointer types and the field
// validators, on registered objects.
#include "simTestFixture.h"
#include "console/consoleTypes.h"
#include "console/typeValidators.h"

namespace
{
// The class the pointer type is declared for; the derived class below shows that subclasses are
// accepted as well.
class TypesTestBlock : public SimDataBlock
{
   typedef SimDataBlock Parent;

public:
   DECLARE_CONOBJECT(TypesTestBlock);
};
IMPLEMENT_CO_DATABLOCK(TypesTestBlock);

class TypesTestDerivedBlock : public TypesTestBlock
{
   typedef TypesTestBlock Parent;

public:
   DECLARE_CONOBJECT(TypesTestDerivedBlock);
};
IMPLEMENT_CO_DATABLOCK(TypesTestDerivedBlock);

// Provides TypeTypesTestBlockPtr, used below. The derived class has no pointer type of its own and
// is assigned through this one.
ConsoleDatablockType(TypesTestBlock)

FRangeValidator gUnitRange(0.0f, 1.0f);
// The value is divided by 32 before the range 1 to 100 applies, so 640 is stored as 20.
IRangeValidatorScaled gScaled(32, 1, 100);

// Has one field for each validator, so both can be tested by direct calls and through script.
class TypesTestThing : public SimObject
{
   typedef SimObject Parent;

public:
   F32 fraction = 0.0f;
   S32 scaled = 0;
   static void registerFields()
   {
      Parent::registerFields();
      // The validators are passed by address, so they are file-level objects that live as long as
      // the field records may use them.
      addValidatedField("fraction", TypeF32, Offset(fraction, TypesTestThing), &gUnitRange);
      addValidatedField("scaled", TypeS32, Offset(scaled, TypesTestThing), &gScaled);
   }
   DECLARE_CONOBJECT(TypesTestThing);
};
IMPLEMENT_CONOBJECT(TypesTestThing);

// Like the helpers of the core type tests, but without an enum table or flag, which the types here
// do not need.
std::string get(S32 type, void* data)
{
   return Con::getData(type, data, 0);
}

void set(S32 type, void* data, std::vector<const char*> argv)
{
   Con::setData(type, data, 0, S32(argv.size()), argv.data());
}

class ConsoleTypesSimTest : public SimTest
{
protected:
   // Registers the object, which gives it an id, and hands it back with its own type. The caller
   // must end its life with deleteObject.
   template <class T> T* add(T* object, const char* name = nullptr)
   {
      EXPECT_TRUE(name ? object->registerObject(name) : object->registerObject());
      return object;
   }
};
} // namespace

TEST_F(ConsoleTypesSimTest, ObjectTypesCloseTheCoreList)
{
   // The core types take ids 0 to 13, so one more or one fewer of them would shift these two.
   EXPECT_EQ(TypeSimObjectPtr, 14);
   EXPECT_EQ(TypeSimObjectName, 15);
   for (S32 id : {TypeSimObjectPtr, TypeSimObjectName})
   {
      ConsoleBaseType* type = ConsoleBaseType::getType(id);
      // Both types share the class name and the pointer size; they differ in how they read back an
      // object without a name.
      EXPECT_STREQ(type->getTypeClassName(), "SimObjectPtr");
      EXPECT_EQ(type->getTypeSize(), S32(sizeof(SimObject*)));
      EXPECT_FALSE(type->isDatablock());
   }
   EXPECT_STREQ(ConsoleBaseType::getType(TypeSimObjectName)->getTypeName(), "TypeSimObjectName");
}

TEST_F(ConsoleTypesSimTest, ObjectPointersFoundByNameOrIdAndReadBack)
{
   // One object with a name and one without, since the two pointer types read the second kind
   // differently.
   SimObject* named = add(new SimObject, "TypesTestNamed");
   SimObject* unnamed = add(new SimObject);
   const std::string unnamedId = std::to_string(unnamed->getId());

   SimObject* ptr = nullptr;
   set(TypeSimObjectPtr, &ptr, {"TypesTestNamed"});
   EXPECT_EQ(ptr, named);
   EXPECT_EQ(get(TypeSimObjectPtr, &ptr), "TypesTestNamed");
   set(TypeSimObjectPtr, &ptr, {unnamedId.c_str()});
   EXPECT_EQ(ptr, unnamed);
   // TypeSimObjectPtr falls back to the id when there is no name, while TypeSimObjectName gives
   // empty text.
   EXPECT_EQ(get(TypeSimObjectPtr, &ptr), unnamedId);
   EXPECT_EQ(get(TypeSimObjectName, &ptr), "");
   set(TypeSimObjectName, &ptr, {"TypesTestNamed"});
   EXPECT_EQ(get(TypeSimObjectName, &ptr), "TypesTestNamed");

   set(TypeSimObjectPtr, &ptr, {"TypesTestMissing"});
   // An unknown name clears the pointer and prints nothing, unlike the datablock pointers below.
   EXPECT_EQ(ptr, nullptr);
   EXPECT_EQ(get(TypeSimObjectPtr, &ptr), "");
   EXPECT_TRUE(logBufferTexts().empty());

   ptr = named;
   set(TypeSimObjectPtr, &ptr, {"1", "2"});
   // Too many arguments leave the old pointer in place.
   EXPECT_EQ(ptr, named);
   EXPECT_EQ(logBufferTexts().back(), "(TypeSimObjectPtr) Cannot set multiple args to a single S32.");
   set(TypeSimObjectName, &ptr, {"1", "2"});
   EXPECT_EQ(logBufferTexts().back(), "(TypeSimObjectName) Cannot set multiple args to a single S32.");

   named->deleteObject();
   unnamed->deleteObject();
}

TEST_F(ConsoleTypesSimTest, DatablockPointersAcceptOnlyTheirClass)
{
   ConsoleBaseType* type = ConsoleBaseType::getType(TypeTypesTestBlockPtr);
   ASSERT_NE(type, nullptr);
   EXPECT_TRUE(type->isDatablock());
   EXPECT_STREQ(type->getTypeName(), "TypeTypesTestBlockPtr");
   EXPECT_STREQ(type->getTypeClassName(), "TypesTestBlock");
   // Datablock pointer types come after the fixed simulation types, so this checks the order and
   // not an exact id.
   EXPECT_GT(TypeTypesTestBlockPtr, TypeSimObjectName);

   TypesTestBlock* block = add(new TypesTestBlock, "TypesTestTheBlock");
   TypesTestDerivedBlock* derived = add(new TypesTestDerivedBlock);
   SimObject* plain = add(new SimObject, "TypesTestPlain");

   TypesTestBlock* ptr = nullptr;
   set(TypeTypesTestBlockPtr, &ptr, {"TypesTestTheBlock"});
   EXPECT_EQ(ptr, block);
   EXPECT_EQ(get(TypeTypesTestBlockPtr, &ptr), "TypesTestTheBlock");
   const std::string derivedId = std::to_string(derived->getId());
   set(TypeTypesTestBlockPtr, &ptr, {derivedId.c_str()});
   // The derived block passes the class check. It was registered without a name, so it reads back
   // as its id.
   EXPECT_EQ(ptr, derived);
   EXPECT_EQ(get(TypeTypesTestBlockPtr, &ptr), derivedId);
   EXPECT_TRUE(logBufferTexts().empty());

   set(TypeTypesTestBlockPtr, &ptr, {"TypesTestPlain"});
   // The object exists but has the wrong class, so the pointer is cleared and a message printed. A
   // name that finds nothing gets the same message.
   EXPECT_EQ(ptr, nullptr);
   EXPECT_EQ(logBufferTexts().back(), "Object 'TypesTestPlain' is not a member of the 'TypesTestBlock' data block class");
   set(TypeTypesTestBlockPtr, &ptr, {"TypesTestNothing"});
   EXPECT_EQ(logBufferTexts().back(), "Object 'TypesTestNothing' is not a member of the 'TypesTestBlock' data block class");

   ptr = block;
   // Earlier refusals are still in the buffer, so silence is shown by an unchanged line count.
   // Empty text is the way to clear the pointer without a complaint.
   const size_t lines = logBufferTexts().size();
   set(TypeTypesTestBlockPtr, &ptr, {""});
   EXPECT_EQ(ptr, nullptr);
   EXPECT_EQ(logBufferTexts().size(), lines);
   EXPECT_EQ(get(TypeTypesTestBlockPtr, &ptr), "");

   ptr = block;
   set(TypeTypesTestBlockPtr, &ptr, {"a", "b"});
   // Unlike a wrong class, a wrong argument count keeps the old pointer.
   EXPECT_EQ(ptr, block);
   EXPECT_EQ(logBufferTexts().back(), "Cannot set multiple args to a single pointer.");

   // The base datablock type takes every datablock class.
   SimDataBlock* base = nullptr;
   EXPECT_TRUE(ConsoleBaseType::getType(TypeSimDataBlockPtr)->isDatablock());
   EXPECT_STREQ(ConsoleBaseType::getType(TypeSimDataBlockPtr)->getTypeClassName(), "SimDataBlock");
   set(TypeSimDataBlockPtr, &base, {derivedId.c_str()});
   EXPECT_EQ(base, derived);

   block->deleteObject();
   derived->deleteObject();
   plain->deleteObject();
}

TEST_F(ConsoleTypesSimTest, ValidatorsCorrectAndReportTheirField)
{
   TypesTestThing* thing = add(new TypesTestThing);
   // Messages name the class, the object or "unnamed", the id and the field.
   const std::string prefix = "TypesTestThing - unnamed(" + std::to_string(thing->getId()) + ") - invalid value for ";

   thing->scaled = 3200;
   // A direct call skips the assignment from script, so the raw value is stored first and then
   // corrected in place.
   gScaled.validateType(thing, &thing->scaled);
   // 3200 / 32 = 100, which is the upper limit itself and passes without a message.
   EXPECT_EQ(thing->scaled, 100);
   EXPECT_TRUE(logBufferTexts().empty());

   thing->scaled = 10;
   gScaled.validateType(thing, &thing->scaled);
   // 10 / 32 is 0 in whole numbers, below the range, so it becomes 1. The message quotes the
   // limits for the scaled value, not for the number entered.
   EXPECT_EQ(thing->scaled, 1);
   EXPECT_EQ(logBufferTexts().back(), prefix + "scaled: Scaled value must be between 1 and 100");

   // With a name assigned, the message shows it in place of "unnamed".
   thing->assignName("TypesTestNamedThing");
   thing->fraction = 1.5f;
   gUnitRange.validateType(thing, &thing->fraction);
   // Values outside the range move to the nearest limit: 1.5 to 1 here, and -0.5 to 0 below.
   EXPECT_EQ(thing->fraction, 1.0f);
   EXPECT_EQ(logBufferTexts().back(), "TypesTestThing - TypesTestNamedThing(" + std::to_string(thing->getId()) +
                                         ") - invalid value for fraction: Must be between 0 and 1");
   thing->fraction = -0.5f;
   gUnitRange.validateType(thing, &thing->fraction);
   EXPECT_EQ(thing->fraction, 0.0f);

   thing->deleteObject();
}

TEST_F(ConsoleTypesSimTest, ScaledValidatorNeverTraps)
{
   TypesTestThing* thing = add(new TypesTestThing);
   // A scale of 0 must not be divided by: the value stays 4 and just the range -5 to 5 applies.
   IRangeValidatorScaled noScale(0, -5, 5);
   thing->scaled = 4;
   noScale.validateType(thing, &thing->scaled);
   EXPECT_EQ(thing->scaled, 4);
   // S32_MIN / -1 would be 2147483648, one more than S32_MAX, and such a division stops the
   // program on common processors. The expected result is S32_MAX; the full range makes sure that
   // the limits play no part in it.
   IRangeValidatorScaled negate(-1, S32_MIN, S32_MAX);
   thing->scaled = S32_MIN;
   negate.validateType(thing, &thing->scaled);
   EXPECT_EQ(thing->scaled, S32_MAX);
   thing->deleteObject();
}

TEST_F(ConsoleTypesSimTest, ValidatedFieldSetFromScript)
{
   TypesTestThing* thing = add(new TypesTestThing, "TypesTestScripted");
   // Assigning from script runs the validators attached in registerFields: 7 is held to 1, and 640
   // / 32 gives 20.
   Con::evaluate("TypesTestScripted.fraction = 7; TypesTestScripted.scaled = 640;");
   EXPECT_EQ(thing->fraction, 1.0f);
   EXPECT_EQ(thing->scaled, 20);
   thing->deleteObject();
}
