// The shader manager's global parameters through their script functions (the manager made
// without a GL context, so it holds no shaders): one array per name, limits addressed by their
// count, the answers for unknown names, name lists that stop at whole names, and the export
// file's exact bytes, its escaped names and its path check.
#include "../console/simTestFixture.h"
#include "kitTestDirectory.h"
#include "Lumenforge/shaderManager.h"

namespace
{
// Drives the shader manager mostly with script text: run() executes statements, eval() gives an
// expression's text, and the checks compare those strings. The fixture makes a new manager for
// each test and destroys it afterwards, so a test starts with four empty arrays, one per width
// from one to four components. gShaderManager is called directly to set a global with its export
// flag and to write the export file. For the export the path travels in a script variable, and the
// log and the file on disk show the outcome.
class ShaderGlobalsTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      ShaderManager::create();
   }

   void TearDown() override
   {
      ShaderManager::destroy();
      SimTest::TearDown();
   }

   // Joins the four array sizes, narrowest first: one 1f and one 2f entry read "1 1 0 0". A single
   // comparison thus shows both the array a name entered and the one it left.
   static std::string counts()
   {
      return eval("ShaderManager::getNumGlobal1fParameters() SPC ShaderManager::getNumGlobal2fParameters() SPC "
                  "ShaderManager::getNumGlobal3fParameters() SPC ShaderManager::getNumGlobal4fParameters()");
   }
};
} // namespace

TEST_F(ShaderGlobalsTest, ANameLivesInOneArrayAndANewWidthStartsWithLimitsZeroToOne)
{
   run("ShaderManager::setGlobalParameter(\"A\", 0.5);"
       "ShaderManager::setGlobalParameter(\"B\", 0.25);"
       "ShaderManager::setGlobalParameterLimits(\"A\", -2, 3);");
   EXPECT_EQ(counts(), "2 0 0 0");
   // The look-up ignores case, so "a" finds the entry made as "A". The answer has four components
   // whatever the width, with zeros in the places the entry does not use.
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMinLimits(\"a\")"), "-2 0 0 0");

   // Two values move the name to the 2f array. The 1f entry goes and takes its limits -2 to 3 with
   // it, which is why the minimum reads 0 again below.
   run("ShaderManager::setGlobalParameter(\"a\", 1, 2);");
   EXPECT_EQ(counts(), "1 1 0 0");
   EXPECT_EQ(eval("ShaderManager::getGlobal1fParameters()"), "B ");
   EXPECT_EQ(eval("ShaderManager::getGlobal2fParameters()"), "a "); // the new entry's own spelling
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterValue(\"A\")"), "1 2 0 0");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMinLimits(\"A\")"), "0 0 0 0");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMaxLimits(\"A\")"), "1 1 0 0");

   // An entry of the same width keeps its limits: only the values change.
   run("ShaderManager::setGlobalParameterLimits(\"A\", -1, 2, -3, 4);"
       "ShaderManager::setGlobalParameter2f(\"A\", 5, 6);");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterValue(\"A\")"), "5 6 0 0");
   // Limits come as one minimum and maximum pair per component: -1, 2, -3, 4 gives the minimums -1
   // and -3 and the maximums 2 and 4.
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMinLimits(\"A\")"), "-1 -3 0 0");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMaxLimits(\"A\")"), "2 4 0 0");
   // The limits are never enforced.
   run("ShaderManager::setGlobalParameter(\"A\", 100, -100);");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterValue(\"A\")"), "100 -100 0 0");
}

TEST_F(ShaderGlobalsTest, LimitsAddressTheArrayOfTheirCount)
{
   // Pair has two components, so its limits take four arguments. Two arguments address the 1f
   // array, which holds no Pair, and three fit no width; both calls leave the limits at 0 to 1.
   run("ShaderManager::setGlobalParameter2f(\"Pair\", 0.5, 0.5);"
       "ShaderManager::setGlobalParameterLimits(\"Pair\", 7, 8);"
       "ShaderManager::setGlobalParameterLimits(\"Pair\", 1, 2, 3);");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMinLimits(\"Pair\")"), "0 0 0 0");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMaxLimits(\"Pair\")"), "1 1 0 0");
   run("ShaderManager::setGlobalParameter(\"Quad\", 1, 2, 3, 4);"
       "ShaderManager::setGlobalParameterLimits(\"Quad\", 1, 2, 3, 4, 5, 6, 7, 8);");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMinLimits(\"Quad\")"), "1 3 5 7");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMaxLimits(\"Quad\")"), "2 4 6 8");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterValue(\"Quad\")"), "1 2 3 4");
}

TEST_F(ShaderGlobalsTest, ANameInNoArrayAnswersZerosAndOnes)
{
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMinLimits(\"Unknown\")"), "0 0 0 0");
   // A name found nowhere answers ones in all four places, whereas a known 2f entry answers "1 1 0
   // 0".
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMaxLimits(\"Unknown\")"), "1 1 1 1");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterValue(\"Unknown\")"), "0 0 0 0");
   run("ShaderManager::deleteGlobalParameter(\"Unknown\");");
   EXPECT_EQ(counts(), "0 0 0 0");
}

