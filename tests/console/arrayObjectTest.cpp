// ArrayObject through script: case-folded keys, searches from the cursor, insert positions,
// the cursor methods, de-duplication, array arguments, the sort family, and numeric sorts of
// texts that are no numbers or compare inconsistently.
#include "simTestFixture.h"
#include "console/arrayObject.h"

class ArrayObjectTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      run("new ArrayObject(Arr);");
   }

   /// "key=value" of every pair, one a line, in lower case (keys and bare-word values are
   /// interned names).
   static std::string pairs(const char* array = "Arr")
   {
      return lowerCase(run(std::string("for ($i = 0; $i < ") + array + ".count(); $i++) echo(" + array + ".getKey($i) @ \"=\" @ " +
                 array + ".getValue($i));"));
   }

   /// The values, blank-separated, in lower case.
   static std::string values()
   {
      std::string out = lowerCase(run("for ($i = 0; $i < Arr.count(); $i++) echo(Arr.getValue($i));"));
      for (char& c : out)
         if (c == '\n')
            c = ' ';
      return out;
   }
};

TEST_F(ArrayObjectTest, KeysAreInternedWithoutCase)
{
   // A name no other test uses, so the spelling interned first is this one.
   StringTable->insert("crimson");
   run("Arr.add(Crimson, 1); Arr.add(crimson, 2); Arr.add(blue, 3);");
   EXPECT_EQ(eval("Arr.getKey(0)"), "crimson");
   EXPECT_EQ(eval("Arr.countKey(CRIMSON)"), "2");
   EXPECT_EQ(eval("Arr.getValueFromKey(BLUE)"), "3");
   EXPECT_EQ(eval("Arr.getValueFromKey(green)"), "");
   EXPECT_EQ(eval("Arr.countValue(3)"), "1");
}

TEST_F(ArrayObjectTest, SearchesStartAtTheCursor)
{
   run("Arr.add(a, 1); Arr.add(b, 2); Arr.add(a, 3);");
   EXPECT_EQ(eval("Arr.getIndexFromKey(a)"), "0");
   run("Arr.moveNext();");
   EXPECT_EQ(eval("Arr.getIndexFromKey(a)"), "2");
   EXPECT_EQ(eval("Arr.getIndexFromValue(1)"), "0"); // wraps to the pairs before the cursor
   EXPECT_EQ(eval("Arr.getIndexFromKey(zzz)"), "-1");
}

TEST_F(ArrayObjectTest, IndexesOutsideReadNothingAndChangeNothing)
{
   run("Arr.add(k, v);");
   for (const char* index : {"-1", "1", "100"})
   {
      EXPECT_EQ(eval(std::string("Arr.getKey(") + index + ")"), "");
      EXPECT_EQ(eval(std::string("Arr.getValue(") + index + ")"), "");
      run(std::string("Arr.setKey(x, ") + index + "); Arr.setValue(y, " + index + "); Arr.erase(" + index + ");");
   }
   EXPECT_EQ(pairs(), "k=v\n");
}

TEST_F(ArrayObjectTest, InsertPositions)
{
   run("Arr.insert(only, 1, 7);");
   EXPECT_EQ(pairs(), "only=1\n");
   run("Arr.empty(); Arr.add(a, 1); Arr.add(b, 2); Arr.add(c, 3);");
   run("Arr.insert(x, 9, 5);"); // before the last pair
   EXPECT_EQ(values(), "1 2 9 3 ");
   run("Arr.insert(y, 8, -1);"); // read as a very large index
   EXPECT_EQ(values(), "1 2 9 8 3 ");
   run("Arr.insert(z, 7, 0); Arr.push_front(f, 0);");
   EXPECT_EQ(values(), "0 7 1 2 9 8 3 ");
}

TEST_F(ArrayObjectTest, CursorMoves)
{
   EXPECT_EQ(eval("Arr.moveNext()"), "-1");
   EXPECT_EQ(eval("Arr.moveLast()"), "-1");
   EXPECT_EQ(eval("Arr.getCurrent()"), "-1");
   run("Arr.add(a, 1); Arr.add(b, 2);");
   EXPECT_EQ(eval("Arr.moveFirst()"), "0");
   EXPECT_EQ(eval("Arr.movePrev()"), "-1");
   EXPECT_EQ(eval("Arr.moveNext()"), "1");
   EXPECT_EQ(eval("Arr.moveNext()"), "-1");
   EXPECT_EQ(eval("Arr.getCurrent()"), "1");

   // Pops pull the cursor back inside; erase leaves it.
   run("Arr.pop_back();");
   EXPECT_EQ(eval("Arr.getCurrent()"), "0");
   run("Arr.pop_back();");
   EXPECT_EQ(eval("Arr.getCurrent()"), "-1");
   run("Arr.pop_front(); Arr.pop_back();"); // nothing on an empty array
   EXPECT_EQ(eval("Arr.count()"), "0");
   run("Arr.add(a, 1); Arr.add(b, 2); Arr.add(c, 3); Arr.moveLast(); Arr.erase(0);");
   EXPECT_EQ(eval("Arr.getCurrent()"), "2");
   run("Arr.empty();");
   EXPECT_EQ(eval("Arr.getCurrent()"), "0");
}

