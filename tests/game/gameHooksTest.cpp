// The game hooks' script functions without a window: the player-name cleaner, the control
// object's altitude and speed (and their text), the box search of the server's objects with
// an object deleted between calls, scene relighting, the game's preferences and the version.
#include "../console/simTestFixture.h"
#include "../printedLines.h"
#include "localGame.h"
#include "testShapeData.h"
#include "game/game.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"
#include "game/staticShape.h"
#include "core/resManager.h"
#include "ts/tsShape.h"
#include <filesystem>
#include "sim/netStringTable.h"

namespace
{
class GameHooksTest : public SimTest, protected PrintedLines
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      start();
      NetStringTable::create();
      MoveManager::init();
   }

   void TearDown() override
   {
      closeLocalGame(mClient, mServer);
      NetStringTable::destroy();
      stop();
      SimTest::TearDown();
   }

   /// A local client whose control object is the ghost of a test shape at the position.
   void connectWithControlObject(const Point3F& position)
   {
      connectLocalGame(mClient, mServer);
      ASSERT_NE(mServer.getObject(), nullptr);
      TestShape* shape = addShape(position);
      mServer->setControlObject(shape);
      mServer->activateGhosting();
      exchangeGamePackets(mServer, mClient, 6);
      ASSERT_NE(mClient->getControlObject(), nullptr);
   }

   static TestShape* addShape(const Point3F& position)
   {
      TestShape* shape = newTestShape();
      shape->setPosition(position);
      EXPECT_TRUE(shape->registerObject());
      Sim::getRootGroup()->addObject(shape);
      return shape;
   }

   SimObjectPtr<GameConnection> mClient;
   SimObjectPtr<GameConnection> mServer;
};

struct NameCase
{
   const char* text;
   const char* name;
};
} // namespace

