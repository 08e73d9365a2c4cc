/*
 * Converts text to values and back through Con::setData and Con::getData, working on plain local
 * variables so that no object or field is involved. The number of arguments matters: {"1 2"} is
 * one text to be parsed, while {"1", "2"} is a list of two, and many types treat the two forms
 * differently. Tests judge a bad value by what is left in the variable and by the last line of the
 * log buffer, which the fixture empties before each test.
 */
#include "consoleTestFixture.h"
#include "console/consoleTypes.h"
#include "core/color.h"
#include "core/vector.h"
#include <map>
#include <string>

namespace
{
// The table matters to TypeEnum and the flag to TypeFlag; other types are read with the defaults.
// Returning std::string copies the text, so a result does not depend on the life of the buffer
// behind it.
std::string get(S32 type, void* data, const EnumTable* table = nullptr, U32 flag = 0)
{
   return Con::getData(type, data, 0, table, flag);
}

// The vector's size becomes argc, so {} stands for a call with no arguments at all, which differs
// from {""}, one empty text.
void set(S32 type, void* data, std::vector<const char*> argv, const EnumTable* table = nullptr, U32 flag = 0)
{
   Con::setData(type, data, 0, S32(argv.size()), argv.data(), table, flag);
}

// Copies into a std::vector so that EXPECT_EQ can compare the list with a literal one and print
// both.
template <class T> std::vector<T> items(const Vector<T>& list)
{
   return std::vector<T>(list.begin(), list.end());
}

const EnumTable::Enums gLevels[] = {{0, "normal"}, {1, "warning"}, {2, "error"}};
// The count must match the rows of gLevels. No row has the value 7, which the enum test uses as a
// value without a label.
const EnumTable gLevelTable(3, gLevels);
} // namespace

TEST_F(ConsoleTest, CoreTypesTakeTheFirstIdsInTableOrder)
{
   const ConsoleTypeRow rows[] = {
      {TypeString, "TypeString", "string", S32(sizeof(StringTableEntry))},
      {TypeCaseString, "TypeCaseString", "caseString", S32(sizeof(StringTableEntry))},
      {TypeFilename, "TypeFilename", "filename", S32(sizeof(StringTableEntry))},
      {TypeS8, "TypeS8", "char", 1},
      {TypeS32, "TypeS32", "int", 4},
      {TypeS32Vector, "TypeS32Vector", "intList", S32(sizeof(Vector<S32>))},
      {TypeF32, "TypeF32", "float", 4},
      {TypeF32Vector, "TypeF32Vector", "floatList", S32(sizeof(Vector<F32>))},
      {TypeBool, "TypeBool", "bool", 1},
      {TypeBoolVector, "TypeBoolVector", "boolList", S32(sizeof(Vector<bool>))},
      {TypeEnum, "TypeEnum", "enumval", 4},
      {TypeFlag, "TypeFlag", "flag", 4},
      {TypeColorF, "TypeColorF", "ColorF", 16},
      {TypeColorI, "TypeColorI", "ColorI", 4},
   };
   const S32 count = S32(sizeof(rows) / sizeof(rows[0]));
   // Ids start at 0 here, so a row's index is also its type id; the loop below relies on that when
   // it calls getType(i).
   expectConsoleTypes(rows, count, 0);
   // The inspector's row classes name themselves on their types when the classes register.
   const std::map<S32, std::string> rowClasses = {{TypeFilename, "GuiInspectorTypeFileName"},
                                                  {TypeBool, "GuiInspectorTypeCheckBox"},
                                                  {TypeEnum, "GuiInspectorTypeEnum"},
                                                  {TypeColorF, "GuiInspectorTypeColorF"},
                                                  {TypeColorI, "GuiInspectorTypeColorI"}};
   for (S32 i = 0; i < count; i++)
   {
      SCOPED_TRACE(rows[i].name);
      ConsoleBaseType* type = ConsoleBaseType::getType(i);
      // An ASSERT inside expectConsoleTypes leaves just that function, so the pointer is checked
      // again before use.
      ASSERT_NE(type, nullptr);
      EXPECT_FALSE(type->isDatablock());
      // Types missing from the map must return a null class name, not an empty one.
      const auto row = rowClasses.find(i);
      if (row == rowClasses.end())
         EXPECT_EQ(type->getInspectorClassName(), nullptr);
      else
         EXPECT_STREQ(type->getInspectorClassName(), row->second.c_str());
   }
}

