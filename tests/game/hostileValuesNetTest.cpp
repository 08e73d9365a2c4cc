// Hostile values set by script on a server's world objects, over two copies of the program: the
// demo's terrain mission on a dedicated server, with an object of every other ghosted class
// beside it, and a client that holds their ghosts. Every float field and every script setter of
// positions, transforms, velocities, forces, scales, times and rates of each object, given
// "nan", "inf" and "-inf", is refused with a console error and changes nothing; random hostile
// texts in every field of every object for ten seconds of the server's time leave the client
// connected. The classes and their fields come from the program's own class dump.
#include "../netPrograms.h"
#include "demoModFiles.h"
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace
{
using namespace netPrograms;

struct DumpedClass
{
   std::string parent;
   std::vector<std::pair<std::string, std::string>> fields; ///< (type, name), inherited ones too
};

/// The classes the program dumps (dumpConsoleClasses), by name.
const std::map<std::string, DumpedClass>& dumpedClasses()
{
   static std::map<std::string, DumpedClass> classes;
   if (!classes.empty())
      return classes;
   Program dump;
   dump.run("dumpConsoleClasses();\nquit();\n");
   EXPECT_EQ(dump.wait(60), 0);
   std::istringstream lines(dump.log());
   DumpedClass* current = nullptr;
   for (std::string line; std::getline(lines, line);)
   {
      if (line.compare(0, 7, "class  ") == 0)
      {
         std::istringstream words(line.substr(7));
         std::string name, colon, access, parent;
         words >> name >> colon >> access >> parent;
         current = &classes[name];
         current->parent = colon == ":" ? parent : "";
      }
      else if (line == "};")
         current = nullptr;
      else if (current && line.size() > 4 && line.compare(0, 3, "   ") == 0 && line[3] != ' ' && line.back() == ';' &&
               line.find('(') == std::string::npos)
      {
         std::istringstream words(line.substr(3, line.size() - 4));
         std::string type, name, rest;
         if (words >> type >> name && !(words >> rest) && type != "deprecated")
            current->fields.emplace_back(type, name);
      }
   }
   return classes;
}

bool derivesFrom(const std::map<std::string, DumpedClass>& classes, std::string name, const std::string& base)
{
   for (int depth = 0; depth < 64 && !name.empty(); depth++)
   {
      if (name == base)
         return true;
      const auto found = classes.find(name);
      if (found == classes.end())
         return false;
      name = found->second.parent;
   }
   return false;
}

/// The types whose values are floats.
const std::set<std::string> FloatTypes = {"float",          "Point2F", "Point3F", "Point4F", "RectF", "Box3F",
                                          "MatrixPosition", "MatrixRotation", "ColorF", "TriggerPolyhedron"};

/// "$Fields[Class] = "...";" for every object class below NetObject and every datablock class:
/// its float fields, or with all set, every field.
std::string fieldTables(bool all)
{
   const auto& classes = dumpedClasses();
   std::string out;
   for (const auto& [name, dumped] : classes)
   {
      if (!derivesFrom(classes, name, "NetObject") && !derivesFrom(classes, name, "SimDataBlock"))
         continue;
      std::string list;
      for (const auto& [type, field] : dumped.fields)
         if (all || FloatTypes.count(type))
            list += (list.empty() ? "" : " ") + field;
      out += "$Fields[\"" + name + "\"] = \"" + list + "\";\n";
   }
   return out;
}

/// The script setters the table calls on every object that has them: the method, its
/// arguments with %v for the hostile number, and a getter that shows what it sets ("" when none).
struct Setter
{
   const char* method;
   const char* arguments;
   const char* getter;
};

const Setter Setters[] = {
   {"setTransform", "\"%v 0 0 1 0 0 0\"", "getTransform"},
   {"setTransform", "\"0 0 0 0 0 1 %v\"", "getTransform"},
   {"setScale", "\"%v 1 1\"", "getScale"},
   {"RotateObj", "\"%v 0 0\"", "getTransform"},
   {"setVelocity", "\"%v 0 0\"", "getVelocity"},
   {"applyImpulse", "\"0 0 0\", \"0 %v 0\"", "getVelocity"},
   {"applyImpulse", "\"%v 0 0\", \"0 1 0\"", "getVelocity"},
   {"setEnergyLevel", "%v", "getEnergyLevel"},
   {"setDamageLevel", "%v", "getDamageLevel"},
   {"applyDamage", "%v", "getDamageLevel"},
   {"applyRepair", "%v", "getDamageLevel"},
   {"setRepairRate", "%v", "getRepairRate"},
   {"setRechargeRate", "%v", "getRechargeRate"},
   {"setDamageVector", "\"0 %v 1\"", ""},
   {"setDamageFlash", "%v", "getDamageFlash"},
   {"setWhiteOut", "%v", "getWhiteOut"},
   {"setCameraFov", "%v", "getCameraFov"},
   {"setInvincibleMode", "%v, 1", ""},
   {"setInvincibleMode", "1, %v", ""},
   {"setFollowObj", "Car, %v", ""},
   {"setOrbitMode", "Car, \"0 0 0 0 0 1 %v\", 1, 10, 5", "getTransform"},
   {"setOrbitMode", "Car, \"0 0 0 0 0 1 0\", 1, %v, 5", "getTransform"},
   {"setMoveSpeed", "%v", ""},
   {"setMoveTolerance", "%v", ""},
   {"setMoveDestination", "\"%v 0 0\"", "getMoveDestination"},
   {"setAimLocation", "\"0 %v 0\"", "getAimLocation"},
   {"setMovementSpeedBias", "%v", ""},
   {"setPosition", "%v", "getTransform"},
   {"setTarget", "%v", ""},
   {"setHeadingRot", "%v", ""},
   {"setHeadingPos", "\"%v 0 0\"", ""},
   {"setCameraShake", "%v", ""},
   {"pushBack", "\"%v 0 0 0 0 1 0\", 10, \"Normal\", \"Linear\"", ""},
   {"setWindVelocity", "%v, 0, 0", "getWindVelocity"},
   {"stormClouds", "1, %v", ""},
   {"stormFog", "%v, 1", ""},
   {"realFog", "1, %v, 1, 1", ""},
   {"setPercentage", "%v", ""},
   {"modifyStorm", "%v, 1", ""},
   {"modifyStorm", "1, %v", ""},
};

std::string setterTable()
{
   std::string out;
   int i = 0;
   for (const Setter& setter : Setters)
   {
      std::string arguments;
      for (const char* c = setter.arguments; *c; c++)
         arguments += *c == '"' ? std::string("\\\"") : std::string(1, *c);
      out += "$Setter[" + std::to_string(i) + "] = \"" + setter.method + "\";\n";
      out += "$SetterArgs[" + std::to_string(i) + "] = \"" + arguments + "\";\n";
      out += "$SetterGetter[" + std::to_string(i) + "] = \"" + setter.getter + "\";\n";
      i++;
   }
   return out + "$SetterCount = " + std::to_string(i) + ";\n";
}

/// The server's part after the demo's main.cs: the objects of the ghosted classes the terrain
/// mission lacks (its emitter node, light, sun flare and replicators are its own), the list of every ghosted object, and the commands that run a test and end it.
const char* const ServerExtra = R"SCRIPT(
package HostileValues
{
   function loadTerrainMission()
   {
      Parent::loadTerrainMission();
      makeTestObjects();
   }
};
activatePackage(HostileValues);

function makeTestObjects()
{
   datablock HoverVehicleData(TestHover) { shapeFile = "QMV/data/flyer.dts"; };
   datablock MissionMarkerData(TestMarker) { shapeFile = "QMV/data/marker.dts"; };
   datablock ScopeAlwaysShapeData(TestAlways) { shapeFile = "QMV/data/crate.dts"; };
   datablock ProjectileData(TestShot : DemoShot) { lifetime = 100000; isBallistic = false; };
   MissionCleanup.add(new Item(TestItem) { dataBlock = DemoCoin; position = "-10 -40 21"; static = true; });
   MissionCleanup.add(new RigidShape(TestCrate) { dataBlock = DemoCrate; position = "-14 -40 21"; });
   MissionCleanup.add(new AIPlayer(TestBot) { dataBlock = DemoPlayer; position = "-18 -40 20"; });
   MissionCleanup.add(new HoverVehicle(TestHoverer) { dataBlock = TestHover; position = "-24 -40 22"; });
   MissionCleanup.add(new AIWheeledVehicle(TestAICar) { dataBlock = DemoCar; position = "-32 -40 21"; });
   for (%i = 0; %i < TestAICar.getWheelCount(); %i++)
   {
      TestAICar.setWheelTire(%i, DemoTire);
      TestAICar.setWheelSpring(%i, DemoSpring);
   }
   MissionCleanup.add(new Camera(TestCamera) { dataBlock = DemoFreeCamera; position = "-10 -50 25"; });
   MissionCleanup.add(new PathCamera(TestPathCamera) { dataBlock = DemoFlyIn; position = "-10 -55 25"; });
   MissionCleanup.add(new PhysicalZone(TestZone) { position = "-40 -50 20";
      polyhedron = "0 0 0 4 0 0 0 -4 0 0 0 4"; });
   MissionCleanup.add(new AudioEmitter(TestEmitter) { position = "-44 -50 21"; });
   MissionCleanup.add(new MissionMarker(TestMissionMarker) { dataBlock = TestMarker; position = "-46 -50 20"; });
   MissionCleanup.add(new WayPoint(TestWayPoint) { dataBlock = TestMarker; position = "-48 -50 20"; });
   MissionCleanup.add(new SpawnSphere(TestSpawnSphere) { dataBlock = TestMarker; position = "-50 -50 20"; });
   MissionCleanup.add(new VehicleBlocker(TestBlocker) { position = "-52 -50 20"; dimensions = "1 1 1"; });
   MissionCleanup.add(new MissionArea(MissionArea) { area = "-256 -256 512 512"; });
   MissionCleanup.add(new ScopeAlwaysShape(TestAlwaysShape) { dataBlock = TestAlways; position = "-56 -50 20"; });
   datablock PrecipitationData(TestRain) { dropSize = 0.25; };
   datablock LightningData(TestBolt) { category = "Tests"; };
   datablock WeatherLightningData(TestStorm) { category = "Tests"; };
   MissionCleanup.add(new Precipitation(TestShower) { dataBlock = TestRain; numDrops = 50; boxWidth = 20;
      doCollision = false; });
   MissionCleanup.add(new Lightning(TestSky) { dataBlock = TestBolt; strikesPerMinute = 0; });
   MissionCleanup.add(new WeatherLightning(TestFlashes) { dataBlock = TestStorm; position = "-60 -50 20"; });
   MissionCleanup.add(new fxRenderObject(TestSign) { position = "-62 -50 22"; QuadSize = 2; });
   MissionCleanup.add(new fxVideoRenderObject(TestScreen) { position = "-64 -50 22"; ScreenWidth = 2;
      ScreenHeight = 1; });
   datablock qfUniversalStaticLightData(TestStaticLamp) { StaticLight = true; };
   datablock DecalData(TestSplat) { sizeX = 0.5; sizeY = 0.5; textureName = "QMV/data/scorch"; };
   datablock fxDecalData(TestMark) { sizeX = 0.5; sizeY = 0.5; textureName = "QMV/data/scorch"; };
   datablock DebrisData(TestFireball) { lifetime = 1; };
   datablock FireballAtmosphereData(TestFireSky) { fireball = TestFireball; };
   datablock ExplosionData(TestBlast) { lifetimeMS = 100; };
   datablock SplashData(TestSplash) { category = "Tests"; };
   MissionCleanup.add(new qfUniversalStaticLight(TestStaticLight) { dataBlock = TestStaticLamp;
      position = "-66 -50 22"; });
   MissionCleanup.add(new qfDecalProjector(TestProjector) { dataBlock = TestSplat; position = "-68 -50 25"; });
   MissionCleanup.add(new FireballAtmosphere(TestFireAtmosphere) { dataBlock = TestFireSky;
      position = "-70 -50 30"; });
}

/// The datablocks of the one-shot effects, the decals and the lighting kit, which the table
/// sets as it sets the objects.
function collectDataBlocks()
{
   %names = "TestStaticLamp TestSplat TestMark TestFireball TestFireSky TestBlast TestSplash PadLampData" SPC
            "DoorShaftData DayFilter";
   for (%i = 0; %i < getWordCount(%names); %i++)
   {
      %dataBlock = getWord(%names, %i);
      $Object[$ObjectCount] = %dataBlock.getId();
      $ObjectCount++;
   }
}

/// Every world object that travels to clients, in MissionGroup and MissionCleanup.
function collectObjects(%group)
{
   for (%i = 0; %i < %group.getCount(); %i++)
   {
      %object = %group.getObject(%i);
      if (%object.isMemberOfClass("SimGroup"))
         collectObjects(%object);
      else if (%object.isMemberOfClass("NetObject"))
      {
         $Object[$ObjectCount] = %object;
         $ObjectCount++;
      }
   }
}

/// The test (runTest) starts once the client asks, with the list of objects made; it calls
/// testDone when it is over.
function serverCmdStartTest(%client)
{
   $ObjectCount = 0;
   MissionCleanup.add(new Projectile(TestProjectile) { dataBlock = TestShot; initialPosition = "-10 -60 30";
      initialVelocity = "0 1 0"; });
   collectObjects(MissionGroup);
   collectObjects(MissionCleanup);
   collectDataBlocks();
   runTest(%client);
}

function testDone(%client, %cases)
{
   echo("TEST done" SPC %cases);
   commandToClient(%client, 'TestDone', %cases);
}

function serverCmdClientDone(%client)
{
   schedule(500, 0, quit);
}
schedule(280000, 0, quit);
)SCRIPT";

