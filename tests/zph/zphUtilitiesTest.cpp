// The kit's script utilities as script sees them: their results as text, the random ranges,
// the pass-through printers, the datablock mark, ghost look-ups and the rollover callback.
#include "kitTest.h"

#include "console/compiler.h"
#include "rayTarget.h"

namespace
{
class UtilitiesTest : public KitTest
{
};

TEST_F(UtilitiesTest, ResultsReadAsText)
{
   // Each row pairs a script call with the exact text it gives back. Several rows pin edge cases:
   // hue -10 yields black but keeps the alpha of 0.5, ColorScale multiplies alpha too (1 becomes
   // 2), and mClamp with its bounds reversed, 10 before 0, answers 10 for 5. getMin and getMax
   // drop the fraction (2 and 3), while the F forms keep it (2.2 and 3.7).
   const std::pair<const char*, const char*> cases[] = {
      {"zphGetVersion()", "2.0"},
      {"zphGetEngine()", "KRX"},
      {"getColorFromHSV(120, 1, 1)", "0 1 0 1"},
      {"getColorFromHSV(0, 0, 0.5)", "0.5 0.5 0.5 1"},
      {"getColorFromHSV(-10, 1, 1, 0.5)", "0 0 0 0.5"},
      {"getColorFromHSV(300, 1, 0)", "0 0 0 1"},
      {"ColorScale(\"0.5 0.5 0.5\", 2)", "1 1 1 2"},
      {"mClamp(5, 10, 0)", "10"},
      {"mClamp(5, 0, 10)", "5"},
      {"mLerp(0.5, 2, 4)", "3"},
      {"getMin(3.7, 2.2)", "2"},
      {"getMinF(3.7, 2.2)", "2.2"},
      {"getMax(3.7, 2.2)", "3"},
      {"getMaxF(3.7, 2.2)", "3.7"},
      {"moveTransformRel(\"1 2 3 0 0 1 0\", \"1 1 1\")", "2 3 4 0 0 1 0"},
      {"moveTransformAbs(\"1 2 3 0 0 1 0.5\", \"7 8 9\")", "7 8 9 0 0 1 0.5"},
      {"MatrixInverseMulVector(\"5 5 5 0 0 1 0\", \"1 2 3\")", "1 2 3"},
      {"getRandomDir(\"0 0 1\", 0, 0)", "0 0 1"},
      {"getFreeTargetPosition()", ""},
   };
   for (const auto& [expression, expected] : cases)
      EXPECT_EQ(eval(expression), expected) << expression;
}

TEST_F(UtilitiesTest, RandomNumbersStayInTheirRanges)
{
   // The results are random, so many draws are checked against inclusive bounds. One argument
   // means a range from 0 up to it, two give both ends.
   for (int i = 0; i < 1000; i++)
   {
      const double five = std::atof(eval("getRandomF(5)").c_str());
      const double between = std::atof(eval("getRandomF(2, 4)").c_str());
      ASSERT_GE(five, 0.0);
      ASSERT_LE(five, 5.0);
      ASSERT_GE(between, 2.0);
      ASSERT_LE(between, 4.0);
   }
}

TEST_F(UtilitiesTest, PassThroughPrintersJoinTheirTextsAndReturnTheValue)
{
   EXPECT_EQ(eval("echoThru(7, \"a\", \"b\")"), "7");
   EXPECT_TRUE(printed("ab -- [7]", ConsoleLogEntry::Normal));
   // The percent signs must come out as they went in. If the joined text were used as a format
   // string, the printer would look for arguments that do not exist.
   EXPECT_EQ(eval("echoThru(1, \"%s%s%s\")"), "1");
   EXPECT_TRUE(printed("%s%s%s -- [1]"));
   eval("warnThru(2, \"w\")");
   EXPECT_TRUE(printed("w -- [2]", ConsoleLogEntry::Warning));
   eval("errorThru(3, \"e\")");
   EXPECT_TRUE(printed("e -- [3]", ConsoleLogEntry::Error));
}

TEST_F(UtilitiesTest, SyntaxErrorFlagFollowsTheLastCompile)
{
   // The flag is copied to $flag within the same script, so the read on the next line does not
   // depend on what that call itself compiles.
   run("eval(\"%x = ;\"); $flag = wasSyntaxError();");
   EXPECT_EQ(eval("$flag"), "1");
   run("eval(\"%x = 1;\"); $flag = wasSyntaxError();");
   EXPECT_EQ(eval("$flag"), "0");
}

TEST_F(UtilitiesTest, TouchReRegistersOnlyWhatChangedSinceTheMark)
{
   run("datablock zphConsoleMessageData(OldMsg) { message = \"old\"; };");
   SimDataBlock* old = dynamic_cast<SimDataBlock*>(Sim::findObject("OldMsg"));
   ASSERT_NE(old, nullptr);
   const S32 oldKey = old->getModifiedKey();
   // No mark has been set in this test yet, and the touch leaves the existing block's key as it
   // was.
   run("touchDataBlocks();");
   EXPECT_EQ(old->getModifiedKey(), oldKey);
   run("markDataBlocks(); datablock zphConsoleMessageData(NewMsg) { message = \"new\"; };");
   SimDataBlock* fresh = dynamic_cast<SimDataBlock*>(Sim::findObject("NewMsg"));
   ASSERT_NE(fresh, nullptr);
   const S32 freshKey = fresh->getModifiedKey();
   const SimObjectId freshId = fresh->getId();
   run("touchDataBlocks();");
   // Touching keeps the object and its id, so references stay good; only the modified key grows.
   EXPECT_EQ(Sim::findObject("NewMsg"), fresh);
   EXPECT_EQ(fresh->getId(), freshId);
   EXPECT_GT(fresh->getModifiedKey(), freshKey);
   EXPECT_EQ(old->getModifiedKey(), oldKey);
   // A second touch with no new mark in between must not raise the key again.
   const S32 touchedKey = fresh->getModifiedKey();
   run("touchDataBlocks();");
   EXPECT_EQ(fresh->getModifiedKey(), touchedKey);
}

TEST_F(UtilitiesTest, GhostLookUpsOutsideTheTableGiveZero)
{
   connectLocally();
   const std::string client = std::to_string(mClient->getId());
   const std::string server = std::to_string(mServer->getId());
   EXPECT_EQ(eval(client + ".ResolveGhost(-1)"), "0");
   EXPECT_EQ(eval(client + ".ResolveGhost(99999)"), "0");
   EXPECT_EQ(eval(server + ".ResolveGhost(4096)"), "0");
   EXPECT_EQ(eval(server + ".GetGhostIndex(NothingNamedSo)"), "0");
}

TEST_F(UtilitiesTest, RolloverMarksTheHitObjectAndCallsOnObjectRolloverOncePerChange)
{
   connectLocally();
   run("function GameConnection::onObjectRollover(%this, %obj) { echo(\"rollover \" @ %this @ \" \" @ %obj); }");
   // Cleared after connecting, so the final comparison sees only the rollover lines.
   sOut.clear();
   ASSERT_EQ(GameConnection::getServerConnection(), static_cast<GameConnection*>(mClient));
   RayTarget* target = new RayTarget;
   ASSERT_TRUE(target->registerObject());
   const std::string id = std::to_string(target->getId());
   const std::string through = "rolloverRayCast(\"0 -10 0\", \"0 10 0\", \"0xFFFFFFFF\")";
   EXPECT_EQ(eval(through), id);
   EXPECT_EQ(eval(through), id);
   EXPECT_TRUE(target->isUnderCursor());
   EXPECT_EQ(mClient->getRolloverObj(), target);
   // This ray runs 50 units higher and misses. The call answers -1, the connection forgets its
   // object and the object loses its mark.
   EXPECT_EQ(eval("rolloverRayCast(\"0 -10 50\", \"0 10 50\", \"0xFFFFFFFF\")"), "-1");
   EXPECT_EQ(mClient->getRolloverObj(), nullptr);
   EXPECT_FALSE(target->isUnderCursor());
   // One call for the hit, none for the second cast through it, one for the miss.
   const std::string client = mClient->getIdString();
   // On the miss %obj arrives as empty text, hence the second line ending in a space.
   EXPECT_EQ(sOut, "rollover " + client + " " + id + "\nrollover " + client + " \n");
   target->deleteObject();
}
} // namespace