TEST_F(ConsoleTest, WrongArgumentCountsPrintTheTypesMessageAndChangeNothing)
{
   struct Case
   {
      S32 type;
      S32 argc;
      const char* message;
   };
   const Case cases[] = {
      {TypeCaseString, 2, "(TypeCaseString) Cannot set multiple args to a single string."},
      {TypeFilename, 2, "(TypeFilename) Cannot set multiple args to a single filename."},
      {TypeS8, 2, "(TypeU8) Cannot set multiple args to a single S32."},
      {TypeColorF, 2, "Color must be set as { r, g, b [,a] }"},
      {TypeColorI, 5, "Color must be set as { r, g, b [,a] }"},
   };
   // Holds as many texts as the largest argc in the table. The color types take one, three or four
   // arguments, so 2 is too few and 5 too many.
   const char* argv[] = {"1", "2", "3", "4", "5"};
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.message);
      U8 data[32];
      // The pattern fills more bytes than the tested types occupy, so a write to the value or just
      // past it shows up as a changed byte.
      memset(data, 0x5A, sizeof(data));
      Con::setData(c.type, data, 0, c.argc, argv);
      for (U8 byte : data)
         EXPECT_EQ(byte, 0x5A);
      EXPECT_EQ(logBufferTexts().back(), c.message);
   }
}

TEST_F(ConsoleTest, CaseStringKeepsItsSpellingWhereStringDoesNot)
{
   // The string table ignores case and keeps the first spelling it saw. The mixed spelling goes in
   // first, so the lower-case text can survive only if TypeCaseString looks it up with case.
   StringTableEntry plain = nullptr;
   StringTableEntry cased = nullptr;
   set(TypeString, &plain, {"CoreTypesMixedCase"});
   set(TypeCaseString, &cased, {"coretypesmixedcase"});
   EXPECT_STREQ(plain, "CoreTypesMixedCase");
   EXPECT_STREQ(cased, "coretypesmixedcase");
   EXPECT_EQ(get(TypeCaseString, &cased), "coretypesmixedcase");
   // A null string pointer reads as empty text.
   StringTableEntry none = nullptr;
   EXPECT_EQ(get(TypeString, &none), "");
}

TEST_F(ConsoleTest, FilenameIsExpandedOrRefused)
{
   StringTableEntry name = StringTable->insert("old.cs");
   set(TypeFilename, &name, {"scripts/new.cs"});
   EXPECT_STREQ(name, "scripts/new.cs");

   // A name that cannot fit the expansion buffer is refused with a warning.
   const std::string tooLong(1100, 'x');
   set(TypeFilename, &name, {tooLong.c_str()});
   // A refused name leaves the previous one in place.
   EXPECT_STREQ(name, "scripts/new.cs");
   EXPECT_EQ(logBufferTexts().back(), "(TypeFilename) illegal filename detected: " + tooLong);

   ConsoleBaseType* type = ConsoleBaseType::getType(TypeFilename);
   char buffer[64];
   EXPECT_STREQ(type->prepData("a/b.cs", buffer, sizeof(buffer)), "a/b.cs");
   // EXPECT_EQ compares pointers here: after a refusal prepData hands back its input itself, not a
   // copy in the buffer.
   EXPECT_EQ(type->prepData(tooLong.c_str(), buffer, sizeof(buffer)), tooLong.c_str());
   EXPECT_EQ(logBufferTexts().back(), "(TypeFilename) illegal filename detected: " + tooLong);
   // A type with no path to expand passes its text through. The std::string on the right makes
   // this a comparison of text, not of pointers.
   EXPECT_EQ(ConsoleBaseType::getType(TypeS32)->prepData("7", buffer, sizeof(buffer)), std::string("7"));
}