/// The table: for each object, each float field and each setter it has, each of the three
/// values, the case between "CASE n ..." and "RESULT n same" (or "... changed [before] [after]").
const char* const TableScript = R"SCRIPT(
function runCase(%object, %statement, %getter)
{
   %n = $Cases++;
   %before = %getter $= "" ? "" : eval("%o = " @ %object @ "; return " @ %getter @ ";");
   echo("CASE" SPC %n SPC %object.getClassName() SPC %statement);
   eval("%o = " @ %object @ ";" @ %statement);
   %after = %getter $= "" ? "" : eval("%o = " @ %object @ "; return " @ %getter @ ";");
   echo("RESULT" SPC %n SPC (%before $= %after ? "same" : "changed [" @ %before @ "] [" @ %after @ "]"));
}

function runTest(%client)
{
   $Cases = 0;
   for (%i = 0; %i < $ObjectCount; %i++)
   {
      %object = $Object[%i];
      %fields = $Fields[%object.getClassName()];
      for (%v = 0; %v < 3; %v++)
      {
         %value = getWord("nan inf -inf", %v);
         for (%f = 0; %f < getWordCount(%fields); %f++)
         {
            %field = getWord(%fields, %f);
            runCase(%object, "%o.setFieldValue(\"" @ %field @ "\", \"" @ %value @ "\");",
                    "%o.getFieldValue(\"" @ %field @ "\")");
         }
         for (%s = 0; %s < $SetterCount; %s++)
            if (%object.isMethod($Setter[%s]))
               runCase(%object, "%o." @ $Setter[%s] @ "(" @ strreplace($SetterArgs[%s], "%v", %value) @ ");",
                       $SetterGetter[%s] $= "" ? "" : "%o." @ $SetterGetter[%s] @ "()");
      }
   }
   testDone(%client, $Cases);
}
)SCRIPT";