TEST_F(ShaderGlobalsTest, DeletingANameKeepsTheOthersInOrder)
{
   run("ShaderManager::setGlobalParameter(\"One\", 1); ShaderManager::setGlobalParameter(\"Two\", 2);"
       "ShaderManager::setGlobalParameter(\"Three\", 3); ShaderManager::deleteGlobalParameter(\"two\");");
   EXPECT_EQ(eval("ShaderManager::getGlobal1fParameters()"), "One Three ");
}

TEST_F(ShaderGlobalsTest, ANameListStopsAtTheLastWholeNameThatFits)
{
   // 30 names of 199 characters: 200 bytes each with the space, 4,096 bytes hold 20 of them.
   for (char c = 'a'; c < 'a' + 30; c++)
      gShaderManager->setGlobal1f((std::string(1, c) + std::string(198, 'x')).c_str(), 1.0f, true);
   const std::string list = eval("ShaderManager::getGlobal1fParameters()");
   EXPECT_EQ(list.size(), 20u * 200u);
   // Index 19 is the twentieth name, and the twentieth letter is t, so the list keeps the order in
   // which the names were set.
   EXPECT_EQ(list.substr(19 * 200, 2), "tx");
   EXPECT_EQ(list.back(), ' ');
   // Only the printed list is bounded; the array still holds all thirty entries.
   EXPECT_EQ(eval("ShaderManager::getNumGlobal1fParameters()"), "30");
}

TEST_F(ShaderGlobalsTest, TheExportWritesEveryExportedGlobalAsScriptThatRestoresIt)
{
   gShaderManager->setGlobal1f("krx_FrameTime", 12.5f, false); // per frame, never exported
   run("ShaderManager::setGlobalParameter(\"Exposure\", 1.5);"
       "ShaderManager::setGlobalParameterLimits(\"Exposure\", 0, 4);"
       "ShaderManager::setGlobalParameter(\"Tint\", 0.25, 0.5, 0.75);"
       "ShaderManager::setGlobalParameter(\"Say \\\"hi\\\"\\\\\", 1, 2, 3, 4);");
   Con::setVariable("$pref::shaderManager::exportFile", at("out/globals.cs").c_str());
   gShaderManager->exportGlobalParameters();
   EXPECT_TRUE(logContains("Exporting global parameters"));
   // Each global gives one line of values and one of limits, with six decimals and CR LF ends.
   // Tint never had limits set, so its pairs are the default 0 to 1.
   const std::string expected =
      "ShaderManager::setGlobalParameter(\"Exposure\", 1.500000);\r\n"
      "ShaderManager::setGlobalParameterLimits(\"Exposure\", 0.000000, 4.000000);\r\n"
      "ShaderManager::setGlobalParameter(\"Tint\", 0.250000, 0.500000, 0.750000);\r\n"
      "ShaderManager::setGlobalParameterLimits(\"Tint\", 0.000000, 1.000000, 0.000000, 1.000000, 0.000000, "
      "1.000000);\r\n"
      "ShaderManager::setGlobalParameter(\"Say \\\"hi\\\"\\\\\", 1.000000, 2.000000, 3.000000, 4.000000);\r\n"
      "ShaderManager::setGlobalParameterLimits(\"Say \\\"hi\\\"\\\\\", 0.000000, 1.000000, 0.000000, 1.000000, "
      "0.000000, 1.000000, 0.000000, 1.000000);\r\n";
   EXPECT_EQ(readFile(at("out/globals.cs").c_str()), expected);

   // Run as script, the file gives the same parameters back, and nothing else.
   ShaderManager::destroy();
   // The new manager starts empty, so whatever the checks below find came from the exported
   // script.
   ShaderManager::create();
   Con::evaluate(readFile(at("out/globals.cs").c_str()).c_str());
   EXPECT_EQ(counts(), "1 0 1 1");
   EXPECT_EQ(eval("ShaderManager::getGlobalParameterMaxLimits(\"Exposure\")"), "4 0 0 0");
   EXPECT_EQ(eval("ShaderManager::getGlobal4fParameters()"), "Say \"hi\"\\ ");
}

TEST_F(ShaderGlobalsTest, TheExportGoesOnlyWhereThePathCheckAllows)
{
   run("ShaderManager::setGlobalParameter(\"Exposure\", 1);");
   for (const char* path : {"/tmp/velmarGlobals.cs", "../globals.cs", "a/./b.cs"})
   {
      SCOPED_TRACE(path);
      Con::setVariable("$pref::shaderManager::exportFile", path);
      // Emptied on each turn, so a message about the path before cannot decide this one.
      Con::clearLogBuffer();
      gShaderManager->exportGlobalParameters();
      EXPECT_TRUE(logContains("Could not open global parameters file!"));
      EXPECT_FALSE(logContains("Exporting global parameters"));
   }
   EXPECT_FALSE(std::filesystem::exists("/tmp/velmarGlobals.cs"));
}

TEST_F(ShaderGlobalsTest, AnEmptyExportFileNameTakesTheDefault)
{
   Con::setVariable("$pref::shaderManager::exportFile", "");
   gShaderManager->exportGlobalParameters();
   EXPECT_EQ(eval("$pref::shaderManager::exportFile"), "QMV/client/globalParameters.cs");
   EXPECT_TRUE(std::filesystem::exists("QMV/client/globalParameters.cs"));
   // The default path does not go through at(), so the test removes the tree itself.
   std::filesystem::remove_all("QMV");
}