TEST_F(ConsoleTest, S8IsCutToEightBitsAndReadUnsigned)
{
   U8 value = 0;
   set(TypeS8, &value, {"-1"});
   // -1 cut to eight bits is 0xFF, which reads back as 255; 258 below loses 256 and leaves 2.
   EXPECT_EQ(get(TypeS8, &value), "255");
   set(TypeS8, &value, {"258"});
   EXPECT_EQ(value, 2);
}

TEST_F(ConsoleTest, NumberListsParseUntilTheFirstNonNumber)
{
   Vector<S32> ints;
   set(TypeS32Vector, &ints, {"1 2 x 4"});
   // Parsing stops at "x", so the 4 behind it is not taken, but the numbers already read are kept.
   EXPECT_EQ(items(ints), (std::vector<S32>{1, 2}));
   EXPECT_EQ(get(TypeS32Vector, &ints), "1 2");
   set(TypeS32Vector, &ints, {"7", "-8", "9"});
   // With several arguments each one supplies one element.
   EXPECT_EQ(items(ints), (std::vector<S32>{7, -8, 9}));
   set(TypeS32Vector, &ints, {""});
   EXPECT_TRUE(ints.empty());
   EXPECT_EQ(get(TypeS32Vector, &ints), "");
   set(TypeS32Vector, &ints, {"5"});
   set(TypeS32Vector, &ints, {});
   // No arguments at all prints the message and still empties the list; the 5 set just before
   // makes that visible.
   EXPECT_TRUE(ints.empty());
   EXPECT_EQ(logBufferTexts().back(), "Vector<S32> must be set as { a, b, c, ... } or \"a b c ...\"");

   Vector<F32> floats;
   set(TypeF32Vector, &floats, {"0.5 -2 1e3"});
   EXPECT_EQ(items(floats), (std::vector<F32>{0.5f, -2.0f, 1000.0f}));
   // Values are written in their shortest usual form, so 1e3 comes back as 1000.
   EXPECT_EQ(get(TypeF32Vector, &floats), "0.5 -2 1000");
   set(TypeF32Vector, &floats, {});
   EXPECT_EQ(logBufferTexts().back(), "Vector<F32> must be set as { a, b, c, ... } or \"a b c ...\"");

   // Every element fits, whatever its width.
   set(TypeF32Vector, &floats, {"-1.23457e+38 -1.23457e+38 -1.23457e+38"});
   // Each number takes 12 characters, so the text is 38 long with its two spaces and must come
   // back whole.
   EXPECT_EQ(get(TypeF32Vector, &floats), "-1.23457e+38 -1.23457e+38 -1.23457e+38");

   Vector<bool> bools;
   set(TypeBoolVector, &bools, {"0 1 5"});
   // Any nonzero number counts as true, so the 5 reads back as 1.
   EXPECT_EQ(items(bools), (std::vector<bool>{false, true, true}));
   EXPECT_EQ(get(TypeBoolVector, &bools), "0 1 1");
   set(TypeBoolVector, &bools, {"true", "0"});
   EXPECT_EQ(items(bools), (std::vector<bool>{true, false}));
   set(TypeBoolVector, &bools, {});
   EXPECT_EQ(logBufferTexts().back(), "Vector<bool> must be set as { a, b, c, ... } or \"a b c ...\"");
}

TEST_F(ConsoleTest, LongBoolListIsCutToItsBuffer)
{
   Vector<bool> bools;
   std::string text;
   for (int i = 0; i < 600; i++)
      text += "1 ";
   set(TypeBoolVector, &bools, {text.c_str()});
   // Setting does not cut the list; the limit applies to reading it back. 511 digits and 510
   // spaces make the 1021 characters expected below.
   EXPECT_EQ(bools.size(), 600u);
   // 511 whole elements fit in 1024 bytes.
   EXPECT_EQ(get(TypeBoolVector, &bools), text.substr(0, 1021));
}