/// Ten seconds of the server's time in 32 ms steps: each step sets eight random fields of
/// random objects to random hostile texts and calls two random setters with them. No text
/// scales an object to a huge size, neither through a field (a zero axis refuses those texts)
/// nor through setScale, which takes its number from a list of its own without the huge finite
/// ones: a vehicle some hundred thousand units long over the tiled terrain takes the query
/// limit's squares into its working list (65,000 with one such axis, 380,000 with two), its
/// ticks take from 80 ms to a second, and a frame of them holds the server for half a minute.
const char* const FuzzScript = R"SCRIPT(
$Hostile = "nan" TAB "inf" TAB "-inf" TAB "nan nan nan" TAB "0 inf 0" TAB "1e39" TAB "-1e39" TAB
   "1e30 0 0" TAB "0" TAB "-1" TAB "0 0 0" TAB "" TAB "junk" TAB "-0" TAB "1 2" TAB "99999 0 0" TAB
   "0 0 0 0 0 0 0" TAB "1 0 0 0 0 0 nan" TAB "3.4e38 0 0" TAB "-3.4e38 0 1";
$HostileScale = "nan inf -inf 1e39 -1e39 0 -0 -1 junk 2";
function hostileText()
{
   return getField($Hostile, getRandom(0, getFieldCount($Hostile) - 1));
}

