// The start-up, main loop, frame and shutdown orders. A change to an order, or a subsystem that
// adds its step, must show here.
#include "game/main.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
struct Expected
{
   const char* sequence;
   std::vector<std::string> steps;
};

const Expected sExpected[] = {
   {"engine start-up",
    {"Net::init", "PlatformAssert::create", "FrameAllocator::init", "StringTable::create", "TextureManager::create", "ResourceManager::create",
     "ResourceManager::registerExtension .jpg", "ResourceManager::registerExtension .png",
     "ResourceManager::registerExtension .gif", "ResourceManager::registerExtension .dbm",
     "ResourceManager::registerExtension .bmp", "ResourceManager::registerExtension .bm8",
     "ResourceManager::registerExtension .uft", "ResourceManager::registerExtension .dif",
     "ResourceManager::registerExtension .map",
     "ResourceManager::registerExtension .ter", "ResourceManager::registerExtension .dts",
     "ResourceManager::registerExtension .dml", "Con::init", "NetStringTable::create", "BanList::create", "TelnetConsole::create", "TelnetDebugger::create",
     "Platform::initProcessor", "Math::init", "Platform::init", "InteriorLMManager::init", "TSShapeInstance::init",
     "Platform::registerPrefs"}},
   {"game world start-up",
    {"video counters", "timeScale, timeAdvance, frameSkip", "$TypeMasks", "Video::numTexelsLoaded", "TerrainRender::init", "MasterServerAddress", "game preferences", "ShowTSShape::init", "DemoNetInterface", "EffectGenerators::create", "Sim::init", "GlobalActionMap", "MaterialPropertyMap",
     "LightManager::initPrefs", "client and server SceneGraph", "DecalManager and fxDecalManager", "initEffectsKit", "DetailManager", "server PathManager",
     "client PathManager", "BadWordFilter", "ChunkFile::initChunkMappings",
     "MoveManager::init", "runStartupScript"}},
   {"main loop pass",
    {"GameInterface::playJournalEvent", "Net::process", "Platform::process", "TelnetConsole::process",
     "TelnetDebugger::process", "Platform::postTimeEvent", "GameInterface::processEvents"}},
   {"frame",
    {"Platform::advanceTime", "tickServer", "NetInterface::sendToClients", "Sim::advanceTime", "tickClient",
     "NetInterface::sendToServer", "qfObjectShadows::purgeStaleShadows", "GuiCanvas::renderFrame",
     "NetInterface::checkTimeouts", "updateFrameRates", "Sim::Time"}},
   {"client tick",
    {"ShowTSShape::advanceTime", "effectsKitFrameUpdate", "ITickable::advanceGlobalTime", "ProcessList::advanceClientTime", "alxSetListenerTransform",
     "CollisionTest::collide", "GameConnection::detectLag", "Audio::update", "AudioEmitterManager::update"}},
   {"game world shutdown",
    {"onExit", "BadWordFilter deleted", "server PathManager deleted", "client PathManager deleted", "DetailManager", "Zephrane::clearLists", "Sim::shutdown", "Audio::shutdownDriver",
     "decal managers leave the client scene", "scene roots leave their scenes", "scene roots and scene graphs deleted",
     "decal managers deleted", "TerrainRender blend bitmap deleted", "TerrainRender::flushCache"}},
   {"engine shutdown",
    {"ResourceManager::purge", "RedBookDevice::destroyAll", "TSShapeInstance::destroy", "InteriorLMManager::shutdown", "TextureManager::preDestroy", "shutdownShaderKit", "Platform::shutdown", "TelnetDebugger::destroy",
     "TelnetConsole::destroy", "BanList::destroy", "NetStringTable::destroy", "Con::shutdown", "ResourceManager::destroy",
     "TextureManager::destroy", "StringTable::destroy", "FrameAllocator::destroy", "PlatformAssert::destroy", "Net::shutdown"}},
   {"canvas start-up", {"initShaderKit"}},
   {"texture kill", {"TextureManager::flush", "killShaderKit"}},
   {"texture resurrect", {"TextureManager::resurrect", "resurrectShaderKit"}},
};
} // namespace

TEST(GameSequence, OrdersAreAsListedAndEveryStepRuns)
{
   U32 count = 0;
   const GameSequence* sequences = getGameSequences(count);
   ASSERT_EQ(count, sizeof(sExpected) / sizeof(sExpected[0]));
   for (U32 i = 0; i < count; i++)
   {
      SCOPED_TRACE(sExpected[i].sequence);
      EXPECT_STREQ(sequences[i].name, sExpected[i].sequence);
      std::vector<std::string> steps;
      for (U32 s = 0; s < sequences[i].count; s++)
      {
         steps.push_back(sequences[i].steps[s].name);
         EXPECT_NE(sequences[i].steps[s].run, nullptr) << sequences[i].steps[s].name;
      }
      EXPECT_EQ(steps, sExpected[i].steps);
   }
}

// The frame lets the connections send after a tick ran: a side's tick runs whenever its time
// passes a multiple of 32 ms, however the steps fall.
TEST(GameSequence, TicksRunWhenTheTimePassesATickBoundary)
{
   // Align both sides' times to a boundary first.
   while (tickServer(1) == false)
   {
   }
   while (tickClient(1) == false)
   {
   }
   EXPECT_FALSE(tickServer(0));
   EXPECT_FALSE(tickServer(31));
   EXPECT_TRUE(tickServer(1));
   EXPECT_TRUE(tickServer(100));
   EXPECT_FALSE(tickClient(31));
   EXPECT_TRUE(tickClient(1));
}
