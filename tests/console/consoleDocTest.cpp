// The documentation dump: the global block of dumpConsoleFunctions, a class block with its
// methods and field groups, stub classes for script namespaces with only a parent, and the
// order that puts parents first.
#include "simTestFixture.h"
#include "console/consoleDoc.h"
#include "console/consoleLogger.h"
#include <algorithm>

class ConsoleDocTest : public SimTest
{
protected:
   static std::vector<std::string> dump(const char* function)
   {
      Con::clearLogBuffer();
      run(std::string(function) + "();");
      return logBufferTexts();
   }

   /// Position of the first line equal to text, or -1.
   static long find(const std::vector<std::string>& lines, const std::string& text, size_t from = 0)
   {
      for (size_t i = from; i < lines.size(); i++)
         if (lines[i] == text)
            return long(i);
      return -1;
   }
};

TEST_F(ConsoleDocTest, FunctionsInOneGlobalBlock)
{
   run("function docProbe(%a) {}");
   const std::vector<std::string> lines = dump("dumpConsoleFunctions");
   ASSERT_GE(lines.size(), 3u);
   EXPECT_EQ(lines.front(), "namespace Global {");
   EXPECT_EQ(lines[lines.size() - 2], "};");
   EXPECT_EQ(lines.back(), "");
   EXPECT_GE(find(lines, "   virtual Script docProbe() {}"), 0);
   EXPECT_GE(find(lines, "   virtual string getFileMD5() {}"), 0);
   EXPECT_EQ(find(lines, "class  Global {"), -1);
}

TEST_F(ConsoleDocTest, ClassBlockWithMethodsAndFieldGroups)
{
   const std::vector<std::string> lines = dump("dumpConsoleClasses");
   const long header = find(lines, "class  ConsoleLogger : public SimObject {");
   ASSERT_GE(header, 0);
   const long footer = find(lines, "};", size_t(header));
   ASSERT_GT(footer, header);
   const std::vector<std::string> block(lines.begin() + header, lines.begin() + footer + 1);
   EXPECT_EQ(block[1], "  public:");
   EXPECT_GE(find(block, "   virtual bool attach() {}"), 0);
   EXPECT_GE(find(block, "   virtual bool detach() {}"), 0);
   const long simBase = find(block, "   /*! @name SimBase");
   const long logging = find(block, "   /*! @name Logging");
   ASSERT_GE(simBase, 0);
   ASSERT_GT(logging, simBase);
   EXPECT_EQ(block[logging - 1], "");
   EXPECT_EQ(block[logging + 1], "   @{ */");
   EXPECT_EQ(block[logging + 2], "   /*!");
   EXPECT_EQ(block[logging + 3], "    */");
   EXPECT_EQ(block[logging + 4], "   enumval level;");
   EXPECT_EQ(block[logging + 5], "   /// @}");

   // Parents come before their children.
   EXPECT_LT(find(lines, "class  SimObject {"), header);
}

TEST_F(ConsoleDocTest, ScriptNamespaceWithOnlyAParentIsAStub)
{
   run("new ScriptObject(DocThing) { class = DocKind; };");
   const std::vector<std::string> lines = dump("dumpConsoleClasses");
   const long kind = find(lines, "class  DocKind : public ScriptObject {");
   ASSERT_GE(kind, 4);
   EXPECT_EQ(lines[kind - 4], "/// Stub class");
   EXPECT_EQ(lines[kind - 3], "/// ");
   EXPECT_EQ(lines[kind - 2], "/// @note This is a stub class to ensure a proper class hierarchy. No ");
   EXPECT_EQ(lines[kind - 1], "///       information was available for this class.");
   EXPECT_EQ(lines[kind + 1], "  public:");
   EXPECT_EQ(lines[kind + 2], "};");
   const long thing = find(lines, "class  DocThing : public DocKind {");
   EXPECT_GT(thing, kind);
   run("DocThing.delete();");
}