TEST(GameHooks, APlayersNameLosesItsLeadSeparatorsPunctuationAndMarkup)
{
   const NameCase cases[] = {
      {"  __Jo..hn   Smith__  ", "John Smith_"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnop"},
      {" _ _ ", ""},
      {"", ""},
      // Bytes of 128 and above are kept; commas, dots, quotes and backquotes go.
      {"\xe9" "t\xe9, l'\x60" "ann\xe9" "e", "\xe9" "t\xe9 lann\xe9" "e"},
      {"a\tb\x01" "c", "abc"},
      // Markup goes after the cut to 16 characters.
      {"<spush>Bob<spop>", "Bob"},
      {"<font:Arial:12>Bob", "B"},
      {"Ann__ _Lee", "Ann_Lee"},
   };
   for (const NameCase& c : cases)
   {
      char name[64];
      GameCleanPlayerName(c.text, name, sizeof(name));
      EXPECT_STREQ(name, c.name) << c.text;
   }
}

TEST(GameHooks, TheSpeedTextRoundsTheWholeAndTheTenthsDown)
{
   const struct
   {
      F32 speed;
      const char* text;
   } cases[] = {{3.0f, "3.0"}, {12.37f, "12.3"}, {1.3f, "1.2"}, {0.0f, "0.0"}, {0.99f, "0.9"}, {250.5f, "250.5"}};
   for (const auto& c : cases)
   {
      char text[32];
      GameFormatSpeed(c.speed, text, sizeof(text));
      EXPECT_STREQ(text, c.text) << c.speed;
   }
}

TEST_F(GameHooksTest, TheScriptFunctionsOfTheBuildAndOfAWorldWithoutAConnection)
{
   EXPECT_EQ(eval("getVersionNumber()"), "1520");
   EXPECT_EQ(eval("getVersionString()"), "Brindlemoor 0.4.00 (QMV 0.4.00)");
   EXPECT_EQ(eval("getCompileTimeString()"), "Feb 19 2013 at 09:02:51");
   EXPECT_EQ(eval("getBuildString()"), "Release");
   EXPECT_EQ(eval("strToPlayerName(\"  __Jo..hn   Smith__  \")"), "John Smith_");
   EXPECT_EQ(eval("getControlObjectAltitude()"), "0");
   EXPECT_EQ(eval("getControlObjectSpeed()"), "0");
   EXPECT_EQ(eval("lightScene(\"lit\", \"forceAlways\")"), "0");
   EXPECT_TRUE(printed("SceneLighting:: no GameConnection"));
   // Before the canvas exists there is nothing to capture.
   run("screenShot(\"early.png\", \"PNG\"); panoramaScreenShot(\"early\", 3);");
   EXPECT_TRUE(printed("screenShot - there is no canvas to capture"));
   EXPECT_TRUE(printed("panoramaScreenShot - there is no canvas to capture"));
   EXPECT_FALSE(Platform::isFile("early.png"));
}

TEST_F(GameHooksTest, TheControlObjectsAltitudeAndSpeedWithAConnection)
{
   connectWithControlObject(Point3F(1, 2, 5.7f));
   EXPECT_EQ(eval("getControlObjectAltitude()"), "5");
   EXPECT_EQ(eval("getControlObjectSpeed()"), "0.0");
}

// Riding another object, the altitude is that of the ride's lowest corner: its box, scaled and
// turned with it, not the rider's own place.
TEST_F(GameHooksTest, AMountedControlObjectsAltitudeIsThatOfItsRidesLowestCorner)
{
   std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/cube.dts", at("cube.dts"));
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   ResourceManager->setModPathsFromText(mScratch.c_str());
   connectWithControlObject(Point3F(1, 2, 30));
   EXPECT_EQ(eval("getControlObjectAltitude()"), "30");
   // The cube stands on z 0..2; three times as tall and upside down at z 10, it hangs down to 4.
   run("datablock StaticShapeData(Cube) { shapeFile = \"" + at("cube.dts") + "\"; };"
       "new StaticShape(Ride) { dataBlock = Cube; position = \"1 2 10\"; rotation = \"1 0 0 180\"; "
       "scale = \"1 1 3\"; };"
       "Ride.setScopeAlways();");
   ShapeBase* ride = dynamic_cast<ShapeBase*>(Sim::findObject("Ride"));
   ASSERT_NE(ride, nullptr);
   ride->mountObject(mServer->getControlObject(), 0);
   exchangeGamePackets(mServer, mClient, 6);
   ASSERT_NE(mClient->getControlObject()->getObjectMount(), nullptr);
   EXPECT_EQ(eval("getControlObjectAltitude()"), "4");
   run("Ride.delete();");
}

TEST_F(GameHooksTest, ARelightingWithNothingToLightEndsAtOnceAndCallsItsCallback)
{
   connectWithControlObject(Point3F(0, 0, 0));
   run("function lit() { echo(\"lit\"); }");
   EXPECT_EQ(run("echo(lightScene(\"lit\"));"), "lit\n0\n");
   EXPECT_EQ(run("echo(lightScene());"), "0\n");
}

TEST_F(GameHooksTest, TheBoxSearchHandsOutItsObjectsAndSkipsTheOnesDeletedSince)
{
   EXPECT_EQ(eval("containerFindNext()"), "");
   TestShape* a = addShape(Point3F(0, 0, 0));
   TestShape* b = addShape(Point3F(2, 0, 0));
   TestShape* c = addShape(Point3F(-2, 0, 0));
   addShape(Point3F(50, 0, 0));
   // 1024 is the game objects' type; negative extents count as their size.
   const std::string first = eval("containerFindFirst(1024, \"0 0 0\", -3, 3, 3)");
   std::vector<SimObjectId> found = {SimObjectId(std::stoul(first))};
   // Delete one of those not yet handed out.
   TestShape* doomed = found[0] == b->getId() ? c : b;
   doomed->deleteObject();
   for (std::string next = eval("containerFindNext()"); !next.empty(); next = eval("containerFindNext()"))
      found.push_back(SimObjectId(std::stoul(next)));
   EXPECT_EQ(found.size(), 2u);
   EXPECT_NE(std::find(found.begin(), found.end(), a->getId()), found.end());
   EXPECT_EQ(eval("containerFindNext()"), "");
   EXPECT_EQ(eval("containerFindFirst(1024, \"100 100\", 1, 1, 1)"), "");
}

TEST_F(GameHooksTest, TheGamesPreferencesAreBoundWithTheirDefaults)
{
   GameBindPreferences();
   EXPECT_EQ(eval("$movementSpeed"), "1");
   EXPECT_EQ(eval("$pref::OpenGL::gammaCorrection"), "0.5");
   EXPECT_EQ(eval("$pref::TS::autoDetail"), "1");
   // "cameraFov" shows the zoom's present angle, whatever tests before have left there.
   GameSetCameraFov(37.0f);
   GameAdvanceCameraZoom();
   EXPECT_EQ(eval("$cameraFov"), "37");
   EXPECT_FALSE(GameUsesPlayerCentricListener());
   run("$pref::Audio::usePlayerCentricListener = true;");
   EXPECT_TRUE(GameUsesPlayerCentricListener());
   run("$pref::Audio::usePlayerCentricListener = false;");
}
