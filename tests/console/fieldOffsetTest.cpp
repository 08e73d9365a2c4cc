// Fields of a class whose first base is no console class: the console base then lies inside the
// object, not at its start, and every field must still be read and written in its own member,
// from script, by dump, by save and when a new object copies its fields from a named one.
#include "simTestFixture.h"
#include "console/consoleTypes.h"
#include <cstring>

namespace
{
/// Bookkeeping that is no console class. Its guard words on both sides of a registered field
/// show a write that lands beside its member.
struct Ledger
{
   // Unlike any value the tests store in a field, so a stray write into a guard word changes it
   // visibly.
   static constexpr U64 Guard = 0x5EA1ED5EA1ED5EA1ull;

   // The virtual function gives Ledger its own vtable pointer and so keeps it at the start of
   // LedgerThing. As a plain struct it could be placed behind the polymorphic SimObject, as common
   // ABIs do, and the console base would lie at offset 0 again.
   virtual ~Ledger() = default;
   U64 mGuardBefore = Guard;
   S32 mSerial = 0; // registered: a field that lies before the console base
   U64 mGuardAfter = Guard;
};

// The order of the bases matters: Ledger first pushes SimObject, and the ConsoleObject in it, away
// from the object's start.
class LedgerThing : public Ledger, public SimObject
{
   typedef SimObject Parent;

public:
   S32 mCount = 0;
   F32 mSpeeds[3] = {};
   bool mEnabled = false;
   StringTableEntry mLabel = nullptr;
   // Declared last, to catch a write that runs past the class's own members.
   U64 mGuardEnd = Guard;

   DECLARE_CONOBJECT(LedgerThing);
   static void registerFields()
   {
      // Registers the inherited fields first. They include internalName, which the tests set, and
      // save writes fields in this order, so its expected text depends on it.
      Parent::registerFields();
      // Offsets count from the console base, not from the start of LedgerThing. This member lies
      // in front of that base, so its offset is negative.
      addField("serial", TypeS32, Offset(mSerial, LedgerThing));
      addField("count", TypeS32, Offset(mCount, LedgerThing));
      addField("speeds", TypeF32, Offset(mSpeeds, LedgerThing), 3);
      addField("enabled", TypeBool, Offset(mEnabled, LedgerThing));
      addField("label", TypeString, Offset(mLabel, LedgerThing));
   }

   bool guardsIntact() const
   {
      return mGuardBefore == Guard && mGuardAfter == Guard && mGuardEnd == Guard;
   }
};
IMPLEMENT_CONOBJECT(LedgerThing);

class FieldOffsetTest : public SimTest
{
protected:
   // The cast moves the pointer from the SimObject part back to the start of the whole object; it
   // gives null when the name is unknown or belongs to another class.
   static LedgerThing* find(const char* name) { return dynamic_cast<LedgerThing*>(Sim::findObject(name)); }

   /// Makes Ledger1 with a value in every field.
   static LedgerThing* makeFilled()
   {
      // Only the middle element of speeds is set, so a write that misses by one element shows in
      // its neighbours. The class registers no field called note, so that one becomes a dynamic
      // field.
      Con::evaluate("new LedgerThing(Ledger1) { serial = 42; count = 7; speeds[1] = 2.5; enabled = true;"
                    " label = \"north gate\"; internalName = \"gatehouse\"; note = \"loose\"; };",
                    false, nullptr);
      return find("Ledger1");
   }
};
} // namespace

TEST_F(FieldOffsetTest, TheConsoleBaseLiesInsideTheObject)
{
   LedgerThing thing;
   // The casts to void* keep the raw addresses. Comparing the typed pointers would first convert
   // the derived one to its base, and they would be equal.
   EXPECT_NE(static_cast<void*>(static_cast<ConsoleObject*>(&thing)), static_cast<void*>(&thing));
   EXPECT_EQ(consoleBaseOffset<LedgerThing>(),
             reinterpret_cast<char*>(static_cast<ConsoleObject*>(&thing)) - reinterpret_cast<char*>(&thing));
   // A class whose first base is its console base keeps its plain offsets.
   EXPECT_EQ(consoleBaseOffset<SimObject>(), 0);
   EXPECT_LT(thing.findField(StringTable->insert("serial"))->offset, 0);
}