function fuzzStep(%client, %step)
{
   for (%k = 0; %k < 8; %k++)
   {
      %object = $Object[getRandom(0, $ObjectCount - 1)];
      if (!isObject(%object))
         continue;
      %fields = $Fields[%object.getClassName()];
      if (getWordCount(%fields) == 0)
         continue;
      %field = getWord(%fields, getRandom(0, getWordCount(%fields) - 1));
      %object.setFieldValue(%field, hostileText());
      $Cases++;
   }
   for (%k = 0; %k < 2; %k++)
   {
      %object = $Object[getRandom(0, $ObjectCount - 1)];
      %s = getRandom(0, $SetterCount - 1);
      if (isObject(%object) && %object.isMethod($Setter[%s]))
      {
         %number = $Setter[%s] $= "setScale" ? getWord($HostileScale, getRandom(0, getWordCount($HostileScale) - 1))
                                               : getWord(hostileText(), 0);
         eval("%o = " @ %object @ "; %o." @ $Setter[%s] @ "(" @ strreplace($SetterArgs[%s], "%v", %number) @ ");");
         $Cases++;
      }
   }
   if (%step < 312)
      schedule(32, 0, fuzzStep, %client, %step + 1);
   else
      testDone(%client, $Cases);
}

function runTest(%client)
{
   setRandomSeed(75);
   $Cases = 0;
   schedule(32, 0, fuzzStep, %client, 0);
}
)SCRIPT";

