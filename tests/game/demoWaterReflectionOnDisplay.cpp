// The demo's terrain mission with the Shaders mod beside it and the demo's room materials: the
// basin's water, seen from the flat ground south-west of it, draws its plain texture while the
// client's reflection limit is 1 texel, and differs from it once the limit allows the mission's
// 256 with refraction on; the room, drawn through its declared materials, has no maps generated.
#include "demoModFiles.h"
#include "../localView.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
const char* const WaterScript = R"script(
function onStart()
{
   // The demo's room materials and water preferences, then the limit taken back to 1 texel.
   exec("./client/shaders.cs");
   demoSetUpShaderKit();
   LFFluid::setReflectionSize(1);
   LFFluid::enableRefraction(0);
   if (!openTickedView())
      return;
   exec("./server/terrainGame.cs");
   createTerrainDataBlocks();
   exec("./server/terrainMission.cs");
   FarStorm.strikesPerMinute = 0;
   PadLightning.strikesPerMinute = 0;
   datablock CameraData(Eye) { category = "Test"; };
   $View::PathsFirst = true; // the door's path reaches the client before its ghost
   connectView(40000);
}

function GameConnection::onConnect(%client, %name)
{
   new Camera(Watcher) { dataBlock = Eye; position = "40 -42 26"; rotation = "0 0 1 45"; };
   watchThrough(%client, Watcher);
}

function waitForGhosts()
{
   afterGhost(Watcher, "ServerConnection.getControlObject() == %ghost && isObject(ghostOf(Terrain)) && " @
              "isObject(ghostOf(BasinWater))", 320, "shoot");
}

function shoot()
{
   echo("VIEW ghosts arrived");
   lightScene("shootPlain");
}

function shootPlain()
{
   screenShot("plain.png", "PNG");
   LFFluid::setReflectionSize(256);
   LFFluid::enableRefraction(1);
   schedule(320, 0, "shootReflected");
}

function shootReflected()
{
   screenShot("reflected.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

/// The demo mod and the Shaders mod, as the program finds them.
std::map<std::string, std::string> modFiles()
{
   std::map<std::string, std::string> files = demoMod::files();
   const std::filesystem::path shaders = std::filesystem::path(VELMAR_DEMO_DIR) / ".." / "Shaders";
   for (const auto& entry : std::filesystem::recursive_directory_iterator(shaders))
      if (entry.is_regular_file() && entry.path().extension() != ".dso")
         files["Shaders/" + entry.path().lexically_relative(shaders).generic_string()] =
            readBytes(entry.path().string());
   return files;
}

class DemoWaterReflectionDisplayTest : public LocalViewTest<DemoWaterReflectionDisplayTest>
{
public:
   static void SetUpTestSuite() { runScene(WaterScript, modFiles(), VELMAR_BINARY_DIR "/velmar"); }
};
} // namespace

TEST_F(DemoWaterReflectionDisplayTest, TheBasinsWaterDiffersFromItsTextureOnceItReflects)
{
   const Picture plain = shot("plain.png");
   const Picture reflected = shot("reflected.png");
   const Picture texture = readPng(sRun->dir + "/QMV/data", "water.png");
   ASSERT_GT(texture.width, 0);
   const Rgb water = texture.at(texture.width / 2, texture.height / 2);
   // Rows 290 to 500 hold the bowl's water: its texture first, something else once it reflects.
   int plainWater = 0, reflectedWater = 0;
   for (int y = 290; y < 500; y++)
      for (int x = 0; x < 800; x++)
      {
         plainWater += near(plain.at(x, y), water, 16) ? 1 : 0;
         reflectedWater += near(reflected.at(x, y), water, 16) ? 1 : 0;
      }
   EXPECT_GT(plainWater, 8000);
   EXPECT_LT(reflectedWater, plainWater / 2);
   // Nothing generated beside the room: the map makers found no texture without a material.
   EXPECT_FALSE(std::filesystem::exists(sRun->dir + "/QMV/data/autogenMatList.cs"));
}