TEST_F(FieldOffsetTest, ScriptWritesEveryFieldIntoItsMember)
{
   LedgerThing* thing = makeFilled();
   ASSERT_NE(thing, nullptr);
   EXPECT_EQ(thing->mSerial, 42);
   EXPECT_EQ(thing->mCount, 7);
   EXPECT_EQ(thing->mSpeeds[0], 0.0f);
   EXPECT_EQ(thing->mSpeeds[1], 2.5f);
   EXPECT_EQ(thing->mSpeeds[2], 0.0f);
   EXPECT_TRUE(thing->mEnabled);
   EXPECT_STREQ(thing->mLabel, "north gate");
   EXPECT_STREQ(thing->getInternalName(), "gatehouse");
   EXPECT_TRUE(thing->guardsIntact());

   // Now the other direction: the members are changed in C++ and script must see the new values,
   // while speeds[1] keeps its 2.5.
   thing->mCount = -3;
   thing->mSpeeds[2] = 0.25f;
   thing->mSerial = 9;
   EXPECT_EQ(run("echo(Ledger1.serial SPC Ledger1.count SPC Ledger1.speeds[1] SPC Ledger1.speeds[2] SPC"
                 " Ledger1.enabled SPC Ledger1.label SPC Ledger1.internalName SPC Ledger1.note);"),
             "9 -3 2.5 0.25 1 north gate gatehouse loose\n");
}

TEST_F(FieldOffsetTest, DumpShowsTheMembers)
{
   ASSERT_NE(makeFilled(), nullptr);
   // Drops what making the object may have logged, so the first line left is the dump's own.
   Con::clearLogBuffer();
   Con::evaluate("Ledger1.dump();", false, nullptr);
   const std::vector<std::string> lines = logBufferTexts();
   // Registered fields come sorted by name here, unlike in save, with one line for each array
   // element.
   const std::vector<std::string> expected = {"Member Fields:",
                                              "  canSaveDynamicFields = \"1\"",
                                              "  count = \"7\"",
                                              "  enabled = \"1\"",
                                              "  internalName = \"gatehouse\"",
                                              "  label = \"north gate\"",
                                              "  serial = \"42\"",
                                              "  speeds[0] = \"0\"",
                                              "  speeds[1] = \"2.5\"",
                                              "  speeds[2] = \"0\"",
                                              "Tagged Fields:",
                                              "  note = \"loose\""};
   // Guards the iterator sum below, which must not pass the end. Only the leading lines are
   // compared, so whatever dump prints after them is free to change.
   ASSERT_GE(lines.size(), expected.size());
   EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + S64(expected.size())), expected);
}

TEST_F(FieldOffsetTest, SaveWritesTheMembers)
{
   LedgerThing* thing = makeFilled();
   ASSERT_NE(thing, nullptr);
   const std::string file = at("ledger.cs");
   ASSERT_TRUE(thing->save(file.c_str()));
   // An exact comparison, line ends included: fields in the order of their registration, then the
   // dynamic field with its deeper indent.
   EXPECT_EQ(readFile(file.c_str()), "//--- OBJECT WRITE BEGIN ---\r\n"
                                     "new LedgerThing(Ledger1) {\r\n"
                                     "   canSaveDynamicFields = \"1\";\r\n"
                                     "   internalName = \"gatehouse\";\r\n"
                                     "   serial = \"42\";\r\n"
                                     "   count = \"7\";\r\n"
                                     "   speeds[0] = \"0\";\r\n"
                                     "   speeds[1] = \"2.5\";\r\n"
                                     "   speeds[2] = \"0\";\r\n"
                                     "   enabled = \"1\";\r\n"
                                     "   label = \"north gate\";\r\n"
                                     "      note = \"loose\";\r\n"
                                     "};\r\n"
                                     "//--- OBJECT WRITE END ---\r\n");
   EXPECT_TRUE(thing->guardsIntact());
}

TEST_F(FieldOffsetTest, ANewObjectCopiesTheFieldsOfItsNamedParent)
{
   ASSERT_NE(makeFilled(), nullptr);
   // The parent's fields must be copied before the body runs; the other way round, the parent's 0
   // would overwrite the 4 in speeds[2].
   Con::evaluate("new LedgerThing(Ledger2 : Ledger1) { speeds[2] = 4; };", false, nullptr);
   LedgerThing* copy = find("Ledger2");
   ASSERT_NE(copy, nullptr);
   EXPECT_EQ(copy->mSerial, 42);
   EXPECT_EQ(copy->mCount, 7);
   EXPECT_EQ(copy->mSpeeds[1], 2.5f);
   EXPECT_EQ(copy->mSpeeds[2], 4.0f);
   EXPECT_TRUE(copy->mEnabled);
   EXPECT_STREQ(copy->mLabel, "north gate");
   EXPECT_STREQ(copy->getInternalName(), "gatehouse");
   EXPECT_EQ(eval("Ledger2.note"), "loose");
   EXPECT_TRUE(copy->guardsIntact());
   // The body's 4 belongs to the copy alone; the parent's element must still be 0.
   EXPECT_EQ(find("Ledger1")->mSpeeds[2], 0.0f);
}