TEST_F(ArrayObjectTest, UniqueKeepsTheFirstOfEach)
{
   run("Arr.add(k1, x); Arr.add(k2, y); Arr.add(k3, x); Arr.add(k4, z); Arr.add(k5, y);");
   run("Arr.uniqueValue();");
   EXPECT_EQ(pairs(), "k1=x\nk2=y\nk4=z\n");
   run("Arr.empty(); Arr.add(a, 1); Arr.add(A, 2); Arr.add(b, 3); Arr.add(a, 4);");
   run("Arr.uniqueKey();");
   EXPECT_EQ(pairs(), "a=1\nb=3\n");
}

TEST_F(ArrayObjectTest, ArrayArguments)
{
   run("Arr.add(a, 1); Arr.add(b, 2); Arr.add(c, 3); Arr.moveLast();"
       "new ArrayObject(B); B.add(b, 20); new SimObject(NotAnArray);");
   EXPECT_EQ(eval("Arr.crop(B)"), "1");
   EXPECT_EQ(pairs(), "a=1\nc=3\n");
   EXPECT_EQ(eval("Arr.append(B)"), "1");
   EXPECT_EQ(pairs(), "a=1\nc=3\nb=20\n");
   EXPECT_EQ(eval("B.duplicate(Arr)"), "1");
   EXPECT_EQ(pairs("B"), "a=1\nc=3\nb=20\n");
   EXPECT_EQ(eval("B.getCurrent()"), "2");
   EXPECT_EQ(eval("Arr.append(Arr)"), "1");
   EXPECT_EQ(eval("Arr.count()"), "6");
   for (const char* method : {"crop", "append", "duplicate"})
   {
      EXPECT_EQ(eval(std::string("B.") + method + "(NotAnArray)"), "0") << method;
      EXPECT_EQ(eval(std::string("B.") + method + "(nothing)"), "0") << method;
   }
   EXPECT_EQ(eval("B.count()"), "3");
}

TEST_F(ArrayObjectTest, SortFamily)
{
   run("Arr.add(x, 10); Arr.add(y, 9); Arr.add(z, 100);");
   const struct
   {
      const char* call;
      const char* expected;
   } cases[] = {
      {"Arr.sortn();", "9 10 100 "},     {"Arr.sortnd();", "100 10 9 "},  {"Arr.sortn(true);", "100 10 9 "},
      {"Arr.sortna();", "9 10 100 "},    {"Arr.sorta();", "10 100 9 "},   {"Arr.sort();", "10 100 9 "},
      {"Arr.sortd();", "9 100 10 "},     {"Arr.sort(1);", "9 100 10 "},
   };
   for (const auto& c : cases)
   {
      run(c.call);
      EXPECT_EQ(values(), c.expected) << c.call;
   }

   run("Arr.empty(); Arr.add(B, 1); Arr.add(a, 2); Arr.add(10, 3); Arr.add(9, 4);");
   const struct
   {
      const char* call;
      const char* expected;
   } keyCases[] = {
      {"Arr.sortk();", "3 4 2 1 "},    {"Arr.sortka();", "3 4 2 1 "}, {"Arr.sortkd();", "1 2 4 3 "},
      {"Arr.sortk(1);", "1 2 4 3 "},
   };
   for (const auto& c : keyCases)
   {
      run(c.call);
      EXPECT_EQ(values(), c.expected) << c.call;
   }

   run("Arr.empty(); Arr.add(10, p); Arr.add(-2.5, q); Arr.add(9, r);");
   run("Arr.sortnkd();");
   EXPECT_EQ(values(), "p r q ");
   run("Arr.sortnka();");
   EXPECT_EQ(values(), "q r p ");
}

TEST_F(ArrayObjectTest, NumericSortSurvivesAnyText)
{
   // Texts that are no numbers, infinities whose difference is not a number, and values too
   // close to differ in single precision: the order is inconsistent, the sort must still only
   // move the pairs it has.
   const char* texts[] = {"nan", "inf", "-inf", "abc", "", "1e308", "-1e308", "1", "1.0000000001", "2", "inf", "nan"};
   std::string script;
   for (int round = 0; round < 20; round++)
      for (const char* t : texts)
         script += std::string("Arr.add(k, \"") + t + "\");";
   run(script);
   run("Arr.sortn(); Arr.sortnd(); Arr.sortnk();");
   EXPECT_EQ(eval("Arr.count()"), std::to_string(20 * std::size(texts)));
   EXPECT_EQ(eval("Arr.countValue(nan)"), "40");
   EXPECT_EQ(eval("Arr.countValue(\"1e308\")"), "20");
}

TEST_F(ArrayObjectTest, EchoListsThePairs)
{
   run("Arr.add(k, v);");
   Con::clearLogBuffer();
   run("Arr.echo();");
   const std::vector<std::string> lines = logBufferTexts();
   ASSERT_GE(lines.size(), 3u);
   EXPECT_EQ(lines[lines.size() - 3], "Array Listing:");
   EXPECT_EQ(lines[lines.size() - 2], "Index   Key       Value");
   EXPECT_EQ(lines.back(), "0    [k]    =>    v");
}