/// A client that asks for the test once it holds its player, and once the server is done waits
/// for two more seconds of updates and says it is still connected. The server's ten seconds of
/// steps take about twenty on an idle machine and a few times that under the sanitizers on a
/// busy one: both programs give up only after four and a half minutes. Its cleanup group holds the
/// particle emitters of the mission's emitter nodes, as a client's does.
std::string clientScript(const std::string& port)
{
   return "setNetPort(0);\n"
          "new SimGroup(ClientMissionCleanup);\n"
          "$c = new GameConnection(ServerConnection);\n"
          "$c.setConnectArgs(\"Tester\");\n"
          "$c.connect(\"127.0.0.1:" +
          port + "\");\n" + R"SCRIPT(
function GameConnection::initialControlSet(%this)
{
   if ($asked)
      return;
   $asked = true;
   schedule(1000, 0, commandToServer, 'StartTest');
}
function clientCmdTestDone(%cases) { schedule(2000, 0, report, %cases); }
function report(%cases)
{
   echo("CLIENT connected after" SPC %cases SPC "cases with" SPC ServerConnection.getCount() SPC "objects");
   commandToServer('ClientDone');
   schedule(300, 0, leave);
}
function leave() { ServerConnection.delete("done"); schedule(300, 0, quit); }
function clientCmdDemoMission(%name) {}
function clientCmdChatMessage(%sender, %text) {}
function GameConnection::onConnectionDropped(%this, %reason) { echo("CLIENT dropped [" @ %reason @ "]"); quit(); }
function GameConnection::onConnectionError(%this, %error) { echo("CLIENT error [" @ %error @ "]"); quit(); }
function GameConnection::onConnectionTimedOut(%this) { echo("CLIENT timed out"); quit(); }
schedule(270000, 0, quit);
)SCRIPT";
}

/// The demo's dedicated server on the terrain mission with the test's script after its main.cs,
/// and the client beside it; the client's log once it is done.
struct ServerAndClient
{
   Program server;
   Program client;
};