TEST_F(ConsoleTest, EnumMatchesLabelsWithoutCase)
{
   // Starts at a value other than the expected one, so the assignment has to take effect.
   S32 value = 2;
   set(TypeEnum, &value, {"WARNING"}, &gLevelTable);
   EXPECT_EQ(value, 1);
   EXPECT_EQ(get(TypeEnum, &value, &gLevelTable), "warning");
   set(TypeEnum, &value, {"fatal"}, &gLevelTable);
   // An unknown label stores 0, here the value of "normal", without a message.
   EXPECT_EQ(value, 0);
   value = 7;
   EXPECT_EQ(get(TypeEnum, &value, &gLevelTable), "");
   set(TypeEnum, &value, {"error", "normal"}, &gLevelTable);
   // Two arguments are ignored without a message, so the 7 stays.
   EXPECT_EQ(value, 7);
   EXPECT_TRUE(logBufferTexts().empty());
}

TEST_F(ConsoleTest, FlagSetsAndClearsOnlyItsBits)
{
   // Bit 0x10 lies outside the masks used here and must survive: 0x10 | 0x6 = 0x16, then clearing
   // 0x2 gives 0x14.
   U32 bits = 0x10;
   set(TypeFlag, &bits, {"true"}, nullptr, 0x6);
   EXPECT_EQ(bits, 0x16u);
   EXPECT_EQ(get(TypeFlag, &bits, nullptr, 0x2), "true");
   set(TypeFlag, &bits, {"0"}, nullptr, 0x2);
   EXPECT_EQ(bits, 0x14u);
   EXPECT_EQ(get(TypeFlag, &bits, nullptr, 0x2), "false");
   set(TypeFlag, &bits, {"0", "0"}, nullptr, 0x1);
   EXPECT_EQ(logBufferTexts().back(), "flag must be true or false");
   // Besides printing the message, the two arguments set the bit even though both are "0": 0x14 |
   // 0x1 = 0x15.
   EXPECT_EQ(bits, 0x15u);
   // A field record passes flag 0: nothing changes and it never reads as true.
   set(TypeFlag, &bits, {"0"}, nullptr, 0);
   EXPECT_EQ(bits, 0x15u);
   EXPECT_EQ(get(TypeFlag, &bits), "false");
}

TEST_F(ConsoleTest, ColorsFromOneTextOrSeveral)
{
   // None of the starting parts equals a default, so a part that is wrongly left alone would show.
   ColorF colorF(0.1f, 0.2f, 0.3f, 0.4f);
   set(TypeColorF, &colorF, {"1 0.5"});
   // Missing parts take defaults, not the old values: blue becomes 0 and alpha 1.
   EXPECT_EQ(colorF, ColorF(1.0f, 0.5f, 0.0f, 1.0f));
   set(TypeColorF, &colorF, {"1 0.5 0.25 0.75"});
   EXPECT_EQ(colorF, ColorF(1.0f, 0.5f, 0.25f, 0.75f));
   EXPECT_EQ(get(TypeColorF, &colorF), "1 0.5 0.25 0.75");
   set(TypeColorF, &colorF, {"1", "0", "0"});
   EXPECT_EQ(colorF, ColorF(1.0f, 0.0f, 0.0f, 1.0f));
   set(TypeColorF, &colorF, {"0", "1", "0", "0.5"});
   EXPECT_EQ(colorF, ColorF(0.0f, 1.0f, 0.0f, 0.5f));

   ColorI colorI(1, 2, 3, 4);
   set(TypeColorI, &colorI, {"300 20 10"});
   // Parts are cut to eight bits, not clamped: 300 - 256 = 44. A missing alpha becomes 255.
   EXPECT_EQ(get(TypeColorI, &colorI), "44 20 10 255");
   set(TypeColorI, &colorI, {"1", "2", "3", "-1"});
   // -1 cut to eight bits is 255.
   EXPECT_EQ(get(TypeColorI, &colorI), "1 2 3 255");
   set(TypeColorI, &colorI, {"9", "8", "7"});
   EXPECT_EQ(get(TypeColorI, &colorI), "9 8 7 255");
   set(TypeColorI, &colorI, {""});
   // Empty text gives opaque black.
   EXPECT_EQ(get(TypeColorI, &colorI), "0 0 0 255");
}
