/*
 * Checks the console's text conversions in both directions: Con::setData writes texts into plain
 * variables, and Con::getData reads them back. The first test also looks a type up by its id. The
 * second covers failures, where the variable must stay as it was and the last log line must give
 * the reason.
 */
#include "consoleTestFixture.h"
#include "console/consoleTypes.h"

TEST_F(ConsoleTest, CoreTypesConvertBetweenTextAndData)
{
   S32 ints[3] = {0, 0, 0};
   const char* seven[] = {"7"};
   Con::setData(TypeS32, ints, 2, 1, seven); // element index 2
   EXPECT_EQ(ints[2], 7);
   EXPECT_STREQ(Con::getData(TypeS32, ints, 2), "7");

   F32 f = 0.0f;
   const char* quarter[] = {"-0.25"};
   Con::setData(TypeF32, &f, 0, 1, quarter);
   EXPECT_STREQ(Con::getData(TypeF32, &f, 0), "-0.25");

   bool b = false;
   const char* yes[] = {"5"};
   // The text 5 becomes true, and true reads back as 1, so the first text is not kept.
   Con::setData(TypeBool, &b, 0, 1, yes);
   EXPECT_STREQ(Con::getData(TypeBool, &b, 0), "1");

   StringTableEntry s = nullptr;
   const char* text[] = {"TypesText"};
   Con::setData(TypeString, &s, 0, 1, text);
   // Compares pointers, not letters: the string table must give one entry for both spellings,
   // whatever their case.
   EXPECT_EQ(s, StringTable->insert("typestext"));

   ConsoleBaseType* type = ConsoleBaseType::getType(TypeS32);
   ASSERT_NE(type, nullptr);
   EXPECT_STREQ(type->getTypeName(), "TypeS32");
   EXPECT_STREQ(type->getTypeClassName(), "int");
   EXPECT_EQ(type->getTypeSize(), 4);
   EXPECT_EQ(ConsoleBaseType::getType(-1), nullptr);
}

TEST_F(ConsoleTest, SettingScalarTypesFromSeveralTextsChangesNothing)
{
   struct Case
   {
      S32 type;
      const char* message;
   };
   const Case cases[] = {
      {TypeString, "(TypeString) Cannot set multiple args to a single string."},
      {TypeS32, "(TypeS32) Cannot set multiple args to a single S32."},
      {TypeF32, "(TypeF32) Cannot set multiple args to a single F32."},
      {TypeBool, "(TypeBool) Cannot set multiple args to a single bool."},
   };
   const char* two[] = {"1", "2"};
   for (const Case& c : cases)
   {
      // Wide enough for the largest of the four, a string pointer, so one comparison with zero
      // shows a write by any of them.
      U64 data = 0;
      Con::setData(c.type, &data, 0, 2, two);
      EXPECT_EQ(data, 0u);
      EXPECT_EQ(logBufferTexts().back(), c.message);
   }
   U64 data = 0;
   EXPECT_STREQ(Con::getData(9999, &data, 0), "");
   EXPECT_EQ(logBufferTexts().back(), "Con::getData - unknown console type 9999");
}