void runWithClient(ServerAndClient& run, const std::string& testScript)
{
   std::map<std::string, std::string> mod = demoMod::files(ServerExtra + fieldTables(testScript == FuzzScript) +
                                                            setterTable() + testScript);
   const std::string main = mod["QMV/main.cs"];
   mod.erase("QMV/main.cs");
   run.server.setTimeLimit(295);
   run.client.setTimeLimit(295);
   run.server.run(main, mod, VELMAR_BINARY_DIR "/velmar", {"-dedicated", "-port", "0", "-mission", "terrain"});
   std::string port;
   ASSERT_TRUE(run.server.waitForLine("Dedicated server listening on UDP port ", &port, 60)) << run.server.log();
   port = port.substr(0, port.find(' '));
   run.client.run(clientScript(port), mod);
   ASSERT_EQ(run.client.wait(285), 0) << run.client.log();
}

/// The classes that must appear among the table's cases.
const char* const GhostedClasses[] = {
   "Player",        "AIPlayer",          "WheeledVehicle", "AIWheeledVehicle", "FlyingVehicle", "HoverVehicle",
   "RigidShape",    "Item",              "StaticShape",    "ScopeAlwaysShape", "TSStatic",      "Projectile",
   "Trigger",       "PhysicalZone",      "AudioEmitter",   "Camera",           "PathCamera",    "MissionMarker",
   "WayPoint",      "SpawnSphere",       "MissionArea",    "VehicleBlocker",   "Marker",        "InteriorInstance",
   "InteriorMap",   "PathedInterior",    "TerrainBlock",   "Sky",              "Sun",           "WaterBlock",
   "ParticleEmitterNode", "fxLight",     "fxSunLight",     "fxFoliageReplicator", "fxShapeReplicator",
   "Precipitation", "Lightning",         "WeatherLightning", "fxRenderObject",  "fxVideoRenderObject",
   "qfLightObject", "qfUniversalStaticLight", "volumeLight", "qfMissionLightingFilter", "qfDecalProjector",
   "FireballAtmosphere", "qfLightObjectData", "qfUniversalStaticLightData", "qfMissionLightingFilterData",
   "DecalData",     "fxDecalData",       "DebrisData",     "ExplosionData",  "SplashData"};
} // namespace

TEST(HostileValuesNetTest, EveryNonFiniteFieldAndSetterValueIsRefusedAndTheClientStays)
{
   ServerAndClient run;
   runWithClient(run, TableScript);
   const std::string serverLog = run.server.log();
   const std::string clientLog = run.client.log();
   ASSERT_TRUE(contains(clientLog, "CLIENT connected after ")) << clientLog << serverLog;
   EXPECT_FALSE(contains(clientLog, "Invalid packet")) << clientLog;

   // Each case: its lines up to its result hold an error that says the value is not finite,
   // and the result says nothing changed.
   std::istringstream lines(serverLog);
   std::set<std::string> classes;
   int cases = 0;
   std::string current;
   bool refused = false;
   for (std::string line; std::getline(lines, line);)
   {
      if (line.compare(0, 5, "CASE ") == 0)
      {
         current = line;
         refused = false;
         std::istringstream words(line.substr(5));
         std::string number, className;
         words >> number >> className;
         classes.insert(className);
         cases++;
      }
      else if (line.compare(0, 7, "RESULT ") == 0)
      {
         EXPECT_TRUE(refused) << current;
         EXPECT_EQ(line.substr(line.rfind(' ') + 1), "same") << current << "\n" << line;
      }
      else if (line.find("finite") != std::string::npos)
         refused = true;
   }
   EXPECT_GT(cases, 500) << serverLog;
   for (const char* className : GhostedClasses)
      EXPECT_EQ(classes.count(className), 1u) << className;
}

TEST(HostileValuesNetTest, RandomHostileFieldsForTenSecondsOfTheTerrainMissionLeaveTheClientConnected)
{
   ServerAndClient run;
   runWithClient(run, FuzzScript);
   const std::string serverLog = run.server.log();
   const std::string clientLog = run.client.log();
   EXPECT_TRUE(contains(serverLog, "TEST done ")) << serverLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT connected after ")) << clientLog << serverLog;
   EXPECT_FALSE(contains(clientLog, "CLIENT dropped")) << clientLog;
   EXPECT_FALSE(contains(clientLog, "Invalid packet")) << clientLog;
}
